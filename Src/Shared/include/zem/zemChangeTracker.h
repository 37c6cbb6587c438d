#pragma once
// Named integer values for scripts that remember where they started.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zem/zemScriptLives.h"

#include <cstdint>

namespace ZEM {

class CChangeTrackerList;

class CChangeTracker
{
public:
    CChangeTracker() = default;
    // A copy takes the values and the parameter, never the key; an
    // assigned record keeps its own key.
    CChangeTracker(const CChangeTracker& p_krOther);
    CChangeTracker& operator=(const CChangeTracker& p_krOther);

    void Init(int32_t p_iValue);
    void SetValue(int32_t p_iValue) { m_iValue = p_iValue; }
    void SetValueAndParam(int32_t p_iValue, const YStr& p_krParam);
    bool Changed() const { return m_iValue != m_iOrg; }
    int32_t GetValue() const { return m_iValue; }
    int32_t GetOrg() const { return m_iOrg; }
    const YStr& GetParam() const { return m_sParam; }
    const YStr& GetKey() const { return m_sKey; }

private:
    friend class CChangeTrackerList;

    int32_t m_iOrg = 0;
    int32_t m_iValue = 0;
    YStr m_sParam;
    YStr m_sKey;
};

// Records looked up by exact, case-sensitive key.
class CChangeTrackerList
{
public:
    int32_t NumEntries() const { return m_vxEntries.NumEntries(); }
    // A copy of the record with its key; outside the list a fresh empty
    // record, so no caller can change what the next one sees.
    CChangeTracker GetEntry(int32_t p_iIndex) const;
    CChangeTracker GetByKey(const YStr& p_krKey) const;
    int32_t Find(const YStr& p_krKey) const;

    bool Changed(const YStr& p_krKey) const;
    int32_t GetValue(const YStr& p_krKey) const;
    int32_t GetOrg(const YStr& p_krKey) const;
    YStr GetParam(const YStr& p_krKey) const;

    // Each appends a record of the key when missing.
    void Reset(const YStr& p_krKey, int32_t p_iValue);
    void SetValue(const YStr& p_krKey, int32_t p_iValue);
    void SetValueAndParam(const YStr& p_krKey, int32_t p_iValue, const YStr& p_krParam);

    void RemoveEntry(const YStr& p_krKey);
    // The record itself (scripts write through it); null outside the list
    // or for an absent key.
    CChangeTracker* EntryAt(int32_t p_iIndex);
    CChangeTracker* EntryByKey(const YStr& p_krKey);
    // The one record handed out for a miss, reset (0, 0, no text) each time:
    // what one caller wrote into it never reaches the next miss.
    static CChangeTracker& Placeholder();
    void Clear()
    {
        m_xEntryLife.End();
        m_vxEntries.Clear();
    }
    // What script references to the records are tied to.
    const CClassInstance::CLifePtr& GetEntryLife() const { return m_xEntryLife.Get(); }

private:
    CChangeTracker& Obtain(const YStr& p_krKey);

    DynArray<CChangeTracker> m_vxEntries;
    CEntryLife m_xEntryLife;
};

}  // namespace ZEM
