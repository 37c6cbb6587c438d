// The main window as a real window under the platform: its styles, what it
// swallows, and the mouse capture, clip and cursor wrap on it.
#include "clnApp/win/clnClientWnd.h"
#include "clnApp/win/clnMouseInputWin.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

class ClientWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp makes gtest skip the test body, so no test runs with a null
        // handle.
        ASSERT_TRUE(m_xWnd.Create("ClientWndTest", 50, 50, 400, 300));
        m_pxWnd = m_xWnd.GetHandle();
    }
    void TearDown() override
    {
        // The clip rectangle belongs to the whole desktop, and a test that stops at a failed
        // assertion may still hold the button, so both are undone here.
        ClipCursor(nullptr);
        ReleaseCapture();
    }

    CClientWnd m_xWnd;
    HWND m_pxWnd = nullptr;
};

TEST_F(ClientWndTest, IsMadeHiddenWithItsStylesAndSwallowsEraseAndTheAltMenu)
{
    EXPECT_FALSE(IsWindowVisible(m_pxWnd));
    const DWORD iStyle = static_cast<DWORD>(GetWindowLongA(m_pxWnd, GWL_STYLE));
    // Without an application the window is made windowed.
    EXPECT_EQ(iStyle & CClientWnd::kiWindowedStyle, CClientWnd::kiWindowedStyle);
    EXPECT_EQ(iStyle & WS_POPUP, 0u);
    EXPECT_EQ(GetClassLongA(m_pxWnd, GCL_STYLE), CClientWnd::kiClassStyle);
    EXPECT_EQ(GetClassLongPtrA(m_pxWnd, GCLP_HBRBACKGROUND), 0);
    EXPECT_EQ(SendMessageA(m_pxWnd, WM_ERASEBKGND, 0, 0), 0);
    EXPECT_EQ(SendMessageA(m_pxWnd, WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
    EXPECT_FALSE(m_xWnd.IsCloseRequested());
    // WM_PAINT has to validate the window. If the update region stayed, Windows would keep posting
    // paint messages.
    InvalidateRect(m_pxWnd, nullptr, FALSE);
    SendMessageA(m_pxWnd, WM_PAINT, 0, 0);
    EXPECT_FALSE(GetUpdateRect(m_pxWnd, nullptr, FALSE));
}

TEST_F(ClientWndTest, AHeldButtonCapturesAndClipsAndTheLastReleaseRestores)
{
    ShowWindow(m_pxWnd, SW_SHOWNORMAL);
    RECT xBefore{};
    GetClipCursor(&xBefore);
    CMouseInputSysWin xSys(m_pxWnd);
    cln::CMouseInput xInput(xSys);
    xInput.OnButton(MK_LBUTTON, 100, 100);
    EXPECT_EQ(GetCapture(), m_pxWnd);
    RECT xClip{};
    RECT xWindow{};
    GetClipCursor(&xClip);
    GetWindowRect(m_pxWnd, &xWindow);
    EXPECT_TRUE(EqualRect(&xClip, &xWindow));
    // The button masks run left, left and right, right, none. Letting go of the button that began
    // the capture must not end it while another is down.
    xInput.OnButton(MK_LBUTTON | MK_RBUTTON, 100, 100);
    xInput.OnButton(MK_RBUTTON, 100, 100);
    EXPECT_EQ(GetCapture(), m_pxWnd);
    xInput.OnButton(0, 100, 100);
    EXPECT_EQ(GetCapture(), nullptr);
    GetClipCursor(&xClip);
    EXPECT_TRUE(EqualRect(&xClip, &xBefore));
}

TEST_F(ClientWndTest, WrapMovesTheRealCursorOnlyBeyondTheDeadZone)
{
    ShowWindow(m_pxWnd, SW_SHOWNORMAL);
    RECT xWindow{};
    GetWindowRect(m_pxWnd, &xWindow);
    const int32_t iLeft = xWindow.left + cln::kiMouseWrapInset;
    const int32_t iWidth = (xWindow.right - cln::kiMouseWrapInset) - iLeft;
    const int32_t iMidY = (xWindow.top + xWindow.bottom) / 2;
    CMouseInputSysWin xSys(m_pxWnd);
    cln::CMouseInput xInput(xSys);
    xInput.StartWrap();
    xInput.OnButton(MK_LBUTTON, iLeft + 5, iMidY);

    // OnMouseMove is given its coordinates, so the real cursor is placed separately to show that
    // it stays put.
    SetCursorPos(iLeft - 5, iMidY);
    xInput.OnMouseMove(iLeft - 5, iMidY);  // 10 from the press
    POINT xCursor{};
    GetCursorPos(&xCursor);
    EXPECT_EQ(xCursor.x, iLeft - 5);

    // Now 11 from the press, so it wraps. With iLeft 100 and iWidth 300 the move to 94 lands on 94
    // + 299 = 393, inside 100 to 399. The jump starts from the coordinates passed in, as the real
    // cursor still stands at iLeft - 5.
    xInput.OnMouseMove(iLeft - 6, iMidY);
    GetCursorPos(&xCursor);
    EXPECT_EQ(xCursor.x, iLeft - 6 + iWidth - 1);
    EXPECT_EQ(xCursor.y, iMidY);
    xInput.OnButton(0, 0, 0);
}

}  // namespace
