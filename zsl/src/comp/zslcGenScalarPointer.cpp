/*
 * Compiles a call whose receiver is a pointer, such as a comparison, an assignment or a delete.
 * GenPointerCall checks the argument first, then tries the names it knows in turn; a name that
 * none of them takes ends in an error. The type checks rest on Compatibility, which tells in which
 * direction two pointer types convert. Failures go through Fail into the context's error object,
 * and instructions go through Emit, which writes nothing in a type-only pass, so the same path
 * serves for finding the result type and for generating code.
 */
#include "zslcGenScalar.h"

#include "zsl/zslCompileError.h"
#include "zsl/zslOpcodes.h"
#include "zsl/zslType.h"
#include "zslcMessages.h"
#include "zslcProcCodeEmitter.h"

namespace {

// Forward: the argument can stand where the receiver's type is wanted. Backward: the receiver can
// stand for the argument's type. Both stay false for unrelated types.
struct SCompat
{
    bool m_bForward = false;
    bool m_bBackward = false;
};

YStr TypeName(const SGenContext& p_krCtx, int32_t p_iType)
{
    const char* pkBuiltin = ZslcBuiltinTypeName(p_iType);
    // An empty built-in name means a class type, which only the class table can name; without a
    // table the empty name is returned.
    if (*pkBuiltin != '\0' || p_krCtx.m_pxClasses == nullptr) {
        return pkBuiltin;
    }
    return p_krCtx.m_pxClasses->GetTypeName(p_iType);
}

bool IsPlain(const SGenContext& p_krCtx, int32_t p_iType)
{
    // Also true when there is no class table, so callers may use m_pxClasses without a null check
    // once this has returned false.
    return p_iType == kiTypeNull || p_krCtx.m_pxClasses == nullptr || p_krCtx.m_pxClasses->IsPlainType(p_iType);
}

SCompat Compatibility(const SGenContext& p_krCtx, int32_t p_iRecv, int32_t p_iArg)
{
    SCompat xCompat;
    // Plain types have no inheritance: they must be equal, or one side must be null.
    if (IsPlain(p_krCtx, p_iRecv)) {
        xCompat.m_bForward = p_iRecv == p_iArg || p_iRecv == kiTypeNull || p_iArg == kiTypeNull;
    } else if (p_iArg == kiTypeNull) {
        xCompat.m_bForward = true;
    } else if (!IsPlain(p_krCtx, p_iArg)) {
        // A receiver of a base class accepts a derived argument; the opposite case is only
        // backward. A class receiver with a plain argument gets neither.
        xCompat.m_bForward = p_krCtx.m_pxClasses->IsBaseOf(p_iRecv, p_iArg);
        xCompat.m_bBackward = p_krCtx.m_pxClasses->IsBaseOf(p_iArg, p_iRecv);
    }
    return xCompat;
}

// The result is false in every case, so that callers can report and return in one statement;
// without an error object only the message is lost.
bool Fail(SGenContext& p_rxCtx, int32_t p_iCode, const YStr& p_krText1, const YStr& p_krText2, int32_t p_iLine)
{
    if (p_rxCtx.m_pxErrors != nullptr) {
        p_rxCtx.m_pxErrors->Set(CCompileError::kiStageCodeGen, p_iCode, p_krText1.c_str(), p_krText2.c_str(), p_iLine);
    }
    return false;
}

// The test after PCMP, in the order of the comparison names; 0 for others.
uint32_t ComparisonTest(const YStr& p_krName)
{
    // PCMP leaves a value that is tested against zero: equal pointers give 0, which OP_LNOT turns
    // into true, and a negative value means less.
    static const struct
    {
        const char* m_pkName;
        uint32_t m_iTest;
    } s_axTests[] = {{"op_Equal", OP_LNOT},   {"op_NotEqual", OP_TOBOOL}, {"op_Less", OP_ISLZ},
                     {"op_Greater", OP_ISGZ}, {"op_LessEqual", OP_ISLEZ}, {"op_GreaterEqual", OP_ISGEZ}};
    for (const auto& rkTest : s_axTests) {
        if (p_krName == rkTest.m_pkName) {
            return rkTest.m_iTest;
        }
    }
    return 0;
}

bool Emit(SGenContext& p_rxCtx, int32_t p_iLine, uint32_t p_iOpcode, int32_t p_iOperand = 0)
{
    // The type-only test must come first: the emitter is then not touched at all and the call
    // counts as a success.
    return p_rxCtx.m_bTypeOnly || p_rxCtx.m_pxCode->Emit(p_iLine, p_iOpcode, p_iOperand);
}

// The recorded signature of a pointer operator: the name with one pointer
// to the receiver's type.
void RecordPointerSignature(const SGenCall& p_krCall, SGenResult& po_rxResult)
{
    // The receiver's type is recorded even if the argument was null or of another class, so all
    // accepted arguments share one signature.
    po_rxResult.m_vxSigArgs.assign(1, SGenArg{p_krCall.m_iRecvType, kiQualPointer, false});
    po_rxResult.m_bNoCleanup = true;
    po_rxResult.m_bObjectCall = false;
}

}  // namespace

bool GenPointerCall(const SGenCall& p_krCall, SGenResult& po_rxResult, SGenContext& p_rxCtx)
{
    po_rxResult = SGenResult();
    po_rxResult.m_sSigName = p_krCall.m_sName;
    // The call's own arguments are the default signature; op_Delete keeps it, while the other
    // accepted names replace it.
    po_rxResult.m_vxSigArgs = p_krCall.m_vxArgs;
    const int32_t iLine = p_krCall.m_iLine;
    const int32_t iRecv = p_krCall.m_iRecvType;
    const size_t iArgs = p_krCall.m_vxArgs.size();
    const bool bOneArg = iArgs == 1;
    // Must stand before the pointer check below, which would refuse the bool value.
    if (p_krCall.m_sName == "SetInvalidateMsg" && bOneArg && p_krCall.m_vxArgs[0].m_iType == kiTypeBool &&
        p_krCall.m_vxArgs[0].m_iQualifier != kiQualPointer) {
        po_rxResult.m_vxSigArgs.assign(1, SGenArg{kiTypeBool, kiQualValue, false});
        po_rxResult.m_bNoCleanup = true;
        return Emit(p_rxCtx, iLine, OP_SETINVMSG);
    }
    SCompat xCompat;
    YStr sArgName = "void";
    if (bOneArg) {
        const SGenArg& rkArg = p_krCall.m_vxArgs[0];
        sArgName = TypeName(p_rxCtx, rkArg.m_iType);
        // Null passes without the pointer qualifier, as it fits every pointer type.
        if (rkArg.m_iQualifier != kiQualPointer && rkArg.m_iType != kiTypeNull) {
            return Fail(p_rxCtx, kiMsgExpected, "pointer", sArgName, iLine);
        }
        // With no argument or more than one this is not reached, so both directions stay false and
        // a comparison or assignment fails as incompatible with "void".
        xCompat = Compatibility(p_rxCtx, iRecv, rkArg.m_iType);
    }
    const YStr sRecvName = TypeName(p_rxCtx, iRecv);
    if (p_krCall.m_sName == "op_Delete") {
        // IsPlain comes first because it covers the missing class table that the two later tests
        // would dereference.
        const bool bAllowed = IsPlain(p_rxCtx, iRecv) || p_rxCtx.m_pxClasses->ExportsDestructor(iRecv) ||
                              p_rxCtx.m_pxClasses->IsCompiledClass(iRecv);
        if (!bAllowed) {
            return Fail(p_rxCtx, kiMsgPrivateDestructor, "", "", iLine);
        }
        return Emit(p_rxCtx, iLine, OP_DEL);
    }
    const bool bArgTemp = bOneArg && p_krCall.m_vxArgs[0].m_bTemporary;
    if (const uint32_t iTest = ComparisonTest(p_krCall.m_sName); iTest != 0) {
        // One direction is enough here, so a base pointer can be compared with a derived one
        // whichever is the receiver.
        if (!xCompat.m_bForward && !xCompat.m_bBackward) {
            return Fail(p_rxCtx, kiMsgIncompatibleTypes, sRecvName, sArgName, iLine);
        }
        RecordPointerSignature(p_krCall, po_rxResult);
        po_rxResult.m_iType = kiTypeBool;
        // Bit 0 marks a temporary receiver, bit 1 a temporary argument; with both, the operand of
        // PCMP is 3.
        const int32_t iFlags = (p_krCall.m_bRecvTemporary ? 1 : 0) | (bArgTemp ? 2 : 0);
        if (iFlags != 0 && !p_rxCtx.m_bTypeOnly) {
            p_rxCtx.m_bUsesTemporaries = true;
        }
        return Emit(p_rxCtx, iLine, OP_PCMP, iFlags) && Emit(p_rxCtx, iLine, iTest);
    }
    if (p_krCall.m_sName == "op_Assign") {
        if (p_krCall.m_iRecvVar < 0 && !p_krCall.m_bRecvMutable) {
            return Fail(p_rxCtx, kiMsgNotLvalue, "", "", iLine);
        }
        // Stricter than a comparison: derived to base is accepted, base to derived is not.
        if (!xCompat.m_bForward) {
            return Fail(p_rxCtx, kiMsgIncompatibleTypes, sRecvName, sArgName, iLine);
        }
        RecordPointerSignature(p_krCall, po_rxResult);
        po_rxResult.m_iType = iRecv;
        po_rxResult.m_iQualifier = kiQualPointer;
        if (bArgTemp && !p_rxCtx.m_bTypeOnly) {
            p_rxCtx.m_bUsesTemporaries = true;
        }
        return Emit(p_rxCtx, iLine, OP_ASSIGNREF, bArgTemp ? 1 : 0);
    }
    return Fail(p_rxCtx, kiMsgPointerOperatorUndefined, p_krCall.m_sName, sRecvName, iLine);
}
