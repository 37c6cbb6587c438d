// Expressions: the dispatch by token type and the "^" marks.
#include "zslcCompiler.h"

#include "zsl/zslClassDesc.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zslcMessages.h"
#include "zslcProcCodeEmitter.h"
#include "zslcVarTable.h"

namespace {

// Null means that a plain value will do; otherwise the text names what was expected, ready for the
// error message.
const char* ExpectedIndirection(const CTypePart* p_pkExpected)
{
    if (p_pkExpected == nullptr) {
        return nullptr;
    }
    if (p_pkExpected->m_iQualifier == kiQualPointer) {
        return "pointer";
    }
    return p_pkExpected->m_iQualifier == kiQualReference ? "reference" : nullptr;
}

// A plain value loaded by reference is what "^" before a name and a
// reference parameter need.
bool WantsReference(const CExprToken& p_krNode, const CTypePart* p_pkExpected)
{
    return p_krNode.m_iFlags == kiCaretRef ||
           (p_pkExpected != nullptr && p_pkExpected->m_iQualifier == kiQualReference);
}

}  // namespace

// The result is reset first, so a caller may reuse one object without old fields showing through.
// A null node succeeds with that default result and no code. With p_bTypeOnly the same checks run
// and the same result is filled in, but nothing is emitted.
bool CCompiler::CompileExpression(const CExprToken* p_pkNode, const CParseNode* p_pkScope, SExprResult& po_rxResult,
                                  bool p_bTypeOnly, const CTypePart* p_pkExpected)
{
    po_rxResult = SExprResult();
    if (p_pkNode == nullptr) {
        return true;
    }
    const int32_t iLine = p_pkNode->m_iLine;
    bool bOk = true;
    switch (p_pkNode->m_iType) {
    case TT_Function:
        bOk = CompileCall(p_pkNode, p_pkScope, po_rxResult, p_bTypeOnly, p_pkExpected);
        break;
    case TT_Var:
        bOk = CompileName(p_pkNode, p_pkScope, po_rxResult, p_bTypeOnly, WantsReference(*p_pkNode, p_pkExpected));
        break;
    case TT_Own:
        // Emits nothing: the own object is described by its kind and type alone, unlike "this",
        // which pushes a pointer.
        po_rxResult.m_iKind = kiResOwnObject;
        po_rxResult.m_xType = CTypePart(m_pxClass != nullptr ? m_pxClass->m_iTypeId : kiTypeNone, kiQualValue);
        break;
    case TT_This:
        if (m_bStaticProc) {
            return Fail(kiMsgStaticThis, nullptr, nullptr, iLine);
        }
        if (p_pkNode->m_iFlags == kiCaretRef) {
            return Fail(kiMsgCannotReference, "this pointer", "", iLine);
        }
        if (!p_bTypeOnly) {
            Code().Emit(iLine, OP_PUSHTHIS, 0);
        }
        po_rxResult.m_iKind = kiResThis;
        po_rxResult.m_xType = CTypePart(m_pxClass != nullptr ? m_pxClass->m_iTypeId : kiTypeNone, kiQualPointer);
        break;
    case TT_Super: {
        const int32_t iBase = m_pxClass != nullptr ? m_pxClass->m_iBaseTypeId : kiTypeNone;
        // A negative type id stands for no base class. When there is one, only the kind and the
        // base's type are recorded and no code is emitted.
        if (iBase < 0) {
            return Fail(kiMsgNoSuperClass, m_pxClass != nullptr ? m_pxClass->m_sName.c_str() : "", nullptr, iLine);
        }
        po_rxResult.m_iKind = kiResBaseObject;
        po_rxResult.m_xType = CTypePart(iBase, kiQualValue);
        break;
    }
    case TT_True:
    case TT_False: {
        // A literal is pushed as a value and has no variable behind it, so it cannot serve where a
        // pointer or reference is expected. For a reference the message gets the parts "reference"
        // and "bool".
        const char* pkIndirect = ExpectedIndirection(p_pkExpected);
        if (pkIndirect != nullptr) {
            return Fail(kiMsgExpected, pkIndirect, "bool", iLine);
        }
        if (!p_bTypeOnly) {
            Code().Emit(iLine, OP_PUSH, 0);
            Code().EmitWord(p_pkNode->m_iType == TT_True ? 1u : 0u);
        }
        po_rxResult.m_iKind = kiResConstant;
        po_rxResult.m_xType = CTypePart(kiTypeBool, kiQualValue);
        break;
    }
    case TT_Null:
        if (!p_bTypeOnly) {
            Code().Emit(iLine, OP_PUSH, 0);
            Code().EmitWord(0);
        }
        // Null carries the pointer qualifier together with a type id of its own, so it passes
        // tests for a pointer, and code such as CompileCast tells it apart by kiTypeNull.
        po_rxResult.m_iKind = kiResConstant;
        po_rxResult.m_xType = CTypePart(kiTypeNull, kiQualPointer);
        break;
    case TT_Sub:
        // A group holds at most one expression. What the context expects is passed inward, so a
        // variable in parentheses is still loaded by reference for a reference parameter; an empty
        // group keeps the default result.
        if (p_pkNode->GetChildCount() > 1) {
            return Fail(kiMsgTooManyObjects, nullptr, nullptr, iLine);
        }
        if (p_pkNode->GetChildCount() == 1) {
            bOk = CompileExpression(p_pkNode->GetChild(0), p_pkScope, po_rxResult, p_bTypeOnly, p_pkExpected);
        }
        break;
    default:
        if (!IsLiteralType(p_pkNode->m_iType)) {
            return Fail(kiMsgInternal, "expression type", "", iLine);
        }
        bOk = CompileLiteral(p_pkNode, po_rxResult, p_bTypeOnly, p_pkExpected);
        break;
    }
    // Marks are applied after the operand's own code, because they work on the finished type and
    // PVALIDATE must follow the load. A marked expression inside a group has had its own mark
    // applied before the group's turn comes.
    return bOk && ApplyCaret(*p_pkNode, p_bTypeOnly, po_rxResult);
}

bool CCompiler::ApplyCaret(const CExprToken& p_krNode, bool p_bTypeOnly, SExprResult& p_rxResult)
{
    CTypePart& rxType = p_rxResult.m_xType;
    if (p_krNode.m_iFlags == kiCaretDeref) {
        if (rxType.m_iQualifier != kiQualPointer) {
            return Fail(kiMsgCannotDereference, TypeText(rxType).c_str(), nullptr, p_krNode.m_iLine);
        }
        if (!p_bTypeOnly) {
            Code().Emit(p_krNode.m_iLine, OP_PVALIDATE, 0);
        }
        // No value is loaded here: after the check only the qualifier changes, and the pointer's
        // cell is from now on treated as a reference to the object.
        rxType.m_iQualifier = kiQualReference;
    } else if (p_krNode.m_iFlags == kiCaretRef && p_krNode.m_iType != TT_Sub) {
        // A plain value in an operand cell is no instance a pointer could
        // point at; only a variable loaded by reference is.
        if (rxType.m_iQualifier == kiQualValue && IsPlainTypeId(rxType.m_iTypeId)) {
            return Fail(kiMsgCannotReference, TypeText(rxType).c_str(), "pointer", p_krNode.m_iLine);
        }
        // Only the type changes and no instruction is emitted. For a plain variable this works
        // because WantsReference already had the name loaded by reference.
        rxType.m_iQualifier = kiQualPointer;
    }
    return true;
}
