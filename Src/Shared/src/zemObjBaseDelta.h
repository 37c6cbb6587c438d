#pragma once
// The object base's delta form: its fields in their order, as one list that
// the archive code and the direct byte reader both walk, so the two forms
// cannot drift apart.
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zem/zemUpdateFlags.h"

#include <cstdint>
#include <cstring>

namespace ZEM {

// Calls the visitor for every field the mask selects, in the form's order.
// A field may come twice (the additional rotation under UF_PosRot and
// UF_AddRot); the later one wins.
template <class VISITOR, class STATE>
void VisitObjBaseDelta(VISITOR& p_rxVisit, STATE& p_rxState, uint32_t p_dwMask)
{
    if (p_dwMask & UF_ClassID) {
        p_rxVisit(p_rxState.m_iClassID);
    }
    if (p_dwMask & UF_Type) {
        p_rxVisit(p_rxState.m_dwType);
    }
    if (p_dwMask & UF_Flags) {
        p_rxVisit(p_rxState.m_dwFlags);
    }
    if (p_dwMask & UF_Owner) {
        p_rxVisit(p_rxState.m_iOwner);
    }
    if (p_dwMask & UF_PosRot) {
        p_rxVisit(static_cast<Vec3&>(p_rxState.m_vPos));
        p_rxVisit(p_rxState.m_qRot);
        p_rxVisit(p_rxState.m_qAddRot);
    }
    if (p_dwMask & UF_FOW) {
        p_rxVisit(p_rxState.m_fFOWSize);
    }
    if (p_dwMask & UF_Name) {
        p_rxVisit(p_rxState.m_sName);
    }
    if (p_dwMask & UF_VisibleMask) {
        p_rxVisit(p_rxState.m_byVisibleMask);
    }
    if (p_dwMask & UF_RndInvMask) {
        p_rxVisit(p_rxState.m_dwRndInvMask);
    }
    if (p_dwMask & UF_AddRot) {
        p_rxVisit(p_rxState.m_qAddRot);
        p_rxVisit(p_rxState.m_qAddRotDest);
        p_rxVisit(p_rxState.m_fAddRotDur);
    }
    if (p_dwMask & UF_Aux164) {
        p_rxVisit(p_rxState.m_iAux164);
    }
}

// First pass of the direct reader: walks the fields over the bytes without
// storing anything, so a record is taken only when it is there whole.
class CObjBaseDeltaMeasure
{
public:
    CObjBaseDeltaMeasure(const uint8_t* p_pkBytes, uint32_t p_iBytes) : m_pkBytes(p_pkBytes), m_iBytes(p_iBytes) {}

    template <class T>
    void operator()(const T&)
    {
        Take(sizeof(T));
    }
    void operator()(const Vec3&) { Take(3 * sizeof(float)); }
    void operator()(const Quat&) { Take(4 * sizeof(float)); }
    // A count of 1 or more with that many bytes behind it; the text itself
    // is not checked, as the archive reader does not.
    void operator()(const YStr&)
    {
        int32_t iCount = 0;
        if (m_bWhole && m_iBytes - m_iUsed >= sizeof iCount) {
            std::memcpy(&iCount, m_pkBytes + m_iUsed, sizeof iCount);
        }
        Take(sizeof iCount);
        if (m_bWhole && iCount < 1) {
            m_bWhole = false;
        }
        Take(static_cast<uint32_t>(iCount));
    }

    bool IsWhole() const { return m_bWhole; }
    uint32_t GetUsed() const { return m_iUsed; }

private:
    void Take(uint32_t p_iCount)
    {
        if (!m_bWhole || m_iBytes - m_iUsed < p_iCount) {
            m_bWhole = false;
            return;
        }
        m_iUsed += p_iCount;
    }

    const uint8_t* m_pkBytes;
    uint32_t m_iBytes;
    uint32_t m_iUsed = 0;
    bool m_bWhole = true;
};

// The bytes of a record whose mask selects no name: fixed by the mask, so
// one comparison shows whether the record is whole.
class CObjBaseDeltaFixedSize
{
public:
    template <class T>
    void operator()(const T&)
    {
        m_iBytes += sizeof(T);
    }
    void operator()(const Vec3&) { m_iBytes += 3 * sizeof(float); }
    void operator()(const Quat&) { m_iBytes += 4 * sizeof(float); }
    // Masks with a name take the measuring pass.
    void operator()(const YStr&) {}

    uint32_t GetBytes() const { return m_iBytes; }

private:
    uint32_t m_iBytes = 0;
};

// Second pass: the bytes are known to be there, each field is loaded.
class CObjBaseDeltaLoad
{
public:
    explicit CObjBaseDeltaLoad(const uint8_t* p_pkBytes) : m_pkAt(p_pkBytes) {}

    template <class T>
    void operator()(T& p_rxValue)
    {
        std::memcpy(&p_rxValue, m_pkAt, sizeof p_rxValue);
        m_pkAt += sizeof p_rxValue;
    }
    void operator()(Vec3& p_rvVec)
    {
        (*this)(p_rvVec.x);
        (*this)(p_rvVec.y);
        (*this)(p_rvVec.z);
    }
    void operator()(Quat& p_rxQuat)
    {
        (*this)(p_rxQuat.x);
        (*this)(p_rxQuat.y);
        (*this)(p_rxQuat.z);
        (*this)(p_rxQuat.w);
    }
    // As the archive reader: count 1 is the empty string, otherwise the
    // text runs to its first zero within the count. Out of line, so the
    // walk over the fixed fields stays small enough to inline.
    void operator()(YStr& p_rxStr);

private:
    const uint8_t* m_pkAt;
};

}  // namespace ZEM
