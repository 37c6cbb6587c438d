// The launcher's decisions against a recording host: which files count,
// what is shown, what is started with which parameters.
#include "ConnectLauncher.h"
#include "ConnectTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Run compares each text with this marker by content, so it can stand among ordinary file texts in
// the same list.
const char* const kpkMissing = "<missing>";  // a token naming no file
// Both this text and the parameters below follow from FullConnect: the question takes Description
// and Address, the parameters are "-autoconnect ", the Address, a blank and Params. A change to
// FullConnect must be repeated here.
const char* const kpkRealmQuestion = "Would you like to connect to\r\nTest Realm\r\nat realm.example:5000?";
const char* const kpkRealmParams = "-autoconnect realm.example:5000 -fast \"two words\"";

// Run turns texts into files and a command line, RunLine feeds such a line to a new launcher, and
// the tests then read what m_xHost recorded. Records pile up over several runs within one test, so
// a test that loops has to clear the lists it counts.
class ConnectRun : public testing::Test
{
protected:
    // The program's own path is the first token; like an executable it is a
    // binary file that must be tried and skipped.
    void SetUp() override
    {
        // The length is given because the bytes contain zeros; built from the literal alone, the
        // string would end after its third byte. The 16 includes the literal's closing zero.
        m_sProgram = m_xDir.Write("TLConnect.exe", std::string("MZ\x90\0\3\0\0\0\4\0{\xff\xfe}\0", 16));
    }

    // Each text becomes a file and a token, in order; kpkMissing a token
    // naming a file that does not exist.
    int32_t Run(const std::vector<std::string>& p_krvsTexts)
    {
        std::vector<std::string> vsTokens;
        for (size_t i = 0; i < p_krvsTexts.size(); ++i) {
            const std::string sName = "connect " + std::to_string(i) + ".tlc";
            // The names hold a blank, as in "connect 0.tlc", so each token depends on the quotes
            // CommandLine adds. A later Run in the same test overwrites these files from index 0
            // on.
            vsTokens.push_back(p_krvsTexts[i] == kpkMissing ? m_xDir / sName : m_xDir.Write(sName, p_krvsTexts[i]));
        }
        return RunLine(CommandLine(m_sProgram, vsTokens));
    }

    int32_t RunLine(const std::string& p_krLine)
    {
        // A new launcher for each line keeps values read in one run out of the next.
        CConnectLauncher xLauncher(m_xHost);
        return xLauncher.Run(YCmdLine(p_krLine.c_str()), m_xDir.Folder().c_str());
    }

    std::vector<std::string> ShownTexts() const
    {
        std::vector<std::string> vsTexts;
        for (const CShown& krShown : m_xHost.m_vxShown) {
            vsTexts.push_back(krShown.m_sText);
        }
        return vsTexts;
    }

    CScratchFolder m_xDir;
    CFakeHost m_xHost;
    std::string m_sProgram;
};

TEST_F(ConnectRun, EmptyCommandLineEndsAtOnce)
{
    // Even the program's own path is absent here, unlike in the ProgramPathOnly case, which has
    // one token to try and skip.
    EXPECT_EQ(0, RunLine(""));
    EXPECT_TRUE(m_xHost.m_vxShown.empty());
    EXPECT_TRUE(m_xHost.m_vsMutexNames.empty());
    EXPECT_TRUE(m_xHost.m_vxStarted.empty());
}

// One run and its expected outcome. An empty m_vsShown also means that the mutex must not have
// been asked for. m_pkParams is compared only when m_pkStartName is set.
struct CRunCase
{
    const char* m_pkName;
    std::vector<std::string> m_vsFiles;
    bool m_bRunning;
    int32_t m_iAnswer;
    std::vector<std::string> m_vsShown;  // message texts, in order
    const char* m_pkStartName;           // in the launcher's folder; null: nothing starts
    const char* m_pkParams;
};

const int32_t kiNo = 7;  // IDNO

// The last accepted file supplies all the values, and a key it lacks becomes empty instead of
// falling back on an earlier file. So a second file without Address silences the whole run, while
// one without Launcher still asks but starts nothing. FileType must match in case and to the last
// blank. In the cleaned names each "..", slash, backslash and colon becomes one underscore:
// "..\Games\Evil.exe" gives "_", "_", "Games", "_", "Evil.exe", and the four dots in the other row
// give two.
const CRunCase kvxRunCases[] = {
    {"ProgramPathOnly", {}, false, kiConnectAnswerYes, {}, nullptr, nullptr},
    {"OneFile",
     {ConnectText(FullConnect())},
     false,
     kiConnectAnswerYes,
     {kpkRealmQuestion},
     "Tessaland.exe",
     kpkRealmParams},
    {"AnswerNo", {ConnectText(FullConnect())}, false, kiNo, {kpkRealmQuestion}, nullptr, nullptr},
    {"GameRunning",
     {ConnectText(FullConnect())},
     true,
     kiConnectAnswerYes,
     {"Tessaland is already running"},
     nullptr,
     nullptr},
    {"SecondFileWinsAndMissingKeyIsEmpty",
     {ConnectText(FullConnect()),
      ConnectText(Without(
          With(With(With(FullConnect(), "Description", "Second"), "Address", "10.0.0.2"), "Launcher", "Other.exe"),
          "Params"))},
     false,
     kiConnectAnswerYes,
     {"Would you like to connect to\r\nSecond\r\nat 10.0.0.2?"},
     "Other.exe",
     "-autoconnect 10.0.0.2 "},
    {"MissingDescriptionInSecondIsEmpty",
     {ConnectText(FullConnect()), ConnectText(Without(FullConnect(), "Description"))},
     false,
     kiConnectAnswerYes,
     {"Would you like to connect to\r\n\r\nat realm.example:5000?"},
     "Tessaland.exe",
     kpkRealmParams},
    {"MissingLauncherInSecondStartsNothing",
     {ConnectText(FullConnect()), ConnectText(Without(FullConnect(), "Launcher"))},
     false,
     kiConnectAnswerYes,
     {kpkRealmQuestion},
     nullptr,
     nullptr},
    {"NoAddress", {ConnectText(Without(FullConnect(), "Address"))}, false, kiConnectAnswerYes, {}, nullptr, nullptr},
    {"EmptyAddress",
     {ConnectText(With(FullConnect(), "Address", ""))},
     false,
     kiConnectAnswerYes,
     {},
     nullptr,
     nullptr},
    {"SecondWithoutAddressClearsIt",
     {ConnectText(FullConnect()), ConnectText(Without(FullConnect(), "Address"))},
     false,
     kiConnectAnswerYes,
     {},
     nullptr,
     nullptr},
    {"WrongFileTypeSkipped",
     {ConnectText(FullConnect()),
      ConnectText(With(With(FullConnect(), "FileType", "tlconnect"), "Address", "b.example")),
      ConnectText(With(With(FullConnect(), "FileType", "TLConnect "), "Address", "c.example")),
      ConnectText(Without(With(FullConnect(), "Address", "d.example"), "FileType"))},
     false,
     kiConnectAnswerYes,
     {kpkRealmQuestion},
     "Tessaland.exe",
     kpkRealmParams},
    {"OnlyWrongFileType",
     {ConnectText(With(FullConnect(), "FileType", "TLConnect2"))},
     false,
     kiConnectAnswerYes,
     {},
     nullptr,
     nullptr},
    {"UnreadableAndBrokenTokensSkipped",
     {ConnectText(FullConnect()), kpkMissing, "Connect = {", ""},
     false,
     kiConnectAnswerYes,
     {kpkRealmQuestion},
     "Tessaland.exe",
     kpkRealmParams},
    {"LauncherLeavingTheFolderIsCleaned",
     {ConnectText(With(FullConnect(), "Launcher", "..\\Games\\Evil.exe"))},
     false,
     kiConnectAnswerYes,
     {kpkRealmQuestion},
     "__Games_Evil.exe",
     kpkRealmParams},
    {"LauncherWithDriveAndSlashesIsCleaned",
     {ConnectText(With(FullConnect(), "Launcher", "C:/Windows/..../cmd.exe"))},
     false,
     kiConnectAnswerYes,
     {kpkRealmQuestion},
     "C__Windows____cmd.exe",
     kpkRealmParams},
    {"EmptyParamsEndInABlank",
     {ConnectText(With(FullConnect(), "Params", ""))},
     false,
     kiConnectAnswerYes,
     {kpkRealmQuestion},
     "Tessaland.exe",
     "-autoconnect realm.example:5000 "},
};

class ConnectRunCases : public ConnectRun, public testing::WithParamInterface<CRunCase>
{};

TEST_P(ConnectRunCases, ShowsAndStartsAsExpected)
{
    const CRunCase& krCase = GetParam();
    // The host hands out both values while the launcher runs, so they must be set before Run.
    m_xHost.m_bRunning = krCase.m_bRunning;
    m_xHost.m_iAnswer = krCase.m_iAnswer;

    // The result is 0 for every row, also when nothing is started; the outcomes differ only in
    // what the host recorded.
    EXPECT_EQ(0, Run(krCase.m_vsFiles));

    EXPECT_EQ(krCase.m_vsShown, ShownTexts());
    // The running game is only tested once there is somewhere to connect to.
    EXPECT_EQ(krCase.m_vsShown.empty() ? 0u : 1u, m_xHost.m_vsMutexNames.size());
    // A row without a start name ends here, before its null pointers could be compared with
    // strings.
    if (krCase.m_pkStartName == nullptr) {
        EXPECT_TRUE(m_xHost.m_vxStarted.empty());
        return;
    }
    // Fatal on purpose, since the next line takes the first entry of the list.
    ASSERT_EQ(1u, m_xHost.m_vxStarted.size());
    const CStarted& krStart = m_xHost.m_vxStarted[0];
    // Folder() ends in a separator, so plain joining gives the full path.
    EXPECT_EQ(m_xDir.Folder() + krCase.m_pkStartName, krStart.m_sFile);
    EXPECT_EQ(krCase.m_pkParams, krStart.m_sParams);
    EXPECT_EQ(m_xDir.Folder(), krStart.m_sFolder);
    // The folder is entered before the start.
    EXPECT_EQ(std::vector<std::string>{m_xDir.Folder()}, m_xHost.m_vsFolders);
}

// The row names become part of the test names, so they must be unique and keep to characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectRunCases, testing::ValuesIn(kvxRunCases),
                         [](const testing::TestParamInfo<CRunCase>& p_krInfo) { return p_krInfo.param.m_pkName; });

TEST_F(ConnectRun, BoxesCarryCaptionIconsAndButtons)
{
    m_xHost.m_iAnswer = kiNo;
    Run({ConnectText(FullConnect())});
    // The second run meets a running game, so its box is the error and not the question. The first
    // run's records stay in the host, which is why two boxes and two mutex names are expected
    // below.
    m_xHost.m_bRunning = true;
    Run({ConnectText(FullConnect())});

    ASSERT_EQ(2u, m_xHost.m_vxShown.size());
    EXPECT_EQ("TessaLand Connect", m_xHost.m_vxShown[0].m_sCaption);
    // The style is compared as a whole, so an additional flag would fail as well as a missing one.
    EXPECT_EQ(kiConnectBoxIconQuestion | kiConnectBoxYesNo, m_xHost.m_vxShown[0].m_iStyle);
    EXPECT_EQ("TessaLand Connect", m_xHost.m_vxShown[1].m_sCaption);
    EXPECT_EQ(kiConnectBoxIconError | kiConnectBoxOk, m_xHost.m_vxShown[1].m_iStyle);
    EXPECT_EQ(std::vector<std::string>(2, "VEQ_ZEM_LocalData_Mutex"), m_xHost.m_vsMutexNames);
}

// An address may only be a plain host or host:port; a file with any other
// is skipped like an unreadable one, so an earlier file's values stay.
class ConnectAddress : public ConnectRun, public testing::WithParamInterface<const char*>
{};

TEST_P(ConnectAddress, HostileAddressSkipsTheFile)
{
    // Params differs from the usual value so that a leak shows: if the refused file replaced only
    // the parameters, the last check would see "-x".
    const std::string sHostile = ConnectText(With(With(FullConnect(), "Address", GetParam()), "Params", "-x"));

    Run({sHostile});
    EXPECT_TRUE(m_xHost.m_vxShown.empty());
    EXPECT_TRUE(m_xHost.m_vxStarted.empty());
    // Guards the call to back() below, which needs at least one log line.
    ASSERT_FALSE(m_xHost.m_vsLog.empty());
    EXPECT_NE(std::string::npos, m_xHost.m_vsLog.back().find("bad address"));

    // The first run left no box and no start behind, so the counts below belong to this run alone.
    Run({ConnectText(FullConnect()), sHostile});
    EXPECT_EQ(std::vector<std::string>{kpkRealmQuestion}, ShownTexts());
    ASSERT_EQ(1u, m_xHost.m_vxStarted.size());
    EXPECT_EQ(kpkRealmParams, m_xHost.m_vxStarted[0].m_sParams);
}

// No name function is passed, so the tests are numbered; these values hold characters that test
// names may not contain. They cover leading dashes, white space and control characters, quotes,
// shell characters, path separators and bytes outside ASCII.
INSTANTIATE_TEST_SUITE_P(Hostile, ConnectAddress,
                         testing::Values("realm.example -exec calc.exe", "-evil", "--help", "realm.example\t-x",
                                         "realm.example\r\n-x", "a\"b", "\"realm.example\"", "realm&calc", "realm|calc",
                                         "realm;calc", "realm%PATH%", "realm/../x", "realm\\x", "r\xC3\xA4lm.example",
                                         "realm,x", "user@realm", "realm\x7f"));

TEST_F(ConnectRun, PlainAddressesPass)
{
    // A dash is refused only at the front, so "x-" passes where "-evil" does not, and "::1" shows
    // that more than one colon is allowed.
    for (const char* pkAddress : {"localhost", "realm.example", "10.0.0.1:5000", "a-b.example:1", "::1", "x-"}) {
        SCOPED_TRACE(pkAddress);
        // The host outlives the loop; without this the second address would find two starts.
        m_xHost.m_vxStarted.clear();
        Run({ConnectText(With(FullConnect(), "Address", pkAddress))});
        ASSERT_EQ(1u, m_xHost.m_vxStarted.size());
        EXPECT_EQ(std::string("-autoconnect ") + pkAddress + " -fast \"two words\"", m_xHost.m_vxStarted[0].m_sParams);
    }
}

// A Launcher value that cannot name a file in the folder starts nothing,
// after the user has agreed, and without a message.
TEST_F(ConnectRun, LauncherNamingNoFileStartsNothing)
{
    // Unlike separators and "..", which are replaced and still lead to a start, these characters
    // and the names of only blanks and dots make the launcher give up on the value.
    for (const char* pkLauncher : {"", ".", ". .", " ", "Tessaland.exe\" -evil \"x", "\"Tessaland.exe\"", "Tess<a>.exe",
                                   "Tess|a.exe", "Tess?.exe", "Tess*.exe", "Tess\tland.exe"}) {
        SCOPED_TRACE(pkLauncher);
        // Each round shows the question again, so only this list is cleared. Starts and folder
        // changes must stay empty over all rounds.
        m_xHost.m_vxShown.clear();
        Run({ConnectText(With(FullConnect(), "Launcher", pkLauncher))});
        EXPECT_EQ(std::vector<std::string>{kpkRealmQuestion}, ShownTexts());
        EXPECT_TRUE(m_xHost.m_vxStarted.empty());
        EXPECT_TRUE(m_xHost.m_vsFolders.empty());
    }
}

// Blanks and dots inside a name are part of it; the parameters never join
// the file name.
TEST_F(ConnectRun, LauncherWithBlanksStaysOneFileName)
{
    // The " -evil" part would become a parameter if file and parameters were joined unquoted into
    // one line.
    Run({ConnectText(With(FullConnect(), "Launcher", "Tessa Land -evil.v2.exe"))});
    ASSERT_EQ(1u, m_xHost.m_vxStarted.size());
    EXPECT_EQ(m_xDir.Folder() + "Tessa Land -evil.v2.exe", m_xHost.m_vxStarted[0].m_sFile);
    EXPECT_EQ(kpkRealmParams, m_xHost.m_vxStarted[0].m_sParams);
}

// Without its own folder the name would be looked up elsewhere.
TEST_F(ConnectRun, UnknownOwnFolderStartsNothing)
{
    const std::string sFile = m_xDir.Write("good.tlc", ConnectText(FullConnect()));
    CConnectLauncher xLauncher(m_xHost);
    // RunLine always passes the scratch folder, so the launcher is called directly here with an
    // empty one. The question still appears, as in the other cases where only the start fails.
    xLauncher.Run(YCmdLine(CommandLine(m_sProgram, {sFile}).c_str()), YStr());
    EXPECT_EQ(std::vector<std::string>{kpkRealmQuestion}, ShownTexts());
    EXPECT_TRUE(m_xHost.m_vxStarted.empty());
}

// Tokens are split by blanks and grouped by double or single quotes.
TEST_F(ConnectRun, QuotedTokensNameFilesWithBlanks)
{
    const std::string sFirst = m_xDir.Write("first file.tlc", ConnectText(FullConnect()));
    const std::string sSecond =
        m_xDir.Write("second file.tlc", ConnectText(With(FullConnect(), "Description", "Second")));
    // The box names "Second", which shows that the token in single quotes was read, and read after
    // the first.
    RunLine("\"" + m_sProgram + "\" \"" + sFirst + "\" '" + sSecond + "'");
    EXPECT_EQ(std::vector<std::string>{"Would you like to connect to\r\nSecond\r\nat realm.example:5000?"},
              ShownTexts());

    // Unquoted, the blank splits the name into two tokens that name nothing.
    m_xHost.m_vxShown.clear();
    // The line now holds the path up to "first" and, apart from it, "file.tlc".
    RunLine(m_sProgram + " " + sFirst);
    EXPECT_TRUE(m_xHost.m_vxShown.empty());
}

// Calls ReadConnectFile without a command line. Its result tells whether the file was accepted,
// and a refused file must leave all four values of the one before untouched.
TEST(ConnectFile, ValuesOfTheLastAcceptedFile)
{
    CScratchFolder xDir;
    CFakeHost xHost;
    CConnectLauncher xLauncher(xHost);
    EXPECT_TRUE(xLauncher.ReadConnectFile(xDir.Write("a.tlc", ConnectText(FullConnect())).c_str()));
    EXPECT_FALSE(
        xLauncher.ReadConnectFile(xDir.Write("b.tlc", ConnectText(With(FullConnect(), "FileType", "Other"))).c_str()));
    EXPECT_STREQ("Test Realm", xLauncher.GetDescription().c_str());
    EXPECT_STREQ("realm.example:5000", xLauncher.GetAddress().c_str());
    EXPECT_STREQ("Tessaland.exe", xLauncher.GetLauncher().c_str());
    EXPECT_STREQ("-fast \"two words\"", xLauncher.GetParams().c_str());

    // Only top-level values count.
    EXPECT_TRUE(xLauncher.ReadConnectFile(
        xDir.Write("c.tlc",
                   "Connect {\r\n\tFileType = TLConnect\r\n\tSub {\r\n\t\tAddress = deep.example\r\n\t}\r\n}\r\n")
            .c_str()));
    // The file is accepted for its FileType alone. The nested Address is not picked up, and the
    // address and launcher from a.tlc are gone rather than kept.
    EXPECT_TRUE(xLauncher.GetAddress().IsEmpty());
    EXPECT_TRUE(xLauncher.GetLauncher().IsEmpty());
}

}  // namespace
