#pragma once
// Streams of the DirectSound layer: each plays a looping DirectSound buffer
// that one feeder thread keeps filled a little ahead of the play cursor from
// the stream's feed. Every call locks the set, so the thread and the caller
// never touch a stream at the same time.
#include "veskLogic/veskStreamFeed.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

struct IDirectSound8;
struct IDirectSoundBuffer;

namespace Vesk {

class CSoundStreamWin
{
public:
    explicit CSoundStreamWin(std::unique_ptr<CStreamFeed> p_pxFeed);
    ~CSoundStreamWin();
    CSoundStreamWin(const CSoundStreamWin&) = delete;
    CSoundStreamWin& operator=(const CSoundStreamWin&) = delete;

    bool CreateBuffer(IDirectSound8* p_pxDevice);
    CStreamFeed& Feed() { return *m_pxFeed; }
    void Start();
    void Pause(bool p_bPause);
    void SetVolumePan(int32_t p_iVolume, int32_t p_iPan);
    int32_t GetStatus() const;
    // Counts what was played and writes what comes next.
    void Pump();

private:
    void Write(uint32_t p_iBytes);

    std::unique_ptr<CStreamFeed> m_pxFeed;
    IDirectSoundBuffer* m_pxBuffer = nullptr;
    uint32_t m_iFrameBytes = 0;
    uint32_t m_iBufferBytes = 0;
    uint32_t m_iAheadBytes = 0;
    uint32_t m_iLastPlay = 0;
    uint64_t m_iWrittenBytes = 0;
    uint64_t m_iPlayedBytes = 0;
    bool m_bStarted = false;
    bool m_bPaused = false;
    bool m_bDone = false;
};

class CStreamSetWin
{
public:
    CStreamSetWin() = default;
    ~CStreamSetWin();
    CStreamSetWin(const CStreamSetWin&) = delete;
    CStreamSetWin& operator=(const CStreamSetWin&) = delete;

    // Opens a ".mp3" or ".wav" file through yfopen as stream p_iId; false
    // when it is missing or can't be played.
    bool Open(IDirectSound8* p_pxDevice, uint32_t p_iId, const char* p_pkName);
    bool Has(uint32_t p_iId);
    void Close(uint32_t p_iId);
    void CloseAll();

    void SetStartMs(uint32_t p_iId, int32_t p_iMs);
    void SetLoopCount(uint32_t p_iId, int32_t p_iCount);
    void Start(uint32_t p_iId);
    void Pause(uint32_t p_iId, bool p_bPause);
    int32_t GetStatus(uint32_t p_iId);
    int32_t GetPositionMs(uint32_t p_iId);
    void SetVolumePan(uint32_t p_iId, int32_t p_iVolume, int32_t p_iPan);
    void SetRampTime(uint32_t p_iId, int32_t p_iMs);
    void SetRampTo(uint32_t p_iId, float p_fGain);
    float GetRampAt(uint32_t p_iId);

private:
    CSoundStreamWin* Find(uint32_t p_iId);
    void Run();

    std::mutex m_xLock;
    std::condition_variable m_xWake;
    std::map<uint32_t, std::unique_ptr<CSoundStreamWin>> m_mStreams;
    std::thread m_xFeeder;
    bool m_bQuit = false;
};

}  // namespace Vesk
