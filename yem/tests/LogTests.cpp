/*
 * Checks YLog from level names to finished lines, with CaptureLine as its output. The fixture
 * builds a YConfig over a temporary folder and a YLog on top of it; the log reads its default
 * level and channel thresholds from there and writes them back. Messages pass through Write, which
 * filters by threshold, formats the line and hands it to the output. The configuration has to
 * exist before the log and outlive it, because the log keeps using it for saving.
 */
#include "yem/yLog.h"

#include "FileTestDir.h"
#include "yem/yConfig.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Guards the list while several threads log at once. The tests read the list without it, which is
// fine only once those threads have been joined.
std::mutex g_xLinesLock;
std::vector<std::string> g_vsLines;

void CaptureLine(const char* p_pkLine)
{
    std::lock_guard<std::mutex> xGuard(g_xLinesLock);
    g_vsLines.push_back(p_pkLine);
}

std::string Str(const YStr& p_krText)
{
    return p_krText.c_str();
}

// The null file and line -1 leave the source position off the line.
YLogContext At(int32_t p_iChannel, int32_t p_iLevel)
{
    return YLogContext{p_iChannel, p_iLevel, nullptr, -1};
}

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override { g_vsLines.clear(); }

    // A configuration over a fresh folder; the settings text (if any) is
    // the user product layer.
    YConfig& Config(const char* p_pkSettings = nullptr)
    {
        // The file has to be written before the YConfig is built, as no reload follows. Its two
        // inner folder names must match the names given to YConfig below. Do not call this again
        // while a log over the previous configuration still lives.
        if (p_pkSettings != nullptr) {
            const std::filesystem::path xFile = m_xDir.Path() / "user/Quillmarsh/Tessaland/Settings.cfg";
            std::filesystem::create_directories(xFile.parent_path());
            CTestDir::WriteFile(xFile.string(), p_pkSettings);
        }
        YConfig::CBaseFolders xBase;
        xBase.m_sCommonAppData = (m_xDir / "common").c_str();
        xBase.m_sUserAppData = (m_xDir / "user").c_str();
        m_pxConfig = std::make_unique<YConfig>(xBase, "Quillmarsh", "Tessaland");
        return *m_pxConfig;
    }

    // On a second call the new log is built before the old one is destroyed. A test that needs the
    // old log's state saved first must reset m_pxLog itself.
    YLog& Log(YConfig* p_pxConfig = nullptr, const char* p_pkExe = "C:\\Games\\TLClient.exe")
    {
        m_pxLog = std::make_unique<YLog>(p_pxConfig, p_pkExe, &CaptureLine);
        return *m_pxLog;
    }

    // Emits one message at each level 0..4 and returns the levels that passed.
    std::vector<int32_t> PassingLevels(YLog& p_rxLog, int32_t p_iChannel)
    {
        std::vector<int32_t> viPassed;
        for (int32_t iLevel = kiLogAll; iLevel <= kiLogError; ++iLevel) {
            // Clearing before each level ties any captured line to that level. Lines captured
            // before the call are lost.
            g_vsLines.clear();
            p_rxLog.Write(At(p_iChannel, iLevel), "m");
            if (!g_vsLines.empty()) {
                viPassed.push_back(iLevel);
            }
        }
        return viPassed;
    }

    CTestDir m_xDir;
    std::unique_ptr<YConfig> m_pxConfig;
    std::unique_ptr<YLog> m_pxLog;  // destroyed before the configuration it saves into
};

TEST(LogLevelTest, NamesAndLineTexts)
{
    struct Case
    {
        int32_t m_iLevel;
        const char* m_pkName;
        const char* m_pkText;
    };
    // The valid level texts are padded to five characters, so the messages line up. -1 has a name
    // of its own, and any other number outside 0 to 4 is "Nothing".
    const Case kaxCases[] = {
        {0, "LogAll", "INVALID"},  {1, "Spam", "SPAM "},       {2, "Info", "INFO "},
        {3, "Warn", "WARN "},      {4, "Error", "ERROR"},      {-1, "Default", "INVALID"},
        {5, "Nothing", "INVALID"}, {77, "Nothing", "INVALID"}, {-9, "Nothing", "INVALID"},
    };
    for (const Case& krCase : kaxCases) {
        EXPECT_STREQ(krCase.m_pkName, YLog::LevelName(krCase.m_iLevel)) << krCase.m_iLevel;
        EXPECT_STREQ(krCase.m_pkText, YLog::LevelText(krCase.m_iLevel)) << krCase.m_iLevel;
    }
    // Names match in any letter case but only as a whole: "Errors" is unknown and gives
    // kiLogNothing, as do empty and null.
    EXPECT_EQ(kiLogSpam, YLog::LevelFromName("sPaM"));
    EXPECT_EQ(kiLogAll, YLog::LevelFromName("LOGALL"));
    EXPECT_EQ(kiLogDefault, YLog::LevelFromName("default"));
    EXPECT_EQ(kiLogNothing, YLog::LevelFromName("Nothing"));
    EXPECT_EQ(kiLogNothing, YLog::LevelFromName("Errors"));
    EXPECT_EQ(kiLogNothing, YLog::LevelFromName(""));
    EXPECT_EQ(kiLogNothing, YLog::LevelFromName(nullptr));
}

TEST(LogLevelTest, ExeNameDropsFolderAndLowerCaseExtension)
{
    // Both kinds of slash end a folder, whichever comes last. Only a lower-case ".exe" is removed,
    // so "TLClient.EXE" keeps its ending and ".exe" alone leaves an empty name.
    const char* const kapkCases[][2] = {
        {"C:\\Games\\TLClient.exe", "TLClient"},
        {"C:/Games/TLClient.EXE", "TLClient.EXE"},
        {"/opt/bin/tool", "tool"},
        {"C:/a\\b/c\\Game.exe", "Game"},
        {"plain", "plain"},
        {".exe", ""},
    };
    for (const auto& krCase : kapkCases) {
        EXPECT_EQ(krCase[1], Str(YLog::ExeNameOf(krCase[0]))) << krCase[0];
    }
}

TEST_F(LogTest, WithoutSettingsOnlyErrorsPass)
{
    YLog& rxLog = Log();
    const int32_t iChannel = rxLog.AddModule("Zem.Client.App");
    ASSERT_EQ(0, iChannel);
    EXPECT_EQ(kiLogError, rxLog.GetDefaultLevel());
    // The channel has no threshold of its own; kiLogDefault means that it follows the log's
    // default level, here Error.
    EXPECT_EQ(kiLogDefault, rxLog.GetThreshold(iChannel));
    EXPECT_EQ(std::vector<int32_t>{kiLogError}, PassingLevels(rxLog, iChannel));

    // A message at the default level passes and shows no level text.
    g_vsLines.clear();
    rxLog.Write(At(iChannel, kiLogDefault), "d");
    EXPECT_EQ(std::vector<std::string>{"Zem.Client.App INVALID:d"}, g_vsLines);
}

TEST_F(LogTest, ChannelThresholdsComeFromTheModulesGroup)
{
    // The four different names take channels 0 to 3 in file order, so "Fresh" becomes 4. The
    // second Zem.Client.App entry is ignored and 'spam' stays in force. 'loud' and the empty value
    // are not level names, so they become kiLogNothing and silence their channels.
    YConfig& rxConfig = Config("Root { YLog { Modules { Zem.Client.App = 'spam' Wefa.Window = 'LogAll' "
                               "Zsl.VM = 'loud' VeskCore = '' Zem.Client.App = 'Error' } } }");
    YLog& rxLog = Log(&rxConfig);

    // Named channels take the first records, before any registration; a
    // repeated name keeps its first entry.
    EXPECT_STREQ("Wefa.Window", rxLog.GetModuleName(1));
    EXPECT_EQ(1, rxLog.AddModule("Wefa.Window"));
    EXPECT_EQ(4, rxLog.AddModule("Fresh"));

    const std::vector<int32_t> viFromSpam = {1, 2, 3, 4};
    const std::vector<int32_t> viAll = {0, 1, 2, 3, 4};
    EXPECT_EQ(viFromSpam, PassingLevels(rxLog, rxLog.AddModule("Zem.Client.App")));
    EXPECT_EQ(viAll, PassingLevels(rxLog, rxLog.AddModule("Wefa.Window")));
    EXPECT_TRUE(PassingLevels(rxLog, rxLog.AddModule("Zsl.VM")).empty());
    EXPECT_TRUE(PassingLevels(rxLog, rxLog.AddModule("VeskCore")).empty());
}

TEST_F(LogTest, DefaultLevelIsReadAndWrittenBackNormalised)
{
    YConfig& rxConfig = Config("Root { YLog { Settings { DefaultLevel = 'warn' } } }");
    YLog& rxLog = Log(&rxConfig);
    EXPECT_EQ(kiLogWarn, rxLog.GetDefaultLevel());
    // The log replaces the 'warn' it read with the standard spelling.
    EXPECT_EQ("Warn", Str(rxConfig.GetS("YLog/Settings/DefaultLevel", "", 3)));
    const std::vector<int32_t> viWarnUp = {3, 4};
    EXPECT_EQ(viWarnUp, PassingLevels(rxLog, rxLog.AddModule("A")));
}

TEST_F(LogTest, RegistrationFindsNamesAndRefusesThe513th)
{
    YLog& rxLog = Log();
    EXPECT_EQ(-1, rxLog.AddModule(nullptr));
    EXPECT_EQ(-1, rxLog.AddModule(""));
    for (int32_t i = 0; i < YLog::kiMaxChannels; ++i) {
        ASSERT_EQ(i, rxLog.AddModule(("Channel." + std::to_string(i)).c_str()));
    }
    // A full table still finds the names it holds. Channel names, unlike level names, are compared
    // with case, so "channel.7" counts as new and is refused.
    EXPECT_EQ(7, rxLog.AddModule("Channel.7"));
    EXPECT_EQ(-1, rxLog.AddModule("channel.7"));
    EXPECT_EQ(-1, rxLog.AddModule("One.Too.Many"));

    // -1 is what a refused AddModule returns, so callers may pass it on; Write drops such messages
    // even at Error level. The second index is the first one past the table.
    rxLog.Write(At(-1, kiLogError), "dropped");
    rxLog.Write(At(YLog::kiMaxChannels, kiLogError), "dropped");
    EXPECT_TRUE(g_vsLines.empty());
}

TEST_F(LogTest, LongNamesAreKeptCut)
{
    YLog& rxLog = Log();
    const std::string sLong(300, 'n');
    const int32_t iChannel = rxLog.AddModule(sLong.c_str());
    EXPECT_EQ(std::string(YLog::kiMaxNameChars, 'n'), rxLog.GetModuleName(iChannel));
    // The name must be cut before the search as well, or the full name would never match its
    // stored form and each call would take another channel.
    EXPECT_EQ(iChannel, rxLog.AddModule(sLong.c_str()));
    EXPECT_EQ(iChannel, rxLog.AddModule(std::string(YLog::kiMaxNameChars, 'n').c_str()));
}

TEST_F(LogTest, LineFormats)
{
    YConfig& rxConfig = Config("Root { YLog { Settings { DefaultLevel = 'Spam' } } }");
    YLog& rxLog = Log(&rxConfig);
    const int32_t iChannel = rxLog.AddModule("VeskCore");
    rxLog.Write(At(iChannel, kiLogWarn), "DXError:%s", "lost");
    // The line feed in the result comes from the message itself. The log adds only two spaces and
    // the position in brackets.
    rxLog.Write(YLogContext{iChannel, kiLogInfo, "src/dev.cpp", 42}, "n=%d\n", 3);
    const std::vector<std::string> vsExpected = {"VeskCore WARN :DXError:lost",
                                                 "VeskCore INFO :n=3\n  (src/dev.cpp,42)"};
    EXPECT_EQ(vsExpected, g_vsLines);
}

TEST_F(LogTest, ExeNameStandsInFrontWhenAsked)
{
    const char* const kapkCases[][2] = {
        {"C:\\Games\\TLClient.exe", "TLClient Chan SPAM :x"},
        {"C:\\Games\\TLClient", "TLClient Chan SPAM :x"},
        {"C:\\Games\\TLClient.EXE", "TLClient.EXE Chan SPAM :x"},
    };
    YConfig& rxConfig = Config("Root { YLog { Settings { PrependExeName = '1' DefaultLevel = 'Spam' } } }");
    for (const auto& krCase : kapkCases) {
        // Each pass makes a new log over the same configuration, so both settings must survive the
        // previous log's saving.
        YLog& rxLog = Log(&rxConfig, krCase[0]);
        EXPECT_TRUE(rxLog.GetPrependExeName());
        g_vsLines.clear();
        rxLog.Write(At(rxLog.AddModule("Chan"), kiLogSpam), "x");
        EXPECT_EQ(std::vector<std::string>{krCase[1]}, g_vsLines) << krCase[0];
    }
}

TEST_F(LogTest, LinesAreCutAt4095Characters)
{
    YLog& rxLog = Log();
    const int32_t iChannel = rxLog.AddModule("C");
    const std::string sLong(5000, 'a');
    rxLog.Write(YLogContext{iChannel, kiLogError, "file.cpp", 7}, "%s", sLong.c_str());
    ASSERT_EQ(1u, g_vsLines.size());
    // "C ERROR:" takes 8 characters, which leaves 4087 of 4095 for the message and no room for the
    // position. The rest is dropped and not carried to a second line.
    EXPECT_EQ("C ERROR:" + std::string(YLog::kiMaxLineChars - 8, 'a'), g_vsLines[0]);

    // Just short enough: the source position still fits, cut where the room ends.
    g_vsLines.clear();
    // 8 + 4080 is 4088, so 7 characters remain, just enough for "  (file".
    rxLog.Write(YLogContext{iChannel, kiLogError, "file.cpp", 7}, "%s", std::string(4080, 'b').c_str());
    ASSERT_EQ(1u, g_vsLines.size());
    EXPECT_EQ(static_cast<size_t>(YLog::kiMaxLineChars), g_vsLines[0].size());
    EXPECT_EQ("  (file", g_vsLines[0].substr(4088));
}

TEST_F(LogTest, LinesFromSeveralThreadsStayWhole)
{
    YLog& rxLog = Log();
    const int32_t iChannel = rxLog.AddModule("Net");
    const int32_t kiThreads = 8;
    const int32_t kiLinesEach = 300;
    std::vector<std::thread> vxThreads;
    for (int32_t t = 0; t < kiThreads; ++t) {
        vxThreads.emplace_back([&rxLog, iChannel, t] {
            // Each thread has its own letter and length, so a line mixed from two threads cannot
            // match the text expected below.
            const std::string sBody(100 + t, static_cast<char>('a' + t));
            for (int32_t i = 0; i < kiLinesEach; ++i) {
                rxLog.Write(At(iChannel, kiLogError), "%d:%s:%d", t, sBody.c_str(), i);
            }
        });
    }
    for (std::thread& rxThread : vxThreads) {
        rxThread.join();
    }
    ASSERT_EQ(static_cast<size_t>(kiThreads * kiLinesEach), g_vsLines.size());
    std::vector<int32_t> viNext(kiThreads, 0);
    for (const std::string& krLine : g_vsLines) {
        // "Net ERROR:" is 10 characters long, so index 10 holds the thread number. That works for
        // one digit only, so kiThreads must not exceed 10.
        const int32_t t = krLine[10] - '0';
        ASSERT_TRUE(t >= 0 && t < kiThreads) << krLine;
        // The counter for each thread checks that its lines arrive complete and in the order
        // written. The order between threads is left open.
        const std::string sExpected = "Net ERROR:" + std::to_string(t) + ":" +
                                      std::string(100 + t, static_cast<char>('a' + t)) + ":" +
                                      std::to_string(viNext[t]++);
        ASSERT_EQ(sExpected, krLine);
    }
}

TEST_F(LogTest, SaveStoresSetThresholdsByName)
{
    YConfig& rxConfig = Config("Root { YLog { Modules { Zsl.VM = 'info' } } }");
    YLog& rxLog = Log(&rxConfig);
    rxLog.AddModule("Plain");
    EXPECT_EQ("Info", Str(rxConfig.GetS("YLog/Modules/Zsl.VM", "", 3)));
    // With StoreDefaultLevels at 0, a channel that merely follows the default gets no entry;
    // Zsl.VM has a threshold of its own and does.
    EXPECT_FALSE(rxConfig.Exists("YLog/Modules/Plain"));
    EXPECT_EQ("0", Str(rxConfig.GetS("YLog/Settings/StoreDefaultLevels", "", 3)));

    // Saving what is already there changes nothing.
    ASSERT_TRUE(rxConfig.Save());
    rxLog.SaveSettings();
    EXPECT_FALSE(rxConfig.IsModified(3));
}

TEST_F(LogTest, StoreDefaultLevelsStoresEveryChannelAsOneEntry)
{
    YConfig& rxConfig = Config("Root { YLog { Settings { StoreDefaultLevels = '1' } } }");
    YLog& rxLog = Log(&rxConfig);
    // The entry is expected directly after this call, without SaveSettings. The slash also
    // separates config paths, so the name has to be stored as one child and not as a group with a
    // child "Sub".
    rxLog.AddModule("Zsl.Game/Sub");
    const CPropDB::CNode* pkGroup = rxConfig.GetNode("YLog/Modules");
    ASSERT_NE(nullptr, pkGroup);
    ASSERT_EQ(1, pkGroup->NumChildren());
    EXPECT_EQ("Zsl.Game/Sub", Str(pkGroup->GetChild(0)->Name()));
    EXPECT_EQ("Default", Str(pkGroup->GetChild(0)->Value()));

    // Read back, the entry names the same channel at the default threshold.
    m_pxLog.reset();
    YLog& rxAgain = Log(&rxConfig);
    EXPECT_STREQ("Zsl.Game/Sub", rxAgain.GetModuleName(0));
    EXPECT_EQ(kiLogDefault, rxAgain.GetThreshold(0));
}

TEST_F(LogTest, OutputCanBeReplacedAndDropped)
{
    YLog& rxLog = Log();
    const int32_t iChannel = rxLog.AddModule("C");
    // SetOutput returns the previous output. While it is null, messages are dropped and not kept,
    // so "gone" does not appear after the output is set again.
    EXPECT_EQ(&CaptureLine, rxLog.SetOutput(nullptr));
    rxLog.Write(At(iChannel, kiLogError), "gone");
    EXPECT_TRUE(g_vsLines.empty());
    EXPECT_EQ(nullptr, rxLog.SetOutput(&CaptureLine));
    rxLog.Write(At(iChannel, kiLogError), "back");
    EXPECT_EQ(std::vector<std::string>{"C ERROR:back"}, g_vsLines);
}

}  // namespace
