// The music player over a decoder of constant tones, a recording wave
// output and a thread whose time-outs the test gives one at a time.
#include "testing/tlLogCapture.h"
#include "yem/yOggVorbisPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A frame is one sample for each channel, so the defaults describe one second of stereo.
struct SOggTone
{
    int32_t m_iChannels = 2;
    int32_t m_iRate = 44100;
    int64_t m_iFrames = 44100;
    int16_t m_iValue = 1000;
};

using OggToneFiles = std::map<std::string, SOggTone>;

// Keeps a reference to the file table, which therefore has to outlive the decoder. The player gets
// a new decoder from its factory, so two streams can be open side by side.
class COggToneDecoder : public IOggDecoder
{
public:
    explicit COggToneDecoder(const OggToneFiles& p_krFiles) : m_krFiles(p_krFiles) {}

    bool Open(const char* p_pkFile) override
    {
        const auto it = m_krFiles.find(p_pkFile);
        if (it == m_krFiles.end()) {
            return false;
        }
        // The tone is copied, so a test may change the table entry for the next Play without
        // touching an open stream.
        m_xTone = it->second;
        m_iAt = 0;
        return true;
    }
    void Clear() override {}
    SInfo GetInfo() override
    {
        SInfo xInfo;
        xInfo.m_iChannels = m_xTone.m_iChannels;
        xInfo.m_iRate = m_xTone.m_iRate;
        xInfo.m_iPCMTotal = m_xTone.m_iFrames;
        return xInfo;
    }
    void SeekPCM(int64_t p_iSample) override { m_iAt = p_iSample; }
    int64_t TellPCM() override { return m_iAt; }
    // Like ov_read: at most one packet's worth (here 1,000 frames) a call.
    int32_t Read(char* p_pBuffer, int32_t p_iBytes) override
    {
        const int32_t iFrameBytes = 2 * m_xTone.m_iChannels;
        // Takes the least of what fits, what is left and 1000 frames, and so returns 0 at the end
        // of the stream. A stereo buffer of 35280 bytes holds 8820 frames and takes nine reads, so
        // the caller has to loop.
        const int64_t iFrames = std::min<int64_t>({p_iBytes / iFrameBytes, m_xTone.m_iFrames - m_iAt, 1000});
        for (int64_t i = 0; i < iFrames * m_xTone.m_iChannels; ++i) {
            std::memcpy(p_pBuffer + 2 * i, &m_xTone.m_iValue, 2);
        }
        m_iAt += iFrames;
        return static_cast<int32_t>(iFrames * iFrameBytes);
    }

private:
    const OggToneFiles& m_krFiles;
    SOggTone m_xTone;
    int64_t m_iAt = 0;
};

// What the output was given; the test plays it by moving the position and
// marking headers done.
struct SWaveRecord
{
    bool m_bOpenFails = false;
    bool m_bOpen = false;
    int32_t m_iCloses = 0;
    // Set by Prepare and read by Write, which gets a header index but no data pointer.
    char* m_apData[IWaveOutput::kiHeaders] = {};
    bool m_abDone[IWaveOutput::kiHeaders] = {};
    // Moved by the tests alone; writing does not advance it.
    int64_t m_iPlayedBytes = 0;
    // Every sample value written so far, in order and with the channels interleaved.
    std::vector<int16_t> m_viWritten;
    std::vector<int32_t> m_viHeaders;
};

// Writes into a record owned by the fixture, so the tests can still look at it after the player
// has closed the output.
class CWaveRecorder : public IWaveOutput
{
public:
    explicit CWaveRecorder(SWaveRecord& p_rxRecord) : m_rxRecord(p_rxRecord) {}

    bool Open(int32_t, int32_t) override { return m_rxRecord.m_bOpen = !m_rxRecord.m_bOpenFails; }
    bool Prepare(int32_t p_iHeader, char* p_pData, uint32_t) override
    {
        m_rxRecord.m_apData[p_iHeader] = p_pData;
        // A prepared header counts as done, so the first service pass finds all of them free to
        // fill.
        m_rxRecord.m_abDone[p_iHeader] = true;
        return true;
    }
    bool IsDone(int32_t p_iHeader) override { return m_rxRecord.m_abDone[p_iHeader]; }
    bool Write(int32_t p_iHeader, uint32_t p_iBytes) override
    {
        m_rxRecord.m_abDone[p_iHeader] = false;
        m_rxRecord.m_viHeaders.push_back(p_iHeader);
        const auto* pkSamples = reinterpret_cast<const int16_t*>(m_rxRecord.m_apData[p_iHeader]);
        // Copies the samples at once, because the player fills the same buffer again later.
        m_rxRecord.m_viWritten.insert(m_rxRecord.m_viWritten.end(), pkSamples, pkSamples + p_iBytes / 2);
        return true;
    }
    int64_t GetPositionBytes() override { return m_rxRecord.m_iPlayedBytes; }
    void Close() override
    {
        m_rxRecord.m_bOpen = false;
        ++m_rxRecord.m_iCloses;
    }

private:
    SWaveRecord& m_rxRecord;
};

// A real thread whose waits end only on a command or on Tick.
class COggTickHost : public IOggPlayerHost
{
public:
    explicit COggTickHost(bool p_bStarts = true) : m_bStarts(p_bStarts) {}
    // Destroying a std::thread that is still joinable ends the program, so the host joins first.
    // JoinThread does nothing when no thread was started or it has already been joined.
    ~COggTickHost() override { JoinThread(); }

    void Lock() override { m_xLock.lock(); }
    void Unlock() override { m_xLock.unlock(); }
    bool StartThread(void (*p_pfProc)(void*), void* p_pArg) override
    {
        if (!m_bStarts) {
            return false;
        }
        m_xThread = std::thread(p_pfProc, p_pArg);
        return true;
    }
    void JoinThread() override
    {
        if (m_xThread.joinable()) {
            m_xThread.join();
        }
    }
    void RaisePriority() override {}
    int32_t Wait(int32_t) override
    {
        std::unique_lock<std::mutex> xWake(m_xWake);
        // Coming back to Wait after a time-out means that the thread has finished that pass, so
        // the pass is counted here and Tick is woken. Returns that follow a command are not
        // counted.
        if (m_bInPass) {
            m_bInPass = false;
            ++m_iPasses;
            m_xChanged.notify_all();
        }
        m_xChanged.wait(xWake, [this]() { return m_bCommand || m_iTicks > 0; });
        // A command goes before a waiting tick, which stays counted for the next call.
        if (m_bCommand) {
            m_bCommand = false;
            return kiWaitCommand;
        }
        --m_iTicks;
        m_bInPass = true;
        return kiWaitTimeout;
    }
    void SignalCommand() override
    {
        std::lock_guard<std::mutex> xWake(m_xWake);
        // A flag and not a counter: several signals before the next Wait end a single wait.
        m_bCommand = true;
        m_xChanged.notify_all();
    }
    void Spin() override { std::this_thread::yield(); }

    // One time-out, returning once the thread has finished with it.
    void Tick()
    {
        std::unique_lock<std::mutex> xWake(m_xWake);
        // The target is fixed under the lock before the tick is given, so the pass cannot finish
        // unnoticed. Without a running thread this would wait forever.
        const int32_t iTarget = m_iPasses + 1;
        ++m_iTicks;
        m_xChanged.notify_all();
        m_xChanged.wait(xWake, [&]() { return m_iPasses >= iTarget; });
    }

private:
    bool m_bStarts;
    // The player's own lock, kept apart from m_xWake, which guards the wake-up state below.
    std::mutex m_xLock;
    std::thread m_xThread;
    std::mutex m_xWake;
    std::condition_variable m_xChanged;
    bool m_bCommand = false;
    int32_t m_iTicks = 0;
    bool m_bInPass = false;
    int32_t m_iPasses = 0;
};

class OggVorbisPlayerTest : public ::testing::Test
{
protected:
    YOggVorbisPlayer& Player(bool p_bThreadStarts = true)
    {
        auto pxHost = std::make_unique<COggTickHost>(p_bThreadStarts);
        // The raw pointer is taken before the host moves into the player and is valid for as long
        // as that player lives.
        m_pxHost = pxHost.get();
        // A second call destroys the previous player, so references returned earlier must not be
        // used after it.
        m_pxPlayer =
            std::make_unique<YOggVorbisPlayer>([this]() { return std::make_unique<COggToneDecoder>(m_xFiles); },
                                               std::make_unique<CWaveRecorder>(m_xWave), std::move(pxHost));
        return *m_pxPlayer;
    }

    // Plays what is queued and refills every header, as one time-out does.
    void PlayQueuedAndRefill()
    {
        // Two bytes for each value written. On the first call nothing has been written, so the
        // position stays 0 and the pass just fills the three headers; the position is therefore
        // one pass behind what was queued.
        m_xWave.m_iPlayedBytes = static_cast<int64_t>(m_xWave.m_viWritten.size()) * 2;
        for (bool& rbDone : m_xWave.m_abDone) {
            rbDone = true;
        }
        m_pxPlayer->ServiceOutput();
    }

    // The table and the record are declared before the player, so they are destroyed after it, and
    // its decoder and output can still use them while it shuts down.
    OggToneFiles m_xFiles;
    SWaveRecord m_xWave;
    COggTickHost* m_pxHost = nullptr;
    std::unique_ptr<YOggVorbisPlayer> m_pxPlayer;
};

TEST_F(OggVorbisPlayerTest, BuffersAreAFifthOfASecond)
{
    m_xFiles["stereo.ogg"] = SOggTone{2, 44100, 44100, 1};
    m_xFiles["mono.ogg"] = SOggTone{1, 8000, 8000, 1};
    YOggVorbisPlayer& rxPlayer = Player();
    ASSERT_TRUE(rxPlayer.Play("stereo.ogg", 0));
    // 44100 frames of 4 bytes are 176400 bytes a second, a fifth of which is 35280; the ring holds
    // three such buffers. For the mono file it is 8000 * 2 / 5 = 3200.
    EXPECT_EQ(rxPlayer.GetBufferSize(), 35280);
    EXPECT_EQ(rxPlayer.GetRingSize(), 105840);
    EXPECT_EQ(rxPlayer.GetFile(), YStr("stereo.ogg"));
    ASSERT_TRUE(rxPlayer.Play("mono.ogg", 0));
    EXPECT_EQ(rxPlayer.GetBufferSize(), 3200);
    // The second Play closed the first output, and the first Play had nothing to close.
    EXPECT_EQ(m_xWave.m_iCloses, 1);
}

TEST_F(OggVorbisPlayerTest, StreamFormatsOutsideTheBoundsAreRefused)
{
    // Each entry breaks one limit: channels run from 1 to 8 and rates from 8000 to 192000. The
    // good entries sit on both ends.
    const SOggTone axBad[] = {{0, 44100, 10, 1},  {9, 44100, 10, 1},  {2, 7999, 10, 1},
                              {2, 192001, 10, 1}, {-1, 44100, 10, 1}, {2, 0, 10, 1}};
    const SOggTone axGood[] = {{1, 8000, 10, 1}, {8, 192000, 10, 1}};
    YOggVorbisPlayer& rxPlayer = Player();
    for (const SOggTone& rxTone : axBad) {
        m_xFiles["x.ogg"] = rxTone;
        EXPECT_FALSE(rxPlayer.Play("x.ogg", 0)) << rxTone.m_iChannels << " " << rxTone.m_iRate;
        EXPECT_EQ(rxPlayer.GetRingSize(), 0);
        EXPECT_FALSE(m_xWave.m_bOpen);
    }
    for (const SOggTone& rxTone : axGood) {
        m_xFiles["x.ogg"] = rxTone;
        EXPECT_TRUE(rxPlayer.Play("x.ogg", 0)) << rxTone.m_iChannels << " " << rxTone.m_iRate;
    }
    // The last good file was still playing, so the empty name shows that a failed Play does not
    // leave the old file in place.
    EXPECT_FALSE(rxPlayer.Play("missing.ogg", 0));
    EXPECT_EQ(rxPlayer.GetFile(), YStr(""));
}

TEST_F(OggVorbisPlayerTest, FadeStepsOncePerSampleValueAndHoldsTheTarget)
{
    m_xFiles["a.ogg"] = SOggTone{2, 44100, 441000, 10000};
    YOggVorbisPlayer& rxPlayer = Player();
    ASSERT_TRUE(rxPlayer.Play("a.ogg", 0));
    // The fade lasts 44100 sample values for 1000 ms at this rate, counting both channels, so in
    // stereo it is over after 22050 frames.
    rxPlayer.Fade(1.0f, 0.0f, 1000);
    EXPECT_EQ(rxPlayer.GetFadeTargetVolume(), 0.0f);
    for (int32_t i = 0; i < 3; ++i) {
        PlayQueuedAndRefill();
    }
    const std::vector<int16_t>& rviOut = m_xWave.m_viWritten;
    ASSERT_EQ(rviOut.size(), 3u * 35280 / 2 * 3);
    EXPECT_GT(rviOut[43000], 0);
    // Half way the level is about 127.
    EXPECT_NEAR(rviOut[22049], 10000 * 127 / 255, 40);
    for (size_t i = 44099; i < rviOut.size(); ++i) {
        ASSERT_EQ(rviOut[i], 0) << i;
    }
    EXPECT_EQ(rxPlayer.GetFadeVolume(), 0.0f);
}

TEST_F(OggVorbisPlayerTest, VolumesScaleAndClamp)
{
    m_xFiles["a.ogg"] = SOggTone{2, 44100, 441000, 1000};
    m_xFiles["n.ogg"] = SOggTone{1, 44100, 441000, -1000};
    YOggVorbisPlayer& rxPlayer = Player();
    EXPECT_EQ(rxPlayer.GetVolume(), 0.0f) << "no device open";
    ASSERT_TRUE(rxPlayer.Play("a.ogg", 0));
    rxPlayer.SetVolume(0.5f);
    rxPlayer.Refill(0);
    // 0.5 becomes level 127 of 255, and 1000 * 127 / 255 is 498 after truncation. The negative
    // tone gives -498, so rounding goes toward zero on both sides.
    EXPECT_EQ(m_xWave.m_viWritten.front(), 498);
    EXPECT_EQ(m_xWave.m_viWritten.back(), 498);
    // The volume is not set again, so the result for this file also shows that it survives a new
    // Play.
    ASSERT_TRUE(rxPlayer.Play("n.ogg", 0));
    rxPlayer.Refill(1);
    EXPECT_EQ(m_xWave.m_viWritten.back(), -498);

    struct SVolumeCase
    {
        float m_fIn;
        float m_fOut;
    };
    // Values outside 0 to 1 are clamped and NaN counts as 0. What is read back is the stored
    // level, so 0.5 returns as 127 / 255.
    const SVolumeCase axCases[] = {{1.5f, 1.0f}, {-0.5f, 0.0f}, {std::nanf(""), 0.0f}, {0.5f, 127.0f / 255.0f}};
    for (const SVolumeCase& rxCase : axCases) {
        rxPlayer.SetVolume(rxCase.m_fIn);
        rxPlayer.SetFadeVolume(rxCase.m_fIn);
        EXPECT_FLOAT_EQ(rxPlayer.GetVolume(), rxCase.m_fOut) << rxCase.m_fIn;
        EXPECT_FLOAT_EQ(rxPlayer.GetFadeVolume(), rxCase.m_fOut) << rxCase.m_fIn;
    }
}

TEST_F(OggVorbisPlayerTest, ContinuationFollowsWithoutAGap)
{
    m_xFiles["a.ogg"] = SOggTone{2, 44100, 44100, 100};
    m_xFiles["b.ogg"] = SOggTone{2, 44100, 44100, 200};
    YOggVorbisPlayer& rxPlayer = Player();
    ASSERT_TRUE(rxPlayer.Play("a.ogg", 0));
    rxPlayer.SetNextFile("b.ogg");
    EXPECT_DOUBLE_EQ(rxPlayer.GetLength(), 1.0);
    // The switch comes in the second pass, once 0.6 s has been heard: the
    // position must not fall back until the next pass.
    float fLast = -1.0f;
    for (int32_t i = 0; i < 4; ++i) {
        PlayQueuedAndRefill();
        EXPECT_GT(rxPlayer.GetPosition(), fLast) << "pass " << i;
        fLast = rxPlayer.GetPosition();
    }
    // Four passes wrote 2.4 s; the first three passes' 1.8 s were heard.
    EXPECT_NEAR(rxPlayer.GetPosition(), 1.8f, 1e-4);
    // The length now covers both files, in step with a position that runs on across the join.
    EXPECT_DOUBLE_EQ(rxPlayer.GetLength(), 2.0);
    EXPECT_EQ(rxPlayer.GetFile(), YStr("b.ogg"));
    EXPECT_EQ(rxPlayer.GetNextFile(), YStr(""));
    const std::vector<int16_t>& rviOut = m_xWave.m_viWritten;
    // One second of stereo is 88200 values, so index 88199 is the last of the first file and the
    // next one already belongs to the second.
    EXPECT_EQ(rviOut[88199], 100);
    EXPECT_EQ(rviOut[88200], 200);
    EXPECT_EQ(rviOut[88200 + 88199], 200);
    EXPECT_EQ(rviOut[88200 + 88200], 0) << "after both, silence";
}

TEST_F(OggVorbisPlayerTest, ContinuationOfAnotherFormatIsRefused)
{
    m_xFiles["a.ogg"] = SOggTone{2, 44100, 22050, 100};
    m_xFiles["slow.ogg"] = SOggTone{2, 22050, 22050, 200};
    YOggVorbisPlayer& rxPlayer = Player();
    ASSERT_TRUE(rxPlayer.Play("a.ogg", 0));
    rxPlayer.SetNextFile("slow.ogg");
    tltest::CLogCapture xLog;
    PlayQueuedAndRefill();
    PlayQueuedAndRefill();
    // The first file ends within the first pass, and the second pass finds the same unsuitable
    // continuation, yet the refusal is logged once.
    EXPECT_EQ(xLog.Texts("Yem.OggVorbisPlayer").size(), 1u);
    EXPECT_EQ(rxPlayer.GetFile(), YStr("a.ogg"));
    // The refused name stays set, and silence follows the 44100 values of the first file.
    EXPECT_EQ(rxPlayer.GetNextFile(), YStr("slow.ogg"));
    const std::vector<int16_t>& rviOut = m_xWave.m_viWritten;
    EXPECT_EQ(rviOut[44099], 100);
    for (size_t i = 44100; i < rviOut.size(); ++i) {
        ASSERT_EQ(rviOut[i], 0) << i;
    }
}

TEST_F(OggVorbisPlayerTest, EndWithoutContinuationQueuesSilenceWhileThePositionAdvances)
{
    m_xFiles["a.ogg"] = SOggTone{1, 44100, 4410, 300};
    YOggVorbisPlayer& rxPlayer = Player();
    ASSERT_TRUE(rxPlayer.Play("a.ogg", 0));
    for (int32_t i = 0; i < 3; ++i) {
        PlayQueuedAndRefill();
    }
    // Three passes queue 1.8 s, of which the first two, 1.2 s, have been heard. The file lasts 0.1
    // s, so the position goes on through the silence.
    EXPECT_NEAR(rxPlayer.GetPosition(), 1.2f, 1e-4);
    EXPECT_EQ(m_xWave.m_viWritten.size(), 9u * 8820);
    EXPECT_EQ(m_xWave.m_viWritten[4409], 300);
    EXPECT_EQ(m_xWave.m_viWritten[4410], 0);
    EXPECT_EQ(m_xWave.m_viWritten.back(), 0);
    EXPECT_TRUE(m_xWave.m_bOpen);
}

TEST_F(OggVorbisPlayerTest, EdgesOfClosingFadingNamingAndStarting)
{
    m_xFiles["a.ogg"] = SOggTone{2, 44100, 44100, 1000};
    const std::string sLong(600, 'n');
    m_xFiles[sLong] = SOggTone{2, 44100, 44100, 1000};
    YOggVorbisPlayer& rxPlayer = Player();
    rxPlayer.Stop();
    EXPECT_EQ(m_xWave.m_iCloses, 0);
    // The target is kept even though no device is open.
    rxPlayer.Fade(1.0f, 0.0f, 1000);
    EXPECT_EQ(rxPlayer.GetFadeTargetVolume(), 0.0f);

    ASSERT_TRUE(rxPlayer.Play("a.ogg", 0));
    // A duration of zero, like the negative one further down, jumps straight to the target, so the
    // next refill is already silent.
    rxPlayer.Fade(1.0f, 0.0f, 0);
    EXPECT_EQ(rxPlayer.GetFadeVolume(), 0.0f);
    rxPlayer.Refill(0);
    EXPECT_EQ(m_xWave.m_viWritten.front(), 0);
    rxPlayer.Fade(0.0f, 1.0f, -5);
    EXPECT_EQ(rxPlayer.GetFadeVolume(), 1.0f);

    rxPlayer.SetNextFile(sLong.c_str());
    EXPECT_EQ(rxPlayer.GetNextFile().GetLength(), 511);
    rxPlayer.SetNextFile(nullptr);
    EXPECT_EQ(rxPlayer.GetNextFile(), YStr(""));
    // The decoder finds the file by all 600 characters, so Play passes the full name on, and just
    // the name it reports is cut to 511.
    ASSERT_TRUE(rxPlayer.Play(sLong.c_str(), 0));
    EXPECT_EQ(rxPlayer.GetFile().GetLength(), 511);

    YOggVorbisPlayer& rxStuck = Player(false);
    // The output opens before the thread fails to start, so Play has to undo that and leave
    // neither a ring nor a file name.
    EXPECT_FALSE(rxStuck.Play("a.ogg", 0));
    EXPECT_EQ(rxStuck.GetRingSize(), 0);
    EXPECT_FALSE(m_xWave.m_bOpen);
    EXPECT_EQ(rxStuck.GetFile(), YStr(""));
}

TEST_F(OggVorbisPlayerTest, OutputThreadRefillsOnTimeOutsOnceTold)
{
    m_xFiles["a.ogg"] = SOggTone{2, 44100, 441000, 1000};
    YOggVorbisPlayer& rxPlayer = Player();
    ASSERT_TRUE(rxPlayer.Play("a.ogg", 0));
    // Tick returns after the pass is complete, so the record can be read here without racing the
    // output thread.
    m_pxHost->Tick();
    EXPECT_EQ(m_xWave.m_viHeaders, (std::vector<int32_t>{0, 1, 2}));
    // The decoder runs ahead of what is heard by the three buffers.
    EXPECT_EQ(rxPlayer.GetPositionPCM(), 3 * 8820);
    EXPECT_EQ(rxPlayer.GetPosition(), 0.0f);
    // One header is done and one buffer of 35280 bytes has been heard, so this header alone is
    // refilled and the position becomes 0.2 s.
    m_xWave.m_abDone[1] = true;
    m_xWave.m_iPlayedBytes = 35280;
    m_pxHost->Tick();
    EXPECT_EQ(m_xWave.m_viHeaders, (std::vector<int32_t>{0, 1, 2, 1}));
    EXPECT_NEAR(rxPlayer.GetPosition(), 0.2f, 1e-6);
    m_pxHost->Tick();
    EXPECT_EQ(m_xWave.m_viHeaders.size(), 4u) << "nothing done, nothing written";
    rxPlayer.Stop();
    EXPECT_FALSE(m_xWave.m_bOpen);
    EXPECT_EQ(rxPlayer.GetFile(), YStr(""));
}

}  // namespace
