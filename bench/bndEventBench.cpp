// The script event callouts: 10^5 Evt_OnCreateObj callouts (a temporary
// handle wrapper per call) against 10^5 CallWithArgs of the same script
// method with an argument prepared once (a handle wrapper: an int in a
// class parameter's cell would be read as an object), in the same run.
#include "benchHarness.h"
#include "bindings/bndBatches.h"
#include "clnApp/clnClientScripts.h"
#include "clnApp/clnCurEvtInterface.h"
#include "clnObjects/clnEvtInterface.h"
#include "yem/DynArray.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslValue.h"
#include "zslc/zslcBuildDriver.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Times two routes into one script method: the callout interface, given a new CClntHndl for each
// call, and CallWithArgs on the instance itself, given an argument list built once. To get there,
// main writes the script to a temporary file, compiles it, creates an instance and sets it as the
// current event interface. Both routes end in the same instance and raise the same counter. At the
// end the interface is cleared before the wrapper and the instance it refers to are deleted.
constexpr int kiBndEvtRounds = 5;
constexpr int kiBndEvtCalls = 100000;
// Evt_OnCreateObj's method index.
constexpr int32_t kiBndEvtCreateObj = 7;

// The class name has to stay the same as the string main gives to CreateInstance.
const char* const kpkBndEvtSource = R"(class CBenchEvents inherit IEvtInterface
    var int m_iCount;
    export constructor() endconstructor
    export destructor() enddestructor
    export proc void Evt_OnCreateObj(CClntHndl p_xObj)
        m_iCount = m_iCount + 1;
    endproc
endclass
)";

}  // namespace

int main()
{
    CScriptCompiler xCompiler;
    CZSLSystem xSystem;
    xSystem.SetCompiler(&xCompiler);
    if (!xSystem.CreateProcess(cln::kiClientLibFlags) ||
        !bnd::RegisterClassBatches(*xSystem.GetProcess(), cln::EScriptRun::Game)) {
        std::printf("no process\n");
        return 1;
    }
    const std::filesystem::path xFile = std::filesystem::temp_directory_path() / "bndEventBench.zsl";
    // The unnamed stream is destroyed at the end of the statement, so the text is flushed and the
    // file closed before Compile opens it.
    std::ofstream(xFile) << kpkBndEvtSource;
    DynArray<YStr> vsFiles;
    vsFiles.AddEntry(YStr(xFile.string().c_str()));
    const bool bCompiled = xSystem.Compile(vsFiles, false, true);
    // Removed before the result is checked, so a failed compile leaves no file behind either.
    std::filesystem::remove(xFile);
    if (!bCompiled) {
        std::printf("compile: %s\n", xSystem.GetLastError().c_str());
        return 1;
    }
    CClassInstance* pxEvents = xSystem.CreateInstance("CBenchEvents");
    xSystem.EndCall();
    bnd::InstallClassBatches();
    if (pxEvents == nullptr || !cln::SetCurEvtInterface(pxEvents, xSystem.GetProcess())) {
        std::printf("no event interface\n");
        return 1;
    }
    IEvtInterface& rxCallouts = *cln::GetCurEvtCallouts();
    CVMContext& rxContext = xSystem.GetProcess()->GetDefCtx();
    CClntHndl xHandle(17);
    CZSLProcess* pxProcess = xSystem.GetProcess();
    // Built from the address of xHandle, a local that lives to the end of main and so outlasts the
    // wrapper deleted below.
    CClassInstance* pxHandle =
        ZslNewBorrowingWrapper(pxProcess, pxProcess->GetTypeMgr().FindTypeByName(YStr("CClntHndl")), &xHandle);
    DynArray<CScriptValue> vxPrepared;
    vxPrepared.AddEntry(CScriptValue(pxHandle));
    // Target: at most 2.
    bench::Report(
        "Evt_OnCreateObj callout x1e5", "CallWithArgs, prepared handle x1e5", kiBndEvtRounds,
        [&] {
            for (int i = 0; i < kiBndEvtCalls; ++i) {
                rxCallouts.Evt_OnCreateObj(CClntHndl(17));
            }
        },
        [&] {
            for (int i = 0; i < kiBndEvtCalls; ++i) {
                // A new result value for each call, so its construction and destruction count
                // towards this side's time.
                CScriptValue xResult;
                pxEvents->CallWithArgs(kiBndEvtCreateObj, &vxPrepared, &xResult, rxContext);
            }
        });
    cln::ClearCurEvtInterface();
    delete pxHandle;
    xSystem.DeleteInstance(pxEvents);
    return 0;
}
