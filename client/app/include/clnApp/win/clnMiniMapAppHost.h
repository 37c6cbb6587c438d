/*
 * Answers the minimap's queries out of the application, so the minimap itself can work against
 * IMiniMapHost alone. The one value kept here is the terrain set name, which is pushed in through
 * a setter and handed back by its getter. The queries are const, while the three subscriptions and
 * the device getter are not.
 */
#pragma once
// The minimap's view of the application: the current mode's terrain and
// objects, the fog-of-war map, the forest grid, the camera, the clocks and
// the minimap renderer as texture maker.
#include "clnWorld/clnMiniMapHost.h"

// The forward declaration is enough because only a reference to the application is held here.
class CClientApp;

namespace cln {

class CScapeMgrCln;

class CMiniMapAppHost : public IMiniMapHost
{
public:
    explicit CMiniMapAppHost(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    // The map type's name, set by the map-type switch.
    void SetTerrainSetName(const YStr& p_krName) { m_sTerrainSet = p_krName; }

    bool HasTerrain() const override;
    int32_t GetMapWidth() const override;
    int32_t GetMapHeight() const override;
    float GetHeight(float p_fX, float p_fY) const override;
    int32_t GetCellClass(float p_fX, float p_fY) const override;
    float GetWaterLevel() const override;
    bool HasTemplateOverride() const override;
    // Returns a copy, so a later SetTerrainSetName does not change a name the caller already
    // holds.
    YStr GetTerrainSetName() const override { return m_sTerrainSet; }
    bool IntersectTerrain(const Vec3& p_krvOrigin, const Vec3& p_krvDir, Vec3& po_rvHit) const override;
    bool SubscribeTerrain(CEvtSink* p_pxSink, bool p_bOn) override;
    bool SubscribeFog(CEvtSink* p_pxSink, bool p_bOn) override;
    bool SubscribeForest(CEvtSink* p_pxSink, bool p_bOn) override;
    bool HasFogGrid() const override;
    int32_t GetFogState(int32_t p_iCellX, int32_t p_iCellY) const override;
    bool IsFogOfWarSettingOn() const override;
    bool IsForest(float p_fX, float p_fY) const override;
    bool ResolveObject(CClntHndl p_xHandle, SMiniMapObject& po_rxObject) const override;
    int32_t GetLocalPlayer() const override;
    int32_t GetPlayerSlot(int32_t p_iOwner) const override;
    int32_t GetMyOpinion(int32_t p_iOwner) const override;
    double GetGameTime() const override;
    double GetRealTime() const override;
    bool GetCamera(SMiniMapCamera& po_rxCamera) const override;
    bool GetViewProjection(Mat4& po_rxMatrix) const override;
    float GetMaxViewDistance() const override;
    YStr GetDataRoot() const override;
    float GetDefaultCameraHeading() const override;
    IMiniMapDevice* GetDevice() override;
    void FillFrame(SMiniMapFrame& po_rxFrame) const override;

private:
    cln::CScapeMgrCln* GetScape() const;

    // Not owned: the application must outlive this host, and the reference cannot be rebound.
    CClientApp& m_rxApp;
    // Default-constructed until the first SetTerrainSetName, so there is no map type to report
    // before that.
    YStr m_sTerrainSet;
};

}  // namespace cln
