// The script VM against Lua 5.4 on the same kernels (bench/zslKernels.zsl
// and its Lua twin bench/zslKernels.lua): recursive Fibonacci, a counting
// loop, Math.Sqrt called from script, building a string from number texts,
// method calls that increment a member, filling an int array and summing it,
// filling a vec3 array and reading it. Lua is linked in, so both
// run in this process on the same platform. Each kernel's ratio is printed
// with the compile excluded and included (our compile of the kernel file,
// Lua's load of its file). The assembled rows show what hand-written code
// of the same loops costs, so the gap is the compiler's share. Processor
// time on both sides (std::clock, Lua's os.clock), best of a few rounds.
//
// Last a summary: each kernel's ratio against its target, and where LuaJIT's
// interpreter ("luajit -joff", a process of its own, natively where it is
// installed) stands on the same Lua kernels; Lua 5.4 stays the reference.
//
// "zsl_bench <Method> <ours|lua>" runs that kernel once on one side only
// and prints the process's peak memory before and after it, so each side's
// peak is measured in a process of its own.
#include "benchHarness.h"
#include "benchMemory.h"
#include "yem/yStartUp.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zsl/zslType.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslValue.h"
#include "zslc/zslcBuildDriver.h"
#include "zsltest/ZslAsm.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kiRounds = 3;

struct SKernel
{
    const char* m_pkName;
    const char* m_pkMethod;  // of CBench, and of the Lua table
    std::vector<int32_t> m_viArgs;
    int32_t m_iExpected;
    double m_fTarget;  // the highest ratio against Lua 5.4 aimed at
};

const SKernel kaxKernels[] = {
    {"fib(32)", "Fib", {32}, 2178309, 1.0},
    {"counting loop 1e8", "Count", {100000000}, 100000000, 1.0},
    {"Math.Sqrt 1e6", "SqrtLoop", {1000000}, 1000000, 1.0},
    {"string of 1e6 numbers", "BuildString", {1000000}, 5888890, 1.0},
    {"method calls 1e7", "CallLoop", {10000000}, 10000000, 1.0},
    {"int array 1e6, 20 sums", "SumArray", {1000000, 20}, 990000000, 1.0},
    {"vec3 array 1e6, 5 reads", "SumVecArray", {1000000, 5}, 2500000, 1.2},
};

constexpr size_t kiKernels = sizeof(kaxKernels) / sizeof(kaxKernels[0]);

double CpuSeconds(std::clock_t p_iStart)
{
    return static_cast<double>(std::clock() - p_iStart) / CLOCKS_PER_SEC;
}

template <typename F>
double BestCpuSeconds(int p_iRounds, F&& p_xRun)
{
    double fBest = 1e30;
    for (int iRound = 0; iRound < p_iRounds; ++iRound) {
        const std::clock_t iStart = std::clock();
        p_xRun();
        fBest = std::min(fBest, CpuSeconds(iStart));
    }
    return fBest;
}

std::string BenchFile(const char* p_pkName)
{
    return std::string(TL_BENCH_DIR) + "/" + p_pkName;
}

// ---- Lua's side ----

struct CLuaSide
{
    CLuaSide() : m_pxState(luaL_newstate()) { luaL_openlibs(m_pxState); }
    ~CLuaSide() { lua_close(m_pxState); }
    CLuaSide(const CLuaSide&) = delete;
    CLuaSide& operator=(const CLuaSide&) = delete;

    // Loads and runs the kernel file, leaving its table in the global K;
    // po_rfSeconds is the time that took. False with the message printed.
    bool Load(double& po_rfSeconds)
    {
        const std::clock_t iStart = std::clock();
        const bool bLoaded = luaL_dofile(m_pxState, BenchFile("zslKernels.lua").c_str()) == LUA_OK;
        po_rfSeconds = CpuSeconds(iStart);
        if (!bLoaded) {
            std::printf("lua: %s\n", lua_tostring(m_pxState, -1));
            return false;
        }
        lua_setglobal(m_pxState, "K");
        return true;
    }

    // Calls K.<name>(args) or, with a null table name, the chunk's function;
    // the integer result, or -1 when the call failed.
    long long Call(const char* p_pkMethod, const std::vector<int32_t>& p_krArgs)
    {
        lua_getglobal(m_pxState, "K");
        lua_getfield(m_pxState, -1, p_pkMethod);
        lua_remove(m_pxState, -2);
        for (const int32_t iArg : p_krArgs) {
            lua_pushinteger(m_pxState, iArg);
        }
        return Finish(static_cast<int>(p_krArgs.size()));
    }

    long long CallChunk(const char* p_pkBody)
    {
        if (luaL_loadstring(m_pxState, p_pkBody) != LUA_OK) {
            std::printf("lua: %s\n", lua_tostring(m_pxState, -1));
            lua_pop(m_pxState, 1);
            return -1;
        }
        return Finish(0);
    }

private:
    long long Finish(int p_iArgs)
    {
        if (lua_pcall(m_pxState, p_iArgs, 1, 0) != LUA_OK) {
            std::printf("lua: %s\n", lua_tostring(m_pxState, -1));
            lua_pop(m_pxState, 1);
            return -1;
        }
        const long long iResult = lua_tointeger(m_pxState, -1);
        lua_pop(m_pxState, 1);
        return iResult;
    }

    lua_State* m_pxState;
};

// ---- ours ----

// Compiles the kernel file (copied to a lower-case name: the script system
// records paths in lower case); po_rfSeconds is the compile's time.
bool CompileKernels(CZSLSystem& p_rxSystem, double& po_rfSeconds)
{
    namespace fs = std::filesystem;
    std::error_code xError;
    const fs::path xCopy = fs::temp_directory_path(xError) / "zslbench_kernels.zsl";
    fs::copy_file(BenchFile("zslKernels.zsl"), xCopy, fs::copy_options::overwrite_existing, xError);
    if (xError) {
        std::printf("cannot copy the kernel file: %s\n", xError.message().c_str());
        return false;
    }
    const std::clock_t iStart = std::clock();
    const bool bCompiled = p_rxSystem.CompileFile(xCopy.string().c_str(), false);
    po_rfSeconds = CpuSeconds(iStart);
    fs::remove(xCopy, xError);
    if (!bCompiled) {
        std::printf("kernel source does not compile: %s\n", p_rxSystem.GetLastError().c_str());
    }
    return bCompiled;
}

void PrintKernelRow(const char* p_pkName, double p_fOurs, double p_fLua, double p_fOurCompile, double p_fLuaLoad)
{
    std::printf("%-24s ours %9.3f ms  lua %9.3f ms  ratio %6.2f  with compile %6.2f\n", p_pkName, p_fOurs * 1e3,
                p_fLua * 1e3, p_fOurs / p_fLua, (p_fOurs + p_fOurCompile) / (p_fLua + p_fLuaLoad));
}

// ---- LuaJIT's interpreter, natively where it is installed ----

// Best processor seconds of each kernel under "luajit -joff" (a child
// process timing itself with os.clock), by kernel; false when luajit is
// not there or a kernel gave another result.
bool LuaJitSeconds(double (&po_rafSeconds)[kiKernels])
{
#ifdef _WIN32
    (void)po_rafSeconds;
    return false;
#else
    std::string sDriver = "local K = dofile([[" + BenchFile("zslKernels.lua") + "]]) ";
    for (const SKernel& krKernel : kaxKernels) {
        std::string sArgs;
        for (const int32_t iArg : krKernel.m_viArgs) {
            sArgs += (sArgs.empty() ? "" : ", ") + std::to_string(iArg);
        }
        sDriver += "do local b, v = 1e30 for _ = 1, " + std::to_string(kiRounds) + " do local t = os.clock() v = K." +
                   krKernel.m_pkMethod + "(" + sArgs +
                   ") t = os.clock() - t if t < b then b = t end end print(b, v) end ";
    }
    FILE* pxPipe = popen(("luajit -joff -e '" + sDriver + "' 2>/dev/null").c_str(), "r");
    if (pxPipe == nullptr) {
        return false;
    }
    size_t iRead = 0;
    bool bAgree = true;
    double fSeconds = 0.0;
    long long iValue = 0;
    while (iRead < kiKernels && std::fscanf(pxPipe, "%lf %lld", &fSeconds, &iValue) == 2) {
        po_rafSeconds[iRead] = fSeconds;
        bAgree = bAgree && iValue == kaxKernels[iRead].m_iExpected;
        ++iRead;
    }
    const bool bExited = pclose(pxPipe) == 0;
    return bExited && bAgree && iRead == kiKernels;
#endif
}

// Each kernel's ratio against Lua 5.4 with its target, and against
// LuaJIT's interpreter where that ran.
void PrintSummary(const double (&p_krafOurs)[kiKernels], const double (&p_krafLua)[kiKernels])
{
    double afJit[kiKernels] = {};
    const bool bJit = LuaJitSeconds(afJit);
    std::printf("\nsummary (ratio against lua 5.4, target; against luajit -joff)\n");
    for (size_t i = 0; i < kiKernels; ++i) {
        const double fRatio = p_krafOurs[i] / p_krafLua[i];
        std::printf("%-24s %6.2f  target <= %.1f %-7s", kaxKernels[i].m_pkName, fRatio, kaxKernels[i].m_fTarget,
                    fRatio <= kaxKernels[i].m_fTarget ? "met" : "NOT met");
        if (bJit) {
            std::printf("  luajit -joff %9.3f ms, ratio %6.2f", afJit[i] * 1e3, p_krafOurs[i] / afJit[i]);
        }
        std::printf("\n");
    }
    if (!bJit) {
        std::printf("luajit -joff: not run (not installed, not this platform, or another result)\n");
    }
}

bool RunCompiled()
{
    CZSLSystem xSystem;
    CScriptCompiler xCompiler;
    // Math (library flag 0x08) for the Sqrt kernel.
    xSystem.CreateProcess(0x08);
    xSystem.SetCompiler(&xCompiler);
    double fOurCompile = 0.0;
    double fLuaLoad = 0.0;
    CLuaSide xLua;
    if (!CompileKernels(xSystem, fOurCompile) || !xLua.Load(fLuaLoad)) {
        return false;
    }
    std::printf("compile of the kernel file: ours %.3f ms, lua's load %.3f ms\n", fOurCompile * 1e3, fLuaLoad * 1e3);
    bool bAllRight = true;
    double afOurs[kiKernels] = {};
    double afLua[kiKernels] = {};
    for (size_t iKernel = 0; iKernel < kiKernels; ++iKernel) {
        const SKernel& krKernel = kaxKernels[iKernel];
        DynArray<CTypeRef> vxParams;
        DynArray<CScriptValue> vxArgs;
        for (const int32_t iArg : krKernel.m_viArgs) {
            vxParams.AddEntry(CTypeRef(kiTypeInt, kiQualValue));
            vxArgs.AddEntry(CScriptValue(iArg));
        }
        CScriptMethod xMethod(xSystem, "CBench", krKernel.m_pkMethod, vxParams);
        CScriptValue xResult;
        bool bCalled = xMethod.Resolve();
        const double fOurs = BestCpuSeconds(
            kiRounds, [&] { bCalled = bCalled && xSystem.CallScriptMethod(nullptr, xMethod, vxArgs, xResult); });
        long long iLuaResult = -1;
        const double fLua =
            BestCpuSeconds(kiRounds, [&] { iLuaResult = xLua.Call(krKernel.m_pkMethod, krKernel.m_viArgs); });
        if (!bCalled || xResult.GetInt() != krKernel.m_iExpected || iLuaResult != krKernel.m_iExpected) {
            std::printf("%s: ours %s %d, lua %lld, expected %d %s\n", krKernel.m_pkName, bCalled ? "gave" : "failed",
                        xResult.GetInt(), iLuaResult, krKernel.m_iExpected, xSystem.GetLastError().c_str());
            bAllRight = false;
            continue;
        }
        PrintKernelRow(krKernel.m_pkName, fOurs, fLua, fOurCompile, fLuaLoad);
        afOurs[iKernel] = fOurs;
        afLua[iKernel] = fLua;
    }
    if (bAllRight) {
        PrintSummary(afOurs, afLua);
    }
    return bAllRight;
}

struct SAsmKernel
{
    const char* m_pkName;
    const char* m_pkEntry;   // static method 3
    const char* m_pkHelper;  // static method 4, or null
    const char* m_pkLua;     // the same as a Lua chunk
    int32_t m_iExpected;
};

// The same loops by hand; the call loop calls a static method (the
// assembler has no script objects).
const SAsmKernel kaxAsmKernels[] = {
    {"count loop 3M (asm)", "PUSH 3000000\nloop: DEC; DUP; JNZ loop\nSTPARAM 0; RET", nullptr,
     "local i = 3000000 while i ~= 0 do i = i - 1 end return i", 0},
    {"recursive fib(25) (asm)", "PUSH 0; PUSH 25; CALLSTATIC 8192, 4; POP; STPARAM 0; RET",
     "PUSH 2; LDPARAM 0; ISUB; JL small\n"
     "PUSH 0; PUSH 1; LDPARAM 0; ISUB; CALLSTATIC 8192, 4; POP\n"
     "PUSH 0; PUSH 2; LDPARAM 0; ISUB; CALLSTATIC 8192, 4; POP\n"
     "IADD; STPARAM 1; RET\n"
     "small: LDPARAM 0; STPARAM 1; RET",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end return fib(25)", 75025},
    {"static call loop 1M (asm)",
     "PUSHN 1; PUSH 1000000\n"
     "loop: PUSH 0; LDVAR 0; CALLSTATIC 8192, 4; POP; STVAR 0\n"
     "DEC; DUP; JNZ loop\n"
     "POP; LDVAR 0; STPARAM 0; POP; RET",
     "PUSH 1; LDPARAM 0; IADD; STPARAM 1; RET",
     "local C = {} function C.inc(x) return x + 1 end local a = 0 for i = 1, 1000000 do a = C.inc(a) end return a",
     1000000},
};

int32_t RunAsm(CZSLProcess& p_rxProcess, CScriptClassDesc* p_pxClass)
{
    CVMContext& rxCtx = p_rxProcess.GetDefCtx();
    rxCtx.m_xStack.Clear();
    rxCtx.m_xStack.PushDW(0);
    rxCtx.CallStaticByIndex(p_pxClass, 3);
    return static_cast<int32_t>(rxCtx.m_xStack.GetAt(0));
}

bool RunAssembled()
{
    CLuaSide xLua;
    for (const SAsmKernel& krKernel : kaxAsmKernels) {
        CZSLProcess xProcess;
        zsltest::CAsmClass xClass(xProcess);
        if (!xClass.AddMethod(3, krKernel.m_pkEntry) ||
            (krKernel.m_pkHelper != nullptr && !xClass.AddMethod(4, krKernel.m_pkHelper))) {
            std::printf("%s: kernel does not assemble\n", krKernel.m_pkName);
            return false;
        }
        int32_t iResult = 0;
        const double fOurs = BestCpuSeconds(kiRounds, [&] { iResult = RunAsm(xProcess, xClass.GetDesc()); });
        long long iLuaResult = -1;
        const double fLua = BestCpuSeconds(kiRounds, [&] { iLuaResult = xLua.CallChunk(krKernel.m_pkLua); });
        if (iResult != krKernel.m_iExpected || iLuaResult != krKernel.m_iExpected) {
            std::printf("%s: ours %d, lua %lld, expected %d\n", krKernel.m_pkName, iResult, iLuaResult,
                        krKernel.m_iExpected);
            return false;
        }
        bench::PrintRatio(krKernel.m_pkName, "lua", fOurs, fLua);
    }
    return true;
}

}  // namespace

// One kernel on one side, with the peak memory before and after it.
bool RunOneSide(const char* p_pkMethod, bool p_bOurs)
{
    const SKernel* pkKernel = nullptr;
    for (const SKernel& krKernel : kaxKernels) {
        pkKernel = std::strcmp(krKernel.m_pkMethod, p_pkMethod) == 0 ? &krKernel : pkKernel;
    }
    if (pkKernel == nullptr) {
        std::printf("no kernel %s\n", p_pkMethod);
        return false;
    }
    CZSLSystem xSystem;
    CScriptCompiler xCompiler;
    // Math (library flag 0x08): the kernel file calls it.
    xSystem.CreateProcess(0x08);
    xSystem.SetCompiler(&xCompiler);
    CLuaSide xLua;
    double fLoad = 0.0;
    if (p_bOurs ? !CompileKernels(xSystem, fLoad) : !xLua.Load(fLoad)) {
        return false;
    }
    const double fBefore = PeakMegabytes();
    long long iResult = -1;
    const std::clock_t iStart = std::clock();
    if (p_bOurs) {
        DynArray<CTypeRef> vxParams;
        DynArray<CScriptValue> vxArgs;
        for (const int32_t iArg : pkKernel->m_viArgs) {
            vxParams.AddEntry(CTypeRef(kiTypeInt, kiQualValue));
            vxArgs.AddEntry(CScriptValue(iArg));
        }
        CScriptMethod xMethod(xSystem, "CBench", pkKernel->m_pkMethod, vxParams);
        CScriptValue xResult;
        if (xMethod.Resolve() && xSystem.CallScriptMethod(nullptr, xMethod, vxArgs, xResult)) {
            iResult = xResult.GetInt();
        }
    } else {
        iResult = xLua.Call(pkKernel->m_pkMethod, pkKernel->m_viArgs);
    }
    std::printf("%s %s: %.3f ms, peak memory %.1f MB (%.1f MB before the kernel)\n", pkKernel->m_pkName,
                p_bOurs ? "ours" : "lua", CpuSeconds(iStart) * 1e3, PeakMegabytes(), fBefore);
    return iResult == pkKernel->m_iExpected;
}

int main(int p_iArgc, char** p_ppkArgv)
{
    YStartUp();
    if (p_iArgc == 3) {
        return RunOneSide(p_ppkArgv[1], std::strcmp(p_ppkArgv[2], "lua") != 0) ? 0 : 1;
    }
    const bool bCompiled = RunCompiled();
    const bool bAssembled = RunAssembled();
    return bCompiled && bAssembled ? 0 : 1;
}
