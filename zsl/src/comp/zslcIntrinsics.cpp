/*
 * Looks a called name up in a fixed table and emits the instruction found there. CompileIntrinsic
 * walks the table, lets ArgumentsFit compare the given arguments with the row's parameter, and
 * then records signature and result type before it emits anything. A type-only pass therefore gets
 * the same result as a generating one. A new intrinsic needs only a new row, as long as it takes
 * at most one parameter.
 */
#include "zslcIntrinsics.h"

#include "zsl/zslCompileError.h"
#include "zsl/zslOpcodes.h"
#include "zsl/zslType.h"
#include "zslcMessages.h"
#include "zslcProcCodeEmitter.h"

namespace {

// One row: the name, the single parameter it may take, its result type and its instruction.
struct SIntrinsic
{
    const char* m_pkName;
    int32_t m_iParamType;  // kiTypeVoid: no parameter
    // Read only when m_iParamType is not kiTypeVoid.
    int32_t m_iParamQualifier;
    int32_t m_iResult;
    int32_t m_iOpcode;  // -1: no instruction of its own
};

// In the order the names are tried.
const SIntrinsic kaxIntrinsics[] = {
    {"IPRINT", kiTypeInt, kiQualValue, kiTypeVoid, OP_IPRINT},
    {"RPRINT", kiTypeReal, kiQualValue, kiTypeVoid, OP_RPRINT},
    {"BPRINT", kiTypeBool, kiQualValue, kiTypeVoid, OP_BPRINT},
    {"CPRINT", kiTypeChar, kiQualValue, kiTypeVoid, OP_CPRINT},
    {"SPRINT", kiTypeString, kiQualValue, kiTypeVoid, OP_SPRINT},
    {"PPRINT", kiTypeInt, kiQualPointer, kiTypeVoid, OP_PPRINT},
    {"STKSIZE", kiTypeVoid, kiQualValue, kiTypeInt, OP_STKSIZE},
    {"FRMSIZE", kiTypeVoid, kiQualValue, kiTypeInt, OP_FRMSIZE},
    {"EXCEPTDIS", kiTypeVoid, kiQualValue, kiTypeVoid, OP_EXCEPTDIS},
    {"EXCEPTEN", kiTypeVoid, kiQualValue, kiTypeVoid, OP_EXCEPTEN},
    {"EXCEPTCL", kiTypeVoid, kiQualValue, kiTypeVoid, OP_EXCEPTCL},
    {"EXCEPTGET", kiTypeVoid, kiQualValue, kiTypeInt, OP_EXCEPTGET},
    {"PTRREFCHECKENABLED", kiTypeVoid, kiQualValue, kiTypeInt, OP_PTRREFCHECKENABLED},
    // The int argument the call already pushed is the pushed value; a bare
    // PUSH word would make the next word its immediate.
    {"PUSHI", kiTypeInt, kiQualValue, kiTypeVoid, -1},
};

// The instructions read their argument cell as the parameter's type, so a
// different argument would be misread by the VM.
bool ArgumentsFit(const SIntrinsic& p_krEntry, const std::vector<SGenArg>& p_krArgs)
{
    if (p_krEntry.m_iParamType == kiTypeVoid) {
        return p_krArgs.empty();
    }
    if (p_krArgs.size() != 1) {
        return false;
    }
    const SGenArg& rkArg = p_krArgs[0];
    if (p_krEntry.m_iParamQualifier == kiQualPointer) {
        // Null is accepted whatever its qualifier; otherwise both type and qualifier must match,
        // so PPRINT takes an int pointer but no int value.
        return rkArg.m_iType == kiTypeNull ||
               (rkArg.m_iType == p_krEntry.m_iParamType && rkArg.m_iQualifier == kiQualPointer);
    }
    // Nothing is converted here: RPRINT with an int argument is refused, not widened to real.
    return rkArg.m_iType == p_krEntry.m_iParamType && rkArg.m_iQualifier == kiQualValue;
}

}  // namespace

EIntrinsicResult CompileIntrinsic(const SGenCall& p_krCall, SGenResult& po_rxResult, SGenContext& p_rxCtx)
{
    // Set before the search, so that a name not in the table still leaves a void result.
    po_rxResult.m_iType = kiTypeVoid;
    po_rxResult.m_iQualifier = kiQualValue;
    po_rxResult.m_bTemporary = false;
    for (const SIntrinsic& rkEntry : kaxIntrinsics) {
        if (p_krCall.m_sName != rkEntry.m_pkName) {
            continue;
        }
        // The wanted parameter list, empty or with one entry; it serves both the error message and
        // the recorded signature.
        std::vector<SGenArg> vxParams;
        if (rkEntry.m_iParamType != kiTypeVoid) {
            vxParams.push_back(SGenArg{rkEntry.m_iParamType, rkEntry.m_iParamQualifier, false});
        }
        // Once the name matches, wrong arguments end the search with kFailed instead of kNone, so
        // the caller can tell a misused intrinsic from an unknown name.
        if (!ArgumentsFit(rkEntry, p_krCall.m_vxArgs)) {
            if (p_rxCtx.m_pxErrors != nullptr) {
                const YStr sGiven = ZslcSignatureText(p_krCall.m_sName, p_krCall.m_vxArgs, p_rxCtx.m_pxClasses);
                const YStr sWanted = ZslcSignatureText(p_krCall.m_sName, vxParams, nullptr);
                p_rxCtx.m_pxErrors->Set(CCompileError::kiStageCodeGen, kiMsgInvalidArguments, sGiven.c_str(),
                                        sWanted.c_str(), p_krCall.m_iLine);
            }
            return EIntrinsicResult::kFailed;
        }
        po_rxResult.m_sSigName = p_krCall.m_sName;
        po_rxResult.m_vxSigArgs = vxParams;
        po_rxResult.m_iType = rkEntry.m_iResult;
        // For PUSHI the pushed argument is already the whole effect, so success is reported with
        // nothing emitted. The test also keeps -1 from being cast to an opcode below.
        if (p_rxCtx.m_bTypeOnly || rkEntry.m_iOpcode < 0) {
            return EIntrinsicResult::kCompiled;
        }
        // A refusal by the emitter also gives kFailed, but this function sets no message for it.
        return p_rxCtx.m_pxCode->Emit(p_krCall.m_iLine, static_cast<uint32_t>(rkEntry.m_iOpcode), 0)
                   ? EIntrinsicResult::kCompiled
                   : EIntrinsicResult::kFailed;
    }
    return EIntrinsicResult::kNone;
}
