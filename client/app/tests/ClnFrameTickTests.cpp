// The frame tick's device-free steps: progress, the first visible frame, the
// on-screen texts and the cheat menu.
#include "clnApp/clnCheatMenu.h"
#include "clnFrameTickSteps.h"
#include "clnApp/clnKeyEdges.h"
#include "clnApp/clnPacketLog.h"
#include "zem/zemMsgKindStats.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The step is a fifth of the whole range from start to target, not of what is left: (0.6 - 0.2) /
// 5 = 0.08, so equal steps reach the target on the fifth call.
TEST(FrameTickProgressTest, MovesAFifthOfTheStepPerFrameAndStopsAtTheTarget)
{
    cln::CGameCmdState xState;
    xState.m_fProgressStart = 0.2f;
    xState.m_fProgressShown = 0.2f;
    xState.m_fProgressTarget = 0.6f;
    const float kafExpected[] = {0.28f, 0.36f, 0.44f, 0.52f, 0.6f};
    for (float fExpected : kafExpected) {
        EXPECT_TRUE(cln::StepProgress(xState));
        EXPECT_NEAR(xState.m_fProgressShown, fExpected, 1e-5f);
    }
    // Set exactly, because five float additions may end a rounding error away from 0.6. At the
    // target there is nothing to move and the call returns false.
    xState.m_fProgressShown = 0.6f;
    EXPECT_FALSE(cln::StepProgress(xState));
    // Shown above the target restarts from the bottom of the range.
    xState.m_fProgressShown = 0.9f;
    // The restart counts as movement but adds no step of its own: the bar shows 0.2 after this
    // call, not 0.28.
    EXPECT_TRUE(cln::StepProgress(xState));
    EXPECT_NEAR(xState.m_fProgressShown, 0.2f, 1e-5f);
}

TEST(FrameTickFirstFrameTest, AnnouncedFiveSecondsAfterTheFirstFullViewAndAgainAfterANewLevel)
{
    cln::CGameCmdState xState;
    // Without a full view the wait does not begin. Had it begun at 1.0, nine seconds would have
    // passed by the next call and that one would announce.
    EXPECT_FALSE(cln::StepFirstVisibleFrame(xState, false, 1.0));
    EXPECT_FALSE(cln::StepFirstVisibleFrame(xState, true, 10.0));
    // Exactly five seconds is not enough, since the wait must be exceeded.
    EXPECT_FALSE(cln::StepFirstVisibleFrame(xState, true, 15.0));
    // A running process holds the announcement back without restarting the wait, so the same time
    // 15.5 succeeds as soon as the mask is zero again.
    xState.m_iProcessMask = 1;
    EXPECT_FALSE(cln::StepFirstVisibleFrame(xState, true, 15.5));
    xState.m_iProcessMask = 0;
    EXPECT_TRUE(cln::StepFirstVisibleFrame(xState, true, 15.5));
    EXPECT_FALSE(cln::StepFirstVisibleFrame(xState, true, 30.0));
    // What the end of loading (command 6, type 0) clears.
    xState.m_bFirstVisibleFrame = false;
    // The negative time means that no wait is running. With the old start of 10.0 left in place,
    // the call at 40.0 would announce at once instead of beginning a new wait.
    xState.m_fFirstVisibleFrameTime = -1.0;
    EXPECT_FALSE(cln::StepFirstVisibleFrame(xState, true, 40.0));
    EXPECT_TRUE(cln::StepFirstVisibleFrame(xState, true, 45.01));
}

TEST(FrameTickViewTest, FullViewNeedsTerrainARunningLevelAndNoForcedClear)
{
    EXPECT_TRUE(cln::IsFullView(false, 64, 64, true));
    EXPECT_FALSE(cln::IsFullView(true, 64, 64, true));
    EXPECT_FALSE(cln::IsFullView(false, 64, 64, false));
    // Both sides must be larger than a tiny terrain: 2 by 2 is refused, and one side of 1 is
    // enough to refuse even when the other is 64.
    EXPECT_FALSE(cln::IsFullView(false, 2, 2, true));
    EXPECT_FALSE(cln::IsFullView(false, 1, 64, true));
}

TEST(FrameTickTextTest, SkipLinesAndOnScreenModes)
{
    EXPECT_STREQ(cln::FormatDrawCallSkips(0).c_str(), "DXDevice Skips nothing.");
    EXPECT_STREQ(cln::FormatDrawCallSkips(0xF).c_str(), "DXDevice Skips Clear Draw RenderStates SetTexture ");
    // The names come in a fixed text order, not in bit order: bit 0 is Draw, although Clear is
    // printed before it. Each name leaves a blank behind it, also at the end.
    EXPECT_STREQ(cln::FormatDrawCallSkips(1).c_str(), "DXDevice Skips Draw ");
    cln::COsdValues xValues;
    xValues.m_iFrame = 42;
    xValues.m_afPick[0] = 1.5f;
    // Modes other than 1 and 2 show nothing, not even the extra text passed in.
    EXPECT_TRUE(cln::FormatOnScreenText(0, xValues, YStr("a")).IsEmpty());
    EXPECT_TRUE(cln::FormatOnScreenText(3, xValues, YStr("a")).IsEmpty());
    EXPECT_STREQ(cln::FormatOnScreenText(1, xValues, YStr()).c_str(), "  0.00   0.00\n  1.50   0.00   0.00");
    const std::string sTwo = cln::FormatOnScreenText(2, xValues, YStr("\nTower")).c_str();
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. The frame number is padded with zeros to ten digits.
    EXPECT_EQ(sTwo.rfind("0000000042 ", 0), 0u);
    EXPECT_NE(sTwo.find("  Pick:   1.50   0.00   0.00\nTower"), std::string::npos);
}

TEST(CheatLineTest, KeyNameAndCommandOrSkipped)
{
    struct Case
    {
        const char* m_pkLine;
        bool m_bTaken;
        char m_cKey;
        const char* m_pkName;
        const char* m_pkCommand;
    };
    // Only the first two colons separate; later ones belong to the command. Blanks around the
    // parts are trimmed. The command must not be empty, as " : : " shows, while "::run" shows that
    // key and name may be.
    const Case kaxCases[] = {
        {"k : Gold : AddGold(%PLAYERID%, 1000)", true, 'k', "Gold", "AddGold(%PLAYERID%, 1000)"},
        {"  g:God:cmd:with:colons  ", true, 'g', "God", "cmd:with:colons"},
        {"x:only one colon", false, 0, "", ""},
        {" : : ", false, 0, "", ""},
        {"", false, 0, "", ""},
        {"::run", true, '\0', "", "run"},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkLine);
        cln::CCheatEntry xEntry;
        ASSERT_EQ(cln::ParseCheatLine(krCase.m_pkLine, xEntry), krCase.m_bTaken);
        if (krCase.m_bTaken) {
            EXPECT_EQ(xEntry.m_cKey, krCase.m_cKey);
            EXPECT_STREQ(xEntry.m_sName.c_str(), krCase.m_pkName);
            EXPECT_STREQ(xEntry.m_sCommand.c_str(), krCase.m_pkCommand);
        }
    }
    cln::CCheatEntry xKey;
    ASSERT_TRUE(cln::ParseCheatLine("k:n:c", xKey));
    // Virtual key codes of letters are the upper-case characters, so a cheat written with 'k' is
    // found by key 'K'.
    EXPECT_EQ(xKey.GetVirtualKey(), 'K');
}

TEST(CheatLineTest, ALineLongerThanTheBufferIsSkippedWhole)
{
    tltest::CLogCapture xLog;
    // The line is 7 + 1100 = 1107 characters long. It must vanish as a whole: a cut or split line
    // would run a command nobody wrote. The carriage return and the empty line must not make
    // entries either.
    const std::string sLong = "a:Long:" + std::string(1100, 'x');
    const auto vxEntries = cln::ParseCheatText("b:One:first\r\n" + sLong + "\n\nc:Two:second");
    ASSERT_EQ(vxEntries.size(), 2u);
    EXPECT_STREQ(vxEntries[0].m_sName.c_str(), "One");
    EXPECT_STREQ(vxEntries[1].m_sName.c_str(), "Two");
}

TEST(CheatLineTest, CommandsExpandTheMouseAndThePlayer)
{
    const YStr sCommand = cln::ExpandCheatCommand(YStr("Spawn(%MOUSE%, %PLAYERID%)"), Vec3(1.0f, 2.5f, -3.0f), 4);
    EXPECT_STREQ(sCommand.c_str(), "Spawn({1.000000,2.500000,-3.000000}, 4)");
    EXPECT_TRUE(cln::IsCheatSelNameSafe(YStr("Tower 3")));
    // A selected name is pasted into a quoted script string, where a quote, a semicolon or a line
    // break could end the string or the statement.
    EXPECT_FALSE(cln::IsCheatSelNameSafe(YStr("a;Quit()")));
    EXPECT_FALSE(cln::IsCheatSelNameSafe(YStr("a\"b")));
    EXPECT_FALSE(cln::IsCheatSelNameSafe(YStr("a\nb")));
}

// Records what the menu asks for. A key counts as pressed on each step for as long as its code
// stays in m_xDown, so the tests swap the set between steps.
class CheatTestHost : public cln::ICheatHost
{
public:
    bool KeyWentDown(int32_t p_iKey) override { return m_xDown.count(p_iKey) != 0; }
    bool ReadCheatFile(std::string& po_rsText) override
    {
        po_rsText = m_sFile;
        return m_bHasFile;
    }
    void ExecConsole(const char* p_pkStatement) override { m_vsConsole.push_back(p_pkStatement); }
    Vec3 GetPickPoint() const override { return Vec3(1.0f, 2.0f, 3.0f); }
    int32_t GetLocalPlayerID() const override { return 2; }
    int32_t GetPlayerNumber() const override { return 1; }
    YStr GetPlayerName() const override { return YStr("Ulf"); }
    std::vector<YStr> GetSelectedNames() const override { return m_vsSelected; }
    void SendNotice(const YStr& p_krText) override { m_vsNotices.push_back(p_krText.c_str()); }
    void SendCheatCommand(const YStr& p_krCommand) override { m_vsCommands.push_back(p_krCommand.c_str()); }

    std::set<int32_t> m_xDown;
    std::string m_sFile;
    bool m_bHasFile = true;
    std::vector<YStr> m_vsSelected;
    std::vector<std::string> m_vsConsole;
    std::vector<std::string> m_vsNotices;
    std::vector<std::string> m_vsCommands;
};

TEST(CheatMenuTest, TwoCheatsOnOneKeyBothFireAndCloseTheMenu)
{
    CheatTestHost xHost;
    // The key g appears twice on purpose. Both commands must run, in the order of the file.
    xHost.m_sFile = "g:Gold:Gold(%PLAYERID%)\nh:Heal:Heal()\ng:Wood:Wood(%MOUSE%)\n";
    cln::CCheatMenu xMenu;
    xMenu.Step(xHost);
    EXPECT_FALSE(xMenu.IsOpen());
    xHost.m_xDown = {cln::CCheatMenu::kiMenuKey};
    xMenu.Step(xHost);
    ASSERT_TRUE(xMenu.IsOpen());
    EXPECT_STREQ(xMenu.GetMenuText().c_str(), "Select cheat:\ng: Gold\nh: Heal\ng: Wood\n");
    // Replacing the set also takes the menu key away; left in, it would count as pressed again and
    // cancel the menu.
    xHost.m_xDown = {'G'};
    xMenu.Step(xHost);
    EXPECT_FALSE(xMenu.IsOpen());
    EXPECT_EQ(xHost.m_vsCommands, (std::vector<std::string>{"Gold(2)", "Wood({1.000000,2.000000,3.000000})"}));
    EXPECT_EQ(xHost.m_vsNotices,
              (std::vector<std::string>{"Player 1 (Ulf) used cheat Gold", "Player 1 (Ulf) used cheat Wood"}));
}

TEST(CheatMenuTest, SelectedNamesReplaceSelNameAndUnsafeNamesAreSkipped)
{
    CheatTestHost xHost;
    xHost.m_sFile = "k:Kill:Kill(\"%SELNAME%\")";
    // Pasted in, the second name would give Kill("x");Quit(""), two statements instead of one. It
    // is skipped alone; the names before and after it still get their command.
    xHost.m_vsSelected = {YStr("Tower"), YStr("x\");Quit(\""), YStr("Wall")};
    cln::CCheatMenu xMenu;
    xHost.m_xDown = {cln::CCheatMenu::kiMenuKey};
    xMenu.Step(xHost);
    xHost.m_xDown = {'K'};
    xMenu.Step(xHost);
    EXPECT_EQ(xHost.m_vsCommands, (std::vector<std::string>{"Kill(\"Tower\")", "Kill(\"Wall\")"}));
}

TEST(CheatMenuTest, MissingFileAndCancelTellTheConsole)
{
    CheatTestHost xHost;
    xHost.m_bHasFile = false;
    cln::CCheatMenu xMenu;
    xHost.m_xDown = {cln::CCheatMenu::kiMenuKey};
    xMenu.Step(xHost);
    EXPECT_FALSE(xMenu.IsOpen());
    xHost.m_bHasFile = true;
    xHost.m_sFile = "a:A:a()";
    // The menu key is still in the set, so this step opens the menu and the next one cancels it.
    // The earlier failure to read the file does not prevent the retry.
    xMenu.Step(xHost);
    ASSERT_TRUE(xMenu.IsOpen());
    xMenu.Step(xHost);
    EXPECT_FALSE(xMenu.IsOpen());
    EXPECT_EQ(xHost.m_vsConsole, (std::vector<std::string>{"CNewsTicker.Print(\"Failed to load cheats.txt!\");",
                                                           "CNewsTicker.Print(\"Cheat cancelled.\");"}));
    EXPECT_TRUE(xHost.m_vsCommands.empty());
}

TEST(FrameTickKeyTest, APressCountsOnceAndTheSameFrameAlwaysAnswersAlike)
{
    // The set is captured by reference, so changing xHeld changes what the key reader sees.
    std::set<int32_t> xHeld = {44};
    cln::CKeyEdges xKeys([&xHeld](int32_t p_iKey) { return xHeld.count(p_iKey) != 0; });
    // Held when first asked: not a press.
    EXPECT_FALSE(xKeys.WentDown(44));
    // Asking now records key 117 as up. Its first query while held would not count as a press, as
    // key 44 shows above.
    EXPECT_FALSE(xKeys.WentDown(117));
    xKeys.NewFrame();
    xHeld.clear();
    EXPECT_FALSE(xKeys.WentDown(44));
    xKeys.NewFrame();
    xHeld = {44, 117};
    EXPECT_TRUE(xKeys.WentDown(44));
    // The answer holds for the whole frame, so two callers asking about one key both see the
    // press.
    EXPECT_TRUE(xKeys.WentDown(44));
    EXPECT_TRUE(xKeys.WentDown(117));
    xKeys.NewFrame();
    EXPECT_FALSE(xKeys.WentDown(44));
    EXPECT_FALSE(xKeys.WentDown(117));
}

int64_t g_iPacketLogSecond = 0;
int64_t PacketLogTestClock()
{
    return g_iPacketLogSecond;
}

TEST(FrameTickPacketLogTest, OneLinePerFinishedSecond)
{
    const ZEM::CMsgKindStats::ClockFunc pfOld = ZEM::CMsgKindStats::SetClock(&PacketLogTestClock);
    ZEM::CMsgKindStats& rxStats = ZEM::CMsgKindStats::Get();
    g_iPacketLogSecond = 100;
    // The statistics object is shared by the whole process. Resetting it after the test clock is
    // set drops earlier samples and starts the period at second 100.
    rxStats.Reset();
    const std::string sPath = testing::TempDir() + "cln_packetlog.csv";
    // A file left by an earlier run must not add to the lines counted below.
    std::remove(sPath.c_str());
    {
        // The inner scope destroys the log before the file is read back.
        cln::CPacketLog xLog;
        ASSERT_TRUE(xLog.Open(YStr(sPath.c_str())));
        rxStats.AddSample(23, 40);
        xLog.Tick(100);
        g_iPacketLogSecond = 101;
        // Only a change of second writes a line: the tick at 100 and the repeated one at 101 add
        // none. Writing also empties the sums and moves the period start to 101.
        xLog.Tick(101);
        xLog.Tick(101);
        EXPECT_EQ(rxStats.GetRowSum(23), 0);
        EXPECT_EQ(rxStats.GetPeriodStart(), 101);
    }
    ZEM::CMsgKindStats::SetClock(pfOld);
    std::ifstream xFile(sPath);
    std::vector<std::string> vsLines;
    for (std::string sLine; std::getline(xFile, sLine);) {
        vsLines.push_back(sLine);
    }
    // Two heading lines and the one finished second. Its line carries the second that ended, 100,
    // not the one in which it was written.
    ASSERT_EQ(vsLines.size(), 3u);
    EXPECT_EQ(vsLines[0].rfind("0;1;2;", 0), 0u);
    EXPECT_EQ(vsLines[1].rfind("Zeit;", 0), 0u);
    EXPECT_EQ(vsLines[2].rfind("100;40;", 0), 0u);
    EXPECT_FALSE(cln::CPacketLog().Open(YStr((testing::TempDir() + "no/such/dir/x.csv").c_str())));
}

}  // namespace
