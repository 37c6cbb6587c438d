/*
 * Batches geometry into a fixed set of vertex streams, each slot carrying the material and flags
 * its pending vertices must be drawn with. Build creates the slots; FindStream and GetObjectStream
 * then pick one by format, primitive type and key, flushing a slot when its pending contents must
 * make way. A slot's old key has to be applied before its stream is flushed, and only then may
 * Claim overwrite it. DrawAll empties whatever is still pending, and TakeStats reports and
 * restarts the usage counters.
 */
#include "veskCore/veskRenderStreamPool.h"

#include "veskCore/veskVertexFormats.h"

#include <algorithm>

namespace Vesk {

namespace {

// The formats after the VF_PNUV1 streams, in slot order.
constexpr int32_t kaiRenderPoolFixedFormats[] = {kVF_PNM4DUV2, kVF_TPRUV1,   kVF_PDUV1,    kVF_PNDUV2,
                                                 kVF_PNUV3,    kVF_PNDUV2,   kVF_TPRDSUV1, kVF_TPRDSUV1,
                                                 kVF_TPRDSUV1, kVF_TPRDSUV1, kVF_PNM4UV1};
constexpr int32_t kiRenderPoolFixedCount = int32_t(sizeof(kaiRenderPoolFixedFormats) / sizeof(int32_t));

}  // namespace

bool CRenderPoolConfig::Clamp()
{
    const int32_t iStreams = std::clamp(m_iNumStreams, kiMinStreams, kiMaxStreams);
    const int32_t iVerts = std::clamp(m_iNumVertsPerStream, kiMinVerts, kiMaxVerts);
    // Compared before the members are overwritten; the result is true only when both settings were
    // already in range.
    const bool bSame = iStreams == m_iNumStreams && iVerts == m_iNumVertsPerStream;
    m_iNumStreams = iStreams;
    m_iNumVertsPerStream = iVerts;
    return bSame;
}

std::vector<int32_t> CRenderStreamPool::Composition(int32_t p_iCount)
{
    std::vector<int32_t> viFormats;
    // A count of 20 gives 20 - 11 = 9 VF_PNUV1 streams followed by the 11 fixed ones. A count of
    // 11 or less gives no VF_PNUV1 stream, and the fixed ones are still all added.
    for (int32_t i = 0; i < p_iCount - kiRenderPoolFixedCount; ++i) {
        viFormats.push_back(kVF_PNUV1);
    }
    for (int32_t iFormat : kaiRenderPoolFixedFormats) {
        viFormats.push_back(iFormat);
    }
    return viFormats;
}

const char* CRenderStreamPool::StreamName(int32_t p_iFormat)
{
    switch (p_iFormat) {
    case kVF_PNUV1:
        return "VF_PNUV1 Stream";
    case kVF_PNM4DUV2:
        return "VF_PNM4UV1UVW1 Stream";
    case kVF_TPRUV1:
        return "VF_TPRUV1 Stream";
    case kVF_PDUV1:
        return "VF_PDUV1 Stream";
    case kVF_PNDUV2:
        return "VF_PNDUV2 Stream";
    case kVF_PNUV3:
        return "VF_PNUV3 Stream";
    case kVF_TPRDSUV1:
        return "VF_TPRDSUV1 Stream";
    case kVF_PNM4UV1:
        return "VF_PNM4UV1 Stream";
    default:
        return "unknown Stream";
    }
}

bool CRenderStreamPool::Build(const CRenderPoolConfig& p_krConfig, const StreamFactory& p_krFactory)
{
    // Writers are unlocked and detached before the slots that own them are destroyed.
    Release();
    m_vpxSlots.clear();
    m_iVertsPerStream = p_krConfig.m_iNumVertsPerStream;
    const std::vector<int32_t> viFormats = Composition(p_krConfig.m_iNumStreams);
    // All slots are made before any stream, so when the factory fails part-way the remaining slots
    // exist with a null stream, which the searches and draws skip.
    for (size_t i = 0; i < viFormats.size(); ++i) {
        m_vpxSlots.push_back(std::make_unique<CRenderStreamSlot>());
    }
    const uint32_t iVerts = uint32_t(m_iVertsPerStream);
    for (size_t i = 0; i < viFormats.size(); ++i) {
        // Three indices are requested per vertex, the same ratio HasRoom uses; changing one
        // without the other would make the room test wrong.
        CDXGVStream* pxStream = p_krFactory(viFormats[i], iVerts, 3 * iVerts, StreamName(viFormats[i]));
        if (pxStream == nullptr) {
            return false;
        }
        CRenderStreamSlot& rxSlot = *m_vpxSlots[i];
        rxSlot.m_xStream = pxStream;
        rxSlot.m_xWriter.SetStream(pxStream);
        rxSlot.m_xWriter.SetNoFlush(true);
    }
    return true;
}

void CRenderStreamPool::Release()
{
    for (std::unique_ptr<CRenderStreamSlot>& rpxSlot : m_vpxSlots) {
        rpxSlot->m_xWriter.Unlock();
        rpxSlot->m_xWriter.SetStream(nullptr);
        rpxSlot->m_xStream = nullptr;
    }
}

bool CRenderStreamPool::HasRoom(const CDXGVStream& p_krStream, uint32_t p_iVerts, uint32_t p_iIndices) const
{
    // The subtraction is done in 64 bits, so a written count above the configured size gives
    // negative room rather than a huge unsigned number.
    const int64_t iVertRoom = int64_t(m_iVertsPerStream) - p_krStream.GetWrittenVertices();
    const int64_t iIndexRoom = 3 * int64_t(m_iVertsPerStream) - p_krStream.GetWrittenIndices();
    // The comparison is strict: with 1000 vertices per stream and 900 written, a request for 99
    // fits but one for 100 does not.
    return iVertRoom > int64_t(p_iVerts) && iIndexRoom > int64_t(p_iIndices);
}

void CRenderStreamPool::NoteUse(int32_t p_iSlot, int64_t p_iVertices)
{
    // Slot indices start at 0, so this records the highest slot used plus one, not the number of
    // different slots used.
    if (m_iStreamsUsed < p_iSlot + 1) {
        m_iStreamsUsed = p_iSlot + 1;
    }
    if (m_iMostVertices < p_iVertices) {
        m_iMostVertices = int32_t(p_iVertices);
    }
}

// Flushes with the slot's stored key in force. The key itself stays in the slot; callers that
// reuse the slot replace it through Claim.
void CRenderStreamPool::ApplyAndFlush(CRenderStreamSlot& p_rxSlot)
{
    if (m_pxMaterials != nullptr) {
        m_pxMaterials->SetMaterialByID(p_rxSlot.m_iMaterial, p_rxSlot.m_iFlagsLo, p_rxSlot.m_iFlagsHi);
    }
    p_rxSlot.m_xStream->Flush();
}

void CRenderStreamPool::Claim(CRenderStreamSlot& p_rxSlot, int32_t p_iType, int32_t p_iMaterial, uint32_t p_iFlagsLo,
                              uint32_t p_iFlagsHi)
{
    p_rxSlot.m_iMaterial = p_iMaterial;
    p_rxSlot.m_iFlagsLo = p_iFlagsLo;
    p_rxSlot.m_iFlagsHi = p_iFlagsHi;
    p_rxSlot.m_xStream->SetPrimitiveType(p_iType);
}

CDXGVStream* CRenderStreamPool::FindStream(int32_t p_iFormat, int32_t p_iType, uint32_t p_iVerts, uint32_t p_iIndices,
                                           int32_t p_iMaterial, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi)
{
    int32_t iEmpty = -1;
    int32_t iFullest = -1;
    uint32_t iMost = 0;
    for (int32_t i = 0; i < NumSlots(); ++i) {
        CRenderStreamSlot& rxSlot = *m_vpxSlots[size_t(i)];
        CDXGVStream* pxStream = rxSlot.m_xStream.Get();
        if (pxStream == nullptr || pxStream->GetFormat() != p_iFormat) {
            continue;
        }
        // The first slot with the same key, type and enough room wins at once, so its vertices
        // join the batch already pending there.
        if (rxSlot.m_iMaterial == p_iMaterial && rxSlot.m_iFlagsLo == p_iFlagsLo && rxSlot.m_iFlagsHi == p_iFlagsHi &&
            pxStream->GetPrimitiveType() == p_iType && HasRoom(*pxStream, p_iVerts, p_iIndices)) {
            NoteUse(i, int64_t(pxStream->GetWrittenVertices()) + p_iVerts);
            rxSlot.m_xWriter.Unlock();
            return pxStream;
        }
        const uint32_t iHeld = pxStream->GetWrittenVertices();
        // Fallbacks are gathered during the same pass: the first empty stream, and the one holding
        // most vertices. With held counts of 40, 0 and 90 the second slot is taken; with 40, 70
        // and 90 the third is flushed and reused.
        if (iHeld == 0 && iEmpty < 0) {
            iEmpty = i;
        }
        if (iHeld > iMost) {
            iMost = iHeld;
            iFullest = i;
        }
    }
    int32_t iChosen = iEmpty;
    if (iChosen < 0) {
        iChosen = iFullest;
        // A stream of the right format is either empty or holds something, so reaching this point
        // with no choice means the pool has none of that format.
        if (iChosen < 0) {
            return nullptr;
        }
        CRenderStreamSlot& rxFull = *m_vpxSlots[size_t(iChosen)];
        rxFull.m_xWriter.Unlock();
        ApplyAndFlush(rxFull);
    }
    CRenderStreamSlot& rxSlot = *m_vpxSlots[size_t(iChosen)];
    NoteUse(iChosen, p_iVerts);
    rxSlot.m_xWriter.Unlock();
    Claim(rxSlot, p_iType, p_iMaterial, p_iFlagsLo, p_iFlagsHi);
    return rxSlot.m_xStream.Get();
}

CVStreamWriter* CRenderStreamPool::GetObjectStream(int32_t p_iFormat, int32_t p_iType, uint32_t p_iVerts,
                                                   uint32_t p_iIndices, int32_t p_iMaterial, uint32_t p_iFlagsLo,
                                                   uint32_t p_iFlagsHi)
{
    int32_t iBest = -1;
    int64_t iBestScore = 0;
    bool bBestFlush = false;
    for (int32_t i = 0; i < NumSlots(); ++i) {
        CRenderStreamSlot& rxSlot = *m_vpxSlots[size_t(i)];
        const CDXGVStream* pkStream = rxSlot.m_xStream.Get();
        if (pkStream == nullptr || pkStream->GetFormat() != p_iFormat || pkStream->GetPrimitiveType() != p_iType) {
            continue;
        }
        // Scores form bands, and within the bands built on this value lower slots win. With 20
        // slots, slot 3 starts from 400017: same key and locked with room scores 500017, the same
        // without room 400017, and unlocked and empty 300017. Other locked slots score 200000 plus
        // vertices used, other unlocked ones 100000 plus vertices written. The bands stay apart
        // while those counts are below 100000.
        const int64_t iE = int64_t(NumSlots()) + 400000 - i;
        const bool bLocked = rxSlot.m_xWriter.IsLocked();
        const bool bSameKey =
            rxSlot.m_iMaterial == p_iMaterial && rxSlot.m_iFlagsLo == p_iFlagsLo && rxSlot.m_iFlagsHi == p_iFlagsHi;
        int64_t iScore = 0;
        bool bFlush = true;
        if (bSameKey && bLocked) {
            const int64_t iVertRoom = int64_t(pkStream->GetVertexCapacity()) - rxSlot.m_xWriter.GetVerticesUsed();
            const int64_t iIndexRoom = int64_t(pkStream->GetIndexCapacity()) - rxSlot.m_xWriter.GetIndicesUsed();
            // Room is measured from the writer's own counts against the stream's capacity, since
            // the slot is still locked. A matching slot without room still outranks an empty one,
            // and is flushed and reused.
            bFlush = !(iVertRoom > int64_t(p_iVerts) && iIndexRoom > int64_t(p_iIndices));
            iScore = bFlush ? iE : iE + 100000;
        } else if (!bLocked && pkStream->GetWrittenVertices() == 0) {
            iScore = iE - 100000;
            bFlush = false;
        } else if (bLocked) {
            // Among slots that must be flushed, the fuller one scores higher, so the larger batch
            // goes out first.
            iScore = 200000 + int64_t(rxSlot.m_xWriter.GetVerticesUsed());
        } else {
            iScore = 100000 + int64_t(pkStream->GetWrittenVertices());
        }
        // The test for no candidate yet accepts the first one whatever its score; on a tie the
        // earlier slot stays.
        if (iBest < 0 || iScore > iBestScore) {
            iBest = i;
            iBestScore = iScore;
            bBestFlush = bFlush;
        }
    }
    if (iBest < 0) {
        return nullptr;
    }
    // This must precede Claim, because the flush draws pending vertices with the key still stored
    // in the slot.
    if (bBestFlush) {
        FlushStream(iBest);
    }
    CRenderStreamSlot& rxSlot = *m_vpxSlots[size_t(iBest)];
    Claim(rxSlot, p_iType, p_iMaterial, p_iFlagsLo, p_iFlagsHi);
    // The writer lives inside the slot, so the pointer is good only until Build next discards the
    // slots.
    return &rxSlot.m_xWriter;
}

void CRenderStreamPool::FlushStream(int32_t p_iSlot)
{
    if (p_iSlot < 0 || p_iSlot >= NumSlots()) {
        return;
    }
    CRenderStreamSlot& rxSlot = *m_vpxSlots[size_t(p_iSlot)];
    // Only a writer that was still locked counts as an overflow; flushing an unlocked slot does
    // not.
    if (rxSlot.m_xWriter.IsLocked()) {
        ++m_iOverflows;
        rxSlot.m_xWriter.Unlock();
    }
    if (rxSlot.m_xStream.Get() != nullptr && rxSlot.m_xStream->GetWrittenVertices() > 0) {
        ApplyAndFlush(rxSlot);
    }
}

void CRenderStreamPool::DrawSlot(CRenderStreamSlot& p_rxSlot)
{
    p_rxSlot.m_xWriter.Unlock();
    if (p_rxSlot.m_xStream.Get() == nullptr || p_rxSlot.m_xStream->GetWrittenVertices() == 0) {
        return;
    }
    if (m_pxMaterials != nullptr) {
        m_pxMaterials->SetMaterialByID(p_rxSlot.m_iMaterial, p_rxSlot.m_iFlagsLo, p_rxSlot.m_iFlagsHi);
    }
    // The material has already been applied, so the key can be cleared before the flush. The
    // emptied slot then no longer matches its former material.
    p_rxSlot.m_iMaterial = -1;
    p_rxSlot.m_iFlagsLo = 0;
    p_rxSlot.m_iFlagsHi = 0;
    p_rxSlot.m_xStream->Flush();
}

void CRenderStreamPool::DrawAll()
{
    for (std::unique_ptr<CRenderStreamSlot>& rpxSlot : m_vpxSlots) {
        DrawSlot(*rpxSlot);
    }
}

void CRenderStreamPool::ForgetKeys()
{
    // Only keys are cleared; nothing is flushed. The last kiKeptSlots slots keep theirs, and a
    // pool no larger than that is left untouched.
    for (int32_t i = 0; i < NumSlots() - kiKeptSlots; ++i) {
        CRenderStreamSlot& rxSlot = *m_vpxSlots[size_t(i)];
        rxSlot.m_iMaterial = -1;
        rxSlot.m_iFlagsLo = 0;
        rxSlot.m_iFlagsHi = 0;
    }
}

void CRenderStreamPool::TakeStats(int32_t po_aiStats[3])
{
    po_aiStats[0] = m_iStreamsUsed;
    po_aiStats[1] = m_iMostVertices;
    po_aiStats[2] = m_iOverflows;
    // Reading restarts the counters, so each call reports only what happened since the previous
    // one.
    m_iStreamsUsed = m_iMostVertices = m_iOverflows = 0;
}

}  // namespace Vesk
