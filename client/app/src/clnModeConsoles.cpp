/*
 * Builds two console windows and a shell bound to the client one, and toggles the consoles so that
 * showing one hides the other. The windows are looked up by handle at each use, so a console that
 * is already gone is simply not found. Switch saves the focus when a console opens and returns it
 * when that console closes.
 */
#include "clnModeConsoles.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace cln {

void CModeConsoles::Create(CZSLSystem& p_rxSystem, const char* p_pkFolder, Weve::CWindow* p_pxDesktop)
{
    // A second Create starts clean instead of losing the first pair of windows.
    Destroy();
    CClientConsole* pxClient = new CClientConsole();
    m_iClient = pxClient->GetHandle();
    m_pxShell = std::make_unique<CClientShell>(*pxClient);
    pxClient->SetTarget(m_pxShell.get());
    if (!m_pxShell->Init(&p_rxSystem, "CClientShell", p_pkFolder)) {
        ZEM::LogPrint("Zem.Client", kiLogError, "client shell: no file in %s", p_pkFolder);
    }
    // The application sets the server console's connection manager.
    CServerConsole* pxServer = new CServerConsole();
    m_iServer = pxServer->GetHandle();
    if (p_pxDesktop == nullptr) {
        ZEM::LogPrint("Zem.Client", kiLogInfo, "consoles: no desktop, they stay without a parent");
        return;
    }
    p_pxDesktop->AddChild(pxClient);
    p_pxDesktop->AddChild(pxServer);
}

// Climbs the parents from the focused window, so focus in a child of the console counts too.
bool CModeConsoles::HoldsFocus(const Weve::CWindow& p_krConsole)
{
    for (const Weve::CWindow* pkWindow = Weve::CWindowMgr::Get().GetFocusWindow(); pkWindow != nullptr;
         pkWindow = pkWindow->GetParentWindow()) {
        if (pkWindow == &p_krConsole) {
            return true;
        }
    }
    return false;
}

bool CModeConsoles::Switch(bool p_bClient)
{
    Weve::CWindow* pxConsole = p_bClient ? static_cast<Weve::CWindow*>(GetClientConsole()) : GetServerConsole();
    if (pxConsole == nullptr) {
        return false;
    }
    Weve::CWindow* pxOther = p_bClient ? static_cast<Weve::CWindow*>(GetServerConsole()) : GetClientConsole();
    const bool bShown = pxConsole->IsShown();
    if (!bShown && pxOther != nullptr && pxOther->IsShown()) {
        // The other console is shown, so this nested call only hides it and goes no deeper.
        Switch(!p_bClient);
    }
    Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
    Weve::CWindowHandle& riSaved = p_bClient ? m_iClientFocus : m_iServerFocus;
    // Asked before the visibility changes, since hiding may move the focus.
    const bool bHadFocus = bShown && HoldsFocus(*pxConsole);
    if (!bShown) {
        // Read after the other console has hidden, so its returned focus is what gets saved.
        const Weve::CWindow* pkFocus = rxMgr.GetFocusWindow();
        riSaved = pkFocus != nullptr ? pkFocus->GetHandle() : 0;
    }
    pxConsole->SetVisible(!bShown);
    pxConsole->SetAlwaysOnTop(!bShown);
    if (!bShown) {
        rxMgr.BringWindowToTop(pxConsole->GetHandle(), true);
    } else if (bHadFocus && rxMgr.GetWindow(riSaved) != nullptr) {
        rxMgr.BringWindowToTop(riSaved, true);
    }
    return true;
}

void CModeConsoles::DeleteConsole(Weve::CWindowHandle& p_riHandle)
{
    if (Weve::CWindow* pxConsole = Weve::CWindowMgr::Get().GetWindow(p_riHandle)) {
        delete pxConsole;
    }
    p_riHandle = 0;
}

void CModeConsoles::Destroy()
{
    if (CClientConsole* pxClient = GetClientConsole()) {
        // Detached first, so the console cannot reach the shell while both are being torn down.
        pxClient->SetTarget(nullptr);
    }
    DeleteConsole(m_iClient);
    m_pxShell.reset();
    DeleteConsole(m_iServer);
}

}  // namespace cln
