// The test peer is a test tool: the settings and log keys it writes go to a
// folder beside it, never to the user's settings.
#include "testing/tlTempDir.h"
#include "testing/win/tlFreePort.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(TestPeerSettings, ThePeerWritesItsSettingsBesideItself)
{
    const fs::path xOwn = fs::path(TL_TESTPEER_DIR) / "peer-settings/user/Quillmarsh/Tessaland/Settings.cfg";
    std::error_code xError;
    // A file left by an earlier run would pass the check below. The error code form does not throw
    // when there is nothing to remove.
    fs::remove(xOwn, xError);
    const tltest::CTempDir xTemp("tl_peersettings");
    ASSERT_TRUE(xTemp.Write("peer.txt", "listen local " + std::to_string(tltest::FreeLoopbackPort()) + "\nexit\n"));
    std::string sCommand = "\"" + (fs::path(TL_TESTPEER_DIR) / "tl_testpeer.exe").string() + "\" \"" +
                           (xTemp / "peer.txt").string() + "\"";
    STARTUPINFOA xStartup{};
    // Windows reads this size to know which form of the structure it was given.
    xStartup.cb = sizeof(xStartup);
    PROCESS_INFORMATION xProcess{};
    ASSERT_TRUE(
        CreateProcessA(nullptr, sCommand.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &xStartup, &xProcess));
    CloseHandle(xProcess.hThread);
    const DWORD iWait = WaitForSingleObject(xProcess.hProcess, 20000);
    // A peer that hangs is ended after 20 seconds, and the handle is closed before the assertion,
    // which would leave the test at once.
    if (iWait != WAIT_OBJECT_0) {
        TerminateProcess(xProcess.hProcess, 3);
    }
    CloseHandle(xProcess.hProcess);
    ASSERT_EQ(iWait, WAIT_OBJECT_0);

    // A file that was not written gives an empty text, so the search fails and the path is shown.
    std::ifstream xIn(xOwn);
    const std::string sText((std::istreambuf_iterator<char>(xIn)), std::istreambuf_iterator<char>());
    EXPECT_NE(sText.find("YLog"), std::string::npos) << xOwn;
}

}  // namespace
