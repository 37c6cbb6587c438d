// The push button's behaviour: mouse and space key, events, sounds.
#include "wefa/wefaButton.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "wefaControlAttrib.h"

#include <algorithm>
#include <cstdlib>

namespace Weve {

namespace {
YPnt BasicButtonPos(const CEvtPointer& p_krMsg)
{
    const int32_t iWord = WefaWordA(p_krMsg);
    return YPnt(WefaPosX(iWord), WefaPosY(iWord));
}
}  // namespace

// A running repeat timer or a held capture would otherwise outlive the button, so both are given
// back here.
CBasicButton::~CBasicButton()
{
    StopRepeat();
    if (m_bMouseCaptured) {
        CWindowMgr::Get().ReleaseCapture(this);
    }
}

void CBasicButton::AttachScriptObject(CWindowScriptObject* p_pxObject)
{
    CWindow::AttachScriptObject(p_pxObject);
    m_xOnClick.Bind(p_pxObject, "OnClick");
    m_xOnRightClick.Bind(p_pxObject, "OnRightClick");
    m_xOnDoubleClick.Bind(p_pxObject, "OnDoubleClick");
    m_xOnButtonDown.Bind(p_pxObject, "OnButtonDown");
    m_xOnMouseEnter.Bind(p_pxObject, "OnMouseEnter");
    m_xOnMouseLeave.Bind(p_pxObject, "OnMouseLeave");
}

// clang-format off
bool CBasicButton::DoOnClick()         { return FireControlEvent(*this, UIMsg::sBtnClik, m_xOnClick, [this] { return OnClick(); }); }
bool CBasicButton::FireOnRightClick()  { return FireControlEvent(*this, UIMsg::sBtnRClk, m_xOnRightClick, [this] { return OnRightClick(); }); }
bool CBasicButton::FireOnDoubleClick() { return FireControlEvent(*this, UIMsg::sBtnDClk, m_xOnDoubleClick, [this] { return OnDoubleClick(); }); }
bool CBasicButton::FireOnButtonDown()  { return FireControlEvent(*this, UIMsg::sBtnDown, m_xOnButtonDown, [this] { return OnButtonDown(); }); }
bool CBasicButton::FireOnMouseEnter()  { return FireControlEvent(*this, UIMsg::sBtnMEnt, m_xOnMouseEnter, [this] { return OnMouseEnter(); }); }
bool CBasicButton::FireOnMouseLeave()  { return FireControlEvent(*this, UIMsg::sBtnMLev, m_xOnMouseLeave, [this] { return OnMouseLeave(); }); }
// clang-format on

bool CBasicButton::LoadSound(const YStr& p_krName, CUISoundPtr& po_rxSound)
{
    po_rxSound = nullptr;
    const bool bLoaded = CUISoundMgr::Get().GetSound(p_krName, po_rxSound, true);
    if (bLoaded) {
        po_rxSound->SetVolume(100);
    }
    return bLoaded;
}

// The load result doubles as the on/off switch that PlayClickSound checks. The name is kept only
// on success.
bool CBasicButton::SetSound(const YStr& p_krName)
{
    m_bSoundsOn = LoadSound(p_krName, m_xClickSound);
    m_sClickSound = m_bSoundsOn ? p_krName : YStr();
    return m_bSoundsOn;
}

bool CBasicButton::SetSoundFailed(const YStr& p_krName)
{
    m_bSoundsOn = LoadSound(p_krName, m_xFailSound);
    return m_bSoundsOn;
}

bool CBasicButton::SetSoundDisabled(bool p_bDisabled)
{
    // Returns the earlier off state so a caller can put it back: with sounds on, passing true
    // returns false, and passing that false later switches them on again.
    const bool bWasOff = !m_bSoundsOn;
    m_bSoundsOn = !p_bDisabled;
    return bWasOff;
}

YStr CBasicButton::GetSoundName() const
{
    return m_xClickSound.Get() != nullptr ? m_sClickSound : YStr("None");
}

bool CBasicButton::PlayClickSound()
{
    if (!m_bSoundsOn || m_xClickSound.Get() == nullptr) {
        return false;
    }
    m_xClickSound->Play();
    return true;
}

void CBasicButton::PlayFailSound()
{
    if (m_xFailSound.Get() != nullptr) {
        m_xFailSound->Play();
    }
}

IDefaultButtonHost* CBasicButton::FindDefaultHost()
{
    // Climbs from the parent to the first top-level or parentless window and asks just that one.
    // The result is null if it is no frame window or does not implement IDefaultButtonHost.
    for (CWindow* pxWindow = GetParentWindow(); pxWindow != nullptr; pxWindow = pxWindow->GetParentWindow()) {
        if (pxWindow->GetIsTopLevelWindow() || pxWindow->GetParentWindow() == nullptr) {
            return pxWindow->IsFrameWindow() ? dynamic_cast<IDefaultButtonHost*>(pxWindow) : nullptr;
        }
    }
    return nullptr;
}

void CBasicButton::SetToDefaultButtonOk()
{
    if (IDefaultButtonHost* pxHost = FindDefaultHost(); pxHost != nullptr) {
        pxHost->SetDefaultOkButton(GetHandle());
    }
}

void CBasicButton::SetToDefaultButtonCancel()
{
    if (IDefaultButtonHost* pxHost = FindDefaultHost(); pxHost != nullptr) {
        pxHost->SetDefaultCancelButton(GetHandle());
    }
}

bool CBasicButton::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    // The host is searched for at this moment, so the button must already sit below its frame
    // window. Values other than "1" go to the base class.
    if (p_krKey == "def_ok" && p_krValue == "1") {
        SetToDefaultButtonOk();
        return true;
    }
    if (p_krKey == "def_cancel" && p_krValue == "1") {
        SetToDefaultButtonCancel();
        return true;
    }
    return CWindow::SetAttrib(p_krKey, p_krValue);
}

bool CBasicButton::OnDeactivate()
{
    // With the flag down, a space release that arrives later ends early in OnSpaceUp and fires no
    // click.
    m_bSpaceHeld = false;
    return true;
}

void CBasicButton::StartRepeat()
{
    // Timer id 0 means no timer, so a second call while one runs changes nothing. The first tick
    // waits kiRepeatFirstMs; later waits start at kiRepeatStartMs.
    if (m_bAutoRepeat && m_iRepeatTimer == 0) {
        m_iRepeatInterval = kiRepeatStartMs;
        m_iRepeatTimer = SetTimer(kiRepeatFirstMs, true);
    }
}

void CBasicButton::StopRepeat()
{
    if (m_iRepeatTimer != 0) {
        UnsetTimer(m_iRepeatTimer);
        m_iRepeatTimer = 0;
    }
}

bool CBasicButton::OnRepeatTimer()
{
    // Re-arms before clicking, because the click handler may destroy the button and no member may
    // be touched after it. Each tick shortens the next wait by 1 until kiRepeatFastestMs. Ticks go
    // on while the pointer is outside, but m_bPressed is false then and no click is fired.
    ResetTimer(m_iRepeatTimer, m_iRepeatInterval, true);
    m_iRepeatInterval = std::clamp(m_iRepeatInterval - 1, kiRepeatFastestMs, kiRepeatStartMs);
    if (m_bPressed && IsEnabled()) {
        DoOnClick();
    }
    return true;
}

bool CBasicButton::ClickKeepsWindow()
{
    // The handler may delete this button, so the handle is copied beforehand. Afterwards the this
    // pointer is just compared as an address, and false tells the caller to touch no member.
    const CWindowHandle iSelf = GetHandle();
    DoOnClick();
    return CWindowMgr::Get().GetWindow(iSelf) == this;
}

bool CBasicButton::OnLButtonDown(const YPnt&)
{
    if (!IsEnabled()) {
        PlayFailSound();
        return true;
    }
    // Capture brings later moves and the release here even when the pointer has left the button;
    // OnMouseMove and OnLButtonUp depend on it.
    m_bMouseCaptured = true;
    SetPressed(true);
    CWindowMgr::Get().SetCapture(this);
    FireOnButtonDown();
    InvalidateWindow();
    return true;
}

bool CBasicButton::OnLButtonUp(const YPnt& p_krPos)
{
    CWindowMgr& rxMgr = CWindowMgr::Get();
    rxMgr.ReleaseCapture(this);
    m_bMouseCaptured = false;
    // While space is still down it keeps the button pressed, and OnSpaceUp makes the click.
    // OnSpaceUp defers to a held mouse in the same way.
    if (m_bSpaceHeld) {
        return true;
    }
    StopRepeat();
    const YPnt xDown = rxMgr.GetLastMouseButtonDownPos();
    // Horizontal plus vertical distance from the press, taken in 64 bits so that far-apart
    // coordinates cannot overflow.
    const int64_t iDistance =
        std::llabs(static_cast<int64_t>(p_krPos.x) - xDown.x) + std::llabs(static_cast<int64_t>(p_krPos.y) - xDown.y);
    // A release just outside the button still clicks when it lies near the press: 2 across and 1
    // down make 3, which clicks if kiClickTolerance is above 3.
    if (!m_bPressed && iDistance >= kiClickTolerance) {
        InvalidateWindow();
        return true;
    }
    // Pressed is cleared before the handler runs. If the button is gone after the click, the
    // repaint is skipped because it would touch a deleted object.
    SetPressed(false);
    if (IsEnabled() && !ClickKeepsWindow()) {
        return true;
    }
    InvalidateWindow();
    return true;
}

bool CBasicButton::OnMouseMove(const YPnt& p_krPos)
{
    if (!m_bMouseCaptured) {
        return true;
    }
    const YPnt xLocal = ScreenToWindow(p_krPos);
    // The right and bottom edges are outside: with a width of 80, x from 0 to 79 counts as inside.
    const bool bInside = xLocal.x >= 0 && xLocal.y >= 0 && xLocal.x < GetWidth() && xLocal.y < GetHeight();
    if (bInside != m_bPressed) {
        SetPressed(bInside);
        InvalidateWindow();
    }
    return true;
}

bool CBasicButton::OnSpaceDown()
{
    if (m_bSpaceAvailable && IsEnabled()) {
        m_bSpaceHeld = true;
        SetPressed(true);
        FireOnButtonDown();
        StartRepeat();
        InvalidateWindow();
    }
    return true;
}

bool CBasicButton::OnSpaceUp()
{
    if (!m_bSpaceAvailable || !m_bSpaceHeld) {
        return true;
    }
    m_bSpaceHeld = false;
    if (m_bMouseCaptured) {
        return true;
    }
    StopRepeat();
    // The repaint is requested before the click because DoOnClick may delete the button; nothing
    // after that call uses a member.
    InvalidateWindow();
    if (m_bPressed) {
        SetPressed(false);
        if (IsEnabled()) {
            DoOnClick();
        }
    }
    return true;
}

bool CBasicButton::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg) {
        return false;
    }
    const CEvtClass xId = p_krMsg->GetClass();
    if (xId == UIMsg::sMLDown) {
        if (IsEnabled()) {
            StartRepeat();
        }
        return OnLButtonDown(BasicButtonPos(p_krMsg));
    }
    if (xId == UIMsg::sMRDown) {
        if (IsEnabled()) {
            FireOnRightClick();
        }
        return true;
    }
    if (xId == UIMsg::sMLDbl) {
        // When double clicks are ignored, the second press counts as an ordinary one, so fast
        // clicking is not lost.
        if (m_bIgnoreDoubleClick) {
            return OnLButtonDown(BasicButtonPos(p_krMsg));
        }
        if (IsEnabled()) {
            FireOnDoubleClick();
        }
        return true;
    }
    if (xId == UIMsg::sMLUp) {
        StopRepeat();
        return OnLButtonUp(BasicButtonPos(p_krMsg));
    }
    if (xId == UIMsg::sMMove) {
        return OnMouseMove(BasicButtonPos(p_krMsg));
    }
    // The fire's answer is the handler's: calling the handler again would
    // run it twice.
    if (xId == UIMsg::sMEnter) {
        return FireOnMouseEnter();
    }
    if (xId == UIMsg::sMLeave) {
        return FireOnMouseLeave();
    }
    if ((xId == UIMsg::sKeyDown || xId == UIMsg::sKeyUp) && WefaWordA(p_krMsg) == kiSpaceKey) {
        return xId == UIMsg::sKeyDown ? OnSpaceDown() : OnSpaceUp();
    }
    // The check against 0 keeps a timer message whose word A is 0 from matching when no repeat
    // runs.
    if (xId == UIMsg::sTimer && m_iRepeatTimer != 0 && WefaWordA(p_krMsg) == m_iRepeatTimer) {
        return OnRepeatTimer();
    }
    return CWindow::DispatchMessage(p_krMsg);
}

}  // namespace Weve
