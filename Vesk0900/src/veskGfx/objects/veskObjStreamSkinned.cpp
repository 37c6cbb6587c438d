// Skinned sub-meshes: deferred with a saved skeleton, as dynamic instances
// skinned on the device, or skinned here into the render manager's stream.
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskObjRendererIf.h"
#include "veskCore/veskRenderSwitches.h"
#include "veskCore/veskScratchBufferPool.h"
#include "veskGfx/objrender/veskSkinnedMeshStream.h"
#include "veskGfx/veskGFXObjRenderer.h"
#include "veskGfx/veskObjRecords.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace Vesk {

namespace {

// Draws one skinned sub-mesh by the first route that fits: saved for later, queued on the device
// with a saved skeleton, or skinned on the CPU into a stream. A dynamic instance is built once per
// sub-mesh, geometry and state value, and later draws pass just the skeleton index and position.
// The skeleton index therefore decides much of the flow: without one, neither deferring nor device
// skinning is possible. The bone matrices come from the renderer's skeleton store or straight from
// the request.
constexpr float kafSkinIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

const char* SkinObjectName()
{
    const char* pkName = GetCurrentObjectName();
    return pkName != nullptr ? pkName : "";
}

// Copies the matrix and position but keeps geometry, sub-mesh, pool, value and bounds as pointers,
// which must live until the record is used. The request's bone pointer is not saved, so the
// skeleton index has to stand in for it.
void SkinDeferRecord(std::vector<SDeferredStream>& p_rvxRecords, const SStreamSkinnedRequest& p_krReq,
                     int32_t p_iMaterial)
{
    SDeferredStream& rxRec = p_rvxRecords.emplace_back();
    rxRec.m_iKind = 1;
    rxRec.m_pkObjectKey = p_krReq.m_pkObjectKey;
    std::memcpy(rxRec.m_afMatrix, p_krReq.m_pkMatrix, sizeof rxRec.m_afMatrix);
    rxRec.m_iMaterial = p_iMaterial;
    rxRec.m_pkGeom = p_krReq.m_pkGeom;
    rxRec.m_pkSub = p_krReq.m_pkSub;
    rxRec.m_pxPool = p_krReq.m_pxPool;
    rxRec.m_iKeyLo = p_krReq.m_iKeyLo;
    rxRec.m_iKeyHi = p_krReq.m_iKeyHi;
    rxRec.m_pkValue = p_krReq.m_pkValue;
    rxRec.m_bReduced = p_krReq.m_bReduced;
    rxRec.m_bTangents = p_krReq.m_bTangents;
    rxRec.m_bNormal9 = p_krReq.m_bNormal9;
    rxRec.m_iGroup = p_krReq.m_iGroup;
    // For this kind the record word carries the skeleton index.
    rxRec.m_iRecordWord = p_krReq.m_iSkeleton;
    for (int32_t i = 0; i < 3 && p_krReq.m_pkPosition != nullptr; ++i) {
        rxRec.m_afPosition[i] = p_krReq.m_pkPosition[i];
    }
    rxRec.m_pxBounds = p_krReq.m_pxBounds;
    rxRec.m_bDynamic = p_krReq.m_bDynamic;
}

// Group 1: four members by reduced form and tangents; group 2 only the
// two without tangents.
BuildSkinnedMeshStreamFn SkinMember(int32_t p_iGroup, bool p_bReduced, bool p_bTangents)
{
    // Null tells the caller to build nothing; there is no fallback to a form without tangents.
    if (p_iGroup == 2 && p_bTangents) {
        return nullptr;
    }
    // The second argument has the opposite sense to the reduced flag, hence the negation.
    return SelectSkinnedMeshStream(p_iGroup == 2, !p_bReduced, p_bTangents);
}

}  // namespace

void CGFXObjRenderer::StreamSkinned(const SStreamSkinnedRequest& p_krReq)
{
    const CRenderSwitches& krSwitches = RenderSwitches();
    int32_t iMaterial = p_krReq.m_iMaterial;
    // Overrides the material even when the request has none, so the -1 check is skipped and
    // material 36 is used.
    if (krSwitches.m_bSingleMaterial) {
        iMaterial = 36;
    } else if (iMaterial == -1) {
        YLogHook::Log(kpkChannel, kiLogWarn, "CGFXObjRenderer::StreamSkinned iMatID==-1 %s", SkinObjectName());
        return;
    }
    if (p_krReq.m_pkSub == nullptr || p_krReq.m_pkGeom == nullptr || p_krReq.m_pkMatrix == nullptr) {
        return;
    }
    // A request with loose bones is handled at once, as the deferred record has no place for its
    // matrices.
    if (m_bDefer && krSwitches.m_bSortStreamDataMeshSkinned && p_krReq.m_iSkeleton != -1) {
        SkinDeferRecord(m_vxDeferred, p_krReq, iMaterial);
        return;
    }
    if (m_pxDevice == nullptr) {
        return;
    }
    const SMeshSub& krSub = *p_krReq.m_pkSub;
    const bool bTangents = p_krReq.m_bTangents && p_krReq.m_iGroup == 1;
    // A saved skeleton takes precedence over bones given in the request. The result may be null,
    // which is tested before building.
    const float* pkBones =
        p_krReq.m_iSkeleton != -1 ? m_xSkeletons.GetMatrices(p_krReq.m_iSkeleton) : p_krReq.m_pkBones;
    const uint32_t iVerts = krSub.m_iVertexCount;
    const uint32_t iIndices = 3 * krSub.m_iTriangleCount;
    uint32_t iKeyLo = p_krReq.m_iKeyLo;
    uint32_t iBuildLo = 0;
    uint32_t iBuildHi = 0;
    CVertexHeapAlloc* pxBuffer = nullptr;
    // Without a saved skeleton the device has no palette to skin with: the
    // request is skinned here instead.
    const bool bDynamic = p_krReq.m_bDynamic && p_krReq.m_iSkeleton != -1;
    if (bDynamic) {
        iKeyLo |= 0x10000u;
        const uint64_t iState = m_pxDevice->GetStateKey(iMaterial);
        // Unlike the rigid path, the top byte of the material number is merged into the build key
        // as well.
        iBuildLo = iKeyLo | (uint32_t(iMaterial) & 0xFF000000u) | uint32_t(iState);
        iBuildHi = uint32_t(iState >> 32) | p_krReq.m_iKeyHi;
        // With bit 0x1000 set, 0x25011003 gives 0x25001000; otherwise the value is 0. The low bit
        // stays clear, so a rigid dynamic instance of the same sub-mesh has a different key.
        const uint32_t iValue = (iBuildLo & 0x1000u) != 0 ? (iBuildLo & 0xFF001000u) : 0u;
        const SObjInstanceKey xKey{6, nullptr, p_krReq.m_pkSub, p_krReq.m_pkGeom, iValue};
        int32_t iIndex = m_pxDevice->LookupInstance(xKey);
        if (iIndex == -1) {
            // The shared instance gets an identity matrix, since its users differ in pose and
            // place. Those come with each queued draw as skeleton index and position.
            iIndex = m_pxDevice->AddMeshInstance(xKey, kafSkinIdentity);
            pxBuffer = m_pxDevice->GetInstanceBuffer(iIndex, int32_t(iVerts), int32_t(iIndices), iMaterial);
        }
        m_pxDevice->QueueDraw(iIndex, nullptr, iMaterial, iKeyLo, p_krReq.m_iKeyHi, p_krReq.m_iSkeleton,
                              p_krReq.m_pkPosition);
        // Notes the draw in the pool with the same index, keys and skeleton as the queued one; a
        // missing position is stored as zero.
        if (p_krReq.m_pxPool != nullptr) {
            SScratchDynamicEntry& rxEntry = p_krReq.m_pxPool->m_vxDynamic.emplace_back();
            rxEntry.m_iInstance = iIndex;
            std::memcpy(rxEntry.m_afMatrix, kafSkinIdentity, sizeof rxEntry.m_afMatrix);
            rxEntry.m_iMaterial = iMaterial;
            rxEntry.m_iSkeleton = p_krReq.m_iSkeleton;
            rxEntry.m_iKeyLo = iKeyLo;
            rxEntry.m_iKeyHi = p_krReq.m_iKeyHi;
            for (int32_t i = 0; i < 3; ++i) {
                rxEntry.m_afPosition[i] = p_krReq.m_pkPosition != nullptr ? p_krReq.m_pkPosition[i] : 0.0f;
            }
        }
        m_pxDevice->TouchInstance(iIndex);
        // The instance existed before, so its vertices are not built again and the queued draw is
        // enough.
        if (pxBuffer == nullptr) {
            return;
        }
    }
    // Reached by requests skinned here and by the first use of a dynamic instance, which still has
    // to fill its buffer.
    CVStreamWriter* pxWriter =
        m_pxDevice->GetObjectStream(bTangents ? 30 : 0, 4, iVerts, iIndices, iMaterial, iKeyLo, p_krReq.m_iKeyHi);
    if (pxWriter == nullptr) {
        return;
    }
    // Null for requests skinned here. It is reset at the end because the device hands out the same
    // writer to others.
    pxWriter->SetAllocation(pxBuffer);
    if (krSwitches.m_bDumpStreamedMeshes) {
        char acLine[256];
        const uint64_t iKey = m_pxDevice->GetStateKey(iMaterial) | (uint64_t(p_krReq.m_iKeyHi) << 32 | iKeyLo);
        std::snprintf(acLine, sizeof acLine, "CGFXObjRenderer::StreamSkinned dyn %d, %" PRIx64 ", %s\n", int(bDynamic),
                      iKey, SkinObjectName());
        YLogHook::LogText(YLogHook::kpkDebugger, kiLogInfo, acLine);
    }
    // The request's own tangent flag is passed, not the local one, so group 2 with tangents finds
    // no member and writes nothing.
    const BuildSkinnedMeshStreamFn pfBuild = SkinMember(p_krReq.m_iGroup, p_krReq.m_bReduced, p_krReq.m_bTangents);
    // The builder reads the palette, so without bone matrices the build is skipped and the writer
    // is merely reset.
    if (pfBuild != nullptr && pkBones != nullptr) {
        SSkinnedMeshStreamArgs xArgs;
        xArgs.m_pkUVTransform = m_pxDevice->GetUVTransform(iMaterial);
        xArgs.m_pkSub = p_krReq.m_pkSub;
        xArgs.m_pxWriter = pxWriter;
        xArgs.m_pkPalette = pkBones;
        const SGeomBlock& krGeom = *p_krReq.m_pkGeom;
        const float afMin[3] = {krGeom.m_vMin.x, krGeom.m_vMin.y, krGeom.m_vMin.z};
        const float afMax[3] = {krGeom.m_vMax.x, krGeom.m_vMax.y, krGeom.m_vMax.z};
        xArgs.m_pkBoxMin = afMin;
        xArgs.m_pkBoxMax = afMax;
        xArgs.m_pkMeshMatrix = p_krReq.m_pkMatrix;
        xArgs.m_pkOffset = p_krReq.m_pkPosition;
        xArgs.m_iNineBitNormals = p_krReq.m_bNormal9 ? 1 : 0;
        xArgs.m_pxScratch = p_krReq.m_pxPool;
        xArgs.m_pxBounds = p_krReq.m_pxBounds;
        xArgs.m_pkTangents = bTangents ? &krSub.m_xSecond : nullptr;
        // Tells the builder which form to write; the two keys that follow are zero unless the
        // request is dynamic.
        xArgs.m_iDynamic = bDynamic ? 1 : 0;
        xArgs.m_iKeyLo = iBuildLo;
        xArgs.m_iKeyHi = iBuildHi;
        xArgs.m_pkPartyColors = m_pxDevice->GetPartyColors();
        pfBuild(xArgs);
    }
    pxWriter->SetAllocation(nullptr);
}

}  // namespace Vesk
