#pragma once
// The one entry point of a host into scripts: owns the script process,
// gives it the selected library modules, compiles sources (through the
// compiler seam) or loads the compiled archive, creates script objects,
// calls their methods on the process's default VM context under the
// execution limits, and deletes them.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zsl/zslArchive.h"
#include "zsl/zslScriptBuilder.h"
#include "zsl/zslScriptFile.h"
#include "zsl/zslValue.h"

#include <cstdint>
#include <memory>

class CClassDesc;
class CClassInstance;
class CLibModuleList;
class CScriptMethod;
class CZSLProcess;

class CZSLSystem
{
public:
    // Modules come from p_pkModules (null: the default list); the processes
    // log through the log seam.
    explicit CZSLSystem(const CLibModuleList* p_pkModules = nullptr);
    CZSLSystem(const CZSLSystem&) = delete;
    CZSLSystem& operator=(const CZSLSystem&) = delete;
    ~CZSLSystem();

    // A new empty process with the modules of the flags (ZslLibFlags); the
    // old program is gone. False when a module failed to register.
    bool CreateProcess(uint32_t p_iModuleFlags);
    CZSLProcess* GetProcess() const { return m_pxProcess.get(); }
    // Changes with every CreateProcess.
    uint32_t GetProcessSerial() const { return m_iProcessSerial; }

    // Compiling. Without a compiler seam Compile fails.
    void SetCompiler(CScriptCompilerSeam* p_pxCompiler) { m_pxCompiler = p_pxCompiler; }
    CScriptCompilerSeam* GetCompiler() const { return m_pxCompiler; }
    bool Compile(const DynArray<YStr>& p_krSources, bool p_bCheckTimeStamps, bool p_bBuildOption);
    bool CompileFile(const char* p_pkPath, bool p_bCheckTimeStamps);
    // Writes the classes of the files out as C++ source beside them. The
    // program stays as it was: its classes, statics and time stamps.
    bool ExportSources(const DynArray<YStr>& p_krSources);
    CBuildInputList& GetBuildInputs() { return m_vxBuildInputs; }
    bool IsProgramChanged() const { return m_bProgramChanged; }
    bool IsRunning() const { return m_bRunning; }
    bool GetOptimizeCode() const { return m_bOptimizeCode; }
    void SetOptimizeCode(bool p_bOptimize) { m_bOptimizeCode = p_bOptimize; }
    // The static members of every script class; the program then runs.
    void CreateStaticMembers();

    // The compiled archive.
    bool LoadBinary(const char* p_pkPath, const CArchiveComponentList& p_krComponents);
    bool SaveBinary(const char* p_pkPath, const CArchiveComponentList& p_krComponents);

    // Instances.
    // The type id (-1 when unknown) into po_riTypeId; whether it is valid.
    bool FindClass(const char* p_pkName, int32_t& po_riTypeId) const;
    // The constructors are queued and the call left open so the host can
    // bind native state first; it must then call EndCall.
    CClassInstance* CreateInstance(const char* p_pkClassName);
    void EndCall();
    // Complete on return; the arguments are not passed to a constructor.
    CClassInstance* CreateInstanceByID(int32_t p_iTypeId, const DynArray<CScriptValue>& p_krArgs);
    bool DeleteInstance(CClassInstance* p_pxInstance);

    // Calls. Arguments go first to last, the result gets the method's
    // return type. False when the call failed or was stopped by a limit;
    // the operand stack is as before either way.
    bool CallMethod(CClassInstance* p_pxInstance, int32_t p_iIndex, const DynArray<CScriptValue>& p_krArgs,
                    CScriptValue& po_rxResult);
    // A null instance calls a static method.
    bool CallScriptMethod(CClassInstance* p_pxInstance, CScriptMethod& p_rxMethod,
                          const DynArray<CScriptValue>& p_krArgs, CScriptValue& po_rxResult);

    // -1: no limit.
    void SetExecutionLimits(int32_t p_iMaxCallDepth, int32_t p_iMaxInstructions, int32_t p_iMaxStackSize);

    // Errors of compiling, loading and calls.
    YStr GetLastError() const;
    // On the error stream, the log and in a message box.
    void ReportLastError() const;

    bool ExportPerfStats(const char* p_pkPath) const;

    // One HTML page per class and an index page in the folder (created);
    // links are relative: prefix + class name + ".html".
    void ExportHtmlDoc(const char* p_pkFolder, const char* p_pkIndexFile, const char* p_pkPrefix, bool p_bNativeClasses,
                       bool p_bScriptClasses, bool p_bBuiltin) const;
    // The classes as one HTML page with an index and anchors (without a
    // process: no classes); nothing when the file cannot be created.
    void WriteQuickRef(const char* p_pkPath, bool p_bSystemClasses, bool p_bScriptClasses, bool p_bBuiltin) const;
    // Per class, its methods from slot 3 on with the used mark (1) or
    // without (0), through the print seam.
    void DumpFunctionUsage(bool p_bWrapper, bool p_bScript, bool p_bUsed, bool p_bUnused) const;

private:
    bool HasProcess(const char* p_pkOperation) const;
    bool RunBuild(DynArray<YStr>& p_rvsFiles, bool p_bCheckTimeStamps, bool p_bBuildOption);
    void DropUnchangedFiles(DynArray<YStr>& p_rvsFiles);
    // Pushes the result slot and the arguments, lets p_fnCall call, and
    // returns the slot's word; the stack is cut back to where it was.
    template <class CALL>
    bool CallOnStack(const DynArray<CScriptValue>& p_krArgs, VMCell& po_riResult, CALL p_fnCall);
    void SetResult(const CClassDesc* p_pkClass, int32_t p_iSlot, VMCell p_iWord, CScriptValue& po_rxResult) const;

    const CLibModuleList* m_pkModules;
    CScriptCompilerSeam* m_pxCompiler = nullptr;
    std::unique_ptr<CZSLProcess> m_pxProcess;
    uint32_t m_iProcessSerial = 0;
    CBuildInputList m_vxBuildInputs;
    bool m_bRunning = false;
    bool m_bProgramChanged = false;
    bool m_bOptimizeCode = true;
};

// "Zsl V 0.1.4400 Build 19945", with p_bWithBuild followed by the build
// date and time and the build account in parentheses.
YStr GetZslVersionText(bool p_bWithBuild);
