// Input translation: Windows messages from a host window become UI
// messages, with a synthesised left double click; the target is the
// capture, the window under the pointer (modal windows permitting) or the
// focus. Mouse moves drive the hover state.
#include "wefa/wefaCursorMgr.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <cstdlib>

namespace Weve {

namespace {
// The Windows message numbers; a port feeds its own events under these.
enum EInputMessage : uint32_t
{
    kiInActivate = 6,
    kiInMouseActivate = 33,
    kiInNcActivate = 134,
    kiInKeyDown = 256,
    kiInKeyUp = 257,
    kiInChar = 258,
    kiInSysKeyDown = 260,
    kiInSysKeyUp = 261,
    kiInMouseMove = 512,
    kiInLButtonDown = 513,
    kiInLButtonUp = 514,
    kiInLButtonDbl = 515,
    kiInRButtonDown = 516,
    kiInRButtonUp = 517,
    kiInRButtonDbl = 518,
    kiInMButtonDown = 519,
    kiInMButtonUp = 520,
    kiInMButtonDbl = 521,
    kiInMouseWheel = 522
};

constexpr uint64_t kiInDoubleClickMs = 300;
constexpr int32_t kiInDoubleClickDistance = 4;

// Ranges of virtual keys that map onto consecutive toolkit codes.
struct SInKeyRange
{
    uint32_t m_iFirst;
    uint32_t m_iLast;
    int32_t m_iCode;
};
// The ranges do not overlap, so their order does not matter. Key 38 falls in 37 to 40 and gives
// 272 + 1 = 273.
constexpr SInKeyRange kaxInKeyRanges[] = {{8, 9, 257},    {13, 13, 260},   {19, 20, 264},  {27, 27, 266},
                                          {33, 36, 268},  {37, 40, 272},   {42, 42, 277},  {44, 46, 279},
                                          {96, 105, 286}, {106, 111, 296}, {112, 123, 302}};

constexpr uint32_t kiInVkShift = 16;
constexpr uint32_t kiInVkControl = 17;
constexpr uint32_t kiInVkMenu = 18;
}  // namespace

// 0 stands for no toolkit code, which TranslateKeyDown relies on, so no range may yield 0.
int32_t CWindowMgr::KeyCodeOf(uint32_t p_iVirtualKey)
{
    for (const SInKeyRange& rxRange : kaxInKeyRanges) {
        if (p_iVirtualKey >= rxRange.m_iFirst && p_iVirtualKey <= rxRange.m_iLast) {
            return rxRange.m_iCode + static_cast<int32_t>(p_iVirtualKey - rxRange.m_iFirst);
        }
    }
    return 0;
}

// The target is looked up for each message, so a handler that moves the focus during sCtrlKey also
// redirects the sKeyDown that follows it.
void CWindowMgr::SendInput(CEvtClass p_xId, int32_t p_iWordA, int32_t p_iWordB)
{
    const CEvtPointer xMsg = WefaMakeMessage(p_xId, p_iWordA, p_iWordB);
    const CWindowHandle iTarget = FindMessageTarget(xMsg);
    if (iTarget != 0) {
        SendMessage(xMsg, iTarget);
    }
}

void CWindowMgr::HandleInput(uintptr_t p_iHost, uint32_t p_iMessage, uintptr_t p_iWParam, intptr_t p_iLParam,
                             int32_t p_iOriginX, int32_t p_iOriginY)
{
    const uint8_t iMods = GetModifiers() & (kiModShift | kiModControl | kiModAlt);
    // Both halves are signed, since a captured pointer can lie left of or above the host window: a
    // low half of 0xFFFB is -5, and with an origin of 100 the position becomes 95.
    const uint32_t iLParam = static_cast<uint32_t>(p_iLParam);
    // Word A keeps 16 bits a coordinate: far positions wrap, they do not overflow.
    const int64_t iX = int64_t{static_cast<int16_t>(iLParam & 0xFFFFu)} + p_iOriginX;
    const int64_t iY = int64_t{static_cast<int16_t>(iLParam >> 16)} + p_iOriginY;
    const int32_t iPos = WefaPackPos(static_cast<int32_t>(iX & 0xFFFF), static_cast<int32_t>(iY & 0xFFFF));
    const int32_t iWParam = static_cast<int32_t>(p_iWParam);
    switch (p_iMessage) {
    case kiInActivate:
        if (p_iWParam == 1 || p_iWParam == 2) {
            SendInput(UIMsg::sAAct, 0, 0);
        } else if (p_iWParam == 0) {
            SendInput(UIMsg::sADeAct, 0, 0);
        }
        CCursorMgr::ApplyCursor();
        break;
    case kiInMouseActivate:
    case kiInNcActivate:
        CCursorMgr::ApplyCursor();
        break;
    case kiInKeyDown:
    case kiInSysKeyDown:
        TranslateKeyDown(static_cast<uint32_t>(p_iWParam), iMods);
        break;
    case kiInKeyUp:
    case kiInSysKeyUp:
        SendInput(UIMsg::sKeyUp, iWParam, iMods);
        break;
    case kiInChar:
        // Alt or Control with a key are commands; Control + Alt is AltGr.
        if (iMods == 0 || iMods == kiModShift || iMods == (kiModControl | kiModAlt)) {
            SendInput(UIMsg::sCharKey, iWParam, 0);
        }
        break;
    case kiInMouseMove:
        // Windows also reports moves while the pointer stands still; these end here.
        if (WefaPosX(iPos) != m_xMousePos.x || WefaPosY(iPos) != m_xMousePos.y) {
            SendInput(UIMsg::sMMove, iPos, iMods);
        }
        break;
    case kiInLButtonDown:
    case kiInRButtonDown:
    case kiInMButtonDown:
        TranslateButtonDown(p_iHost, p_iMessage, iPos, iMods);
        break;
    case kiInLButtonUp:
    case kiInRButtonUp:
    case kiInMButtonUp:
        TranslateButtonUp(p_iMessage, iPos, iMods);
        break;
    case kiInLButtonDbl:
        SendInput(UIMsg::sMLDbl, iPos, iMods);
        break;
    case kiInRButtonDbl:
        SendInput(UIMsg::sMRDbl, iPos, iMods);
        break;
    case kiInMButtonDbl:
        SendInput(UIMsg::sMMDbl, iPos, iMods);
        break;
    case kiInMouseWheel:
        // Word A is the wheel value, not a position. WefaIsMouseMessage leaves the wheel out, so
        // it goes to the focus window whatever holds the capture.
        SendInput(UIMsg::sMWheel, static_cast<int32_t>((p_iWParam >> 16) & 0xFFFFu), iMods);
        break;
    default:
        break;
    }
}

// The command goes out before the plain key down. Control + S (83) has no toolkit code and sends
// 83 as sCtrlKey, then as sKeyDown; Shift + S sends the key down alone. Modifier keys are left
// out, or pressing Control by itself would count as a command.
void CWindowMgr::TranslateKeyDown(uint32_t p_iKey, uint8_t p_iMods)
{
    const int32_t iCode = KeyCodeOf(p_iKey);
    if (iCode != 0) {
        SendInput(UIMsg::sCtrlKey, iCode, p_iMods);
    } else if (p_iMods != 0 && p_iMods != kiModShift && p_iKey != kiInVkShift && p_iKey != kiInVkControl &&
               p_iKey != kiInVkMenu) {
        SendInput(UIMsg::sCtrlKey, static_cast<int32_t>(p_iKey), p_iMods);
    }
    SendInput(UIMsg::sKeyDown, static_cast<int32_t>(p_iKey), p_iMods);
}

void CWindowMgr::TranslateButtonDown(uintptr_t p_iHost, uint32_t p_iMessage, int32_t p_iPos, uint8_t p_iMods)
{
    // Host capture lets the button up arrive even outside the host window. The bits in m_iButtons,
    // 1 left, 2 right and 4 middle, tell TranslateButtonUp when to give it back.
    m_pxPlatform->CaptureHostPointer(p_iHost);
    if (p_iMessage == kiInRButtonDown) {
        m_iButtons |= 2;
        SendInput(UIMsg::sMRDown, p_iPos, p_iMods);
        return;
    }
    if (p_iMessage == kiInMButtonDown) {
        m_iButtons |= 4;
        SendInput(UIMsg::sMMDown, p_iPos, p_iMods);
        return;
    }
    m_iButtons |= 1;
    // The distance is measured from where the last move left the pointer.
    const uint64_t iNow = GetTimeMs();
    // Both limits are inclusive: after a click at 1000 ms, one at 1300 ms and 4 away in x and y
    // still counts, one at 1301 ms or 5 away does not.
    const bool bDouble = iNow <= m_iLastLeftClick + kiInDoubleClickMs &&
                         std::abs(m_xMousePos.x - m_xLastLeftClickPos.x) <= kiInDoubleClickDistance &&
                         std::abs(m_xMousePos.y - m_xLastLeftClickPos.y) <= kiInDoubleClickDistance;
    // A double click does not renew the stored time and place: with clicks at 1000, 1200 and 1280
    // ms the last two both go out as sMLDbl, as both are measured from the first.
    if (!bDouble) {
        m_iLastLeftClick = iNow;
        m_xLastLeftClickPos = m_xMousePos;
    }
    SendInput(bDouble ? UIMsg::sMLDbl : UIMsg::sMLDown, p_iPos, p_iMods);
}

void CWindowMgr::TranslateButtonUp(uint32_t p_iMessage, int32_t p_iPos, uint8_t p_iMods)
{
    const bool bLeft = p_iMessage == kiInLButtonUp;
    const bool bRight = p_iMessage == kiInRButtonUp;
    m_iButtons &= static_cast<uint8_t>(~(bLeft ? 1 : bRight ? 2 : 4));
    // Delivery takes the top auto-release entry; the window's other entries go after.
    const bool bAutoRelease = !m_axCapture.empty() && m_axCapture.back().m_bAutoRelease;
    // Read before the message goes out, since delivery can change the capture stack, and kept as a
    // handle because a handler may delete the window.
    const CWindowHandle iReleased = bAutoRelease ? m_axCapture.back().m_iWindow : 0;
    SendInput(bLeft ? UIMsg::sMLUp : bRight ? UIMsg::sMRUp : UIMsg::sMMUp, p_iPos, p_iMods);
    // A drag with another button still held keeps the pointer.
    if (m_iButtons == 0) {
        m_pxPlatform->ReleaseHostPointer();
    }
    if (bAutoRelease) {
        ReleaseCapture(GetWindow(iReleased));
    }
}

// The order of the tests is the priority: the focus for what is not a mouse message, then the
// topmost capture without a hit test or modal check, then the window under the pointer. 0 means
// that nobody gets the message.
CWindowHandle CWindowMgr::FindMessageTarget(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg) {
        return 0;
    }
    if (!WefaIsMouseMessage(p_krMsg->GetClass())) {
        return GetWindow(m_iFocus) != nullptr ? m_iFocus : 0;
    }
    if (!m_axCapture.empty()) {
        return m_axCapture.back().m_iWindow;
    }
    const int32_t iWordA = WefaWordA(p_krMsg);
    CWindow* pxHit = GetWindowFromPoint(YPnt(WefaPosX(iWordA), WefaPosY(iWordA)));
    if (pxHit == nullptr) {
        return 0;
    }
    const CWindow* pxModal = GetModalWindow();
    if (pxModal != nullptr && !pxHit->GetIgnoreModals() && pxHit != pxModal &&
        !pxHit->IsDescendantOf(pxModal->GetHandle())) {
        // Moving the hover to the desktop keeps a window behind the modal one from staying hovered
        // or setting its pointer shape.
        UpdateHover(GetDesktop(0));
        return 0;
    }
    return pxHit->GetHandle();
}

// The nearest window with a cursor of its own wins, from p_pkWindow upwards; with none, or with
// null, the arrow is set. The guard ends the walk even if the parents form a loop.
void CWindowMgr::ApplyPointerShape(const CWindow* p_pkWindow)
{
    for (int32_t iGuard = 0; p_pkWindow != nullptr && iGuard <= CWindow::kiMaxTreeDepth; ++iGuard) {
        if (p_pkWindow->GetCursor() != 0) {
            CCursorMgr::SetCursor(p_pkWindow->GetCursor());
            return;
        }
        p_pkWindow = p_pkWindow->GetParentWindow();
    }
    CCursorMgr::SetArrowCursor();
}

void CWindowMgr::RefreshCursor()
{
    ApplyPointerShape(GetWindowFromPoint(m_xMousePos));
}

// Moving between two children of one recording parent gives the same target twice, so UpdateHover
// then sends neither leave nor enter.
CWindow* CWindowMgr::FindEnterLeaveTarget(CWindow* p_pxWindow) const
{
    for (int32_t iGuard = 0; p_pxWindow != nullptr && iGuard <= CWindow::kiMaxTreeDepth; ++iGuard) {
        if ((GetWindowFlags(p_pxWindow->GetHandle()) & kiRecordEnterLeave) != 0) {
            return p_pxWindow;
        }
        p_pxWindow = p_pxWindow->GetParentWindow();
    }
    return nullptr;
}

void CWindowMgr::UpdateHover(CWindow* p_pxWindow)
{
    // While a live window holds the capture, hover and pointer shape stay frozen; an entry whose
    // window is gone does not count.
    if (!m_axCapture.empty() && GetWindow(m_axCapture.back().m_iWindow) != nullptr) {
        return;
    }
    const CWindowHandle iNew = p_pxWindow != nullptr ? p_pxWindow->GetHandle() : 0;
    ApplyPointerShape(p_pxWindow);
    for (CWindow* pxUp = GetWindow(m_iHovered); pxUp != nullptr; pxUp = pxUp->GetParentWindow()) {
        if (pxUp->HasFlag(WF_XWindowFocus)) {
            BringWindowToTop(pxUp->GetHandle(), true);
            break;
        }
    }
    const CWindow* pxOld = FindEnterLeaveTarget(GetWindow(m_iHovered));
    const CWindow* pxNewTarget = FindEnterLeaveTarget(GetWindow(iNew));
    if (pxOld != pxNewTarget) {
        // Handlers may delete windows: send by handle.
        const CWindowHandle iNewTarget = pxNewTarget != nullptr ? pxNewTarget->GetHandle() : 0;
        if (pxOld != nullptr) {
            SendMessage(WefaMakeMessage(UIMsg::sMLeave, 0, 0), pxOld->GetHandle());
        }
        if (iNewTarget != 0) {
            SendMessage(WefaMakeMessage(UIMsg::sMEnter, 0, 0), iNewTarget);
        }
    }
    // A leave or enter handler may have deleted the new window, so a handle that no longer
    // resolves is stored as 0.
    m_iHovered = GetWindow(iNew) != nullptr ? iNew : 0;
}

}  // namespace Weve
