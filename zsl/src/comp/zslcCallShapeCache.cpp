/*
 * Keeps call records keyed by token address, so a record is good only while that token lives;
 * recording the same call again overwrites it.
 */
#include "zslcCallShapeCache.h"

void CCallShapeCache::Record(const CExprToken* p_pkCall, const SExprResult& p_krResult, const SCallShape& p_krShape)
{
    SEntry& rxEntry = m_xEntries[p_pkCall];
    rxEntry.m_xResult = p_krResult;
    rxEntry.m_xShape = p_krShape;
}

bool CCallShapeCache::Take(const CExprToken* p_pkCall, SExprResult& po_rxResult, SCallShape& po_rxShape)
{
    const auto it = m_xEntries.find(p_pkCall);
    if (it == m_xEntries.end()) {
        return false;
    }
    po_rxResult = std::move(it->second.m_xResult);
    po_rxShape = std::move(it->second.m_xShape);
    // The entry was moved from, so it must go, or a second Take would report a hit.
    m_xEntries.erase(it);
    return true;
}

void CCallShapeCache::Clear()
{
    if (!m_xEntries.empty()) {
        m_xEntries.clear();
    }
}
