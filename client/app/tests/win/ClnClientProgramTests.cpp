// The program TLClient end to end under Wine: a data folder of its own
// (settings redirected by the ".paths" file, the launcher stand-in beside
// it), the test peer as the local data server, and the client's standard
// output with its start-up trace and log lines.
#include "testing/win/tlFreePort.h"
#include "testing/tlTempDir.h"
#include "yem/yPropDB.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kxProgPeerDir = TL_TESTPEER_DIR;
const fs::path kxProgClientExe = TL_CLIENT_EXE;
// The limit of one wait in milliseconds. It is longer than the 20000 that the peer scripts allow
// for a single step.
constexpr DWORD kiProgRunMs = 40000;

// Read as binary, so line ends stay as they are in the file. A file that does not exist gives an
// empty text and no error, which the searches in the logs count on.
std::string ProgReadFile(const fs::path& p_krPath)
{
    std::ifstream xIn(p_krPath, std::ios::binary);
    std::stringstream xText;
    xText << xIn.rdbuf();
    return xText.str();
}

// Carriage returns are removed because the lines are later compared as a whole; a last line
// without a line end counts too.
std::vector<std::string> ProgLines(const std::string& p_krText)
{
    std::vector<std::string> vsLines;
    std::istringstream xIn(p_krText);
    std::string sLine;
    while (std::getline(xIn, sLine)) {
        sLine.erase(std::remove(sLine.begin(), sLine.end(), '\r'), sLine.end());
        vsLines.push_back(sLine);
    }
    return vsLines;
}

// The lines appear in this order (others may lie between them).
void ExpectInOrder(const std::vector<std::string>& p_krLines, const std::vector<std::string>& p_krWanted)
{
    // Each search goes on from the line found before, so a wanted line that stands only earlier in
    // the output fails. The assertion leaves this function only; the calling test goes on.
    auto itAt = p_krLines.begin();
    for (const std::string& krWanted : p_krWanted) {
        itAt = std::find(itAt, p_krLines.end(), krWanted);
        ASSERT_NE(itAt, p_krLines.end()) << "missing or out of order: " << krWanted;
    }
}

// Two digits make a byte, so "4142" gives "AB". A single digit left at the end is ignored, and a
// pair that does not start with a hex digit makes std::stoi throw.
std::string ProgFromHex(const std::string& p_krHex)
{
    std::string sBytes;
    for (size_t i = 0; i + 1 < p_krHex.size(); i += 2) {
        sBytes += static_cast<char>(std::stoi(p_krHex.substr(i, 2), nullptr, 16));
    }
    return sBytes;
}

// A process with its standard output in a file.
class ProgProcess
{
public:
    bool Start(const std::string& p_krCommand, const fs::path& p_krFolder, const fs::path& p_krOutput)
    {
        // The handle has to be inheritable, and CreateProcessA has to be told to pass handles on;
        // without either the child could not write to the file.
        SECURITY_ATTRIBUTES xInherit{sizeof(xInherit), nullptr, TRUE};
        // Sharing for reading lets a test look at the output while the process is still running,
        // as the failure messages do.
        HANDLE hOut = CreateFileA(p_krOutput.string().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &xInherit, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        STARTUPINFOA xStartup{};
        xStartup.cb = sizeof(xStartup);
        xStartup.dwFlags = STARTF_USESTDHANDLES;
        xStartup.hStdOutput = hOut;
        xStartup.hStdError = hOut;
        // A copy of its own, because the command line is passed as a pointer to writable text.
        std::string sLine = p_krCommand;
        const bool bStarted = CreateProcessA(nullptr, sLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                             p_krFolder.string().c_str(), &xStartup, &m_xInfo) != FALSE;
        // The child holds its own copy of the handle, so this one is closed whether or not the
        // start worked.
        CloseHandle(hOut);
        return bStarted;
    }
    // A process still running, for example after a failed assertion, is ended here, so that it
    // does not outlive the test or hold its files open. When nothing was started the handle is
    // null and there is nothing to do.
    ~ProgProcess()
    {
        if (m_xInfo.hProcess != nullptr) {
            if (WaitForSingleObject(m_xInfo.hProcess, 0) != WAIT_OBJECT_0) {
                TerminateProcess(m_xInfo.hProcess, 99);
            }
            CloseHandle(m_xInfo.hProcess);
            CloseHandle(m_xInfo.hThread);
        }
    }
    // The exit code, or -999 when the process did not end in time.
    int32_t Wait(DWORD p_iMs)
    {
        // A timeout leaves the process running; the destructor ends it.
        if (WaitForSingleObject(m_xInfo.hProcess, p_iMs) != WAIT_OBJECT_0) {
            return -999;
        }
        DWORD iCode = 0;
        GetExitCodeProcess(m_xInfo.hProcess, &iCode);
        // Windows keeps the code unsigned, so 0xFFFFFFFF comes back as -1, the value expected for
        // a short host ID.
        return static_cast<int32_t>(iCode);
    }
    DWORD Id() const { return m_xInfo.dwProcessId; }

private:
    PROCESS_INFORMATION m_xInfo{};
};

// Carries the search through the single LPARAM of EnumWindows. The class name decides when it is
// given, and the title is used only when the class is null, so one of the two must be set.
// m_hFound has to start as null.
struct ProgWindowSearch
{
    DWORD m_iProcess;
    const char* m_pkClass;
    const char* m_pkTitle;
    HWND m_hFound;
};

// Called for each top-level window, of which only those of the wanted process are compared. The
// name must match in full. Returning FALSE once a window is found ends the enumeration.
BOOL CALLBACK ProgFindWindow(HWND p_hWnd, LPARAM p_iParam)
{
    auto* pxSearch = reinterpret_cast<ProgWindowSearch*>(p_iParam);
    DWORD iProcess = 0;
    GetWindowThreadProcessId(p_hWnd, &iProcess);
    char vcText[256] = {};
    if (iProcess == pxSearch->m_iProcess) {
        if (pxSearch->m_pkClass != nullptr) {
            GetClassNameA(p_hWnd, vcText, sizeof(vcText));
            if (std::string(vcText) == pxSearch->m_pkClass) {
                pxSearch->m_hFound = p_hWnd;
            }
        } else {
            GetWindowTextA(p_hWnd, vcText, sizeof(vcText));
            if (std::string(vcText) == pxSearch->m_pkTitle) {
                pxSearch->m_hFound = p_hWnd;
            }
        }
    }
    return pxSearch->m_hFound == nullptr;
}

// Waits up to 20 s for a top-level window of the process.
HWND ProgWaitForWindow(DWORD p_iProcess, const char* p_pkClass, const char* p_pkTitle)
{
    for (int32_t i = 0; i < 400; ++i) {
        // A new record for each attempt; 400 attempts with 50 ms between them make up the 20 s.
        ProgWindowSearch xSearch{p_iProcess, p_pkClass, p_pkTitle, nullptr};
        EnumWindows(&ProgFindWindow, reinterpret_cast<LPARAM>(&xSearch));
        if (xSearch.m_hFound != nullptr) {
            return xSearch.m_hFound;
        }
        Sleep(50);
    }
    return nullptr;
}

class ClientProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_xRoot / "bin");
        fs::copy_file(kxProgClientExe, m_xRoot / "bin/TLClient.exe");
        fs::copy_file(kxProgPeerDir / "tl_standin.exe", m_xRoot / "bin/Tessaland.exe");
        // The three folders are given relative to the program's own, so settings and documents
        // land inside the temporary folder and not in the user's real ones.
        m_xRoot.Write("bin/Tessaland.paths", "appglobaldata = %BINPATH%/../common\n"
                                             "appuserdata = %BINPATH%/../user\n"
                                             "userappdoc = %BINPATH%/../docs\n");
    }

    fs::path SettingsFile() const { return m_xRoot / "user/Quillmarsh/Tessaland/Settings.cfg"; }

    // The three optional texts go to different depths: p_krVeskGlobal into the Global block of
    // Vesk, p_krYLog into YLog after its Settings, and p_krMore directly into Root. Each must keep
    // the braces balanced in the whole text and end its last line.
    void WriteSettings(const std::string& p_krHostId, const std::string& p_krMore,
                       const std::string& p_krVeskGlobal = std::string(), const std::string& p_krYLog = std::string())
    {
        // Write takes a path below the temporary folder, so the full path is made relative to it
        // again.
        m_xRoot.Write(SettingsFile().lexically_relative(m_xRoot.Path()),
                      "Root {\nGlobal {\nHostID = '" + p_krHostId + "'\nKeepDefaults = '1'\n}\n" +
                          "ScreenMode {\nFullScreen = '0'\nWidth = '800'\nHeight = '600'\n}\n" +
                          "Vesk {\nGlobal {\nLogLaunches = '1'\n" + p_krVeskGlobal +
                          "}\nNetwork {\nLocalDataAddress = '127.0.0.1:" + std::to_string(m_iPort) +
                          "'\nLocalDataConnectAttempts = '5'\n}\n}\n" +
                          "YLog {\nSettings {\nDefaultLevel = 'Info'\n}\n" + p_krYLog + "}\n" + p_krMore + "}\n");
    }

    // Puts the log file and the listening port ahead of the script, so a test's script starts with
    // what happens once the client connects. Call it before StartClient, as the client makes only
    // the 5 connection attempts its settings allow.
    bool StartPeer(const std::string& p_krScript)
    {
        m_xRoot.Write("peer.txt", "log " + (m_xRoot / "peer.log").string() + "\nlisten local " +
                                      std::to_string(m_iPort) + "\n" + p_krScript);
        return m_xPeer.Start("\"" + (kxProgPeerDir / "tl_testpeer.exe").string() + "\" \"" +
                                 (m_xRoot / "peer.txt").string() + "\"",
                             m_xRoot.Path(), m_xRoot / "peer.out");
    }

    // The arguments follow the closing quote directly, so a non-empty text has to begin with a
    // space, as in " -dbg".
    bool StartClient(const std::string& p_krArgs)
    {
        return m_xClient.Start("\"" + (m_xRoot / "bin/TLClient.exe").string() + "\"" + p_krArgs, m_xRoot / "bin",
                               m_xRoot / "client.out");
    }

    // Read from the file on each call, so the text is as far as the client has got by then.
    std::vector<std::string> ClientLines() const { return ProgLines(ProgReadFile(m_xRoot / "client.out")); }
    std::string ClientText() const { return ProgReadFile(m_xRoot / "client.out"); }
    std::string PeerLog() const { return ProgReadFile(m_xRoot / "peer.log"); }
    // The stand-in may still be starting when the client has ended: waits
    // up to 10 s for its record when p_bWait.
    std::string StandInLog(bool p_bWait = false) const
    {
        const fs::path xFile = m_xRoot / "bin/Tessaland.exe.cmdline.txt";
        // Without p_bWait the loop ends at once and the file is read as it is, which suits tests
        // that expect no record.
        for (int32_t i = 0; p_bWait && i < 200 && !fs::exists(xFile); ++i) {
            Sleep(50);
        }
        // The file can exist before its text is written, so a short pause follows.
        Sleep(p_bWait ? 100 : 0);
        return ProgReadFile(xFile);
    }

    // Destruction runs backwards: the processes are ended before the folder is removed, which
    // holds their executables and open log files.
    tltest::CTempDir m_xRoot{"tlclient"};
    int32_t m_iPort = tltest::FreeLoopbackPort();
    ProgProcess m_xPeer;
    ProgProcess m_xClient;
};

TEST_F(ClientProgramTest, RunsWithThePeerUntilItSaysQuit)
{
    WriteSettings("DEMO000001", "AI {\nPersonalities = '31'\n}\n");
    // Graphics options of one level whose viewing distance sets a key.
    m_xRoot.Write("bin/GfxOptionPropDB.txt", "Root {\nGfxLod_Definitions {\nGfxLod_0 {\nViewingDistance = '0'\n}\n}\n"
                                             "GfxComponentLOD_Definitions {\nViewingDistance {\nViewingDistance_0 {\n"
                                             "Vesk/Config/Global/ViewDepth = '275'\n}\n}\n}\n}\n");
    // The quit, LConnect 0, is sent only after the client has sent its settings and its running
    // messages and the interval between its LConnect 4 messages has been held against 1500 to
    // 3500. LLaunch 3 and LConnect 2 must still come after it.
    ASSERT_TRUE(StartPeer("accept local 20000\n"
                          "wait local LSetting 1 20000\n"
                          "wait local LLaunch 4\n"
                          "wait local LConnect 4\n"
                          "wait local LSetting 2\n"
                          "interval local LConnect 4 1500 3500\n"
                          "send local LConnect 0\n"
                          "wait local LLaunch 3\n"
                          "wait local LConnect 2\n"
                          "exit\n"));
    ASSERT_TRUE(StartClient(" -autoconnect 127.0.0.1:" + std::to_string(m_iPort)));
    // The output or the log is printed on failure, since the exit code alone does not say which
    // step was missed.
    EXPECT_EQ(m_xClient.Wait(kiProgRunMs), 0) << ClientText();
    EXPECT_EQ(m_xPeer.Wait(kiProgRunMs), 0) << PeerLog();

    std::vector<std::string> vsWanted = {"Client App create", "Client App InitInstance start"};
    // Each step from 1 to 26 has to appear, in rising order. A step taken out of the start-up
    // fails here, while a further one would pass unnoticed, because other lines may lie between.
    for (int32_t i = 1; i <= 26; ++i) {
        vsWanted.push_back("Client App InitInstance " + std::to_string(i));
    }
    for (const char* pkLine :
         {"Client App InitInstance done", "Client App First Idle", "Client App First Tick", "Client first tick Wefa",
          "Client App Frame 0", "Client App ShowWindow", "Client App Shutdown initiated",
          "Client App Shutdown finished", "Client App deletion", "Client App deletion done"}) {
        vsWanted.push_back(pkLine);
    }
    ExpectInOrder(ClientLines(), vsWanted);

    // The keep-alive's write-back of the personalities reached the peer as
    // a settings message.
    const std::string sLog = PeerLog();
    // The last such message is taken, as earlier ones may have been sent before the change.
    const size_t iSetting = sLog.rfind("recv local LSetting 2 ");
    ASSERT_NE(iSetting, std::string::npos) << sLog;
    const std::string sLine = sLog.substr(iSetting, sLog.find('\n', iSetting) - iSetting);
    // The payload is the hex text after the line's last space. The test wrote 31 and looks for 15,
    // so the settings it supplied itself cannot satisfy the check.
    EXPECT_NE(ProgFromHex(sLine.substr(sLine.rfind(' ') + 1)).find("Personalities = '15'"), std::string::npos);
    EXPECT_NE(sLog.find("interval LConnect 4 "), std::string::npos);

    // The closing video is asked for and cannot be opened; without game
    // scripts in the test's data the game mode fails to start.
    const std::string sOut = ClientText();
    EXPECT_NE(sOut.find("video not readable: "), std::string::npos) << sOut;
    EXPECT_NE(sOut.find("Video/extro.bik"), std::string::npos);
    EXPECT_NE(sOut.find("Game::Init() failed"), std::string::npos);

    // Start-up applied the graphics options' level 0; the settings saved at
    // the end hold it and the choice.
    EXPECT_NE(sOut.find("graphics detail levels: 1"), std::string::npos);
    EXPECT_NE(sOut.find("graphics options written: level 0, custom 0"), std::string::npos);
    // The saved file is loaded afresh. The 275 stands only in the graphics options file and not in
    // the settings written above, so it must have come through the client. The default of -99
    // tells a missing key from the expected -1 and 0.
    CPropDB xSaved;
    ASSERT_TRUE(xSaved.Load(SettingsFile().string().c_str()).IsOk());
    EXPECT_STREQ(xSaved.GetValueS("Vesk/Config/Global/ViewDepth", "").c_str(), "275");
    EXPECT_EQ(xSaved.GetValueI("Vesk/Config/GfxOptions/GfxComponentLod_ViewingDistance_Limit", -99), -1);
    EXPECT_EQ(xSaved.GetValueI("Vesk/Config/GfxOptions/DefaultGfxComponentLod_Texture", -99), 0);

    // The members the libraries have are wired: none is reported absent.
    const char* const kapkWired[] = {
        "The terrain is absent",
        "The terrain renderer is absent",
        "The terrain renderer's block list is absent",
        "The object manager's render manager is absent",
        "The display-state manager is absent",
        "The object renderer is absent",
        "Vesk::CGFXObjRenderer needs",
        "The debris renderer is absent",
        "localiser: no text tables loaded",
        "absent: window manager",
        "window manager tick",
        "timer manager",
        "tech-tree filters",
        "object class reload",
        "add-on manager absent",
        "add-on language",
        "add-on switches absent",
        "texture manager absent",
        "absent: texture folders",
        "object classes, object renderer",
        "display states",
        "absent: sound events",
        "absent: sound managers",
        "UI click sounds",
        "Unhandled MSG: SSound",
        "absent: UI manager",
        "absent members: UI manager",
        "absent members: speech bubbles",
        "water reflection, speech bubbles",
        "forest client manager, statistics",
        "absent: the UI manager's feedback frames",
        "absent: graphics options",
    };
    // Searched in the whole output and not line by line, so a part of a message is enough to fail.
    for (const char* pkWired : kapkWired) {
        EXPECT_EQ(sOut.find(pkWired), std::string::npos) << pkWired;
    }

    // Sound: the driver opens on the session's sink (or says why not); the
    // three managers go in order.
    EXPECT_TRUE(sOut.find("sound driver opened") != std::string::npos ||
                sOut.find("InitListener() failed") != std::string::npos)
        << sOut;
    EXPECT_NE(sOut.find("sound events loaded: 0"), std::string::npos);
    const size_t kiClientSound = sOut.find("ExitInstance: client sound manager deleted");
    const size_t kiUISound = sOut.find("ExitInstance: UI click-sound player deleted");
    const size_t kiSounds = sOut.find("ExitInstance: 3D sound manager deleted");
    // One check for presence covers all three: npos is the largest value, so a missing client or
    // UI line cannot be less than the one after it and fails below.
    ASSERT_NE(kiSounds, std::string::npos);
    EXPECT_LT(kiClientSound, kiUISound);
    EXPECT_LT(kiUISound, kiSounds);
    // The UI goes before the engine's modules are shut down.
    const size_t iUIShut = sOut.find("ExitInstance: UI manager shut down");
    // Here the check is needed, because a missing line would give npos and pass the comparison
    // that follows.
    EXPECT_NE(iUIShut, std::string::npos);
    EXPECT_LT(kiSounds, iUIShut);
}

// "-leveled" starts the level editor instead of the game: its demo script,
// the main class of the editor's list, logs through the editor's wrap on
// the editor's script channel.
TEST_F(ClientProgramTest, TheLevelEditorRunsItsDemoScript)
{
    WriteSettings("DEMO000001", "");
    // The editor has a script folder and a list file of its own, and the list names the one script
    // copied in next to it.
    m_xRoot.Write("Data/leveled/Scripts/LevelEditor.ini", "main.zsl\n");
    m_xRoot.Write("Data/leveled/Scripts/main.zsl", ProgReadFile(TL_DEMO_LEVELED_SCRIPT));
    ASSERT_TRUE(StartPeer("accept local 20000\n"
                          "wait local LSetting 1 20000\n"
                          "wait local LSetting 2\n"
                          "wait local LLaunch 4\n"
                          "wait local LConnect 4\n"
                          "interval local LConnect 4 1500 3500\n"
                          "send local LConnect 0\n"
                          "wait local LLaunch 3\n"
                          "wait local LConnect 2\n"
                          "exit\n"));
    ASSERT_TRUE(StartClient(" -leveled -autoconnect 127.0.0.1:" + std::to_string(m_iPort)));
    EXPECT_EQ(m_xClient.Wait(kiProgRunMs), 0) << ClientText();
    EXPECT_EQ(m_xPeer.Wait(kiProgRunMs), 0) << PeerLog();
    const std::string sOut = ClientText();
    const size_t iLine = sOut.find("Demo: level editor started, time running, 0 undo steps");
    ASSERT_NE(iLine, std::string::npos) << sOut;
    // The channel's name has to stand on the same line ahead of the message, so only the text from
    // the line's start up to the message is searched. On the very first line there is no line end
    // before it, and the search starts at 0.
    const size_t iStart = sOut.rfind('\n', iLine);
    EXPECT_NE(
        sOut.substr(iStart == std::string::npos ? 0 : iStart, iLine - iStart).find("Zem.Client.ZSL.Leveleditor.Demo"),
        std::string::npos)
        << sOut;
    // This is the message the game mode gives without scripts; its absence shows that the game was
    // not started as well.
    EXPECT_EQ(sOut.find("Game::Init() failed"), std::string::npos);
}

// A hostile local data server: whatever it sends before its quit, or
// however it leaves after it, the client quits cleanly and in time.
struct HostileCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* m_pkName;
    const char* m_pkScript;  // after the client has said it runs
    // A line per unhandled record would make the flood a test of the log.
    bool m_bQuietConMgr = false;
};

class HostilePeerTest : public ClientProgramTest, public testing::WithParamInterface<HostileCase>
{};

TEST_P(HostilePeerTest, TheClientStillQuitsWithZeroInTime)
{
    // Tighter than the limit of the other tests, because ending in time is part of what is checked
    // here.
    const DWORD kiBoundMs = 30000;
    WriteSettings("DEMO000001", "", "",
                  GetParam().m_bQuietConMgr ? "Modules {\nZem.Client.ConMgr = 'Error'\n}\n" : std::string());
    // All cases share the beginning, up to the client's LLaunch 4, and the final exit. A case's
    // own script goes between them and therefore has to end with a line end.
    ASSERT_TRUE(
        StartPeer(std::string("accept local 20000\nwait local LLaunch 4 20000\n") + GetParam().m_pkScript + "exit\n"));
    ASSERT_TRUE(StartClient(""));
    EXPECT_EQ(m_xClient.Wait(kiBoundMs), 0) << ClientText();
    EXPECT_EQ(m_xPeer.Wait(kiBoundMs), 0) << PeerLog();
    EXPECT_EQ(ClientText().find("refused"), std::string::npos) << ClientText();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, HostilePeerTest, testing::Values(
    HostileCase{"Flood", "flood local 100000 LSetting 9\nsend local LConnect 0\nwait local LConnect 2 20000\n", true},
    HostileCase{"HeadersCutAtEveryByte", "cutframes local LSetting 9\nsend local LConnect 0\nwait local LConnect 2\n"},
    HostileCase{"QuitThenClose", "send local LConnect 0\nclose local\n"},
    HostileCase{"GarbageBeforeTheQuit", "rawsock local 00112233445566778899aabbccddeeff0011223344\n"
                                        "send local LConnect 0\nwait local LConnect 2\n"}),
    [](const testing::TestParamInfo<HostileCase>& p_krInfo) { return std::string(p_krInfo.param.m_pkName); });
// clang-format on

TEST_F(ClientProgramTest, TheShutAllMutexEndsTheClientAfterOneIteration)
{
    WriteSettings("DEMO000001", "");
    // Created before the client starts, so it is there at the first look. A named mutex disappears
    // with its last handle, so this one is kept open until the client has ended.
    HANDLE hShutAll = CreateMutexA(nullptr, FALSE, "VEQ_ZEM_ShutAll_Mutex");
    ASSERT_NE(hShutAll, nullptr);
    ASSERT_TRUE(StartPeer("accept local 20000\nwait local LLaunch 4 20000\nwait local LLaunch 3\nexit\n"));
    ASSERT_TRUE(StartClient(""));
    const int32_t iCode = m_xClient.Wait(kiProgRunMs);
    CloseHandle(hShutAll);
    EXPECT_EQ(iCode, 0) << ClientText();
    EXPECT_EQ(m_xPeer.Wait(kiProgRunMs), 0) << PeerLog();
    const std::vector<std::string> vsLines = ClientLines();
    ExpectInOrder(vsLines, {"Client App First Idle", "Client App Frame 0", "Client App Shutdown finished"});
    // One iteration is traced as frame 0. The window is shown no earlier than the second, so
    // neither frame 1 nor ShowWindow may appear.
    EXPECT_EQ(std::count(vsLines.begin(), vsLines.end(), "Client App Frame 1"), 0);
    EXPECT_EQ(std::count(vsLines.begin(), vsLines.end(), "Client App ShowWindow"), 0);
}

TEST_F(ClientProgramTest, WithoutTheLocalDataServerTheStartFailsWithOne)
{
    WriteSettings("DEMO000001", "");
    // No peer was started, so nothing of this test listens on the port in the settings.
    ASSERT_TRUE(StartClient(""));
    EXPECT_EQ(m_xClient.Wait(kiProgRunMs), 1) << ClientText();
    // The launcher is told that the client runs even though the start then fails; its record may
    // come late, so this waits for it.
    EXPECT_NE(StandInLog(true).find(" -clientrunning"), std::string::npos);
    EXPECT_NE(ClientText().find("connection to local data failed"), std::string::npos);
    const std::vector<std::string> vsLines = ClientLines();
    ExpectInOrder(vsLines, {"Client App InitInstance start", "Client App Shutdown initiated",
                            "Client App Shutdown finished", "Client App deletion done"});
    // The start ends before the first numbered step, yet the shutdown lines above are complete.
    EXPECT_EQ(std::count(vsLines.begin(), vsLines.end(), "Client App InitInstance 1"), 0);
}

TEST_F(ClientProgramTest, WithDbgTheStartGoesOnWithoutTheLocalDataServer)
{
    WriteSettings("DEMO000001", "");
    ASSERT_TRUE(StartClient(" -dbg"));
    const HWND hWnd = ProgWaitForWindow(m_xClient.Id(), "TessalandWinClass", nullptr);
    ASSERT_NE(hWnd, nullptr) << ClientText();
    // The window is shown by the second iteration; then it is closed.
    for (int32_t i = 0; i < 200 && !IsWindowVisible(hWnd); ++i) {
        Sleep(50);
    }
    // Posted and not sent, so the test does not block on the client's handling of it.
    PostMessageA(hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(m_xClient.Wait(kiProgRunMs), 0) << ClientText();
    ExpectInOrder(ClientLines(),
                  {"Client App InitInstance done", "Client App ShowWindow", "Client App Shutdown finished"});
    EXPECT_EQ(StandInLog().find("-setting"), std::string::npos);
}

TEST_F(ClientProgramTest, AShortHostIdSendsThePlayerToTheLauncherAndSavesNothing)
{
    // Nine characters, one fewer than the DEMO000001 of the other tests.
    WriteSettings("123456789", "");
    const std::string sBefore = ProgReadFile(SettingsFile());
    ASSERT_TRUE(StartClient(""));
    EXPECT_EQ(m_xClient.Wait(kiProgRunMs), -1) << ClientText();
    EXPECT_NE(StandInLog(true).find(" -setting -nolaunch"), std::string::npos);
    // No wait is needed here, as the check before it has already seen the record.
    EXPECT_EQ(StandInLog().find("-clientrunning"), std::string::npos);
    // Compared as a whole, so a rewrite that changed even one character would be noticed.
    EXPECT_EQ(ProgReadFile(SettingsFile()), sBefore);
}

TEST_F(ClientProgramTest, VersionShowsTheBoxAndEndsWithoutALink)
{
    WriteSettings("DEMO000001", "");
    const std::string sBefore = ProgReadFile(SettingsFile());
    // The switch stands inside a longer word on purpose: it has to be recognised there too.
    ASSERT_TRUE(StartClient(" x-versionx"));
    // Message boxes share one window class, so this one is looked for by its title.
    const HWND hBox = ProgWaitForWindow(m_xClient.Id(), nullptr, "Game Client");
    ASSERT_NE(hBox, nullptr);
    // The same message that a click on OK gives the box.
    PostMessageA(hBox, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(m_xClient.Wait(kiProgRunMs), 0);
    // The client has ended by now and has left no record of a launcher start.
    EXPECT_FALSE(fs::exists(m_xRoot / "bin/Tessaland.exe.cmdline.txt"));
    EXPECT_EQ(ClientText().find("Client App create"), std::string::npos);
    EXPECT_EQ(ProgReadFile(SettingsFile()), sBefore);
}

TEST_F(ClientProgramTest, CompileBuildsTheApplicationOnlyAndSavesNothing)
{
    WriteSettings("DEMO000001", "");
    const std::string sBefore = ProgReadFile(SettingsFile());
    // An archive already there is compiled again all the same.
    char vcTemp[MAX_PATH + 1] = {};
    // The archive goes to the temp folder, which the client inherits from this process, and not
    // below m_xRoot, so its path is worked out here.
    ASSERT_GT(GetTempPathA(MAX_PATH, vcTemp), 0u);
    const fs::path xArchive = fs::path(vcTemp) / "Quillmarsh/Tessaland/Game.zbc";
    fs::create_directories(xArchive.parent_path());
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // and free before the client starts.
    std::ofstream(xArchive, std::ios::binary) << "stale";
    ASSERT_TRUE(StartClient(" -compile"));
    EXPECT_EQ(m_xClient.Wait(kiProgRunMs), 0) << ClientText();
    const std::vector<std::string> vsLines = ClientLines();
    ExpectInOrder(vsLines, {"Client App create", "Client App PreCompileScripts", "Client App deletion done"});
    EXPECT_EQ(std::count(vsLines.begin(), vsLines.end(), "Client App InitInstance start"), 0);
    EXPECT_FALSE(fs::exists(m_xRoot / "bin/Tessaland.exe.cmdline.txt"));
    EXPECT_EQ(ProgReadFile(SettingsFile()), sBefore);
    EXPECT_NE(ProgReadFile(xArchive), "stale");
    // A missing or empty file would also differ from "stale", so the size is checked as well.
    EXPECT_GT(fs::file_size(xArchive), 0u);
    // No window was opened: the game mode's trace never came.
    EXPECT_EQ(std::count(vsLines.begin(), vsLines.end(), "Client App ShowWindow"), 0);
    // The prefix's temp folder outlives the test: leave no archive for later runs to find.
    std::error_code xIgnored;
    // With an error code the removal does not throw, and a failed clean-up does not fail the test.
    fs::remove(xArchive, xIgnored);
}

}  // namespace

namespace {

// The pixels of an uncompressed true-colour TGA as ARGB words (alpha 255
// for 24 bits), top row first; empty when the file is no such TGA.
std::vector<uint32_t> ProgReadTga(const fs::path& p_krPath, int32_t& po_riWidth, int32_t& po_riHeight)
{
    const std::string sData = ProgReadFile(p_krPath);
    // The header takes 18 bytes, and byte 2 is the image type, where 2 means uncompressed true
    // colour.
    if (sData.size() < 18 || sData[2] != 2) {
        return {};
    }
    const auto fnByte = [&sData](size_t p_iAt) { return static_cast<uint8_t>(sData[p_iAt]); };
    // Two bytes, the low one first: 0x20 and 0x03 give 0x0320 = 800.
    po_riWidth = fnByte(12) | (fnByte(13) << 8);
    po_riHeight = fnByte(14) | (fnByte(15) << 8);
    const int32_t iBytes = fnByte(16) / 8;
    // Bit 5 of the descriptor byte is set when the first row in the file is the top one.
    const bool bTopDown = (fnByte(17) & 0x20) != 0;
    // Byte 0 is the length of an optional text between header and pixels, which has to be skipped.
    const size_t iStart = 18 + fnByte(0);
    // Checked before any pixel is read, so a file cut short gives an empty result. Width and
    // height are already set by then, so a caller has to look at the pixels first.
    if ((iBytes != 3 && iBytes != 4) ||
        sData.size() < iStart + static_cast<size_t>(po_riWidth) * static_cast<size_t>(po_riHeight) * iBytes) {
        return {};
    }
    std::vector<uint32_t> viPixels(static_cast<size_t>(po_riWidth) * static_cast<size_t>(po_riHeight));
    for (int32_t iRow = 0; iRow < po_riHeight; ++iRow) {
        // A file stored bottom up is turned over: with 600 rows, row 0 of the result is row 599 of
        // the file.
        const int32_t iFileRow = bTopDown ? iRow : po_riHeight - 1 - iRow;
        for (int32_t iCol = 0; iCol < po_riWidth; ++iCol) {
            const size_t iAt = iStart + (static_cast<size_t>(iFileRow) * po_riWidth + iCol) * iBytes;
            const uint32_t iAlpha = iBytes == 4 ? fnByte(iAt + 3) : 0xFFu;
            // The file holds blue, green, red and perhaps alpha, so opaque black becomes
            // 0xFF000000 with either pixel size.
            viPixels[static_cast<size_t>(iRow) * po_riWidth + iCol] =
                fnByte(iAt) | (fnByte(iAt + 1) << 8) | (fnByte(iAt + 2) << 16) | (iAlpha << 24);
        }
    }
    return viPixels;
}

// The length is tested first, which makes the fixed positions below valid: 4 + 8 + 1 + 6 + 4 = 23
// characters, with the underscore at 12 and the ending at 19. Only digits are asked for in
// between, not a real date.
bool ProgIsScreenshotName(const std::string& p_krName)
{
    // "Scr_YYYYMMDD_hhmmss.tga"
    if (p_krName.size() != 23 || p_krName.rfind("Scr_", 0) != 0 || p_krName.substr(19) != ".tga" ||
        p_krName[12] != '_') {
        return false;
    }
    for (size_t i = 4; i < 19; ++i) {
        if (i != 12 && (p_krName[i] < '0' || p_krName[i] > '9')) {
            return false;
        }
    }
    return true;
}

// Runs the client with the given "Vesk/Global" lines, presses Print Screen
// the way the player does and reads the one screenshot it writes.
class ClientScreenshotTest : public ClientProgramTest
{
protected:
    // Its fatal assertions return from this method only, so a test calls it inside
    // ASSERT_NO_FATAL_FAILURE; otherwise it would go on with no pixels.
    void TakeShot(const std::string& p_krVeskGlobal)
    {
        WriteSettings("DEMO000001", "", p_krVeskGlobal);
        // The delay of 5000 keeps the client running long enough for the pause and the key press
        // below before the quit is sent.
        ASSERT_TRUE(StartPeer("accept local 20000\n"
                              "wait local LSetting 1 20000\n"
                              "wait local LLaunch 4\n"
                              "delay 5000\n"
                              "send local LConnect 0\n"
                              "wait local LLaunch 3\n"
                              "wait local LConnect 2\n"
                              "exit\n"));
        ASSERT_TRUE(StartClient(""));
        const HWND hWnd = ProgWaitForWindow(m_xClient.Id(), "TessalandWinClass", nullptr);
        ASSERT_NE(hWnd, nullptr) << ClientText();
        // A few frames first, then the key as the player presses it.
        Sleep(1500);
        // A repeat count of 1 with the scan code 0x37 in bits 16 to 23. The release adds bits 30
        // and 31, which say that the key was down and is now going up.
        const LPARAM iDown = 1 | (0x37 << 16);
        PostMessageA(hWnd, WM_KEYDOWN, VK_SNAPSHOT, iDown);
        PostMessageA(hWnd, WM_KEYUP, VK_SNAPSHOT, iDown | (static_cast<LPARAM>(3) << 30));
        EXPECT_EQ(m_xClient.Wait(kiProgRunMs), 0) << ClientText();
        EXPECT_EQ(m_xPeer.Wait(kiProgRunMs), 0) << PeerLog();

        std::vector<fs::path> vxShots;
        // The docs folder is where the ".paths" file sends the user's documents; it is searched to
        // any depth, and the subfolder's name is checked afterwards.
        for (const fs::directory_entry& krEntry : fs::recursive_directory_iterator(m_xRoot / "docs")) {
            if (krEntry.path().filename().string().rfind("Scr_", 0) == 0) {
                vxShots.push_back(krEntry.path());
            }
        }
        // Exactly one: a press and its release must not make two shots.
        ASSERT_EQ(vxShots.size(), 1U) << ClientText();
        EXPECT_TRUE(ProgIsScreenshotName(vxShots[0].filename().string())) << vxShots[0];
        EXPECT_EQ(vxShots[0].parent_path().filename(), "Screenshots");
        m_viPixels = ProgReadTga(vxShots[0], m_iWidth, m_iHeight);
        ASSERT_FALSE(m_viPixels.empty()) << vxShots[0];
        // With at least 16 pixels each way the halves, quarters and eighths that the tests cut out
        // are not empty.
        ASSERT_GE(m_iWidth, 16);
        ASSERT_GE(m_iHeight, 16);
    }

    // Pixels in [p_iLeft, p_iRight) x [p_iTop, p_iBottom) other than opaque black.
    int32_t CountNotBlack(int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom) const
    {
        // The whole word is compared, so a black pixel that is not opaque counts as well. The
        // rectangle must lie inside the picture, as the index is not checked.
        int32_t iOther = 0;
        for (int32_t iRow = p_iTop; iRow < p_iBottom; ++iRow) {
            for (int32_t iCol = p_iLeft; iCol < p_iRight; ++iCol) {
                iOther += m_viPixels[static_cast<size_t>(iRow) * m_iWidth + iCol] != 0xFF000000u ? 1 : 0;
            }
        }
        return iOther;
    }

    std::vector<uint32_t> m_viPixels;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
};

TEST_F(ClientScreenshotTest, PrintScreenWritesATgaOfTheClearedFrame)
{
    // Only the middle is checked, half of the width and half of the height: columns 200 to 599 and
    // rows 150 to 449 of an 800 x 600 shot.
    ASSERT_NO_FATAL_FAILURE(TakeShot("ScreenshotFileFormat = 'tga'\n"));
    // Nothing is drawn inside the frame yet: it holds the cleared colour,
    // opaque black, which the shot must take before the frame is presented.
    EXPECT_EQ(CountNotBlack(m_iWidth / 4, m_iHeight / 4, m_iWidth * 3 / 4, m_iHeight * 3 / 4), 0);
}

// The extra settings text closes the Global block of Vesk and opens RTLogging beside it; the brace
// that WriteSettings adds then closes RTLogging.
TEST_F(ClientScreenshotTest, OnScreenStatisticsAreInTheShot)
{
    // The frame statistics are drawn on top of the frame before the shot
    // takes it; the rest of the frame stays cleared.
    ASSERT_NO_FATAL_FAILURE(TakeShot("ScreenshotFileFormat = 'tga'\n}\nRTLogging {\nClientOSD = '2'\n"));
    // The text is expected at the top left. More than 50 pixels are asked for, so a few stray ones
    // do not pass as statistics, and the region below starts at half the height, clear of this
    // one.
    EXPECT_GT(CountNotBlack(0, 0, m_iWidth / 2, m_iHeight / 8), 50);
    EXPECT_EQ(CountNotBlack(m_iWidth / 4, m_iHeight / 2, m_iWidth * 3 / 4, m_iHeight * 3 / 4), 0);
}

}  // namespace
