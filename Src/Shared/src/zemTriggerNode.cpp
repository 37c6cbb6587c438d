/*
 * Keeps one node of a tree that owns its child nodes and lists triggers by bare pointer. Children
 * come in through AddChild and leave through DetachChild, and both keep the parent link in step
 * with ownership, which Contains relies on when it climbs towards the root. Methods that take an
 * index answer null or false outside the range. SortNode orders children and triggers with
 * TriggerCompareNames, which works on the keys of TrigNodeSortKey.
 */
#include "zem/zemTriggerNode.h"

#include "zem/zemTriggerDesc.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace ZEM {

namespace {

// Digits 0..9, letters of either case 10..35, other bytes as they are.
int8_t TrigNodeSortKey(char p_cChar)
{
    const unsigned char cByte = static_cast<unsigned char>(p_cChar);
    if (cByte >= '0' && cByte <= '9') {
        return static_cast<int8_t>(cByte - '0');
    }
    // The test below 128 keeps this to ASCII letters, as isalpha may accept more bytes under
    // another locale. 'c' and 'C' both give 10 + 2 = 12.
    if (std::isalpha(cByte) != 0 && cByte < 128) {
        return static_cast<int8_t>(10 + (std::tolower(cByte) - 'a'));
    }
    // A byte from 128 up turns negative here and sorts ahead of the digits; '_' stays 95 and sorts
    // after the letters.
    return static_cast<int8_t>(cByte);
}

// One bubble pass over any list; true when it swapped.
template <class T, class FNAME>
bool TrigNodeBubblePass(std::vector<T>& p_rvList, bool p_bAscending, FNAME p_fName)
{
    bool bSwapped = false;
    for (size_t i = 1; i < p_rvList.size(); ++i) {
        const int32_t iOrder = TriggerCompareNames(p_fName(p_rvList[i - 1]), p_fName(p_rvList[i]));
        // Only a strict misorder swaps. Equal names keep their order, and if they swapped too, the
        // loops in SortNode would not end.
        if (p_bAscending ? iOrder > 0 : iOrder < 0) {
            std::swap(p_rvList[i - 1], p_rvList[i]);
            bSwapped = true;
        }
    }
    return bSwapped;
}

}  // namespace

// The sign gives the order: negative puts A first, and "Gate" against "gATE" gives 0. The first
// differing key decides, so "a10" comes before "a9" with 1 - 9 = -8. When one name begins the
// other, the shorter comes first.
int32_t TriggerCompareNames(const YStr& p_krA, const YStr& p_krB)
{
    const int32_t iLenA = p_krA.GetLength();
    const int32_t iLenB = p_krB.GetLength();
    const char* pkA = p_krA.c_str();
    const char* pkB = p_krB.c_str();
    for (int32_t i = 0; i < std::min(iLenA, iLenB); ++i) {
        const int32_t iA = TrigNodeSortKey(pkA[i]);
        const int32_t iB = TrigNodeSortKey(pkB[i]);
        if (iA != iB) {
            return iA - iB;
        }
    }
    return iLenA - iLenB;
}

CTriggerNode::CTriggerNode(const YStr& p_krName, CTriggerNode* p_pxParent) : m_sName(p_krName), m_pxParent(p_pxParent)
{
}

int32_t CTriggerNode::AddTrigger(CTriggerDesc* p_pxTrigger)
{
    // Null and a trigger already listed are both refused with -1, so a pointer stands in the list
    // once at most.
    if (p_pxTrigger == nullptr || FindTrigger(p_pxTrigger) >= 0) {
        return -1;
    }
    m_vpxTriggers.push_back(p_pxTrigger);
    return NumTriggers() - 1;
}

int32_t CTriggerNode::FindTrigger(const CTriggerDesc* p_pkTrigger) const
{
    const auto it = std::find(m_vpxTriggers.begin(), m_vpxTriggers.end(), p_pkTrigger);
    return it == m_vpxTriggers.end() ? -1 : static_cast<int32_t>(it - m_vpxTriggers.begin());
}

CTriggerDesc* CTriggerNode::GetTrigger(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumTriggers() ? m_vpxTriggers[p_iIndex] : nullptr;
}

// Takes the pointer out of the list and leaves the trigger itself alive; the triggers behind it
// move down one index.
bool CTriggerNode::RemTrigger(const CTriggerDesc* p_pkTrigger)
{
    const int32_t iIndex = FindTrigger(p_pkTrigger);
    if (iIndex < 0) {
        return false;
    }
    m_vpxTriggers.erase(m_vpxTriggers.begin() + iIndex);
    return true;
}

bool CTriggerNode::MoveTrigger(int32_t p_iIndex, bool p_bUp)
{
    const int32_t iOther = p_bUp ? p_iIndex - 1 : p_iIndex + 1;
    // Both places must exist: with three triggers, moving index 2 down asks for place 3 and fails.
    if (p_iIndex < 0 || p_iIndex >= NumTriggers() || iOther < 0 || iOther >= NumTriggers()) {
        return false;
    }
    std::swap(m_vpxTriggers[static_cast<size_t>(p_iIndex)], m_vpxTriggers[static_cast<size_t>(iOther)]);
    return true;
}

CTriggerNode* CTriggerNode::GetChild(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumChildren() ? m_vpxChildren[p_iIndex].get() : nullptr;
}

// Names need not be unique, as AddChild doesn't compare them; the first match wins.
int32_t CTriggerNode::GetChildIdx(const YStr& p_krName) const
{
    for (int32_t i = 0; i < NumChildren(); ++i) {
        if (m_vpxChildren[i]->m_sName == p_krName) {
            return i;
        }
    }
    return -1;
}

int32_t CTriggerNode::IndexOfChild(const CTriggerNode* p_pkChild) const
{
    for (int32_t i = 0; i < NumChildren(); ++i) {
        if (m_vpxChildren[i].get() == p_pkChild) {
            return i;
        }
    }
    return -1;
}

// Takes ownership; the child must not be null. The returned pointer stays good when the list
// grows, because only the owning pointers move.
CTriggerNode* CTriggerNode::AddChild(std::unique_ptr<CTriggerNode> p_pxChild)
{
    p_pxChild->m_pxParent = this;
    m_vpxChildren.push_back(std::move(p_pxChild));
    return m_vpxChildren.back().get();
}

std::unique_ptr<CTriggerNode> CTriggerNode::DetachChild(int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= NumChildren()) {
        return nullptr;
    }
    // Moved out before the erase, which would otherwise delete the node. The caller then owns it
    // and its subtree.
    std::unique_ptr<CTriggerNode> pxChild = std::move(m_vpxChildren[p_iIndex]);
    m_vpxChildren.erase(m_vpxChildren.begin() + p_iIndex);
    pxChild->m_pxParent = nullptr;
    return pxChild;
}

// Climbs the parent links from the given node, so a node contains itself and null is contained
// nowhere.
bool CTriggerNode::Contains(const CTriggerNode* p_pkNode) const
{
    for (const CTriggerNode* pkWalk = p_pkNode; pkWalk != nullptr; pkWalk = pkWalk->m_pxParent) {
        if (pkWalk == this) {
            return true;
        }
    }
    return false;
}

void CTriggerNode::SetNodeEnabled(bool p_bEnabled, bool p_bRecursive)
{
    m_bEnabled = p_bEnabled;
    for (CTriggerDesc* pxTrigger : m_vpxTriggers) {
        // The flag means disabled, hence the negation.
        pxTrigger->SetFlag(CTriggerDesc::TF_NodeDisabled, !p_bEnabled);
    }
    if (p_bRecursive) {
        for (std::unique_ptr<CTriggerNode>& rpxChild : m_vpxChildren) {
            rpxChild->SetNodeEnabled(p_bEnabled, true);
        }
    }
}

void CTriggerNode::SortNode(bool p_bAscending, bool p_bRecursive)
{
    // Passes repeat until one makes no swap, which also covers empty lists and lists of one.
    while (TrigNodeBubblePass(m_vpxChildren, p_bAscending,
                              [](const std::unique_ptr<CTriggerNode>& p_krpxNode) { return p_krpxNode->m_sName; })) {
    }
    while (TrigNodeBubblePass(m_vpxTriggers, p_bAscending,
                              [](const CTriggerDesc* p_pkTrigger) { return p_pkTrigger->m_sName; })) {
    }
    if (p_bRecursive) {
        for (std::unique_ptr<CTriggerNode>& rpxChild : m_vpxChildren) {
            rpxChild->SortNode(p_bAscending, true);
        }
    }
}

}  // namespace ZEM
