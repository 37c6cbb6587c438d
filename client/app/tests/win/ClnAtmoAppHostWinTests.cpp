// The atmosphere's program host: the day window from the time manager, the
// set file's write time for the automatic reload, and the emitters' sounds.
#include "ClnSoundTestSupport.h"
#include "clnApp/win/clnAtmoAppHost.h"
#include "clnApp/win/clnClientApp.h"
#include "clnObjects/clnTimeMgr.h"
#include "testing/tlTempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

TEST(AtmoAppHost, TheDayWindowIsTheTimeManagersVirtualDay)
{
    CClientApp xApp(false);
    cln::CAtmoAppHost xHost(xApp);
    CTimeMgr& rxTime = CTimeMgr::Get();
    const double fBefore = rxTime.GetVirtualTimeExact();
    const double fDay = rxTime.GetVirtualDayLength();
    ASSERT_TRUE(rxTime.SetVirtualTime(fDay * 0.5));
    EXPECT_TRUE(xHost.IsTimeOfDayWindow());
    ASSERT_TRUE(rxTime.SetVirtualTime(fDay * 0.9));
    EXPECT_FALSE(xHost.IsTimeOfDayWindow());
    ASSERT_TRUE(rxTime.SetVirtualTime(fBefore));
}

// The first look remembers the file; only a later write counts, once.
TEST(AtmoAppHost, ASetFileCountsAsChangedOnceAfterEachWrite)
{
    CClientApp xApp(false);
    cln::CAtmoAppHost xHost(xApp);
    tltest::CTempDir xDir("cln_atmohost_");
    xDir.Write("Demo.txt", "mat0:0:0 {}\n");
    const std::filesystem::path xFile = xDir.Path() / "Demo.txt";
    const YStr sPath(xFile.generic_string().c_str());
    EXPECT_TRUE(xHost.HasFileChanged(sPath)) << "never looked at";
    EXPECT_FALSE(xHost.HasFileChanged(sPath));
    std::filesystem::last_write_time(xFile, std::filesystem::last_write_time(xFile) + std::chrono::seconds(10));
    EXPECT_TRUE(xHost.HasFileChanged(sPath));
    EXPECT_FALSE(xHost.HasFileChanged(sPath));
    std::filesystem::remove(xFile);
    EXPECT_TRUE(xHost.HasFileChanged(sPath)) << "gone";
}

namespace {

class AtmoAppHostSound : public soundcln::SoundClnTest
{
protected:
    // An emitter sound high above the ground (camera factor 1.0).
    static cln::SAtmo3DSound Emitter(bool p_bCone)
    {
        cln::SAtmo3DSound xSound;
        xSound.m_sWave = "brook.wav";
        xSound.m_vPos = Vec3(6.0f, 8.0f, 0.0f);
        xSound.m_iVolume = 70;
        xSound.m_fMinFade = 2.0f;
        xSound.m_fMaxFade = 40.0f;
        xSound.m_fHearing = 30.0f;
        xSound.m_bCone = p_bCone;
        xSound.m_vDir = Vec3(0.0f, 5.0f, 0.0f);
        xSound.m_iInnerAngle = 45;
        xSound.m_iOuterAngle = 120;
        xSound.m_iOutsideVolume = 25;
        return xSound;
    }
    const soundtest::SVoiceRec& VoiceOf(int32_t p_iHandle)
    {
        Tick();
        Vesk::C3DSound* pxSound = Sounds().GetSound(p_iHandle);
        EXPECT_NE(pxSound, nullptr);
        EXPECT_EQ(pxSound != nullptr ? pxSound->GetTrack() : -1, Vesk::C3DSoundMgr::kTrack3DSound);
        return m_pxDriver->m_mVoices[pxSound != nullptr ? pxSound->GetVoice() : 0];
    }

    CClientApp m_xApp{false};
    cln::CAtmoAppHost m_xHost{m_xApp};
};

}  // namespace

// A cone emitter reaches the sound layer as a cone on the object sounds'
// track; a plain one as a point.
TEST_F(AtmoAppHostSound, ConeEmittersPlayAsConeSamples)
{
    AddSample("brook.wav");
    Open();
    m_xWorld.m_vEye = Vec3(0.0f, 0.0f, 100.0f);
    const int32_t kiCone = m_xHost.Play3D(Emitter(true));
    ASSERT_NE(kiCone, -1);
    const soundtest::SVoiceRec& krCone = VoiceOf(kiCone);
    ASSERT_TRUE(krCone.m_bCone);
    EXPECT_EQ(krCone.m_xCone.m_vDir.y, 1.0f);
    EXPECT_EQ(krCone.m_xCone.m_iInnerAngle, 45);
    EXPECT_EQ(krCone.m_xCone.m_iOuterAngle, 120);
    EXPECT_EQ(krCone.m_xCone.m_iOutsideVolume, 25);
    EXPECT_EQ(krCone.m_fMinDist, 2.0f);
    EXPECT_EQ(krCone.m_fMaxDist, 40.0f);

    m_xClock.Advance(100);
    const int32_t kiPoint = m_xHost.Play3D(Emitter(false));
    ASSERT_NE(kiPoint, -1);
    EXPECT_FALSE(VoiceOf(kiPoint).m_bCone);
    EXPECT_FALSE(tltest::CLogCapture::Has("absent"));
}
