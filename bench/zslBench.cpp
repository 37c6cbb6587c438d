// The script VM against Lua 5.4 on the same three kernels: a counting loop,
// recursive Fibonacci and a loop of method calls. Our kernels are assembled
// with the test assembler and run through native-to-script calls; the Lua
// ones run in a lua5.4 process that times itself (start-up excluded). Both
// sides count processor time (Lua's os.clock), so a loaded machine does not
// tilt the ratio.
#include "ZslAsm.h"
#include "benchHarness.h"
#include "zslProcess.h"
#include "zslScriptClass.h"
#include "zslVMContext.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>

namespace {

constexpr int kiRounds = 3;

struct CKernel
{
    const char* m_pkName;
    const char* m_pkEntry;  // static method 3
    const char* m_pkHelper; // static method 4, or null
    const char* m_pkLua;    // the body Lua times
    uint32_t m_iExpected;
};

const CKernel kaxKernels[] = {
    {"count loop 3M", "PUSH 3000000\nloop: DEC; DUP; JNZ loop\nSTPARAM 0; RET", nullptr,
     "local i = 3000000 while i ~= 0 do i = i - 1 end return i", 0},
    {"recursive fib(25)", "PUSH 0; PUSH 25; CALLSTATIC 8192, 4; POP; STPARAM 0; RET",
     "PUSH 2; LDPARAM 0; ISUB; JL small\n"
     "PUSH 0; PUSH 1; LDPARAM 0; ISUB; CALLSTATIC 8192, 4; POP\n"
     "PUSH 0; PUSH 2; LDPARAM 0; ISUB; CALLSTATIC 8192, 4; POP\n"
     "IADD; STPARAM 1; RET\n"
     "small: LDPARAM 0; STPARAM 1; RET",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end return fib(25)", 75025},
    {"method call loop 1M",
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
uint32_t RunOurs(CZSLProcess& p_rxProcess, CScriptClassDesc* p_pxClass)
{
    CVMContext& rxCtx = p_rxProcess.GetDefCtx();
    rxCtx.m_xStack.Clear();
    rxCtx.m_xStack.PushDW(0);
    rxCtx.CallStaticByIndex(p_pxClass, 3);
    return static_cast<uint32_t>(rxCtx.m_xStack.GetAt(0));
}

bool HaveLua()
{
    return std::system("lua5.4 -v >/dev/null 2>&1") == 0;
}

// Best seconds of the Lua body over the rounds, measured inside Lua; a
// negative value when the run failed.
double RunLua(const CKernel& p_krKernel)
{
    char acPath[] = "/tmp/zslbench_XXXXXX";
    const int iFd = mkstemp(acPath);
    if (iFd < 0) {
        return -1.0;
    }
    const std::string sScript = std::string("local function k() ") + p_krKernel.m_pkLua +
                                " end\nlocal best = 1e30\nfor r = 1, " + std::to_string(kiRounds) +
                                " do local t = os.clock() k() local d = os.clock() - t if d < best then best = d end "
                                "end\nio.write(string.format('%.9f %d', best, k()))\n";
    FILE* pxFile = fdopen(iFd, "w");
    std::fputs(sScript.c_str(), pxFile);
    std::fclose(pxFile);
    FILE* pxPipe = popen((std::string("lua5.4 ") + acPath).c_str(), "r");
    double fSeconds = -1.0;
    long long iValue = -1;
    if (pxPipe != nullptr) {
        if (std::fscanf(pxPipe, "%lf %lld", &fSeconds, &iValue) != 2 || iValue != p_krKernel.m_iExpected) {
            fSeconds = -1.0;
        }
        pclose(pxPipe);
    }
    std::remove(acPath);
    return fSeconds;
}

}  // namespace

int main()
{
    const bool bLua = HaveLua();
    if (!bLua) {
        std::printf("lua5.4 not found: the Lua side of every kernel is skipped\n");
    }
    for (const CKernel& krKernel : kaxKernels) {
        CZSLProcess xProcess;
        zsltest::CAsmClass xClass(xProcess);
        if (!xClass.AddMethod(3, krKernel.m_pkEntry) ||
            (krKernel.m_pkHelper != nullptr && !xClass.AddMethod(4, krKernel.m_pkHelper))) {
            std::printf("%s: kernel does not assemble\n", krKernel.m_pkName);
            return 1;
        }
        uint32_t iResult = 0;
        const double fOurs = BestCpuSeconds(kiRounds, [&] { iResult = RunOurs(xProcess, xClass.GetDesc()); });
        if (iResult != krKernel.m_iExpected) {
            std::printf("%s: wrong result %u\n", krKernel.m_pkName, iResult);
            return 1;
        }
        const double fLua = bLua ? RunLua(krKernel) : -1.0;
        if (fLua <= 0.0) {
            std::printf("%-26s ours %9.3f ms  (no lua5.4 time; kernel skipped)\n", krKernel.m_pkName, fOurs * 1e3);
            continue;
        }
        bench::PrintRatio(krKernel.m_pkName, "lua5.4", fOurs, fLua);
    }
    return 0;
}
