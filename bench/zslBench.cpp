// The script VM against Lua 5.4 on the same kernels: a counting loop,
// recursive Fibonacci, a loop of method calls on an object held in a
// local, building a string by appending, and filling and summing an array.
// Our kernels are compiled from script source and called through the
// script system; the assembled rows show what hand-written code of the
// same loops costs, so the gap between the two is the compiler's share.
// The Lua ones run in a lua5.4 process that times itself (start-up
// excluded). Both sides count processor time (Lua's os.clock), so a loaded
// machine does not tilt the ratio.
#include "benchHarness.h"
#include "yem/yStartUp.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslOpcodes.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslValue.h"
#include "zslc/zslcBuildDriver.h"
#include "zsltest/ZslAsm.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kiRounds = 5;

// The compiled kernels: static methods of CBench without arguments.
const char kpkKernelSource[] = R"(
class CCounter
    var int m_iStep;
    export constructor()
        m_iStep = 1;
    endconstructor
    export destructor()
    enddestructor
    export proc int Inc(int p_iX)
        return p_iX + m_iStep;
    endproc
endclass

class CBench
    export static proc int Count()
        var int iI = 3000000;
        while (iI != 0) do
            iI--;
        endwhile
        return iI;
    endproc
    export static proc int Fib(int p_iN)
        if (p_iN < 2) then
            return p_iN;
        endif
        return Fib(p_iN - 1) + Fib(p_iN - 2);
    endproc
    export static proc int Fib25()
        return Fib(25);
    endproc
    export static proc int CallLoop()
        var CCounter xCounter;
        var int iA = 0;
        var int iI;
        for (iI = 0) cond (iI < 1000000) iter (iI++) do
            iA = xCounter.Inc(iA);
        endfor
        return iA;
    endproc
    export static proc int BuildString()
        var string sText;
        var int iI;
        for (iI = 0) cond (iI < 20000) iter (iI++) do
            sText += "ab";
        endfor
        return sText.GetLength();
    endproc
    export static proc int SumArray()
        var array int aiValues;
        var int iI;
        for (iI = 0) cond (iI < 100000) iter (iI++) do
            aiValues.AddEntry(iI % 1000);
        endfor
        var int iSum = 0;
        var int iCount = aiValues.NumEntries();
        for (iI = 0) cond (iI < iCount) iter (iI++) do
            iSum += aiValues[iI];
        endfor
        return iSum;
    endproc
endclass
)";

struct CCompiledKernel
{
    const char* m_pkName;
    const char* m_pkMethod;  // of CBench
    const char* m_pkLua;     // the body Lua times
    int32_t m_iExpected;
};

const CCompiledKernel kaxCompiled[] = {
    {"count loop 3M", "Count", "local i = 3000000 while i ~= 0 do i = i - 1 end return i", 0},
    {"recursive fib(25)", "Fib25",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end return fib(25)", 75025},
    {"object method loop 1M", "CallLoop",
     "local C = {} C.__index = C function C:Inc(x) return x + self.m_iStep end "
     "local c = setmetatable({m_iStep = 1}, C) local a = 0 for i = 0, 999999 do a = c:Inc(a) end return a",
     1000000},
    {"string building 20k", "BuildString", "local s = '' for i = 0, 19999 do s = s .. 'ab' end return #s", 40000},
    {"array fill + sum 100k", "SumArray",
     "local a = {} for i = 0, 99999 do a[#a + 1] = i % 1000 end "
     "local s = 0 local n = #a for i = 1, n do s = s + a[i] end return s",
     49950000},
};

struct CKernel
{
    const char* m_pkName;
    const char* m_pkEntry;   // static method 3
    const char* m_pkHelper;  // static method 4, or null
    const char* m_pkLua;     // the body Lua times
    int32_t m_iExpected;
};

// The same loops by hand; the call loop calls a static method (the
// assembler has no script objects).
const CKernel kaxKernels[] = {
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

// Best processor seconds of a few runs, as Lua's os.clock counts them.
template <typename F>
double BestCpuSeconds(int p_iRounds, F&& p_xRun)
{
    double fBest = 1e30;
    for (int iRound = 0; iRound < p_iRounds; ++iRound) {
        const std::clock_t iStart = std::clock();
        p_xRun();
        fBest = std::min(fBest, static_cast<double>(std::clock() - iStart) / CLOCKS_PER_SEC);
    }
    return fBest;
}

// Runs the kernel once; the value it left.
int32_t RunOurs(CZSLProcess& p_rxProcess, CScriptClassDesc* p_pxClass)
{
    CVMContext& rxCtx = p_rxProcess.GetDefCtx();
    rxCtx.m_xStack.Clear();
    rxCtx.m_xStack.PushDW(0);
    rxCtx.CallStaticByIndex(p_pxClass, 3);
    return static_cast<int32_t>(rxCtx.m_xStack.GetAt(0));
}

bool HaveLua()
{
    return std::system("lua5.4 -v >/dev/null 2>&1") == 0;
}

// Best seconds of the Lua body over the rounds, measured inside Lua; a
// negative value when the run failed or gave another value.
double RunLua(const char* p_pkBody, int32_t p_iExpected)
{
    char acPath[] = "/tmp/zslbench_XXXXXX";
    const int iFd = mkstemp(acPath);
    if (iFd < 0) {
        return -1.0;
    }
    const std::string sScript = std::string("local function k() ") + p_pkBody + " end\nlocal best = 1e30\nfor r = 1, " +
                                std::to_string(kiRounds) +
                                " do local t = os.clock() k() local d = os.clock() - t if d < best then best = d end "
                                "end\nio.write(string.format('%.9f %d', best, k()))\n";
    FILE* pxFile = fdopen(iFd, "w");
    std::fputs(sScript.c_str(), pxFile);
    std::fclose(pxFile);
    FILE* pxPipe = popen((std::string("lua5.4 ") + acPath).c_str(), "r");
    double fSeconds = -1.0;
    long long iValue = -1;
    if (pxPipe != nullptr) {
        if (std::fscanf(pxPipe, "%lf %lld", &fSeconds, &iValue) != 2 || iValue != p_iExpected) {
            fSeconds = -1.0;
        }
        pclose(pxPipe);
    }
    std::remove(acPath);
    return fSeconds;
}

void PrintRow(const char* p_pkName, double p_fOurs, double p_fLua)
{
    if (p_fLua <= 0.0) {
        std::printf("%-30s ours %9.3f ms  (no lua5.4 time; no ratio)\n", p_pkName, p_fOurs * 1e3);
    } else {
        bench::PrintRatio(p_pkName, "lua5.4", p_fOurs, p_fLua);
    }
}

// The procedure p_pkProc of the class; null when none.
const CProcCode* FindProc(const CZSLProcess& p_krProcess, const char* p_pkClass, const char* p_pkProc)
{
    const CProcTable& rkTable = p_krProcess.GetProcTable();
    for (int32_t i = 0; i < rkTable.GetSlotCount(); ++i) {
        const CProcCode* pkProc = rkTable.Get(i);
        if (pkProc != nullptr && pkProc->m_pkClass != nullptr &&
            std::strcmp(pkProc->m_pkClass->m_sName.c_str(), p_pkClass) == 0 &&
            std::strcmp(pkProc->m_sName.c_str(), p_pkProc) == 0) {
            return pkProc;
        }
    }
    return nullptr;
}

// True when the procedure's words hold the opcode (extra words skipped).
bool HasOpcode(const CProcCode* p_pkProc, uint32_t p_iOpcode)
{
    const int32_t iCount = p_pkProc != nullptr ? p_pkProc->m_viCode.NumEntries() : 0;
    for (int32_t i = 0; i < iCount; i += GetInstructionLength(p_pkProc->m_viCode[i] >> 16)) {
        if ((p_pkProc->m_viCode[i] >> 16) == p_iOpcode) {
            return true;
        }
    }
    return false;
}

// Compiles the kernel source through the script system front; false with
// the message printed. Lower-case path: the system lower-cases it.
bool CompileKernels(CZSLSystem& p_rxSystem)
{
    const std::string sPath = "/tmp/zslbench_" + std::to_string(getpid()) + ".zsl";
    FILE* pxFile = std::fopen(sPath.c_str(), "wb");
    if (pxFile == nullptr) {
        std::printf("cannot write %s\n", sPath.c_str());
        return false;
    }
    std::fputs(kpkKernelSource, pxFile);
    std::fclose(pxFile);
    DynArray<YStr> vsFiles;
    vsFiles.AddEntry(YStr(sPath.c_str()));
    const bool bCompiled = p_rxSystem.Compile(vsFiles, false, true);
    std::remove(sPath.c_str());
    if (!bCompiled) {
        std::printf("kernel source does not compile: %s\n", p_rxSystem.GetLastError().c_str());
    }
    return bCompiled;
}

// The compiled kernels; false when the source does not compile or a kernel
// gives a wrong value.
bool RunCompiled(bool p_bLua)
{
    CZSLSystem xSystem;
    CScriptCompiler xCompiler;
    xSystem.CreateProcess(0);
    xSystem.SetCompiler(&xCompiler);
    if (!CompileKernels(xSystem)) {
        return false;
    }
    if (!HasOpcode(FindProc(*xSystem.GetProcess(), "CBench", "CallLoop"), OP_CALL)) {
        std::printf("object method loop: the compiled loop holds no CALL\n");
        return false;
    }
    for (const CCompiledKernel& krKernel : kaxCompiled) {
        CScriptMethod xMethod(xSystem, "CBench", krKernel.m_pkMethod);
        CScriptValue xResult;
        bool bCalled = xMethod.Resolve();
        const double fOurs = BestCpuSeconds(
            kiRounds, [&] { bCalled = bCalled && xSystem.CallScriptMethod(nullptr, xMethod, {}, xResult); });
        if (!bCalled || xResult.GetInt() != krKernel.m_iExpected) {
            std::printf("%s: %s %d %s\n", krKernel.m_pkName, bCalled ? "wrong result" : "call failed", xResult.GetInt(),
                        xSystem.GetLastError().c_str());
            return false;
        }
        PrintRow(krKernel.m_pkName, fOurs, p_bLua ? RunLua(krKernel.m_pkLua, krKernel.m_iExpected) : -1.0);
    }
    return true;
}

bool RunAssembled(bool p_bLua)
{
    for (const CKernel& krKernel : kaxKernels) {
        CZSLProcess xProcess;
        zsltest::CAsmClass xClass(xProcess);
        if (!xClass.AddMethod(3, krKernel.m_pkEntry) ||
            (krKernel.m_pkHelper != nullptr && !xClass.AddMethod(4, krKernel.m_pkHelper))) {
            std::printf("%s: kernel does not assemble\n", krKernel.m_pkName);
            return false;
        }
        int32_t iResult = 0;
        const double fOurs = BestCpuSeconds(kiRounds, [&] { iResult = RunOurs(xProcess, xClass.GetDesc()); });
        if (iResult != krKernel.m_iExpected) {
            std::printf("%s: wrong result %d\n", krKernel.m_pkName, iResult);
            return false;
        }
        PrintRow(krKernel.m_pkName, fOurs, p_bLua ? RunLua(krKernel.m_pkLua, krKernel.m_iExpected) : -1.0);
    }
    return true;
}

}  // namespace

int main()
{
    YStartUp();
    const bool bLua = HaveLua();
    if (!bLua) {
        std::printf("lua5.4 not found: the Lua side of every kernel is skipped\n");
    }
    const bool bCompiled = RunCompiled(bLua);
    const bool bAssembled = RunAssembled(bLua);
    return bCompiled && bAssembled ? 0 : 1;
}
