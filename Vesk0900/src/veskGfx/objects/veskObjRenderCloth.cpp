// Cloth components of the per-object pass: the clock, the target and the
// simulated pose, pose driving and the two-sided mesh.
#include "veskCore/veskClock.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskGeometry.h"
#include "veskCore/veskModule.h"
#include "veskCore/veskRenderSwitches.h"
#include "veskGfx/objects/veskObjCloth.h"
#include "veskGfx/objects/veskObjRenderPass.h"
#include "veskGfx/objrender/veskClothDecode.h"
#include "veskGfx/objrender/veskClothMesh.h"
#include "veskGfx/objrender/veskSkeletonPose.h"
#include "veskGfx/veskGfxInstance.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjRecords.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Vesk {

namespace {

#pragma pack(push, 1)
// What a collision shape reference points at: the volume of a collision
// shape component and the two words after it.
struct SClothShapeVolume
{
    SVolume m_xVolume;
    uint32_t m_iOwnerCloth;
    // Index into the instance's collision points, from which ClothRunClock takes the collider's
    // centre; a negative or too large one leaves the centre as it was.
    int32_t m_iOrdinal;
};
#pragma pack(pop)

// Each array entry is itself a relative reference, so this resolves twice: the entry, then the
// shape it points at. The index must be in range; callers test the result for null.
const SClothShapeVolume* ClothShape(const SClothTail& p_krTail, int32_t p_iShape)
{
    return p_krTail.m_xCollShapes.At<SRelRef>(p_iShape)->As<SClothShapeVolume>();
}

void ClothMatMul(const float p_afA[16], const float p_afB[16], float po_afOut[16])
{
    ObjMatMul(p_afA, p_afB, po_afOut);
}

// Treats the point as a row vector: words 12 to 14 add the translation, so an identity matrix
// moved by (1, 2, 3) takes the origin to (1, 2, 3).
Vec3 ClothPoint(const Vec3& p_krv, const float p_afM[16])
{
    return Vec3(p_krv.x * p_afM[0] + p_krv.y * p_afM[4] + p_krv.z * p_afM[8] + p_afM[12],
                p_krv.x * p_afM[1] + p_krv.y * p_afM[5] + p_krv.z * p_afM[9] + p_afM[13],
                p_krv.x * p_afM[2] + p_krv.y * p_afM[6] + p_krv.z * p_afM[10] + p_afM[14]);
}

// Leaves the translation out, as suits normals, and does not normalise, so a scale in the matrix
// stays in the result.
Vec3 ClothDirection(const Vec3& p_krv, const float p_afM[16])
{
    return Vec3(p_krv.x * p_afM[0] + p_krv.y * p_afM[4] + p_krv.z * p_afM[8],
                p_krv.x * p_afM[1] + p_krv.y * p_afM[5] + p_krv.z * p_afM[9],
                p_krv.x * p_afM[2] + p_krv.y * p_afM[6] + p_krv.z * p_afM[10]);
}

void ClothFrameRows(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC, const Vec3& p_krvP, float po_afOut[16])
{
    const float afRows[16] = {p_krvA.x, p_krvA.y, p_krvA.z, 0.0f, p_krvB.x, p_krvB.y, p_krvB.z, 0.0f,
                              p_krvC.x, p_krvC.y, p_krvC.z, 0.0f, p_krvP.x, p_krvP.y, p_krvP.z, 1.0f};
    std::memcpy(po_afOut, afRows, sizeof afRows);
}

// Everything one call works with.
struct SClothWork
{
    const SClothCall& m_krCall;
    const SClothTail& m_krTail;
    const SGeomBlock& m_krGeom;
    const SClothSub& m_krSub;
    // Size of one stored vertex: 16 bytes for kClothSkinned and 8 for the other two types.
    int32_t m_iRecordBytes;
    uint32_t m_iFormat;  // 0x40 drives a pose, 0x80 only that, 0x100 no water
    CClothSim& m_rxSim;
    SClothComponentState& m_rxState;
    Vec3 m_vT;
};

// Sets up the state once, on first use: filled positions end later calls at once. It has to run
// before ClothTargetPose, which decodes straight into the vector.
void ClothSizeState(SClothWork& p_rxWork)
{
    SClothComponentState& rxState = p_rxWork.m_rxState;
    if (!rxState.m_vvPositions.empty()) {
        return;
    }
    rxState.m_vvPositions.assign(p_rxWork.m_krSub.m_iVertexCount, Vec3());
    const SClothTail& krTail = p_rxWork.m_krTail;
    const int32_t iShapes = krTail.m_xCollShapes.IsEmpty() ? 0 : krTail.m_xCollShapes.m_iCount;
    // A chunk without vertices leaves the positions empty and comes back here each call, so the
    // colliders are cleared to keep them from piling up.
    rxState.m_vxColliders.clear();
    for (int32_t k = 0; k < iShapes; ++k) {
        SClothCollider xCollider;
        const SClothShapeVolume* pkShape = ClothShape(krTail, k);
        // A null shape still gets a default collider, so that collider k and shape k stay paired
        // in ClothRunClock.
        if (pkShape != nullptr) {
            xCollider.m_iKind = pkShape->m_xVolume.m_iKind;
            xCollider.m_fRadius = pkShape->m_xVolume.m_vSize.x;
            xCollider.m_fRadiusSq = pkShape->m_xVolume.m_vSize.y;
            xCollider.m_fExtra = pkShape->m_xVolume.m_vSize.z;
        }
        rxState.m_vxColliders.push_back(xCollider);
    }
}

// The target pose into the positions; true when the skinned decoder ran.
bool ClothTargetPose(SClothWork& p_rxWork, bool p_bSkinned, const float p_afLocal[16])
{
    const SClothCall& krCall = p_rxWork.m_krCall;
    const SGeomBlock& krGeom = p_rxWork.m_krGeom;
    const float afMin[3] = {krGeom.m_vMin.x, krGeom.m_vMin.y, krGeom.m_vMin.z};
    const float afMax[3] = {krGeom.m_vMax.x, krGeom.m_vMax.y, krGeom.m_vMax.z};
    Vec3* pvOut = p_rxWork.m_rxState.m_vvPositions.data();
    // Before the simulation is initialised, or without a pose, even skinned cloth takes the plain
    // path below.
    if (p_bSkinned && krCall.m_pkPose != nullptr && p_rxWork.m_rxSim.IsInitialised()) {
        float afM[16];
        std::memcpy(afM, p_afLocal, sizeof afM);
        for (int32_t i = 0; i < 3; ++i) {
            // Only the translation of the object's matrix is added here, together with the pose's
            // root. ClothDrivePose takes both off again, which is why it needs this function's
            // result.
            afM[12 + i] += krCall.m_afMatrix[12 + i] + krCall.m_pkPose->m_afRoot[i];
        }
        const SObjPose& krPose = *krCall.m_pkPose;
        const int32_t iBones = std::min<int32_t>(krPose.m_iBones, int32_t(krPose.m_vfBones.size() / 16));
        DecodeClothVerticesSkinned(p_rxWork.m_krSub, pvOut, afMin, afMax, afM, krPose.m_vfBones.data(), iBones);
        return true;
    }
    float afR[16];
    ClothMatMul(p_afLocal, krCall.m_afMatrix, afR);
    DecodeClothVertices(p_rxWork.m_krSub, p_rxWork.m_iRecordBytes, pvOut, afMin, afMax, afR);
    return false;
}

void ClothStep(SClothWork& p_rxWork, bool p_bReset)
{
    SClothComponentState& rxState = p_rxWork.m_rxState;
    SClothStepInput xIn;
    xIn.m_pkColliders = rxState.m_vxColliders.data();
    xIn.m_iColliders = int32_t(rxState.m_vxColliders.size());
    xIn.m_bReset = p_bReset;
    xIn.m_vForce = p_rxWork.m_krCall.m_vForce;
    xIn.m_bWater = (p_rxWork.m_iFormat & 0x100u) == 0;
    xIn.m_bSkipCollisions = (p_rxWork.m_krCall.m_iKeyHi & 0x80000u) != 0;
    p_rxWork.m_rxSim.Step(p_rxWork.m_krSub, p_rxWork.m_iRecordBytes, rxState.m_vvPositions.data(),
                          int32_t(rxState.m_vvPositions.size()), xIn);
}

// Turns the time since the last step into whole steps of kiClothStepUs. Within the step limit,
// time left over stays owed: after 2.5 steps' worth, two steps run, the last-step time moves on by
// two and the half counts towards the next call. Needs an instance, which RenderClothAt has
// checked.
void ClothRunClock(SClothWork& p_rxWork, int64_t p_iNowUs)
{
    SClothComponentState& rxState = p_rxWork.m_rxState;
    const int64_t iDelta = p_iNowUs - rxState.m_iLastStep;
    const bool bSame = p_iNowUs == rxState.m_iLastSeen;
    rxState.m_iLastSeen = p_iNowUs;
    const bool bBackwards = iDelta < 0;
    int64_t iSteps = (bBackwards ? -iDelta : iDelta) / kiClothStepUs;
    // A gap beyond kiClothRestartSteps in either direction, or a second call with the same time,
    // is not simulated through: one reset step is taken and the clock is set to now.
    if (iSteps > kiClothRestartSteps || bSame) {
        rxState.m_vLastPos = p_rxWork.m_vT;
        ClothStep(p_rxWork, true);
        rxState.m_iLastStep = p_iNowUs;
        return;
    }
    if (iSteps == 0) {
        // Less than a step has passed, so the simulation's last result replaces the target pose
        // just decoded into the positions.
        p_rxWork.m_rxSim.CopyOut(rxState.m_vvPositions.data(), int32_t(rxState.m_vvPositions.size()));
        return;
    }
    const CGfxInstance& krInstance = *p_rxWork.m_krCall.m_pxInstance;
    if (krInstance.m_pxCollision != nullptr) {
        const std::vector<SGfxPoint>& krvPoints = krInstance.m_pxCollision->m_vxPoints;
        for (size_t k = 0; k < rxState.m_vxColliders.size(); ++k) {
            const SClothShapeVolume* pkShape = ClothShape(p_rxWork.m_krTail, int32_t(k));
            if (pkShape != nullptr && pkShape->m_iOrdinal >= 0 && size_t(pkShape->m_iOrdinal) < krvPoints.size()) {
                const float* pkP = krvPoints[size_t(pkShape->m_iOrdinal)].m_afXYZ;
                rxState.m_vxColliders[k].m_vCentre = Vec3(pkP[0], pkP[1], pkP[2]);
            }
        }
    }
    const float fReset = ClothResetDistance();
    // Squares are compared to save the root: with the default distance of 2, a move of 3 since the
    // last step gives 9 against 4 and resets, while a move of exactly 2 does not.
    bool bReset = LengthSq(rxState.m_vLastPos - p_rxWork.m_vT) > fReset * fReset;
    bool bCatchUp = bBackwards;
    if (iSteps > kiClothMostSteps) {
        iSteps = kiClothMostSteps;
        // Steps beyond the limit are dropped, not owed. The clock is then put at now, as it is
        // after a backward jump, where adding steps would take it further from the present.
        bCatchUp = true;
    }
    if (bCatchUp) {
        rxState.m_iLastStep = p_iNowUs;
    }
    for (int64_t s = 0; s < iSteps; ++s) {
        if (!bCatchUp) {
            rxState.m_iLastStep += kiClothStepUs;
        }
        rxState.m_vLastPos = p_rxWork.m_vT;
        ClothStep(p_rxWork, bReset);
        // Only the first step of a run may reset; the others simulate on from it.
        bReset = false;
    }
}

// Fills the skinning matrices of the cloth's pose slot from the simulated
// pose; a vertex without triangles keeps its matrix.
void ClothDrivePose(SClothWork& p_rxWork, bool p_bSkinned, bool p_bSkinnedDecoded)
{
    const SClothCall& krCall = p_rxWork.m_krCall;
    const SClothTail& krTail = p_rxWork.m_krTail;
    std::vector<SObjPose>& rvxPoses = ObjPoses();
    const int32_t iSlot = krTail.m_iSkeletonSlot;
    if (iSlot < 0 || size_t(iSlot) >= rvxPoses.size()) {
        return;
    }
    SObjPose& rxPose = rvxPoses[size_t(iSlot)];
    const SObjPose* pkGiven = krCall.m_pkPose;
    for (int32_t i = 0; i < 3; ++i) {
        rxPose.m_afRoot[i] = pkGiven != nullptr ? pkGiven->m_afRoot[i] : 0.0f;
    }
    // The origin the simulated positions are measured from. The root is taken off only if the
    // skinned decoder added it.
    Vec3 vA = p_rxWork.m_vT;
    if (p_bSkinned && p_bSkinnedDecoded && pkGiven != nullptr) {
        vA += Vec3(pkGiven->m_afRoot[0], pkGiven->m_afRoot[1], pkGiven->m_afRoot[2]);
    }
    const float* pkObjM = krCall.m_afMatrix;
    const std::vector<Vec3>& krvPos = p_rxWork.m_rxState.m_vvPositions;
    const std::vector<Vec3>& krvFaces = p_rxWork.m_rxSim.GetFaceNormals();
    const auto iCount = int32_t(std::min<size_t>(p_rxWork.m_rxSim.GetParticles().size(), krvPos.size()));
    const int32_t iStored = std::min(krTail.m_xSimPos.IsEmpty() ? 0 : krTail.m_xSimPos.m_iCount,
                                     krTail.m_xNormals.IsEmpty() ? 0 : krTail.m_xNormals.m_iCount);
    // Vertex i drives matrix i, so the count is bounded by the particles, the stored positions and
    // normals and the pose's bone limit. The sizes below only grow, leaving matrices past the
    // count untouched.
    const int32_t iMatrices = std::min({iCount, iStored, SSkeletonPose::kiMaxBones});
    if (rxPose.m_vfBones.size() < size_t(iMatrices) * 16) {
        rxPose.m_vfBones.resize(size_t(iMatrices) * 16, 0.0f);
    }
    rxPose.m_iBones = std::max(rxPose.m_iBones, iMatrices);
    for (int32_t i = 0; i < iMatrices; ++i) {
        const SClothTriangleList xAdj = p_rxWork.m_rxSim.GetAdjacentTriangles(i);
        if (xAdj.empty()) {
            continue;
        }
        uint16_t aiTri[3];
        std::memcpy(aiTri, p_rxWork.m_krSub.m_xTriangles.Item(*xAdj.begin(), 6), 6);
        // The first corner other than i gives the edge direction: vertex 7 in triangle (7, 9, 4)
        // takes 9, and in (3, 7, 9) it takes 3. That neighbour must be in both the stored and the
        // simulated data, or the vertex is skipped.
        const int32_t iJ = aiTri[0] != i ? aiTri[0] : (aiTri[1] != i ? aiTri[1] : aiTri[2]);
        if (iJ >= iStored || iJ >= iCount) {
            continue;
        }
        const Vec3 vP = ClothPoint(krTail.m_xSimPos.At<SPVec3>(i)->Get(), pkObjM);
        const Vec3 vM = ClothDirection(krTail.m_xNormals.At<SPVec3>(i)->Get(), pkObjM);
        const Vec3 vT = Normalized(ClothPoint(krTail.m_xSimPos.At<SPVec3>(iJ)->Get(), pkObjM) - vP);
        const Vec3 vB = Normalized(Cross(vM, vT));
        Vec3 vSum;
        // Summing the face normals before normalising averages them over the triangles round the
        // vertex.
        for (const int32_t iTri : xAdj) {
            if (size_t(iTri) < krvFaces.size()) {
                vSum += krvFaces[size_t(iTri)];
            }
        }
        const Vec3 vC = Normalized(vSum);
        const Vec3 vU = Normalized(krvPos[size_t(iJ)] - krvPos[size_t(i)]);
        const Vec3 vD = Normalized(Cross(vC, vU));
        Mat4 xStored, xInverse;
        // Both frames must list cross product, normal, edge and origin in the same order, or the
        // inverse would not cancel. If the cloth lies just as stored and no root was added, the
        // frames differ only by vA, and the product is the object's matrix without its
        // translation.
        ClothFrameRows(vB, vM, vT, vP, xStored.m);
        xStored.Invert(xInverse);
        float afCurrent[16], afStep[16];
        ClothFrameRows(vD, vC, vU, krvPos[size_t(i)] - vA, afCurrent);
        ClothMatMul(pkObjM, xInverse.m, afStep);
        ClothMatMul(afStep, afCurrent, &rxPose.m_vfBones[size_t(i) * 16]);
    }
    const int32_t iComponent = krCall.m_iComponent;
    if (krCall.m_pvbEvaluated != nullptr && iComponent >= 0 && size_t(iComponent) < krCall.m_pvbEvaluated->size()) {
        (*krCall.m_pvbEvaluated)[size_t(iComponent)] = true;
    }
}

void ClothLogChunks(const SClothCall& p_krCall, int32_t p_iSubs)
{
    const char* pkName = SObjStr::Text(p_krCall.m_pkObject->m_xName);
    YLogHook::Log(CGFXObjRenderer::kpkChannel, kiLogError,
                  "Cloth Component %i in Object: %s has %i chunks (should be 1)!\n", p_krCall.m_iComponent,
                  pkName != nullptr ? pkName : "", p_iSubs);
}

}  // namespace

// The configuration is read once, at the first call, and kept; later changes to it have no effect.
// Without a ClothSim node or a ResetDist value the distance is 2.
float ClothResetDistance()
{
    static const float s_fDistance = [] {
        CPropDB::CNode* pxNode = CModuleMgr::GetModuleConfigNode("ClothSim");
        return static_cast<float>(pxNode != nullptr ? pxNode->GetValueR("ResetDist", 2.0) : 2.0);
    }();
    return s_fDistance;
}

// The three cloth record types each carry a tail; any other type gives null, which RenderClothAt
// reports as zero chunks.
const SClothTail* ObjClothTail(const uint8_t* p_pkRecord, uint32_t p_iType)
{
    switch (p_iType) {
    case ObjType::kCloth:
        return &reinterpret_cast<const SClothRec*>(p_pkRecord)->m_xTail;
    case ObjType::kClothSkinned:
        return &reinterpret_cast<const SClothSkinnedRec*>(p_pkRecord)->m_xTail;
    case ObjType::kClothBoneAttached:
        return &reinterpret_cast<const SClothBoneRec*>(p_pkRecord)->m_xTail;
    default:
        return nullptr;
    }
}

bool CGFXObjRenderer::RenderCloth(const SClothCall& p_krCall)
{
    return RenderClothAt(p_krCall, false, GetGameTimeUs());
}

bool CGFXObjRenderer::RenderClothSkinned(const SClothCall& p_krCall)
{
    return RenderClothAt(p_krCall, true, GetGameTimeUs());
}

// Runs one cloth component: sizes its state, decodes the target, advances the clock, drives a pose
// if the format asks for it and writes the mesh. False means the component could not be handled;
// true also covers a missing device or writer, since the work before drawing is done.
bool CGFXObjRenderer::RenderClothAt(const SClothCall& p_krCall, bool p_bSkinned, int64_t p_iNowUs)
{
    const uint8_t* pkRec =
        p_krCall.m_pkObject != nullptr ? p_krCall.m_pkObject->Component(p_krCall.m_iComponent) : nullptr;
    if (pkRec == nullptr) {
        return false;
    }
    SCompHead xHead;
    std::memcpy(&xHead, pkRec, sizeof xHead);
    const SClothTail* pkTail = ObjClothTail(pkRec, xHead.m_iType);
    const SGeomBlock* pkGeom = pkTail != nullptr ? pkTail->m_xGeom.As<SGeomBlock>() : nullptr;
    const int32_t iSubs = pkGeom != nullptr ? int32_t(pkGeom->m_iSubCount) : 0;
    if (iSubs != 1 || pkGeom->m_xSubs.IsEmpty()) {
        ClothLogChunks(p_krCall, iSubs);
        return false;
    }
    CGfxInstance* pxInstance = p_krCall.m_pxInstance;
    if (pxInstance == nullptr) {
        return false;
    }
    if (pxInstance->m_pxCloth == nullptr) {
        pxInstance->m_pxCloth.reset(new CGfxClothCache(p_krCall.m_pkObject->m_iCloths));
    }
    const int32_t iOrdinal = pkTail->m_iOrdinal;
    CGfxClothCache& rxCache = *pxInstance->m_pxCloth;
    const auto* pkSub = reinterpret_cast<const SClothSub*>(pkGeom->m_xSubs.Item(0, int32_t(sizeof(SClothSub))));
    if (iOrdinal < 0 || size_t(iOrdinal) >= rxCache.m_vxSims.size() || pkSub->m_iVertexCount > kiMaxClothVertices) {
        return false;
    }
    // The format word, and the matrix below, are read through SClothRec for all three types, so
    // those fields must keep the same place in each record.
    SClothWork xWork{p_krCall,
                     *pkTail,
                     *pkGeom,
                     *pkSub,
                     xHead.m_iType == ObjType::kClothSkinned ? 16 : 8,
                     reinterpret_cast<const SClothRec*>(pkRec)->m_iFormat,
                     rxCache.m_vxSims[size_t(iOrdinal)],
                     rxCache.m_vxStates[size_t(iOrdinal)],
                     Vec3(p_krCall.m_afMatrix[12], p_krCall.m_afMatrix[13], p_krCall.m_afMatrix[14])};
    uint16_t iSlot = 0xFFFF;
    if (!pkGeom->m_xMaterialSlots.IsEmpty()) {
        std::memcpy(&iSlot, pkGeom->m_xMaterialSlots.Item(0, 2), 2);
    }
    const int32_t iMaterial = pkGeom->m_xMaterialSlots.IsEmpty()
                                  ? -1
                                  : ObjectMaterialID(p_krCall.m_pkObject->m_xMaterials.As<SMaterialList>(), iSlot);
    ClothSizeState(xWork);
    float afLocal[16];
    std::memcpy(afLocal, &reinterpret_cast<const SClothRec*>(pkRec)->m_xMatrix, sizeof afLocal);
    const bool bSkinnedDecoded = ClothTargetPose(xWork, p_bSkinned, afLocal);
    // The shadow pass leaves the clock alone; a second call at the same time would take the reset
    // branch.
    if (!m_bShadowPass) {
        ClothRunClock(xWork, p_iNowUs);
    }
    // Bit 0x80 counts only inside this test: without 0x40, or before the simulation is
    // initialised, the mesh is drawn all the same.
    if ((xWork.m_iFormat & 0x40u) != 0 && xWork.m_rxSim.IsInitialised()) {
        ClothDrivePose(xWork, p_bSkinned, bSkinnedDecoded);
        if ((xWork.m_iFormat & 0x80u) != 0) {
            return true;
        }
    }
    if (m_pxDevice == nullptr) {
        return true;
    }
    const uint32_t iVertices = pkSub->m_iVertexCount;
    const uint32_t iTriangles = pkSub->m_xTriangles.IsEmpty() ? 0 : uint32_t(pkSub->m_xTriangles.m_iCount);
    // Both sides are written, so 100 vertices and 180 triangles ask for 200 vertices and 1080
    // indices, three per side of each triangle.
    CVStreamWriter* pxWriter = m_pxDevice->GetObjectStream(0, 4, 2 * iVertices, 6 * iTriangles, iMaterial,
                                                           p_krCall.m_iKeyLo, p_krCall.m_iKeyHi);
    if (pxWriter == nullptr) {
        return true;
    }
    const bool bWritten =
        WriteClothMesh(*pkSub, xWork.m_iRecordBytes, *pxWriter, xWork.m_rxState.m_vvPositions.data(), xWork.m_rxSim);
    if (bWritten && RenderSwitches().m_bForceFlush) {
        m_pxDevice->SetMaterialByID(iMaterial, p_krCall.m_iKeyLo, p_krCall.m_iKeyHi);
        pxWriter->UnlockAndFlush();
    }
    return true;
}

}  // namespace Vesk
