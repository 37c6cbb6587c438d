// The client's quest manager: what the level editor sends and the game mode
// keeps to itself, the text escapes, the pending changes sent once, and the
// game commands 53 and 54 that fill and empty it.
#include "clnApp/clnQuestMgrClient.h"
#include "clnApp/clnClientMode.h"
#include "clnApp/clnGameCmdHandler.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdGame.h"
#include "zem/zemCmdLayout.h"
#include "zemCmdGameRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Equal seeds give equal ids and different seeds different ones, so a test can name a quest by
// number. The fixed last byte keeps the id from being all zero even for seed 0.
CGuid QuestGuid(uint8_t p_iSeed)
{
    uint8_t viBytes[CGuid::kiBytes] = {};
    viBytes[0] = p_iSeed;
    viBytes[15] = 0x77;
    CGuid xGuid;
    xGuid.SetBytes(viBytes);
    return xGuid;
}

// A client mode that keeps its messages instead of sending them and reports each send as
// successful. m_iKind decides whether the quest manager sees the editor or the game.
class QuestMode : public CClient
{
public:
    bool Init() override { return true; }
    int32_t GetModeKind() const override { return m_iKind; }
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_vxSent.push_back(p_krMsg);
        return true;
    }
    // Gives the command numbers in the order sent and checks on the way that each message is on
    // the game command channel. The messages stay in m_vxSent, so a test can still read them by
    // index.
    std::vector<int16_t> Commands() const
    {
        std::vector<int16_t> viCmds;
        for (const CEvtPointer& krxMsg : m_vxSent) {
            EXPECT_TRUE(krxMsg->HasTag(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd)));
            viCmds.push_back(ZEM::GetCmdNumber(*krxMsg));
        }
        return viCmds;
    }

    // The editor is the default; a test for the game has to change it before it calls the manager.
    int32_t m_iKind = kiKindLevelEditor;
    std::vector<CEvtPointer> m_vxSent;
};

class QuestMgrClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (uint8_t i = 1; i <= 2; ++i) {
            m_xQuests.NewQuestRef(QuestGuid(i))->SetName(YStr(std::to_string(i).c_str()));
            // Naming a quest marks it as changed. Resetting that, then sending and clearing,
            // leaves the tests with two quests, nothing pending and an empty list of messages.
            m_xQuests.GetQuest(QuestGuid(i))->ResetChanges();
        }
        m_xQuests.SendPendingQuests();
        m_xMode.m_vxSent.clear();
    }
    // The names are the single digits "1" and "2", so the joined string shows the order at a
    // glance: "12" at the start, "21" after a swap.
    std::string Order() const
    {
        std::string sOrder;
        for (int32_t i = 0; i < m_xQuests.NumQuests(); ++i) {
            sOrder += m_xQuests.GetQuest(i)->GetName().c_str();
        }
        return sOrder;
    }

    // Has to be declared before the manager, which takes it when it is built.
    QuestMode m_xMode;
    CQuestMgrClient m_xQuests{m_xMode, nullptr};
};

TEST_F(QuestMgrClientTest, TheGameModeNeitherChangesNorSendsDeletionsAndSwaps)
{
    m_xMode.m_iKind = CClient::kiKindGame;
    m_xQuests.Swap(QuestGuid(1), QuestGuid(2));
    m_xQuests.DeleteQuest(QuestGuid(1));
    // A real change, so that SendPendingQuests has something to hold back in the game.
    m_xQuests.GetQuest(QuestGuid(2))->SetVisible(false);
    m_xQuests.SendPendingQuests();
    EXPECT_EQ(Order(), "12");
    EXPECT_TRUE(m_xMode.m_vxSent.empty());
}

TEST_F(QuestMgrClientTest, TheEditorSwapsAndDeletesHereAndTellsTheServer)
{
    m_xQuests.Swap(QuestGuid(1), QuestGuid(2));
    EXPECT_EQ(Order(), "21");
    // No quest has id 9. The order stays "21", yet the command is still sent, which is why 55
    // appears twice below.
    m_xQuests.Swap(QuestGuid(1), QuestGuid(9));
    EXPECT_EQ(Order(), "21");
    m_xQuests.DeleteQuest(QuestGuid(2));
    EXPECT_EQ(Order(), "1");
    ASSERT_EQ(m_xMode.Commands(), (std::vector<int16_t>{55, 55, 56}));
    CGuid xFirst;
    CGuid xSecond;
    // Message 1 is the swap with the unknown quest; both ids arrive in the order they were passed.
    ASSERT_TRUE(ZEM::ReadSGameCmd55(*m_xMode.m_vxSent[1], xFirst, xSecond));
    EXPECT_TRUE(xFirst == QuestGuid(1) && xSecond == QuestGuid(9));
    EXPECT_EQ(m_xMode.m_vxSent[2]->m_iSize, 44u);
    CGuid xDeleted;
    ASSERT_TRUE(ZEM::ReadSGameCmd56(*m_xMode.m_vxSent[2], xDeleted));
    EXPECT_TRUE(xDeleted == QuestGuid(2));
}

TEST_F(QuestMgrClientTest, TextEscapesBecomeNewlinesTakingOneBlankWithThem)
{
    // m_pkIn holds the escape as two characters, a backslash and an n, while m_pkOut holds a real
    // newline. In the third case the newline takes one of the two blanks and the other stays: "a\n
    // b". A backslash before another letter or at the end stays as it is.
    struct Case
    {
        const char* m_pkIn;
        const char* m_pkOut;
        bool m_bChanged;
    };
    for (const Case& krxCase : {Case{"a\\nb", "a\nb", true}, Case{"a\\n b", "a\nb", true},
                                Case{"a\\n  b", "a\n b", true}, Case{"end\\n", "end\n", true},
                                Case{"a\\b\\", "a\\b\\", false}, Case{"plain", "plain", false}, Case{"", "", false}}) {
        YStr sOut;
        EXPECT_EQ(m_xQuests.LookUpText(YStr(krxCase.m_pkIn), sOut), krxCase.m_bChanged) << krxCase.m_pkIn;
        // The output is filled even when the answer is false: "plain" comes back as "plain".
        EXPECT_STREQ(sOut.c_str(), krxCase.m_pkOut);
    }
}

TEST_F(QuestMgrClientTest, APendingQuestIsSentOnceAs53)
{
    m_xQuests.GetQuest(QuestGuid(2))->SetDescription(YStr("find the well"));
    m_xQuests.SendPendingQuests();
    // The first call has cleared the pending change, so this one sends nothing.
    m_xQuests.SendPendingQuests();
    ASSERT_EQ(m_xMode.Commands(), std::vector<int16_t>{53});
    CGuid xGuid;
    // Starts empty, so the description found in it can only have come from the message.
    ZEM::CGameAttribs xRead;
    ASSERT_TRUE(
        ZEM::ReadSGameCmd53(*m_xMode.m_vxSent[0], xGuid, [&](YArc& p_rxArc) { xRead.DoYArcChanges(p_rxArc, true); }));
    EXPECT_TRUE(xGuid == QuestGuid(2));
    EXPECT_EQ(xRead.GetValue("description"), "find the well");
}

// Counts the quest updates reported to the interface.
struct QuestCmdEvents : IEvtInterface
{
    void Evt_OnConnectFailed() override {}
    void Evt_OnUpdateQuest() override { ++m_iUpdates; }
    int32_t m_iUpdates = 0;
};

// Gives the handler the test's mode and the counting events; the rest does nothing or returns a
// plain default. The mode is held by reference and must outlive the host.
struct QuestCmdHost : cln::IGameCmdHost
{
    explicit QuestCmdHost(CClient& p_rxMode) : m_rxMode(p_rxMode) {}
    CClient* GetMode() const override { return &m_rxMode; }
    IEvtInterface* GetEvtInterface() override { return &m_xEvents; }
    bool SendToServer(const CEvtPointer&) override { return true; }
    float GetRenderingSetting(const char*, float p_fDefault) override { return p_fDefault; }
    void SetTargetFrameRate(float) override {}
    void OnGameStarted() override {}
    void DeleteAllObjs() override {}
    void SetLevelCamera(const Vec3&, const Vec3&) override {}
    void SetServerTable(std::vector<YStr>) override {}
    void TouchAllMaterials() override {}
    ZEM::CTimeMgrBase* GetTimeMgr() override { return nullptr; }

    CClient& m_rxMode;
    QuestCmdEvents m_xEvents;
};

TEST(QuestGameCmds, QuestDataFillsTheModesManagerAndRemoveAllEmptiesIt)
{
    QuestMode xMode;
    QuestCmdHost xHost(xMode);
    cln::CGameCmdHandler xHandler(xHost);
    ZEM::CGameAttribs xSent;
    xSent.SetValue("name", YStr("Well"));
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildSGameCmd53(xMsg, QuestGuid(5),
                                     [&](YArc& p_rxArc, bool p_bSettle) { xSent.DoYArcChanges(p_rxArc, p_bSettle); }));
    EXPECT_TRUE(xHandler.HandleGameCmd(xMsg));
    // The mode's own manager by reference, so the check after command 54 sees the same one.
    CQuestMgrClient& rxQuests = xMode.GetQuestMgr();
    ASSERT_NE(rxQuests.GetQuest(QuestGuid(5)), nullptr);
    EXPECT_EQ(rxQuests.GetQuest(QuestGuid(5))->GetName(), "Well");

    // Ten bytes cannot hold even the quest's id, so the message cannot be read in full. It still
    // counts as handled.
    CEvtPointer xCut(AllocMessageData(xMsg->GetClass(), xMsg->GetPayload(), 10, 0));
    EXPECT_TRUE(xHandler.HandleGameCmd(xCut));
    // Two messages were handled but only one update came, so true from HandleGameCmd does not mean
    // that the event was raised.
    EXPECT_EQ(xHost.m_xEvents.m_iUpdates, 1);

    // The class is taken from the old message while the arguments are worked out, before xMsg
    // receives the new one. The cut copy has to be made before this.
    ASSERT_TRUE(ZEM::BuildCmdNoArgs(xMsg, xMsg->GetClass(), 54));
    EXPECT_TRUE(xHandler.HandleGameCmd(xMsg));
    EXPECT_EQ(rxQuests.NumQuests(), 0);
    EXPECT_EQ(xHost.m_xEvents.m_iUpdates, 2);
}

}  // namespace
