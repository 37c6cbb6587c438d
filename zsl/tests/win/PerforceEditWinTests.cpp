// An edit request starting a real program: tl_standin stands in for the
// editor and records its command line, which must hold the program and the
// form's path as one quoted argument, with no command interpreter between.
#include "testing/tlTempDir.h"
#include "zslFilesystemLib.h"
#include "zslPerforceClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string g_sEditWinStandIn;
std::vector<std::string> g_vsEditWinPrograms;

int32_t EditWinStartStandIn(const char* p_pkProgram, const std::vector<std::string>& p_krvsArgs)
{
    g_vsEditWinPrograms.push_back(p_pkProgram);
    return FilesystemHostStartProcess(g_sEditWinStandIn.c_str(), p_krvsArgs);
}

// Binary mode keeps \r\n intact for exact comparison. A file that cannot be opened yields an empty
// string.
std::string EditWinRead(const std::filesystem::path& p_krPath)
{
    std::ifstream xIn(p_krPath, std::ios::binary);
    std::ostringstream xText;
    xText << xIn.rdbuf();
    return xText.str();
}

class CEditWinFile : public IPerforceFile
{
public:
    CEditWinFile(int32_t p_iType, std::string p_sPath) : m_iType(p_iType), m_sPath(std::move(p_sPath)) {}
    int32_t GetType() const override { return m_iType; }
    std::string GetPath() const override { return m_sPath; }
    bool OpenRead() override { return true; }
    bool ReadLine(std::string&) override { return false; }
    bool OpenWrite() override { return false; }
    bool Write(const std::string&) override { return false; }
    bool Close() override { return true; }

private:
    int32_t m_iType;
    std::string m_sPath;
};

TEST(PerforceEditWin, StandInEditorGetsThePathAsOneArgument)
{
    tltest::CTempDir xDir("zsledit");
    const std::filesystem::path xStandIn = xDir / "tl_standin.exe";
    // The copy sits in the temporary directory because the command line record is looked for
    // beside the executable.
    ASSERT_TRUE(std::filesystem::copy_file(std::filesystem::path(TL_TESTPEER_DIR) / "tl_standin.exe", xStandIn));
    // Unquoted, this name would split at its spaces, and a command interpreter would take the & as
    // the start of a second command.
    ASSERT_TRUE(xDir.Write("a & echo x.txt", "form\r\n"));
    g_sEditWinStandIn = xStandIn.string();
    g_vsEditWinPrograms.clear();
    const ZslProcessStartFn pfnFormer = ZslSetProcessStartFn(&EditWinStartStandIn);

    CPerforceClient xClient;
    CPerforceClientUser xUser(xClient);
    const std::string sForm = (xDir / "a & echo x.txt").string();
    CEditWinFile xText(1, sForm);
    // Same path as xText, so the type alone can make the outcome differ.
    CEditWinFile xBinary(3, sForm);
    SPerforceError xError;
    xUser.OnEdit(xText, xError);
    // A binary form is not edited at all.
    xUser.OnEdit(xBinary, xError);
    // Without the editor the form is declined and left alone.
    xClient.SetUseEditor(false);
    // A separate error object keeps the declined edit's message out of xError, which covers the
    // first two calls.
    SPerforceError xDeclined;
    xUser.OnEdit(xText, xDeclined);
    // Restored before the checks, since a failing ASSERT leaves the test at once and would keep
    // the hook installed.
    ZslSetProcessStartFn(pfnFormer);

    EXPECT_EQ(xError.m_iSeverity, 0);
    EXPECT_EQ(xDeclined.m_sText, "ignore me");
    ASSERT_EQ(g_vsEditWinPrograms.size(), 1u);
    EXPECT_EQ(g_vsEditWinPrograms[0], FilesystemHostEditorPath().c_str());
    EXPECT_NE(g_vsEditWinPrograms[0].find("notepad.exe"), std::string::npos);
    std::string sRecorded = EditWinRead(xDir / "tl_standin.exe.cmdline.txt");
    while (!sRecorded.empty() && (sRecorded.back() == '\n' || sRecorded.back() == '\r')) {
        sRecorded.pop_back();
    }
    EXPECT_EQ(sRecorded, "\"" + xStandIn.string() + "\" \"" + sForm + "\"");
    EXPECT_EQ(EditWinRead(xDir / "a & echo x.txt"), "form\r\n");
}

}  // namespace
