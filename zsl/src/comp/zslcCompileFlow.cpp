// Branches and loops: conditions, if, while, repeat, for and switch with
// their forward jumps.
#include "zslcCompiler.h"

#include "zslcMessages.h"
#include "zslcProcCodeEmitter.h"

namespace {

bool IsOneByteType(int32_t p_iTypeId)
{
    return p_iTypeId == kiTypeBool || p_iTypeId == kiTypeChar;
}

}  // namespace

void CCompiler::PatchTargets(const std::vector<int32_t>& p_krviWords, int32_t p_iTarget)
{
    for (int32_t iPos : p_krviWords) {
        m_pxCode->SetRawWord(iPos, static_cast<uint32_t>(p_iTarget));
    }
}

void CCompiler::OpenJumpScope(bool p_bLoop, int32_t p_iContinueTarget)
{
    SJumpScope xScope;
    xScope.m_bLoop = p_bLoop;
    xScope.m_iContinueTarget = p_iContinueTarget;
    m_vxJumpScopes.push_back(std::move(xScope));
}

void CCompiler::CloseJumpScope(int32_t p_iBreakTarget)
{
    const SJumpScope& krScope = m_vxJumpScopes.back();
    PatchTargets(krScope.m_viPendingContinues, krScope.m_iContinueTarget);
    PatchTargets(krScope.m_viPendingBreaks, p_iBreakTarget);
    m_vxJumpScopes.pop_back();
}

bool CCompiler::CompileCondition(const CExprStmt& p_krCondition, int32_t p_iMessage)
{
    const CExprToken* pkExpr = p_krCondition.GetExpression();
    const int32_t iLine = pkExpr != nullptr ? pkExpr->m_iLine : p_krCondition.m_iLine;
    if (pkExpr == nullptr) {
        return Fail(p_iMessage, TypeText(CTypePart(kiTypeVoid, kiQualValue)).c_str(), "", iLine);
    }
    // The statement's own locals are not in scope in its conditions: they
    // are not yet declared, or already destroyed.
    const CParseNode* pkStatement = p_krCondition.m_pxParent;
    const CParseNode* pkScope = pkStatement != nullptr ? pkStatement->m_pxParent : nullptr;
    if (pkStatement != nullptr && pkStatement->IsKind(NK_IfBranch) && pkScope != nullptr) {
        pkScope = pkScope->m_pxParent;
    }
    SExprResult xValue;
    if (!CompileExpression(pkExpr, pkScope, xValue, false, nullptr)) {
        return false;
    }
    CTypePart& rxType = xValue.m_xType;
    if (xValue.m_iKind == kiResTypeName) {
        return Fail(kiMsgTypeAsExpression, TypeText(rxType).c_str(), "", iLine);
    }
    if (rxType.m_iQualifier == kiQualReference && IsPlainTypeId(rxType.m_iTypeId)) {
        const int32_t iFlags = (IsOneByteType(rxType.m_iTypeId) ? 2 : 0) | (xValue.m_bTemporary ? 1 : 0);
        m_pxCode->Emit(iLine, OP_P2VAL, iFlags);
        m_bTemporariesPending = m_bTemporariesPending || iFlags != 0;
        rxType.m_iQualifier = kiQualValue;
    }
    if (rxType.m_iTypeId != kiTypeBool || rxType.m_iQualifier != kiQualValue) {
        return Fail(p_iMessage, TypeText(rxType).c_str(), "", iLine);
    }
    FlushTemporaries();
    return true;
}

bool CCompiler::CompileIf(CIfStmt& p_rxIf, const CTypePart& p_krReturnType)
{
    const bool bElse = p_rxIf.m_xElseBody.Count() > 0;
    const int32_t iBranches = p_rxIf.m_xBranches.Count();
    bool bAllReturned = bElse;
    std::vector<int32_t> viEndJumps;
    for (int32_t i = 0; i < iBranches; ++i) {
        CIfBranch& rxBranch = *p_rxIf.m_xBranches.Get(i);
        if (!CompileCondition(rxBranch.m_xCondition, kiMsgIfCondition)) {
            return false;
        }
        m_pxCode->Emit(rxBranch.m_iLine, OP_JZ, 0);
        const int32_t iExit = m_pxCode->GetPos();
        m_pxCode->EmitWord(kiJumpPlaceholder);
        bool bReturned = false;
        if (!CompileBranchBody(rxBranch.m_xBody, rxBranch, p_krReturnType, bReturned)) {
            return false;
        }
        bAllReturned = bAllReturned && bReturned;
        m_bJumped = false;
        if (bElse || i + 1 < iBranches) {
            m_pxCode->Emit(-1, OP_JMP, 0);
            viEndJumps.push_back(m_pxCode->GetPos());
            m_pxCode->EmitWord(kiJumpPlaceholder);
        }
        m_pxCode->SetRawWord(iExit, static_cast<uint32_t>(m_pxCode->GetPos()));
    }
    if (bElse) {
        bool bReturned = false;
        if (!CompileBranchBody(p_rxIf.m_xElseBody, p_rxIf, p_krReturnType, bReturned)) {
            return false;
        }
        bAllReturned = bAllReturned && bReturned;
        m_bJumped = false;
    }
    PatchTargets(viEndJumps, m_pxCode->GetPos());
    m_viReturnedMarkers.back() = bAllReturned ? 1 : 0;
    return true;
}

bool CCompiler::CompileLoopBody(CNodeList& p_rxBody, const CParseNode& p_krScope, const CTypePart& p_krReturnType)
{
    m_viLoopJumpMarkers.push_back(0);
    bool bReturned = false;
    if (!CompileBranchBody(p_rxBody, p_krScope, p_krReturnType, bReturned)) {
        return false;
    }
    const uint8_t iJumped = m_viLoopJumpMarkers.back();
    m_viLoopJumpMarkers.pop_back();
    m_viReturnedMarkers.back() = bReturned && iJumped == 0 ? 1 : 0;
    // A break or continue inside also keeps every enclosing loop from
    // counting as returned.
    if (!m_viLoopJumpMarkers.empty() && iJumped != 0) {
        m_viLoopJumpMarkers.back() = 1;
    }
    m_bJumped = false;
    return true;
}

bool CCompiler::CompileWhile(CWhileStmt& p_rxLoop, const CTypePart& p_krReturnType)
{
    const int32_t iStart = m_pxCode->GetPos();
    OpenJumpScope(true, iStart);
    if (!CompileCondition(p_rxLoop.m_xCondition, kiMsgWhileCondition)) {
        return false;
    }
    m_pxCode->Emit(p_rxLoop.m_iLine, OP_JZ, 0);
    const int32_t iExit = m_pxCode->GetPos();
    m_pxCode->EmitWord(kiJumpPlaceholder);
    if (!CompileLoopBody(p_rxLoop.m_xBody, p_rxLoop, p_krReturnType)) {
        return false;
    }
    m_pxCode->Emit(-1, OP_JMP, 0);
    m_pxCode->EmitWord(static_cast<uint32_t>(iStart));
    const int32_t iAfter = m_pxCode->GetPos();
    m_pxCode->SetRawWord(iExit, static_cast<uint32_t>(iAfter));
    CloseJumpScope(iAfter);
    return true;
}

bool CCompiler::CompileRepeat(CRepeatStmt& p_rxLoop, const CTypePart& p_krReturnType)
{
    const int32_t iStart = m_pxCode->GetPos();
    OpenJumpScope(true, -1);
    if (!CompileLoopBody(p_rxLoop.m_xBody, p_rxLoop, p_krReturnType)) {
        return false;
    }
    // The condition may follow a body that returned: it is still the
    // target of the continues, so no unreachable-code message here.
    m_vxJumpScopes.back().m_iContinueTarget = m_pxCode->GetPos();
    if (!CompileCondition(p_rxLoop.m_xCondition, kiMsgRepeatCondition)) {
        return false;
    }
    m_pxCode->Emit(p_rxLoop.m_iLine, OP_JZ, 0);
    m_pxCode->EmitWord(static_cast<uint32_t>(iStart));
    CloseJumpScope(m_pxCode->GetPos());
    return true;
}

bool CCompiler::CompileFor(CForStmt& p_rxLoop, const CTypePart& p_krReturnType)
{
    // Like the conditions, the clauses do not see the body's locals.
    const CParseNode* pkScope = p_rxLoop.m_pxParent;
    if (!CompileValueStatement(p_rxLoop.m_xInit, pkScope)) {
        return false;
    }
    const int32_t iCondition = m_pxCode->GetPos();
    int32_t iExit = -1;
    if (p_rxLoop.m_xCondition.GetExpression() != nullptr) {
        if (!CompileCondition(p_rxLoop.m_xCondition, kiMsgForCondition)) {
            return false;
        }
        m_pxCode->Emit(p_rxLoop.m_iLine, OP_JZ, 0);
        iExit = m_pxCode->GetPos();
        m_pxCode->EmitWord(kiJumpPlaceholder);
    }
    OpenJumpScope(true, -1);
    if (!CompileLoopBody(p_rxLoop.m_xBody, p_rxLoop, p_krReturnType)) {
        return false;
    }
    m_vxJumpScopes.back().m_iContinueTarget = m_pxCode->GetPos();
    if (!CompileValueStatement(p_rxLoop.m_xIteration, pkScope)) {
        return false;
    }
    m_pxCode->Emit(-1, OP_JMP, 0);
    m_pxCode->EmitWord(static_cast<uint32_t>(iCondition));
    const int32_t iAfter = m_pxCode->GetPos();
    if (iExit >= 0) {
        m_pxCode->SetRawWord(iExit, static_cast<uint32_t>(iAfter));
    }
    CloseJumpScope(iAfter);
    return true;
}

bool CCompiler::CompileSwitchSelector(const CSwitchStmt& p_krSwitch, int32_t& po_riType)
{
    const CExprToken* pkExpr = p_krSwitch.m_xSelector.GetExpression();
    const int32_t iLine = p_krSwitch.m_iLine;
    if (pkExpr == nullptr) {
        return Fail(kiMsgSwitchIntegral, TypeText(CTypePart(kiTypeVoid, kiQualValue)).c_str(), "", iLine);
    }
    SExprResult xValue;
    if (!CompileExpression(pkExpr, p_krSwitch.m_pxParent, xValue, false, nullptr)) {
        return false;
    }
    CTypePart& rxType = xValue.m_xType;
    if (xValue.m_iKind == kiResTypeName) {
        return Fail(kiMsgTypeAsExpression, TypeText(rxType).c_str(), "", iLine);
    }
    const bool bIntegral = rxType.m_iTypeId == kiTypeInt || rxType.m_iTypeId == kiTypeChar;
    if (!bIntegral || rxType.m_iQualifier == kiQualPointer) {
        return Fail(kiMsgSwitchIntegral, TypeText(rxType).c_str(), "", iLine);
    }
    if (rxType.m_iQualifier == kiQualReference) {
        const int32_t iFlags = (IsOneByteType(rxType.m_iTypeId) ? 2 : 0) | (xValue.m_bTemporary ? 1 : 0);
        m_pxCode->Emit(iLine, OP_P2VAL, iFlags);
        m_bTemporariesPending = m_bTemporariesPending || iFlags != 0;
    }
    FlushTemporaries();
    po_riType = rxType.m_iTypeId;
    return true;
}

bool CCompiler::CompileCaseValue(const CCaseClause& p_krCase, int32_t p_iSelectorType)
{
    // Only a literal of the selector's own type compares right with ICMP: a
    // real's bits or a string's pool index would compare as an int.
    const CExprToken* pkValue = p_krCase.m_xValue.GetExpression();
    const uint32_t iWanted = p_iSelectorType == kiTypeChar ? TT_Char : TT_Int;
    if (pkValue == nullptr || pkValue->m_iType != iWanted || pkValue->GetChildCount() != 0) {
        const char* pkFound = pkValue != nullptr ? LiteralTypeName(pkValue->m_iType) : "void";
        return Fail(kiMsgSwitchIntegral, (YStr(pkFound) + " case value").c_str(), "", p_krCase.m_iLine);
    }
    SExprResult xValue;
    return CompileExpression(pkValue, &p_krCase, xValue, false, nullptr);
}

bool CCompiler::CompileSwitch(CSwitchStmt& p_rxSwitch, const CTypePart& p_krReturnType)
{
    const int32_t iCases = p_rxSwitch.m_xCases.Count();
    int32_t iSelectorType = kiTypeInt;
    if (!CompileSwitchSelector(p_rxSwitch, iSelectorType)) {
        return false;
    }
    OpenJumpScope(false, -1);
    std::vector<int32_t> viCaseJumps;
    for (int32_t i = 0; i < iCases; ++i) {
        const CCaseClause& krCase = *p_rxSwitch.m_xCases.Get(i);
        // Every case but the last compares a copy of the selector.
        if (i + 1 < iCases) {
            m_pxCode->Emit(krCase.m_iLine, OP_DUP, 0);
        }
        if (!CompileCaseValue(krCase, iSelectorType)) {
            return false;
        }
        m_pxCode->Emit(krCase.m_iLine, OP_ICMP, 0);
        FlushTemporaries();
        m_pxCode->Emit(krCase.m_iLine, OP_JE, 0);
        viCaseJumps.push_back(m_pxCode->GetPos());
        m_pxCode->EmitWord(kiJumpPlaceholder);
    }
    if (iCases == 0) {
        m_pxCode->Emit(p_rxSwitch.m_iLine, OP_POP, 0);
    }
    std::vector<int32_t> viEndJumps;
    bool bAllReturned = p_rxSwitch.m_xDefaultBody.Count() > 0;
    for (int32_t i = -1; i < iCases; ++i) {
        CCaseClause* pxCase = p_rxSwitch.m_xCases.Get(i);
        if (pxCase != nullptr) {
            m_pxCode->SetRawWord(viCaseJumps[i], static_cast<uint32_t>(m_pxCode->GetPos()));
            if (i + 1 < iCases) {
                m_pxCode->Emit(pxCase->m_iLine, OP_POP, 0);
            }
        }
        CNodeList& rxBody = pxCase != nullptr ? pxCase->m_xBody : p_rxSwitch.m_xDefaultBody;
        const CParseNode& krScope = pxCase != nullptr ? static_cast<const CParseNode&>(*pxCase) : p_rxSwitch;
        bool bReturned = false;
        if (!CompileBranchBody(rxBody, krScope, p_krReturnType, bReturned)) {
            return false;
        }
        bAllReturned = bAllReturned && bReturned;
        m_bJumped = false;
        m_pxCode->Emit(-1, OP_JMP, 0);
        viEndJumps.push_back(m_pxCode->GetPos());
        m_pxCode->EmitWord(kiJumpPlaceholder);
    }
    const int32_t iAfter = m_pxCode->GetPos();
    PatchTargets(viEndJumps, iAfter);
    CloseJumpScope(iAfter);
    m_viReturnedMarkers.back() = bAllReturned ? 1 : 0;
    return true;
}
