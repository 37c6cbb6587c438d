#pragma once
// The main window's mouse handling without the platform: capture and clip
// while a button is held, the cursor wrap at the window's edges while the
// camera is dragged, Alt+Enter and the game's mouse speed. The platform
// calls go through IMouseInputSys; all positions are screen positions.
#include <cstdint>

namespace cln {

struct CMouseRect
{
    int32_t m_iLeft = 0;
    int32_t m_iTop = 0;
    int32_t m_iRight = 0;
    int32_t m_iBottom = 0;
};

class IMouseInputSys
{
public:
    virtual ~IMouseInputSys() = default;

    virtual CMouseRect GetWindowRect() = 0;
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    virtual CMouseRect GetClip() = 0;
    virtual void SetClip(const CMouseRect& p_krRect) = 0;
    virtual void SetCursorPos(int32_t p_iX, int32_t p_iY) = 0;
};

// The key-state bits of the left, right and middle buttons.
constexpr uint32_t kiMouseButtonMask = 0x13;
constexpr int32_t kiMouseWrapDeadZone = 10;
constexpr int32_t kiMouseWrapInset = 20;

class CMouseInput
{
public:
    explicit CMouseInput(IMouseInputSys& p_rxSys) : m_rxSys(p_rxSys) {}

    // A button message with its key state and the cursor position.
    void OnButton(uint32_t p_iKeyState, int32_t p_iX, int32_t p_iY);
    void OnMouseMove(int32_t p_iX, int32_t p_iY);
    // The camera drag and the script call: wrap until no button is held.
    void StartWrap() { m_bWrapOn = m_bWrapEnd = true; }

    bool IsCaptured() const { return m_bCaptured; }
    bool IsWrapOn() const { return m_bWrapOn; }

private:
    IMouseInputSys& m_rxSys;
    bool m_bCaptured = false;
    bool m_bWrapOn = false;
    bool m_bWrapEnd = false;
    int32_t m_iPressX = 0;
    int32_t m_iPressY = 0;
    CMouseRect m_xSavedClip;
};

// Alt+Enter toggles full screen: WM_SYSCHAR 13, no repeat (lParam bit 30)
// and a requested size that fits the desktop.
bool IsFullScreenToggle(uint32_t p_iChar, uint32_t p_iLParam, bool p_bSizeFits);

// The game's mouse speed after a request: -1 keeps it, others are clamped
// to 1..20.
constexpr int32_t kiMouseSpeedKeep = -1;
int32_t NextMouseSpeed(int32_t p_iCurrent, int32_t p_iRequested);

}  // namespace cln
