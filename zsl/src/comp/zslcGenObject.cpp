/*
 * Turns a call on a built-in object type into a description of its result and, when an emitter is
 * given, into code words. GenObjectCall finds the method by its signature, with a check of the
 * receiver before the lookup and checks of the chosen method after it, then fills the result and
 * emits. The first failed check records a message and ends the call, so code is written only for a
 * call that passed them.
 */
#include "zslcGenObject.h"

#include "zsl/zslCompileError.h"
#include "zsl/zslOpcodes.h"
#include "zslcMessages.h"
#include "zslcProcCodeEmitter.h"

namespace {

bool Fail(const CObjCall& p_krCall, CCompileError& p_rxErrors, uint32_t p_iCode, const char* p_pkText2)
{
    p_rxErrors.Set(CCompileError::kiStageCodeGen, static_cast<int32_t>(p_iCode), p_krCall.m_sSignature.c_str(),
                   p_pkText2, p_krCall.m_iLine);
    return false;
}

YStr MethodName(const YStr& p_krSignature)
{
    int32_t iAt = p_krSignature.Find('@');
    return iAt < 0 ? p_krSignature : p_krSignature.Left(iAt);
}

// An assigning method writes into its receiver, which must therefore be
// storage that outlives the call.
bool CheckAssignable(const CObjCall& p_krCall, CCompileError& p_rxErrors)
{
    // The name need only contain Assign, so a compound assignment needs a variable or a reference
    // just as op_Assign does.
    if (MethodName(p_krCall.m_sSignature).Find("Assign") < 0 || p_krCall.m_bReceiverIsVar ||
        p_krCall.m_bReceiverByRef) {
        return true;
    }
    p_rxErrors.Set(CCompileError::kiStageCodeGen, kiMsgNotLvalue, nullptr, nullptr, p_krCall.m_iLine);
    return false;
}

// Checks that depend on the chosen method: FromString changes a const
// receiver, Split fills an array whose elements must be strings.
bool CheckMethod(const CObjCall& p_krCall, CCompileError& p_rxErrors)
{
    YStr sName = MethodName(p_krCall.m_sSignature);
    if (sName == "FromString" && !p_krCall.m_bReceiverIsVar && !p_krCall.m_bReceiverMutable) {
        return Fail(p_krCall, p_rxErrors, kiMsgNonConstOnConst, nullptr);
    }
    if (sName == "Split" && p_krCall.m_iArgElemType != kiTypeString) {
        return Fail(p_krCall, p_rxErrors, kiMsgMethodNotFound, ObjectTypeName(kiTypeString));
    }
    return true;
}

bool Emit(const CObjCall& p_krCall, const CObjMethod& p_krMethod, CProcCodeEmitter& p_rxEmit)
{
    if (p_krMethod.m_iNumber < 0) {
        return true;
    }
    if (p_krMethod.m_bStatic) {
        if (!p_rxEmit.Emit(p_krCall.m_iLine, OP_CALLSTATIC, p_krCall.m_iReceiverType)) {
            return false;
        }
        // The function number follows as a word of its own, because the instruction's operand
        // already holds the type.
        p_rxEmit.EmitWord(static_cast<uint32_t>(p_krMethod.m_iNumber));
        return true;
    }
    return p_rxEmit.Emit(p_krCall.m_iLine, p_krCall.m_bReceiverTemp ? OP_CALLV : OP_CALL, p_krMethod.m_iNumber);
}

}  // namespace

bool GenObjectCall(const CObjCall& p_krCall, CObjCallResult& po_rxResult, CProcCodeEmitter* p_pxEmit,
                   CCompileError& p_rxErrors)
{
    const char* pkTypeName = ObjectTypeName(p_krCall.m_iReceiverType);
    if (*pkTypeName == '\0') {
        p_rxErrors.Set(CCompileError::kiStageCodeGen, kiMsgInternal, "illegal type", nullptr, p_krCall.m_iLine);
        return false;
    }
    CObjMethod xMethod;
    if (p_krCall.m_bStatic) {
        if (!FindObjectMethod(p_krCall.m_iReceiverType, true, p_krCall.m_sSignature, xMethod)) {
            return Fail(p_krCall, p_rxErrors, kiMsgStaticFunctionUndefined, pkTypeName);
        }
    } else {
        // Comes before the lookup, so an assigning call on a receiver without storage gets this
        // message even if the type has no such method.
        if (!CheckAssignable(p_krCall, p_rxErrors)) {
            return false;
        }
        if (!FindObjectMethod(p_krCall.m_iReceiverType, false, p_krCall.m_sSignature, xMethod)) {
            return Fail(p_krCall, p_rxErrors, kiMsgOperatorUndefined, pkTypeName);
        }
        if (!CheckMethod(p_krCall, p_rxErrors)) {
            return false;
        }
    }
    // Reset only after the checks, so a rejected call leaves the caller's result as it was.
    po_rxResult = CObjCallResult();
    po_rxResult.m_iType = xMethod.m_iResultType;
    po_rxResult.m_iQualifier = xMethod.m_iResultQualifier;
    po_rxResult.m_bTemp = xMethod.m_bTemp;
    po_rxResult.m_iObjectCall = xMethod.m_iResultType == kiTypeVoid ? 0 : 1;
    // No instruction is emitted for a negative number, so ownership does not change: a temporary
    // receiver is still a temporary for the consumer to release.
    if (xMethod.m_iNumber < 0) {
        // String ToString yields the receiver itself, temporary or not.
        po_rxResult.m_bTemp = p_krCall.m_bReceiverTemp;
        po_rxResult.m_iObjectCall = 0;
        po_rxResult.m_bNoCleanup = true;
    }
    return p_pxEmit == nullptr || Emit(p_krCall, xMethod, *p_pxEmit);
}
