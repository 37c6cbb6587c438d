/*
 * Keeps a list of key and value texts, found by linear search, that travels through an archive
 * either whole or as changes. Each entry has a stamp with the writer's number in the upper 16 bits
 * and a change counter in the lower 16, and m_aiChanged holds the indices of the entries the next
 * change message carries. SetValue renews the stamp and notes the index, DoYArcChanges sends those
 * entries or merges received ones by stamp, and DoYArc replaces the list as a whole.
 */
#include "zem/zemGameAttribs.h"

#include "yem/yArc.h"

#include <cstdlib>

namespace ZEM {

CGameAttribs::CGameAttribs(const CGameAttribs& p_krOther)
    : m_iWriterID(p_krOther.m_iWriterID), m_axEntries(p_krOther.m_axEntries)
{
    // The other's change list is not copied: a copy starts with all entries noted as changed, so
    // its first change message carries the complete list.
    ResetChanges();
}

CGameAttribs& CGameAttribs::operator=(const CGameAttribs& p_krOther)
{
    if (this != &p_krOther) {
        m_iWriterID = p_krOther.m_iWriterID;
        m_axEntries = p_krOther.m_axEntries;
        ResetChanges();
    }
    return *this;
}

int32_t CGameAttribs::FindIndex(const YStr& p_krKey) const
{
    for (int32_t i = 0; i < m_axEntries.NumEntries(); ++i) {
        if (m_axEntries[i].m_sKey == p_krKey) {
            return i;
        }
    }
    return -1;
}

YStr CGameAttribs::GetValue(const YStr& p_krKey) const
{
    return GetValueByIndex(FindIndex(p_krKey));
}

int32_t CGameAttribs::GetValueInt(const YStr& p_krKey) const
{
    return std::atoi(GetValue(p_krKey).c_str());
}

bool CGameAttribs::GetValueBool(const YStr& p_krKey) const
{
    // Anything but the text "0" counts as true, a missing key included.
    return GetValue(p_krKey) != "0";
}

YStr CGameAttribs::GetNameByIndex(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < m_axEntries.NumEntries() ? m_axEntries[p_iIndex].m_sKey : YStr();
}

YStr CGameAttribs::GetValueByIndex(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < m_axEntries.NumEntries() ? m_axEntries[p_iIndex].m_sValue : YStr();
}

void CGameAttribs::MarkChanged(int32_t p_iIndex)
{
    if (m_aiChanged.FindEntry(p_iIndex) < 0) {
        m_aiChanged.AddEntry(p_iIndex);
    }
}

void CGameAttribs::SetValue(const YStr& p_krKey, const YStr& p_krText)
{
    int32_t iIndex = FindIndex(p_krKey);
    if (iIndex < 0) {
        iIndex = m_axEntries.NewEntry();
        m_axEntries[iIndex].m_sKey = p_krKey;
    } else if (m_axEntries[iIndex].m_sValue == p_krText) {
        // Setting the same text again keeps the stamp and notes no change.
        return;
    }
    CGameAttribEntry& rxEntry = m_axEntries[iIndex];
    rxEntry.m_sValue = p_krText;
    // The mask keeps the counter in its 16 bits, so 0xFFFF is followed by 0 without carrying into
    // the writer's half. A stamp of 0x00010005 changed by writer 2 becomes 0x00020006.
    const uint32_t dwCounter = ((rxEntry.m_dwStamp & 0xFFFFu) + 1) & 0xFFFFu;
    rxEntry.m_dwStamp = dwCounter | (static_cast<uint32_t>(m_iWriterID) << 16);
    MarkChanged(iIndex);
}

void CGameAttribs::SetValue(const YStr& p_krKey, int32_t p_iValue)
{
    SetValue(p_krKey, YStr::Create("%d", p_iValue));
}

void CGameAttribs::SetValue(const YStr& p_krKey, bool p_bValue)
{
    SetValue(p_krKey, p_bValue ? 1 : 0);
}

int32_t CGameAttribs::RemoveValue(const YStr& p_krKey)
{
    const int32_t iIndex = FindIndex(p_krKey);
    if (iIndex < 0) {
        return -1;
    }
    m_axEntries.DeleteEntry(iIndex);
    // The change list holds indices, so those behind the deleted entry move down by one: after
    // removing entry 2, the changes 1, 2 and 4 become 1 and 3. Going backwards keeps a deletion
    // from skipping an element.
    for (int32_t i = m_aiChanged.NumEntries() - 1; i >= 0; --i) {
        if (m_aiChanged[i] == iIndex) {
            m_aiChanged.DeleteEntry(i);
        } else if (m_aiChanged[i] > iIndex) {
            --m_aiChanged[i];
        }
    }
    return iIndex;
}

void CGameAttribs::ResetChanges()
{
    m_aiChanged.Clear();
    for (int32_t i = 0; i < m_axEntries.NumEntries(); ++i) {
        m_axEntries[i].m_dwStamp = CGameAttribEntry::kdwUnchanged;
        m_aiChanged.AddEntry(i);
    }
}

void CGameAttribs::Clear()
{
    m_axEntries.Clear();
    m_aiChanged.Clear();
}

// The higher counter wins, and at equal counters the lower writer number; writer 0xFFFF wins
// whatever the counter. A received 0x00010005 replaces 0x00020005 but not 0x00020006, and
// otherwise equal stamps keep the stored entry.
bool CGameAttribs::ReceivedWins(uint32_t p_dwReceived, uint32_t p_dwStored)
{
    const uint32_t dwWriter = p_dwReceived >> 16;
    const uint32_t dwCounter = p_dwReceived & 0xFFFFu;
    const uint32_t dwStoredCounter = p_dwStored & 0xFFFFu;
    return dwWriter == 0xFFFFu || dwCounter > dwStoredCounter ||
           (dwCounter == dwStoredCounter && dwWriter < (p_dwStored >> 16));
}

// With p_bSettle a writer forgets its changes once written and a reader notes none for what it
// receives. Without it, the reader's own next change message passes the received entries on.
void CGameAttribs::DoYArcChanges(YArc& p_rxArc, bool p_bSettle)
{
    int32_t iCount = m_aiChanged.NumEntries();
    ::DoYArc(p_rxArc, iCount);
    if (p_rxArc.Writing()) {
        for (int32_t iIndex : m_aiChanged) {
            CGameAttribEntry& rxEntry = m_axEntries[iIndex];
            ::DoYArc(p_rxArc, rxEntry.m_dwStamp);
            ::DoYArc(p_rxArc, rxEntry.m_sKey);
            ::DoYArc(p_rxArc, rxEntry.m_sValue);
        }
        if (p_bSettle) {
            m_aiChanged.Clear();
        }
        return;
    }
    if (iCount < 0) {
        p_rxArc.Drop();
    }
    for (int32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        CGameAttribEntry xReceived;
        ::DoYArc(p_rxArc, xReceived.m_dwStamp);
        ::DoYArc(p_rxArc, xReceived.m_sKey);
        ::DoYArc(p_rxArc, xReceived.m_sValue);
        // A half-read entry must not reach the list; those merged before it stay.
        if (!p_rxArc.Reading()) {
            break;
        }
        int32_t iIndex = FindIndex(xReceived.m_sKey);
        if (iIndex < 0) {
            iIndex = m_axEntries.NewEntry();
        }
        CGameAttribEntry& rxStored = m_axEntries[iIndex];
        if (ReceivedWins(xReceived.m_dwStamp, rxStored.m_dwStamp)) {
            rxStored = xReceived;
        }
        // Noted even when the stored entry won, so the next message carries the winning value
        // back.
        if (!p_bSettle) {
            MarkChanged(iIndex);
        }
    }
}

void CGameAttribs::DoYArc(YArc& p_rxArc)
{
    // Below this version a double stands before each entry, written as 0 and ignored on reading;
    // it has to be moved all the same to keep the fields aligned.
    const bool bStamped = p_rxArc.GetVersion() < kiStamplessVersion;
    int32_t iCount = m_axEntries.NumEntries();
    ::DoYArc(p_rxArc, iCount);
    if (p_rxArc.Writing()) {
        for (CGameAttribEntry& rxEntry : m_axEntries) {
            if (bStamped) {
                double fUnused = 0.0;
                ::DoYArc(p_rxArc, fUnused);
            } else {
                rxEntry.m_dwStamp = CGameAttribEntry::kdwUnchanged;
            }
            ::DoYArc(p_rxArc, rxEntry.m_sKey);
            ::DoYArc(p_rxArc, rxEntry.m_sValue);
        }
        return;
    }
    if (iCount < 0) {
        p_rxArc.Drop();
    }
    // Entries gather in a separate list, so a failed read leaves both the old entries and their
    // pending changes alone.
    DynArray<CGameAttribEntry> axRead;
    for (int32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        CGameAttribEntry& rxEntry = axRead[axRead.NewEntry()];
        if (bStamped) {
            double fUnused = 0.0;
            ::DoYArc(p_rxArc, fUnused);
        }
        ::DoYArc(p_rxArc, rxEntry.m_sKey);
        ::DoYArc(p_rxArc, rxEntry.m_sValue);
    }
    if (p_rxArc.Reading()) {
        m_axEntries = axRead;
        m_aiChanged.Clear();
    }
}

}  // namespace ZEM
