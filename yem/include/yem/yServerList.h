#pragma once
// The client's list of known game servers and its entry records. Nothing
// stores these records' bytes, so they keep natural alignment.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstddef>
#include <cstdint>

// The library heap, with counters of the entry list's storage changes so
// that its chunk rule can be seen.
struct YServerListHeap
{
    static int32_t ms_iReallocs;
    static int32_t ms_iFrees;
    static size_t ms_iLastBytes;

    static void* Realloc(void* p_pBlock, size_t p_iBytes);
    static void Free(void* p_pBlock);
};

class CServerProperty
{
public:
    YStr m_sKey;
    YStr m_sValue;
};

class CServerInfo
{
public:
    CServerInfo() = default;
    // Takes every field of the other entry.
    CServerInfo(const CServerInfo& p_krOther) = default;
    CServerInfo& operator=(const CServerInfo& p_krOther) = default;
    ~CServerInfo() = default;

    // Removes the first property with this key (case-sensitive); nothing
    // happens when there is none.
    void RemoveProperty(const YStr& p_krKey);
    void ClearProperties() { m_axProperties.Clear(); }
    void AddProperty(const YStr& p_krKey, const YStr& p_krValue);

    YStr m_sName;
    YStr m_sAddress;
    YStr m_sLocalAddress;
    YStr m_sInfo1;
    YStr m_sInfo2;
    YStr m_sInfo3;
    // Reach the entry by its local address.
    bool m_bLocal = false;
    DynArray<CServerProperty> m_axProperties;
};

class CServerList : public CServerInfo
{
public:
    CServerList() = default;
    CServerList(const CServerList& p_krOther) = default;
    CServerList& operator=(const CServerList& p_krOther) = default;
    // Entries go last first, then the list's own fields.
    ~CServerList() { ClearEntries(); }

    void ClearEntries();
    // A new entry whose address and local address both share p_krAddress.
    void AddEntry(const YStr& p_krAddress);
    int32_t NumEntries() const { return m_axEntries.NumEntries(); }
    CServerInfo& GetEntry(int32_t p_iIndex) { return m_axEntries[p_iIndex]; }
    const CServerInfo& GetEntry(int32_t p_iIndex) const { return m_axEntries[p_iIndex]; }

    // The connection manager's refill bracket and notice, and its query:
    // nothing to do for this list.
    void BeginUpdate() {}
    void EndUpdate() {}
    void NotifyChanged() {}
    bool IsUpdating() const { return false; }

private:
    DynArray<CServerInfo, 16, YServerListHeap> m_axEntries;
};
