// The attribute, face-expression and reset-cloth items of an actor's event
// track over the object seam's stand-in: what they change when they start,
// their rows and their records.
#include "SeqFakeObjs.h"
#include "SeqItemRecord.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnActorFace.h"
#include "clnSeq/clnItemAttr.h"
#include "clnSeq/clnItemFaceExpr.h"
#include "clnSeq/clnItemResetCloth.h"
#include "clnSeq/clnSeqFactory.h"
#include "testing/tlByteStream.h"
#include "yem/yArc.h"
#include "zem/zemAttribKeyMgr.h"
#include "zem/zemAttribs.h"

#include <gtest/gtest.h>

using namespace seqtest;

namespace {

// Four keys of every type the item edits, plus a game time.
class EvtKeys : public ZEM::CAttribKeyMgr
{
public:
    // The order of this table is the key index that NumKeys and GetKeyDef expose, and the rows
    // test expects the choices of its select row in this order. Each entry holds name, default
    // text and type; Health, for example, answers "10" until a value is set.
    EvtKeys()
    {
        m_vxKeys = {{YStr("Health"), YStr("10"), ZEM::kiAttribInt, 0},
                    {YStr("Speed"), YStr("1.5"), ZEM::kiAttribFloat, 0},
                    {YStr("Tame"), YStr("0"), ZEM::kiAttribBool, 0},
                    {YStr("Title"), YStr("Sir"), ZEM::kiAttribString, 0},
                    {YStr("Born"), YStr("-1"), ZEM::kiAttribGameTime, 0}};
    }
    int32_t NumKeys(uint32_t) const override { return static_cast<int32_t>(m_vxKeys.size()); }
    const ZEM::CAttribKeyDef* GetKeyDef(uint32_t, int32_t p_iIndex) const override
    {
        // An index below 0 or past the last key answers null instead of reaching outside the
        // table, so 0 to 4 are the valid ones here.
        return p_iIndex >= 0 && p_iIndex < NumKeys(0) ? &m_vxKeys[static_cast<size_t>(p_iIndex)] : nullptr;
    }
    // Walks the table from the front and answers the index of the first equal name, or -1 when no
    // key has it. The group and the last argument play no part.
    int32_t FindKey(uint32_t, const YStr& p_krName, int32_t) override
    {
        for (size_t i = 0; i < m_vxKeys.size(); ++i) {
            if (m_vxKeys[i].m_sName == p_krName) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }
    uint32_t GetGroupMask(const YStr&) const override { return 0; }

private:
    // GetKeyDef hands out pointers into this vector, so it must not grow or shrink after the
    // constructor has filled it.
    std::vector<ZEM::CAttribKeyDef> m_vxKeys;
};

// One actor bound to one object named "hero", with a sequence around it. The order of the members
// matters: m_xObjs must exist before m_xHero is initialised from it, and destruction runs
// backwards, so the sequence goes while the object seam is still installed, and the keys outlive
// the attribute set that was given their address.
struct EvtBench
{
    explicit EvtBench(bool p_bAttribs = true) : m_xHero(m_xObjs.Add("hero", 1))
    {
        // Without this step the object has no attribute set at all, and the seam's GetAttribs
        // answers null for it. That is the case the tests reach with p_bAttribs false.
        if (p_bAttribs) {
            FakeObj& rxHero = m_xObjs.Obj(m_xHero);
            rxHero.m_pxAttribs = std::make_unique<ZEM::CAttribs>();
            rxHero.m_pxAttribs->SetKeyMgr(&m_xKeys, 0);
        }
        // The actor is tied to the object by GUID, not by handle, so the object has to be in
        // m_xObjs with its GUID set by now.
        m_pxActor = m_pxSequence->AddActor(m_xObjs.GetGuid(m_xHero));
    }
    template <class T>
    T& Add()
    {
        auto pxItem = std::make_unique<T>();
        // The reference is taken before the move, because pxItem is empty afterwards. The actor
        // owns the item from then on, and the reference is good for as long as the actor keeps it.
        T& rxItem = *pxItem;
        m_pxActor->AddItem(std::move(pxItem));
        return rxItem;
    }
    FakeObj& Hero() { return m_xObjs.Obj(m_xHero); }
    // Needs a bench built with attributes; with p_bAttribs false there is no set to dereference.
    ZEM::CAttribs& Attribs() { return *Hero().m_pxAttribs; }

    SeqHost m_xHost;
    EvtKeys m_xKeys;
    FakeObjs m_xObjs;
    CClntHndl m_xHero;
    std::unique_ptr<CSequence> m_pxSequence = std::make_unique<CSequence>(0.0);
    CActor* m_pxActor = nullptr;
};

}  // namespace

TEST(SeqItemAttr, ANewItemChangesNothing)
{
    EvtBench xBench;
    CItemAttr& rxItem = xBench.Add<CItemAttr>();
    // Neither 3 nor 7 is a value a fresh object has (0 and 255), so the checks after Start would
    // show a write of the defaults as well as a write of zero.
    xBench.Hero().m_dwFlags = 3;
    xBench.Hero().m_byVisible = 7;
    // Drops whatever the setup noted, so that the emptiness check sees the lines of Start alone.
    xBench.m_xObjs.m_vsJournal.clear();
    rxItem.Start(*xBench.m_pxSequence);
    EXPECT_TRUE(xBench.m_xObjs.m_vsJournal.empty());
    EXPECT_EQ(xBench.Hero().m_dwFlags, 3u);
    EXPECT_EQ(xBench.Hero().m_byVisible, 7);
    EXPECT_EQ(xBench.Attribs().GetValue(YStr("Health")), YStr("10"));
    const SeqItemWindowDesc& krDesc = rxItem.GetWindowDesc();
    EXPECT_STREQ(krDesc.m_pkLabel, "Attr");
    EXPECT_EQ(krDesc.m_dwFill, 0xFF304839u);
    EXPECT_EQ(krDesc.m_iWindowKind, 4);
    // The flags are numbered 0 to 2, so 3 is the first index without a name.
    EXPECT_STREQ(CItemAttr::FlagName(3), "invalid");
}

TEST(SeqItemAttr, StartAppliesTheChangesAndTheFlags)
{
    struct Case
    {
        bool m_bAttribs;
        int32_t m_aiStates[3];
        uint8_t m_byVisibleBefore;
        uint32_t m_dwFlagsBefore;
        uint8_t m_byVisible;
        uint32_t m_dwFlags;
        int32_t m_iVisibleNotes;
    };
    // State 0 switches a flag on, 1 switches it off and 2 leaves it alone. The first state drives
    // the visible mask (255 or 0), the second bit 0x2 of the flags and the third bit 0x1. In the
    // second row {0, 1, 2} turns flags 3 into 1: bit 0x2 is cleared and bit 0x1 is kept. The last
    // row keeps even the odd mask 9.
    const Case kaxCases[] = {
        {true, {0, 0, 0}, 0, 0, 255, 3, 1},
        {true, {0, 1, 2}, 255, 3, 255, 1, 0},
        {false, {1, 2, 1}, 255, 3, 0, 2, 1},
        {false, {2, 2, 2}, 9, 3, 9, 3, 0},
    };
    for (const Case& krCase : kaxCases) {
        // The last two cases have no attribute set, yet the item still carries changes; Start has
        // to pass over them and still apply the flags.
        EvtBench xBench(krCase.m_bAttribs);
        CItemAttr& rxItem = xBench.Add<CItemAttr>();
        rxItem.UseChanges().push_back({ZEM::kiAttribInt, YStr("Health"), YStr("42")});
        // A key of another type is refused by the set, the rest still apply.
        rxItem.UseChanges().push_back({ZEM::kiAttribInt, YStr("Title"), YStr("7")});
        rxItem.UseChanges().push_back({ZEM::kiAttribString, YStr("Title"), YStr("Lord")});
        for (int32_t i = 0; i < 3; ++i) {
            rxItem.SetFlagState(i, krCase.m_aiStates[i]);
        }
        xBench.Hero().m_byVisible = krCase.m_byVisibleBefore;
        xBench.Hero().m_dwFlags = krCase.m_dwFlagsBefore;
        // Cleared after the starting values are in place, so the count below covers only what
        // Start announces.
        xBench.m_xObjs.m_vsJournal.clear();
        rxItem.Start(*xBench.m_pxSequence);
        EXPECT_EQ(xBench.Hero().m_byVisible, krCase.m_byVisible);
        EXPECT_EQ(xBench.Hero().m_dwFlags, krCase.m_dwFlags);
        // The seam notes this line only when the mask really changes. The second case asks for
        // visible on an object that already has 255, hence 0 lines.
        EXPECT_EQ(xBench.m_xObjs.Count("0x2000 hero"), krCase.m_iVisibleNotes);
        if (krCase.m_bAttribs) {
            EXPECT_EQ(xBench.Attribs().GetValue(YStr("Health")), YStr("42"));
            EXPECT_EQ(xBench.Attribs().GetValue(YStr("Title")), YStr("Lord"));
        }
    }
}

TEST(SeqItemAttr, RowsEditChangesAndFlags)
{
    EvtBench xBench;
    CItemAttr& rxItem = xBench.Add<CItemAttr>();
    std::unique_ptr<CItemPropCtrl> pxRows = rxItem.NewPropCtrl(nullptr);
    // Two base rows, three flag rows and the select row. Rows 2 to 4 are flags 0 to 2; from row 5
    // on, change i takes key row 5 + 2i and value row 6 + 2i, and the select row stays last.
    ASSERT_EQ(pxRows->GetNumProperties(), 2 + 3 + 1);
    EXPECT_EQ(pxRows->GetProperty(2).m_iKind, kiPropTriState);
    EXPECT_EQ(pxRows->GetProperty(2).m_sLabel, YStr("Visible"));
    EXPECT_EQ(pxRows->GetProperty(4).m_sLabel, YStr("Selectable"));
    EXPECT_EQ(pxRows->GetProperty(3).m_sChoices, YStr("nochange"));
    // The answer of SetProperty tells whether the set of rows has changed. Editing a flag in place
    // leaves it as it was, so this is false although the value is stored.
    EXPECT_FALSE(pxRows->SetProperty(3, YStr("disabled")));
    EXPECT_EQ(rxItem.GetFlagState(1), CItemAttr::kiDisabled);
    // A text that names no state does not keep the old one: the flag goes from disabled back to no
    // change.
    EXPECT_FALSE(pxRows->SetProperty(3, YStr("whatever")));
    EXPECT_EQ(rxItem.GetFlagState(1), CItemAttr::kiNoChange);

    const PropRowDesc xSelect = pxRows->GetProperty(5);
    EXPECT_EQ(xSelect.m_sChoices, YStr("select\tHealth\tSpeed\tTame\tTitle\tBorn"));
    EXPECT_EQ(xSelect.m_sValue, YStr("select"));
    // An unknown key appends nothing and still asks for new rows.
    EXPECT_TRUE(pxRows->SetProperty(5, YStr("Nope")));
    EXPECT_TRUE(rxItem.GetChanges().empty());
    // Speed now differs from its default "1.5", which lets the check below prove that a new change
    // starts with the actor's current value.
    xBench.Attribs().SetValue(YStr("Speed"), YStr("2.25"), ZEM::kiAttribFloat, true);
    // Each pick adds two rows and pushes the select row down, so its index is asked for anew every
    // time. The changes end up as 0 Speed, 1 Tame, 2 Health, 3 Title.
    for (const char* pkKey : {"Speed", "Tame", "Health", "Title"}) {
        EXPECT_TRUE(pxRows->SetProperty(pxRows->GetNumProperties() - 1, YStr(pkKey)));
    }
    ASSERT_EQ(rxItem.GetChanges().size(), 4u);
    EXPECT_EQ(rxItem.GetChanges()[0].m_iType, ZEM::kiAttribFloat);
    EXPECT_EQ(rxItem.GetChanges()[0].m_sValue, YStr("2.25"));
    EXPECT_EQ(pxRows->GetProperty(pxRows->GetNumProperties() - 1).m_sChoices, YStr("select\tBorn"));

    // Key and value rows of each type.
    EXPECT_EQ(pxRows->GetProperty(5).m_sChoices, YStr("Speed\tnone"));
    EXPECT_EQ(pxRows->GetProperty(5).m_sValue, YStr("Speed"));
    EXPECT_EQ(pxRows->GetProperty(6).m_iKind, kiPropReal);
    EXPECT_EQ(pxRows->GetProperty(6).m_sChoices, YStr("0.00\t9999.00\t0.05"));
    EXPECT_EQ(pxRows->GetProperty(6).m_sValue, YStr("2.25"));
    EXPECT_EQ(pxRows->GetProperty(8).m_iKind, kiPropCheck);
    EXPECT_EQ(pxRows->GetProperty(8).m_sChoices, YStr("false"));
    EXPECT_EQ(pxRows->GetProperty(10).m_iKind, kiPropInt);
    EXPECT_EQ(pxRows->GetProperty(10).m_sChoices, YStr("0\t9999\t1"));
    EXPECT_EQ(pxRows->GetProperty(12).m_iKind, kiPropText);
    EXPECT_EQ(pxRows->GetProperty(12).m_sChoices, YStr("Sir"));

    // A bool stores "1" for "true" and "0" for anything else.
    EXPECT_FALSE(pxRows->SetProperty(8, YStr("true")));
    EXPECT_EQ(rxItem.GetChanges()[1].m_sValue, YStr("1"));
    EXPECT_EQ(pxRows->GetProperty(8).m_sChoices, YStr("true"));
    EXPECT_FALSE(pxRows->SetProperty(8, YStr("yes")));
    EXPECT_EQ(rxItem.GetChanges()[1].m_sValue, YStr("0"));
    EXPECT_FALSE(pxRows->SetProperty(10, YStr("77")));
    EXPECT_EQ(rxItem.GetChanges()[2].m_sValue, YStr("77"));

    // "none" removes the change with its value row; other texts do nothing.
    EXPECT_FALSE(pxRows->SetProperty(7, YStr("Tame2")));
    EXPECT_EQ(rxItem.GetChanges().size(), 4u);
    // Row 7 is the key row of Tame. Removing that change moves Health up from rows 9 and 10 to 7
    // and 8, which the next checks confirm through its edited value 77.
    EXPECT_TRUE(pxRows->SetProperty(7, YStr("none")));
    ASSERT_EQ(rxItem.GetChanges().size(), 3u);
    EXPECT_EQ(pxRows->GetProperty(7).m_sValue, YStr("Health"));
    EXPECT_EQ(pxRows->GetProperty(8).m_sValue, YStr("77"));

    // With as many changes as the set has values the select row goes.
    EXPECT_TRUE(pxRows->SetProperty(pxRows->GetNumProperties() - 1, YStr("Tame")));
    EXPECT_TRUE(pxRows->SetProperty(pxRows->GetNumProperties() - 1, YStr("Born")));
    EXPECT_EQ(rxItem.GetChanges().size(), 5u);
    EXPECT_EQ(pxRows->GetNumProperties(), 2 + 3 + 10);
    // The fifth change, Born, has its key in row 5 + 2 * 4 = 13 and its value in row 14, the last
    // one now that no select row follows.
    const PropRowDesc xTime = pxRows->GetProperty(14);
    EXPECT_EQ(xTime.m_iKind, kiPropText);
    EXPECT_TRUE(xTime.m_sChoices.IsEmpty());
}

TEST(SeqItemAttr, TheRecordWritesItsVersionFirstAndRoundTrips)
{
    EvtBench xBench;
    CItemAttr& rxItem = xBench.Add<CItemAttr>();
    rxItem.SetStart(1.0f, false);
    rxItem.UseChanges().push_back({ZEM::kiAttribBool, YStr("Tame"), YStr("1")});
    rxItem.SetFlagState(0, CItemAttr::kiDisabled);
    const std::vector<uint8_t> viBytes = ItemWritten(rxItem);
    ASSERT_GE(viBytes.size(), 8u);
    // The item's own version fills the first four bytes, and the version of the base element
    // starts at byte 4; hence the demand for at least 8 bytes above.
    EXPECT_EQ(viBytes[0], 1);
    EXPECT_EQ(viBytes[4], CSeqTrackElement::kiElementVersion);

    std::unique_ptr<CSeqItem> pxAgain = cln::NewSeqItem(static_cast<int32_t>(SeqItemKind::Attr));
    ASSERT_NE(pxAgain, nullptr);
    ASSERT_TRUE(ItemRead(*pxAgain, viBytes));
    // Writing the item that was read must give the same bytes again, which also covers fields
    // without a check of their own below.
    EXPECT_EQ(ItemWritten(*pxAgain), viBytes);
    const CItemAttr& krAgain = static_cast<const CItemAttr&>(*pxAgain);
    EXPECT_EQ(krAgain.GetStart(), 1.0f);
    ASSERT_EQ(krAgain.GetChanges().size(), 1u);
    EXPECT_EQ(krAgain.GetChanges()[0].m_sKey, YStr("Tame"));
    EXPECT_EQ(krAgain.GetFlagState(0), CItemAttr::kiDisabled);
    EXPECT_EQ(krAgain.GetFlagState(2), CItemAttr::kiNoChange);

    // A count of 2^31-1 or a record cut anywhere: refused, nothing kept.
    std::vector<uint8_t> viHuge = viBytes;
    CItemAttr xEmpty;
    // The count follows the base fields: before the flags of an empty item.
    const size_t iCountAt = ItemWritten(xEmpty).size() - 4 * 4;
    // Lowest byte first, FF FF FF 7F reads as 0x7FFFFFFF, the largest positive 32-bit count.
    viHuge[iCountAt] = 0xFF;
    viHuge[iCountAt + 1] = 0xFF;
    viHuge[iCountAt + 2] = 0xFF;
    viHuge[iCountAt + 3] = 0x7F;
    CItemAttr xHuge;
    EXPECT_FALSE(ItemRead(xHuge, viHuge));
    EXPECT_TRUE(xHuge.GetChanges().empty());
    // Every proper prefix is tried, from no bytes to one byte short, each with a fresh item so
    // that nothing is left over from the cut before.
    for (size_t iCut = 0; iCut < viBytes.size(); ++iCut) {
        CItemAttr xCut;
        EXPECT_FALSE(ItemRead(xCut, std::vector<uint8_t>(viBytes.begin(), viBytes.begin() + iCut))) << iCut;
        EXPECT_TRUE(xCut.GetChanges().empty()) << iCut;
    }
}

TEST(SeqItemFaceExpr, TheFirstCoveringItemOnTheTrackAnswers)
{
    EvtBench xBench;
    CActor& rxActor = *xBench.m_pxActor;
    CItemFaceExpr& rxFirst = xBench.Add<CItemFaceExpr>();
    CItemFaceExpr& rxSecond = xBench.Add<CItemFaceExpr>();
    EXPECT_EQ(rxFirst.GetLength(), 5.0f);
    // The first item covers 1 to 3 and the second 2 to 4. Between 2 and 3 both apply, and the one
    // added first wins, so 2.5 gives 2 and not 1.
    rxFirst.SetStart(1.0f, false);
    rxFirst.SetLength(2.0f, false);
    rxSecond.SetStart(2.0f, false);
    rxSecond.SetLength(2.0f, false);
    rxFirst.SetExpression(2);
    rxSecond.SetExpression(1);
    // Items store their start relative to the sequence, while the actor is asked with absolute
    // time, so the sequence's start is added to each probe.
    const double fBase = xBench.m_pxSequence->GetStartTime();
    struct Case
    {
        double m_fAt;
        int32_t m_iWant;
    };
    for (const Case& krCase :
         {Case{0.99, -1}, Case{1.0, 2}, Case{2.5, 2}, Case{2.99, 2}, Case{3.01, 1}, Case{3.99, 1}, Case{4.01, -1}}) {
        EXPECT_EQ(rxActor.GetExpressionAt(fBase + krCase.m_fAt), krCase.m_iWant) << krCase.m_fAt;
    }
    // The actor's face answers the builder the same.
    EXPECT_EQ(rxActor.GetFace().GetExpressionAt(fBase + 2.5), 2);
}

TEST(SeqItemFaceExpr, TheTypeRowStoresTheCodeOfTheName)
{
    EvtBench xBench;
    CItemFaceExpr& rxItem = xBench.Add<CItemFaceExpr>();
    std::unique_ptr<CItemPropCtrl> pxRows = rxItem.NewPropCtrl(nullptr);
    ASSERT_EQ(pxRows->GetNumProperties(), 3);
    EXPECT_EQ(pxRows->GetProperty(2).m_sLabel, YStr("type"));
    EXPECT_EQ(pxRows->GetProperty(2).m_sChoices,
              YStr("Normal\tAmazed\tAngry\tHappy\tSad\tFaceExpr1\tFaceExpr2\tFaceExpr3\tFaceExpr4\tFaceExpr5"));
    EXPECT_EQ(pxRows->GetProperty(2).m_sValue, YStr("Normal"));
    // Clears the mark left by the setup, so that IsDirty below can only come from the row edit.
    xBench.m_pxSequence->ClearDirty();
    EXPECT_FALSE(pxRows->SetProperty(2, YStr("FaceExpr3")));
    EXPECT_EQ(rxItem.GetExpression(), 6);
    EXPECT_EQ(pxRows->GetProperty(2).m_sValue, YStr("FaceExpr3"));
    EXPECT_TRUE(xBench.m_pxSequence->IsDirty());
    // The codes do not follow the order of the choices: Amazed is second in the list but has code
    // 3. Names must match in case, and any text without a match gives -1, the code of Normal.
    const struct
    {
        const char* m_pkName;
        int32_t m_iCode;
    } kaxNames[] = {{"Happy", 0}, {"Amazed", 3}, {"FaceExpr5", 8}, {"Normal", -1}, {"happy", -1}, {"", -1}};
    for (const auto& krName : kaxNames) {
        EXPECT_EQ(CItemFaceExpr::CodeOf(YStr(krName.m_pkName)), krName.m_iCode) << krName.m_pkName;
    }
    // The highest code is 8, so 9 lies outside the table and falls back to the name of -1.
    EXPECT_STREQ(CItemFaceExpr::NameOf(9), "Normal");
    // Row 3 does not exist, so the expression stays 6. An unknown name on the real row 2, by
    // contrast, resets it to -1.
    EXPECT_FALSE(pxRows->SetProperty(3, YStr("Sad")));
    EXPECT_EQ(rxItem.GetExpression(), 6);
    EXPECT_FALSE(pxRows->SetProperty(2, YStr("Cheerful")));
    EXPECT_EQ(rxItem.GetExpression(), -1);

    rxItem.SetExpression(4);
    const std::vector<uint8_t> viBytes = ItemWritten(rxItem);
    CItemFaceExpr xAgain;
    ASSERT_TRUE(ItemRead(xAgain, viBytes));
    EXPECT_EQ(xAgain.GetExpression(), 4);
    EXPECT_EQ(ItemWritten(xAgain), viBytes);
}

TEST(SeqItemResetCloth, EachPassOverTheItemReleasesTheClothState)
{
    EvtBench xBench;
    CActor& rxActor = *xBench.m_pxActor;
    CItemResetCloth& rxFirst = xBench.Add<CItemResetCloth>();
    CItemResetCloth& rxSecond = xBench.Add<CItemResetCloth>();
    rxFirst.SetStart(0.2f, false);
    rxSecond.SetStart(0.4f, false);

    // No cloth state: nothing changes.
    rxActor.ResetToStart(0.0);
    // This step passes the first item at 0.2 with no state held, so the seam releases nothing and
    // notes nothing.
    rxActor.Step(0.3);
    EXPECT_EQ(xBench.m_xObjs.Count("cloth hero"), 0);

    // Each item releases the state the renderer made meanwhile.
    xBench.Hero().m_bCloth = true;
    // Moving from 0.3 to 0.45 crosses only the second item at 0.4, hence one release.
    rxActor.Step(0.45);
    EXPECT_EQ(xBench.m_xObjs.Count("cloth hero"), 1);
    EXPECT_FALSE(xBench.Hero().m_bCloth);

    // Seeking back over the items and playing through releases again.
    xBench.Hero().m_bCloth = true;
    // Going back to 0.1 puts both items ahead again. The step to 0.3 then crosses the first item
    // and the step to 0.5 the second, one release each.
    rxActor.ResetToStart(0.1);
    rxActor.Step(0.1);
    rxActor.Step(0.3);
    EXPECT_EQ(xBench.m_xObjs.Count("cloth hero"), 2);
    xBench.Hero().m_bCloth = true;
    rxActor.Step(0.5);
    EXPECT_EQ(xBench.m_xObjs.Count("cloth hero"), 3);

    std::unique_ptr<CItemPropCtrl> pxRows = rxFirst.NewPropCtrl(nullptr);
    EXPECT_EQ(pxRows->GetNumProperties(), 2);
    // The item adds no rows to the two base ones, so index 2 is past the end; there SetProperty
    // answers true and GetProperty gives a text row.
    EXPECT_TRUE(pxRows->SetProperty(2, YStr("x")));
    EXPECT_EQ(pxRows->GetProperty(2).m_iKind, kiPropText);
    EXPECT_EQ(rxFirst.GetWindowDesc().m_iWindowKind, 22);
}
