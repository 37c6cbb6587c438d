/*
 * Keeps a list of servers with their properties, and counts heap calls on their way to YLibHeap.
 */
#include "yem/yServerList.h"

int32_t YServerListHeap::ms_iReallocs = 0;
int32_t YServerListHeap::ms_iFrees = 0;
size_t YServerListHeap::ms_iLastBytes = 0;

void* YServerListHeap::Realloc(void* p_pBlock, size_t p_iBytes)
{
    ++ms_iReallocs;
    ms_iLastBytes = p_iBytes;
    return YLibHeap::Realloc(p_pBlock, p_iBytes);
}

void YServerListHeap::Free(void* p_pBlock)
{
    ++ms_iFrees;
    ms_iLastBytes = 0;
    YLibHeap::Free(p_pBlock);
}

// Takes out the first match and stops. AddProperty appends without looking for the key, so a
// second entry with the same key stays.
void CServerInfo::RemoveProperty(const YStr& p_krKey)
{
    for (int32_t i = 0; i < m_axProperties.NumEntries(); ++i) {
        if (m_axProperties[i].m_sKey == p_krKey) {
            m_axProperties.DeleteEntry(i);
            return;
        }
    }
}

void CServerInfo::AddProperty(const YStr& p_krKey, const YStr& p_krValue)
{
    CServerProperty& rxNew = m_axProperties[m_axProperties.NewEntry()];
    rxNew.m_sKey = p_krKey;
    rxNew.m_sValue = p_krValue;
}

void CServerList::ClearEntries()
{
    m_axEntries.Clear();
}

void CServerList::AddEntry(const YStr& p_krAddress)
{
    CServerInfo& rxNew = m_axEntries[m_axEntries.NewEntry()];
    rxNew.m_sAddress = p_krAddress;
    // Both addresses start out equal, so the local one is filled from the beginning.
    rxNew.m_sLocalAddress = p_krAddress;
}
