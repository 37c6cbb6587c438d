// The prompt variables of the script shell: their declarations are read
// from each input, and each owns what its value cell names (an instance of
// its class, an empty reference, a native pointer holder).
#include "zsl/zslShell.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptBuilder.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslInstNativPtr.h"

// Gives null when the system, its compiler or the compiler's shell services are absent, and logs
// one message for all three cases, so callers need no log of their own.
CShellCompileServices* CShellBase::GetServices()
{
    CScriptCompilerSeam* pxCompiler = m_pxSystem != nullptr ? m_pxSystem->GetCompiler() : nullptr;
    CShellCompileServices* pxServices = pxCompiler != nullptr ? pxCompiler->GetShellServices() : nullptr;
    if (pxServices == nullptr) {
        YLogHook::LogText("Zsl.Shell", kiLogError, "the script system has no compiler for the shell");
    }
    return pxServices;
}

// Callers take a result below 0 as unknown. The id found by name is checked with GetType as well,
// so an id without a type behind it counts as unknown too.
int32_t CShellBase::FindType(const YStr& p_krTypeName) const
{
    CZSLProcess* pxProcess = m_pxSystem != nullptr ? m_pxSystem->GetProcess() : nullptr;
    if (pxProcess == nullptr) {
        return kiTypeNone;
    }
    const int32_t iTypeId = pxProcess->GetTypeMgr().FindTypeByName(p_krTypeName);
    return pxProcess->GetTypeMgr().GetType(iTypeId) != nullptr ? iTypeId : kiTypeNone;
}

// Lets the compiler scan the input as the body of a scratch class's main and takes over the
// declarations it finds. At the first unknown type it stops with false; variables set earlier in
// the same input stay set.
bool CShellBase::DeclareVariables(const YStr& p_krText)
{
    CShellCompileServices* pxServices = GetServices();
    if (pxServices == nullptr) {
        return false;
    }
    DynArray<CParamDecl> vxDecls;
    YStr sError;
    if (!pxServices->ScanMainDeclarations(YStr("class CTmp proc void main()") + p_krText + " endproc; endclass;",
                                          vxDecls, sError)) {
        OnError(sError);
        return false;
    }
    for (const CParamDecl& rkDecl : vxDecls) {
        if (FindType(rkDecl.m_xType.m_sName) < 0) {
            OnError(YStr("invalid type: '") + rkDecl.m_xType.m_sName + "'");
            return false;
        }
        int32_t iIndex = 0;
        // A name already in the list keeps its place and gets the new declaration; a new name goes
        // to the end.
        while (iIndex < m_vxVars.NumEntries() && m_vxVars[iIndex].m_xDecl.m_sName != rkDecl.m_sName) {
            ++iIndex;
        }
        if (iIndex == m_vxVars.NumEntries()) {
            m_vxVars.AddEntry(CShellVariable());
        }
        SetVariable(m_vxVars[iIndex], rkDecl);
    }
    return true;
}

void CShellBase::SetVariable(CShellVariable& p_rxVar, const CParamDecl& p_krDecl)
{
    // Must come before the new declaration is stored, because ReleaseVariable decides from the old
    // one how the value is freed.
    ReleaseVariable(p_rxVar);
    p_rxVar.m_xDecl = p_krDecl;
    const int32_t iTypeId = FindType(p_krDecl.m_xType.m_sName);
    if (iTypeId < 0) {
        return;
    }
    CZSLProcess& rxProcess = *m_pxSystem->GetProcess();
    CClassDesc* pxClass = rxProcess.GetTypeMgr().GetClassDesc(iTypeId);
    const bool bPointer = p_krDecl.m_xType.IsPointer();
    // An int holding 5 and declared as int again stays 5, since ReleaseVariable leaves plain
    // values alone. One that was a class instance before starts from 0, as its cell was zeroed on
    // release.
    if (pxClass == nullptr) {
        // A simple value keeps its old word when declared again.
        if (bPointer) {
            p_rxVar.m_iValue = CellFromPointer(CInstNativPtr::NewReferenceMode(&rxProcess));
        }
        return;
    }
    // A pointer to a class starts as an empty reference, while a class value gets a constructed
    // instance.
    CClassInstance* pxValue = bPointer ? pxClass->NewReference() : rxProcess.GetDefCtx().NewInstanceAndEnd(pxClass, 0);
    p_rxVar.m_iValue = CellFromPointer(pxValue);
}

// Frees what the cell owns according to the declared type. A variable without a type name, as just
// added by DeclareVariables, or with a zero cell owns nothing.
void CShellBase::ReleaseVariable(CShellVariable& p_rxVar)
{
    if (p_rxVar.m_xDecl.m_xType.m_sName.IsEmpty() || p_rxVar.m_iValue == 0) {
        return;
    }
    CZSLProcess* pxProcess = m_pxSystem != nullptr ? m_pxSystem->GetProcess() : nullptr;
    const int32_t iTypeId = FindType(p_rxVar.m_xDecl.m_xType.m_sName);
    if (pxProcess == nullptr || iTypeId < 0) {
        YLogHook::Log("Zsl.Shell", kiLogWarn, "variable '%s' of a type that is gone: its value is left",
                      p_rxVar.m_xDecl.m_sName.c_str());
        p_rxVar.m_iValue = 0;
        return;
    }
    const bool bClass = pxProcess->GetTypeMgr().GetClassDesc(iTypeId) != nullptr;
    if (!bClass && !p_rxVar.m_xDecl.m_xType.IsPointer()) {
        return;
    }
    CClassInstance* pxValue = PointerFromCell<CClassInstance>(p_rxVar.m_iValue);
    // Zeroed before the deletion, so the variable no longer names the object while it is being
    // destroyed and a second release does nothing.
    p_rxVar.m_iValue = 0;
    if (bClass) {
        pxProcess->GetDefCtx().DeleteInstance(pxValue);
    } else {
        // A pointer to a type without a class descriptor holds the CInstNativPtr from SetVariable,
        // which is deleted directly and not through the context.
        delete pxValue;
    }
}

// Values are released while their declarations still exist, since these tell how to free them.
void CShellBase::ClearVariables()
{
    for (CShellVariable& rxVar : m_vxVars) {
        ReleaseVariable(rxVar);
    }
    m_vxVars.Clear();
}
