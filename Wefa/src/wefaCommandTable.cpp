// Command names of a window mapped to their handlers.
#include "wefa/wefaCommandTable.h"

namespace Weve {

// A linear search that stops at the first match. Set keeps names unique, so there is no second one
// to miss.
int32_t CCommandTable::Find(const YStr& p_krName) const
{
    for (int32_t i = 0; i < m_axEntries.NumEntries(); ++i) {
        if (m_axEntries[i].m_sName == p_krName) {
            return i;
        }
    }
    return -1;
}

// Null stands both for an unknown name and for a command of the native kind. The pointer is
// borrowed from the entry, so do not keep it across a Set or Remove of that name.
const CCommandProcedure* CCommandTable::GetProcedure(const YStr& p_krName) const
{
    const int32_t iIndex = Find(p_krName);
    if (iIndex < 0 || m_axEntries[iIndex].m_iKind != kiCommandScript) {
        return nullptr;
    }
    return m_axEntries[iIndex].m_pxProcedure.get();
}

FCommandHandler CCommandTable::GetHandler(const YStr& p_krName) const
{
    const int32_t iIndex = Find(p_krName);
    if (iIndex < 0 || m_axEntries[iIndex].m_iKind != kiCommandNative) {
        return nullptr;
    }
    return m_axEntries[iIndex].m_fnHandler;
}

void CCommandTable::Set(const CCommandEntry& p_krEntry)
{
    // Removing first keeps one entry per name. A replaced command moves to the end of the table.
    Remove(p_krEntry.m_sName);
    CCommandEntry xCopy = p_krEntry;
    if (p_krEntry.m_pxProcedure != nullptr) {
        // The table gets its own clone, so its procedure is separate from the one in the caller's
        // entry.
        xCopy.m_pxProcedure = p_krEntry.m_pxProcedure->Clone();
    }
    m_axEntries.AddEntry(xCopy);
}

bool CCommandTable::Remove(const YStr& p_krName)
{
    const int32_t iIndex = Find(p_krName);
    if (iIndex < 0) {
        return false;
    }
    m_axEntries.DeleteEntry(iIndex);
    return true;
}

}  // namespace Weve
