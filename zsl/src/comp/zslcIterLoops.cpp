// Iteration loops become for loops: "iterloop (c, v) do ... enditerloop"
// stands for
//   begin; var int v; for (v = 0) cond (v < c.NumEntries()) iter (++v) do ... endfor end;
#include "zslcCompiler.h"

#include <vector>

namespace {

CExprToken* MakeToken(uint32_t p_iType, const char* p_pkText, int32_t p_iLine)
{
    return new CExprToken(p_iType, YStr(p_pkText), p_iLine, kiCaretNone);
}

// The loop variable as the parser writes a plain name: owned by "own".
CExprToken* MakeVariable(const YStr& p_krName, int32_t p_iLine)
{
    CExprToken* pxVar = new CExprToken(TT_Var, p_krName, p_iLine, kiCaretNone);
    pxVar->AppendChild(MakeToken(TT_Own, "own", p_iLine));
    return pxVar;
}

// The first child is the left operand or target, the second the right one: "v < n" becomes op_Less
// with children v and n.
CExprToken* MakeCall(const char* p_pkName, CExprToken* p_pxFirst, CExprToken* p_pxSecond, int32_t p_iLine)
{
    CExprToken* pxCall = MakeToken(TT_Function, p_pkName, p_iLine);
    pxCall->AppendChild(p_pxFirst);
    pxCall->AppendChild(p_pxSecond);
    return pxCall;
}

// Breaks and continues that left the iteration loop now leave the for loop.
void Retarget(CNodeList& p_rxList, const CParseNode* p_pkOld, CParseNode* p_pxNew)
{
    for (CParseNode* pxNode : p_rxList) {
        if (pxNode->IsKind(NK_Break | NK_Continue)) {
            CJumpStmt* pxJump = static_cast<CJumpStmt*>(pxNode);
            // Only jumps aimed at the old loop change. Those of loops nested in the body keep
            // their target, although the walk passes through them. The old pointer is compared,
            // not dereferenced.
            if (pxJump->m_pxTarget == p_pkOld) {
                pxJump->m_pxTarget = p_pxNew;
            }
        }
        for (int32_t i = 0; i < pxNode->GetChildListCount(); ++i) {
            CNodeList* pxList = pxNode->GetChildList(i);
            if (pxList != nullptr) {
                Retarget(*pxList, p_pkOld, p_pxNew);
            }
        }
    }
}

std::vector<CParseNode*> DetachAll(CNodeList& p_rxList)
{
    std::vector<CParseNode*> vpxNodes(static_cast<size_t>(p_rxList.Count()));
    // Nodes come off the end, so the vector is filled backwards to keep source order: with three
    // nodes, slots 2, 1 and 0. The list is empty afterwards.
    for (size_t i = vpxNodes.size(); i > 0; --i) {
        vpxNodes[i - 1] = p_rxList.DetachLast();
    }
    return vpxNodes;
}

// Returns a new block holding the declaration and the for loop. The body is moved out of p_rxLoop,
// which the caller still has to delete.
CBlockStmt* Expand(CIterLoopStmt& p_rxLoop)
{
    const int32_t iLine = p_rxLoop.m_iLine;
    // A reference into the old loop, which must therefore live until the expansion is finished.
    const YStr& rkVar = p_rxLoop.m_sVarName;
    auto* pxBlock = new CBlockStmt;
    pxBlock->SetPosition(p_rxLoop.m_pxParent, iLine);
    auto* pxDecl = new CVarDecl;
    pxDecl->SetPosition(pxBlock, iLine);
    pxDecl->m_xType = CTypePart(kiTypeInt, kiQualValue);
    pxDecl->m_xType.m_sName = "int";
    pxDecl->m_sName = rkVar;
    pxBlock->m_xBody.Append(pxDecl);
    auto* pxFor = new CForStmt;
    pxFor->SetPosition(pxBlock, iLine);
    pxFor->m_xInit.m_xRoot.AppendChild(
        MakeCall("op_Assign", MakeVariable(rkVar, iLine), MakeToken(TT_Int, "0", iLine), iLine));
    const CExprToken* pkCollection = p_rxLoop.m_xCollection.GetExpression();
    CExprToken* pxCount = MakeToken(TT_Function, "NumEntries", iLine);
    // The collection is cloned because the old loop keeps its own expression and is deleted later.
    // Without a collection the count hangs on "own", like a plain name.
    pxCount->AppendChild(pkCollection != nullptr ? pkCollection->Clone() : MakeToken(TT_Own, "own", iLine));
    pxFor->m_xCondition.m_xRoot.AppendChild(MakeCall("op_Less", MakeVariable(rkVar, iLine), pxCount, iLine));
    // Built by hand, since MakeCall appends two operands and the increment has one.
    CExprToken* pxStep = MakeToken(TT_Function, "op_PreIncr", iLine);
    pxStep->AppendChild(MakeVariable(rkVar, iLine));
    pxFor->m_xIteration.m_xRoot.AppendChild(pxStep);
    for (CParseNode* pxNode : DetachAll(p_rxLoop.m_xBody)) {
        // Without this the moved nodes would still name the old loop as parent after its deletion.
        pxNode->m_pxParent = pxFor;
        pxFor->m_xBody.Append(pxNode);
    }
    // Has to follow the move, as it walks the for loop's body, and has to precede the deletion of
    // the old loop, or its breaks and continues would point to freed memory.
    Retarget(pxFor->m_xBody, &p_rxLoop, pxFor);
    pxBlock->m_xBody.Append(pxFor);
    return pxBlock;
}

}  // namespace

// Replaces the loops of this list first and descends afterwards, so an iterloop nested in another
// is expanded at its new place inside the for loop.
void CCompiler::ExpandIterLoops(CNodeList& p_rxList)
{
    bool bAny = false;
    for (CParseNode* pxNode : p_rxList) {
        bAny = bAny || pxNode->IsKind(NK_IterLoop);
    }
    // A list without iteration loops is left as it is; otherwise it is emptied and refilled in the
    // same order, each loop giving way to its block.
    if (bAny) {
        for (CParseNode* pxNode : DetachAll(p_rxList)) {
            if (!pxNode->IsKind(NK_IterLoop)) {
                p_rxList.Append(pxNode);
                continue;
            }
            p_rxList.Append(Expand(static_cast<CIterLoopStmt&>(*pxNode)));
            // Safe only after Expand, which has taken the body and copied the rest.
            delete pxNode;
        }
    }
    for (CParseNode* pxNode : p_rxList) {
        for (int32_t i = 0; i < pxNode->GetChildListCount(); ++i) {
            CNodeList* pxList = pxNode->GetChildList(i);
            if (pxList != nullptr) {
                ExpandIterLoops(*pxList);
            }
        }
    }
}
