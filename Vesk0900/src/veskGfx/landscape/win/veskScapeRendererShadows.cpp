// The terrain renderer's part of the shadow map: the light camera, the
// visible blocks as caster boxes and the landscape drawn into the map.
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskGfx/effects/veskSkyMgr.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"

#include "yem/yTimer.h"

namespace Vesk {

namespace {

// The sun is asked again after this much real time.
constexpr int64_t kiShadowLightRefreshMs = 250;
constexpr float kfShadowMapDepthBias = -0.3f;

}  // namespace

// Fills both vectors from the sky at most once per refresh interval; a negative m_iLightTakenMs
// means the sun was not asked yet. In between, or without a sky, the shadow maps supply the
// vectors of this slot.
void CScapeRenderer::TakeLightVectors(IScapeShadowMaps& p_rxShadows, Vec3 (&po_ravLight)[2])
{
    const int64_t iNow = YTimer::GetTimeMs();
    if (m_xSky.Get() != nullptr && (m_iLightTakenMs < 0 || iNow - m_iLightTakenMs >= kiShadowLightRefreshMs)) {
        m_iLightTakenMs = iNow;
        const Vec3 vSun = m_xSky->GetSunDirection();
        // The first vector is three times steeper than the second: a sun of (0.6, 0, 0.8) gives
        // (-0.6, 0, -2.4) and (-0.6, 0, -0.8).
        po_ravLight[0] = Vec3(-vSun.x, -vSun.y, -3.0f * vSun.z);
        po_ravLight[1] = Vec3(-vSun.x, -vSun.y, -vSun.z);
    } else {
        p_rxShadows.GetLightVectors(m_iShadowSlot, po_ravLight);
    }
    // A zero vector has no direction to build a light camera from, so both fall back to +x.
    if (po_ravLight[0].x == 0.0f && po_ravLight[0].y == 0.0f && po_ravLight[0].z == 0.0f) {
        po_ravLight[0] = Vec3(1.0f, 0.0f, 0.0f);
        po_ravLight[1] = Vec3(1.0f, 0.0f, 0.0f);
    }
}

void CScapeRenderer::PrepareShadowMap()
{
    IScapeShadowMaps* pxShadows = ShadowMaps();
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    if (pxShadows == nullptr || pxDevice == nullptr) {
        return;
    }
    // A shadow module started after this one hands out its slot now.
    if (m_iShadowSlot == -2) {
        m_iShadowSlot = pxShadows->GetShadowMapSlot(0, -1);
    }
    // Still negative means no slot was handed out. RenderTiles tests the same member before it
    // draws shadows.
    if (m_iShadowSlot < 0) {
        return;
    }
    Vec3 avLight[2];
    TakeLightVectors(*pxShadows, avLight);
    const CCameraView& krView = pxDevice->GetCameraView();
    D3DMATRIX xWorld = {};
    xWorld._11 = xWorld._22 = xWorld._33 = xWorld._44 = 1.0f;
    pxDevice->SetTransform(D3DTS_WORLD, xWorld);
    pxShadows->SetLightCamera(m_iShadowSlot, avLight, krView.GetView(), krView.GetProjection());
    pxShadows->BeginCasters(m_iShadowSlot);
    const bool bLowBoxes = pxShadows->GetShadowMode() == IScapeShadowMaps::kiModeCasterBoxes4;
    for (const CVisibleBlock& krBlock : m_xWalk.GetInMap()) {
        const float* pkfBox = krBlock.m_afCullBox;
        // The box is origin plus size, so +16 and -32 pull it in by 16 on each side in x and y:
        // origin 100 with size 288 becomes 116 with size 256.
        CAABox xBox(Vec3(pkfBox[0] + 16.0f, pkfBox[1] + 16.0f, pkfBox[2]),
                    Vec3(pkfBox[3] - 32.0f, pkfBox[4] - 32.0f, pkfBox[5]));
        // Visibility is judged with the full height, before the flat-box mode cuts it to 4.
        if (krView.GetViewDistance(xBox, m_fFarDistance) < 0.0f) {
            continue;
        }
        if (bLowBoxes) {
            xBox.m_vSize.z = 4.0f;
        }
        pxShadows->AddCasterBox(xBox, m_iShadowSlot);
    }
    pxShadows->EndCasters(m_iShadowSlot);
    pxShadows->ComputeLightFrustum(m_iShadowSlot);
    pxShadows->RequestUpdate(m_iShadowSlot, 0);
    // BeginShadowMapRender runs only if the landscape is wanted in the map, and EndShadowMapRender
    // only after a begin that succeeded.
    if (pxShadows->WantsLandscapeInMap() && pxShadows->BeginShadowMapRender(m_iShadowSlot, kfShadowMapDepthBias)) {
        for (int32_t iPage = 0; iPage < GetScapePageCount() && iPage < m_xBlocks.GetPageCount(); ++iPage) {
            DrawPage(iPage);
        }
        pxShadows->EndShadowMapRender();
    }
}

}  // namespace Vesk
