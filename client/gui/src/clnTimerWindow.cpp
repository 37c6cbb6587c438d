// The HUD's timer of a game object.
#include "clnGui/clnTimerWindow.h"

#include "clnGui/clnGameUIHost.h"
#include "clnObjects/clnObj.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "zem/zemAttribs.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemPlayerSlot.h"

#include <algorithm>
#include <cmath>

namespace cln {

namespace {

// Owners 0 to 7 are looked up as player slots; any other number, such as the -1 used without an
// object, has none.
constexpr int32_t kiTimerPlayers = 8;
const YRct kxTimerBarRect(19, 5, 58, 19);

// Goes through the handle at each call, so the result is null once the object is gone and should
// not be kept.
ZEM::CAttribs* TimerAttribs(CClntHndl p_xObj)
{
    CObj* pxObj = p_xObj.GetObj();
    return pxObj != nullptr ? pxObj->GetAttribs() : nullptr;
}

// The owner leads to a player slot, that to a colour index and the host turns the index into a
// colour. A missing link makes the index -1, and without a host or with its refusal the bar is
// opaque black.
YColor TimerOwnerColor(int32_t p_iOwner)
{
    IGameUIHost* pxHost = IGameUIHost::Get();
    ZEM::CLevelInfo* pxLevel = pxHost != nullptr ? pxHost->GetLevelInfo() : nullptr;
    const ZEM::CPlayerSlot* pkSlot =
        pxLevel != nullptr && p_iOwner >= 0 && p_iOwner < kiTimerPlayers ? pxLevel->GetPlayerSlot(p_iOwner) : nullptr;
    const int32_t iColorIndex = pkSlot != nullptr ? pkSlot->GetColor() : -1;
    uint32_t iColor = 0xFF000000u;
    // Set again on a refusal, so that nothing the host may have written into iColor is used.
    if (pxHost != nullptr && !pxHost->GetPlayerColor(iColorIndex, CTimerWindow::kiBarColorWord, iColor)) {
        iColor = 0xFF000000u;
    }
    return YColor(iColor);
}

Weve::CBitmapPtr TimerCard(const YStr& p_krSpec)
{
    IGameUIHost* pxHost = IGameUIHost::Get();
    return pxHost != nullptr ? pxHost->ComposeCard(p_krSpec) : Weve::CBitmapPtr();
}

}  // namespace

// The pictures and the bar's colour are fetched here once; OnTimer rereads only the time values,
// so a later change of the icon attribute or the owner does not show in an open window.
CTimerWindow::CTimerWindow(CClntHndl p_xTimerObj) : m_xTimerObj(p_xTimerObj)
{
    SetSize(kiWidth, kiHeight);
    SetTimer(kiTickMs, true);
    // The default picture is the layer "timer_default" (the demo's cards name
    // it so); an empty attribute keeps it, "timer_" names no picture.
    YStr sIcon = "default";
    CObj* pxObj = m_xTimerObj.GetObj();
    ZEM::CAttribs* pxAttribs = pxObj != nullptr ? pxObj->GetAttribs() : nullptr;
    if (pxAttribs != nullptr && pxAttribs->ContainsKey("icon") && !pxAttribs->GetValue("icon").IsEmpty()) {
        sIcon = pxAttribs->GetValue("icon");
    }
    m_xIcon = TimerCard(YStr::Create("-1, layer timer_%s", sIcon.c_str()));
    m_xBackground = TimerCard("-1, layer timer_background");
    m_xBarColor = TimerOwnerColor(pxObj != nullptr ? pxObj->GetOwner() : -1);
}

// Hours appear only when there are some, and without a leading zero: 3725 gives 1 hour, 62 - 60 =
// 2 minutes and 5 seconds, "1:02:05", while 59 gives "00:59".
YStr CTimerWindow::FormatSeconds(int32_t p_iSeconds)
{
    if (p_iSeconds <= 0) {
        return "00:00";
    }
    const int32_t iHours = p_iSeconds / 3600;
    const int32_t iMinutes = p_iSeconds / 60 - iHours * 60;
    const YStr sHours = iHours > 0 ? YStr::Create("%d:", iHours) : YStr();
    return sHours + YStr::Create("%02d:%02d", iMinutes, p_iSeconds % 60);
}

// Turns remaining game time into the seconds a player waits: 30 at a factor of 2 are 15. A factor
// of 0 or below leaves the time undivided. Fractions are cut off, so 15.9 shows as 15.
int32_t CTimerWindow::ShownSeconds(double p_fRemaining, double p_fFactor)
{
    const double fSeconds = p_fFactor > 0.0 ? p_fRemaining / p_fFactor : p_fRemaining;
    // The clamp below does not stop a NaN, and converting one to an integer is undefined.
    if (std::isnan(fSeconds)) {
        return 0;
    }
    // Clamped while still a double, because a value outside the int32_t range may not be
    // converted.
    return static_cast<int32_t>(
        std::clamp(std::trunc(fSeconds), static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

bool CTimerWindow::OnTimer(int32_t)
{
    // The window removes itself once its object is gone, through the delayed call since its own
    // method is still running.
    if (m_xTimerObj.GetObj() == nullptr) {
        Weve::CWindowMgr::Get().DeleteWindowDelayed(this);
        return true;
    }
    ReadTimer();
    InvalidateWindow();
    return true;
}

// Refreshes what Paint shows. Without attributes everything keeps its last value; with an invalid
// start time the text and the progress do.
void CTimerWindow::ReadTimer()
{
    ZEM::CAttribs* pxAttribs = TimerAttribs(m_xTimerObj);
    if (pxAttribs == nullptr) {
        return;
    }
    m_bPaused = pxAttribs->GetValueBool("paused");
    m_fStartTime = pxAttribs->GetValueGameTime("start_time").GetSeconds();
    m_fDuration = pxAttribs->GetValueFloat("duration");
    if (m_fStartTime == kfInvalidTime) {
        return;
    }
    m_sText = YStr();
    IGameUIHost* pxHost = IGameUIHost::Get();
    // A paused timer is measured up to the moment the pause began, so text and bar stand still.
    const double fNow = m_bPaused ? pxAttribs->GetValueGameTime("pause_start").GetSeconds()
                                  : (pxHost != nullptr ? pxHost->GetGameTime() : 0.0);
    const double fElapsed = static_cast<float>(fNow - m_fStartTime);
    int32_t iSeconds = 0;
    // A timer that has not begun, or has no duration, shows "00:00" and leaves m_fProgress as it
    // was.
    if (fElapsed > 0.0 && m_fDuration > 0.0) {
        // With 15 of 60 seconds gone the progress is 0.25 and 45 remain; at a factor of 1.5 that
        // shows as "00:30". The minimum holds an overdue timer at 1.
        m_fProgress = static_cast<float>(std::min(fElapsed / m_fDuration, 1.0));
        const double fFactor = pxHost != nullptr ? std::fabs(pxHost->GetGameTimeFactor()) : 1.0;
        iSeconds = ShownSeconds(m_fDuration - fElapsed, fFactor);
    }
    m_sText = FormatSeconds(iSeconds);
}

// Draws from back to front: background, bar, icon, text. The bar needs no skin, the pictures and
// the text do.
void CTimerWindow::Paint(Weve::CPaintContext& p_rxContext)
{
    Weve::CDevAbstraction* pxDevice = GetDevice();
    const Weve::CVisualization* pkSkin =
        pxDevice != nullptr ? Weve::CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    if (pkSkin != nullptr && m_xBackground.IsNotNull()) {
        pkSkin->DrawBitmap(p_rxContext, YPnt(0, 0), m_xBackground.GetBitmap(), true);
    }
    // The bar shows what is left: a progress of 0.25 fills three quarters of kiBarWidth. Its left
    // edge is fixed, so it shrinks from the right.
    const float fLeft = std::clamp(1.0f - m_fProgress, 0.0f, 1.0f);
    const int32_t iBar = static_cast<int32_t>(fLeft * static_cast<float>(kiBarWidth));
    p_rxContext.FillRect(
        YRct(kxTimerBarRect.left, kxTimerBarRect.top, kxTimerBarRect.left + iBar, kxTimerBarRect.bottom), m_xBarColor,
        false);
    if (pkSkin != nullptr && m_xIcon.IsNotNull()) {
        pkSkin->DrawBitmap(p_rxContext, YPnt(0, 0), m_xIcon.GetBitmap(), true);
        pkSkin->DrawTextAligned(p_rxContext, Weve::FONT_ToolTip, kxTimerBarRect, 0, m_sText, 0);
    }
}

}  // namespace cln
