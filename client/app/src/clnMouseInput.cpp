/*
 * Tracks mouse capture from the button state and, while wrapping is on, moves the cursor to the
 * opposite window edge during a drag. OnButton records the press point that OnMouseMove measures
 * from. Two free functions decide the full-screen key and the mouse speed.
 */
#include "clnApp/clnMouseInput.h"

#include <algorithm>
#include <cstdlib>

namespace cln {

namespace {

constexpr uint32_t kiMouseRepeatBit = 1u << 30;
constexpr uint32_t kiMouseEnterChar = 13;
constexpr int32_t kiMouseMinSpeed = 1;
constexpr int32_t kiMouseMaxSpeed = 20;

}  // namespace

void CMouseInput::OnButton(uint32_t p_iKeyState, int32_t p_iX, int32_t p_iY)
{
    const bool bHeld = (p_iKeyState & kiMouseButtonMask) != 0;
    // A requested end of wrapping waits until no button is held, so a drag is never cut short.
    if (!bHeld && m_bWrapEnd) {
        m_bWrapOn = m_bWrapEnd = false;
    }
    // Only the first press and the last release pass, so the saved clip is not overwritten by a
    // second button.
    if (bHeld == m_bCaptured) {
        return;
    }
    if (bHeld) {
        m_iPressX = p_iX;
        m_iPressY = p_iY;
        m_rxSys.CaptureMouse();
        m_xSavedClip = m_rxSys.GetClip();
        if (!m_bWrapOn) {
            m_rxSys.SetClip(m_rxSys.GetWindowRect());
        }
    } else {
        m_rxSys.SetClip(m_xSavedClip);
        m_rxSys.ReleaseMouse();
    }
    m_bCaptured = bHeld;
}

void CMouseInput::OnMouseMove(int32_t p_iX, int32_t p_iY)
{
    if (!m_bCaptured || !m_bWrapOn) {
        return;
    }
    if (std::abs(p_iX - m_iPressX) + std::abs(p_iY - m_iPressY) <= kiMouseWrapDeadZone) {
        return;
    }
    CMouseRect xRect = m_rxSys.GetWindowRect();
    const int32_t iL = xRect.m_iLeft + kiMouseWrapInset;
    const int32_t iT = xRect.m_iTop + kiMouseWrapInset;
    const int32_t iR = xRect.m_iRight - kiMouseWrapInset;
    const int32_t iB = xRect.m_iBottom - kiMouseWrapInset;
    int32_t iX = p_iX;
    int32_t iY = p_iY;
    if (iX <= iL) {
        iX += iR - iL - 1;
    }
    if (iX >= iR - 1) {
        iX -= iR - iL;
    }
    // With iT 10 and iB 110, y 9 moves to 108 and y 110 to 10.
    if (iY < iT) {
        iY += iB - iT - 1;
    }
    if (iY >= iB) {
        iY -= iB - iT;
    }
    if (iX != p_iX || iY != p_iY) {
        m_rxSys.SetCursorPos(iX, iY);
    }
}

bool IsFullScreenToggle(uint32_t p_iChar, uint32_t p_iLParam, bool p_bSizeFits)
{
    // The repeat bit is set while the key was already down, so holding Enter toggles once.
    return p_iChar == kiMouseEnterChar && (p_iLParam & kiMouseRepeatBit) == 0 && p_bSizeFits;
}

int32_t NextMouseSpeed(int32_t p_iCurrent, int32_t p_iRequested)
{
    if (p_iRequested == kiMouseSpeedKeep) {
        return p_iCurrent;
    }
    return std::clamp(p_iRequested, kiMouseMinSpeed, kiMouseMaxSpeed);
}

}  // namespace cln
