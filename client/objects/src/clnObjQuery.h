/*
 * Keeps a set of search criteria between runs, so one filter can be executed repeatedly or changed
 * step by step. Accepts tests one object against the criteria other than the region; Execute uses
 * the region to gather candidates from the grid and puts them through Accepts. A criterion that is
 * not set is stored as a value that switches its test off: all ones for owners and visibility,
 * zero for flags, an empty list for types and classes.
 */
#pragma once
// CObjQueryCln: the client's reusable object filter. Execute applies the
// criteria (owners, visibility, flag bits, types, classes, excluded objects,
// required and forbidden attribute values, a region) to the client objects
// of the position grid and lists the handles that pass.
#include "clnObjects/clnObjList.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zem/zemAttribKeyMgr.h"
#include "zem/zemAttribs.h"
#include "zem/zemRegionBase.h"

#include <cstdint>
#include <vector>

class CObj;

class CObjQueryCln
{
public:
    // Used for owners and visibility, where zero could not mean "no test": the setters build these
    // masks from single bits, which never add up to all ones.
    static constexpr uint32_t kdwNoTest = 0xFFFFFFFFu;
    // A region element at this position is empty.
    static constexpr float kfRegionSentinel = -1000.0f;

    CObjQueryCln();
    // The attribute sets are given the addresses of this object's own key managers, so a
    // member-wise copy could end up tied to the managers of another filter.
    CObjQueryCln(const CObjQueryCln&) = delete;
    CObjQueryCln& operator=(const CObjQueryCln&) = delete;

    void Clear();
    void ClearAttribsNeg();
    void ClearAttribsPos();
    void ClearClasses() { m_viClasses.clear(); }
    void ClearTypes() { m_vdwTypes.clear(); }
    void ClearExcludes() { m_xExcludes.Clear(); }
    // Zero switches a flag test off: no bit is required and none is forbidden.
    void ClearFlagsNeg() { m_dwFlagsNeg = 0; }
    void ClearFlagsPos() { m_dwFlagsPos = 0; }
    void ClearOwners() { m_dwOwners = kdwNoTest; }
    void ClearVisibility() { m_dwVisibility = kdwNoTest; }
    // Drops the name, the main shape and the auxiliary shapes together.
    void ClearRegion();

    void Exclude(const CObjList& p_krList, bool p_bAppend = false);
    void Exclude(CClntHndl p_xObj, bool p_bAppend = false);

    // True when the result holds a handle.
    bool Execute(CObjList& po_rxResult) const;

    void RegionCircle(const Vec3& p_krvCenter, float p_fRadius);
    // Half sizes r/sqrt(2), not r.
    void RegionCircleAux(const Vec3& p_krvCenter, float p_fRadius);
    void RegionCone(const Vec3& p_krvCenter, float p_fRadius, float p_fFallOff);
    void RegionConeAux(const Vec3& p_krvCenter, float p_fRadius, float p_fFallOff);
    void RegionOval(const Vec3& p_krvCenter, float p_fXRadius, float p_fYRadius);
    void RegionOvalAux(const Vec3& p_krvCenter, float p_fXRadius, float p_fYRadius);
    void RegionRect(const Vec3& p_krvCenter, float p_fHalfWidth, float p_fHalfHeight);
    // Flat: the z extent is dropped.
    void RegionRect(const Vec3& p_krvMin, const Vec3& p_krvMax);
    void RegionRectAux(const Vec3& p_krvCenter, float p_fHalfWidth, float p_fHalfHeight);
    void RegionRectAux(const Vec3& p_krvMin, const Vec3& p_krvMax);
    void SetRegion(const YStr& p_krRegion);

    // The type of the value picks the overload and with it the stored text. Pass text as a YStr: a
    // bare string literal converts to bool more readily than to a class type and would be stored
    // as "1".
    void SetAttribsNeg(const YStr& p_krKey, int32_t p_iValue) { SetAttrib(m_xAttribsNeg, p_krKey, p_iValue); }
    void SetAttribsNeg(const YStr& p_krKey, float p_fValue) { SetAttrib(m_xAttribsNeg, p_krKey, p_fValue); }
    void SetAttribsNeg(const YStr& p_krKey, bool p_bValue) { SetAttrib(m_xAttribsNeg, p_krKey, p_bValue); }
    void SetAttribsNeg(const YStr& p_krKey, const YStr& p_krValue) { SetAttrib(m_xAttribsNeg, p_krKey, p_krValue); }
    // Each required pair has to match, while a single match among the forbidden pairs is enough to
    // reject an object.
    void SetAttribsPos(const YStr& p_krKey, int32_t p_iValue) { SetAttrib(m_xAttribsPos, p_krKey, p_iValue); }
    void SetAttribsPos(const YStr& p_krKey, float p_fValue) { SetAttrib(m_xAttribsPos, p_krKey, p_fValue); }
    void SetAttribsPos(const YStr& p_krKey, bool p_bValue) { SetAttrib(m_xAttribsPos, p_krKey, p_bValue); }
    void SetAttribsPos(const YStr& p_krKey, const YStr& p_krValue) { SetAttrib(m_xAttribsPos, p_krKey, p_krValue); }

    // Id -1 changes nothing.
    void SetClass(int32_t p_iClassID, bool p_bAppend = false);
    void SetClass(const YStr& p_krClass, bool p_bAppend = false);
    void SetFlagsNeg(uint32_t p_dwFlags, bool p_bAppend = false);
    void SetFlagsPos(uint32_t p_dwFlags, bool p_bAppend = false);
    // Owners 0..7 have their bit; any other owner bit 31.
    void SetOwner(int32_t p_iOwner, bool p_bAppend = false);
    // Takes the four-character code as text, with the first character in the lowest byte.
    void SetType(const YStr& p_krType, bool p_bAppend = false);
    void SetType(uint32_t p_dwType, bool p_bAppend = false);
    // Players outside 0..7 change nothing.
    void SetVisibility(int32_t p_iOwner, bool p_bVisible, bool p_bAppend = false);

    // The object test alone (a live object).
    bool Accepts(const CObj& p_krObj) const;

    // Returns kdwNoTest, not zero, while no owner is set.
    uint32_t GetOwnerMask() const { return m_dwOwners; }
    uint32_t GetVisibilityMask() const { return m_dwVisibility; }
    const ZEM::CSubRegion& GetMainRegion() const { return m_xMain.m_xSub; }
    int32_t NumAuxRegions() const { return static_cast<int32_t>(m_axAux.size()); }
    // The index is not checked and must lie in 0 to NumAuxRegions() - 1. The reference lasts only
    // until the auxiliary list next changes.
    const ZEM::CSubRegion& GetAuxRegion(int32_t p_iIndex) const
    {
        return m_axAux[static_cast<size_t>(p_iIndex)].m_xSub;
    }

private:
    // Either a named region or a placed shape. The name decides: while it is not empty, the box in
    // m_xSub plays no part in the search.
    struct SRegion
    {
        YStr m_sName;
        ZEM::CSubRegion m_xSub;

        void Reset();
        bool IsEmpty() const;
        void Place(uint32_t p_dwShape, const Vec3& p_krvCenter, const Vec3& p_krvHalf);
    };

    // No shift outside 0..7.
    static uint32_t OwnerBit(int32_t p_iOwner) { return p_iOwner >= 0 && p_iOwner <= 7 ? 1u << p_iOwner : 0x80000000u; }
    static void SetAttrib(ZEM::CAttribs& p_rxSet, const YStr& p_krKey, int32_t p_iValue);
    static void SetAttrib(ZEM::CAttribs& p_rxSet, const YStr& p_krKey, float p_fValue);
    static void SetAttrib(ZEM::CAttribs& p_rxSet, const YStr& p_krKey, bool p_bValue);
    static void SetAttrib(ZEM::CAttribs& p_rxSet, const YStr& p_krKey, const YStr& p_krValue);
    void SetMain(uint32_t p_dwShape, const Vec3& p_krvCenter, const Vec3& p_krvHalf);
    void AddAux(uint32_t p_dwShape, const Vec3& p_krvCenter, const Vec3& p_krvHalf);
    bool AttribsPass(const CObj& p_krObj) const;
    // Appends to the list without clearing it, so the candidates of several regions can be
    // gathered in one list.
    void GatherRegion(const ZEM::CSubRegion& p_krSub, std::vector<CObj*>& po_rvxOut) const;
    // A null p_pkInside leaves out the inside test, so candidates pass on Accepts alone.
    void Collect(const std::vector<CObj*>& p_krvxCandidates, const ZEM::CSubRegion* p_pkInside,
                 CObjList& po_rxResult) const;

    uint32_t m_dwOwners = kdwNoTest;
    // Low byte: players that must see the object. Second byte: players that must not.
    uint32_t m_dwVisibility = kdwNoTest;
    // Bits an object must have, each of them; m_dwFlagsNeg holds the bits of which it may have
    // none.
    uint32_t m_dwFlagsPos = 0;
    uint32_t m_dwFlagsNeg = 0;
    // Kept ascending, like m_viClasses, for the binary search in Accepts.
    std::vector<uint32_t> m_vdwTypes;
    std::vector<int32_t> m_viClasses;
    // Declared before the attribute sets that are bound to them: members are destroyed in reverse
    // order, so the managers outlive the sets.
    ZEM::CDynKeyMgr m_xKeysPos;
    ZEM::CDynKeyMgr m_xKeysNeg;
    ZEM::CAttribs m_xAttribsPos;
    ZEM::CAttribs m_xAttribsNeg;
    CObjList m_xExcludes;
    SRegion m_xMain;
    // Used only beside an unnamed, filled main region; an object inside one of the regions is
    // enough.
    std::vector<SRegion> m_axAux;
};
