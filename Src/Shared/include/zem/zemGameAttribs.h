#pragma once
// An untyped dictionary whose entries carry a change stamp (change counter
// and writer id), so that two sides can exchange their changes and settle
// conflicting ones the same way on both sides.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

class YArc;

namespace ZEM {

class CGameAttribEntry
{
public:
    // Low 16 bits the change counter, high 16 bits the last writer's id.
    static constexpr uint32_t kdwUnchanged = 0xFFFF0000u;

    uint32_t m_dwStamp = kdwUnchanged;
    YStr m_sKey;
    YStr m_sValue;
};

class CGameAttribs
{
public:
    // From this archive version on the persistent form carries no stamps.
    static constexpr int32_t kiStamplessVersion = 0x50000;

    CGameAttribs() = default;
    // A copy announces all of its entries as changes.
    CGameAttribs(const CGameAttribs& p_krOther);
    CGameAttribs& operator=(const CGameAttribs& p_krOther);
    virtual ~CGameAttribs() = default;

    // Writing sends the listed changes; reading applies those that win and
    // lists them for forwarding. With p_bSettle the change list is emptied
    // after writing and not added to when reading.
    virtual void DoYArcChanges(YArc& p_rxArc, bool p_bSettle);
    virtual bool IsUnchanged() const { return m_aiChanged.NumEntries() == 0; }
    // The change list emptied, the entries kept: nothing is left to send.
    void SettleChanges() { m_aiChanged.Clear(); }
    // Every stamp to unchanged, every entry listed.
    virtual void ResetChanges();
    virtual void Clear();
    // The persistent form; reading replaces the entries once the whole form
    // has arrived and empties the change list.
    virtual void DoYArc(YArc& p_rxArc);

    // Empty when absent.
    YStr GetValue(const YStr& p_krKey) const;
    int32_t GetValueInt(const YStr& p_krKey) const;
    // True unless the text is exactly "0"; an absent key reads as true.
    bool GetValueBool(const YStr& p_krKey) const;
    YStr GetNameByIndex(int32_t p_iIndex) const;
    YStr GetValueByIndex(int32_t p_iIndex) const;
    int32_t NumEntries() const { return m_axEntries.NumEntries(); }
    int32_t FindIndex(const YStr& p_krKey) const;
    const CGameAttribEntry& GetEntry(int32_t p_iIndex) const { return m_axEntries[p_iIndex]; }

    void SetValue(const YStr& p_krKey, const YStr& p_krText);
    void SetValue(const YStr& p_krKey, const char* p_pkText) { SetValue(p_krKey, YStr(p_pkText)); }
    void SetValue(const YStr& p_krKey, int32_t p_iValue);
    void SetValue(const YStr& p_krKey, bool p_bValue);
    // The removed index, -1 when absent. Pending changes of later entries
    // move down with them; the removed entry's own is dropped.
    int32_t RemoveValue(const YStr& p_krKey);

    void SetWriterID(int32_t p_iWriterID) { m_iWriterID = p_iWriterID; }
    int32_t GetWriterID() const { return m_iWriterID; }
    const DynArray<int32_t>& GetChanged() const { return m_aiChanged; }

    // Whether a received stamp replaces the stored one.
    static bool ReceivedWins(uint32_t p_dwReceived, uint32_t p_dwStored);

protected:
    void MarkChanged(int32_t p_iIndex);

    DynArray<int32_t> m_aiChanged;
    int32_t m_iWriterID = -1;
    DynArray<CGameAttribEntry> m_axEntries;
};

}  // namespace ZEM
