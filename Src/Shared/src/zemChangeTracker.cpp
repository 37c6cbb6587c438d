/*
 * Tracks an original value, a current value and a text parameter under string keys, found by
 * linear search. Lookups give a neutral result for an unknown key, whereas the setters go through
 * Obtain, which adds the entry. Every change to the number of entries first calls End on
 * m_xEntryLife.
 */
#include "zem/zemChangeTracker.h"

namespace ZEM {

CChangeTracker::CChangeTracker(const CChangeTracker& p_krOther)
    : m_iOrg(p_krOther.m_iOrg), m_iValue(p_krOther.m_iValue), m_sParam(p_krOther.m_sParam)
{
}

// The key is left out on purpose of copying: assigning to an entry changes its values but not the
// name it is found under.
CChangeTracker& CChangeTracker::operator=(const CChangeTracker& p_krOther)
{
    m_iOrg = p_krOther.m_iOrg;
    m_iValue = p_krOther.m_iValue;
    m_sParam = p_krOther.m_sParam;
    return *this;
}

void CChangeTracker::Init(int32_t p_iValue)
{
    // Original and current value start out equal; the parameter stays as it was.
    m_iOrg = p_iValue;
    m_iValue = p_iValue;
}

void CChangeTracker::SetValueAndParam(int32_t p_iValue, const YStr& p_krParam)
{
    m_iValue = p_iValue;
    m_sParam = p_krParam;
}

CChangeTracker CChangeTrackerList::GetEntry(int32_t p_iIndex) const
{
    CChangeTracker xCopy;
    if (p_iIndex >= 0 && p_iIndex < m_vxEntries.NumEntries()) {
        xCopy = m_vxEntries[p_iIndex];
        // Assignment doesn't carry the key, so it is copied separately.
        xCopy.m_sKey = m_vxEntries[p_iIndex].m_sKey;
    }
    return xCopy;
}

CChangeTracker CChangeTrackerList::GetByKey(const YStr& p_krKey) const
{
    // An unknown key gives -1, which fails the range test in GetEntry and yields a default
    // tracker.
    return GetEntry(Find(p_krKey));
}

int32_t CChangeTrackerList::Find(const YStr& p_krKey) const
{
    for (int32_t i = 0; i < m_vxEntries.NumEntries(); ++i) {
        if (m_vxEntries[i].m_sKey == p_krKey) {
            return i;
        }
    }
    return -1;
}

bool CChangeTrackerList::Changed(const YStr& p_krKey) const
{
    const int32_t kiIndex = Find(p_krKey);
    return kiIndex >= 0 && m_vxEntries[kiIndex].Changed();
}

int32_t CChangeTrackerList::GetValue(const YStr& p_krKey) const
{
    const int32_t kiIndex = Find(p_krKey);
    // A missing key and a stored 0 look the same to the caller.
    return kiIndex >= 0 ? m_vxEntries[kiIndex].GetValue() : 0;
}

int32_t CChangeTrackerList::GetOrg(const YStr& p_krKey) const
{
    const int32_t kiIndex = Find(p_krKey);
    return kiIndex >= 0 ? m_vxEntries[kiIndex].GetOrg() : 0;
}

YStr CChangeTrackerList::GetParam(const YStr& p_krKey) const
{
    const int32_t kiIndex = Find(p_krKey);
    return kiIndex >= 0 ? m_vxEntries[kiIndex].GetParam() : YStr();
}

CChangeTracker& CChangeTrackerList::Obtain(const YStr& p_krKey)
{
    int32_t iIndex = Find(p_krKey);
    if (iIndex < 0) {
        // Comes before the array changes, as in RemoveEntry; finding an existing key doesn't
        // trigger it.
        m_xEntryLife.End();
        iIndex = m_vxEntries.NewEntry();
        m_vxEntries[iIndex].m_sKey = p_krKey;
    }
    return m_vxEntries[iIndex];
}

void CChangeTrackerList::Reset(const YStr& p_krKey, int32_t p_iValue)
{
    Obtain(p_krKey).Init(p_iValue);
}

void CChangeTrackerList::SetValue(const YStr& p_krKey, int32_t p_iValue)
{
    Obtain(p_krKey).SetValue(p_iValue);
}

void CChangeTrackerList::SetValueAndParam(const YStr& p_krKey, int32_t p_iValue, const YStr& p_krParam)
{
    Obtain(p_krKey).SetValueAndParam(p_iValue, p_krParam);
}

void CChangeTrackerList::RemoveEntry(const YStr& p_krKey)
{
    const int32_t kiIndex = Find(p_krKey);
    if (kiIndex >= 0) {
        m_xEntryLife.End();
        m_vxEntries.DeleteEntry(kiIndex);
    }
}

}  // namespace ZEM

namespace ZEM {

CChangeTracker* CChangeTrackerList::EntryAt(int32_t p_iIndex)
{
    return p_iIndex >= 0 && p_iIndex < m_vxEntries.NumEntries() ? &m_vxEntries[p_iIndex] : nullptr;
}

CChangeTracker* CChangeTrackerList::EntryByKey(const YStr& p_krKey)
{
    return EntryAt(Find(p_krKey));
}

CChangeTracker& CChangeTrackerList::Placeholder()
{
    static CChangeTracker s_xPlaceholder;
    // All callers share this one object, so values written through an earlier reference are reset
    // before it is handed out again.
    s_xPlaceholder = CChangeTracker();
    return s_xPlaceholder;
}

}  // namespace ZEM
