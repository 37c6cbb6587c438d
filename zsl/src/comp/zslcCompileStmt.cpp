// Statements: the statement list with its reachability markers, local
// declarations, expression statements, blocks, return, break and continue.
#include "zslcCompiler.h"

#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zslcMessages.h"
#include "zslcProcCodeEmitter.h"

namespace {

// Slots in a class's method table. CompileVarDecl asks whether 0 and 1 are exported before it
// constructs a local of another class; CheckReturnValue reads the signature in slot 2 to name the
// assignment in its message.
constexpr int32_t kiSlotConstructor = 0;
constexpr int32_t kiSlotDestructor = 1;
constexpr int32_t kiSlotAssign = 2;

// The variable table entry of a local declaration.
int32_t FindDeclaredLocal(const CVarTable& p_krVars, const CVarDecl& p_krDecl)
{
    // Name and enclosing node must both match, so two blocks that each declare a local "i" have an
    // entry apiece and a declaration finds the one of its own block.
    for (int32_t i = 0; i < p_krVars.NumEntries(); ++i) {
        const CVarEntry& krEntry = p_krVars.GetEntry(i);
        const bool bSameScope = krEntry.IsLocal() && krEntry.m_pkScope == p_krDecl.m_pxParent;
        if (bSameScope && krEntry.m_sName == p_krDecl.m_sName.c_str()) {
            return i;
        }
    }
    // CompileVarDecl turns this into an internal error.
    return -1;
}

bool IsClassType(int32_t p_iTypeId)
{
    // A range test: ids from kiTypeVec2 upward count as classes, so the order of the type id
    // constants matters to the return checks below.
    return p_iTypeId >= kiTypeVec2;
}

// Pointer against pointer, value or reference against value or reference;
// a class object may also go back through a reference as its pointer and
// the other way round.
bool QualifiersFit(const CTypePart& p_krFound, const CTypePart& p_krDeclared)
{
    if (p_krFound.IsPointer() == p_krDeclared.IsPointer()) {
        return true;
    }
    // Reached when exactly one side is a pointer. A class reference found where a pointer is
    // declared passes; a class value there fails, because one side is kiQualValue, and so does a
    // reference to a type below kiTypeVec2.
    const bool bIndirect = p_krFound.m_iQualifier != kiQualValue && p_krDeclared.m_iQualifier != kiQualValue;
    return bIndirect && IsClassType(p_krFound.m_iTypeId);
}

}  // namespace

// Compiles the nodes in order and stops at the first failure. Reachability rests on two pieces of
// state: the top of m_viReturnedMarkers, which belongs to this list, and m_bJumped, which nested
// lists share.
bool CCompiler::CompileStatementList(CNodeList& p_rxList, const CTypePart& p_krReturnType)
{
    // back() below needs at least one marker. ResetProcedureState leaves one for the procedure
    // body and CompileBranchBody pushes one for a nested list.
    if (m_viReturnedMarkers.empty()) {
        m_viReturnedMarkers.push_back(0);
    }
    for (CParseNode* pxNode : p_rxList) {
        // Skipped before the reachability test, so an empty node after a return is no error.
        if (pxNode->IsKind(NK_None)) {
            continue;
        }
        // Tested before the statement is compiled: in "return; x = 1;" the return passes and sets
        // the marker, then the assignment fails with its own line.
        if (m_viReturnedMarkers.back() != 0 || m_bJumped) {
            return Fail(kiMsgUnreachable, "", "", pxNode->m_iLine);
        }
        if (!CompileStatement(*pxNode, p_krReturnType)) {
            return false;
        }
        // Temporaries still pending after the statement are cleared here and not carried into the
        // next one.
        FlushTemporaries();
    }
    return true;
}

// Dispatches on the node kind, which decides the static_cast. The return type is handed to the
// statements that can hold a return somewhere inside them.
bool CCompiler::CompileStatement(CParseNode& p_rxNode, const CTypePart& p_krReturnType)
{
    switch (p_rxNode.m_iKind) {
    case NK_VarDecl:
        return CompileVarDecl(static_cast<CVarDecl&>(p_rxNode));
    case NK_Expr:
        return CompileExprStatement(static_cast<const CExprStmt&>(p_rxNode));
    case NK_If:
        return CompileIf(static_cast<CIfStmt&>(p_rxNode), p_krReturnType);
    case NK_While:
        return CompileWhile(static_cast<CWhileStmt&>(p_rxNode), p_krReturnType);
    case NK_Repeat:
        return CompileRepeat(static_cast<CRepeatStmt&>(p_rxNode), p_krReturnType);
    case NK_For:
        return CompileFor(static_cast<CForStmt&>(p_rxNode), p_krReturnType);
    case NK_Switch:
        return CompileSwitch(static_cast<CSwitchStmt&>(p_rxNode), p_krReturnType);
    case NK_Return:
        return CompileReturn(static_cast<CReturnStmt&>(p_rxNode), p_krReturnType);
    // Both kinds share CJumpStmt; CompileJump tells them apart by the kind again.
    case NK_Break:
    case NK_Continue:
        return CompileJump(static_cast<CJumpStmt&>(p_rxNode));
    case NK_Block:
        return CompileBlock(static_cast<CBlockStmt&>(p_rxNode), p_krReturnType);
    case NK_IterLoop:
        // Expanded before the body is compiled; one left over was never
        // given a for loop to stand for.
        return Fail(kiMsgInternal, "unexpanded iteration loop", "", p_rxNode.m_iLine);
    // A kind without a case emits nothing and still counts as compiled, so a new statement node
    // needs its own case above.
    default:
        return true;
    }
}

// Emits the construction of a local into the slot the variable table gave it. The form depends on
// the entry: nothing for a reference, a null-argument pointer construction, an array construction
// with element type and count, or a plain construction by type id.
bool CCompiler::CompileVarDecl(CVarDecl& p_rxDecl)
{
    const int32_t iLine = p_rxDecl.m_iLine;
    const int32_t iEntry = FindDeclaredLocal(m_xVars, p_rxDecl);
    // CVarTable::Build has run over the body before the statements are compiled, so a declaration
    // without an entry is an internal error and not a mistake in the script.
    if (iEntry < 0) {
        return Fail(kiMsgInternal, "local without variable entry: ", p_rxDecl.m_sName.c_str(), iLine);
    }
    // Locals are constructed without arguments; arguments written after the
    // name would be dropped silently.
    if (p_rxDecl.m_xCtorArgs.Count() > 0) {
        return Fail(kiMsgNotAllowed, "constructor arguments for local", p_rxDecl.m_sName.c_str(), iLine);
    }
    // The entry exists from the start of the procedure; this records that the compiler has now
    // reached the declaration itself.
    m_xVars.SetDeclared(iEntry, true);
    const CVarEntry& krEntry = m_xVars.GetEntry(iEntry);
    const CTypePart& krType = krEntry.m_xType;
    const int32_t iTypeId = krType.m_iTypeId;
    if (krEntry.m_iQualifier == kiQualReference) {
        return true;
    }
    if (krEntry.m_iQualifier == kiQualPointer) {
        // The type id is the operand of the instruction and the frame slot follows as a word of
        // its own. OP_CONSTRUCT below has the same layout.
        m_pxCode->Emit(iLine, OP_CONSTRUCTPTR, iTypeId);
        m_pxCode->EmitWord(static_cast<uint32_t>(krEntry.m_iSlot));
        return !m_pxCode->HasOverflow();
    }
    if (iTypeId == kiTypeArray) {
        // Without an element part neither the element type nor the count is known, so no
        // construction can be emitted.
        const CTypeRefExt* pkElement = krType.GetElementPart();
        if (pkElement == nullptr) {
            return Fail(kiMsgInvalidType, krType.m_sName.c_str(), "", iLine);
        }
        return m_pxCode->EmitConstructArray(iLine, pkElement->m_xElement.m_iTypeId, krEntry.m_iSlot,
                                            pkElement->m_iCount, pkElement->m_xElement.IsPointer());
    }
    // The class being compiled is exempt: inside its own procedures a local of that class is
    // accepted even if its constructor or destructor is not exported.
    if (iTypeId >= kiFirstWrapperType && m_pxClass != nullptr && iTypeId != m_pxClass->m_iTypeId) {
        const CClassDesc* pkClass = Types().GetClassDesc(iTypeId);
        // A type without a class description gets the same message as a class whose constructor is
        // not exported.
        if (pkClass == nullptr || !pkClass->m_xMethods.IsExported(kiSlotConstructor)) {
            return Fail(kiMsgNoDefaultConstructor, "", "", iLine);
        }
        // Checked at the declaration, because a local that is constructed here must also be
        // destroyed when its scope ends.
        if (!pkClass->m_xMethods.IsExported(kiSlotDestructor)) {
            return Fail(kiMsgPrivateDestructor, "", "", iLine);
        }
        RecordReferencedClass(iTypeId);
    }
    m_pxCode->Emit(iLine, OP_CONSTRUCT, iTypeId);
    m_pxCode->EmitWord(static_cast<uint32_t>(krEntry.m_iSlot));
    return !m_pxCode->HasOverflow();
}

void CCompiler::DropValue(const SExprResult& p_krValue, int32_t p_iLine)
{
    // "own", "super" and a void result leave no value on the stack, so a POP for them would take a
    // cell that belongs to something else.
    const bool bNoCode = p_krValue.m_iKind == kiResOwnObject || p_krValue.m_iKind == kiResBaseObject;
    if (bNoCode || p_krValue.m_xType.m_iTypeId == kiTypeVoid) {
        return;
    }
    const bool bDestroy = p_krValue.m_bTemporary || p_krValue.m_bOwnedReference;
    m_pxCode->Emit(p_iLine, bDestroy ? OP_DESTRUCTV : OP_POP, 0);
}

// Compiles an expression for its effect alone and leaves the stack as it was before. Failure comes
// from the expression itself or from an expression that is merely a type name.
bool CCompiler::CompileValueStatement(const CExprStmt& p_krStmt, const CParseNode* p_pkScope)
{
    const CExprToken* pkExpr = p_krStmt.GetExpression();
    // An absent expression is valid and emits nothing.
    if (pkExpr == nullptr) {
        return true;
    }
    SExprResult xValue;
    if (!CompileExpression(pkExpr, p_pkScope, xValue, false, nullptr)) {
        return false;
    }
    // A bare type name yields no value that could be dropped.
    if (xValue.m_iKind == kiResTypeName) {
        return Fail(kiMsgTypeAsExpression, TypeText(xValue.m_xType).c_str(), "", pkExpr->m_iLine);
    }
    // This is the variable table's flush, not the compiler's own. It runs while the value is still
    // on the stack; the compiler's FlushTemporaries follows once DropValue has dealt with the
    // value.
    m_xVars.FlushTemporaries();
    DropValue(xValue, pkExpr->m_iLine);
    FlushTemporaries();
    return true;
}

bool CCompiler::CompileExprStatement(const CExprStmt& p_krStmt)
{
    // The statement node itself serves as the scope for the expression, just as CompileReturn
    // passes the return node.
    return CompileValueStatement(p_krStmt, &p_krStmt);
}

// Gives the block its own returned marker and then copies the outcome to the surrounding list, so
// that a statement after "{ return; }" is reported as unreachable.
bool CCompiler::CompileBlock(CBlockStmt& p_rxBlock, const CTypePart& p_krReturnType)
{
    bool bReturned = false;
    if (!CompileBranchBody(p_rxBlock.m_xBody, p_rxBlock, p_krReturnType, bReturned)) {
        return false;
    }
    // A break or continue inside the block leaves the rest of the list
    // unreachable as well.
    m_viReturnedMarkers.back() = bReturned ? 1 : 0;
    return true;
}

bool CCompiler::CompileBranchBody(CNodeList& p_rxBody, const CParseNode& p_krScope, const CTypePart& p_krReturnType,
                                  bool& po_rbReturned)
{
    // Pushed before the list is compiled, so a return inside marks this branch and leaves the
    // marker of the surrounding list untouched.
    m_viReturnedMarkers.push_back(0);
    if (!CompileStatementList(p_rxBody, p_krReturnType)) {
        // The extra marker stays on the stack after a failure; ResetProcedureState goes back to a
        // single one before the next procedure.
        return false;
    }
    po_rbReturned = m_viReturnedMarkers.back() != 0;
    m_viReturnedMarkers.pop_back();
    // Needed only where control can run off the end of the list. A return, break or continue has
    // already left through EmitJumpOut, which calls the cleanup block for the scopes it leaves.
    if (!m_bJumped && !po_rbReturned) {
        m_xVars.EmitScopeDestructors(&p_krScope, false, -1);
    }
    return true;
}

// Tests the compiled value against the declared return type in a fixed order: a type name, a
// reference to storage that ends with the call, the type and qualifier, and last the assignment
// that a class value needs for its copy.
bool CCompiler::CheckReturnValue(const CReturnStmt& p_krReturn, SExprResult& p_rxValue, const CTypePart& p_krReturnType)
{
    const int32_t iLine = p_krReturn.m_iLine;
    CTypePart& rxFound = p_rxValue.m_xType;
    if (p_rxValue.m_iKind == kiResTypeName) {
        return Fail(kiMsgTypeAsExpression, TypeText(rxFound).c_str(), "", iLine);
    }
    const bool bDeclaredValue = p_krReturnType.m_iQualifier == kiQualValue;
    // The entry is -1 for a value that was not loaded from a variable, so the index is checked
    // before GetEntry is called.
    const bool bFromVariable = p_rxValue.m_iVarEntry >= 0 && p_rxValue.m_iVarEntry < m_xVars.NumEntries();
    // A value parameter lives in the caller's argument cells, popped right
    // after the call: as dangling as a local.
    const CVarEntry* pkVariable = bFromVariable ? &m_xVars.GetEntry(p_rxValue.m_iVarEntry) : nullptr;
    // kiVarFrame covers locals and also parameters copied into the frame; the epilogue pops both
    // kinds of slot.
    const bool bLocalStorage =
        pkVariable != nullptr && (pkVariable->m_iKind == kiVarFrame ||
                                  (pkVariable->m_iKind == kiVarParam && pkVariable->m_iQualifier == kiQualValue));
    if (p_krReturnType.m_iQualifier == kiQualReference && bLocalStorage) {
        return Fail(kiMsgLocalReference, m_xVars.GetEntry(p_rxValue.m_iVarEntry).m_sName.c_str(), "", iLine);
    }
    bool bAccepted = false;
    // null has a type id of its own and would fail the comparison below, so it is settled first:
    // it fits a declared pointer and nothing else.
    if (rxFound.m_iTypeId == kiTypeNull) {
        bAccepted = p_krReturnType.IsPointer();
    } else if (QualifiersFit(rxFound, p_krReturnType)) {
        // Descriptions are looked up for class ids alone, so two plain types must match exactly.
        // For classes, a procedure declared to return a base accepts a derived class, but one
        // declared with the derived class rejects the base.
        const CClassDesc* pkDeclared =
            IsClassType(p_krReturnType.m_iTypeId) ? Types().GetClassDesc(p_krReturnType.m_iTypeId) : nullptr;
        const CClassDesc* pkFound = IsClassType(rxFound.m_iTypeId) ? Types().GetClassDesc(rxFound.m_iTypeId) : nullptr;
        bAccepted = rxFound.m_iTypeId == p_krReturnType.m_iTypeId ||
                    (pkDeclared != nullptr && pkFound != nullptr && pkDeclared->IsBaseOf(pkFound));
    }
    if (!bAccepted) {
        return Fail(kiMsgReturnType, TypeText(p_krReturnType).c_str(), TypeText(rxFound).c_str(), iLine);
    }
    // A class returned by value is copied into the result, so its assignment must be accessible
    // from here. Pointers and references are exempt, since CompileReturn emits no such copy for
    // them.
    if (bDeclaredValue && IsClassType(p_krReturnType.m_iTypeId) &&
        !HasAccessibleAssign(&m_rxProcess, false, p_krReturnType.GetElementPart(), p_krReturnType.m_iTypeId)) {
        const CClassDesc* pkClass = Types().GetClassDesc(p_krReturnType.m_iTypeId);
        const YStr sSignature = pkClass != nullptr ? pkClass->m_xMethods.GetSignature(kiSlotAssign).m_sName : YStr();
        return Fail(kiMsgPrivateProcCall, sSignature.c_str(), Types().GetTypeName(p_krReturnType.m_iTypeId).c_str(),
                    iLine);
    }
    return true;
}

// Brings the value onto the stack, adapts and checks it, stores it in the result slot and then
// jumps to the epilogue, whose position EmitEpilogue fills in later.
bool CCompiler::CompileReturn(CReturnStmt& p_rxReturn, const CTypePart& p_krReturnType)
{
    const int32_t iLine = p_rxReturn.m_iLine;
    // Marks the innermost open list, so the next statement in it is unreachable and
    // CompileBranchBody emits no scope destructors after it.
    m_viReturnedMarkers.back() = 1;
    const CExprToken* pkExpr = p_rxReturn.m_xValue.GetExpression();
    const bool bVoid = p_krReturnType.m_iTypeId == kiTypeVoid;
    if (pkExpr == nullptr && !bVoid) {
        // A bare return would hand back whatever the result slot held.
        const YStr sFound = TypeText(CTypePart(kiTypeVoid, kiQualValue));
        return Fail(kiMsgReturnType, TypeText(p_krReturnType).c_str(), sFound.c_str(), iLine);
    }
    if (pkExpr != nullptr) {
        SExprResult xValue;
        if (!CompileExpression(pkExpr, &p_rxReturn, xValue, false, &p_krReturnType)) {
            return false;
        }
        CTypePart& rxFound = xValue.m_xType;
        const bool bPlain = IsPlainTypeId(rxFound.m_iTypeId) && rxFound.m_iTypeId != kiTypeVoid;
        // A plain type held by reference must become a value before it is stored in a value
        // result.
        if (bPlain && rxFound.m_iQualifier == kiQualReference && p_krReturnType.m_iQualifier == kiQualValue) {
            const bool bOneByte = rxFound.m_iTypeId == kiTypeBool || rxFound.m_iTypeId == kiTypeChar;
            // Bit 1 (value 2) marks the one-byte types bool and char, bit 0 a temporary: a
            // temporary bool reference gives 3, a bool from a variable 2, an int from a variable
            // 0.
            const int32_t iFlags = (bOneByte ? 2 : 0) | (xValue.m_bTemporary ? 1 : 0);
            m_pxCode->Emit(iLine, OP_P2VAL, iFlags);
            // Any flag counts, so a char read from a variable also leaves temporaries pending.
            m_bTemporariesPending = m_bTemporariesPending || iFlags != 0;
            // rxFound refers into xValue, so the check and the copy step below see a value that is
            // neither a temporary nor tied to a variable.
            rxFound.m_iQualifier = kiQualValue;
            xValue.m_bTemporary = false;
            xValue.m_iVarEntry = -1;
        }
        if (!CheckReturnValue(p_rxReturn, xValue, p_krReturnType)) {
            return false;
        }
        // In a void procedure "return f();" passes the check if f() is void as well; there is then
        // nothing to store.
        if (!bVoid) {
            const bool bNull = rxFound.m_iTypeId == kiTypeNull;
            if (p_krReturnType.m_iQualifier != kiQualValue) {
                // A pointer or reference result gets a reference of its own. null has nothing to
                // refer to, and a temporary is stored as it is.
                if (!bNull && !xValue.m_bTemporary) {
                    m_pxCode->Emit(iLine, OP_CREATEREF, 0);
                }
            } else if (IsClassType(p_krReturnType.m_iTypeId)) {
                m_pxCode->EmitInPlaceCopy(iLine, p_krReturnType.m_iTypeId, xValue.m_bTemporary);
                // The copied temporary goes to the temporaries list.
                m_bTemporariesPending = m_bTemporariesPending || xValue.m_bTemporary;
            }
            // m_iResultSlot is the parameter count, so with two parameters the result goes to slot
            // 2.
            m_pxCode->Emit(iLine, OP_STPARAM, m_iResultSlot);
            // EmitEpilogue compares this with the declared type. It starts as void, which is how a
            // procedure that never returns a value is found out.
            m_xReturnTypeSeen = p_krReturnType;
            m_bReturnedValue = true;
        }
    }
    // Must come before the jump, because code placed after it would not be reached on this path.
    FlushTemporaries();
    EmitJumpOut(p_rxReturn, -1, &m_viPendingReturns);
    return !m_pxCode->HasOverflow();
}

// Resolves the statement twice: in the tree, to be sure it stands inside a loop or switch, and in
// the stack of open jump scopes, which supplies the target or the list of words to patch. Both
// must succeed.
bool CCompiler::CompileJump(CJumpStmt& p_rxJump)
{
    const bool bContinue = p_rxJump.IsKind(NK_Continue);
    const CParseNode* pkTarget = p_rxJump.m_pxTarget;
    if (pkTarget == nullptr) {
        pkTarget = p_rxJump.FindEnclosing(bContinue ? kiLoopKindMask : kiBreakKindMask);
    }
    SJumpScope* pxScope = nullptr;
    // Searched from the innermost scope outward. In a switch inside a while loop, break takes the
    // switch, while continue passes over it and takes the loop.
    for (auto it = m_vxJumpScopes.rbegin(); it != m_vxJumpScopes.rend() && pxScope == nullptr; ++it) {
        if (!bContinue || it->m_bLoop) {
            pxScope = &*it;
        }
    }
    if (pkTarget == nullptr || pxScope == nullptr) {
        return Fail(bContinue ? kiMsgContinueOutsideLoop : kiMsgBreakOutsideLoop, "", "", p_rxJump.m_iLine);
    }
    if (bContinue) {
        // A continue target that is already known is jumped to directly; while it is -1, the
        // position of the target word is kept in the scope for later patching.
        const int32_t iTarget = pxScope->m_iContinueTarget;
        EmitJumpOut(p_rxJump, iTarget, iTarget < 0 ? &pxScope->m_viPendingContinues : nullptr);
    } else {
        EmitJumpOut(p_rxJump, -1, &pxScope->m_viPendingBreaks);
    }
    // Makes the next statement of the list unreachable and keeps CompileBranchBody from emitting
    // the scope destructors a second time.
    m_bJumped = true;
    if (!m_viLoopJumpMarkers.empty()) {
        m_viLoopJumpMarkers.back() = 1;
    }
    return !m_pxCode->HasOverflow();
}

// Emits three words, for example at 10, 11 and 12: NOP, JMP, target. If scopes need cleanup, the
// first two are overwritten to give LCALL, block position, target. The target stays at 12 in both
// forms, so a recorded position remains valid for patching.
void CCompiler::EmitJumpOut(const CParseNode& p_krStatement, int32_t p_iTarget, std::vector<int32_t>* po_pviPending)
{
    const int32_t iLine = p_krStatement.m_iLine;
    const int32_t iPos = m_pxCode->GetPos();
    m_pxCode->Emit(iLine, OP_NOP, 0);
    m_pxCode->Emit(iLine, OP_JMP, 0);
    if (p_iTarget >= 0) {
        m_pxCode->EmitWord(static_cast<uint32_t>(p_iTarget));
    } else {
        // Taken before the word is emitted, so it is the index of the placeholder itself.
        po_pviPending->push_back(m_pxCode->GetPos());
        m_pxCode->EmitWord(kiJumpPlaceholder);
    }
    // The block, when one is needed, follows the LCALL: it is entered only
    // through it and LRET goes on at the jump target.
    const int32_t iBlock = GetCleanupBlock(&p_krStatement, p_krStatement.IsKind(NK_Return));
    if (iBlock >= 0) {
        m_pxCode->SetWord(iLine, iPos, OP_LCALL, 0);
        m_pxCode->SetRawWord(iPos + 1, static_cast<uint32_t>(iBlock));
        // This word held the JMP and is now an operand of the LCALL, so it no longer carries a
        // source line.
        m_pxCode->GetProc().m_viLines[iPos + 1] = -1;
    }
}
