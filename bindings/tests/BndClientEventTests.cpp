/*
 * Checks what the client's event senders put on the wire. A recording link is installed with
 * bnd::SetEvtLink and stands in for the connection: a sender asks it for GUIDs, mode, settings and
 * camera, then passes it the finished message block. The tests read those blocks back through the
 * ZEM readers or as raw payload bytes. The link also notes the order of its calls and the settings
 * at the moment of each send, so that rules about what comes first can be tested. It is global
 * state, so the fixture sets it before each test and clears it afterwards.
 */
#include "bindings/bndClientEvents.h"

#include "clnObjects/clnObjList.h"
#include "testing/tlLogCapture.h"
#include "yem/yPropDB.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdGame.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdObj.h"
#include "zem/zemCmdTable.h"
#include "zemCmdGameRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Two different GUIDs, so that a swapped order or a mixed-up subject and target shows in a
// comparison.
const char* const kpkGuidA = "0123456789ABCDEF0123456789ABCDEF";
const char* const kpkGuidB = "FEDCBA9876543210FEDCBA9876543210";

// The key holds the GUID's own 32-letter form.
const std::string& StateKey()
{
    // Built on the first call and kept, so the reference and any c_str() taken from it stay valid.
    static const std::string ks = std::string("QuestStates/") + CGuid(kpkGuidA).ToString().c_str() + "/Node";
    return ks;
}

// Records what the events hand over; handles 1 and 2 resolve.
class CRecordingLink : public bnd::IEvtLink
{
public:
    // Copies two settings at the moment of sending. Reading them after the sender has returned
    // could not tell whether they were written before or after the message. An empty text or -99
    // stands for a value not set yet.
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_vxSent.push_back(p_krMsg);
        m_vsStateAtSend.push_back(m_xSettings.GetValueS(StateKey().c_str(), YStr()).c_str());
        m_viSelItemAtSend.push_back(m_xSettings.GetValueI("ClientSettings/4/QuestWindow/SelectedItem", -99));
        m_vsCalls.push_back("send");
        return true;
    }
    void LeaveServer() override { m_vsCalls.push_back("leave"); }
    // An unknown handle gives false and leaves po_rxGuid as it was; tests use 7, 9 and -1 for
    // this.
    bool ResolveGuid(const CClntHndl& p_krHandle, CGuid& po_rxGuid) override
    {
        auto it = m_xGuids.find(p_krHandle.AsInt());
        if (it == m_xGuids.end()) {
            return false;
        }
        po_rxGuid = CGuid(it->second);
        return true;
    }
    int32_t GetModeKind() override { return m_iModeKind; }
    CPropDB* GetModeSettings() override { return &m_xSettings; }
    // Six different numbers, so that swapped vectors or components would be noticed.
    void GetLevelCamera(Vec3& po_rvEye, Vec3& po_rvLookAt) override
    {
        po_rvEye = Vec3(1.0F, 2.0F, 3.0F);
        po_rvLookAt = Vec3(4.0F, 5.0F, 6.0F);
    }
    void LockPlaceChecker() override { m_vsCalls.push_back("lock"); }

    std::map<int32_t, const char*> m_xGuids = {{1, kpkGuidA}, {2, kpkGuidB}};
    // 1 makes SendSaveLevel use the level camera, 0 makes it send zeros; a test sets it before
    // sending.
    int32_t m_iModeKind = 1;
    CPropDB m_xSettings;
    std::vector<CEvtPointer> m_vxSent;
    std::vector<std::string> m_vsStateAtSend;
    std::vector<int32_t> m_viSelItemAtSend;
    // "send", "leave" and "lock" share one list, which is what makes their order comparable.
    std::vector<std::string> m_vsCalls;
};

class BndClientEvents : public ::testing::Test
{
protected:
    void SetUp() override { bnd::SetEvtLink(&m_xLink); }
    // The link is a member of the fixture, so the global pointer must not outlive the test.
    void TearDown() override { bnd::SetEvtLink(nullptr); }

    // The returned block is owned by m_vxSent, so the reference ends when that list is cleared.
    // at() throws if nothing was sent at that index.
    const CMsgBlock& Sent(size_t p_iIndex) const { return *m_xLink.m_vxSent.at(p_iIndex).Get(); }
    // Copies everything behind the command header, including bytes beyond the fields a test is
    // interested in.
    std::vector<uint8_t> Payload(size_t p_iIndex) const
    {
        const CMsgBlock& krBlock = Sent(p_iIndex);
        const uint8_t* pkData = ZEM::GetCmdPayload(krBlock);
        return std::vector<uint8_t>(pkData, pkData + ZEM::GetCmdPayloadSize(krBlock));
    }

    CRecordingLink m_xLink;
};

// The expected form of a short text: a length byte, the characters and a zero that the length does
// not count. ShortText(3, 'x') gives 3, x, x, x, 0. The length has to fit into one byte, so 255 is
// the most.
std::vector<uint8_t> ShortText(size_t p_iLength, char p_cFill)
{
    std::vector<uint8_t> viBytes{static_cast<uint8_t>(p_iLength)};
    viBytes.insert(viBytes.end(), p_iLength, static_cast<uint8_t>(p_cFill));
    viBytes.push_back(0);
    return viBytes;
}

TEST_F(BndClientEvents, ShortTextAndEmptyCommandsCarryTheirNumberAndPayload)
{
    // Longer than a length byte can express; the expected payload is the first 255 characters.
    const std::string ks300(300, 'x');
    struct SCase
    {
        std::function<bool()> m_fnSend;
        int16_t m_iCmd;
        std::vector<uint8_t> m_viPayload;  // the leading bytes
    };
    // The 255 y's sit exactly at the limit and must arrive whole, while the 300 x's are cut to it.
    // An empty text still takes two bytes, its zero length and the closing zero.
    const SCase kaxCases[] = {
        {[] { return bnd::SendShortTextEvent(ZEM::kiSGameLoadLevel, YStr("")); }, 2, {0, 0}},
        {[] { return bnd::SendShortTextEvent(ZEM::kiSGameGenericEvent, YStr("ab")); }, 21, {2, 'a', 'b', 0}},
        {[&] { return bnd::SendShortTextEvent(ZEM::kiSGameSaveReplay, YStr(ks300.c_str())); }, 84, ShortText(255, 'x')},
        {[] { return bnd::SendShortTextEvent(ZEM::kiSGameLoadReplay, YStr(std::string(255, 'y').c_str())); }, 82,
         ShortText(255, 'y')},
        {[] { return bnd::SendAiGenericStringEvent(YStr("ai")); }, 52, {2, 'a', 'i', 0}},
        {[] { return bnd::SendLoadLevelPreview(YStr("")); }, 0, {0, 0}},
        {[] { return bnd::SendEmptyEvent(ZEM::kiSGameAbandonGame); }, 85, {0, 0, 0, 0}},
        {[] { return bnd::SendEmptyEvent(ZEM::kiSGameRequestLevelInfo); }, 37, {0, 0, 0, 0}},
    };
    for (const SCase& krCase : kaxCases) {
        // Each case looks at block 0, so the previous case's block has to go first.
        m_xLink.m_vxSent.clear();
        SCOPED_TRACE(krCase.m_iCmd);
        EXPECT_TRUE(krCase.m_fnSend());
        ASSERT_EQ(m_xLink.m_vxSent.size(), 1U);
        EXPECT_TRUE(Sent(0).HasTag(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd)));
        EXPECT_EQ(ZEM::GetCmdNumber(Sent(0)), krCase.m_iCmd);
        EXPECT_EQ(ZEM::GetCmdClientId(Sent(0)), 0);
        const std::vector<uint8_t> kviPayload = Payload(0);
        // Guards the slice in the next check, which would run past the end of a shorter payload.
        // Only the leading bytes are compared, since the payload may be longer than its text.
        ASSERT_GE(kviPayload.size(), krCase.m_viPayload.size());
        EXPECT_EQ(std::vector<uint8_t>(kviPayload.begin(), kviPayload.begin() + krCase.m_viPayload.size()),
                  krCase.m_viPayload);
    }
}

TEST_F(BndClientEvents, CloseGameIsOne32ByteBlockOfFourShorts)
{
    EXPECT_TRUE(bnd::SendEmptyEvent(ZEM::kiSGameCloseGame));
    ASSERT_EQ(m_xLink.m_vxSent.size(), 1U);
    const CMsgBlock& krBlock = Sent(0);
    EXPECT_EQ(krBlock.m_iSize, 32U);
    // The command number comes first; the other three shorts are zero.
    EXPECT_EQ(krBlock.GetInt16A(), 18);
    EXPECT_EQ(krBlock.GetInt16B(), 0);
    EXPECT_EQ(krBlock.GetInt16C(), 0);
    EXPECT_EQ(krBlock.GetInt16D(), 0);
}

TEST_F(BndClientEvents, StartAndRestartDifferOnlyInTheFlagByte)
{
    bnd::SendStartGame(false);
    bnd::SendStartGame(true);
    ASSERT_EQ(m_xLink.m_vxSent.size(), 2U);
    std::vector<uint8_t> viStart = Payload(0);
    std::vector<uint8_t> viRestart = Payload(1);
    ASSERT_EQ(viStart.size(), viRestart.size());
    EXPECT_EQ(ZEM::GetCmdNumber(Sent(0)), 19);
    EXPECT_EQ(viStart[0], 0);
    EXPECT_EQ(viRestart[0], 1);
    // Levels the one byte that may differ, so that the comparison after it covers the rest of the
    // payload.
    viRestart[0] = 0;
    EXPECT_EQ(viStart, viRestart);
}

TEST_F(BndClientEvents, ChatAndPlayerSlotCarryTheirDefaults)
{
    bnd::SendChatMsg(YStr("hello"), -1);
    // The sender takes the name before the type, while the message is read back as type, then
    // name; different texts reveal a swap.
    bnd::SendAcquirePlayerSlot(YStr("Ann"), YStr("human"), -1);
    ASSERT_EQ(m_xLink.m_vxSent.size(), 2U);
    // Starts at 0, so the -1 checked below can only come from the message.
    int32_t iMask = 0;
    YStr sText;
    ASSERT_TRUE(ZEM::ReadSGameCmd20(Sent(0), iMask, sText));
    EXPECT_EQ(iMask, -1);
    EXPECT_STREQ(sText.c_str(), "hello");
    YStr sType;
    YStr sName;
    int32_t iSlot = 0;
    ASSERT_TRUE(ZEM::ReadSGameCmd14(Sent(1), sType, sName, iSlot));
    EXPECT_STREQ(sType.c_str(), "human");
    EXPECT_STREQ(sName.c_str(), "Ann");
    EXPECT_EQ(iSlot, -1);
}

TEST_F(BndClientEvents, SaveLevelSendsTheCameraThenTheNameWithZerosInTheEditor)
{
    // With kind 1 the camera message carries the link's eye and look-at, with kind 0 zeros. Both
    // kinds must send two blocks, the camera first and the name second.
    for (int32_t iKind : {1, 0}) {
        SCOPED_TRACE(iKind);
        m_xLink.m_vxSent.clear();
        m_xLink.m_iModeKind = iKind;
        EXPECT_TRUE(bnd::SendSaveLevel(YStr("Level1")));
        ASSERT_EQ(m_xLink.m_vxSent.size(), 2U);
        int32_t iZero = -1;
        Vec3 vEye;
        Vec3 vLookAt;
        ASSERT_TRUE(ZEM::ReadSGameCmd61(Sent(0), iZero, vEye, vLookAt));
        EXPECT_EQ(iZero, 0);
        EXPECT_EQ(vEye.x, iKind == 0 ? 0.0F : 1.0F);
        EXPECT_EQ(vLookAt.z, iKind == 0 ? 0.0F : 6.0F);
        EXPECT_EQ(ZEM::GetCmdNumber(Sent(1)), 3);
        // The length byte of "Level1".
        EXPECT_EQ(Payload(1)[0], 6);
    }
}

TEST_F(BndClientEvents, QuestSettingsAreWrittenBeforeTheirMessage)
{
    const CGuid kxQuest(kpkGuidA);
    // The same node is saved twice, so the second value has to replace the first in the settings.
    bnd::SendSaveGuestStates(kxQuest, YStr("Node"), YStr("first"));
    bnd::SendSaveGuestStates(kxQuest, YStr("Node"), YStr("second"));
    EXPECT_STREQ(m_xLink.m_xSettings.GetValueS(StateKey().c_str(), YStr()).c_str(), "second");
    // Each send already found its own value in the settings, so the write came before the message
    // both times.
    EXPECT_EQ(m_xLink.m_vsStateAtSend, (std::vector<std::string>{"first", "second"}));
    ASSERT_EQ(m_xLink.m_vxSent.size(), 2U);
    CGuid xQuest;
    YStr sNode;
    YStr sValue;
    ASSERT_TRUE(ZEM::ReadSGameCmd79(Sent(1), xQuest, sNode, sValue));
    EXPECT_EQ(xQuest, kxQuest);
    EXPECT_STREQ(sValue.c_str(), "second");

    // The first argument, 4, picks the settings path and the second is the selected item; then
    // come x and y of the quest scroll position and of the description's. All values differ, so
    // none can stand in for another.
    bnd::SendSaveQuestWindowSettings(4, 7, 10, 11, 20, 21);
    ASSERT_EQ(m_xLink.m_vxSent.size(), 3U);
    EXPECT_EQ(m_xLink.m_viSelItemAtSend.back(), 7);
    const std::pair<const char*, int32_t> kaxKeys[] = {
        {"SelectedItem", 7}, {"QuestSPX", 10}, {"QuestSPY", 11}, {"DescSPX", 20}, {"DescSPY", 21}};
    for (const auto& krKey : kaxKeys) {
        const std::string ksPath = std::string("ClientSettings/4/QuestWindow/") + krKey.first;
        // The default of -1 is none of the expected values, so a missing key fails the check.
        EXPECT_EQ(m_xLink.m_xSettings.GetValueI(ksPath.c_str(), -1), krKey.second) << ksPath;
    }
    ZEM::CQuestWindowMsg xMsg;
    ASSERT_TRUE(ZEM::ReadSGameCmd80(Sent(2), xMsg));
    EXPECT_EQ(xMsg.m_iSettings, 4);
    EXPECT_EQ(xMsg.m_iSelectedItem, 7);
    EXPECT_EQ(xMsg.m_iQuestScrollY, 11);
    EXPECT_EQ(xMsg.m_iDescScrollX, 20);
}

TEST_F(BndClientEvents, GamePlayCommandSkipsWhatNoLongerResolves)
{
    tltest::CLogCapture xCapture;
    // The link has no GUID for 7, so this handle stands for an object that is gone.
    const CClntHndl kxDead(7);
    const CClntHndl kxLive(1);
    EXPECT_FALSE(bnd::SendGamePlayCommand(kxDead, YStr("Attack"), nullptr, Vec3(0.0F, 0.0F, 0.0F), YStr()));
    EXPECT_TRUE(m_xLink.m_vxSent.empty());
    EXPECT_EQ(tltest::CLogCapture::Texts(YLogHook::kpkDebugger),
              std::vector<std::string>{"Error: GamePlayCommand: invalid object; command was 'Attack'"});

    CObjList xList;
    xList.AddEntry(kxDead);
    xList.AddEntry(kxLive);
    // A dead subject is dropped and a dead target becomes a null GUID; the command still goes out
    // because one subject is left.
    EXPECT_TRUE(bnd::SendGamePlayCommand(xList, YStr("Move"), kxDead, Vec3(1.0F, 2.0F, 3.0F), YStr("p")));
    ASSERT_EQ(m_xLink.m_vxSent.size(), 1U);
    ZEM::CObjCommand xCommand;
    ASSERT_TRUE(ZEM::ReadSGObjCmd17(Sent(0), xCommand));
    ASSERT_EQ(xCommand.m_vxSubjects.NumEntries(), 1);
    EXPECT_EQ(xCommand.m_vxSubjects[0], CGuid(kpkGuidA));
    EXPECT_TRUE(xCommand.m_xObject.IsNull());
    EXPECT_STREQ(xCommand.m_sCommand.c_str(), "Move");
    EXPECT_EQ(xCommand.m_vPos.y, 2.0F);
    // One line from the first call and one from this one, although here both a subject and the
    // target failed to resolve.
    EXPECT_EQ(tltest::CLogCapture::Texts(YLogHook::kpkDebugger).size(), 2U);

    CObjList xDeadOnly;
    xDeadOnly.AddEntry(kxDead);
    // A live target does not help: with no subject left the sender returns false and sends
    // nothing.
    EXPECT_FALSE(bnd::SendGamePlayCommand(xDeadOnly, YStr("Move"), kxLive, Vec3(0.0F, 0.0F, 0.0F), YStr()));
    EXPECT_EQ(m_xLink.m_vxSent.size(), 1U);

    const CClntHndl kxTarget(2);
    // Takes the target by pointer, where null means none, as in the first call; handle 2 must
    // arrive as the second GUID.
    EXPECT_TRUE(bnd::SendGamePlayCommand(kxLive, YStr("Hit"), &kxTarget, Vec3(0.0F, 0.0F, 0.0F), YStr()));
    ASSERT_TRUE(ZEM::ReadSGObjCmd17(Sent(1), xCommand));
    EXPECT_EQ(xCommand.m_xObject, CGuid(kpkGuidB));
}

TEST_F(BndClientEvents, GuidListsKeepOnlyLiveHandlesInOrder)
{
    CObjList xList;
    // 9 and -1 do not resolve and drop out; 2 and 1 keep their order, so the list holds GUID B
    // before GUID A.
    for (int32_t iHandle : {2, 9, 1, -1}) {
        xList.AddEntry(CClntHndl(iHandle));
    }
    bnd::SendUpdateSelectionGroup(3, 5, xList);
    ASSERT_EQ(m_xLink.m_vxSent.size(), 1U);
    int32_t iOwner = 0;
    int32_t iIdx = 0;
    DynArray<CGuid> vxGuids;
    ASSERT_TRUE(ZEM::ReadSGameCmd50(Sent(0), iOwner, iIdx, vxGuids));
    EXPECT_EQ(iOwner, 3);
    EXPECT_EQ(iIdx, 5);
    ASSERT_EQ(vxGuids.NumEntries(), 2);
    EXPECT_EQ(vxGuids[0], CGuid(kpkGuidB));
    EXPECT_EQ(vxGuids[1], CGuid(kpkGuidA));
}

TEST_F(BndClientEvents, PlacingLocksTheCheckerFirstAndDisconnectLeaves)
{
    CObjList xWorkers;
    xWorkers.AddEntry(CClntHndl(1));
    EXPECT_TRUE(bnd::SendPlaceObj(YStr("hut"), Vec3(1.0F, 0.0F, 2.0F), Vec3(0.0F, 0.0F, 0.0F), xWorkers, true));
    bnd::SendClientDisconnect();
    // The checker is locked before the message leaves. Disconnecting calls the link's own method
    // and adds no second "send".
    EXPECT_EQ(m_xLink.m_vsCalls, (std::vector<std::string>{"lock", "send", "leave"}));
    EXPECT_EQ(ZEM::GetCmdNumber(Sent(0)), 15);
}

// Runs without the fixture, so that no link is installed. Handle 1 would resolve through the
// recording link, but here there is nothing to ask, and the command fails as well.
TEST(BndClientEventsAbsent, WithoutALinkNothingIsSent)
{
    tltest::CLogCapture xCapture;
    bnd::SetEvtLink(nullptr);
    EXPECT_FALSE(bnd::SendChatMsg(YStr("x"), -1));
    EXPECT_FALSE(bnd::SendGamePlayCommand(CClntHndl(1), YStr("Go"), nullptr, Vec3(0.0F, 0.0F, 0.0F), YStr()));
    bnd::SendClientDisconnect();
    // 20 is the chat message's command number.
    EXPECT_TRUE(tltest::CLogCapture::Has("absent: the connection manager; command 20 not sent"));
    EXPECT_TRUE(tltest::CLogCapture::Has("absent: the connection manager; no disconnect"));
}

}  // namespace
