/*
 * Exercises a ZSL process object through its own interface: the dump text, execution limits,
 * reset, the list of live instances and the deletion of instances. Each test builds its own
 * CZSLProcess, changes state through the type manager, procedure table, monitor or default context
 * it hands out, and reads the effect back as text, lookups or error codes. Expected strings are
 * compared literally, tabs and spacing included, so a change to the dump layout has to be repeated
 * here.
 */
#include "ZslTestInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zsl/zslWrapper.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ZSLProcess, NewProcessShowsNoStatisticsAndNoLimits)
{
    CZSLProcess xProcess;
    // A limit that has not been set is shown as -1, so a fresh process reads 0/-1 on all three
    // lines.
    EXPECT_STREQ(xProcess.GetValueText().c_str(), "ZSLProcess Dump:\n"
                                                  "\tCallStack     (cur/max): 0/-1\n"
                                                  "\tStack\t\t  (cur/max): 0/-1\n"
                                                  "\tInstructionsPC(cur/max): 0/-1");
    EXPECT_STREQ(xProcess.GetName().c_str(), "ZSLProcess");
    EXPECT_TRUE(xProcess.HasValue());
    EXPECT_EQ(xProcess.NumChildren(), 0);
    EXPECT_EQ(xProcess.GetChild(0), nullptr);
    EXPECT_STREQ(xProcess.GetChildName(0).c_str(), "<?>");
}

TEST(ZSLProcess, DumpShowsTheDeepestNestingAgainstTheLimits)
{
    CZSLProcess xProcess;
    // The arguments are the call stack, instruction and stack limits, while the dump prints the
    // stack before the instructions. 0x10000000 appears there in decimal as 268435456.
    xProcess.SetExecutionLimits(1024, 0x10000000, 4096);
    CVMContext& rxContext = xProcess.GetDefCtx();
    // The marker frame counts towards the depth like any other: 1 marker and 11 ordinary frames
    // give the peak of 12 expected below.
    ASSERT_TRUE(rxContext.PushMarkerFrame());
    for (int i = 0; i < 11; ++i) {
        ASSERT_TRUE(rxContext.PushFrame(nullptr, nullptr, nullptr, i, 0, i));
    }
    // Unwinding everything before the dump proves that the call stack figure is the deepest
    // nesting reached and not the current depth, which is 0 by then.
    while (rxContext.GetCallStackSize() > 0) {
        rxContext.PopFrame(false);
    }
    const std::string sDump = xProcess.Dump().c_str();
    EXPECT_NE(sDump.find("CallStack     (cur/max): 12/1024\n"), std::string::npos) << sDump;
    EXPECT_NE(sDump.find("Stack\t\t  (cur/max): 0/4096\n"), std::string::npos) << sDump;
    EXPECT_NE(sDump.find("InstructionsPC(cur/max): 0/268435456"), std::string::npos) << sDump;

    // One value is left on the stack on purpose: after ResetProfiling the recorded stack maximum
    // must be 0 even though the stack is not empty.
    rxContext.m_xStack.PushDW(0);
    xProcess.ResetProfiling();
    EXPECT_NE(std::string(xProcess.Dump().c_str()).find("0/1024"), std::string::npos);
    EXPECT_EQ(rxContext.m_xStack.GetMax(), 0);
}

struct CNativeThing
{};

// The factories return null because the reset test needs this class only as a registered
// descriptor and never makes an instance of it.
class CNativeDesc : public CWrapperClassDesc
{
public:
    static inline int32_t ms_iGWrpCID = -1;
    explicit CNativeDesc(CZSLProcess* p_pxProcess) : CWrapperClassDesc(p_pxProcess, ms_iGWrpCID) {}
    CClassInstance* NewInstance() override { return nullptr; }
    CClassInstance* NewReference() override { return nullptr; }
};

// Serves as a recognisable address for the message box hook; the test compares the pointer and
// does not call it.
bool RecordingBox(const char*, const char*, bool)
{
    return true;
}

TEST(ZSLProcess, ResetKeepsNativeClassesAndDropsTheProgram)
{
    CZSLProcess xProcess;
    CTypeMgr& rxTypes = xProcess.GetTypeMgr();
    // Both descriptors and the procedure are handed over as raw pointers and are not deleted by
    // the test. The native one has the fixed id 256, the script one takes whatever id
    // AddScriptType returns.
    auto* pxNative = new CNativeDesc(&xProcess);
    pxNative->m_sName = "CNative";
    ASSERT_EQ(rxTypes.RegisterWrapperType(pxNative->m_sName, 256), 256);
    rxTypes.SetClassDesc(256, pxNative);
    auto* pxScript = new CScriptClassDesc(&xProcess);
    pxScript->m_sName = "CScript";
    pxScript->m_iTypeId = rxTypes.AddScriptType(pxScript->m_sName, pxScript);
    const int32_t iProc = xProcess.GetProcTable().Add(new CProcCode(pxScript, YStr("Run")));
    xProcess.SetSourceFileName(0, YStr("script.zsl"));
    xProcess.GetMonitor().m_xHooks.m_pfnShowBox = &RecordingBox;
    xProcess.GetMonitor().m_iLastVMError = kiVMErrDivByZero;

    xProcess.Reset();
    EXPECT_EQ(xProcess.GetTypeMgr().FindTypeByName(YStr("CNative")), 256);
    EXPECT_EQ(xProcess.GetTypeMgr().FindTypeByName(YStr("CScript")), -1);
    EXPECT_EQ(xProcess.GetProcTable().Get(iProc), nullptr);
    EXPECT_STREQ(xProcess.GetSourceFileName(0).c_str(), "<nofilename>");
    EXPECT_EQ(xProcess.GetMonitor().m_iLastVMError, kiVMErrNone);
    EXPECT_EQ(xProcess.GetMonitor().m_xHooks.m_pfnShowBox, &RecordingBox) << "the host's hooks stay";
    EXPECT_EQ(xProcess.GetDefCtx().GetProcess(), &xProcess);
}

TEST(ZSLProcess, LiveInstancesAreListedAndReportedAsLeaks)
{
    CZSLProcess xProcess;
    zsltest::CTestInstance xInstance(&xProcess, kiTypeInt, 0);
    // Listing is done by hand here. The entry's leading -1 and 0 give no usable source position,
    // which is why both the child name and the leak report say "<unknown location>".
    xProcess.GetLiveInstances().AddEntry(CZSLProcess::CLiveInstance{-1, 0, kiTypeInt, &xInstance});

    EXPECT_EQ(xProcess.NumChildren(), 1);
    EXPECT_EQ(xProcess.GetChild(0), &xInstance);
    EXPECT_EQ(std::string(xProcess.GetChildName(0).c_str()),
              std::string(xInstance.GetName().c_str()) + " <unknown location>");
    testing::internal::CaptureStdout();
    xProcess.DumpMemoryLeaks();
    const std::string sOut = testing::internal::GetCapturedStdout();
    EXPECT_NE(sOut.find("Warning: Detected memory leaks! Dumping objects (1):\n    Type: int, <unknown location>\n"),
              std::string::npos)
        << sOut;
    // The list holds the address of a local that is destroyed before xProcess, so the entry must
    // go first or the process would outlive the object it still lists.
    xProcess.GetLiveInstances().Clear();
}

TEST(ZSLProcess, DeletesNativeInstancesDirectlyAndScriptOnesThroughTheContext)
{
    CZSLProcess xProcess;
    xProcess.GetMonitor().m_bExceptionsDisabled = true;
    int iDeleted = 0;
    auto* pxScript = new zsltest::CTestInstance(&xProcess, kiFirstScriptType, 0, &iDeleted);
    pxScript->m_bCarries = false;
    // With m_bCarries false the deletion is refused: the error is recorded, the counter stays 0
    // and the instance is still alive, so the same pointer can be used again below.
    EXPECT_FALSE(xProcess.DeleteInstance(pxScript)) << "no destructor served";
    EXPECT_EQ(xProcess.GetMonitor().m_iLastVMError, kiVMErrPureVirtual);
    EXPECT_EQ(iDeleted, 0);
    pxScript->m_bCarries = true;
    EXPECT_TRUE(xProcess.DeleteInstance(pxScript)) << "a native-backed level runs no script destructor";
    EXPECT_EQ(iDeleted, 1);
    // Null counts as already deleted and reports success.
    EXPECT_TRUE(xProcess.DeleteInstance(nullptr));
}

}  // namespace
