// The cut-scene's blocking window: modal over the game desktop, Escape
// skips, no key reaches the game, and it lets go at once when the
// run ends, even from inside its own Escape.
#include "ClnToolkitRig.h"
#include "clnApp/clnSeqBlockingWindow.h"
#include "wefa/wefaWindowMsg.h"

#include <gtest/gtest.h>

namespace {

// Counts the keys that reach the game's window.
class CGameWindow : public Weve::CWindow
{
public:
    CGameWindow() { SetCanReceiveFocus(true); }
    bool DispatchMessage(const CEvtPointer& p_krMsg) override
    {
        if (p_krMsg && (p_krMsg->HasTag(Weve::UIMsg::sCtrlKey) || p_krMsg->HasTag(Weve::UIMsg::sKeyDown))) {
            ++m_iInput;
        }
        return CWindow::DispatchMessage(p_krMsg);
    }
    int32_t m_iInput = 0;
};

constexpr uint32_t kiVkEscape = 0x1B;
constexpr uint32_t kiVkReturn = 0x0D;

}  // namespace

TEST(SeqBlockingWindow, EscapeSkipsWhileNoKeyReachesTheGame)
{
    clntest::CToolkitRig xRig;
    Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
    CGameWindow* pxGame = xRig.AddChild<CGameWindow>();
    rxMgr.BringWindowToTop(pxGame->GetHandle(), true);
    xRig.KeyDown('A');
    ASSERT_GT(pxGame->m_iInput, 0) << "the game hears keys before the cut-scene";

    int32_t iSkips = 0;
    const Weve::CWindowHandle iBlocking = cln::CSeqBlockingWindow::Create(xRig.m_pxDesktop, [&iSkips] { ++iSkips; });
    ASSERT_NE(iBlocking, 0u);
    Weve::CWindow* pxBlocking = rxMgr.GetWindow(iBlocking);
    EXPECT_EQ(rxMgr.GetModalWindow(), pxBlocking);
    EXPECT_EQ(pxBlocking->GetParentWindow(), xRig.m_pxDesktop);
    EXPECT_FALSE(pxBlocking->IsShown());
    // The game cannot take the focus back while the window is modal.
    rxMgr.BringWindowToTop(pxGame->GetHandle(), true);

    pxGame->m_iInput = 0;
    xRig.KeyDown(kiVkReturn);
    xRig.KeyDown('A');
    EXPECT_EQ(pxGame->m_iInput, 0);
    EXPECT_EQ(iSkips, 0);
    xRig.KeyDown(kiVkEscape);
    EXPECT_EQ(iSkips, 1);
    EXPECT_EQ(pxGame->m_iInput, 0);

    // Gone from the modal stack at once, deleted at the next tick.
    cln::CSeqBlockingWindow::Destroy(iBlocking);
    EXPECT_EQ(rxMgr.GetModalWindow(), nullptr);
    rxMgr.Tick();
    EXPECT_EQ(rxMgr.GetWindow(iBlocking), nullptr);
    cln::CSeqBlockingWindow::Destroy(iBlocking);
    rxMgr.BringWindowToTop(pxGame->GetHandle(), true);
    xRig.KeyDown('A');
    EXPECT_GT(pxGame->m_iInput, 0);
}

// The skip ends the run, which destroys the window inside its own Escape;
// the key-down that follows the Escape does not reach the game around it.
TEST(SeqBlockingWindow, ASkipThatDestroysTheWindowLeavesNothingBehind)
{
    clntest::CToolkitRig xRig;
    Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
    CGameWindow* pxGame = xRig.AddChild<CGameWindow>();
    Weve::CWindowHandle iBlocking = 0;
    iBlocking = cln::CSeqBlockingWindow::Create(pxGame, [&iBlocking] { cln::CSeqBlockingWindow::Destroy(iBlocking); });
    xRig.KeyDown(kiVkEscape);
    EXPECT_EQ(rxMgr.GetModalWindow(), nullptr);
    EXPECT_EQ(pxGame->m_iInput, 0);
    rxMgr.Tick();
    EXPECT_EQ(rxMgr.GetWindow(iBlocking), nullptr);
    EXPECT_EQ(pxGame->NumChildWindows(), 0);
}

TEST(SeqBlockingWindow, WithoutADesktopThereIsNoWindowAndNoCapture)
{
    clntest::CToolkitRig xRig;
    Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
    EXPECT_EQ(cln::CSeqBlockingWindow::Create(nullptr, [] {}), 0u);
    cln::SetSeqDesktopCapture(nullptr, true);
    EXPECT_EQ(rxMgr.NumCaptureEntries(), 0);
    // The desktop takes every click while on the list, once however often.
    cln::SetSeqDesktopCapture(xRig.m_pxDesktop, true);
    cln::SetSeqDesktopCapture(xRig.m_pxDesktop, true);
    EXPECT_EQ(rxMgr.GetCaptureWindow(), xRig.m_pxDesktop);
    EXPECT_EQ(rxMgr.NumCaptureEntries(), 1);
    cln::SetSeqDesktopCapture(xRig.m_pxDesktop, false);
    EXPECT_EQ(rxMgr.NumCaptureEntries(), 0);
}
