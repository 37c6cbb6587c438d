/*
 * Keeps category names and keyed item lists, and moves them through an archive as names, key count
 * and then each key with its items. Writing works directly on the members, while reading fills a
 * temporary manager that replaces this one only if the archive is still reading at the end. The
 * names are sent without a count, so both ends need the same kiNumCategories.
 */
#include "zem/zemCategoryKeyMgr.h"

#include "yem/yArc.h"

namespace ZEM {

namespace {

void DoYArcCategoryItem(YArc& p_rxArc, CCategoryKeyMgr::CItem& p_rxItem)
{
    ::DoYArc(p_rxArc, p_rxItem.m_sCategory);
    ::DoYArc(p_rxArc, p_rxItem.m_sName);
    ::DoYArc(p_rxArc, p_rxItem.m_iValue1);
    ::DoYArc(p_rxArc, p_rxItem.m_iValue2);
}

}  // namespace

YStr CCategoryKeyMgr::GetCategoryName(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < kiNumCategories ? m_asNames[p_iIndex] : YStr();
}

void CCategoryKeyMgr::SetCategoryName(int32_t p_iIndex, const YStr& p_krName)
{
    if (p_iIndex >= 0 && p_iIndex < kiNumCategories) {
        m_asNames[p_iIndex] = p_krName;
    }
}

CCategoryKeyMgr::CKey& CCategoryKeyMgr::AddKey(int32_t p_iKey)
{
    // There is no search for an existing entry, so adding the same number twice leaves two keys.
    CKey& rxKey = m_axKeys[m_axKeys.NewEntry()];
    rxKey.m_iKey = p_iKey;
    return rxKey;
}

bool CCategoryKeyMgr::ReadKey(YArc& p_rxArc, CKey& po_rxKey)
{
    int32_t iCount = 0;
    ::DoYArc(p_rxArc, po_rxKey.m_iKey);
    ::DoYArc(p_rxArc, iCount);
    if (iCount < 0) {
        p_rxArc.Drop();
    }
    // Items are added as they arrive, so a count larger than the data ends with the archive.
    for (int32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        DoYArcCategoryItem(p_rxArc, po_rxKey.m_axItems[po_rxKey.m_axItems.NewEntry()]);
    }
    return p_rxArc.Reading();
}

void CCategoryKeyMgr::DoYArc(YArc& p_rxArc)
{
    if (p_rxArc.Writing()) {
        for (YStr& rsName : m_asNames) {
            ::DoYArc(p_rxArc, rsName);
        }
        int32_t iCount = m_axKeys.NumEntries();
        ::DoYArc(p_rxArc, iCount);
        for (CKey& rxKey : m_axKeys) {
            int32_t iItems = rxKey.m_axItems.NumEntries();
            ::DoYArc(p_rxArc, rxKey.m_iKey);
            ::DoYArc(p_rxArc, iItems);
            for (CItem& rxItem : rxKey.m_axItems) {
                DoYArcCategoryItem(p_rxArc, rxItem);
            }
        }
        return;
    }
    CCategoryKeyMgr xRead;
    for (YStr& rsName : xRead.m_asNames) {
        ::DoYArc(p_rxArc, rsName);
    }
    int32_t iCount = 0;
    ::DoYArc(p_rxArc, iCount);
    if (iCount < 0) {
        p_rxArc.Drop();
    }
    for (int32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        // The result can be ignored because the loop condition and the final test look at the same
        // archive state.
        ReadKey(p_rxArc, xRead.m_axKeys[xRead.m_axKeys.NewEntry()]);
    }
    if (p_rxArc.Reading()) {
        *this = xRead;
    }
}

}  // namespace ZEM
