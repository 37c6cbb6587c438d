/*
 * Frees an expression subtree through an explicit work list and tells operands from leftover
 * syntax.
 */
#include "yExprNode.h"

YExprNode::~YExprNode()
{
    DynArray<YExprNode*> vpxPending;
    for (YExprNode* pxChild : m_vpxChildren) {
        vpxPending.AddEntry(pxChild);
    }
    m_vpxChildren.Clear();
    while (vpxPending.NumEntries() > 0) {
        YExprNode* pxNode = vpxPending[vpxPending.NumEntries() - 1];
        // Must come off before its children are appended, because removal works on the end of the
        // list.
        vpxPending.RemoveLastEntries(1);
        for (YExprNode* pxChild : pxNode->m_vpxChildren) {
            vpxPending.AddEntry(pxChild);
        }
        // Emptied first, so this delete does not descend.
        pxNode->m_vpxChildren.Clear();
        delete pxNode;
    }
}

bool YExprNode::IsOperand() const
{
    return m_iKind != kiOperator && m_iKind != kiOpenParen && m_iKind != kiCloseParen;
}
