// The launcher with the real system calls: the named mutex of a running
// game, connect trees in the registry, and starts through the shell.
#include "ConnectHostWin.h"
#include "ConnectLauncher.h"
#include "ConnectTestSupport.h"
#include "ConnectWinSupport.h"
#include "testing/win/tlRegistryKey.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// The question and parameters expected for unchanged FullConnect() values, shared by the registry
// and shell tests.
const char* const kpkHostRealmQuestion = "Would you like to connect to\r\nTest Realm\r\nat realm.example:5000?";
const char* const kpkHostRealmParams = "-autoconnect realm.example:5000 -fast \"two words\"";

// Real mutex test; boxes, folder and starts recorded.
using CRealMutexHost = CRecordingHost<CConnectHostWin>;

// Comparing the whole list of texts checks the number and order of the boxes along with their
// wording.
std::vector<std::string> TextsOf(const std::vector<CShown>& p_krvxShown)
{
    std::vector<std::string> vsTexts;
    for (const CShown& krShown : p_krvxShown) {
        vsTexts.push_back(krShown.m_sText);
    }
    return vsTexts;
}

// Each call uses a new launcher, so no values carry over between runs; only the host's records do.
// The folder must end with a separator, because the program name is appended to it directly.
void RunWith(CConnectHost& p_rxHost, const std::vector<std::string>& p_krvsTokens, const std::string& p_krFolder)
{
    CConnectLauncher xLauncher(p_rxHost);
    xLauncher.Run(YCmdLine(CommandLine(p_krFolder + "TLConnect.exe", p_krvsTokens).c_str()), p_krFolder.c_str());
}

TEST(ConnectRunningGame, NamedMutexShowsRunningAndStartsNothing)
{
    // A game already running on the test machine would hold the mutex through the second half as
    // well, so the test stops here instead of failing there.
    ASSERT_EQ(nullptr, OpenMutexA(SYNCHRONIZE, FALSE, "VEQ_ZEM_LocalData_Mutex")) << "a game is running";
    CScratchFolder xDir;
    const std::string sFile = xDir.Write("realm.tlc", ConnectText(FullConnect()));

    // Created without an owner: MutexExists only opens the mutex and never waits for it, so its
    // existence is enough.
    HANDLE xMutex = CreateMutexA(nullptr, FALSE, "VEQ_ZEM_LocalData_Mutex");
    ASSERT_NE(nullptr, xMutex);
    CRealMutexHost xRunning;
    RunWith(xRunning, {sFile}, xDir.Folder());
    // Windows removes a named mutex with its last handle. If MutexExists had kept its own open,
    // the second run would still report a running game.
    CloseHandle(xMutex);

    ASSERT_EQ(1u, xRunning.m_vxShown.size());
    EXPECT_EQ("Tessaland is already running", xRunning.m_vxShown[0].m_sText);
    EXPECT_EQ("TessaLand Connect", xRunning.m_vxShown[0].m_sCaption);
    EXPECT_EQ(static_cast<uint32_t>(MB_ICONERROR | MB_OK), xRunning.m_vxShown[0].m_iStyle);
    EXPECT_TRUE(xRunning.m_vxStarted.empty());
    // The mutex is checked before the launcher changes its folder, so none may be recorded.
    EXPECT_TRUE(xRunning.m_vsFolders.empty());

    // With the mutex gone the user is asked again.
    CRealMutexHost xFree;
    RunWith(xFree, {sFile}, xDir.Folder());
    EXPECT_EQ(std::vector<std::string>{kpkHostRealmQuestion}, TextsOf(xFree.m_vxShown));
    EXPECT_EQ(1u, xFree.m_vxStarted.size());
}

// Connect trees below a test key; every case starts from and leaves no key.
class ConnectRegistry : public testing::Test
{
protected:
    static constexpr const char* kpkKey = "Software\\TLClientTests\\Connect";

    // Removing the key beforehand as well clears what a run that ended before TearDown left
    // behind.
    void SetUp() override { RemoveKey(); }
    void TearDown() override { RemoveKey(); }

    static void RemoveKey() { tltest::RemoveTestKey(kpkKey); }

    // The values as named strings of the key below the test key; the name
    // of the tree for the launcher.
    static std::string WriteTree(const std::string& p_krName, const CKeyValues& p_krValues)
    {
        const std::string sKey = std::string(kpkKey) + "\\" + p_krName;
        HKEY xKey = nullptr;
        // Missing parent keys are created along the way, so "Nested\\Inner" needs no separate step
        // for its parents.
        EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, sKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &xKey, nullptr));
        for (const auto& [krName, krValue] : p_krValues) {
            // The size of REG_SZ data includes the terminating null, hence the + 1.
            RegSetValueExA(xKey, krName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(krValue.c_str()),
                           static_cast<DWORD>(krValue.size() + 1));
        }
        RegCloseKey(xKey);
        return "HKCU:Software/TLClientTests/Connect/" + p_krName;
    }

    CScratchFolder m_xDir;
    CFakeHost m_xHost;
};

TEST_F(ConnectRegistry, TreeWorksLikeAFile)
{
    const std::string sTree = WriteTree("Realm", FullConnect());
    RunWith(m_xHost, {sTree}, m_xDir.Folder());
    EXPECT_EQ(std::vector<std::string>{kpkHostRealmQuestion}, TextsOf(m_xHost.m_vxShown));
    ASSERT_EQ(1u, m_xHost.m_vxStarted.size());
    // The launcher joins its folder and the tree's Launcher value into a full path.
    EXPECT_EQ(m_xDir.Folder() + "Tessaland.exe", m_xHost.m_vxStarted[0].m_sFile);
    EXPECT_EQ(kpkHostRealmParams, m_xHost.m_vxStarted[0].m_sParams);
}

TEST_F(ConnectRegistry, TreesAndFilesMixInOrder)
{
    const std::string sFile = m_xDir.Write("realm.tlc", ConnectText(FullConnect()));
    const std::string sSecond = WriteTree("Second", Without(With(FullConnect(), "Description", "Second"), "Params"));
    // One letter too many in the type, so a comparison of the beginning alone would accept it. Its
    // own address would then show up in the question.
    const std::string sWrongType =
        WriteTree("WrongType", With(With(FullConnect(), "FileType", "TLConnectX"), "Address", "w.example"));
    // A quote cannot reach the text form, but it can reach the registry.
    const std::string sHostile = WriteTree("Hostile", With(FullConnect(), "Address", "h.example' -x"));
    // Values in a sub-key are not top-level values.
    const std::string sNested = WriteTree("Nested", {{"FileType", "TLConnect"}});
    // If sub-keys were read too, the second run below would ask about deep.example.
    WriteTree("Nested\\Inner", {{"Address", "deep.example"}});

    // Two accepted sources come first and three refused ones follow, so the values of Second must
    // survive the refusals.
    RunWith(m_xHost, {sFile, sSecond, sWrongType, sHostile, "HKCU:Software/TLClientTests/Connect/Missing"},
            m_xDir.Folder());
    EXPECT_EQ(std::vector<std::string>{"Would you like to connect to\r\nSecond\r\nat realm.example:5000?"},
              TextsOf(m_xHost.m_vxShown));
    ASSERT_EQ(1u, m_xHost.m_vxStarted.size());
    // Second has no Params, so only the blank from BuildParams follows the address. A "-fast" here
    // would have been left over from the first file.
    EXPECT_EQ("-autoconnect realm.example:5000 ", m_xHost.m_vxStarted[0].m_sParams);

    // The host is used again, and the box recorded in the first run would spoil the check for
    // none.
    m_xHost.m_vxShown.clear();
    // Nested is accepted for its type but has no address of its own, which empties the one from
    // the file, and Run ends before asking. Had it been refused, the file's question would appear.
    RunWith(m_xHost, {sFile, sNested}, m_xDir.Folder());
    EXPECT_TRUE(m_xHost.m_vxShown.empty());
}

// The shell start: the file in the folder, the parameters apart from it.
class ConnectShellStart : public testing::Test
{
protected:
    void SetUp() override
    {
        m_sReport = m_xDir / "probe.txt";
        // A started program inherits the environment of the test process, and the probe learns
        // from this variable where its report goes.
        SetEnvironmentVariableA("TL_CONNECT_PROBE_OUT", m_sReport.c_str());
        m_sProbe = BuildOutput(TL_CONNECT_PROBE_EXE);
    }
    // A null value deletes the variable, so later tests do not inherit it.
    void TearDown() override { SetEnvironmentVariableA("TL_CONNECT_PROBE_OUT", nullptr); }

    CScratchFolder m_xDir;
    std::string m_sReport;
    std::string m_sProbe;
};

TEST_F(ConnectShellStart, NameWithBlanksGetsExactlyTheParameters)
{
    // Were the name put unquoted in front of the parameters, it would split at the blanks and
    // "-evil.exe" would arrive as an argument.
    const std::string sName = "Tessa Land -evil.exe";
    ASSERT_TRUE(CopyFileA(m_sProbe.c_str(), (m_xDir / sName).c_str(), FALSE));
    char vcStartedFrom[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, vcStartedFrom);

    CConnectHostWin xHost;
    EXPECT_TRUE(xHost.StartProgram((m_xDir.Folder() + sName).c_str(), kpkHostRealmParams, m_xDir.Folder().c_str()));

    // ShellExecuteA does not wait for the program to finish, so the report may not exist yet when
    // StartProgram returns.
    const CProbeReport xReport = WaitForProbe(m_sReport);
    const std::vector<std::string> vsArgs = SplitArgs(xReport.m_sCommandLine);
    // The program's path and four arguments: the quotes keep "two words" together as one.
    ASSERT_EQ(5u, vsArgs.size()) << xReport.m_sCommandLine;
    // Windows paths ignore case, and the reported spelling may differ from the one passed in.
    EXPECT_EQ(0, lstrcmpiA((m_xDir / sName).c_str(), vsArgs[0].c_str()));
    EXPECT_EQ((std::vector<std::string>{"-autoconnect", "realm.example:5000", "-fast", "two words"}),
              std::vector<std::string>(vsArgs.begin() + 1, vsArgs.end()));
    // The reported folder gets a separator appended to match the form of the scratch folder's
    // path.
    EXPECT_EQ(0, lstrcmpiA((m_xDir / "").c_str(), (xReport.m_sFolder + "\\").c_str())) << xReport.m_sFolder;
    // The folder is the started program's, not ours.
    char vcNow[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, vcNow);
    EXPECT_STREQ(vcStartedFrom, vcNow);
}

// Nothing is copied into the scratch folder here, so the shell finds no file and returns an error
// value of 32 or less, which StartProgram turns into false.
TEST_F(ConnectShellStart, MissingFileIsReportedAsNotStarted)
{
    CConnectHostWin xHost;
    EXPECT_FALSE(
        xHost.StartProgram((m_xDir.Folder() + "Tessaland.exe").c_str(), kpkHostRealmParams, m_xDir.Folder().c_str()));
}

}  // namespace
