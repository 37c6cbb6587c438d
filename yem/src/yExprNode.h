#pragma once
// A node of an expression tree as YExprParser builds it. A node owns its
// children; deleting it deletes the whole subtree.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

class YExprNode
{
public:
    enum EKind : int32_t
    {
        kiIdent = 1,
        kiOperation = 2,  // text: operator or called name; children: operands
        kiOperator = 3,   // an operator still without its operands
        kiNumber = 4,
        kiString = 5,      // text without its quotes
        kiOpenParen = 7,   // left only when unmatched
        kiCloseParen = 8,  // left only when unmatched
        kiGroup = 9,       // text "()"; also the root
    };

    YExprNode(int32_t p_iKind, const YStr& p_krText) : m_iKind(p_iKind), m_sText(p_krText) {}
    // Frees the subtree without recursion, so any depth is safe.
    ~YExprNode();
    YExprNode(const YExprNode&) = delete;
    YExprNode& operator=(const YExprNode&) = delete;

    // Kinds that stand for a value: everything but operators and unmatched
    // brackets.
    bool IsOperand() const;

    int32_t NumChildren() const { return m_vpxChildren.NumEntries(); }
    YExprNode* GetChild(int32_t p_iIndex) const { return m_vpxChildren[p_iIndex]; }
    // Takes ownership.
    void AddChild(YExprNode* p_pxChild) { m_vpxChildren.AddEntry(p_pxChild); }

    int32_t m_iKind;
    YStr m_sText;
    int32_t m_iWord = 0;  // free for the tree's user
    DynArray<YExprNode*> m_vpxChildren;
};
