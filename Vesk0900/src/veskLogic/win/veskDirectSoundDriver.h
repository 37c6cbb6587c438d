#pragma once
// The sound layer over DirectSound 8: a voice is a secondary buffer made when
// a file is set on it (mono files get a 3D buffer; MP3 data is decoded once);
// a stream is a buffer fed from its file as it plays. The engine is z-up,
// DirectSound y-up: vectors go over as (x, z, y).
#include "veskLogic/veskSoundDriver.h"
#include "veskLogic/win/veskSoundStreamWin.h"

#include <map>
#include <memory>
#include <string>

struct IDirectSound8;
struct IDirectSoundBuffer;
struct IDirectSound3DBuffer;
struct IDirectSound3DListener;

namespace Vesk {

class CDirectSoundDriver : public ISoundDriver
{
public:
    CDirectSoundDriver() = default;
    ~CDirectSoundDriver() override;
    CDirectSoundDriver(const CDirectSoundDriver&) = delete;
    CDirectSoundDriver& operator=(const CDirectSoundDriver&) = delete;

    void SetRedistFolder(const char*) override {}
    bool Open(void* p_pWindow, int32_t p_iRate, int32_t p_iBits, int32_t p_iChannels) override;
    const char* GetLastError() const override { return m_sError.c_str(); }
    void Close() override;

    uint32_t AllocateVoice() override;
    void ReleaseVoice(uint32_t p_iVoice) override;
    int32_t GetVoiceStatus(uint32_t p_iVoice) override;
    bool SetVoiceFile(uint32_t p_iVoice, const char* p_pkName, const uint8_t* p_pkData, uint32_t p_iSize) override;
    void StartVoice(uint32_t p_iVoice) override;
    void EndVoice(uint32_t p_iVoice) override;
    void PauseVoice(uint32_t p_iVoice) override;
    void ResumeVoice(uint32_t p_iVoice) override;
    void SetVoiceLoopCount(uint32_t p_iVoice, int32_t p_iCount) override;
    void SetVoiceVolumePan(uint32_t p_iVoice, float p_fVolume, float p_fPan) override;
    void SetVoiceRate(uint32_t p_iVoice, int32_t p_iHz) override;
    void SetVoicePosition(uint32_t p_iVoice, const Vec3& p_krvPos) override;
    void SetVoiceDistances(uint32_t p_iVoice, float p_fMax, float p_fMin) override;
    void SetVoiceCone(uint32_t p_iVoice, const SSoundCone& p_krCone) override;
    // The cone DirectSound holds for a 3D voice, the outside volume as its
    // attenuation; false for a voice without a 3D buffer.
    bool GetVoiceCone(uint32_t p_iVoice, Vec3& po_rvDir, int32_t& po_riInner, int32_t& po_riOuter,
                      int32_t& po_riOutsideAttenuation);
    int32_t GetVoiceLengthMs(uint32_t p_iVoice) override;

    void SetListenerPosition(const Vec3& p_krvPos) override;
    void SetListenerOrientation(const Vec3& p_krvFace, const Vec3& p_krvUp) override;
    Vec3 GetListenerPosition() override { return m_vListener; }

    // Streams share the voices' ids; a stream is its own voice, and every
    // stream has the gain ramp.
    uint32_t OpenStream(const char* p_pkName) override;
    uint32_t GetStreamVoice(uint32_t p_iStream) override;
    void SetStreamPositionMs(uint32_t p_iStream, int32_t p_iMs) override;
    void SetStreamLoopCount(uint32_t p_iStream, int32_t p_iCount) override;
    void StartStream(uint32_t p_iStream) override;
    void CloseStream(uint32_t p_iStream) override;
    void PauseStream(uint32_t p_iStream, bool p_bPause) override;
    int32_t GetStreamStatus(uint32_t p_iStream) override;
    int32_t GetStreamPositionMs(uint32_t p_iStream) override;
    bool FindRampFilter() override { return true; }
    void InstallRamp(uint32_t) override {}
    void SetRampTime(uint32_t p_iVoice, int32_t p_iMs) override;
    void SetRampTo(uint32_t p_iVoice, float p_fGain) override;
    float GetRampAt(uint32_t p_iVoice) override;

    bool ReadFile(const char* p_pkPath, std::unique_ptr<uint8_t[]>& po_rpData, uint32_t& po_riSize) override;
    std::unique_ptr<ISoundFileRead> BeginRead(const char* p_pkPath) override;

    // Volume 0..1 as hundredths of a decibel, floor -10000.
    static int32_t Attenuation(float p_fGain);
    // Pan 0..1 as DirectSound's pan: the far side attenuated by the same curve.
    static int32_t PanOf(float p_fPan);

private:
    struct SVoice
    {
        IDirectSoundBuffer* m_pxBuffer = nullptr;
        IDirectSound3DBuffer* m_px3D = nullptr;
        bool m_bLoop = false;
        bool m_bPaused = false;
        uint32_t m_iBytesPerSec = 0;
        uint32_t m_iBytes = 0;
    };

    static void FreeBuffer(SVoice& p_rxVoice);
    SVoice* Find(uint32_t p_iVoice);

    IDirectSound8* m_pxDevice = nullptr;
    IDirectSoundBuffer* m_pxPrimary = nullptr;
    IDirectSound3DListener* m_pxListener = nullptr;
    std::string m_sError;
    std::map<uint32_t, SVoice> m_mVoices;
    CStreamSetWin m_xStreams;
    uint32_t m_iNextVoice = 1;
    Vec3 m_vListener;
};

}  // namespace Vesk
