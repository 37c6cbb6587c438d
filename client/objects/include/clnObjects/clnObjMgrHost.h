#pragma once
// What the object manager's start-up, settings, level-of-detail choice and
// screen queries ask of the application: the module list, the data root,
// the display adapters, the debris textures, the placement checker, the
// shadow settings, the graphic options, the camera and the debug drawing.
// Each absent member is skipped with one Info line on "Zem.Client.ObjMgr"
// the first time it is needed; the application overrides what it has.
#include "clnObjects/clnObjLod.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace Vesk {
class CModule;
class CModuleMgr;
struct CAABox;
}  // namespace Vesk

namespace ZEM {
class IPlaceForest;
class IPlaceTables;
class IPlaceTerrain;
}  // namespace ZEM

namespace cln {

struct SGfxDeviceAdapter;

class IObjMgrHost
{
public:
    virtual ~IObjMgrHost() = default;

    // ---- start-up ----
    // The module list the manager's face and embedded modules join; null
    // without one.
    virtual Vesk::CModuleMgr* GetModuleMgr();
    // The embedded object renderer and render manager; null when absent.
    virtual Vesk::CModule* GetObjRendererModule();
    virtual Vesk::CModule* GetRenderMgrModule();
    virtual YStr GetDataRoot() { return YStr(); }
    // The display adapters the device reports, for the graphic-set
    // manager's list.
    virtual void GetGfxAdapters(std::vector<SGfxDeviceAdapter>& po_rvxAdapters);
    // A texture through the debris renderer's list: its index, -1 without.
    virtual int32_t LoadDebrisTexture(const char* p_pkName);
    // What the placement checker starts with: the mode's terrain, the forest
    // and the class and description tables; null without them (no trees
    // without a forest).
    virtual const ZEM::IPlaceTerrain* GetPlaceTerrain();
    virtual const ZEM::IPlaceForest* GetPlaceForest() { return nullptr; }
    virtual const ZEM::IPlaceTables* GetPlaceTables();
    // The terrain's size in blocks; false without a terrain.
    virtual bool GetTerrainBlocks(int32_t& po_riWidth, int32_t& po_riHeight);
    // The shadow renderer's "Enable" and "Complexity"; false without it.
    virtual bool GetShadowSettings(bool& po_rbEnable, int32_t& po_riComplexity);
    // The application's option store; false for a missing key.
    virtual bool GetGraphicOption(const char* p_pkKey, YStr& po_rsValue);
    virtual void SetGraphicOption(const char* p_pkKey, const YStr& p_krValue);

    // ---- camera, screen, debug drawing ----
    // The camera's view for the level choice; false without a device.
    virtual bool GetLodView(TLodView& po_rxView);
    // The box projects inside the viewport (margin 0).
    virtual bool IsBoxInViewport(const Vesk::CAABox& p_krBox);
    // The boxes of the terrain blocks the terrain renderer shows.
    virtual bool GetShownBlockBoxes(std::vector<Vesk::CAABox>& po_rvBoxes);
    // A text at a world position for this frame.
    virtual void DrawText3D(const char* p_pkText, const Vec3& p_krvPos, uint32_t p_iColour);

protected:
    // One Info line per member, the first time it is missed.
    void LogHostAbsent(int32_t p_iMember, const char* p_pkWhat);

private:
    uint32_t m_iHostAbsentLogged = 0;
};

}  // namespace cln
