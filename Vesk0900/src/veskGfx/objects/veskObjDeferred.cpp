/*
 * Puts recorded stream requests in order and replays them through the renderer. CDeferredOrder
 * copies each record's material, keys and index into small entries, sorts those and returns
 * pointers to the records, so the large records themselves never move. FlushDeferredStreams clears
 * the defer flag, turns every sorted record back into a skinned or sub-mesh request and streams
 * it, then drops the records. Records that compare equal keep the order in which they were added.
 */
#include "veskGfx/veskObjDeferred.h"

#include "veskCore/veskObjRendererIf.h"
#include "veskGfx/veskGFXObjRenderer.h"

#include <algorithm>

namespace Vesk {

namespace {

using SSortEntry = CDeferredOrder::SEntry;

// Orders by the low 16 bits of the material, then the whole material id, then the high and the low
// key word. 0x00020005 thus comes before 0x00010007, because 5 is below 7.
bool DeferredSortBefore(const SSortEntry& p_krA, const SSortEntry& p_krB)
{
    if ((p_krA.m_iMaterial & 0xFFFFu) != (p_krB.m_iMaterial & 0xFFFFu)) {
        return (p_krA.m_iMaterial & 0xFFFFu) < (p_krB.m_iMaterial & 0xFFFFu);
    }
    // The low halves are equal here, so only the upper bits differ, and they are compared as a
    // signed difference: 0xFFFF0005 minus 0x00010005 is 0xFFFE0000, which is negative, so
    // 0xFFFF0005 goes first.
    const int32_t iDiff = static_cast<int32_t>(p_krA.m_iMaterial - p_krB.m_iMaterial);
    if (iDiff != 0) {
        return iDiff < 0;
    }
    if (p_krA.m_iKeyHi != p_krB.m_iKeyHi) {
        return p_krA.m_iKeyHi < p_krB.m_iKeyHi;
    }
    return p_krA.m_iKeyLo < p_krB.m_iKeyLo;
}

// Length of the runs sorted by insertion before merging starts; a list of up to 32 entries needs
// no merge at all.
constexpr size_t kiSortRun = 32;

// Stable: an entry moves only past entries it strictly comes before.
void InsertionSortRun(SSortEntry* p_pxFirst, SSortEntry* p_pxLast)
{
    for (SSortEntry* pxAt = p_pxFirst + 1; pxAt < p_pxLast; ++pxAt) {
        // A copy, because the shifting below overwrites the entry's own slot.
        const SSortEntry xEntry = *pxAt;
        SSortEntry* pxHole = pxAt;
        while (pxHole > p_pxFirst && DeferredSortBefore(xEntry, pxHole[-1])) {
            *pxHole = pxHole[-1];
            --pxHole;
        }
        *pxHole = xEntry;
    }
}

// Stable: on a tie the left run's entry goes first.
void MergeRuns(const SSortEntry* p_pkLeft, const SSortEntry* p_pkMid, const SSortEntry* p_pkEnd, SSortEntry* po_pxOut)
{
    const SSortEntry* pkRight = p_pkMid;
    while (p_pkLeft < p_pkMid && pkRight < p_pkEnd) {
        *po_pxOut++ = DeferredSortBefore(*pkRight, *p_pkLeft) ? *pkRight++ : *p_pkLeft++;
    }
    while (p_pkLeft < p_pkMid) {
        *po_pxOut++ = *p_pkLeft++;
    }
    while (pkRight < p_pkEnd) {
        *po_pxOut++ = *pkRight++;
    }
}

// A bottom-up merge sort: the signed id difference is not transitive across
// wrapped top bytes, and merging stays within bounds and keeps every entry
// whatever the comparisons answer.
void StableSortEntries(std::vector<SSortEntry>& p_rvxEntries, std::vector<SSortEntry>& p_rvxScratch)
{
    const size_t iCount = p_rvxEntries.size();
    for (size_t i = 0; i < iCount; i += kiSortRun) {
        InsertionSortRun(p_rvxEntries.data() + i, p_rvxEntries.data() + std::min(iCount, i + kiSortRun));
    }
    // Both lists must have the same length, since each pass writes into the scratch list and then
    // swaps the two.
    p_rvxScratch.resize(iCount);
    // With 100 entries the runs are 32, 32, 32 and 4; the first pass leaves 64 and 36, the second
    // one run of 100.
    for (size_t iWidth = kiSortRun; iWidth < iCount; iWidth *= 2) {
        const SSortEntry* pkFrom = p_rvxEntries.data();
        for (size_t i = 0; i < iCount; i += 2 * iWidth) {
            // The clamps handle a run without a partner: with 70 entries and width 32, the run at
            // 64 gets middle and end 70, so its 6 entries are just copied over.
            const size_t iMid = std::min(iCount, i + iWidth);
            const size_t iEnd = std::min(iCount, i + 2 * iWidth);
            MergeRuns(pkFrom + i, pkFrom + iMid, pkFrom + iEnd, p_rvxScratch.data() + i);
        }
        // After the swap the merged runs are the source of the next pass, and the result ends up
        // in p_rvxEntries however many passes ran.
        p_rvxEntries.swap(p_rvxScratch);
    }
}

}  // namespace

bool CompareDeferredStreams(const SDeferredStream& p_krA, const SDeferredStream& p_krB)
{
    return DeferredSortBefore({static_cast<uint32_t>(p_krA.m_iMaterial), p_krA.m_iKeyHi, p_krA.m_iKeyLo, 0},
                              {static_cast<uint32_t>(p_krB.m_iMaterial), p_krB.m_iKeyHi, p_krB.m_iKeyLo, 0});
}

// The returned list belongs to this object and is rebuilt by the next call. Its pointers lead into
// p_krvxRecords, so that vector must not grow, shrink or go away while they are in use.
const std::vector<const SDeferredStream*>& CDeferredOrder::Sort(const std::vector<SDeferredStream>& p_krvxRecords)
{
    m_vxEntries.clear();
    for (size_t i = 0; i < p_krvxRecords.size(); ++i) {
        const SDeferredStream& krRecord = p_krvxRecords[i];
        m_vxEntries.push_back({static_cast<uint32_t>(krRecord.m_iMaterial), krRecord.m_iKeyHi, krRecord.m_iKeyLo,
                               static_cast<uint32_t>(i)});
    }
    StableSortEntries(m_vxEntries, m_vxScratch);
    m_vpkSorted.clear();
    for (const SSortEntry& krEntry : m_vxEntries) {
        m_vpkSorted.push_back(&p_krvxRecords[krEntry.m_iIndex]);
    }
    return m_vpkSorted;
}

std::vector<const SDeferredStream*> SortDeferredStreams(const std::vector<SDeferredStream>& p_krvxRecords)
{
    // The list is copied out before xOrder goes away; the pointers in it lead to the caller's
    // records and not to xOrder.
    CDeferredOrder xOrder;
    return xOrder.Sort(p_krvxRecords);
}

namespace {

SStreamMeshRequest DeferredMeshRequest(const SDeferredStream& p_krRecord)
{
    SStreamMeshRequest xReq;
    xReq.m_pkSub = p_krRecord.m_pkSub;
    xReq.m_pkGeom = p_krRecord.m_pkGeom;
    xReq.m_pkWorld = p_krRecord.m_afMatrix;
    xReq.m_iMaterial = p_krRecord.m_iMaterial;
    xReq.m_pxPool = p_krRecord.m_pxPool;
    xReq.m_iKeyLo = p_krRecord.m_iKeyLo;
    xReq.m_iKeyHi = p_krRecord.m_iKeyHi;
    xReq.m_pkValue = p_krRecord.m_pkValue;
    xReq.m_bCacheable = p_krRecord.m_bCacheable;
    xReq.m_iBoneWeights = p_krRecord.m_iBoneWeights;
    xReq.m_iBoneIndices = p_krRecord.m_iBoneIndices;
    xReq.m_iRecordWord = p_krRecord.m_iRecordWord;
    // A null position tells the stream code that the record has none.
    xReq.m_pkPosition = p_krRecord.m_bHasPosition ? p_krRecord.m_aiPosition : nullptr;
    xReq.m_bDynamic = p_krRecord.m_bDynamic;
    xReq.m_iFormat = p_krRecord.m_iFormat;
    xReq.m_pkObjectKey = p_krRecord.m_pkObjectKey;
    return xReq;
}

SStreamSkinnedRequest DeferredSkinnedRequest(const SDeferredStream& p_krRecord)
{
    SStreamSkinnedRequest xReq;
    xReq.m_bReduced = p_krRecord.m_bReduced;
    xReq.m_bTangents = p_krRecord.m_bTangents;
    xReq.m_iGroup = p_krRecord.m_iGroup;
    xReq.m_iMaterial = p_krRecord.m_iMaterial;
    xReq.m_pkSub = p_krRecord.m_pkSub;
    // The same record word that a mesh request passes on as it is serves as the skeleton for a
    // skinned one.
    xReq.m_iSkeleton = p_krRecord.m_iRecordWord;
    xReq.m_pkGeom = p_krRecord.m_pkGeom;
    xReq.m_pkMatrix = p_krRecord.m_afMatrix;
    xReq.m_pkPosition = p_krRecord.m_afPosition;
    xReq.m_bNormal9 = p_krRecord.m_bNormal9;
    xReq.m_iKeyLo = p_krRecord.m_iKeyLo;
    xReq.m_iKeyHi = p_krRecord.m_iKeyHi;
    xReq.m_pxPool = p_krRecord.m_pxPool;
    xReq.m_pxBounds = p_krRecord.m_pxBounds;
    xReq.m_pkValue = p_krRecord.m_pkValue;
    xReq.m_pkObjectKey = p_krRecord.m_pkObjectKey;
    xReq.m_bDynamic = p_krRecord.m_bDynamic;
    return xReq;
}

}  // namespace

void CGFXObjRenderer::FlushDeferredStreams()
{
    m_bDefer = false;
    // Replays append nothing (the defer flag is clear), so the records stay put.
    for (const SDeferredStream* pkRecord : m_xDeferredOrder.Sort(m_vxDeferred)) {
        SetCurrentObjectName(nullptr);
        // Kind 1 is a skinned stream; any other value is replayed as a sub-mesh.
        if (pkRecord->m_iKind == 1) {
            StreamSkinned(DeferredSkinnedRequest(*pkRecord));
        } else {
            StreamSubMesh(DeferredMeshRequest(*pkRecord), pkRecord->m_bSkinLayout);
        }
    }
    // Swapping with an empty vector gives the memory back, which clear() would not. The pointers
    // still held by m_xDeferredOrder are dead from here until its next Sort.
    std::vector<SDeferredStream>().swap(m_vxDeferred);
    SetCurrentObjectName(nullptr);
}

}  // namespace Vesk
