// Calls and operators: the result cell, the operands from the last to the
// first with the receiver on top, the short circuit of && and ||, and the
// removal of the arguments after the call.
#include "zslcCallShapeCache.h"
#include "zslcCompileBuiltin.h"
#include "zslcCompiler.h"
#include "zslcMessages.h"
#include "zslcProcCodeEmitter.h"

#include <cstring>

namespace {

// The range test counts on the plain type ids forming one run from kiTypeInt to kiTypeBitset. Both
// callers leave a reference outside that run as it is, without P2VAL.
bool IsPlainReference(const SExprResult& p_krValue)
{
    const int32_t iType = p_krValue.m_xType.m_iTypeId;
    return p_krValue.m_xType.m_iQualifier == kiQualReference && iType >= kiTypeInt && iType <= kiTypeBitset;
}

// P2VAL's operand: bit 1 for the one-byte types, bit 0 for a temporary.
int32_t ToValueOperand(const SExprResult& p_krValue)
{
    // A temporary bool gives 2 + 1 = 3, a bool variable 2, a temporary int 1 and an int variable
    // 0.
    const int32_t iType = p_krValue.m_xType.m_iTypeId;
    const int32_t iSize = (iType == kiTypeBool || iType == kiTypeChar) ? 2 : 0;
    return iSize + (p_krValue.m_bTemporary ? 1 : 0);
}

// The names the call compiler treats apart, told by their length and one
// comparison: every call and operator of a script asks.
enum class ECallName : uint8_t
{
    kOther,
    kCast,
    kLogicalAnd,
    kLogicalOr,
    kStartIterate,
    kIterate
};

ECallName CallNameOf(const YStr& p_krName)
{
    const char* pkText = p_krName.c_str();
    // Reads exactly p_iLength bytes, which stays in bounds because the switch has already matched
    // the name's length. A new name belongs under the case of its own length.
    const auto Is = [pkText](const char* p_pkName, size_t p_iLength) {
        return std::memcmp(pkText, p_pkName, p_iLength) == 0;
    };
    switch (p_krName.GetLength()) {
    case 4:
        return Is("cast", 4) ? ECallName::kCast : ECallName::kOther;
    case 7:
        return Is("Iterate", 7) ? ECallName::kIterate : ECallName::kOther;
    case 12:
        return Is("op_LogicalOr", 12)   ? ECallName::kLogicalOr
               : Is("StartIterate", 12) ? ECallName::kStartIterate
                                        : ECallName::kOther;
    case 13:
        return Is("op_LogicalAnd", 13) ? ECallName::kLogicalAnd : ECallName::kOther;
    default:
        return ECallName::kOther;
    }
}

}  // namespace

// Operands that are calls come back here through CompileExpression, so the depth tells the
// outermost call. The recorded shapes are dropped when that one ends, after a failure too, and
// none is carried into the next expression.
bool CCompiler::CompileCall(const CExprToken* p_pkNode, const CParseNode* p_pkScope, SExprResult& po_rxResult,
                            bool p_bTypeOnly, const CTypePart*)
{
    ++m_iCallDepth;
    const bool bOk = CompileCallNode(p_pkNode, p_pkScope, po_rxResult, p_bTypeOnly);
    if (--m_iCallDepth == 0) {
        m_pxCallShapes->Clear();
    }
    return bOk;
}

bool CCompiler::CompileCallNode(const CExprToken* p_pkNode, const CParseNode* p_pkScope, SExprResult& po_rxResult,
                                bool p_bTypeOnly)
{
    const ECallName eName = CallNameOf(p_pkNode->m_sText);
    if (eName == ECallName::kCast) {
        return CompileCastCall(p_pkNode, p_pkScope, po_rxResult, p_bTypeOnly);
    }
    const bool bShortCircuitName = eName == ECallName::kLogicalAnd || eName == ECallName::kLogicalOr;
    // The left operand is first compiled for its type alone, which emits nothing, so falling
    // through to the ordinary call leaves no code to take back. For a left type other than bool
    // both operands are evaluated and the operator is called as usual.
    if (m_bShortCircuit && bShortCircuitName && p_pkNode->GetChildCount() == 2) {
        SExprResult xLeft;
        if (!CompileExpression(p_pkNode->GetChild(0), p_pkScope, xLeft, true, nullptr)) {
            return false;
        }
        if (xLeft.m_xType.m_iTypeId == kiTypeBool && !xLeft.m_xType.IsPointer() && xLeft.m_iKind != kiResTypeName) {
            return CompileShortCircuit(p_pkNode, p_pkScope, po_rxResult, p_bTypeOnly);
        }
    }
    // The types first: whether a result cell is needed and which
    // parameters take references is known only once the call is resolved.
    SExprResult xReceiver;
    std::vector<SExprResult> vxArgs;
    SCallShape xShape;
    // An emitting call takes the shape that an enclosing type pass recorded for this node and
    // resolves only when there is none. For a(b(c())) the type pass of a records b and c, so three
    // resolutions are enough; without the record it would be 3 + 2 + 1 = 6.
    if (p_bTypeOnly || !m_pxCallShapes->Take(p_pkNode, po_rxResult, xShape)) {
        if (!CompileOperandList(p_pkNode, p_pkScope, true, nullptr, xReceiver, vxArgs) ||
            !DispatchCall(p_pkNode, xReceiver, vxArgs, true, po_rxResult, xShape)) {
            return false;
        }
    }
    if (p_bTypeOnly) {
        m_pxCallShapes->Record(p_pkNode, po_rxResult, xShape);
        return true;
    }
    const int32_t iLine = p_pkNode->m_iLine;
    // The cell has to lie under the operands, so that it is what remains once they are gone. That
    // is why the shape must be known before the first operand is emitted.
    if (xShape.m_bResultSlot) {
        Code().Emit(iLine, OP_PUSH, 0);
        Code().EmitWord(0);
    }
    SCallShape xEmitShape;
    // The operands are loaded as the keep flags of the type pass demand. DispatchCall resets the
    // shape it is given, so it gets a separate one, and the cleanup decision comes from this
    // emitting run.
    if (!CompileOperandList(p_pkNode, p_pkScope, false, &xShape.m_vbKeepReference, xReceiver, vxArgs) ||
        !DispatchCall(p_pkNode, xReceiver, vxArgs, false, po_rxResult, xEmitShape)) {
        return false;
    }
    if (!xEmitShape.m_bCleanup) {
        return true;
    }
    Vars().FlushTemporaries();
    // The first argument was pushed last, so walking forward removes the cells in stack order. For
    // f(a, b) with only b temporary this emits POP, then DESTRUCTV; the reverse order would apply
    // each instruction to the wrong cell. The receiver is not removed here.
    for (const SExprResult& rkArg : vxArgs) {
        Code().Emit(iLine, rkArg.m_bTemporary ? OP_DESTRUCTV : OP_POP, 0);
    }
    return true;
}

bool CCompiler::CompileOperands(const CExprToken* p_pkNode, const CParseNode* p_pkScope, bool p_bTypeOnly,
                                SExprResult& po_rxReceiver, std::vector<SExprResult>& po_rvxArgs)
{
    return CompileOperandList(p_pkNode, p_pkScope, p_bTypeOnly, nullptr, po_rxReceiver, po_rvxArgs);
}

bool CCompiler::CompileOperandList(const CExprToken* p_pkNode, const CParseNode* p_pkScope, bool p_bTypeOnly,
                                   const std::vector<bool>* p_pkKeepReferences, SExprResult& po_rxReceiver,
                                   std::vector<SExprResult>& po_rvxArgs)
{
    const int32_t iCount = p_pkNode->GetChildCount();
    // Made in place: a copy of a default result costs its type parts.
    po_rvxArgs.clear();
    // Child 0 is the receiver and child i is argument i - 1. The guard keeps a node without
    // children from turning -1 into a huge size.
    po_rvxArgs.resize(iCount > 1 ? static_cast<size_t>(iCount - 1) : 0);
    // A reference parameter needs a plain variable loaded by reference.
    const CTypePart xByReference(kiTypeNone, kiQualReference);
    for (int32_t i = iCount - 1; i >= 1; --i) {
        SExprResult& rxArg = po_rvxArgs[static_cast<size_t>(i - 1)];
        const CExprToken* pkArg = p_pkNode->GetChild(i);
        const size_t iIndex = static_cast<size_t>(i - 1);
        // The type pass hands in no flags, so there every plain reference counts as a value when
        // the call is resolved.
        const bool bKeep =
            p_pkKeepReferences != nullptr && iIndex < p_pkKeepReferences->size() && (*p_pkKeepReferences)[iIndex];
        if (!CompileExpression(pkArg, p_pkScope, rxArg, p_bTypeOnly, bKeep ? &xByReference : nullptr)) {
            return false;
        }
        if (rxArg.m_iKind == kiResTypeName) {
            return Fail(kiMsgTypeAsExpression, TypeText(rxArg.m_xType).c_str(), "", pkArg->m_iLine);
        }
        if (!IsPlainReference(rxArg) || bKeep) {
            continue;
        }
        if (!p_bTypeOnly) {
            const int32_t iOperand = ToValueOperand(rxArg);
            Code().Emit(pkArg->m_iLine, OP_P2VAL, iOperand);
            if (iOperand != 0) {
                SetTemporariesPending();
            }
        }
        // Done in both passes, so that a converted argument has the same type in each. The cell
        // now holds a plain copy, and clearing the temporary mark makes the cleanup emit POP for
        // it instead of DESTRUCTV.
        rxArg.m_xType.m_iQualifier = kiQualValue;
        rxArg.m_bTemporary = false;
    }
    po_rxReceiver = SExprResult();
    if (iCount == 0) {
        return Fail(kiMsgInternal, "call without receiver", p_pkNode->m_sText.c_str(), p_pkNode->m_iLine);
    }
    return CompileExpression(p_pkNode->GetChild(0), p_pkScope, po_rxReceiver, p_bTypeOnly, nullptr);
}

bool CCompiler::DispatchCall(const CExprToken* p_pkNode, const SExprResult& p_krReceiver,
                             const std::vector<SExprResult>& p_krArgs, bool p_bTypeOnly, SExprResult& po_rxResult,
                             SCallShape& po_rxShape)
{
    po_rxShape = SCallShape();
    po_rxShape.m_vbKeepReference.assign(p_krArgs.size(), false);
    const YStr& rkName = p_pkNode->m_sText;
    if (IsBuiltinReceiver(rkName, p_krReceiver)) {
        // Array iteration counts through an int variable it writes.
        const bool bArray = p_krReceiver.m_xType.m_iTypeId == kiTypeArray;
        const ECallName eName = bArray ? CallNameOf(rkName) : ECallName::kOther;
        const bool bIterate = eName == ECallName::kStartIterate || eName == ECallName::kIterate;
        if (bIterate && !p_krArgs.empty()) {
            po_rxShape.m_vbKeepReference.back() = true;
        }
        const bool bOk = CompileBuiltinCall(*this, rkName, p_pkNode->m_iLine, p_krReceiver, p_krArgs, p_bTypeOnly,
                                            po_rxResult, po_rxShape);
        po_rxShape.m_vbKeepReference.resize(p_krArgs.size(), false);
        return bOk;
    }
    return EmitMethodCall(p_pkNode, p_krReceiver, p_krArgs, p_bTypeOnly, po_rxResult, po_rxShape);
}

// a && b, a || b: a is compiled first; when it decides the result, its copy
// stays and the code of b and of the operator is jumped over.
bool CCompiler::CompileShortCircuit(const CExprToken* p_pkNode, const CParseNode* p_pkScope, SExprResult& po_rxResult,
                                    bool p_bTypeOnly)
{
    const int32_t iLine = p_pkNode->m_iLine;
    SExprResult xLeft;
    SExprResult xRight;
    SCallShape xShape;
    for (int32_t i = 0; i < 2; ++i) {
        SExprResult& rxOperand = i == 0 ? xLeft : xRight;
        const CExprToken* pkOperand = p_pkNode->GetChild(i);
        if (!CompileExpression(pkOperand, p_pkScope, rxOperand, p_bTypeOnly, nullptr)) {
            return false;
        }
        if (rxOperand.m_iKind == kiResTypeName) {
            return Fail(kiMsgTypeAsExpression, TypeText(rxOperand.m_xType).c_str(), "", pkOperand->m_iLine);
        }
        if (IsPlainReference(rxOperand)) {
            const int32_t iOperand = ToValueOperand(rxOperand);
            if (!p_bTypeOnly) {
                Code().Emit(iLine, OP_P2VAL, iOperand);
            }
            if (!p_bTypeOnly && iOperand != 0) {
                SetTemporariesPending();
            }
            rxOperand.m_xType.m_iQualifier = kiQualValue;
            rxOperand.m_bTemporary = false;
        }
        // The left value is doubled: one copy for the jump to test, one to stay as the result or
        // as the operator's operand. Pending temporaries are flushed before the jump, because code
        // after it is skipped when the left side decides. A false a in a && b leaves by JZ, a true
        // a in a || b by JNZ.
        if (i == 0 && !p_bTypeOnly) {
            Code().Emit(iLine, OP_DUP, 0);
            FlushTemporaries();
            Code().Emit(iLine, CallNameOf(p_pkNode->m_sText) == ECallName::kLogicalAnd ? OP_JZ : OP_JNZ, 0);
            // Kept on a stack because the right operand may hold a short circuit of its own; that
            // one pushes and pops its entry before this one is patched, so back() is then the
            // entry of this operator.
            m_viPendingShortCircuits.push_back(Code().GetPos());
            Code().EmitWord(kiJumpPlaceholder);
        }
    }
    // The operands swapped: the right one is the receiver on top.
    const std::vector<SExprResult> vxArgs{xLeft};
    if (!DispatchCall(p_pkNode, xRight, vxArgs, p_bTypeOnly, po_rxResult, xShape)) {
        return false;
    }
    if (!p_bTypeOnly) {
        const int32_t iJump = m_viPendingShortCircuits.back();
        m_viPendingShortCircuits.pop_back();
        // If the placeholder is at 10 and the operator's code ends just before 25, the word at 10
        // becomes 25, the first position after the operator.
        Code().SetRawWord(iJump, static_cast<uint32_t>(Code().GetPos()));
    }
    return true;
}

bool CCompiler::CompileCastCall(const CExprToken* p_pkNode, const CParseNode* p_pkScope, SExprResult& po_rxResult,
                                bool p_bTypeOnly)
{
    // Child 0 is the owner and is not compiled, so two children mean exactly one argument.
    if (p_pkNode->GetChildCount() != 2) {
        return Fail(kiMsgPlain, "invalid num of cast params", "", p_pkNode->m_iLine);
    }
    SExprResult xArg;
    if (!CompileExpression(p_pkNode->GetChild(1), p_pkScope, xArg, p_bTypeOnly, nullptr)) {
        return false;
    }
    return CompileCast(p_pkNode, xArg, p_bTypeOnly, po_rxResult);
}
