/*
 * Drives the tweak hub through its real window, from outside the thread that runs it. Each test
 * starts the hub, waits until its window can be found, and then moves it, posts mouse input or
 * ends it. The placement lives in the registry, shared by all these tests, so the fixture clears
 * it on both sides of a test.
 */
#include "yem/yPlatform.h"
#include "yem/yPropDB.h"
#include "yem/yTweakHub.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

namespace {

// The product's placement key: the hub has no other.
const char* const kpkPlacementKey = "Software\\Quillmarsh\\YTweakHub\\Tessaland";

bool WaitFor(const std::function<bool()>& p_krCondition)
{
    // Up to 300 tries 10 ms apart give about three seconds; the last call below catches a change
    // during the final sleep.
    for (int32_t i = 0; i < 300; ++i) {
        if (p_krCondition()) {
            return true;
        }
        YSleep(10);
    }
    return p_krCondition();
}

// This process's hub window: another test process in the same session may
// show a hub of its own.
HWND HubWindow()
{
    HWND hWnd = nullptr;
    // Passing the last window found continues the search behind it, so windows of other processes
    // are stepped over.
    while ((hWnd = FindWindowExA(nullptr, hWnd, "YTweakHubWndClass", "YTweakHub")) != nullptr) {
        DWORD iProcess = 0;
        GetWindowThreadProcessId(hWnd, &iProcess);
        if (iProcess == GetCurrentProcessId()) {
            return hWnd;
        }
    }
    return nullptr;
}

// Packs a client position as mouse messages carry it, x in the low word and y in the high word.
// The 3 puts the point inside the row, not on its upper edge.
LPARAM At(int32_t p_iX, int32_t p_iRow)
{
    return MAKELPARAM(p_iX, p_iRow * YTweakHub::kiRowHeight + 3);
}

// Starts from no stored placement and stops the hub at the end.
class TweakHubWindow : public ::testing::Test
{
protected:
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, kpkPlacementKey); }
    void TearDown() override
    {
        // Stop comes first because stopping saves the placement, which would bring the deleted key
        // back.
        YTweakHub::Get().Stop();
        RegDeleteTreeA(HKEY_CURRENT_USER, kpkPlacementKey);
    }
};

}  // namespace

TEST_F(TweakHubWindow, StopSavesThePlacementThatTheNextStartUses)
{
    YTweakHub& rxHub = YTweakHub::Get();
    rxHub.Start();
    ASSERT_TRUE(WaitFor([] { return HubWindow() != nullptr; }));
    SetWindowPos(HubWindow(), nullptr, 40, 50, 320, 240, SWP_NOZORDER | SWP_NOACTIVATE);
    rxHub.Stop();
    EXPECT_FALSE(rxHub.IsRunning());
    EXPECT_EQ(HubWindow(), nullptr);

    CPropDB xDB;
    // The default 0 differs from every expected number, so a value that was not stored fails the
    // check.
    ASSERT_TRUE(xDB.Load(YTweakHub::RegistrySource()).IsOk());
    EXPECT_EQ(xDB.GetValueI("Window/X", 0), 40);
    EXPECT_EQ(xDB.GetValueI("Window/Y", 0), 50);
    EXPECT_EQ(xDB.GetValueI("Window/W", 0), 320);
    EXPECT_EQ(xDB.GetValueI("Window/H", 0), 240);

    rxHub.Start();
    ASSERT_TRUE(WaitFor([] { return HubWindow() != nullptr; }));
    RECT xRect = {};
    GetWindowRect(HubWindow(), &xRect);
    EXPECT_EQ(xRect.left, 40);
    EXPECT_EQ(xRect.top, 50);
    EXPECT_EQ(xRect.right - xRect.left, 320);
}

TEST_F(TweakHubWindow, ClicksInTheWindowEditTheVariableAndTheCloseBoxEndsTheHub)
{
    int32_t iValue = 9;
    YTweakInt xVar("WinTest", "iValue", &iValue, 0, 10, 3);
    ASSERT_GE(xVar.GetIndex(), 0);
    int32_t iModuleRow = -1;
    for (int32_t i = 0; i < YTweakHub::kiMaxModules; ++i) {
        if (std::string(YTweakHub::Get().GetModule(i).m_vcName) == "WinTest") {
            iModuleRow = i + YTweakHub::kiFirstListRow;
        }
    }
    ASSERT_GE(iModuleRow, 0);

    YTweakHub& rxHub = YTweakHub::Get();
    rxHub.Start();
    ASSERT_TRUE(WaitFor([] { return HubWindow() != nullptr; }));
    HWND hWnd = HubWindow();
    // Posted messages are handled later on the hub's thread, so every effect is waited for, and
    // row 2 is clicked only once the module is selected.
    PostMessageA(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(20, iModuleRow));
    PostMessageA(hWnd, WM_LBUTTONUP, 0, At(20, iModuleRow));
    ASSERT_TRUE(WaitFor([&] { return rxHub.GetSelectedModule() == iModuleRow - YTweakHub::kiFirstListRow; }));
    PostMessageA(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(20, 2));
    PostMessageA(hWnd, WM_LBUTTONUP, 0, At(20, 2));
    // A left click adds the step of 3 and stops at the maximum: 9 + 3 = 12 becomes 10. The right
    // click below then gives 10 - 3 = 7.
    EXPECT_TRUE(WaitFor([&] { return iValue == 10; }));
    PostMessageA(hWnd, WM_RBUTTONDOWN, MK_RBUTTON, At(20, 2));
    PostMessageA(hWnd, WM_RBUTTONUP, 0, At(20, 2));
    EXPECT_TRUE(WaitFor([&] { return iValue == 7; }));

    // The close box ends the thread; the placement is still saved.
    PostMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitFor([&] { return !rxHub.IsRunning(); }));
    EXPECT_EQ(HubWindow(), nullptr);
    WNDCLASSA xClass;
    // The window class must be unregistered as well.
    EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), "YTweakHubWndClass", &xClass));
    CPropDB xDB;
    ASSERT_TRUE(xDB.Load(YTweakHub::RegistrySource()).IsOk());
    EXPECT_GT(xDB.GetValueI("Window/W", 0), 0);
}

TEST_F(TweakHubWindow, QuitPostedToTheHubThreadEndsTheHub)
{
    YTweakHub& rxHub = YTweakHub::Get();
    rxHub.Start();
    ASSERT_TRUE(WaitFor([] { return HubWindow() != nullptr; }));
    // WM_QUIT goes to the thread and not to the window, so the window must disappear without
    // having been asked to close.
    PostThreadMessageA(GetWindowThreadProcessId(HubWindow(), nullptr), WM_QUIT, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !rxHub.IsRunning(); }));
    EXPECT_EQ(HubWindow(), nullptr);
}
