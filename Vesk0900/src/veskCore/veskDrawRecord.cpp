/*
 * Builds the sort keys of draw records, orders the records by them and draws a sorted list with
 * few device state changes. The flush walks the list once: records without a skeleton are drawn
 * directly, while neighbouring skinned ones are copied into a locked chunk and drawn when it fills
 * or their group ends. One chunk object lives through the whole flush, so the last applied keys
 * and last uploaded skeleton carry over between groups. An unsorted list would still draw, but
 * with fewer merged runs.
 */
#include "veskCore/veskDrawRecord.h"

#include "veskCore/veskHeapAlloc.h"
#include "veskCore/veskVertexFormats.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace Vesk {

namespace DrawKeys {

void Make(int32_t p_iMaterial, uint64_t p_iMaterialKey, const int32_t p_aiTextures[3], uint32_t p_iFlagsLo,
          uint32_t p_iFlagsHi, int32_t p_iPass, uint64_t& po_riStateKey, uint64_t& po_riTextureKey)
{
    uint32_t iLo = (uint32_t(p_iMaterial) & 0x0E000000u) | uint32_t(p_iMaterialKey) | p_iFlagsLo;
    uint32_t iHi = uint32_t(p_iMaterialKey >> 32) | p_iFlagsHi;
    // Bit 3 of the merged low word decides whether bits 0 to 3 of the high word survive; bits 4 to
    // 7 are dropped either way.
    iHi &= (iLo & 0x8u) != 0 ? 0xFFFFFF0Fu : 0xFFFFFF00u;
    iLo &= 0x0EFFAFFFu;
    // Bit 0 turns into bit 1 and is then cleared, so records differing just in which of the two
    // was set get equal keys. A low word of 0x49 ends as 0x0A.
    if ((iLo & 0x1u) != 0) {
        iLo |= 0x2u;
    }
    iLo &= ~(0x1u | 0x40u | 0x80u);
    uint64_t iTex = 0;
    for (int32_t i = 0; i < 3; ++i) {
        // Slot 0 lies lowest and -1 masks to kiNoTexture: ids 5, -1 and 7 pack as 5, 0xFFFFF
        // shifted by 20 and 7 shifted by 40.
        iTex |= uint64_t(uint32_t(p_aiTextures[i]) & kiNoTexture) << (20 * i);
    }
    // The shadow pass trades bit 4 for an empty slot 1, so records that differ there merely by
    // that texture can share a run.
    if (p_iPass == kiShadowPass && (iLo & 0x10u) != 0) {
        iTex |= uint64_t(kiNoTexture) << 20;
        iLo &= ~0x10u;
    }
    po_riStateKey = (uint64_t(iHi) << 32) | iLo;
    po_riTextureKey = iTex;
}

int32_t TextureOf(uint64_t p_iTextureKey, int32_t p_iSlot)
{
    const uint32_t iId = uint32_t(p_iTextureKey >> (20 * p_iSlot)) & kiNoTexture;
    return iId == kiNoTexture ? -1 : int32_t(iId);
}

bool Less(const CDrawRecord* p_pkA, const CDrawRecord* p_pkB)
{
    // Plain < on unrelated pointers has no guaranteed order, which std::sort needs; std::less
    // provides one. Within a page, skeleton -1 sorts ahead of 0 and up, so static records precede
    // the skinned ones.
    if (p_pkA->m_pkPage != p_pkB->m_pkPage) {
        return std::less<const CVertexHeapPage*>()(p_pkA->m_pkPage, p_pkB->m_pkPage);
    }
    if (p_pkA->m_iSkeleton != p_pkB->m_iSkeleton) {
        return p_pkA->m_iSkeleton < p_pkB->m_iSkeleton;
    }
    if (p_pkA->m_iTextureKey != p_pkB->m_iTextureKey) {
        return p_pkA->m_iTextureKey < p_pkB->m_iTextureKey;
    }
    return p_pkA->m_iStateKey < p_pkB->m_iStateKey;
}

void Sort(std::vector<CDrawRecord*>& p_rvpxRecords)
{
    std::sort(p_rvpxRecords.begin(), p_rvpxRecords.end(), Less);
}

int32_t HeapForFormat(int32_t p_iFormat, int32_t p_iMaterial, uint64_t p_iMaterialKey, bool p_bAdditivePass)
{
    switch (p_iFormat) {
    case kVF_PNUV1:
        return 0;
    case kVF_PNUV3:
        return 1;
    case kVF_PNM4DUV2:
        return 3;
    case kVF_PNDUV2:
        // Heap 4 needs a material, the additive pass and key bit 2 together; otherwise this format
        // goes to heap 2.
        return p_iMaterial != -1 && p_bAdditivePass && (p_iMaterialKey & 0x4u) != 0 ? 4 : 2;
    default:
        return -1;
    }
}

bool EndPassDrawsHeap(int32_t p_iPass, int32_t p_iHeap)
{
    return p_iHeap != 4 || !((p_iPass >= 1 && p_iPass <= 5) || p_iPass == 7);
}

bool BeginPassResetsHeap(int32_t p_iPass, int32_t p_iHeap)
{
    // Differs from EndPassDrawsHeap at pass 1 alone: there heap 4 is reset on entry but not drawn
    // at the end, and passes 2 to 5 neither reset nor draw it.
    return p_iHeap != 4 || !((p_iPass >= 2 && p_iPass <= 5) || p_iPass == 7);
}

}  // namespace DrawKeys

namespace {

struct CDrawRecordChunk
{
    IDrawRecordSink& m_rxSink;
    CDrawRecordCounts& m_rxCounts;
    std::vector<CChunkRun> m_vxRuns;
    uint32_t m_iFilled = 0;
    // -2 matches no skinned record, whose indices start at 0, so the first run uploads its bones.
    int32_t m_iUploaded = -2;
    bool m_bBonesOk = false;
    bool m_bHaveKeys = false;
    uint64_t m_iTextureKey = 0;
    uint64_t m_iStateKey = 0;

    void Apply(uint64_t p_iTextureKey, uint64_t p_iStateKey)
    {
        if (!m_bHaveKeys || p_iTextureKey != m_iTextureKey || p_iStateKey != m_iStateKey) {
            m_rxSink.ApplyKeys(p_iTextureKey, p_iStateKey);
            m_bHaveKeys = true;
            m_iTextureKey = p_iTextureKey;
            m_iStateKey = p_iStateKey;
        }
    }

    void DrawRuns()
    {
        // The chunk is unlocked before the device draws from it.
        m_rxSink.EndChunk();
        m_rxCounts.m_iChunks += m_vxRuns.empty() ? 0 : 1;
        const int32_t iRuns = int32_t(m_vxRuns.size());
        for (int32_t i = 0; i < iRuns; ++i) {
            const CChunkRun& rkRun = m_vxRuns[size_t(i)];
            // A failed upload is remembered too: following runs of the same skeleton are skipped
            // without another try.
            if (rkRun.m_iSkeleton != m_iUploaded) {
                m_iUploaded = rkRun.m_iSkeleton;
                m_bBonesOk = m_rxSink.UploadBones(rkRun.m_iSkeleton, rkRun.m_afPosition);
            }
            if (!m_bBonesOk) {
                continue;
            }
            Apply(rkRun.m_iTextureKey, rkRun.m_iStateKey);
            m_rxSink.DrawRun(rkRun, i, iRuns);
            ++m_rxCounts.m_iSkinned;
        }
        m_vxRuns.clear();
        m_iFilled = 0;
    }

    bool SameRun(const CChunkRun& p_krRun, const CDrawRecord& p_krRecord) const
    {
        return p_krRun.m_iSkeleton == p_krRecord.m_iSkeleton && p_krRun.m_iStateKey == p_krRecord.m_iStateKey &&
               p_krRun.m_iTextureKey == p_krRecord.m_iTextureKey && p_krRun.m_pkPage == p_krRecord.m_pkPage;
    }

    // False when the chunk buffer could not be locked again.
    bool Add(const CDrawRecord& p_krRecord, const CVertexHeapAlloc& p_krBuffer)
    {
        const uint32_t iCount = uint32_t(p_krBuffer.m_iIndexCount);
        // With 98000 indices filled, 600 more exceed 98301, so the pending runs are drawn and the
        // mesh starts a new chunk at offset 0. The caller has already rejected larger meshes, so
        // one fits in an empty chunk.
        if (m_iFilled + iCount > uint32_t(DrawKeys::kiChunkIndices)) {
            DrawRuns();
            if (!m_rxSink.BeginChunk()) {
                return false;
            }
        }
        if (m_vxRuns.empty() || !SameRun(m_vxRuns.back(), p_krRecord)) {
            CChunkRun xRun;
            xRun.m_iStateKey = p_krRecord.m_iStateKey;
            xRun.m_iTextureKey = p_krRecord.m_iTextureKey;
            xRun.m_iSkeleton = p_krRecord.m_iSkeleton;
            std::memcpy(xRun.m_afPosition, p_krRecord.m_afPosition, sizeof(xRun.m_afPosition));
            xRun.m_iFirstIndex = m_iFilled;
            xRun.m_pkPage = p_krRecord.m_pkPage;
            // Kept as a pointer, so the buffer must stay valid until DrawRuns.
            xRun.m_pkFirst = &p_krBuffer;
            m_vxRuns.push_back(xRun);
        }
        m_rxSink.CopyIndices(p_krBuffer, m_iFilled);
        m_vxRuns.back().m_iIndexCount += iCount;
        m_iFilled += iCount;
        return true;
    }
};

bool DrawRecordUsable(const CVertexHeapAlloc* p_pkBuffer)
{
    return p_pkBuffer != nullptr && p_pkBuffer->m_pxPage != nullptr && p_pkBuffer->m_iFirstIndex >= 0 &&
           p_pkBuffer->m_iFirstVertex >= 0 && p_pkBuffer->m_iIndexCount > 0;
}

}  // namespace

void FlushDrawRecords(const std::vector<CDrawRecord*>& p_krvpxSorted, IDrawRecordSink& p_rxSink, bool p_bRenderSkeleton,
                      bool p_bRenderNoSkeleton, CDrawRecordCounts& p_rxCounts)
{
    CDrawRecordChunk xChunk{p_rxSink, p_rxCounts, {}};
    size_t i = 0;
    while (i < p_krvpxSorted.size()) {
        const CDrawRecord& rkRecord = *p_krvpxSorted[i];
        if (rkRecord.m_iSkeleton < 0) {
            const CVertexHeapAlloc* pkBuffer = p_rxSink.BufferOf(rkRecord);
            if (p_bRenderNoSkeleton && DrawRecordUsable(pkBuffer)) {
                xChunk.Apply(rkRecord.m_iTextureKey, rkRecord.m_iStateKey);
                p_rxSink.DrawStatic(rkRecord, *pkBuffer);
                ++p_rxCounts.m_iStatic;
            }
            ++i;
            continue;
        }
        bool bLocked = p_rxSink.BeginChunk();
        // The index advances for skipped records too, so a failed lock cannot stall the outer
        // loop.
        for (; i < p_krvpxSorted.size() && p_krvpxSorted[i]->m_iSkeleton >= 0; ++i) {
            const CVertexHeapAlloc* pkBuffer = p_rxSink.BufferOf(*p_krvpxSorted[i]);
            // A mesh larger than a whole chunk can never be batched.
            if (!bLocked || !p_bRenderSkeleton || !DrawRecordUsable(pkBuffer) ||
                pkBuffer->m_iIndexCount > DrawKeys::kiChunkIndices) {
                continue;
            }
            bLocked = xChunk.Add(*p_krvpxSorted[i], *pkBuffer);
        }
        // After a failed lock there is no open chunk to end, and Add has already drawn the earlier
        // runs.
        if (bLocked) {
            xChunk.DrawRuns();
        }
    }
}

}  // namespace Vesk
