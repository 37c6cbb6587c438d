/*
 * Decodes a one-second 440 Hz MP3 tone and plays it through the DirectSound driver, both as a
 * voice held in memory and as a stream read from disk. The decoder tests need no audio device and
 * judge the samples by their count, their swings and their equality between whole and piecewise
 * decoding. The playback tests open a driver of their own and skip when that fails. The whole
 * fixture skips when there is no encoded tone to work on.
 */
#include "SoundTestDriver.h"
#include "testing/tlTempDir.h"
#include "veskLogic/win/veskDirectSoundDriver.h"
#include "veskLogic/win/veskMp3DecoderWin.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

using namespace Vesk;

namespace {

const uint8_t* Bytes(const std::string& p_krData)
{
    // The pointer looks into the string itself, so the string must outlive it and stay unchanged.
    return reinterpret_cast<const uint8_t*>(p_krData.data());
}

// Swings of a 440 Hz tone from one side to the other, two per period; the
// codec's near-silent lead-in and tail count for nothing.
int32_t SignChanges(const std::vector<int16_t>& p_krviSamples)
{
    int32_t iChanges = 0;
    int32_t iSide = 0;
    for (int16_t iSample : p_krviSamples) {
        // Samples between -1000 and 1000 have no side and leave the last one standing, so noise
        // around zero can't add changes. For 1500, 200, -300, -1500, 2000 the sides are 1, 0, 0,
        // -1, 1, which gives two changes.
        const int32_t iNow = iSample > 1000 ? 1 : (iSample < -1000 ? -1 : 0);
        if (iNow != 0 && iNow != iSide) {
            // The first side found is only a start, not a change.
            iChanges += iSide != 0 ? 1 : 0;
            iSide = iNow;
        }
    }
    return iChanges;
}

class Mp3WinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_sTone = soundtest::ToneMp3();
        if (m_sTone.empty()) {
            GTEST_SKIP() << "no lame at configure time";
        }
    }
    std::string m_sTone;
};

TEST_F(Mp3WinTest, ToneDecodesAsTheToneWhateverTheCuts)
{
    SSoundFormat xFormat;
    std::vector<int16_t> viWhole;
    // The last argument bounds the output: 1048576 samples leave ample room for the roughly 44100
    // expected.
    ASSERT_TRUE(DecodeMp3File(Bytes(m_sTone), m_sTone.size(), xFormat, viWhole, 1 << 20));
    // The encoder's delay and padding add less than a tenth of a second.
    EXPECT_GE(viWhole.size(), 44100u);
    EXPECT_LE(viWhole.size(), 44100u + 4410u);
    // 440 periods in one second with two swings each make 880.
    EXPECT_NEAR(SignChanges(viWhole), 880, 20);
    // Pieces that cut frames anywhere give the same samples.
    for (size_t iPiece : {1u, 333u, 5000u}) {
        SCOPED_TRACE(iPiece);
        // A new decoder for each piece size, so no partial frame from the last round gets into
        // this one. It relies on the format that DecodeMp3File filled in above.
        CMp3DecoderWin xDecoder;
        ASSERT_TRUE(xDecoder.Open(xFormat));
        std::vector<int16_t> viCut;
        for (size_t iAt = xFormat.m_iDataOffset; iAt < m_sTone.size(); iAt += iPiece) {
            // The last piece is cut to what remains, or the decoder would read past the end of the
            // string.
            ASSERT_TRUE(xDecoder.Decode(Bytes(m_sTone) + iAt, std::min(iPiece, m_sTone.size() - iAt), viCut));
        }
        EXPECT_EQ(viCut, viWhole);
    }
}

TEST_F(Mp3WinTest, DecodingIsBounded)
{
    SSoundFormat xFormat;
    std::vector<int16_t> viSamples;
    // The tone needs at least 44100 samples, so a limit of 10000 must make decoding fail.
    EXPECT_FALSE(DecodeMp3File(Bytes(m_sTone), m_sTone.size(), xFormat, viSamples, 10000));
    const std::string sNoise(4000, '\x55');
    EXPECT_FALSE(DecodeMp3File(Bytes(sNoise), sNoise.size(), xFormat, viSamples, 1 << 20));
}

TEST_F(Mp3WinTest, LayerPlaysTheTone)
{
    CDirectSoundDriver xDriver;
    if (!xDriver.Open(nullptr, 44100, 16, 16)) {
        GTEST_SKIP() << "no audio device: " << xDriver.GetLastError();
    }
    const uint32_t iVoice = xDriver.AllocateVoice();
    ASSERT_TRUE(xDriver.SetVoiceFile(iVoice, "tone.mp3", Bytes(m_sTone), static_cast<uint32_t>(m_sTone.size())));
    EXPECT_NEAR(xDriver.GetVoiceLengthMs(iVoice), 1000, 100);
    xDriver.StartVoice(iVoice);
    EXPECT_EQ(xDriver.GetVoiceStatus(iVoice), ISoundDriver::kiStatusPlaying);
    xDriver.EndVoice(iVoice);
}

TEST_F(Mp3WinTest, StreamPlaysToItsEnd)
{
    CDirectSoundDriver xDriver;
    if (!xDriver.Open(nullptr, 44100, 16, 16)) {
        GTEST_SKIP() << "no audio device: " << xDriver.GetLastError();
    }
    tltest::CTempDir xDir("sndmp3");
    xDir.Write("tone.mp3", m_sTone);
    const uint32_t iStream = xDriver.OpenStream((xDir.Path() / "tone.mp3").string().c_str());
    ASSERT_NE(iStream, 0u);
    EXPECT_EQ(xDriver.GetStreamVoice(iStream), iStream);
    xDriver.SetStreamPositionMs(iStream, 600);
    xDriver.StartStream(iStream);
    EXPECT_EQ(xDriver.GetStreamStatus(iStream), ISoundDriver::kiStatusPlaying);
    // Playing starts at the set position, not at the file's start; read as a
    // position rather than a wall-clock time, which a loaded machine stretches.
    EXPECT_GE(xDriver.GetStreamPositionMs(iStream), 590);
    const DWORD iStart = GetTickCount();
    // About 400 ms of tone are left after the seek. The 10 s limit only keeps a stuck stream from
    // hanging the test, and the status check below tells the two ends apart.
    while (xDriver.GetStreamStatus(iStream) == ISoundDriver::kiStatusPlaying && GetTickCount() - iStart < 10000) {
        Sleep(10);
    }
    EXPECT_EQ(xDriver.GetStreamStatus(iStream), ISoundDriver::kiStatusDone);
    EXPECT_NEAR(xDriver.GetStreamPositionMs(iStream), 1000, 100);
    // xDir is destroyed before xDriver, so the stream is closed here while its file still exists.
    xDriver.CloseStream(iStream);
    EXPECT_EQ(xDriver.GetStreamVoice(iStream), 0u);
}

}  // namespace
