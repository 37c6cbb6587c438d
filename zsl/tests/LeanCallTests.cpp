// Static calls within a class from a static frame open the interpreter's
// lean frame; a run with a debug hook steps every instruction through the
// general frame. Both must leave the same frames for everything that reads
// them: the depth limit, the crash report, native code called from inside,
// and a debugger attached while a lean call runs.
#include "zsltest/ZslAsm.h"

#include "zsl/zslProcess.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zsltest::CAsmClass;

// What native code and the debugger saw, for one run.
struct SSeen
{
    std::string m_sReport;
    std::string m_sTraceInBox;
    int32_t m_iDepthInBox = -1;
    // Every report with the frames native code saw at it.
    std::vector<std::string> m_vsReports;
    // The debugger's frame view and registers at each step after the
    // report.
    std::vector<std::pair<int32_t, std::string>> m_vxSteps;
};

SSeen* g_pxSeen = nullptr;
CVMContext* g_pxCtx = nullptr;

class CRecordingHook : public CVMDebugHook
{
public:
    bool OnStep(CVMContext& p_rxCtx) override
    {
        if (g_pxSeen != nullptr && !g_pxSeen->m_sReport.empty()) {
            std::string sView = p_rxCtx.GetStackTraceText().c_str();
            sView += p_rxCtx.GetRegistersText().c_str();
            g_pxSeen->m_vxSteps.emplace_back(p_rxCtx.m_iIP, sView);
        }
        return true;
    }
    void Release() override { delete this; }
};

class LeanCallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CVMMonitor& rxMonitor = m_xProcess.GetMonitor();
        rxMonitor.m_bShowMessageBoxes = true;
        rxMonitor.m_xHooks.m_pfnTerminate = [](int32_t) {};
        // The box is native code that runs inside the script's frames.
        rxMonitor.m_xHooks.m_pfnShowBox = [](const char* p_pkText, const char*, bool) {
            g_pxSeen->m_vsReports.push_back(std::string(p_pkText) + g_pxCtx->GetStackTraceText().c_str());
            if (g_pxSeen->m_sReport.empty()) {
                g_pxSeen->m_sReport = p_pkText;
                g_pxSeen->m_sTraceInBox = g_pxCtx->GetStackTraceText().c_str();
                g_pxSeen->m_iDepthInBox = g_pxCtx->GetCallDepth();
            }
            return true;
        };
        g_pxCtx = &m_rxCtx;
        // Method 4 descends parameter 0 levels and divides by zero at the
        // bottom and in each caller after the return.
        ASSERT_TRUE(m_xClass.AddMethod(4, R"(
            LDPARAM 0; JZ bottom
            PUSH 0; PUSH 1; LDPARAM 0; ISUB; CALLSTATIC 8192, 4; POP
            PUSH 0; PUSH 9; IREM; POP; STPARAM 1; RET
        bottom:
            PUSH 0; PUSH 7; IDIV; CLTMPRES; NOP; STPARAM 1; RET)"));
        ASSERT_EQ(m_xClass.GetTypeId(), 8192);
    }
    void TearDown() override
    {
        m_xProcess.GetMonitor().SetDebugHook(nullptr);
        g_pxSeen = nullptr;
        g_pxCtx = nullptr;
    }

    // Runs "method 4 of p_iDepth" from native code, stepped or not; the
    // hook, when not stepped from the start, is attached by the box.
    SSeen Run(int32_t p_iDepth, bool p_bStepped, bool p_bAttachInBox)
    {
        SSeen xSeen;
        g_pxSeen = &xSeen;
        CVMMonitor& rxMonitor = m_xProcess.GetMonitor();
        rxMonitor.SetDebugHook(p_bStepped ? new CRecordingHook : nullptr);
        if (p_bAttachInBox) {
            rxMonitor.m_xHooks.m_pfnShowBox = [](const char* p_pkText, const char*, bool) {
                if (g_pxSeen->m_sReport.empty()) {
                    g_pxSeen->m_sReport = p_pkText;
                    g_pxSeen->m_sTraceInBox = g_pxCtx->GetStackTraceText().c_str();
                    g_pxSeen->m_iDepthInBox = g_pxCtx->GetCallDepth();
                    g_pxCtx->GetProcess()->GetMonitor().SetDebugHook(new CRecordingHook);
                }
                return true;
            };
        }
        m_xProcess.m_iMaxCallDepthReached = 0;
        m_rxCtx.m_xStack.Clear();
        m_rxCtx.m_xStack.PushDW(0);
        m_rxCtx.m_xStack.PushDW(0);
        m_rxCtx.m_xStack.PushDW(0);
        m_rxCtx.m_xStack.PushDW(p_iDepth);
        m_bCompleted = m_rxCtx.CallStaticByIndex(m_xClass.GetDesc(), 4);
        rxMonitor.SetDebugHook(nullptr);
        g_pxSeen = nullptr;
        return xSeen;
    }

    CZSLProcess m_xProcess;
    CVMContext& m_rxCtx = m_xProcess.GetDefCtx();
    CAsmClass m_xClass{m_xProcess};
    bool m_bCompleted = false;
};

TEST_F(LeanCallTest, RecursionToTheDepthLimitGivesTheSameErrorAndReport)
{
    m_xProcess.m_iCallDepthLimit = 40;
    const SSeen xStepped = Run(100, true, false);
    EXPECT_FALSE(m_bCompleted);
    EXPECT_EQ(m_xProcess.GetMonitor().m_iLastVMError, kiVMErrCallDepth);
    const int32_t iSteppedMax = m_xProcess.m_iMaxCallDepthReached;

    m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
    const SSeen xLean = Run(100, false, false);
    EXPECT_FALSE(m_bCompleted);
    EXPECT_EQ(m_xProcess.GetMonitor().m_iLastVMError, kiVMErrCallDepth);
    EXPECT_EQ(m_xProcess.m_iMaxCallDepthReached, iSteppedMax);
    EXPECT_EQ(iSteppedMax, 41) << "the refused frame counts once";
    ASSERT_NE(xLean.m_sReport.find("maximum call depth"), std::string::npos) << xLean.m_sReport;
    EXPECT_EQ(xLean.m_sReport, xStepped.m_sReport);
    EXPECT_EQ(xLean.m_sTraceInBox, xStepped.m_sTraceInBox);
    EXPECT_EQ(m_rxCtx.GetCallDepth(), 0);
    EXPECT_EQ(m_rxCtx.GetCallStackSize(), 0);

    // Just inside the limit a descent completes: the marker frame, the
    // entry call and 39 levels.
    m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
    m_xProcess.m_iCallDepthLimit = 41;
    Run(39, false, false);
    EXPECT_TRUE(m_bCompleted);
    EXPECT_EQ(m_xProcess.GetMonitor().m_iLastVMError, kiVMErrDivByZero);
    EXPECT_EQ(m_xProcess.m_iMaxCallDepthReached, 41);
}

TEST_F(LeanCallTest, NativeCodeAndACrashReportInsideLeanCallsSeeTheGeneralFrames)
{
    for (int32_t iDepth : {0, 1, 5}) {
        const SSeen xStepped = Run(iDepth, true, false);
        EXPECT_TRUE(m_bCompleted) << iDepth;
        const SSeen xLean = Run(iDepth, false, false);
        EXPECT_TRUE(m_bCompleted) << iDepth;
        EXPECT_EQ(m_xProcess.GetMonitor().m_iLastVMError, kiVMErrDivByZero) << iDepth;
        // The marker frame and the entry call lie below the descent.
        EXPECT_EQ(xLean.m_iDepthInBox, iDepth + 2) << iDepth;
        EXPECT_EQ(xLean.m_iDepthInBox, xStepped.m_iDepthInBox) << iDepth;
        EXPECT_EQ(xLean.m_sTraceInBox, xStepped.m_sTraceInBox) << iDepth;
        // Location, trace and registers alike, at the bottom and in each
        // caller after a lean return.
        EXPECT_EQ(xLean.m_sReport, xStepped.m_sReport) << iDepth;
        EXPECT_EQ(xLean.m_vsReports.size(), static_cast<size_t>(iDepth + 1)) << iDepth;
        EXPECT_EQ(xLean.m_vsReports, xStepped.m_vsReports) << iDepth;
        EXPECT_EQ(m_rxCtx.GetCallStackSize(), 0) << iDepth;
    }
}

TEST_F(LeanCallTest, ADebuggerAttachedInsideALeanCallSeesTheGeneralFrames)
{
    const SSeen xStepped = Run(4, true, false);
    const SSeen xAttached = Run(4, false, true);
    EXPECT_TRUE(m_bCompleted);
    ASSERT_FALSE(xAttached.m_vxSteps.empty()) << "the hook took over inside the innermost call";
    // Every step the attached debugger saw, the stepped run saw alike, up
    // to the return to native code.
    size_t iMatch = 0;
    while (iMatch < xStepped.m_vxSteps.size() && xStepped.m_vxSteps[iMatch].first != xAttached.m_vxSteps[0].first) {
        ++iMatch;
    }
    ASSERT_EQ(xStepped.m_vxSteps.size() - iMatch, xAttached.m_vxSteps.size());
    for (size_t i = 0; i < xAttached.m_vxSteps.size(); ++i) {
        EXPECT_EQ(xAttached.m_vxSteps[i], xStepped.m_vxSteps[iMatch + i]) << i;
    }
    // The walk read every lean frame down to the native caller's.
    const std::string& krView = xAttached.m_vxSteps[0].second;
    EXPECT_NE(krView.find("<-- ??? (outside ZSL)\nCS = "), std::string::npos) << krView;
}

}  // namespace
