/*
 * Decides whether a requested sample may play, resolves its file and starts it on the 3D sound
 * manager, answering -1 for any refusal. Positional requests are first scaled by the camera height
 * and tested against the listener's distance; those that start are recorded as triggers. Update
 * feeds these triggers to the crowd sounds, which come back in through Play3DSample.
 * LoadSoundEffects should run before the first plain sample name is used, because it sets the data
 * path they are resolved against.
 */
#include "clnSound/clnSoundMgrCln.h"

#include "clnSoundAdditionals.h"
#include "clnSoundTestTweaks.h"
#include "veskCore/veskConfig.h"
#include "veskLogic/vesk3DSound.h"
#include "veskLogic/vesk3DSoundMgr.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <algorithm>
#include <cmath>

namespace cln {

namespace {

constexpr const char* kpkSoundFolder = "/Data/Base/Audio/Sound";
constexpr char kcSoundPathMark = static_cast<char>(0xA7);

ZslOggPlayerMaker& SoundMusicMaker()
{
    // Built on first use, so a maker can be set during static initialisation without depending on
    // the order in which source files are initialised.
    static ZslOggPlayerMaker s_fnMaker = ZslDefaultOggPlayerMaker();
    return s_fnMaker;
}

bool SoundSwitch(const char* p_pkKey)
{
    // 1 is handed over as the fallback, and any value other than 0 means on.
    return Vesk::CVeskConfig::GetInt("Sound", p_pkKey, 1) != 0;
}

void NormaliseSamplePath(YStr& p_rsPath)
{
    p_rsPath.MakeLower();
    p_rsPath.Replace('\\', '/');
    // One replacement can leave new pairs behind: "a////b" becomes "a//b" and needs a second round
    // to reach "a/b". Backslashes are converted first so that mixed separators collapse too.
    while (p_rsPath.Replace("//", "/") > 0) {
    }
}

}  // namespace

CSoundMgrCln* CSoundMgrCln::ms_pxInstance = nullptr;

CSoundMgrCln& CSoundMgrCln::Get()
{
    if (ms_pxInstance == nullptr) {
        ms_pxInstance = new CSoundMgrCln();
    }
    return *ms_pxInstance;
}

void CSoundMgrCln::Destroy()
{
    delete ms_pxInstance;
    ms_pxInstance = nullptr;
}

void CSoundMgrCln::SetMusicMaker(ZslOggPlayerMaker p_fnMaker)
{
    SoundMusicMaker() = std::move(p_fnMaker);
}

// The additionals receive *this before the switches are read. That works because their constructor
// only stores the reference; it must not call back into the manager.
CSoundMgrCln::CSoundMgrCln()
    : m_pxAdditionals(std::make_unique<CSoundAdditionals>(*this)),
      m_bSound(SoundSwitch("Enabled")),
      m_bSoundFX(SoundSwitch("SoundFXEnabled")),
      m_bMusic(SoundSwitch("MusicEnabled"))
{
    const ZslOggPlayerMaker& krMaker = SoundMusicMaker();
    for (std::unique_ptr<IOggVorbisPlayer>& rpxChannel : m_apxChannels) {
        // Without a maker, or when it returns null, the channel stays null, so users of a channel
        // have to test it.
        if (krMaker) {
            rpxChannel = krMaker();
        }
        // Silent until faded in.
        if (rpxChannel) {
            rpxChannel->SetFadeVolume(0.0f);
        }
    }
}

CSoundMgrCln::~CSoundMgrCln()
{
    m_apxChannels[1].reset();
    m_apxChannels[0].reset();
}

bool CSoundMgrCln::CanPlay() const
{
    // Existence is tested before Get, so the open state is asked only of a manager that is there.
    return m_bSound && m_bSoundFX && Vesk::C3DSoundMgr::Exists() && Vesk::C3DSoundMgr::Get().IsOpen();
}

bool CSoundMgrCln::MakeSamplePath(const YStr& p_krName, YStr& po_rsPath) const
{
    if (p_krName.GetLength() > 0 && p_krName.GetAt(0) == kcSoundPathMark) {
        po_rsPath = p_krName.Mid(1);
    } else if (!YConfinePath((m_sDataPath + kpkSoundFolder).c_str(), p_krName.c_str(), po_rsPath)) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "sample name '%s' leaves the sound folder", p_krName.c_str());
        return false;
    }
    // Applies to both kinds of name, so spellings that differ in case or slashes end up as the
    // same path.
    NormaliseSamplePath(po_rsPath);
    return true;
}

float CSoundMgrCln::GetCameraFactor()
{
    float fGround = 0.0f;
    if (m_pxWorld == nullptr) {
        return 1.0f;
    }
    const Vec3 kvEye = m_pxWorld->GetCameraEye();
    if (!m_pxWorld->GetTerrainHeight(kvEye.x, kvEye.y, fGround)) {
        return 1.0f;
    }
    // The height difference is taken without its sign, so an eye below the terrain counts like one
    // above it. Up to 10 units give 0.25, 22.5 units give 0.5 + 0.25 = 0.75, and from 28.75 units
    // on the factor stays at 1.0.
    const float kfAbove = std::fabs(fGround - kvEye.z);
    return std::clamp((kfAbove - 10.0f) / 25.0f, 0.0f, 0.75f) + 0.25f;
}

int32_t CSoundMgrCln::Play3DSample(const YStr& p_krName, const Vec3& p_krvPos, int32_t p_iVolume, float p_fRate,
                                   float p_fMin, float p_fMax, float p_fHearing, int32_t p_iTrack,
                                   const YStr& p_krTriggerType, bool p_bLoop, int32_t p_iPriority)
{
    return Play3DAt(p_krName, p_krvPos, nullptr, p_iVolume, p_fRate, p_fMin, p_fMax, p_fHearing, p_iTrack,
                    p_krTriggerType, p_bLoop, p_iPriority);
}

int32_t CSoundMgrCln::Play3DConeSample(const YStr& p_krName, const Vec3& p_krvPos, const Vesk::SSoundCone& p_krCone,
                                       int32_t p_iVolume, float p_fRate, float p_fMin, float p_fMax, float p_fHearing,
                                       int32_t p_iTrack, const YStr& p_krTriggerType, bool p_bLoop, int32_t p_iPriority)
{
    return Play3DAt(p_krName, p_krvPos, &p_krCone, p_iVolume, p_fRate, p_fMin, p_fMax, p_fHearing, p_iTrack,
                    p_krTriggerType, p_bLoop, p_iPriority);
}

int32_t CSoundMgrCln::Play3DAt(const YStr& p_krName, const Vec3& p_krvPos, const Vesk::SSoundCone* p_pkCone,
                               int32_t p_iVolume, float p_fRate, float p_fMin, float p_fMax, float p_fHearing,
                               int32_t p_iTrack, const YStr& p_krTriggerType, bool p_bLoop, int32_t p_iPriority)
{
    if (!CanPlay()) {
        return -1;
    }
    const float kfFactor = GetCameraFactor();
    const float kfHearing = p_fHearing * kfFactor;
    Vesk::C3DSoundMgr& rxSounds = Vesk::C3DSoundMgr::Get();
    // Compares squares to avoid a root. A hearing distance of 80 at factor 0.25 reaches 20 units,
    // and a listener exactly at the limit hears nothing. Written as a negated "less than", the
    // test also refuses NaN positions. It runs before the path is built, so distant sounds cost
    // little.
    if (!(SoundDistanceSq(rxSounds.GetListenerPos(), p_krvPos) < kfHearing * kfHearing)) {
        return -1;
    }
    YStr sPath;
    if (!MakeSamplePath(p_krName, sPath)) {
        return -1;
    }
    // The hearing distance is already scaled, and the minimum distance is scaled here; the maximum
    // goes through as given.
    Vesk::C3DSound* pxSound = rxSounds.Play3D(sPath, p_krvPos, p_iVolume, p_fRate, p_fMin * kfFactor, p_fMax, kfHearing,
                                              p_iTrack, p_bLoop, p_iPriority, p_pkCone);
    if (pxSound == nullptr) {
        return -1;
    }
    // Recorded only after a successful start, so sounds that were refused or out of range do not
    // add to a crowd.
    RecordTrigger(p_krTriggerType, p_krvPos);
    return static_cast<int32_t>(pxSound->GetHandle());
}

int32_t CSoundMgrCln::PlayGlobalSample(const YStr& p_krName, int32_t p_iVolume, float p_fRate, bool p_bLoop,
                                       int32_t p_iTrack, int32_t p_iPan, int32_t p_iPriority)
{
    YStr sPath;
    if (!CanPlay() || !MakeSamplePath(p_krName, sPath)) {
        return -1;
    }
    // Callers pass 0 for the sample's own rate (the spoken lines of
    // cut-scenes); a voice at 0 Hz would never be heard.
    const float fRate = p_fRate > 0.0f ? p_fRate : 1.0f;
    Vesk::C3DSound* pxSound =
        Vesk::C3DSoundMgr::Get().PlayGlobal(sPath, p_iTrack, p_iPriority, p_iVolume, fRate, p_iPan, p_bLoop);
    return pxSound != nullptr ? static_cast<int32_t>(pxSound->GetHandle()) : -1;
}

int32_t CSoundMgrCln::Play3DSampleEx(const YStr&, const Vec3&, int32_t, float, float, float, float, int32_t,
                                     const YStr&, bool, int32_t, int32_t)
{
    return -1;
}

void CSoundMgrCln::RecordTrigger(const YStr& p_krType, const Vec3& p_krvPos)
{
    if (m_bSound && m_bSoundFX) {
        m_pxAdditionals->RecordTrigger(p_krType, p_krvPos);
    }
}

bool CSoundMgrCln::LoadSoundEffects(const YStr& p_krDataPath)
{
    // Stored before loading and kept if that fails, so samples can be resolved even without an
    // effects file.
    m_sDataPath = p_krDataPath;
    return m_pxAdditionals->Load(p_krDataPath + "/Data/Base/Audio/soundeffects.txt");
}

void CSoundMgrCln::Update()
{
    if (m_bSound && m_bSoundFX) {
        m_pxAdditionals->Update();
    }
    // Created on the first update, and run on every update whatever the sound switches say.
    if (!m_pxTweaks) {
        m_pxTweaks = std::make_unique<CSoundTestTweaks>();
    }
    m_pxTweaks->Update(*this);
}

}  // namespace cln
