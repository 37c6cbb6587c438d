/*
 * Works out the axis-aligned box of a component and the camera pose of a key track, both straight
 * from stored records. GetComponentBounds picks the record layout by the type in its head, then
 * passes the matrix and the stored minimum and maximum to helpers that transform all eight corners
 * and box the results. EvalCameraAnim stands apart: it turns a time into a pair of neighbouring
 * keys, blends them and derives eye, target and up vector.
 */
#include "veskGfx/veskObjBounds.h"

#include "veskGfx/veskObjRecords.h"

#include <cmath>

namespace Vesk {

namespace {

Vec3 BoundsTransform(const Vec3& p_krv, const Mat4& p_krxM)
{
    return Vec3(p_krv.x * p_krxM.m[0] + p_krv.y * p_krxM.m[4] + p_krv.z * p_krxM.m[8] + p_krxM.m[12],
                p_krv.x * p_krxM.m[1] + p_krv.y * p_krxM.m[5] + p_krv.z * p_krxM.m[9] + p_krxM.m[13],
                p_krv.x * p_krxM.m[2] + p_krv.y * p_krxM.m[6] + p_krv.z * p_krxM.m[10] + p_krxM.m[14]);
}

// The eight corners of [min, max], each through the matrix.
void BoundsOfCorners(const Vec3& p_krvMin, const Vec3& p_krvMax, const Mat4& p_krxM, CAABox& po_rxBox)
{
    // The three low bits of i choose maximum or minimum for x, y and z: i = 5 (binary 101) takes
    // maximum x, minimum y and maximum z. All eight are needed because a rotation can make any
    // corner the outermost one.
    for (int32_t i = 0; i < 8; ++i) {
        const Vec3 vCorner((i & 1) != 0 ? p_krvMax.x : p_krvMin.x, (i & 2) != 0 ? p_krvMax.y : p_krvMin.y,
                           (i & 4) != 0 ? p_krvMax.z : p_krvMin.z);
        const Vec3 vOut = BoundsTransform(vCorner, p_krxM);
        if (i == 0) {
            po_rxBox.SetPoint(vOut);
        } else {
            po_rxBox.AddPoint(vOut);
        }
    }
}

bool BoundsOfGeom(const SPMat4& p_krxMatrix, const SRelRef& p_krGeom, CAABox& po_rxBox)
{
    // Without geometry the answer is false and the caller's box is left as it was.
    const auto* pxGeom = p_krGeom.As<const SGeomBlock>();
    if (pxGeom == nullptr) {
        return false;
    }
    BoundsOfCorners(pxGeom->m_vMin.Get(), pxGeom->m_vMax.Get(), p_krxMatrix.Get(), po_rxBox);
    return true;
}

bool BoundsOfBill(const SPMat4& p_krxMatrix, const SBillShading& p_krShading, const SBillBlock& p_krBlock,
                  CAABox& po_rxBox)
{
    // The box grows by a quarter of the quad size on each side, so a size of 2 adds 0.5. This is
    // done before the transform, so the matrix scales the margin too.
    const float fWiden = p_krShading.m_fQuadSize * 0.25f;
    const Vec3 vWiden(fWiden, fWiden, fWiden);
    BoundsOfCorners(p_krBlock.m_vMin.Get() - vWiden, p_krBlock.m_vMax.Get() + vWiden, p_krxMatrix.Get(), po_rxBox);
    return true;
}

// The unit form of a quaternion's rotation matrix, rows 1 and 2.
void CameraRows(const Quat& p_krq, Vec3& po_rvRow1, Vec3& po_rvRow2)
{
    const float x = p_krq.x;
    const float y = p_krq.y;
    const float z = p_krq.z;
    const float w = p_krq.w;
    // Holds for a unit quaternion only. The identity (0, 0, 0, 1) gives row 1 = (0, 1, 0) and row
    // 2 = (0, 0, 1).
    po_rvRow1 = Vec3(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x));
    po_rvRow2 = Vec3(2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y));
}

}  // namespace

bool GetComponentBounds(const uint8_t* p_pkComponent, CAABox& po_rxBox)
{
    if (p_pkComponent == nullptr) {
        return false;
    }
    switch (reinterpret_cast<const SCompHead*>(p_pkComponent)->m_iType) {
    case ObjType::kMesh:
    case ObjType::kCloth: {
        // Mesh and cloth share the matrix and the geometry reference at 80.
        const auto& krxRec = *reinterpret_cast<const SMeshRec*>(p_pkComponent);
        return BoundsOfGeom(krxRec.m_xMatrix, krxRec.m_xGeom, po_rxBox);
    }
    case ObjType::kMeshSkinned:
    // Skinned cloth is read through the skinned mesh layout, so both records must keep the matrix
    // and the geometry reference at the same offsets.
    case ObjType::kClothSkinned: {
        const auto& krxRec = *reinterpret_cast<const SMeshSkinnedRec*>(p_pkComponent);
        return BoundsOfGeom(krxRec.m_xMatrix, krxRec.m_xGeom, po_rxBox);
    }
    case ObjType::kMeshBoneAttached: {
        const auto& krxRec = *reinterpret_cast<const SMeshBoneRec*>(p_pkComponent);
        return BoundsOfGeom(krxRec.m_xMatrix, krxRec.m_xGeom, po_rxBox);
    }
    case ObjType::kBillCloud: {
        const auto& krxRec = *reinterpret_cast<const SBillCloudRec*>(p_pkComponent);
        return BoundsOfBill(krxRec.m_xMatrix, krxRec.m_xShading, krxRec.m_xBlock, po_rxBox);
    }
    case ObjType::kBillCloudSkinned: {
        const auto& krxRec = *reinterpret_cast<const SBillCloudSkinnedRec*>(p_pkComponent);
        return BoundsOfBill(krxRec.m_xMatrix, krxRec.m_xShading, krxRec.m_xBlock, po_rxBox);
    }
    case ObjType::kParticleSource:
    case ObjType::kParticleSourceSkinned:
        // The emitter position as stored: not moved by any matrix.
        po_rxBox.SetPoint(reinterpret_cast<const SParticleRec*>(p_pkComponent)->m_xEmitter.m_vPos.Get());
        return true;
    default:
        return false;
    }
}

// Returns whether the time lies past the track's end, not whether a pose was written. False
// therefore also means a normal time within the track; for an empty track it comes with
// po_rxCamera untouched. The record's type is not tested, so the caller must pass a key track.
bool EvalCameraAnim(const uint8_t* p_pkComponent, SCameraPose& po_rxCamera, const Vec3& p_krvOffset, float p_fTime,
                    bool p_bLoop)
{
    const auto& krxTrack = *reinterpret_cast<const SKeyTrackRec*>(p_pkComponent);
    const int32_t iKeys = krxTrack.m_xKeys.m_iCount;
    if (krxTrack.m_xKeys.IsEmpty()) {
        return false;
    }
    const float fLength = static_cast<float>(iKeys) * g_fAnimKeySpacing;
    // Taken from the time as given, before wrapping, so a looping track also reports that its
    // first round is over.
    bool bBeyond = p_fTime > fLength;
    float fT = p_fTime;
    if (p_bLoop) {
        // fmod keeps the sign of the time: with a length of 4, a time of -1 stays -1 and becomes 3
        // by adding the length.
        fT = std::fmod(p_fTime, fLength);
        if (fT < 0.0f) {
            fT += fLength;
        }
    } else if (fT < 0.0f) {
        fT = 0.0f;
        bBeyond = false;
    } else if (fT > fLength) {
        fT = fLength;
    }
    // The length counts one spacing per key, but the keys have only iKeys - 1 gaps, so the time is
    // stretched over those. With 5 keys, half the length gives 2.0, exactly the third key, and the
    // full length gives 4.0, the last.
    const float fF = fT * static_cast<float>(iKeys - 1) / fLength;
    int32_t iK = static_cast<int32_t>(fF);
    if (iK > iKeys - 1) {
        iK = iKeys - 1;
    }
    const float fU = fF - static_cast<float>(iK);
    // The last key is paired with itself, so no key past the end is read; this also covers a track
    // of one key.
    const int32_t iK2 = iK + 1 < iKeys ? iK + 1 : iKeys - 1;
    const SCameraKey& krxA = *krxTrack.m_xKeys.At<SCameraKey>(iK);
    const SCameraKey& krxB = *krxTrack.m_xKeys.At<SCameraKey>(iK2);

    const Vec3 vPos = krxA.m_vPos.Get() * (1.0f - fU) + krxB.m_vPos.Get() * fU + p_krvOffset;
    Quat xRot = krxA.m_xRot.Get();
    xRot.Slerp(krxB.m_xRot.Get(), fU);
    const float fFov = (1.0f - fU) * krxA.m_fFov + fU * krxB.m_fFov;
    Vec3 vRow1;
    Vec3 vRow2;
    CameraRows(xRot, vRow1, vRow2);
    po_rxCamera.m_vEye = vPos;
    // The camera looks along minus row 2, with the target one unit from the eye. The offset is
    // already in vPos and so moves both alike.
    po_rxCamera.m_vTarget = vPos - vRow2;
    // A negative field of view turns the up vector over, and its size is the angle used. The sign
    // is read after blending: 40 and -60 at halfway give -10, so up is flipped and the angle is
    // 10.
    po_rxCamera.m_vUp = fFov < 0.0f ? vRow1 * -1.0f : vRow1;
    po_rxCamera.m_fFov = std::fabs(fFov);
    return bBeyond;
}

}  // namespace Vesk
