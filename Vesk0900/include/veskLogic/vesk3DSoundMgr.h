#pragma once
// The engine's sound back end: one sound device, a pool of voices taken by
// priority, every sound behind a handle, a cache of sound files and finished
// sounds, music and speech streams with cross-fades, and seven volume tracks
// kept in the settings "Vesk/Sound/Volume/...".
#include "veskLogic/veskSoundDriver.h"
#include "veskLogic/veskVolumeTrack.h"
#include "yem/yHandleTable.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {

class C3DSound;
class CSampleFile;

class C3DSoundMgr
{
public:
    enum ETrack : int32_t
    {
        kTrackMain,
        kTrackMusic,
        kTrackSpeech,
        kTrackAtmo,
        kTrack3DSound,
        kTrackGlobal,
        kTrackCutscene,
        kNumTracks,
    };
    static constexpr int32_t kiVoices = 32;
    static constexpr int32_t kiFileByteLimit = 31457280;
    static constexpr int32_t kiSoundByteLimit = 5242880;
    static constexpr int32_t kiNoHandle = -1;

    // What the listener follows each frame.
    struct SView
    {
        Vec3 m_vEye;
        Vec3 m_vLookAt;
        Vec3 m_vUp{0.0f, 0.0f, 1.0f};
    };

    static C3DSoundMgr& Get() { return ms_pxInstance != nullptr ? *ms_pxInstance : Create(); }
    static bool Exists() { return ms_pxInstance != nullptr; }
    static void Destroy();

    C3DSoundMgr();
    ~C3DSoundMgr();
    C3DSoundMgr(const C3DSoundMgr&) = delete;
    C3DSoundMgr& operator=(const C3DSoundMgr&) = delete;

    // Before Init: the layer to play through (default: the platform's) and
    // the clocks (default: the engine clock and the tick count).
    void SetDriver(std::unique_ptr<ISoundDriver> p_pxDriver);
    void SetClock(ISoundClock* p_pxClock);
    ISoundClock& GetClock();

    bool Init(void* p_pWindow, const YStr& p_krDataPath);
    void Shutdown();
    bool IsOpen() const { return m_bOpen; }
    void SetMuted(bool p_bMuted)
    {
        m_iEnabled = p_bMuted ? 0 : 1;
        m_bProductsDirty = true;
    }
    int32_t GetEnabledFactor() const { return m_iEnabled; }
    void Tick(const SView& p_krView, const Vec3& p_krvOffset);

    void SetTrackVolume(int32_t p_iTrack, int32_t p_iVolume);
    int32_t GetTrackVolume(int32_t p_iTrack) const;
    int32_t GetTrackLevel(int32_t p_iTrack) const;
    void SetTrackRamp(int32_t p_iTrack, int32_t p_iPercent, int32_t p_iMs);
    // The track's level x enabled factor x Main's level / 100, what a sound
    // on the track is scaled by; kept until a level changes. Asked by every
    // sound each frame.
    int32_t GetTrackProduct(int32_t p_iTrack)
    {
        if (m_bProductsDirty) {
            RefreshProducts();
        }
        return p_iTrack >= 0 && p_iTrack < kNumTracks ? m_aiProducts[p_iTrack] : 0;
    }

    C3DSound* GetSound(int32_t p_iHandle);
    C3DSound* PlayGlobal(const YStr& p_krName, int32_t p_iTrack, int32_t p_iPriority, int32_t p_iVolume, float p_fRate,
                         int32_t p_iPan, bool p_bLoop);
    // p_pkCone: a directional sound; one whose direction has no length plays
    // all round (logged).
    C3DSound* Play3D(const YStr& p_krName, const Vec3& p_krvPos, int32_t p_iVolume, float p_fRate, float p_fMin,
                     float p_fMax, float p_fHearing, int32_t p_iTrack, bool p_bLoop, int32_t p_iPriority,
                     const SSoundCone* p_pkCone = nullptr);
    // Unmanaged (p_bManaged false): the caller owns the sound.
    C3DSound* CreateGlobalSound(const YStr& p_krName, int32_t p_iTrack, bool p_bManaged, int32_t p_iPriority);
    bool CanPlay(const YStr& p_krName, int32_t p_iPriority) const;

    int32_t MilesPlayStream(const YStr& p_krName, float p_fStartMs, int32_t p_iRampMs, bool p_bLoop);
    bool IsStreamPlaying(int32_t p_iId);
    int32_t GetStreamPosition(int32_t p_iId);
    void PauseStreams();
    void ResumeStreams();

    Vec3 GetListenerPos();
    uint32_t AllocateVoice(int32_t p_iPriority, int32_t* po_piReserved);
    void SetVoiceCount(int32_t p_iCount);

    // Read-outs for the tests and the debug views.
    int32_t GetVoiceCount() const { return static_cast<int32_t>(m_vxVoices.size()); }
    int32_t GetNumActive() const { return static_cast<int32_t>(m_vpxActive.size()); }
    int32_t GetNumFinished() const { return static_cast<int32_t>(m_vpxFinished.size()); }
    int32_t GetNumFiles() const { return static_cast<int32_t>(m_vpxFiles.size()); }
    int32_t GetNumStreams() const { return static_cast<int32_t>(m_vxStreams.size()); }
    bool AreStreamsPaused() const { return m_bStreamsPaused; }
    const CSampleFile* GetFile(int32_t p_iIndex) const { return m_vpxFiles[static_cast<size_t>(p_iIndex)]; }
    const C3DSound* GetFinished(int32_t p_iIndex) const { return m_vpxFinished[static_cast<size_t>(p_iIndex)]; }
    int32_t GetFileBytes() const { return m_iFileBytes; }
    int32_t GetSoundBytes() const { return m_iSoundBytes; }
    ISoundDriver* GetDriver() { return m_pxDriver.get(); }

private:
    struct SVoice
    {
        uint32_t m_iVoice = 0;
        int32_t m_iPriority = 0;
        bool m_bReserved = false;
    };
    struct SStream
    {
        uint32_t m_iStream = 0;
        uint32_t m_iVoice = 0;
        bool m_bHasRamp = false;
        YStr m_sName;
        bool m_bLoop = false;
        bool m_bFadingOut = false;
        int32_t m_iId = 0;
    };

    static C3DSoundMgr& Create();
    void RefreshProducts();
    bool InitListener(void* p_pWindow);
    void ReadVolumes();
    void WriteVolumes();
    bool IsVoiceBusy(const SVoice& p_krVoice);
    void StealVoice(int32_t p_iIndex);
    uint32_t Register(C3DSound* p_pxSound);
    void RemoveActiveSound(size_t p_iIndex);
    C3DSound* TakeCachedSound(const YStr& p_krName, int32_t p_iKind);
    C3DSound* RestartCached(C3DSound* p_pxSound, int32_t p_iPriority);
    CSampleFile* FindSampleFile(const YStr& p_krName);
    CSampleFile* LoadSampleFile(const YStr& p_krName);
    CSampleFile* StartSampleFile(const YStr& p_krName);
    void AddFile(CSampleFile* p_pxFile);
    C3DSound* Activate(C3DSound* p_pxSound);
    void SetListener(const SView& p_krView, const Vec3& p_krvOffset);
    int32_t StreamGain() const;
    void SetStreamsVolume(float p_fVolume);
    void UpdateStreamVolume();
    void UpdateFades();
    void UpdateSounds();
    void Sweep();
    void SweepFile();
    void SweepFinished();
    void AdvanceRamps();
    void CloseStreams();
    void DeleteSounds();

    static C3DSoundMgr* ms_pxInstance;

    std::unique_ptr<ISoundDriver> m_pxDriver;
    ISoundClock* m_pxClock = nullptr;
    bool m_bOpen = false;
    std::vector<SVoice> m_vxVoices;
    Vec3 m_vListener;
    SView m_xLastView;
    Vec3 m_vLastOffset;
    bool m_bListenerSent = false;
    uint32_t m_iLastSweep = 0;
    int32_t m_iFileBytes = 0;
    int32_t m_iSoundBytes = 0;
    YHandleTable<C3DSound*> m_xHandles;
    std::vector<C3DSound*> m_vpxActive;
    std::vector<C3DSound*> m_vpxFinished;
    std::vector<CSampleFile*> m_vpxFiles;
    int32_t m_iEnabled = 1;
    std::vector<SStream> m_vxStreams;
    bool m_bStreamsPaused = false;
    CVolumeTrack m_axTracks[kNumTracks];
    int32_t m_iLastStreamVolume = 0;
    double m_fLastTickTime = 0.0;
    int32_t m_iStreamCounter = 1;
    int32_t m_aiProducts[kNumTracks] = {};
    bool m_bProductsDirty = true;
};

}  // namespace Vesk
