// The client's start-up sets the script roots: scripts read below the
// game's data folder and write only below the user's folders; the working
// folder, the rest of the machine and links leading out are refused.
#include "clnApp/win/clnClientApp.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTestLinks.h"
#include "yem/yConfig.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#undef GetTempPath

namespace {

namespace fs = std::filesystem;

// The script path resolver is asked about one name after another, for reading or writing, and only
// its yes or no is used. The client application has to be built first, since its start-up sets the
// roots being probed. The working folder is then moved to the Windows folder, so that a relative
// name cannot succeed by lying in the current folder. Files, links and the working folder are put
// back at the end.
bool RootsAllow(const std::string& p_krName, bool p_bWrite)
{
    YStr sPath;
    return CZslScriptPaths::ResolveFile(p_krName.c_str(), p_bWrite, sPath);
}

TEST(ClientScriptRoots, StartUpConfinesScriptsToTheDataAndTheUsersFolders)
{
    CClientApp* pxApp = new CClientApp(false);
    const fs::path xData(pxApp->GetDataRoot().c_str());
    const fs::path xTemp(YConfig::GetGlobal().GetTempPath().c_str());
    std::error_code xError;
    fs::create_directories(xTemp / "roots_test", xError);
    const fs::path xDataFile = xData / "script_roots_probe.txt";
    std::ofstream(xDataFile) << "data";
    // A working folder outside every root.
    char vcWindows[MAX_PATH + 1] = {};
    ASSERT_GT(GetWindowsDirectoryA(vcWindows, MAX_PATH), 0u);
    const fs::path xOldCwd = fs::current_path();
    fs::current_path(vcWindows);
    std::ofstream(xTemp / "roots_test" / "inside.txt") << "x";
    // Creating a symbolic link on Windows can need a privilege, so failure is remembered here and
    // not treated as an error.
    const bool bLink = tltest::MakeTestLink("Z:/etc", xTemp / "roots_test" / "etc");
    {
        const tltest::CLogCapture xLog;
        EXPECT_TRUE(RootsAllow(xDataFile.generic_string(), false));
        // The bare name is not in the working folder, so it has to be found through the data root.
        EXPECT_TRUE(RootsAllow("script_roots_probe.txt", false));
        // The same file as two lines above; only the write flag differs.
        EXPECT_FALSE(RootsAllow(xDataFile.generic_string(), true));
        // This file does not exist yet: a new name below the temp folder may be written.
        EXPECT_TRUE(RootsAllow((xTemp / "roots_test" / "out.txt").generic_string(), true));
        EXPECT_TRUE(RootsAllow((xTemp / "roots_test" / "inside.txt").generic_string(), false));
        EXPECT_FALSE(RootsAllow((fs::path(vcWindows) / "win.ini").generic_string(), false));
        EXPECT_FALSE(RootsAllow("Z:\\etc\\passwd", false));
        EXPECT_FALSE(RootsAllow("Z:\\etc\\passwd", true));
        if (bLink) {
            // By its text the path lies below the temp folder, so refusing it requires following
            // the link to its target.
            EXPECT_FALSE(RootsAllow((xTemp / "roots_test" / "etc" / "passwd").generic_string(), false));
        }
    }
    // The working folder belongs to the whole process, so later tests would inherit the change.
    fs::current_path(xOldCwd);
    fs::remove(xDataFile, xError);
    fs::remove_all(xTemp / "roots_test", xError);
    delete pxApp;
    if (!bLink) {
        // GTEST_SKIP returns from the test, so it comes after the clean-up.
        GTEST_SKIP() << "no symbolic link could be made: the link case was not tried";
    }
}

}  // namespace
