#pragma once
// The application's part of the object manager's render environment: the
// forest renderer and the scene's debris renderer of the engine's module
// set, and the device's camera, the view depth, the mode's drag box and its
// scape manager's sea, the sky's sun, the debug drawing module and the
// shadow module's face, the mode's regions once the application is set. Members not given here
// keep the environment's own (absent) behaviour.
#include "clnApp/win/clnRegionSinksWin.h"
#include "clnObjects/clnObjRenderIf.h"
#include "veskGfx/landscape/veskForestDraw.h"

#include <vector>

class CClient;
class CClientApp;

namespace Vesk {
class CDXGDevice;
class CEngineModuleSet;
}  // namespace Vesk

namespace cln {

class CObjRenderEnvWin : public IObjRenderEnv
{
public:
    explicit CObjRenderEnvWin(Vesk::CEngineModuleSet& p_rxModules);

    void CollectForestCells() override;
    // The four borders become "TreeLOD0".."TreeLOD3", the view depth "TreeLOD4".
    void SetForestLODs(const float (&p_krafBorders)[4], float p_fViewDepth) override;
    void RenderTrees() override;
    void RenderShadowTrees() override;
    // The forest renderer's trees of the shown blocks and "TreeLOD2".
    bool GetShadowTrees(std::vector<TObjShadowTree>& po_rvxTrees, float& po_rfTreeLod2) override;
    // The debris renderer's billboard pass.
    void FlushDebris() override;
    // The application's scenery through the object manager's renderer.
    void RenderScenery() override;
    // A heat source of this frame for the mirage module.
    void AddMiragePoint(const Vec3& p_krvPos, float p_fStrength) override;

    // Not owned; null answers as absent.
    void SetApp(CClientApp* p_pxApp) { m_pxApp = p_pxApp; }
    float GetViewDepth() override;
    float GetCharacterScale() override;
    float GetBuildingScale() override;
    Vec3 GetCameraEye() override;
    TObjCameraFrame GetCameraFrame() override;
    void SetSkipDraw(bool p_bOn) override;
    // The device's frustum test (far plane as the limit).
    float GetOBoxDistance(const Vesk::COBox& p_krBox) override;
    bool GetCursorRay(Vesk::CRay& po_rxRay) override;
    const Vesk::CCameraView* GetCameraView() override;
    const Vesk::CDragBox* GetDragBox() override;
    bool GetSeaLevel(float& po_rfLevel) override;
    float GetWaveSeaLevel(float p_fX, float p_fY, double p_fTime) override;
    bool GetSunDirection(Vec3& po_rvDir) override;
    void DrawDebugLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwColor) override;
    void DrawDebugCircle(const Vec3& p_krvCentre, float p_fRadius, uint32_t p_dwColor) override;
    void DrawDebugCone(const Vec3& p_krvApex, const Quat& p_krxRot, float p_fAngle, float p_fLength,
                       uint32_t p_dwColor) override;
    // The "SHADOW" module when it offers the shadow maps' face.
    Vesk::IScapeShadowMaps* GetShadowMaps() override;
    TObjShadowSetup GetShadowSetup() override;

    // Sampler 0's mip-map level-of-detail bias of the device.
    float GetMipBias() override;
    void SetMipBias(float p_fBias) override;
    // The object manager's own render manager, all it has queued.
    void FlushRenderMgr() override;
    // The scene's material renderer.
    void SetDefaultMaterial() override;
    // Row 0 of the material renderer's party colour table: the slot's
    // column, as the object renderer paints the party.
    uint32_t GetPlayerColor(int32_t p_iSlot) override;
    int32_t GetColorSlot(int32_t p_iPlayer) override;
    // The scene's light renderer: its lights off and the ghost's colour as
    // the material's emissive word; off again: its own record and lights.
    void SetGhostLighting(bool p_bOn, uint32_t p_dwColor) override;
    bool IsVirtualDay() override;
    // The selection's clock: performance-counter milliseconds.
    uint64_t GetTimeMs() override;
    // The game mode's selection.
    uint64_t GetSelectionChangeTime() override;
    // The mode's current sequence plays; the game mode has one loaded.
    bool IsSequenceRunning() override;
    bool IsCutSceneLoaded() override;
    bool IsAutoSequence() override;
    // The application's video renderer: on, and at full level over the scene.
    bool IsVideoActive() override;
    bool IsVideoCovering() override;
    bool IsInSelection(CClntHndl p_xHandle) override;
    bool GetBlockMinHeight(int32_t p_iBlockX, int32_t p_iBlockY, float& po_rfHeight) override;
    // The mode's regions with their rendering flag draw themselves.
    void ShowAllRegions() override;
    // The mode's region names through the object manager's debug drawing.
    void DrawRegionNames() override;

protected:
    // The application's current mode; null without one.
    virtual CClient* Mode() const;

private:
    Vesk::CDXGDevice* Device() const;

    Vesk::CEngineModuleSet& m_rxModules;
    CRegionSinksWin m_xRegionSinks;
    CClientApp* m_pxApp = nullptr;
    // Kept for its capacity: the simple shadows ask every frame.
    std::vector<Vesk::SForestShownTree> m_vxShownTrees;
};

}  // namespace cln
