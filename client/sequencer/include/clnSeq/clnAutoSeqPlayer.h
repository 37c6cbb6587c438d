#pragma once
// The automatic sequence player: the game server starts a cut-scene, the
// screen fades to black, the sequence loads and plays with the interface
// hidden and the clock under its control, and afterwards the clock, the
// interface, the camera and the actors go back to the game and the server
// hears where the actors ended. One program-wide state: at most one
// automatically played sequence at a time.
#include "clnObjects/clnClntHndl.h"
#include "yem/yGuid.h"
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>
#include <vector>

class CSequence;
class YConfig;

namespace Vesk {
class CCameraParams;
}

namespace cln {

inline constexpr const char* kpkAutoSeqChannel = "ZEM.Client.AutoSeqPlayer";

// The start request of game command 32.
struct SeqStartRequest
{
    YStr m_sFile;
    bool m_bRestoreCamera = false;
    YStr m_sCameraData;
    bool m_bRestoreActors = false;
    // The reveal circle the fog of war opens while the player runs.
    bool m_bReveal = false;
    Vec3 m_vRevealPos{0.0f, 0.0f, 0.0f};
    float m_fRevealRadius = -1.0f;
    bool m_bQuitAfter = false;
    YStr m_sQuitReason;
};

// What the player needs of the application, the UI and the scripts.
class IAutoSeqHost
{
public:
    virtual ~IAutoSeqHost() = default;

    // The settings holding the fade durations; null: the defaults.
    virtual YConfig* GetConfig() = 0;
    virtual bool GetTimeSyncEnabled() = 0;
    virtual void SetTimeSyncEnabled(bool p_bOn) = 0;
    // The UI manager's visible flag and colour; false without them.
    virtual bool GetUIState(bool& po_rbVisible, uint32_t& po_riColour) = 0;
    virtual void SetUIVisible(bool p_bVisible) = 0;
    virtual void SetUIColour(uint32_t p_iColour) = 0;
    // The application's two sequence-running flags.
    virtual void SetSequenceRunning(bool p_bOn) = 0;
    // The invisible modal window on the game desktop; its Escape skips.
    virtual void CreateBlockingWindow() = 0;
    virtual void DestroyBlockingWindow() = 0;
    // One ShowCursor step down or up.
    virtual void ShowCursor(bool p_bShow) = 0;
    virtual void HideDesktopWindows() = 0;
    virtual void RestoreDesktopWindows() = 0;
    virtual void SetDesktopCapture(bool p_bOn) = 0;
    virtual void TickWindows() = 0;
    virtual bool GetOcclusion() = 0;
    virtual void SetOcclusion(bool p_bOn) = 0;
    virtual std::vector<CClntHndl> GetSelection() = 0;
    virtual void SetSelection(const std::vector<CClntHndl>& p_krvxHandles) = 0;
    // CMusicMgr's method with one text argument or none; skipped when the
    // class or the method does not resolve.
    virtual void CallMusicMgr(const char* p_pkMethod, const YStr* p_pkArgument) = 0;
    virtual void RaiseSequenceStart(const YStr& p_krPath) = 0;
    virtual void RaiseSequenceEnd(const YStr& p_krPath, const YStr& p_krCamera, bool p_bQuit) = 0;
    // "SGObjCmd" 20 to the game server.
    virtual void SendActorPlace(const CGuid& p_krObj, const Vec3& p_krvPos, const Quat& p_krxRot) = 0;
    virtual void SetViewCamera(const Vesk::CCameraParams& p_krCamera) = 0;
};

class CAutoSeqPlayer
{
public:
    static constexpr float kfDefaultFade = 2.0f;
    static constexpr const char* kpkFadeOutKey = "Game/Sequence/FadeOutDuration";
    static constexpr const char* kpkFadeInKey = "Game/Sequence/FadeInDuration";
    static constexpr const char* kpkSilence = "-silence-";

    // Null uninstalls; nothing runs without a host.
    static void SetHost(IAutoSeqHost* p_pxHost);

    // Game command 32. A run still active ends first as Skip would.
    static void Start(const SeqStartRequest& p_krRequest);
    // Game command 33 (not in the level editor).
    static void FadeIn();
    // From Play and Stop of any sequence; only the owned one counts.
    static void OnSequenceStart(CSequence& p_rxSequence);
    static void Stop(CSequence& p_rxSequence);
    // Escape: loads a pending sequence now, then stops it.
    static void Skip();
    // Program end: the run's sequence goes without the end processing; the
    // cursor and the synchroniser are given back.
    static void Abandon();

    // Between Start and the end of the run.
    static bool IsRunning();
    static CSequence* GetSequence();
    static const SeqStartRequest& GetRequest();
    static const YStr& GetPath();
    // "/Data/Base/Sequences/" (or "/Data/") and what comes before it taken
    // off, backslashes made slashes.
    static YStr SequencePath(const YStr& p_krFile);

private:
    // The fade-out's end.
    static void Load();
    static void EndRun(CSequence* p_pxSequence);
};

}  // namespace cln
