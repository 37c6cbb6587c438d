// CClient::Init: the mode's desktop, UI, consoles, atmosphere, language and
// the selection's alignment switch.
#include "clnApp/clnClientMode.h"
#include "clnWorld/clnAtmoSoundMgrClient.h"
#include "clnApp/clnMusicMgrCalls.h"
#include "clnModeConsoles.h"
#include "clnDesktopWindow.h"

#include "wefa/wefaLocalizer.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaZslWindow.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemLog.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslValue.h"

namespace {

// Builds the client mode's desktop and connects the window manager, script system, atmosphere,
// consoles and language to it. Init makes the desktop first because the window manager and the
// consoles are given its window. CreateDesktop leads to CreateNativeDesktop, which records both
// the desktop pointer and its window handle. Later users resolve the handle through the window
// manager, so a handle that no longer resolves gives null. At the end ReleaseWindowScripts has to
// run before DeleteNativeDesktop, as it still looks the window up.
constexpr const char* kpkModeInitChannel = "Zem.Client";
constexpr const char* kpkModeInitDesktopClass = "CDesktop";

// One switch for the whole process, not one per client; each Init overwrites it from the settings.
bool g_bModeInitObjAlign = false;

void ModeInitTrace(bool p_bTrace, const char* p_pkText)
{
    if (p_bTrace) {
        YLogHook::LogText(YLogHook::kpkDebugger, kiLogInfo, p_pkText);
    }
}

}  // namespace

// These four are shared by all CClient objects and start as null. Without the UI hooks Init goes
// on, but makes neither a desktop nor a minimap.
cln::IModeUIHooks* CClient::ms_pxUIHooks = nullptr;
CClientConMgr* CClient::ms_pxConMgr = nullptr;
cln::IAtmoWorld* CClient::ms_pxAtmoWorld = nullptr;
cln::IAtmoSound* CClient::ms_pxAtmoSound = nullptr;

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
    // The mode owns this object and the window manager gets a bare pointer to it, which is why
    // ReleaseWindowScripts has to take the pointer back before the object is freed.
    m_pxWindowScripts = std::make_unique<Weve::CZslWindowScriptSystem>(m_xScripts.GetSystem());
    rxWindows.SetScriptSystem(m_pxWindowScripts.get());
    // The window is null here if CreateDesktop ended without UI hooks.
    rxWindows.SetDesktop(GetDesktopWindow(), 0);
    ModeInitTrace(m_bTrace, "Client CClient init desktop created");
    ModeInitTrace(m_bTrace, "Client CClient init UI init");
    ModeInitTrace(m_bTrace, "Client CClient init Atmo init");
    InitAtmo();
    ModeInitTrace(m_bTrace, "Client CClient init shells");
    m_pxConsoles->Create(m_xScripts.GetSystem(), m_sTempFolder.c_str(), GetDesktopWindow());
    ModeInitTrace(m_bTrace, "Client CClient init translator");
    // Without the application's settings the defaults hold.
    const YStr sLanguage = m_pxConfig != nullptr ? m_pxConfig->GetS("Global/Language", "uk") : YStr("uk");
    // A language without a translation keeps the master texts.
    (void)Weve::CLocalizer::Get().SetLanguage(sLanguage);
    if (ms_pxUIHooks != nullptr) {
        ms_pxUIHooks->CreateMiniMap();
    }
    // Any value but 0 turns alignment on. A missing key or missing settings turn it off, which
    // also clears what an earlier mode left in the switch.
    cln::SetObjAlign(m_pxConfig != nullptr && m_pxConfig->GetI("Game/GUIOptions/Selection/ObjAlign", 0) != 0);
    ModeInitTrace(m_bTrace, "Client CClient init done");
    // A missing desktop, sound output or translation does not fail the start; each is logged or
    // passed over.
    return true;
}

// Hands over the world, sound, regions, music and data root before Init is called on the
// atmosphere manager. The world and sound pointers are passed on even when null, and the log line
// at the end records that.
void CClient::InitAtmo()
{
    cln::IScapeMgr* pxScape = GetScapeMgr();
    m_pxAtmo->SetWorld(ms_pxAtmoWorld);
    m_pxAtmo->SetSound(ms_pxAtmoSound);
    m_pxAtmo->SetRegions(m_pxRegionMgr.get());
    m_pxAtmo->SetMusic(m_pxMusic.get());
    m_pxAtmo->SetDataRoot(m_xModelSource.m_sDataRoot);
    m_pxAtmo->Init(pxScape != nullptr ? pxScape->GetTerrainEvents() : nullptr, m_pxConfig);
    if (ms_pxAtmoWorld == nullptr || ms_pxAtmoSound == nullptr) {
        ZEM::LogPrint(kpkModeInitChannel, kiLogInfo, "CClient::Init: absent: atmosphere sound output");
    }
}

// Both Shutdown and the destructor come through here; the second call finds m_pxWindowScripts
// empty and returns early.
void CClient::ReleaseWindowScripts()
{
    DropNativeDesktopScript();
    if (m_pxWindowScripts == nullptr) {
        return;
    }
    // The manager may already hold another mode's script system, which has to stay. If it holds
    // this one, the pointer must go before the reset below, or it would dangle.
    if (Weve::CWindowMgr::Exists() && Weve::CWindowMgr::Get().GetScriptSystem() == m_pxWindowScripts.get()) {
        Weve::CWindowMgr::Get().SetScriptSystem(nullptr);
    }
    m_pxWindowScripts.reset();
}

Weve::CWindow* CClient::GetDesktopWindow() const
{
    return m_iNativeDesktop != 0 && Weve::CWindowMgr::Exists() ? Weve::CWindowMgr::Get().GetWindow(m_iNativeDesktop)
                                                               : nullptr;
}

// p_pkWhy goes into the log text and nowhere else. The previous desktop is deleted first, so a
// repeated call leaves one window at most, and none when the UI hooks are missing.
void CClient::CreateNativeDesktop(const char* p_pkWhy)
{
    DeleteNativeDesktop();
    if (ms_pxUIHooks == nullptr) {
        ZEM::LogPrint(kpkModeInitChannel, kiLogError, "Class %s %s: the mode runs without a desktop",
                      kpkModeInitDesktopClass, p_pkWhy);
        return;
    }
    // Same class without a script object, so the screen's own opaque pane
    // does not cover the world.
    m_pxDesktop = ZEM::CreateNativeDesktop(ms_pxUIHooks->GetDesktopHost());
    m_iNativeDesktop = ZEM::WindowOfDesktop(m_pxDesktop)->GetHandle();
    ZEM::LogPrint(kpkModeInitChannel, kiLogInfo, "Class %s %s: the mode uses the native desktop",
                  kpkModeInitDesktopClass, p_pkWhy);
}

// A script object the bindings gave the native desktop belongs to the
// script process: it goes before the process does.
void CClient::DropNativeDesktopScript()
{
    Weve::CWindow* pxWindow = m_iNativeDesktop != 0 && Weve::CWindowMgr::Exists()
                                  ? Weve::CWindowMgr::Get().GetWindow(m_iNativeDesktop)
                                  : nullptr;
    if (pxWindow != nullptr && pxWindow->GetScriptObject() != nullptr) {
        pxWindow->HoldScriptObject(nullptr);
    }
}

void CClient::DeleteNativeDesktop()
{
    if (m_iNativeDesktop == 0) {
        return;
    }
    // If the handle no longer resolves, the window is already gone and there is nothing to delete.
    if (Weve::CWindow* pxWindow =
            Weve::CWindowMgr::Exists() ? Weve::CWindowMgr::Get().GetWindow(m_iNativeDesktop) : nullptr) {
        // CreateScripts may have set m_pxDesktop to null while the window lived on, so the window
        // is found by its handle, and the pointer is cleared if it names the same window.
        if (m_pxDesktop != nullptr && ZEM::WindowOfDesktop(m_pxDesktop) == pxWindow) {
            m_pxDesktop = nullptr;
        }
        delete pxWindow;
    }
    m_iNativeDesktop = 0;
}

// Each path ends in CreateNativeDesktop; the class look-up changes just the reason that is logged.
// The process is tested first because the type manager is reached through it.
void CClient::CreateDesktop()
{
    CZSLSystem& rxSystem = m_xScripts.GetSystem();
    int32_t iTypeId = -1;
    // The mode always takes the native desktop; without a UI manager it
    // runs with none.
    if (rxSystem.GetProcess() == nullptr || !rxSystem.FindClass(kpkModeInitDesktopClass, iTypeId)) {
        CreateNativeDesktop("not found");
        return;
    }
    const CClassDesc* pkClass = rxSystem.GetProcess()->GetTypeMgr().GetClassDesc(iTypeId);
    // A bound class only shows the mode's desktop to scripts (GetDesktop):
    // the desktop stays the mode's, so no script can delete it.
    CreateNativeDesktop(pkClass == nullptr || !pkClass->IsBound() ? "not bound yet" : "bound");
}
