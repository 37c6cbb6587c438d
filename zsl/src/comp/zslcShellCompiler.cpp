/*
 * Lets shell statements be compiled as a script. One method parses a source and lists the
 * variables declared in its "main"; the other compiles a file with the prefix checks off and a
 * hook installed for that one call. The hook takes out of each procedure body the declarations
 * whose name is already a parameter, so the parameter is the one that remains.
 */
#include "zslc/zslcShellCompiler.h"

#include "zsl/zslSystem.h"
#include "zslc/zslcBuildDriver.h"
#include "zslc/zslcParseDecl.h"
#include "zslcPrefixCheck.h"

#include <memory>

namespace {

bool ShellIsParameter(const CProcBase& p_krProc, const YStr& p_krName)
{
    for (const CProcParam* pkParam : p_krProc.m_xParams) {
        if (pkParam->m_sName == p_krName) {
            return true;
        }
    }
    return false;
}

}  // namespace

void CShellCompileHook::OnProcedure(CClassDecl&, CProcBase& p_rxProc)
{
    // Runs backwards because DeleteAt moves the later statements down; going forwards, the one
    // after a deleted entry would be skipped.
    for (int32_t i = p_rxProc.m_xBody.Count() - 1; i >= 0; --i) {
        const CParseNode* pkStatement = p_rxProc.m_xBody.Get(i);
        if (pkStatement->IsKind(NK_VarDecl) &&
            ShellIsParameter(p_rxProc, static_cast<const CVarDecl*>(pkStatement)->m_sName)) {
            p_rxProc.m_xBody.DeleteAt(i);
        }
    }
}

bool CShellCompiler::ScanMainDeclarations(const YStr& p_krSource, DynArray<CParamDecl>& po_rvxDecls, YStr& po_rsError)
{
    CScriptParser xParser;
    CClassList* pxClasses = nullptr;
    if (!xParser.ParseSource(pxClasses, p_krSource.c_str())) {
        po_rsError = xParser.GetError().GetMessage();
        return false;
    }
    // pkClass and pkMain point into this list, so it has to live until the loop below is done.
    std::unique_ptr<CClassList> pxOwned(pxClasses);
    const CClassDecl* pkClass = pxClasses->Get(0);
    // A source without a class, or without "main" below, is a success that adds no declarations.
    if (pkClass == nullptr) {
        return true;
    }
    const CProcDecl* pkMain = nullptr;
    for (const CProcDecl* pkProc : pkClass->m_xProcs) {
        if (pkMain == nullptr && pkProc->m_sName == "main") {
            pkMain = pkProc;
        }
    }
    if (pkMain == nullptr) {
        return true;
    }
    for (const CParseNode* pkStatement : pkMain->m_xBody) {
        if (pkStatement->IsKind(NK_VarDecl)) {
            const auto& rkDecl = static_cast<const CVarDecl&>(*pkStatement);
            po_rvxDecls.AddEntry(CParamDecl());
            po_rvxDecls[po_rvxDecls.NumEntries() - 1].m_sName = rkDecl.m_sName;
            po_rvxDecls[po_rvxDecls.NumEntries() - 1].m_xType = rkDecl.m_xType;
        }
    }
    return true;
}

bool CShellCompiler::CompileShellFile(CZSLSystem& p_rxSystem, const char* p_pkPath)
{
    // The old state is kept and put back, so checks that were already off stay off.
    const bool bChecks = ArePrefixChecksEnabled();
    SetPrefixChecksEnabled(false);
    m_rxCompiler.SetProcedureHook(&m_xHook);
    const bool bCompiled = p_rxSystem.CompileFile(p_pkPath, false);
    m_rxCompiler.SetProcedureHook(nullptr);
    SetPrefixChecksEnabled(bChecks);
    return bCompiled;
}
