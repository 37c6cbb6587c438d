// The log seam's rule for lines written before the program's start-up
// installs the hook, and what an installed hook receives.
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_vsSeen;

void Keep(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText)
{
    g_vsSeen.push_back(std::string(p_pkChannel) + "|" + std::to_string(p_iLevel) + "|" + p_pkText);
}

void KeepOther(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText)
{
    Keep(p_pkChannel, p_iLevel, (std::string("other ") + p_pkText).c_str());
}

class LogHookTest : public ::testing::Test
{
protected:
    LogHookTest() { g_vsSeen.clear(); }

    YLogHook m_xHook;
};

TEST_F(LogHookTest, NothingReachesAHookBeforeItIsInstalledThenKeptLinesArriveInOrder)
{
    m_xHook.Write("Early", kiLogWarn, "first %d", 1);
    m_xHook.WriteText(YLogHook::kpkDebugger, kiLogInfo, "plain");
    EXPECT_TRUE(g_vsSeen.empty());
    EXPECT_FALSE(m_xHook.IsInstalled());

    EXPECT_EQ(m_xHook.Install(&Keep), nullptr);
    EXPECT_TRUE(m_xHook.IsInstalled());
    m_xHook.Write("Late", kiLogError, "after");
    EXPECT_EQ(g_vsSeen, (std::vector<std::string>{"Early|3|first 1", "|2|plain", "Late|4|after"}));
}

TEST_F(LogHookTest, OnlyTheFirstLinesAreKeptBeforeInstallation)
{
    for (int32_t i = 0; i < YLogHook::kiMaxEarlyLines + 10; ++i) {
        m_xHook.Write("Early", kiLogSpam, "%d", i);
    }
    m_xHook.Install(&Keep);
    ASSERT_EQ(g_vsSeen.size(), static_cast<size_t>(YLogHook::kiMaxEarlyLines));
    EXPECT_EQ(g_vsSeen.front(), "Early|1|0");
    EXPECT_EQ(g_vsSeen.back(), "Early|1|" + std::to_string(YLogHook::kiMaxEarlyLines - 1));
}

TEST_F(LogHookTest, ANullHookDropsTheKeptLinesAndEveryLaterOne)
{
    m_xHook.Write("Early", kiLogWarn, "kept");
    EXPECT_EQ(m_xHook.Install(nullptr), nullptr);
    m_xHook.Write("Late", kiLogWarn, "dropped");
    EXPECT_EQ(m_xHook.Install(&Keep), nullptr);
    m_xHook.Write("Later", kiLogWarn, "seen");
    EXPECT_EQ(g_vsSeen, (std::vector<std::string>{"Later|3|seen"}));
}

TEST_F(LogHookTest, ReinstallingHandsBackThePreviousHookAndKeepsNothingBack)
{
    m_xHook.Install(&Keep);
    EXPECT_EQ(m_xHook.Install(&KeepOther), &Keep);
    m_xHook.Write(nullptr, kiLogInfo, "%s", "null channel");
    EXPECT_EQ(m_xHook.Install(&Keep), &KeepOther);
    m_xHook.WriteText("Text", kiLogInfo, nullptr);
    EXPECT_EQ(g_vsSeen, (std::vector<std::string>{"|2|other null channel", "Text|2|"}));
}

}  // namespace
