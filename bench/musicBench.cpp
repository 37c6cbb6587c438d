// The music player's refill (0.2 s of stereo decoded from the Ogg tone and
// levelled under a running fade) against ov_read of the same bytes alone.
#include "benchHarness.h"
#include "yem/yOggVorbisPlayer.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Times a run of Refill calls made straight from the main thread against a plain ov_read loop
// asking for as many bytes. The null output takes each buffer at once and reports it done, and the
// command host blocks its waiting thread until a command is signalled, so neither a sound device
// nor a timer sets the pace. main plays the file once to check it and to learn the buffer size,
// then runs both sides in turn and keeps the fastest time of each. Both sides open the file before
// their clock starts.
constexpr int32_t kiRefills = 100;

// Takes what is written and drops it.
class CMusicNullOutput : public IWaveOutput
{
public:
    bool Open(int32_t, int32_t) override { return true; }
    bool Prepare(int32_t, char*, uint32_t) override { return true; }
    bool IsDone(int32_t) override { return true; }
    bool Write(int32_t, uint32_t) override { return true; }
    int64_t GetPositionBytes() override { return 0; }
    void Close() override {}
};

// A thread that only answers commands: the bench refills by itself.
class CMusicCommandHost : public IOggPlayerHost
{
public:
    // A std::thread destroyed while still joinable ends the program, so the join happens here at
    // the latest. It waits for the thread's function to return.
    ~CMusicCommandHost() override { JoinThread(); }
    void Lock() override { m_xLock.lock(); }
    void Unlock() override { m_xLock.unlock(); }
    bool StartThread(void (*p_pfProc)(void*), void* p_pArg) override
    {
        m_xThread = std::thread(p_pfProc, p_pArg);
        return true;
    }
    void JoinThread() override
    {
        // False before StartThread and after an earlier join, which lets JoinThread be called more
        // than once.
        if (m_xThread.joinable()) {
            m_xThread.join();
        }
    }
    void RaisePriority() override {}
    int32_t Wait(int32_t) override
    {
        std::unique_lock<std::mutex> xWake(m_xWake);
        // The flag is tested before sleeping, so a command signalled before this call isn't lost,
        // and a spurious wake-up goes back to sleep. The timeout argument is ignored.
        m_xSignal.wait(xWake, [this]() { return m_bCommand; });
        // Cleared under the lock that sets it. Several signals before one Wait count as a single
        // command.
        m_bCommand = false;
        return kiWaitCommand;
    }
    void SignalCommand() override
    {
        std::lock_guard<std::mutex> xWake(m_xWake);
        m_bCommand = true;
        m_xSignal.notify_all();
    }
    void Spin() override { std::this_thread::yield(); }

private:
    std::mutex m_xLock;
    std::thread m_xThread;
    // Guards m_bCommand alone. Being separate from m_xLock, it lets a command be signalled while
    // the caller holds the player's lock.
    std::mutex m_xWake;
    std::condition_variable m_xSignal;
    bool m_bCommand = false;
};

double MusicSeconds(std::chrono::steady_clock::time_point p_xStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - p_xStart).count();
}

// The refills alone: opening the file and starting the thread stay out.
double MusicRefills(YOggVorbisPlayer& p_rxPlayer, const char* p_pkFile)
{
    p_rxPlayer.Play(p_pkFile, 0);
    // 200 for each refill makes 100 * 200 = 20000, as long in milliseconds as the 0.2 s refills
    // together, so the levelling has work to do throughout.
    p_rxPlayer.Fade(1.0f, 0.0f, kiRefills * 200);
    const auto xStart = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kiRefills; ++i) {
        // Walks the output's headers in a ring, keeping the index from 0 to kiHeaders - 1.
        p_rxPlayer.Refill(i % IWaveOutput::kiHeaders);
    }
    const double fTime = MusicSeconds(xStart);
    bench::Keep(p_rxPlayer.GetPositionPCM());
    return fTime;
}

// The same bytes read with ov_read alone, after the same open.
double MusicReadAlone(const char* p_pkFile, int32_t p_iBytes)
{
    OggVorbis_File xFile;
    if (ov_fopen(p_pkFile, &xFile) != 0) {
        // Larger than a real time, so std::min in main passes over a failed open.
        return 1e30;
    }
    std::vector<char> vBuffer(static_cast<size_t>(p_iBytes));
    long long iTotal = 0;
    const auto xStart = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kiRefills; ++i) {
        int32_t iGot = 0;
        int iSection = 0;
        while (iGot < p_iBytes) {
            // Asks for little-endian, 16-bit, signed samples. One call may give far less than
            // requested, hence the loop that moves on by what came.
            const long iRead = ov_read(&xFile, vBuffer.data() + iGot, p_iBytes - iGot, 0, 2, 1, &iSection);
            // Zero means the end of the stream and a negative value an error; either ends this
            // refill short.
            if (iRead < 1) {
                break;
            }
            iGot += static_cast<int32_t>(iRead);
        }
        iTotal += iGot;
    }
    const double fTime = MusicSeconds(xStart);
    ov_clear(&xFile);
    bench::Keep(iTotal);
    return fTime;
}

}  // namespace

int main()
{
    const std::string sFile = TL_MUSIC_OGG;
    YOggVorbisPlayer xPlayer(&YMakeVorbisFileDecoder, std::make_unique<CMusicNullOutput>(),
                             std::make_unique<CMusicCommandHost>());
    if (!xPlayer.Play(sFile.c_str(), 0)) {
        std::printf("the music file %s can't be played\n", sFile.c_str());
        return 1;
    }
    // Rounds down to whole stereo frames of two 16-bit samples, 4 bytes each: 35282 becomes 35280.
    const int32_t iBytes = xPlayer.GetBufferSize() & ~3;
    double fOurs = 1e30;
    double fRef = 1e30;
    for (int32_t iRound = 0; iRound < 7; ++iRound) {
        fOurs = std::min(fOurs, MusicRefills(xPlayer, sFile.c_str()));
        fRef = std::min(fRef, MusicReadAlone(sFile.c_str(), iBytes));
    }
    bench::PrintRatio("music refill with fade", "ov_read alone", fOurs, fRef);
    xPlayer.Stop();
    return 0;
}
