/*
 * Renders the water's mirror image into a square texture: mirrored triangles from the pool's
 * records, then its queued jobs, over a flipped sky when the new water is on. InitRsc must have
 * made the target and the stream before Apply draws, and ReleaseRsc and InitRsc bracket a device
 * reset. Apply either redraws the target or, on idle frames, whitens it once and remembers that in
 * m_bCleared.
 */
#include "veskGfx/effects/veskFXWaterReflect.h"

#include "veskCore/veskScratchBufferPool.h"
#include "veskGfx/effects/veskSkyMgr.h"
#include "veskGfx/effects/veskSkyRenderer.h"

namespace Vesk {

void CFXWaterReflect::Done()
{
    ReleaseRsc();
    CFXTextureFilter::Done();
}

void CFXWaterReflect::InitRsc()
{
    CreateTarget();
    CPostFxDevice* pxDevice = Device();
    m_bStream = pxDevice != nullptr && pxDevice->CreateReflectStream();
    // A fresh target is not yet white, so the next idle Apply has to clear it.
    m_bCleared = false;
    CSkyRenderer* pxSky = pxDevice != nullptr ? pxDevice->GetSkyRenderer() : nullptr;
    if (pxSky != nullptr) {
        pxSky->SetFlippedSkyEnabled(true);
    }
}

void CFXWaterReflect::ReleaseRsc()
{
    CPostFxDevice* pxDevice = Device();
    if (pxDevice != nullptr) {
        pxDevice->ReleaseReflectStream();
    }
    m_bStream = false;
    ReleaseTarget();
}

bool CFXWaterReflect::HasWork(bool p_bNewWater) const
{
    // Reads the pool unchecked, so Apply tests it for null first. The new water counts as work by
    // itself, since its sky is drawn even with an empty pool.
    return p_bNewWater || m_pxPool->GetRecordCount() > 0 || !m_pxPool->m_vxStatic.empty() ||
           !m_pxPool->m_vxDynamic.empty();
}

void CFXWaterReflect::Apply()
{
    CPostFxDevice* pxDevice = Device();
    CPostFxTarget* pxTarget = GetTarget();
    if (m_pxPool == nullptr || !m_bStream || pxDevice == nullptr || pxTarget == nullptr) {
        return;
    }
    const bool bNewWater = pxDevice->IsNewWater();
    if (HasWork(bNewWater)) {
        Draw(*pxDevice, *pxTarget, bNewWater);
        return;
    }
    // Nothing to reflect: white once, then the target is left alone.
    if (!m_bCleared && pxDevice->BeginReflection(*pxTarget, kiWhite)) {
        pxDevice->EndReflection();
        m_bCleared = true;
    }
}

void CFXWaterReflect::Draw(CPostFxDevice& p_rxDevice, CPostFxTarget& p_rxTarget, bool p_bNewWater)
{
    // iC0 is both the clear colour and the tint at the band's low edge, iC1 the tint towards its
    // high edge. Left white, they make the triangles plain white.
    uint32_t iC0 = kiWhite;
    uint32_t iC1 = kiWhite;
    CSkyMgr* pxSky = p_rxDevice.GetSky();
    if (p_bNewWater && pxSky != nullptr) {
        iC0 = pxSky->GetReflectionColor(false);
        iC1 = pxSky->GetReflectionColor(true);
    }
    if (!p_rxDevice.BeginReflection(p_rxTarget, iC0)) {
        return;
    }
    if (p_bNewWater) {
        DrawFlippedSky(p_rxDevice);
    }
    p_rxDevice.ApplyReflectStates();
    if (m_bDrawGeometry) {
        DrawGeometry(p_rxDevice, iC0, iC1);
    }
    if (m_bDrawJobs) {
        p_rxDevice.SubmitReflectJobs(*m_pxPool);
    }
    // Emptied even when m_bDrawJobs is off, or the lists would keep HasWork true and carry old
    // jobs into the next frame.
    m_pxPool->m_vxStatic.clear();
    m_pxPool->m_vxDynamic.clear();
    p_rxDevice.EndReflection();
    p_rxTarget.MarkWritten();
    m_bCleared = false;
    if (m_bDebug) {
        p_rxDevice.DrawDebugTexture(p_rxTarget.GetWrite());
    }
}

void CFXWaterReflect::DrawFlippedSky(CPostFxDevice& p_rxDevice)
{
    CSkyRenderer* pxSky = p_rxDevice.GetSkyRenderer();
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    if (pxSky == nullptr || !p_rxDevice.GetTargetSize(iWidth, iHeight) || iWidth <= 0 || iHeight <= 0) {
        return;
    }
    // Raised after the early return above, so that return cannot leave it set for the ordinary sky
    // passes.
    pxSky->SetFlippedPass(true);
    pxSky->SetReflectionScale(float(GetSize()) / float(iWidth), float(GetSize()) / float(iHeight));
    pxSky->DomePass();
    if (m_bSkyReflect) {
        pxSky->SunPass();
        pxSky->MoonPass();
        pxSky->CloudLayerPass();
        pxSky->SimpleCloudPass();
        // The queued draws must run while the flipped pass is still on.
        p_rxDevice.FlushRenderMgr();
    }
    pxSky->SetFlippedPass(false);
}

void CFXWaterReflect::DrawGeometry(CPostFxDevice& p_rxDevice, uint32_t p_iC0, uint32_t p_iC1)
{
    for (int32_t iRecord = 0; iRecord < m_pxPool->GetRecordCount(); ++iRecord) {
        const SScratchRecord& krRecord = m_pxPool->GetRecord(iRecord);
        const size_t iVertices = krRecord.m_vfPositions.size() / 3;
        // A trailing partial triangle is dropped: 7 indices give two triangles.
        for (size_t i = 0; i + 2 < krRecord.m_viIndices.size(); i += 3) {
            const uint16_t* pkCorner = &krRecord.m_viIndices[i];
            // Indices come from the stream builders: one past the record is
            // skipped, not read.
            if (pkCorner[0] >= iVertices || pkCorner[1] >= iVertices || pkCorner[2] >= iVertices) {
                continue;
            }
            float afPositions[9];
            for (int32_t iCorner = 0; iCorner < 3; ++iCorner) {
                const float* pkPos = &krRecord.m_vfPositions[size_t(pkCorner[iCorner]) * 3];
                afPositions[iCorner * 3] = pkPos[0];
                afPositions[iCorner * 3 + 1] = pkPos[1];
                afPositions[iCorner * 3 + 2] = pkPos[2];
            }
            SReflectVertex axTriangle[3];
            uint16_t aiIndices[3];
            // A triangle outside the band is passed over; a failed add ends this record, and the
            // next one is still tried. aiIndices is not passed on, because AddReflectTriangle
            // indexes at the stream's own base.
            if (ReflectTriangle(afPositions, p_iC0, p_iC1, 0, axTriangle, aiIndices) &&
                !p_rxDevice.AddReflectTriangle(axTriangle)) {
                break;
            }
        }
    }
    p_rxDevice.FlushReflectStream();
}

}  // namespace Vesk
