// CClientApp's mode switch, full-screen videos, script pre-compilation and
// map-type textures.
#include "clnAppLog.h"
#include "clnAppMessages.h"
#include "clnApp/clnGameInst.h"
#include "editor/clnLevelEditorInst.h"
#include "editor/win/clnEditorGdiWindow.h"
#include "editor/win/clnScapeEditDrawWin.h"
#include "veskGfx/objects/win/veskDebrisRenderer.h"
#include "win/clnAtmoDebugDrawWin.h"
#include "clnObjects/clnTimeMgr.h"
#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskGameTimeSync.h"
#include "clnScriptPreCompile.h"
#include "clnObjects/clnSkyMgr.h"
#include "clnApp/win/clnClientApp.h"
#include "clnObjects/win/clnScapeLandscapeWin.h"
#include "veskGfx/landscape/win/veskGrassRenderer.h"
#include "veskGfx/win/veskEngineModuleSet.h"
#include "clnTextTables.h"
#include "win/clnMapTypeTargetsWin.h"
// After the application: the consoles are toolkit windows, which must see
// the platform header first.
#include "clnModeConsoles.h"
#include "win/clnVideoGdiLayer.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "wefa/wefaLocalizer.h"
#include "yem/yWindow.h"
#include "zem/zemAddOnMgr.h"
#include "zem/zemLog.h"

// The configuration came in before <windows.h> here: these are its own
// members, not the ANSI functions.
#undef GetTempPath

namespace {

// Starts the game mode and the level editor on request, and does the content work around them:
// videos, script pre-compilation, text tables and map-type textures. RunModeRequests is called
// from Tick; each start method hands m_xModes a creation function that builds the mode and
// connects it to objects the application owns, plus a function for after the start. A scape
// manager made here calls back into ApplyMapType with a map type's name. PlayVideo holds up the
// main loop until it ends, while PlayVideoFile only passes a path to the renderer.
constexpr float kfModesFullVolume = 100.0f;

// The video player's host in the running program. The sound managers, the
// key sensors and the UI blocker window do not exist yet: full volumes, the
// Escape key read directly, no blocker.
class CClientVideoHost : public cln::IVideoHost
{
public:
    CClientVideoHost(YWindow* p_pxWnd, CClientConMgr& p_rxConMgr) : m_pxWnd(p_pxWnd), m_rxConMgr(p_rxConMgr) {}

    uint32_t GetTicks() override { return GetTickCount(); }
    // Reports a press once, not for as long as the key is held: polls that see up, down, down, up,
    // down return false, true, false, false, true. The high bit of GetAsyncKeyState tells whether
    // the key is down now. A key already held at the first poll counts as a press.
    bool PollEscapeDown() override
    {
        const bool bDown = (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
        const bool bWentDown = bDown && !m_bEscapeWasDown;
        m_bEscapeWasDown = bDown;
        return bWentDown;
    }
    void PumpWindow() override
    {
        if (m_pxWnd != nullptr) {
            m_pxWnd->PumpMessages(true);
        }
    }
    // While a video blocks the main loop, OnIdle does not run, so neither its pump nor its
    // keep-alive happens. This stands in for both, and it pumps even if the message could not be
    // built.
    void KeepAlive() override
    {
        CEvtPointer xMsg;
        if (cln::BuildLConnect4(xMsg)) {
            m_rxConMgr.SendToLocalData(xMsg);
        }
        m_rxConMgr.Pump();
    }
    float GetMainVolume() override { return kfModesFullVolume; }
    float GetMusicVolume() override { return kfModesFullVolume; }
    void SetMusicVolume(float p_fVolume) override { (void)p_fVolume; }
    void ShowBlocker() override {}
    void HideBlocker() override {}

private:
    YWindow* m_pxWnd;
    CClientConMgr& m_rxConMgr;
    bool m_bEscapeWasDown = false;
};

// The application has no message-box seam yet: a script compile error is
// logged and answered with Cancel, so an unattended run never blocks.
class CModesZslErrorBox : public cln::IZslErrorBox
{
public:
    bool AskRetry(const YStr& p_krError) override
    {
        ZEM::LogPrint(cln::kpkAppChannel, kiLogError, "ZSL Error: %s", p_krError.c_str());
        return false;
    }
};

// Both modes receive this object's address, so it lives at namespace scope, where it outlasts the
// start method that passes it on.
CModesZslErrorBox g_xModesZslErrorBox;

}  // namespace

// The creation function captures the application and returns the mode with its ownership, or null
// if the scripts cannot be created. Script environment and model source are set before
// CreateScripts; the scape manager, objects and overlays are attached only after it succeeds, so a
// failed start never builds a scape manager.
void CClientApp::StartGameMode()
{
    auto fnCreate = [this]() -> std::unique_ptr<CClient> {
        YConfig& rxConfig = YConfig::GetGlobal();
        auto pxMode = std::make_unique<CGameInst>(m_sDataRoot, m_pxConMgr.get());
        pxMode->SetScriptEnv(&rxConfig, rxConfig.GetTempPath(), &g_xModesZslErrorBox, &m_sScriptBaseFolder);
        // No add-on manager yet: its start maps every file written below the
        // data root to a lower-case name (screenshots among them).
        pxMode->SetModelSource({m_sDataRoot, &ZEM::CAddOnMgr::Get(), &m_xObjClasses});
        if (!pxMode->CreateScripts(rxConfig, m_bTrace)) {
            return nullptr;
        }
        pxMode->SetScapeMgr(MakeScapeMgr());
        pxMode->SetObjMgr(&m_xObjMgr);
        pxMode->SetDragBoxDebris(&m_pxEngineModules->GetAfterSceneDebris());
        pxMode->SetInfoOverlay(&m_xInfoOverlay, &m_xInfoOverlayDraw);
        return pxMode;
    };
    m_xModes.StartGameMode({CClient::kiKindGame, "Game::Init() failed", fnCreate, [this](CClient& p_rxMode) {
                                if (cln::CServerConsole* pxConsole = p_rxMode.GetConsoles().GetServerConsole()) {
                                    pxConsole->SetTarget(m_pxConMgr.get());
                                }
                                m_xInfoOverlay.Reset();
                                Trace("Client App game started");
                            }});
}

// Returns null without a landscape, and the mode is then given that null. The manager is built on
// the application's landscape and event object and its callback captures this, so the application
// must outlive it.
std::unique_ptr<cln::CScapeMgrCln> CClientApp::MakeScapeMgr()
{
    if (m_pxLandscape == nullptr) {
        ZEM::LogPrint(cln::kpkAppChannel, kiLogInfo, "no landscape: the game mode runs without a scape manager");
        return nullptr;
    }
    const cln::CScapeMgrCln::SPaths xPaths{m_sDataRoot, YConfig::GetGlobal().GetTempPath()};
    auto pxScape = std::make_unique<cln::CScapeMgrCln>(
        *m_pxLandscape, xPaths, [this](const YStr& p_krName) { ApplyMapType(p_krName); }, &m_xScapeEvents);
    pxScape->SetSender(m_pxScapeSender.get());
    pxScape->SetMapOpener(&cln::CScapeLandscapeWin::OpenMapFile);
    pxScape->GetQuery().SetGroundMarks(&m_xGroundMarks);
    return pxScape;
}

void CClientApp::StartLevelEditor()
{
    auto fnCreate = [this]() -> std::unique_ptr<CClient> {
        YConfig& rxConfig = YConfig::GetGlobal();
        auto pxMode = std::make_unique<CLevelEditorInst>(m_sDataRoot, m_pxConMgr.get());
        pxMode->SetScriptEnv(&rxConfig, rxConfig.GetTempPath(), &g_xModesZslErrorBox, &m_sScriptBaseFolder);
        pxMode->SetModelSource({m_sDataRoot, &ZEM::CAddOnMgr::Get(), &m_xObjClasses});
        if (!pxMode->CreateScripts(rxConfig, m_bTrace)) {
            return nullptr;
        }
        pxMode->SetScapeMgr(MakeScapeMgrLE());
        // The edit drawing is built on the scape manager's query, so it is left out when there is
        // no landscape. The dynamic_cast yields null if the debris scene is of another class, and
        // the constructor is then passed that null.
        if (cln::CScapeMgrLE* pxScape = pxMode->GetScapeMgrLE()) {
            pxMode->SetScapeEditDraw(std::make_unique<cln::CScapeEditDrawWin>(
                dynamic_cast<Vesk::CDebrisRenderer*>(&m_pxEngineModules->GetDebrisScene()),
                m_pxEngineModules->GetStencilShapes(), pxScape->GetQuery()));
        }
        pxMode->SetObjMgr(&m_xObjMgr);
        pxMode->SetConfig(&rxConfig);
        pxMode->SetClocks(&Vesk::CGameClock::Get(), &Vesk::CGameTimeSync::Get(), &CTimeMgr::Get());
        pxMode->SetGdiWindowMaker(&cln::MakeEditorGdiWindow);
        pxMode->SetAtmoDebugDraw(std::make_unique<cln::CAtmoDebugDrawWin>(*this));
        pxMode->SetDebris(&m_pxEngineModules->GetDebrisScene(), &m_pxEngineModules->GetAfterSceneDebris());
        pxMode->SetForest(&m_xForest.GetGrid());
        return pxMode;
    };
    m_xModes.StartLevelEditor({CClient::kiKindLevelEditor, "Leveleditor::Init() failed", fnCreate, [this](CClient&) {
                                   m_xInfoOverlay.Reset();
                                   Trace("Client App level editor started");
                               }});
}

// Differs from MakeScapeMgr in the class it builds and in telling the query that the mode is the
// level editor. A change to the shared set-up has to be made in both.
std::unique_ptr<cln::CScapeMgrLE> CClientApp::MakeScapeMgrLE()
{
    if (m_pxLandscape == nullptr) {
        ZEM::LogPrint(cln::kpkAppChannel, kiLogInfo, "no landscape: the level editor runs without a scape manager");
        return nullptr;
    }
    const cln::CScapeMgrCln::SPaths xPaths{m_sDataRoot, YConfig::GetGlobal().GetTempPath()};
    auto pxScape = std::make_unique<cln::CScapeMgrLE>(
        *m_pxLandscape, xPaths, [this](const YStr& p_krName) { ApplyMapType(p_krName); }, &m_xScapeEvents);
    pxScape->SetSender(m_pxScapeSender.get());
    pxScape->SetMapOpener(&cln::CScapeLandscapeWin::OpenMapFile);
    pxScape->GetQuery().SetGroundMarks(&m_xGroundMarks);
    pxScape->GetQuery().SetModeKind(CClient::kiKindLevelEditor);
    return pxScape;
}

void CClientApp::RunModeRequests()
{
    if (m_xModes.IsGameModeRequested()) {
        StartGameMode();
        // Must follow the start, because it looks at the current mode: with no mode, or one of
        // another kind, the UI stays as it is.
        HideUIForIntro();
    }
    if (m_xModes.IsLevelEditorRequested()) {
        StartLevelEditor();
    }
}

// The main loop plays the intro and shows both again; a game mode that
// starts once the intro is over keeps them shown.
void CClientApp::HideUIForIntro()
{
    const CClient* pkMode = GetMode();
    if (m_bIntroPlayed || YConfig::GetGlobal().GetSetI("Vesk/Global/PlayIntro", 1) < 0 || pkMode == nullptr ||
        pkMode->GetModeKind() != CClient::kiKindGame) {
        return;
    }
    m_xUIMgr.SetVisible(false);
    m_xBinkRenderer.SetDrawingSuppressed(true);
    m_bUIHiddenForIntro = true;
}

// Returns false without playing if no path can be made from the name. Layer and host are built
// anew for each call, so the Escape state does not carry over from one video to the next. A null
// main window is allowed for, but m_pxConMgr must exist.
bool CClientApp::PlayVideo(const char* p_pkName, uint32_t p_iMinMs)
{
    YStr sPath;
    if (!cln::MakeVideoPath(m_sDataRoot, p_pkName, sPath)) {
        return false;
    }
    // The add-on manager's mapping comes with the add-on manager.
    cln::CGdiVideoLayer xLayer(GetMainWnd() != nullptr ? GetMainWnd()->GetHandle() : nullptr);
    CClientVideoHost xHost(GetMainWnd(), *m_pxConMgr);
    return cln::PlayVideoBlocking(xLayer, xHost, sPath.c_str(), p_iMinMs, m_xVideoTimer);
}

// Does not wait for the video. If no path can be made, the renderer is left as it was and the
// caller is not told.
void CClientApp::PlayVideoFile(const char* p_pkName, bool p_bQueue)
{
    YStr sPath;
    if (cln::MakeDataVideoPath(m_sDataRoot, p_pkName, sPath)) {
        m_xBinkRenderer.Switch(sPath.c_str(), p_bQueue);
    }
}

void CClientApp::PreCompileScripts()
{
    Trace("Client App PreCompileScripts");
    const YStr& krTemp = YConfig::GetGlobal().GetTempPath();
    // The archive's folder may not exist yet on a fresh installation.
    MakeDirPath(krTemp.c_str());
    cln::PreCompileClientScripts(m_sDataRoot, krTemp);
}

void CClientApp::LoadTextTables()
{
    YConfig& rxConfig = YConfig::GetGlobal();
    const YStr sLanguage = rxConfig.GetSetS("Global/Language", "uk");
    cln::CWefaLocalizer xLocalizer(Weve::CLocalizer::Get());
    cln::LoadTextTables(xLocalizer, m_sDataRoot, sLanguage, rxConfig.GetB("Global/TranslationCheck", false));
}

// Selects only the landscape's texture table again, for the type applied last; the other targets
// of ApplyMapType are not touched. Does nothing before a first type has been applied.
void CClientApp::ReapplyScapeTextures()
{
    if (m_pxLandscape != nullptr && !m_xMapType.GetApplied().IsEmpty()) {
        cln::SelectScapeTextureTable(*m_pxLandscape, m_sDataRoot, m_xMapType.GetApplied());
    }
}

// The landscape may be null here, but the sky is dereferenced and must exist.
void CClientApp::ApplyMapType(const YStr& p_krType)
{
    cln::CMapTypeTargetsWin xTargets(m_pxEngineModules->GetTextureMgr(), *m_pxSky, m_pxLandscape.get(), m_sDataRoot,
                                     &m_pxEngineModules->GetScapeSeaRenderer(), &m_pxEngineModules->GetGrassRenderer());
    xTargets.SetMiniMapColours([this](const YStr& p_krName) {
        // The name is stored in the host even when there is no mini-map; only the reload of the
        // colours depends on one being there.
        m_xMiniMapHost.SetTerrainSetName(p_krName);
        if (cln::CMiniMap* pxMiniMap = m_xUIMgr.GetMiniMap()) {
            pxMiniMap->LoadColorMap();
        }
    });
    m_xMapType.Apply(p_krType, xTargets);
}
