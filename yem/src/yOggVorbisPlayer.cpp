/*
 * Streams decoded Ogg Vorbis audio to a wave output from a worker thread. Open builds the decoder,
 * the ring buffer and the output and starts the thread; Play then sends the command that lets it
 * feed the output. On a timeout the worker refills the buffers the device is done with: decode, go
 * on to the continuation at the end of a file, apply the volume, write. Setters, name calls and
 * refills meet under the host's lock, as does the one-slot command.
 */
#include "yem/yOggVorbisPlayer.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

const char* const kpkOggChannel = "Yem.OggVorbisPlayer";
constexpr int32_t kiOggQuit = 1;
constexpr int32_t kiOggPlay = 2;
constexpr int32_t kiOggFull = 255 * 255;

// Maps 0.0..1.0 to 0..255, cutting the fraction and clamping the rest: 0.5 gives 127.5, stored as
// 127, and GetVolume then returns about 0.498.
int32_t OggVolumeByte(float p_fVolume)
{
    const float fScaled = p_fVolume * 255.0f;
    // NaN lands on 0 too.
    if (!(fScaled > 0.0f)) {
        return 0;
    }
    return fScaled >= 255.0f ? 255 : static_cast<int32_t>(fScaled);
}

std::string OggKeptName(const char* p_pkFile)
{
    if (p_pkFile == nullptr) {
        return std::string();
    }
    return std::string(p_pkFile, strnlen(p_pkFile, YOggVorbisPlayer::kiMaxName));
}

class COggLock
{
public:
    explicit COggLock(IOggPlayerHost& p_rxHost) : m_rxHost(p_rxHost) { m_rxHost.Lock(); }
    ~COggLock() { m_rxHost.Unlock(); }
    COggLock(const COggLock&) = delete;
    COggLock& operator=(const COggLock&) = delete;

private:
    IOggPlayerHost& m_rxHost;
};

}  // namespace

YOggVorbisPlayer::YOggVorbisPlayer(DecoderMaker p_fnDecoders, std::unique_ptr<IWaveOutput> p_pxOutput,
                                   std::unique_ptr<IOggPlayerHost> p_pxHost)
    : m_fnDecoders(std::move(p_fnDecoders)), m_pxOutput(std::move(p_pxOutput)), m_pxHost(std::move(p_pxHost))
{
}

YOggVorbisPlayer::~YOggVorbisPlayer()
{
    Close();
}

void YOggVorbisPlayer::Destroy(YOggVorbisPlayer*& p_rpHolder)
{
    delete p_rpHolder;
    p_rpHolder = nullptr;
}

bool YOggVorbisPlayer::Play(const char* p_pkFile, int64_t p_iStartPCM)
{
    Close();
    if (!Open(p_pkFile, p_iStartPCM)) {
        return false;
    }
    SendCommand(kiOggPlay);
    return true;
}

// Clearing the failure mark gives the new name one attempt in Decode. Closing an open player drops
// the name, so set it after Play when a file is already open.
void YOggVorbisPlayer::SetNextFile(const char* p_pkFile)
{
    COggLock xLock(*m_pxHost);
    m_sNextFile = OggKeptName(p_pkFile);
    m_bNextFailed = false;
}

YStr YOggVorbisPlayer::GetFile()
{
    COggLock xLock(*m_pxHost);
    return YStr(m_sFile.c_str());
}

YStr YOggVorbisPlayer::GetNextFile()
{
    COggLock xLock(*m_pxHost);
    return YStr(m_sNextFile.c_str());
}

void YOggVorbisPlayer::SetVolume(float p_fVolume)
{
    COggLock xLock(*m_pxHost);
    m_iMasterVolume = OggVolumeByte(p_fVolume);
}

void YOggVorbisPlayer::SetFadeVolume(float p_fVolume)
{
    COggLock xLock(*m_pxHost);
    m_iFadeLevel = OggVolumeByte(p_fVolume);
    m_fFadeLevel = m_iFadeLevel.load();
}

void YOggVorbisPlayer::Fade(float p_fFrom, float p_fTo, int32_t p_iMilliseconds)
{
    // Without an open output m_iRate may still be 0, and the step below divides by it.
    if (!IsOutputOpen()) {
        return;
    }
    COggLock xLock(*m_pxHost);
    const int32_t iTarget = OggVolumeByte(p_fTo);
    m_iFadeTarget = iTarget;
    if (p_iMilliseconds <= 0) {
        m_iFadeLevel = iTarget;
        m_fFadeStep = 0.0;
    } else {
        m_iFadeLevel = OggVolumeByte(p_fFrom);
        // Level adds the step once per 16-bit sample, and it can be a tiny fraction: 0 to 255 over
        // 1000 ms at 44100 Hz gives about 0.0058. That is why the level is also kept as a
        // floating-point value; an integer would not move.
        m_fFadeStep = (iTarget - m_iFadeLevel) * 1000.0 / (static_cast<double>(p_iMilliseconds) * m_iRate);
    }
    m_fFadeLevel = m_iFadeLevel.load();
}

float YOggVorbisPlayer::GetVolume() const
{
    return IsOutputOpen() ? m_iMasterVolume * (1.0f / 255.0f) : 0.0f;
}

float YOggVorbisPlayer::GetFadeVolume() const
{
    return IsOutputOpen() ? m_iFadeLevel * (1.0f / 255.0f) : 0.0f;
}

float YOggVorbisPlayer::GetFadeTargetVolume() const
{
    return IsOutputOpen() ? m_iFadeTarget * (1.0f / 255.0f) : 0.0f;
}

double YOggVorbisPlayer::GetLength() const
{
    const int32_t iRate = m_iRate;
    if (iRate == 0) {
        return 0.0;
    }
    // Seconds of the files already finished plus the current one; a negative length counts as
    // zero.
    return static_cast<double>(m_iEarlierPCM + std::max<int64_t>(m_iPCMLength, 0)) / iRate;
}

int32_t YOggVorbisPlayer::GetPositionPCM()
{
    COggLock xLock(*m_pxHost);
    if (m_pxDecoder == nullptr) {
        return 0;
    }
    // Counted within the current file only, so it starts over when the continuation takes over;
    // values beyond int32_t saturate.
    return static_cast<int32_t>(std::clamp<int64_t>(m_pxDecoder->TellPCM(), 0, std::numeric_limits<int32_t>::max()));
}

int32_t YOggVorbisPlayer::GetLengthPCM()
{
    COggLock xLock(*m_pxHost);
    if (m_pxDecoder == nullptr) {
        return 0;
    }
    const int64_t iTotal = m_pxDecoder->GetInfo().m_iPCMTotal;
    return static_cast<int32_t>(std::clamp<int64_t>(iTotal, -1, std::numeric_limits<int32_t>::max()));
}

bool YOggVorbisPlayer::Open(const char* p_pkFile, int64_t p_iStartPCM)
{
    m_iDeviceFrames = 0;
    Close();
    std::unique_ptr<IOggDecoder> pxDecoder = m_fnDecoders ? m_fnDecoders() : nullptr;
    if (pxDecoder == nullptr || p_pkFile == nullptr || !pxDecoder->Open(p_pkFile)) {
        YLogHook::Log(kpkOggChannel, kiLogWarn, "%s is no Ogg Vorbis stream that can be opened",
                      p_pkFile != nullptr ? p_pkFile : "(null)");
        return false;
    }
    const IOggDecoder::SInfo xInfo = pxDecoder->GetInfo();
    // Checked before any buffer is sized from them.
    if (xInfo.m_iChannels < 1 || xInfo.m_iChannels > kiMaxChannels || xInfo.m_iRate < kiMinRate ||
        xInfo.m_iRate > kiMaxRate) {
        YLogHook::Log(kpkOggChannel, kiLogError, "%s: %d channels at %d Hz can't be played", p_pkFile,
                      xInfo.m_iChannels, xInfo.m_iRate);
        pxDecoder->Clear();
        return false;
    }
    m_pxDecoder = std::move(pxDecoder);
    m_sFile = OggKeptName(p_pkFile);
    TakeInfo(xInfo);
    m_pxDecoder->SeekPCM(p_iStartPCM);
    if (!OpenOutput()) {
        CloseAll();
        return false;
    }
    return true;
}

void YOggVorbisPlayer::TakeInfo(const IOggDecoder::SInfo& p_krInfo)
{
    m_sVendor = p_krInfo.m_sVendor;
    m_vsComments.clear();
    for (const YStr& sComment : p_krInfo.m_vsComments) {
        if (!sComment.IsEmpty()) {
            m_vsComments.push_back(sComment);
        }
    }
    m_iBitRate = p_krInfo.m_iBitRate;
    m_iChannels = p_krInfo.m_iChannels;
    m_iRate = p_krInfo.m_iRate;
    m_iPCMLength = p_krInfo.m_iPCMTotal;
}

bool YOggVorbisPlayer::OpenOutput()
{
    const int32_t iBytesPerSecond = 2 * m_iChannels * m_iRate;
    // Each header gets a fifth of a second: 44100 Hz stereo is 176400 bytes per second, so 35280
    // bytes.
    m_iBufferSize = iBytesPerSecond / 5;
    const size_t iRing = static_cast<size_t>(m_iBufferSize) * IWaveOutput::kiHeaders;
    m_vRing.assign(iRing, 0);
    m_vDecode.assign(iRing * 2, 0);
    m_iBytesQueued = 0;
    m_iEarlierPCM = 0;
    m_iDeviceFrames = 0;
    m_fPosition = 0.0f;
    if (!m_pxOutput->Open(m_iChannels, m_iRate)) {
        YLogHook::Log(kpkOggChannel, kiLogError, "%s: the wave output can't be opened", m_sFile.c_str());
        return false;
    }
    m_bOutputOpen = true;
    for (int32_t k = 0; k < IWaveOutput::kiHeaders; ++k) {
        // The output is handed pointers into m_vRing, so the vector must not be resized until the
        // output is closed.
        char* pThird = m_vRing.data() + static_cast<size_t>(k) * m_iBufferSize;
        if (!m_pxOutput->Prepare(k, pThird, static_cast<uint32_t>(m_iBufferSize))) {
            YLogHook::Log(kpkOggChannel, kiLogError, "%s: wave header %d can't be prepared", m_sFile.c_str(), k);
            return false;
        }
    }
    if (!StartThread()) {
        YLogHook::Log(kpkOggChannel, kiLogError, "%s: the output thread can't be started", m_sFile.c_str());
        return false;
    }
    return true;
}

void YOggVorbisPlayer::Close()
{
    // A non-empty ring marks the player as open; a second Close returns here.
    if (m_vRing.empty()) {
        return;
    }
    CloseAll();
}

// Also cleans up after an OpenOutput that failed halfway, as the steps test what exists. The order
// matters: the worker uses the decoder, the output and the ring, so it stops first, and the output
// was given pointers into the ring, so it closes before the ring goes.
void YOggVorbisPlayer::CloseAll()
{
    {
        // The lock ends with this block: the worker needs it to read the quit command, so holding
        // it through StopThread would hang both. With the name gone first, a refill still to come
        // cannot open a continuation.
        COggLock xLock(*m_pxHost);
        m_sNextFile.clear();
        m_sFile.clear();
        m_bNextFailed = false;
    }
    StopThread();
    if (m_pxDecoder != nullptr) {
        m_pxDecoder->Clear();
        m_pxDecoder.reset();
    }
    if (m_bOutputOpen) {
        m_pxOutput->Close();
        m_bOutputOpen = false;
    }
    m_vRing.clear();
    m_vRing.shrink_to_fit();
    m_vDecode.clear();
    m_vDecode.shrink_to_fit();
    m_iDeviceFrames = 0;
    m_iEarlierPCM = 0;
    m_bPlaying = false;
}

bool YOggVorbisPlayer::StartThread()
{
    if (m_bRunning) {
        return true;
    }
    if (!m_pxHost->StartThread(&YOggVorbisPlayer::ThreadEntry, this)) {
        return false;
    }
    // Waits until ThreadProc is ready for commands; SendCommand drops them while m_bRunning is
    // false.
    while (!m_bRunning) {
        m_pxHost->Spin();
    }
    return true;
}

void YOggVorbisPlayer::StopThread()
{
    if (!m_bRunning) {
        return;
    }
    SendCommand(kiOggQuit);
    while (m_bRunning) {
        m_pxHost->Spin();
    }
    m_pxHost->JoinThread();
}

void YOggVorbisPlayer::SendCommand(int32_t p_iCommand)
{
    if (!m_bRunning) {
        return;
    }
    m_pxHost->Lock();
    // One slot holds the command, 0 meaning empty. The lock is let go between tries so that the
    // worker can take the earlier command, which would otherwise be overwritten.
    while (m_iCommand != 0) {
        m_pxHost->Unlock();
        m_pxHost->Spin();
        m_pxHost->Lock();
    }
    m_iCommand = p_iCommand;
    m_pxHost->Unlock();
    m_pxHost->SignalCommand();
}

void YOggVorbisPlayer::ThreadEntry(void* p_pArg)
{
    static_cast<YOggVorbisPlayer*>(p_pArg)->ThreadProc();
}

void YOggVorbisPlayer::ThreadProc()
{
    m_pxHost->RaisePriority();
    {
        COggLock xLock(*m_pxHost);
        // Cleared before m_bRunning is set: afterwards a caller may already have stored a command,
        // which this would erase.
        m_iCommand = 0;
    }
    m_bRunning = true;
    bool bQuit = false;
    while (!bQuit) {
        const int32_t iWoke = m_pxHost->Wait(kiWakeMs);
        if (iWoke == IOggPlayerHost::kiWaitCommand) {
            COggLock xLock(*m_pxHost);
            bQuit = m_iCommand == kiOggQuit;
            if (m_iCommand == kiOggPlay) {
                m_bPlaying = true;
            }
            m_iCommand = 0;
        } else if (iWoke == IOggPlayerHost::kiWaitTimeout && m_bPlaying) {
            ServiceOutput();
        }
    }
    m_bRunning = false;
}

void YOggVorbisPlayer::ServiceOutput()
{
    if (!IsOutputOpen()) {
        return;
    }
    bool abDone[IWaveOutput::kiHeaders];
    for (int32_t k = 0; k < IWaveOutput::kiHeaders; ++k) {
        // Prepared headers that were not yet written have to report done as well: Refill is the
        // only writer here and runs for done headers only.
        abDone[k] = m_pxOutput->IsDone(k);
    }
    const int64_t iFrames = m_pxOutput->GetPositionBytes() / (2 * m_iChannels);
    // Adds the time played since the last pass: at 44100 Hz, 8820 more frames add 0.2 s.
    // OpenOutput sets m_iDeviceFrames back to 0 so that the first difference fits a newly opened
    // device.
    m_fPosition = m_fPosition + static_cast<float>(static_cast<double>(iFrames - m_iDeviceFrames) / m_iRate);
    m_iDeviceFrames = iFrames;
    for (int32_t k = 0; k < IWaveOutput::kiHeaders; ++k) {
        if (abDone[k]) {
            Refill(k);
        }
    }
}

void YOggVorbisPlayer::Refill(int32_t p_iHeader)
{
    if (!IsOutputOpen() || p_iHeader < 0 || p_iHeader >= IWaveOutput::kiHeaders) {
        return;
    }
    char* pThird = m_vRing.data() + static_cast<size_t>(p_iHeader) * m_iBufferSize;
    {
        COggLock xLock(*m_pxHost);
        // The request is rounded down to a multiple of 4, so 4410 becomes 4408. Whatever Decode
        // leaves is filled with zeros, so after the last file the output keeps getting full
        // buffers of silence.
        const int32_t iGot = Decode(m_vDecode.data(), m_iBufferSize & ~3);
        std::memset(m_vDecode.data() + iGot, 0, static_cast<size_t>(m_iBufferSize - iGot));
        std::memcpy(pThird, m_vDecode.data(), static_cast<size_t>(m_iBufferSize));
        Level(pThird, m_iBufferSize);
    }
    m_iBytesQueued += static_cast<uint64_t>(m_iBufferSize);
    m_pxOutput->Write(p_iHeader, static_cast<uint32_t>(m_iBufferSize));
}

// Under the lock.
int32_t YOggVorbisPlayer::Decode(char* p_pOut, int32_t p_iBytes)
{
    int32_t iGot = 0;
    while (iGot < p_iBytes) {
        const int32_t iRead = m_pxDecoder->Read(p_pOut + iGot, p_iBytes - iGot);
        if (iRead >= 1) {
            iGot += std::min(iRead, p_iBytes - iGot);
            continue;
        }
        // A read below 1 ends the current file. When OpenNext succeeds, the loop fills the rest of
        // the same buffer from the new file, without a gap. The name is empty after the switch and
        // marked after a failure, so the loop cannot spin here.
        if (m_sNextFile.empty() || m_bNextFailed || !OpenNext()) {
            break;
        }
    }
    return iGot;
}

// Under the lock.
bool YOggVorbisPlayer::OpenNext()
{
    std::unique_ptr<IOggDecoder> pxNext = m_fnDecoders();
    if (pxNext == nullptr || !pxNext->Open(m_sNextFile.c_str())) {
        YLogHook::Log(kpkOggChannel, kiLogWarn, "The continuation %s can't be opened", m_sNextFile.c_str());
        // Keeps Decode from trying the same file again on each refill; SetNextFile lifts it.
        m_bNextFailed = true;
        return false;
    }
    const IOggDecoder::SInfo xInfo = pxNext->GetInfo();
    // The output keeps its format: another one would play wrongly.
    if (xInfo.m_iChannels != m_iChannels || xInfo.m_iRate != m_iRate) {
        YLogHook::Log(kpkOggChannel, kiLogWarn,
                      "The continuation %s has %d channels at %d Hz, the output %d at %d Hz: not played",
                      m_sNextFile.c_str(), xInfo.m_iChannels, xInfo.m_iRate, m_iChannels.load(), m_iRate.load());
        pxNext->Clear();
        m_bNextFailed = true;
        return false;
    }
    m_pxDecoder->Clear();
    m_pxDecoder = std::move(pxNext);
    m_sFile = m_sNextFile;
    // Must come before TakeInfo, which overwrites m_iPCMLength with the new file's length.
    m_iEarlierPCM = m_iEarlierPCM + std::max<int64_t>(m_iPCMLength, 0);
    TakeInfo(xInfo);
    // The output goes on: the position keeps counting what it plays.
    m_sNextFile.clear();
    return true;
}

// Under the lock. The fade runs in locals: stores through the sample
// bytes would otherwise make every step reload the members.
void YOggVorbisPlayer::Level(char* p_pData, int32_t p_iBytes)
{
    const int32_t iMaster = m_iMasterVolume;
    const int32_t iTarget = m_iFadeTarget;
    const double fStep = m_fFadeStep;
    const bool bFading = fStep != 0.0;
    int32_t iLevel = m_iFadeLevel;
    // At full volume the samples stay as they are. A running fade has to go through the loop even
    // then, since its level must move.
    if (!bFading && iLevel * iMaster == kiOggFull) {
        return;
    }
    double fLevel = m_fFadeLevel;
    for (int32_t i = 0; i + 1 < p_iBytes; i += 2) {
        int16_t iSample;
        std::memcpy(&iSample, p_pData + i, 2);
        if (bFading) {
            fLevel += fStep;
            iLevel = static_cast<int32_t>(fLevel);
            // Only iLevel is clamped; fLevel may run past the target for the rest of the buffer,
            // and Fade sets it afresh.
            iLevel = fStep < 0.0 ? std::max(iLevel, iTarget) : std::min(iLevel, iTarget);
        }
        // The product fits in 32 bits: 32768 * 255 * 255 is 2130739200. For example, 10000 at
        // level 127 and full master volume gives 4980.
        iSample = static_cast<int16_t>(iSample * iLevel * iMaster / kiOggFull);
        std::memcpy(p_pData + i, &iSample, 2);
    }
    m_fFadeLevel = fLevel;
    m_iFadeLevel = iLevel;
    if (bFading && iLevel == iTarget) {
        m_fFadeStep = 0.0;
    }
}
