// Casts: "cast<T>(p)" turns a pointer to a class into a pointer to a class
// derived from it; the VM checks the object's real class and yields null
// when it does not fit.
#include "zslcCompiler.h"

#include "zsl/zslClassDesc.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zslcMessages.h"
#include "zslcProcCodeEmitter.h"
#include "zslcVarTable.h"

namespace {

// "A.B" of a name whose owner chain holds the outer names; empty for
// anything but names.
YStr DottedName(const CExprToken* p_pkName)
{
    if (p_pkName == nullptr || p_pkName->m_iType != TT_Var) {
        return YStr();
    }
    const CExprToken* pkOwner = p_pkName->GetChild(0);
    if (pkOwner == nullptr || pkOwner->m_iType == TT_Own) {
        return p_pkName->m_sText;
    }
    YStr sName = DottedName(pkOwner);
    if (sName.IsEmpty()) {
        return sName;
    }
    sName += ".";
    sName += p_pkName->m_sText;
    return sName;
}

// The dotted type name of a template group, written as one name or as
// names and dots; empty when the group holds anything else.
YStr TemplateTypeName(const CExprToken* p_pkGroup)
{
    YStr sName;
    const int32_t iCount = p_pkGroup != nullptr ? p_pkGroup->GetChildCount() : 0;
    if (iCount % 2 == 0) {
        return sName;
    }
    for (int32_t i = 0; i < iCount; ++i) {
        const CExprToken* pkItem = p_pkGroup->GetChild(i);
        if (i % 2 == 1) {
            if (pkItem->m_iType != TT_Dot) {
                return YStr();
            }
            sName += ".";
            continue;
        }
        const YStr sPart = DottedName(pkItem);
        if (sPart.IsEmpty()) {
            return sPart;
        }
        sName += sPart;
    }
    return sName;
}

}  // namespace

bool CCompiler::CompileCast(const CExprToken* p_pkNode, const SExprResult& p_krArg, bool p_bTypeOnly,
                            SExprResult& po_rxResult)
{
    const int32_t iLine = p_pkNode->m_iLine;
    // Children: the owner, then the arguments.
    if (p_pkNode->GetChildCount() != 2) {
        return Fail(kiMsgPlain, "invalid num of cast params", "", iLine);
    }
    const CTypePart& krArg = p_krArg.m_xType;
    if (krArg.m_iQualifier != kiQualPointer) {
        return Fail(kiMsgPlain, "cast param must be pointer", "", iLine);
    }
    const YStr sTarget = TemplateTypeName(p_pkNode->GetTemplate());
    if (sTarget.IsEmpty()) {
        return Fail(kiMsgPlain, "invalid cast template param", "", iLine);
    }
    const int32_t iTarget = Types().FindTypeInScope(m_pxClass != nullptr ? m_pxClass->m_sName : YStr(), sTarget);
    if (iTarget < 0) {
        return Fail(kiMsgInvalidType, sTarget.c_str(), nullptr, iLine);
    }
    const YStr sTargetName = Types().GetTypeName(iTarget);
    if (krArg.m_iTypeId == kiTypeNull) {
        return Fail(kiMsgRedundantCast, "null", sTargetName.c_str(), iLine);
    }
    const YStr sArgName = Types().GetTypeName(krArg.m_iTypeId);
    if (IsPlainTypeId(krArg.m_iTypeId)) {
        YStr sNative = "native type '";
        sNative += sArgName;
        sNative += "'";
        return Fail(kiMsgCannotConvert, sNative.c_str(), sTargetName.c_str(), iLine);
    }
    const CClassDesc* pkArgClass = Types().GetClassDesc(krArg.m_iTypeId);
    const CClassDesc* pkTarget = Types().GetClassDesc(iTarget);
    if (pkArgClass != nullptr && pkTarget != nullptr && IsDerivedFrom(pkArgClass, pkTarget)) {
        return Fail(kiMsgRedundantCast, sArgName.c_str(), sTargetName.c_str(), iLine);
    }
    if (pkArgClass == nullptr || pkTarget == nullptr || !IsDerivedFrom(pkTarget, pkArgClass)) {
        return Fail(kiMsgCannotConvert, sArgName.c_str(), sTargetName.c_str(), iLine);
    }
    RecordReferencedClass(iTarget);
    po_rxResult = p_krArg;
    po_rxResult.m_iKind = kiResValue;
    po_rxResult.m_iVarEntry = -1;
    po_rxResult.m_xType = CTypePart(iTarget, kiQualPointer);
    if (p_bTypeOnly) {
        return true;
    }
    if (p_krArg.m_bTemporary) {
        SetTemporariesPending();
    }
    return Code().Emit(iLine, p_krArg.m_bTemporary ? OP_CASTV : OP_CAST, iTarget);
}
