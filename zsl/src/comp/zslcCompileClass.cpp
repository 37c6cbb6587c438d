/*
 * Turns the declared procedures of one class into code that its method slots can reach.
 * CompileClassProcedures passes three groups to CompileGroup, which hands each procedure to
 * CompileOne; there the slot's entry supplies the name and return type and receives the id of the
 * finished code. The class descriptor and the method slots must therefore exist before this pass
 * runs.
 */
#include "zslcCompileClass.h"

#include "zsl/zslProcess.h"
#include "zsl/zslProgramMethods.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslScriptClass.h"
#include "zslcCompiler.h"
#include "zslcMessages.h"
#include "zslc/zslcProcHook.h"

#include <memory>

namespace {

bool CompileOne(CCompiler& p_rxCompiler, CClassDecl& p_rxClass, CProcBase& p_rxProc, CCompileError& po_rxError)
{
    CScriptClassDesc& rxDesc = *p_rxClass.m_pxDesc;
    CMethodEntry* pxEntry = rxDesc.m_xMethods.GetOwnEntry(p_rxProc.m_iMethodSlot);
    if (pxEntry == nullptr) {
        po_rxError.SetFileName(p_rxClass.m_sFileName);
        po_rxError.Set(CCompileError::kiStageCodeGen, kiMsgInternal, "procedure without method slot",
                       p_rxClass.m_sName.c_str(), p_rxProc.m_iLine);
        return false;
    }
    if (CProcedureHook* pxHook = p_rxCompiler.GetProcedureHook()) {
        pxHook->OnProcedure(p_rxClass, p_rxProc);
    }
    // The unique_ptr frees the code when compiling fails, and the slot's id is then left
    // untouched. On success release() hands the code over to the procedure table.
    auto pxCode = std::make_unique<CProcCode>(&rxDesc, pxEntry->m_xSignature.m_sName);
    if (!p_rxCompiler.CompileProcedure(rxDesc, p_rxProc, *pxCode, pxEntry->m_xReturnType)) {
        po_rxError = p_rxCompiler.GetError();
        return false;
    }
    MarkCalledMethodsUsed(rxDesc.GetProcess()->GetTypeMgr(), *pxCode);
    pxEntry->m_iProcId = rxDesc.GetProcess()->GetProcTable().Add(pxCode.release());
    // What a change of theirs rebuilds.
    for (int32_t iTypeId : p_rxCompiler.GetReferencedTypes()) {
        rxDesc.ResolveTypeID(iTypeId);
    }
    return true;
}

// A template because the three groups are lists of different node types, each usable as a
// CProcBase.
template <class NODE>
bool CompileGroup(CCompiler& p_rxCompiler, CClassDecl& p_rxClass, const CNodeListOf<NODE>& p_krGroup,
                  CCompileError& po_rxError)
{
    for (NODE* pxProc : p_krGroup) {
        if (!CompileOne(p_rxCompiler, p_rxClass, *pxProc, po_rxError)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool CompileClassProcedures(CCompiler& p_rxCompiler, CClassDecl& p_rxClass, CCompileError& po_rxError)
{
    CScriptClassDesc* pxDesc = p_rxClass.m_pxDesc;
    if (pxDesc == nullptr) {
        po_rxError.SetFileName(p_rxClass.m_sFileName);
        po_rxError.Set(CCompileError::kiStageCodeGen, kiMsgInternal, "class without descriptor",
                       p_rxClass.m_sName.c_str(), p_rxClass.m_iLine);
        return false;
    }
    if (!CompileGroup(p_rxCompiler, p_rxClass, p_rxClass.m_xConstructors, po_rxError) ||
        !CompileGroup(p_rxCompiler, p_rxClass, p_rxClass.m_xDestructors, po_rxError) ||
        !CompileGroup(p_rxCompiler, p_rxClass, p_rxClass.m_xProcs, po_rxError)) {
        return false;
    }
    // Reached only when all three groups have compiled; a failure above returns before the members
    // are laid out.
    pxDesc->LayoutMembers();
    return true;
}
