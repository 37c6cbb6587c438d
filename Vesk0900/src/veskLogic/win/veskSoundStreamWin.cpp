/*
 * Plays files through looping DirectSound buffers. CStreamSetWin::Open picks a source by file
 * extension, wraps it in a CStreamFeed and stores the resulting CSoundStreamWin under its id;
 * nothing sounds until Start. The feeder thread in Run then calls Pump on the streams, which turns
 * the play cursor into a running byte count, reports the progress to the feed and refills the
 * buffer through Write. Positions are kept as growing byte totals, whose remainder by the buffer
 * size gives the place in the ring.
 */
#include "veskLogic/win/veskSoundStreamWin.h"

#include "veskLogic/veskSoundDriver.h"
#include "veskLogic/win/veskMp3StreamSourceWin.h"

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Vesk {

namespace {

// Pump sees the cursor only modulo the buffer, so it must run more than once per 500 ms or a full
// lap goes uncounted.
constexpr uint32_t kiBufferMs = 500;
// How far the feeder writes ahead of the play cursor: a fade asked for now
// is heard at most this late.
constexpr uint32_t kiAheadMs = 200;
constexpr int32_t kiFeedPeriodMs = 10;

std::unique_ptr<IStreamSource> OpenSource(const char* p_pkName)
{
    if (HasMp3Extension(p_pkName)) {
        auto pxMp3 = std::make_unique<CMp3StreamSourceWin>();
        return pxMp3->Open(p_pkName) ? std::move(pxMp3) : nullptr;
    }
    auto pxWav = std::make_unique<CWavStreamSource>();
    return pxWav->Open(p_pkName) ? std::move(pxWav) : nullptr;
}

}  // namespace

CSoundStreamWin::CSoundStreamWin(std::unique_ptr<CStreamFeed> p_pxFeed) : m_pxFeed(std::move(p_pxFeed)) {}

CSoundStreamWin::~CSoundStreamWin()
{
    if (m_pxBuffer != nullptr) {
        m_pxBuffer->Stop();
        m_pxBuffer->Release();
    }
}

bool CSoundStreamWin::CreateBuffer(IDirectSound8* p_pxDevice)
{
    WAVEFORMATEX xWave{};
    xWave.wFormatTag = WAVE_FORMAT_PCM;
    xWave.nChannels = static_cast<WORD>(m_pxFeed->GetChannels());
    xWave.nSamplesPerSec = static_cast<DWORD>(m_pxFeed->GetRate());
    xWave.wBitsPerSample = 16;
    xWave.nBlockAlign = static_cast<WORD>(xWave.nChannels * 2);
    xWave.nAvgBytesPerSec = xWave.nSamplesPerSec * xWave.nBlockAlign;
    m_iFrameBytes = xWave.nBlockAlign;
    // Dividing and multiplying by the frame size drops partial frames: 11025 Hz mono is 22050
    // bytes per second, so 11025 for half a second, and 11024 after rounding.
    m_iBufferBytes = xWave.nAvgBytesPerSec * kiBufferMs / 1000 / m_iFrameBytes * m_iFrameBytes;
    m_iAheadBytes = xWave.nAvgBytesPerSec * kiAheadMs / 1000 / m_iFrameBytes * m_iFrameBytes;
    DSBUFFERDESC xDesc{};
    xDesc.dwSize = sizeof(xDesc);
    // SetVolume and SetPan fail on a buffer made without their flags; DSBCAPS_GLOBALFOCUS keeps
    // the sound going while another window has the focus.
    xDesc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS;
    xDesc.dwBufferBytes = m_iBufferBytes;
    xDesc.lpwfxFormat = &xWave;
    if (FAILED(p_pxDevice->CreateSoundBuffer(&xDesc, &m_pxBuffer, nullptr))) {
        m_pxBuffer = nullptr;
        return false;
    }
    return true;
}

void CSoundStreamWin::Write(uint32_t p_iBytes)
{
    const uint32_t iAt = static_cast<uint32_t>(m_iWrittenBytes % m_iBufferBytes);
    void* apPart[2] = {};
    DWORD aiPart[2] = {};
    // Lock splits a range that runs over the end: in 88200 bytes, 20000 from 80000 come as 8200
    // and 11800. A failed lock leaves m_iWrittenBytes as it was, so a later Pump can try again.
    if (FAILED(m_pxBuffer->Lock(iAt, p_iBytes, &apPart[0], &aiPart[0], &apPart[1], &aiPart[1], 0))) {
        return;
    }
    for (int32_t i = 0; i < 2; ++i) {
        if (apPart[i] != nullptr) {
            m_pxFeed->Fill(static_cast<int16_t*>(apPart[i]), aiPart[i] / m_iFrameBytes);
        }
    }
    m_pxBuffer->Unlock(apPart[0], aiPart[0], apPart[1], aiPart[1]);
    m_iWrittenBytes += p_iBytes;
}

void CSoundStreamWin::Start()
{
    if (m_bStarted || m_pxBuffer == nullptr) {
        return;
    }
    // Never cleared again, so a finished stream can't be started a second time.
    m_bStarted = true;
    // Filled before Play, so the cursor meets fresh samples from the first byte.
    Write(m_iAheadBytes);
    m_pxBuffer->SetCurrentPosition(0);
    m_pxBuffer->Play(0, 0, DSBPLAY_LOOPING);
}

void CSoundStreamWin::Pause(bool p_bPause)
{
    if (!m_bStarted || m_bDone || p_bPause == m_bPaused) {
        return;
    }
    m_bPaused = p_bPause;
    if (p_bPause) {
        // Stop leaves the cursor where it is, so Play resumes there and m_iLastPlay stays right.
        m_pxBuffer->Stop();
    } else {
        m_pxBuffer->Play(0, 0, DSBPLAY_LOOPING);
    }
}

void CSoundStreamWin::SetVolumePan(int32_t p_iVolume, int32_t p_iPan)
{
    if (m_pxBuffer != nullptr) {
        m_pxBuffer->SetVolume(p_iVolume);
        m_pxBuffer->SetPan(p_iPan);
    }
}

int32_t CSoundStreamWin::GetStatus() const
{
    if (!m_bStarted || m_bDone) {
        return ISoundDriver::kiStatusDone;
    }
    return m_bPaused ? ISoundDriver::kiStatusPaused : ISoundDriver::kiStatusPlaying;
}

void CSoundStreamWin::Pump()
{
    if (!m_bStarted || m_bPaused || m_bDone) {
        return;
    }
    DWORD iPlay = 0;
    if (FAILED(m_pxBuffer->GetCurrentPosition(&iPlay, nullptr))) {
        return;
    }
    // Adding the buffer size keeps the difference positive after a wrap: size 88200, last 88000
    // and cursor 400 give 600. Bytes of a partial frame wait for the next call, as m_iLastPlay
    // moves by the rounded step only.
    const uint32_t iStep = (iPlay + m_iBufferBytes - m_iLastPlay) % m_iBufferBytes / m_iFrameBytes * m_iFrameBytes;
    m_iLastPlay = (m_iLastPlay + iStep) % m_iBufferBytes;
    m_iPlayedBytes += iStep;
    if (m_iPlayedBytes > m_iWrittenBytes) {
        // The cursor passed what was written: what it played meanwhile was old
        // data, and writing goes on from where it stands.
        m_pxFeed->Played((m_iWrittenBytes - (m_iPlayedBytes - iStep)) / m_iFrameBytes);
        // With 1000 written, 900 played and a step of 300, only 100 bytes are reported as played,
        // and both totals become 1200.
        m_iWrittenBytes = m_iPlayedBytes;
    } else {
        m_pxFeed->Played(iStep / m_iFrameBytes);
    }
    if (m_pxFeed->IsFinished()) {
        m_pxBuffer->Stop();
        m_bDone = true;
        return;
    }
    const uint64_t iAhead = m_iWrittenBytes - m_iPlayedBytes;
    if (iAhead < m_iAheadBytes) {
        // Refills only up to m_iAheadBytes, which is below the buffer size, so samples not yet
        // played aren't overwritten.
        Write(static_cast<uint32_t>(m_iAheadBytes - iAhead));
    }
}

CStreamSetWin::~CStreamSetWin()
{
    {
        // Setting the flag under the lock keeps the feeder from missing it between its check and
        // its wait. The scope ends before the join, because Run needs the lock to get out.
        std::lock_guard<std::mutex> xGuard(m_xLock);
        m_bQuit = true;
    }
    m_xWake.notify_all();
    if (m_xFeeder.joinable()) {
        m_xFeeder.join();
    }
}

void CStreamSetWin::Run()
{
    std::unique_lock<std::mutex> xGuard(m_xLock);
    while (!m_bQuit) {
        for (auto& rxStream : m_mStreams) {
            rxStream.second->Pump();
        }
        // The wait releases the lock, which is when other calls get in; an early wake just pumps
        // once more.
        m_xWake.wait_for(xGuard, std::chrono::milliseconds(kiFeedPeriodMs));
    }
}

bool CStreamSetWin::Open(IDirectSound8* p_pxDevice, uint32_t p_iId, const char* p_pkName)
{
    // The file is opened and the buffer created before the lock is taken, so slow disk access
    // doesn't hold up the feeder.
    std::unique_ptr<IStreamSource> pxSource = OpenSource(p_pkName);
    if (pxSource == nullptr) {
        return false;
    }
    auto pxStream = std::make_unique<CSoundStreamWin>(std::make_unique<CStreamFeed>(std::move(pxSource)));
    if (!pxStream->CreateBuffer(p_pxDevice)) {
        return false;
    }
    std::lock_guard<std::mutex> xGuard(m_xLock);
    // An id already in use has its old stream destroyed here.
    m_mStreams[p_iId] = std::move(pxStream);
    if (!m_xFeeder.joinable()) {
        m_xFeeder = std::thread([this] { Run(); });
    }
    return true;
}

// The caller must hold m_xLock, and the pointer is good only while it stays held.
CSoundStreamWin* CStreamSetWin::Find(uint32_t p_iId)
{
    auto xIt = m_mStreams.find(p_iId);
    return xIt != m_mStreams.end() ? xIt->second.get() : nullptr;
}

bool CStreamSetWin::Has(uint32_t p_iId)
{
    std::lock_guard<std::mutex> xGuard(m_xLock);
    return Find(p_iId) != nullptr;
}

void CStreamSetWin::Close(uint32_t p_iId)
{
    // Declared before the guard and so destroyed after the unlock: tearing the stream down doesn't
    // block the feeder.
    std::unique_ptr<CSoundStreamWin> pxGone;
    std::lock_guard<std::mutex> xGuard(m_xLock);
    auto xIt = m_mStreams.find(p_iId);
    if (xIt != m_mStreams.end()) {
        pxGone = std::move(xIt->second);
        m_mStreams.erase(xIt);
    }
}

void CStreamSetWin::CloseAll()
{
    std::lock_guard<std::mutex> xGuard(m_xLock);
    m_mStreams.clear();
}

void CStreamSetWin::SetStartMs(uint32_t p_iId, int32_t p_iMs)
{
    std::lock_guard<std::mutex> xGuard(m_xLock);
    if (CSoundStreamWin* pxStream = Find(p_iId)) {
        pxStream->Feed().SetStartMs(p_iMs);
    }
}

void CStreamSetWin::SetLoopCount(uint32_t p_iId, int32_t p_iCount)
{
    std::lock_guard<std::mutex> xGuard(m_xLock);
    if (CSoundStreamWin* pxStream = Find(p_iId)) {
        pxStream->Feed().SetLoopCount(p_iCount);
    }
}

void CStreamSetWin::Start(uint32_t p_iId)
{
    std::lock_guard<std::mutex> xGuard(m_xLock);
    if (CSoundStreamWin* pxStream = Find(p_iId)) {
        pxStream->Start();
    }
}

void CStreamSetWin::Pause(uint32_t p_iId, bool p_bPause)
{
    std::lock_guard<std::mutex> xGuard(m_xLock);
    if (CSoundStreamWin* pxStream = Find(p_iId)) {
        pxStream->Pause(p_bPause);
    }
}

int32_t CStreamSetWin::GetStatus(uint32_t p_iId)
{
    std::lock_guard<std::mutex> xGuard(m_xLock);
    CSoundStreamWin* pxStream = Find(p_iId);
    return pxStream != nullptr ? pxStream->GetStatus() : ISoundDriver::kiStatusDone;
}

int32_t CStreamSetWin::GetPositionMs(uint32_t p_iId)
{
    std::lock_guard<std::mutex> xGuard(m_xLock);
    CSoundStreamWin* pxStream = Find(p_iId);
    return pxStream != nullptr ? pxStream->Feed().GetPositionMs() : 0;
}

void CStreamSetWin::SetVolumePan(uint32_t p_iId, int32_t p_iVolume, int32_t p_iPan)
{
    std::lock_guard<std::mutex> xGuard(m_xLock);
    if (CSoundStreamWin* pxStream = Find(p_iId)) {
        pxStream->SetVolumePan(p_iVolume, p_iPan);
    }
}

void CStreamSetWin::SetRampTime(uint32_t p_iId, int32_t p_iMs)
{
    std::lock_guard<std::mutex> xGuard(m_xLock);
    if (CSoundStreamWin* pxStream = Find(p_iId)) {
        pxStream->Feed().SetRampTime(p_iMs);
    }
}

void CStreamSetWin::SetRampTo(uint32_t p_iId, float p_fGain)
{
    std::lock_guard<std::mutex> xGuard(m_xLock);
    if (CSoundStreamWin* pxStream = Find(p_iId)) {
        pxStream->Feed().SetRampTo(p_fGain);
    }
}

float CStreamSetWin::GetRampAt(uint32_t p_iId)
{
    std::lock_guard<std::mutex> xGuard(m_xLock);
    CSoundStreamWin* pxStream = Find(p_iId);
    return pxStream != nullptr ? pxStream->Feed().GetRampAt() : 0.0f;
}

}  // namespace Vesk
