#pragma once
// The query face of the client scape manager: heights, materials, block
// coordinates and sizes, the pick point under the cursor, sea and wave
// levels, the water switch, the grid, the free-point bit map of "SScapCmd"
// 16 and the feedback pings. Most answers come from the terrain; the rest
// from the terrain renderer, which may be absent (tests, a mode without
// device): then picks find nothing and the sea is flat.
#include "clnObjects/clnScapeGrid.h"
#include "clnObjects/clnScapePings.h"
#include "veskCore/veskGeometry.h"
#include "yem/yMsgBlock.h"
#include "yem/yRect.h"
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

namespace Vesk {
class CTerrain;
}

namespace cln {

inline constexpr const char* kpkScapeMgrChannel = "Zem.Client.ScapeMgrCln";

// What the queries need of the terrain renderer and the device.
class IScapeQueryView : public IScapeGridTarget
{
public:
    // The world ray through the mouse cursor; false without one.
    virtual bool GetCursorRay(Vesk::CRay& po_rxRay) const = 0;
    virtual bool IntersectRay(const Vesk::CRay& p_krRay, Vec3& po_rvHit) = 0;
    // A ground of -16 means the terrain's height there.
    virtual float GetWaveSeaLevel(float p_fX, float p_fY, float p_fTime, float p_fGround) const = 0;
    virtual bool GetWaterDraw() const = 0;
    virtual void SetWaterDraw(bool p_bEnable) = 0;
};

// The game server connection as the queries use it.
class IScapeCmdSender
{
public:
    virtual ~IScapeCmdSender() = default;

    virtual bool SendToServer(const CEvtPointer& p_krMsg) = 0;
};

class CScapeQuery
{
public:
    static constexpr float kfNoGround = -16.0f;
    // Classes 0, 1, 2, 3, 5 and 6 can be walked on.
    static constexpr uint32_t kiPassableClasses = 0x6F;

    explicit CScapeQuery(Vesk::CTerrain& p_rxTerrain) : m_rxTerrain(p_rxTerrain) {}
    CScapeQuery(const CScapeQuery&) = delete;
    CScapeQuery& operator=(const CScapeQuery&) = delete;

    // Not owned; null while absent.
    void SetView(IScapeQueryView* p_pxView)
    {
        m_pxView = p_pxView;
        m_xGrid = CScapeGrid(p_pxView);
    }
    void SetGroundMarks(IScapeGroundMarks* p_pxMarks) { m_pxMarks = p_pxMarks; }
    // The client mode kind (0 level editor): the editor picks through water.
    void SetModeKind(int32_t p_iKind) { m_iModeKind = p_iKind; }
    void SetSender(IScapeCmdSender* p_pxSender) { m_pxSender = p_pxSender; }

    // A coordinate that is not finite is block -1.
    static void GetBlockCoords(const Vec3& p_krvPos, int32_t& po_riBlkX, int32_t& po_riBlkY);
    float GetHeight(float p_fWorldX, float p_fWorldY, bool p_bCheckTemplate = false) const;
    float GetSeaLevel() const;
    int32_t GetMaterial(float p_fX, float p_fY, bool p_bCheckTemplate = false) const;
    bool GetMatPassability(float p_fWorldX, float p_fWorldY) const;
    int32_t GetPredominantMaterial(int32_t p_iBlockX, int32_t p_iBlockY) const;
    void GetBlockBounds(int32_t p_iBlockX, int32_t p_iBlockY, float& po_rfMin, float& po_rfMax) const;
    int32_t GetWidthInBlocks() const;
    int32_t GetHeightInBlocks() const;
    int32_t GetMapWidth() const;
    int32_t GetMapHeight() const;
    YStr GetMapName() const;
    YRct GetMapRectInBlocks() const;
    bool HasMap() const;
    int32_t GetTerrainSetting() const;
    // The coast normal of the shore map; (1, 0, 0) away from any coast.
    Vec3 GetShoreDir(float p_fX, float p_fY) const;
    // The shore map's nearest gentle coast segment serving the point (start
    // and direction) and the parameter of its point nearest to it; false
    // without one.
    bool FindCoast(const Vec3& p_krvPoint, Vec3& po_rvStart, Vec3& po_rvDir, float& po_rfT) const;
    bool GetWaterDraw() const;
    void SetWaterDraw(bool p_bEnable);
    float GetWaveSeaLevel(float p_fX, float p_fY, float p_fTime) const;
    // The one grid object the scripts are handed.
    CScapeGrid& GetGrid() { return m_xGrid; }

    // The point under the cursor; (0, 0, 0) when nothing is hit.
    Vec3 GetPickPoint();
    // The same for a given ray; true when the point is not (0, 0, 0).
    bool Pick(const Vesk::CRay& p_krRay, Vec3& po_rvPoint);

    // The bit map of "SScapCmd" 16, one bit per 2 x 2 units, row by row.
    // Refused (false, the old map kept) when the bytes are fewer than the
    // size needs or the size is negative.
    bool SetFreePointMap(int32_t p_iWidth, int32_t p_iHeight, const std::vector<uint8_t>& p_krviBits);
    bool IsFreePointFixLand(int32_t p_iX, int32_t p_iY) const;

    // Adds the value to the whole block and tells the server ("SScapCmd"
    // 13, whole units). A block outside the map or a value that is not
    // finite changes and sends nothing.
    bool RaiseBlock(int32_t p_iBlockX, int32_t p_iBlockY, float p_fValue);

    // The terrain's text export to a name the scripts' file policy allows
    // for writing; false, nothing written, for a refused name.
    bool ExportOBJ(const YStr& p_krsFileName) const;

    void AddScapeFeedbackPing(const Vec3& p_krvPos);
    void UpdatePings() { m_xPings.Update(m_pxMarks); }
    const CScapePings& GetPings() const { return m_xPings; }

private:
    Vesk::CTerrain& m_rxTerrain;
    IScapeQueryView* m_pxView = nullptr;
    IScapeGroundMarks* m_pxMarks = nullptr;
    IScapeCmdSender* m_pxSender = nullptr;
    int32_t m_iModeKind = -1;
    int32_t m_iFreeWidth = 0;
    int32_t m_iFreeHeight = 0;
    std::vector<uint8_t> m_viFreeBits;
    CScapePings m_xPings;
    CScapeGrid m_xGrid{nullptr};
};

}  // namespace cln
