// The application's handling of main-window messages on a real window:
// Alt+Enter and the mouse speed.
#include "clnApp/win/clnClientApp.h"
#include "clnApp/win/clnClientWnd.h"
#include "clnSound/clnSoundMgrCln.h"
#include "veskLogic/vesk3DSoundMgr.h"
#include "yem/yConfig.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Passes hand-made window messages straight to the application, with no message loop, and checks
// what they change in the application, the sound managers and Windows itself. The fixture gives
// each test a new application with a real window, and Msg addresses a message to that window.
// Mouse speed and sound managers outlive a single test, so the tests that use them put the speed
// back or destroy the managers.
int32_t AppWndSystemSpeed()
{
    int iSpeed = 0;
    SystemParametersInfoA(SPI_GETMOUSESPEED, 0, &iSpeed, 0);
    return iSpeed;
}

class ClientAppWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pxApp = new CClientApp(false);
        m_pxWnd = new CClientWnd();
        m_pxApp->SetMainWnd(m_pxWnd, true);
        ASSERT_TRUE(m_pxWnd->Create("ClientAppWndTest", 10, 10, 320, 240));
    }
    void TearDown() override { delete m_pxApp; }

    MSG Msg(UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam) const
    {
        MSG xMsg{};
        xMsg.hwnd = m_pxWnd->GetHandle();
        xMsg.message = p_iMsg;
        xMsg.wParam = p_iWParam;
        xMsg.lParam = p_iLParam;
        return xMsg;
    }

    CClientApp* m_pxApp = nullptr;
    CClientWnd* m_pxWnd = nullptr;
};

TEST_F(ClientAppWndTest, AltEnterTogglesOncePerPressAndNotWhenTheSizeDoesNotFit)
{
    const bool bStart = m_pxApp->IsFullScreen();
    // In a key message's lParam bit 29 says that Alt is held and bit 30 that the key was already
    // down. 0x60380001 has both and is a repeat; 0x20380001 has only bit 29 and is a first press.
    EXPECT_TRUE(m_pxApp->HandleWindowMessage(Msg(WM_SYSCHAR, 13, 0x60380001)));  // a repeat
    EXPECT_EQ(m_pxApp->IsFullScreen(), bStart);
    m_pxApp->HandleWindowMessage(Msg(WM_SYSCHAR, 13, 0x20380001));
    // The stored 1024 x 768 fits a desktop only when it is larger.
    const bool bFits = GetSystemMetrics(SM_CXSCREEN) > 1024 && GetSystemMetrics(SM_CYSCREEN) > 768;
    EXPECT_EQ(m_pxApp->IsFullScreen(), bFits ? !bStart : bStart);
    m_pxApp->HandleWindowMessage(Msg(WM_SYSCHAR, 13, 0x60380001));
    EXPECT_EQ(m_pxApp->IsFullScreen(), bFits ? !bStart : bStart);
}

TEST_F(ClientAppWndTest, SpeedsAreClampedKeptForMinusOneAndTheSystemsComesBackOnDeactivate)
{
    const int32_t iSystem = m_pxApp->GetSystemMouseSpeed();
    // Some platforms (Wine among them) keep no mouse speed of their own: the
    // system's side is checked only where it is.
    SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<PVOID>(static_cast<intptr_t>(9)), 0);
    // A trial speed of 9 is read back to see whether the system stores it, and the speed found at
    // the start is then restored at once.
    const bool bKept = AppWndSystemSpeed() == 9;
    SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<PVOID>(static_cast<intptr_t>(iSystem)), 0);
    // Pairs of the speed set and the speed expected, with 1 to 20 as the range. Their order
    // matters: -1 keeps the 20 of the pair before it, and the final 7 is what the activation below
    // must apply.
    const int32_t vviCases[][2] = {{5, 5}, {0, 1}, {25, 20}, {-1, 20}, {7, 7}};
    for (const auto& kviCase : vviCases) {
        m_pxApp->SetMouseSpeed(kviCase[0]);
        EXPECT_EQ(m_pxApp->GetMouseSpeed(), kviCase[1]) << kviCase[0];
        // The default of -5 is outside the range, so a missing key cannot pass.
        EXPECT_EQ(YConfig::GetGlobal().GetI("Game/Mouse/Speed", -5), kviCase[1]);
        if (bKept) {
            // Setting the speed leaves the system's alone; it is applied only by the activation
            // message.
            EXPECT_EQ(AppWndSystemSpeed(), iSystem);
        }
    }
    if (!bKept) {
        GTEST_SKIP() << "the system keeps no mouse speed";
    }
    m_pxApp->HandleWindowMessage(Msg(WM_ACTIVATE, WA_ACTIVE, 0));
    EXPECT_EQ(AppWndSystemSpeed(), 7);
    m_pxApp->HandleWindowMessage(Msg(WM_ACTIVATE, WA_INACTIVE, 0));
    EXPECT_EQ(AppWndSystemSpeed(), iSystem);
}

TEST_F(ClientAppWndTest, DeactivationMutesAndPausesTheSoundAndActivationRestoresIt)
{
    // Without the sound managers both messages only move the mouse speed.
    EXPECT_TRUE(m_pxApp->HandleWindowMessage(Msg(WM_ACTIVATE, 0, 0)));
    EXPECT_FALSE(Vesk::C3DSoundMgr::Exists());
    EXPECT_FALSE(cln::CSoundMgrCln::Exists());
    Vesk::C3DSoundMgr& rxSounds = Vesk::C3DSoundMgr::Get();
    cln::CSoundMgrCln::Get();
    // A wParam of 0 is WA_INACTIVE, and the 1 further down is WA_ACTIVE.
    m_pxApp->HandleWindowMessage(Msg(WM_ACTIVATE, 0, 0));
    EXPECT_EQ(rxSounds.GetEnabledFactor(), 0);
    EXPECT_TRUE(rxSounds.AreStreamsPaused());
    m_pxApp->HandleWindowMessage(Msg(WM_ACTIVATE, 1, 0));
    EXPECT_EQ(rxSounds.GetEnabledFactor(), 1);
    EXPECT_FALSE(rxSounds.AreStreamsPaused());
    // Destroyed in the reverse order of creation. A manager left behind would break the checks
    // above that none exists yet.
    cln::CSoundMgrCln::Destroy();
    Vesk::C3DSoundMgr::Destroy();
}

TEST_F(ClientAppWndTest, ButtonMessagesCaptureTheMouseToTheWindow)
{
    ShowWindow(m_pxWnd->GetHandle(), SW_SHOWNORMAL);
    m_pxApp->HandleWindowMessage(Msg(WM_LBUTTONDOWN, MK_LBUTTON, 0));
    EXPECT_EQ(GetCapture(), m_pxWnd->GetHandle());
    m_pxApp->HandleWindowMessage(Msg(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 0));
    // The wParam of a button message lists the buttons still held: with MK_RBUTTON in it the
    // capture stays, and with 0 it is given up.
    m_pxApp->HandleWindowMessage(Msg(WM_LBUTTONUP, MK_RBUTTON, 0));
    EXPECT_EQ(GetCapture(), m_pxWnd->GetHandle());
    m_pxApp->HandleWindowMessage(Msg(WM_RBUTTONUP, 0, 0));
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
