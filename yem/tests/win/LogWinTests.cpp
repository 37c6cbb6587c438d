/*
 * Exercises the process-wide log: registering channels during static initialisation, and the exact
 * text of a line sent through YLog::Print or YLogHook::ProgramLine. The printing tests swap in
 * CaptureLine as the output, collect lines in g_vsLines, and put the previous output back before
 * comparing. A global test environment clears the modified marks of the configuration at the end
 * of the run.
 */
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Registered before main, as every module registers its channels; this
// builds the global configuration too.
const int32_t g_iStaticChannel = YLog::RegisterModule("LogWinTests.Static");

std::vector<std::string> g_vsLines;

void CaptureLine(const char* p_pkLine)
{
    g_vsLines.push_back(p_pkLine);
}

// Keeps the settings the log writes out of the session's user folders.
class GlobalSettingsUnsaved : public ::testing::Environment
{
public:
    void TearDown() override
    {
        // Each layer carries its own modified mark, so all of them are cleared once the tests are
        // over.
        for (int32_t iLayer = 0; iLayer < YConfig::kiNumLayers; ++iLayer) {
            YConfig::GetGlobal().ClearModified(iLayer);
        }
    }
};

// GoogleTest takes ownership of the environment, so nothing here deletes it. The variable exists
// only to make the registration run before main.
[[maybe_unused]] ::testing::Environment* const g_pxUnsaved =
    ::testing::AddGlobalTestEnvironment(new GlobalSettingsUnsaved);

TEST(LogWinTest, ChannelsRegisterInStaticInitialisers)
{
    ASSERT_GE(g_iStaticChannel, 0);
    // Registering a name again must return the same channel number, not add a second channel.
    EXPECT_EQ(g_iStaticChannel, YLog::RegisterModule("LogWinTests.Static"));
    EXPECT_STREQ("LogWinTests.Static", YLog::Get().GetModuleName(g_iStaticChannel));
    EXPECT_STREQ("yem_tests", YLog::Get().GetExeName());
}

TEST(LogWinTest, PrintWritesThroughTheProcessLog)
{
    YLog& rxLog = YLog::Get();
    const YLog::OutputFunc pfBefore = rxLog.SetOutput(&CaptureLine);
    g_vsLines.clear();
    YLog::Print(YLogContext{g_iStaticChannel, kiLogError, "win.cpp", 3}, "code %d", 7);
    // Channel -1 belongs to no module, so this line must leave no trace in the captured output.
    YLog::Print(YLogContext{-1, kiLogError, nullptr, -1}, "dropped");
    rxLog.SetOutput(pfBefore);

    const std::string sPrefix = rxLog.GetPrependExeName() ? "yem_tests " : "";
    EXPECT_EQ(std::vector<std::string>{sPrefix + "LogWinTests.Static ERROR:code 7  (win.cpp,3)"}, g_vsLines);
}

TEST(LogWinTest, TheProgramRoutePrintsASeamLineAsPrintDoesWithItsPosition)
{
    YLog& rxLog = YLog::Get();
    const YLog::OutputFunc pfBefore = rxLog.SetOutput(&CaptureLine);
    g_vsLines.clear();
    YLogHook::ProgramLine("LogWinTests.Static", kiLogError, "code 7", YLogPos{"win.cpp", 3});
    // A default YLogPos means no position, and the line then ends after the message without the
    // bracketed file and line number.
    YLogHook::ProgramLine("LogWinTests.Static", kiLogError, "no position", YLogPos{});
    rxLog.SetOutput(pfBefore);

    const std::string sPrefix = rxLog.GetPrependExeName() ? "yem_tests " : "";
    EXPECT_EQ((std::vector<std::string>{sPrefix + "LogWinTests.Static ERROR:code 7  (win.cpp,3)",
                                        sPrefix + "LogWinTests.Static ERROR:no position"}),
              g_vsLines);
}

}  // namespace
