#pragma once
// CClientApp: the client's one application object. It holds the engine
// modules and client managers for the whole run, runs the start-up
// (InitInstance), one main-loop iteration per OnIdle and the shutdown
// (ExitInstance), and is the connection manager's host.
//
// The members are optional slots, built in the table order of the
// application's design and torn down in reverse. Members whose subsystems do
// not exist yet stay empty: the steps that would use them write their trace
// line and one Info line on "Zem.Client.App" naming what is absent.
#include "clnApp/clnAppParticleMgr.h"
#include "clnApp/clnAppSettings.h"
#include "clnApp/clnCheatMenu.h"
#include "clnApp/clnFogSight.h"
#include "clnApp/clnFogWorld.h"
#include "clnApp/clnClientConMgr.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnConHost.h"
#include "clnApp/clnGameCmdHandler.h"
#include "clnApp/clnGfxServices.h"
#include "clnApp/clnKeyEdges.h"
#include "clnApp/clnModeSwitch.h"
#include "clnApp/clnMsgRouter.h"
#include "clnGui/clnCardBitmapMgr.h"
#include "clnObjects/clnIdiObjMgrClient.h"
#include "clnObjects/clnObjMgrRenderer.h"
#include "clnObjects/clnObjMgr.h"
#include "clnApp/clnPacketLog.h"
#include "clnApp/clnMouseInput.h"
#include "clnApp/clnRenderHooks.h"
#include "clnObjects/clnSpiritMgrClient.h"
#include "clnObjects/clnSubscriptionMgr.h"
#include "clnObjects/clnSubscriptionWindows.h"
#include "clnWorld/clnEffectMgr.h"
#include "clnWorld/clnEffectSound.h"
#include "clnObjects/clnVisFXTargets.h"
#include "clnApp/win/clnCameraHostWin.h"
#include "clnApp/win/clnLavaGlowSwitchWin.h"
#include "clnApp/win/clnStatisticAppHost.h"
#include "clnApp/win/clnSystemStatsAppSource.h"
#include "clnApp/clnLevelEditorHost.h"
#include "clnApp/clnUserProfile.h"
#include "clnApp/clnVideoPlayer.h"
#include "clnApp/win/clnGameRequestHostWin.h"
#include "clnApp/win/clnGameUIAppHost.h"
#include "clnApp/win/clnVideoBinkHostWin.h"
#include "clnApp/win/clnVideoBinkRenderer.h"
#include "clnApp/win/clnGameWrapAppHost.h"
#include "clnApp/win/clnMiniMapAppHost.h"
#include "clnApp/win/clnMouseInputWin.h"
#include "clnApp/win/clnObjAppServices.h"
#include "clnApp/clnObjDebrisApp.h"
#include "clnApp/win/clnInfoOverlayAppHost.h"
#include "clnApp/win/clnObjDebugBoxesWin.h"
#include "clnApp/win/clnTransformHostWin.h"
#include "clnApp/win/clnObjDebugDrawWin.h"
#include "clnApp/win/clnObjRenderEnvWin.h"
#include "clnApp/win/clnAutoSeqAppHost.h"
#include "clnApp/win/clnSeqAppHost.h"
#include "clnSeq/clnSeqFixedStep.h"
#include "clnApp/win/clnSoundAppHost.h"
#include "clnApp/win/clnAtmoAppHost.h"
#include "clnApp/win/clnScapeGroundMarksWin.h"
#include "clnObjects/win/clnObjDisplayPassesWin.h"
#include "clnApp/win/clnTimeAppHost.h"
#include "clnApp/win/clnDiplomacyAppHost.h"
#include "clnApp/win/clnForestAppHost.h"
#include "clnApp/win/clnLevelInfoAppHost.h"
#include "clnApp/win/clnUTCmdAppHost.h"
#include "clnApp/win/clnUIDesktopHostWin.h"
#include "clnApp/win/clnUIMgrAppHost.h"
#include "clnGui/win/clnSpeechBubbleMgr.h"
#include "clnGui/win/clnUIMgr.h"
#include "clnApp/win/clnGfxTexturesWin.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskFrameLimiter.h"
#include "veskCore/veskModule.h"
#include "veskCore/veskScratchBufferPool.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskGfx/objects/win/veskParticleDeviceDX.h"
#include "veskGfx/veskParticleRenderer.h"
#include "veskGfx/win/veskEngineModuleSet.h"
#include "yem/yApp.h"
#include "yem/yEvtSource.h"
#include "yem/yStr.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemObjClassMgrBase.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>

class CClientWnd;
namespace cln {
struct COsdValues;
class CScapeHostSender;
class CScapeLandscapeWin;
class CScapeMgrCln;
class CScapeMgrLE;
class CSkyMgr;
}  // namespace cln

class CClientApp : public YApp,
                   public IClientConHost,
                   public cln::IGameCmdHost,
                   public cln::IMsgRouteHost,
                   public cln::IClientWrapHost,
                   public cln::ILevelEditorHost
{
public:
    static constexpr uint32_t kiFrameClearColour = 0xFF000000u;
    static constexpr uint32_t kiStartIdleWaitMs = 10;
    static constexpr int32_t kiPassCount = 3;

    explicit CClientApp(bool p_bLevelEditor);
    ~CClientApp() override;

    YStr GetCrashInfo() override;
    bool InitInstance() override;
    bool OnIdle(uint32_t p_iPass) override;
    int32_t ExitInstance() override;

    // IClientConHost: the router takes every message the manager passes on;
    // the connection events go to the current mode.
    bool RouteMessage(CConnection& p_rxFrom, const CEvtPointer& p_krMsg) override;
    void Quit() override { YApp::Quit(); }
    void OnServerStarted(bool p_bRemote) override;
    void OnServerClosed() override;
    void OnGameSpyInitFailed() override;
    void OnGameSpyErrorReason(const YStr& p_krReason) override;
    // The current mode's events; null without a mode or a bound instance.
    IEvtInterface* GetEvtInterface() override;
    // Each server of the list goes to the current mode's scripts.
    void AddServerListEntry(const YStr& p_krRemote, const YStr& p_krLocal) override;

    // cln::IMsgRouteHost.
    bool OpenServerLink(const YStr& p_krAddress) override;
    void SetConnectFailure() override;
    bool HandleGameCmd(const CEvtPointer& p_krMsg) override;
    CPropDB* GetDataServerSettings() override;
    // The macro player's capture hook; it never holds a message back.
    bool OfferToSendHook(const CEvtPointer& p_krMsg) override;
    void ClearDataServerSettingsModified() override;
    void WriteDebugLine(const char* p_pkText) override;

    // cln::IGameCmdHost.
    bool SendToServer(const CEvtPointer& p_krMsg) override;
    float GetRenderingSetting(const char* p_pkKey, float p_fDefault) override;
    void SetTargetFrameRate(float p_fRate) override;
    void OnGameStarted() override;
    void StartDemoLog() override;
    // The level camera into the application camera.
    void SetLevelCamera(const Vec3& p_krvEye, const Vec3& p_krvLookAt) override;
    void TouchAllMaterials() override { m_xObjMgr.GetGfxMgr().TouchAllMaterials(); }
    // The application camera: the frame tick hands it to the device.
    const Vesk::CCameraParams& GetCamera() const { return m_xCamera; }
    void SetCamera(const Vesk::CCameraParams& p_krCamera) { m_xCamera.CopyFields(p_krCamera); }
    // The frame tick's camera step.
    void ApplyCamera();
    Vesk::CDirectGraphics& GetGraphics() { return *m_pxDevice; }
    void SetServerTable(std::vector<YStr> p_vsTable) override { m_xGameRequests.SetServerTable(std::move(p_vsTable)); }
    ZEM::CTimeMgrBase* GetTimeMgr() override;
    void DeleteUTCmdSender() override { m_xRouter.DeleteUTCmdSender(); }
    std::unique_ptr<CUTCmdSender> CreateUTCmdSender() override { return std::make_unique<CUTCmdSender>(m_xUTCmdHost); }
    void DeleteAllObjs() override { m_xObjMgr.DeleteAllObjs(); }
    CSpiritMgrClient* GetSpiritMgr() override { return &m_xSpirits; }
    cln::CDiplomacyClnMgr* GetDiplomacyMgr() override { return &m_xDiplomacy; }
    // Null when the fog of war is switched off ("Vesk/Rendering/FOW/Visible").
    Vesk::CFOWMap* GetFogOfWarMap() override { return m_xFogWorld.GetMap(); }
    cln::CFogWorld& GetFogWorld() { return m_xFogWorld; }
    // The player whose fog of war is shown, -1 for none: the fog filters and
    // the minimap's fog flag are on exactly while one is chosen.
    void SetFogOfWarPlayer(int32_t p_iPlayer);
    int32_t GetFogOfWarPlayer() const { return m_iFogPlayer; }
    CStatisticMgrClient* GetStatisticMgr() override { return &m_xStatistics; }
    cln::CMiniMap* GetMiniMap() override { return m_xUIMgr.GetMiniMap(); }
    cln::CForestClnMgr& GetForestMgr() { return m_xForest; }
    cln::CIdiObjMgrClient& GetIdiObjMgr() { return m_xIdiObjs; }
    cln::CObjRenderEnvWin& GetObjRenderEnv() { return m_xObjRenderEnv; }
    // The channels whose managers exist: the object manager's.
    cln::IMsgReceiver* GetReceiver(cln::ERouteReceiver p_eReceiver) override;
    CObjMgr& GetObjMgr() { return m_xObjMgr; }
    // Null until start-up step 23.
    cln::CEffectMgr* GetEffects() { return m_pxEffects.get(); }
    // The object classes every mode reloads and "SGObjCmd" 5 updates.
    ZEM::CObjClassMgrBase& GetObjClasses() { return m_xObjClasses; }
    CSubscriptionMgr& GetSubscriptionMgr() { return m_xSubscriptions; }
    const cln::CGameCmdState& GetGameCmdState() const { return m_xGameCmds.GetState(); }

    // Plays a video below "/Data/Base/Video/" full screen and blocks until
    // it ends; false when it cannot be opened or shown or Escape skipped it.
    bool PlayVideo(const char* p_pkName, uint32_t p_iMinMs);
    // The background video below "/Data/Base/": with the queue flag a running
    // video fades out first, without it it closes at once.
    void PlayVideoFile(const char* p_pkName, bool p_bQueue);
    void SetVideoActive(bool p_bActive) { m_xBinkRenderer.SetActive(p_bActive); }
    ZEM::CBinkRenderer& GetBinkRenderer() { return m_xBinkRenderer; }
    Vesk::CModuleMgr* GetModuleMgr() const { return m_pxModuleMgr.get(); }
    Vesk::CEngineModuleSet& GetEngineModules() { return *m_pxEngineModules; }
    // The Direct3D device once it exists, else null.
    Vesk::CDXGDevice* GetDevice() const { return m_pxDevice ? m_pxDevice->GetDevice() : nullptr; }
    float GetViewDepth() const { return m_fViewDepth; }
    float GetCharacterScale() const { return m_fCharacterScale; }
    float GetBuildingScale() const { return m_fBuildingScale; }
    cln::CSkyMgr* GetSky() const { return m_pxSky.get(); }
    // The debug drawing module, which runs in a render pass; null when absent.
    Vesk::CDebugHelper* FindDebugHelper() const;
    // What every mode's desktop reaches of the application.
    ZEM::IDesktopHost& GetDesktopHost() { return m_xDesktopHost; }
    cln::CUIMgr& GetUIMgr() { return m_xUIMgr; }
    cln::CSeqAppHost& GetSeqHost() { return m_xSeqHost; }
    cln::CMiniMapAppHost& GetMiniMapHost() { return m_xMiniMapHost; }
    // Compiles the client scripts into the temporary folder's "Game.zbc".
    void PreCompileScripts();
    // The UI's localisation tables and the language (start-up step 4).
    void LoadTextTables();

    // Every main-window message passes here first; always true.
    bool HandleWindowMessage(const MSG& p_krMsg);
    void FitDeviceToWindow();
    // The game's mouse speed while active, the system's while not; both for
    // this run only.
    void Activate();
    void Deactivate();
    // -1 keeps the game speed, others are clamped to 1..20 and stored in
    // "Game/Mouse/Speed".
    void SetMouseSpeed(int32_t p_iSpeed);
    int32_t GetMouseSpeed() const { return m_iGameMouseSpeed; }
    int32_t GetSystemMouseSpeed() const { return m_iSystemMouseSpeed; }
    cln::CMouseInput& GetMouseInput() { return m_xMouse; }
    // The frame tick's key edges, which the cheat keys and macros share.
    cln::CKeyEdges& GetKeys() { return m_xKeys; }
    cln::CObjInfoOverlay& GetInfoOverlay() { return m_xInfoOverlay; }

    // Two-phase mode switch: a request, then the frame tick performs it.
    void StartGameMode();
    void StartLevelEditor();
    // A level-editor request from a script: switching inside the script's
    // own call would delete the mode that runs it.
    void RequestLevelEditor() { m_xModes.RequestLevelEditor(); }
    CClient* GetMode() const override { return m_xModes.GetMode(); }
    CClientConMgr* GetConMgr() const { return m_pxConMgr.get(); }
    // The terrain-setting step: a map's terrain setting switches textures,
    // texture table and sky to its name.
    void ApplyMapType(const YStr& p_krType);
    // The texture set of the map type applied last, again (a texture reset).
    void ReapplyScapeTextures();
    // The game mode's scape manager over the landscape; null without one.
    std::unique_ptr<cln::CScapeMgrCln> MakeScapeMgr();
    std::unique_ptr<cln::CScapeMgrLE> MakeScapeMgrLE();

    bool HasStartFailed() const { return m_bStartFailed; }
    // cln::IClientWrapHost, for the client script class.
    int32_t GetWidth() const override { return m_iWidth; }
    int32_t GetHeight() const override { return m_iHeight; }
    bool CanDoWindowMode() const override { return m_bSizeFitsDesktop; }
    void StartMouseWrap() override { m_xMouse.StartWrap(); }
    CUTCmdSender* GetUTCmdSender() override { return m_xRouter.GetUTCmdSender(); }
    cln::CSkyMgr* GetSkyMgr() override { return m_pxSky.get(); }
    cln::CDiplomacyClnMgr* GetScriptDiplomacyMgr() override { return &m_xDiplomacy; }
    cln::CForestClnMgr* GetScriptForestMgr() override { return &m_xForest; }
    cln::CGfxMgr* GetScriptGfxMgr() override { return &m_xObjMgr.GetGfxMgr(); }
    cln::CEffectMgr* GetScriptEffects() override { return m_pxEffects.get(); }
    cln::IUIMgrScripts* GetScriptUIMgr() override { return &m_xUIMgr; }
    cln::CCardBitmapMgr* GetScriptCardBitmaps() override { return &m_xCardBitmaps; }
    cln::ICameraHost* GetCameraHost() override { return &m_xCameraHost; }
    // Between window and full screen (Alt+Enter, scripts).
    void ToggleFullScreen() override;
    const YStr& GetAutoconnectAddress() const { return m_sAutoconnect; }
    const YStr& GetDataRoot() const { return m_sDataRoot; }
    cln::CCardBitmapMgr& GetCardBitmapMgr() { return m_xCardBitmaps; }
    cln::CObjMgrRenderer& GetObjRenderer() { return m_xObjRenderer; }
    bool IsFullScreen() const override { return m_bFullScreen; }
    // The main window asks for a screenshot; the next frame takes it.
    void RequestScreenshot() { m_bScreenshotRequested = true; }
    // The script's request to clear the colour buffer every frame.
    void SetFullColorClear(bool p_bOn) override { m_bFullColorClear = p_bOn; }
    cln::SClientWrapFlags& GetWrapFlags() override { return m_xWrapFlags; }
    YConfig* GetConfig() override;
    YStr GetZemRelPath() const override;
    Vesk::CVeskConfig* GetVeskConfig() override { return m_pxVeskConfig.get(); }
    Vesk::CCameraParams* GetCurrentCamera() override { return &m_xCamera; }
    // Null until start-up step 21.
    cln::CPassabilityView* GetPassabilityView() override { return m_pxPassability.get(); }
    ZEM::CProfilerHook* GetProfiler() override;
    bool HasServer() const override;
    bool IsServerRunning() override;
    void SendLocalLaunch(const YStr& p_krLine) override;
    bool PlayBink(const YStr& p_krFile) override;
    float GetGamma() const override;
    void SetGamma(float p_fGamma) override;
    // cln::ILevelEditorHost, for the level editor's script class.
    cln::CIdiObjMgrClient* GetScriptIdiObjMgr() override { return &m_xIdiObjs; }
    ZEM::CObjClassMgrBase* GetScriptObjClassMgr() override { return &m_xObjClasses; }
    YStr GetBaseFolder() const override { return m_sDataRoot; }
    void RequestGameMode() override { m_xModes.RequestGameMode(); }
    bool GetFOWEnabled() const override { return m_xFog.m_bVisible; }
    void SetFOWEnabled(bool p_bOn) override { m_xFog.m_bVisible = p_bOn; }

    // Writes the start-up trace line when the trace is on.
    void Trace(const char* p_pkText) const;

private:
    // Constructor steps.
    void ReadStartupSettings();
    void ReadDataRoot();
    void CheckDesktopSize();
    void OpenRuntimeLog();
    void SaveSystemCursorSettings();
    void RestoreSystemSettings();
    // The subscriptions' reset at the end of a mode; the selection's change
    // clock (performance-counter milliseconds) and debug boxes.
    void InitObjServices();

    // InitInstance steps (clnClientAppInit.cpp).
    bool InitConnect();
    bool InitWindowAndUIData();
    void InitModules();
    // The sky manager and its renderer, pass group 0.
    void InitSky();
    void InitPassabilityView();
    void AddRenderOrder();
    bool InitDevice();
    void InitCameraAndLimiter();
    void SendClientStarted();
    void StepTrace(int32_t p_iStep) const;
    void LogAbsent(int32_t p_iStep, const char* p_pkWhat) const;
    bool AddToPass(int32_t p_iPass, Vesk::CModule* p_pxModule, const char* p_pkName);

    // Sound (clnClientAppSound.cpp): start-up steps 23 to 25, the frame's
    // listener and update, pause and resume, the managers' end.
    void InitSoundEvents();
    // The effect manager over the object manager, the sound events and the
    // time manager; effect script instances stay absent until CEffect is
    // registered with the script system.
    void InitEffects();
    void InitSound();
    void InitUISounds();
    void TickSound();
    void PauseSound(bool p_bPause);
    void ShutSound();

    // Main loop (clnClientAppLoop.cpp).
    void LogAbsentOnce();
    void SendSettingsIfChanged();
    void FirstFramesWork();
    void KeepAlive();
    void TakeScreenshot();

    // Frame tick (clnClientAppTick.cpp).
    void Tick();
    void TickDebugKeys();
    void TickManagers();
    void TickLevelInfoEvents();
    void UpdateFogOfWar(double p_fInterval, const cln::CFogExtraSight* p_pkExtra);
    void RenderFrame();
    void ClearFrame();
    void RenderPasses(Vesk::CUpdateContext* p_pxCtx);
    void TickScreenKeys();
    void DrawOnScreenText();
    // The frame statistics of the last presented frame; zero without a device.
    cln::COsdValues CollectOsdValues() const;
    void SendToLocalData(ZEM::ECmdChannel p_eChannel, int16_t p_iCommand);
    // The profile list to the local data server ("LSetting" 4).
    void SendProfileSettings() override;
    cln::CUserProfileList* GetUserProfileList() override { return m_pxUserProfiles.get(); }
    void RunModeRequests();
    void HideUIForIntro();

    // The members in the order of construction (3, 6, 7, 39 of the table).
    std::unique_ptr<CClientConMgr> m_pxConMgr;
    std::unique_ptr<cln::CUserProfileList> m_pxUserProfiles;
    std::unique_ptr<Vesk::CModuleMgr> m_pxModuleMgr;
    // Gives scripts the module settings; goes before the module manager.
    std::unique_ptr<Vesk::CVeskConfig> m_pxVeskConfig;
    std::unique_ptr<Vesk::CDirectGraphics> m_pxDevice;
    Vesk::CCameraParams m_xCamera;
    // After the device: its modules release their resources first.
    std::unique_ptr<Vesk::CEngineModuleSet> m_pxEngineModules;
    // The landscape over the engine's terrain modules; the game mode's scape
    // manager loads maps into it. Its scape change events, which nothing
    // raises yet, and the link its replies take.
    std::unique_ptr<cln::CScapeLandscapeWin> m_pxLandscape;
    CEvtSource m_xScapeEvents;
    std::unique_ptr<cln::CScapeHostSender> m_pxScapeSender;
    // Registered with the manager at start-up, like the engine modules.
    std::unique_ptr<cln::CSkyMgr> m_pxSky;
    // The effect scripts' weather, bloom and lava glow; set as the targets
    // at start-up, cleared at deletion.
    cln::CLavaGlowSwitchWin m_xLavaGlow;
    cln::CVisFXEngineTargets m_xVisFX;
    // What the frame reflects in the water; switched on with the water
    // reflection at start-up, emptied at every frame's end.
    Vesk::CScratchBufferPool m_xScratchPool;
    // The composed interface pictures, for the whole run.
    cln::CCardBitmapMgr m_xCardBitmaps;
    cln::CCameraHostWin m_xCameraHost{*this};
    // After the module manager: it leaves the UI pass before the manager goes.
    cln::CUIMgr m_xUIMgr;
    // In the UI pass only when "Vesk/Rendering/SpeechBubbles" is on.
    cln::CSpeechBubbleMgr m_xSpeechBubbles;
    std::unique_ptr<Vesk::CFrameLimiter> m_pxLimiter;
    cln::CRenderHooks m_xRenderHooks;
    // Before the modes: a mode's windows unsubscribe as it goes, and the end
    // of a mode resets the subscriptions.
    cln::CSubscriptionWindowsUI m_xSubWindows;
    CSubscriptionMgr m_xSubscriptions{m_xSubWindows};
    // After the hooks: the switch clears their target as it ends.
    cln::CModeSwitch m_xModes{m_xRenderHooks};
    CMouseInputSysWin m_xMouseSys;
    cln::CMouseInput m_xMouse{m_xMouseSys};
    cln::CMapTypeSwitch m_xMapType;
    cln::CGfxTexturesWin m_xGfxTextures{*m_pxEngineModules, [this] { ReapplyScapeTextures(); }};
    cln::CVideoKeepAliveTimer m_xVideoTimer;
    cln::CGameCmdHandler m_xGameCmds{*this};
    // Before the router, which owns the sender that uses it.
    cln::CUTCmdAppHost m_xUTCmdHost{*this};
    cln::CMsgRouter m_xRouter{*this};
    ZEM::CObjClassMgrBase m_xObjClasses;
    // After the modes: its objects ask for the mode while they go.
    cln::CObjAppServices m_xObjServices{*this, m_xSubscriptions};
    cln::CObjDisplayPassesWin m_xObjPasses;
    // Before the manager, which keeps a pointer to it.
    cln::CObjRenderEnvWin m_xObjRenderEnv{*m_pxEngineModules};
    cln::CScapeGroundMarksWin m_xGroundMarks{m_pxEngineModules->GetDebrisScene()};
    // The overlays' and simple shadows' drawing, handed to the manager.
    cln::CObjDebrisApp m_xObjDebris{m_pxEngineModules->GetDebrisScene()};
    cln::CObjDebugDrawWin m_xObjDebugDraw{*this};
    CObjMgr m_xObjMgr{m_xObjServices};
    // The object info overlay, drawn by the game mode on the scene pass's
    // debris renderer; reset as the game mode or the level editor starts.
    cln::CInfoOverlayAppHost m_xInfoOverlayHost{*this};
    cln::CInfoOverlayDrawApp m_xInfoOverlayDraw{m_pxEngineModules->GetDebrisScene()};
    cln::CObjInfoOverlay m_xInfoOverlay{m_xObjMgr, m_xInfoOverlayHost};
    cln::CEffectSoundEvents m_xEffectSound;
    std::unique_ptr<cln::CEffectMgr> m_pxEffects;
    CSpiritMgrClient m_xSpirits;
    // The manager's embedded object renderer, over the render core's modules.
    std::unique_ptr<Vesk::IObjRenderDevice> m_pxObjRenderDevice;
    // Its camera and sun, for the shading of bill clouds and particles.
    std::unique_ptr<Vesk::IObjLightSource> m_pxObjLightSource;
    cln::CObjMgrRenderer m_xObjRenderer{m_xObjMgr};
    // The particle manager's camera and the particle renderer's modules.
    Vesk::CParticleDeviceDX m_xParticleDevice;
    cln::CAppParticleMgr m_xParticleMgr;
    Vesk::CParticleRenderer m_xParticleRenderer;
    // The selection's debug boxes, through the debug drawing module.
    cln::CObjDebugBoxesWin m_xSelDebugBoxes{*this};
    cln::CTransformHostWin m_xTransformHost{*this};
    cln::CTimeAppHost m_xTimeHost{*this};
    cln::CDiplomacyAppHost m_xDiplomacyHost{*this};
    cln::CDiplomacyClnMgr m_xDiplomacy{m_xDiplomacyHost};
    cln::CForestAppHost m_xForestHost{*this};
    cln::CForestClnMgr m_xForest{m_xForestHost};
    // The scenery ("SIObjCmd"), drawn by the object manager's render pass.
    cln::CIdiObjMgrClient m_xIdiObjs;
    cln::CLevelInfoAppHost m_xLevelInfoHost{*this};
    cln::CGameUIAppHost m_xGameUIHost{*this};
    cln::CStatisticAppHost m_xStatisticHost{*this, m_xGameUIHost};
    CStatisticMgrClient m_xStatistics{m_xStatisticHost};
    // The scripts' system figures; the source from start-up to deletion.
    cln::CSystemStatsAppSource m_xSystemStats{*this};
    cln::CSeqAppHost m_xSeqHost{*this};
    // Captured and fixed-step sequences time the frame themselves.
    cln::CSeqFixedStepper m_xSeqStepper;
    cln::CAutoSeqAppHost m_xAutoSeqHost{*this};
    cln::CSoundAppHost m_xSoundHost{*this};
    cln::CAtmoAppHost m_xAtmoHost{*this};
    cln::CBinkHostWin m_xBinkHost;
    ZEM::CBinkRenderer m_xBinkRenderer{m_xBinkHost};
    cln::CDesktopHostWin m_xDesktopHost{*this};
    cln::CUIMgrAppHost m_xUIHost{*this};
    cln::CMiniMapAppHost m_xMiniMapHost{*this};
    cln::CGameWrapAppHost m_xGameWrapHost{*this};
    CGameRequestHostWin m_xGameRequestHost{*m_pxConMgr, *this};
    cln::CGameRequests m_xGameRequests{m_xGameRequestHost};

    // Start-up settings.
    bool m_bLevelEditorRequested = false;
    bool m_bTrace = false;
    bool m_bFullScreen = true;
    bool m_bSizeFitsDesktop = false;
    int32_t m_iWidth = 1024;
    int32_t m_iHeight = 768;
    float m_fViewDepth = 150.0f;
    float m_fCharacterScale = 1.0f;
    float m_fBuildingScale = 1.0f;
    cln::CFogSettings m_xFog;
    cln::SClientWrapFlags m_xWrapFlags;
    std::unique_ptr<cln::CPassabilityView> m_pxPassability;
    int32_t m_iFogPlayer = -1;
    cln::CFogSight m_xFogSight;
    // Over the engine's fog map once the modules are registered.
    cln::CFogWorld m_xFogWorld{m_xObjMgr, m_xDiplomacy};
    int32_t m_iBandwidth = -1;
    YStr m_sDataRoot;
    // The scripts' resource folder, until the window manager keeps it.
    YStr m_sScriptBaseFolder;
    YStr m_sAutoconnect;
    YStr m_sRuntimeLogPath;
    int32_t m_iClientOSD = 0;
    bool m_bOsdAbsentLogged = false;
    bool m_bWefaRTLogging = false;
    bool m_bDIPSkip = false;

    // System values changed for this run only, restored at the end.
    int32_t m_iSystemMouseSpeed = 10;
    int32_t m_iGameMouseSpeed = 10;
    bool m_bMouseSpeedChanged = false;
    BOOL m_bSystemCursorShadow = FALSE;
    int32_t m_iSystemMouseTrails = 0;
    bool m_bCursorSettingsSaved = false;
    bool m_bTweakHubStarted = false;

    // Loop state.
    bool m_bStartFailed = false;
    bool m_bFirstIdle = true;
    int32_t m_iFrameCounter = 0;
    bool m_bKeepAliveSet = false;
    uint32_t m_iKeepAliveTick = 0;
    bool m_bFirstTick = true;
    bool m_bIntroPlayed = false;
    // The game mode's start switched the UI and video drawing off.
    bool m_bUIHiddenForIntro = false;
    bool m_bScreenshotRequested = false;
    bool m_bModulesStarted = false;

    // Frame tick state.
    cln::CKeyEdges m_xKeys{[](int32_t p_iKey) { return (GetAsyncKeyState(p_iKey) & 0x8000) != 0; }};
    cln::CCheatMenu m_xCheats;
    bool m_bCheatsEnabled = false;
    bool m_bFullColorClear = false;
    uint32_t m_iDrawCallSkips = 0;
    int32_t m_iTickFrames = 0;
    cln::CPacketLog m_xPacketLog;
};

// The one application object (YApp::Get as CClientApp).
CClientApp* GetClientApp();
// The AI personalities "AI/Personalities" may name (15 once the application
// exists).
int32_t GetClientAppAIMask();
