// CGameWrap's dumps: the received-message report with its rate and the
// update statistics, its reset, and the local player's check.
#include "clnGameDiag.h"
#include "clnMsgRecvStats.h"
#include "testing/tlLogCapture.h"
#include "yem/yLogHook.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemObjUpdateStats.h"
#include "zem/zemPlayerSlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

// Feeds hand-picked sizes and millisecond times into the message and player statistics, runs the
// dumps and compares the lines they log. The statistics are reached through Get() and outlive a
// test, so the fixture resets them on both sides of each test, while a log capture held as a
// member collects the output. DiagLines hands back the debugger hook's lines in the order they
// were written, which the checks by position need; the checks on single lines go through the
// capture or the prefix search.
std::vector<std::string> DiagLines()
{
    return tltest::CLogCapture::Texts(YLogHook::kpkDebugger);
}

// Searching backwards from position 0 can only match at the start of a line. It serves lines whose
// tail the test leaves open, such as the colour value after "owner: 7 - color: ".
bool DiagHasPrefix(const std::string& p_krPrefix)
{
    const std::vector<std::string> vsLines = DiagLines();
    return std::any_of(vsLines.begin(), vsLines.end(),
                       [&](const std::string& p_krLine) { return p_krLine.rfind(p_krPrefix, 0) == 0; });
}

class GameDiagTest : public testing::Test
{
protected:
    // The clock starts at 1000 ms, so a dump at 5000 covers 4 seconds.
    void SetUp() override { cln::ResetMsgReport(1000); }
    void TearDown() override { cln::ResetMsgReport(0); }

    tltest::CLogCapture m_xLog;
};

TEST_F(GameDiagTest, MessageReportListsEntriesRateAndUpdateStatistics)
{
    // Records with the same tag and command share one entry: 2 x 100 bytes here plus 50 for the
    // other command give 250 bytes, and 250 / 4 s is 62.50.
    CMsgRecvStats::Get().Add(CEvtClass("SGameCmd"), 5, 100, 2000);
    CMsgRecvStats::Get().Add(CEvtClass("SGameCmd"), 5, 100, 2000);
    CMsgRecvStats::Get().Add(CEvtClass("SGObjCmd"), 0, 50, 2000);
    ZEM::CPlayerInfoStat::Get().AddSize(4, 30);
    cln::DumpMsg(5000);
    const std::vector<std::string> vsExpected = {"Time: 4",
                                                 "total 3 messages",
                                                 "MSG: SGameCmd(5), cnt: 2, size: 200, size/msg: 100",
                                                 "MSG: SGObjCmd(0), cnt: 1, size: 50, size/msg: 50",
                                                 "62.50 byte/sec",
                                                 "-----ObjInfo-------"};
    std::vector<std::string> vsLines = DiagLines();
    // Guards the six-line copy and the index from the back. The object section may add lines in
    // between, so the player section is read from the end.
    ASSERT_GE(vsLines.size(), vsExpected.size() + 2);
    EXPECT_EQ(std::vector<std::string>(vsLines.begin(), vsLines.begin() + 6), vsExpected);
    EXPECT_EQ(vsLines[vsLines.size() - 2], "-----UpdatePlayer-------");
    EXPECT_EQ(vsLines.back(), "UF_Attribs: cnt: 1, size: 30");

    // The same second as the start: no rate rather than a division by zero.
    m_xLog.Clear();
    cln::DumpMsg(1000);
    EXPECT_TRUE(m_xLog.Has("0.00 byte/sec"));

    // The reset empties all three statistics and starts the clock anew.
    m_xLog.Clear();
    cln::ResetMsgReport(9000);
    cln::DumpMsg(11000);
    vsLines = DiagLines();
    EXPECT_EQ(vsLines[0], "Time: 2");
    EXPECT_EQ(vsLines[1], "total 0 messages");
    // The section title being the last line shows that no player entry survived the reset.
    EXPECT_EQ(vsLines.back(), "-----UpdatePlayer-------");
}

// Works on an object of its own. The first Add sets the start to 7000 and the one at 9000 leaves
// it; after Reset(9500) the start is already set, so the Add at 12000 does not move it.
TEST(GameDiagStats, TheFirstRecordStartsTheCountUnlessAResetDid)
{
    CMsgRecvStats xStats;
    xStats.Add(CEvtClass("SGameCmd"), 1, 10, 7000);
    xStats.Add(CEvtClass("SGameCmd"), 1, 10, 9000);
    EXPECT_EQ(xStats.GetStartMs(), 7000);
    xStats.Reset(9500);
    xStats.Add(CEvtClass("SGameCmd"), 1, 10, 12000);
    EXPECT_EQ(xStats.GetStartMs(), 9500);
}

TEST_F(GameDiagTest, MessageTotalsStopAtTheLargestValueInsteadOfWrapping)
{
    CMsgRecvStats::Get().Add(CEvtClass("SGameCmd"), 1, std::numeric_limits<int32_t>::max(), 2000);
    // Adding 5 to the largest int32 would overflow, so the total has to stay where it is.
    CMsgRecvStats::Get().Add(CEvtClass("SGameCmd"), 1, 5, 2000);
    // A negative size must not lower the total either, yet the record still counts, which makes
    // three.
    CMsgRecvStats::Get().Add(CEvtClass("SGameCmd"), 1, -7, 2000);
    ASSERT_EQ(CMsgRecvStats::Get().GetEntries().size(), 1u);
    EXPECT_EQ(CMsgRecvStats::Get().GetEntries()[0].m_iBytes, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(CMsgRecvStats::Get().GetEntries()[0].m_iCount, 3);
}

TEST_F(GameDiagTest, CheckShowsThePlayersSlotAttributesOrThatItHasNone)
{
    ZEM::CLevelInfo xInfo;
    xInfo.GetPlayerSlot(0)->SetHeadQuater(3);
    xInfo.GetPlayerSlot(0)->SetName(YStr("Ann"));
    cln::SGameCheck xCheck;
    xCheck.m_iPlayerSlot = 0;
    xCheck.m_iPlayerID = 3;
    xCheck.m_bPlayerAttribs = true;
    // The check holds only a pointer, so xInfo has to live until the last dump.
    xCheck.m_pxLevelInfo = &xInfo;
    xCheck.m_bSelected = true;
    xCheck.m_sSelectedName = "Tower";
    xCheck.m_iSelectedOwner = 3;
    cln::DumpGameCheck(xCheck);
    for (const char* pkLine :
         {"PlayerSlot: 0", "PlayerID: 3", "PlayerSlotAttribs:", "name: headquater, value: 3", "name: name, value: Ann",
          "all playerslots:", "selected object: Tower, owner: 3", "colorMap:"}) {
        EXPECT_TRUE(m_xLog.Has(pkLine)) << pkLine;
    }
    EXPECT_TRUE(DiagHasPrefix("owner: 7 - color: "));
    EXPECT_FALSE(m_xLog.Has("player has no attribs") || m_xLog.Has("PlayerSlot invalid!"));

    // Cleared so that the lines looked for below can come from the second dump only.
    m_xLog.Clear();
    xCheck.m_iPlayerID = 31;
    xCheck.m_bPlayerAttribs = false;
    xCheck.m_bSelected = false;
    cln::DumpGameCheck(xCheck);
    EXPECT_TRUE(m_xLog.Has("player has no attribs") && m_xLog.Has("PlayerSlot invalid!"));
    EXPECT_FALSE(DiagHasPrefix("selected object"));
}

}  // namespace
