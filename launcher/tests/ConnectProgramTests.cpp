// The built TLConnect.exe as the shell starts it: copied into a folder of
// its own beside a stand-in "Tessaland.exe", its boxes answered like a user.
#include "ConnectTestSupport.h"
#include "ConnectWinSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

class ConnectProgram : public testing::Test
{
protected:
    void SetUp() override
    {
        m_sExe = m_xDir / "TLConnect.exe";
        m_sReport = m_xData / "probe.txt";
        // A failed copy is fatal in SetUp, so GoogleTest skips the test body instead of starting a
        // program that is not there.
        ASSERT_TRUE(CopyFileA(BuildOutput(TL_CONNECT_EXE).c_str(), m_sExe.c_str(), FALSE));
        ASSERT_TRUE(CopyFileA(BuildOutput(TL_CONNECT_PROBE_EXE).c_str(), (m_xDir / "Tessaland.exe").c_str(), FALSE));
        // A child process gets a copy of the environment when it is created, so this must come
        // before any CChildProcess.
        SetEnvironmentVariableA("TL_CONNECT_PROBE_OUT", m_sReport.c_str());
    }
    void TearDown() override { SetEnvironmentVariableA("TL_CONNECT_PROBE_OUT", nullptr); }

    // Connect files live apart from the program, as downloads would.
    std::string WriteConnect(const CKeyValues& p_krValues) const
    {
        return m_xData.Write("realm connect.tlc", ConnectText(p_krValues));
    }

    // The report is renamed into place when complete, so its existence is enough.
    bool Reported() const { return GetFileAttributesA(m_sReport.c_str()) != INVALID_FILE_ATTRIBUTES; }

    CScratchFolder m_xDir;
    CScratchFolder m_xData;
    std::string m_sExe;
    std::string m_sReport;
};

// Paths that show no box must end on their own.
TEST_F(ConnectProgram, QuietPathsExitWithZero)
{
    {
        CChildProcess xRun(m_sExe, CommandLine(m_sExe, {}));
        ASSERT_TRUE(xRun.Started());
        // WaitForExit gives -1 when the wait runs out, so a box left open would fail here.
        EXPECT_EQ(0, xRun.WaitForExit());
    }
    {
        CChildProcess xRun(m_sExe, CommandLine(m_sExe, {WriteConnect(Without(FullConnect(), "Address"))}));
        ASSERT_TRUE(xRun.Started());
        EXPECT_EQ(0, xRun.WaitForExit());
    }
    EXPECT_FALSE(Reported());
}

TEST_F(ConnectProgram, YesStartsTheNamedProgramInItsOwnFolder)
{
    CChildProcess xRun(m_sExe, CommandLine(m_sExe, {WriteConnect(FullConnect())}));
    ASSERT_TRUE(xRun.Started());
    const HWND xBox = xRun.WaitForMessageBox();
    ASSERT_NE(nullptr, xBox);
    EXPECT_EQ("TessaLand Connect", CChildProcess::Caption(xBox));
    EXPECT_EQ("Would you like to connect to\r\nTest Realm\r\nat realm.example:5000?", CChildProcess::Text(xBox));
    CChildProcess::Press(xBox, IDYES);
    EXPECT_EQ(0, xRun.WaitForExit());

    const CProbeReport xReport = WaitForProbe(m_sReport);
    const std::vector<std::string> vsArgs = SplitArgs(xReport.m_sCommandLine);
    // Program path plus four arguments, the quoted "two words" being one. Without a report the
    // count is not five, and the test stops before the elements are used.
    ASSERT_EQ(5u, vsArgs.size()) << xReport.m_sCommandLine;
    EXPECT_EQ(0, lstrcmpiA((m_xDir / "Tessaland.exe").c_str(), vsArgs[0].c_str())) << vsArgs[0];
    EXPECT_EQ((std::vector<std::string>{"-autoconnect", "realm.example:5000", "-fast", "two words"}),
              std::vector<std::string>(vsArgs.begin() + 1, vsArgs.end()));
    // The reported folder has no closing backslash, whereas Folder() has one.
    EXPECT_EQ(0, lstrcmpiA(m_xDir.Folder().c_str(), (xReport.m_sFolder + "\\").c_str())) << xReport.m_sFolder;
}

TEST_F(ConnectProgram, RunningGameIsReportedAndNothingStarts)
{
    // Holding the mutex makes this test look like the running game, so it must exist before the
    // launcher starts.
    HANDLE xMutex = CreateMutexA(nullptr, FALSE, "VEQ_ZEM_LocalData_Mutex");
    ASSERT_NE(nullptr, xMutex);
    CChildProcess xRun(m_sExe, CommandLine(m_sExe, {WriteConnect(FullConnect())}));
    ASSERT_TRUE(xRun.Started());
    const HWND xBox = xRun.WaitForMessageBox();
    // The box is up, so the mutex has been tested by now. Closing before the assertion releases it
    // even when no box came.
    CloseHandle(xMutex);
    ASSERT_NE(nullptr, xBox);
    EXPECT_EQ("Tessaland is already running", CChildProcess::Text(xBox));
    CChildProcess::Press(xBox, IDOK);
    EXPECT_EQ(0, xRun.WaitForExit());
    EXPECT_FALSE(Reported());
}

}  // namespace
