// Rigid sub-meshes into the render manager's streams: deferred, as static
// or dynamic display-state instances, or streamed straight away.
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskObjRendererIf.h"
#include "veskCore/veskRenderSwitches.h"
#include "veskCore/veskScratchBufferPool.h"
#include "veskGfx/objrender/veskMeshCodec.h"
#include "veskGfx/objrender/veskSubMeshStream.h"
#include "veskGfx/veskGFXObjRenderer.h"
#include "veskGfx/veskObjRecords.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace Vesk {

namespace {

// Sends one rigid sub-mesh along one of several routes, chosen by the request's flags and the
// device's instance cache. A request may be saved for later, resubmitted from a cached buffer,
// queued as a dynamic draw, or built into a stream writer. Static instances are keyed per object
// and tied to their matrix, while dynamic ones are shared and get a matrix per draw. Where a pool
// is given, instance draws on the cached static and dynamic routes are also noted in it. The
// writer's allocation is set before building and cleared afterwards.
constexpr int32_t kiFormatPNUV1 = 0;
constexpr int32_t kiFormatPNUV3 = 30;
constexpr int32_t kiFormatDynamic = 6;
constexpr int32_t kiTriangleList = 4;

// Callers print the result with %s, so a null name is turned into an empty string.
const char* MeshObjectName()
{
    const char* pkName = GetCurrentObjectName();
    return pkName != nullptr ? pkName : "";
}

// Whether the member chosen for the format writes the tangent layout.
bool MeshMemberWritesTangents(uint8_t p_iFormat, bool p_bSkinLayout)
{
    // The order of the tests matters. A nine-bit normal format with both kUV10 and kNormalLength
    // is settled by the kUV10 test, so with the skin layout it yields false although kNormalLength
    // alone would yield true.
    if ((p_iFormat & MVF::kFixedNormal) != 0 || (p_iFormat & MVF::kNormal9) == 0) {
        return false;
    }
    if ((p_iFormat & MVF::kUV10) != 0) {
        return !p_bSkinLayout;
    }
    if ((p_iFormat & MVF::kNormalLength) != 0) {
        return true;
    }
    return p_bSkinLayout || (p_iFormat & MVF::kUVWide) == 0;
}

// The matrix and position are copied by value, so the caller's arrays may go once this returns.
// Geometry, sub-mesh, pool, object key and value are kept as pointers and must stay valid until
// the record is used.
void MeshDeferRecord(std::vector<SDeferredStream>& p_rvxRecords, const SStreamMeshRequest& p_krReq, int32_t p_iMaterial,
                     bool p_bSkinLayout)
{
    SDeferredStream& rxRec = p_rvxRecords.emplace_back();
    // Kind 0 marks a rigid record; StreamSkinned stores kind 1 in the same list.
    rxRec.m_iKind = 0;
    rxRec.m_pkObjectKey = p_krReq.m_pkObjectKey;
    std::memcpy(rxRec.m_afMatrix, p_krReq.m_pkWorld, sizeof rxRec.m_afMatrix);
    rxRec.m_iMaterial = p_iMaterial;
    rxRec.m_pkGeom = p_krReq.m_pkGeom;
    rxRec.m_pkSub = p_krReq.m_pkSub;
    rxRec.m_pxPool = p_krReq.m_pxPool;
    rxRec.m_iKeyLo = p_krReq.m_iKeyLo;
    rxRec.m_iKeyHi = p_krReq.m_iKeyHi;
    rxRec.m_pkValue = p_krReq.m_pkValue;
    rxRec.m_bCacheable = p_krReq.m_bCacheable;
    rxRec.m_bSkinLayout = p_bSkinLayout;
    rxRec.m_iRecordWord = p_krReq.m_iRecordWord;
    rxRec.m_bHasPosition = p_krReq.m_pkPosition != nullptr;
    for (int32_t i = 0; i < 3 && rxRec.m_bHasPosition; ++i) {
        rxRec.m_aiPosition[i] = p_krReq.m_pkPosition[i];
    }
    rxRec.m_iBoneWeights = p_krReq.m_iBoneWeights;
    rxRec.m_iBoneIndices = p_krReq.m_iBoneIndices;
    rxRec.m_bDynamic = p_krReq.m_bDynamic;
    rxRec.m_iFormat = p_krReq.m_iFormat;
}

void MeshAddDynamicEntry(CScratchBufferPool* p_pxPool, int32_t p_iIndex, const float* p_pkMatrix, int32_t p_iMaterial,
                         int32_t p_iSkeleton, uint32_t p_iKeyLo, uint32_t p_iKeyHi, const float* p_pkPosition)
{
    if (p_pxPool == nullptr) {
        return;
    }
    // Grown in steps of 16 entries.
    if (p_pxPool->m_vxDynamic.size() == p_pxPool->m_vxDynamic.capacity()) {
        p_pxPool->m_vxDynamic.reserve(p_pxPool->m_vxDynamic.size() + 16);
    }
    SScratchDynamicEntry& rxEntry = p_pxPool->m_vxDynamic.emplace_back();
    rxEntry.m_iInstance = p_iIndex;
    std::memcpy(rxEntry.m_afMatrix, p_pkMatrix, sizeof rxEntry.m_afMatrix);
    rxEntry.m_iMaterial = p_iMaterial;
    rxEntry.m_iSkeleton = p_iSkeleton;
    rxEntry.m_iKeyLo = p_iKeyLo;
    rxEntry.m_iKeyHi = p_iKeyHi;
    for (int32_t i = 0; i < 3; ++i) {
        rxEntry.m_afPosition[i] = p_pkPosition != nullptr ? p_pkPosition[i] : 0.0f;
    }
}

}  // namespace

void CGFXObjRenderer::StreamSubMesh(const SStreamMeshRequest& p_krReq, bool p_bSkinLayout)
{
    const CRenderSwitches& krSwitches = RenderSwitches();
    int32_t iMaterial = p_krReq.m_iMaterial;
    // Tested before the -1 check, so with this switch on a request without a material is still
    // drawn, using material 36.
    if (krSwitches.m_bSingleMaterial) {
        iMaterial = 36;
    } else if (iMaterial == -1) {
        YLogHook::Log(kpkChannel, kiLogWarn, "CGFXObjRenderer::StreamSub_Mesh iMatID==-1 %s", MeshObjectName());
        return;
    }
    if (p_krReq.m_pkSub == nullptr || p_krReq.m_pkGeom == nullptr || p_krReq.m_pkWorld == nullptr) {
        return;
    }
    // Comes before the device check: deferring needs no device. The record gets the material
    // already resolved above.
    if (m_bDefer && krSwitches.m_bSortStreamDataMesh) {
        MeshDeferRecord(m_vxDeferred, p_krReq, iMaterial, p_bSkinLayout);
        return;
    }
    if (m_pxDevice == nullptr) {
        return;
    }
    float afWorld[16];
    std::memcpy(afWorld, p_krReq.m_pkWorld, sizeof afWorld);
    const SMeshSub& krSub = *p_krReq.m_pkSub;
    const uint8_t iFormatByte = static_cast<uint8_t>(p_krReq.m_iFormat & 0xFFu);
    // Tangents need the material's key bit, normal mapping on the device, a pass other than the
    // shadow pass, and a second data block in the sub-mesh. If one is missing, the plain format is
    // used.
    const bool bTangents = (m_pxDevice->GetMaterialKey(iMaterial) & 0x10u) != 0 && m_pxDevice->IsNormalMapping() &&
                           !m_bShadowPass && !krSub.m_xSecond.IsEmpty();
    int32_t iFormat = bTangents && MeshMemberWritesTangents(iFormatByte, p_bSkinLayout) ? kiFormatPNUV3 : kiFormatPNUV1;
    const uint32_t iVerts = krSub.m_iVertexCount;
    const uint32_t iIndices = 3 * krSub.m_iTriangleCount;
    uint32_t iKeyLo = p_krReq.m_iKeyLo;
    uint32_t iBuildLo = 0;
    uint32_t iBuildHi = 0;
    bool bDynamic = p_krReq.m_bDynamic;
    CVertexHeapAlloc* pxBuffer = nullptr;
    if (!bDynamic && p_krReq.m_bCacheable) {
        // The format is part of the key, so the tangent and plain forms of one sub-mesh are
        // separate instances. The object's key is in it too, since a static instance belongs to
        // one placement.
        const SObjInstanceKey xKey{iFormat, p_krReq.m_pkObjectKey, p_krReq.m_pkSub, p_krReq.m_pkGeom,
                                   reinterpret_cast<uintptr_t>(p_krReq.m_pkValue)};
        int32_t iIndex = m_pxDevice->LookupInstance(xKey);
        // -2 drops the draw altogether, while -1 means that no instance exists yet and one is
        // added.
        if (iIndex == -2) {
            return;
        }
        if (iIndex == -1) {
            iIndex = m_pxDevice->AddMeshInstance(xKey, afWorld);
        } else if (m_pxDevice->IsInstanceMatrixChanged(iIndex, afWorld)) {
            m_pxDevice->ReleaseInstanceBuffer(iIndex);
            m_pxDevice->SetInstanceMatrix(iIndex, afWorld);
        } else if (m_pxDevice->HasInstanceBuffer(iIndex)) {
            m_pxDevice->TouchInstance(iIndex);
            m_pxDevice->SubmitInstance(iIndex, iMaterial, iKeyLo, p_krReq.m_iKeyHi);
            if (p_krReq.m_pxPool != nullptr) {
                p_krReq.m_pxPool->m_vxStatic.push_back({iIndex, iMaterial, -1, iKeyLo, p_krReq.m_iKeyHi});
            }
            return;
        }
        m_pxDevice->TouchInstance(iIndex);
        // When neither condition holds, pxBuffer stays null and the mesh goes through the stream
        // without an instance buffer for this call.
        if (m_pxDevice->IsInstanceStale(iIndex) || m_pxDevice->IsDynamicMeshShader()) {
            pxBuffer = m_pxDevice->GetInstanceBuffer(iIndex, int32_t(iVerts), int32_t(iIndices), iMaterial);
            m_pxDevice->SetInstanceMatrix(iIndex, afWorld);
            m_pxDevice->SubmitInstance(iIndex, iMaterial, iKeyLo, p_krReq.m_iKeyHi);
        }
    } else if (bDynamic && p_krReq.m_bCacheable) {
        // The bit goes into the local key, so the queued draw, the pool entry and the stream
        // request agree on it.
        iKeyLo |= 0x10000u;
        const uint64_t iState = m_pxDevice->GetStateKey(iMaterial);
        iBuildLo = uint32_t(iState) | iKeyLo;
        iBuildHi = uint32_t(iState >> 32) | p_krReq.m_iKeyHi;
        // Picks the part of the state that needs a separate build. With bit 0x1000 set, 0x25011003
        // gives 0x25001001; without it the value is 1. The low bit keeps these keys apart from
        // those of StreamSkinned, which leaves it clear.
        const uint32_t iValue = (iBuildLo & 0x1000u) != 0 ? ((iBuildLo & 0xFF001000u) | 1u) : 1u;
        iFormat = kiFormatDynamic;
        // The object key is null, so objects that use the same sub-mesh and geometry share one
        // instance. Their placement travels with the queued draw instead.
        const SObjInstanceKey xKey{kiFormatDynamic, nullptr, p_krReq.m_pkSub, p_krReq.m_pkGeom, iValue};
        int32_t iIndex = m_pxDevice->LookupInstance(xKey);
        if (iIndex == -1) {
            iIndex = m_pxDevice->AddMeshInstance(xKey, afWorld);
            pxBuffer = m_pxDevice->GetInstanceBuffer(iIndex, int32_t(iVerts), int32_t(iIndices), iMaterial);
        }
        // Queued on repeat visits too; the vertices are built just when the instance was added in
        // this call.
        m_pxDevice->QueueDraw(iIndex, afWorld, iMaterial, iKeyLo, p_krReq.m_iKeyHi, -1, nullptr);
        MeshAddDynamicEntry(p_krReq.m_pxPool, iIndex, afWorld, iMaterial, -1, iKeyLo, p_krReq.m_iKeyHi, nullptr);
        m_pxDevice->TouchInstance(iIndex);
        if (pxBuffer == nullptr) {
            return;
        }
    } else {
        // A request that is not cacheable is streamed as plain geometry, so the flag is cleared
        // for the builder and the dump line.
        bDynamic = false;
    }
    CVStreamWriter* pxWriter =
        m_pxDevice->GetObjectStream(iFormat, kiTriangleList, iVerts, iIndices, iMaterial, iKeyLo, p_krReq.m_iKeyHi);
    if (pxWriter == nullptr) {
        return;
    }
    // The writer belongs to the device and outlives this call. The allocation has to be cleared at
    // the end, or later meshes on the same writer would go into this instance's buffer.
    pxWriter->SetAllocation(pxBuffer);
    if (RenderSwitches().m_bDumpStreamedMeshes) {
        char acLine[256];
        const uint64_t iKey = m_pxDevice->GetStateKey(iMaterial) | (uint64_t(p_krReq.m_iKeyHi) << 32 | iKeyLo);
        std::snprintf(acLine, sizeof acLine, "CGFXObjRenderer::StreamSub_Mesh dyn %d, static %d, %" PRIx64 ", %s\n",
                      int(bDynamic), int(p_krReq.m_bCacheable), iKey, MeshObjectName());
        YLogHook::LogText(YLogHook::kpkDebugger, kiLogInfo, acLine);
    }
    const BuildSubMeshStreamFn pfBuild = SelectSubMeshStream(iFormatByte, p_bSkinLayout, bTangents);
    // No builder for this format means nothing is written, but the allocation is still cleared
    // below.
    if (pfBuild != nullptr) {
        SSubMeshStreamArgs xArgs;
        xArgs.m_pkUVTransform = m_pxDevice->GetUVTransform(iMaterial);
        xArgs.m_pkSub = p_krReq.m_pkSub;
        xArgs.m_pxWriter = pxWriter;
        const SGeomBlock& krGeom = *p_krReq.m_pkGeom;
        const float afMin[3] = {krGeom.m_vMin.x, krGeom.m_vMin.y, krGeom.m_vMin.z};
        const float afMax[3] = {krGeom.m_vMax.x, krGeom.m_vMax.y, krGeom.m_vMax.z};
        xArgs.m_pkBoxMin = afMin;
        xArgs.m_pkBoxMax = afMax;
        xArgs.m_pkWorld = afWorld;
        xArgs.m_pkFixedNormal = m_afViewVector;
        xArgs.m_pxScratch = p_krReq.m_pxPool;
        xArgs.m_pkTangents = bTangents ? &krSub.m_xSecond : nullptr;
        xArgs.m_iDynamic = bDynamic ? 1 : 0;
        // Both build keys are zero unless the dynamic branch filled them.
        xArgs.m_iKeyLo = iBuildLo;
        xArgs.m_iKeyHi = iBuildHi;
        xArgs.m_pkPartyColors = m_pxDevice->GetPartyColors();
        xArgs.m_iBoneWeights = p_krReq.m_iBoneWeights;
        xArgs.m_iBoneIndices = p_krReq.m_iBoneIndices;
        pfBuild(xArgs);
        if (p_krReq.m_bFlushNow || krSwitches.m_bForceFlush) {
            // The material has to be set before the flush, which draws what the writer holds.
            m_pxDevice->SetMaterialByID(iMaterial, iKeyLo, p_krReq.m_iKeyHi);
            pxWriter->UnlockAndFlush();
        }
    }
    pxWriter->SetAllocation(nullptr);
}

}  // namespace Vesk
