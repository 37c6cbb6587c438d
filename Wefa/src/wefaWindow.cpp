/*
 * Carries a window from registration to deletion and holds the setters that make it redraw. The
 * constructor gets a handle from the window manager, and redraws, content updates and new timers
 * are asked of the manager under that handle. Children are kept by handle and looked up when
 * needed, so one that is already gone is noticed. Destroy hides the window and hands it to the
 * manager for a delayed delete, Delete goes through the script object if there is one, and
 * DeleteSelf lets go of the script object before the window.
 */
#include "wefa/wefaWindow.h"

#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <memory>

namespace Weve {

CWindow::CWindow()
{
    CWindowMgr& rxMgr = CWindowMgr::Get();
    m_iHandle = rxMgr.RegisterWindow(this);
    m_xVisualization = rxMgr.GetDefaultVisualization();
    // The qualified names pick the base versions. An override in a derived class could not run
    // here, as that part of the object is not built yet.
    CWindow::SetDefaultAccTable();
    CWindow::SetDefaultCmdTable();
}

CWindow::~CWindow()
{
    // Script holders tied to this object learn first that the callback members they point at are
    // going away.
    if (m_pxScriptLife != nullptr) {
        m_pxScriptLife->m_bAlive = false;
    }
    DetachFromParentQuietly();
    while (!m_axChildren.empty()) {
        CWindow* pxChild = CWindowMgr::Get().GetWindow(m_axChildren.front().m_iHandle);
        // The entry goes before the child is touched, so the list shrinks on each pass even when
        // the handle no longer resolves.
        m_axChildren.erase(m_axChildren.begin());
        if (pxChild == nullptr) {
            continue;
        }
        // A kept child outlives this window, so the layout has to forget it.
        if (pxChild->IsKeptByOwner() && m_pxLayout != nullptr) {
            m_pxLayout->DetachWindow(pxChild);
        }
        // With the parent cleared, the child's destructor finds no parent and does not reach back
        // into this window's list or layout.
        pxChild->SetParent(0);
        if (!pxChild->IsKeptByOwner()) {
            pxChild->Delete();
        }
    }
    // Released only after the loop, which still needs the layout for kept children.
    if (m_pxLayout != nullptr) {
        m_pxLayout->Release();
        m_pxLayout = nullptr;
    }
    CWindowMgr::Get().UnregisterWindow(this);
}

// The parent handle stays: the manager passes the focus to it.
void CWindow::DetachFromParentQuietly()
{
    CWindow* pxParent = GetParentWindow();
    if (pxParent == nullptr) {
        return;
    }
    // The layout below is told even when the window is not in the parent's child list.
    const int32_t iIndex = pxParent->GetChildIndex(m_iHandle);
    if (iIndex >= 0) {
        pxParent->m_axChildren.erase(pxParent->m_axChildren.begin() + iIndex);
    }
    if (pxParent->m_pxLayout != nullptr) {
        pxParent->m_pxLayout->DetachWindow(this);
    }
}

// Passing null unbinds the three callbacks; DeleteSelf uses this before it frees the object.
void CWindow::AttachScriptObject(CWindowScriptObject* p_pxObject)
{
    m_pxScript = p_pxObject;
    m_xOnTimer.BindSlot(p_pxObject, kiSlotOnTimer);
    m_xOnDeactivate.BindSlot(p_pxObject, kiSlotOnDeactivate);
    m_xOnDeactivateIndirect.BindSlot(p_pxObject, kiSlotOnDeactivateIndirect);
}

void CWindow::HoldScriptObject(std::unique_ptr<CWindowScriptObject> p_pxObject)
{
    CWindowScriptObject* pxObject = p_pxObject.get();
    AttachScriptObject(pxObject);
    // Moved in last: the assignment frees an object held before, and by then the callbacks point
    // at the new one.
    m_pxHeldScript = std::move(p_pxObject);
}

// The order matters: unbind, free the script object, then delete the window. Nothing may touch the
// window after this returns.
void CWindow::DeleteSelf()
{
    AttachScriptObject(nullptr);
    m_pxHeldScript.reset();
    delete this;
}

// Hides the window at once but does not delete it here, unlike Delete.
void CWindow::Destroy()
{
    if (IsShown()) {
        SetVisible(false);
    }
    CWindowMgr::Get().DeleteWindowDelayed(this);
}

void CWindow::Delete()
{
    if (m_pxScript != nullptr) {
        m_pxScript->DeleteInstance();
        return;
    }
    delete this;
}

void CWindow::InvalidateWindow()
{
    if (IsShown()) {
        CWindowMgr::Get().InvalidateWindow(m_iHandle);
    }
}

void CWindow::InvalidateWindow(const YRct& p_krRect)
{
    if (IsShown()) {
        CWindowMgr::Get().InvalidateWindow(m_iHandle, p_krRect);
    }
}

void CWindow::InvalidateContent()
{
    // No IsShown test here, so a hidden window is queued as well.
    CWindowMgr::Get().QueueContentUpdate(m_iHandle);
}

int32_t CWindow::SetTimer(int32_t p_iIntervalMs, bool p_bRepeating)
{
    return CWindowMgr::Get().SetTimer(m_iHandle, p_iIntervalMs, p_bRepeating);
}

void CWindow::UnsetTimer(int32_t p_iTimer)
{
    // The manager finds the timer by its id alone; the window's handle is not passed.
    CWindowMgr::Get().UnsetTimer(p_iTimer);
}

void CWindow::ResetTimer(int32_t p_iTimer, int32_t p_iIntervalMs, bool p_bRepeating)
{
    CWindowMgr::Get().ResetTimer(p_iTimer, p_iIntervalMs, p_bRepeating);
}

void CWindow::SetIndirectActivationMessages(bool p_bOn)
{
    CWindowMgr::Get().SetWindowFlags(m_iHandle, CWindowMgr::kiRecordIndirectActivation, p_bOn);
}

CDevAbstraction* CWindow::GetDevice() const
{
    return CWindowMgr::Get().GetWindowDevice(m_iHandle);
}

// Made on first request. The destructor marks it as dead only if somebody asked for it.
const CClassInstance::CLifePtr& CWindow::GetScriptLife() const
{
    if (m_pxScriptLife == nullptr) {
        m_pxScriptLife = std::make_shared<CClassInstance::CLife>();
    }
    return m_pxScriptLife;
}

// Looks only at a script object the window owns, while GetWindowInfoString also names one that is
// merely attached.
YStr CWindow::GetClassDescription() const
{
    return m_pxHeldScript != nullptr ? m_pxHeldScript->GetClassName() : YStr("CWindow");
}

YStr CWindow::GetWindowInfoString() const
{
    const YStr sClass = m_pxScript != nullptr ? m_pxScript->GetClassName() : YStr("<unknown>");
    const YRct xAbs = GetAbsRect();
    // The four numbers are the absolute left and top followed by width and height, not a
    // rectangle's right and bottom.
    return YStr::Create("%lx (%s) %d,%d,%d,%d (Par:%6lx)", static_cast<unsigned long>(m_iHandle), sClass.c_str(),
                        xAbs.left, xAbs.top, m_iWidth, m_iHeight, static_cast<unsigned long>(m_iParent));
}

void CWindow::SetVisualization(CFourCC p_xId)
{
    m_xVisualization = p_xId;
    CWindowMgr::Get().PostMessage(WefaMakeMessage(UIMsg::sWVisChg, 0, 0), m_iHandle);
    InvalidateWindow();
}

void CWindow::SetText(const YStr& p_krText)
{
    if (m_sText == p_krText) {
        return;
    }
    m_sText = p_krText;
    InvalidateWindow();
}

// Only stored: unlike SetText, this asks for no redraw.
void CWindow::SetToolTipText(const YStr& p_krText, const YStr& p_krTitle)
{
    m_sToolTip = p_krText;
    m_sToolTipTitle = p_krTitle;
}

void CWindow::SetCursor(int32_t p_iType)
{
    // A desktop turns type 0 into 1; other windows keep 0 as it is.
    m_iCursor = (p_iType == 0 && HasFlag(WF_Desktop)) ? 1 : p_iType;
    CWindowMgr::Get().RefreshCursor();
}

void CWindow::SetBackgroundType(int32_t p_iType)
{
    if (m_iBackgroundType == p_iType) {
        return;
    }
    m_iBackgroundType = p_iType;
    InvalidateWindow();
}

void CWindow::SetBackgroundColor(const YColor& p_krColor)
{
    if (m_xBackgroundColor == p_krColor) {
        return;
    }
    m_xBackgroundColor = p_krColor;
    InvalidateWindow();
}

}  // namespace Weve
