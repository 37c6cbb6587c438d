#pragma once
// Streams one Ogg Vorbis file at a time to the wave output from a thread of
// its own, with a master volume, a linear fade and a continuation file that
// follows without a gap. The decoder, the wave output and the thread with
// its lock and events are seams; on Windows they are vorbisfile, waveOut and
// Win32 threads (YOggVorbisPlayer::Create).
#include "yem/yStr.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One open Ogg Vorbis stream.
class IOggDecoder
{
public:
    struct SInfo
    {
        int32_t m_iChannels = 0;
        int32_t m_iRate = 0;
        int32_t m_iBitRate = 0;
        // Samples per channel; negative when the stream can't tell.
        int64_t m_iPCMTotal = 0;
        YStr m_sVendor;
        std::vector<YStr> m_vsComments;
    };

    virtual ~IOggDecoder() = default;
    // Opens the file "rb" and the stream on it; false leaves nothing open.
    virtual bool Open(const char* p_pkFile) = 0;
    virtual void Clear() = 0;
    virtual SInfo GetInfo() = 0;
    virtual void SeekPCM(int64_t p_iSample) = 0;
    virtual int64_t TellPCM() = 0;
    // Signed 16-bit little-endian samples, interleaved; below 1 at the end
    // or on an error.
    virtual int32_t Read(char* p_pBuffer, int32_t p_iBytes) = 0;
};

// vorbisfile over a file opened "rb" through yfopen. (Windows)
std::unique_ptr<IOggDecoder> YMakeVorbisFileDecoder();

// The wave output with three headers, one per third of the ring.
class IWaveOutput
{
public:
    static constexpr int32_t kiHeaders = 3;

    virtual ~IWaveOutput() = default;
    // 16-bit PCM of the channels and rate.
    virtual bool Open(int32_t p_iChannels, int32_t p_iRate) = 0;
    // A prepared header counts as done until it is written.
    virtual bool Prepare(int32_t p_iHeader, char* p_pData, uint32_t p_iBytes) = 0;
    virtual bool IsDone(int32_t p_iHeader) = 0;
    virtual bool Write(int32_t p_iHeader, uint32_t p_iBytes) = 0;
    // Bytes played since the output was opened.
    virtual int64_t GetPositionBytes() = 0;
    // Stops what is queued, unprepares the headers and closes; nothing when
    // closed.
    virtual void Close() = 0;
};

// The output thread, the lock and the two auto-reset events.
class IOggPlayerHost
{
public:
    static constexpr int32_t kiWaitTimeout = 0;
    static constexpr int32_t kiWaitCommand = 1;
    static constexpr int32_t kiWaitWave = 2;

    virtual ~IOggPlayerHost() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // False when no thread could be started.
    virtual bool StartThread(void (*p_pfProc)(void*), void* p_pArg) = 0;
    // Waits for the thread started last to end.
    virtual void JoinThread() = 0;
    // Called by the thread itself.
    virtual void RaisePriority() = 0;
    // One of kiWait...
    virtual int32_t Wait(int32_t p_iMilliseconds) = 0;
    virtual void SignalCommand() = 0;
    // Gives up the rest of the time slice (Sleep(0)).
    virtual void Spin() = 0;
};

class YOggVorbisPlayer
{
public:
    using DecoderMaker = std::function<std::unique_ptr<IOggDecoder>()>;

    // Names keep at most this many characters.
    static constexpr size_t kiMaxName = 511;
    static constexpr int32_t kiMinRate = 8000;
    static constexpr int32_t kiMaxRate = 192000;
    static constexpr int32_t kiMaxChannels = 8;
    static constexpr int32_t kiWakeMs = 100;

    YOggVorbisPlayer(DecoderMaker p_fnDecoders, std::unique_ptr<IWaveOutput> p_pxOutput,
                     std::unique_ptr<IOggPlayerHost> p_pxHost);
    ~YOggVorbisPlayer();
    YOggVorbisPlayer(const YOggVorbisPlayer&) = delete;
    YOggVorbisPlayer& operator=(const YOggVorbisPlayer&) = delete;

    // Over vorbisfile and waveOut. (Windows)
    static void Create(YOggVorbisPlayer*& po_rpHolder);
    static void Destroy(YOggVorbisPlayer*& p_rpHolder);

    bool Play(const char* p_pkFile, int64_t p_iStartPCM);
    void Stop() { Close(); }
    void SetNextFile(const char* p_pkFile);
    YStr GetFile();
    YStr GetNextFile();
    void SetVolume(float p_fVolume);
    void SetFadeVolume(float p_fVolume);
    // Only while the output is open; 0 ms or less goes to the target at once.
    void Fade(float p_fFrom, float p_fTo, int32_t p_iMilliseconds);
    float GetVolume() const;
    float GetFadeVolume() const;
    float GetFadeTargetVolume() const;
    float GetPosition() const { return m_fPosition.load(); }
    double GetLength() const;
    int32_t GetPositionPCM();
    int32_t GetLengthPCM();

    int32_t GetBufferSize() const { return m_iBufferSize; }
    int32_t GetRingSize() const { return static_cast<int32_t>(m_vRing.size()); }

    // What the output thread does on a time-out while playing: notes the
    // done headers, moves the position on and refills them.
    void ServiceOutput();
    // Decodes, levels and writes third k of the ring.
    void Refill(int32_t p_iHeader);

private:
    bool Open(const char* p_pkFile, int64_t p_iStartPCM);
    bool OpenOutput();
    bool OpenNext();
    void TakeInfo(const IOggDecoder::SInfo& p_krInfo);
    int32_t Decode(char* p_pOut, int32_t p_iBytes);
    void Level(char* p_pData, int32_t p_iBytes);
    void Close();
    void CloseAll();
    bool StartThread();
    void StopThread();
    void SendCommand(int32_t p_iCommand);
    static void ThreadEntry(void* p_pArg);
    void ThreadProc();
    bool IsOutputOpen() const { return m_bOutputOpen.load(); }

    DecoderMaker m_fnDecoders;
    std::unique_ptr<IWaveOutput> m_pxOutput;
    std::unique_ptr<IOggPlayerHost> m_pxHost;
    std::unique_ptr<IOggDecoder> m_pxDecoder;

    std::vector<char> m_vRing;
    std::vector<char> m_vDecode;
    int32_t m_iBufferSize = 0;
    uint64_t m_iBytesQueued = 0;

    std::atomic<int32_t> m_iMasterVolume{255};
    std::atomic<int32_t> m_iFadeLevel{255};
    std::atomic<int32_t> m_iFadeTarget{255};
    double m_fFadeStep = 0.0;
    double m_fFadeLevel = 255.0;

    std::string m_sNextFile;
    std::string m_sFile;
    // The continuation name that failed; it is not tried again.
    bool m_bNextFailed = false;

    std::atomic<bool> m_bOutputOpen{false};
    std::atomic<bool> m_bRunning{false};
    int32_t m_iCommand = 0;
    std::atomic<bool> m_bPlaying{false};

    std::atomic<int32_t> m_iChannels{0};
    std::atomic<int32_t> m_iRate{0};
    std::atomic<int64_t> m_iPCMLength{0};
    std::atomic<int64_t> m_iEarlierPCM{0};
    int64_t m_iDeviceFrames = 0;
    std::atomic<float> m_fPosition{0.0f};
    int32_t m_iBitRate = 0;
    YStr m_sVendor;
    std::vector<YStr> m_vsComments;
};
