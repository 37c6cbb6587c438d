/*
 * Turns an eye point and four corner directions into a rectangle of map cells. ComputeCullRect
 * first sets an empty result with inverted bounds, then checks the input and derives the view
 * distance. Only then can the corner rays be sampled, because that distance limits them. Each
 * sampled point widens the bounds in the result, which are finally converted to cells and clipped.
 */
#include "veskCore/veskCullingRect.h"

#include <cmath>

namespace Vesk {

namespace {

constexpr double kdCullPi = 3.14159265358979323846;
// Table entries per radian, as the base library's sine table.
constexpr double kdCullIndexScale = 40.74366543152252;
constexpr float kfCullLowest = -200.0f;
constexpr float kfCullHighest = 200.0f;
constexpr float kfCullGroundFloor = -32.0f;

bool CullFinite(const Vec3& p_krv)
{
    return std::isfinite(p_krv.x) && std::isfinite(p_krv.y) && std::isfinite(p_krv.z);
}

// Cells toward zero; only finite values that fit reach the integer cast.
int32_t CullCell(float p_fWorld, int32_t p_iWiden)
{
    // The widening is added before truncation: 100 units is 3.125 cells, which gives 2 with -1 and
    // 4 with +1.
    const double dCell = std::trunc(static_cast<double>(p_fWorld / kfCullCellSize + static_cast<float>(p_iWiden)));
    // Written as a negated test so that NaN also ends here and never reaches the cast.
    if (!(dCell > -1.0e6)) {
        return -1000000;
    }
    if (dCell > 1.0e6) {
        return 1000000;
    }
    return static_cast<int32_t>(dCell);
}

void CullInclude(CCullResult& p_rxOut, const Vec3& p_krv)
{
    p_rxOut.m_fMinX = std::fmin(p_rxOut.m_fMinX, p_krv.x);
    p_rxOut.m_fMinY = std::fmin(p_rxOut.m_fMinY, p_krv.y);
    p_rxOut.m_fMaxX = std::fmax(p_rxOut.m_fMaxX, p_krv.x);
    p_rxOut.m_fMaxY = std::fmax(p_rxOut.m_fMaxY, p_krv.y);
}

Vec3 CullAlong(const Vec3& p_krvEye, const Vec3& p_krvDir, float p_fT)
{
    return Vec3(p_krvEye.x + p_fT * p_krvDir.x, p_krvEye.y + p_fT * p_krvDir.y, p_krvEye.z + p_fT * p_krvDir.z);
}

void CullSampleCorner(const CCullInput& p_krIn, int32_t p_iCorner, float p_fThreshold, CCullResult& p_rxOut)
{
    const Vec3& krvDir = p_krIn.m_avCorners[p_iCorner];
    const float fDist = p_rxOut.m_fViewDistance;
    // For a nearly level ray one height step would span more than half the view distance, so the
    // heights give hardly a sample. Its far end is used instead, which also avoids dividing by a z
    // near zero.
    if (krvDir.z > -p_fThreshold && krvDir.z < p_fThreshold) {
        const Vec3 vFar = CullAlong(p_krIn.m_vEye, krvDir, fDist);
        p_rxOut.m_avCornerPoints[p_iCorner] = vFar;
        CullInclude(p_rxOut, vFar);
        return;
    }
    for (float fHeight = kfCullLowest; fHeight <= kfCullHighest; fHeight += p_krIn.m_fHeightStep) {
        // Ray parameter at which this height is reached: eye z 100, direction z -0.5 and height 0
        // give 200.
        const float fT = (fHeight - p_krIn.m_vEye.z) / krvDir.z;
        if (fT < -0.1f || fT >= fDist) {
            continue;
        }
        const Vec3 vPoint = CullAlong(p_krIn.m_vEye, krvDir, fT);
        // Overwritten by each accepted height, so the highest one remains. Points below the ground
        // floor are recorded here too but do not widen the bounds.
        p_rxOut.m_avCornerPoints[p_iCorner] = vPoint;
        if (vPoint.z >= kfCullGroundFloor) {
            CullInclude(p_rxOut, vPoint);
        }
    }
}

bool CullInputUsable(const CCullInput& p_krIn)
{
    if (!CullFinite(p_krIn.m_vEye) || !std::isfinite(p_krIn.m_fViewDepth) || !std::isfinite(p_krIn.m_fFov)) {
        return false;
    }
    // A step that is not positive would never end the height loop.
    if (!(p_krIn.m_fHeightStep > 0.0f) || !std::isfinite(p_krIn.m_fHeightStep)) {
        return false;
    }
    for (const Vec3& krvDir : p_krIn.m_avCorners) {
        if (!CullFinite(krvDir)) {
            return false;
        }
    }
    return true;
}

}  // namespace

float CullTableCos(float p_fRadians)
{
    if (!std::isfinite(p_fRadians)) {
        return 0.0f;
    }
    const long long iIndex = std::llrint(p_fRadians * kdCullIndexScale);
    // Adding 64, a quarter of 256 entries, turns the sine into a cosine. The unsigned mask wraps
    // negative indices: -100 becomes -36, then 220.
    const int32_t iCos = static_cast<int32_t>((static_cast<unsigned long long>(iIndex) + 64) & 255);
    return static_cast<float>(std::sin(iCos * 2.0 * kdCullPi / 256.0));
}

void ComputeCullRect(const CCullInput& p_krIn, CCullResult& po_rxOut)
{
    po_rxOut.m_xRect = YRct();
    // The minima start at the far map edge and the maxima at 0, so the first point can move both.
    po_rxOut.m_fMinX = static_cast<float>(p_krIn.m_iMapWidth) * kfCullCellSize;
    po_rxOut.m_fMinY = static_cast<float>(p_krIn.m_iMapHeight) * kfCullCellSize;
    po_rxOut.m_fMaxX = 0.0f;
    po_rxOut.m_fMaxY = 0.0f;
    const float fCos = CullTableCos(p_krIn.m_fFov);
    if (!CullInputUsable(p_krIn) || !(fCos > 0.0f)) {
        return;
    }
    po_rxOut.m_fViewDistance = p_krIn.m_fViewDepth / fCos + 3.0f * p_krIn.m_vEye.z;
    if (!std::isfinite(po_rxOut.m_fViewDistance)) {
        return;
    }
    const float fThreshold = p_krIn.m_fHeightStep / po_rxOut.m_fViewDistance * 2.0f;
    for (int32_t i = 0; i < 4; ++i) {
        CullSampleCorner(p_krIn, i, fThreshold, po_rxOut);
    }
    const YRct xRaw(CullCell(po_rxOut.m_fMinX, -1), CullCell(po_rxOut.m_fMinY, -1), CullCell(po_rxOut.m_fMaxX, 1),
                    CullCell(po_rxOut.m_fMaxY, 1));
    xRaw.Intersect(po_rxOut.m_xRect, YRct(0, 0, p_krIn.m_iMapWidth, p_krIn.m_iMapHeight));
    // Minima past the maxima (nothing sampled) overlap nothing.
    if (po_rxOut.m_xRect.IsEmpty()) {
        po_rxOut.m_xRect = YRct();
    }
}

}  // namespace Vesk
