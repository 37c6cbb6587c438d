// Constant values: the literal of each constant declaration, checked
// against the declared type and stored as an immediate or as an index into
// the class's constant pool.
#include "zslcClassTable.h"

#include "zsl/zslCompileError.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zslcLiteralValue.h"
#include "zslcMessages.h"
#include "zslcVarTable.h"

namespace {

// The stored value of a literal of a type; -1 only for a pool literal whose
// text does not hold the type's components.
int32_t ConstantValue(CConstPool& p_rxPool, int32_t p_iTypeId, const YStr& p_krText)
{
    return IsPlainTypeId(p_iTypeId) ? static_cast<int32_t>(LiteralImmediate(p_iTypeId, p_krText))
                                    : LiteralPoolIndex(p_rxPool, p_iTypeId, p_krText);
}

}  // namespace

bool CClassTable::SetConstantValues(CClassDecl& p_rxClass, CScriptClassDesc& p_rxDesc)
{
    for (const CConstDecl* pkConst : p_rxClass.m_xConstants) {
        const int32_t iConst = p_rxDesc.m_vxConsts.FindByName(pkConst->m_sName);
        if (iConst < 0) {
            return Fail(p_rxClass, kiStageClasses, kiMsgInternal, "constant not declared: ", pkConst->m_sName,
                        pkConst->m_iLine);
        }
        if (!SetConstantValue(p_rxDesc, iConst, *pkConst)) {
            return false;
        }
    }
    return true;
}

bool CClassTable::SetConstantValue(CScriptClassDesc& p_rxDesc, int32_t p_iConst, const CConstDecl& p_krDecl)
{
    const CExprToken* pkAssign = p_krDecl.m_xValue.GetExpression();
    const CExprToken* pkLiteral = pkAssign != nullptr ? pkAssign->GetChild(1) : nullptr;
    if (pkLiteral == nullptr) {
        m_rxError.Set(kiStageClasses, kiMsgInvalidConstant, p_krDecl.m_sName.c_str(), "", p_krDecl.m_iLine);
        return false;
    }
    CClassConst& rxConst = p_rxDesc.m_vxConsts[p_iConst];
    const int32_t iLiteralType = LiteralTypeId(pkLiteral->m_iType);
    if (iLiteralType != rxConst.m_iTypeId) {
        const YStr sDeclared = m_rxTypeMgr.GetTypeName(rxConst.m_iTypeId);
        m_rxError.Set(kiStageClasses, kiMsgIncompatibleTypes, sDeclared.c_str(), LiteralTypeName(pkLiteral->m_iType),
                      p_krDecl.m_iLine);
        return false;
    }
    const int32_t iValue = ConstantValue(p_rxDesc.m_xConstPool, iLiteralType, pkLiteral->m_sText);
    if (iLiteralType >= kiTypeVec2 && iValue < 0) {
        m_rxError.Set(kiStageClasses, kiMsgInvalidConstant, p_krDecl.m_sName.c_str(), pkLiteral->m_sText.c_str(),
                      p_krDecl.m_iLine);
        return false;
    }
    rxConst.m_iValue = iValue;
    return true;
}
