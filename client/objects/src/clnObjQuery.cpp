/*
 * Turns the arguments of the setters into the form the object test reads: sorted lists, bit masks,
 * attribute values, and a main region with auxiliary ones. Shape regions go through SetMain, which
 * drops the auxiliary regions, or AddAux, which fills an empty main region first, so the main call
 * has to come before the auxiliary calls. SetRegion instead stores a name that takes precedence
 * over the shape. List and mask setters replace the former value unless p_bAppend is set.
 */
#include "clnObjQuery.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "zem/zemLog.h"
#include "zem/zemObjClassMgrBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

Vec3 QueryMid(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return Vec3((p_krvA.x + p_krvB.x) * 0.5f, (p_krvA.y + p_krvB.y) * 0.5f, (p_krvA.z + p_krvB.z) * 0.5f);
}

// The z extent is dropped.
Vec3 QueryHalfFlat(const Vec3& p_krvMin, const Vec3& p_krvMax)
{
    // With QueryMid this turns two corners into the centre form: (0, 0, 0) and (10, 4, 8) give the
    // middle (5, 2, 4) and the half sizes (5, 2, 0). The corners must come as minimum and maximum,
    // or the sizes turn negative.
    return Vec3((p_krvMax.x - p_krvMin.x) * 0.5f, (p_krvMax.y - p_krvMin.y) * 0.5f, 0.0f);
}

// Accepts looks values up with binary_search, so the list must stay ascending at each insert.
// Duplicates are kept and don't change the outcome.
template <class T>
void QueryInsertSorted(std::vector<T>& p_rvList, T p_xValue)
{
    p_rvList.insert(std::upper_bound(p_rvList.begin(), p_rvList.end(), p_xValue), p_xValue);
}

}  // namespace

// Leaves an unnamed, enabled rectangle of size zero at the sentinel position, which is what
// IsEmpty recognises. Place depends on the zero size, because it adds to it.
void CObjQueryCln::SRegion::Reset()
{
    m_sName = YStr();
    m_xSub.m_dwFlags = ZEM::CSubRegion::RT_Enable | ZEM::CSubRegion::RT_Rect;
    m_xSub.m_xBox.m_vOrigin = Vec3(kfRegionSentinel, kfRegionSentinel, kfRegionSentinel);
    m_xSub.m_xBox.m_vSize = Vec3(0.0f, 0.0f, 0.0f);
}

bool CObjQueryCln::SRegion::IsEmpty() const
{
    // Comparing floats exactly works here, as the sentinel is assigned and never computed.
    const Vec3& krvPos = m_xSub.m_xBox.m_vOrigin;
    return m_sName.IsEmpty() && krvPos.x == kfRegionSentinel && krvPos.y == kfRegionSentinel &&
           krvPos.z == kfRegionSentinel;
}

// Stores a centre and half sizes as low corner and full size: centre (10, 20, 0) with half sizes
// (3, 3, 0) gives the origin (7, 17, 0) and the size (6, 6, 0). The Reset also drops a region
// name, so a shape replaces a named region.
void CObjQueryCln::SRegion::Place(uint32_t p_dwShape, const Vec3& p_krvCenter, const Vec3& p_krvHalf)
{
    Reset();
    // Swaps the rectangle type from Reset for the wanted shape and keeps RT_Enable.
    m_xSub.m_dwFlags = (m_xSub.m_dwFlags & ~ZEM::CSubRegion::RT_TypeMask) | p_dwShape;
    Vec3& rvOrigin = m_xSub.m_xBox.m_vOrigin;
    Vec3& rvSize = m_xSub.m_xBox.m_vSize;
    rvOrigin = Vec3(p_krvCenter.x - p_krvHalf.x, p_krvCenter.y - p_krvHalf.y, p_krvCenter.z - p_krvHalf.z);
    rvSize = Vec3(rvSize.x + 2.0f * p_krvHalf.x, rvSize.y + 2.0f * p_krvHalf.y, rvSize.z + 2.0f * p_krvHalf.z);
}

CObjQueryCln::CObjQueryCln()
{
    // Each attribute set gets a key manager of its own before Clear first touches its values.
    m_xAttribsPos.SetKeyMgr(&m_xKeysPos, 0);
    m_xAttribsNeg.SetKeyMgr(&m_xKeysNeg, 0);
    m_xMain.Reset();
    Clear();
}

// Afterwards no region is set, so Execute searches the whole grid.
void CObjQueryCln::Clear()
{
    ClearAttribsNeg();
    ClearAttribsPos();
    ClearClasses();
    ClearTypes();
    ClearExcludes();
    ClearFlagsNeg();
    ClearFlagsPos();
    ClearOwners();
    ClearVisibility();
    ClearRegion();
}

void CObjQueryCln::ClearAttribsNeg()
{
    m_xAttribsNeg.ClearValues();
}

void CObjQueryCln::ClearAttribsPos()
{
    m_xAttribsPos.ClearValues();
}

void CObjQueryCln::ClearRegion()
{
    m_xMain.Reset();
    m_axAux.clear();
}

void CObjQueryCln::Exclude(const CObjList& p_krList, bool p_bAppend)
{
    if (!p_bAppend) {
        m_xExcludes = p_krList;
        return;
    }
    m_xExcludes.Include(p_krList);
}

void CObjQueryCln::Exclude(CClntHndl p_xObj, bool p_bAppend)
{
    if (!p_bAppend) {
        m_xExcludes.Clear();
    }
    m_xExcludes.Include(p_xObj);
}

// A new main region starts a new area, so auxiliary regions added earlier are dropped.
void CObjQueryCln::SetMain(uint32_t p_dwShape, const Vec3& p_krvCenter, const Vec3& p_krvHalf)
{
    m_xMain.Place(p_dwShape, p_krvCenter, p_krvHalf);
    m_axAux.clear();
}

void CObjQueryCln::AddAux(uint32_t p_dwShape, const Vec3& p_krvCenter, const Vec3& p_krvHalf)
{
    // The first auxiliary shape becomes the main region, because Execute takes the shape path only
    // when the main one is filled. A named main region counts as filled; the shape then goes to
    // the auxiliary list, which Execute doesn't read while the name is set.
    if (m_xMain.IsEmpty()) {
        m_xMain.Place(p_dwShape, p_krvCenter, p_krvHalf);
        return;
    }
    m_axAux.emplace_back();
    m_axAux.back().Place(p_dwShape, p_krvCenter, p_krvHalf);
}

void CObjQueryCln::RegionCircle(const Vec3& p_krvCenter, float p_fRadius)
{
    SetMain(ZEM::CSubRegion::RT_Oval, p_krvCenter, Vec3(p_fRadius, p_fRadius, 0.0f));
}

void CObjQueryCln::RegionCircleAux(const Vec3& p_krvCenter, float p_fRadius)
{
    // Radius 10 gives half sizes of about 7.07, whose half diagonal, the reach GatherRegion
    // searches with, is again 10.
    const float fHalf = p_fRadius / std::sqrt(2.0f);
    AddAux(ZEM::CSubRegion::RT_Oval, p_krvCenter, Vec3(fHalf, fHalf, 0.0f));
}

void CObjQueryCln::RegionCone(const Vec3& p_krvCenter, float p_fRadius, float p_fFallOff)
{
    // The fall-off becomes the half height, so the box reaches that far above and below the
    // centre.
    SetMain(ZEM::CSubRegion::RT_Cone, p_krvCenter, Vec3(p_fRadius, p_fRadius, p_fFallOff));
}

void CObjQueryCln::RegionConeAux(const Vec3& p_krvCenter, float p_fRadius, float p_fFallOff)
{
    AddAux(ZEM::CSubRegion::RT_Cone, p_krvCenter, Vec3(p_fRadius, p_fRadius, p_fFallOff));
}

void CObjQueryCln::RegionOval(const Vec3& p_krvCenter, float p_fXRadius, float p_fYRadius)
{
    SetMain(ZEM::CSubRegion::RT_Oval, p_krvCenter, Vec3(p_fXRadius, p_fYRadius, 0.0f));
}

void CObjQueryCln::RegionOvalAux(const Vec3& p_krvCenter, float p_fXRadius, float p_fYRadius)
{
    AddAux(ZEM::CSubRegion::RT_Oval, p_krvCenter, Vec3(p_fXRadius, p_fYRadius, 0.0f));
}

void CObjQueryCln::RegionRect(const Vec3& p_krvCenter, float p_fHalfWidth, float p_fHalfHeight)
{
    SetMain(ZEM::CSubRegion::RT_Rect, p_krvCenter, Vec3(p_fHalfWidth, p_fHalfHeight, 0.0f));
}

void CObjQueryCln::RegionRect(const Vec3& p_krvMin, const Vec3& p_krvMax)
{
    SetMain(ZEM::CSubRegion::RT_Rect, QueryMid(p_krvMin, p_krvMax), QueryHalfFlat(p_krvMin, p_krvMax));
}

void CObjQueryCln::RegionRectAux(const Vec3& p_krvCenter, float p_fHalfWidth, float p_fHalfHeight)
{
    AddAux(ZEM::CSubRegion::RT_Rect, p_krvCenter, Vec3(p_fHalfWidth, p_fHalfHeight, 0.0f));
}

void CObjQueryCln::RegionRectAux(const Vec3& p_krvMin, const Vec3& p_krvMax)
{
    AddAux(ZEM::CSubRegion::RT_Rect, QueryMid(p_krvMin, p_krvMax), QueryHalfFlat(p_krvMin, p_krvMax));
}

void CObjQueryCln::SetRegion(const YStr& p_krRegion)
{
    // The box keeps its old values, but Execute passes over it as long as the name is not empty.
    m_xMain.m_sName = p_krRegion;
    m_axAux.clear();
}

void CObjQueryCln::SetAttrib(ZEM::CAttribs& p_rxSet, const YStr& p_krKey, int32_t p_iValue)
{
    p_rxSet.SetValue(p_krKey, p_iValue);
}

void CObjQueryCln::SetAttrib(ZEM::CAttribs& p_rxSet, const YStr& p_krKey, float p_fValue)
{
    char vcText[32];
    // Values are compared as text, so the format matters: 2.0 becomes "2" and 0.1 becomes "0.1".
    // %g keeps six significant digits, so 1234567 becomes "1.23457e+06".
    std::snprintf(vcText, sizeof vcText, "%g", static_cast<double>(p_fValue));
    p_rxSet.SetValue(p_krKey, YStr(vcText), ZEM::kiAttribFloat, false);
}

void CObjQueryCln::SetAttrib(ZEM::CAttribs& p_rxSet, const YStr& p_krKey, bool p_bValue)
{
    p_rxSet.SetValue(p_krKey, YStr(p_bValue ? "1" : "0"), ZEM::kiAttribBool, false);
}

void CObjQueryCln::SetAttrib(ZEM::CAttribs& p_rxSet, const YStr& p_krKey, const YStr& p_krValue)
{
    p_rxSet.SetValue(p_krKey, p_krValue, ZEM::kiAttribString, false);
}

void CObjQueryCln::SetClass(int32_t p_iClassID, bool p_bAppend)
{
    // Returns before the clear, so an id of -1 leaves the former list in place even without
    // p_bAppend.
    if (p_iClassID == -1) {
        return;
    }
    if (!p_bAppend) {
        m_viClasses.clear();
    }
    QueryInsertSorted(m_viClasses, p_iClassID);
}

// Resolves the name to an id first; without a manager or class table the filter stays unchanged.
void CObjQueryCln::SetClass(const YStr& p_krClass, bool p_bAppend)
{
    CObjMgr* pxMgr = CObjMgr::Get();
    const ZEM::CObjClassMgrBase* pkClasses = pxMgr == nullptr ? nullptr : pxMgr->GetServices().GetClassMgr();
    if (pkClasses != nullptr) {
        SetClass(pkClasses->FindClassID(p_krClass), p_bAppend);
    }
}

void CObjQueryCln::SetFlagsNeg(uint32_t p_dwFlags, bool p_bAppend)
{
    m_dwFlagsNeg = p_bAppend ? (m_dwFlagsNeg | p_dwFlags) : p_dwFlags;
}

void CObjQueryCln::SetFlagsPos(uint32_t p_dwFlags, bool p_bAppend)
{
    m_dwFlagsPos = p_bAppend ? (m_dwFlagsPos | p_dwFlags) : p_dwFlags;
}

void CObjQueryCln::SetOwner(int32_t p_iOwner, bool p_bAppend)
{
    // Start with a call without p_bAppend: a cleared mask is all ones, and a bit ORed into it
    // leaves the test off.
    const uint32_t dwBit = OwnerBit(p_iOwner);
    m_dwOwners = p_bAppend ? (m_dwOwners | dwBit) : dwBit;
}

void CObjQueryCln::SetType(const YStr& p_krType, bool p_bAppend)
{
    uint32_t dwCode = 0;
    const char* pkText = p_krType.c_str();
    for (int32_t i = 0; i < 4 && pkText[i] != 0; ++i) {
        // The first character lands in the lowest byte, so "Wall" becomes 0x6C6C6157. Shorter text
        // leaves the upper bytes zero, and characters after the fourth are ignored. The uint8_t
        // cast stops a negative char from filling the higher bytes.
        dwCode |= static_cast<uint32_t>(static_cast<uint8_t>(pkText[i])) << (8 * i);
    }
    SetType(dwCode, p_bAppend);
}

void CObjQueryCln::SetType(uint32_t p_dwType, bool p_bAppend)
{
    if (!p_bAppend) {
        m_vdwTypes.clear();
    }
    QueryInsertSorted(m_vdwTypes, p_dwType);
}

void CObjQueryCln::SetVisibility(int32_t p_iOwner, bool p_bVisible, bool p_bAppend)
{
    if (p_iOwner < 0 || p_iOwner > 7) {
        return;
    }
    // Bits 0 to 7 ask for visible, bits 8 to 15 for not visible: player 2 gives 0x004 or 0x400. As
    // with owners, the first call after a clear has to replace the mask, not append.
    const uint32_t dwBit = (1u << p_iOwner) << (p_bVisible ? 0 : 8);
    m_dwVisibility = p_bAppend ? (m_dwVisibility | dwBit) : dwBit;
}
