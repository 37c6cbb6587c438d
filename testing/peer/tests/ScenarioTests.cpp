// The scenario: its parser refuses every bad line by number, and its player
// runs the steps in file order, sending blocks the shared readers accept.
#include "testing/tlTempDir.h"
#include "tlScenario.h"
#include "tlScenarioPlayer.h"
#include "yem/yArc.h"
#include "yem/yFourCC.h"
#include "zem/zemAnimCtrlNet.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdForm.h"
#include "zem/zemCmdGame.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdObj.h"
#include "zem/zemCmdObjBatch.h"
#include "zem/zemCmdWorld.h"
#include "zem/zemIdiObj.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemObjBase.h"
#include "zem/zemSoundEventMgr.h"
#include "zem/zemUpdateFlags.h"
#include "zemCmdGameRecords.h"
#include "zemCmdScape.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using tlpeer::SScenario;

// Checks the parse with EXPECT rather than ASSERT because the function returns a value, and
// GoogleTest's ASSERT macros only work in functions returning void. When a script is refused, the
// test is marked failed with the parser's reason, but the caller still goes on with whatever the
// scenario then holds.
SScenario ParseOk(const std::string& p_krText)
{
    SScenario xScenario;
    std::string sError;
    EXPECT_TRUE(tlpeer::ParseScenario(p_krText, xScenario, sError)) << sError;
    return xScenario;
}

TEST(ScenarioParse, StepsKeepTheirLinesPhasesArgumentsAndKeys)
{
    const SScenario xScenario = ParseOk("# demo\n"
                                        "phase map\n"
                                        "\n"
                                        "  level-info eye=1,2,3 look-at=4,5,6 slots=human:Ada,ai:Bo\n"
                                        "await SScapCmd 9 5000\n"
                                        "require-log terrain ready: 8 x 8 blocks\n"
                                        "phase ui\n"
                                        "shot map\r\n"
                                        "phase quit\n"
                                        "quit\n");
    const auto& krSteps = xScenario.m_vxSteps;
    // Stops the test on a wrong count, since the checks below index up to step 7.
    ASSERT_EQ(krSteps.size(), 8u);
    EXPECT_EQ(krSteps[1].m_iLine, 4);
    EXPECT_EQ(krSteps[1].m_sVerb, "level-info");
    EXPECT_EQ(krSteps[1].m_xKeys.at("slots"), "human:Ada,ai:Bo");
    // Phases are held as positions in a fixed order, not in the order the script uses them: map is
    // 0, ui is 2 and quit is 5 although this script names only those three.
    EXPECT_EQ(krSteps[1].m_iPhase, 0);
    EXPECT_EQ(krSteps[2].m_vsArgs, (std::vector<std::string>{"SScapCmd", "9", "5000"}));
    // require-log keeps the rest of its line as one text, spaces and colon included, where await
    // has its line split into arguments.
    EXPECT_EQ(krSteps[3].m_sText, "terrain ready: 8 x 8 blocks");
    EXPECT_EQ(krSteps[5].m_vsArgs[0], "map");
    EXPECT_EQ(krSteps[5].m_iPhase, 2);
    EXPECT_EQ(krSteps[7].m_iPhase, 5);
}

TEST(ScenarioParse, BadLinesAreRefusedWithTheirNumberAndReason)
{
    const std::string kHead = "phase map\n";
    const std::string kTail = "phase quit\nquit\n";
    struct SCase
    {
        std::string m_sText;
        // Only the start of the expected message. The slots case, for instance, stops at "up to 8"
        // and leaves the rest of the wording free.
        const char* m_pkError;
    } const kaxCases[] = {
        {"shot first\n" + kTail, "line 1: shot before the first phase"},
        {kHead + "jump 3\n" + kTail, "line 2: unknown step jump"},
        {kHead + "wait\n" + kTail, "line 2: too few arguments for wait"},
        {kHead + "wait 10 20\n" + kTail, "line 2: too many arguments for wait"},
        {kHead + "scenery gfx=0,1 at=1,2,3 count=65\n" + kTail, "line 2: count: 1..64 expected: 65"},
        {kHead + "scenery gfx=0,1 at=1,2,3 step=far\n" + kTail, "line 2: step: number expected: far"},
        {kHead + "wait -5\n" + kTail, "line 2: milliseconds expected: -5"},
        {kHead + "wait 600001\n" + kTail, "line 2: milliseconds expected: 600001"},
        {kHead + "wait 12ms\n" + kTail, "line 2: milliseconds expected: 12ms"},
        {kHead + "await SScapCommand 9\n" + kTail, "line 2: channel tag expected: SScapCommand"},
        {kHead + "await SScapCmd 70000\n" + kTail, "line 2: command number expected: 70000"},
        {kHead + "shot ../up\n" + kTail, "line 2: plain name expected: ../up"},
        {kHead + "level-info eye=1,2,3\n" + kTail, "line 2: missing key look-at for level-info"},
        {kHead + "level-info eye=1,2 look-at=1,2,3\n" + kTail, "line 2: eye: x,y,z expected: 1,2"},
        {kHead + "level-info eye=1,2,3, look-at=1,2,3\n" + kTail, "line 2: eye: x,y,z expected: 1,2,3,"},
        {kHead + "level-info eye=1,2,nan look-at=1,2,3\n" + kTail, "line 2: eye: x,y,z expected: 1,2,nan"},
        {kHead + "level-info eye=1,2,3 look-at=1,2,3 slots=human\n" + kTail, "line 2: slots: up to 8"},
        {kHead + "level-info eye=1,2,3 eye=1,2,3\n" + kTail, "line 2: key eye given twice"},
        {kHead + "terrain file=a.ter name=A.ter colour=red\n" + kTail, "line 2: unknown key colour for terrain"},
        {kHead + "terrain file=c:\\a.ter name=A.ter\n" + kTail, "line 2: file: relative path expected: c:\\a.ter"},
        {kHead + "terrain file=a.ter name=maps/A.ter\n" + kTail, "line 2: name: plain name expected: maps/A.ter"},
        {kHead + "local-player 8\n" + kTail, "line 2: player slot -1..7 expected: 8"},
        {kHead + "object name=Rock owner=9 at=1,1,1\n" + kTail, "line 2: owner: -1..7 expected: 9"},
        {kHead + "map-ping player=8 at=1,1,1\n" + kTail, "line 2: player: 0..7 expected: 8"},
        {kHead + "object name=Rock owner=1 at=1,1,1 class=-1\n" + kTail,
         "line 2: class: class id 0..4095 expected: -1"},
        {kHead + "object name=Rock owner=1 at=1,1,1 gfx=1\n" + kTail, "line 2: gfx: set,entry expected: 1"},
        {kHead + "object name=Rock owner=1 at=1,1,1 type=bldg\n" + kTail, "line 2: type: four capitals expected: bldg"},
        {kHead + "object name=Rock owner=1 at=1,1,1 type=BLDGS\n" + kTail,
         "line 2: type: four capitals expected: BLDGS"},
        {kHead + "object name=Rock owner=1 at=1,1,1 gfx=-1,0\n" + kTail, "line 2: gfx: set,entry expected: -1,0"},
        {kHead + "object name=Rock owner=1 at=1,1,1 gfx=0,1.5\n" + kTail, "line 2: gfx: set,entry expected: 0,1.5"},
        {kHead + "object name=Rock owner=1 at=1,1,1 class=4096\n" + kTail,
         "line 2: class: class id 0..4095 expected: 4096"},
        {kHead + "object name=Rock owner=1 at=1,1,1 handle=0\n" + kTail, "line 2: handle: 1..65535 expected: 0"},
        {kHead + "object-anim handle=7 anim=0\n" + kTail, "line 2: missing key frames for object-anim"},
        {kHead + "object-anim handle=7 anim=256 frames=8\n" + kTail, "line 2: anim: 0..255 expected: 256"},
        {kHead + "object-anim handle=7 anim=0 frames=0\n" + kTail, "line 2: frames: 1..4096 expected: 0"},
        {kHead + "object-anim handle=7 anim=0 frames=8 speed=0\n" + kTail,
         "line 2: speed: frames per second above 0 up to 655 expected: 0"},
        {kHead + "object-anim handle=7 anim=0 frames=8 speed=700\n" + kTail,
         "line 2: speed: frames per second above 0 up to 655 expected: 700"},
        {kHead + "sequence name=../x.seq\n" + kTail, "line 2: name: plain name expected: ../x.seq"},
        {kHead + "sequence name=a.seq restore-camera=2\n" + kTail, "line 2: restore-camera: 0 or 1 expected: 2"},
        {kHead + "require-log\n" + kTail, "line 2: require-log needs a text"},
        {kHead + "phase map\n" + kTail, "line 2: phase map out of order"},
        {"phase world\nphase map\n" + kTail, "line 2: phase map out of order"},
        {kHead + "phase stage\n" + kTail, "line 2: unknown phase stage"},
        {kHead + "quit\n" + kTail, "line 2: quit outside the quit phase"},
        {kHead + "phase quit\n", "line 2: the scenario must end with quit"},
        {kHead + "phase quit\nquit\nwait 10\n", "line 4: the scenario must end with quit"},
        {"", "line 0: the scenario must end with quit"},
        {kHead + "wait 1" + std::string(2000, ' ') + "\n" + kTail, "line 2: line or file too long"},
    };
    // EXPECT is used inside the loop, so one wrong case does not hide the cases after it. The
    // script or the message is printed to tell which case failed.
    for (const SCase& krCase : kaxCases) {
        // Made anew for each case, so that neither steps nor a message left by the case before can
        // satisfy the checks.
        SScenario xScenario;
        std::string sError;
        EXPECT_FALSE(tlpeer::ParseScenario(krCase.m_sText, xScenario, sError)) << krCase.m_sText;
        // rfind with position 0 can match only at the very start, so a result of 0 means that the
        // message begins with the expected text.
        EXPECT_EQ(sError.rfind(krCase.m_pkError, 0), 0u) << "got: " << sError;
    }
}

// A server object as the client reads it: the shared form, then the
// graphic-set index and entry.
class CScenarioTestObj : public ZEM::CObjBase
{
public:
    // Reads in the order of the wire: base form, set, entry. The && chain stops at the first part
    // that fails, so the graphic numbers are not read after a broken form. IsOpen after each read
    // turns a stream that ran out or failed into a false result.
    bool DoYArc(YArc& p_rxArc) override
    {
        return ZEM::CObjBase::DoYArc(p_rxArc) && ::DoYArc(p_rxArc, m_iGfxSet).IsOpen() &&
               ::DoYArc(p_rxArc, m_iGfxEntry).IsOpen();
    }

    // Exposes the base class's field so that a test can compare it with the handle= key of the
    // object step.
    int32_t SrvHandle() const { return m_iAux144; }

    // Starts at 0, not at -1, so that the -1 expected for an object without a gfx= key must really
    // have come out of the message.
    int32_t m_iGfxSet = 0;
    int32_t m_iGfxEntry = 0;
};

// Takes an object batch as the client's object manager would: every
// entry's handle, mask and animation section.
class CAnimBatchReader : public ZEM::CObjUpdateHandler
{
public:
    // Takes every handle, so no entry is skipped and the handles listed are those the batch really
    // names.
    bool AcceptsUpdate(uint32_t) override { return true; }
    // Succeeds only when the mask is exactly UF_Anim. With other bits set, further sections would
    // have to be read, and this reader knows only the animation one. The && keeps the animation
    // section unread in that case.
    bool ReadChangeRecord(uint32_t p_iHandle, YArc& p_rxArc, int64_t p_iBatchTime, uint32_t& po_rdwMask) override
    {
        // Noted before the mask is checked, so a refused record still leaves its handle in the
        // list.
        m_viHandles.push_back(p_iHandle);
        ::DoYArc(p_rxArc, po_rdwMask);
        // The batch time arrives as an integer carrying the bits of a double, so it is
        // reinterpreted and not converted. For a time of 1.0 the integer is 0x3FF0000000000000; a
        // numeric cast would turn that into a time of about 4.6e18.
        return po_rdwMask == ZEM::UF_Anim &&
               ZEM::DoAnimCtrlNetwork(p_rxArc, m_xCtrl, std::bit_cast<double>(p_iBatchTime));
    }
    void OnObjUpdated(uint32_t, uint32_t) override {}

    std::vector<uint32_t> m_viHandles;
    // One controller for the whole batch, which is enough here because each batch under test holds
    // a single entry.
    Vesk::CAnimCtrl m_xCtrl;
};

// Records what the player asks of the peer.
class CRecordingPeer : public tlpeer::IScenarioPeer
{
public:
    // The call is logged before the answer is given, so a refused join still shows in the list.
    // The failure test relies on this when it looks at the last call.
    bool Join() override
    {
        m_vsCalls.push_back("join");
        return m_bJoins;
    }
    // Copies the block's bytes, m_iSize of them counted from its first byte, so that a test can
    // decode the message after the player has finished with it. The log gets just the command
    // number, as in "send 5".
    bool SendToClient(const CMsgBlock& p_krMsg) override
    {
        const auto* pkBytes = reinterpret_cast<const uint8_t*>(&p_krMsg);
        m_vviSent.emplace_back(pkBytes, pkBytes + p_krMsg.m_iSize);
        m_vsCalls.push_back("send " + std::to_string(ZEM::GetCmdNumber(p_krMsg)));
        return true;
    }
    // Answers at once from m_bAnswers. The timeout is recorded but not waited for, so a case can
    // play a client that stays silent without slowing the test.
    bool Await(const std::string& p_krTag, int32_t p_iCommand, int32_t p_iTimeoutMs) override
    {
        m_vsCalls.push_back("await " + p_krTag + " " + std::to_string(p_iCommand) + " " + std::to_string(p_iTimeoutMs));
        return m_bAnswers;
    }
    // Logs the time without sleeping.
    void Wait(int32_t p_iMs) override { m_vsCalls.push_back("wait " + std::to_string(p_iMs)); }
    bool Shot(const std::string& p_krName) override
    {
        m_vsCalls.push_back("shot " + p_krName);
        return true;
    }
    bool Quit() override
    {
        m_vsCalls.push_back("quit");
        return true;
    }
    // Kept apart from the calls, so that the order of actions and the player's report can each be
    // compared as a whole list.
    void Note(const std::string& p_krLine) override { m_vsNotes.push_back(p_krLine); }

    // Views the copied bytes as a message block again. An index beyond the sent messages throws
    // from at() instead of reading stray memory. The reference points into m_vviSent and ends when
    // the peer is replaced.
    const CMsgBlock& Sent(size_t p_iIndex) const
    {
        return *reinterpret_cast<const CMsgBlock*>(m_vviSent.at(p_iIndex).data());
    }

    // The two answers a test can switch off to make a step fail; by default the client joins and
    // replies.
    bool m_bJoins = true;
    bool m_bAnswers = true;
    std::vector<std::string> m_vsCalls;
    std::vector<std::string> m_vsNotes;
    std::vector<std::vector<uint8_t>> m_vviSent;
};

// Joins the parser, the player and the recording peer. A test plays a script through Play, then
// inspects m_xPeer for the calls, notes and messages it caused. GoogleTest builds a new fixture
// for each test, so recordings do not leak between tests.
class ScenarioPlay : public ::testing::Test
{
protected:
    // The player lives only for this call, while the peer and the data directory belong to the
    // fixture and can be examined afterwards. A script that does not parse fails the test inside
    // ParseOk, so scripts given here must be valid even when the play is meant to fail.
    bool Play(const std::string& p_krText, std::string& po_rsError)
    {
        tlpeer::CScenarioPlayer xPlayer(m_xPeer, m_xData.Path().string());
        return xPlayer.Play(ParseOk(p_krText), po_rsError);
    }

    tltest::CTempDir m_xData{"tl_scenario_"};
    CRecordingPeer m_xPeer;
};

// Both lists are compared whole, so a missing, extra or misplaced entry fails.
TEST_F(ScenarioPlay, StepsRunInFileOrderAfterTheJoin)
{
    std::string sError;
    ASSERT_TRUE(Play("phase map\n"
                     "process-begin 0\n"
                     "await SScapCmd 9\n"
                     "shot entered\n"
                     "wait 250\n"
                     "shot map\n"
                     "require-log screenshot\n"
                     "phase quit\n"
                     "quit\n",
                     sError))
        << sError;
    // Phase and require-log steps do not reach the peer as calls. The await without a timeout
    // shows the default of 10000 ms, and shots are numbered from 01 across the play, so "map"
    // becomes "02-map".
    EXPECT_EQ(m_xPeer.m_vsCalls, (std::vector<std::string>{"join", "send 5", "await SScapCmd 9 10000",
                                                           "shot 01-entered", "wait 250", "shot 02-map", "quit"}));
    // The join, await, wait and quit leave no note. A require-log step is passed on as a "require"
    // note holding its text, which the player does not check here.
    EXPECT_EQ(m_xPeer.m_vsNotes, (std::vector<std::string>{"phase map", "sent process-begin", "shot 01-entered",
                                                           "shot 02-map", "require screenshot", "phase quit"}));
}

// Sends one message of each kind and decodes it with the reader the game shares, so that writer
// and reader are held to the same layout.
TEST_F(ScenarioPlay, MessageStepsSendWhatTheSharedReadersTake)
{
    // An odd size and a byte pattern that runs through all 256 values, zero and line ends
    // included: byte 37 is 259, stored as 3. Data cut at a zero, altered as text or padded to a
    // round size would not compare equal.
    std::string sTerrain(3497, '\0');
    for (size_t i = 0; i < sTerrain.size(); ++i) {
        sTerrain[i] = static_cast<char>(i * 7);
    }
    ASSERT_TRUE(m_xData.Write("maps/island.ter", sTerrain));
    std::string sError;
    ASSERT_TRUE(Play("phase map\n"
                     "level-info eye=100,-20,80 look-at=100,100,16 slots=human:Ada,ai:Bo size=8,8\n"
                     "local-player 1\n"
                     "process-end 0\n"
                     "terrain file=maps/island.ter name=Island.ter\n"
                     "time-state time=600.5 rate=2\n"
                     "game-start\n"
                     "object name=Rock owner=1 at=10,20,3 class=2 type=BLDG\n"
                     "object name=Pebble owner=0 at=1,2,3 gfx=2,7\n"
                     "demo-log\n"
                     "sound-event name=Bell file=demo/bell.wav\n"
                     "forest-size size=0,0\n"
                     "forest-cell cell=3,4\n"
                     "atmo name=Demo.txt\n"
                     "map-ping player=1 at=120,130,4\n"
                     "scenery-size size=8,6\n"
                     "scenery gfx=0,1 at=150,96,30 count=3 step=14\n"
                     "server-event name=snow\n"
                     "phase quit\n"
                     "quit\n",
                     sError))
        << sError;
    // Seventeen of the steps send; the phases and quit do not. The scenery step with count=3 is
    // still one message.
    ASSERT_EQ(m_xPeer.m_vviSent.size(), 17u);

    ZEM::CLevelInfo xInfo;
    ASSERT_TRUE(ZEM::ReadSGameCmd41(m_xPeer.Sent(0), xInfo, false));
    // The commas of the script's triple become spaces in the level data.
    EXPECT_STREQ(xInfo.GetGenericData().GetValueS("ClientSettings/0/Camera/Eye", YStr()).c_str(), "100 -20 80");
    EXPECT_STREQ(xInfo.GetGenericData().GetValueS("ClientSettings/0/Camera/LookAt", YStr()).c_str(), "100 100 16");
    // Slots fill from 0 in the order listed: Ada takes 0 and Bo takes 1. Slot 2, which the step
    // does not name, reads as "invalid".
    EXPECT_STREQ(xInfo.GetPlayerSlot(1)->GetName().c_str(), "Bo");
    EXPECT_STREQ(xInfo.GetPlayerSlot(1)->GetType().c_str(), "ai");
    EXPECT_STREQ(xInfo.GetPlayerSlot(2)->GetType().c_str(), "invalid");
    EXPECT_EQ(xInfo.GetAttribs().GetValueInt("MapWidth"), 8);

    // A start value no step sends, so a reader that left it untouched would be noticed.
    int32_t iValue = -9;
    EXPECT_TRUE(ZEM::ReadSGameCmd15(m_xPeer.Sent(1), iValue));
    EXPECT_EQ(iValue, 1);
    EXPECT_TRUE(ZEM::ReadSGameCmd6(m_xPeer.Sent(2), iValue));
    EXPECT_EQ(iValue, 0);

    YStr sLevel;
    // Sized beforehand, because the callback reads straight into this buffer and asks for exactly
    // as many bytes as the file has.
    std::string sRead(sTerrain.size(), '\0');
    EXPECT_TRUE(ZEM::ReadSScapCmd3(m_xPeer.Sent(3), sLevel, [&](YArc& p_rxArc) {
        p_rxArc.DoData(sRead.data(), static_cast<uint32_t>(sRead.size()));
    }));
    EXPECT_STREQ(sLevel.c_str(), "Island.ter");
    EXPECT_EQ(sRead, sTerrain);

    ZEM::CTimeStateMsg xState;
    EXPECT_TRUE(ZEM::ReadSGameCmd9(m_xPeer.Sent(4), xState));
    EXPECT_DOUBLE_EQ(xState.m_fTime, 600.5);
    EXPECT_DOUBLE_EQ(xState.m_fRate, 2.0);
    // Starts at 9 so that the expected 0 has to come from the message.
    uint8_t iRestart = 9;
    EXPECT_TRUE(ZEM::ReadSGameCmd19(m_xPeer.Sent(5), iRestart));
    EXPECT_EQ(iRestart, 0);

    CScenarioTestObj xObj;
    ASSERT_TRUE(ZEM::ReadSGObjCmd0(m_xPeer.Sent(6), xObj));
    // Without a gfx= key both numbers travel as -1; Pebble below gives 2,7 and gets those back.
    EXPECT_EQ(xObj.m_iGfxSet, -1);
    EXPECT_EQ(xObj.m_iGfxEntry, -1);
    EXPECT_STREQ(xObj.GetName().c_str(), "Rock");
    EXPECT_EQ(xObj.GetOwner(), 1);
    EXPECT_FLOAT_EQ(xObj.GetPos().y, 20.0f);
    EXPECT_EQ(xObj.GetClassID(), 2);
    EXPECT_EQ(xObj.GetType(), CFourCC("BLDG").GetValue());
    // Named by its line: the same scenario makes the same GUIDs.
    EXPECT_EQ(xObj.GetGuid(), CGuid("efmedfdeiaaaaaaaaaaaaaaaaaaaaaaa"));
    // Without a class the object names none.
    CScenarioTestObj xPlain;
    ASSERT_TRUE(ZEM::ReadSGObjCmd0(m_xPeer.Sent(7), xPlain));
    EXPECT_EQ(xPlain.GetClassID(), -1);
    EXPECT_EQ(xPlain.GetType(), 0u);
    EXPECT_EQ(xPlain.m_iGfxSet, 2);
    EXPECT_EQ(xPlain.m_iGfxEntry, 7);
    // Only the channel and the command number are checked for demo-log; its content is not
    // decoded.
    EXPECT_TRUE(m_xPeer.Sent(8).HasTag(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd)));
    EXPECT_EQ(ZEM::GetCmdNumber(m_xPeer.Sent(8)), 48);

    ZEM::CSoundEventMgr xEvents;
    ASSERT_TRUE(xEvents.ReadEventTable(m_xPeer.Sent(9)));
    ASSERT_EQ(xEvents.NumEvents(), 1);
    // The step spells the name "Bell", and the lookup must find it in lower case too.
    const ZEM::CSoundEvent* pkxBell = xEvents.GetEvent("bell");
    ASSERT_NE(pkxBell, nullptr);
    EXPECT_TRUE(pkxBell->m_bGlobal);
    EXPECT_STREQ(pkxBell->m_axSounds[0].m_sFile.c_str(), "demo/bell.wav");

    int32_t iColumn = -1;
    int32_t iRow = -1;
    ASSERT_TRUE(ZEM::ReadSFrstCmd0(m_xPeer.Sent(10), iColumn, iRow));
    EXPECT_EQ(iColumn, 0);
    EXPECT_EQ(iRow, 0);
    // The step names only a cell, so the record's content is the player's own; its first and last
    // checked bytes pin that default down.
    ZEM::CForestRecord xRecord{};
    ASSERT_TRUE(ZEM::ReadSFrstCmd2(m_xPeer.Sent(11), iColumn, iRow, xRecord));
    EXPECT_EQ(iColumn, 3);
    EXPECT_EQ(iRow, 4);
    EXPECT_EQ(xRecord[0], 0);
    EXPECT_EQ(xRecord[31], 0x50);

    YStr sAtmo;
    ASSERT_TRUE(ZEM::ReadSAtmo1(m_xPeer.Sent(12), sAtmo));
    EXPECT_STREQ(sAtmo.c_str(), "Demo.txt");
    int32_t iPlayer = -1;
    Vec3 vPing;
    ASSERT_TRUE(ZEM::ReadSGameCmd81(m_xPeer.Sent(13), iPlayer, vPing));
    EXPECT_EQ(iPlayer, 1);
    EXPECT_FLOAT_EQ(vPing.x, 120.0f);
    EXPECT_FLOAT_EQ(vPing.y, 130.0f);
    EXPECT_FLOAT_EQ(vPing.z, 4.0f);

    int32_t iWidth = -1;
    int32_t iHeight = -1;
    ASSERT_TRUE(ZEM::ReadSIObjCmd2(m_xPeer.Sent(14), iWidth, iHeight));
    EXPECT_EQ(iWidth, 8);
    EXPECT_EQ(iHeight, 6);
    DynArray<ZEM::CIdiObj> vxScenery;
    ASSERT_TRUE(ZEM::ReadSIObjCmd4(m_xPeer.Sent(15), vxScenery));
    ASSERT_EQ(vxScenery.NumEntries(), 3);
    // The copies run along x, each one step further: 150, 164, then 178 for the third. The height
    // stays at the 30 given.
    EXPECT_FLOAT_EQ(vxScenery[2].m_vPos.x, 178.0f);
    EXPECT_FLOAT_EQ(vxScenery[2].m_vPos.z, 30.0f);
    // The second number of gfx=0,1.
    EXPECT_EQ(vxScenery[0].m_iGraphic, 1);
    YStr sEvent;
    ASSERT_TRUE(ZEM::ReadCmdShortText(m_xPeer.Sent(16), sEvent));
    EXPECT_STREQ(sEvent.c_str(), "snow");
}

// The object's form carries the handle the animation batch names; the batch
// loops the entry's animation from frame 0, open-ended, at the step's speed.
TEST_F(ScenarioPlay, ObjectAnimSendsABatchThatLoopsTheAnimation)
{
    std::string sError;
    ASSERT_TRUE(Play("phase map\n"
                     "object name=Walker owner=0 at=1,2,3 gfx=0,3 handle=7\n"
                     "object-anim handle=7 anim=2 frames=8 speed=8\n"
                     "object-anim handle=9 anim=0 frames=1\n"
                     "phase quit\n"
                     "quit\n",
                     sError))
        << sError;
    // The object step and the two animation steps send one message each. Handle 9 belongs to no
    // object step in this script, and its batch goes out all the same.
    ASSERT_EQ(m_xPeer.m_vviSent.size(), 3u);
    CScenarioTestObj xObj;
    ASSERT_TRUE(ZEM::ReadSGObjCmd0(m_xPeer.Sent(0), xObj));
    EXPECT_EQ(xObj.SrvHandle(), 7);

    CAnimBatchReader xReader;
    ASSERT_TRUE(ZEM::ReadSGObjCmd13(m_xPeer.Sent(1), xReader));
    EXPECT_EQ(xReader.m_viHandles, std::vector<uint32_t>{7});
    const DynArray<Vesk::CAnimCtrl::CBaseAnim>& krvxQueue = xReader.m_xCtrl.GetBaseAnims();
    ASSERT_EQ(krvxQueue.NumEntries(), 1);
    EXPECT_EQ(krvxQueue[0].m_iAnimIndex, 2);
    EXPECT_EQ(krvxQueue[0].m_iStartFrame, 0);
    EXPECT_EQ(krvxQueue[0].m_iFrameCount, 8);
    EXPECT_EQ(krvxQueue[0].m_eAnimMode, Vesk::kiAnimLoop);
    EXPECT_TRUE(krvxQueue[0].IsOpenEnded());
    EXPECT_FLOAT_EQ(krvxQueue[0].m_fSpeed, 8.0f);
    // Started no later than the client's clock begins.
    EXPECT_LE(xReader.m_xCtrl.GetStartTime(), 0.0);

    // This step gives no speed=, so the controller's own default must be what arrives.
    CAnimBatchReader xDefault;
    ASSERT_TRUE(ZEM::ReadSGObjCmd13(m_xPeer.Sent(2), xDefault));
    ASSERT_EQ(xDefault.m_xCtrl.GetBaseAnims().NumEntries(), 1);
    EXPECT_FLOAT_EQ(xDefault.m_xCtrl.GetBaseAnims()[0].m_fSpeed, Vesk::CAnimCtrl::kfDefaultSpeed);
}

// A failing step must end the play: the error names its line, the same text is the last note, and
// neither a message nor a quit follows. The join comes before the first step, so its error has no
// line number.
TEST_F(ScenarioPlay, FailuresNameTheStepAndStopThePlay)
{
    struct SCase
    {
        std::string m_sStep;
        bool m_bJoins;
        bool m_bAnswers;
        const char* m_pkError;
    } const kaxCases[] = {
        {"wait 1", false, true, "join: the client did not join"},
        {"await SScapCmd 9 20", true, false, "line 2: no SScapCmd 9 from the client"},
        {"terrain file=missing.ter name=A.ter", true, true, "line 2: file "},
        {"terrain file=../outside.ter name=A.ter", true, true, "line 2: file ../outside.ter is not inside"},
    };
    for (const SCase& krCase : kaxCases) {
        // The cases share one fixture, so the peer is replaced to drop the notes and calls of the
        // case before. The answers are set after that, since the new peer starts with both true.
        m_xPeer = CRecordingPeer();
        m_xPeer.m_bJoins = krCase.m_bJoins;
        m_xPeer.m_bAnswers = krCase.m_bAnswers;
        std::string sError;
        EXPECT_FALSE(Play("phase map\n" + krCase.m_sStep + "\nphase quit\nquit\n", sError));
        EXPECT_EQ(sError.rfind(krCase.m_pkError, 0), 0u) << "got: " << sError;
        EXPECT_EQ(m_xPeer.m_vsNotes.back(), "error " + sError);
        EXPECT_TRUE(m_xPeer.m_vviSent.empty());
        // The join is logged even when refused, so the list has a last entry. npos means that this
        // entry does not begin with "quit": it is "join" in the first case and "await SScapCmd 9
        // 20" in the second.
        EXPECT_EQ(m_xPeer.m_vsCalls.back().rfind("quit", 0), std::string::npos);
    }
}

}  // namespace

// Uses the fixture from the unnamed namespace above, whose names stay visible in the rest of this
// source file. The script also shows that a scenario may begin with a phase later than map.
TEST_F(ScenarioPlay, SequenceStepsStartTheCutSceneAndFadeBackIn)
{
    std::string sError;
    ASSERT_TRUE(Play("phase cut-scene\n"
                     "sequence name=Demo.seq restore-camera=1\n"
                     "sequence name=Other.seq\n"
                     "sequence-fade-in\n"
                     "phase quit\n"
                     "quit\n",
                     sError))
        << sError;
    ASSERT_EQ(m_xPeer.m_vviSent.size(), 3u);
    // Only the first sequence asks for restore-camera, so the flag must be true for Demo.seq and
    // false for Other.seq. The other two flags have no key in these steps and stay off.
    for (size_t i = 0; i < 2; ++i) {
        ZEM::CSequenceInfo xInfo;
        ASSERT_TRUE(ZEM::ReadSGameCmd32(m_xPeer.Sent(i), xInfo));
        EXPECT_STREQ(xInfo.m_sSeqFile.c_str(), i == 0 ? "Demo.seq" : "Other.seq");
        EXPECT_EQ(xInfo.m_bSnapCameraBack, i == 0);
        EXPECT_FALSE(xInfo.m_bSnapActorsBack);
        EXPECT_FALSE(xInfo.m_bDisableFOW);
    }
    EXPECT_TRUE(m_xPeer.Sent(2).HasTag(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd)));
    EXPECT_EQ(ZEM::GetCmdNumber(m_xPeer.Sent(2)), 33);
}
