// Literals and class constants: immediates for the plain types, the class's
// constant pool for every other literal.
#include "zslcCompiler.h"

#include "zsl/zslScriptClass.h"
#include "zslcLiteralValue.h"
#include "zslcMessages.h"
#include "zslcProcCodeEmitter.h"

bool CCompiler::CompileLiteral(const CExprToken* p_pkNode, SExprResult& po_rxResult, bool p_bTypeOnly,
                               const CTypePart* p_pkExpected)
{
    const int32_t iLine = p_pkNode->m_iLine;
    if (p_pkExpected != nullptr && p_pkExpected->m_iQualifier != kiQualValue) {
        return Fail(kiMsgExpected, p_pkExpected->m_iQualifier == kiQualPointer ? "pointer" : "reference",
                    LiteralTypeName(p_pkNode->m_iType), iLine);
    }
    const int32_t iTypeId = LiteralTypeId(p_pkNode->m_iType);
    if (iTypeId == kiTypeNone) {
        return Fail(kiMsgInternal, "unexpected numbertype", "", iLine);
    }
    po_rxResult.m_iKind = kiResConstant;
    po_rxResult.m_xType = CTypePart(iTypeId, kiQualValue);
    if (p_bTypeOnly) {
        return true;
    }
    if (IsPlainTypeId(iTypeId)) {
        Code().Emit(iLine, OP_PUSH, 0);
        Code().EmitWord(LiteralImmediate(iTypeId, p_pkNode->m_sText));
        return true;
    }
    if (m_pxClass == nullptr) {
        return Fail(kiMsgInternal, "literal outside a class", "", iLine);
    }
    const int32_t iIndex = LiteralPoolIndex(m_pxClass->m_xConstPool, iTypeId, p_pkNode->m_sText);
    if (iIndex < 0) {
        return Fail(kiMsgInvalidConstant, p_pkNode->m_sText.c_str(), LiteralTypeName(p_pkNode->m_iType), iLine);
    }
    return Code().Emit(iLine, OP_LDCONST, iIndex);
}

bool CCompiler::EmitConstantLoad(const CClassDesc& p_krOwner, int32_t p_iConst, int32_t p_iLine, bool p_bTypeOnly,
                                 SExprResult& po_rxResult)
{
    if (p_iConst < 0 || p_iConst >= p_krOwner.m_vxConsts.NumEntries()) {
        return Fail(kiMsgInternal, "constant index", "", p_iLine);
    }
    const CClassConst& krConst = p_krOwner.m_vxConsts[p_iConst];
    const bool bOwn = &p_krOwner == m_pxClass;
    if (!bOwn && krConst.m_iFlag == 0) {
        return Fail(kiMsgPrivateConstant, krConst.m_sName.c_str(), p_krOwner.m_sName.c_str(), p_iLine);
    }
    if (!bOwn) {
        RecordReferencedClass(p_krOwner.m_iTypeId);
    }
    po_rxResult.m_iKind = kiResConstant;
    po_rxResult.m_xType = CTypePart(krConst.m_iTypeId, kiQualValue);
    if (p_bTypeOnly) {
        return true;
    }
    if (krConst.m_iTypeId >= kiTypeVoid && krConst.m_iTypeId <= kiTypeBitset) {
        Code().Emit(p_iLine, OP_PUSH, 0);
        Code().EmitWord(static_cast<uint32_t>(krConst.m_iValue));
        return true;
    }
    if (bOwn) {
        return Code().Emit(p_iLine, OP_LDCONST, krConst.m_iValue);
    }
    const bool bOk = Code().Emit(p_iLine, OP_LDRCONST, krConst.m_iValue);
    Code().EmitWord(static_cast<uint32_t>(p_krOwner.m_iTypeId));
    return bOk;
}
