// The log seam's rule for lines written before the program's start-up
// installs the hook, and what an installed hook receives.
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_vsSeen;

// Writes a line as channel|level|text and adds @file:line only when the file pointer is not null.
// An empty file name therefore still shows, as "@:0". Channel and text go straight into
// std::string, so the hook must never receive null for them.
void Keep(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText, const YLogPos& p_krPos)
{
    std::string sLine = std::string(p_pkChannel) + "|" + std::to_string(p_iLevel) + "|" + p_pkText;
    if (p_krPos.m_pkFile != nullptr) {
        sLine += "@" + std::string(p_krPos.m_pkFile) + ":" + std::to_string(p_krPos.m_iLine);
    }
    g_vsSeen.push_back(sLine);
}

// Marks its lines with "other ", so a test can tell which of two hooks got a line.
void KeepOther(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText, const YLogPos& p_krPos)
{
    Keep(p_pkChannel, p_iLevel, (std::string("other ") + p_pkText).c_str(), p_krPos);
}

// WriteAtV takes a va_list, so this wrapper is needed to pass it ordinary arguments.
void WriteAtPos(YLogHook& p_rxHook, const YLogPos& p_krPos, const char* p_pkFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    p_rxHook.WriteAtV("Pos", kiLogWarn, p_krPos, p_pkFormat, xArgs);
    va_end(xArgs);
}

class LogHookTest : public ::testing::Test
{
protected:
    LogHookTest() { g_vsSeen.clear(); }

    // A new object for each test, so neither an installed hook nor kept lines carry over.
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
    // The kept lines come first, in the order written, followed by the direct one. The kpkDebugger
    // channel arrives as an empty name.
    EXPECT_EQ(g_vsSeen, (std::vector<std::string>{"Early|3|first 1", "|2|plain", "Late|4|after"}));
}

TEST_F(LogHookTest, OnlyTheFirstLinesAreKeptBeforeInstallation)
{
    // Ten lines more than fit: the oldest stay and the last ten are lost.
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
    // Installing null counts as an installation: it discards the kept line and ends the keeping,
    // so "Late" is not stored for the hook that follows.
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
    // A null channel, and the null text further down, must both arrive as empty strings.
    m_xHook.Write(nullptr, kiLogInfo, "%s", "null channel");
    EXPECT_EQ(m_xHook.Install(&Keep), &KeepOther);
    m_xHook.WriteText("Text", kiLogInfo, nullptr);
    EXPECT_EQ(g_vsSeen, (std::vector<std::string>{"|2|other null channel", "Text|2|"}));
}

TEST_F(LogHookTest, APositionReachesTheHookAlsoFromAKeptLineAndAFileCopyOutlivesItsSource)
{
    std::string sFile = "clock.cpp";
    WriteAtPos(m_xHook, YLogPos{sFile.c_str(), 35}, "early %d", 1);
    m_xHook.WriteTextAt("Pos", kiLogWarn, YLogPos{"", 0}, "empty file");
    // Changes the characters the first position pointed to. The kept line must still say
    // clock.cpp, so the file name has to be copied when the line is written, not when it is
    // delivered.
    sFile = "overwritten";
    m_xHook.Install(&Keep);
    WriteAtPos(m_xHook, YLogPos{"dev.cpp", 7}, "late");
    WriteAtPos(m_xHook, YLogPos{}, "none");
    EXPECT_EQ(g_vsSeen, (std::vector<std::string>{"Pos|3|early 1@clock.cpp:35", "Pos|3|empty file@:0",
                                                  "Pos|3|late@dev.cpp:7", "Pos|3|none"}));
}

}  // namespace
