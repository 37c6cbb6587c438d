// The controller's ground queries: block heights blended between block
// centres, the smoothed terrain height, ground snapping and the lift that
// keeps the line of sight above the terrain.
#include "clnObjects/clnScapeQuery.h"
#include "clnWorld/clnCameraController.h"
#include "clnWorld/clnCameraHost.h"
#include "veskCore/veskGeometry.h"

#include <algorithm>
#include <cmath>

namespace cln {

using Vesk::operator-;
using Vesk::operator+;
using Vesk::operator*;
using Vesk::operator/;

namespace {

constexpr float kfCameraBlock = 32.0f;

// Truncated block coordinate and the fraction within it. Far points are
// pulled to two blocks outside the map first: edge blocks stand in there.
void CameraBlockCoord(float p_fPos, int32_t p_iBlocks, int32_t& po_riBlock, float& po_rfFrac)
{
    // The limits also keep the cast below in the range of int32_t. Position 100 is 3.125 blocks:
    // block 3, fraction 0.125.
    const float fBlock = std::clamp(p_fPos / kfCameraBlock, -2.0f, static_cast<float>(p_iBlocks) + 2.0f);
    // The cast truncates towards zero, so at negative positions the fraction is negative and the
    // weight can drop below 0. Both blocks of the pair then fall on the edge block in BlockHeight,
    // and the weights still add up to 1.
    po_riBlock = static_cast<int32_t>(fBlock);
    po_rfFrac = fBlock - static_cast<float>(po_riBlock);
}

// The pair of blocks (offsets from the block) and the weight of the second.
void CameraBlendPair(float p_fFrac, int32_t& po_riFirst, float& po_rfWeight)
{
    // Heights belong to block centres, so the first half of a block blends with its predecessor.
    // In block 3, fraction 0.125 gives offset -1 and weight 0.625: 37.5 percent of block 2 and
    // 62.5 percent of block 3. Fraction 0.75 gives offset 0 and weight 0.25.
    po_riFirst = p_fFrac < 0.5f ? -1 : 0;
    po_rfWeight = p_fFrac < 0.5f ? p_fFrac + 0.5f : p_fFrac - 0.5f;
}

}  // namespace

int32_t CCameraControllerBase::MapWidth() const
{
    return m_xWorld.m_pkScape != nullptr ? m_xWorld.m_pkScape->GetMapWidth() : 0;
}

int32_t CCameraControllerBase::MapHeight() const
{
    return m_xWorld.m_pkScape != nullptr ? m_xWorld.m_pkScape->GetMapHeight() : 0;
}

float CCameraControllerBase::BlockHeight(int32_t p_iBlockX, int32_t p_iBlockY, bool p_bMax) const
{
    const CScapeQuery* pkScape = m_xWorld.m_pkScape;
    if (pkScape == nullptr || !pkScape->HasMap()) {
        return 0.0f;
    }
    const int32_t iBlocksX = pkScape->GetWidthInBlocks();
    const int32_t iBlocksY = pkScape->GetHeightInBlocks();
    // An empty map would give std::clamp an upper limit of -1, below its lower one.
    if (iBlocksX <= 0 || iBlocksY <= 0) {
        return 0.0f;
    }
    float fMin = 0.0f;
    float fMax = 0.0f;
    pkScape->GetBlockBounds(std::clamp(p_iBlockX, 0, iBlocksX - 1), std::clamp(p_iBlockY, 0, iBlocksY - 1), fMin, fMax);
    return p_bMax ? fMax : fMin;
}

float CCameraControllerBase::BlockBlend(float p_fX, float p_fY, bool p_bMax) const
{
    // NaN passes through std::clamp unchanged and cannot be cast to a block number.
    if (!std::isfinite(p_fX) || !std::isfinite(p_fY) || m_xWorld.m_pkScape == nullptr) {
        return 0.0f;
    }
    int32_t iBlockX = 0;
    int32_t iBlockY = 0;
    float fFracX = 0.0f;
    float fFracY = 0.0f;
    CameraBlockCoord(p_fX, m_xWorld.m_pkScape->GetWidthInBlocks(), iBlockX, fFracX);
    CameraBlockCoord(p_fY, m_xWorld.m_pkScape->GetHeightInBlocks(), iBlockY, fFracY);
    int32_t iFirstX = 0;
    int32_t iFirstY = 0;
    float fWeightX = 0.0f;
    float fWeightY = 0.0f;
    CameraBlendPair(fFracX, iFirstX, fWeightX);
    CameraBlendPair(fFracY, iFirstY, fWeightY);
    const int32_t iX0 = iBlockX + iFirstX;
    const int32_t iY0 = iBlockY + iFirstY;
    const float fNear =
        BlockHeight(iX0, iY0, p_bMax) * (1.0f - fWeightX) + BlockHeight(iX0 + 1, iY0, p_bMax) * fWeightX;
    const float fFar =
        BlockHeight(iX0, iY0 + 1, p_bMax) * (1.0f - fWeightX) + BlockHeight(iX0 + 1, iY0 + 1, p_bMax) * fWeightX;
    return fNear * (1.0f - fWeightY) + fFar * fWeightY;
}

float CCameraControllerBase::GetInterpolatedBoundingHeight(float p_fX, float p_fY) const
{
    const float fTerrain = BlockBlend(p_fX, p_fY, true);
    // The object height is optional and can raise the terrain value, not lower it.
    return m_xWorld.m_xObjectHeight ? std::max(fTerrain, m_xWorld.m_xObjectHeight(p_fX, p_fY)) : fTerrain;
}

float CCameraControllerBase::GetInterpolatedBoundingBase(float p_fX, float p_fY) const
{
    return BlockBlend(p_fX, p_fY, false);
}

float CCameraControllerBase::GetSmoothHeight(float p_fX, float p_fY) const
{
    const CScapeQuery* pkScape = m_xWorld.m_pkScape;
    if (pkScape == nullptr) {
        return 0.0f;
    }
    const float fH0 = pkScape->GetHeight(p_fX, p_fY);
    float fResult = fH0;
    float fRadius = 1.0f;
    float fWeight = 0.9f;
    do {
        // The angle step 2 / radius keeps the samples about 2 units apart along the ring: 4
        // samples at radius 1, 5 at radius 1.5.
        for (float fA = 0.0f; fA < 6.29f; fA += 2.0f / fRadius) {
            const float fHeight = pkScape->GetHeight(p_fX + fRadius * std::sin(fA), p_fY + fRadius * std::cos(fA));
            // The further out the ring, the less its difference to the centre counts: 0.9 at
            // radius 1, 0.675 at 1.5. The radius grows over seven rings to about 11.4; the next,
            // 17.1, is past the limit.
            const float fS = fH0 + (fHeight - fH0) * fWeight;
            if (fResult < fS) {
                fResult = fResult + 0.5f * fS;
            }
        }
        fRadius *= 1.5f;
        fWeight *= 0.75f;
    } while (fRadius < 16.0f);
    return fResult;
}

void CCameraControllerBase::CalcFreeCameraPoints(const Vec3& p_krvCurEye, const Vec3& p_krvCurLookAt, Vec3& po_rvNewEye,
                                                 Vec3& po_rvNewLookAt) const
{
    po_rvNewEye = p_krvCurEye;
    po_rvNewLookAt = p_krvCurLookAt;
    const float fSea = m_xWorld.m_pkScape != nullptr ? m_xWorld.m_pkScape->GetSeaLevel() : 0.0f;
    const float fFloor = std::max(GetInterpolatedBoundingHeight(p_krvCurEye.x, p_krvCurEye.y) + 1.0f, fSea);
    if (fFloor > po_rvNewEye.z) {
        // Eye and look-at rise by the same amount here and at the end, which keeps the view
        // direction and distance.
        const float fRaise = fFloor - po_rvNewEye.z;
        po_rvNewEye.z += fRaise;
        po_rvNewLookAt.z += fRaise;
    }
    const Vec3 vD = po_rvNewEye - po_rvNewLookAt;
    const float fLength = Vesk::Length(vD);
    // u is undefined for a zero or non-finite length.
    if (!(fLength > 0.0f) || !std::isfinite(fLength)) {
        return;
    }
    const Vec3 vU = vD / fLength;
    // A far eye cannot stall the frame: no more steps than the map's diagonal.
    const float fWidth = static_cast<float>(MapWidth());
    const float fHeight = static_cast<float>(MapHeight());
    const float fSteps = std::min(fLength, std::sqrt(fWidth * fWidth + fHeight * fHeight) + 1.0f);
    float fLift = 0.0f;
    for (int32_t i = 0; static_cast<float>(i) <= fSteps; ++i) {
        const float fS = static_cast<float>(i);
        const Vec3 vP = po_rvNewLookAt + fS * vU;
        const float fGround = GetInterpolatedBoundingHeight(vP.x, vP.y);
        // The weight grows from 0 at the look-at to 1 after a fifth of the way, so ground close to
        // the look-at counts less. With length 50, ground 4 above the line at step 5 asks for a
        // lift of 5 * 5 / 50 * 4 = 2. The largest demand wins, and a clear line leaves the lift at
        // 0.
        fLift = std::max(fLift, std::min(5.0f * fS / fLength, 1.0f) * (fGround - vP.z));
    }
    po_rvNewEye.z += fLift;
    po_rvNewLookAt.z += fLift;
}

bool CCameraControllerBase::SnapOnGround(Vec3& p_rvEye, Vec3& p_rvLookAt)
{
    const Vec3 vOffset = p_rvEye - p_rvLookAt;
    const int32_t iBlocksX = m_xWorld.m_pkScape != nullptr ? m_xWorld.m_pkScape->GetWidthInBlocks() : 0;
    const int32_t iBlocksY = m_xWorld.m_pkScape != nullptr ? m_xWorld.m_pkScape->GetHeightInBlocks() : 0;
    Vec3 vLookAt = p_rvLookAt;
    // Not std::clamp: without a landscape the upper limit is 0, below the lower one.
    vLookAt.x = vLookAt.x < kfCameraBlock ? kfCameraBlock : std::min(vLookAt.x, kfCameraBlock * iBlocksX);
    vLookAt.y = vLookAt.y < kfCameraBlock ? kfCameraBlock : std::min(vLookAt.y, kfCameraBlock * iBlocksY);
    // The old height of the look-at is dropped; the new one is 2.4 above the blended block
    // minimum, which counts as at least 16. A base of 10 gives 18.4.
    vLookAt.z = std::clamp(GetInterpolatedBoundingBase(vLookAt.x, vLookAt.y), 16.0f, 99999.9f) + 2.4f;
    const Vec3 vEye = vLookAt + vOffset;
    p_rvLookAt = vLookAt;
    p_rvEye = vEye;
    Vec3 vOverEye;
    Vec3 vOverLookAt;
    // The controller's own override goes before the shared one. When it answers, its view is set,
    // the lift and m_vSnapOffset are skipped and the result is false.
    ICameraOverride* pxOverride = m_pxOverride != nullptr ? m_pxOverride : ms_pxAppOverride;
    if (pxOverride != nullptr && pxOverride->GetOverrideCamera(vOverEye, vOverLookAt)) {
        SetEyeAndLookat(vOverEye, vOverLookAt, true);
        return false;
    }
    Vec3 vNewEye;
    Vec3 vNewLookAt;
    CalcFreeCameraPoints(vEye, vLookAt, vNewEye, vNewLookAt);
    p_rvEye = vNewEye + m_vSnapOffset;
    p_rvLookAt = vNewLookAt + m_vSnapOffset;
    return true;
}

bool CCameraControllerBase::SnapOnGround()
{
    if (m_pxCamera == nullptr) {
        return true;
    }
    const bool bResult = SnapOnGround(m_pxCamera->m_vEye, m_pxCamera->m_vLookAt);
    if (CCameraControllerModule* pxModule = Receiver()) {
        // The module takes over the snapped view; otherwise the next UpdateCamera would copy its
        // old one back into the camera.
        pxModule->UpdateFromCamera(m_pxCamera);
    }
    return bResult;
}

}  // namespace cln
