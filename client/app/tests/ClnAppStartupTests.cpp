// The application's start-up values that need no platform: switches, the
// window title, the size and mode choice, the runtime log's name, the fog
// settings with their filter values, the render order and the loop's
// counters.
#include "clnApp/clnAppSettings.h"
#include "clnApp/clnAppSwitches.h"
#include "clnApp/clnAppTitle.h"
#include "clnApp/clnRenderOrder.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace {

using cln::ERenderSlot;

// The version and compile switches are searched for in the raw line with their case respected, so
// -versionx counts and -VERSION does not. The level editor switch goes through the parsed command
// line: -LEVELED counts, -leveledx does not.
TEST(ClnAppSwitches, RawSwitchesAreSubstringsAndArgumentsAreWholeWordsOfAnyCase)
{
    struct Case
    {
        const char* m_pkLine;
        bool m_bVersion;
        bool m_bCompile;
        bool m_bLevelEditor;
    };
    for (const Case& krCase : {
             Case{"", false, false, false},
             Case{"tl.exe -versionx", true, false, false},
             Case{"tl.exe x-version", true, false, false},
             Case{"tl.exe -VERSION", false, false, false},
             Case{"tl.exe -compile -version", true, true, false},
             Case{"tl.exe -LEVELED", false, false, true},
             Case{"tl.exe -leveledx", false, false, false},
             Case{"tl.exe x-leveled", false, false, false},
         }) {
        const YCmdLine xCmdLine(krCase.m_pkLine);
        EXPECT_EQ(cln::HasVersionSwitch(krCase.m_pkLine), krCase.m_bVersion) << krCase.m_pkLine;
        EXPECT_EQ(cln::HasCompileSwitch(krCase.m_pkLine), krCase.m_bCompile) << krCase.m_pkLine;
        EXPECT_EQ(cln::HasLevelEditorSwitch(xCmdLine), krCase.m_bLevelEditor) << krCase.m_pkLine;
    }
    // A null line is valid input and means that the switch is absent.
    EXPECT_FALSE(cln::HasVersionSwitch(nullptr));
}

// The word after the switch must look like a host with an optional port from 1 to 65535. Ports 0
// and 65536, an empty host or port, a second colon, slashes and spaces are refused, as is a
// following switch such as -dbg.
TEST(ClnAppSwitches, AutoconnectTakesOnlyAServerAddressThatFollowsIt)
{
    struct Case
    {
        const char* m_pkLine;
        const char* m_pkAddress;  // null: none stored
    };
    for (const Case& krCase : {
             Case{"tl.exe -autoconnect 127.0.0.1:5000", "127.0.0.1:5000"},
             Case{"tl.exe -AutoConnect game-host.example.org -dbg", "game-host.example.org"},
             Case{"tl.exe -autoconnect host:65535", "host:65535"},
             Case{"tl.exe -autoconnect", nullptr},
             Case{"tl.exe -autoconnect -dbg", nullptr},
             Case{"tl.exe -autoconnect host:0", nullptr},
             Case{"tl.exe -autoconnect host:65536", nullptr},
             Case{"tl.exe -autoconnect host:", nullptr},
             Case{"tl.exe -autoconnect host:1:2", nullptr},
             Case{"tl.exe -autoconnect :5000", nullptr},
             Case{"tl.exe -autoconnect ..\\x.cfg", nullptr},
             Case{"tl.exe -autoconnect \"a b\"", nullptr},
             Case{"tl.exe -autoconnect host/x", nullptr},
         }) {
        tltest::CLogCapture xLog;
        // The preset text shows whether a refused address leaves the caller's string alone.
        YStr sAddress("unchanged");
        const bool bFound = cln::FindAutoconnectAddress(YCmdLine(krCase.m_pkLine), sAddress);
        EXPECT_EQ(bFound, krCase.m_pkAddress != nullptr) << krCase.m_pkLine;
        EXPECT_STREQ(sAddress.c_str(), krCase.m_pkAddress != nullptr ? krCase.m_pkAddress : "unchanged")
            << krCase.m_pkLine;
    }
    // A fresh capture, so that the count below covers this one call: a refused word after the
    // switch leaves a single log entry.
    tltest::CLogCapture xLog;
    YStr sAddress;
    cln::FindAutoconnectAddress(YCmdLine("tl.exe -autoconnect -evil"), sAddress);
    EXPECT_EQ(xLog.Texts("Zem.Client.App").size(), 1u);
}

// Nine characters are one too few and ten are enough, which pins the limit from both sides.
TEST(ClnAppSwitches, TheHostIdNeedsTenCharacters)
{
    EXPECT_FALSE(cln::IsHostIdSet(YStr("")));
    EXPECT_FALSE(cln::IsHostIdSet(YStr("123456789")));
    EXPECT_TRUE(cln::IsHostIdSet(YStr("1234567890")));
}

TEST(ClnAppTitle, TwoDifferentLettersOfTheWordAreRaisedThenVersionAndBuild)
{
    YRandom xRandom;
    std::set<std::string> vsWords;
    // The letters are drawn at random, so the rules are checked over 200 titles.
    for (int32_t iRun = 0; iRun < 200; ++iRun) {
        const std::string sTitle = cln::MakeWindowTitle(xRandom, YStr("1.2"), YStr("B7")).c_str();
        // The word takes the first nine characters; three spaces, the version and the build
        // follow. The assert comes before the letters are looked at.
        ASSERT_EQ(sTitle.substr(9), "   1.2 B7");
        const std::string sWord = sTitle.substr(0, 9);
        int32_t iUpper = 0;
        for (size_t i = 0; i < sWord.size(); ++i) {
            iUpper += std::isupper(static_cast<unsigned char>(sWord[i])) ? 1 : 0;
            // Lowered again, each letter must match the title word, so the draw changes case and
            // nothing else.
            EXPECT_EQ(std::tolower(static_cast<unsigned char>(sWord[i])), cln::kpkTitleWord[i]);
        }
        // Exactly two capitals also proves that the same letter was not drawn twice.
        EXPECT_EQ(iUpper, 2) << sWord;
        vsWords.insert(sWord);
    }
    // The draw moves: not always the same two letters.
    EXPECT_GT(vsWords.size(), 5u);
}

// A size equal to the desktop in either direction does not fit: 800 x 768 fails on its height
// alone, 1024 x 600 on its width.
TEST(ClnAppSettings, TheSizeFitsOnlyWhenStrictlySmallerBothWays)
{
    EXPECT_TRUE(cln::SizeFitsDesktop(800, 600, 1024, 768));
    EXPECT_FALSE(cln::SizeFitsDesktop(1024, 768, 1024, 768));
    EXPECT_FALSE(cln::SizeFitsDesktop(800, 768, 1024, 768));
    EXPECT_FALSE(cln::SizeFitsDesktop(1024, 600, 1024, 768));
}

// The desktop mode is the starting choice, and a listed mode replaces it only by being nearer to
// the wanted size.
TEST(ClnAppSettings, FullScreenPicksTheNearestModeAboveSixteenBits)
{
    const Vesk::CDisplayMode xDesktop(800, 600, 32, 60, 22);
    DynArray<Vesk::CDisplayMode> vxModes;
    vxModes.AddEntry(Vesk::CDisplayMode(640, 480, 32, 60, 22));
    vxModes.AddEntry(Vesk::CDisplayMode(1000, 700, 16, 60, 23));
    vxModes.AddEntry(Vesk::CDisplayMode(1024, 768, 16, 60, 23));
    vxModes.AddEntry(Vesk::CDisplayMode(1024, 768, 32, 60, 22));
    vxModes.AddEntry(Vesk::CDisplayMode(1280, 1024, 32, 60, 22));
    // The 1000 x 700 mode matches exactly but has 16 bits, so it is passed over. The nearest one
    // left is 1024 x 768 with 32 bits.
    EXPECT_EQ(cln::ChooseFullScreenMode(xDesktop, vxModes, 1000, 700), Vesk::CDisplayMode(1024, 768, 32, 60, 22));
    // Equal distance keeps the earlier choice: the desktop.
    EXPECT_EQ(cln::ChooseFullScreenMode(xDesktop, vxModes, 720, 540), xDesktop);
    // With no modes to choose from, the desktop mode is the answer.
    EXPECT_EQ(cln::ChooseFullScreenMode(xDesktop, DynArray<Vesk::CDisplayMode>(), 1000, 700), xDesktop);
}

// The two flags are separate bits, 2 and 8, so both together give 10.
TEST(ClnAppSettings, TheDeviceWordCarriesSoftwareVertexProcessingAndFullScreen)
{
    EXPECT_EQ(cln::DeviceCreationWord(false, false), 0u);
    EXPECT_EQ(cln::DeviceCreationWord(true, false), 2u);
    EXPECT_EQ(cln::DeviceCreationWord(false, true), 8u);
    EXPECT_EQ(cln::DeviceCreationWord(true, true), 10u);
}

TEST(ClnAppSettings, TheRuntimeLogStaysInTheTemporaryFolderWithCleanNames)
{
    // The names are given as date, user and computer. The last two contain characters that must
    // not reach a file name.
    cln::CRuntimeLogNames xNames{YStr("2026-12-14-1130"), YStr("Jo Doe.x"), YStr("PC:1/..\\<>")};
    YStr sPath("none");
    // A pattern with a leading minus and an empty one give no path, and sPath keeps its earlier
    // text.
    EXPECT_FALSE(cln::ExpandRuntimeLogPath(YStr("-logs/proflog_%%c_%%u_%%d_client.txt"), YStr("/t/"), xNames, sPath));
    EXPECT_FALSE(cln::ExpandRuntimeLogPath(YStr(""), YStr("/t/"), xNames, sPath));
    EXPECT_STREQ(sPath.c_str(), "none");

    ASSERT_TRUE(cln::ExpandRuntimeLogPath(YStr("logs/proflog_%%c_%%u_%%d_client.txt"), YStr("/t/"), xNames, sPath));
    // Colon, slash, dots, backslash, angle brackets and the space become underscores. The six
    // characters after PC:1 and the pattern's own underscore make the run of seven.
    EXPECT_STREQ(sPath.c_str(), "/t/logs/proflog_PC_1_______Jo_Doe_x_2026-12-14-1130_client.txt");

    tltest::CLogCapture xLog;
    // Four ways out of the folder: a parent step at the start, one further in, a drive letter and
    // an absolute path.
    for (const char* pkPattern : {"../escape_%%u.txt", "logs/../../x.txt", "C:/x.txt", "/abs.txt"}) {
        EXPECT_FALSE(cln::ExpandRuntimeLogPath(YStr(pkPattern), YStr("/t/"), xNames, sPath)) << pkPattern;
    }
    // One entry for each refused pattern.
    EXPECT_EQ(xLog.Texts("Zem.Client.App").size(), 4u);
}

// Gives each test its own temporary folder and a configuration on top of it, so values written by
// one test do not reach the next. The folder is declared first because the configuration is built
// from its path.
class ClnAppConfigTest : public ::testing::Test
{
protected:
    tltest::CTempDir m_xDir{"clnapp"};
    YConfig m_xConfig{tltest::TempBaseFolders(m_xDir.Path()), "Co", "Prod"};
};

// Reading has a side effect: defaults missing from the configuration are written into it, which is
// why the texts below can be found after a single Read.
TEST_F(ClnAppConfigTest, FogDefaultsAreWrittenAndTheTypeIsTurned)
{
    const cln::CFogSettings xFog = cln::CFogSettings::Read(m_xConfig);
    EXPECT_TRUE(xFog.m_bVisible);
    EXPECT_EQ(xFog.m_iRendererType, 1);
    EXPECT_EQ(m_xConfig.GetS("Vesk/Rendering/FOW/SoftnessLayers"), "3");
    EXPECT_EQ(m_xConfig.GetS("Vesk/Rendering/FOW/ColorG"), "160");
    // 160 is 0xA0, here in red, green and blue under a full alpha byte.
    EXPECT_EQ(xFog.FilterColour(), 0xFFA0A0A0u);

    struct Case
    {
        int32_t m_iVisible;
        int32_t m_iType;
        int32_t m_iRendererType;
    };
    // The stored type and the renderer type run opposite ways: 1 gives 0, while 0 and 2 give 1. An
    // invisible fog gives -1 whatever the type.
    for (const Case& krCase : {Case{1, 1, 0}, Case{1, 0, 1}, Case{1, 2, 1}, Case{0, 1, -1}, Case{0, 0, -1}}) {
        m_xConfig.SetI("Vesk/Rendering/FOW/Visible", krCase.m_iVisible);
        m_xConfig.SetI("Vesk/Rendering/FOW/Type", krCase.m_iType);
        const cln::CFogSettings xRead = cln::CFogSettings::Read(m_xConfig);
        EXPECT_EQ(xRead.m_iRendererType, krCase.m_iRendererType) << krCase.m_iVisible << " " << krCase.m_iType;
        EXPECT_EQ(xRead.m_bVisible, krCase.m_iVisible != 0);
    }
}

TEST_F(ClnAppConfigTest, SoftnessLayersAreCappedAtEightAndGiveTheirAlphas)
{
    m_xConfig.SetI("Vesk/Rendering/FOW/SoftnessLayers", 20);
    m_xConfig.SetI("Vesk/Rendering/FOW/ColorR", 1);
    m_xConfig.SetI("Vesk/Rendering/FOW/ColorG", 2);
    m_xConfig.SetI("Vesk/Rendering/FOW/ColorB", 3);
    cln::CFogSettings xFog = cln::CFogSettings::Read(m_xConfig);
    EXPECT_EQ(xFog.m_iSoftnessLayers, 8);
    // The capped number is also written back, so the configuration no longer holds 20.
    EXPECT_EQ(m_xConfig.GetS("Vesk/Rendering/FOW/SoftnessLayers"), "8");
    // Eight layers give seven alphas in steps of 256 / 8 = 32, from 224 down to 32.
    EXPECT_EQ(xFog.LayerAlphas(), (std::vector<int32_t>{224, 192, 160, 128, 96, 64, 32}));
    EXPECT_EQ(xFog.FilterColour(), 0xFF010203u);

    m_xConfig.SetI("Vesk/Rendering/FOW/SoftnessLayers", 1);
    xFog = cln::CFogSettings::Read(m_xConfig);
    // A single layer means hard edges, so there are no alphas.
    EXPECT_FALSE(xFog.m_bSoftEdges);
    EXPECT_TRUE(xFog.LayerAlphas().empty());
    m_xConfig.SetI("Vesk/Rendering/FOW/SoftnessLayers", 3);
    // With three layers the values are 256 * 2 / 3 and 256 / 3, rounded down to 170 and 85.
    EXPECT_EQ(cln::CFogSettings::Read(m_xConfig).LayerAlphas(), (std::vector<int32_t>{170, 85}));
}

// Lists the order as "key=value" texts in the node's own sequence, so that keys, values and their
// places are compared at once. Without a RenderOrder node the list is empty.
std::vector<std::string> RenderOrderValues(const CPropDB::CNode& p_krGlobal)
{
    std::vector<std::string> vsValues;
    const CPropDB::CNode* pkOrder = p_krGlobal.Find("RenderOrder");
    for (int32_t i = 0; pkOrder != nullptr && i < pkOrder->NumChildren(); ++i) {
        vsValues.push_back(std::string(pkOrder->GetChild(i)->Name().c_str()) + "=" +
                           pkOrder->GetChild(i)->Value().c_str());
    }
    return vsValues;
}

TEST(ClnRenderOrder, AnOldOrMissingOrderIsReplacedByTheThirteenDefaults)
{
    const std::vector<std::string> vsDefaults = {
        "01=DbgHelp",   "02=Debris0", "03=ClientBeforeFX", "04=FXPost0", "05=ScapeSea", "06=Grass", "07=RenderJb",
        "08=Particles", "09=FXPost1", "10=FOW2",           "11=FXPost2", "12=Mirage",   "13=Bloom",
    };
    CPropDB::CNode xMissing("Global");
    cln::PrepareRenderOrder(xMissing);
    EXPECT_EQ(RenderOrderValues(xMissing), vsDefaults);
    // The version is stored with the defaults. It is what marks an order as current, so a later
    // call leaves it alone.
    EXPECT_EQ(xMissing.GetValueI("RenderOrderVersion", -1), 1);

    CPropDB::CNode xOld("Global");
    // This order has an entry but no version, so it counts as old and is replaced whole.
    xOld.AddValue("RenderOrder", YStr())->AddValue("01", YStr("Particles"));
    cln::PrepareRenderOrder(xOld);
    EXPECT_EQ(RenderOrderValues(xOld), vsDefaults);

    // Version 1 with a missing entry is the user's order and stays.
    CPropDB::CNode xOwn("Global");
    xOwn.SetValueI("RenderOrderVersion", 1);
    xOwn.AddValue("RenderOrder", YStr())->AddValue("01", YStr("Bloom"));
    cln::PrepareRenderOrder(xOwn);
    EXPECT_EQ(RenderOrderValues(xOwn), (std::vector<std::string>{"01=Bloom"}));
}

TEST(ClnRenderOrder, NamesAreReadInTheNodesOrderUnknownOnesLoggedAndSkipped)
{
    CPropDB::CNode xGlobal("Global");
    xGlobal.SetValueI("RenderOrderVersion", 1);
    // The version is set although ReadRenderOrder is called directly here, without
    // PrepareRenderOrder, which could replace the entries.
    CPropDB::CNode* pxOrder = xGlobal.AddValue("RenderOrder", YStr());
    for (const char* pkValue : {"Grass", "Foo", "DbgHelp", "Grass", "particles"}) {
        // Keys out of order: the node's order counts, not the keys.
        pxOrder->AddValue(YStr("09"), YStr(pkValue));
    }
    tltest::CLogCapture xLog;
    // Grass appears twice because repeats are kept. The lower-case "particles" is unknown, so
    // names are matched with their case.
    EXPECT_EQ(cln::ReadRenderOrder(xGlobal),
              (std::vector<ERenderSlot>{ERenderSlot::Grass, ERenderSlot::DbgHelp, ERenderSlot::Grass}));
    EXPECT_TRUE(xLog.Has("Unknown Module in RenderOrder: Foo"));
    EXPECT_TRUE(xLog.Has("Unknown Module in RenderOrder: particles"));
    // A node without an order gives an empty list.
    EXPECT_TRUE(cln::ReadRenderOrder(CPropDB::CNode("Global")).empty());
}

// The FOW2 slot needs a visible fog and renderer type 1. Particles is added even with the fog off,
// and FXPost2 is not added even when the fog condition holds.
TEST(ClnRenderOrder, TheSecondFogRendererNeedsAVisibleFogOfThatType)
{
    EXPECT_TRUE(cln::RenderSlotAddsModule(ERenderSlot::FOW2, true, 1));
    EXPECT_FALSE(cln::RenderSlotAddsModule(ERenderSlot::FOW2, true, 0));
    EXPECT_FALSE(cln::RenderSlotAddsModule(ERenderSlot::FOW2, false, -1));
    EXPECT_FALSE(cln::RenderSlotAddsModule(ERenderSlot::FXPost2, true, 1));
    EXPECT_TRUE(cln::RenderSlotAddsModule(ERenderSlot::Particles, false, -1));
}

TEST(ClnAppLoop, TheKeepAliveIsDueAfterTwoSecondsAcrossTheTickWrap)
{
    struct Case
    {
        uint32_t m_iNow;
        uint32_t m_iLast;
        bool m_bDue;
    };
    for (const Case& krCase : {
             // Due means strictly more than 2000 ms by unsigned subtraction. From 0xFFFFFC00 to
             // 0x300 is 0x700, or 1792 ms, which is too soon; to 0x400 it is 2048 ms, which is
             // due.
             Case{1000, 0, false}, Case{2000, 0, false}, Case{2001, 0, true}, Case{0x00000300u, 0xFFFFFC00u, false},
             Case{0x00000400u, 0xFFFFFC00u, true}, Case{0x00000100u, 0xFFFFFF00u, false},
             Case{0, 5000, true},  // the clock went back
         }) {
        EXPECT_EQ(cln::IsKeepAliveDue(krCase.m_iNow, krCase.m_iLast), krCase.m_bDue)
            << krCase.m_iNow << " " << krCase.m_iLast;
    }
}

TEST(ClnAppLoop, TheFrameCounterStopsAtTwenty)
{
    int32_t iCounter = 0;
    std::vector<int32_t> viSeen;
    // Five steps beyond the limit, to see the counter hold at 20.
    for (int32_t i = 0; i < 25; ++i) {
        iCounter = cln::AdvanceFrameCounter(iCounter);
        viSeen.push_back(iCounter);
    }
    EXPECT_EQ(viSeen[0], 1);
    EXPECT_EQ(viSeen[19], 20);
    EXPECT_EQ(viSeen[24], 20);
    // A single 2 shows that the counter does not start over after reaching its limit.
    EXPECT_EQ(std::count(viSeen.begin(), viSeen.end(), 2), 1);
}

}  // namespace
