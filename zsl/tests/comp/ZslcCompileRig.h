#pragma once
// Compiles script source in a test: parse, class pass and the compile pass
// of every class into a fresh script system's process, without the build
// driver. Gives the words of single procedures and runs static methods with
// the printed output captured.
#include "yem/DynArray.h"
#include "zsl/zslCompileError.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslSystem.h"
#include "zsl/zslVMError.h"
#include "zslc/zslcTree.h"
#include "zslcCompiler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CClassDecl;

class CCompileRig
{
public:
    // The process gets the library modules of the flags (ZslLibFlags).
    explicit CCompileRig(bool p_bOptimize = true, uint32_t p_iModuleFlags = 0);
    ~CCompileRig();

    // False with Error() holding the first message.
    bool Compile(const char* p_pkSource);
    std::string Error() const { return m_xError.GetMessage().c_str(); }

    // The procedure named p_pkProc ("constructor", "destructor" or the
    // method name) of the class; the first of that name; null when none.
    const CProcCode* Proc(const char* p_pkClass, const char* p_pkProc) const;
    std::vector<uint32_t> Words(const char* p_pkClass, const char* p_pkProc) const;

    // Calls the static method without arguments; the text the script
    // printed is in po_rsPrinted. False when the call failed.
    bool RunStatic(const char* p_pkClass, const char* p_pkMethod, std::string& po_rsPrinted);

    CZSLSystem& System() { return m_xSystem; }

    // Compile with p_fnEdit run on the parsed classes before the class
    // pass: trees the parser would not build.
    bool CompileEdited(const char* p_pkSource, const std::function<void(CClassList&)>& p_fnEdit);
    CZSLProcess& Process() { return *m_xSystem.GetProcess(); }
    CCompiler& Compiler() { return *m_pxCompiler; }

private:
    bool CompileNested(CClassDecl& p_rxClass);

    CZSLSystem m_xSystem;
    std::unique_ptr<CCompiler> m_pxCompiler;
    CCompileError m_xError;
    bool m_bOptimize;
};

// Calls the static method of a compiled system without arguments and
// captures what the script prints. po_pbResolved (may be null) tells
// whether the method was found. False when the call failed.
bool CallStaticCaptured(CZSLSystem& p_rxSystem, const char* p_pkClass, const char* p_pkMethod,
                        std::string& po_rsPrinted, bool* po_pbResolved = nullptr);

// A class CMain whose exported static Main is p_krBody.
std::string MainClassSource(const std::string& p_krBody);
// Compiles p_krSource with the library modules of the flags and runs the
// static Main of p_pkClass: what it printed, or "compile: <error>" / "run
// failed: <printed>".
std::string RunScriptMain(const std::string& p_krSource, uint32_t p_iModuleFlags, const char* p_pkClass = "CMain");

// What Main printed (or "compile: <error>"), the last VM error and the
// most instructions a call ran.
struct SScriptRun
{
    std::string m_sPrinted;
    int32_t m_iError = kiVMErrNone;
    int32_t m_iMostCounted = 0;
};
// Compiles p_krSource with the library modules of the flags, hands the rig
// to p_fnPrepare (may be empty) and runs Main of CMain; a VM error ends the
// run, not the test program.
SScriptRun RunScriptKeepingOn(const std::string& p_krSource, uint32_t p_iModuleFlags,
                              const std::function<void(CCompileRig&)>& p_fnPrepare = {});
// Compiles MainClassSource(p_krBody) with the library modules of the flags
// and runs Main: what it printed, or "compile: <error>" / "run failed:
// <printed>".
std::string RunMainBody(const std::string& p_krBody, uint32_t p_iModuleFlags);

// One word per entry, "OPNAME operand" for instruction words (as far as the
// opcode table names them), the raw number for the rest; for messages.
std::string DumpWords(const std::vector<uint32_t>& p_krWords);
