/*
 * Works on path geometry: it solves a ballistic launch velocity, puts keys on the ground and cuts
 * the corners of untimed paths. The last two edit the position keys in place and then invalidate
 * the caches. RoundCorners walks the keys to find corners, while RoundCornerAt does the cutting
 * and may change the number of keys.
 */
#include "zemVisPathMath.h"

#include "zem/zemVisPath.h"

#include <algorithm>
#include <cmath>

namespace ZEM {

namespace {

// A corner side no longer than this (at half its length) below the cut
// counts as short.
constexpr float kfVisCornerShortSide = 0.2f;

}  // namespace

bool CVisualisationPath::SolveBallistic(const Vec3& p_krvOffset, float p_fSpeed, float p_fGravity, Vec3& po_rvVelocity,
                                        float& po_rfTime)
{
    const float fLength = VpLength(p_krvOffset);
    // Written as negated tests so that NaN is refused too.
    if (!(p_fSpeed > 0.0f) || !(p_fGravity > 0.0f) || !(fLength > 0.0f)) {
        return false;
    }
    // Sine of twice the launch angle; above 1 the target is out of reach. Halving the arcsine
    // picks the flatter arc: speed 10, gravity 10 and a level offset of 5 give 0.5, so 15 degrees
    // and a flight time of about 0.52.
    const float fS = p_fGravity * fLength / (p_fSpeed * p_fSpeed);
    if (!(fS <= 1.0f)) {
        return false;
    }
    const float fTheta = std::asin(fS) / 2.0f;
    const Vec3 vN = VpScale(p_krvOffset, 1.0f / fLength);
    const Vec3 vU(-vN.x * vN.z, -vN.y * vN.z, vN.x * vN.x + vN.y * vN.y);
    po_rvVelocity = VpAdd(VpScale(vN, p_fSpeed * std::cos(fTheta)), VpScale(vU, p_fSpeed * std::sin(fTheta)));
    po_rfTime = 2.0f * p_fSpeed * std::sin(fTheta) / p_fGravity;
    return true;
}

void CVisualisationPath::SnapToGround(const IVisPathHeights& p_krHeights, int32_t p_iX0, int32_t p_iY0, int32_t p_iX1,
                                      int32_t p_iY1)
{
    if ((m_dwFlags & VPF_ON_GROUND) == 0) {
        return;
    }
    for (PosKey& rxKey : m_vxPosKeys) {
        Vec3& rvPos = rxKey.m_vPos;
        // The upper bounds take in the whole last cell: 2 to 4 covers 2.0 up to 5.0.
        if (rvPos.x < static_cast<float>(p_iX0) || rvPos.x > static_cast<float>(p_iX1) + 1.0f ||
            rvPos.y < static_cast<float>(p_iY0) || rvPos.y > static_cast<float>(p_iY1) + 1.0f) {
            continue;
        }
        rvPos.z = p_krHeights.GetGroundHeight(rvPos.x, rvPos.y);
        if ((m_dwFlags & VPF_ABOVE_SEA) != 0) {
            rvPos.z = std::max(rvPos.z, p_krHeights.GetSeaLevel());
        }
    }
    InvalidateCaches();
}

void CVisualisationPath::RoundCornerAt(int32_t p_iIndex, const Vec3& p_krvIn, const Vec3& p_krvOut, float p_fTurn)
{
    const float fA = VpLength(p_krvIn);
    const float fB = VpLength(p_krvOut);
    // A 90 degree turn cuts 2 units off each side, 45 degrees 1 unit. The cap at half a side keeps
    // the cuts of neighbouring corners from crossing.
    const float fCut = p_fTurn * 4.0f / kfMathPi;
    const float fCutIn = std::min(fCut, fA / 2.0f);
    const float fCutOut = std::min(fCut, fB / 2.0f);
    const bool bShortIn = fA / 2.0f < fCut && fA / 2.0f < kfVisCornerShortSide;
    const bool bShortOut = fB / 2.0f < fCut && fB / 2.0f < kfVisCornerShortSide;
    const int32_t iCorner = p_iIndex - 1;
    const double fT0 = m_vxPosKeys[iCorner - 1].GetTime();
    const double fTc = m_vxPosKeys[iCorner].GetTime();
    const double fT1 = m_vxPosKeys[p_iIndex].GetTime();
    const Vec3 vCorner = m_vxPosKeys[iCorner].m_vPos;
    const PosKey xBefore{TimeToTicks(fTc - (fTc - fT0) * fCutIn / fA), VpSub(vCorner, VpScale(p_krvIn, fCutIn / fA))};
    const PosKey xAfter{TimeToTicks(fTc + (fT1 - fTc) * fCutOut / fB), VpAdd(vCorner, VpScale(p_krvOut, fCutOut / fB))};
    // Two short sides drop the corner, one short side moves it onto the other side, and otherwise
    // it becomes two keys, xBefore ahead of xAfter.
    if (bShortIn && bShortOut) {
        m_vxPosKeys.DeleteEntry(iCorner);
    } else if (bShortOut) {
        m_vxPosKeys[iCorner] = xBefore;
    } else {
        m_vxPosKeys[iCorner] = xAfter;
        if (!bShortIn) {
            m_vxPosKeys[m_vxPosKeys.InsertEntry(iCorner)] = xBefore;
        }
    }
}

void CVisualisationPath::RoundCorners()
{
    if (IsTimed() || m_vxPosKeys.NumEntries() <= 2) {
        return;
    }
    Vec3 vPrevPos = m_vxPosKeys[0].m_vPos;
    Vec3 vPrevStep;
    float fPrevHeading = 0.0f;
    int32_t iLastChanged = 0;
    // Every change moves the next possible one at least two keys on while
    // adding at most one key, so the walk ends.
    for (int32_t i = 1; i < m_vxPosKeys.NumEntries();) {
        const Vec3 vKey = m_vxPosKeys[i].m_vPos;
        const Vec3 vStep = VpSub(vKey, vPrevPos);
        float fHeading = std::atan2(vStep.x, vStep.y);
        if (i > 1) {
            // Unwraps the heading across the half-turn seam: after 3.0 a raw -3.0 becomes about
            // 3.28, a turn of 0.28 and not 6.0.
            fHeading = fPrevHeading + std::remainder(fHeading - fPrevHeading, 2.0f * kfMathPi);
        }
        const float fTurn = std::fabs(fHeading - fPrevHeading);
        // Zero-length steps are refused because RoundCornerAt divides by both lengths.
        const bool bCorner = i > 1 && i > iLastChanged && fTurn > kfMathPi / 32.0f && fTurn <= kfMathPi / 2.0f &&
                             VpDot(vPrevStep, vPrevStep) > 0.0f && VpDot(vStep, vStep) > 0.0f;
        if (bCorner) {
            RoundCornerAt(i, vPrevStep, vStep, fTurn);
            iLastChanged = i + 1;
        }
        vPrevPos = vKey;
        vPrevStep = vStep;
        fPrevHeading = fHeading;
        // After a change the same index is read again, as the keys may have shifted; iLastChanged
        // keeps these stale steps from counting as a corner.
        i += bCorner ? 0 : 1;
    }
    InvalidateCaches();
}

}  // namespace ZEM
