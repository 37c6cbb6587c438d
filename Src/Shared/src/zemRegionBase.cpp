// A region: its shapes, flags, tests and drawing.
#include "zem/zemRegionBase.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <cmath>
#include <limits>

namespace ZEM {

namespace {

// Shared by all regions and used by the default constructor. While it is null, new regions keep
// the GUID they are default-constructed with.
CRegionBase::GuidSource g_pfRegionGuidSource = nullptr;

constexpr float kfRegionMoveEpsilon = 1.1920929e-7f;
constexpr uint32_t kiRegionEditColor = 0x80803030;
constexpr uint32_t kiRegionOtherEditColor = 0x80308030;
constexpr float kfRegionBoxHeight = 300.0f;

// The exact name makes a region the whole world: IsInside and GetBoundingBox then ignore its
// shapes, though a disabled region still contains nothing. Renaming a region can therefore change
// its extent.
bool RegionIsWorld(const YStr& p_krName)
{
    return p_krName == "UniqueWorldRegion";
}

// The x-y rectangle of a box with a non-negative size.
void RegionFlatRect(const Vesk::CAABox& p_krBox, Vec2& po_rvCorner, Vec2& po_rvSize)
{
    const Vec3& krvMin = p_krBox.m_vOrigin;
    const Vec3& krvSize = p_krBox.m_vSize;
    // A negative size means the box runs backwards from its origin. With x origin 10 and size -4
    // the corner becomes 6 and the size 4, which covers the same span.
    po_rvCorner =
        Vec2(krvSize.x < 0.0f ? krvMin.x + krvSize.x : krvMin.x, krvSize.y < 0.0f ? krvMin.y + krvSize.y : krvMin.y);
    po_rvSize = Vec2(std::fabs(krvSize.x), std::fabs(krvSize.y));
}

}  // namespace

// Returns the previous source, so a caller can install its own for a while and then put the old
// one back.
CRegionBase::GuidSource CRegionBase::SetGuidSource(GuidSource p_pfSource)
{
    const GuidSource pfOld = g_pfRegionGuidSource;
    g_pfRegionGuidSource = p_pfSource;
    return pfOld;
}

CRegionBase::CRegionBase()
{
    if (g_pfRegionGuidSource != nullptr && !g_pfRegionGuidSource(m_xGuid)) {
        LogPrint(kpkRegionChannel, kiLogError, "no GUID for a new region");
        // The source may have written part of a GUID before it failed, so the value is reset to
        // the null id.
        m_xGuid = CGuid();
    }
}

// Starts with a fresh event source instead of copying the other's. The flags are copied whole,
// unlike in assignment, where some local bits survive.
CRegionBase::CRegionBase(const CRegionBase& p_krOther) : CEvtSource(), m_dwFlags(p_krOther.m_dwFlags)
{
    TakeContents(p_krOther);
    m_axSubRegions = p_krOther.m_axSubRegions;
    for (CSubRegion& rxSub : m_axSubRegions) {
        // Copied shapes still point at the source region and must report their changes to this
        // one.
        rxSub.m_pxRegion = this;
    }
}

// Updates the shapes in place where it can, instead of replacing the array. With an equal count no
// entry is added or removed, so m_xSubLife is not ended; a different count ends it before the
// array is resized.
CRegionBase& CRegionBase::operator=(const CRegionBase& p_krOther)
{
    if (this == &p_krOther) {
        return *this;
    }
    // This region's rendering and changed bits survive and are joined by the other's flags, so
    // either bit is on afterwards if it was on in one of the two.
    m_dwFlags = (m_dwFlags & (kiRendering | kiChanged)) | p_krOther.m_dwFlags | kiHasDesc;
    TakeContents(p_krOther);
    const int32_t iCount = p_krOther.m_axSubRegions.NumEntries();
    if (iCount != m_axSubRegions.NumEntries()) {
        m_xSubLife.End();
    }
    if (iCount < m_axSubRegions.NumEntries()) {
        m_axSubRegions.SetArraySize(iCount);
    }
    while (m_axSubRegions.NumEntries() < iCount) {
        m_axSubRegions.NewEntry();
    }
    for (int32_t i = 0; i < iCount; ++i) {
        CSubRegion& rxSub = m_axSubRegions[i];
        const CSubRegion& krSource = p_krOther.m_axSubRegions[i];
        rxSub.m_dwGroups = krSource.m_dwGroups;
        rxSub.m_xBox = krSource.m_xBox;
        // The client-only bits already set on this shape are kept, while its other bits come from
        // the source.
        rxSub.m_dwFlags = (rxSub.m_dwFlags & CSubRegion::RT_ClientOnlyFlags) | krSource.m_dwFlags;
        rxSub.m_pxRegion = this;
    }
    return *this;
}

// Copies neither flags nor shapes, because the copy constructor and the assignment treat those
// differently.
void CRegionBase::TakeContents(const CRegionBase& p_krOther)
{
    m_xGuid = p_krOther.m_xGuid;
    m_sName = p_krOther.m_sName;
    m_dwColor = p_krOther.m_dwColor;
    m_sDesc = p_krOther.m_sDesc;
}

bool CRegionBase::HasSubIndex(int32_t p_iIdx, const char* p_pkWhat) const
{
    if (p_iIdx >= 0 && p_iIdx < m_axSubRegions.NumEntries()) {
        return true;
    }
    LogPrint(kpkRegionChannel, kiLogError, "%s: sub-region %d of %d in region '%s' refused", p_pkWhat, p_iIdx,
             m_axSubRegions.NumEntries(), m_sName.c_str());
    return false;
}

// The meaning of position and extent depends on the type. For a rectangle or box they are the
// corner and the full size; for an oval or cone the centre and the radii in x and y, with z as
// base and height; for an ellipsoid the centre and the radii on all axes. The new shape's index is
// returned.
int32_t CRegionBase::AddSubRegion(uint32_t p_dwType, const Vec3& p_vPos, const Vec3& p_vExt, uint32_t p_dwGroups)
{
    // Ended before the array changes, as in the other methods that add or remove shapes, because
    // growth may move the entries.
    m_xSubLife.End();
    const int32_t iIndex = m_axSubRegions.NewEntry();
    CSubRegion& rxSub = m_axSubRegions[iIndex];
    rxSub.m_pxRegion = this;
    rxSub.SetType(p_dwType);
    rxSub.SetGroups(p_dwGroups);
    switch (p_dwType) {
    case CSubRegion::RT_Rect:
    case CSubRegion::RT_Box:
        rxSub.Translate(p_vPos);
        rxSub.AdjustSize(p_vExt.x, p_vExt.y, p_vExt.z);
        break;
    case CSubRegion::RT_Oval:
    case CSubRegion::RT_Cone:
        // Position (10, 20, 0) with extent (3, 4, 5) moves the box by (7, 16, 0) and adds (6, 8,
        // 5) to its size, so the given position is its centre in x and y.
        rxSub.Translate(Vec3(p_vPos.x - p_vExt.x, p_vPos.y - p_vExt.y, p_vPos.z));
        rxSub.AdjustSize(2.0f * p_vExt.x, 2.0f * p_vExt.y, p_vExt.z);
        break;
    case CSubRegion::RT_Ellipsoid:
        rxSub.Translate(Vesk::operator-(p_vPos, p_vExt));
        rxSub.AdjustSize(2.0f * p_vExt.x, 2.0f * p_vExt.y, 2.0f * p_vExt.z);
        break;
    default:
        break;
    }
    SetChanged();
    return iIndex;
}

void CRegionBase::Clear()
{
    m_xSubLife.End();
    m_axSubRegions.SetArraySize(0);
    SetChanged();
}

void CRegionBase::SetColor(uint32_t p_xColor)
{
    m_dwColor = p_xColor;
    SetChanged();
}

void CRegionBase::SetDescription(const YStr& p_krsDesc)
{
    m_sDesc = p_krsDesc;
    m_dwFlags |= kiHasDesc;
    SetChanged();
}

void CRegionBase::SetEnable(bool p_bEnable)
{
    m_dwFlags = p_bEnable ? (m_dwFlags | kiEnabled) : (m_dwFlags & ~kiEnabled);
}

// Switches the shapes that share at least one group bit with the argument and leaves the region's
// own flag alone. Groups 6 reaches a shape in group 4 but not one in group 1.
void CRegionBase::SetEnable(uint32_t p_dwGroups, bool p_bEnable)
{
    for (CSubRegion& rxSub : m_axSubRegions) {
        if ((rxSub.m_dwGroups & p_dwGroups) != 0) {
            rxSub.SetEnable(p_bEnable);
        }
    }
}

void CRegionBase::SetName(const YStr& p_ksrName)
{
    m_sName = p_ksrName;
    SetChanged();
}

void CRegionBase::SetRendering(bool p_bEnable)
{
    m_dwFlags = p_bEnable ? (m_dwFlags | kiRendering) : (m_dwFlags & ~kiRendering);
    SetChanged();
}

Vec3 CRegionBase::GetPos() const
{
    const int32_t iCount = m_axSubRegions.NumEntries();
    // Returns early because the average below would divide by zero.
    if (iCount == 0) {
        return Vec3();
    }
    Vec3 vSum;
    for (const CSubRegion& krSub : m_axSubRegions) {
        vSum = Vesk::operator+(vSum, krSub.GetPos());
    }
    return Vesk::operator/(vSum, static_cast<float>(iCount));
}

Vesk::CAABox CRegionBase::GetBoundingBox() const
{
    Vesk::CAABox xBox;
    // A disabled region returns this invalid box, and so does an enabled one without shapes, so
    // callers must allow for a box that covers nothing.
    xBox.SetInvalid();
    if (!GetEnable()) {
        return xBox;
    }
    if (RegionIsWorld(m_sName)) {
        const float fMax = std::numeric_limits<float>::max();
        xBox.AddPoint(Vec3(-fMax, -fMax, -fMax));
        xBox.AddPoint(Vec3(fMax, fMax, fMax));
        return xBox;
    }
    for (const CSubRegion& krSub : m_axSubRegions) {
        xBox.AddBox(krSub.m_xBox);
    }
    return xBox;
}

// Half the longer side in x or y; height plays no part. A box of 10 by 6 gives 5.
float CRegionBase::GetRadius() const
{
    const Vesk::CAABox xBox = GetBoundingBox();
    const float fX = std::fabs(xBox.m_vSize.x);
    const float fY = std::fabs(xBox.m_vSize.y);
    return (fX > fY ? fX : fY) / 2.0f;
}

// Draws among the enabled shapes with equal chance, whatever their size, then lets the chosen
// shape pick the point. With none enabled it warns and returns Vec3(), which need not lie in the
// region.
Vec3 CRegionBase::GetRandomPointInside(YRandom& p_rxRandom) const
{
    DynArray<int32_t> aiEnabled;
    for (int32_t i = 0; i < m_axSubRegions.NumEntries(); ++i) {
        if (m_axSubRegions[i].GetEnable()) {
            aiEnabled.AddEntry(i);
        }
    }
    if (aiEnabled.NumEntries() == 0) {
        LogPrint(kpkRegionChannel, kiLogWarn, "GetRandomPointInside() called on a Region without SubRegions.");
        return Vec3();
    }
    int32_t iPick = 0;
    // A single candidate uses no random number. Otherwise the value is taken modulo the count: 7
    // with three candidates gives 1, the second enabled shape. Changing this shifts the random
    // sequence for later callers.
    if (aiEnabled.NumEntries() > 1) {
        iPick = static_cast<int32_t>((p_rxRandom.Rand() & 0x7FFFFFFFu) % static_cast<uint32_t>(aiEnabled.NumEntries()));
    }
    return m_axSubRegions[aiEnabled[iPick]].GetRandomPointInside(p_rxRandom);
}

bool CRegionBase::IsEditMode() const
{
    for (const CSubRegion& krSub : m_axSubRegions) {
        if (krSub.GetEditMode()) {
            return true;
        }
    }
    return false;
}

bool CRegionBase::IsInside(uint32_t p_dwGroups, const Vec3& p_kvrP) const
{
    if (!GetEnable()) {
        return false;
    }
    if (RegionIsWorld(m_sName)) {
        return true;
    }
    for (const CSubRegion& krSub : m_axSubRegions) {
        // A shape must share a group bit as well as contain the point, so groups 0 matches no
        // shape.
        if ((krSub.m_dwGroups & p_dwGroups) != 0 && krSub.IsInside(p_kvrP)) {
            return true;
        }
    }
    return false;
}

bool CRegionBase::RemSubRegion(int32_t p_iIdx)
{
    // Checked before anything is touched, so a refused index leaves the region unmarked and its
    // shapes as they were.
    if (!HasSubIndex(p_iIdx, "RemSubRegion")) {
        return false;
    }
    m_xSubLife.End();
    m_axSubRegions.DeleteEntry(p_iIdx);
    SetChanged();
    return true;
}

void CRegionBase::SetPos(const Vec3& p_kvrPos)
{
    for (CSubRegion& rxSub : m_axSubRegions) {
        // The move is worked out for each shape from its own position, whereas Translate shifts
        // all of them by one vector.
        const Vec3 vMove = Vesk::operator-(p_kvrPos, rxSub.GetPos());
        if (Vesk::LengthSq(vMove) >= kfRegionMoveEpsilon) {
            rxSub.Translate(vMove);
        }
    }
    SetChanged();
}

void CRegionBase::SetSelected(bool p_bEnable)
{
    for (CSubRegion& rxSub : m_axSubRegions) {
        rxSub.SetSelected(p_bEnable);
    }
}

void CRegionBase::Translate(const Vec3& p_kvrT)
{
    for (CSubRegion& rxSub : m_axSubRegions) {
        rxSub.Translate(p_kvrT);
    }
    SetChanged();
}

// The pointer leads into the shape array, so it must not be kept across calls that add or remove
// shapes. A bad index is logged and gives null.
CSubRegion* CRegionBase::op_Index(int32_t p_iIdx)
{
    return HasSubIndex(p_iIdx, "op_Index") ? &m_axSubRegions[p_iIdx] : nullptr;
}

void CRegionBase::Render(IRegionDebrisSink& p_rxDebris, IRegionStencilSink& p_rxStencil) const
{
    if (!GetRendering()) {
        return;
    }
    const bool bEditMode = IsEditMode();
    // Halves each colour channel and sets the top byte to 0x80. The mask drops the bit that the
    // shift pushes in from the neighbouring channel: 0xFF402010 becomes 0x80201008.
    const uint32_t iPlainColor = ((m_dwColor >> 1) & 0x7F7F7Fu) | 0x80000000u;
    for (const CSubRegion& krSub : m_axSubRegions) {
        const uint32_t iType = krSub.GetType();
        if (!krSub.GetSelected() || iType < CSubRegion::RT_Rect || iType > CSubRegion::RT_Cone) {
            continue;
        }
        uint32_t iColor = iPlainColor;
        // Once one shape is being edited, the region's own colour is unused: edited shapes get one
        // fixed colour and the rest another.
        if (bEditMode) {
            iColor = krSub.GetEditMode() ? kiRegionEditColor : kiRegionOtherEditColor;
        }
        const bool bRect = iType == CSubRegion::RT_Rect || iType == CSubRegion::RT_Box;
        Vec2 vCorner;
        Vec2 vSize;
        RegionFlatRect(krSub.m_xBox, vCorner, vSize);
        p_rxStencil.AddShape(bRect ? IRegionStencilSink::kiRect : IRegionStencilSink::kiEllipse, vCorner, vSize,
                             iColor);
        Vesk::COBox xBox;
        // The debris box uses the flat outline and stands from z 0 up to the fixed height,
        // whatever the shape's own z range is.
        xBox.SetFromAABox(Vesk::CAABox(Vec3(vCorner.x, vCorner.y, 0.0f), Vec3(vSize.x, vSize.y, kfRegionBoxHeight)));
        p_rxDebris.AddBox(xBox, false, 1, 1);
    }
}

}  // namespace ZEM
