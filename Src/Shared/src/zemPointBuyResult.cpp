/*
 * Collects the outcome of a point buy in two lists, one of characters and one of resources.
 * Entries are addressed by index, except that characters are removed by slot id. An index outside
 * the list makes a call return false without changing anything. An index should not be kept across
 * RemoveChar or Clear, since entries may then have moved or gone.
 */
#include "zem/zemLevelInfo.h"
#include "zem/zemLog.h"

namespace ZEM {

void CPointBuyResult::AddChar(const YStr& p_krClass, int32_t p_iSlotID, int32_t p_iFixLevel)
{
    CChar& rxChar = m_axChars[m_axChars.NewEntry()];
    rxChar.m_sClass = p_krClass;
    rxChar.m_iSlotID = p_iSlotID;
    rxChar.m_iFixLevel = p_iFixLevel;
}

// Equal types are not merged: adding the same type twice gives two entries, each with its own
// amount.
void CPointBuyResult::AddResource(const YStr& p_krType, int32_t p_iAmount)
{
    CResource& rxResource = m_axResources[m_axResources.NewEntry()];
    rxResource.m_sType = p_krType;
    rxResource.m_iAmount = p_iAmount;
}

// On false the three outputs keep the values they had before the call.
bool CPointBuyResult::GetChar(int32_t p_iIndex, YStr& po_rsClass, int32_t& po_riSlotID, int32_t& po_riFixLevel) const
{
    if (p_iIndex < 0 || p_iIndex >= m_axChars.NumEntries()) {
        return false;
    }
    const CChar& krChar = m_axChars[p_iIndex];
    po_rsClass = krChar.m_sClass;
    po_riSlotID = krChar.m_iSlotID;
    po_riFixLevel = krChar.m_iFixLevel;
    return true;
}

bool CPointBuyResult::GetResource(int32_t p_iIndex, YStr& po_rsType, int32_t& po_riAmount) const
{
    if (p_iIndex < 0 || p_iIndex >= m_axResources.NumEntries()) {
        return false;
    }
    po_rsType = m_axResources[p_iIndex].m_sType;
    po_riAmount = m_axResources[p_iIndex].m_iAmount;
    return true;
}

// Replaces class and slot id; the fixed level stays as AddChar set it.
bool CPointBuyResult::ChangeChar(int32_t p_iIndex, const YStr& p_krClass, int32_t p_iSlotID)
{
    if (p_iIndex < 0 || p_iIndex >= m_axChars.NumEntries()) {
        return false;
    }
    m_axChars[p_iIndex].m_sClass = p_krClass;
    m_axChars[p_iIndex].m_iSlotID = p_iSlotID;
    return true;
}

// Adds to the amount and does not replace it. There is no lower bound: an amount of 2 changed by
// -5 becomes -3.
bool CPointBuyResult::ChangeResource(int32_t p_iIndex, int32_t p_iDelta)
{
    if (p_iIndex < 0 || p_iIndex >= m_axResources.NumEntries()) {
        return false;
    }
    // Wraps as the stored 32-bit value would, without overflowing in C++.
    int32_t& riAmount = m_axResources[p_iIndex].m_iAmount;
    // For example, 2147483647 plus 1 becomes -2147483648.
    riAmount = static_cast<int32_t>(static_cast<uint32_t>(riAmount) + static_cast<uint32_t>(p_iDelta));
    return true;
}

void CPointBuyResult::Clear()
{
    m_axChars.Clear();
    m_axResources.Clear();
}

// Removes the first character with this slot id; further ones with the same id stay. Without a
// match nothing happens.
void CPointBuyResult::RemoveChar(int32_t p_iSlotID)
{
    for (int32_t i = 0; i < m_axChars.NumEntries(); ++i) {
        if (m_axChars[i].m_iSlotID == p_iSlotID) {
            m_axChars.DeleteEntry(i);
            // Leaving at once also means that the loop does not go on with indexes that the
            // deletion has changed.
            return;
        }
    }
}

void CPointBuyResult::Dump() const
{
    DumpPrint("CPointBuyResult::Dump() -> start");
    DumpPrint("NumChars: %d", m_axChars.NumEntries());
    for (int32_t i = 0; i < m_axChars.NumEntries(); ++i) {
        const CChar& krChar = m_axChars[i];
        DumpPrint("Char %d: class '%s', slot: %d, FixedLevel: %d", i, krChar.m_sClass.c_str(), krChar.m_iSlotID,
                  krChar.m_iFixLevel);
    }
    DumpPrint("NumResources: %d", m_axResources.NumEntries());
    for (int32_t i = 0; i < m_axResources.NumEntries(); ++i) {
        DumpPrint("Res %d: Type: '%s', Value: %d", i, m_axResources[i].m_sType.c_str(), m_axResources[i].m_iAmount);
    }
    DumpPrint("CPointBuyResult::Dump() -> end");
}

}  // namespace ZEM
