#pragma once
// Plain 32-bit object handles and lists of them, as scripts keep them.
#include "yem/DynArray.h"
#include "zem/zemScriptLives.h"

#include <cstdint>

namespace ZEM {

class CHndl
{
public:
    static constexpr int32_t kiInvalid = -1;

    CHndl() = default;
    explicit CHndl(int32_t p_iValue) : m_iValue(p_iValue) {}

    int32_t AsInt() const { return m_iValue; }
    void Set(int32_t p_iValue) { m_iValue = p_iValue; }
    void Invalidate() { m_iValue = kiInvalid; }
    bool operator==(const CHndl& p_krOther) const { return m_iValue == p_krOther.m_iValue; }
    bool operator!=(const CHndl& p_krOther) const { return m_iValue != p_krOther.m_iValue; }

private:
    // A new handle holds 0, not the invalid value.
    int32_t m_iValue = 0;
};

// Lists sized by scripts stay below this many entries.
constexpr int32_t kiMaxHandleListEntries = 65536;

class CHndlList
{
public:
    int32_t NumEntries() const { return m_axEntries.NumEntries(); }
    void Clear();
    // False outside the list; nothing removed.
    bool DeleteEntry(int32_t p_iIndex);
    int32_t FindEntry(const CHndl& p_krHndl) const;
    // The index of an equal entry, else the new entry's.
    int32_t Include(const CHndl& p_krHndl);
    int32_t AddEntry(const CHndl& p_krHndl);
    bool RemEntry(const CHndl& p_krHndl);
    // New entries hold 0; false (list unchanged) below 0 or above the cap.
    bool Resize(int32_t p_iNewSize);
    // Null outside the list.
    CHndl* EntryAt(int32_t p_iIndex);
    const CHndl* EntryAt(int32_t p_iIndex) const;
    // What script references to the entries are tied to.
    const CClassInstance::CLifePtr& GetEntryLife() const { return m_xEntryLife.Get(); }

private:
    DynArray<CHndl> m_axEntries;
    CEntryLife m_xEntryLife;
};

}  // namespace ZEM
