// The diplomacy manager: opinions from the masks, the local player's
// changes sent as "SGameCmd" 30, and the server's updates.
#include "clnWorld/clnDiplomacyClnMgr.h"
#include "testing/tlLogCapture.h"
#include "yem/yLog.h"
#include "zem/zemCmdGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Answers the manager as its host and records what reaches it: messages are kept in the order
// sent, and updates are counted, so a test can tell both what was sent and how often the callback
// ran.
class DiploHost : public cln::IDiplomacyHost
{
public:
    int32_t GetLocalPlayer() override { return m_iLocal; }
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_vxSent.push_back(p_krMsg);
        return true;
    }
    void OnDiplomacyUpdated(const CProcRef&) override { ++m_iUpdates; }

    // The sent command's number and its four payload bytes.
    std::vector<int32_t> Sent(size_t p_iIndex) const
    {
        // at() throws on an index past the end, so a message that was not sent fails the test
        // instead of reading beyond the vector.
        const CMsgBlock& krBlock = *m_vxSent.at(p_iIndex).Get();
        int16_t iCommand = 0;
        std::memcpy(&iCommand, krBlock.GetPayload(), sizeof iCommand);
        std::vector<int32_t> viValues{iCommand};
        // The payload starts with the two-byte command number. The loop begins at 4, so bytes 2
        // and 3 do not reach the result. A sent command reads back as {30, 3, 1, allies, enemies}.
        for (uint32_t i = 4; i < krBlock.GetPayloadSize(); ++i) {
            viValues.push_back(krBlock.GetPayload()[i]);
        }
        return viValues;
    }

    // Shows up as the first payload byte of each command the manager sends, hence the 3 in the
    // expected vectors.
    int32_t m_iLocal = 3;
    std::vector<CEvtPointer> m_vxSent;
    int32_t m_iUpdates = 0;
};

}  // namespace

TEST(Diplomacy, AFreshManagerIsNeutralBothWaysAndPlayersOutsideAreHostile)
{
    DiploHost xHost;
    cln::CDiplomacyClnMgr xDiplo(xHost);
    // With no bit set in either mask an opinion is 1, neutral; 0 is enemy and 2 is ally.
    for (int32_t iPlayer = 0; iPlayer < 8; ++iPlayer) {
        EXPECT_EQ(xDiplo.GetMyOpinion(iPlayer), 1);
        EXPECT_EQ(xDiplo.GetTheirOpinion(iPlayer), 1);
    }
    // 8 is the first index past the players and -1 the last before them. Setting an opinion for
    // such a player must not send anything, which the empty list after the loop checks.
    for (int32_t iPlayer : {8, -1, 1000}) {
        EXPECT_EQ(xDiplo.GetMyOpinion(iPlayer), 0);
        EXPECT_EQ(xDiplo.GetTheirOpinion(iPlayer), 0);
        xDiplo.SetMyOpinion(iPlayer, 2);
    }
    EXPECT_TRUE(xHost.m_vxSent.empty());
}

TEST(Diplomacy, SetMyOpinionChangesTheMasksAndSendsThem)
{
    // The two masks are the whole state after the call, not just the bit that changed. Row 1 sets
    // ally bit 2 (0x04), row 2 adds enemy bit 5 (0x20), and row 3 moves player 2 from the allies
    // to the enemies, giving 0x00 and 0x24.
    struct Case
    {
        int32_t m_iPlayer;
        int32_t m_iOpinion;
        int32_t m_iAllies;
        int32_t m_iEnemies;
        bool m_bIllegal;
    };
    // One manager through the table: each row starts where the last ended.
    const Case kaxCases[] = {
        {2, 2, 0x04, 0x00, false}, {5, 0, 0x04, 0x20, false}, {2, 0, 0x00, 0x24, false}, {2, 1, 0x00, 0x20, false},
        {2, 3, 0x00, 0x20, true},  {5, -1, 0x00, 0x20, true}, {5, 2, 0x20, 0x00, false},
    };
    DiploHost xHost;
    cln::CDiplomacyClnMgr xDiplo(xHost);
    for (size_t i = 0; i < std::size(kaxCases); ++i) {
        const Case& krCase = kaxCases[i];
        SCOPED_TRACE(i);
        // A new capture for each row, so that the warnings of the two illegal rows don't count
        // against the legal row after them.
        tltest::CLogCapture xLog;
        xDiplo.SetMyOpinion(krCase.m_iPlayer, krCase.m_iOpinion);
        // Every row sends, the illegal ones too: those repeat the masks of the row before
        // unchanged. This check must stop the test before Sent(i) reads a missing entry.
        ASSERT_EQ(xHost.m_vxSent.size(), i + 1);
        EXPECT_EQ(xHost.Sent(i), (std::vector<int32_t>{30, 3, 1, krCase.m_iAllies, krCase.m_iEnemies}));
        const std::vector<std::string> kvsWarnings = tltest::CLogCapture::Texts("Zem.Client.DiplomacyClnMgr");
        if (krCase.m_bIllegal) {
            EXPECT_EQ(kvsWarnings,
                      std::vector<std::string>{"SetMyOpinion: illegal relation: " + std::to_string(krCase.m_iOpinion)});
        } else {
            EXPECT_TRUE(kvsWarnings.empty());
            EXPECT_EQ(xDiplo.GetMyOpinion(krCase.m_iPlayer), krCase.m_iOpinion);
        }
    }
}

TEST(Diplomacy, TheEnemyBitWinsOverTheAllyBit)
{
    DiploHost xHost;
    cln::CDiplomacyClnMgr xDiplo(xHost);
    // The first argument picks the direction: 1 is my opinion of the others, 0 theirs of me. Here
    // bit 0 is in both masks, so player 0 is an enemy, while bit 1 is only in the ally mask, so
    // player 1 stays an ally.
    xDiplo.OnDiplomacyUpdate(1, 0x03, 0x01);
    xDiplo.OnDiplomacyUpdate(0, 0x06, 0x02);
    EXPECT_EQ(xDiplo.GetMyOpinion(0), 0);
    EXPECT_EQ(xDiplo.GetMyOpinion(1), 2);
    EXPECT_EQ(xDiplo.GetTheirOpinion(1), 0);
    EXPECT_EQ(xDiplo.GetTheirOpinion(2), 2);
}

TEST(Diplomacy, ServerUpdatesSetOneDirectionAndTellTheCallbackOnce)
{
    DiploHost xHost;
    cln::CDiplomacyClnMgr xDiplo(xHost);
    CEvtPointer xMine;
    // Direction 1 with allies 0x02 and enemies 0x10 makes player 1 an ally and player 4 an enemy.
    // The leading 4 here and the -1 below both differ from the local player 3, and both updates
    // are taken.
    ASSERT_TRUE(ZEM::BuildSGameCmd30(xMine, 4, 1, 0x02, 0x10));
    EXPECT_TRUE(xDiplo.ReceiveUpdate(*xMine.Get()));
    EXPECT_EQ(xHost.m_iUpdates, 1);
    CEvtPointer xTheirs;
    // Direction 0 fills the other pair of masks: 0x08 is player 3 as an ally, 0x01 is player 0 as
    // an enemy.
    ASSERT_TRUE(ZEM::BuildSGameCmd30(xTheirs, -1, 0, 0x08, 0x01));
    EXPECT_TRUE(xDiplo.ReceiveUpdate(*xTheirs.Get()));
    EXPECT_EQ(xHost.m_iUpdates, 2);
    // The other direction left mine alone.
    EXPECT_EQ(xDiplo.GetMyOpinion(1), 2);
    EXPECT_EQ(xDiplo.GetMyOpinion(4), 0);
    EXPECT_EQ(xDiplo.GetMyOpinion(3), 1);
    EXPECT_EQ(xDiplo.GetTheirOpinion(3), 2);
    EXPECT_EQ(xDiplo.GetTheirOpinion(0), 0);
    EXPECT_EQ(xDiplo.GetTheirOpinion(1), 1);
}
