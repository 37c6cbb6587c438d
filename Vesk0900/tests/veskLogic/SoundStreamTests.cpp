/*
 * Checks streamed playback: CStreamFeed, which draws frames from a source and adds repeats, start
 * offset and ramps, and the WAV reader that serves as such a source. The feed has two positions,
 * which the tests move separately: Fill advances the written one and Played the heard one, and
 * end, position and reported gain follow the heard one. A counting source gives each frame its own
 * value, so a wrong, lost or repeated frame shows directly in the output.
 */
#include "SoundTestDriver.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskLogic/veskSoundFormat.h"
#include "veskLogic/veskStreamFeed.h"
#include "veskLogic/veskStreamSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Vesk;
using soundtest::WavImage;

namespace {

// Mono at 1000 Hz: frame i holds i + 1.
class CCountSource : public IStreamSource
{
public:
    explicit CCountSource(uint32_t p_iFrames) : m_iFrames(p_iFrames) {}
    int32_t GetRate() const override { return 1000; }
    int32_t GetChannels() const override { return 1; }
    // Returns fewer frames than asked for at the end and 0 from then on, until Rewind. Values
    // start at 1, which leaves 0 to mean silence, and fit in 16 bits up to 32767 frames.
    uint32_t Read(int16_t* po_piOut, uint32_t p_iFrames) override
    {
        uint32_t iGot = 0;
        for (; iGot < p_iFrames && m_iAt < m_iFrames; ++iGot) {
            po_piOut[iGot] = static_cast<int16_t>(++m_iAt);
        }
        return iGot;
    }
    bool Rewind() override
    {
        m_iAt = 0;
        return true;
    }

private:
    uint32_t m_iFrames;
    uint32_t m_iAt = 0;
};

std::unique_ptr<CStreamFeed> CountFeed(uint32_t p_iFrames)
{
    return std::make_unique<CStreamFeed>(std::make_unique<CCountSource>(p_iFrames));
}

std::vector<int16_t> Fill(CStreamFeed& p_rxFeed, uint32_t p_iFrames)
{
    // Filled with -1 beforehand, so frames that the feed leaves unwritten can't pass for silence.
    std::vector<int16_t> viOut(p_iFrames, int16_t(-1));
    p_rxFeed.Fill(viOut.data(), p_iFrames);
    return viOut;
}

TEST(StreamFeed, LoopCountsStartAndEnd)
{
    // At 1000 Hz one millisecond is one frame, so a start of 2 ms skips the values 1 and 2 of the
    // four. Loop count 0 means endless.
    struct SCase
    {
        const char* m_pkWhat;
        int32_t m_iLoops;
        int32_t m_iStartMs;
        std::vector<int16_t> m_viExpected;
        bool m_bFinished;
    };
    const SCase axCases[] = {
        {"once, then silence", 1, 0, {1, 2, 3, 4, 0, 0, 0, 0, 0, 0}, true},
        {"twice", 2, 0, {1, 2, 3, 4, 1, 2, 3, 4, 0, 0}, true},
        {"endless", 0, 0, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2}, false},
        {"endless from 2 ms: later passes start at the beginning", 0, 2, {3, 4, 1, 2, 3, 4, 1, 2, 3, 4}, false},
        {"a start past the end plays nothing", 1, 50, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
    };
    for (const SCase& rxCase : axCases) {
        SCOPED_TRACE(rxCase.m_pkWhat);
        std::unique_ptr<CStreamFeed> pxFeed = CountFeed(4);
        pxFeed->SetLoopCount(rxCase.m_iLoops);
        pxFeed->SetStartMs(rxCase.m_iStartMs);
        // Pieces that cut the passes anywhere.
        std::vector<int16_t> viAll = Fill(*pxFeed, 3);
        for (int16_t iSample : Fill(*pxFeed, 7)) {
            viAll.push_back(iSample);
        }
        EXPECT_EQ(viAll, rxCase.m_viExpected);
        // The end is judged by what was heard, so the ten written frames must be reported as
        // played first.
        pxFeed->Played(10);
        EXPECT_EQ(pxFeed->IsFinished(), rxCase.m_bFinished);
    }
}

TEST(StreamFeed, FinishesOnlyOnceTheLastFrameIsHeard)
{
    std::unique_ptr<CStreamFeed> pxFeed = CountFeed(4);
    // Writes the four real frames and six of silence. The feed is finished after the fourth is
    // heard and doesn't wait for the silence.
    Fill(*pxFeed, 10);
    pxFeed->Played(3);
    EXPECT_FALSE(pxFeed->IsFinished());
    pxFeed->Played(1);
    EXPECT_TRUE(pxFeed->IsFinished());
}

// Rewinding an empty source gives no frames however often it is tried, so the feed has to stop
// after a pass that brought nothing. Otherwise Fill would not return.
TEST(StreamFeed, EmptyEndlessSourceEndsInsteadOfSpinning)
{
    std::unique_ptr<CStreamFeed> pxFeed = CountFeed(0);
    pxFeed->SetLoopCount(0);
    EXPECT_EQ(Fill(*pxFeed, 5), std::vector<int16_t>(5, 0));
    EXPECT_TRUE(pxFeed->IsFinished());
}

TEST(StreamFeed, PositionCountsPlayedFramesAndWrapsWhenLooping)
{
    std::unique_ptr<CStreamFeed> pxLoop = CountFeed(1000);
    pxLoop->SetLoopCount(0);
    pxLoop->SetStartMs(250);
    Fill(*pxLoop, 2000);
    pxLoop->Played(500);
    // Start 250 plus 500 played is 750. Another 500 makes 1250, which wraps at the length of 1000
    // to 250.
    EXPECT_EQ(pxLoop->GetPositionMs(), 750);
    pxLoop->Played(500);
    EXPECT_EQ(pxLoop->GetPositionMs(), 250);

    std::unique_ptr<CStreamFeed> pxOnce = CountFeed(1000);
    pxOnce->SetStartMs(250);
    Fill(*pxOnce, 2000);
    pxOnce->Played(2000);
    // Without a loop, 250 + 2000 stops at the length of 1000.
    EXPECT_EQ(pxOnce->GetPositionMs(), 1000);
}

TEST(StreamFeed, RampScalesTheWrittenFramesAndReportsTheHeardGain)
{
    // The start of a stream: silent at once, then up over 1 s.
    std::unique_ptr<CStreamFeed> pxFeed = std::make_unique<CStreamFeed>(std::make_unique<CCountSource>(30000));
    // SetRampTo uses the time set before it, so the order of these calls matters: 0 ms makes the
    // jump to silence immediate, and 1000 ms then applies to the rise.
    pxFeed->SetRampTime(0);
    pxFeed->SetRampTo(0.0f);
    pxFeed->SetRampTime(1000);
    pxFeed->SetRampTo(1.0f);
    const std::vector<int16_t> viUp = Fill(*pxFeed, 2000);
    EXPECT_EQ(viUp[0], 0);
    // Frame 500 holds 501 and is halfway up the ramp, so about 250.5 is expected.
    EXPECT_NEAR(viUp[500], 0.5 * 501, 1.0);
    EXPECT_EQ(viUp[1500], 1501);
    // Nothing has been heard yet, so the reported gain is still 0 although the ramp is fully
    // written.
    EXPECT_FLOAT_EQ(pxFeed->GetRampAt(), 0.0f);
    pxFeed->Played(500);
    EXPECT_NEAR(pxFeed->GetRampAt(), 0.5f, 0.01f);

    // A fade-out asked for now starts at the written frame, ahead of the
    // heard one, and the heard gain reaches 0 only when its end is heard.
    pxFeed->Played(1000);
    pxFeed->SetRampTime(200);
    pxFeed->SetRampTo(0.0f);
    const std::vector<int16_t> viDown = Fill(*pxFeed, 400);
    // The fade starts at written frame 2000 while 1500 have been heard. Index 100 is frame 2100
    // with the value 2101, halfway through the 200 ms.
    EXPECT_NEAR(viDown[100], 0.5 * 2101, 1.0);
    EXPECT_EQ(viDown[300], 0);
    EXPECT_FLOAT_EQ(pxFeed->GetRampAt(), 1.0f);
    // Heard frame 2100 is the middle of the fade, and the next 100 reach its end at 2200.
    pxFeed->Played(600);
    EXPECT_NEAR(pxFeed->GetRampAt(), 0.5f, 0.01f);
    pxFeed->Played(100);
    EXPECT_LE(pxFeed->GetRampAt(), 0.01f);
}

class WavStreamSourceTest : public ::testing::Test
{
protected:
    std::string Put(const char* p_pkName, const std::string& p_krData)
    {
        m_xDir.Write(p_pkName, p_krData);
        return (m_xDir / p_pkName).string();
    }
    std::vector<int16_t> ReadAll(CWavStreamSource& p_rxSource, uint32_t p_iPiece)
    {
        std::vector<int16_t> viAll;
        std::vector<int16_t> viPiece(p_iPiece * static_cast<size_t>(p_rxSource.GetChannels()));
        while (uint32_t iGot = p_rxSource.Read(viPiece.data(), p_iPiece)) {
            // Read counts frames, not samples, so the count is multiplied by the channels.
            viAll.insert(viAll.end(), viPiece.begin(), viPiece.begin() + iGot * p_rxSource.GetChannels());
        }
        return viAll;
    }

    tltest::CTempDir m_xDir{"wavstream"};
    tltest::CLogCapture m_xLog;
};

TEST_F(WavStreamSourceTest, ReadsInPiecesWhatTheWholeFileHolds)
{
    for (uint16_t iBits : {uint16_t(8), uint16_t(16)}) {
        SCOPED_TRACE(iBits);
        const std::string sFile = WavImage(22050, 2, iBits, 1001, std::string("LIST\x02\x00\x00\x00xy", 10));
        SSoundFormat xFormat;
        std::vector<int16_t> viWhole;
        const uint8_t* pkData = reinterpret_cast<const uint8_t*>(sFile.data());
        ASSERT_TRUE(ReadWavInfo(pkData, sFile.size(), xFormat));
        // Converting the whole file at once gives the expected samples, so both ways of reading
        // must agree for 8 and 16 bits.
        ASSERT_TRUE(ConvertToPcm16(pkData, sFile.size(), xFormat, viWhole));
        CWavStreamSource xSource;
        ASSERT_TRUE(xSource.Open(Put("music.wav", sFile).c_str()));
        EXPECT_EQ(xSource.GetRate(), 22050);
        EXPECT_EQ(xSource.GetChannels(), 2);
        // 1001 frames in pieces of 97 end with a short piece of 31, and in pieces of 1000 with a
        // single frame.
        EXPECT_EQ(ReadAll(xSource, 97), viWhole);
        // Rewind has to go back to the first sample, behind the header and the extra chunk, not to
        // the start of the file.
        ASSERT_TRUE(xSource.Rewind());
        EXPECT_EQ(ReadAll(xSource, 1000), viWhole);
    }
}

TEST_F(WavStreamSourceTest, MissingFileIsQuietUnreadableFileIsLogged)
{
    CWavStreamSource xMissing;
    EXPECT_FALSE(xMissing.Open((m_xDir / "none.wav").string().c_str()));
    // A missing file is left to the caller to report, so nothing may be logged here.
    EXPECT_TRUE(tltest::CLogCapture::Lines().empty());
    CWavStreamSource xNoise;
    EXPECT_FALSE(xNoise.Open(Put("noise.wav", std::string(300, 'x')).c_str()));
    EXPECT_TRUE(tltest::CLogCapture::Has("is no sound data the layer can play"));
}

TEST(SoundFormat, WavHeadOfAStreamedFile)
{
    const std::string sFile = WavImage(22050, 1, 16, 1000,
                                       std::string("LIST\x04\x00\x00\x00"
                                                   "abcd",
                                                   12));
    const uint8_t* pkData = reinterpret_cast<const uint8_t*>(sFile.data());
    struct SCase
    {
        const char* m_pkWhat;
        size_t m_iHead;
        uint64_t m_iFileSize;
        bool m_bOk;
    };
    // The header chunks take 12 + 24 bytes, the extra one 12 and the data header 8, so samples
    // begin at 56. A head of 30 ends inside the fmt chunk and 52 inside the data header. The
    // samples needn't be in the head, but their 2000 bytes must fit the file size, so one byte
    // less is refused.
    const SCase axCases[] = {
        {"head up to the data's header", 56, sFile.size(), true},
        {"head cut inside the fmt chunk", 30, sFile.size(), false},
        {"head cut before the data's header", 52, sFile.size(), false},
        {"data past the file's end", 56, sFile.size() - 1, false},
        {"head longer than the file", sFile.size(), sFile.size() - 10, false},
    };
    for (const SCase& rxCase : axCases) {
        SCOPED_TRACE(rxCase.m_pkWhat);
        SSoundFormat xFormat;
        EXPECT_EQ(ReadWavHead(pkData, rxCase.m_iHead, rxCase.m_iFileSize, xFormat), rxCase.m_bOk);
        if (rxCase.m_bOk) {
            EXPECT_EQ(xFormat.m_iDataOffset, 56u);
            EXPECT_EQ(xFormat.m_iDataBytes, 2000u);
        }
    }
}

}  // namespace
