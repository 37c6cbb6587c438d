// Script calls of CWindow.GetWidth through the toolkit's generated binding
// against as many calls of a base-library native of the same shape (an int
// getter without arguments: CTimeSpan.GetDays), 10^6 each from one script
// loop, in the same run; and the same call on a directory list, four
// dispatch levels below CWindow, against the call on a CWindow.
#include "../Wefa/tests/WefaPlatformStandIn.h"
#include "benchHarness.h"
#include "wefa/wefaToolkitBind.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/DynArray.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zsl/zslValue.h"
#include "zslc/zslcBuildDriver.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr int kiToolkitBenchRounds = 5;
// The base library's classes (CEvtPointer, CTimeSpan).
constexpr uint32_t kiToolkitBenchLibs = 0x10;

const char* const kpkToolkitBenchSource = R"(class CToolkitBench
    export static proc int Window()
        var ^CWindow pxW = new CWindow();
        var int iI;
        var int iSum = 0;
        pxW^.SetSize(1, 1);
        for (iI = 0) cond (iI < 1000000) iter (iI++) do
            iSum = iSum + pxW^.GetWidth();
        endfor
        delete pxW;
        return iSum;
    endproc
    export static proc int DirList()
        var ^CDirList pxD = new CDirList();
        var int iI;
        var int iSum = 0;
        for (iI = 0) cond (iI < 1000000) iter (iI++) do
            iSum = iSum + pxD^.GetWidth();
        endfor
        iSum = iSum / pxD^.GetWidth();
        delete pxD;
        return iSum;
    endproc
    export static proc int BaseLib()
        var CTimeSpan xT;
        var int iI;
        var int iSum = 0;
        for (iI = 0) cond (iI < 1000000) iter (iI++) do
            iSum = iSum + xT.GetDays() + 1;
        endfor
        return iSum;
    endproc
endclass
)";

bool ToolkitBenchCall(CZSLSystem& p_rxSystem, const char* p_pkMethod)
{
    CScriptMethod xMethod(p_rxSystem, "CToolkitBench", p_pkMethod);
    CScriptValue xResult;
    return xMethod.Resolve() && p_rxSystem.CallScriptMethod(nullptr, xMethod, {}, xResult) &&
           xResult.GetInt() == 1000000;
}

}  // namespace

int main()
{
    wefatest::CTestUIPlatform xPlatform;
    Weve::CWindowMgr::SetNextPlatform(&xPlatform);
    Weve::CWindowMgr::Get();
    CScriptCompiler xCompiler;
    CZSLSystem xSystem;
    xSystem.SetCompiler(&xCompiler);
    if (!xSystem.CreateProcess(kiToolkitBenchLibs) || !Weve::RegisterToolkitClasses(*xSystem.GetProcess())) {
        std::printf("no process\n");
        return 1;
    }
    const std::filesystem::path xFile = std::filesystem::temp_directory_path() / "toolkitCallBench.zsl";
    std::ofstream(xFile) << kpkToolkitBenchSource;
    DynArray<YStr> vsFiles;
    vsFiles.AddEntry(YStr(xFile.string().c_str()));
    const bool bCompiled = xSystem.Compile(vsFiles, false, true);
    std::filesystem::remove(xFile);
    if (!bCompiled) {
        std::printf("compile: %s\n", xSystem.GetLastError().c_str());
        return 1;
    }
    bool bAll = true;
    // Target: at most 1.5 times the base library's call.
    bench::Report(
        "CWindow.GetWidth x1e6", "CTimeSpan.GetDays x1e6", kiToolkitBenchRounds,
        [&] { bAll = ToolkitBenchCall(xSystem, "Window") && bAll; },
        [&] { bAll = ToolkitBenchCall(xSystem, "BaseLib") && bAll; });
    // Target: at most 1.3 times the call on a CWindow.
    bench::Report(
        "CDirList.GetWidth x1e6", "CWindow.GetWidth x1e6", kiToolkitBenchRounds,
        [&] { bAll = ToolkitBenchCall(xSystem, "DirList") && bAll; },
        [&] { bAll = ToolkitBenchCall(xSystem, "Window") && bAll; });
    if (!bAll) {
        std::printf("a call failed: %s\n", xSystem.GetLastError().c_str());
        return 1;
    }
    Weve::CWindowMgr::ShutStatic();
    return 0;
}
