// The host's bound on one call into scripts from native code: the
// instructions of every frame the call runs and the sleep its scripts ask
// for. The per-frame limit alone lets loops spread over calls run for ever.
#include "ZslKeepRunning.h"
#include "ZslcCompileRig.h"
#include "testing/tlLogCapture.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

// System, the Windows module and their base.
constexpr uint32_t kiEntryBoundLibFlags = 0x0C;
constexpr int32_t kiFrameLimit = 10000;
constexpr int64_t kiEntryBound = 2000000;

// Three loops of 400, each level in its own call: 64 million passes, none
// of the frames over the per-frame limit.
const char* const kpkNestedLoops = R"(
class CMain
    export static var int ms_iInner;
    export static proc void Inner()
        var int i = 0;
        while (i < 400) do
            ms_iInner = ms_iInner + 1;
            i = i + 1;
        endwhile
    endproc
    export static proc void Middle()
        var int i = 0;
        while (i < 400) do
            Inner();
            i = i + 1;
        endwhile
    endproc
    export static proc void Main()
        var int i = 0;
        while (i < 400) do
            Middle();
            i = i + 1;
        endwhile
        SPRINT("done\n");
    endproc
    export static proc void Frame()
        var int i = 0;
        while (i < 200) do
            Inner();
            i = i + 1;
        endwhile
        IPRINT(ms_iInner);
    endproc
endclass
)";

class EntryBoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_xRig.Compile(kpkNestedLoops)) << m_xRig.Error();
        m_xRig.Process().SetExecutionLimits(1024, kiFrameLimit, 4096);
        m_xRig.Process().SetEntryBound(kiEntryBound, 50);
    }

    const zsltest::CKeepRunning m_xKeep;
    CCompileRig m_xRig{true, kiEntryBoundLibFlags};
};

TEST_F(EntryBoundTest, LoopsNestedAcrossCallsEndAtTheBoundWithOneLogLine)
{
    const tltest::CLogCapture xLog;
    std::string sPrinted;
    EXPECT_FALSE(m_xRig.RunStatic("CMain", "Main", sPrinted));
    EXPECT_EQ(m_xRig.Process().GetMonitor().m_iLastVMError, kiVMErrInstructions);
    EXPECT_EQ(sPrinted.find("done"), std::string::npos);
    // The bound and not one instruction more.
    EXPECT_EQ(m_xRig.Process().GetDefCtx().m_iEntryInstructions, static_cast<uint64_t>(kiEntryBound) + 1);
    int32_t iLines = 0;
    for (const std::string& krLine : xLog.Lines()) {
        iLines += krLine.find("Script call CMain::Main") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(iLines, 1);
    EXPECT_TRUE(tltest::CLogCapture::Has("more than 2000000 instructions in one call from native code"));
}

// A frame's worth of work (80,000 passes over 200 calls) stays below the
// bound, and every call from native code starts with the whole bound.
TEST_F(EntryBoundTest, EachCallFromNativeCodeHasTheWholeBound)
{
    std::string sPrinted;
    for (int32_t i = 1; i <= 3; ++i) {
        ASSERT_TRUE(m_xRig.RunStatic("CMain", "Frame", sPrinted)) << i;
        EXPECT_EQ(sPrinted, std::to_string(80000 * i) + " \n") << i;
        EXPECT_EQ(m_xRig.Process().GetMonitor().m_iLastVMError, kiVMErrNone);
    }
    // Without a bound the same work runs as before.
    m_xRig.Process().SetEntryBound(-1, -1);
    ASSERT_TRUE(m_xRig.RunStatic("CMain", "Frame", sPrinted));
    EXPECT_EQ(sPrinted, "320000 \n");
}

TEST_F(EntryBoundTest, LongSleepsEndAtTheSleepBound)
{
    const std::string sSource = MainClassSource(R"(
        var int i = 0;
        while (i < 1000) do
            Windows.Sleep(20);
            i = i + 1;
        endwhile
        SPRINT("woke\n");
)");
    CCompileRig xRig(true, kiEntryBoundLibFlags);
    ASSERT_TRUE(xRig.Compile(sSource.c_str())) << xRig.Error();
    xRig.Process().SetEntryBound(kiEntryBound, 50);
    const tltest::CLogCapture xLog;
    const auto xStart = std::chrono::steady_clock::now();
    std::string sPrinted;
    EXPECT_FALSE(xRig.RunStatic("CMain", "Main", sPrinted));
    const auto iMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - xStart).count();
    EXPECT_EQ(xRig.Process().GetMonitor().m_iLastVMError, kiVMErrInstructions);
    EXPECT_EQ(sPrinted.find("woke"), std::string::npos);
    // 20 s asked for; 50 ms granted (a loaded machine may add some).
    EXPECT_LT(iMs, 5000);
    EXPECT_TRUE(tltest::CLogCapture::Has("Script call CMain::Main ended: more than 50 ms of sleep"));
}

}  // namespace
