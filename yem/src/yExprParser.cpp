#include "yExprParser.h"

#include <cstring>

namespace {

using NodeList = DynArray<YExprNode*>;

struct COperatorName
{
    const char* m_pkText;
    const char* m_pkName;
};

// One pass per entry, in this order: each operator is its own level.
const COperatorName kaxBinaryOps[] = {
    {"^", "pow"},           {"*", "mul"},        {"/", "div"},        {"%", "mod"},        {"+", "add"},
    {"-", "sub"},           {"&", "binand"},     {"|", "binor"},      {"&&", "logand"},    {"||", "logor"},
    {"==", "equal"},        {"!=", "notequal"},  {"<", "less"},       {">", "greater"},    {"<=", "lessequal"},
    {">=", "greaterequal"}, {"=", "assign"},     {"+=", "assignadd"}, {"-=", "assignsub"}, {"*=", "assignmul"},
    {"/=", "assigndiv"},    {"^=", "assignpow"}, {"%=", "assignmod"},
};

const COperatorName kaxUnaryOps[] = {{"-", "neg"}, {"!", "not"}, {"~", "inv"}};

const char* const kapkFusedOps[] = {"==", "<=", ">=", "!=", "+=", "-=", "*=", "/=", "%=", "^=", "&&", "||"};

bool IsOperator(const YExprNode* p_pkNode, const char* p_pkText)
{
    return p_pkNode->m_iKind == YExprNode::kiOperator && p_pkNode->m_sText == p_pkText;
}

YExprNode* LastOf(const NodeList& p_krList)
{
    return p_krList.NumEntries() > 0 ? p_krList[p_krList.NumEntries() - 1] : nullptr;
}

// The passes rewrite a list in place: entries before the write position are
// the output so far, so they never allocate.
class CListWriter
{
public:
    explicit CListWriter(NodeList& p_rxList) : m_rxList(p_rxList) {}
    ~CListWriter() { m_rxList.SetArraySize(m_iCount); }

    YExprNode* Last() const { return m_iCount > 0 ? m_rxList[m_iCount - 1] : nullptr; }
    void ReplaceLast(YExprNode* p_pxNode) { m_rxList[m_iCount - 1] = p_pxNode; }
    void Add(YExprNode* p_pxNode) { m_rxList[m_iCount++] = p_pxNode; }

private:
    NodeList& m_rxList;
    int32_t m_iCount = 0;
};

YStr WithoutQuotes(const char* p_pkText)
{
    // A string running over lines comes in pieces; a closing piece may be
    // the quote alone.
    const YStr kxText(p_pkText);
    const int32_t iLength = kxText.GetLength();
    return iLength >= 2 ? kxText.Mid(1, iLength - 2) : YStr();
}

// Applies the pass to the node's child list, then to the lists below it.
// False, with the tree left whole, when the tree is deeper than allowed.
template <class PASS>
bool EachList(YExprNode* p_pxNode, int32_t p_iDepth, PASS& p_rxPass)
{
    if (p_iDepth > YExprParser::kiMaxDepth) {
        return false;
    }
    p_rxPass(p_pxNode->m_vpxChildren);
    for (YExprNode* pxChild : p_pxNode->m_vpxChildren) {
        if (!EachList(pxChild, p_iDepth + 1, p_rxPass)) {
            return false;
        }
    }
    return true;
}

// An identifier followed by a group becomes a call holding the group's nodes.
void MakeCalls(NodeList& p_rxList)
{
    const int32_t iCount = p_rxList.NumEntries();
    CListWriter xOut(p_rxList);
    for (int32_t i = 0; i < iCount; ++i) {
        YExprNode* pxNode = p_rxList[i];
        if (pxNode->m_iKind == YExprNode::kiIdent && i + 1 < iCount && p_rxList[i + 1]->m_iKind == YExprNode::kiGroup) {
            YExprNode* pxGroup = p_rxList[++i];
            pxNode->m_vpxChildren = pxGroup->m_vpxChildren;
            pxGroup->m_vpxChildren.Clear();
            delete pxGroup;
            pxNode->m_iKind = YExprNode::kiOperation;
        }
        xOut.Add(pxNode);
    }
}

const char* UnaryName(const YExprNode* p_pkNode)
{
    for (const COperatorName& krOp : kaxUnaryOps) {
        if (IsOperator(p_pkNode, krOp.m_pkText)) {
            return krOp.m_pkName;
        }
    }
    return nullptr;
}

// Right to left, so that in "- - c" the inner sign has its operand before
// the outer one takes it. The output grows down from the list's end.
void MakeUnary(NodeList& p_rxList)
{
    const int32_t iCount = p_rxList.NumEntries();
    int32_t iFirst = iCount;
    for (int32_t i = iCount - 1; i >= 0; --i) {
        YExprNode* pxNode = p_rxList[i];
        const char* pkName = UnaryName(pxNode);
        const bool bPrefix = i == 0 || p_rxList[i - 1]->m_iKind == YExprNode::kiOperator;
        YExprNode* pxOperand = iFirst < iCount ? p_rxList[iFirst] : nullptr;
        if (pkName != nullptr && bPrefix && pxOperand != nullptr && pxOperand->IsOperand()) {
            ++iFirst;
            pxNode->m_iKind = YExprNode::kiOperation;
            pxNode->m_sText = pkName;
            pxNode->AddChild(pxOperand);
        }
        p_rxList[--iFirst] = pxNode;
    }
    for (int32_t i = iFirst; i < iCount; ++i) {
        p_rxList[i - iFirst] = p_rxList[i];
    }
    p_rxList.SetArraySize(iCount - iFirst);
}

bool Fuses(const YExprNode* p_pkLeft, const YExprNode* p_pkRight)
{
    if (p_pkLeft->m_iKind != YExprNode::kiOperator || p_pkRight->m_iKind != YExprNode::kiOperator ||
        p_pkLeft->m_sText.GetLength() != 1 || p_pkRight->m_sText.GetLength() != 1) {
        return false;
    }
    const char acPair[3] = {p_pkLeft->m_sText.GetAt(0), p_pkRight->m_sText.GetAt(0), 0};
    for (const char* pkFused : kapkFusedOps) {
        if (std::strcmp(pkFused, acPair) == 0) {
            return true;
        }
    }
    return false;
}

// A fused operator has two characters and so never fuses again: one sweep
// finds what rescanning from the start after each fusion would.
void FuseOperators(NodeList& p_rxList)
{
    const int32_t iCount = p_rxList.NumEntries();
    CListWriter xOut(p_rxList);
    for (int32_t i = 0; i < iCount; ++i) {
        YExprNode* pxNode = p_rxList[i];
        YExprNode* pxLast = xOut.Last();
        if (pxLast != nullptr && Fuses(pxLast, pxNode)) {
            pxLast->m_sText += pxNode->m_sText;
            delete pxNode;
            continue;
        }
        xOut.Add(pxNode);
    }
}

// Joins operand, operator, operand into one operation, left associative.
void MakeBinary(NodeList& p_rxList, const COperatorName& p_krOp)
{
    const int32_t iCount = p_rxList.NumEntries();
    CListWriter xOut(p_rxList);
    for (int32_t i = 0; i < iCount; ++i) {
        YExprNode* pxNode = p_rxList[i];
        YExprNode* pxLeft = xOut.Last();
        YExprNode* pxRight = i + 1 < iCount ? p_rxList[i + 1] : nullptr;
        if (IsOperator(pxNode, p_krOp.m_pkText) && pxLeft != nullptr && pxLeft->IsOperand() && pxRight != nullptr &&
            pxRight->IsOperand()) {
            pxNode->m_iKind = YExprNode::kiOperation;
            pxNode->m_sText = p_krOp.m_pkName;
            pxNode->AddChild(pxLeft);
            pxNode->AddChild(pxRight);
            xOut.ReplaceLast(pxNode);
            ++i;
            continue;
        }
        xOut.Add(pxNode);
    }
}

YExprNode* NodeOfToken(const YLexToken& p_krToken)
{
    switch (p_krToken.m_iKind) {
    case YLexer::kiIdent:
        return new YExprNode(YExprNode::kiIdent, p_krToken.m_sText);
    case YLexer::kiNumber:
        return new YExprNode(YExprNode::kiNumber, p_krToken.m_sText);
    case YLexer::kiQString:
    case YLexer::kiTString:
        return new YExprNode(YExprNode::kiString, WithoutQuotes(p_krToken.m_sText.c_str()));
    case YLexer::kiOp:
        return new YExprNode(YExprNode::kiOperator, p_krToken.m_sText);
    default:
        return nullptr;
    }
}

}  // namespace

bool YExprParser::IsReady()
{
    m_axTokens.Clear();
    return true;
}

int32_t YExprParser::AddToken(uint32_t p_iKind, const char* p_pkText, int32_t p_iLine, int32_t p_iColumn)
{
    YLexer::AddToken(p_iKind, p_pkText, p_iLine, p_iColumn);
    if (p_iKind == kiEOF || (p_iKind == kiWhitespace && m_axTokens.NumEntries() == 0)) {
        return 0;
    }
    if (m_axTokens.NumEntries() >= kiMaxTokens) {
        return kiTokenizeTooLong;
    }
    const int32_t iIndex = m_axTokens.NewEntry();
    m_axTokens[iIndex].m_iKind = p_iKind;
    m_axTokens[iIndex].m_sText = p_pkText;
    return 0;
}

// One sweep with a stack of open groups. An unmatched "(" stays as a node,
// followed by what its group had collected.
bool YExprParser::BuildGroups(YExprNode& p_rxRoot) const
{
    NodeList vpxOpen;
    vpxOpen.AddEntry(&p_rxRoot);
    for (const YLexToken& krToken : m_axTokens) {
        YExprNode* pxTop = LastOf(vpxOpen);
        if (krToken.m_iKind == kiOpenParen) {
            if (vpxOpen.NumEntries() > kiMaxDepth) {
                return false;
            }
            YExprNode* pxGroup = new YExprNode(YExprNode::kiGroup, "()");
            pxTop->AddChild(pxGroup);
            vpxOpen.AddEntry(pxGroup);
        } else if (krToken.m_iKind == kiCloseParen) {
            if (vpxOpen.NumEntries() > 1) {
                vpxOpen.RemoveLastEntries(1);
            } else {
                pxTop->AddChild(new YExprNode(YExprNode::kiCloseParen, ")"));
            }
        } else if (YExprNode* pxNode = NodeOfToken(krToken)) {
            pxTop->AddChild(pxNode);
        }
    }
    while (vpxOpen.NumEntries() > 1) {
        YExprNode* pxGroup = LastOf(vpxOpen);
        vpxOpen.RemoveLastEntries(1);
        // Nothing follows an open group in its parent's list.
        YExprNode* pxParent = LastOf(vpxOpen);
        pxParent->m_vpxChildren.RemoveLastEntries(1);
        pxParent->AddChild(new YExprNode(YExprNode::kiOpenParen, "("));
        for (YExprNode* pxChild : pxGroup->m_vpxChildren) {
            pxParent->AddChild(pxChild);
        }
        pxGroup->m_vpxChildren.Clear();
        delete pxGroup;
    }
    return true;
}

std::unique_ptr<YExprNode> YExprParser::Parse(const char* p_pkText)
{
    if (Tokenize(p_pkText) != kiTokenizeDone) {
        return nullptr;
    }
    auto pxRoot = std::make_unique<YExprNode>(YExprNode::kiGroup, "()");
    if (!BuildGroups(*pxRoot)) {
        return nullptr;
    }
    auto xCalls = [](NodeList& p_rxList) { MakeCalls(p_rxList); };
    auto xUnary = [](NodeList& p_rxList) { MakeUnary(p_rxList); };
    auto xFuse = [](NodeList& p_rxList) { FuseOperators(p_rxList); };
    if (!EachList(pxRoot.get(), 0, xCalls) || !EachList(pxRoot.get(), 0, xUnary) || !EachList(pxRoot.get(), 0, xFuse)) {
        return nullptr;
    }
    for (const COperatorName& krOp : kaxBinaryOps) {
        auto xBinary = [&krOp](NodeList& p_rxList) { MakeBinary(p_rxList, krOp); };
        if (!EachList(pxRoot.get(), 0, xBinary)) {
            return nullptr;
        }
    }
    // The last pass may have built a chain deeper than the bound.
    auto xNothing = [](NodeList&) {};
    if (!EachList(pxRoot.get(), 0, xNothing)) {
        return nullptr;
    }
    return pxRoot;
}
