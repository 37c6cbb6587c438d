/*
 * Implements the expression token tree and a few lookups on parse nodes. A token owns its children
 * and an optional template token, and the editing methods either take over a token, delete it or
 * hand it back to the caller. Tokens take their memory from a slot pool, and child pointers sit in
 * a list that moves to the heap when its inline room is full. Subtrees are freed through a work
 * list that strips each token before deleting it.
 */
#include "zslc/zslcTree.h"

#include "zslc/zslcTokenTextPool.h"
#include "zslcExprTokenPool.h"

#include <algorithm>
#include <vector>

namespace {

const char* const kapkTokenTypeNames[] = {
    "TT_None",      "TT_Ident",      "TT_Function",   "TT_Op",    "TT_PreDecr",    "TT_PostDecr",
    "TT_PreIncr",   "TT_PostIncr",   "TT_Var",        "TT_Own",   "TT_This",       "TT_Super",
    "TT_New",       "TT_Delete",     "TT_True",       "TT_False", "TT_Null",       "TT_ParOpen",
    "TT_ParClose",  "TT_BrackOpen",  "TT_BrackClose", "TT_Sub",   "TT_Index",      "TT_Comma",
    "TT_BraceOpen", "TT_BraceClose", "TT_Semicolon",  "TT_Dot",   "TT_Whitespace", "TT_Template",
};

const char* const kapkLiteralTokenNames[] = {
    "TT_ZslValue", "TT_String", "TT_Int",  "TT_Real", "TT_Bitset", "TT_Vec2",  "TT_Vec3",  "TT_Vec4",
    "TT_Mat2",     "TT_Mat3",   "TT_Mat4", "TT_Char", "TT_Rect",   "TT_Point", "TT_Color",
};

const char* const kapkLiteralNames[] = {
    "<unknown>", "string", "int",  "real", "bitset", "vec2",  "vec3",  "vec4",
    "mat2",      "mat3",   "mat4", "char", "rect",   "point", "color",
};

constexpr uint32_t kiTokenTypeCount = sizeof kapkTokenTypeNames / sizeof kapkTokenTypeNames[0];
constexpr uint32_t kiLiteralCount = sizeof kapkLiteralNames / sizeof kapkLiteralNames[0];

int32_t Clamped(int32_t p_iValue, int32_t p_iLow, int32_t p_iHigh)
{
    return p_iValue < p_iLow ? p_iLow : (p_iValue > p_iHigh ? p_iHigh : p_iValue);
}

}  // namespace

const char* ExprTokenTypeName(uint32_t p_iType)
{
    if (p_iType < kiTokenTypeCount) {
        return kapkTokenTypeNames[p_iType];
    }
    // The subtraction is unsigned, so a type below TT_ZslValue wraps to a huge number and fails
    // the range test too.
    const uint32_t iLiteral = p_iType - TT_ZslValue;
    return iLiteral < kiLiteralCount ? kapkLiteralTokenNames[iLiteral] : "<unknown>";
}

const char* LiteralTypeName(uint32_t p_iType)
{
    const uint32_t iLiteral = p_iType - TT_ZslValue;
    return iLiteral < kiLiteralCount ? kapkLiteralNames[iLiteral] : "<unknown>";
}

CExprToken::CExprToken(uint32_t p_iType, const YStr& p_krText, int32_t p_iLine, int32_t p_iFlags)
    : m_iType(p_iType), m_sText(p_krText), m_iLine(p_iLine), m_iFlags(p_iFlags)
{
    if (p_iType == TT_String) {
        // Only a text that really has both quotes loses them.
        const int32_t iLength = m_sText.GetLength();
        // Four characters, two of them quotes, become Mid(1, 2), the two in between; anything
        // shorter than two characters becomes empty.
        m_sText = iLength >= 2 ? m_sText.Mid(1, iLength - 2) : YStr();
    }
}

CExprToken::CExprToken(uint32_t p_iType, const char* p_pkText, int32_t p_iLine, int32_t p_iFlags)
    : CExprToken(p_iType, ZslcSharedText(p_pkText != nullptr ? p_pkText : ""), p_iLine, p_iFlags)
{
}

// The index must lie between 0 and the count; this is not checked here, and
// CExprToken::InsertChild clamps it beforehand.
void CExprChildList::Insert(int32_t p_iIndex, CExprToken* p_pxToken)
{
    if (m_iCount == m_iCapacity) {
        const int32_t iCapacity = m_iCapacity * 2;
        CExprToken** ppxItems = new CExprToken*[static_cast<size_t>(iCapacity)];
        // The items are copied while Items() still refers to the old storage, before the heap
        // pointer and capacity change.
        std::copy(Items(), Items() + m_iCount, ppxItems);
        if (m_iCapacity > kiInline) {
            delete[] m_ppxHeap;
        }
        m_ppxHeap = ppxItems;
        m_iCapacity = iCapacity;
    }
    CExprToken** ppxItems = Items();
    // The ranges overlap and shift right, so copying must start at the back or items would be
    // overwritten before they are moved.
    std::copy_backward(ppxItems + p_iIndex, ppxItems + m_iCount, ppxItems + m_iCount + 1);
    ppxItems[p_iIndex] = p_pxToken;
    ++m_iCount;
}

// Closes the gap without deleting the token; whoever calls this takes care of the pointer. The
// index is not checked.
void CExprChildList::Erase(int32_t p_iIndex)
{
    CExprToken** ppxItems = Items();
    std::copy(ppxItems + p_iIndex + 1, ppxItems + m_iCount, ppxItems + p_iIndex);
    --m_iCount;
}

// Frees the heap array only, not the tokens, and returns to the inline room.
void CExprChildList::Clear()
{
    if (m_iCapacity > kiInline) {
        delete[] m_ppxHeap;
        m_iCapacity = kiInline;
    }
    m_iCount = 0;
}

static_assert(sizeof(CExprToken) <= CExprTokenPool::kiSlotBytes, "a token must fit a pool slot");

// The requested size is ignored because every slot has the same size; a derived type larger than
// CExprToken would not be covered by the assertion above.
void* CExprToken::operator new(size_t)
{
    return CExprTokenPool::TakeSlot();
}

void CExprToken::operator delete(void* p_pToken)
{
    if (p_pToken != nullptr) {
        CExprTokenPool::GiveSlot(p_pToken);
    }
}

CExprToken::~CExprToken()
{
    // The test spares a leaf the work list, and tokens deleted by ClearSubtree arrive here already
    // stripped, so destructors do not nest with the depth of the tree.
    if (GetChildCount() > 0 || m_pxTemplate != nullptr) {
        ClearSubtree();
    }
}

// Deep copy owned by the caller, recursing once per level. The fields are assigned after default
// construction because the typed constructor would cut the ends off a string's text a second time.
CExprToken* CExprToken::Clone() const
{
    CExprToken* pxCopy = new CExprToken;
    pxCopy->m_iType = m_iType;
    pxCopy->m_sText = m_sText;
    pxCopy->m_sText2 = m_sText2;
    pxCopy->m_iLine = m_iLine;
    pxCopy->m_iFlags = m_iFlags;
    pxCopy->m_vsStrings = m_vsStrings;
    if (m_pxTemplate != nullptr) {
        pxCopy->m_pxTemplate = m_pxTemplate->Clone();
    }
    for (const CExprToken* pkChild : m_vpxChildren) {
        pxCopy->m_vpxChildren.Add(pkChild->Clone());
    }
    return pxCopy;
}

CExprToken* CExprToken::GetChild(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < GetChildCount() ? m_vpxChildren[p_iIndex] : nullptr;
}

// Takes ownership of the token and returns the resulting child count; null is ignored.
int32_t CExprToken::AppendChild(CExprToken* p_pxToken)
{
    if (p_pxToken != nullptr) {
        m_vpxChildren.Add(p_pxToken);
    }
    return GetChildCount();
}

void CExprToken::InsertChild(int32_t p_iIndex, CExprToken* p_pxToken)
{
    if (p_pxToken == nullptr) {
        return;
    }
    const int32_t iIndex = Clamped(p_iIndex, 0, GetChildCount());
    m_vpxChildren.Insert(iIndex, p_pxToken);
}

// Removes an inclusive range and puts the replacement in its place: with children a b c d, range 1
// to 2 and replacement x leave a x d. An empty range only inserts. Without p_bDestroy the removed
// tokens are not returned, so the caller must already hold them.
void CExprToken::RemoveChildren(int32_t p_iFirst, int32_t p_iLast, CExprToken* p_pxReplacement, bool p_bDestroy)
{
    const int32_t iFirst = Clamped(p_iFirst, 0, GetChildCount());
    const int32_t iLast = Clamped(p_iLast, -1, GetChildCount() - 1);
    // Going backwards keeps the positions still to be visited valid after each erase.
    for (int32_t i = iLast; i >= iFirst; --i) {
        if (p_bDestroy) {
            delete m_vpxChildren[i];
        }
        m_vpxChildren.Erase(i);
    }
    InsertChild(iFirst, p_pxReplacement);
}

CExprToken* CExprToken::DetachChild(int32_t p_iIndex)
{
    CExprToken* pxChild = GetChild(p_iIndex);
    if (pxChild != nullptr) {
        m_vpxChildren.Erase(p_iIndex);
    }
    return pxChild;
}

// The caller owns the returned old child. On null nothing was changed, and the new token still
// belongs to the caller.
CExprToken* CExprToken::ReplaceChild(int32_t p_iIndex, CExprToken* p_pxToken)
{
    CExprToken* pxOld = GetChild(p_iIndex);
    if (pxOld == nullptr || p_pxToken == nullptr) {
        return nullptr;
    }
    m_vpxChildren[p_iIndex] = p_pxToken;
    return pxOld;
}

void CExprToken::SetTemplate(CExprToken* p_pxTemplate)
{
    // Setting the same template again must not delete it.
    if (p_pxTemplate != m_pxTemplate) {
        delete m_pxTemplate;
        m_pxTemplate = p_pxTemplate;
    }
}

CExprToken* CExprToken::DetachTemplate()
{
    CExprToken* pxTemplate = m_pxTemplate;
    m_pxTemplate = nullptr;
    return pxTemplate;
}

// Passes ownership of the children and the template to the list and leaves this token a leaf. It
// goes one level deep; ClearSubtree repeats it for the rest.
void CExprToken::MoveSubtreeTo(std::vector<CExprToken*>& p_rvpxPending)
{
    for (CExprToken* pxChild : m_vpxChildren) {
        p_rvpxPending.push_back(pxChild);
    }
    m_vpxChildren.Clear();
    if (m_pxTemplate != nullptr) {
        p_rvpxPending.push_back(m_pxTemplate);
        m_pxTemplate = nullptr;
    }
}

void CExprToken::Clear()
{
    // Freed through a work list, not by recursion: a deeply nested
    // expression must not exhaust the stack on its way out.
    if (GetChildCount() > 0 || m_pxTemplate != nullptr) {
        ClearSubtree();
    }
    // The type, line and flags keep their values; only texts, strings and the subtree go.
    m_vsStrings.Clear();
    m_sText.Empty();
    m_sText2.Empty();
}

void CExprToken::ClearSubtree()
{
    std::vector<CExprToken*> vpxPending;
    vpxPending.reserve(16);
    MoveSubtreeTo(vpxPending);
    while (!vpxPending.empty()) {
        CExprToken* pxToken = vpxPending.back();
        vpxPending.pop_back();
        // Must come before the delete, or the destructor would start a work list of its own for
        // this token's children.
        pxToken->MoveSubtreeTo(vpxPending);
        delete pxToken;
    }
}

// Starts at the parent, not at this node. The match is tested before the stop, so the nearest
// procedure or class can itself be the result, but nothing beyond it is found.
CParseNode* CParseNode::FindEnclosing(int32_t p_iMask) const
{
    for (CParseNode* pxNode = m_pxParent; pxNode != nullptr; pxNode = pxNode->m_pxParent) {
        if (pxNode->IsKind(p_iMask)) {
            return pxNode;
        }
        if (pxNode->IsKind(kiProcKindMask | NK_Class)) {
            break;
        }
    }
    return nullptr;
}

// The else body follows the branches: with two branches, 0 and 1 give their bodies and 2 gives the
// else body.
CNodeList* CIfStmt::GetChildList(int32_t p_iIndex)
{
    if (p_iIndex == m_xBranches.Count()) {
        return &m_xElseBody;
    }
    CIfBranch* pxBranch = m_xBranches.Get(p_iIndex);
    return pxBranch != nullptr ? &pxBranch->m_xBody : nullptr;
}

// Numbered like CIfStmt, with the default body after the last case.
CNodeList* CSwitchStmt::GetChildList(int32_t p_iIndex)
{
    if (p_iIndex == m_xCases.Count()) {
        return &m_xDefaultBody;
    }
    CCaseClause* pxCase = m_xCases.Get(p_iIndex);
    return pxCase != nullptr ? &pxCase->m_xBody : nullptr;
}
