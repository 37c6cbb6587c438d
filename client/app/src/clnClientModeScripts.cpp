// CClient's script side: the process, StartZSL and the script procedures of
// the base update, the render preparation and the chat.
#include "clnApp/clnClientMode.h"
#include "veskCore/veskSelection.h"
#include "clnModeConsoles.h"
#include "clnApp/clnQuestMgrClient.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnCurEvtInterface.h"
#include "clnApp/clnLevelInfoClient.h"
#include "clnApp/clnMusicMgrCalls.h"
#include "clnWorld/clnAtmoSoundMgrClient.h"
#include "clnApp/clnDesktop.h"
#include "clnApp/clnScriptRegistrar.h"

#include "wefa/wefaLocalizer.h"
#include "wefa/wefaZslWindow.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "veskLogic/veskTechTreeMgr.h"
#include "zem/zemAddOnMgr.h"
#include "zem/zemObjClassMgrBase.h"
#include "zem/zemObjClassRevLookUp.h"
#include "zem/zemLog.h"
#include "zsl/zslInstance.h"
#include "zsl/zslValue.h"

namespace {

// Runs the client mode's script side: it creates the script process, loads the game model, starts
// the main script class and calls the script's procedures for update, rendering and chat.
// CreateScripts has to come before StartZSL, which also needs the pointers stored by SetScriptEnv.
// While StartZSL runs, m_xScripts calls back into BindEvtInterface with the new main instance, and
// that sets m_pxEvents, through which the connection events reach the scripts. UnbindEvtInterface
// undoes this on a failed start and at shutdown.
constexpr const char* kpkModeScriptsChannel = "Zem.Client";

void ModeScriptsTrace(bool p_bTrace, const char* p_pkText)
{
    if (p_bTrace) {
        YLogHook::LogText(YLogHook::kpkDebugger, kiLogInfo, p_pkText);
    }
}

}  // namespace

bool CClient::CreateScripts(YConfig& p_rxConfig, bool p_bTrace)
{
    ModeScriptsTrace(p_bTrace, "Client CClient create");
    m_bTrace = p_bTrace;
    m_xScripts.SetTrace(p_bTrace);
    // A desktop from an earlier start may hold a script object of the process that is about to be
    // replaced. Its window stays, and so does m_iNativeDesktop, by which DeleteNativeDesktop can
    // still find it.
    DropNativeDesktopScript();
    // While this is null, the focus and frame calls skip the desktop; CreateNativeDesktop sets it
    // again.
    m_pxDesktop = nullptr;
    // The order matters: the classes are registered in the process made by the first call, and if
    // that fails the || keeps the null process from being dereferenced. Every mode kind other than
    // the level editor registers as a game.
    if (!m_xScripts.CreateProcess(cln::CZslLimits::Read(p_rxConfig)) ||
        !cln::RegisterScriptClasses(*m_xScripts.GetSystem().GetProcess(), GetModeKind() == kiKindLevelEditor
                                                                              ? cln::EScriptRun::LevelEditor
                                                                              : cln::EScriptRun::Game)) {
        return false;
    }
    ModeScriptsTrace(p_bTrace, "Client CClient ZSL initialized");
    LoadGameModel(p_rxConfig);
    ModeScriptsTrace(p_bTrace, "Client CClient TTree loaded");
    return true;
}

// Has no result to return: an absent add-on manager, data root or class manager is logged and its
// step skipped, so CreateScripts can succeed with a partly loaded model.
void CClient::LoadGameModel(YConfig& p_rxConfig)
{
    const YStr sLanguage = p_rxConfig.GetS("Global/Language", "uk");
    if (m_xModelSource.m_pxAddOns != nullptr) {
        // A refused language is logged by the add-on manager.
        (void)m_xModelSource.m_pxAddOns->SetLanguage(sLanguage.c_str());
    } else {
        ZEM::LogPrint(kpkModeScriptsChannel, kiLogInfo, "CClient: absent: add-on language (%s)", sLanguage.c_str());
    }
    if (m_xModelSource.m_sDataRoot.IsEmpty()) {
        ZEM::LogPrint(kpkModeScriptsChannel, kiLogInfo, "CClient: absent: data root: no tech-tree filters loaded");
    } else {
        Vesk::CTechTreeMgr& rxTechTree = Vesk::CTechTreeMgr::Get();
        // A data root of "D:/Game" gives "D:/Game/Data/Base/Scripts/Server/settings/", so the root
        // should come without a slash at its end.
        const YStr sFolder = m_xModelSource.m_sDataRoot + "/Data/Base/Scripts/Server/settings/";
        rxTechTree.SetSettingsFolder(sFolder);
        rxTechTree.Load(sFolder);
        ZEM::BuildRevLookUp();
    }
    ZEM::CObjClassMgrBase* pxClasses = m_xModelSource.m_pxClasses;
    if (pxClasses == nullptr) {
        ZEM::LogPrint(kpkModeScriptsChannel, kiLogInfo, "CClient: absent: object class reload");
        return;
    }
    // Init drops the old tree and tables first; a failure is logged there.
    (void)pxClasses->Init(m_xModelSource.m_sDataRoot.c_str());
}

// The settings, error box and base folder are kept as bare pointers and must outlive their use by
// the mode. StartZSL refuses to run while one of the three is null.
void CClient::SetScriptEnv(YConfig* p_pxConfig, const YStr& p_krTempFolder, cln::IZslErrorBox* p_pxBox,
                           YStr* p_psBaseFolder)
{
    m_pxConfig = p_pxConfig;
    m_sTempFolder = p_krTempFolder;
    m_pxErrorBox = p_pxBox;
    m_psBaseFolder = p_psBaseFolder;
}

bool CClient::StartZSL(const YStr& p_krFolder, const YStr& p_krListFile, const YStr& p_krMainClass)
{
    if (m_pxConfig == nullptr || m_pxErrorBox == nullptr || m_psBaseFolder == nullptr) {
        ZEM::LogPrint(kpkModeScriptsChannel, kiLogError, "StartZSL: no script environment");
        return false;
    }
    const bool bGame = GetModeKind() == kiKindGame;
    cln::CZslStartArgs xArgs;
    xArgs.m_sFolder = p_krFolder;
    xArgs.m_sListFile = p_krListFile;
    xArgs.m_sMainClass = p_krMainClass;
    // Nothing is put between folder and name, so the temp folder must end in a separator:
    // "C:/Temp/" gives "C:/Temp/Game.zbc" for a game, but "C:/Temp" would give "C:/TempGame.zbc".
    xArgs.m_sArchive = m_sTempFolder + YStr(cln::ZslArchiveName(GetModeKind()));
    xArgs.m_bUseArchive = m_pxConfig->GetI("Vesk/Global/ZslBinary", 1) != 0;
    xArgs.m_pkModeName = bGame ? "game" : "leveleditor";
    // Start exports the documentation when this folder is not empty, so leaving it unset is what
    // turns the export off.
    if (m_pxConfig->GetB("Client/CreateZSLHtmlAutoDoc", false)) {
        xArgs.m_sDocFolder = "zsldoc";
    }
    // Called from CreateMain before Start returns, so capturing this is enough.
    const auto fnBind = [this](CClassInstance& p_rxMain) { BindEvtInterface(p_rxMain); };
    if (!m_xScripts.Start(xArgs, *m_pxErrorBox, *m_psBaseFolder, fnBind)) {
        // The failed start may already have deleted the earlier main instance, and m_pxEvents must
        // not go on calling it. If compiling failed, that instance still exists but receives no
        // more events.
        UnbindEvtInterface();
        return false;
    }
    if (cln::CClientShell* pxShell = m_pxConsoles->GetShell()) {
        pxShell->SetBaseShellClass(YStr("CShell"));
    }
    return true;
}

// A main class without the event interface is not an error: the scripts run, m_pxEvents stays null
// and the event methods do nothing.
void CClient::BindEvtInterface(CClassInstance& p_rxMain)
{
    if (cln::SetCurEvtInterface(&p_rxMain, m_xScripts.GetSystem().GetProcess())) {
        m_pxEvents = cln::GetCurEvtCallouts();
        return;
    }
    m_pxEvents = nullptr;
    ZEM::LogPrint(kpkModeScriptsChannel, kiLogInfo, "%s does not derive from IEvtInterface: no script events",
                  p_rxMain.GetName().c_str());
}

void CClient::UnbindEvtInterface()
{
    // Another mode's record stays.
    if (cln::GetCurEvtInterface().m_pxProcess == m_xScripts.GetSystem().GetProcess()) {
        cln::ClearCurEvtInterface();
    }
    // Cleared even if the global record belongs to another mode, since this pointer is the
    // client's own.
    m_pxEvents = nullptr;
}

// A null reference means that no procedure is set, and is passed over silently. The script's
// return value is dropped.
void CClient::CallProc(const CProcRef& p_krProc, const DynArray<CScriptValue>& p_krArgs)
{
    if (p_krProc.IsNull()) {
        return;
    }
    CScriptValue xResult;
    // A failed call is logged by the procedure reference.
    (void)p_krProc.Call(m_xScripts.GetSystem(), p_krArgs, xResult);
}

void CClient::KeepDesktopFocus()
{
    if (m_pxDesktop != nullptr) {
        m_pxDesktop->KeepFocus();
    }
}

// The script's tick comes last, after atmosphere, level info, regions and quests have had their
// turn in this update.
void CClient::BaseUpdate()
{
    KeepDesktopFocus();
    m_pxAtmo->Tick();
    m_pxLevelInfo->Tick();
    m_pxRegionMgr->Flush();
    m_pxQuestMgr->SendPendingQuests();
    CallProc(m_xTickProc, DynArray<CScriptValue>());
}

void CClient::BasePrepareRender()
{
    if (m_pxDesktop != nullptr) {
        m_pxDesktop->NotifyFrame();
    }
    CallProc(m_xRenderProc, DynArray<CScriptValue>());
}

void CClient::NotifyChatMsg(const YStr& p_krText)
{
    DynArray<CScriptValue> vxArgs;
    vxArgs.AddEntry(CScriptValue(p_krText));
    CallProc(m_xChatProc, vxArgs);
}

// Members are built in the order the class declares them, not in the order of this list, so
// m_xScripts has to be declared ahead of m_pxMusic, which takes its script system here.
CClient::CClient()
    : m_pxConsoles(std::make_unique<cln::CModeConsoles>()),
      m_pxDragBox(std::make_unique<Vesk::CDragBox>()),
      m_pxFormPreview(std::make_unique<Vesk::CFormPreview>()),
      m_pxRegionMgr(std::make_unique<CRegionMgrClient>(*this)),
      m_pxQuestMgr(std::make_unique<CQuestMgrClient>(*this, &Weve::CLocalizer::Get())),
      m_pxLevelInfo(std::make_unique<cln::CLevelInfoClient>(this, 0)),
      m_pxMusic(std::make_unique<cln::CMusicMgrCalls>(m_xScripts.GetSystem())),
      m_pxAtmo(std::make_unique<cln::CAtmoSoundMgrClient>())
{
}

CClient::~CClient()
{
    // Runs while the window still exists, so its script object can be let go before the window is
    // deleted. Both steps come before the members, and with them the script system, are destroyed.
    ReleaseWindowScripts();
    DeleteNativeDesktop();
    m_pxDesktop = nullptr;
    // Another client may have become the current one by now, and its entry has to stay.
    if (cln::CClientWrap::GetCurrentClient() == this) {
        cln::CClientWrap::SetCurrentClient(nullptr);
    }
}
