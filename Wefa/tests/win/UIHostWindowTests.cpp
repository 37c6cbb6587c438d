// The host window: a real Win32 window receiving real window messages.
#include "../WindowTestSupport.h"
#include "wefa/win/wefaUIHostWindow.h"

#include <windows.h>

using namespace Weve;
using namespace wefatest;

namespace {

class UIHostWindow : public CWindowTest
{
protected:
    // Created so that the client area is 640 x 480.
    bool CreateHost(int32_t p_iOriginX, int32_t p_iOriginY)
    {
        // The origin is set before the window is created, since the tests expect the desktop to be
        // registered by then.
        m_xHost.SetOrigin(p_iOriginX, p_iOriginY);
        RECT xRect{0, 0, 640, 480};
        // The rectangle grows outwards from the client area, so left and top can become negative;
        // the outer size is therefore taken as a difference.
        AdjustWindowRectEx(&xRect, m_xHost.GetStyle(), FALSE, m_xHost.GetExStyle());
        return m_xHost.Create("UIHostTest", 0, 0, xRect.right - xRect.left, xRect.bottom - xRect.top);
    }
    // Puts the message in the window's queue and pumps it, so it takes the path of real input
    // instead of a direct call to the window procedure.
    void Post(UINT p_iMsg, WPARAM p_iW, LPARAM p_iL)
    {
        PostMessageA(m_xHost.GetHandle(), p_iMsg, p_iW, p_iL);
        m_xHost.PumpMessages(true);
    }
    CUIHostWindow m_xHost;
};

TEST_F(UIHostWindow, RegistersItsClientAreaWithStyles)
{
    ASSERT_TRUE(CreateHost(0, 0));
    ASSERT_EQ(Mgr().NumDevices(), 1);
    CWindow* pxDesktop = Mgr().GetDesktop(0);
    ASSERT_NE(pxDesktop, nullptr);
    EXPECT_EQ(pxDesktop->GetAbsRect(), YRct(0, 0, 640, 480));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(m_xHost.GetHandle(), GWL_STYLE)) & 0xCA0000u, 0xCA0000u);
    // Without this style the user cannot resize the window by dragging its border.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(m_xHost.GetHandle(), GWL_STYLE)) & WS_THICKFRAME, 0u);
    EXPECT_EQ(GetClassLongA(m_xHost.GetHandle(), GCL_STYLE), 0x23u);
    // Painting goes through the manager and empties the device's dirty region.
    SendMessageA(m_xHost.GetHandle(), WM_PAINT, 0, 0);
    EXPECT_EQ(m_xHost.GetDevice()->GetDirtyRegion().NumRects(), 0);
}

TEST_F(UIHostWindow, InputReachesTheManagerWithTheOrigin)
{
    ASSERT_TRUE(CreateHost(1000, 50));
    CRecWindow* pxChild = MakeRec("child");
    pxChild->SetSize(100, 100);
    Mgr().GetDesktop(0)->AddChild(pxChild);
    Mgr().BringWindowToTop(pxChild->GetHandle(), true);
    // Bringing the child to the top may log messages too; clearing the log makes entry 0 the mouse
    // move.
    m_axLog.clear();
    Post(WM_MOUSEMOVE, 0, MAKELPARAM(10, 20));
    Post(WM_LBUTTONDOWN, 0, MAKELPARAM(10, 20));
    Post(WM_LBUTTONUP, 0, MAKELPARAM(10, 20));
    // The modifier comes from the test platform, not from the keyboard, and turns the key press
    // into sCtrlKey as well as sKeyDown.
    m_xPlatform.m_iModifiers = kiModControl;
    Post(WM_KEYDOWN, 'A', 0);
    Post(WM_PAINT, 0, 0);
    Post(0x7FF0, 1, 2);
    const std::vector<std::string> asIds = Ids("child");
    ASSERT_GE(asIds.size(), 5u);
    ASSERT_EQ(m_axLog[0].m_sId, "sMMove");
    // The origin is added to the client position: 1000 + 10 and 50 + 20.
    EXPECT_EQ(WefaPosX(m_axLog[0].m_iWordA), 1010);
    EXPECT_EQ(WefaPosY(m_axLog[0].m_iWordA), 70);
    EXPECT_NE(std::find(asIds.begin(), asIds.end(), "sMLDown"), asIds.end());
    EXPECT_NE(std::find(asIds.begin(), asIds.end(), "sCtrlKey"), asIds.end());
    // The paint and the unknown message 0x7FF0 were posted after the key, so neither may have
    // logged anything for the child.
    EXPECT_EQ(asIds.back(), "sKeyDown");
}

}  // namespace
