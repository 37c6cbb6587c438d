/*
 * Runs the DirectSound driver on the machine's own audio device: a generated tone is loaded into a
 * voice, and the tests read back its status, length and cone. A voice is allocated first, then
 * given its data, then started. The fixture opens the device and skips its tests if that fails.
 * The attenuation curve and the file read are tested outside it, as they need no open device.
 */
#include "testing/tlTempDir.h"
#include "testing/tlToneWav.h"
#include "veskLogic/win/veskDirectSoundDriver.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>

using namespace Vesk;

namespace {

class SoundDriverWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_xDriver.Open(nullptr, 44100, 16, 16)) {
            // A skip in SetUp also keeps the test body from running, so machines without sound do
            // not report failures.
            GTEST_SKIP() << "no audio device: " << m_xDriver.GetLastError();
        }
    }

    // The voice of a 0.3 s mono tone.
    uint32_t ToneVoice()
    {
        // 6615 samples at 22050 per second last 0.3 s. The data stays in a member because the
        // driver is handed a pointer to it and the cone test loads it again.
        m_sTone = tltest::ToneWav(22050, 6615);
        const uint32_t iVoice = m_xDriver.AllocateVoice();
        EXPECT_TRUE(m_xDriver.SetVoiceFile(iVoice, "tone.wav", reinterpret_cast<const uint8_t*>(m_sTone.data()),
                                           static_cast<uint32_t>(m_sTone.size())));
        return iVoice;
    }

    CDirectSoundDriver m_xDriver;
    std::string m_sTone;
};

TEST_F(SoundDriverWinTest, ToneStartsPausesAndEnds)
{
    const uint32_t iVoice = ToneVoice();
    EXPECT_EQ(m_xDriver.GetVoiceLengthMs(iVoice), 300);
    m_xDriver.SetVoiceVolumePan(iVoice, 0.5f, 0.5f);
    m_xDriver.StartVoice(iVoice);
    EXPECT_EQ(m_xDriver.GetVoiceStatus(iVoice), ISoundDriver::kiStatusPlaying);
    m_xDriver.PauseVoice(iVoice);
    EXPECT_EQ(m_xDriver.GetVoiceStatus(iVoice), ISoundDriver::kiStatusPaused);
    m_xDriver.ResumeVoice(iVoice);
    EXPECT_EQ(m_xDriver.GetVoiceStatus(iVoice), ISoundDriver::kiStatusPlaying);
    const DWORD iStart = GetTickCount();
    // The limit is five times the tone's length, so a stuck voice fails the test instead of
    // hanging it. The unsigned difference stays right when the tick count wraps.
    while (m_xDriver.GetVoiceStatus(iVoice) == ISoundDriver::kiStatusPlaying && GetTickCount() - iStart < 1500) {
        Sleep(10);
    }
    EXPECT_EQ(m_xDriver.GetVoiceStatus(iVoice), ISoundDriver::kiStatusDone);
}

TEST_F(SoundDriverWinTest, PlacedToneInsideItsDistancesPlays)
{
    const uint32_t iVoice = ToneVoice();
    m_xDriver.SetListenerPosition(Vec3(0.0f, 0.0f, 0.0f));
    m_xDriver.SetListenerOrientation(Vec3(1.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f));
    m_xDriver.SetVoicePosition(iVoice, Vec3(2.0f, 1.0f, 0.0f));
    // The voice is about 2.24 from the listener, between the two distances 1 and 50.
    m_xDriver.SetVoiceDistances(iVoice, 50.0f, 1.0f);
    m_xDriver.StartVoice(iVoice);
    EXPECT_EQ(m_xDriver.GetVoiceStatus(iVoice), ISoundDriver::kiStatusPlaying);
    m_xDriver.EndVoice(iVoice);
    EXPECT_EQ(m_xDriver.GetVoiceStatus(iVoice), ISoundDriver::kiStatusDone);
}

// DirectSound holds the cone in its own axes and units; read back, it is
// the cone given. A new file on the voice starts without one.
TEST_F(SoundDriverWinTest, AConeReachesTheThreeDBufferAndANewFileClearsIt)
{
    const uint32_t iVoice = ToneVoice();
    m_xDriver.SetVoicePosition(iVoice, Vec3(2.0f, 1.0f, 0.0f));
    // The direction already has length 1 (0.36 + 0.64), so normalising leaves it as it is and it
    // can be compared directly.
    SSoundCone xCone{Vec3(0.0f, 0.6f, 0.8f), 40, 100, 10};
    ASSERT_TRUE(xCone.Normalise());
    m_xDriver.SetVoiceCone(iVoice, xCone);
    Vec3 vDir;
    int32_t iInner = 0;
    int32_t iOuter = 0;
    int32_t iOutside = 0;
    ASSERT_TRUE(m_xDriver.GetVoiceCone(iVoice, vDir, iInner, iOuter, iOutside));
    EXPECT_NEAR(vDir.x, 0.0f, 1e-6f);
    EXPECT_NEAR(vDir.y, 0.6f, 1e-6f);
    EXPECT_NEAR(vDir.z, 0.8f, 1e-6f);
    EXPECT_EQ(iInner, 40);
    EXPECT_EQ(iOuter, 100);
    // The 10 given as the cone's last number is a percentage: it comes back as the attenuation of
    // 0.1.
    EXPECT_EQ(iOutside, CDirectSoundDriver::Attenuation(0.1f));
    m_xDriver.StartVoice(iVoice);
    EXPECT_EQ(m_xDriver.GetVoiceStatus(iVoice), ISoundDriver::kiStatusPlaying);
    m_xDriver.EndVoice(iVoice);

    ASSERT_TRUE(m_xDriver.SetVoiceFile(iVoice, "tone.wav", reinterpret_cast<const uint8_t*>(m_sTone.data()),
                                       static_cast<uint32_t>(m_sTone.size())));
    ASSERT_TRUE(m_xDriver.GetVoiceCone(iVoice, vDir, iInner, iOuter, iOutside));
    // Two full circles and no attenuation outside them amount to having no cone.
    EXPECT_EQ(iInner, 360);
    EXPECT_EQ(iOuter, 360);
    EXPECT_EQ(iOutside, 0);
}

TEST_F(SoundDriverWinTest, UnparsedDataIsRefused)
{
    const std::string sNoise(500, 'x');
    const uint32_t iVoice = m_xDriver.AllocateVoice();
    EXPECT_FALSE(m_xDriver.SetVoiceFile(iVoice, "noise.wav", reinterpret_cast<const uint8_t*>(sNoise.data()),
                                        static_cast<uint32_t>(sNoise.size())));
}

TEST(SoundDriverWin, AttenuationCurve)
{
    EXPECT_EQ(CDirectSoundDriver::Attenuation(1.0f), 0);
    // Hundredths of a decibel: 2000 * log10(0.1) = -2000. At 0.00001 this reaches -10000, which is
    // also the floor used for 0, where there is no logarithm.
    EXPECT_EQ(CDirectSoundDriver::Attenuation(0.1f), -2000);
    EXPECT_EQ(CDirectSoundDriver::Attenuation(0.0f), -10000);
    EXPECT_EQ(CDirectSoundDriver::Attenuation(0.00001f), -10000);
}

TEST(SoundDriverWin, OverlappedReadDeliversTheFile)
{
    tltest::CTempDir xDir("sndread");
    const std::string sPath = (xDir.Path() / "tone.wav").string();
    const std::string sTone = tltest::ToneWav(22050, 2000);
    // The temporary stream closes at the end of this statement, so the whole file is written
    // before the read begins.
    std::ofstream(sPath, std::ios::binary) << sTone;
    CDirectSoundDriver xDriver;
    std::unique_ptr<ISoundFileRead> pxRead = xDriver.BeginRead(sPath.c_str());
    ASSERT_NE(pxRead, nullptr);
    const DWORD iStart = GetTickCount();
    // The read runs in the background and is polled, for five seconds at most.
    while (pxRead->Poll() == ISoundFileRead::kPending && GetTickCount() - iStart < 5000) {
        Sleep(1);
    }
    ASSERT_EQ(pxRead->Poll(), ISoundFileRead::kDone);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pxRead->GetData()), pxRead->GetSize()), sTone);
    // A missing file is reported at once by a null reader, not by a later poll.
    EXPECT_EQ(xDriver.BeginRead((sPath + ".none").c_str()), nullptr);
}

}  // namespace
