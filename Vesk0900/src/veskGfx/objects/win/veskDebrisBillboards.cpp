// The billboard pass of the debris renderer: records sorted by texture and
// flags, one batch per run of equal keys.
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskGfx/objects/win/veskDebrisRenderer.h"

#include <utility>

namespace Vesk {

namespace {

// Draws the frame's queued billboards as upright textured quads with few draw calls.
// RenderBillboards gives each record a 32-bit key made of its texture slot and parts of its two
// flag words, sorts the keys rather than the records, and passes each run of equal keys to
// RenderBillboardBatch. The batch turns its records into quads in one shared vertex stream and
// draws them twice, once per flag word. Slots are the indices AddBillboardTexture returns, so
// textures must be registered before records name them.
constexpr uint32_t kiBillboardStreamFlags = 0xC0;

// Written straight into the locked stream memory, so field order and size must match kVF_PNUV1.
struct SBillboardVertex
{
    float m_afPos[3];
    float m_afNormal[3];
    float m_fU;
    float m_fV;
};
static_assert(sizeof(SBillboardVertex) == 32, "VF_PNUV1 is 32 bytes");

// Unpacks an atlas word: log2 of the columns in bits 24-28, log2 of the rows in bits 16-20, the
// column in bits 8-15, the row in bits 0-7. For 0x02010100 that is 4 columns, 2 rows, column 1,
// row 0, giving U 0.253125 to 0.503125 and V 0.00625 to 0.50625.
void BillboardCellRange(uint32_t p_iAtlas, float& po_rfU0, float& po_rfU1, float& po_rfV0, float& po_rfV1)
{
    // The 0x1F mask keeps the shift below 32, where it would be undefined.
    const float fColumns = static_cast<float>(1u << ((p_iAtlas >> 24) & 0x1F));
    const float fRows = static_cast<float>(1u << ((p_iAtlas >> 16) & 0x1F));
    const float fColumn = static_cast<float>((p_iAtlas >> 8) & 0xFF);
    const float fRow = static_cast<float>(p_iAtlas & 0xFF);
    po_rfU0 = (fColumn + 0.0125f) / fColumns;
    po_rfU1 = (fColumn + 1.0125f) / fColumns;
    po_rfV0 = (fRow + 0.0125f) / fRows;
    po_rfV1 = (fRow + 1.0125f) / fRows;
}

// The position is the middle of the bottom edge. With size 4 the quad spans x-2 to x+2 and z to
// z+4. Bit 0 of the corner number picks right, bit 1 picks bottom, and the texture coordinates
// follow the same bits.
void WriteBillboardQuad(const SDebrisBillboard& p_krB, SBillboardVertex* po_pxV, uint16_t* po_piI, int32_t p_iBase)
{
    float fU0 = 0.0f;
    float fU1 = 0.0f;
    float fV0 = 0.0f;
    float fV1 = 0.0f;
    BillboardCellRange(p_krB.m_iAtlas, fU0, fU1, fV0, fV1);
    // Upright in the x-z plane, facing -y.
    const float fHalf = p_krB.m_fSize * 0.5f;
    for (int32_t c = 0; c < 4; ++c) {
        SBillboardVertex& rxV = po_pxV[c];
        rxV.m_afPos[0] = p_krB.m_afPos[0] + ((c & 1) != 0 ? fHalf : -fHalf);
        rxV.m_afPos[1] = p_krB.m_afPos[1];
        rxV.m_afPos[2] = p_krB.m_afPos[2] + ((c & 2) != 0 ? 0.0f : p_krB.m_fSize);
        rxV.m_afNormal[0] = 0.0f;
        rxV.m_afNormal[1] = -1.0f;
        rxV.m_afNormal[2] = 0.0f;
        rxV.m_fU = (c & 1) != 0 ? fU1 : fU0;
        rxV.m_fV = (c & 2) != 0 ? fV1 : fV0;
    }
    // Two triangles share the edge 2-1. The base is added because the stream may already hold
    // vertices, and the sum must fit 16 bits.
    const int32_t kaiQuad[6] = {0, 2, 1, 1, 2, 3};
    for (int32_t q = 0; q < 6; ++q) {
        po_piI[q] = static_cast<uint16_t>(p_iBase + kaiQuad[q]);
    }
}

}  // namespace

// A texture that can't be looked up for want of a material manager still takes a slot, holding -1,
// so later slot numbers don't shift.
int32_t CDebrisRenderer::AddBillboardTexture(const char* p_pkName)
{
    const int32_t iMaterial =
        m_xMaterials.Get() != nullptr ? m_xMaterials->GetMaterial(YStr(p_pkName), 1, 0, true, 1) : -1;
    m_viBillboardTextures.push_back(iMaterial);
    return static_cast<int32_t>(m_viBillboardTextures.size()) - 1;
}

// Quicksort over the inclusive range first to last. It is not stable, so records with equal keys
// may change order.
void CDebrisRenderer::SortBillboardKeys(SDebrisBillboardKey* p_pxKeys, int32_t p_iFirst, int32_t p_iLast)
{
    if (p_iLast <= p_iFirst) {
        return;
    }
    if (p_iLast - p_iFirst == 1) {
        if (p_pxKeys[p_iLast].m_iKey < p_pxKeys[p_iFirst].m_iKey) {
            std::swap(p_pxKeys[p_iFirst], p_pxKeys[p_iLast]);
        }
        return;
    }
    // Taking the middle key as pivot avoids the worst case on input that is already sorted. It is
    // parked at the end during partitioning.
    std::swap(p_pxKeys[(p_iFirst + p_iLast) / 2], p_pxKeys[p_iLast]);
    const uint32_t iPivot = p_pxKeys[p_iLast].m_iKey;
    int32_t iLo = p_iFirst;
    int32_t iHi = p_iLast - 1;
    // Keys below the pivot gather left of iLo, the rest right of iHi. Keys 5,3,9,1 become 5,1,9,3
    // with pivot 3, then 1,5,9,3; iLo stops at 1 and the final swap gives 1,3,9,5.
    while (iLo <= iHi) {
        while (iLo <= iHi && p_pxKeys[iLo].m_iKey < iPivot) {
            ++iLo;
        }
        while (iLo <= iHi && p_pxKeys[iHi].m_iKey >= iPivot) {
            --iHi;
        }
        if (iLo < iHi) {
            std::swap(p_pxKeys[iLo], p_pxKeys[iHi]);
        }
    }
    std::swap(p_pxKeys[iLo], p_pxKeys[p_iLast]);
    SortBillboardKeys(p_pxKeys, p_iFirst, iLo - 1);
    SortBillboardKeys(p_pxKeys, iLo + 1, p_iLast);
}

void CDebrisRenderer::RenderBillboards()
{
    if (m_iBillboards == 0 || !m_xRenderMgr.IsStarted()) {
        return;
    }
    for (int32_t i = 0; i < m_iBillboards; ++i) {
        const SDebrisBillboard& krB = m_axBillboards[i];
        m_axBillboardKeys[i].m_iRecord = i;
        // Slot 2 with flag words 0x05000000 and 0x00300000 gives 0x02050300. Other flag bits don't
        // split a batch.
        m_axBillboardKeys[i].m_iKey = (static_cast<uint32_t>(krB.m_iSlot) << 24) |
                                      (((static_cast<uint32_t>(krB.m_aiFlags[0]) >> 24) & 0xFF) << 16) |
                                      (((static_cast<uint32_t>(krB.m_aiFlags[1]) >> 20) & 0xFF) << 8);
    }
    SortBillboardKeys(m_axBillboardKeys, 0, m_iBillboards - 1);
    int32_t iFirst = 0;
    for (int32_t i = 1; i < m_iBillboards; ++i) {
        if (m_axBillboardKeys[i].m_iKey != m_axBillboardKeys[iFirst].m_iKey) {
            RenderBillboardBatch(iFirst, i - 1);
            iFirst = i;
        }
    }
    // The loop closes a run when the next key differs, so the final run is drawn here.
    RenderBillboardBatch(iFirst, m_iBillboards - 1);
    m_iBillboards = 0;
}

// The slot is read from the first record and the flags from the last, which works for bits in the
// key since they are equal across the run.
void CDebrisRenderer::RenderBillboardBatch(int32_t p_iFirst, int32_t p_iLast)
{
    CSectionScope xScope(*this, kiSecBillboards);
    const SDebrisBillboard& krLast = m_axBillboards[m_axBillboardKeys[p_iLast].m_iRecord];
    const int32_t iSlot = m_axBillboards[m_axBillboardKeys[p_iFirst].m_iRecord].m_iSlot;
    if (iSlot < 0 || static_cast<size_t>(iSlot) >= m_viBillboardTextures.size()) {
        return;
    }
    const int32_t iMaterial = m_viBillboardTextures[static_cast<size_t>(iSlot)];
    const uint32_t iCount = static_cast<uint32_t>(p_iLast - p_iFirst + 1);
    CDXGVStream* pxStream = m_xRenderMgr->FindStream(kVF_PNUV1, D3DPrimitive::kiTriangleList, 4 * iCount, 6 * iCount,
                                                     iMaterial, kiBillboardStreamFlags, 0);
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    if (pxStream == nullptr) {
        return;
    }
    // Read before this batch is written, so its indices start after the vertices already there.
    const int32_t iBase = static_cast<int32_t>(pxStream->GetWrittenVertices());
    if (!pxStream->Lock(4 * iCount, 6 * iCount, pVertices, piIndices)) {
        return;
    }
    auto* pxV = static_cast<SBillboardVertex*>(pVertices);
    for (uint32_t n = 0; n < iCount; ++n) {
        const SDebrisBillboard& krB = m_axBillboards[m_axBillboardKeys[p_iFirst + static_cast<int32_t>(n)].m_iRecord];
        WriteBillboardQuad(krB, pxV + 4 * n, piIndices + 6 * n, iBase + static_cast<int32_t>(4 * n));
    }
    pxStream->Unlock(0, 0);
    // Two draws of the same geometry: the backend draws without emptying.
    if (m_xMatRenderer.Get() != nullptr && pxStream->GetBackend() != nullptr) {
        // The first draw uses the second flag word; the material set after it applies to the Flush
        // below.
        m_xMatRenderer->SetMaterialByID(iMaterial, static_cast<uint32_t>(krLast.m_aiFlags[1]) | 0xC0u, 0);
        pxStream->GetBackend()->Draw(*pxStream);
        m_xMatRenderer->SetMaterialByID(iMaterial, static_cast<uint32_t>(krLast.m_aiFlags[0]) | 0x1000u, 0);
    }
    pxStream->Flush();
}

}  // namespace Vesk
