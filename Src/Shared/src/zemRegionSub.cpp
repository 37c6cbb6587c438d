// One shape of a region: its tests, random points and small edits.
#include "zem/zemRegionBase.h"

#include "veskCore/veskGeometry.h"
#include "yem/yArc.h"

#include <cmath>

namespace ZEM {

namespace {

// Changes smaller than this are ignored (and a cone this flat is empty).
constexpr float kfRegionSubEpsilon = 1.1920929e-7f;

float RegionSubSquare(float p_fValue)
{
    return p_fValue * p_fValue;
}

// Both ends count as inside: minimum 5 and size 10 accept 5 to 15. A negative size accepts
// nothing, which is one reason boxes are normalized.
bool RegionSubInRange(float p_fValue, float p_fMin, float p_fSize)
{
    return p_fMin <= p_fValue && p_fValue <= p_fMin + p_fSize;
}

bool RegionSubInCone(const Vesk::CAABox& p_krBox, const Vec3& p_krvPoint)
{
    const Vec3 vCentre = p_krBox.GetCenter();
    float fWiden = 1.0f + (vCentre.z - p_krvPoint.z) * p_krBox.m_vSize.z;
    if (fWiden < kfRegionSubEpsilon) {
        return false;
    }
    // The factor never drops below 1, so the division below can only bring a point closer to the
    // axis, not push it away.
    fWiden = fWiden < 1.0f ? 1.0f : fWiden;
    const float fDistSq = RegionSubSquare(vCentre.x - p_krvPoint.x) + RegionSubSquare(vCentre.y - p_krvPoint.y);
    const float fRadiusSq = RegionSubSquare(p_krBox.m_vSize.x / 2.0f) + RegionSubSquare(p_krBox.m_vSize.y / 2.0f);
    // Compares squares and so needs no square root; the distance is divided by the factor, hence
    // its square here.
    return fDistSq / (fWiden * fWiden) <= fRadiusSq;
}

}  // namespace

// A shape without a region, such as one just being read from an archive, can be edited too; there
// is simply nobody to tell.
void CSubRegion::MarkChanged()
{
    if (m_pxRegion != nullptr) {
        m_pxRegion->SetChanged();
    }
}

// Setting the same flags again does not mark the region as changed.
void CSubRegion::SetFlags(uint32_t p_dwFlags)
{
    if (p_dwFlags != m_dwFlags) {
        m_dwFlags = p_dwFlags;
        MarkChanged();
    }
}

// Adds to the size instead of setting it, and a negative amount may take the size below zero. The
// call is ignored only if the change is tiny on all three axes.
void CSubRegion::AdjustSize(float p_fDX, float p_fDY, float p_fDZ)
{
    if (std::fabs(p_fDX) < kfRegionSubEpsilon && std::fabs(p_fDY) < kfRegionSubEpsilon &&
        std::fabs(p_fDZ) < kfRegionSubEpsilon) {
        return;
    }
    m_xBox.m_vSize = Vesk::operator+(m_xBox.m_vSize, Vec3(p_fDX, p_fDY, p_fDZ));
    MarkChanged();
}

void CSubRegion::SetGroups(uint32_t p_dwGroups)
{
    if (p_dwGroups != m_dwGroups) {
        m_dwGroups = p_dwGroups;
        MarkChanged();
    }
}

void CSubRegion::SetType(uint32_t p_dwType)
{
    // Runs before the type bits change, so NormalizeBox judges the box by the old type.
    NormalizeBox();
    // The new type is not masked, so it must lie within RT_TypeMask or it would switch on other
    // flags.
    SetFlags((m_dwFlags & ~RT_TypeMask) | p_dwType);
}

void CSubRegion::NormalizeBox()
{
    if ((GetType() & 3) == 0) {
        return;
    }
    float* const apfOrigin[3] = {&m_xBox.m_vOrigin.x, &m_xBox.m_vOrigin.y, &m_xBox.m_vOrigin.z};
    float* const apfSize[3] = {&m_xBox.m_vSize.x, &m_xBox.m_vSize.y, &m_xBox.m_vSize.z};
    for (int32_t i = 0; i < 3; ++i) {
        // Moves the origin to the low end and flips the sign: origin 10 with size -4 becomes
        // origin 6 with size 4. The order matters, as the origin needs the size while it is still
        // negative.
        if (*apfSize[i] < 0.0f) {
            *apfOrigin[i] += *apfSize[i];
            *apfSize[i] = -*apfSize[i];
        }
    }
}

// Rectangles and ovals ignore height, while the other types test it.
bool CSubRegion::IsInside(const Vec3& p_kvrPoint) const
{
    if (!GetEnable()) {
        return false;
    }
    const Vec3& krvMin = m_xBox.m_vOrigin;
    const Vec3& krvSize = m_xBox.m_vSize;
    const Vec3 vCentre = m_xBox.GetCenter();
    // Sums the squared offsets in units of the half size, so 1 is the rim. For a 10 by 6 oval, a
    // point 3 and 2 from the centre gives 0.36 + 0.44 = 0.80 and is inside. A zero size divides by
    // zero, giving infinity or NaN; both fail the test, so such an oval contains nothing.
    const float fOvalSum = RegionSubSquare((p_kvrPoint.x - vCentre.x) / (krvSize.x / 2.0f)) +
                           RegionSubSquare((p_kvrPoint.y - vCentre.y) / (krvSize.y / 2.0f));
    const bool bInRect =
        RegionSubInRange(p_kvrPoint.x, krvMin.x, krvSize.x) && RegionSubInRange(p_kvrPoint.y, krvMin.y, krvSize.y);
    switch (GetType()) {
    case RT_Rect:
        return bInRect;
    case RT_Box:
        return bInRect && RegionSubInRange(p_kvrPoint.z, krvMin.z, krvSize.z);
    case RT_Oval:
        return fOvalSum <= 1.0f;
    case RT_Ellipsoid:
        return fOvalSum + RegionSubSquare((p_kvrPoint.z - vCentre.z) / (krvSize.z / 2.0f)) <= 1.0f;
    case RT_Cone:
        return RegionSubInCone(m_xBox, p_kvrPoint);
    default:
        return false;
    }
}

// Does not look at the enable flag; the region's version has already filtered by it. An unknown
// type gives Vec3().
Vec3 CSubRegion::GetRandomPointInside(YRandom& p_rxRandom) const
{
    const Vec3& krvMin = m_xBox.m_vOrigin;
    const Vec3& krvSize = m_xBox.m_vSize;
    const Vec3 vCentre = m_xBox.GetCenter();
    const float fTwoPi = 2.0f * kfMathPi;
    switch (GetType()) {
    case RT_Rect:
    case RT_Box: {
        // x and y are drawn in statements of their own because C++ does not fix the order of calls
        // within an argument list, and the order decides which random number goes to which axis.
        const float fX = krvMin.x + p_rxRandom.RandF() * krvSize.x;
        const float fY = krvMin.y + p_rxRandom.RandF() * krvSize.y;
        return Vec3(fX, fY, krvMin.z + p_rxRandom.RandF() * krvSize.z);
    }
    case RT_Oval:
    case RT_Cone: {
        const float fTheta = fTwoPi * p_rxRandom.RandF();
        // The offset is at most half the size times the cosine, and in y half the size times the
        // sine. As the two squares add up to 1, the point cannot leave the oval. Each axis draws
        // its own distance.
        const float fX = vCentre.x + (p_rxRandom.RandF() - 0.5f) * krvSize.x * std::cos(fTheta);
        const float fY = vCentre.y + (p_rxRandom.RandF() - 0.5f) * krvSize.y * std::sin(fTheta);
        return Vec3(fX, fY, vCentre.z);
    }
    case RT_Ellipsoid: {
        const float fTheta1 = fTwoPi * p_rxRandom.RandF();
        const float fTheta2 = fTwoPi * p_rxRandom.RandF();
        const float fX = vCentre.x + (p_rxRandom.RandF() - 0.5f) * krvSize.x * std::cos(fTheta1) * std::cos(fTheta2);
        const float fY = vCentre.y + (p_rxRandom.RandF() - 0.5f) * krvSize.y * std::sin(fTheta1) * std::cos(fTheta2);
        // The same argument holds in three dimensions: the squares of the three angle factors add
        // up to 1.
        const float fZ = vCentre.z + (p_rxRandom.RandF() - 0.5f) * krvSize.z * std::sin(fTheta2);
        return Vec3(fX, fY, fZ);
    }
    default:
        return Vec3();
    }
}

void CSubRegion::SetEditMode(bool p_bValue)
{
    // Writes the flag directly instead of through SetFlags, so entering or leaving edit mode does
    // not mark the region as changed. SetSelected does the same.
    m_dwFlags = (m_dwFlags & ~RT_EditMode) | (p_bValue ? RT_EditMode : 0);
}

void CSubRegion::SetEnable(bool p_bEnable)
{
    SetFlags(p_bEnable ? (m_dwFlags | RT_Enable) : (m_dwFlags & ~RT_Enable));
}

void CSubRegion::SetSelected(bool p_bEnable)
{
    m_dwFlags = p_bEnable ? (m_dwFlags | RT_Selected) : (m_dwFlags & ~RT_Selected);
}

YStr CSubRegion::ToString() const
{
    return YStr::Create("Flags: %8x Groups: %8x Pos: %s Ext: %s", m_dwFlags, m_dwGroups,
                        m_xBox.m_vOrigin.ToYStr().c_str(), m_xBox.m_vSize.ToYStr().c_str());
}

void CSubRegion::Translate(const Vec3& p_kvrD)
{
    // Compares the squared length, so the limit is a distance of about 0.00035: a move of 0.0003
    // is dropped, one of 0.0004 is carried out.
    if (Vesk::LengthSq(p_kvrD) < kfRegionSubEpsilon) {
        return;
    }
    m_xBox.m_vOrigin = Vesk::operator+(m_xBox.m_vOrigin, p_kvrD);
    MarkChanged();
}

// The call order is the archive layout for both directions. The link to the region is not
// archived, so whoever reads a shape must set it afterwards.
void CSubRegion::DoYArc(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, m_dwFlags);
    ::DoYArc(p_rxArc, m_dwGroups);
    float* const apfField[6] = {&m_xBox.m_vOrigin.x, &m_xBox.m_vOrigin.y, &m_xBox.m_vOrigin.z,
                                &m_xBox.m_vSize.x,   &m_xBox.m_vSize.y,   &m_xBox.m_vSize.z};
    for (float* pfField : apfField) {
        ::DoYArc(p_rxArc, *pfField);
    }
    // Needs the flags read above, because NormalizeBox depends on the type, and turns negative
    // sizes from the archive into positive ones.
    if (p_rxArc.Reading()) {
        NormalizeBox();
    }
}

}  // namespace ZEM
