#pragma once
// The sound layer the 3D sound manager plays through: one operation for each
// thing the manager asks of the platform's sound library. Voices and streams
// are ids, 0 for none.
#include "veskLogic/veskSoundCone.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>

namespace Vesk {

// One whole-file read running in the background.
class ISoundFileRead
{
public:
    enum EState : int32_t
    {
        kPending,
        kDone,
        kFailed,
    };

    virtual ~ISoundFileRead() = default;
    // Done only when every byte of the file arrived.
    virtual EState Poll() = 0;
    // The bytes read; valid once Poll gave kDone.
    virtual const uint8_t* GetData() const = 0;
    // The file's size, known from the start.
    virtual uint32_t GetSize() const = 0;
};

class ISoundDriver
{
public:
    static constexpr int32_t kiStatusDone = 2;
    static constexpr int32_t kiStatusPlaying = 4;
    static constexpr int32_t kiStatusPaused = 8;

    virtual ~ISoundDriver() = default;

    // The folder the platform library looks for its providers in.
    virtual void SetRedistFolder(const char* p_pkFolder) = 0;
    // p_pWindow: the window that owns the device (null: the desktop).
    virtual bool Open(void* p_pWindow, int32_t p_iRate, int32_t p_iBits, int32_t p_iChannels) = 0;
    virtual const char* GetLastError() const = 0;
    virtual void Close() = 0;

    virtual uint32_t AllocateVoice() = 0;
    virtual void ReleaseVoice(uint32_t p_iVoice) = 0;
    virtual int32_t GetVoiceStatus(uint32_t p_iVoice) = 0;
    // Gives the voice a file's bytes; the extension of the name tells ".mp3"
    // from ".wav". False when the data is refused.
    virtual bool SetVoiceFile(uint32_t p_iVoice, const char* p_pkName, const uint8_t* p_pkData, uint32_t p_iSize) = 0;
    virtual void StartVoice(uint32_t p_iVoice) = 0;
    virtual void EndVoice(uint32_t p_iVoice) = 0;
    virtual void PauseVoice(uint32_t p_iVoice) = 0;
    virtual void ResumeVoice(uint32_t p_iVoice) = 0;
    // 0 loops endlessly.
    virtual void SetVoiceLoopCount(uint32_t p_iVoice, int32_t p_iCount) = 0;
    // Volume and pan 0..1.
    virtual void SetVoiceVolumePan(uint32_t p_iVoice, float p_fVolume, float p_fPan) = 0;
    virtual void SetVoiceRate(uint32_t p_iVoice, int32_t p_iHz) = 0;
    virtual void SetVoicePosition(uint32_t p_iVoice, const Vec3& p_krvPos) = 0;
    virtual void SetVoiceDistances(uint32_t p_iVoice, float p_fMax, float p_fMin) = 0;
    // A normalised cone on a positional voice; setting a file clears it.
    virtual void SetVoiceCone(uint32_t p_iVoice, const SSoundCone& p_krCone) = 0;
    virtual int32_t GetVoiceLengthMs(uint32_t p_iVoice) = 0;

    virtual void SetListenerPosition(const Vec3& p_krvPos) = 0;
    virtual void SetListenerOrientation(const Vec3& p_krvFace, const Vec3& p_krvUp) = 0;
    virtual Vec3 GetListenerPosition() = 0;

    virtual uint32_t OpenStream(const char* p_pkName) = 0;
    virtual uint32_t GetStreamVoice(uint32_t p_iStream) = 0;
    virtual void SetStreamPositionMs(uint32_t p_iStream, int32_t p_iMs) = 0;
    virtual void SetStreamLoopCount(uint32_t p_iStream, int32_t p_iCount) = 0;
    virtual void StartStream(uint32_t p_iStream) = 0;
    virtual void CloseStream(uint32_t p_iStream) = 0;
    virtual void PauseStream(uint32_t p_iStream, bool p_bPause) = 0;
    virtual int32_t GetStreamStatus(uint32_t p_iStream) = 0;
    virtual int32_t GetStreamPositionMs(uint32_t p_iStream) = 0;

    // The linear gain ramp of a stream's voice.
    virtual bool FindRampFilter() = 0;
    virtual void InstallRamp(uint32_t p_iVoice) = 0;
    virtual void SetRampTime(uint32_t p_iVoice, int32_t p_iMs) = 0;
    virtual void SetRampTo(uint32_t p_iVoice, float p_fGain) = 0;
    virtual float GetRampAt(uint32_t p_iVoice) = 0;

    // The whole file at once; false when it is missing or cannot be held.
    virtual bool ReadFile(const char* p_pkPath, std::unique_ptr<uint8_t[]>& po_rpData, uint32_t& po_riSize) = 0;
    // Null when the read cannot start.
    virtual std::unique_ptr<ISoundFileRead> BeginRead(const char* p_pkPath) = 0;
};

// The engine clock in seconds and the millisecond tick count.
class ISoundClock
{
public:
    virtual ~ISoundClock() = default;
    virtual double GetTimeSec() = 0;
    virtual uint32_t GetTickMs() = 0;
};

}  // namespace Vesk
