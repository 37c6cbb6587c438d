#pragma once
// The compiler's services for the script shell: the declaration scan of an
// input and the compile of the shell file, during which the declarations
// of the prompt variables are dropped (they arrive as parameters of Main)
// and the naming checks are off.
#include "zsl/zslShell.h"
#include "zslc/zslcProcHook.h"

class CScriptCompiler;

// Deletes the declarations of the procedure's parameters from its
// top-level statements (the assignments that initialised them stay). Other
// declarations are kept: a stored procedure's own locals, and a declaration
// of a type the shell refused, which then fails to compile.
class CShellCompileHook : public CProcedureHook
{
public:
    void OnProcedure(CClassDecl& p_rxClass, CProcBase& p_rxProc) override;
};

class CShellCompiler : public CShellCompileServices
{
public:
    explicit CShellCompiler(CScriptCompiler& p_rxCompiler) : m_rxCompiler(p_rxCompiler) {}

    bool ScanMainDeclarations(const YStr& p_krSource, DynArray<CParamDecl>& po_rvxDecls, YStr& po_rsError) override;
    bool CompileShellFile(CZSLSystem& p_rxSystem, const char* p_pkPath) override;

private:
    CScriptCompiler& m_rxCompiler;
    CShellCompileHook m_xHook;
};
