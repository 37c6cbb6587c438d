/*
 * Keeps a listener's own list of visible blocks in step with the list handed to each update and
 * reports the differences through OnRemove and OnAdd. Removals are reported before additions.
 * Blocks are matched by position, so a block that stays visible keeps its entry and its user
 * value.
 */
#include "veskCore/veskBlockListener.h"

namespace Vesk {

namespace {

bool SamePlace(const CVisibleBlock& p_krA, const CVisibleBlock& p_krB)
{
    return &p_krA == &p_krB || (p_krA.m_iX == p_krB.m_iX && p_krA.m_iY == p_krB.m_iY);
}

bool SameBlock(const CVisibleBlock& p_krA, const CVisibleBlock& p_krB)
{
    // Two invalid entries count as equal wherever they lie, so a search with an invalid entry
    // finds the first invalid slot.
    return SamePlace(p_krA, p_krB) || (!p_krA.m_bValid && !p_krB.m_bValid);
}

bool IsListed(const CVisibleBlockList& p_krList, const CVisibleBlock& p_krEntry)
{
    for (const CVisibleBlock& krListed : p_krList) {
        if (SamePlace(krListed, p_krEntry)) {
            return true;
        }
    }
    return false;
}

}  // namespace

int32_t CVisibleBlockListener::FindIn(const CVisibleBlockList& p_krList, const CVisibleBlock& p_krEntry)
{
    for (int32_t i = 0; i < p_krList.NumEntries(); ++i) {
        if (SameBlock(p_krList[i], p_krEntry)) {
            return i;
        }
    }
    return -1;
}

int32_t CVisibleBlockListener::Find(const CVisibleBlock& p_krEntry) const
{
    return FindIn(m_vxEntries, p_krEntry);
}

void CVisibleBlockListener::Update(const CVisibleBlockList& p_krVisible)
{
    for (CVisibleBlock& rxEntry : m_vxEntries) {
        if (FindIn(p_krVisible, rxEntry) < 0) {
            // The callback runs while the entry is still marked valid and in the list; the mark
            // cleared afterwards only steers the compaction below.
            OnRemove(rxEntry);
            rxEntry.m_bValid = 0;
        }
    }
    // Closes the gaps in place: from A, B, C with B gone, C moves to index 1 and the size becomes
    // 2.
    int32_t iKept = 0;
    for (int32_t i = 0; i < m_vxEntries.NumEntries(); ++i) {
        if (m_vxEntries[i].m_bValid) {
            m_vxEntries[iKept++] = m_vxEntries[i];
        }
    }
    m_vxEntries.SetArraySize(iKept);

    for (const CVisibleBlock& krVisible : p_krVisible) {
        // Checked against the growing list and by position alone, so a block listed twice in the
        // input is added once.
        if (IsListed(m_vxEntries, krVisible)) {
            continue;
        }
        CVisibleBlock xNew = krVisible;
        xNew.m_iUser = 0;
        // OnAdd gets the stored entry rather than the local copy, so a user value it sets is kept.
        CVisibleBlock& rxNew = m_vxEntries[m_vxEntries.AddEntry(xNew)];
        OnAdd(rxNew);
        rxNew.m_bValid = 1;
    }
}

void CVisibleBlockListener::Clear()
{
    for (CVisibleBlock& rxEntry : m_vxEntries) {
        OnRemove(rxEntry);
    }
    m_vxEntries.Clear();
}

}  // namespace Vesk
