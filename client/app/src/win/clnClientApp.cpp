/*
 * Builds and tears down the client application and forwards its events. The constructor creates
 * the managers, registers this object's members as hosts with many global services and reads the
 * settings; the destructor withdraws those registrations before the members go. In between,
 * connection and server events pass to the current mode if there is one, and messages go to the
 * router, the game commands or the connection manager. The system's mouse and cursor values are
 * saved at the start and put back at the end or on a crash.
 */
#include "clnApp/win/clnClientApp.h"

#include "clnAppLog.h"
#include "macro/clnMakroGlobal.h"
#include "macro/win/clnDemoLogAppWin.h"
#include "clnApp/clnGameInst.h"
#include "clnObjects/clnObjSelection.h"
#include "clnObjects/clnSkyMgr.h"
#include "clnSound/clnSoundEventMgrClient.h"
#include "clnApp/clnServerFound.h"
#include "clnApp/win/clnClientConEnvWin.h"
#include "clnScapeHostSender.h"
#include "clnObjects/win/clnScapeLandscapeWin.h"
#include "yem/yConfig.h"
#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "yem/yPlatform.h"
#include "yem/yProfiler.h"
#include "yem/yTweakHub.h"
#include "zem/zemAddOnMgr.h"
#include "zem/zemLog.h"
#include "zsl/zslScriptPath.h"

#include <ctime>

// <windows.h> came in before yConfig.h here: these are the configuration's
// own members, not the ANSI functions.
#undef GetTempPath
#undef GetTempFileName

namespace {

// The AI personalities the settings may name (process-wide, Part of the
// keep-alive's write-back).
int32_t g_iClientAppAIMask = 0;

// Serves both as the default and as the upper limit of the configured number of attempts.
constexpr int32_t kiClientAppMaxConnectAttempts = 600;

// Gives an empty string when the time cannot be converted, and also when the text does not fit:
// strftime then returns 0 and leaves the buffer undefined, so the buffer must not be used.
YStr ClientAppLocalTime(const char* p_pkFormat)
{
    const std::time_t iNow = std::time(nullptr);
    char vcText[128] = {};
    std::tm xLocal{};
    if (localtime_s(&xLocal, &iNow) != 0 || std::strftime(vcText, sizeof(vcText), p_pkFormat, &xLocal) == 0) {
        return YStr();
    }
    return YStr(vcText);
}

// The buffer is zeroed and the size passed on is one less than its length (256 of 257), so the
// last byte stays zero and the text is terminated. A failed call gives an empty string.
YStr ClientAppWinName(BOOL (*p_pfGet)(LPSTR, LPDWORD))
{
    char vcName[257] = {};
    DWORD iSize = sizeof(vcName) - 1;
    return p_pfGet(vcName, &iSize) ? YStr(vcName) : YStr();
}

// A plain function around the Windows call: on 32-bit builds GetUserNameA has another calling
// convention than the pointer type ClientAppWinName takes, so it could not be passed directly.
BOOL ClientAppUserName(LPSTR p_pcName, LPDWORD p_piSize)
{
    return GetUserNameA(p_pcName, p_piSize);
}

BOOL ClientAppComputerName(LPSTR p_pcName, LPDWORD p_piSize)
{
    return GetComputerNameA(p_pcName, p_piSize);
}

CClientConEnv ClientAppConEnv()
{
    CClientConEnv xEnv = MakeWinClientConEnv();
    // Bounded so that a launcher that never answers ends the start-up.
    const int32_t iAttempts =
        YConfig::GetGlobal().GetI("Vesk/Network/LocalDataConnectAttempts", kiClientAppMaxConnectAttempts);
    // A value out of range falls back to the maximum, not to the nearest bound: 0 gives 600 and
    // not 1, 700 gives 600, and 50 stays 50.
    xEnv.m_iMaxConnectAttempts =
        iAttempts < 1 || iAttempts > kiClientAppMaxConnectAttempts ? kiClientAppMaxConnectAttempts : iAttempts;
    return xEnv;
}

}  // namespace

int32_t GetClientAppAIMask()
{
    return g_iClientAppAIMask;
}

// The cast is unchecked, so it holds only while the process's YApp really is a CClientApp. Null
// stays null.
CClientApp* GetClientApp()
{
    return static_cast<CClientApp*>(YApp::Get());
}

// Members are built in the order the class declares them, not in the order of this list.
// m_xLavaGlow and m_xVisFX read m_pxEngineModules and m_pxSky while they are built, so those two
// have to be declared before them.
CClientApp::CClientApp(bool p_bLevelEditor)
    : m_pxConMgr(std::make_unique<CClientConMgr>(ClientAppConEnv())),
      m_pxModuleMgr(std::make_unique<Vesk::CModuleMgr>()),
      m_pxDevice(std::make_unique<Vesk::CDirectGraphics>()),
      m_pxEngineModules(std::make_unique<Vesk::CEngineModuleSet>()),
      m_pxSky(std::make_unique<cln::CSkyMgr>()),
      m_xLavaGlow(m_pxEngineModules->GetScapeSeaRenderer()),
      m_xVisFX(&m_pxEngineModules->GetWeather(), m_pxSky.get(), &m_pxEngineModules->GetBloom(), &m_xLavaGlow),
      m_pxLimiter(std::make_unique<Vesk::CFrameLimiter>())
{
    YConfig& rxConfig = YConfig::GetGlobal();
    m_bTrace = rxConfig.GetSetB("Vesk/Global/LogLaunches", false);
    Trace("Client App create");
    // The global services from here on keep plain pointers or references into this object. A
    // registration added here needs its counterpart in the destructor, or the service is left
    // pointing at a destroyed member.
    cln::CClientWrap::SetHost(this);
    cln::CGameWrapState::SetHost(&m_xGameWrapHost);
    cln::ILevelEditorHost::SetHost(this);
    cln::CGameRequests::SetCurrent(&m_xGameRequests);
    CTimeMgr::Get().SetHost(m_xTimeHost);
    cln::ISeqHost::Set(&m_xSeqHost);
    cln::CAutoSeqPlayer::SetHost(&m_xAutoSeqHost);
    cln::IGameUIHost::Set(&m_xGameUIHost);
    CPlayer::SetTable(&m_xGameUIHost);
    m_xUIMgr.SetHost(&m_xUIHost);
    CClient::SetUIHooks(&m_xUIHost);
    CClient::SetConMgr(m_pxConMgr.get());
    CClient::SetAtmoHosts(&m_xAtmoHost, &m_xAtmoHost);
    cln::CLevelInfoClient::SetHost(&m_xLevelInfoHost);
    InitObjServices();
    m_pxUserProfiles =
        std::make_unique<cln::CUserProfileList>(rxConfig, cln::GetUserProfileFiles(), cln::GetSystemUserName());
    if (rxConfig.GetSetB("Vesk/FileAccessLog/Client", false)) {
        OpenFileLog(rxConfig.GetTempFileName("filelog_client.txt").c_str(), true);
        SetFileLogEcho(false);
    }
    if (rxConfig.GetSetB("Vesk/Global/ShowYTweakHub", false)) {
        YTweakHub::Get().Start();
        // Remembered so that the destructor stops the hub only if this object started it.
        m_bTweakHubStarted = true;
    }
    // Windows mouse speeds run from 1 to 20 with 10 as the default. A failed query leaves
    // m_iSystemMouseSpeed at the value it had.
    int iSpeed = 10;
    if (SystemParametersInfoA(SPI_GETMOUSESPEED, 0, &iSpeed, 0)) {
        m_iSystemMouseSpeed = iSpeed;
    }
    // A stored speed outside 1..20 is no speed the system takes.
    m_iGameMouseSpeed =
        cln::NextMouseSpeed(m_iSystemMouseSpeed, rxConfig.GetSetI("Game/Mouse/Speed", m_iSystemMouseSpeed));
    m_iBandwidth = rxConfig.GetSetI("Vesk/Network/MaxBandwidthOverride", -1);
    ReadDataRoot();
    // Runs the add-on manager's Init first (once per process); a refused
    // language is logged there.
    (void)ZEM::CAddOnMgr::Get().SetLanguage(rxConfig.GetSetS("Global/Language", "uk").c_str());
    ReadStartupSettings();
    m_bLevelEditorRequested = p_bLevelEditor;
    // The first frame tick starts the mode chosen on the command line.
    if (p_bLevelEditor) {
        m_xModes.RequestLevelEditor();
    } else {
        m_xModes.RequestGameMode();
    }
    // -1 means that no player's fog is shown, the same value SetFogOfWarPlayer tests for.
    m_iFogPlayer = -1;
    g_iClientAppAIMask = 15;
    // Changes values that apply to the whole desktop, not just to this program;
    // RestoreSystemSettings is the way back.
    SaveSystemCursorSettings();
    const YStr sArchive = rxConfig.GetTempPath() + "game.zbc";
    // Only the file's existence counts: an archive already there skips the step, whatever its age
    // or content.
    if (!FileExists(sArchive.c_str())) {
        Trace("Pre-Compiling client scripts");
        PreCompileScripts();
    }
}

// Members are destroyed after this body has run. Clearing the global pointers here means that code
// called during their destruction finds null instead of a half-destroyed host.
CClientApp::~CClientApp()
{
    Trace("Client App deletion");
    CVisFXManager::SetTargets(nullptr);
    CSystemStats::SetSource(nullptr);
    cln::CClientWrap::SetHost(nullptr);
    cln::CGameWrapState::SetHost(nullptr);
    cln::ILevelEditorHost::SetHost(nullptr);
    cln::CGameRequests::SetCurrent(nullptr);
    CTimeMgr::Get().ClearHost();
    cln::CAutoSeqPlayer::SetHost(nullptr);
    cln::ISeqHost::Set(nullptr);
    cln::IGameUIHost::Set(nullptr);
    CPlayer::SetTable(nullptr);
    CClient::SetUIHooks(nullptr);
    CClient::SetConMgr(nullptr);
    CClient::SetAtmoHosts(nullptr, nullptr);
    cln::CLevelInfoClient::SetHost(nullptr);
    CObjSelection::SetDebugBoxes(nullptr);
    CObjSelection::SetClock(nullptr);
    cln::CTransformController::SetProgramHost(nullptr);
    if (m_bTweakHubStarted) {
        YTweakHub::Get().Stop();
    }
    RestoreSystemSettings();
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
    Trace("Client App deletion done");
}

void CClientApp::InitObjServices()
{
    // The hook captures this. It is held by m_xModes, a member, so it does not outlive the
    // application.
    m_xModes.SetEndHook([this] { m_xSubscriptions.Reset(); });
    CObjSelection::SetClock([]() { return static_cast<uint64_t>(GetPerfTimeMs()); });
    CObjSelection::SetDebugBoxes(&m_xSelDebugBoxes);
    cln::CTransformController::SetProgramHost(&m_xTransformHost);
}

void CClientApp::Trace(const char* p_pkText) const
{
    if (m_bTrace) {
        DebugPrintf("%s", p_pkText);
    }
}

// Finds the data root from the program folder and a relative path: a program in C:/Game/Bin with
// the default ".." gets C:/Game. The script roots are set from the result, so they have to be set
// again whenever m_sDataRoot changes.
void CClientApp::ReadDataRoot()
{
    const YStr sRelative = YConfig::GetGlobal().GetSetS("Vesk/Global/ZemRelPath", "..");
    const YStr sJoined = CombinePath(GetProgramFolder().c_str(), sRelative.c_str());
    char vcFull[MAX_PATH + 1] = {};
    const DWORD iLength = GetFullPathNameA(sJoined.c_str(), MAX_PATH, vcFull, nullptr);
    // GetFullPathNameA returns 0 on failure and the needed length when the buffer is too small. In
    // both cases the buffer holds no usable path, so the program folder takes its place.
    m_sDataRoot = iLength > 0 && iLength < MAX_PATH ? YStr(vcFull) : GetProgramFolder();
    // Scripts read below the data and write only below the user's folders.
    const YConfig& rkConfig = YConfig::GetGlobal();
    CZslScriptPaths::SetRoots(m_sDataRoot.c_str(), rkConfig.GetUserProductPath().c_str(),
                              rkConfig.GetDocumentsProductPath().c_str(), rkConfig.GetTempPath().c_str());
}

void CClientApp::ReadStartupSettings()
{
    YConfig& rxConfig = YConfig::GetGlobal();
    m_iWidth = rxConfig.GetSetI("ScreenMode/Width", 1024);
    m_iHeight = rxConfig.GetSetI("ScreenMode/Height", 768);
    m_bFullScreen = rxConfig.GetSetB("ScreenMode/FullScreen", true);
    // Needs the size and the full-screen flag read just above, and may switch that flag on.
    CheckDesktopSize();
    OpenRuntimeLog();
    m_iClientOSD = rxConfig.GetSetI("Vesk/RTLogging/ClientOSD", 0);
    m_bWefaRTLogging = rxConfig.GetSetB("Vesk/RTLogging/WefaRTLogging", false);
    m_bDIPSkip = rxConfig.GetSetB("Vesk/Debug/EnableDIPSkip", false);
}

void CClientApp::CheckDesktopSize()
{
    const int32_t iIndex = YConfig::GetGlobal().GetI("Vesk/Rendering/AdapterIndex", 0);
    const Vesk::CAdapterInfo* pkAdapter = m_pxDevice->GetAdapter(iIndex);
    // Without an adapter there is nothing to compare with; start-up fails
    // at the adapter step anyway.
    m_bSizeFitsDesktop =
        pkAdapter == nullptr ||
        cln::SizeFitsDesktop(m_iWidth, m_iHeight, pkAdapter->m_iMonitorRight - pkAdapter->m_iMonitorLeft,
                             pkAdapter->m_iMonitorBottom - pkAdapter->m_iMonitorTop);
    // A window that does not fit the monitor is turned into full screen: 1920 by 1200 asked for on
    // a 1280 by 1024 monitor, for example. InitDevice then picks a display mode for it.
    if (!m_bFullScreen && !m_bSizeFitsDesktop) {
        m_bFullScreen = true;
    }
}

// Works out the log's path, creates its folders and writes a start mark. The path is stored in
// m_sRuntimeLogPath only after the file could be opened, so a failure on the way leaves that
// member as it was.
void CClientApp::OpenRuntimeLog()
{
    YConfig& rxConfig = YConfig::GetGlobal();
    const YStr sPattern = rxConfig.GetSetS("Vesk/RTLogging/ClientLogPattern", "-logs/proflog_%%c_%%u_%%d_client.txt");
    cln::CRuntimeLogNames xNames;
    xNames.m_sTime = ClientAppLocalTime("%Y-%m-%d-%H%M");
    xNames.m_sUser = ClientAppWinName(&ClientAppUserName);
    xNames.m_sComputer = ClientAppWinName(&ClientAppComputerName);
    YStr sPath;
    if (!cln::ExpandRuntimeLogPath(sPattern, rxConfig.GetTempPath(), xNames, sPath)) {
        return;
    }
    MakeDirPath((rxConfig.GetTempPath() + "logs").c_str());
    const int32_t iSlash = sPath.FindRev('/');
    // The pattern may name folders of its own, and fopen creates none. The test leaves out a path
    // without a slash as well as one whose only slash is the first character, where there is no
    // folder to make.
    if (iSlash > 0) {
        MakeDirPath(sPath.Left(iSlash).c_str());
    }
    // Append mode keeps what is there: the time in the name goes down to the minute only, so two
    // starts can share a file, and the second adds its own start mark.
    FILE* pxFile = std::fopen(sPath.c_str(), "a");
    if (pxFile == nullptr) {
        return;
    }
    std::fprintf(pxFile,
                 "\n-------------------------------------------------------------------------------\n@START %s\n",
                 ClientAppLocalTime("%Y-%m-%d %H:%M:%S").c_str());
    std::fclose(pxFile);
    m_sRuntimeLogPath = sPath;
}

void CClientApp::SaveSystemCursorSettings()
{
    UINT iTrails = 0;
    // Both queries have to succeed before the values count as saved; otherwise
    // RestoreSystemSettings leaves the cursor settings alone.
    if (SystemParametersInfoA(SPI_GETCURSORSHADOW, 0, &m_bSystemCursorShadow, 0) &&
        SystemParametersInfoA(SPI_GETMOUSETRAILS, 0, &iTrails, 0)) {
        m_iSystemMouseTrails = static_cast<int32_t>(iTrails);
        m_bCursorSettingsSaved = true;
    }
    // This run only: no SPIF_UPDATEINIFILE, the stored user settings stay.
    SystemParametersInfoA(SPI_SETCURSORSHADOW, 0, reinterpret_cast<PVOID>(static_cast<uintptr_t>(FALSE)), 0);
    // A trail length of 0 switches the trails off.
    SystemParametersInfoA(SPI_SETMOUSETRAILS, 0, nullptr, 0);
}

// May run more than once, as both the crash report and the destructor call it. Each part is
// guarded by a flag that is cleared afterwards, so a second call changes nothing.
void CClientApp::RestoreSystemSettings()
{
    if (m_bMouseSpeedChanged) {
        SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<PVOID>(static_cast<intptr_t>(m_iSystemMouseSpeed)),
                              0);
        m_bMouseSpeedChanged = false;
    }
    if (!m_bCursorSettingsSaved) {
        return;
    }
    // SaveSystemCursorSettings switched shadow and trails off, so only a shadow that was on and a
    // trail length above 0 need to be put back.
    if (m_bSystemCursorShadow) {
        SystemParametersInfoA(SPI_SETCURSORSHADOW, 0, reinterpret_cast<PVOID>(static_cast<uintptr_t>(TRUE)), 0);
    }
    if (m_iSystemMouseTrails > 0) {
        SystemParametersInfoA(SPI_SETMOUSETRAILS, static_cast<UINT>(m_iSystemMouseTrails), nullptr, 0);
    }
    m_bCursorSettingsSaved = false;
}

YStr CClientApp::GetCrashInfo()
{
    // Asked only while a crash is reported, which ends the run: the system's
    // mouse and cursor values come back first.
    RestoreSystemSettings();
    // No client mode exists yet, so there is no script stack to report.
    return YStr();
}

bool CClientApp::RouteMessage(CConnection& p_rxFrom, const CEvtPointer& p_krMsg)
{
    return m_xRouter.RouteMessage(p_rxFrom, p_krMsg);
}

// The server and GameSpy events reach the current mode only; one that arrives while no mode runs
// is dropped, not kept for the next.
void CClientApp::OnServerStarted(bool p_bRemote)
{
    if (CClient* pxMode = GetMode()) {
        pxMode->OnServerStarted(p_bRemote);
    }
}

void CClientApp::OnServerClosed()
{
    if (CClient* pxMode = GetMode()) {
        pxMode->OnServerClosed();
    }
    // Cleared after the mode has been told, and also when there is no mode.
    m_pxConMgr->SetGameSpyInitFailed(false);
}

void CClientApp::OnGameSpyInitFailed()
{
    if (CClient* pxMode = GetMode()) {
        pxMode->OnGameSpyInitFailed();
    }
}

void CClientApp::OnGameSpyErrorReason(const YStr& p_krReason)
{
    if (CClient* pxMode = GetMode()) {
        pxMode->OnGameSpyErrorReason(p_krReason);
    }
}

IEvtInterface* CClientApp::GetEvtInterface()
{
    CClient* pxMode = GetMode();
    return pxMode != nullptr ? pxMode->GetEvtInterface() : nullptr;
}

void CClientApp::AddServerListEntry(const YStr& p_krRemote, const YStr& p_krLocal)
{
    cln::ReportServerFound(GetMode(), p_krRemote, p_krLocal);
}

bool CClientApp::OpenServerLink(const YStr& p_krAddress)
{
    return m_pxConMgr->OpenServerLink(p_krAddress);
}

void CClientApp::SetConnectFailure()
{
    m_pxConMgr->SetConnectFailure(true);
}

void CClientApp::StartDemoLog()
{
    cln::StartAppDemoLog();
}

bool CClientApp::OfferToSendHook(const CEvtPointer& p_krMsg)
{
    return cln::MakroOnSendToServer(p_krMsg);
}

// Has to name the same layer as ClearDataServerSettingsModified, which resets the modified mark of
// what was handed out here.
CPropDB* CClientApp::GetDataServerSettings()
{
    return YConfig::GetGlobal().GetDB(YConfig::kiUserLayer);
}

void CClientApp::ClearDataServerSettingsModified()
{
    YConfig::GetGlobal().ClearModified(YConfig::kiUserLayer);
}

void CClientApp::WriteDebugLine(const char* p_pkText)
{
    DebugPrintf("%s", p_pkText);
}

// -1 switches off both the fog filters and the fog on the minimap; any other number, 0 included,
// switches them on.
void CClientApp::SetFogOfWarPlayer(int32_t p_iPlayer)
{
    m_iFogPlayer = p_iPlayer;
    const bool bShown = p_iPlayer != -1;
    if (m_pxEngineModules != nullptr) {
        m_pxEngineModules->SetFogFiltersEnabled(bShown);
    }
    ZEM::LogPrint(cln::kpkAppChannel, kiLogInfo, "fog-of-war player %d: absent: the terrain renderer's fog flag",
                  static_cast<int>(p_iPlayer));
    m_xUIMgr.SetMiniMapFogOfWar(bShown);
}

bool CClientApp::HandleGameCmd(const CEvtPointer& p_krMsg)
{
    return m_xGameCmds.HandleGameCmd(p_krMsg);
}

// The receivers stay owned by this object or by their own singleton. A kind without a case gives
// null, which the caller has to expect.
cln::IMsgReceiver* CClientApp::GetReceiver(cln::ERouteReceiver p_eReceiver)
{
    switch (p_eReceiver) {
    case cln::ERouteReceiver::ObjMgr:
        return &m_xObjMgr;
    case cln::ERouteReceiver::SoundEvents:
        return &cln::CSoundEventMgrClient::Get();
    case cln::ERouteReceiver::Forest:
        return &m_xForest;
    case cln::ERouteReceiver::IdiObjMgr:
        return &m_xIdiObjs;
    default:
        return nullptr;
    }
}

bool CClientApp::SendToServer(const CEvtPointer& p_krMsg)
{
    return m_pxConMgr && m_pxConMgr->SendToServer(p_krMsg);
}

float CClientApp::GetRenderingSetting(const char* p_pkKey, float p_fDefault)
{
    // Keys are relative to the rendering section: "NearPlaneDistance" reads
    // "Vesk/Rendering/NearPlaneDistance".
    const YStr sKey = YStr("Vesk/Rendering/") + p_pkKey;
    return YConfig::GetGlobal().GetF(sKey.c_str(), p_fDefault);
}

void CClientApp::SetTargetFrameRate(float p_fRate)
{
    // A refused rate is replaced by the default rate, so a rate accepted earlier does not survive
    // a bad one.
    if (!m_pxLimiter->SetTargetRate(p_fRate)) {
        ZEM::LogPrint(cln::kpkAppChannel, kiLogWarn, "frame rate %f refused, default kept", p_fRate);
        m_pxLimiter->SetTargetRate(Vesk::CFrameLimiter::kfDefaultRate);
    }
}

// Only stores the position; the device sees it at the next ApplyCamera.
void CClientApp::SetLevelCamera(const Vec3& p_krvEye, const Vec3& p_krvLookAt)
{
    m_xCamera.Set(p_krvEye, p_krvLookAt);
}

void CClientApp::ApplyCamera()
{
    m_pxDevice->ApplyCamera(m_xCamera);
}

ZEM::CTimeMgrBase* CClientApp::GetTimeMgr()
{
    return &CTimeMgr::Get();
}

void CClientApp::OnGameStarted()
{
    cln::CClientWrap::SetGameRunning(true);
    CGameInst::OnGameStarted();
    cln::ClearAppDemoFrames();
}
