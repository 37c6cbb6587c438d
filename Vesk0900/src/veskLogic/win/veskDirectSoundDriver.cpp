/*
 * Plays sounds through DirectSound, either as voices held whole in memory or as streams handed on
 * to the stream set. Open makes the device, primary buffer and listener that the rest depends on.
 * A voice is allocated first, then given a file, which is turned into 16-bit PCM and copied into a
 * new buffer, and then started. Voices and streams draw their ids from one counter, so a volume
 * call can tell them apart by looking in the voice map first. Calls on an unknown voice or one
 * without a buffer do nothing or return a neutral value.
 */
#include "veskLogic/win/veskDirectSoundDriver.h"

#include "veskLogic/veskSoundFormat.h"
#include "veskLogic/veskSoundLog.h"
#include "veskLogic/win/veskMp3DecoderWin.h"
#include "veskLogic/win/veskSoundFileReadWin.h"
#include "yem/yLog.h"

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Vesk {

namespace {

// 64 Mi samples: ten minutes of 44,100 Hz stereo, far beyond any effect.
constexpr size_t kiMaxVoiceSamples = size_t(1) << 26;

// The file's samples as 16-bit PCM: MP3 through the codec, WAV as it is.
bool ToPcm16(const char* p_pkName, const uint8_t* p_pkData, uint32_t p_iSize, SSoundFormat& po_rxFormat,
             std::vector<int16_t>& po_rviSamples)
{
    if (HasMp3Extension(p_pkName)) {
        return DecodeMp3File(p_pkData, p_iSize, po_rxFormat, po_rviSamples, kiMaxVoiceSamples);
    }
    return ReadWavInfo(p_pkData, p_iSize, po_rxFormat) && ConvertToPcm16(p_pkData, p_iSize, po_rxFormat, po_rviSamples);
}

}  // namespace

CDirectSoundDriver::~CDirectSoundDriver()
{
    Close();
}

int32_t CDirectSoundDriver::Attenuation(float p_fGain)
{
    // Written as a negated comparison so that NaN also lands on the floor. The curve reaches -8000
    // at a gain of 0.0001, and anything at or below that drops straight to -10000.
    if (!(p_fGain > 0.0001f)) {
        return DSBVOLUME_MIN;
    }
    // A gain of 0.5 gives 2000 * log10(0.5), cut to -602, which is about -6 dB. Gains above 1 are
    // held at 1, because DirectSound can only attenuate.
    const int32_t iCentiBel = static_cast<int32_t>(2000.0f * std::log10(std::min(p_fGain, 1.0f)));
    return std::max(iCentiBel, static_cast<int32_t>(DSBVOLUME_MIN));
}

bool CDirectSoundDriver::Open(void* p_pWindow, int32_t p_iRate, int32_t p_iBits, int32_t)
{
    HRESULT hResult = DirectSoundCreate8(nullptr, &m_pxDevice, nullptr);
    if (FAILED(hResult)) {
        m_sError = "DirectSoundCreate8 failed: no audio device";
        m_pxDevice = nullptr;
        return false;
    }
    // DirectSound needs a window for its cooperative level, so the desktop's stands in when the
    // caller has none.
    HWND hWindow = p_pWindow != nullptr ? static_cast<HWND>(p_pWindow) : GetDesktopWindow();
    DSBUFFERDESC xDesc{};
    xDesc.dwSize = sizeof(xDesc);
    // The listener interface can only be queried from a primary buffer made with 3D control.
    xDesc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    // The order matters: the priority level is what allows SetFormat on the primary buffer below,
    // and the listener comes from that buffer. If a step fails, Close releases whatever the
    // earlier ones made.
    if (FAILED(m_pxDevice->SetCooperativeLevel(hWindow, DSSCL_PRIORITY)) ||
        FAILED(m_pxDevice->CreateSoundBuffer(&xDesc, &m_pxPrimary, nullptr)) ||
        FAILED(m_pxPrimary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&m_pxListener)))) {
        m_sError = "DirectSound refused the primary buffer or its listener";
        Close();
        return false;
    }
    WAVEFORMATEX xFormat{};
    xFormat.wFormatTag = WAVE_FORMAT_PCM;
    xFormat.nChannels = 2;
    xFormat.nSamplesPerSec = static_cast<DWORD>(p_iRate);
    xFormat.wBitsPerSample = static_cast<WORD>(p_iBits);
    // Bytes per frame over both channels: 16 bits give 2 * 16 / 8 = 4, so 44,100 Hz needs 176,400
    // bytes a second.
    xFormat.nBlockAlign = static_cast<WORD>(xFormat.nChannels * xFormat.wBitsPerSample / 8);
    xFormat.nAvgBytesPerSec = xFormat.nSamplesPerSec * xFormat.nBlockAlign;
    // A format the device cannot take leaves its own; sound still plays.
    m_pxPrimary->SetFormat(&xFormat);
    return true;
}

void CDirectSoundDriver::Close()
{
    // Streams and voice buffers go first, and the device that made them goes last. Pointers are
    // nulled on the way, so a second Close, such as the destructor's, finds nothing to release.
    // m_iNextVoice keeps counting, so ids from before are not reused.
    m_xStreams.CloseAll();
    for (auto& rxVoice : m_mVoices) {
        FreeBuffer(rxVoice.second);
    }
    m_mVoices.clear();
    if (m_pxListener != nullptr) {
        m_pxListener->Release();
        m_pxListener = nullptr;
    }
    if (m_pxPrimary != nullptr) {
        m_pxPrimary->Release();
        m_pxPrimary = nullptr;
    }
    if (m_pxDevice != nullptr) {
        m_pxDevice->Release();
        m_pxDevice = nullptr;
    }
}

void CDirectSoundDriver::FreeBuffer(SVoice& p_rxVoice)
{
    if (p_rxVoice.m_px3D != nullptr) {
        p_rxVoice.m_px3D->Release();
    }
    if (p_rxVoice.m_pxBuffer != nullptr) {
        p_rxVoice.m_pxBuffer->Stop();
        p_rxVoice.m_pxBuffer->Release();
    }
    // Resets the loop and pause flags along with the pointers, so a voice given a new file starts
    // with looping off.
    p_rxVoice = SVoice();
}

CDirectSoundDriver::SVoice* CDirectSoundDriver::Find(uint32_t p_iVoice)
{
    auto xIt = m_mVoices.find(p_iVoice);
    // The pointer leads into the map and holds until that voice is erased; adding other voices
    // does not move it.
    return xIt != m_mVoices.end() ? &xIt->second : nullptr;
}

uint32_t CDirectSoundDriver::AllocateVoice()
{
    // Counting starts at 1, which leaves 0 free as the "no stream" answer of OpenStream.
    const uint32_t iVoice = m_iNextVoice++;
    m_mVoices[iVoice] = SVoice();
    return iVoice;
}

void CDirectSoundDriver::ReleaseVoice(uint32_t p_iVoice)
{
    if (SVoice* pxVoice = Find(p_iVoice)) {
        FreeBuffer(*pxVoice);
        m_mVoices.erase(p_iVoice);
    }
}

int32_t CDirectSoundDriver::GetVoiceStatus(uint32_t p_iVoice)
{
    SVoice* pxVoice = Find(p_iVoice);
    if (pxVoice == nullptr || pxVoice->m_pxBuffer == nullptr) {
        return kiStatusDone;
    }
    // Checked before the buffer is asked, since a paused buffer is a stopped one to DirectSound
    // and would be reported as done.
    if (pxVoice->m_bPaused) {
        return kiStatusPaused;
    }
    DWORD iStatus = 0;
    pxVoice->m_pxBuffer->GetStatus(&iStatus);
    return (iStatus & DSBSTATUS_PLAYING) != 0 ? kiStatusPlaying : kiStatusDone;
}

bool CDirectSoundDriver::SetVoiceFile(uint32_t p_iVoice, const char* p_pkName, const uint8_t* p_pkData,
                                      uint32_t p_iSize)
{
    SVoice* pxVoice = Find(p_iVoice);
    if (pxVoice == nullptr || m_pxDevice == nullptr || p_pkData == nullptr) {
        return false;
    }
    // The old sound goes before the new one is decoded, so any failure from here on leaves the
    // voice empty and its status done.
    FreeBuffer(*pxVoice);
    SSoundFormat xFormat;
    std::vector<int16_t> viSamples;
    if (!ToPcm16(p_pkName, p_pkData, p_iSize, xFormat, viSamples) || xFormat.m_iChannels > 2 || viSamples.empty()) {
        SoundLog(kiLogError, "%s is no sound data the layer can play", p_pkName);
        return false;
    }
    WAVEFORMATEX xWave{};
    xWave.wFormatTag = WAVE_FORMAT_PCM;
    xWave.nChannels = static_cast<WORD>(xFormat.m_iChannels);
    xWave.nSamplesPerSec = static_cast<DWORD>(xFormat.m_iRate);
    xWave.wBitsPerSample = 16;
    xWave.nBlockAlign = static_cast<WORD>(xWave.nChannels * 2);
    xWave.nAvgBytesPerSec = xWave.nSamplesPerSec * xWave.nBlockAlign;
    // Rounds down to whole frames: 5 stereo samples are 10 bytes, and 10 / 4 * 4 keeps 8.
    const uint32_t iBytes = static_cast<uint32_t>(viSamples.size() * 2) / xWave.nBlockAlign * xWave.nBlockAlign;
    DSBUFFERDESC xDesc{};
    xDesc.dwSize = sizeof(xDesc);
    // DirectSound takes 3D control only on mono buffers and does not combine it with pan control,
    // so mono voices are placed in space and stereo voices are panned. Global focus keeps the
    // sound audible while another window is in front.
    xDesc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS |
                    (xWave.nChannels == 1 ? DSBCAPS_CTRL3D : DSBCAPS_CTRLPAN);
    // DirectSound refuses buffers below its minimum size, so a very short clip gets a larger one.
    xDesc.dwBufferBytes = std::max<uint32_t>(iBytes, DSBSIZE_MIN);
    xDesc.lpwfxFormat = &xWave;
    xDesc.guid3DAlgorithm = DS3DALG_DEFAULT;
    if (FAILED(m_pxDevice->CreateSoundBuffer(&xDesc, &pxVoice->m_pxBuffer, nullptr))) {
        pxVoice->m_pxBuffer = nullptr;
        SoundLog(kiLogError, "DirectSound refused a buffer for %s", p_pkName);
        return false;
    }
    void* pLock = nullptr;
    DWORD iLocked = 0;
    if (FAILED(pxVoice->m_pxBuffer->Lock(0, xDesc.dwBufferBytes, &pLock, &iLocked, nullptr, nullptr, 0))) {
        FreeBuffer(*pxVoice);
        return false;
    }
    // Clears the whole buffer first, so that any padding beyond the clip plays as silence.
    std::memset(pLock, 0, iLocked);
    std::memcpy(pLock, viSamples.data(), std::min<uint32_t>(iBytes, iLocked));
    pxVoice->m_pxBuffer->Unlock(pLock, iLocked, nullptr, 0);
    if (xWave.nChannels == 1 && SUCCEEDED(pxVoice->m_pxBuffer->QueryInterface(
                                    IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&pxVoice->m_px3D)))) {
        // Plays unplaced until a position is given.
        pxVoice->m_px3D->SetMode(DS3DMODE_DISABLE, DS3D_IMMEDIATE);
    }
    // The clip's own size without padding, so GetVoiceLengthMs reports only real sound.
    pxVoice->m_iBytes = iBytes;
    pxVoice->m_iBytesPerSec = xWave.nAvgBytesPerSec;
    return true;
}

void CDirectSoundDriver::StartVoice(uint32_t p_iVoice)
{
    SVoice* pxVoice = Find(p_iVoice);
    if (pxVoice != nullptr && pxVoice->m_pxBuffer != nullptr) {
        pxVoice->m_bPaused = false;
        // Starting rewinds to the beginning, whereas ResumeVoice plays on from where Stop left the
        // position.
        pxVoice->m_pxBuffer->SetCurrentPosition(0);
        pxVoice->m_pxBuffer->Play(0, 0, pxVoice->m_bLoop ? DSBPLAY_LOOPING : 0);
    }
}

void CDirectSoundDriver::EndVoice(uint32_t p_iVoice)
{
    SVoice* pxVoice = Find(p_iVoice);
    if (pxVoice != nullptr && pxVoice->m_pxBuffer != nullptr) {
        pxVoice->m_bPaused = false;
        pxVoice->m_pxBuffer->Stop();
    }
}

void CDirectSoundDriver::PauseVoice(uint32_t p_iVoice)
{
    // A playing status also proves that the voice and its buffer exist, so the pointers below need
    // no check. Pausing a finished voice does nothing, and a later resume cannot restart it.
    if (GetVoiceStatus(p_iVoice) == kiStatusPlaying) {
        SVoice* pxVoice = Find(p_iVoice);
        pxVoice->m_pxBuffer->Stop();
        pxVoice->m_bPaused = true;
    }
}

void CDirectSoundDriver::ResumeVoice(uint32_t p_iVoice)
{
    SVoice* pxVoice = Find(p_iVoice);
    if (pxVoice != nullptr && pxVoice->m_bPaused) {
        pxVoice->m_bPaused = false;
        pxVoice->m_pxBuffer->Play(0, 0, pxVoice->m_bLoop ? DSBPLAY_LOOPING : 0);
    }
}

void CDirectSoundDriver::SetVoiceLoopCount(uint32_t p_iVoice, int32_t p_iCount)
{
    if (SVoice* pxVoice = Find(p_iVoice)) {
        // Only a count of 0 loops; any other plays the sound once. The flag is read when
        // StartVoice or ResumeVoice calls Play, so a change does not reach a buffer already
        // playing. It must be set after SetVoiceFile, which clears it.
        pxVoice->m_bLoop = p_iCount == 0;
    }
}

void CDirectSoundDriver::SetVoiceVolumePan(uint32_t p_iVoice, float p_fVolume, float p_fPan)
{
    SVoice* pxVoice = Find(p_iVoice);
    // An id missing from the voice map may belong to a stream, since both share one id range.
    if (pxVoice == nullptr) {
        m_xStreams.SetVolumePan(p_iVoice, Attenuation(p_fVolume), PanOf(p_fPan));
        return;
    }
    if (pxVoice->m_pxBuffer == nullptr) {
        return;
    }
    pxVoice->m_pxBuffer->SetVolume(Attenuation(p_fVolume));
    // A voice with a 3D buffer was made without pan control; its position decides the balance
    // instead.
    if (pxVoice->m_px3D == nullptr) {
        pxVoice->m_pxBuffer->SetPan(PanOf(p_fPan));
    }
}

int32_t CDirectSoundDriver::PanOf(float p_fPan)
{
    // Negative values quieten the right side and positive ones the left. A pan of 0.25 gives
    // Attenuation(0.5) = -602, 0.75 gives 602, 0.5 gives 0, and the ends give -10000 and 10000.
    return p_fPan < 0.5f ? Attenuation(2.0f * p_fPan) : -Attenuation(2.0f * (1.0f - p_fPan));
}

void CDirectSoundDriver::SetVoiceRate(uint32_t p_iVoice, int32_t p_iHz)
{
    SVoice* pxVoice = Find(p_iVoice);
    if (pxVoice != nullptr && pxVoice->m_pxBuffer != nullptr) {
        // The lower clamp also keeps 0 from reaching DirectSound, where it would mean the buffer's
        // original rate.
        pxVoice->m_pxBuffer->SetFrequency(
            static_cast<DWORD>(std::clamp<int32_t>(p_iHz, DSBFREQUENCY_MIN, DSBFREQUENCY_MAX)));
    }
}

void CDirectSoundDriver::SetVoicePosition(uint32_t p_iVoice, const Vec3& p_krvPos)
{
    SVoice* pxVoice = Find(p_iVoice);
    if (pxVoice != nullptr && pxVoice->m_px3D != nullptr) {
        // SetVoiceFile leaves 3D processing disabled, so the first position given is what turns it
        // on.
        pxVoice->m_px3D->SetMode(DS3DMODE_NORMAL, DS3D_IMMEDIATE);
        pxVoice->m_px3D->SetPosition(p_krvPos.x, p_krvPos.z, p_krvPos.y, DS3D_IMMEDIATE);
    }
}

void CDirectSoundDriver::SetVoiceDistances(uint32_t p_iVoice, float p_fMax, float p_fMin)
{
    SVoice* pxVoice = Find(p_iVoice);
    // The maximum comes first in the parameters. A pair with a minimum of 0 or less, or a maximum
    // below the minimum, is dropped whole and the old distances stay.
    if (pxVoice != nullptr && pxVoice->m_px3D != nullptr && p_fMin > 0.0f && p_fMax >= p_fMin) {
        pxVoice->m_px3D->SetMinDistance(p_fMin, DS3D_IMMEDIATE);
        pxVoice->m_px3D->SetMaxDistance(p_fMax, DS3D_IMMEDIATE);
    }
}

void CDirectSoundDriver::SetVoiceCone(uint32_t p_iVoice, const SSoundCone& p_krCone)
{
    SVoice* pxVoice = Find(p_iVoice);
    if (pxVoice == nullptr || pxVoice->m_px3D == nullptr) {
        return;
    }
    const Vec3& krvDir = p_krCone.m_vDir;
    pxVoice->m_px3D->SetConeAngles(static_cast<DWORD>(p_krCone.m_iInnerAngle),
                                   static_cast<DWORD>(p_krCone.m_iOuterAngle), DS3D_IMMEDIATE);
    pxVoice->m_px3D->SetConeOrientation(krvDir.x, krvDir.z, krvDir.y, DS3D_IMMEDIATE);
    // The outside volume is a percentage: 50 becomes a gain of 0.5 and so -602.
    pxVoice->m_px3D->SetConeOutsideVolume(Attenuation(static_cast<float>(p_krCone.m_iOutsideVolume) * 0.01f),
                                          DS3D_IMMEDIATE);
}

bool CDirectSoundDriver::GetVoiceCone(uint32_t p_iVoice, Vec3& po_rvDir, int32_t& po_riInner, int32_t& po_riOuter,
                                      int32_t& po_riOutsideAttenuation)
{
    SVoice* pxVoice = Find(p_iVoice);
    DS3DBUFFER xParams{};
    // DirectSound checks the structure's size, so it must be set before the query.
    xParams.dwSize = sizeof(xParams);
    if (pxVoice == nullptr || pxVoice->m_px3D == nullptr || FAILED(pxVoice->m_px3D->GetAllParameters(&xParams))) {
        return false;
    }
    // Swaps y and z back, undoing the order used by SetVoiceCone.
    po_rvDir = Vec3(xParams.vConeOrientation.x, xParams.vConeOrientation.z, xParams.vConeOrientation.y);
    po_riInner = static_cast<int32_t>(xParams.dwInsideConeAngle);
    po_riOuter = static_cast<int32_t>(xParams.dwOutsideConeAngle);
    po_riOutsideAttenuation = static_cast<int32_t>(xParams.lConeOutsideVolume);
    return true;
}

int32_t CDirectSoundDriver::GetVoiceLengthMs(uint32_t p_iVoice)
{
    SVoice* pxVoice = Find(p_iVoice);
    // The byte rate is 0 until a file has been set, so this also guards the division.
    if (pxVoice == nullptr || pxVoice->m_iBytesPerSec == 0) {
        return 0;
    }
    // Widened to 64 bits because the product would overflow 32 bits from about 4.3 million bytes.
    // For example, 352,800 bytes at 176,400 a second give 2000 ms.
    return static_cast<int32_t>(static_cast<uint64_t>(pxVoice->m_iBytes) * 1000 / pxVoice->m_iBytesPerSec);
}

void CDirectSoundDriver::SetListenerPosition(const Vec3& p_krvPos)
{
    // Stored even without a listener, so GetListenerPosition returns the last position set in any
    // case.
    m_vListener = p_krvPos;
    if (m_pxListener != nullptr) {
        m_pxListener->SetPosition(p_krvPos.x, p_krvPos.z, p_krvPos.y, DS3D_IMMEDIATE);
    }
}

void CDirectSoundDriver::SetListenerOrientation(const Vec3& p_krvFace, const Vec3& p_krvUp)
{
    if (m_pxListener != nullptr) {
        m_pxListener->SetOrientation(p_krvFace.x, p_krvFace.z, p_krvFace.y, p_krvUp.x, p_krvUp.z, p_krvUp.y,
                                     DS3D_IMMEDIATE);
    }
}

uint32_t CDirectSoundDriver::OpenStream(const char* p_pkName)
{
    if (m_pxDevice == nullptr || p_pkName == nullptr) {
        return 0;
    }
    const uint32_t iStream = m_iNextVoice++;
    // The id is used up even when opening fails, and the caller then gets 0.
    return m_xStreams.Open(m_pxDevice, iStream, p_pkName) ? iStream : 0;
}

uint32_t CDirectSoundDriver::GetStreamVoice(uint32_t p_iStream)
{
    return m_xStreams.Has(p_iStream) ? p_iStream : 0;
}

void CDirectSoundDriver::SetStreamPositionMs(uint32_t p_iStream, int32_t p_iMs)
{
    m_xStreams.SetStartMs(p_iStream, p_iMs);
}

void CDirectSoundDriver::SetStreamLoopCount(uint32_t p_iStream, int32_t p_iCount)
{
    m_xStreams.SetLoopCount(p_iStream, p_iCount);
}

void CDirectSoundDriver::StartStream(uint32_t p_iStream)
{
    m_xStreams.Start(p_iStream);
}

void CDirectSoundDriver::CloseStream(uint32_t p_iStream)
{
    m_xStreams.Close(p_iStream);
}

void CDirectSoundDriver::PauseStream(uint32_t p_iStream, bool p_bPause)
{
    m_xStreams.Pause(p_iStream, p_bPause);
}

int32_t CDirectSoundDriver::GetStreamStatus(uint32_t p_iStream)
{
    return m_xStreams.GetStatus(p_iStream);
}

int32_t CDirectSoundDriver::GetStreamPositionMs(uint32_t p_iStream)
{
    return m_xStreams.GetPositionMs(p_iStream);
}

void CDirectSoundDriver::SetRampTime(uint32_t p_iVoice, int32_t p_iMs)
{
    // Ramps reach the stream set only; the buffers in the voice map have none.
    m_xStreams.SetRampTime(p_iVoice, p_iMs);
}

void CDirectSoundDriver::SetRampTo(uint32_t p_iVoice, float p_fGain)
{
    m_xStreams.SetRampTo(p_iVoice, p_fGain);
}

float CDirectSoundDriver::GetRampAt(uint32_t p_iVoice)
{
    return m_xStreams.GetRampAt(p_iVoice);
}

bool CDirectSoundDriver::ReadFile(const char* p_pkPath, std::unique_ptr<uint8_t[]>& po_rpData, uint32_t& po_riSize)
{
    return ReadWholeSoundFile(p_pkPath, po_rpData, po_riSize);
}

std::unique_ptr<ISoundFileRead> CDirectSoundDriver::BeginRead(const char* p_pkPath)
{
    return BeginOverlappedRead(p_pkPath);
}

}  // namespace Vesk
