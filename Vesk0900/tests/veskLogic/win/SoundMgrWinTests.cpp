#include "SoundTestDriver.h"
#include "VeskTestSupport.h"
#include "testing/tlTempDir.h"
#include "testing/tlToneWav.h"
#include "veskLogic/vesk3DSound.h"
#include "veskLogic/vesk3DSoundMgr.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace Vesk;

namespace {

class SoundMgrWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        C3DSoundMgr::Destroy();
        if (!C3DSoundMgr::Get().Init(nullptr, "")) {
            GTEST_SKIP() << "no audio device";
        }
        m_xDir.Write("tone.wav", tltest::ToneWav(22050, 6615));
        m_sTone = (m_xDir.Path() / "tone.wav").string();
        m_xDir.Write("music.wav", tltest::ToneWav(22050, 22050));
        m_sMusic = (m_xDir.Path() / "music.wav").string();
    }
    void TearDown() override { C3DSoundMgr::Destroy(); }

    static void Tick()
    {
        C3DSoundMgr::SView xView;
        xView.m_vLookAt = Vec3(1.0f, 0.0f, 0.0f);
        C3DSoundMgr::Get().Tick(xView, Vec3());
    }
    // Ticks until the sound has a voice, at most 2 s.
    static void TickUntilStarted(C3DSound* p_pxSound)
    {
        const DWORD iStart = GetTickCount();
        while (p_pxSound->GetVoice() == 0 && GetTickCount() - iStart < 2000) {
            Tick();
            Sleep(1);
        }
    }

    // Shutdown saves the volumes: into this folder, not the user's settings.
    vesktest::CEngineConfig m_xConfig{"sndmgrcfg"};
    // Ticks every 5 ms while p_fnWait holds, at most p_iMs.
    template <typename F>
    static void TickWhile(F p_fnWait, DWORD p_iMs)
    {
        const DWORD iStart = GetTickCount();
        while (p_fnWait() && GetTickCount() - iStart < p_iMs) {
            Tick();
            Sleep(5);
        }
    }

    tltest::CTempDir m_xDir{"sndmgr"};
    std::string m_sTone;
    std::string m_sMusic;
};

TEST_F(SoundMgrWinTest, GlobalTonePlaysPausesAndEnds)
{
    C3DSoundMgr& rxMgr = C3DSoundMgr::Get();
    C3DSound* pxSound = rxMgr.PlayGlobal(m_sTone.c_str(), C3DSoundMgr::kTrackGlobal, 1, 80, 1.0f, 0, false);
    ASSERT_NE(pxSound, nullptr);
    TickUntilStarted(pxSound);
    ISoundDriver* pxDriver = rxMgr.GetDriver();
    ASSERT_NE(pxSound->GetVoice(), 0u);
    EXPECT_EQ(pxDriver->GetVoiceStatus(pxSound->GetVoice()), ISoundDriver::kiStatusPlaying);
    pxSound->Pause();
    EXPECT_EQ(pxDriver->GetVoiceStatus(pxSound->GetVoice()), ISoundDriver::kiStatusPaused);
    pxSound->Resume();
    EXPECT_EQ(pxDriver->GetVoiceStatus(pxSound->GetVoice()), ISoundDriver::kiStatusPlaying);
    const int32_t iHandle = static_cast<int32_t>(pxSound->GetHandle());
    const DWORD iStart = GetTickCount();
    while (rxMgr.GetSound(iHandle) != nullptr && GetTickCount() - iStart < 1000) {
        Tick();
        Sleep(5);
    }
    EXPECT_EQ(rxMgr.GetSound(iHandle), nullptr);
}

TEST_F(SoundMgrWinTest, Mp3TonePlays)
{
    const std::string sMp3 = soundtest::ToneMp3();
    if (sMp3.empty()) {
        GTEST_SKIP() << "no lame at configure time";
    }
    m_xDir.Write("tone.mp3", sMp3);
    C3DSound* pxSound = C3DSoundMgr::Get().PlayGlobal((m_xDir.Path() / "tone.mp3").string().c_str(),
                                                      C3DSoundMgr::kTrackGlobal, 1, 80, 1.0f, 0, false);
    ASSERT_NE(pxSound, nullptr);
    TickUntilStarted(pxSound);
    ASSERT_NE(pxSound->GetVoice(), 0u);
    EXPECT_EQ(C3DSoundMgr::Get().GetDriver()->GetVoiceStatus(pxSound->GetVoice()), ISoundDriver::kiStatusPlaying);
}

TEST_F(SoundMgrWinTest, PlacedToneInsideItsDistancesPlays)
{
    C3DSound* pxSound = C3DSoundMgr::Get().Play3D(m_sTone.c_str(), Vec3(3.0f, 1.0f, 0.0f), 100, 1.0f, 1.0f, 50.0f,
                                                  100.0f, C3DSoundMgr::kTrack3DSound, false, 1);
    ASSERT_NE(pxSound, nullptr);
    TickUntilStarted(pxSound);
    EXPECT_EQ(pxSound->GetKind(), C3DSound::kKindPositional);
    EXPECT_TRUE(pxSound->IsPlaying());
}

TEST_F(SoundMgrWinTest, StreamAdvancesPausesAndIsFadedOutByTheNext)
{
    C3DSoundMgr& rxMgr = C3DSoundMgr::Get();
    const int32_t iFirst = rxMgr.MilesPlayStream(m_sMusic.c_str(), 0.0f, 100, true);
    ASSERT_NE(iFirst, 0);
    EXPECT_TRUE(rxMgr.IsStreamPlaying(iFirst));
    TickWhile([&] { return rxMgr.GetStreamPosition(iFirst) < 100; }, 1000);
    EXPECT_GE(rxMgr.GetStreamPosition(iFirst), 100);

    rxMgr.PauseStreams();
    const int32_t iPausedAt = rxMgr.GetStreamPosition(iFirst);
    Sleep(100);
    EXPECT_TRUE(rxMgr.IsStreamPlaying(iFirst));
    EXPECT_EQ(rxMgr.GetStreamPosition(iFirst), iPausedAt);
    rxMgr.ResumeStreams();
    TickWhile([&] { return rxMgr.GetStreamPosition(iFirst) <= iPausedAt; }, 1000);
    EXPECT_GT(rxMgr.GetStreamPosition(iFirst), iPausedAt);

    const int32_t iSecond = rxMgr.MilesPlayStream(m_sMusic.c_str(), 0.0f, 100, true);
    EXPECT_EQ(iSecond, iFirst + 2);
    TickWhile([&] { return rxMgr.GetNumStreams() > 1; }, 1500);
    EXPECT_EQ(rxMgr.GetNumStreams(), 1);
    EXPECT_FALSE(rxMgr.IsStreamPlaying(iFirst));
    EXPECT_TRUE(rxMgr.IsStreamPlaying(iSecond));
}

TEST_F(SoundMgrWinTest, MissingStreamStartsNothing)
{
    const std::string sMissing = (m_xDir.Path() / "none.wav").string();
    EXPECT_EQ(C3DSoundMgr::Get().MilesPlayStream(sMissing.c_str(), 0.0f, 100, false), 0);
    EXPECT_EQ(C3DSoundMgr::Get().GetNumStreams(), 0);
}

}  // namespace
