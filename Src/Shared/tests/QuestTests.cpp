/*
 * Checks how quests and the manager that holds them behave when flags change, texts are looked up,
 * entries move and bytes are read back. Quests made through NewQuestRef report flag changes to
 * their manager and ask it for texts before using their own. A probe manager overrides both hooks,
 * so a test can count the notices and supply one headline. The archive and command tests also cut
 * valid bytes short, and expect a failed read to leave the previous state in place.
 */
#include "CmdGoldenSupport.h"
#include "ModelTestSupport.h"
#include "zemCmdGameRecords.h"
#include "zem/zemQuest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZEM;
using modeltest::ReadBytes;
using modeltest::WriteBytes;

namespace {

// Fills the GUID with consecutive bytes, so QuestGuid(0x40) holds 0x40 to 0x4F and a shifted or
// swapped byte shows up in the archive test. The cast wraps past 0xFF.
CGuid QuestGuid(uint8_t p_iFirst)
{
    uint8_t viBytes[CGuid::kiBytes];
    for (int32_t i = 0; i < CGuid::kiBytes; ++i) {
        viBytes[i] = static_cast<uint8_t>(p_iFirst + i);
    }
    CGuid xGuid;
    xGuid.SetBytes(viBytes);
    return xGuid;
}

// Counts change notices and knows one headline text.
class CQuestProbeMgr final : public CQuestMgr
{
public:
    void OnQuestChanged(CQuest& p_rxQuest) override { m_vsChanged.push_back(p_rxQuest.GetName().c_str()); }
    bool LookUpText(const YStr& p_krKey, YStr& po_rsText) const override
    {
        // The key contains the quest's name and the match is case-sensitive, so a quest named
        // "Hunt" falls through to the base class.
        if (p_krKey == "_hunt_Headline") {
            po_rsText = "The Great Hunt";
            return true;
        }
        return CQuestMgr::LookUpText(p_krKey, po_rsText);
    }

    std::vector<std::string> m_vsChanged;
};

}  // namespace

TEST(Quest, AFlagNotifiesTheOwnerOnlyWhenItChanges)
{
    CQuestProbeMgr xMgr;
    CQuest& rxQuest = *xMgr.NewQuestRef(QuestGuid(1));
    rxQuest.SetName("hunt");
    EXPECT_FALSE(rxQuest.IsVisible());
    EXPECT_FALSE(rxQuest.IsAccomplished());
    EXPECT_FALSE(rxQuest.IsUnaccomplishable());
    rxQuest.SetAccomplished(true);
    // The repeated value must raise no second notice. SetName raised none either, or the count
    // below would be 2.
    rxQuest.SetAccomplished(true);
    EXPECT_EQ(xMgr.m_vsChanged.size(), 1u);
    // The flag is already false on a new quest, so this is no change.
    rxQuest.SetVisible(false);
    EXPECT_EQ(xMgr.m_vsChanged.size(), 1u);
    rxQuest.SetUnaccomplishable(true);
    EXPECT_EQ(xMgr.m_vsChanged.size(), 2u);
    EXPECT_TRUE(rxQuest.IsAccomplished());

    // A free-standing quest has nobody to tell.
    CQuest xFree;
    xFree.SetVisible(true);
    EXPECT_TRUE(xFree.IsVisible());
}

TEST(Quest, TextsComeFromTheOwnersLookUpFirst)
{
    CQuestProbeMgr xMgr;
    CQuest& rxHunt = *xMgr.NewQuestRef(QuestGuid(1));
    rxHunt.SetName("hunt");
    rxHunt.SetHeadline("stored");
    rxHunt.SetAdditionalInfo("info");
    EXPECT_EQ(rxHunt.GetHeadline(), "The Great Hunt");
    // The probe doesn't know this key, so the look-up fails and the stored text is used.
    EXPECT_EQ(rxHunt.GetAdditionalInfo(), "info");
    CQuest& rxOther = *xMgr.NewQuestRef(QuestGuid(2));
    rxOther.SetName("Hunt");
    rxOther.SetHeadline("own");
    EXPECT_EQ(rxOther.GetHeadline(), "own");

    rxHunt.SetBoniMiddle(15);
    EXPECT_EQ(rxHunt.GetBoniMiddle(), 15);
    EXPECT_EQ(rxHunt.GetValue("boni_middle"), "15");
    YStr sText;
    // The base look-up returns false but still writes the key into the output, so callers must
    // test the result, not the text.
    EXPECT_FALSE(CQuestMgr().LookUpText("key", sText));
    EXPECT_EQ(sText, "key");
}

TEST(QuestMgr, LookUpsSwapsAndRemovals)
{
    CQuestMgr xMgr;
    xMgr.NewQuestRef(QuestGuid(1))->SetName("alpha");
    xMgr.NewQuestRef(QuestGuid(2))->SetName("beta");
    xMgr.NewQuestRef(QuestGuid(3))->SetName("gamma");
    EXPECT_EQ(xMgr.GetQuest(YStr("beta")), xMgr.GetQuest(1));
    EXPECT_EQ(xMgr.GetQuest(YStr("Beta")), nullptr);
    EXPECT_EQ(xMgr.GetQuest(QuestGuid(3))->GetName(), "gamma");
    EXPECT_EQ(xMgr.GetQuest(3), nullptr);
    EXPECT_EQ(xMgr.GetQuest(-1), nullptr);

    // One GUID is unknown, so nothing may move, not even the known quest.
    xMgr.SwapQuests(QuestGuid(1), QuestGuid(9));
    EXPECT_EQ(xMgr.GetQuest(0)->GetName(), "alpha");
    EXPECT_EQ(xMgr.FindQuestIndex(QuestGuid(1)), 0);

    // The quests trade places and keep their own GUIDs: alpha, beta, gamma becomes gamma, beta,
    // alpha.
    xMgr.SwapQuests(QuestGuid(1), QuestGuid(3));
    EXPECT_EQ(xMgr.GetQuest(0)->GetName(), "gamma");
    EXPECT_EQ(xMgr.GetQuest(0)->GetGuid(), QuestGuid(3));
    EXPECT_EQ(xMgr.GetQuest(2)->GetName(), "alpha");

    // Removal closes the gap, moving alpha from index 2 to 1; the unknown GUID after it is
    // ignored.
    xMgr.RemoveQuest(QuestGuid(2));
    xMgr.RemoveQuest(QuestGuid(9));
    ASSERT_EQ(xMgr.NumQuests(), 2);
    EXPECT_EQ(xMgr.GetQuest(1)->GetName(), "alpha");
    xMgr.Reset();
    EXPECT_EQ(xMgr.NumQuests(), 0);
}

TEST(Quest, TheArchiveFormIsAZeroWordTheGuidAndTheAttributes)
{
    CQuest xQuest(QuestGuid(0x40));
    xQuest.SetName("hunt");
    const std::vector<uint8_t> kviBytes = WriteBytes([&](YArc& a) { xQuest.DoYArc(a); });
    // Copying to the base type slices off the quest part, so this archive holds the attributes
    // alone for comparison.
    CGameAttribs xPlain = xQuest;
    const std::vector<uint8_t> kviAttribs = WriteBytes([&](YArc& a) { xPlain.DoYArc(a); });
    ASSERT_EQ(kviBytes.size(), 20 + kviAttribs.size());
    EXPECT_EQ(std::vector<uint8_t>(kviBytes.begin(), kviBytes.begin() + 4), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(kviBytes[4], 0x40);
    EXPECT_EQ(kviBytes[19], 0x4F);
    EXPECT_EQ(std::vector<uint8_t>(kviBytes.begin() + 20, kviBytes.end()), kviAttribs);

    CQuest xRead(QuestGuid(1));
    EXPECT_TRUE(ReadBytes(kviBytes, [&](YArc& a) { xRead.DoYArc(a); }));
    EXPECT_EQ(xRead.GetGuid(), QuestGuid(0x40));
    EXPECT_EQ(xRead.GetName(), "hunt");

    // A cut form keeps the old identity and attributes.
    CQuest xKept(QuestGuid(1));
    xKept.SetName("kept");
    // Only the last byte is dropped, so the GUID is complete and the failure comes later, in the
    // attributes. The reader must hold the GUID back until those succeed.
    const std::vector<uint8_t> kviCut(kviBytes.begin(), kviBytes.end() - 1);
    EXPECT_FALSE(ReadBytes(kviCut, [&](YArc& a) { xKept.DoYArc(a); }));
    EXPECT_EQ(xKept.GetGuid(), QuestGuid(1));
    EXPECT_EQ(xKept.GetName(), "kept");
}

TEST(QuestMgr, QuestChangesApplyOnlyWhenTheWholePayloadArrived)
{
    CQuest xSent(QuestGuid(5));
    xSent.SetName("hunt");
    xSent.ResetChanges();
    CEvtPointer xBlock;
    ASSERT_TRUE(BuildSGameCmd53(xBlock, xSent.GetGuid(), [&](YArc& a, bool b) { xSent.DoYArcChanges(a, b); }));

    CQuestProbeMgr xMgr;
    // The manager starts empty, so this read has to create the quest under the sent GUID.
    CQuest* pxQuest = xMgr.ReadQuestChanges(*xBlock, true);
    ASSERT_NE(pxQuest, nullptr);
    EXPECT_EQ(pxQuest->GetGuid(), QuestGuid(5));
    EXPECT_EQ(pxQuest->GetName(), "hunt");
    EXPECT_EQ(xMgr.NumQuests(), 1);

    const CmdGolden::Bytes kviPayload = CmdGolden::PayloadOf(*xBlock);
    CQuest& rxKept = *xMgr.GetQuest(0);
    rxKept.SetName("kept");
    modeltest::CLogCapture xLog;
    // Tries each proper prefix, from no bytes to one short of the full payload. The name "kept"
    // would turn into "hunt" if a partial read were applied.
    for (size_t iKeep = 0; iKeep < kviPayload.size(); ++iKeep) {
        SCOPED_TRACE(iKeep);
        const CmdGolden::CHeapBlock kxCut(xBlock->m_xClass, 53, kviPayload, iKeep);
        EXPECT_EQ(xMgr.ReadQuestChanges(kxCut.Get(), true), nullptr);
    }
    EXPECT_EQ(rxKept.GetName(), "kept");
    EXPECT_EQ(xMgr.NumQuests(), 1);
}
