// Calls of script and native class methods: overload resolution among the
// class's methods, the intrinsics as the fallback, and the call
// instruction for the kind of receiver.
#include "zsl/zslClassDesc.h"
#include "zsl/zslProgramMethods.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zslcCompileBuiltin.h"
#include "zslcCompiler.h"
#include "zslcMessages.h"
#include "zslcProcCodeEmitter.h"

namespace {

// Only the receivers that the operand code pushed have to be removed or
// consumed by the call.
bool PushesObject(const SExprResult& p_krReceiver)
{
    const int32_t iKind = p_krReceiver.m_iKind;
    return iKind != kiResOwnObject && iKind != kiResBaseObject && iKind != kiResTypeName;
}

CMethodSignature CallSignature(const YStr& p_krName, const std::vector<SExprResult>& p_krArgs)
{
    DynArray<CTypeRef> vxParams;
    for (const SExprResult& rkArg : p_krArgs) {
        CTypeRef xParam(rkArg.m_xType, 0);
        if (xParam.m_iQualifier == kiQualReference) {
            xParam.m_iQualifier = kiQualValue;
        }
        vxParams.AddEntry(xParam);
    }
    return CMethodSignature(p_krName, vxParams);
}

// A class value handed out by a method is a fresh copy the consumer
// destroys.
bool IsTemporaryResult(const CTypePart& p_krType)
{
    return p_krType.m_iQualifier == kiQualValue && p_krType.m_iTypeId > kiTypeBitset;
}

// A native method hands a reference to a plain value or a string as a new
// instance that the caller releases after use.
bool IsNativeValueReference(const CClassDesc& p_krClass, int32_t p_iSlot, const CTypePart& p_krType)
{
    const CClassDesc* pkOwner = p_krClass.GetSlotOwner(p_iSlot);
    const bool bValue =
        (p_krType.m_iTypeId >= kiTypeInt && p_krType.m_iTypeId <= kiTypeBitset) || p_krType.m_iTypeId == kiTypeString;
    return p_krType.m_iQualifier == kiQualReference && bValue && pkOwner != nullptr &&
           pkOwner->m_iTypeId >= kiFirstWrapperType && pkOwner->m_iTypeId <= kiLastWrapperType;
}

// A script method returns a pointer or reference as a new reference holder
// (CREATEREF) that belongs to the caller.
bool IsOwnedReferenceResult(const CClassDesc& p_krClass, int32_t p_iSlot, const CTypePart& p_krType)
{
    const CClassDesc* pkOwner = p_krClass.GetSlotOwner(p_iSlot);
    return p_krType.m_iQualifier != kiQualValue && p_krType.m_iTypeId != kiTypeVoid && pkOwner != nullptr &&
           pkOwner->m_iTypeId >= kiFirstScriptType;
}

// The intrinsic's instruction reads its argument from the top of the
// stack and pops it; a temporary argument is kept by a copy below it and
// destroyed afterwards.
bool EmitIntrinsic(CCompiler& p_rxCompiler, const YStr& p_krName, int32_t p_iLine, const SExprResult& p_krReceiver,
                   const std::vector<SExprResult>& p_krArgs, bool p_bTypeOnly, SExprResult& po_rxResult)
{
    const bool bTempArg = p_krArgs.size() == 1 && p_krArgs[0].m_bTemporary;
    if (!p_bTypeOnly) {
        if (PushesObject(p_krReceiver)) {
            p_rxCompiler.Code().Emit(p_iLine, p_krReceiver.m_bTemporary ? OP_DESTRUCTV : OP_POP, 0);
        }
        if (bTempArg) {
            p_rxCompiler.Code().Emit(p_iLine, OP_DUP, 0);
        }
    }
    if (CompileIntrinsicCall(p_rxCompiler, p_krName, p_iLine, p_krArgs, p_bTypeOnly, po_rxResult) !=
        EIntrinsicResult::kCompiled) {
        return false;
    }
    if (!p_bTypeOnly && bTempArg) {
        p_rxCompiler.Code().Emit(p_iLine, OP_DESTRUCTV, 0);
    }
    return true;
}

}  // namespace

bool CCompiler::EmitCall(const CExprToken* p_pkNode, const SExprResult& p_krReceiver,
                         const std::vector<SExprResult>& p_krArgs, bool p_bTypeOnly, SExprResult& po_rxResult)
{
    SCallShape xShape;
    return EmitMethodCall(p_pkNode, p_krReceiver, p_krArgs, p_bTypeOnly, po_rxResult, xShape);
}

bool CCompiler::EmitMethodCall(const CExprToken* p_pkNode, const SExprResult& p_krReceiver,
                               const std::vector<SExprResult>& p_krArgs, bool p_bTypeOnly, SExprResult& po_rxResult,
                               SCallShape& po_rxShape)
{
    const int32_t iLine = p_pkNode->m_iLine;
    int32_t iTypeId = p_krReceiver.m_xType.m_iTypeId;
    if (p_krReceiver.m_iKind == kiResOwnObject && CurrentClass() != nullptr) {
        iTypeId = CurrentClass()->m_iTypeId;
    }
    const CClassDesc* pkClass = Types().GetClassDesc(iTypeId);
    if (pkClass == nullptr) {
        return Fail(kiMsgInternal, "illegal type", "", iLine);
    }
    const bool bNew = p_pkNode->m_sText == "op_New";
    const YStr sName = bNew ? YStr("constructor") : p_pkNode->m_sText;
    const CMethodSignature xCall = CallSignature(sName, p_krArgs);
    const CMethodTable& rkMethods = pkClass->m_xMethods;
    DynArray<int32_t> viSlots;
    rkMethods.FindCandidates(xCall, viSlots);
    if (viSlots.NumEntries() > 1) {
        return Fail(kiMsgAmbiguousFunction, xCall.GetSignatureText(Types(), false).c_str(), pkClass->m_sName.c_str(),
                    iLine);
    }
    if (viSlots.NumEntries() == 0) {
        if (!bNew) {
            SExprResult xIntrinsic;
            const EIntrinsicResult eProbe = CompileIntrinsicCall(*this, sName, iLine, p_krArgs, true, xIntrinsic);
            if (eProbe == EIntrinsicResult::kFailed) {
                return false;
            }
            if (eProbe == EIntrinsicResult::kCompiled) {
                po_rxShape = SCallShape();
                po_rxShape.m_vbKeepReference.assign(p_krArgs.size(), false);
                return EmitIntrinsic(*this, sName, iLine, p_krReceiver, p_krArgs, p_bTypeOnly, po_rxResult);
            }
        }
        const int32_t iNamed = rkMethods.FindMethod(sName);
        if (iNamed >= 0) {
            const YStr sCall = pkClass->m_sName + "." + xCall.GetSignatureText(Types(), false);
            return Fail(kiMsgInvalidArguments, sCall.c_str(),
                        rkMethods.GetSignature(iNamed).GetSignatureText(Types(), false).c_str(), iLine);
        }
        return Fail(kiMsgUndeclaredFunction, xCall.GetSignatureText(Types(), false).c_str(), pkClass->m_sName.c_str(),
                    iLine);
    }
    const int32_t iSlot = viSlots[0];
    const bool bOwnClass = CurrentClass() != nullptr && pkClass == CurrentClass();
    const CMethodSignature& rkDeclared = rkMethods.GetSignature(iSlot);
    // A call through super belongs to the own object's implementation, so
    // the base's own methods stay callable there.
    const bool bThroughSuper = p_krReceiver.m_iKind == kiResBaseObject;
    if (!bOwnClass && !bThroughSuper && !rkMethods.IsExported(iSlot)) {
        if (bNew) {
            return Fail(kiMsgPrivateConstructor, "", "", iLine);
        }
        return Fail(kiMsgPrivateProcCall, rkDeclared.GetSignatureText(Types(), false).c_str(), pkClass->m_sName.c_str(),
                    iLine);
    }
    const bool bStatic = !bNew && rkMethods.IsStatic(iSlot);
    if (!bNew && !bStatic) {
        if (p_krReceiver.m_iKind == kiResTypeName) {
            return Fail(kiMsgStaticCallOfMethod, sName.c_str(), pkClass->m_sName.c_str(), iLine);
        }
        if (p_krReceiver.m_iKind == kiResOwnObject && IsStaticProcedure()) {
            return Fail(kiMsgOwnProcFromStatic, sName.c_str(), pkClass->m_sName.c_str(), iLine);
        }
    }

    po_rxResult = SExprResult();
    if (bNew) {
        po_rxResult.m_xType = CTypePart(pkClass->m_iTypeId, kiQualPointer);
    } else {
        po_rxResult.m_xType = rkMethods.GetReturnType(iSlot);
        po_rxResult.m_bTemporary =
            IsTemporaryResult(po_rxResult.m_xType) || IsNativeValueReference(*pkClass, iSlot, po_rxResult.m_xType);
        po_rxResult.m_bOwnedReference = IsOwnedReferenceResult(*pkClass, iSlot, po_rxResult.m_xType);
    }
    po_rxResult.m_xCallSignature = rkDeclared;
    for (const SExprResult& rkArg : p_krArgs) {
        po_rxResult.m_vbArgTemporaries.push_back(rkArg.m_bTemporary);
    }
    po_rxShape = SCallShape();
    po_rxShape.m_bResultSlot = po_rxResult.m_xType.m_iTypeId != kiTypeVoid;
    po_rxShape.m_bCleanup = true;
    for (int32_t i = 0; i < static_cast<int32_t>(p_krArgs.size()); ++i) {
        const bool bByRef =
            i < rkDeclared.m_vxParams.NumEntries() && rkDeclared.m_vxParams[i].m_iQualifier == kiQualReference;
        po_rxShape.m_vbKeepReference.push_back(bByRef);
    }
    if (p_bTypeOnly) {
        return true;
    }

    RecordReferencedClass(pkClass->m_iTypeId);
    if (bNew) {
        return Code().EmitNew(iLine, pkClass->m_iTypeId, iSlot, static_cast<int32_t>(p_krArgs.size() & 0xFFFF));
    }
    if (bStatic) {
        if (PushesObject(p_krReceiver)) {
            Code().Emit(iLine, p_krReceiver.m_bTemporary ? OP_POPV : OP_POP, 0);
            if (p_krReceiver.m_bTemporary) {
                SetTemporariesPending();
            }
        }
        const bool bOk = Code().Emit(iLine, OP_CALLSTATIC, pkClass->m_iTypeId);
        Code().EmitWord(static_cast<uint32_t>(iSlot));
        return bOk;
    }
    if (p_krReceiver.m_iKind == kiResBaseObject) {
        return Code().Emit(iLine, OP_CALLBASE, iSlot);
    }
    if (p_krReceiver.m_iKind == kiResOwnObject) {
        return Code().Emit(iLine, OP_CALLTHIS, iSlot);
    }
    if (p_krReceiver.m_bTemporary) {
        SetTemporariesPending();
        return Code().Emit(iLine, OP_CALLV, iSlot);
    }
    return Code().Emit(iLine, OP_CALL, iSlot);
}
