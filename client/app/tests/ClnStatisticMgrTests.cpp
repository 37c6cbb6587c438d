// The game statistics: aggregates before and after PrepareData, series that
// merge samples of one time, a player who left, the player records and the
// request to the server.
#include "clnApp/clnStatisticMgr.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds hand-made samples and player records to the statistics manager and compares its answers
// with worked-out numbers. Samples go in through Add, PrepareData turns them into aggregates and
// series, and the getters are asked afterwards. This host records what the manager sends or runs,
// and gives slot colours that contain the colour index, so a wrong index is visible.
struct StatHost : cln::IStatisticHost
{
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_vxSent.push_back(p_krMsg);
        return true;
    }
    bool RunShellCommand(const YStr& p_krCommand) override
    {
        m_vsCommands.push_back(p_krCommand.c_str());
        return true;
    }
    uint32_t GetPlayerSlotColor(int32_t p_iColorIndex) override
    {
        return 0xFF000100u + static_cast<uint32_t>(p_iColorIndex);
    }

    std::vector<CEvtPointer> m_vxSent;
    std::vector<std::string> m_vsCommands;
};

class StatisticMgrTest : public testing::Test
{
protected:
    void Add(uint8_t p_iType, uint8_t p_iPlayer, int16_t p_iValue, uint32_t p_iTime)
    {
        m_xStats.AddSample({p_iType, p_iPlayer, p_iValue, p_iTime});
    }

    StatHost m_xHost;
    // Declared after the host, which it is given at construction and which must outlive it.
    CStatisticMgrClient m_xStats{m_xHost};
};

TEST_F(StatisticMgrTest, AggregatesStartAtZeroAndFollowTheirSamples)
{
    Add(0, 1, 5, 100);
    Add(8, 1, 7, 200);
    Add(1, 2, -3, 150);
    // Before PrepareData the samples are present, as HasData says, but the aggregates still read
    // zero.
    const int32_t aiBefore[] = {m_xStats.GetSum(1, 0), m_xStats.GetMax(1, 0), m_xStats.GetMin(-1, 0),
                                m_xStats.GetSumPos(-1, 0)};
    for (int32_t iValue : aiBefore) {
        EXPECT_EQ(iValue, 0);
    }
    EXPECT_TRUE(m_xStats.HasData());
    m_xStats.PrepareData();
    // Statistic 0 takes types 0, 1, 2, 3, 8 and 16; 4 only type 0; 8 type 8.
    struct Case
    {
        int32_t m_iPlayer, m_iStat, m_iSum, m_iSumPos, m_iSumNeg, m_iMin, m_iMax, m_iMaxNeg;
    };
    // Player 1 has 5 (type 0) and 7 (type 8), so statistic 0 sums to 12 and statistic 4 to 5.
    // Player -1 means all players: 12 - 3 = 9. Minimum and maximum start from zero, so player 1
    // has minimum 0 and player 2 maximum 0.
    for (const Case& krxCase :
         {Case{1, 0, 12, 12, 0, 0, 7, 0}, Case{2, 0, -3, 0, -3, -3, 0, -3}, Case{-1, 0, 9, 12, -3, -3, 7, -3},
          Case{1, 4, 5, 5, 0, 0, 5, 0}, Case{1, 17, 7, 7, 0, 0, 7, 0}, Case{1, 22, 0, 0, 0, 0, 0, 0},
          Case{1, 29, 0, 0, 0, 0, 0, 0}, Case{8, 0, 0, 0, 0, 0, 0, 0}}) {
        const int32_t iP = krxCase.m_iPlayer;
        const int32_t iS = krxCase.m_iStat;
        EXPECT_EQ(m_xStats.GetSum(iP, iS), krxCase.m_iSum) << iP << " " << iS;
        EXPECT_EQ(m_xStats.GetSumPos(iP, iS), krxCase.m_iSumPos) << iP << " " << iS;
        EXPECT_EQ(m_xStats.GetSumNeg(iP, iS), krxCase.m_iSumNeg) << iP << " " << iS;
        EXPECT_EQ(m_xStats.GetMin(iP, iS), krxCase.m_iMin) << iP << " " << iS;
        EXPECT_EQ(m_xStats.GetMax(iP, iS), krxCase.m_iMax) << iP << " " << iS;
        EXPECT_EQ(m_xStats.GetMaxNeg(iP, iS), krxCase.m_iMaxNeg) << iP << " " << iS;
        EXPECT_EQ(m_xStats.GetMinPos(iP, iS), 0);
        EXPECT_EQ(m_xStats.GetMinNeg(iP, iS), 0);
    }
    // The samples were added as 100, 200, 150, so the last time is the latest one, not the last
    // added.
    EXPECT_EQ(m_xStats.GetFirstTimeStamp(), 100);
    EXPECT_EQ(m_xStats.GetLastTimeStamp(), 200);

    m_xStats.Reset();
    EXPECT_FALSE(m_xStats.HasData());
    EXPECT_EQ(m_xStats.GetSum(1, 0), 0);
    EXPECT_EQ(m_xStats.GetFirstTimeStamp(), -1);
}

TEST_F(StatisticMgrTest, SeriesMergeSamplesOfOneTimeAndStopWhenAPlayerLeft)
{
    // Series 1 is type 8 alone; series 0 types 8-12.
    Add(8, 3, 4, 100);
    Add(9, 3, -6, 100);
    Add(8, 3, 2, 100);
    Add(8, 3, 10, 300);
    // Type 23 marks the player as gone: from time 500 on, lookups by time give zero, even after
    // the sample at 600.
    Add(23, 3, -1, 500);
    Add(8, 3, 1, 600);
    m_xStats.PrepareData();
    struct Case
    {
        int32_t m_iSeries, m_iTime, m_iDelta, m_iSum, m_iSumPos, m_iSumNeg;
    };
    // Values hold until the next sample. Series 1 merges 4 + 2 into 6 at time 100, still reads 6
    // at 299, and reaches 16 at 300. Series 0 adds the -6, giving sum 0 from +6 and -6.
    for (const Case& krxCase : {Case{1, 99, 0, 0, 0, 0}, Case{1, 100, 6, 6, 6, 0}, Case{1, 299, 6, 6, 6, 0},
                                Case{1, 300, 10, 16, 16, 0}, Case{0, 100, 0, 0, 6, -6}, Case{0, 499, 10, 10, 16, -6},
                                Case{1, 500, 0, 0, 0, 0}, Case{1, 700, 0, 0, 0, 0}}) {
        EXPECT_EQ(m_xStats.GetDeltaAt(3, krxCase.m_iSeries, krxCase.m_iTime), krxCase.m_iDelta) << krxCase.m_iTime;
        EXPECT_EQ(m_xStats.GetSumAt(3, krxCase.m_iSeries, krxCase.m_iTime), krxCase.m_iSum) << krxCase.m_iTime;
        EXPECT_EQ(m_xStats.GetSumPosAt(3, krxCase.m_iSeries, krxCase.m_iTime), krxCase.m_iSumPos);
        EXPECT_EQ(m_xStats.GetSumNegAt(3, krxCase.m_iSeries, krxCase.m_iTime), krxCase.m_iSumNeg);
    }
    EXPECT_EQ(m_xStats.GetSumAt(-1, 1, 300), 0);
    EXPECT_EQ(m_xStats.GetSumAt(3, 14, 300), 0);
    EXPECT_EQ(m_xStats.GetFirstTimeDelta(3, 1, 10), 300);
    // Unlike the lookups by time, this search and the maxima include the sample at 600: 6 + 10 + 1
    // = 17.
    EXPECT_EQ(m_xStats.GetFirstTimeSum(3, 1, 17), 600);
    EXPECT_EQ(m_xStats.GetFirstTimeSumNeg(3, 0, -6), 100);
    EXPECT_EQ(m_xStats.GetFirstTimeDelta(3, 1, 99), -1);
    EXPECT_EQ(m_xStats.GetFirstTimeSampleValue(3, 8, 2), 100);
    // Player -1 searches all players here, whereas GetSumAt gives 0 for it.
    EXPECT_EQ(m_xStats.GetFirstTimeSampleValue(-1, 23, -1), 500);
    EXPECT_EQ(m_xStats.GetFirstTimeSampleValue(2, 8, 2), -1);
    EXPECT_EQ(m_xStats.GetMaxSum(3, 1), 17);
    EXPECT_EQ(m_xStats.GetMaxSum(-1, 1), 17);
    EXPECT_EQ(m_xStats.GetMaxSumNeg(-1, 0), -6);
    EXPECT_EQ(m_xStats.GetMaxSumPos(9, 0), 0);
}

TEST_F(StatisticMgrTest, PlayerRecordsAnswerUnknownIdsWithTheirDefaults)
{
    m_xStats.AddPlayer({YStr("Ann"), 2, true, true});
    // Ids follow the order of adding, so Bob is 1. His colour index 12 has no slot colour and
    // gives opaque black.
    m_xStats.AddPlayer({YStr("Bob"), 12, true, false});
    EXPECT_EQ(m_xStats.GetNumPlayers(), 2);
    EXPECT_EQ(m_xStats.GetPlayerName(0), "Ann");
    EXPECT_EQ(m_xStats.GetPlayerColor(0), 0xFF000102u);
    EXPECT_EQ(m_xStats.GetPlayerColor(1), CStatisticMgrClient::kiOpaqueBlack);
    EXPECT_TRUE(m_xStats.IsWinner(0) && m_xStats.PlayerExists(1) && !m_xStats.IsWinner(1));
    for (int32_t iId : {-1, 2, 99}) {
        EXPECT_EQ(m_xStats.GetPlayerColorIndex(iId), -1);
        EXPECT_EQ(m_xStats.GetPlayerName(iId), "");
        EXPECT_EQ(m_xStats.GetPlayerColor(iId), CStatisticMgrClient::kiOpaqueBlack);
        EXPECT_FALSE(m_xStats.IsWinner(iId) || m_xStats.PlayerExists(iId));
    }

    m_xStats.RequestStatistics();
    ASSERT_EQ(m_xHost.m_vxSent.size(), 1u);
    EXPECT_TRUE(m_xHost.m_vxSent[0]->HasTag(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd)));
    EXPECT_EQ(ZEM::GetCmdNumber(*m_xHost.m_vxSent[0]), 58);
    // The request carries no data beyond the command, so the block has its minimum size.
    EXPECT_EQ(m_xHost.m_vxSent[0]->m_iSize, CMsgBlock::kiMinBytes);
    m_xStats.MiVoReloadScripts();
    EXPECT_EQ(m_xHost.m_vsCommands, std::vector<std::string>{"ReloadScripts();"});
}

}  // namespace
