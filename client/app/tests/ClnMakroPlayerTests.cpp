// The macro player over a recording host: modes and keys, messages,
// sequences and their steps, groups, key bindings and level loading.
#include "ClnMakroTestHost.h"
#include "macro/clnMakroGlobal.h"
#include "macro/clnMakroPlayer.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdGame.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdObj.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// The same text builds a CGuid in the host's object table and is pasted into scripts, so table and
// script name the same object.
const char* const kpkGuidA = "0123456789ABCDEF0123456789ABCDEF";
const char* const kpkGuidB = "FEDCBA9876543210FEDCBA9876543210";

// A fresh fixture, and with it a fresh host, serves each test, so clock, config and recorded lists
// start clean. The players are locals of the test body and work on m_xHost by reference; they end
// before the fixture does, which they must.
class MakroPlayerTest : public ::testing::Test
{
protected:
    // The script as the autostart, at the debug level; the player starts in
    // mode 3 when it parses.
    std::unique_ptr<cln::CMakroPlayer> Start(const std::string& p_krScript, int32_t p_iDebug)
    {
        // Level and script are in place before the player is built, because the constructor
        // already loads the autostart: tests read mode and messages before the first frame.
        m_xHost.GetConfig().SetI("Global/MarkoScriptDebug", p_iDebug);
        // An empty script writes no file, and the player then starts inactive. It does not remove
        // a file from an earlier Start in the same test; a new script takes the place of the old
        // one.
        if (!p_krScript.empty()) {
            EXPECT_TRUE(m_xHost.WriteMakro("autostart.txt", p_krScript));
        }
        return std::make_unique<cln::CMakroPlayer>(m_xHost);
    }
    // One frame: the clock moves on, the keys are pressed for this frame.
    void Frame(cln::CMakroPlayer& p_rxPlayer, std::set<int32_t> p_xKeys = {})
    {
        // 0.04 s is one frame at the host's 25 frames per second. The clock moves before Step, so
        // the player sees the new time in the same frame.
        m_xHost.m_fTime += 0.04;
        m_xHost.m_xPressed = std::move(p_xKeys);
        p_rxPlayer.Step();
        // The host reports a key for as long as it is in the set, so without this a later direct
        // Step() would see it pressed again.
        m_xHost.m_xPressed.clear();
    }
    std::vector<std::string> Texts(const cln::CMakroPlayer& p_krPlayer) const
    {
        // Copies the texts, so a result stays usable after further frames have dropped or added
        // messages.
        std::vector<std::string> vsTexts;
        for (const cln::CMakroMessage& krMsg : p_krPlayer.GetMessages()) {
            vsTexts.emplace_back(krMsg.m_sText.c_str());
        }
        return vsTexts;
    }
    static bool HasText(const std::vector<std::string>& p_krvTexts, const std::string& p_krText)
    {
        // Compares whole texts; a part of a message is not a match.
        return std::find(p_krvTexts.begin(), p_krvTexts.end(), p_krText) != p_krvTexts.end();
    }
    // Type and owner keep the defaults of SMakroObj. A test that filters by them sets them on
    // m_vxObjects afterwards.
    void AddObj(const char* p_pkGuid, const Vec3& p_krvPos)
    {
        cln::SMakroObj xObj;
        xObj.m_xGuid = CGuid(p_pkGuid);
        xObj.m_vPos = p_krvPos;
        m_xHost.m_vxObjects.push_back(xObj);
    }

    tltest::CMakroTestHost m_xHost;
};

}  // namespace

TEST_F(MakroPlayerTest, DebugLevelsDecideWhatIsShown)
{
    auto pxQuiet = Start("echo text hello\n", -1);
    EXPECT_EQ(pxQuiet->GetMode(), cln::CMakroPlayer::keRun);
    Frame(*pxQuiet);
    EXPECT_TRUE(Texts(*pxQuiet).empty()) << "not even echo texts at -1";
    // The old player goes before the next Start rewrites the autostart and the level. The host
    // stays, so its recorded lists run on from player to player.
    pxQuiet.reset();

    // Frame 1 starts the first wait, frame 2 ends it and starts the second, frame 3 starts the
    // third, and frame 4 ends that one and runs the echo. Hence three frames without the text and
    // one with it.
    auto pxEcho = Start("waittime time 0\nwaittime time 0\nwaittime time 0\necho text hello time 5\n", 0);
    EXPECT_TRUE(Texts(*pxEcho).empty()) << "status messages need level 1";
    for (int32_t iFrame = 1; iFrame <= 3; ++iFrame) {
        Frame(*pxEcho);
        EXPECT_FALSE(HasText(Texts(*pxEcho), "hello")) << iFrame;
    }
    Frame(*pxEcho);
    EXPECT_TRUE(HasText(Texts(*pxEcho), "hello")) << "one statement per frame, a zero wait lasts a frame";
    // The host's list was not cleared in between, so this covers both players so far: neither
    // level -1 nor level 0 sent a debugger line.
    EXPECT_TRUE(m_xHost.m_vsDebug.empty());
    pxEcho.reset();

    auto pxLines = Start("echo text hi\n", 2);
    EXPECT_TRUE(HasText(Texts(*pxLines), "Autostart loaded"));
    Frame(*pxLines);
    // The main sequence, which runs the script from its top, has no action name, hence the empty
    // quotes.
    EXPECT_TRUE(m_xHost.HasDebug("Action ''"));
    EXPECT_TRUE(m_xHost.HasDebug("Line 1, echo text hi"));
    EXPECT_TRUE(HasText(Texts(*pxLines), "Line 1, echo text hi"));
}

// Walks one player through a chain of key presses. Each row starts from the mode the row before it
// left, so rows can't be reordered or removed alone.
TEST_F(MakroPlayerTest, TheModeTableFollowsF9AndTheMenuLetters)
{
    auto pxPlayer = Start("", 1);
    ASSERT_EQ(pxPlayer->GetMode(), cln::CMakroPlayer::keInactive);
    // The keys pressed in one frame and the mode expected after it. In the table F9 leads from 0
    // to 4 and from 1, 3 or 4 back to 0. The letters count only in mode 4: 'C' in mode 0 or 3
    // changes nothing.
    struct Case
    {
        std::set<int32_t> m_xKeys;
        int32_t m_iMode;
    };
    const int32_t kiF9 = cln::CMakroPlayer::kiKeyF9;
    // clang-format off
    const Case kaxCases[] = {
        {{'C'}, 0}, {{kiF9}, 4}, {{'C'}, 1}, {{kiF9}, 0}, {{kiF9}, 4}, {{'R'}, 3}, {{'C'}, 3},
        {{kiF9}, 0}, {{kiF9}, 4}, {{kiF9}, 0}, {{kiF9}, 4}, {{'L'}, 0},
    };
    // clang-format on
    for (size_t i = 0; i < std::size(kaxCases); ++i) {
        Frame(*pxPlayer, kaxCases[i].m_xKeys);
        EXPECT_EQ(pxPlayer->GetMode(), kaxCases[i].m_iMode) << "case " << i;
    }
    // The last "L" found no script in the empty folder.
    const std::vector<std::string> vsTexts = Texts(*pxPlayer);
    ASSERT_FALSE(vsTexts.empty());
    EXPECT_EQ(vsTexts.back(), "No script files found in " + std::string(pxPlayer->GetMakroFolder().c_str()));
    EXPECT_FALSE(HasText(vsTexts, "Mode: Inactive")) << "no further messages";
}

// a.txt lacks the time that waittime requires and so fails to parse, b.txt is valid, and c.dat has
// the wrong extension for the list. The host sorts its files, which makes 'A' stand for a.txt and
// 'B' for b.txt.
TEST_F(MakroPlayerTest, TheSelectionListLoadsTheChosenScript)
{
    ASSERT_TRUE(m_xHost.WriteMakro("a.txt", "waittime\n"));
    ASSERT_TRUE(m_xHost.WriteMakro("b.txt", "echo text b\n"));
    ASSERT_TRUE(m_xHost.WriteMakro("c.dat", "end\n"));
    auto pxPlayer = Start("", 1);
    Frame(*pxPlayer, {cln::CMakroPlayer::kiKeyF9});
    Frame(*pxPlayer, {'L'});
    ASSERT_EQ(pxPlayer->GetMode(), cln::CMakroPlayer::keSelect);
    const std::vector<std::string> vsTexts = Texts(*pxPlayer);
    // List entries are told from other messages by their leading quote mark. Two of them means
    // that a.txt is listed although it can't be parsed, and that c.dat is left out.
    EXPECT_EQ(std::count_if(vsTexts.begin(), vsTexts.end(),
                            [](const std::string& p_krText) { return p_krText.rfind("'", 0) == 0; }),
              2);
    // The broken script shows itself only when chosen: the player reports it and falls back to
    // inactive instead of staying in the list.
    Frame(*pxPlayer, {'A'});
    EXPECT_EQ(pxPlayer->GetMode(), cln::CMakroPlayer::keInactive);
    EXPECT_EQ(Texts(*pxPlayer).back().rfind("Failed to load script ", 0), 0u);

    // The failed load ended in mode 0, so the way to the list starts again with F9.
    Frame(*pxPlayer, {cln::CMakroPlayer::kiKeyF9});
    Frame(*pxPlayer, {'L'});
    Frame(*pxPlayer, {'B'});
    EXPECT_EQ(pxPlayer->GetMode(), cln::CMakroPlayer::keRun);
    // rfind with position 0 tests for a prefix, as the rest of the text depends on the temporary
    // folder. front() also shows that no menu text still stands before it.
    EXPECT_EQ(Texts(*pxPlayer).front().rfind("Loaded: ", 0), 0u);
}

TEST_F(MakroPlayerTest, SequencesStartBreakAndEnd)
{
    // The main sequence runs the start line in the first frame and ends in the second, where it
    // meets the first action line. The three waits keep "loop" busy until the break further down,
    // so that its end there is the work of the break.
    auto pxPlayer = Start("start name loop\n"
                          "action name loop\nwaitcamera\nwaitcamera\nwaitcamera\nend\n"
                          "action name killer\nbreak name all\necho text still\nend\n",
                          0);
    Frame(*pxPlayer);
    ASSERT_EQ(pxPlayer->GetSequences().size(), 2u) << "the main one ends on its next turn";
    Frame(*pxPlayer);
    ASSERT_EQ(pxPlayer->GetSequences().size(), 1u);
    EXPECT_STREQ(pxPlayer->GetSequences()[0]->m_sAction.c_str(), "loop");

    // "break all" from a bound sequence ends the others, not itself.
    auto& rxSeqs = const_cast<std::vector<std::unique_ptr<cln::CMakroSequence>>&>(pxPlayer->GetSequences());
    // The name is matched without regard to case, as the script says "killer". The sequence keeps
    // the spelling it was started with, which the last check on its name relies on.
    pxPlayer->StartSequence("KILLER");
    ASSERT_EQ(rxSeqs.size(), 2u);
    // A sequence begins at its own action line, and that line takes a frame like any other
    // statement. The break therefore runs in the second frame.
    Frame(*pxPlayer);  // "action"
    Frame(*pxPlayer);  // "break all"
    ASSERT_EQ(rxSeqs.size(), 1u);
    Frame(*pxPlayer);  // "echo"
    EXPECT_TRUE(HasText(Texts(*pxPlayer), "still"));
    EXPECT_STREQ(rxSeqs[0]->m_sAction.c_str(), "KILLER");

    pxPlayer->StartSequence("nothing");
    EXPECT_EQ(rxSeqs.size(), 1u) << "an unknown action starts nothing";
}

TEST_F(MakroPlayerTest, GroupsReplaceTheirObjectsAndResolveIntoLists)
{
    AddObj(kpkGuidA, Vec3(10.0f, 10.0f, 0.0f));
    AddObj(kpkGuidB, Vec3(50.0f, 10.0f, 0.0f));
    // The four letters of a type are packed with the first one in the lowest byte; this is the
    // value the script's "type BLDG" is compared with.
    m_xHost.m_vxObjects[1].m_iType = 'B' | ('L' << 8) | ('D' << 16) | ('G' << 24);
    m_xHost.m_vxObjects[1].m_iOwner = 2;
    // Object A is at x 10 and B at x 50. "near" reaches 5 around x 10 and finds A. "typed" reaches
    // 20 around x 40: B is 10 away with the right type and owner, A is 30 away. "none" covers B as
    // well, but asks for owner 1 while B has owner 2.
    auto pxPlayer = Start(std::string("group name g obj ") + kpkGuidA + "\n" + "group name G obj " + kpkGuidB + "\n" +
                              "group name near pos 10,10,0 range 5\n" +
                              "group name typed pos 40,10,0 range 20 type BLDG owner 2\n" +
                              "group name none pos 40,10,0 range 20 owner 1\n",
                          0);
    // Five statements take five frames, one each; the sixth lets the main sequence run out.
    for (int32_t i = 0; i < 6; ++i) {
        Frame(*pxPlayer);
    }
    const auto& rkGroups = pxPlayer->GetGroups();
    // Five statements make four groups, because "g" and "G" are one name. An empty result still
    // leaves a group behind, as the last one shows.
    ASSERT_EQ(rkGroups.size(), 4u);
    ASSERT_EQ(rkGroups[0].m_vxObjects.size(), 1u);
    EXPECT_TRUE(rkGroups[0].m_vxObjects[0] == CGuid(kpkGuidB)) << "the second replaced the first";
    ASSERT_EQ(rkGroups[1].m_vxObjects.size(), 1u);
    EXPECT_TRUE(rkGroups[1].m_vxObjects[0] == CGuid(kpkGuidA));
    EXPECT_EQ(rkGroups[2].m_vxObjects.size(), 1u);
    EXPECT_TRUE(rkGroups[3].m_vxObjects.empty());

    // The list starts with B. "near" adds A, the blank parts are skipped, and "g" and the plain id
    // both give B, which is already there. The result is B, then A: entries found earlier keep
    // their place.
    std::vector<CGuid> vxList{CGuid(kpkGuidB)};
    pxPlayer->ResolveObjects(YStr(" near ,, g ,") + kpkGuidB, vxList);
    ASSERT_EQ(vxList.size(), 2u) << "kept, no duplicates";
    EXPECT_TRUE(vxList[1] == CGuid(kpkGuidA));
}

TEST_F(MakroPlayerTest, KeyBindingsStartActions)
{
    // The wait of 100 seconds keeps the main sequence alive for the whole test, since the few
    // frames move the clock by far less than a second. The sequence count further down relies on
    // it.
    auto pxPlayer = Start("bindkey key F10 action a\nbindkey key space action a\nbindkey key x action missing\n"
                          "waittime time 100\naction name a\necho text fired\nend\n",
                          1);
    for (int32_t i = 0; i < 4; ++i) {
        Frame(*pxPlayer);
    }
    const auto& rkBindings = pxPlayer->GetBindings();
    // The third line names an action the script does not have: it is reported and adds no binding,
    // but the script goes on.
    ASSERT_EQ(rkBindings.size(), 2u);
    // 0x79 is the Windows key code of F10.
    EXPECT_EQ(rkBindings[0].first, 0x79);
    // "space" does not bind the space bar: the name is cut to its first letter, in upper case.
    EXPECT_EQ(rkBindings[1].first, 'S');
    EXPECT_TRUE(m_xHost.HasDebug("ERROR: Undefined Action missing"));

    EXPECT_TRUE(pxPlayer->IsCameraControlEnabled());
    Frame(*pxPlayer, {0x79});
    EXPECT_FALSE(pxPlayer->IsCameraControlEnabled()) << "F10 toggles camera control too";
    // The waiting main sequence and the one the key has just started.
    EXPECT_EQ(pxPlayer->GetSequences().size(), 2u);
    Frame(*pxPlayer);
    Frame(*pxPlayer);
    EXPECT_TRUE(HasText(Texts(*pxPlayer), "fired"));
}

// Only A exists, 100 away from a target with range 10, so the wait holds while it is in the table.
// B is named in the script but never added; a missing object does not end the wait as long as
// another one exists.
TEST_F(MakroPlayerTest, WaitUnitsEndsWhenEnoughAreInRangeOrNoneExists)
{
    AddObj(kpkGuidA, Vec3(0.0f, 0.0f, 0.0f));
    auto pxPlayer = Start(
        std::string("waitunits obj ") + kpkGuidA + "," + kpkGuidB + " pos 100,0,0 range 10\necho text arrived\n", 0);
    Frame(*pxPlayer);
    Frame(*pxPlayer);
    EXPECT_FALSE(HasText(Texts(*pxPlayer), "arrived"));
    m_xHost.m_vxObjects.clear();
    // The frame in which a wait ends also runs the next statement, so the echo shows after a
    // single frame.
    Frame(*pxPlayer);
    EXPECT_TRUE(HasText(Texts(*pxPlayer), "arrived")) << "all gone: the wait ends at once";
}

TEST_F(MakroPlayerTest, MessagesAreCappedExpireAndDrawWithAShadow)
{
    // Forty-one messages meet a limit of 40: the oldest, m0, is dropped and m1 becomes the first.
    auto pxPlayer = Start("", 1);
    for (int32_t i = 0; i < 41; ++i) {
        pxPlayer->ShowMessage(YStr::Create("m%d", static_cast<int>(i)), 10.0);
    }
    Frame(*pxPlayer);
    pxPlayer->DrawMessages();
    ASSERT_EQ(pxPlayer->GetMessages().size(), 40u);
    EXPECT_STREQ(pxPlayer->GetMessages()[0].m_sText.c_str(), "m1");
    // Each line is drawn nine times: eight times in the shadow colour, then once as the text
    // itself. The last call of a line thus carries the text colour and the one eight before it is
    // still shadow.
    ASSERT_EQ(m_xHost.m_vxDrawn.size(), 9u * 40u);
    const tltest::SMakroDrawn& rkLast = m_xHost.m_vxDrawn.back();
    EXPECT_EQ(rkLast.m_sText, "m40");
    EXPECT_EQ(rkLast.m_iColour, 0xFFAFFFAFu);
    EXPECT_EQ(rkLast.m_iX, 10);
    // The block of 40 lines, 12 high, ends 10 above the lower edge: 600 - 480 - 10 = 110 is its
    // top, and the last line starts at 110 + 468 = 578.
    EXPECT_EQ(rkLast.m_iY, 600 - 40 * 12 - 10 + 39 * 12);
    EXPECT_EQ(m_xHost.m_vxDrawn[m_xHost.m_vxDrawn.size() - 9].m_iColour, 0x7F000000u);

    // The top is now 400 - 480 - 10 = -90. Line index 7 would start at -6 and is left out, index 8
    // starts at 6, so 32 lines remain. As index 0 holds m1, the first one drawn is m9.
    m_xHost.m_iHeight = 400;
    pxPlayer->Step();
    m_xHost.m_vxDrawn.clear();
    pxPlayer->DrawMessages();
    EXPECT_EQ(m_xHost.m_vxDrawn.size(), 9u * 32u) << "lines that would start above the window are left out";
    EXPECT_EQ(m_xHost.m_vxDrawn[8].m_sText, "m9");

    // The messages were given 10 seconds, so 11 more put them past their end.
    m_xHost.m_fTime += 11.0;
    pxPlayer->Step();
    m_xHost.m_vxDrawn.clear();
    pxPlayer->DrawMessages();
    EXPECT_TRUE(pxPlayer->GetMessages().empty());
    EXPECT_TRUE(m_xHost.m_vxDrawn.empty());
}

// Follows the level state through a load: leave the old server, ask for a new one, wait for the
// connection, send the level, wait for players. The test moves it on by changing m_bConnected and
// m_iNumPlayers between frames.
TEST_F(MakroPlayerTest, LoadLevelLaunchesAServerThenStartsTheLevel)
{
    // The file lies in a subfolder and differs in case from the script's "demo.zuz", so the search
    // has to go down the tree and ignore case. Its content plays no part here.
    ASSERT_TRUE(m_xHost.Dir().Write("root/Data/Base/Maps/sub/Demo.zuz", "x"));
    auto pxPlayer = Start("loadlevel file demo.zuz\n", 0);
    Frame(*pxPlayer);
    EXPECT_EQ(m_xHost.m_vsCalls, std::vector<std::string>{"sleep 1000"}) << "no server: nothing to leave";
    EXPECT_EQ(pxPlayer->GetLevelState(), 1);
    Frame(*pxPlayer);
    ASSERT_EQ(m_xHost.m_vxToLocal.size(), 1u);
    YStr sRequest;
    ASSERT_TRUE(ZEM::ReadLLaunch0(*m_xHost.m_vxToLocal[0], sRequest));
    EXPECT_STREQ(sRequest.c_str(), "127.0.0.1:666");
    // Copied now, because the player clears its level file once the load is through.
    const std::string sFound = pxPlayer->GetLevelFile().c_str();
    EXPECT_NE(sFound.find("Maps/sub/Demo.zuz"), std::string::npos) << sFound;
    Frame(*pxPlayer);
    EXPECT_EQ(pxPlayer->GetLevelState(), 2) << "waits for the connection";
    m_xHost.m_bConnected = true;
    // More frames than the level message needs: it is sent once and not repeated, and the next
    // command stays back while the host reports no players.
    Frame(*pxPlayer);
    Frame(*pxPlayer);
    Frame(*pxPlayer);
    ASSERT_EQ(m_xHost.m_vxToServer.size(), 1u) << "command 19 waits for players";
    m_xHost.m_iNumPlayers = 1;
    Frame(*pxPlayer);
    Frame(*pxPlayer);
    ASSERT_EQ(m_xHost.m_vxToServer.size(), 2u);
    YStr sLevel;
    ASSERT_TRUE(ZEM::ReadSGameCmd0(*m_xHost.m_vxToServer[0], sLevel));
    EXPECT_EQ(sLevel.c_str(), sFound);
    EXPECT_EQ(ZEM::GetCmdNumber(*m_xHost.m_vxToServer[1]), 19);
    EXPECT_EQ(pxPlayer->GetLevelState(), 0);
    EXPECT_TRUE(pxPlayer->GetLevelFile().IsEmpty());

    // The second load starts with the host still connected, as the test never resets m_bConnected.
    // This time the player has a server to leave, which adds the pump and leave calls before the
    // sleep.
    m_xHost.m_vsCalls.clear();
    pxPlayer->LoadScript((m_xHost.MakroFolder() / "autostart.txt").generic_string().c_str());
    // Mode 3 is left and entered again, so that the reloaded script is run anew.
    pxPlayer->SetMode(cln::CMakroPlayer::keInactive, true);
    pxPlayer->SetMode(cln::CMakroPlayer::keRun, true);
    Frame(*pxPlayer);
    EXPECT_EQ(m_xHost.m_vsCalls, (std::vector<std::string>{"pump", "leave", "sleep 1000"}));
    // Leaving also sends a message to the server, the last one in the list at this point.
    EXPECT_EQ(ZEM::GetCmdNumber(*m_xHost.m_vxToServer.back()), 83);
}

// Seven statements in eight frames. A name that climbs out with ".." or starts with a drive is
// refused and reported, while the subfolder in "shots/a.tga" is allowed and lands below the
// documents folder.
TEST_F(MakroPlayerTest, FilesFromScriptsStayBelowTheirFolders)
{
    auto pxPlayer = Start("logfile file bench.txt\nlog text \"fps %FPS%\"\nscreenshot file shots/a.tga\n"
                          "screenshot file ../../evil.tga\nlogfile file C:/x.txt\nlog text lost\necho text on\n",
                          1);
    for (int32_t i = 0; i < 8; ++i) {
        Frame(*pxPlayer);
    }
    // One capture for two screenshot lines: the refused name never reached the host.
    ASSERT_EQ(m_xHost.m_vsCaptures.size(), 1u);
    EXPECT_EQ(m_xHost.m_vsCaptures[0], (m_xHost.Docs() / "shots/a.tga").generic_string());
    EXPECT_TRUE(m_xHost.HasDebug("ERROR: refused file name ../../evil.tga"));
    EXPECT_TRUE(m_xHost.HasDebug("ERROR: refused file name C:/x.txt"));
    EXPECT_TRUE(HasText(Texts(*pxPlayer), "on")) << "the script goes on";
    // Read in binary to see the line end as written. The player is still alive, so a logged line
    // has to be in the file without waiting for its end.
    std::ifstream xLog(m_xHost.Docs() / "bench.txt", std::ios::binary);
    std::stringstream xText;
    xText << xLog.rdbuf();
    // %FPS% became the host's 25. "lost" is missing because the refused logfile line left no log
    // to write to, not even the earlier bench.txt.
    EXPECT_EQ(xText.str(), "fps 25\r\n");
}

TEST_F(MakroPlayerTest, TheGlobalEntryPointsAreNeutralWithoutAPlayer)
{
    // Also removes a player that an earlier test in the same process may have left, as the entry
    // points share one global player.
    cln::MakroDestroy();
    EXPECT_FALSE(cln::MakroIsRunning());
    // Without a player the hook answers true even for an empty event, so messages to the server
    // are not held back.
    EXPECT_TRUE(cln::MakroOnSendToServer(CEvtPointer()));
    Vesk::CCameraParams xCamera;
    EXPECT_FALSE(cln::MakroOverrideCamera(xCamera));
    EXPECT_FALSE(cln::MakroLoadScript("x"));
    cln::MakroStep();
    m_xHost.GetConfig().SetI("Global/MarkoScriptDebug", 0);
    ASSERT_TRUE(m_xHost.WriteMakro("autostart.txt", "quitexe\n"));
    EXPECT_TRUE(cln::MakroCreate(m_xHost));
    EXPECT_TRUE(cln::MakroIsRunning());
    cln::MakroStep();
    EXPECT_EQ(m_xHost.m_vsCalls, std::vector<std::string>{"quit"});
    // The global player works on this test's host, so it has to go before the fixture does.
    cln::MakroDestroy();
    EXPECT_EQ(cln::MakroGet(), nullptr);
}
