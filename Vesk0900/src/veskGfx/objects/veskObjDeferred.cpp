#include "veskGfx/veskObjDeferred.h"

#include "veskCore/veskObjRendererIf.h"
#include "veskGfx/veskGFXObjRenderer.h"

#include <algorithm>

namespace Vesk {

bool CompareDeferredStreams(const SDeferredStream& p_krA, const SDeferredStream& p_krB)
{
    const uint32_t iA = static_cast<uint32_t>(p_krA.m_iMaterial);
    const uint32_t iB = static_cast<uint32_t>(p_krB.m_iMaterial);
    if ((iA & 0xFFFFu) != (iB & 0xFFFFu)) {
        return (iA & 0xFFFFu) < (iB & 0xFFFFu);
    }
    // The difference as a signed value, wrapping as the ids' words do.
    const int32_t iDiff = static_cast<int32_t>(iA - iB);
    if (iDiff != 0) {
        return iDiff < 0;
    }
    if (p_krA.m_iKeyHi != p_krB.m_iKeyHi) {
        return p_krA.m_iKeyHi < p_krB.m_iKeyHi;
    }
    return p_krA.m_iKeyLo < p_krB.m_iKeyLo;
}

std::vector<const SDeferredStream*> SortDeferredStreams(const std::vector<SDeferredStream>& p_krvxRecords)
{
    std::vector<const SDeferredStream*> vpkSorted;
    vpkSorted.reserve(p_krvxRecords.size());
    for (const SDeferredStream& krRecord : p_krvxRecords) {
        vpkSorted.push_back(&krRecord);
    }
    std::stable_sort(vpkSorted.begin(), vpkSorted.end(),
                     [](const SDeferredStream* p_pkA, const SDeferredStream* p_pkB) {
                         return CompareDeferredStreams(*p_pkA, *p_pkB);
                     });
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
