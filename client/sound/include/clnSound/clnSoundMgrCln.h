#pragma once
// CSoundMgrCln: the client's sound front. It turns sample names into data
// paths and plays them through the 3D sound manager, gates everything by the
// three sound switches, exposes the volume tracks, runs two music channels
// and adds crowd sounds ("additionals") where many sounds of one type were
// played close together.
#include "veskLogic/veskSoundCone.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zsl/zslOggPlayer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace cln {

class CSoundAdditionals;
class CSoundTestTweaks;

// What the sound manager needs of the running client: the camera and the
// current mode's terrain.
class ISoundWorld
{
public:
    virtual ~ISoundWorld() = default;

    virtual Vec3 GetCameraEye() = 0;
    // False without a current terrain.
    virtual bool GetTerrainHeight(float p_fX, float p_fY, float& po_rfHeight) = 0;
    virtual bool GetMapSize(int32_t& po_riWidth, int32_t& po_riHeight) = 0;
};

class CSoundMgrCln
{
public:
    static constexpr const char* kpkLogChannel = "Zem.Client.SoundMgr";
    static constexpr int32_t kiChannels = 2;
    static constexpr int32_t kiMaxVolume = 200;

    static CSoundMgrCln& Get();
    static bool Exists() { return ms_pxInstance != nullptr; }
    // Deletes the manager and its music players (channel 1 first).
    static void Destroy();
    // Makes the music channels of the next manager (default: the script
    // runtime's player maker, none natively).
    static void SetMusicMaker(ZslOggPlayerMaker p_fnMaker);

    ~CSoundMgrCln();
    CSoundMgrCln(const CSoundMgrCln&) = delete;
    CSoundMgrCln& operator=(const CSoundMgrCln&) = delete;

    // Null: no terrain and no camera (factor 1.0, listener not clamped).
    void SetWorld(ISoundWorld* p_pxWorld) { m_pxWorld = p_pxWorld; }
    bool IsSoundEnabled() const { return m_bSound; }
    bool IsSoundFXEnabled() const { return m_bSoundFX; }
    bool IsMusicEnabled() const { return m_bMusic; }
    // A sound device that did not open switches sound off.
    void SetSoundEnabled(bool p_bOn) { m_bSound = p_bOn; }

    // The data path + "/Data/Base/Audio/Sound/" + the name, or the name
    // after a leading 0xA7 as it stands; lower case, "/" only, no "//".
    // False (logged) for a plain name that leaves the sound folder.
    bool MakeSamplePath(const YStr& p_krName, YStr& po_rsPath) const;
    const YStr& GetDataPath() const { return m_sDataPath; }

    // Sound handles, -1 when nothing plays.
    int32_t Play3DSample(const YStr& p_krName, const Vec3& p_krvPos, int32_t p_iVolume, float p_fRate, float p_fMin,
                         float p_fMax, float p_fHearing, int32_t p_iTrack, const YStr& p_krTriggerType, bool p_bLoop,
                         int32_t p_iPriority);
    // The same at a cone (angles in degrees, the outside volume 0..100); a
    // cone without a direction plays all round.
    int32_t Play3DConeSample(const YStr& p_krName, const Vec3& p_krvPos, const Vesk::SSoundCone& p_krCone,
                             int32_t p_iVolume, float p_fRate, float p_fMin, float p_fMax, float p_fHearing,
                             int32_t p_iTrack, const YStr& p_krTriggerType, bool p_bLoop, int32_t p_iPriority);
    int32_t PlayGlobalSample(const YStr& p_krName, int32_t p_iVolume, float p_fRate, bool p_bLoop, int32_t p_iTrack,
                             int32_t p_iPan, int32_t p_iPriority);
    // Starts nothing.
    int32_t Play3DSampleEx(const YStr& p_krName, const Vec3& p_krvPos, int32_t p_iVolume, float p_fRate, float p_fMin,
                           float p_fMax, float p_fHearing, int32_t p_iTrack, const YStr& p_krTriggerType, bool p_bLoop,
                           int32_t p_iPriority, int32_t p_iExtra);
    // The camera-height factor of the hearing and minimum distances.
    float GetCameraFactor();

    // Stale handles do nothing and answer false or 0.
    void PauseSound(int32_t p_iHandle);
    void ResumeSound(int32_t p_iHandle);
    void StopSound(int32_t p_iHandle);
    bool IsSoundValid(int32_t p_iHandle);
    bool IsSoundPlaying(int32_t p_iHandle);
    double GetSampleLength(int32_t p_iHandle);

    // Volume tracks 0..200.
    void SetVolume(int32_t p_iTrack, int32_t p_iVolume);
    void SetVolume(int32_t p_iTrack, int32_t p_iPercent, int32_t p_iMilliseconds);
    int32_t GetVolume(int32_t p_iTrack) const;
    int32_t GetMainVolume() const;
    void SetMainVolume(int32_t p_iVolume);

    // The listener clamped to the current map.
    Vec3 GetListenerPos();

    int32_t MilesPlayStream(const YStr& p_krName, float p_fStartMs, int32_t p_iRampMs, bool p_bLoop);
    bool MilesIsPlaying(int32_t p_iId);
    int32_t MilesGetStreamPosition(int32_t p_iId);
    void MilesPauseStreams();
    void MilesResumeStreams();

    // Music channels 0 and 1; every call logs its Error line first.
    bool OggPlay(int32_t p_iChannel, const YStr& p_krName, int64_t p_iStartPCM);
    void OggFade(int32_t p_iChannel, float p_fFrom, float p_fTo, int32_t p_iMilliseconds);
    void OggCrossfadeTo(int32_t p_iChannel, int32_t p_iMilliseconds);
    void OggStop(int32_t p_iChannel);
    float OggGetPosition(int32_t p_iChannel);
    int32_t OggGetPositionPCM(int32_t p_iChannel);
    double OggGetLength(int32_t p_iChannel);
    int32_t OggGetLengthPCM(int32_t p_iChannel);
    float OggGetVolume(int32_t p_iChannel);
    float OggGetFadeTargetVolume(int32_t p_iChannel);
    float OggGetFadeVolume(int32_t p_iChannel);
    void OggSetVolume(int32_t p_iChannel, float p_fVolume);

    // "soundeffects.txt" below the data path, which the manager keeps for
    // its sample paths. False when the file is missing or does not parse
    // (no additionals then).
    bool LoadSoundEffects(const YStr& p_krDataPath);
    void RecordTrigger(const YStr& p_krType, const Vec3& p_krvPos);
    // Once per frame after the 3D sound manager's tick.
    void Update();
    CSoundAdditionals& GetAdditionals() { return *m_pxAdditionals; }

private:
    CSoundMgrCln();
    bool CanPlay() const;
    int32_t Play3DAt(const YStr& p_krName, const Vec3& p_krvPos, const Vesk::SSoundCone* p_pkCone, int32_t p_iVolume,
                     float p_fRate, float p_fMin, float p_fMax, float p_fHearing, int32_t p_iTrack,
                     const YStr& p_krTriggerType, bool p_bLoop, int32_t p_iPriority);
    bool IsMusicOn() const { return m_bSound && m_bMusic; }
    // Logs the operation's Error line; the channel's player, null for a bad
    // channel or when none was made.
    IOggVorbisPlayer* Channel(const char* p_pkOperation, int32_t p_iChannel);

    static CSoundMgrCln* ms_pxInstance;

    std::unique_ptr<CSoundAdditionals> m_pxAdditionals;
    bool m_bSound = true;
    bool m_bSoundFX = true;
    bool m_bMusic = true;
    std::unique_ptr<IOggVorbisPlayer> m_apxChannels[kiChannels];
    std::unique_ptr<CSoundTestTweaks> m_pxTweaks;
    ISoundWorld* m_pxWorld = nullptr;
    YStr m_sDataPath;
};

}  // namespace cln
