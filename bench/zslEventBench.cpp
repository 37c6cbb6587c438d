// A native event source broadcasting to a script CEvtSink subclass, against
// the same number of script-to-script calls of a method with the same body
// and argument, measured in the same run. Each broadcast crosses from native
// code into the VM (a temporary event pointer, one call with arguments).
#include "benchHarness.h"
#include "yem/yEvtSource.h"
#include "yem/yMsgBlock.h"
#include "yem/yStartUp.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zsl/zslValue.h"
#include "zslc/zslcBuildDriver.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Each timed run makes this many calls on either side, so one-time costs inside a run, such as
// looking up the script method or creating its event, are spread over 100000 calls.
constexpr int32_t kiEvtBenchCalls = 100000;
constexpr int kiEvtBenchRounds = 5;

// OnPush and Take share one body and one parameter type, so the two timings differ in how the call
// arrives, not in what it does. Both raise the same m_iCount, which is set to 0 only in the
// constructor and keeps growing from round to round; its value is therefore no measure of a single
// run.
const char* const kpkEvtBenchSource = R"(
class CBenchSink inherit CEvtSink
    export var int m_iCount;
    export constructor()
        m_iCount = 0;
    endconstructor
    export destructor()
    enddestructor
    export proc bool OnPush(CEvtPointer p_xEP)
        m_iCount++;
        return true;
    endproc
    export proc bool Take(CEvtPointer p_xEP)
        m_iCount++;
        return true;
    endproc
endclass

class CBench
    export static proc ^CBenchSink Attach(^CEvtSource p_pxSrc)
        var ^CBenchSink pxSink;
        pxSink = new CBenchSink();
        p_pxSrc^.Subscribe(pxSink);
        return pxSink;
    endproc
    export static proc int Calls(^CBenchSink p_pxSink, int p_iCount)
        var CEvtPointer xE;
        var int i;
        xE = CEvtPointer.CreateEvent("Bench");
        for (i = 0) cond (i < p_iCount) iter (i++) do
            p_pxSink^.Take(xE);
        endfor
        return p_pxSink^.m_iCount;
    endproc
    export static proc void Drop(^CBenchSink p_pxSink)
        delete p_pxSink;
    endproc
endclass
)";

bool EvtBenchCompile(CZSLSystem& p_rxSystem)
{
    // The process id keeps two benches running at once from overwriting each other's source.
    const std::string sPath = "/tmp/zslevtbench_" + std::to_string(getpid()) + ".zsl";
    FILE* pxFile = std::fopen(sPath.c_str(), "wb");
    if (pxFile == nullptr) {
        return false;
    }
    std::fputs(kpkEvtBenchSource, pxFile);
    // Closing flushes the buffered text, so the compiler below reads the whole source from disk.
    std::fclose(pxFile);
    DynArray<YStr> vsFiles;
    vsFiles.AddEntry(YStr(sPath.c_str()));
    const bool bCompiled = p_rxSystem.Compile(vsFiles, false, true);
    std::remove(sPath.c_str());
    if (!bCompiled) {
        std::printf("bench source does not compile: %s\n", p_rxSystem.GetLastError().c_str());
    }
    return bCompiled;
}

// Looks up a static method of CBench by name and parameter types, then calls it without an object,
// hence the nullptr. The types must match the script declaration in order, and p_krArgs must
// follow the same order. False means that either the look-up or the call failed.
bool EvtBenchCall(CZSLSystem& p_rxSystem, const char* p_pkMethod, const DynArray<CScriptValue>& p_krArgs,
                  const DynArray<CTypeRef>& p_krParams, CScriptValue& po_rxResult)
{
    CScriptMethod xMethod(p_rxSystem, "CBench", p_pkMethod, p_krParams);
    return xMethod.Resolve() && p_rxSystem.CallScriptMethod(nullptr, xMethod, p_krArgs, po_rxResult);
}

}  // namespace

int main()
{
    YStartUp();
    CZSLSystem xSystem;
    CScriptCompiler xCompiler;
    xSystem.CreateProcess(0x10);
    xSystem.SetCompiler(&xCompiler);
    int32_t iSourceType = -1;
    int32_t iSinkType = -1;
    // The order matters: CBenchSink exists only once the source has compiled, and both type
    // numbers are needed below to describe pointer parameters.
    if (!EvtBenchCompile(xSystem) || !xSystem.FindClass("CEvtSource", iSourceType) ||
        !xSystem.FindClass("CBenchSink", iSinkType)) {
        return 1;
    }
    CEvtSource xSource;
    // The wrapper is built over the address of the local xSource, so scripts subscribe to the very
    // object that the native loop broadcasts from. It is deleted at the end of main, while xSource
    // still exists.
    CClassInstance* pxWrapper = ZslNewReferenceWrapper(xSystem.GetProcess(), iSourceType, &xSource);
    DynArray<CScriptValue> vxArgs;
    vxArgs.AddEntry(CScriptValue(pxWrapper));
    DynArray<CTypeRef> vxParams;
    vxParams.AddEntry(CTypeRef(iSourceType, kiQualPointer));
    CScriptValue xSink;
    if (!EvtBenchCall(xSystem, "Attach", vxArgs, vxParams, xSink) || xSink.GetInstance() == nullptr) {
        std::printf("attaching the script sink failed\n");
        return 1;
    }
    CEvtPointer xEvent;
    // One event serves all broadcasts, which keeps its allocation out of the measured time.
    xEvent = AllocMessage(CEvtClass("Bench"), CMsgBlock::kiMinBytes, 0);

    DynArray<CScriptValue> vxCallArgs;
    vxCallArgs.AddEntry(CScriptValue(xSink.GetInstance()));
    vxCallArgs.AddEntry(CScriptValue(kiEvtBenchCalls));
    DynArray<CTypeRef> vxCallParams;
    vxCallParams.AddEntry(CTypeRef(iSinkType, kiQualPointer));
    vxCallParams.AddEntry(CTypeRef(kiTypeInt, kiQualValue));
    bool bOk = true;
    bench::Report(
        "broadcast to script sink", "script calls", kiEvtBenchRounds,
        [&] {
            int32_t iTaken = 0;
            for (int32_t i = 0; i < kiEvtBenchCalls; ++i) {
                iTaken += xSource.Broadcast(xEvent);
            }
            // With one sink subscribed, the results must add up to one per broadcast, 100000 in a
            // run. A failure sticks: bOk stays false through later rounds, and the script side
            // then skips its calls.
            bOk = bOk && iTaken == kiEvtBenchCalls;
            bench::Keep(iTaken);
        },
        [&] {
            CScriptValue xCount;
            bOk = bOk && EvtBenchCall(xSystem, "Calls", vxCallArgs, vxCallParams, xCount);
            bench::Keep(xCount.GetInt());
        });
    DynArray<CScriptValue> vxDrop;
    vxDrop.AddEntry(CScriptValue(xSink.GetInstance()));
    DynArray<CTypeRef> vxDropParams;
    vxDropParams.AddEntry(CTypeRef(iSinkType, kiQualPointer));
    CScriptValue xNone;
    // The call stands before bOk so that the sink is dropped even after a failed run.
    bOk = EvtBenchCall(xSystem, "Drop", vxDrop, vxDropParams, xNone) && bOk;
    xSink.GetInstance()->Delete(&xSystem.GetProcess()->GetDefCtx());
    delete pxWrapper;
    if (!bOk) {
        std::printf("a run did not deliver every event\n");
        return 1;
    }
    return 0;
}
