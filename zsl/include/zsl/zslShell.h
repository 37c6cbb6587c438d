#pragma once
// The script shell: each input typed at a console becomes the body of the
// method Main of a generated class (derived from the script class
// CShellBase, library flag 0x40), is compiled into the running program and
// run at once. Variables declared at the prompt arrive as parameters of Main
// and keep their values; procedures typed at the prompt are written into
// the class with every later input.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zsl/zslType.h"
#include "zsl/zslVMStack.h"

#include <cstdint>

class CZSLSystem;

// What the script class CShellBase calls on the shell it is attached to.
class CShellLink
{
public:
    virtual ~CShellLink() = default;
    virtual void OnPrint(const YStr& p_krText) = 0;
    virtual void Reset() = 0;
    virtual void RequestReload() = 0;
    virtual void SetBaseShellClass(const YStr& p_krName) = 0;
};

// The compiler's side of the shell (the compiler seam hands it out).
class CShellCompileServices
{
public:
    virtual ~CShellCompileServices() = default;
    // Parses p_krSource; the top-level declarations of the procedure "main"
    // of its first class, in order. False with the parser's message.
    virtual bool ScanMainDeclarations(const YStr& p_krSource, DynArray<CParamDecl>& po_rvxDecls, YStr& po_rsError) = 0;
    // Compiles the one file into the system's program whether or not it
    // changed, with the naming checks off and the top-level declarations of
    // each procedure's parameters dropped.
    virtual bool CompileShellFile(CZSLSystem& p_rxSystem, const char* p_pkPath) = 0;
};

// One prompt variable: its declaration and its value cell (the value of a
// simple type, else the instance the variable owns).
class CShellVariable
{
public:
    CParamDecl m_xDecl;
    VMCell m_iValue = 0;
};

class CShellBase : public CShellLink
{
public:
    CShellBase();
    ~CShellBase() override;
    CShellBase(const CShellBase&) = delete;
    CShellBase& operator=(const CShellBase&) = delete;

    // The file is the name without a leading "C" plus ".zsl", in the folder
    // (the current folder when empty); false when the name cannot be a file
    // name there.
    bool Init(CZSLSystem* p_pxSystem, const char* p_pkName, const char* p_pkFolder = "");
    // Runs one input; always true.
    bool Execute(const YStr& p_krInput);
    void ClearVariables();

    virtual void OnError(const YStr& p_krText);
    void OnPrint(const YStr& p_krText) override;
    void Reset() override { m_vxProcs.Clear(); }
    void RequestReload() override { m_bReload = true; }
    void SetBaseShellClass(const YStr& p_krName) override;

    const YStr& GetName() const { return m_sName; }
    const YStr& GetBaseClassName() const { return m_sBaseClass; }
    const YStr& GetFilePath() const { return m_sFilePath; }
    int32_t NumProcs() const { return m_vxProcs.NumEntries(); }
    int32_t NumVariables() const { return m_vxVars.NumEntries(); }
    const CShellVariable& GetVariable(int32_t p_iIndex) const { return m_vxVars[p_iIndex]; }

    // The steps of Execute, open to tests.
    // Cuts the procedure definitions out of the text and stores them.
    void ExtractProcs(YStr& p_rsText);
    void AddProc(const YStr& p_krDefinition);
    bool DeclareVariables(const YStr& p_krText);
    void WriteShellFile(const YStr& p_krText, bool p_bPrint);

private:
    struct CProcEntry
    {
        YStr m_sKey;
        YStr m_sDefinition;
    };
    // Type id of a declared type name in the running process; -1 when none.
    int32_t FindType(const YStr& p_krTypeName) const;
    // Variables whose type a rebuild removed: reported and dropped.
    void DropStaleVariables();
    void SetVariable(CShellVariable& p_rxVar, const CParamDecl& p_krDecl);
    void ReleaseVariable(CShellVariable& p_rxVar);
    CShellCompileServices* GetServices();
    bool CompileShellFile();
    void RunShell(bool p_bCompiled);
    void CallMain(int32_t p_iTypeId);
    void AppendParameters(YStr& po_rsText);

    YStr m_sName;
    YStr m_sBaseClass;
    YStr m_sFilePath;
    DynArray<CProcEntry> m_vxProcs;
    DynArray<CShellVariable> m_vxVars;
    CZSLSystem* m_pxSystem = nullptr;
    bool m_bReload = false;
};
