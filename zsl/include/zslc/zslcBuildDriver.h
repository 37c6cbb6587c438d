#pragma once
// One compile run of the script system: reads and filters the source files,
// parses them, registers and declares their classes, compiles their
// procedures, and then either keeps the new classes (storing the files' time
// stamps) or puts the previous ones back. Nothing of a build is kept unless
// all of it succeeded, the naming-prefix checks and, on a running program,
// the layout check of the replaced classes included: otherwise a failed
// build would look unchanged, and so successful, to the next incremental
// compile.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zsl/zslCompileError.h"
#include "zsl/zslScriptBuilder.h"
#include "zslc/zslcExportSettings.h"
#include "zslc/zslcShellCompiler.h"
#include "zslc/zslcTree.h"

#include <cstdint>
#include <memory>

class CCompiler;
class CProcedureHook;
class CScriptParser;
class CTypeMgr;
class CZSLProcess;
class CZSLSystem;

// A build input that may rewrite every source text before it is parsed.
class CSourceFilter : public CBuildInput
{
public:
    // False stops the build (message 54 with the name).
    virtual bool Filter(YStr& p_rsText) = 0;
    virtual YStr GetName() const = 0;
};

class CScriptBuildDriver : public CScriptBuilder
{
public:
    // Source files beyond this size are refused rather than read.
    static constexpr int64_t kiMaxSourceSize = 64 * 1024 * 1024;

    // The compiler belongs to the caller and must serve the system's
    // current process.
    CScriptBuildDriver(CZSLSystem& p_rxSystem, CCompiler& p_rxCompiler);
    ~CScriptBuildDriver() override;
    CScriptBuildDriver(const CScriptBuildDriver&) = delete;
    CScriptBuildDriver& operator=(const CScriptBuildDriver&) = delete;

    // Sorts the list and adds the files of every class that derives from or
    // refers to a class of a listed file.
    void PrepareRebuild(DynArray<YStr>& p_rvsFiles) override;
    // Sorts the list and marks the classes of the listed files.
    void MarkChangedClasses(DynArray<YStr>& p_rvsFiles) override;
    // Keeps the source filters among the inputs, in order.
    void SetSourceFiles(const CBuildInputList& p_krInputs) override;
    bool Build(DynArray<YStr>& p_rvsFiles, bool p_bExportMode, bool p_bCreateStatics) override;
    const CCompileError& GetError() const override { return m_xError; }
    bool GetCompilerMessages(YStr& po_rsText) const override;

    // Frees the parsed classes and the parser.
    void ClearSources();
    void SetExportSettings(const SScriptExportSettings& p_krSettings) { m_xExportSettings = p_krSettings; }

private:
    bool ParsePass(const DynArray<YStr>& p_krFiles);
    bool ParseFile(const YStr& p_krFile);
    bool ClassPass();
    bool ExportPass();
    void CheckMemberPrefixes(const CClassDecl& p_krClass) const;
    bool CompilePass();
    bool CompileNested(CClassDecl& p_rxClass);
    // The layout check, the prefix violations, then commit or roll back.
    bool Finish(const DynArray<YStr>& p_krFiles, bool p_bPassed);
    bool CheckReplacedLayouts();
    bool CheckPrefixViolations();
    void TakeOverStatics();
    void RollBack();
    bool Fail(int32_t p_iStage, int32_t p_iCode, const YStr& p_krText, const YStr& p_krFile);

    CZSLSystem& m_rxSystem;
    CZSLProcess& m_rxProcess;
    CTypeMgr& m_rxTypes;
    CCompiler& m_rxCompiler;
    std::unique_ptr<CClassList> m_pxClasses;
    std::unique_ptr<CScriptParser> m_pxParser;
    DynArray<std::shared_ptr<CSourceFilter>> m_vpxFilters;
    // The classes this build registered, sorted, and the top-level classes
    // in inheritance order.
    DynArray<int32_t> m_viRegistered;
    CClassList* m_pxOrdered = nullptr;
    bool m_bExportMode = false;
    bool m_bCreateStatics = true;
    CCompileError m_xError;
    SScriptExportSettings m_xExportSettings;
};

// The compiler seam of the script system: one code generator per process,
// made on the first build of the process and kept for its later builds.
class CScriptCompiler : public CScriptCompilerSeam
{
public:
    CScriptCompiler();
    ~CScriptCompiler() override;
    CScriptCompiler(const CScriptCompiler&) = delete;
    CScriptCompiler& operator=(const CScriptCompiler&) = delete;

    // Null when the system has no process.
    std::unique_ptr<CScriptBuilder> CreateBuilder(CZSLSystem& p_rxSystem) override;
    // Kept for every later export run.
    void SetExportSettings(const SScriptExportSettings& p_krSettings) { m_xExportSettings = p_krSettings; }
    // Given to the code generator of every later build; null: none.
    void SetProcedureHook(CProcedureHook* p_pxHook) { m_pxProcHook = p_pxHook; }
    CShellCompileServices* GetShellServices() override { return &m_xShell; }

private:
    SScriptExportSettings m_xExportSettings;
    CProcedureHook* m_pxProcHook = nullptr;
    CShellCompiler m_xShell{*this};
    std::unique_ptr<CCompiler> m_pxCompiler;
    const CZSLSystem* m_pkSystem = nullptr;
    const CZSLProcess* m_pkProcess = nullptr;
    uint32_t m_iProcessSerial = 0;
};
