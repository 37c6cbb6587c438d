// The platform half of the game natives' host: the profiler report in the
// per-user folder and the second desktop window.
#include "clnApp/clnGameNatives.h"
#include "testing/tlLogCapture.h"
#include "wefa/wefaWindowMgr.h"
#include "clnApp/win/clnGameWrapHostWin.h"
#include "yem/yConfig.h"
#include "yem/yProfiler.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs the game natives against a host whose profiler path and desktop window come from
// CGameWrapHostWin, while the overrides here return fixed values or do nothing. The natives are
// free functions that take no host, so the fixture registers one in the static CGameWrapState
// before a test and takes it out afterwards. The tests then compare what the natives left behind,
// a file or a window, with what the host reports.
class CGameWrapTestHostWin : public cln::CGameWrapHostWin
{
public:
    int32_t GetClientID() const override { return -1; }
    int32_t GetIngameMouseSpeed() const override { return 10; }
    int32_t GetSystemMouseSpeed() const override { return 10; }
    void SetIngameMouseSpeed(int32_t) override {}
    YConfig& GetConfig() override { return YConfig::GetGlobal(); }
    void Quit() override {}
    void RequestLevelEditor() override {}
};

class GameWrapHostWinTest : public testing::Test
{
protected:
    void SetUp() override
    {
        cln::CGameWrapState::SetHost(&m_xHost);
        // The flag is static state, so a value left by an earlier test would otherwise decide
        // whether the window opens here.
        cln::CGameWrapState::Set2ndDesktopOpened(false);
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the static state does not keep a
        // pointer to a dead host.
        cln::CGameWrapState::SetHost(nullptr);
        cln::CGameWrapState::Set2ndDesktopOpened(false);
    }

    CGameWrapTestHostWin m_xHost;
    tltest::CLogCapture m_xLog;
};

TEST_F(GameWrapHostWinTest, ProfilerReportLandsInTheUsersLocalApplicationData)
{
    char acFolder[MAX_PATH];
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, acFolder)));
    YStr sPath;
    ASSERT_TRUE(m_xHost.GetProfilerDumpPath(sPath));
    EXPECT_STREQ(sPath.c_str(), (std::string(acFolder) + "\\Tessaland\\yscp_dump.txt").c_str());

    // Deletes a report left by an earlier run; a file found below was therefore written by this
    // Start and End pair.
    std::remove(sPath.c_str());
    ZslNative_CGameWrap_YSCP_Start();
    ZslNative_CGameWrap_YSCP_End();
    std::ifstream xIn(sPath.c_str());
    ASSERT_TRUE(xIn.good());
    std::stringstream xText;
    xText << xIn.rdbuf();
    EXPECT_NE(xText.str().find("----------"), std::string::npos);
    // Windows does not delete a file that this stream still holds open, so the close has to come
    // before the remove.
    xIn.close();
    std::remove(sPath.c_str());
    EXPECT_FALSE(tltest::CLogCapture::Has("YSCP_End"));
}

TEST_F(GameWrapHostWinTest, SecondDesktopIsOneTopLevelWindowPerRun)
{
    // Remembers whether a window manager was already there, so that the end of the test shuts down
    // just a manager that came up during it.
    const bool bManagerBefore = Weve::CWindowMgr::Exists();
    ZslNative_CGameWrap_Open2ndDesktop();
    ZslNative_CGameWrap_Open2ndDesktop();
    Weve::CUIHostWindow* pxWindow = m_xHost.Get2ndDesktop();
    ASSERT_NE(pxWindow, nullptr);
    HWND pxHandle = pxWindow->GetHandle();
    char acTitle[64] = {};
    GetWindowTextA(pxHandle, acTitle, sizeof(acTitle));
    EXPECT_STREQ(acTitle, "2nd Wefa Desktop");
    EXPECT_EQ(GetParent(pxHandle), nullptr);
    RECT xRect{};
    GetWindowRect(pxHandle, &xRect);
    // With a width of 800 the right edge falls at -800 + 800 = 0, so the window lies directly left
    // of the primary monitor's origin.
    EXPECT_EQ(xRect.left, -800);
    EXPECT_EQ(xRect.right - xRect.left, 800);
    EXPECT_EQ(xRect.bottom - xRect.top, 600);
    pxWindow->Destroy();
    if (!bManagerBefore) {
        Weve::CWindowMgr::ShutStatic();
    }
}

}  // namespace
