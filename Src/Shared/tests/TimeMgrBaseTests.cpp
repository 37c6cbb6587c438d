/*
 * Drives CTimeMgrBase with a millisecond timer that moves only when a test moves it, so real
 * seconds, game time and virtual day time can be worked out by hand. The timer feeds the clock,
 * the game clock and the sync object, and the manager picks the new time up in Update. Virtual
 * time follows (time - virtual zero) * factor, which with the default factor 144 packs a day of
 * 86400 virtual seconds into 600 real ones. The later tests build and read the time state command,
 * including states that must be refused without any effect.
 */
#include "CmdGoldenSupport.h"
#include "veskCore/veskClock.h"
#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskGameTimeSync.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemTimeMgrBase.h"
#include "zem/zemCmdGame.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace ZEM;
using namespace CmdGolden;

namespace {

constexpr double kfTimeNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kfTimeInf = std::numeric_limits<double>::infinity();

// The multimedia timer in whole milliseconds, moved by the test.
class CTimeMgrTestSource : public Vesk::IClockSource
{
public:
    int64_t ReadTimestampUs() override { return 1; }
    // Of the time readings only this one changes during a test; the other two return constants.
    uint32_t ReadTimeMs() override { return m_iMs; }
    uint64_t ReadCycles() override { return 0; }
    void SleepMs(uint32_t) override {}
    void Print(const char*) override {}

    uint32_t m_iMs = 100000;
};

// A time manager whose game time starts at 0 when it is made.
class TimeMgrBaseTest : public ::testing::Test
{
protected:
    // InitClock runs as an argument of the manager's constructor, so the game clock stands at 0
    // and the sync object has taken that over before the manager is built.
    TimeMgrBaseTest()
        : m_xClock(m_xSource, Vesk::CClockSettings()),
          m_xGameClock(m_xClock, m_xEngineClock),
          m_xSync(&m_xGameClock),
          m_xMgr(InitClock(m_xGameClock, m_xSync), m_xSync)
    {
    }

    static Vesk::CGameClock& InitClock(Vesk::CGameClock& p_rxClock, Vesk::CGameTimeSync& p_rxSync)
    {
        p_rxClock.SetTime(0.0);
        // The sync object needs this Update after SetTime to pick up the new time.
        p_rxSync.Update();
        return p_rxClock;
    }

    void Run(double p_fSeconds)
    {
        // The cast cuts to whole milliseconds, and p_fSeconds must not be negative because the
        // target is unsigned.
        m_xSource.m_iMs += static_cast<uint32_t>(p_fSeconds * 1000.0);
        // Moving the timer alone is not enough: the tests read the manager's times after this
        // Update.
        m_xMgr.Update();
    }

    // The order of these members matters. They are built from top to bottom and each object takes
    // references or pointers to ones above it, so moving a line would hand out an object that is
    // not built yet.
    CTimeMgrTestSource m_xSource;
    Vesk::CClock m_xClock;
    Vesk::CScaledClock m_xEngineClock;
    Vesk::CGameClock m_xGameClock;
    Vesk::CGameTimeSync m_xSync;
    CTimeMgrBase m_xMgr;
};

CHeapBlock TimeStateBlock(const CTimeStateMsg& p_krState)
{
    // Takes the payload out of a properly built command and puts it into a heap block with the
    // same channel tag and number 9, which is the shape ReadTimeStateCmd is tested with.
    CEvtPointer xBlock;
    EXPECT_TRUE(BuildSGameCmd9(xBlock, p_krState));
    const Bytes viPayload = PayloadOf(*xBlock);
    return CHeapBlock(GetCmdChannelTag(ECmdChannel::SGameCmd), 9, viPayload, viPayload.size());
}

}  // namespace

TEST_F(TimeMgrBaseTest, DefaultsMakeATenMinuteDayThatBeginsAtNoonAfterFiveMinutes)
{
    EXPECT_DOUBLE_EQ(m_xMgr.GetVirtualZeroTime(), 0.0);
    Run(300.0);
    // 300 s * 144 = 43200 virtual seconds, the middle of a day of 86400.
    EXPECT_DOUBLE_EQ(m_xMgr.GetVirtualTimeExact(), 43200.0);
    EXPECT_TRUE(m_xMgr.IsVirtualDay());
}

TEST_F(TimeMgrBaseTest, DayAndNightFollowTheOffsets)
{
    struct SCase
    {
        double m_fVirtualTime;
        float m_fDayOffset;
        float m_fNightOffset;
        bool m_bDay;
    };
    const SCase kaxCases[] = {
        {21600.0, 0.25f, 0.75f, true},   // the day's first moment
        {64800.0, 0.25f, 0.75f, false},  // the night's first moment
        {86400.0 + 43200.0, 0.25f, 0.75f, true},
        {77760.0, 0.8f, 0.2f, true},  // f 0.9: the day spans midnight
        {8640.0, 0.8f, 0.2f, true},   // f 0.1
        {43200.0, 0.8f, 0.2f, false},
        {43200.0, 0.5f, 0.5f, false},  // equal offsets: never day
        {17280.0, 0.5f, 0.5f, false},
        {69120.0, 0.5f, 0.5f, false},
    };
    // The day test works on the fraction of the day that has passed. 21600 / 86400 = 0.25 equals
    // the day offset and counts as day, 64800 / 86400 = 0.75 equals the night offset and counts as
    // night. 129600 is one and a half days, so only the 0.5 matters. With the day offset above the
    // night offset the day runs over midnight, from 0.8 through 0 up to 0.2.
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_fVirtualTime);
        ASSERT_TRUE(m_xMgr.SetVirtualDayOffset(krCase.m_fDayOffset));
        ASSERT_TRUE(m_xMgr.SetVirtualNightOffset(krCase.m_fNightOffset));
        ASSERT_TRUE(m_xMgr.SetVirtualTime(krCase.m_fVirtualTime));
        EXPECT_EQ(m_xMgr.IsVirtualDay(), krCase.m_bDay);
    }
}

TEST_F(TimeMgrBaseTest, FactorAndDayLengthKeepTheVirtualTimeWhereItIs)
{
    ASSERT_TRUE(m_xMgr.SetVirtualTime(1000.0));
    // A new factor has to move the virtual zero time as well; otherwise the 1000 virtual seconds
    // passed so far would be scaled again and become 2000.
    ASSERT_TRUE(m_xMgr.SetVirtualFactor(288.0));
    m_xMgr.Update();
    EXPECT_DOUBLE_EQ(m_xMgr.GetVirtualTimeExact(), 1000.0);
    Run(1.0);
    EXPECT_DOUBLE_EQ(m_xMgr.GetVirtualTimeExact(), 1288.0);

    // A quarter into the day stays a quarter into a day half as long.
    ASSERT_TRUE(m_xMgr.SetVirtualTime(21600.0));
    ASSERT_TRUE(m_xMgr.SetVirtualDayLength(43200.0));
    m_xMgr.Update();
    // 21600 of 86400 is a quarter, and a quarter of 43200 is 10800. That is exactly where the day
    // begins, so IsVirtualDay below also notices a fraction that rounds to just under 0.25.
    EXPECT_NEAR(m_xMgr.GetVirtualTimeExact(), 10800.0, 1e-6);
    EXPECT_FLOAT_EQ(m_xMgr.GetVirtualDayLength(), 43200.0f);
    EXPECT_TRUE(m_xMgr.IsVirtualDay());
}

TEST_F(TimeMgrBaseTest, SettersRefuseValuesThatWouldBreakTheClock)
{
    ASSERT_TRUE(m_xMgr.SetVirtualTime(1000.0));
    // Kept so the checks below can show that no refused call shifted the virtual zero time, which
    // SetVirtualTime has just moved away from 0.
    const double fZero = m_xMgr.GetVirtualZeroTime();
    modeltest::CLogCapture xLog;
    for (double fBad : {0.0, -1.0, kfTimeNaN, kfTimeInf}) {
        SCOPED_TRACE(fBad);
        EXPECT_FALSE(m_xMgr.SetVirtualFactor(fBad));
        EXPECT_FALSE(m_xMgr.SetVirtualDayLength(fBad));
    }
    EXPECT_FALSE(m_xMgr.SetVirtualTime(kfTimeNaN));
    EXPECT_FALSE(m_xMgr.SetVirtualDayOffset(static_cast<float>(kfTimeNaN)));
    EXPECT_FALSE(m_xMgr.SetRate(kfTimeNaN));
    EXPECT_FALSE(m_xMgr.SetTime(kfTimeInf));
    EXPECT_FALSE(xLog.Texts(kpkTimeMgrChannel).empty());
    EXPECT_DOUBLE_EQ(m_xMgr.GetVirtualZeroTime(), fZero);
    EXPECT_FLOAT_EQ(m_xMgr.GetVirtualFactor(), 144.0f);
    EXPECT_FLOAT_EQ(m_xMgr.GetVirtualDayLength(), 86400.0f);
    EXPECT_FLOAT_EQ(m_xMgr.GetVirtualDayOffset(), 0.25f);
    Run(1.0);
    // One more second at the old factor and rate: 1000 + 144 = 1144, with the game time at 1.
    EXPECT_DOUBLE_EQ(m_xMgr.GetVirtualTimeExact(), 1144.0);
    EXPECT_DOUBLE_EQ(m_xMgr.GetTime(), 1.0);
}

TEST_F(TimeMgrBaseTest, PausedClockLeavesTheVirtualTime)
{
    Run(10.0);
    m_xMgr.Pause();
    EXPECT_FALSE(m_xMgr.IsRunning());
    Run(10.0);
    // Only the first 10 s count, 10 * 144 = 1440. The 10 s spent paused are lost for good, so one
    // second after Resume the result is 11 * 144 = 1584.
    EXPECT_DOUBLE_EQ(m_xMgr.GetVirtualTimeExact(), 1440.0);
    m_xMgr.Resume();
    Run(1.0);
    EXPECT_DOUBLE_EQ(m_xMgr.GetVirtualTimeExact(), 1584.0);
}

TEST_F(TimeMgrBaseTest, SecondsSinceGameStartNeedAWholeSecondOfStart)
{
    Run(300.0);
    m_xMgr.SetGameStartTime(0.7);
    // A start of 0.7 has no whole second in it and is treated as no start at all, which gives 0
    // and not 299.3.
    EXPECT_FLOAT_EQ(m_xMgr.GetSecondsSinceGameStart(), 0.0f);
    m_xMgr.SetGameStartTime(100.0);
    EXPECT_FLOAT_EQ(m_xMgr.GetSecondsSinceGameStart(), 200.0f);
    EXPECT_FLOAT_EQ(m_xMgr.GetGameStartTime(), 100.0f);
}

TEST_F(TimeMgrBaseTest, TimeStateCommandBytes)
{
    Run(2.0);
    m_xMgr.SetGameStartTime(1.0);
    const char* const kpkTail = "00 00 00 00 00 00 F0 3F "  // game start 1.0
                                "00 00 00 00 00 00 00 00 "  // virtual zero 0.0
                                "00 00 00 00 00 00 62 40 "  // factor 144.0
                                "00 00 00 00 00 18 F5 40 "  // day length 86400.0
                                "00 00 80 3E 00 00 40 3F";  // offsets 0.25, 0.75
    struct SCase
    {
        bool m_bFull;
        bool m_bPaused;
        std::string m_sHex;
    };
    // The short form is the flag byte and the time, 1 + 8 = 9 bytes. The full form puts the rate
    // between them and adds four doubles and two floats: 1 + 8 + 8 + 32 + 8 = 57. A paused clock
    // is sent as the negative rate, here F0 BF for -1 in place of F0 3F for 1.
    const SCase kaxCases[] = {
        {false, false, "00 00 00 00 00 00 00 00 40"},
        {true, false, std::string("01 00 00 00 00 00 00 F0 3F 00 00 00 00 00 00 00 40 ") + kpkTail},
        {true, true, std::string("01 00 00 00 00 00 00 F0 BF 00 00 00 00 00 00 00 40 ") + kpkTail},
    };
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_sHex);
        // Nothing resumes the clock afterwards, so paused cases have to stay at the end of the
        // table.
        if (krCase.m_bPaused) {
            m_xMgr.Pause();
        }
        CEvtPointer xBlock;
        ASSERT_TRUE(m_xMgr.BuildTimeStateCmd(krCase.m_bFull, xBlock));
        EXPECT_EQ(GetCmdNumber(*xBlock), 9);
        EXPECT_TRUE(xBlock->HasTag(GetCmdChannelTag(ECmdChannel::SGameCmd)));
        const Bytes viPayload = PayloadOf(*xBlock);
        EXPECT_EQ(viPayload, Hex(krCase.m_sHex));
        EXPECT_EQ(viPayload.size(), krCase.m_bFull ? 57u : 9u);
    }
}

TEST_F(TimeMgrBaseTest, ReceivedStatesMoveClockPauseAndDay)
{
    // Time only, while paused: the time jumps, the clock stays paused.
    m_xMgr.Pause();
    CTimeStateMsg xTime;
    xTime.m_fTime = 500.0;
    ASSERT_TRUE(m_xMgr.ReadTimeStateCmd(TimeStateBlock(xTime).Get()));
    EXPECT_FALSE(m_xMgr.IsRunning());
    EXPECT_DOUBLE_EQ(m_xMgr.GetTime(), 500.0);
    EXPECT_DOUBLE_EQ(m_xMgr.GetVirtualTimeExact(), 500.0 * 144.0);

    // Full, rate -2, while running: paused with the rate 2.
    m_xMgr.Resume();
    CTimeStateMsg xFull;
    xFull.m_bFull = true;
    // The sign carries the pause and the amount carries the rate, so one field sets both.
    xFull.m_fRate = -2.0;
    xFull.m_fTime = 600.0;
    xFull.m_fGameStartTime = 5.0;
    xFull.m_fVirtualZeroTime = 100.0;
    xFull.m_fVirtualFactor = 10.0;
    xFull.m_fVirtualDayLength = 1000.0;
    xFull.m_fDayOffset = 0.1f;
    xFull.m_fNightOffset = 0.9f;
    ASSERT_TRUE(m_xMgr.ReadTimeStateCmd(TimeStateBlock(xFull).Get()));
    EXPECT_FALSE(m_xMgr.IsRunning());
    EXPECT_FLOAT_EQ(m_xMgr.GetFactor(), 2.0f);
    EXPECT_DOUBLE_EQ(m_xMgr.GetTime(), 600.0);
    EXPECT_FLOAT_EQ(m_xMgr.GetGameStartTime(), 5.0f);
    EXPECT_DOUBLE_EQ(m_xMgr.GetVirtualZeroTime(), 100.0);
    // (600 - 100) * 10 = 5000 with the zero time and factor just received.
    EXPECT_DOUBLE_EQ(m_xMgr.GetVirtualTimeExact(), 5000.0);
    EXPECT_FLOAT_EQ(m_xMgr.GetVirtualDayLength(), 1000.0f);
    EXPECT_FLOAT_EQ(m_xMgr.GetVirtualNightOffset(), 0.9f);

    // Full with rate 3 resumes at that rate.
    xFull.m_fRate = 3.0;
    ASSERT_TRUE(m_xMgr.ReadTimeStateCmd(TimeStateBlock(xFull).Get()));
    EXPECT_TRUE(m_xMgr.IsRunning());
    Run(1.0);
    // The state sets the time back to 600, and one real second at rate 3 adds 3.
    EXPECT_DOUBLE_EQ(m_xMgr.GetTime(), 603.0);
}

TEST_F(TimeMgrBaseTest, HostileStatesChangeNothing)
{
    Run(10.0);
    auto Full = []() {
        CTimeStateMsg xState;
        xState.m_bFull = true;
        // Rate -3 would pause the clock and 900 would move it, so a state that is applied before
        // its bad field is noticed shows up in the checks below.
        xState.m_fRate = -3.0;
        xState.m_fTime = 900.0;
        return xState;
    };
    std::vector<CTimeStateMsg> vxStates;
    // One state for each of the indices 0 to 10 set below; a further bad field needs a higher
    // count here.
    for (int32_t i = 0; i < 11; ++i) {
        vxStates.push_back(Full());
    }
    vxStates[0].m_fRate = kfTimeNaN;
    vxStates[1].m_fTime = kfTimeInf;
    vxStates[2].m_fGameStartTime = -kfTimeInf;
    vxStates[3].m_fVirtualZeroTime = kfTimeNaN;
    vxStates[4].m_fVirtualFactor = 0.0;
    vxStates[5].m_fVirtualFactor = -144.0;
    vxStates[6].m_fVirtualDayLength = 0.0;
    vxStates[7].m_fVirtualDayLength = kfTimeNaN;
    vxStates[8].m_fDayOffset = static_cast<float>(kfTimeInf);
    vxStates[9].m_fNightOffset = static_cast<float>(kfTimeNaN);
    // The short form carries no rate, so here the time is the only value that can be refused.
    vxStates[10].m_bFull = false;
    vxStates[10].m_fTime = kfTimeNaN;
    for (const CTimeStateMsg& krState : vxStates) {
        // A fresh capture for each state, so that each refusal has to write its own log line.
        modeltest::CLogCapture xLog;
        EXPECT_FALSE(m_xMgr.ReadTimeStateCmd(TimeStateBlock(krState).Get()));
        EXPECT_FALSE(xLog.Texts(kpkTimeMgrChannel).empty());
        EXPECT_TRUE(m_xMgr.IsRunning());
        EXPECT_FLOAT_EQ(m_xMgr.GetFactor(), 1.0f);
        EXPECT_DOUBLE_EQ(m_xMgr.GetTime(), 10.0);
        EXPECT_DOUBLE_EQ(m_xMgr.GetVirtualTimeExact(), 1440.0);
        EXPECT_DOUBLE_EQ(m_xMgr.GetVirtualZeroTime(), 0.0);
        EXPECT_FLOAT_EQ(m_xMgr.GetVirtualFactor(), 144.0f);
        EXPECT_FLOAT_EQ(m_xMgr.GetVirtualDayLength(), 86400.0f);
        EXPECT_FLOAT_EQ(m_xMgr.GetVirtualDayOffset(), 0.25f);
        EXPECT_FLOAT_EQ(m_xMgr.GetVirtualNightOffset(), 0.75f);
        EXPECT_FLOAT_EQ(m_xMgr.GetGameStartTime(), 0.0f);
    }
    // A cut payload and a bad full flag are refused by the reader.
    const Bytes viFull = PayloadOf(*[&] {
        CEvtPointer xBlock;
        EXPECT_TRUE(m_xMgr.BuildTimeStateCmd(true, xBlock));
        // The returned pointer is a temporary that lives until the end of the whole statement, so
        // the block still exists while PayloadOf copies from it.
        return xBlock;
    }());
    const CHeapBlock xCut(GetCmdChannelTag(ECmdChannel::SGameCmd), 9, viFull, viFull.size() - 1);
    EXPECT_FALSE(m_xMgr.ReadTimeStateCmd(xCut.Get()));
    Bytes viBadFlag = viFull;
    // The first byte is the full flag; the built commands have only 0 or 1 there.
    viBadFlag[0] = 2;
    const CHeapBlock xBadFlag(GetCmdChannelTag(ECmdChannel::SGameCmd), 9, viBadFlag, viBadFlag.size());
    EXPECT_FALSE(m_xMgr.ReadTimeStateCmd(xBadFlag.Get()));
    EXPECT_TRUE(m_xMgr.IsRunning());
    EXPECT_DOUBLE_EQ(m_xMgr.GetTime(), 10.0);
}
