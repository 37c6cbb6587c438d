#include "veskGfx/veskObjDeferred.h"

#include "veskCore/veskObjRendererIf.h"
#include "veskGfx/veskGFXObjRenderer.h"

#include <algorithm>

namespace Vesk {

namespace {

// The words the order reads, copied out so the sort moves small values.
struct SDeferredSortEntry
{
    uint32_t m_iMaterial;
    uint32_t m_iKeyHi;
    uint32_t m_iKeyLo;
    uint32_t m_iIndex;
};

bool DeferredSortBefore(const SDeferredSortEntry& p_krA, const SDeferredSortEntry& p_krB)
{
    if ((p_krA.m_iMaterial & 0xFFFFu) != (p_krB.m_iMaterial & 0xFFFFu)) {
        return (p_krA.m_iMaterial & 0xFFFFu) < (p_krB.m_iMaterial & 0xFFFFu);
    }
    const int32_t iDiff = static_cast<int32_t>(p_krA.m_iMaterial - p_krB.m_iMaterial);
    if (iDiff != 0) {
        return iDiff < 0;
    }
    if (p_krA.m_iKeyHi != p_krB.m_iKeyHi) {
        return p_krA.m_iKeyHi < p_krB.m_iKeyHi;
    }
    return p_krA.m_iKeyLo < p_krB.m_iKeyLo;
}

}  // namespace

bool CompareDeferredStreams(const SDeferredStream& p_krA, const SDeferredStream& p_krB)
{
    return DeferredSortBefore({static_cast<uint32_t>(p_krA.m_iMaterial), p_krA.m_iKeyHi, p_krA.m_iKeyLo, 0},
                              {static_cast<uint32_t>(p_krB.m_iMaterial), p_krB.m_iKeyHi, p_krB.m_iKeyLo, 0});
}

std::vector<const SDeferredStream*> SortDeferredStreams(const std::vector<SDeferredStream>& p_krvxRecords)
{
    std::vector<SDeferredSortEntry> vxEntries;
    vxEntries.reserve(p_krvxRecords.size());
    for (size_t i = 0; i < p_krvxRecords.size(); ++i) {
        const SDeferredStream& krRecord = p_krvxRecords[i];
        vxEntries.push_back({static_cast<uint32_t>(krRecord.m_iMaterial), krRecord.m_iKeyHi, krRecord.m_iKeyLo,
                             static_cast<uint32_t>(i)});
    }
    // Stable and merge-based: the signed id difference is not transitive
    // across wrapped top bytes, and a merge stays within bounds regardless.
    std::stable_sort(vxEntries.begin(), vxEntries.end(), DeferredSortBefore);
    std::vector<const SDeferredStream*> vpkSorted;
    vpkSorted.reserve(vxEntries.size());
    for (const SDeferredSortEntry& krEntry : vxEntries) {
        vpkSorted.push_back(&p_krvxRecords[krEntry.m_iIndex]);
    }
    return vpkSorted;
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
    for (const SDeferredStream* pkRecord : SortDeferredStreams(m_vxDeferred)) {
        SetCurrentObjectName(nullptr);
        if (pkRecord->m_iKind == 1) {
            StreamSkinned(DeferredSkinnedRequest(*pkRecord));
        } else {
            StreamSubMesh(DeferredMeshRequest(*pkRecord), pkRecord->m_bSkinLayout);
        }
    }
    std::vector<SDeferredStream>().swap(m_vxDeferred);
    SetCurrentObjectName(nullptr);
}

}  // namespace Vesk
