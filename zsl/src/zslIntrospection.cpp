/*
 * Gives introspection nodes the defaults of a node without children, with name lookup and value
 * text built on the child accessors, and keeps created nodes in slots by index.
 */
#include "zsl/zslIntrospection.h"

#include <utility>

CIntrospectionNode* CIntrospectionNode::GetChild(int32_t)
{
    return nullptr;
}

YStr CIntrospectionNode::GetChildName(int32_t) const
{
    return YStr();
}

int32_t CIntrospectionNode::FindChild(const YStr& p_krName) const
{
    const int32_t iCount = NumChildren();
    for (int32_t i = 0; i < iCount; ++i) {
        // With duplicate names the lowest index wins.
        if (GetChildName(i) == p_krName) {
            return i;
        }
    }
    return -1;
}

YStr CIntrospectionNode::GetChildValueText(int32_t p_iIndex)
{
    CIntrospectionNode* pxChild = GetChild(p_iIndex);
    return pxChild != nullptr ? pxChild->GetName() : YStr("invalid");
}

CIntrospectionNode* CZslTreeKept::At(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || static_cast<size_t>(p_iIndex) >= m_vpxNodes.size()) {
        return nullptr;
    }
    return m_vpxNodes[static_cast<size_t>(p_iIndex)].get();
}

CIntrospectionNode* CZslTreeKept::Keep(int32_t p_iIndex, std::unique_ptr<CIntrospectionNode> p_pxNode)
{
    if (p_iIndex < 0) {
        return nullptr;
    }
    if (static_cast<size_t>(p_iIndex) >= m_vpxNodes.size()) {
        // Skipped slots are filled with null: keeping index 5 in an empty store makes six slots,
        // and At returns null for the first five.
        m_vpxNodes.resize(static_cast<size_t>(p_iIndex) + 1);
    }
    // Replacing a slot destroys the node it held, so earlier pointers to that node become invalid.
    m_vpxNodes[static_cast<size_t>(p_iIndex)] = std::move(p_pxNode);
    return m_vpxNodes[static_cast<size_t>(p_iIndex)].get();
}
