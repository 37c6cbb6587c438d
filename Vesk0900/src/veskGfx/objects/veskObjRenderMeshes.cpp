// The mesh kinds of the per-object pass: static and animated meshes,
// skeletons, bone-attached and skinned meshes.
#include "veskCore/veskRenderSwitches.h"
#include "veskGfx/objects/veskObjRenderPass.h"
#include "veskGfx/veskGfxInstance.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjMaterials.h"
#include "veskGfx/veskObjRecords.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cstring>

namespace Vesk {

namespace {

// Copies the record's matrix and adds the offset to elements 12 to 14, the translation of a
// row-vector matrix. A translation of (10, 0, 5) with an offset of (0, 0, 2) gives (10, 0, 7). The
// rotation part is left as it is, so the offset is not turned by the mesh's own rotation.
void MeshLocalFrame(const SPMat4& p_krMatrix, const float p_afOffset[3], float po_afFrame[16])
{
    std::memcpy(po_afFrame, &p_krMatrix, 16 * sizeof(float));
    for (int32_t i = 0; i < 3; ++i) {
        po_afFrame[12 + i] += p_afOffset[i];
    }
}

// Row-vector matrix of a unit quaternion (x, y, z, w) with a translation.
void MeshKeyFrame(const STransformKey& p_krKey, float po_afFrame[16])
{
    // The quaternion is not normalised here, so a key of another length would also stretch the
    // mesh. For a quarter turn about z, (0, 0, 0.7071, 0.7071), the first row comes out as (0, 1,
    // 0): the x axis is turned onto y.
    const float fX = p_krKey.m_xRot.x, fY = p_krKey.m_xRot.y, fZ = p_krKey.m_xRot.z, fW = p_krKey.m_xRot.w;
    const float afRot[16] = {1 - 2 * (fY * fY + fZ * fZ),
                             2 * (fX * fY + fZ * fW),
                             2 * (fX * fZ - fY * fW),
                             0,
                             2 * (fX * fY - fZ * fW),
                             1 - 2 * (fX * fX + fZ * fZ),
                             2 * (fY * fZ + fX * fW),
                             0,
                             2 * (fX * fZ + fY * fW),
                             2 * (fY * fZ - fX * fW),
                             1 - 2 * (fX * fX + fY * fY),
                             0,
                             p_krKey.m_vPos.x,
                             p_krKey.m_vPos.y,
                             p_krKey.m_vPos.z,
                             1};
    std::memcpy(po_afFrame, afRot, sizeof afRot);
}

// The frame of an animated mesh at the key; false when the data has none.
bool MeshAnimFrame(const SObjAnimKey& p_krAnim, float po_afFrame[16])
{
    SCompHead xHead;
    std::memcpy(&xHead, p_krAnim.m_pkData, sizeof xHead);
    // The type word is checked before the cast below, since a track can refer to animation data of
    // another kind.
    if (xHead.m_iType != ObjType::kMeshAnim) {
        return false;
    }
    const auto& krRec = *reinterpret_cast<const SMeshAnimRec*>(p_krAnim.m_pkData);
    // Full matrices take precedence over quaternion keys. When matrices are present but too few
    // for the key, the quaternion keys are not tried.
    if (!krRec.m_xMatrices.IsEmpty()) {
        if (p_krAnim.m_iKey >= krRec.m_xMatrices.m_iCount) {
            return false;
        }
        std::memcpy(po_afFrame, krRec.m_xMatrices.Item(p_krAnim.m_iKey, int32_t(sizeof(SPMat4))), sizeof(SPMat4));
        return true;
    }
    if (krRec.m_xKeys.IsEmpty() || p_krAnim.m_iKey >= krRec.m_xKeys.m_iCount) {
        return false;
    }
    STransformKey xKey;
    std::memcpy(&xKey, krRec.m_xKeys.Item(p_krAnim.m_iKey, int32_t(sizeof(STransformKey))), sizeof xKey);
    MeshKeyFrame(xKey, po_afFrame);
    return true;
}

// Only the upper end is checked, so the index must not be negative. DrawMesh counts up from 0 to
// ObjGeomSubCount, which stays inside the same table.
const SMeshSub* MeshSubOf(const SGeomBlock& p_krGeom, int32_t p_iSub)
{
    if (p_krGeom.m_xSubs.IsEmpty() || p_iSub >= p_krGeom.m_xSubs.m_iCount) {
        return nullptr;
    }
    return reinterpret_cast<const SMeshSub*>(p_krGeom.m_xSubs.Item(p_iSub, int32_t(sizeof(SMeshSub))));
}

}  // namespace

int32_t ObjGeomSubCount(const SGeomBlock& p_krGeom)
{
    // Packed fields: copied before std::min binds them.
    const int32_t iListed = p_krGeom.m_xSubs.m_iCount;
    const int32_t iCount = int32_t(p_krGeom.m_iSubCount);
    // The smaller of the two numbers wins: a block that states 5 sub-meshes but lists 3 yields 3,
    // so a loop over the result never leaves the table.
    return p_krGeom.m_xSubs.IsEmpty() ? 0 : std::min(iListed, iCount);
}

SMeshVariant MeshVariantOf(const SMeshRec& p_krRec, const SMeshAnimRec& p_krAnim, int32_t p_iKey,
                           const SMaterialList* p_pkObjectList)
{
    // The fallback: the component's own block, format and the object's list kept together. It is
    // returned as it stands when the animation has no blocks, and with the bad-index mark when the
    // animation names a block it lacks.
    SMeshVariant xOwn{p_krRec.m_xGeom.As<SGeomBlock>(), p_krRec.m_iFormat, p_pkObjectList, false};
    const uint32_t iGeomCount = p_krAnim.m_iGeomCount;  // a packed field: copied before std::min binds it
    if (iGeomCount == 0) {
        return xOwn;
    }
    // The stated count is bounded by the table here too. An empty table gives 0 blocks, so
    // whatever index is chosen below is then refused.
    const int32_t iBlocks =
        p_krAnim.m_xGeoms.IsEmpty() ? 0 : int32_t(std::min(iGeomCount, uint32_t(p_krAnim.m_xGeoms.m_iCount)));
    // The key itself is the block index unless the frame list reaches it. With a frame list of {0,
    // 0, 1}, key 2 draws block 1, while key 5 lies past the list and asks for block 5.
    int32_t iBlock = p_iKey;
    if (p_iKey >= 0 && !p_krAnim.m_xFrames.IsEmpty() && p_iKey < p_krAnim.m_xFrames.m_iCount) {
        uint16_t iFrame = 0;
        std::memcpy(&iFrame, p_krAnim.m_xFrames.Item(p_iKey, 2), 2);
        iBlock = iFrame;
    }
    if (iBlock < 0 || iBlock >= iBlocks) {
        xOwn.m_bBadIndex = true;
        return xOwn;
    }
    const auto* pkList = p_krAnim.m_xMaterials.As<SMaterialList>();
    // Mask 0x38 is bits 3 to 5. A component format of 0x0C with animation flags of 0x31 gives 0x04
    // | 0x30 = 0x34: those three bits come from the animation, the others from the component.
    return {p_krAnim.m_xGeoms.At<SGeomBlock>(iBlock), (p_krRec.m_iFormat & ~0x38u) | (p_krAnim.m_iAnimFlags & 0x38u),
            pkList != nullptr && pkList->m_iOk != 0 ? pkList : nullptr, false};
}

int32_t CObjRenderPass::MaterialOf(const SGeomBlock& p_krGeom, int32_t p_iSub) const
{
    return MaterialOf(m_krObject.m_xMaterials.As<SMaterialList>(), p_krGeom, p_iSub);
}

// The slot table is separate from the sub-mesh table and may be shorter, so it has its own range
// check. A sub-mesh without a slot gets -1, the same value ObjectMaterialID gives when it has no
// list or device to look in.
int32_t CObjRenderPass::MaterialOf(const SMaterialList* p_pkList, const SGeomBlock& p_krGeom, int32_t p_iSub) const
{
    if (p_krGeom.m_xMaterialSlots.IsEmpty() || p_iSub < 0 || p_iSub >= p_krGeom.m_xMaterialSlots.m_iCount) {
        return -1;
    }
    uint16_t iSlot = 0;
    // Slots are 16-bit values, copied out bytewise so that the table need not be aligned.
    std::memcpy(&iSlot, p_krGeom.m_xMaterialSlots.Item(p_iSub, 2), 2);
    return m_rxRenderer.ObjectMaterialID(p_pkList, iSlot);
}

// Looks the slot up through the device's material table and cache, then packs the party colour
// into the top byte of the ID. The level must have been chosen by then, which
// CObjRenderPass::SetUp does before the component walk.
int32_t CGFXObjRenderer::ObjectMaterialID(const SMaterialList* p_pkList, uint32_t p_iSlot) const
{
    IObjRenderDevice* pxDevice = m_pxDevice;
    if (p_pkList == nullptr || pxDevice == nullptr || pxDevice->ObjectMaterials() == nullptr ||
        pxDevice->ObjectMaterialCache() == nullptr) {
        return -1;
    }
    int32_t iID = CGeneralMaterials::GetMaterialID(*p_pkList, *pxDevice->ObjectMaterials(),
                                                   *pxDevice->ObjectMaterialCache(), p_iSlot, false);
    // A party colour of -1 means none is set, and a failed lookup must stay exactly -1, so neither
    // case gets the extra bits.
    if (iID != -1 && m_iPartyColor != -1) {
        const uint32_t iFlagBit = (pxDevice->GetMaterialFlags(iID) >> 12) & 1u;
        // Bit 0 is bit 12 of the material's flags, the colour starts at bit 1 and the level at bit
        // 4. Colour 3 at level 2 with the flag set gives ((3 | 16) * 2) | 1 = 39, which becomes
        // 0x27 in the top byte. The OR needs bits 24 and up of the plain ID to be clear.
        const uint32_t iValue = ((uint32_t(m_iPartyColor) & 255u) | uint32_t(m_iPartyColorLevel) * 8u) * 2u | iFlagBit;
        iID = int32_t(uint32_t(iID) | iValue << 24);
    }
    return iID;
}

// Queues one translucent sub-mesh by its distance from the eye. False means only that the list
// returned no slot (-1), and the caller then goes on to draw the sub-mesh at once.
bool CObjRenderPass::SortTranslucent(int32_t p_iKind, const uint8_t* p_pkComponent, const float p_afFrame[16],
                                     const float p_afLocalPos[3], int32_t p_iMaterial, const SGeomBlock* p_pkGeom,
                                     uint32_t p_iFormat, const SMeshSub* p_pkSub)
{
    // Without a device the eye stays at the origin, and the distance is measured from there.
    float afEye[3] = {};
    if (m_rxRenderer.m_pxDevice != nullptr) {
        m_rxRenderer.m_pxDevice->GetCameraEye(afEye);
    }
    const float* pkW = m_afWorld;
    float afPos[3];
    const float fW = p_afLocalPos[0] * pkW[3] + p_afLocalPos[1] * pkW[7] + p_afLocalPos[2] * pkW[11] + pkW[15];
    for (int32_t i = 0; i < 3; ++i) {
        const float fV =
            p_afLocalPos[0] * pkW[i] + p_afLocalPos[1] * pkW[4 + i] + p_afLocalPos[2] * pkW[8 + i] + pkW[12 + i];
        // The position is divided by its w, for world matrices whose last column is not (0, 0, 0,
        // 1). A w of zero skips the division.
        afPos[i] = (fW != 0.0f ? fV / fW : fV) - afEye[i];
    }
    // The squared distance is enough for ordering and saves a square root.
    const int32_t iSlot = m_rxRenderer.InsertSortedJob(afPos[0] * afPos[0] + afPos[1] * afPos[1] + afPos[2] * afPos[2]);
    if (iSlot == -1) {
        return false;
    }
    if (iSlot >= CGFXObjRenderer::kiSortedJobs || iSlot < 0) {
        YLogHook::Log(CGFXObjRenderer::kpkChannel, kiLogError, "Stream: internal error!");
        // True although nothing was stored: the sub-mesh is dropped and the caller must not draw
        // it. Writing to such a slot would go outside the job array.
        return true;
    }
    SSortedJob& rxJob = m_rxRenderer.m_axSortedJobs[iSlot];
    rxJob.m_iKind = p_iKind;
    rxJob.m_pkComponent = p_pkComponent;
    // The matrix is copied because the caller's frame is a local array. The component, geometry
    // and sub-mesh are kept as plain pointers, so they have to stay alive until the job is drawn.
    std::memcpy(rxJob.m_afMatrix, p_afFrame, sizeof rxJob.m_afMatrix);
    rxJob.m_iMaterial = p_iMaterial;
    rxJob.m_pkGeom = p_pkGeom;
    rxJob.m_iFormat = p_iFormat;
    rxJob.m_iKeyLo = m_iKeyLo;
    rxJob.m_iKeyHi = m_iKeyHi;
    rxJob.m_pkSub = p_pkSub;
    return true;
}

// Warns once per component, remembered by address in the renderer, so a mesh with a bad index does
// not fill the log on later draws.
void CObjRenderPass::WarnBadVariant(const SMeshVariant& p_krDraw, const void* p_pkComponent, int32_t p_iKey)
{
    std::vector<const void*>& rvpkWarned = m_rxRenderer.m_vpkBadVariants;
    if (!p_krDraw.m_bBadIndex || std::find(rvpkWarned.begin(), rvpkWarned.end(), p_pkComponent) != rvpkWarned.end()) {
        return;
    }
    rvpkWarned.push_back(p_pkComponent);
    YLogHook::Log(CGFXObjRenderer::kpkChannel, kiLogWarn,
                  "mesh animation names no variant it has at key %d: the mesh's own geometry is drawn", p_iKey);
}

// Builds the mesh's world frame, picks the geometry variant for the key, then sends each sub-mesh
// to the sorted list, to StreamSubMesh or nowhere, depending on material, pass and switches.
void CObjRenderPass::DrawMesh(int32_t /*p_iIndex*/, const SMeshRec& p_krRec, const float p_afOffset[3],
                              const SObjAnimKey& p_krAnim)
{
    float afFrame[16];
    MeshLocalFrame(p_krRec.m_xMatrix, p_afOffset, afFrame);
    const bool bAnim = p_krAnim.m_pkData != nullptr && MeshAnimFrame(p_krAnim, afFrame);
    SMeshVariant xDraw{p_krRec.m_xGeom.As<SGeomBlock>(), p_krRec.m_iFormat, m_krObject.m_xMaterials.As<SMaterialList>(),
                       false};
    // MeshAnimFrame has overwritten the whole frame, including the offset MeshLocalFrame added, so
    // the offset is added again. The cast below relies on the type check made there.
    if (bAnim) {
        for (int32_t i = 0; i < 3; ++i) {
            afFrame[12 + i] += p_afOffset[i];
        }
        xDraw = MeshVariantOf(p_krRec, *reinterpret_cast<const SMeshAnimRec*>(p_krAnim.m_pkData), p_krAnim.m_iKey,
                              xDraw.m_pkMaterials);
        WarnBadVariant(xDraw, &p_krRec, p_krAnim.m_iKey);
    }
    const SGeomBlock* pkGeom = xDraw.m_pkGeom;
    // A mesh may have no block of its own, and the animation's table entry can be empty as well.
    if (pkGeom == nullptr) {
        return;
    }
    float afWorldFrame[16];
    // Local frame first, then world, in row-vector order; swapping the operands would place the
    // mesh wrongly.
    ObjMatMul(afFrame, m_afWorld, afWorldFrame);
    const float afLocalPos[3] = {p_krRec.m_xMatrix.m[12], p_krRec.m_xMatrix.m[13], p_krRec.m_xMatrix.m[14]};
    const CRenderSwitches& krSwitches = RenderSwitches();
    IObjRenderDevice* pxDevice = m_rxRenderer.m_pxDevice;
    const bool bShader = pxDevice != nullptr && pxDevice->IsDynamicMeshShader();
    const uint32_t iFormat = xDraw.m_iFormat;
    for (int32_t iSub = 0; iSub < ObjGeomSubCount(*pkGeom); ++iSub) {
        const SMeshSub* pkSub = MeshSubOf(*pkGeom, iSub);
        const int32_t iMaterial = MaterialOf(xDraw.m_pkMaterials, *pkGeom, iSub);
        const bool bTranslucent = pxDevice != nullptr && pxDevice->IsTranslucent(iMaterial);
        // Translucent sub-meshes cast no shadow, and skipping them here also keeps them out of the
        // sorted list during the shadow pass.
        if (bTranslucent && m_rxRenderer.m_bShadowPass) {
            continue;
        }
        // Sorting needs format bit 2, a translucent material and a draw that is not dynamic. Other
        // sub-meshes, dynamic translucent ones included, take the direct path below.
        if ((iFormat & 0x04u) != 0 && bTranslucent && !m_bDynamic) {
            if (!(bAnim ? krSwitches.m_bRenderMeshAnimAlpha : krSwitches.m_bRenderMeshAlpha)) {
                continue;
            }
            if (SortTranslucent(0, reinterpret_cast<const uint8_t*>(&p_krRec), afWorldFrame, afLocalPos, iMaterial,
                                bAnim ? pkGeom : nullptr, iFormat, pkSub)) {
                continue;
            }
        }
        // Also reached by a translucent sub-mesh that found no place in the sorted list, so it
        // must pass this switch as well as the alpha one.
        if (bAnim ? !krSwitches.m_bRenderMeshAnim : krSwitches.m_iRenderMesh <= 0) {
            continue;
        }
        SStreamMeshRequest xReq;
        xReq.m_pkSub = pkSub;
        xReq.m_pkGeom = pkGeom;
        xReq.m_pkWorld = afWorldFrame;
        xReq.m_iMaterial = iMaterial;
        xReq.m_pxPool = m_pxInstance != nullptr ? m_pxInstance->m_pxScratch : nullptr;
        xReq.m_iKeyLo = m_iKeyLo;
        xReq.m_iKeyHi = m_iKeyHi;
        if (!bAnim) {
            // A static mesh is cached only with the switch at exactly 2 and a cacheable call;
            // SetUp has by then made sure that such a call has a client object to pass as the
            // value.
            xReq.m_bCacheable = krSwitches.m_iRenderMesh == 2 && m_bCacheable;
            xReq.m_pkValue = xReq.m_bCacheable ? m_pkClientObject : nullptr;
            xReq.m_bDynamic = m_bDynamic;
        } else {
            // For an animated mesh both settings follow the dynamic mesh shader and not the
            // caller's cacheable flag.
            xReq.m_bCacheable = bShader;
            xReq.m_bDynamic = bShader || m_bDynamic;
        }
        xReq.m_iFormat = iFormat;
        xReq.m_pkObjectKey = &p_krRec;
        m_rxRenderer.StreamSubMesh(xReq, false);
    }
}

// Draws nothing itself: it evaluates the pose into the shared slot and marks the component as
// evaluated. Components that read the pose depend on that mark, so the skeleton has to come before
// them in the walk.
void CObjRenderPass::DrawSkeleton(int32_t p_iIndex, const uint8_t* p_pkRec, const SObjAnimKey& p_krAnim)
{
    IObjRenderDevice* pxDevice = m_rxRenderer.m_pxDevice;
    const bool bShader = pxDevice != nullptr && pxDevice->IsDynamicMeshShader();
    const bool bBlends =
        m_pkAnim != nullptr && m_pkAnim->m_pkBlends != nullptr && !m_pkAnim->m_pkBlends->Running().empty();
    // Running blends alone are enough to pose a skeleton; the primary data may then be null. With
    // neither, the skip is noted only when the dynamic mesh shader is in use.
    if (m_pkAnim == nullptr || (p_krAnim.m_pkData == nullptr && !bBlends)) {
        m_bDynSkipped = m_bDynSkipped || bShader;
        return;
    }
    const std::vector<SObjAnimLayer> vxLayers =
        bBlends ? CollectAnimLayers(m_pkAnim->m_pkBlends->Running(), p_iIndex) : std::vector<SObjAnimLayer>();
    const auto& krSkel = *reinterpret_cast<const SSkeletonRec*>(p_pkRec);
    const int32_t iSlot = krSkel.m_iSlot;
    std::vector<SObjPose>& rvxPoses = ObjPoses();
    // SetUp has grown the pose list to the object's slot count, so an index outside it comes from
    // the record and is refused.
    if (iSlot < 0 || size_t(iSlot) >= rvxPoses.size()) {
        return;
    }
    SObjPose& rxPose = rvxPoses[size_t(iSlot)];
    if (!EvaluateObjPose(p_pkRec, m_afWorld, p_krAnim.m_pkData, p_krAnim.m_iKey, vxLayers, rxPose)) {
        return;
    }
    m_vbEvaluated[size_t(p_iIndex)] = true;
    m_bDynEvaluated = m_bDynEvaluated || bShader;
}

std::vector<SObjAnimLayer> CollectAnimLayers(const std::vector<CGFXAnimList::SRunning>& p_krvxRunning, int32_t p_iIndex)
{
    std::vector<SObjAnimLayer> vxLayers;
    for (const CGFXAnimList::SRunning& krRun : p_krvxRunning) {
        float fWeight = 0.0f;
        // The third word holds the bits of a float, so it is copied and not converted as an
        // integer.
        std::memcpy(&fWeight, &krRun.m_aiWords[2], sizeof fWeight);
        const int32_t iKey = int32_t(krRun.m_aiWords[0]);
        // Written as !(weight >= 0.01) so that a NaN weight is refused too. Word 0 is the key and
        // bit 0 of word 1 marks the animation as active.
        if ((krRun.m_aiWords[1] & 1u) == 0 || !(fWeight >= 0.01f) || iKey < 0 || iKey >= krRun.m_iPeriod ||
            p_iIndex >= int32_t(krRun.m_vpkTracks.size()) || krRun.m_vpkTracks[size_t(p_iIndex)] == nullptr) {
            continue;
        }
        vxLayers.push_back({krRun.m_vpkTracks[size_t(p_iIndex)], fWeight, iKey, krRun.m_aiWords[1]});
        // Layers are taken in list order, so once the limit is reached later animations are
        // ignored, whatever their weight.
        if (int32_t(vxLayers.size()) == SObjAnimLayer::kiMaxLayers) {
            break;
        }
    }
    return vxLayers;
}

}  // namespace Vesk
