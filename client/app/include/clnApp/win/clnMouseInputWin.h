/*
 * Passes the mouse handling's requests to Win32; capture goes to the stored window, while
 * releasing it and moving the cursor take no handle.
 */
#pragma once
// The mouse handling's platform calls on a real window.
#include "clnApp/clnMouseInput.h"

#include <windows.h>

class CMouseInputSysWin : public cln::IMouseInputSys
{
public:
    explicit CMouseInputSysWin(HWND p_pxWnd = nullptr) : m_pxWnd(p_pxWnd) {}
    void SetWindow(HWND p_pxWnd) { m_pxWnd = p_pxWnd; }

    cln::CMouseRect GetWindowRect() override;
    void CaptureMouse() override { SetCapture(m_pxWnd); }
    void ReleaseMouse() override { ReleaseCapture(); }
    cln::CMouseRect GetClip() override;
    void SetClip(const cln::CMouseRect& p_krRect) override;
    // Without the leading :: the name would find this method, which would call itself endlessly.
    void SetCursorPos(int32_t p_iX, int32_t p_iY) override { ::SetCursorPos(p_iX, p_iY); }

private:
    HWND m_pxWnd;
};
