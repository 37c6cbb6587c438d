// The static natives of "CGameWrap" that the game mode implements.
#include "clnApp/clnGameNatives.h"

#include "clnApp/clnGameInst.h"
#include "clnModeConsoles.h"
#include "clnApp/clnGameWrapHost.h"
#include "clnObjects/clnObjSelection.h"
#include "veskLogic/veskTechTreeMgr.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yProfiler.h"
#include "zem/zemLog.h"

namespace {

constexpr const char* kpkGameNativesChannel = "Zem.Client.GameWrap";
// ReloadSoundMapping runs this text on the server console, so it must stay a line which that
// console can execute.
constexpr const char* kpkGameNativesSoundLine = "CSrvWrap.ReloadSoundMapping();";

// Fetches the host and logs a warning with the service name when there is none. Callers therefore
// only choose their fallback value and need no message of their own.
cln::IGameWrapHost* GameNativesHost(const char* p_pkService)
{
    cln::IGameWrapHost* pxHost = cln::CGameWrapState::GetHost();
    if (pxHost == nullptr) {
        ZEM::LogPrint(kpkGameNativesChannel, kiLogWarn, "%s: no application", p_pkService);
    }
    return pxHost;
}

// The game object of the current game mode, null without one.
CGame* GameNativesGame()
{
    // Unlike GameNativesHost this logs nothing, so the natives that use it do nothing silently
    // outside a game. The pointer leads into the mode and must not be kept beyond it.
    CGameInst* pxMode = CGameInst::GetGameInst();
    return pxMode != nullptr ? &pxMode->GetGame() : nullptr;
}

}  // namespace

CClient* ZslNative_CGameWrap_GetClient()
{
    // Null until a game mode has been initialised. Another kind of client is not returned here,
    // even if it is the current one.
    return CGameInst::GetGameInst();
}

CGame* ZslNative_CGameWrap_GetGame()
{
    return GameNativesGame();
}

Vesk::CTechTree ZslNative_CGameWrap_GetGlobalTechTree()
{
    CGame* pxGame = GameNativesGame();
    if (pxGame == nullptr) {
        // Without a game the script gets a default-built tree. The return is by value, so there is
        // no null to test for.
        return Vesk::CTechTree();
    }
    // The game object holds only the definition; the tree itself is looked up in the manager on
    // each call.
    return Vesk::CTechTreeMgr::Get().GetTechTree(pxGame->GetGlobalTechTreeDef());
}

CSpiritMgrClient* ZslNative_CGameWrap_GetSpiritMgr()
{
    cln::IGameWrapHost* pxHost = GameNativesHost("GetSpiritMgr");
    return pxHost != nullptr ? pxHost->GetSpiritMgr() : nullptr;
}

CSubscriptionMgr* ZslNative_CGameWrap_GetSubscriptionMgr()
{
    cln::IGameWrapHost* pxHost = GameNativesHost("GetSubscriptionMgr");
    return pxHost != nullptr ? pxHost->GetSubscriptionMgr() : nullptr;
}

int32_t ZslNative_CGameWrap_GetClientID()
{
    cln::IGameWrapHost* pxHost = GameNativesHost("GetClientID");
    // Without a host the ID is -1, so that it differs from an ID of 0.
    return pxHost != nullptr ? pxHost->GetClientID() : -1;
}

int32_t ZslNative_CGameWrap_GetIngameMouseSpeed()
{
    cln::IGameWrapHost* pxHost = GameNativesHost("GetIngameMouseSpeed");
    // Without a host the speed reads as 0, the same as a real speed of 0. Only the log tells them
    // apart.
    return pxHost != nullptr ? pxHost->GetIngameMouseSpeed() : 0;
}

int32_t ZslNative_CGameWrap_GetSystemMouseSpeed()
{
    cln::IGameWrapHost* pxHost = GameNativesHost("GetSystemMouseSpeed");
    return pxHost != nullptr ? pxHost->GetSystemMouseSpeed() : 0;
}

void ZslNative_CGameWrap_SetIngameMouseSpeed(int32_t p_iSpeed)
{
    if (cln::IGameWrapHost* pxHost = GameNativesHost("SetIngameMouseSpeed")) {
        pxHost->SetIngameMouseSpeed(p_iSpeed);
    }
}

bool ZslNative_CGameWrap_GetSequencePlaying()
{
    cln::IGameWrapHost* pxHost = GameNativesHost("GetSequencePlaying");
    // A missing host reads as no sequence playing.
    return pxHost != nullptr && pxHost->IsSequencePlaying();
}

bool ZslNative_CGameWrap_GetShowQuotes()
{
    cln::IGameWrapHost* pxHost = GameNativesHost("GetShowQuotes");
    // The setting is read anew on each call, so a change shows at once. A missing entry counts as
    // 0 and means off; any other number means on.
    return pxHost != nullptr && pxHost->GetConfig().GetSetI("Vesk/Global/ShowQuotes", 0) != 0;
}

bool ZslNative_CGameWrap_IsPosFOWVisible(const Vec3& p_krvPos)
{
    // Takes the host directly instead of through GameNativesHost, so a missing host gives no
    // warning. An empty grid view is passed on then, and IsPosFOWVisible decides the answer.
    cln::IGameWrapHost* pxHost = cln::CGameWrapState::GetHost();
    return cln::IsPosFOWVisible(pxHost != nullptr ? pxHost->GetFogGrid() : cln::CFogGridView{}, p_krvPos);
}

void ZslNative_CGameWrap_Open2ndDesktop()
{
    if (cln::CGameWrapState::Is2ndDesktopOpened()) {
        return;
    }
    cln::IGameWrapHost* pxHost = GameNativesHost("Open2ndDesktop");
    if (pxHost == nullptr) {
        return;
    }
    // The flag records the attempt, not its success. It is set before the window is opened, so a
    // second call made meanwhile returns early, and after a failure later calls do not try again.
    cln::CGameWrapState::Set2ndDesktopOpened(true);
    if (!pxHost->Open2ndDesktop()) {
        ZEM::LogPrint(kpkGameNativesChannel, kiLogWarn, "Open2ndDesktop: window not created");
    }
}

void ZslNative_CGameWrap_YSCP_Start()
{
    if (cln::IGameWrapHost* pxHost = GameNativesHost("YSCP_Start")) {
        YProfiler& rxProfiler = pxHost->GetProfiler();
        // The snapshot has to come before the reset, otherwise it would be taken from a profiler
        // that has just been restarted.
        rxProfiler.Snapshot();
        rxProfiler.Reset(true);
    }
}

void ZslNative_CGameWrap_YSCP_End()
{
    cln::IGameWrapHost* pxHost = GameNativesHost("YSCP_End");
    if (pxHost == nullptr) {
        return;
    }
    YStr sPath;
    // The report is written only if the host supplied a path. Either failure leads to the same
    // warning, and the path in it can be empty when the first step failed.
    if (!pxHost->GetProfilerDumpPath(sPath) || !pxHost->GetProfiler().WriteReportFile(sPath.c_str())) {
        ZEM::LogPrint(kpkGameNativesChannel, kiLogWarn, "YSCP_End: profiler report not written to '%s'", sPath.c_str());
    }
}

void ZslNative_CGameWrap_Quit()
{
    if (cln::IGameWrapHost* pxHost = GameNativesHost("Quit")) {
        pxHost->Quit();
    }
}

void ZslNative_CGameWrap_ReloadSoundMapping()
{
    CGameInst* pxMode = CGameInst::GetGameInst();
    // The server console belongs to the mode, so a missing mode and a missing console end in the
    // same warning.
    cln::CServerConsole* pxConsole = pxMode != nullptr ? pxMode->GetConsoles().GetServerConsole() : nullptr;
    if (pxConsole == nullptr) {
        ZEM::LogPrint(kpkGameNativesChannel, kiLogWarn, "ReloadSoundMapping: no server console");
        return;
    }
    // The reload is not done here: the line is handed to the server console as text.
    pxConsole->Execute(YStr(kpkGameNativesSoundLine));
}

void ZslNative_CGameWrap_SelObj(const CClntHndl& p_khObj)
{
    CGameInst* pxMode = CGameInst::GetGameInst();
    // The cast gives null for no selection and for one of another type, so both are refused below.
    auto* pxSelection = pxMode != nullptr ? dynamic_cast<CObjSelection*>(pxMode->GetObjSelection()) : nullptr;
    if (pxSelection == nullptr) {
        ZEM::LogPrint(kpkGameNativesChannel, kiLogWarn, "SelObj: no object selection");
        return;
    }
    // The handle is passed on as it came, with no test here that it still names an object.
    pxSelection->Select(p_khObj);
}

void ZslNative_CGameWrap_StartLevelEditor()
{
    if (cln::IGameWrapHost* pxHost = GameNativesHost("StartLevelEditor")) {
        // Only hands the request to the host; no mode is changed here.
        pxHost->RequestLevelEditor();
    }
}

// This and the pause and speed natives below act on the game of the current mode and do nothing
// without one. Their namesakes for the class CGame act on the object they are given instead.
void ZslNative_CGameWrap_TacticalPause()
{
    if (CGame* pxGame = GameNativesGame()) {
        pxGame->TacticalPause();
    }
}

void ZslNative_CGameWrap_Unpause()
{
    if (CGame* pxGame = GameNativesGame()) {
        pxGame->Unpause();
    }
}

void ZslNative_CGameWrap_Pause()
{
    if (CGame* pxGame = GameNativesGame()) {
        pxGame->Pause();
    }
}

void ZslNative_CGameWrap_TogglePause()
{
    if (CGame* pxGame = GameNativesGame()) {
        pxGame->TogglePause();
    }
}

void ZslNative_CGameWrap_GameSpeedIncr()
{
    if (CGame* pxGame = GameNativesGame()) {
        pxGame->GameSpeedIncr();
    }
}

void ZslNative_CGameWrap_GameSpeedDecr()
{
    if (CGame* pxGame = GameNativesGame()) {
        pxGame->GameSpeedDecr();
    }
}

void ZslNative_CGameWrap_GameSpeedReset()
{
    if (CGame* pxGame = GameNativesGame()) {
        pxGame->GameSpeedReset();
    }
}

void ZslNative_CGameWrap_GameSpeedSet(float p_fSpeed)
{
    if (CGame* pxGame = GameNativesGame()) {
        // The speed is passed on as given, with no range test on this side.
        pxGame->GameSpeedSet(p_fSpeed);
    }
}
