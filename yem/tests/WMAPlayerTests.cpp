/*
 * Drives CWMAPlayer against a fake playback graph and checks both what reaches the graph and what
 * the player answers. The fake implements IWMAGraph, keeps what it is told in public fields and
 * lets a test choose results such as a failed build. A typical test opens a file, moves the fake's
 * state or position by hand and reads the player's view of it. The player answers neutrally until
 * a file is open, and it builds each file on a graph that no earlier file has used.
 */
#include "yem/yWMAPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Records what the player asks of the graph.
class CFakeWMAGraph : public IWMAGraph
{
public:
    bool Create() override
    {
        ++m_iCreates;
        m_bGraph = m_bCanCreate;
        return m_bGraph;
    }
    void Release() override
    {
        ++m_iReleases;
        m_bGraph = false;
    }
    bool HasGraph() const override { return m_bGraph; }
    uint32_t Build(const YStr& p_krFile, int32_t p_iKind) override
    {
        m_sBuilt = p_krFile.c_str();
        m_iKind = p_iKind;
        return m_iBuildResult;
    }
    // The state codes are 0 for stopped, 1 for paused and 2 for running; the player adds -1 for no
    // open file.
    bool Run() override { return Set(2); }
    bool Pause() override { return Set(1); }
    bool Stop() override { return Set(0); }
    int32_t GetState() override { return m_iState; }
    double GetPosition() override { return m_fPos; }
    void SetPosition(double p_fSeconds) override { m_fPos = p_fSeconds; }
    double GetDuration() override { return m_fDuration; }
    void SetStopPosition(double p_fSeconds) override { m_fStop = p_fSeconds; }
    double GetRate() override { return m_fRate; }
    void SetRate(double p_fRate) override { m_fRate = p_fRate; }
    int32_t GetAttenuation() override { return m_iAttenuation; }
    void SetAttenuation(int32_t p_iAttenuation) override { m_iAttenuation = p_iAttenuation; }

    bool Set(int32_t p_iState)
    {
        m_iState = p_iState;
        return true;
    }

    bool m_bCanCreate = true;
    bool m_bGraph = false;
    int32_t m_iCreates = 0;
    int32_t m_iReleases = 0;
    uint32_t m_iBuildResult = 0;
    std::string m_sBuilt;
    int32_t m_iKind = 0;
    int32_t m_iState = 0;
    double m_fPos = 0.0;
    double m_fDuration = 10.0;
    double m_fStop = 0.0;
    double m_fRate = 1.0;
    // A starting value that the volume tests don't expect, so finding it unchanged shows that no
    // attenuation was set.
    int32_t m_iAttenuation = -777;
};

struct CWMATestPlayer
{
    // The player owns the graph; the raw pointer only lets tests reach the fake. m_pxGraph must be
    // declared before m_xPlayer, since members are set up in that order and m_xPlayer is built
    // from it.
    CWMATestPlayer() : m_pxGraph(new CFakeWMAGraph), m_xPlayer(std::unique_ptr<IWMAGraph>(m_pxGraph)) {}
    CFakeWMAGraph* m_pxGraph;
    CWMAPlayer m_xPlayer;
};

TEST(WMAPlayer, EveryQueryIsNeutralBeforeAFile)
{
    CWMATestPlayer xTest;
    CWMAPlayer& rxPlayer = xTest.m_xPlayer;
    EXPECT_FALSE(rxPlayer.IsOpen());
    EXPECT_FALSE(rxPlayer.Run());
    EXPECT_FALSE(rxPlayer.Pause());
    EXPECT_FALSE(rxPlayer.Stop());
    EXPECT_EQ(rxPlayer.GetPosition(), 0.0);
    EXPECT_EQ(rxPlayer.GetTotalDuration(), 0.0);
    EXPECT_EQ(rxPlayer.GetRate(), 0.0);
    EXPECT_EQ(rxPlayer.GetVolume(), 0);
    EXPECT_EQ(rxPlayer.GetState(), -1);
    EXPECT_FALSE(rxPlayer.IsPlaying());
    EXPECT_FALSE(rxPlayer.IsPaused());
    EXPECT_FALSE(rxPlayer.IsStopped());
    // Without a file the setters must not reach the graph, so the fake keeps its starting values.
    rxPlayer.SetVolume(10);
    rxPlayer.SetPosition(3.0);
    rxPlayer.SetRate(2.0);
    EXPECT_EQ(xTest.m_pxGraph->m_iAttenuation, -777);
    EXPECT_EQ(xTest.m_pxGraph->m_fPos, 0.0);
    EXPECT_EQ(xTest.m_pxGraph->m_iState, 0) << "nothing ran";
}

TEST(WMAPlayer, NamesChooseTheDecoderAndUseBackSlashes)
{
    const std::string sLong = std::string(256, 'x') + ".wav";  // 260 characters
    struct
    {
        const char* m_pkName;
        bool m_bOpens;
        int32_t m_iKind;
        const char* m_pkBuilt;
    } axCases[] = {
        {"Music/Track.MP3", true, IWMAGraph::kiMp3, "Music\\Track.MP3"},
        {"a/b.wav", true, IWMAGraph::kiWav, "a\\b.wav"},
        {".wav", true, IWMAGraph::kiWav, ".wav"},
        {"x.ogg", false, 0, ""},
        {"a.w", false, 0, ""},
        {"", false, 0, ""},
        {nullptr, false, 0, ""},
        {sLong.c_str(), false, 0, ""},
    };
    for (const auto& krCase : axCases) {
        CWMATestPlayer xTest;
        const char* pkShown = krCase.m_pkName != nullptr ? krCase.m_pkName : "(null)";
        EXPECT_EQ(xTest.m_xPlayer.OpenFile(krCase.m_pkName), krCase.m_bOpens) << pkShown;
        EXPECT_EQ(xTest.m_xPlayer.IsOpen(), krCase.m_bOpens) << pkShown;
        EXPECT_EQ(xTest.m_pxGraph->m_iKind, krCase.m_iKind) << pkShown;
        EXPECT_EQ(xTest.m_pxGraph->m_sBuilt, krCase.m_pkBuilt) << pkShown;
        EXPECT_EQ(xTest.m_xPlayer.GetOpenFailure(), krCase.m_bOpens ? 0u : CWMAPlayer::kiBadName) << pkShown;
    }
    // 259 characters still fit.
    CWMATestPlayer xTest;
    EXPECT_TRUE(xTest.m_xPlayer.OpenFile((std::string(255, 'x') + ".wav").c_str()));
}

TEST(WMAPlayer, GraphFailuresLeaveTheFileClosed)
{
    CWMATestPlayer xTest;
    xTest.m_pxGraph->m_iBuildResult = CWMAPlayer::kiNoSource;
    EXPECT_FALSE(xTest.m_xPlayer.OpenFile("gone.wav"));
    EXPECT_FALSE(xTest.m_xPlayer.IsOpen());
    // The code that Build returned comes through unchanged.
    EXPECT_EQ(xTest.m_xPlayer.GetOpenFailure(), CWMAPlayer::kiNoSource);

    // Without a graph an open tries once more to make one.
    xTest.m_xPlayer.Close();
    xTest.m_pxGraph->m_bCanCreate = false;
    const int32_t iCreates = xTest.m_pxGraph->m_iCreates;
    EXPECT_FALSE(xTest.m_xPlayer.OpenFile("a.mp3"));
    EXPECT_EQ(xTest.m_pxGraph->m_iCreates, iCreates + 1);
    EXPECT_EQ(xTest.m_xPlayer.GetOpenFailure(), CWMAPlayer::kiNoGraph);
    EXPECT_EQ(xTest.m_xPlayer.GetState(), -1);
}

TEST(WMAPlayer, VolumeMapsOnAFourthRootCurve)
{
    CWMATestPlayer xTest;
    ASSERT_TRUE(xTest.m_xPlayer.OpenFile("a.wav"));
    // Percentages are clamped to 0..100 first. The curve is 10000 * (p / 100)^(1/4) - 10000: for
    // 50 the root is 0.8409, which gives 8408.96, cut to 8408, and so -1592.
    const int32_t aiCases[][2] = {{100, 0}, {0, -10000}, {50, -1592}, {-5, -10000}, {150, 0}};
    for (const auto& kaiCase : aiCases) {
        xTest.m_xPlayer.SetVolume(kaiCase[0]);
        EXPECT_EQ(xTest.m_pxGraph->m_iAttenuation, kaiCase[1]) << kaiCase[0];
    }
    for (int32_t iPercent : {0, 1, 25, 50, 99, 100}) {
        xTest.m_xPlayer.SetVolume(iPercent);
        // Going back from -1592 gives 0.8408^4 = 0.4998, just under 50 percent, so a reverse
        // calculation has to round and not cut.
        EXPECT_EQ(xTest.m_xPlayer.GetVolume(), iPercent);
    }
}

TEST(WMAPlayer, TheLastQuarterSecondCountsAsEnded)
{
    CWMATestPlayer xTest;
    CWMAPlayer& rxPlayer = xTest.m_xPlayer;
    ASSERT_TRUE(rxPlayer.OpenFile("a.wav"));
    EXPECT_EQ(rxPlayer.GetState(), 0);
    EXPECT_TRUE(rxPlayer.IsStopped());
    ASSERT_TRUE(rxPlayer.Run());
    xTest.m_pxGraph->m_fPos = 9.7;
    EXPECT_EQ(rxPlayer.GetState(), 2);
    EXPECT_TRUE(rxPlayer.IsPlaying());
    EXPECT_FALSE(rxPlayer.IsPaused());
    // The graph still runs here, but 10.0 - 9.75 = 0.25 seconds are left, and that limit already
    // counts as ended: the player reports 1, paused, instead of 2. These numbers are exact in
    // binary, so the edge can be tested directly.
    xTest.m_pxGraph->m_fPos = 9.75;
    EXPECT_EQ(rxPlayer.GetState(), 1);
    EXPECT_FALSE(rxPlayer.IsPlaying());
    EXPECT_TRUE(rxPlayer.IsPaused());
    // Away from the end again, the 1 below comes from the graph's own pause.
    xTest.m_pxGraph->m_fPos = 2.0;
    ASSERT_TRUE(rxPlayer.Pause());
    EXPECT_EQ(rxPlayer.GetState(), 1);
    EXPECT_TRUE(rxPlayer.IsPaused());
    rxPlayer.Reset();
    EXPECT_EQ(rxPlayer.GetPosition(), 0.0);
}

TEST(WMAPlayer, LoopFlagIsOnlyStored)
{
    CWMATestPlayer xTest;
    CWMAPlayer& rxPlayer = xTest.m_xPlayer;
    ASSERT_TRUE(rxPlayer.OpenFile("a.wav"));
    rxPlayer.SetLoop(true);
    EXPECT_TRUE(rxPlayer.GetLoop());
    ASSERT_TRUE(rxPlayer.Run());
    xTest.m_pxGraph->m_fPos = 10.0;
    // With the loop flag set the end looks the same: the player reports 1 while the graph stays in
    // state 2, so starting over is left to the caller.
    EXPECT_EQ(rxPlayer.GetState(), 1);
    EXPECT_EQ(xTest.m_pxGraph->m_fPos, 10.0) << "no rewind";
    EXPECT_EQ(xTest.m_pxGraph->m_iState, 2);
}

TEST(WMAPlayer, EachOpenBuildsOnAFreshGraph)
{
    CWMATestPlayer xTest;
    xTest.m_pxGraph->m_iBuildResult = CWMAPlayer::kiNoSource;
    EXPECT_FALSE(xTest.m_xPlayer.OpenFile("a.wav"));
    const int32_t iCreates = xTest.m_pxGraph->m_iCreates;
    xTest.m_pxGraph->m_iBuildResult = 0;
    EXPECT_TRUE(xTest.m_xPlayer.OpenFile("b.mp3"));
    EXPECT_EQ(xTest.m_pxGraph->m_iCreates, iCreates + 1) << "the failed chain's filters are gone";
    // A refused name builds nothing, so the graph stays.
    xTest.m_xPlayer.Init();
    EXPECT_FALSE(xTest.m_xPlayer.OpenFile("c.txt"));
    EXPECT_TRUE(xTest.m_xPlayer.OpenFile("c.wav"));
    // Two creates since the count: one for b.mp3 and one in Init. c.txt is refused before the
    // graph is touched, and c.wav then takes the unused graph from Init.
    EXPECT_EQ(xTest.m_pxGraph->m_iCreates, iCreates + 2);
}

TEST(WMAPlayer, InitClosesTheOpenFile)
{
    CWMATestPlayer xTest;
    ASSERT_TRUE(xTest.m_xPlayer.OpenFile("a.wav"));
    const int32_t iReleases = xTest.m_pxGraph->m_iReleases;
    xTest.m_xPlayer.Init();
    EXPECT_FALSE(xTest.m_xPlayer.IsOpen());
    // Init drops the old graph once and makes a new one, so the player is ready for the next
    // OpenFile.
    EXPECT_EQ(xTest.m_pxGraph->m_iReleases, iReleases + 1);
    EXPECT_TRUE(xTest.m_pxGraph->HasGraph());
}

}  // namespace
