/*
 * A window that passes calls about children and layout on to one inner client window. AdoptClient
 * has to succeed first; until then the host reports no children, refuses new ones and has no
 * layout manager. The client is remembered by handle and looked up for each call, so no pointer to
 * it can go stale.
 */
#include "wefa/wefaClientHostWindow.h"

#include "wefa/wefaWindowMgr.h"

namespace Weve {

void CClientHostWindow::AdoptClient(CWindow* p_pxClient)
{
    // The base version is named on purpose. This class's own AddChild forwards to the client,
    // which does not exist yet, and would answer false.
    if (p_pxClient != nullptr && CWindow::AddChild(p_pxClient->GetHandle(), YStr())) {
        m_iClient = p_pxClient->GetHandle();
    }
}

CWindow* CClientHostWindow::GetClientWindow() const
{
    CWindow* pxClient = m_iClient != 0 ? CWindowMgr::Get().GetWindow(m_iClient) : nullptr;
    // The parent is compared as well, so a client that has since moved to another window is no
    // longer served through this host.
    return pxClient != nullptr && pxClient->GetParentHandle() == GetHandle() ? pxClient : nullptr;
}

// Counts the client's children; the client itself does not show up in the number or in
// GetChildEntry.
int32_t CClientHostWindow::NumChildWindows() const
{
    const CWindow* pxClient = GetClientWindow();
    return pxClient != nullptr ? pxClient->NumChildWindows() : 0;
}

const SChildEntry* CClientHostWindow::GetChildEntry(int32_t p_iIndex) const
{
    const CWindow* pxClient = GetClientWindow();
    return pxClient != nullptr ? pxClient->GetChildEntry(p_iIndex) : nullptr;
}

bool CClientHostWindow::AddChild(CWindowHandle p_iChild, const YStr& p_krName)
{
    CWindow* pxClient = GetClientWindow();
    return pxClient != nullptr && pxClient->AddChild(p_iChild, p_krName);
}

bool CClientHostWindow::AddChildWithLayout(CWindowHandle p_iChild, const YStr& p_krConstraint, const YStr& p_krName)
{
    CWindow* pxClient = GetClientWindow();
    return pxClient != nullptr && pxClient->AddChildWithLayout(p_iChild, p_krConstraint, p_krName);
}

bool CClientHostWindow::RemoveChild(CWindowHandle p_iChild)
{
    CWindow* pxClient = GetClientWindow();
    return pxClient != nullptr && pxClient->RemoveChild(p_iChild);
}

void CClientHostWindow::DeleteChild(CWindowHandle p_iChild)
{
    if (CWindow* pxClient = GetClientWindow(); pxClient != nullptr) {
        pxClient->DeleteChild(p_iChild);
    }
}

// The caller gives the manager away. Without a client it may already be released on return, so it
// must not be used afterwards.
void CClientHostWindow::SetLayoutMgr(CLayoutMgr* p_pxLayout)
{
    if (CWindow* pxClient = GetClientWindow(); pxClient != nullptr) {
        pxClient->SetLayoutMgr(p_pxLayout);
    } else if (p_pxLayout != nullptr && p_pxLayout->GetOwnerWindow() == 0) {
        // Nobody takes it: it goes, unless another window holds it.
        p_pxLayout->Release();
    }
}

CLayoutMgr* CClientHostWindow::GetLayoutMgr() const
{
    const CWindow* pxClient = GetClientWindow();
    return pxClient != nullptr ? pxClient->GetLayoutMgr() : nullptr;
}

}  // namespace Weve
