/*
 * Plays short tones through the process-wide sound manager on a real audio device and checks their
 * path from play call to voice to end. The fixture starts each test with a new manager and skips
 * it when no device opens. A sound gets its voice from the manager's ticks rather than from the
 * play call, so the tests tick in loops with a time limit before they look at voices.
 */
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
        // The manager is a singleton, so one left over from earlier code has to go before Init.
        C3DSoundMgr::Destroy();
        if (!C3DSoundMgr::Get().Init(nullptr, "")) {
            GTEST_SKIP() << "no audio device";
        }
        m_xDir.Write("tone.wav", tltest::ToneWav(22050, 6615));
        m_sTone = (m_xDir.Path() / "tone.wav").string();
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
        // The unsigned difference stays right even when the tick count wraps to zero. On a timeout
        // the loop just ends, and the caller has to check the voice.
        while (p_pxSound->GetVoice() == 0 && GetTickCount() - iStart < 2000) {
            Tick();
            Sleep(1);
        }
    }

    tltest::CTempDir m_xDir{"sndmgr"};
    std::string m_sTone;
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
    // The end is watched through the handle, since the sound may no longer exist once the manager
    // has dropped it; pxSound isn't used from here on.
    const int32_t iHandle = static_cast<int32_t>(pxSound->GetHandle());
    const DWORD iStart = GetTickCount();
    while (rxMgr.GetSound(iHandle) != nullptr && GetTickCount() - iStart < 1000) {
        Tick();
        Sleep(5);
    }
    EXPECT_EQ(rxMgr.GetSound(iHandle), nullptr);
}

TEST_F(SoundMgrWinTest, PlacedToneInsideItsDistancesPlays)
{
    // The tone lies about 3.2 units from the origin, the root of 9 + 1, far below the 50 and 100
    // passed as distances.
    C3DSound* pxSound = C3DSoundMgr::Get().Play3D(m_sTone.c_str(), Vec3(3.0f, 1.0f, 0.0f), 100, 1.0f, 1.0f, 50.0f,
                                                  100.0f, C3DSoundMgr::kTrack3DSound, false, 1);
    ASSERT_NE(pxSound, nullptr);
    TickUntilStarted(pxSound);
    EXPECT_EQ(pxSound->GetKind(), C3DSound::kKindPositional);
    EXPECT_TRUE(pxSound->IsPlaying());
}

}  // namespace
