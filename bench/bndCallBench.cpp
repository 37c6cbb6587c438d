// Script calls into the game classes' generated bindings (a typed int
// getter, a vec3 result, a returned-object result) against calls of an
// empty script method, 10^6 each from one script loop, in the same run.
#include "BndShapes.zslbind.h"
#include "BndShapesNatives.h"
#include "benchHarness.h"
#include "clnApp/clnClientScripts.h"
#include "yem/DynArray.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zsl/zslValue.h"
#include "zslc/zslcBuildDriver.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// The best of five rounds counts. The empty script loop is the reference of all three reports, so
// it runs 15 times in all.
constexpr int kiBndBenchRounds = 5;

// Each method of CBench loops a million times and returns 1000000, so one check fits all four.
// Empty and Getter add up ones, for which Getter first sets m_iInt to 1; Vector and Returned give
// back the loop counter. A change to the loop count has to be made here and in BndBenchCall.
const char* const kpkBndBenchSource = R"(class CEmpty
    export proc int Get()
        return 1;
    endproc
endclass

class CBench
    export static proc int Empty()
        var CEmpty xE;
        var int iI;
        var int iSum = 0;
        for (iI = 0) cond (iI < 1000000) iter (iI++) do
            iSum = iSum + xE.Get();
        endfor
        return iSum;
    endproc
    export static proc int Getter()
        var BndValue xV;
        var int iI;
        var int iSum = 0;
        xV.m_iInt = 1;
        for (iI = 0) cond (iI < 1000000) iter (iI++) do
            iSum = iSum + xV.GetInt();
        endfor
        return iSum;
    endproc
    export static proc int Vector()
        var BndValue xV;
        var vec3 vP;
        var int iI;
        for (iI = 0) cond (iI < 1000000) iter (iI++) do
            vP = xV.GetPos();
        endfor
        return iI;
    endproc
    export static proc int Returned()
        var BndValue xV;
        var ^BndMgr pxM;
        var int iI;
        for (iI = 0) cond (iI < 1000000) iter (iI++) do
            pxM = xV.GetMgr();
        endfor
        return iI;
    endproc
endclass
)";

// Runs one static method of CBench, hence the null object, and checks its result. Resolving the
// method is part of the measured time, but happens once per million inner calls.
bool BndBenchCall(CZSLSystem& p_rxSystem, const char* p_pkMethod)
{
    CScriptMethod xMethod(p_rxSystem, "CBench", p_pkMethod);
    CScriptValue xResult;
    return xMethod.Resolve() && p_rxSystem.CallScriptMethod(nullptr, xMethod, {}, xResult) &&
           xResult.GetInt() == 1000000;
}

}  // namespace

int main()
{
    CScriptCompiler xCompiler;
    CZSLSystem xSystem;
    xSystem.SetCompiler(&xCompiler);
    // The bindings are registered in the process, so it must exist first; both come before
    // compiling, because the script names BndValue and BndMgr.
    if (!xSystem.CreateProcess(cln::kiClientLibFlags) || !ZslRegister_BndShapes(xSystem.GetProcess())) {
        std::printf("no process\n");
        return 1;
    }
    const std::filesystem::path xFile = std::filesystem::temp_directory_path() / "bndCallBench.zsl";
    // The temporary stream closes at the end of this statement, so the text is complete on disk
    // before the compiler reads it.
    std::ofstream(xFile) << kpkBndBenchSource;
    DynArray<YStr> vsFiles;
    vsFiles.AddEntry(YStr(xFile.string().c_str()));
    const bool bCompiled = xSystem.Compile(vsFiles, false, true);
    // Removed before the result is looked at, so a failed compilation leaves no file behind.
    std::filesystem::remove(xFile);
    if (!bCompiled) {
        std::printf("compile: %s\n", xSystem.GetLastError().c_str());
        return 1;
    }
    bool bAll = true;
    // The call stands left of bAll so that it still runs after an earlier failure; the other way
    // round, a skipped call would be timed as almost nothing.
    const auto fnEmpty = [&] { bAll = BndBenchCall(xSystem, "Empty") && bAll; };
    // Targets: 1.5, 2.5 and 3 times the empty script call.
    bench::Report(
        "int getter x1e6", "empty script x1e6", kiBndBenchRounds,
        [&] { bAll = BndBenchCall(xSystem, "Getter") && bAll; }, fnEmpty);
    bench::Report(
        "vec3 result x1e6", "empty script x1e6", kiBndBenchRounds,
        [&] { bAll = BndBenchCall(xSystem, "Vector") && bAll; }, fnEmpty);
    bench::Report(
        "object result x1e6", "empty script x1e6", kiBndBenchRounds,
        [&] { bAll = BndBenchCall(xSystem, "Returned") && bAll; }, fnEmpty);
    // Failures are gathered across all rounds and reported after the ratios are printed. Exit code
    // 1 means a call failed or returned a wrong count, not that a target was missed.
    if (!bAll) {
        std::printf("a call failed: %s\n", xSystem.GetLastError().c_str());
        return 1;
    }
    return 0;
}
