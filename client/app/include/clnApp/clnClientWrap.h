#pragma once
// The native side of the script class "CClientWrap" (its record and natives
// are the client batch's): two process-wide pointers to the application and
// the current mode, which the application and each starting mode set, and
// the services the natives share.
#include "clnApp/clnClientMode.h"
#include "clnApp/clnScriptLogChannels.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

class CStatisticMgrClient;
class CUTCmdSender;
class YConfig;

namespace Vesk {
class CCameraParams;
class CVeskConfig;
}  // namespace Vesk

namespace ZEM {
class CGameAttribs;
class CGfxMgrBase;
class CProfilerHook;
}  // namespace ZEM

namespace cln {

class CSkyMgr;
class CDiplomacyClnMgr;
class CEffectMgr;
class CForestClnMgr;
class CGfxMgr;
class CGfxOptions;
class CCardBitmapMgr;
class CUserProfileList;
class IUIMgrScripts;
class ICameraHost;
class ICameraAnimData;

// The state only the script class writes, held by the application: the
// renderer reads the flags.
struct SClientWrapFlags
{
    bool m_bLevelIcons = false;
    bool m_bLevelIconsOnSelection = false;
    bool m_bFlatShades = false;
    bool m_bAltHitpointBars = false;
    YStr m_sDedicatedAutoConnect;
};

// The terrain's passability overlay as the scripts switch it.
class CPassabilityView
{
public:
    virtual ~CPassabilityView() = default;
    // Either flag set: enabled with both stored, then rebuilt. Both clear:
    // disabled, the two flags kept.
    void Show(bool p_bShowPos, bool p_bShowNeg);
    bool IsEnabled() const { return m_bEnabled; }
    bool GetShowPos() const { return m_bEnabled && m_bShowPos; }
    bool GetShowNeg() const { return m_bEnabled && m_bShowNeg; }

protected:
    // The overlay follows the flags; rebuilt when enabled.
    virtual void Apply() = 0;

private:
    bool m_bEnabled = false;
    bool m_bShowPos = false;
    bool m_bShowNeg = false;
};

// What the script class needs of the application. The members with a body
// answer as an application without that service.
class IClientWrapHost
{
public:
    virtual ~IClientWrapHost() = default;

    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual bool IsFullScreen() const = 0;
    // The requested size fits the desktop.
    virtual bool CanDoWindowMode() const = 0;
    // Both cursor-wrap flags: wrap until no button is held.
    virtual void StartMouseWrap() = 0;
    virtual void SetFullColorClear(bool p_bOn) = 0;
    virtual void ToggleFullScreen() = 0;
    // The application's profile list; none where the host has none.
    virtual CUserProfileList* GetUserProfileList() { return nullptr; }
    // The profile list to the local data server ("LSetting" 4).
    virtual void SendProfileSettings() {}
    // The command sender while the game server has made one.
    virtual CUTCmdSender* GetUTCmdSender() { return nullptr; }
    // The game statistics the application holds.
    virtual CStatisticMgrClient* GetStatisticMgr() { return nullptr; }
    virtual CSkyMgr* GetSkyMgr() { return nullptr; }
    // The world managers scripts reach through the class.
    virtual CDiplomacyClnMgr* GetScriptDiplomacyMgr() { return nullptr; }
    virtual CForestClnMgr* GetScriptForestMgr() { return nullptr; }
    virtual CGfxMgr* GetScriptGfxMgr() { return nullptr; }
    // The graphics detail options the level-of-detail statics act on.
    virtual CGfxOptions* GetGfxOptions() { return nullptr; }
    virtual CEffectMgr* GetScriptEffects() { return nullptr; }
    // The UI manager and the card-bitmap composer as scripts reach them.
    virtual IUIMgrScripts* GetScriptUIMgr() { return nullptr; }
    virtual CCardBitmapMgr* GetScriptCardBitmaps() { return nullptr; }
    // What script-made camera controllers reach of the application.
    virtual ICameraHost* GetCameraHost() { return nullptr; }
    // The graphic sets and the animation data that camera animations play.
    virtual const ZEM::CGfxMgrBase* GetCameraAnimGfx() { return nullptr; }
    virtual ICameraAnimData* GetCameraAnimData() { return nullptr; }

    virtual SClientWrapFlags& GetWrapFlags() = 0;
    // The global settings; null without them.
    virtual YConfig* GetConfig() { return nullptr; }
    virtual YStr GetZemRelPath() const { return YStr(); }
    virtual Vesk::CVeskConfig* GetVeskConfig() { return nullptr; }
    virtual ZEM::CGameAttribs* GetGlobalAttribs() { return nullptr; }
    // The camera the application renders with; scripts read and move it.
    virtual Vesk::CCameraParams* GetCurrentCamera() { return nullptr; }
    virtual CPassabilityView* GetPassabilityView() { return nullptr; }
    virtual ZEM::CProfilerHook* GetProfiler() { return nullptr; }
    // A game-server link that is open and a client id other than 0xFFFF.
    virtual bool HasServer() const { return false; }
    // Whether the game server's named mutex exists.
    virtual bool IsServerRunning() { return false; }
    // "LLaunch" 0 with the line to the local data server.
    virtual void SendLocalLaunch(const YStr& p_krLine) { (void)p_krLine; }
    // A video played full screen; false when it cannot be played.
    virtual bool PlayBink(const YStr& p_krFile)
    {
        (void)p_krFile;
        return false;
    }
    // The device's gamma, and its change (finite values only).
    virtual float GetGamma() const { return 1.0f; }
    virtual void SetGamma(float p_fGamma) { (void)p_fGamma; }
    virtual bool GetFOWEnabled() const { return false; }
    virtual void SetFOWEnabled(bool p_bOn) { (void)p_bOn; }
    virtual Vec3 CalcWorldSpaceDisplacement(const Vec3& p_krvOldLookAt, const Vec3& p_krvEye, float p_fScreenDX,
                                            float p_fScreenDY)
    {
        (void)p_krvOldLookAt;
        (void)p_krvEye;
        (void)p_fScreenDX;
        (void)p_fScreenDY;
        return Vec3(0.0f, 0.0f, 0.0f);
    }
};

class CClientWrap
{
public:
    static constexpr const char* kpkChannel = "Zem.Client.ClientWrap";
    static constexpr int32_t kiMaxResolution = 16384;
    static constexpr int32_t kiLocalServerProcess = 2;
    static constexpr const char* kpkLocalServerAddress = "127.0.0.1:666";

    static void SetCurrentClient(CClient* p_pxMode) { ms_pxCurrent = p_pxMode; }
    static CClient* GetCurrentClient() { return ms_pxCurrent; }
    static void SetHost(IClientWrapHost* p_pxHost) { ms_pxHost = p_pxHost; }
    static IClientWrapHost* GetHost() { return ms_pxHost; }
    // The current mode's terrain manager; none without a mode.
    static IScapeMgr* GetScapeMgr() { return ms_pxCurrent != nullptr ? ms_pxCurrent->GetScapeMgr() : nullptr; }
    // Null while no command sender exists. The script method comes with the
    // script class of the command sender.
    static CUTCmdSender* GetUTCmdSender() { return ms_pxHost != nullptr ? ms_pxHost->GetUTCmdSender() : nullptr; }
    // The script's line on its module's channel ("Zem.Client.ZSL.Game." or,
    // in the level editor, "...Leveleditor." and the module); the text is
    // never a format.
    static void ScriptLog(int32_t p_iLevel, const YStr& p_krModule, const YStr& p_krText);
    static CScriptLogChannels& GetLogChannels() { return ms_xLogChannels; }
    // Shows or hides the current mode's client (or server) console; the
    // other one hides first, the focus goes to a shown console and back.
    static void SwitchShell(bool p_bClient);
    // "ScreenMode/Width" and "ScreenMode/Height" for the next start; false,
    // with a log line, for a side outside 1..16384 or without settings.
    static bool SetResolution(int32_t p_iWidth, int32_t p_iHeight);
    // False in the level editor and for a local player who holds a slot;
    // otherwise the spectator view's switch.
    static bool SwitchSpectator(int32_t p_iPlayerID);
    // The scripts hear the process start (type 2) before the local data
    // server is asked for the local game server.
    static void StartLocalServer();
    // Whether the macro player plays.
    static bool MakroRunning();
    // The application's two process-wide bytes: a game runs (set when one
    // starts; scripts may write it too), and the intro videos have played
    // (never cleared).
    static void SetGameRunning(bool p_bOn) { ms_iGameRunning = p_bOn ? 1 : 0; }
    static bool IsGameRunning() { return ms_iGameRunning != 0; }
    static void SetIntroFinished() { ms_iIntroFinished = 1; }
    static bool IsIntroFinished() { return ms_iIntroFinished != 0; }

private:
    static inline uint8_t ms_iGameRunning = 0;
    static inline uint8_t ms_iIntroFinished = 0;
    static inline CClient* ms_pxCurrent = nullptr;
    static inline IClientWrapHost* ms_pxHost = nullptr;
    static inline CScriptLogChannels ms_xLogChannels;
};

}  // namespace cln
