// The blocking video player over a scripted video layer and host: skip
// timing, volumes, the keep-alive and the music restore.
#include "clnApp/clnVideoPlayer.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Runs the blocking player against a clock that moves only inside the fake's Wait, so no test
// depends on real time. One CFakeVideo stands in for both the layer and the host: ShowFrame sets
// when the next frame is due, Wait steps the clock towards it, and the player's other calls leave
// their marks in the members. Playback tests set the input members, call Play and then read back
// the clock, frame, volumes and flags. The name tests check how paths are built and which names
// are refused.
constexpr uint32_t kiVidFrameMs = 40;

// A video of m_iFrames frames at 25 per second; each Wait call lets 10 ms
// pass and answers true until the frame is due.
class CFakeVideo : public cln::IVideoLayer, public cln::IVideoHost
{
public:
    bool m_bOpens = true;
    bool m_bBufferOpens = true;
    int32_t m_iFrames = 100;
    // With UINT32_MAX the key is never down, since the elapsed time in these short runs cannot
    // reach it.
    uint32_t m_iEscapeAfterMs = UINT32_MAX;  // held from then on
    float m_fMain = 100.0f;
    float m_fMusic = 50.0f;

    int32_t m_iFrame = 0;
    // PollEscapeDown and the skip test subtract or add this same 5000 as a literal, so a new start
    // value must be changed there too.
    uint32_t m_iNow = 5000;
    uint32_t m_iDue = 0;
    // Stays -1 until SetVolume is called, which tells "never set" apart from a volume of 0.
    int32_t m_iVolume = -1;
    bool m_bOpen = false;
    bool m_bBlocker = false;
    std::vector<uint32_t> m_viKeepAlives;

    // The assignment is intended: the result is also kept in m_bOpen, so a failed open leaves the
    // video marked as closed.
    bool Open(const char*) override { return m_bOpen = m_bOpens; }
    void Close() override { m_bOpen = false; }
    void SetVolume(int32_t p_iVolume) override { m_iVolume = p_iVolume; }
    bool OpenBuffer() override { return m_bBufferOpens; }
    void ShowFrame() override { m_iDue = m_iNow + kiVidFrameMs; }
    bool IsLastFrame() const override { return m_iFrame == m_iFrames - 1; }
    void NextFrame() override { ++m_iFrame; }
    bool Wait() override
    {
        // A frame shown at 5000 is due at 5040: four calls answer true and move the clock to 5040,
        // the fifth answers false. Without the step the player's wait loop would never end.
        if (m_iNow >= m_iDue) {
            return false;
        }
        m_iNow += 10;
        return true;
    }

    uint32_t GetTicks() override { return m_iNow; }
    bool PollEscapeDown() override { return m_iNow - 5000 >= m_iEscapeAfterMs; }
    void PumpWindow() override {}
    void KeepAlive() override { m_viKeepAlives.push_back(m_iNow); }
    float GetMainVolume() override { return m_fMain; }
    float GetMusicVolume() override { return m_fMusic; }
    void SetMusicVolume(float p_fVolume) override { m_fMusic = p_fVolume; }
    void ShowBlocker() override { m_bBlocker = true; }
    void HideBlocker() override { m_bBlocker = false; }

    // Passes this object as layer and host, with a fresh keep-alive timer so that no time carries
    // over between runs. The answer is true for a video played to its end, false for a skip or a
    // failure.
    bool Play(uint32_t p_iMinMs)
    {
        cln::CVideoKeepAliveTimer xTimer;
        return cln::PlayVideoBlocking(*this, *this, "v.bik", p_iMinMs, xTimer);
    }
};

TEST(VideoPlayer, EscapeSkipsOnlyOnceTheMinimumHasPassed)
{
    struct CCase
    {
        uint32_t m_iMinMs;
        uint32_t m_iEscapeAfterMs;
        bool m_bSkipped;
    };
    // 100 frames last 4 s.
    const CCase vxCases[] = {
        {2000, 0, true}, {2000, 1000, true}, {2000, 2500, true}, {0, 0, true}, {2000, UINT32_MAX, false}};
    for (const CCase& krCase : vxCases) {
        CFakeVideo xVideo;
        xVideo.m_iEscapeAfterMs = krCase.m_iEscapeAfterMs;
        EXPECT_EQ(xVideo.Play(krCase.m_iMinMs), !krCase.m_bSkipped) << krCase.m_iMinMs;
        // With a minimum of 2000 and Escape held from 0 the skip is expected from 7000; with
        // Escape from 2500 it is expected from 7500. The later of the two times decides.
        if (krCase.m_bSkipped) {
            // Held from the start: the skip comes when the minimum is reached.
            const uint32_t iSkipAt = 5000 + std::max(krCase.m_iMinMs, krCase.m_iEscapeAfterMs);
            EXPECT_GE(xVideo.m_iNow, iSkipAt);
            // Two frames of slack, 80 ms, because the clock may run on to a frame's end before the
            // key is seen.
            EXPECT_LT(xVideo.m_iNow, iSkipAt + 2 * kiVidFrameMs) << krCase.m_iMinMs;
        } else {
            EXPECT_EQ(xVideo.m_iFrame, xVideo.m_iFrames - 1);
        }
        // Skipped or played out, the video must end closed, with the blocker hidden and the music
        // at its first volume.
        EXPECT_FALSE(xVideo.m_bOpen);
        EXPECT_FALSE(xVideo.m_bBlocker);
        EXPECT_EQ(xVideo.m_fMusic, 50.0f);
    }
}

TEST(VideoPlayer, VolumeIsMainTimesMusicClampedToTheRange)
{
    struct CCase
    {
        float m_fMain;
        float m_fMusic;
        int32_t m_iVolume;
    };
    // Both inputs are percentages: 50 x 50 gives a quarter of 32767, 8191.75, cut to 8191. The
    // 1e30 pair overflows a float when multiplied and must still end at the upper limit, and a
    // negative volume ends at 0.
    const CCase vxCases[] = {{0.0f, 100.0f, 0},     {100.0f, 100.0f, 32767}, {200.0f, 100.0f, 32767},
                             {1e30f, 1e30f, 32767}, {50.0f, 50.0f, 8191},    {-10.0f, 100.0f, 0}};
    for (const CCase& krCase : vxCases) {
        EXPECT_EQ(cln::VideoVolume(krCase.m_fMain, krCase.m_fMusic), krCase.m_iVolume) << krCase.m_fMain;
    }
    CFakeVideo xVideo;
    xVideo.m_fMain = 0.0f;
    xVideo.m_iFrames = 3;
    xVideo.Play(0);
    // Shows that the player hands the computed volume to the layer, as the member started at -1.
    EXPECT_EQ(xVideo.m_iVolume, 0);
}

TEST(VideoPlayer, ALongVideoKeepsTheLocalLinkAliveEvery2000Ms)
{
    CFakeVideo xVideo;
    xVideo.m_iFrames = 25 * 9;  // 9 s
    EXPECT_TRUE(xVideo.Play(0));
    // Four gaps of at most 2040 ms take 8160 ms and fit into the 9 s; a fifth would need more than
    // 10 s.
    ASSERT_EQ(xVideo.m_viKeepAlives.size(), 4u);
    for (size_t i = 1; i < xVideo.m_viKeepAlives.size(); ++i) {
        // The time is looked at between frames, so a gap is over 2000 ms but at most one frame
        // longer.
        EXPECT_GT(xVideo.m_viKeepAlives[i] - xVideo.m_viKeepAlives[i - 1], 2000u);
        EXPECT_LE(xVideo.m_viKeepAlives[i] - xVideo.m_viKeepAlives[i - 1], 2000u + kiVidFrameMs);
    }
}

TEST(VideoPlayer, FailuresRestoreTheMusicAndReportFalse)
{
    CFakeVideo xNoFile;
    xNoFile.m_bOpens = false;
    EXPECT_FALSE(xNoFile.Play(0));
    EXPECT_EQ(xNoFile.m_fMusic, 50.0f);
    // A file that does not open must end the call before any volume is set.
    EXPECT_EQ(xNoFile.m_iVolume, -1);

    CFakeVideo xNoBuffer;
    xNoBuffer.m_bBufferOpens = false;
    EXPECT_FALSE(xNoBuffer.Play(0));
    EXPECT_EQ(xNoBuffer.m_fMusic, 50.0f);
    // Here the video did open before the buffer failed, so the player has to close it again.
    EXPECT_FALSE(xNoBuffer.m_bOpen);
    EXPECT_FALSE(xNoBuffer.m_bBlocker);
}

TEST(VideoPlayer, NamesStayBelowTheVideoFolder)
{
    tltest::CLogCapture xLog;
    YStr sPath;
    EXPECT_TRUE(cln::MakeVideoPath(YStr("C:/game"), "intro.bik", sPath));
    EXPECT_STREQ(sPath.c_str(), "C:/game/Data/Base/Video/intro.bik");
    // Climbing out, a drive, a rooted path and an empty name are each refused.
    for (const char* pkName : {"../../secret.bik", "C:/x.bik", "/x.bik", ""}) {
        EXPECT_FALSE(cln::MakeVideoPath(YStr("C:/game"), pkName, sPath)) << pkName;
    }
    EXPECT_TRUE(tltest::CLogCapture::Has("video name refused"));

    // This program's layer opens nothing and says so once.
    tltest::CLogCapture::Clear();
    cln::CNoVideoLayer xLayer;
    CFakeVideo xHost;
    cln::CVideoKeepAliveTimer xTimer;
    EXPECT_FALSE(cln::PlayVideoBlocking(xLayer, xHost, "intro.bik", 0, xTimer));
    EXPECT_EQ(tltest::CLogCapture::Lines().size(), 1u);
}

TEST(VideoPlayer, BackgroundStreamNamesStayBelowTheDataFolder)
{
    tltest::CLogCapture xLog;
    YStr sPath;
    EXPECT_TRUE(cln::MakeDataVideoPath(YStr("C:/game"), "Video/intro.bik", sPath));
    // Compared in lower case, so the test does not fix the letter case of the built path.
    EXPECT_STREQ(sPath.ToLower().c_str(), "c:/game/data/base/video/intro.bik");
    // Here the name may hold a folder, so a climb after a valid folder is tried as well, and
    // "con", a reserved device name on Windows.
    for (const char* pkName : {"../../secret.bik", "Video/../../x.bik", "C:/x.bik", "/x.bik", "", "Video/con"}) {
        // Filled before each call, so an empty path afterwards proves that the refusal cleared it.
        sPath = "kept?";
        EXPECT_FALSE(cln::MakeDataVideoPath(YStr("C:/game"), pkName, sPath)) << pkName;
        EXPECT_TRUE(sPath.IsEmpty()) << pkName;
    }
    EXPECT_FALSE(cln::MakeDataVideoPath(YStr("C:/game"), nullptr, sPath));
    EXPECT_TRUE(tltest::CLogCapture::Has("video name refused"));
}

}  // namespace
