// Bone-attached and skinned meshes of the per-object pass.
#include "veskCore/veskRenderSwitches.h"
#include "veskGfx/objects/veskObjCloth.h"
#include "veskGfx/objects/veskObjRenderPass.h"
#include "veskGfx/objrender/veskSkinnedMeshStream.h"
#include "veskGfx/veskGfxInstance.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjRecords.h"

#include "yem/yFourCC.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Vesk {

// The builders grow the instance's box through their own bounds record.
static_assert(offsetof(SGfxBounds, m_afMax) - offsetof(SGfxBounds, m_afMin) == offsetof(SMeshBounds, m_afMax) &&
              offsetof(SGfxBounds, m_afMatrix) - offsetof(SGfxBounds, m_afMin) == offsetof(SMeshBounds, m_afMatrix));

namespace {

// A single matrix, used both to pad palettes and as the source when a skeleton is saved without an
// evaluated pose.
constexpr float kafSkinPassIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Callers keep p_iSub below ObjGeomSubCount; no range check is made here.
const SMeshSub* SkinSubOf(const SGeomBlock& p_krGeom, int32_t p_iSub)
{
    return reinterpret_cast<const SMeshSub*>(p_krGeom.m_xSubs.Item(p_iSub, int32_t(sizeof(SMeshSub))));
}

}  // namespace

// Resolves a component reference to a pose slot and a bone count. The reference may name a
// skeleton or a cloth, which acts as a skeleton for meshes attached to it. A missing component or
// one of another type gives -1 with a count of 0.
int32_t CObjRenderPass::SkeletonSlotOf(int32_t p_iReference, int32_t& po_riBones) const
{
    po_riBones = 0;
    const uint8_t* pkRec = m_krObject.Component(p_iReference);
    if (pkRec == nullptr) {
        return -1;
    }
    SCompHead xHead;
    std::memcpy(&xHead, pkRec, sizeof xHead);
    if (xHead.m_iType == ObjType::kSkeleton) {
        const auto& krSkel = *reinterpret_cast<const SSkeletonRec*>(pkRec);
        po_riBones = int32_t(krSkel.m_iBoneCount);
        return krSkel.m_iSlot;
    }
    const SClothTail* pkTail = ObjClothTail(pkRec, xHead.m_iType);
    if (pkTail == nullptr) {
        return -1;
    }
    const SGeomBlock* pkGeom = pkTail->m_xGeom.As<SGeomBlock>();
    // A cloth without geometry or submeshes still returns its slot, but the count stays 0.
    if (pkGeom != nullptr && ObjGeomSubCount(*pkGeom) > 0) {
        // The pose of a cloth skeleton has one matrix per vertex.
        po_riBones = int32_t(
            reinterpret_cast<const SClothSub*>(pkGeom->m_xSubs.Item(0, int32_t(sizeof(SClothSub))))->m_iVertexCount);
    }
    return pkTail->m_iSkeletonSlot;
}

namespace {

// Accepts the -1 of SkeletonSlotOf directly and turns it into null. The pointer leads into the
// shared pose vector, so it must not be kept across anything that could make that vector grow.
SObjPose* SkinPoseOf(int32_t p_iSlot)
{
    std::vector<SObjPose>& rvxPoses = ObjPoses();
    return p_iSlot >= 0 && size_t(p_iSlot) < rvxPoses.size() ? &rvxPoses[size_t(p_iSlot)] : nullptr;
}

}  // namespace

// Draws a rigid mesh that hangs on bones: one blended frame serves all submeshes, and the vertices
// themselves are not skinned.
void CObjRenderPass::DrawBoneAttached(const SMeshBoneRec& p_krRec, const float p_afOffset[3])
{
    const SGeomBlock* pkGeom = p_krRec.m_xGeom.As<SGeomBlock>();
    if (pkGeom == nullptr) {
        return;
    }
    const int32_t iRef = p_krRec.m_iSkeleton;
    int32_t iBones = 0;
    SObjPose* pxPose = SkinPoseOf(SkeletonSlotOf(iRef, iBones));
    // m_vbEvaluated is indexed by component reference, not by pose slot. A pose found in the slot
    // counts only when this flag is set for the reference.
    const bool bEvaluated =
        pxPose != nullptr && iRef >= 0 && size_t(iRef) < m_vbEvaluated.size() && m_vbEvaluated[size_t(iRef)];
    float afLocal[16];
    std::memcpy(afLocal, &p_krRec.m_xMatrix, sizeof afLocal);
    float afFrame[16];
    if (bEvaluated) {
        // BlendFrame's result takes just the pose root and the world translation; the other branch
        // applies the whole world matrix to the mesh's own matrix.
        BlendFrame(p_krRec.m_iAttachA, p_krRec.m_iAttachB, *pxPose, afLocal, afFrame);
        for (int32_t i = 0; i < 3; ++i) {
            afFrame[12 + i] += pxPose->m_afRoot[i] + m_afWorld[12 + i];
        }
    } else {
        ObjMatMul(afLocal, m_afWorld, afFrame);
    }
    // Added after either branch, so the offset acts along world axes.
    for (int32_t i = 0; i < 3; ++i) {
        afFrame[12 + i] += p_afOffset[i];
    }
    const float afLocalPos[3] = {afLocal[12], afLocal[13], afLocal[14]};
    IObjRenderDevice* pxDevice = m_rxRenderer.m_pxDevice;
    const bool bCache = RenderSwitches().m_iRenderMeshSkinned == 2 && m_bCacheable;
    for (int32_t iSub = 0; iSub < ObjGeomSubCount(*pkGeom); ++iSub) {
        const SMeshSub* pkSub = SkinSubOf(*pkGeom, iSub);
        const int32_t iMaterial = MaterialOf(*pkGeom, iSub);
        const bool bTranslucent = pxDevice != nullptr && pxDevice->IsTranslucent(iMaterial);
        // Translucent submeshes are left out of the shadow pass.
        if (bTranslucent && m_rxRenderer.m_bShadowPass) {
            continue;
        }
        // Sorting needs format bit 0x04, a translucent material and an object that is not dynamic.
        // When SortTranslucent returns true the submesh is not streamed here; on false it goes on
        // to the direct path below.
        if ((p_krRec.m_iFormat & 0x04u) != 0 && bTranslucent && !m_bDynamic &&
            SortTranslucent(1, reinterpret_cast<const uint8_t*>(&p_krRec), afFrame, afLocalPos, iMaterial, nullptr,
                            p_krRec.m_iFormat, pkSub)) {
            continue;
        }
        SStreamMeshRequest xReq;
        xReq.m_pkSub = pkSub;
        xReq.m_pkGeom = pkGeom;
        xReq.m_pkWorld = afFrame;
        xReq.m_iMaterial = iMaterial;
        xReq.m_pxPool = m_pxInstance != nullptr ? m_pxInstance->m_pxScratch : nullptr;
        xReq.m_iKeyLo = m_iKeyLo;
        xReq.m_iKeyHi = m_iKeyHi;
        xReq.m_bCacheable = bCache;
        // The client object is passed only with caching on. The dynamic flag likewise takes
        // m_bDynEvaluated into account only then.
        xReq.m_pkValue = bCache ? m_pkClientObject : nullptr;
        xReq.m_bDynamic = bCache ? (m_bDynamic || m_bDynEvaluated) : m_bDynamic;
        xReq.m_iFormat = p_krRec.m_iFormat;
        xReq.m_pkObjectKey = &p_krRec;
        m_rxRenderer.StreamSubMesh(xReq, false);
    }
}

// Draws a mesh through a bone palette, or hands it to DrawBindPose when no pose is to be used. The
// pose record is changed on the way: its palette is padded and its saved skeleton index filled in,
// and later meshes on the same slot find both.
void CObjRenderPass::DrawSkinned(const SMeshSkinnedRec& p_krRec, const float p_afOffset[3])
{
    const SGeomBlock* pkGeom = p_krRec.m_xGeom.As<SGeomBlock>();
    const int32_t iRef = p_krRec.m_iSkeleton;
    int32_t iBones = 0;
    const int32_t iSlot = SkeletonSlotOf(iRef, iBones);
    SObjPose* pxPose = SkinPoseOf(iSlot);
    // A component that exists but gives no slot is of the wrong kind and is logged. A reference to
    // no component at all ends quietly at the null pose test below.
    if (iSlot < 0 && m_krObject.Component(iRef) != nullptr) {
        YLogHook::Log(CGFXObjRenderer::kpkChannel, kiLogError, "internal, unsupported skeletton format!");
        return;
    }
    if (pkGeom == nullptr || pxPose == nullptr) {
        return;
    }
    const bool bEvaluated = iRef >= 0 && size_t(iRef) < m_vbEvaluated.size() && m_vbEvaluated[size_t(iRef)];
    // The bind pose is used unless the skeleton was evaluated, the object is dynamic and not
    // skipped, or m_bDynEvaluated is set. In the last two cases the code below may run without an
    // evaluated pose and then uses identities.
    if (!(bEvaluated || (m_bDynamic && !m_bDynSkipped) || m_bDynEvaluated)) {
        DrawBindPose(p_krRec, p_afOffset);
        return;
    }
    IObjRenderDevice* pxDevice = m_rxRenderer.m_pxDevice;
    const bool bShader = pxDevice != nullptr && pxDevice->IsDynamicMeshShader();
    const bool bDefer = m_rxRenderer.m_bDefer && RenderSwitches().m_bSortStreamDataMeshSkinned;
    const bool bOnDevice = bShader && (m_bDynamic || m_bDynEvaluated);
    // An evaluated pose knows its own count; otherwise the record's count is used. A cloth reports
    // one bone per vertex, so the clamp matters: 300 vertices give a count of 256.
    const int32_t iCount = std::clamp(bEvaluated ? pxPose->m_iBones : iBones, 0, CSkeletonBuffer::kiMaxBones);
    // The device fetches its palette from the skeleton buffer, so a draw
    // skinned there needs a saved skeleton even when nothing is deferred.
    const bool bSave = bDefer || bOnDevice;
    // -1 means not saved yet, so meshes that share the pose reuse one saved skeleton. This runs
    // before the palette is cleared and padded, and takes iCount matrices from an evaluated pose.
    if (bSave && pxPose->m_iSaved == -1) {
        pxPose->m_iSaved = bEvaluated ? m_rxRenderer.SaveSkeleton(pxPose->m_vfBones.data(), iCount, false)
                                      : m_rxRenderer.SaveSkeleton(kafSkinPassIdentity, iCount, true);
    }
    const int32_t iSaved = bSave ? pxPose->m_iSaved : -1;
    // Records index bones by a byte: the palette always holds 256, padded
    // with identities, so no record reads past it.
    constexpr size_t kiPaletteFloats = size_t(CSkeletonBuffer::kiMaxBones) * 16;
    // Matrices left in the slot by an earlier evaluation must not show, so they are dropped and
    // the loop below refills the palette with identities.
    if (!bEvaluated) {
        pxPose->m_vfBones.clear();
    }
    // Starts at the last whole matrix: with 40 floats i is 32, the resize cuts the 8 stray floats,
    // and identities follow until 4096 floats are held. A palette that is already full skips the
    // loop.
    for (size_t i = pxPose->m_vfBones.size() / 16 * 16; i < kiPaletteFloats; i += 16) {
        pxPose->m_vfBones.resize(i);
        pxPose->m_vfBones.insert(pxPose->m_vfBones.end(), kafSkinPassIdentity, kafSkinPassIdentity + 16);
    }
    // Taken only now, since the inserts above may move the vector's storage.
    const float* pkBones = pxPose->m_vfBones.data();
    const float afLocalPos[3] = {m_afWorld[12] + pxPose->m_afRoot[0] + p_afOffset[0],
                                 m_afWorld[13] + pxPose->m_afRoot[1] + p_afOffset[1],
                                 m_afWorld[14] + pxPose->m_afRoot[2] + p_afOffset[2]};
    SMeshBounds* pxBounds = nullptr;
    // The box is grown only when a reset was asked for, and not from the shadow pass. GrowBounds
    // replaces the flags, so the test must come before the call.
    if (m_pxInstance != nullptr && (m_pxInstance->m_xBounds.m_iFlags & SGfxBounds::kiReset) != 0 &&
        !m_rxRenderer.m_bShadowPass) {
        GrowBounds(pkBones, iCount, afLocalPos);
        // Viewing the box as SMeshBounds relies on the member layout held by the static_assert at
        // the top of the file.
        pxBounds = reinterpret_cast<SMeshBounds*>(m_pxInstance->m_xBounds.m_afMin);
    }
    float afLocal[16];
    std::memcpy(afLocal, &p_krRec.m_xMatrix, sizeof afLocal);
    const bool bReduced =
        m_fViewDistance > 0.0f && m_krObject.m_iKind != CFourCC("Ship").GetValue() && m_rxRenderer.m_iLodLevel > 0;
    for (int32_t iSub = 0; iSub < ObjGeomSubCount(*pkGeom); ++iSub) {
        const SMeshSub* pkSub = SkinSubOf(*pkGeom, iSub);
        const int32_t iMaterial = MaterialOf(*pkGeom, iSub);
        SStreamSkinnedRequest xReq;
        xReq.m_bReduced = bReduced;
        // Tangents are requested only when the material key has bit 0x10, normal mapping is on,
        // this is not the shadow pass and the submesh has its second stream filled.
        xReq.m_bTangents = pxDevice != nullptr && (pxDevice->GetMaterialKey(iMaterial) & 0x10u) != 0 &&
                           pxDevice->IsNormalMapping() && !m_rxRenderer.m_bShadowPass && !pkSub->m_xSecond.IsEmpty();
        xReq.m_iGroup = (p_krRec.m_iFormat & 0x10u) != 0 ? 2 : 1;
        xReq.m_iMaterial = iMaterial;
        xReq.m_pkSub = pkSub;
        xReq.m_iSkeleton = iSaved;
        xReq.m_pkBones = pkBones;
        xReq.m_pkGeom = pkGeom;
        xReq.m_pkMatrix = afLocal;
        xReq.m_pkPosition = afLocalPos;
        xReq.m_bNormal9 = (p_krRec.m_iFormat & 0x02u) != 0;
        // The extra bit marks a scaled pose in the key.
        xReq.m_iKeyLo = m_iKeyLo | (pxPose->m_bScaled ? 0x800000u : 0u);
        xReq.m_iKeyHi = m_iKeyHi;
        xReq.m_pxPool = m_pxInstance != nullptr ? m_pxInstance->m_pxScratch : nullptr;
        xReq.m_pxBounds = pxBounds;
        xReq.m_pkValue = m_pkClientObject;
        // The key object is the referenced skeleton or cloth component, whereas the rigid paths
        // pass the mesh record itself.
        xReq.m_pkObjectKey = m_krObject.Component(iRef);
        xReq.m_bDynamic = bOnDevice;
        m_rxRenderer.StreamSkinned(xReq);
    }
}

// Widens the instance's box by the bone origins, each taken as a sphere. It needs a non-null
// m_pxInstance, and the flag is set to valid even when there is no palette to read.
void CObjRenderPass::GrowBounds(const float* p_pkBones, int32_t p_iCount, const float p_afPosition[3])
{
    SGfxBounds& rxBounds = m_pxInstance->m_xBounds;
    rxBounds.m_iFlags = SGfxBounds::kiValid;
    if (p_pkBones == nullptr) {
        return;
    }
    // The radius comes from the object's smallest box side: a box of 4 by 2 by 8 gives 0.75 * 2 =
    // 1.5 around every bone.
    const float fR = 0.75f * std::min({m_krObject.m_vBoxSize.x, m_krObject.m_vBoxSize.y, m_krObject.m_vBoxSize.z});
    const float* pkM = rxBounds.m_afMatrix;
    for (int32_t iBone = 0; iBone < p_iCount; ++iBone) {
        // A bone's origin is its translation row: bone 2 starts at float 32, so its origin is at
        // floats 44 to 46.
        const float* pkOrigin = p_pkBones + iBone * 16 + 12;
        const float afP[3] = {pkOrigin[0] + p_afPosition[0], pkOrigin[1] + p_afPosition[1],
                              pkOrigin[2] + p_afPosition[2]};
        for (int32_t i = 0; i < 3; ++i) {
            // The origins are carried through the box's own matrix, because minimum and maximum
            // are kept in that space.
            const float fV = afP[0] * pkM[i] + afP[1] * pkM[4 + i] + afP[2] * pkM[8 + i] + pkM[12 + i];
            if (fV - fR < rxBounds.m_afMin[i]) {
                rxBounds.m_afMin[i] = fV - fR;
            } else if (fV + fR > rxBounds.m_afMax[i]) {
                rxBounds.m_afMax[i] = fV + fR;
            }
        }
    }
}

// Streams a skinned mesh as a rigid one, placed by its own matrix and the world matrix with no
// bones involved. A mesh switch of zero or less draws nothing.
void CObjRenderPass::DrawBindPose(const SMeshSkinnedRec& p_krRec, const float p_afOffset[3])
{
    const SGeomBlock* pkGeom = p_krRec.m_xGeom.As<SGeomBlock>();
    if (pkGeom == nullptr || RenderSwitches().m_iRenderMeshSkinned <= 0) {
        return;
    }
    float afLocal[16];
    std::memcpy(afLocal, &p_krRec.m_xMatrix, sizeof afLocal);
    // Added before the world multiplication, so here the offset turns with the object, unlike in
    // DrawSkinned.
    for (int32_t i = 0; i < 3; ++i) {
        afLocal[12 + i] += p_afOffset[i];
    }
    float afFrame[16];
    ObjMatMul(afLocal, m_afWorld, afFrame);
    const bool bCache = RenderSwitches().m_iRenderMeshSkinned == 2 && m_bCacheable;
    for (int32_t iSub = 0; iSub < ObjGeomSubCount(*pkGeom); ++iSub) {
        SStreamMeshRequest xReq;
        xReq.m_pkSub = SkinSubOf(*pkGeom, iSub);
        xReq.m_pkGeom = pkGeom;
        xReq.m_pkWorld = afFrame;
        xReq.m_iMaterial = MaterialOf(*pkGeom, iSub);
        xReq.m_pxPool = m_pxInstance != nullptr ? m_pxInstance->m_pxScratch : nullptr;
        xReq.m_iKeyLo = m_iKeyLo;
        xReq.m_iKeyHi = m_iKeyHi;
        xReq.m_bCacheable = bCache;
        xReq.m_pkValue = bCache ? m_pkClientObject : nullptr;
        xReq.m_bDynamic = m_bDynamic;
        xReq.m_iFormat = p_krRec.m_iFormat;
        xReq.m_pkObjectKey = &p_krRec;
        // The second argument is true here and false for bone-attached meshes, which otherwise
        // fill in the same request.
        m_rxRenderer.StreamSubMesh(xReq, true);
    }
}

}  // namespace Vesk
