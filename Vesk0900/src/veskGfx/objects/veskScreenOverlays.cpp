// Screen quads and the drag-box outline.
#include "veskGfx/objects/veskScreenOverlays.h"

#include "veskCore/veskDXGStream.h"
#include "veskCore/veskRenderJobStream.h"
#include "veskCore/veskSelection.h"
#include "veskCore/veskVertexFormats.h"

#include <cmath>
#include <cstring>

namespace Vesk {

namespace {

constexpr float kfScreenPixelShift = 0.49f;
constexpr float kfScreenTexelShift = 0.49f / 256.0f;

}  // namespace

// The checks come before the first write, so the output stays untouched on false. Texture pairs
// are not checked.
bool ScreenQuadVertices(const float (&p_krafRect)[5], const float (&p_krafUV)[4][2],
                        SScreenQuadVertex (&po_raxVertices)[4])
{
    for (const float fValue : p_krafRect) {
        if (!std::isfinite(fValue)) {
            return false;
        }
    }
    const float fZ = p_krafRect[4];
    // Also keeps the division for the reciprocal depth below away from zero.
    if (!(fZ > 0.0f)) {
        return false;
    }
    // Bit 0 of k picks x1 and bit 1 picks y1, so k = 2 is (x0, y1), in step with the order of the
    // texture pairs.
    for (int32_t k = 0; k < 4; ++k) {
        po_raxVertices[k] = {p_krafRect[(k & 1) != 0 ? 2 : 0] + kfScreenPixelShift,
                             p_krafRect[(k & 2) != 0 ? 3 : 1] + kfScreenPixelShift,
                             fZ,
                             1.0f / fZ,
                             0xFFFFFFFFu,
                             0xFF000000u,
                             p_krafUV[k][0] + kfScreenTexelShift,
                             p_krafUV[k][1] + kfScreenTexelShift};
    }
    return true;
}

bool WriteScreenQuad(CRenderJobStream& p_rxJobs, int32_t p_iMaterial, const float (&p_krafRect)[5],
                     const float (&p_krafUV)[4][2])
{
    SScreenQuadVertex axQuad[4];
    // The quad is built on the stack first, so a bad rectangle never begins a job.
    if (!ScreenQuadVertices(p_krafRect, p_krafUV, axQuad)) {
        return false;
    }
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    if (!p_rxJobs.BeginJob(kVF_TPRDSUV1, D3DPrimitive::kiTriangleList, p_iMaterial, 0, 0, 4, 6, pVertices, piIndices,
                           iBase)) {
        return false;
    }
    std::memcpy(pVertices, axQuad, sizeof(axQuad));
    static constexpr uint16_t kaiQuad[6] = {0, 1, 2, 1, 3, 2};
    for (int32_t n = 0; n < 6; ++n) {
        // Indices count from the base that BeginJob returns: base 8 gives 8, 9, 10 and 9, 11, 10.
        piIndices[n] = static_cast<uint16_t>(iBase + kaiQuad[n]);
    }
    return p_rxJobs.Commit(0, 0);
}

bool WriteDragBoxOutline(CVStreamWriter& p_rxWriter, const CDragBox& p_krBox, uint32_t p_iColour)
{
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    if (!p_rxWriter.Lock(4, 8, pVertices, piIndices, iBase)) {
        return false;
    }
    auto* pxV = static_cast<SScreenLineVertex*>(pVertices);
    // The boundary in order: corners 0, 1, 3, 2.
    static constexpr int32_t kaiCorner[4] = {0, 1, 3, 2};
    for (int32_t k = 0; k < 4; ++k) {
        const Vec3 vAt = p_krBox.GetCorner(kaiCorner[k]);
        // The fourth value is the reciprocal of the depth, 1 / 0.5 = 2, as in the quads above.
        pxV[k] = {vAt.x, vAt.y, 0.5f, 2.0f, p_iColour};
    }
    // The vertices already lie in boundary order, so each pair joins neighbours and the last one,
    // 3 to 0, closes the box.
    static constexpr uint16_t kaiLines[8] = {0, 1, 1, 2, 2, 3, 3, 0};
    for (int32_t n = 0; n < 8; ++n) {
        piIndices[n] = static_cast<uint16_t>(iBase + kaiLines[n]);
    }
    return true;
}

}  // namespace Vesk
