// CClient::Init: the mode's desktop, UI, consoles, atmosphere, language and
// the selection's alignment switch.
#include "clnApp/clnClientMode.h"
#include "clnModeConsoles.h"
#include "clnDesktopWindow.h"

#include "wefa/wefaLocalizer.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaZslWindow.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemLog.h"
#include "zsl/zslValue.h"

namespace {

constexpr const char* kpkModeInitChannel = "Zem.Client";
constexpr const char* kpkModeInitDesktopClass = "CDesktop";

bool g_bModeInitObjAlign = false;

void ModeInitTrace(bool p_bTrace, const char* p_pkText)
{
    if (p_bTrace) {
        YLogHook::LogText(YLogHook::kpkDebugger, kiLogInfo, p_pkText);
    }
}

}  // namespace

namespace cln {

void SetObjAlign(bool p_bOn)
{
    g_bModeInitObjAlign = p_bOn;
}

bool IsObjAlign()
{
    return g_bModeInitObjAlign;
}

}  // namespace cln

bool CClient::Init()
{
    ModeInitTrace(m_bTrace, "Client CClient init start");
    CreateDesktop();
    Weve::CWindowMgr& rxWindows = Weve::CWindowMgr::Get();
    m_pxWindowScripts = std::make_unique<Weve::CZslWindowScriptSystem>(m_xScripts.GetSystem());
    rxWindows.SetScriptSystem(m_pxWindowScripts.get());
    rxWindows.SetDesktop(GetDesktopWindow(), 0);
    ModeInitTrace(m_bTrace, "Client CClient init desktop created");
    ModeInitTrace(m_bTrace, "Client CClient init UI init");
    ModeInitTrace(m_bTrace, "Client CClient init Atmo init");
    ModeInitTrace(m_bTrace, "Client CClient init shells");
    m_pxConsoles->Create(m_xScripts.GetSystem(), m_sTempFolder.c_str(), GetDesktopWindow());
    ModeInitTrace(m_bTrace, "Client CClient init translator");
    // Without the application's settings the defaults hold.
    const YStr sLanguage = m_pxConfig != nullptr ? m_pxConfig->GetS("Global/Language", "uk") : YStr("uk");
    // A language without a translation keeps the master texts.
    (void)Weve::CLocalizer::Get().SetLanguage(sLanguage);
    ZEM::LogPrint(kpkModeInitChannel, kiLogInfo, "CClient::Init: absent: UI manager, atmosphere sound");
    cln::SetObjAlign(m_pxConfig != nullptr && m_pxConfig->GetI("Game/GUIOptions/Selection/ObjAlign", 0) != 0);
    ModeInitTrace(m_bTrace, "Client CClient init done");
    return true;
}

void CClient::ReleaseWindowScripts()
{
    if (m_pxWindowScripts == nullptr) {
        return;
    }
    if (Weve::CWindowMgr::Exists() && Weve::CWindowMgr::Get().GetScriptSystem() == m_pxWindowScripts.get()) {
        Weve::CWindowMgr::Get().SetScriptSystem(nullptr);
    }
    m_pxWindowScripts.reset();
}

Weve::CWindow* CClient::GetDesktopWindow() const
{
    return ZEM::DesktopWindowOf(m_pxDesktopInst);
}

void CClient::CreateDesktop()
{
    CZSLSystem& rxSystem = m_xScripts.GetSystem();
    int32_t iTypeId = -1;
    // Until the game bindings register the class the mode runs without a
    // desktop; everything that uses it checks for it.
    if (rxSystem.GetProcess() == nullptr || !rxSystem.FindClass(kpkModeInitDesktopClass, iTypeId)) {
        ZEM::LogPrint(kpkModeInitChannel, kiLogError, "Class %s not found: the mode runs without a desktop",
                      kpkModeInitDesktopClass);
        return;
    }
    if (m_pxDesktopInst != nullptr) {
        rxSystem.DeleteInstance(m_pxDesktopInst);
        m_pxDesktop = nullptr;
    }
    m_pxDesktopInst = rxSystem.CreateInstanceByID(iTypeId, DynArray<CScriptValue>());
    if (m_pxDesktopInst == nullptr) {
        ZEM::LogPrint(kpkModeInitChannel, kiLogError, "Class %s not instantiated", kpkModeInitDesktopClass);
    }
    m_pxDesktop = ZEM::DesktopOf(m_pxDesktopInst);
}
