// The grass renderer's present pass: frame values, shadow receiving, the
// cells in view and the three kinds of geometry.
#include "veskCore/veskClock.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskSkyModules.h"
#include "veskCore/win/veskDebugHelper.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskGfx/landscape/win/veskGrassRenderer.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"
#include "veskGfx/landscape/win/veskScapeShadowMaps.h"
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/veskTerrain.h"

namespace Vesk {

// The device's visibility test and the debug drawing module.
class CGrassRenderer::CHooks : public IGrassFrameHooks
{
public:
    CHooks(CDXGDevice& p_rxDevice, CDebugHelper* p_pxDebug) : m_rxDevice(p_rxDevice), m_pxDebug(p_pxDebug) {}

    // A negative result from the device counts as out of view; zero still counts as visible.
    bool IsBoxVisible(const CAABox& p_krBox) override { return m_rxDevice.TestAABoxVisible(p_krBox, -1.0f) >= 0.0f; }
    void DrawBox(const CAABox& p_krBox) override
    {
        if (m_pxDebug != nullptr) {
            m_pxDebug->DrawAABox(p_krBox, 0xFF00FF00u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu);
        }
    }
    void DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo) override
    {
        if (m_pxDebug != nullptr) {
            m_pxDebug->DrawLine(p_krvFrom, p_krvTo, 0xFFFFFF00u);
        }
    }

private:
    CDXGDevice& m_rxDevice;
    CDebugHelper* m_pxDebug;
};

// Draws the frame in one or two passes over the same visible cells. The base class runs first,
// even when the checks below end the pass early.
void CGrassRenderer::PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx)
{
    CModule::PresentPass(p_rxCtx, p_rxRCtx);
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    if (!GetDraw() || pxDevice == nullptr || pxDevice->GetSuppressWorld() || GetState() != kiStarted ||
        m_xTerrain.Get() == nullptr || m_xScape.Get() == nullptr || m_xForest.Get() == nullptr ||
        m_xMatRenderer.Get() == nullptr || m_xMaterials.Get() == nullptr) {
        return;
    }
    m_xMatRenderer->SetMaterial(m_xMatRenderer->m_xDefault, false);
    m_xMatRenderer->SetMaterial(m_xMaterials->m_xFogOn, false);
    RegisterSwitches();
    SGrassFrameInput xIn;
    xIn.m_vEye = pxDevice->GetCameraView().GetEye();
    xIn.m_vLookAt = pxDevice->GetCamera().m_vLookAt;
    xIn.m_fWaterHeight = p_rxRCtx.m_fSeaLevel;
    // Clock time divided by a million: 2500000 becomes 2.5.
    xIn.m_fTime = static_cast<double>(GetGameClock().GetTime()) / 1e6;
    // Leaving here needs no clean-up, as shadow receiving has not begun yet.
    if (!m_xDraw.BeginFrame(*m_xTerrain.Get(), xIn)) {
        return;
    }
    const SGrassSwitches& krSwitches = GrassSwitches();
    IScapeShadowMaps* pxShadows = ShadowMaps();
    // Held in a constant so that the begin and end calls below match for the whole frame.
    const bool bReceive = pxShadows != nullptr && pxShadows->IsShadowEnabled() && krSwitches.m_bSelfShadowing;
    if (bReceive) {
        pxShadows->BeginShadowReceive(1, m_iShadowSlot);
    }
    // A null debug module turns both draw hooks into no-ops.
    CHooks xHooks(*pxDevice, m_xDebug.IsStarted() ? m_xDebug.Get() : nullptr);
    m_xDraw.BuildVisibleCells(*m_xTerrain.Get(), m_xScape->GetVisibility().GetInMap(), &xHooks);
    // The depth pass needs shadow receiving; it draws the geometry twice, first with materials 2,
    // then with 3. Otherwise one pass uses material 1 for soft alpha or 0 without it.
    if (bReceive && krSwitches.m_bDepthPass) {
        DrawPass(2, 2);
        DrawPass(3, 3);
    } else {
        const int32_t iMaterial = krSwitches.m_bAlphaSoft ? 1 : 0;
        DrawPass(iMaterial, iMaterial);
    }
    if (bReceive) {
        pxShadows->EndShadowReceive();
    }
}

// Fills and draws stones, blades and flowers in turn through one writer. Both parameters index the
// material arrays directly and must lie in 0 to 3.
void CGrassRenderer::DrawPass(int32_t p_iBlade, int32_t p_iDirt)
{
    CTerrain& rxTerrain = *m_xTerrain.Get();
    const SGrassSwitches& krSwitches = GrassSwitches();
    CDXGDevice* pxDevice = m_xDevice->GetDevice();
    // The dust section stands for both, since the two are made together on the first pass.
    if (m_pxDustSection == nullptr) {
        m_pxDustSection = std::make_unique<CRenderSection>("Grass.Dust", pxDevice);
        m_pxFlowerSection = std::make_unique<CRenderSection>("Grass.Flowers", pxDevice);
    }
    m_xMatRenderer->SetMaterialByID(m_aiDirt[p_iDirt], 0u, 0u);
    m_pxDustSection->Begin();
    m_xDraw.RenderStones(rxTerrain, m_xWriter);
    // Batched stones must go out before the material changes, or they would be drawn with that of
    // the blades.
    Flush();
    m_pxDustSection->End();
    if (krSwitches.m_bRenderGrass) {
        m_xMatRenderer->SetMaterialByID(m_aiBlade[p_iBlade], 0u, 0u);
        m_xDraw.RenderBlades(rxTerrain, *m_xForest.Get(), m_xWriter);
        Flush();
    }
    if (krSwitches.m_bRenderFlower) {
        m_pxFlowerSection->Begin();
        // Set again because the blades may have replaced it.
        m_xMatRenderer->SetMaterialByID(m_aiDirt[p_iDirt], 0u, 0u);
        m_xDraw.RenderFlowers(rxTerrain, *m_xForest.Get(), m_xWriter);
        Flush();
        m_pxFlowerSection->End();
    }
}

// An unlocked writer has nothing pending, for example when no stones were written.
void CGrassRenderer::Flush()
{
    if (m_xWriter.IsLocked()) {
        m_xWriter.UnlockAndFlush();
    }
}

}  // namespace Vesk
