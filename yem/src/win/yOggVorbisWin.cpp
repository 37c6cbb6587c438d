// The music player's Windows parts: vorbisfile on a file opened through
// yfopen, waveOut with an event callback, and a Win32 thread with one
// critical section and two auto-reset events.
#include "yem/win/yCriticalSection.h"
#include "yem/yFileOpen.h"
#include "yem/yOggVorbisPlayer.h"

#include <windows.h>

#include <mmsystem.h>
#include <process.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>

namespace {

size_t OggFileRead(void* p_pBuffer, size_t p_iSize, size_t p_iCount, void* p_pSource)
{
    return fread(p_pBuffer, p_iSize, p_iCount, static_cast<FILE*>(p_pSource));
}

// The 64-bit seek takes the whole ogg_int64_t offset, since long has only 32 bits on Windows.
int OggFileSeek(void* p_pSource, ogg_int64_t p_iOffset, int p_iWhence)
{
    return _fseeki64(static_cast<FILE*>(p_pSource), p_iOffset, p_iWhence);
}

// ov_clear reaches the file through this callback, so a file opened with yfopen is also closed
// with yfclose.
int OggFileClose(void* p_pSource)
{
    return yfclose(static_cast<FILE*>(p_pSource));
}

long OggFileTell(void* p_pSource)
{
    return static_cast<long>(_ftelli64(static_cast<FILE*>(p_pSource)));
}

// m_bOpen tells whether m_xFile holds a live stream. While it is false, the queries answer with
// defaults or zero and seeking does nothing, so no vorbisfile call sees an unopened structure.
class COggVorbisFileDecoder : public IOggDecoder
{
public:
    ~COggVorbisFileDecoder() override { Clear(); }

    bool Open(const char* p_pkFile) override
    {
        // Opening again would overwrite m_xFile, and the earlier file could then no longer be
        // closed.
        Clear();
        FILE* pxFile = yfopen(p_pkFile, "rb");
        if (pxFile == nullptr) {
            return false;
        }
        // The order is fixed by ov_callbacks: read, seek, close, tell.
        const ov_callbacks xCallbacks = {&OggFileRead, &OggFileSeek, &OggFileClose, &OggFileTell};
        // The null pointer and zero say that no bytes were read from the file beforehand. On
        // success m_xFile takes over pxFile, and only ov_clear closes it.
        if (ov_open_callbacks(pxFile, &m_xFile, nullptr, 0, xCallbacks) != 0) {
            // On failure the stream was not taken over.
            yfclose(pxFile);
            return false;
        }
        m_bOpen = true;
        return true;
    }

    void Clear() override
    {
        if (m_bOpen) {
            ov_clear(&m_xFile);
            m_bOpen = false;
        }
    }

    SInfo GetInfo() override
    {
        SInfo xInfo;
        if (!m_bOpen) {
            return xInfo;
        }
        // For the info and the comments, -1 means the current logical stream; for the bit rate and
        // the sample total below it means the whole file.
        if (const vorbis_info* pxInfo = ov_info(&m_xFile, -1)) {
            xInfo.m_iChannels = pxInfo->channels;
            xInfo.m_iRate = static_cast<int32_t>(pxInfo->rate);
        }
        xInfo.m_iBitRate = static_cast<int32_t>(ov_bitrate(&m_xFile, -1));
        xInfo.m_iPCMTotal = ov_pcm_total(&m_xFile, -1);
        if (const vorbis_comment* pxComment = ov_comment(&m_xFile, -1)) {
            xInfo.m_sVendor = pxComment->vendor != nullptr ? pxComment->vendor : "";
            for (int i = 0; i < pxComment->comments; ++i) {
                if (pxComment->user_comments[i] != nullptr) {
                    xInfo.m_vsComments.emplace_back(pxComment->user_comments[i]);
                }
            }
        }
        return xInfo;
    }

    void SeekPCM(int64_t p_iSample) override
    {
        if (m_bOpen) {
            ov_pcm_seek(&m_xFile, p_iSample);
        }
    }

    int64_t TellPCM() override { return m_bOpen ? ov_pcm_tell(&m_xFile) : 0; }

    // Returns the bytes decoded, which can be fewer than asked for, 0 at the end of the stream or
    // when nothing is open, and a negative vorbisfile code on an error.
    int32_t Read(char* p_pBuffer, int32_t p_iBytes) override
    {
        if (!m_bOpen) {
            return 0;
        }
        int iSection = 0;
        // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples, the layout that
        // CWaveOutDevice::Open sets up.
        return static_cast<int32_t>(ov_read(&m_xFile, p_pBuffer, p_iBytes, 0, 2, 1, &iSection));
    }

private:
    OggVorbis_File m_xFile{};
    bool m_bOpen = false;
};

// Plays from a ring of kiHeaders buffers whose memory belongs to the caller. Open comes first,
// then Prepare for a header before its first Write; the data must stay in place until Close,
// because the headers only point to it.
class CWaveOutDevice : public IWaveOutput
{
public:
    explicit CWaveOutDevice(HANDLE p_hEvent) : m_hEvent(p_hEvent) {}
    ~CWaveOutDevice() override { Close(); }

    bool Open(int32_t p_iChannels, int32_t p_iRate) override
    {
        WAVEFORMATEX xFormat{};
        xFormat.wFormatTag = WAVE_FORMAT_PCM;
        xFormat.nChannels = static_cast<WORD>(p_iChannels);
        xFormat.nSamplesPerSec = static_cast<DWORD>(p_iRate);
        xFormat.wBitsPerSample = 16;
        // One block is a 16-bit sample for every channel: stereo gives 4 bytes, and at 44100 Hz
        // the next line yields 176400 bytes per second.
        xFormat.nBlockAlign = static_cast<WORD>(2 * p_iChannels);
        xFormat.nAvgBytesPerSec = xFormat.nBlockAlign * xFormat.nSamplesPerSec;
        const MMRESULT iResult =
            waveOutOpen(&m_hWave, WAVE_MAPPER, &xFormat, reinterpret_cast<DWORD_PTR>(m_hEvent), 0, CALLBACK_EVENT);
        if (iResult != MMSYSERR_NOERROR) {
            m_hWave = nullptr;
            return false;
        }
        return true;
    }

    bool Prepare(int32_t p_iHeader, char* p_pData, uint32_t p_iBytes) override
    {
        WAVEHDR& rxHeader = m_axHeaders[p_iHeader];
        // Starting from zero matters, because the flags must be clear before waveOutPrepareHeader.
        rxHeader = WAVEHDR{};
        rxHeader.lpData = p_pData;
        rxHeader.dwBufferLength = p_iBytes;
        if (waveOutPrepareHeader(m_hWave, &rxHeader, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            // The zero length tells Close that there is nothing to unprepare here.
            rxHeader = WAVEHDR{};
            return false;
        }
        // A buffer that was never queued counts as played, so IsDone offers it for filling
        // straight away.
        rxHeader.dwFlags |= WHDR_DONE;
        return true;
    }

    bool IsDone(int32_t p_iHeader) override { return (m_axHeaders[p_iHeader].dwFlags & WHDR_DONE) != 0; }

    bool Write(int32_t p_iHeader, uint32_t p_iBytes) override
    {
        WAVEHDR& rxHeader = m_axHeaders[p_iHeader];
        rxHeader.dwBufferLength = p_iBytes;
        // Cleared before queuing, because the device sets the flag again once the buffer has been
        // played; clearing it afterwards could wipe out that report.
        rxHeader.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
        return waveOutWrite(m_hWave, &rxHeader, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
    }

    int64_t GetPositionBytes() override
    {
        MMTIME xTime{};
        // The device may answer in another unit than the one requested, so wType is checked again
        // after the call.
        xTime.wType = TIME_BYTES;
        if (m_hWave == nullptr || waveOutGetPosition(m_hWave, &xTime, sizeof(MMTIME)) != MMSYSERR_NOERROR ||
            xTime.wType != TIME_BYTES) {
            return 0;
        }
        return xTime.u.cb;
    }

    void Close() override
    {
        if (m_hWave == nullptr) {
            return;
        }
        // Nothing queued may still be played from the ring.
        waveOutReset(m_hWave);
        for (WAVEHDR& rxHeader : m_axHeaders) {
            if (rxHeader.dwBufferLength != 0) {
                waveOutUnprepareHeader(m_hWave, &rxHeader, sizeof(WAVEHDR));
            }
            rxHeader = WAVEHDR{};
        }
        // waveOutClose refuses while buffers are still queued, so it has to follow the reset.
        waveOutClose(m_hWave);
        m_hWave = nullptr;
    }

private:
    // Borrowed from the host, which closes it; this class only passes it to waveOutOpen.
    HANDLE m_hEvent;
    HWAVEOUT m_hWave = nullptr;
    WAVEHDR m_axHeaders[kiHeaders]{};
};

// Both events reset themselves when a wait returns for them, and several signals before one wait
// merge into a single wake-up. A woken thread must therefore check all pending work, not count
// signals.
class COggPlayerHostWin : public IOggPlayerHost
{
public:
    COggPlayerHostWin()
        : m_hCommand(CreateEventA(nullptr, FALSE, FALSE, nullptr)),
          m_hWave(CreateEventA(nullptr, FALSE, FALSE, nullptr))
    {
    }
    ~COggPlayerHostWin() override
    {
        // The thread may be waiting on these events, so it must have ended before they are closed.
        // Nothing here asks it to stop; that has to happen beforehand, or the join waits forever.
        JoinThread();
        CloseHandle(m_hCommand);
        CloseHandle(m_hWave);
    }
    COggPlayerHostWin(const COggPlayerHostWin&) = delete;
    COggPlayerHostWin& operator=(const COggPlayerHostWin&) = delete;

    HANDLE GetWaveEvent() const { return m_hWave; }

    void Lock() override { m_xLock.Enter(); }
    void Unlock() override { m_xLock.Leave(); }

    bool StartThread(void (*p_pfProc)(void*), void* p_pArg) override
    {
        // An earlier thread is waited for first, since its handle and arguments are about to be
        // replaced.
        JoinThread();
        m_pfProc = p_pfProc;
        m_pArg = p_pArg;
        // The new thread may run Main at once, so m_pfProc and m_pArg are set before this call.
        // _beginthreadex returns 0 on failure, which the null test catches.
        m_hThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &COggPlayerHostWin::Main, this, 0, nullptr));
        return m_hThread != nullptr;
    }

    // Does nothing without a thread, so repeated calls are harmless. The thread must not call it
    // on itself, as it would wait for its own end.
    void JoinThread() override
    {
        if (m_hThread != nullptr) {
            WaitForSingleObject(m_hThread, INFINITE);
            CloseHandle(m_hThread);
            m_hThread = nullptr;
        }
    }

    void RaisePriority() override { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL); }

    int32_t Wait(int32_t p_iMilliseconds) override
    {
        // When both events are set, the lower index is reported and only that one is reset. A
        // command thus goes first, and the wave event stays set for the next wait.
        const HANDLE ahEvents[2] = {m_hCommand, m_hWave};
        // A value of -1 becomes 0xFFFFFFFF, which is INFINITE.
        const DWORD iWoke = WaitForMultipleObjects(2, ahEvents, FALSE, static_cast<DWORD>(p_iMilliseconds));
        if (iWoke == WAIT_OBJECT_0) {
            return kiWaitCommand;
        }
        // A failed wait is also reported as a timeout.
        return iWoke == WAIT_OBJECT_0 + 1 ? kiWaitWave : kiWaitTimeout;
    }

    void SignalCommand() override { SetEvent(m_hCommand); }
    void Spin() override { Sleep(0); }

private:
    static unsigned __stdcall Main(void* p_pSelf)
    {
        auto* pxSelf = static_cast<COggPlayerHostWin*>(p_pSelf);
        pxSelf->m_pfProc(pxSelf->m_pArg);
        return 0;
    }

    YCriticalSection m_xLock;
    HANDLE m_hCommand;
    HANDLE m_hWave;
    HANDLE m_hThread = nullptr;
    void (*m_pfProc)(void*) = nullptr;
    void* m_pArg = nullptr;
};

}  // namespace

std::unique_ptr<IOggDecoder> YMakeVorbisFileDecoder()
{
    return std::make_unique<COggVorbisFileDecoder>();
}

void YOggVorbisPlayer::Create(YOggVorbisPlayer*& po_rpHolder)
{
    // The host comes first because the device needs its wave event.
    auto pxHost = std::make_unique<COggPlayerHostWin>();
    auto pxOutput = std::make_unique<CWaveOutDevice>(pxHost->GetWaveEvent());
    po_rpHolder = new YOggVorbisPlayer(&YMakeVorbisFileDecoder, std::move(pxOutput), std::move(pxHost));
}
