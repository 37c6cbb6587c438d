#pragma once
// A hook the compiler calls with every procedure it compiles, after parsing
// and before generating its code: it may rewrite the procedure's tree (the
// script shell drops the declarations of its prompt variables this way).
class CClassDecl;
class CProcBase;

class CProcedureHook
{
public:
    virtual ~CProcedureHook() = default;
    virtual void OnProcedure(CClassDecl& p_rxClass, CProcBase& p_rxProc) = 0;
};
