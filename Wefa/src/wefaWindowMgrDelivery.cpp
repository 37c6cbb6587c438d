// Message delivery (sent and posted), invalidation, deferred work and the per-frame tick.
#include "wefa/wefaDevAbstraction.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "yem/ySaturate.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

namespace Weve {

// Delivers at once: the handlers have run when this returns. While a capture is active the target
// of a mouse message is ignored and the capturing windows get it instead.
void CWindowMgr::SendMessage(const CEvtPointer& p_krMsg, CWindowHandle p_iHandle)
{
    if (!p_krMsg) {
        return;
    }
    if (!m_axCapture.empty() && WefaIsMouseMessage(p_krMsg->GetClass())) {
        DeliverCaptured(p_krMsg);
        return;
    }
    Deliver(p_krMsg, p_iHandle);
}

void CWindowMgr::DeliverCaptured(const CEvtPointer& p_krMsg)
{
    // Works on a copy because handlers may add or release captures. The newest capture is served
    // first, and each entry gets its own delivery with its own climb through the parents.
    const std::vector<SCaptureEntry> axCapture = m_axCapture;
    for (size_t i = axCapture.size(); i > 0; --i) {
        Deliver(p_krMsg, axCapture[i - 1].m_iWindow);
    }
    // Looks at the live stack, after the handlers have run, and removes at most its top entry. An
    // auto-release capture below another one therefore stays until it reaches the top.
    if (WefaIsButtonUpMessage(p_krMsg->GetClass()) && !m_axCapture.empty() && m_axCapture.back().m_bAutoRelease) {
        m_axCapture.pop_back();
    }
}

// Updates the mouse state, then offers the message to the window and its parents until one handles
// it. The climb also ends at the modal window, so what lies behind it sees nothing of the message.
void CWindowMgr::Deliver(const CEvtPointer& p_krMsg, CWindowHandle p_iHandle)
{
    if (GetWindow(p_iHandle) == nullptr) {
        return;
    }
    const CEvtClass xId = p_krMsg->GetClass();
    const int32_t iWordA = WefaWordA(p_krMsg);
    if (xId == UIMsg::sMLDown || xId == UIMsg::sMRDown) {
        m_xLastButtonDown = YPnt(WefaPosX(iWordA), WefaPosY(iWordA));
        // Raising and focusing comes before the dispatch, so the handler of a button press already
        // sees the new focus.
        BringWindowToTop(p_iHandle, true);
    } else if (xId == UIMsg::sMMove) {
        m_xMousePos = YPnt(WefaPosX(iWordA), WefaPosY(iWordA));
        UpdateHover(GetWindow(p_iHandle));
    }
    // The handle is resolved again after every dispatch: a handler may delete its own window.
    for (CWindow* pxWindow = GetWindow(p_iHandle); pxWindow != nullptr;) {
        const CWindowHandle iHandle = pxWindow->GetHandle();
        // Stores the address of the message, which must therefore stay alive during the dispatch.
        // Nested sends stack up, and GetCurrentMessage returns the innermost.
        m_apxCurrentMessages.push_back(&p_krMsg);
        const bool bHandled = pxWindow->DispatchMessage(p_krMsg);
        m_apxCurrentMessages.pop_back();
        pxWindow = GetWindow(iHandle);
        if (bHandled || pxWindow == nullptr || pxWindow == GetModalWindow()) {
            return;
        }
        pxWindow = pxWindow->GetParentWindow();
    }
}

CEvtPointer CWindowMgr::GetCurrentMessage() const
{
    return m_apxCurrentMessages.empty() ? CEvtPointer() : *m_apxCurrentMessages.back();
}

void CWindowMgr::PostMessage(const CEvtPointer& p_krMsg, CWindowHandle p_iHandle)
{
    if (!p_krMsg) {
        return;
    }
    // A posted mouse message goes only to the newest capture, whereas SendMessage serves every
    // entry.
    if (!m_axCapture.empty() && m_axCapture.back().m_iWindow != p_iHandle && WefaIsMouseMessage(p_krMsg->GetClass())) {
        p_iHandle = m_axCapture.back().m_iWindow;
    }
    CWindow* pxWindow = GetWindow(p_iHandle);
    if (pxWindow == nullptr) {
        return;
    }
    CEvtQueue& rxQueue = pxWindow->GetQueue();
    // Tested before the push: a queue that already holds events was listed when it got its first
    // one.
    if (!rxQueue.HasEvents()) {
        m_aiPending.push_back(p_iHandle);
    }
    rxQueue.Push(p_krMsg);
}

// Dispatches the messages posted to one window. The window's own dispatch is direct and skips the
// mouse bookkeeping in Deliver; only a message it leaves unhandled goes on to the parent through
// SendMessage.
void CWindowMgr::DrainQueue(CWindowHandle p_iHandle)
{
    CWindow* pxWindow = GetWindow(p_iHandle);
    if (pxWindow == nullptr) {
        return;
    }
    // Only what was queued before: what handlers post now waits for the next tick.
    const int32_t iCount = pxWindow->GetQueue().NumEvents();
    CEvtPointer xMsg;
    for (int32_t i = 0; i < iCount && pxWindow->GetQueue().PopEvent(xMsg); ++i) {
        m_apxCurrentMessages.push_back(&xMsg);
        const bool bHandled = pxWindow->DispatchMessage(xMsg);
        m_apxCurrentMessages.pop_back();
        // The handler may have deleted the window, so the old pointer must not be used before this
        // lookup; the remaining messages are then dropped.
        pxWindow = GetWindow(p_iHandle);
        if (pxWindow == nullptr) {
            return;
        }
        if (!bHandled && pxWindow->GetParentHandle() != 0 && pxWindow != GetModalWindow()) {
            SendMessage(xMsg, pxWindow->GetParentHandle());
            pxWindow = GetWindow(p_iHandle);
            if (pxWindow == nullptr) {
                return;
            }
        }
    }
    // If three messages were queued and a handler posted a fourth, three have run by now and the
    // window is listed again for the last one.
    if (pxWindow->GetQueue().HasEvents()) {
        m_aiPending.push_back(p_iHandle);
    }
}

void CWindowMgr::DrainQueues()
{
    std::vector<CWindowHandle> aiPending;
    // Swapping leaves an empty list for the handlers to fill, so they cannot change the one being
    // walked.
    aiPending.swap(m_aiPending);
    for (CWindowHandle iHandle : aiPending) {
        DrainQueue(iHandle);
    }
}

void CWindowMgr::RunContentUpdates()
{
    std::vector<CWindowHandle> aiUpdates;
    aiUpdates.swap(m_aiContentUpdates);
    // A window asked many times since the last pass is laid out once.
    std::unordered_set<CWindowHandle> aiDone;
    for (CWindowHandle iHandle : aiUpdates) {
        if (!aiDone.insert(iHandle).second) {
            continue;
        }
        if (CWindow* pxWindow = GetWindow(iHandle); pxWindow != nullptr) {
            pxWindow->FireUpdateContent();
        }
    }
}

// Keeps the handle and not the pointer, so a window that is deleted by other means before the pass
// is simply not found.
void CWindowMgr::DeleteWindowDelayed(CWindow* p_pxWindow)
{
    if (p_pxWindow != nullptr) {
        m_aiDeletions.push_back(p_pxWindow->GetHandle());
    }
}

void CWindowMgr::RunDeletions()
{
    // Repeats until nothing is queued, so deletions requested by a window being deleted happen in
    // the same pass. A content update requested during its own pass waits for the next one.
    while (!m_aiDeletions.empty()) {
        std::vector<CWindowHandle> aiDeletions;
        aiDeletions.swap(m_aiDeletions);
        for (CWindowHandle iHandle : aiDeletions) {
            if (CWindow* pxWindow = GetWindow(iHandle); pxWindow != nullptr) {
                pxWindow->Delete();
            }
        }
    }
}

// The order matters: messages posted by timers are drained in the same tick, and layout and
// deletions are finished before Redraw, so it works on the settled tree.
void CWindowMgr::Tick()
{
    const bool bOuter = !m_bInTick;
    m_bInTick = true;
    FireDueTimers();
    DrainQueues();
    UpdateToolTip();
    RunContentUpdates();
    RunDeletions();
    Redraw();
    // The outermost call clears the flag. A nested call, made from a handler, leaves it set
    // because the outer tick is still running.
    m_bInTick = !bOuter;
}

void CWindowMgr::RegisterPaintNotify(CWindow* p_pxWindow)
{
    // Registering twice keeps one entry, so a single UnregisterPaintNotify is enough.
    if (p_pxWindow != nullptr &&
        std::find(m_aiPaintNotify.begin(), m_aiPaintNotify.end(), p_pxWindow->GetHandle()) == m_aiPaintNotify.end()) {
        m_aiPaintNotify.push_back(p_pxWindow->GetHandle());
    }
}

void CWindowMgr::UnregisterPaintNotify(CWindow* p_pxWindow)
{
    if (p_pxWindow != nullptr) {
        m_aiPaintNotify.erase(std::remove(m_aiPaintNotify.begin(), m_aiPaintNotify.end(), p_pxWindow->GetHandle()),
                              m_aiPaintNotify.end());
    }
}

void CWindowMgr::InvalidateWindow(CWindowHandle p_iHandle)
{
    if (CWindow* pxWindow = GetWindow(p_iHandle); pxWindow != nullptr) {
        InvalidateWindow(p_iHandle, pxWindow->GetRect());
    }
}

// Takes a rectangle relative to the window and marks it dirty on the device. With the window at x
// 2000 on a device whose area starts at 1920, a left edge of 10 becomes 10 + 2000 - 1920 = 90.
void CWindowMgr::InvalidateWindow(CWindowHandle p_iHandle, const YRct& p_krRect)
{
    CWindow* pxWindow = GetWindow(p_iHandle);
    CDevAbstraction* pxDevice = GetWindowDevice(p_iHandle);
    const int32_t iDevice = DeviceIndexOf(pxDevice);
    if (pxWindow == nullptr || pxDevice == nullptr || iDevice < 0) {
        return;
    }
    const YPnt xAbs = pxWindow->GetAbsPos();
    const YRct& rxArea = m_axDevices[static_cast<size_t>(iDevice)].m_xArea;
    // Windows may be as large as an int holds: the sums are held at its limits.
    const auto fnAt = [](int64_t p_iValue, int32_t p_iAbs, int32_t p_iOrigin) {
        // The first parameter is 64 bits wide, so the sum cannot overflow before it is clamped.
        return YSaturateInt32(p_iValue + p_iAbs - p_iOrigin);
    };
    const YRct xDirty(fnAt(p_krRect.left, xAbs.x, rxArea.left), fnAt(p_krRect.top, xAbs.y, rxArea.top),
                      fnAt(p_krRect.right, xAbs.x, rxArea.left), fnAt(p_krRect.bottom, xAbs.y, rxArea.top));
    // What lies outside the screen needs no repaint; kept, such rectangles
    // pile up in the dirty list (a long menu list off the screen).
    YRct xVisible;
    xDirty.Intersect(xVisible, YRct(0, 0, rxArea.right - rxArea.left, rxArea.bottom - rxArea.top));
    if (!xVisible.IsEmpty()) {
        pxDevice->Invalidate(xVisible);
    }
}

void CWindowMgr::InvalidateDevice(CDevAbstraction* p_pxDevice)
{
    if (p_pxDevice != nullptr) {
        p_pxDevice->InvalidateAll();
    }
}

YPnt CWindowMgr::ScreenToWindow(CWindowHandle p_iHandle, const YPnt& p_krPos) const
{
    const CWindow* pxWindow = GetWindow(p_iHandle);
    return pxWindow != nullptr ? pxWindow->ScreenToWindow(p_krPos) : p_krPos;
}

void CWindowMgr::SetMousePos(int32_t p_iX, int32_t p_iY)
{
    // The system cursor and the manager's position may have different origins, so the cursor is
    // moved by the difference. With the system at 500 and the manager at 300, a request for 310
    // sets 510.
    const YPnt xSystem = m_pxPlatform->GetCursorPos();
    m_pxPlatform->SetCursorPos(YPnt(p_iX + xSystem.x - m_xMousePos.x, p_iY + xSystem.y - m_xMousePos.y));
}

void CWindowMgr::SetMousePosNoMMove(int32_t p_iX, int32_t p_iY)
{
    // Must come before the assignment: SetMousePos needs the old position to work out the
    // distance, and with the new one already stored the cursor would not move.
    SetMousePos(p_iX, p_iY);
    m_xMousePos = YPnt(p_iX, p_iY);
}

}  // namespace Weve
