// UI sounds over the 3D sound manager.
#include "ClnSoundTestSupport.h"
#include "clnSound/clnClientUISound.h"

#include <memory>

using cln::CClientUISound;
using soundcln::SoundClnTest;

namespace {

// Covers two states without a driver: before Init was called, and after an Init that failed
// because the driver does not open. Load has to fail in both.
TEST_F(SoundClnTest, UISoundWithoutDriverFailsSilently)
{
    CClientUISound xSound;
    EXPECT_FALSE(xSound.Load("click.wav"));
    m_pxDriver->m_bOpens = false;
    EXPECT_FALSE(Sounds().Init(nullptr, m_sData.c_str()));
    // Drops what the failed Init may have logged, so that the check below sees the lines of Load
    // alone.
    m_xLog.Clear();
    EXPECT_FALSE(xSound.Load("click.wav"));
    EXPECT_TRUE(m_xLog.Texts(CClientUISound::kpkLogChannel).empty());
    // Play and Stop on a sound that never loaded must simply return.
    xSound.Play();
    xSound.Stop();
}

TEST_F(SoundClnTest, UISoundLoadsPlaysAndRestarts)
{
    ASSERT_TRUE(Sounds().Init(nullptr, m_sData.c_str()));
    m_pxDriver->m_mFiles["ui/click.wav"] = soundtest::WavImage(22050, 1, 16, 500);
    CClientUISound xPrototype;
    // Clone hands over a new object, which the unique_ptr owns. It starts without a sound, so
    // GetSound is null until a Load succeeds.
    std::unique_ptr<Weve::CUISoundObject> pxClone(xPrototype.Clone());
    auto& rxSound = static_cast<CClientUISound&>(*pxClone);
    EXPECT_EQ(rxSound.GetSound(), nullptr);

    m_xLog.Clear();
    EXPECT_FALSE(rxSound.Load("ui/none.wav"));
    EXPECT_EQ(m_xLog.Texts(CClientUISound::kpkLogChannel), std::vector<std::string>{"Failed to load ui/none.wav"});
    ASSERT_TRUE(rxSound.Load("ui/click.wav"));
    EXPECT_EQ(std::string(rxSound.GetName().c_str()), "ui/click.wav");
    EXPECT_EQ(rxSound.GetSound()->GetTrack(), Vesk::C3DSoundMgr::kTrackGlobal);
    // Not managed: the manager does not hold it.
    EXPECT_EQ(Sounds().GetNumActive(), 0);

    // Two quick plays take a voice each time; 150 plays as 100.
    rxSound.SetVolume(150);
    rxSound.Play();
    const uint32_t kiFirst = rxSound.GetSound()->GetVoice();
    ASSERT_NE(kiFirst, 0u);
    const float kfLoud = m_pxDriver->m_mVoices[kiFirst].m_fVolume;
    rxSound.Play();
    const uint32_t kiSecond = rxSound.GetSound()->GetVoice();
    ASSERT_NE(kiSecond, 0u);
    // The two plays may share a voice or use two. With one voice its 2 starts are added twice,
    // giving 4; with two voices it is 1 + 1 = 2.
    EXPECT_EQ(m_pxDriver->m_mVoices[kiFirst].m_iStarts + m_pxDriver->m_mVoices[kiSecond].m_iStarts,
              kiFirst == kiSecond ? 4 : 2);
    rxSound.SetVolume(100);
    rxSound.Play();
    // The same driver volume for 100 as for 150 shows that the upper limit is applied. The volume
    // set last counts from the next Play, which is why each step plays again before it reads the
    // voice.
    EXPECT_FLOAT_EQ(m_pxDriver->m_mVoices[rxSound.GetSound()->GetVoice()].m_fVolume, kfLoud);
    rxSound.SetVolume(50);
    rxSound.Play();
    EXPECT_LT(m_pxDriver->m_mVoices[rxSound.GetSound()->GetVoice()].m_fVolume, kfLoud);
    const uint32_t kiLast = rxSound.GetSound()->GetVoice();
    rxSound.Stop();
    EXPECT_EQ(m_pxDriver->m_mVoices[kiLast].m_iStatus, 2);
    pxClone.reset();
}

}  // namespace
