/*
 * Checks a method call on a procref value at compile time and, when an emitter is given, emits the
 * call instruction. GenProcRefCall turns static calls away, then Choose matches the signature text
 * to a supported operation, applies its type rules and fills the result. The method number comes
 * from the runtime's table by signature. Each rejected operation reports its message through
 * Report, whose constant false lets a caller report and fail in one statement.
 */
#include "zslcGenObject.h"

#include "zsl/zslBuiltinMethods.h"
#include "zsl/zslCompileError.h"
#include "zsl/zslOpcodes.h"
#include "zslcMessages.h"
#include "zslcProcCodeEmitter.h"

namespace {

// The method number from the runtime's procref table.
int32_t ProcRefNumber(const char* p_pkSignature)
{
    const CBuiltinMethodSig* pkSig = FindBuiltinMethod(kiTypeProcRef, p_pkSignature);
    return pkSig != nullptr ? pkSig->m_iIndex : -1;
}

bool Report(const CObjCall& p_krCall, uint32_t p_iCode, const char* p_pkText1, const char* p_pkText2,
            CCompileError& p_rxErrors)
{
    p_rxErrors.Set(CCompileError::kiStageCodeGen, static_cast<int32_t>(p_iCode), p_pkText1, p_pkText2,
                   p_krCall.m_iLine);
    return false;
}

// The parameter types of a procref: its parts after the return type.
YStr ParamParts(const YStr& p_krParts)
{
    // Cuts at the first '@': "int@real@bool" gives "real@bool", and a text without '@' gives an
    // empty one, meaning no parameters.
    const int32_t iAt = p_krParts.Find('@');
    return iAt < 0 ? YStr() : p_krParts.Mid(iAt + 1);
}

// "Call" runs the referenced procedure: the arguments must match its
// parameters one for one.
bool CheckCall(const CObjCall& p_krCall, const CProcRefSig& p_krReceiver, CObjCallResult& po_rxResult,
               CCompileError& p_rxErrors)
{
    const YStr& rkSig = p_krCall.m_sSignature;
    // Same cut as in ParamParts, so "Call@real@bool" becomes "real@bool" and a bare "Call" becomes
    // empty. The two texts are then compared whole, which checks count, order and types at once
    // and allows no conversion.
    const YStr sArgs = rkSig.Find('@') < 0 ? YStr() : rkSig.Mid(rkSig.Find('@') + 1);
    if (sArgs != ParamParts(p_krReceiver.m_sParts)) {
        return Report(p_krCall, kiMsgIncompatibleTypes, p_krReceiver.m_sTypeText.c_str(), rkSig.c_str(), p_rxErrors);
    }
    po_rxResult.m_iType = p_krReceiver.m_iReturnType;
    po_rxResult.m_iQualifier = p_krReceiver.m_iReturnQualifier;
    // Any nonzero qualifier, or a type id above kiTypeBitset, makes the result a temporary.
    const bool bPlainValue = p_krReceiver.m_iReturnType <= kiTypeBitset && p_krReceiver.m_iReturnQualifier == 0;
    po_rxResult.m_bTemp = !bPlainValue;
    po_rxResult.m_iObjectCall = p_krReceiver.m_iReturnType == kiTypeVoid ? 0 : 1;
    return true;
}

// The method number of the call; -1 after a message.
int32_t Choose(const CObjCall& p_krCall, const CProcRefSig& p_krReceiver, const CProcRefSig& p_krArg,
               CObjCallResult& po_rxResult, CCompileError& p_rxErrors)
{
    const YStr& rkSig = p_krCall.m_sSignature;
    // Takes op_Assign with whatever arguments, so that a wrong one gets a specific message below
    // instead of the undeclared function at the end.
    if (rkSig == "op_Assign" || rkSig.Find("op_Assign@") == 0) {
        if (!p_krCall.m_bReceiverIsVar && !p_krCall.m_bReceiverByRef) {
            Report(p_krCall, kiMsgNotLvalue, nullptr, nullptr, p_rxErrors);
            return -1;
        }
        if (!p_krArg.m_bProcRef) {
            Report(p_krCall, kiMsgExpected, "op_Assign", p_krArg.m_sTypeText.c_str(), p_rxErrors);
            return -1;
        }
        // Both procrefs must agree in return type and parameters, since a later "Call" is checked
        // only against the receiver's declared parts.
        if (p_krArg.m_sParts != p_krReceiver.m_sParts) {
            Report(p_krCall, kiMsgIncompatibleTypes, p_krReceiver.m_sTypeText.c_str(), p_krArg.m_sTypeText.c_str(),
                   p_rxErrors);
            return -1;
        }
        po_rxResult.m_bTemp = false;
        // The look-up uses the general "procref" signature; the exact parts were compared above.
        return ProcRefNumber("op_Assign@procref");
    }
    if (rkSig == "Call" || rkSig.Find("Call@") == 0) {
        return CheckCall(p_krCall, p_krReceiver, po_rxResult, p_rxErrors) ? ProcRefNumber("Call") : -1;
    }
    if (rkSig == "op_Equal@procref" || rkSig == "op_NotEqual@procref") {
        // Comparing procrefs of different parts counts as an undeclared function, not as
        // incompatible types.
        if (p_krArg.m_sParts != p_krReceiver.m_sParts) {
            Report(p_krCall, kiMsgUndeclaredFunction, rkSig.c_str(), "procref", p_rxErrors);
            return -1;
        }
        po_rxResult.m_iType = kiTypeBool;
        po_rxResult.m_bTemp = false;
        return ProcRefNumber(rkSig.c_str());
    }
    if (rkSig == "Clear" || rkSig == "IsNull") {
        po_rxResult.m_iType = rkSig == "Clear" ? kiTypeVoid : kiTypeBool;
        po_rxResult.m_bTemp = false;
        po_rxResult.m_iObjectCall = rkSig == "Clear" ? 0 : 1;
        return ProcRefNumber(rkSig.c_str());
    }
    Report(p_krCall, kiMsgUndeclaredFunction, rkSig.c_str(), "procref", p_rxErrors);
    return -1;
}

}  // namespace

bool GenProcRefCall(const CObjCall& p_krCall, const CProcRefSig& p_krReceiver, const CProcRefSig& p_krArg,
                    CObjCallResult& po_rxResult, CProcCodeEmitter* p_pxEmit, CCompileError& p_rxErrors)
{
    // Filled locally and copied out only once a number is found, so a rejected call leaves the
    // caller's result untouched. The defaults set here suit op_Assign, which changes only the
    // temporary flag.
    CObjCallResult xResult;
    xResult.m_iType = kiTypeProcRef;
    xResult.m_bTemp = true;
    if (p_krCall.m_bStatic) {
        return Report(p_krCall, kiMsgStaticFunctionUndefined, p_krCall.m_sSignature.c_str(), "procref", p_rxErrors);
    }
    const int32_t iNumber = Choose(p_krCall, p_krReceiver, p_krArg, xResult, p_rxErrors);
    if (iNumber < 0) {
        return false;
    }
    po_rxResult = xResult;
    // Without an emitter the call is only checked and typed. A temporary receiver takes OP_CALLV
    // in place of OP_CALL.
    return p_pxEmit == nullptr ||
           p_pxEmit->Emit(p_krCall.m_iLine, p_krCall.m_bReceiverTemp ? OP_CALLV : OP_CALL, iNumber);
}
