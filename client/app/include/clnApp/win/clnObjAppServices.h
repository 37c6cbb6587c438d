#pragma once
// The object manager's neighbours as the application has them: the current
// mode, the game-server link, the game clock, the object-change
// subscriptions, the module list, the data root, the camera, the debug
// drawing and the sounds. The members of later subsystems stay absent (one
// Info line each).
#include "clnApp/clnObjSoundServices.h"
#include "clnObjects/clnObjPlaceSources.h"
#include "clnObjects/clnScapeHeights.h"
#include "zem/zemPlaceForest.h"

class CClientApp;

namespace cln {

class CObjAppServices : public CObjSoundServices
{
public:
    CObjAppServices(CClientApp& p_rxApp, CSubscriptionMgr& p_rxSubscriptions);

    IModeView* GetMode() override;
    bool SendToServer(const CEvtPointer& p_krMsg) override;
    double GetGameTime() override;
    Vesk::CModuleMgr* GetModuleMgr() override;
    YStr GetDataRoot() override;
    // The object manager's graphic-set manager.
    ZEM::CGfxMgrBase* GetGfxMgr() override;
    const IObjDescSource* GetObjDescs() override;
    // The adapters the Direct3D device module probed.
    void GetGfxAdapters(std::vector<SGfxDeviceAdapter>& po_rvxAdapters) override;
    bool GetLodView(TLodView& po_rxView) override;
    bool IsBoxInViewport(const Vesk::CAABox& p_krBox) override;
    void DrawText3D(const char* p_pkText, const Vec3& p_krvPos, uint32_t p_iColour) override;
    ZEM::CObjClassMgrBase* GetClassMgr() override;
    Vesk::CModule* GetRenderMgrModule() override;
    Vesk::CModule* GetObjRendererModule() override;
    bool GetTerrainBlocks(int32_t& po_riWidth, int32_t& po_riHeight) override;
    // The shadow module's "Enable" and "Complexity".
    bool GetShadowSettings(bool& po_rbEnable, int32_t& po_riComplexity) override;
    bool GetShownBlockBoxes(std::vector<Vesk::CAABox>& po_rvBoxes) override;
    bool GetVisibleBlockRange(YRct& po_rxBlocks) override;
    // The current mode's region manager; false without a mode.
    bool GetRegionAreas(const YStr& p_krName, std::vector<ZEM::CSubRegion>& po_rvxAreas) override;
    // Through the scene's debris renderer.
    int32_t LoadDebrisTexture(const char* p_pkName) override;
    // The placement checker's terrain: the current mode's scape manager.
    const ZEM::IPlaceTerrain* GetPlaceTerrain() override { return &m_xPlaceTerrain; }
    // The current mode's ground and sea; null without a mode or a map.
    const ZEM::IVisPathHeights* GetTerrainHeights() override;
    // The engine's forest data once it is registered; null before.
    const ZEM::IPlaceForest* GetPlaceForest() override;
    // The object classes and the descriptions of the application.
    const ZEM::IPlaceTables* GetPlaceTables() override;
    // The mode's current sequence drops its actors and cameras; the objects
    // are being deleted, so nothing is restored.
    void DeleteSeqEntries() override;
    // The fog world's view of the new object (shown or fogged).
    void OnNewObj(CObj& p_rxObj, int32_t p_iIndex) override;

    // Through the application's effect manager; absent before start-up made
    // it.
    void StartEffect(CObj* p_pxOwner, const ZEM::CEffectInfo& p_krInfo) override;
    YStr GetMaterialEffect(const YStr& p_krWeaponClass, const YStr& p_krMaterial, bool p_bSound) override;
    void PlayMaterialImpact(const YStr& p_krClass, const Vec3& p_krvPos, CObj* p_pxTarget) override;
    // The diplomacy manager's opinion of the local player.
    int32_t GetRelation(int32_t p_iPlayer) override;
    // The UI manager's minimap; nothing while there is none.
    void MinimapAdd(CClntHndl p_xHandle) override;
    void MinimapRemove(CClntHndl p_xHandle) override;
    void MinimapClear() override;
    // The game mode's local player; null in other modes.
    CPlayer* GetUnitListPlayer() override;
    // The engine's fog map loses its grid; nothing while the fog of war is
    // switched off.
    void ResetFog() override;

protected:
    CAtmoSoundMgrClient* GetAtmoSoundMgr() override;

private:
    CClientApp& m_rxApp;
    CObjPlaceTerrain m_xPlaceTerrain;
    CScapeHeights m_xHeights;
    CObjPlaceTables m_xPlaceTables;
    ZEM::CPlaceForest m_xPlaceForest;
};

}  // namespace cln
