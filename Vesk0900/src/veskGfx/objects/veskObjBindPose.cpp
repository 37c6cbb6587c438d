/*
 * Fills a skeleton's array of inverse bind matrices by walking its bone tree from the root. Each
 * bone's local matrix is multiplied by its parent's accumulated matrix, and the inverse of the
 * product is stored. Slots follow visiting order, with flagged tail bones gathered in the last
 * part of the array.
 */
#include "veskGfx/veskObjLoader.h"

#include "yem/yMat.h"

namespace Vesk {

namespace {

// Row-vector convention: a point times A, then times B.
Mat4 MulRows(const Mat4& p_krA, const Mat4& p_krB)
{
    Mat4 xOut;
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            float fSum = 0.0f;
            for (int32_t k = 0; k < 4; ++k) {
                fSum += p_krA.At(r, k) * p_krB.At(k, c);
            }
            xOut.At(r, c) = fSum;
        }
    }
    return xOut;
}

// Rotation fills the upper three rows and translation the fourth, as row vectors need. A
// quaternion with z = w = 0.7071 sends the x axis to minus y.
Mat4 BoneLocal(const SBone& p_krBone)
{
    const float x = p_krBone.m_xRotation.x, y = p_krBone.m_xRotation.y;
    const float z = p_krBone.m_xRotation.z, w = p_krBone.m_xRotation.w;
    // clang-format off
    const float afRows[16] = {
        x * x + w * w - y * y - z * z, 2 * (x * y - z * w), 2 * (x * z + y * w), 0.0f,
        2 * (x * y + z * w), y * y + w * w - x * x - z * z, 2 * (y * z - x * w), 0.0f,
        2 * (x * z - y * w), 2 * (y * z + x * w), w * w + z * z - x * x - y * y, 0.0f,
        p_krBone.m_vTranslation.x, p_krBone.m_vTranslation.y, p_krBone.m_vTranslation.z, 1.0f};
    // clang-format on
    Mat4 xOut;
    for (int32_t i = 0; i < 16; ++i) {
        xOut.m[i] = afRows[i];
    }
    // Negates x, y and z of every row, the translation included: (1, 2, 3) becomes (-1, -2, -3).
    if (p_krBone.m_fMirror < 0.0f) {
        for (int32_t r = 0; r < 4; ++r) {
            for (int32_t c = 0; c < 3; ++c) {
                xOut.At(r, c) = -xOut.At(r, c);
            }
        }
    }
    return xOut;
}

// Shared by the whole recursion; the two counters hold the next free slot for ordinary and for
// tail bones.
struct SPoseWalk
{
    SPMat4* m_pxOut;
    uint32_t m_iBones;
    uint32_t m_iNext;
    uint32_t m_iNextTail;
};

// The reader bounded the tree's depth and bone count.
bool WalkBone(const SBone& p_krBone, const Mat4& p_krParent, SPoseWalk& p_rxWalk)
{
    const bool bTail = (p_krBone.m_iFlags & 4u) != 0;
    uint32_t& riCounter = bTail ? p_rxWalk.m_iNextTail : p_rxWalk.m_iNext;
    // Stops the entire walk before a write past the array; slots already filled stay filled.
    if (riCounter >= p_rxWalk.m_iBones) {
        return false;
    }
    const Mat4 xWorld = MulRows(BoneLocal(p_krBone), p_krParent);
    Mat4 xInverse;
    xWorld.Invert(xInverse);
    for (int32_t i = 0; i < 16; ++i) {
        p_rxWalk.m_pxOut[riCounter].m[i] = xInverse.m[i];
    }
    ++riCounter;
    for (int32_t i = 0; i < p_krBone.m_xChildren.m_iCount && !p_krBone.m_xChildren.m_xFirst.IsNone(); ++i) {
        // Children receive the accumulated matrix, not its inverse, so the parent must be computed
        // first.
        if (!WalkBone(*p_krBone.m_xChildren.At<SBone>(i), xWorld, p_rxWalk)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool BuildBindPose(CObjArena& p_rxArena, SSkeletonRec& p_rxSkeleton)
{
    const uint32_t iBones = p_rxSkeleton.m_iBoneCount;
    // Also keeps the unsigned subtraction below from wrapping.
    if (iBones == 0 || p_rxSkeleton.m_iTailCount > iBones) {
        return false;
    }
    if (!p_rxArena.ResizeArray<SPMat4>(p_rxSkeleton.m_xInvBind, static_cast<int32_t>(iBones),
                                       [](CObjArena&, SPMat4&) {})) {
        return false;
    }
    // With 10 bones and 3 tail bones, ordinary ones start at slot 0 and tail ones at 7. The array
    // is resized beforehand because the walk writes through this pointer.
    SPoseWalk xWalk{p_rxSkeleton.m_xInvBind.At<SPMat4>(0), iBones, 0, iBones - p_rxSkeleton.m_iTailCount};
    Mat4 xIdentity;
    xIdentity.SetIdentity();
    return WalkBone(p_rxSkeleton.m_xRoot, xIdentity, xWalk);
}

}  // namespace Vesk
