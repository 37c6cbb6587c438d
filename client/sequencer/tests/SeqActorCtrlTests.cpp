// The editor's four property controls of an actor over the object seam's
// stand-in: base flags by graphic class, base links, the start placement
// and the object query.
#include "SeqFakeObjs.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemFlags.h"
#include "clnSeq/clnItemLink.h"
#include "clnSeq/clnSeqLinkNames.h"

#include <gtest/gtest.h>

using namespace seqtest;

namespace {

// A bench with one fake object, "hero", and a sequence whose single actor is bound to it by GUID.
// Member order matters: m_xHero is initialised by a call on m_xObjs, so the objects must be
// declared first. The sequence comes after both, so it is destroyed while the host and the objects
// still exist.
struct CtlBench
{
    explicit CtlBench(const char* p_pkClass = "Anim") : m_xHero(m_xObjs.Add("hero", 1))
    {
        // The class is set before AddActor so that the actor meets its object with the class
        // already in place. A null class gives code 0, which the table below uses for an object
        // without a graphic class.
        m_xObjs.Obj(m_xHero).m_dwGfxClass = p_pkClass != nullptr ? Code(p_pkClass) : 0;
        m_pxActor = m_pxSequence->AddActor(m_xObjs.GetGuid(m_xHero));
    }
    // Looks the object up by handle on each call, so a test reads its present state and not a
    // copy.
    FakeObj& Hero() { return m_xObjs.Obj(m_xHero); }

    SeqHost m_xHost;
    FakeObjs m_xObjs;
    CClntHndl m_xHero;
    std::unique_ptr<CSequence> m_pxSequence = std::make_unique<CSequence>(0.0);
    // Borrowed from m_pxSequence and not deleted here.
    CActor* m_pxActor = nullptr;
};

}  // namespace

TEST(SeqActorCtrls, EachControlIsMadeOnceAndKept)
{
    CtlBench xBench;
    CActor& rxActor = *xBench.m_pxActor;
    // The addresses of the first calls are kept, so the second round shows whether a getter hands
    // back the same control or builds a new one.
    CPropCtrl* apxFirst[] = {&rxActor.GetPropCtrlFlags(), &rxActor.GetPropCtrlLinks(), &rxActor.GetPropCtrlMisc(),
                             &rxActor.GetPropCtrlObjQuery()};
    EXPECT_EQ(&rxActor.GetPropCtrlFlags(), apxFirst[0]);
    EXPECT_EQ(&rxActor.GetPropCtrlLinks(), apxFirst[1]);
    EXPECT_EQ(&rxActor.GetPropCtrlMisc(), apxFirst[2]);
    EXPECT_EQ(&rxActor.GetPropCtrlObjQuery(), apxFirst[3]);
    EXPECT_NE(apxFirst[0], apxFirst[1]);
}

TEST(SeqActorCtrls, TheFlagsControlOffersLevelRowsByGraphicClass)
{
    // Expected rows for one class, in the order the control lists them: m_iEntries flag rows
    // first, then the age row, then the level row. A null choice text means that the class has no
    // such row.
    struct Case
    {
        const char* m_pkClass;
        int32_t m_iEntries;
        const char* m_pkAgeChoices;
        const char* m_pkLevelChoices;
    };
    const char* const kpkFull = "No Change\tCon 0\tCon 1\tCon 2\tCon 3\tCon 4 (Std)\tDest 1\tDest 2";
    const char* const kpkAges = "No Change\tNo Ages\tAge 1\tAge 2\tAge 3\tAge 4\tAge 5";
    const Case kaxCases[] = {
        {nullptr, 0, nullptr, nullptr},
        {"Anim", 15, nullptr, nullptr},
        // The item's own rows give towers a level row; the actor's do not.
        {"Towe", 9, nullptr, nullptr},
        {"Ship", 3, nullptr, "No Change\tCon 4 (Std)\tDest 1\tDest 2"},
        {"Fiel", 0, nullptr, kpkFull},
        {"Wall", 0, nullptr, kpkFull},
        {"Bldg", 1, kpkAges, kpkFull},
    };
    for (const Case& krCase : kaxCases) {
        const char* pkName = krCase.m_pkClass != nullptr ? krCase.m_pkClass : "none";
        // Each class needs a fresh bench, because the constructor gives the object its class
        // before the actor is added.
        CtlBench xBench(krCase.m_pkClass);
        CPropCtrl& rxCtrl = xBench.m_pxActor->GetPropCtrlFlags();
        // "Ship" gives 3 + 0 + 1 = 4 rows with the level row at index 3; "Bldg" gives 1 + 1 + 1 =
        // 3 rows with ages at 1 and levels at 2.
        const int32_t iRows = krCase.m_iEntries + (krCase.m_pkAgeChoices != nullptr ? 1 : 0) +
                              (krCase.m_pkLevelChoices != nullptr ? 1 : 0);
        // The row indices below depend on this count, so a mismatch ends the test here.
        ASSERT_EQ(rxCtrl.GetNumProperties(), iRows) << pkName;
        int32_t iRow = krCase.m_iEntries;
        if (krCase.m_pkAgeChoices != nullptr) {
            EXPECT_EQ(rxCtrl.GetProperty(iRow).m_sChoices, YStr(krCase.m_pkAgeChoices)) << pkName;
            EXPECT_EQ(rxCtrl.GetProperty(iRow).m_sValue, YStr("No Change")) << pkName;
            ++iRow;
        }
        if (krCase.m_pkLevelChoices != nullptr) {
            EXPECT_EQ(rxCtrl.GetProperty(iRow).m_sChoices, YStr(krCase.m_pkLevelChoices)) << pkName;
            EXPECT_TRUE(rxCtrl.SetProperty(iRow, YStr("Dest 1")));
            // The stored value does not follow the position in the offered list: "Dest 1" is
            // choice 6 of the full list but choice 2 of the short "Ship" list, counted from zero,
            // and both must store 5.
            EXPECT_EQ(xBench.m_pxActor->GetFlagsItem().GetConstruction(), 5) << pkName;
            EXPECT_EQ(rxCtrl.GetProperty(iRow).m_sValue, YStr("Dest 1")) << pkName;
        }
    }
}

TEST(SeqActorCtrls, FlagEditsShowOnTheObjectAtOnce)
{
    // "Bldg" is used because it has one row of each sort: flag row 0, age row 1 and level row 2.
    CtlBench xBench("Bldg");
    CPropCtrl& rxCtrl = xBench.m_pxActor->GetPropCtrlFlags();
    EXPECT_EQ(rxCtrl.GetProperty(0).m_iKind, kiPropTriState);
    EXPECT_EQ(rxCtrl.GetProperty(0).m_sLabel, YStr("Night"));
    // A tri-state row carries its current state in m_sChoices, not a list to choose from; the same
    // field reads "disabled" after the edit below.
    EXPECT_EQ(rxCtrl.GetProperty(0).m_sChoices, YStr("nochange"));
    // Cleared first so that the bit seen afterwards can only come from the edit. Disabling "Night"
    // sets bit 0x20000 and leaves the rest of the word at zero.
    xBench.Hero().m_dwFlags2 = 0;
    EXPECT_TRUE(rxCtrl.SetProperty(0, YStr("disabled")));
    EXPECT_EQ(xBench.Hero().m_dwFlags2, 0x20000u);
    EXPECT_EQ(rxCtrl.GetProperty(0).m_sChoices, YStr("disabled"));
    EXPECT_TRUE(rxCtrl.SetProperty(1, YStr("Age 2")));
    EXPECT_EQ(xBench.Hero().m_iAge, 2);
    EXPECT_EQ(rxCtrl.GetProperty(1).m_sValue, YStr("Age 2"));
    // Text that names no state is accepted and falls back to no change, replacing the "disabled"
    // set above.
    EXPECT_TRUE(rxCtrl.SetProperty(0, YStr("odd")));
    EXPECT_EQ(xBench.m_pxActor->GetFlagsItem().GetEntries()[0].m_iMode, SeqFlagEntry::kiNoChange);
    // The same holds for the age: unlisted text replaces the stored 2 with -1.
    EXPECT_TRUE(rxCtrl.SetProperty(1, YStr("odd")));
    EXPECT_EQ(xBench.m_pxActor->GetFlagsItem().GetAge(), -1);
    // Row 9 lies past the three rows of this class. The call still returns true, unlike the links
    // control, which returns false for a row it lacks.
    EXPECT_TRUE(rxCtrl.SetProperty(9, YStr("Age 1")));
}

TEST(SeqActorCtrls, TheLinksControlShowsTheEmbeddedLinkItemsRows)
{
    CtlBench xBench("Bldg");
    // The table names only Lnk2 for class "Bldg". It has to be loaded before BuildLinkNames, which
    // fetches the names for the actor.
    cln::CSeqLinkNames::Shared().LoadText("Root {\n\tLinkNames {\n\t\tBldg {\n\t\t\tLnk2 = 'Roof'\n\t\t}\n\t}\n}\n");
    xBench.m_pxActor->BuildLinkNames();
    const CClntHndl xFlag = xBench.m_xObjs.Add("flag", 5);
    // Link points are counted from zero, so index 1 is Lnk2, the point named "Roof".
    ASSERT_TRUE(xBench.m_xObjs.LinkTo(xBench.m_xHero, 1, xFlag));
    CPropCtrl& rxCtrl = xBench.m_pxActor->GetPropCtrlLinks();
    // One row, although the fake object has two link points: the unnamed Lnk1 gets none.
    ASSERT_EQ(rxCtrl.GetNumProperties(), 1);
    EXPECT_EQ(rxCtrl.GetProperty(0).m_sLabel, YStr("Roof"));
    EXPECT_EQ(rxCtrl.GetProperty(0).m_sChoices, YStr("NoChange"));
    EXPECT_TRUE(rxCtrl.SetProperty(0, YStr("Clear")));
    // Started at once: the flag is off the roof.
    EXPECT_FALSE(xBench.m_xObjs.Obj(xFlag).m_oxLink.has_value());
    EXPECT_EQ(rxCtrl.GetProperty(0).m_sChoices, YStr("Clear"));
    EXPECT_FALSE(rxCtrl.SetProperty(1, YStr("Clear")));
    // The name table is shared between tests, so it is loaded again with a bare root and "Roof" is
    // not left for later ones.
    cln::CSeqLinkNames::Shared().LoadText("Root");
}

TEST(SeqActorCtrls, TheMiscControlEditsTheStartPlacement)
{
    CtlBench xBench;
    CActor& rxActor = *xBench.m_pxActor;
    CPropCtrl& rxCtrl = rxActor.GetPropCtrlMisc();
    // The rows are owner, scale, a button and the start link, at indices 0 to 3.
    ASSERT_EQ(rxCtrl.GetNumProperties(), 4);
    EXPECT_EQ(rxCtrl.GetProperty(0).m_sLabel, YStr("owner:"));
    // For a number row the choices hold lowest value, highest value and step: owners run from -1
    // to 7 by 1, and the scale below from 0.01 to 10.00 by 0.01.
    EXPECT_EQ(rxCtrl.GetProperty(0).m_sChoices, YStr("-1\t7\t1"));
    EXPECT_EQ(rxCtrl.GetProperty(0).m_sValue, YStr("-1"));
    // Building the bench may already have marked the sequence, so the mark is cleared; writing the
    // value that is already stored must then leave it clear.
    xBench.m_pxSequence->ClearDirty();
    EXPECT_FALSE(rxCtrl.SetProperty(0, YStr("-1")));
    EXPECT_FALSE(xBench.m_pxSequence->IsDirty());
    // The result is false although the owner is stored, so the return value does not tell whether
    // an edit was taken. The placement and the dirty mark do.
    EXPECT_FALSE(rxCtrl.SetProperty(0, YStr("3")));
    EXPECT_EQ(rxActor.GetPlacement().m_iOwner, 3);
    EXPECT_TRUE(xBench.m_pxSequence->IsDirty());

    EXPECT_EQ(rxCtrl.GetProperty(1).m_sChoices, YStr("0.01\t10.00\t0.01"));
    EXPECT_EQ(rxCtrl.GetProperty(1).m_sValue, YStr("1.00"));
    EXPECT_TRUE(rxCtrl.SetProperty(1, YStr("2.5")));
    EXPECT_EQ(rxActor.GetPlacement().m_fScale, 2.5f);
    // A scale edit reaches the live object as well as the stored placement.
    EXPECT_EQ(xBench.Hero().m_xPlace.m_fScale, 2.5f);
    // A scale that is no finite number is refused.
    for (const char* pkText : {"nan", "inf", "1e999", "-1e300"}) {
        // "nan" and "inf" are not finite as written, "1e999" exceeds a double, and "-1e300" fits a
        // double but not a float. In each case the earlier 2.5 must survive.
        EXPECT_FALSE(rxCtrl.SetProperty(1, YStr(pkText))) << pkText;
        EXPECT_EQ(rxActor.GetPlacement().m_fScale, 2.5f) << pkText;
    }

    EXPECT_EQ(rxCtrl.GetProperty(2).m_iKind, kiPropButton);
    // The object is moved directly, past the actor, so the placement can only learn of it through
    // the button. The rotation has unit length: 0.36 + 0.64 = 1.
    xBench.Hero().m_xPlace.m_vPos = Vec3(4.0f, 5.0f, 6.0f);
    xBench.Hero().m_xPlace.m_xRot = Quat(0.0f, 0.0f, 0.6f, 0.8f);
    // Pressing the button copies the object's present position and rotation into the start
    // placement. The text passed with it is empty, as a button has no value.
    EXPECT_FALSE(rxCtrl.SetProperty(2, YStr()));
    EXPECT_EQ(rxActor.GetPlacement().m_vPos.y, 5.0f);
    EXPECT_EQ(rxActor.GetPlacement().m_xRot.z, 0.6f);
}

TEST(SeqActorCtrls, TheStartLinkNamesALinkPointOfTheReferenceObjectOrNone)
{
    CtlBench xBench;
    CActor& rxActor = *xBench.m_pxActor;
    CPropCtrl& rxCtrl = rxActor.GetPropCtrlMisc();
    // Link points are those of the sequence's reference object, so before one is set only "None"
    // is offered.
    EXPECT_EQ(rxCtrl.GetProperty(3).m_sChoices, YStr("None"));
    const CClntHndl xRef = xBench.m_xObjs.Add("tower", 4);
    xBench.m_xObjs.Obj(xRef).m_xPlace.m_vPos = Vec3(10.0f, 0.0f, 0.0f);
    xBench.m_pxSequence->SetBasePosObj(xRef);
    // The actor's own start x is 7, which differs from both link points of the tower at x = 10:
    // Lnk1 lies at 11 and Lnk2 at 9. The x read back therefore shows which source was used.
    rxActor.GetPlacement().m_vPos = Vec3(7.0f, 8.0f, 9.0f);
    EXPECT_EQ(rxCtrl.GetProperty(3).m_sLabel, YStr("StartPos Link"));
    EXPECT_EQ(rxCtrl.GetProperty(3).m_sChoices, YStr("None\tLnk1\tLnk2"));
    struct Case
    {
        const char* m_pkText;
        const char* m_pkShown;
        float m_fStartX;
    };
    // Text after the link name is ignored, so "Lnk2 extra" selects Lnk2. An unknown name and one
    // that is too short both fall back to "None" and to the actor's own position.
    for (const Case& krCase : {Case{"Lnk1", "Lnk1", 11.0f}, Case{"None", "None", 7.0f}, Case{"Lnk9", "None", 7.0f},
                               Case{"Lnk2 extra", "Lnk2", 9.0f}, Case{"L", "None", 7.0f}}) {
        EXPECT_FALSE(rxCtrl.SetProperty(3, YStr(krCase.m_pkText)));
        EXPECT_EQ(rxCtrl.GetProperty(3).m_sValue, YStr(krCase.m_pkShown)) << krCase.m_pkText;
        EXPECT_EQ(rxActor.GetStartPos().x, krCase.m_fStartX) << krCase.m_pkText;
    }
}

TEST(SeqActorCtrls, TheObjectQueryReadsAnyAndNumbers)
{
    CtlBench xBench;
    CActor& rxActor = *xBench.m_pxActor;
    // The class is put into the query directly, because its row is read-only: it is shown disabled
    // and refuses an edit.
    rxActor.GetQuery().m_sClass = "Hero";
    CPropCtrl& rxCtrl = rxActor.GetPropCtrlObjQuery();
    ASSERT_EQ(rxCtrl.GetNumProperties(), 5);
    EXPECT_EQ(rxCtrl.GetProperty(0).m_sChoices, YStr("UniqueWorldRegion\tSeqRegion"));
    EXPECT_EQ(rxCtrl.GetProperty(0).m_sValue, YStr("UniqueWorldRegion"));
    EXPECT_TRUE(rxCtrl.SetProperty(0, YStr("SeqRegion")));
    EXPECT_EQ(rxActor.GetQuery().m_sRegion, YStr("SeqRegion"));
    EXPECT_EQ(rxCtrl.GetProperty(1).m_sChoices, YStr("Hero"));
    EXPECT_FALSE(rxCtrl.GetProperty(1).m_bEnabled);
    EXPECT_FALSE(rxCtrl.SetProperty(1, YStr("Villain")));
    EXPECT_EQ(rxActor.GetQuery().m_sClass, YStr("Hero"));
    // An owner of -1 is a choice of its own here, so "Any" has to be stored as -2. The level list
    // has no -1, and there "Any" is stored as -1.
    EXPECT_EQ(rxCtrl.GetProperty(2).m_sChoices, YStr("Any\t-1\t0\t1\t2\t3\t4\t5\t6\t7"));
    EXPECT_EQ(rxCtrl.GetProperty(3).m_sChoices, YStr("Any\t1\t2\t3\t4\t5"));
    struct Case
    {
        int32_t m_iRow;
        const char* m_pkText;
        int32_t m_iStored;
        const char* m_pkShown;
    };
    // Text that is neither "Any" nor a number is stored as 0 and not as "Any". For the level that
    // shows "0", which its list does not offer.
    for (const Case& krCase :
         {Case{2, "3", 3, "3"}, Case{2, "Any", -2, "Any"}, Case{2, "-1", -1, "-1"}, Case{2, "many", 0, "0"},
          Case{3, "Any", -1, "Any"}, Case{3, "4", 4, "4"}, Case{3, "x", 0, "0"}}) {
        EXPECT_TRUE(rxCtrl.SetProperty(krCase.m_iRow, YStr(krCase.m_pkText)));
        const int32_t iStored = krCase.m_iRow == 2 ? rxActor.GetQuery().m_iOwner : rxActor.GetQuery().m_iLevel;
        EXPECT_EQ(iStored, krCase.m_iStored) << krCase.m_pkText;
        EXPECT_EQ(rxCtrl.GetProperty(krCase.m_iRow).m_sValue, YStr(krCase.m_pkShown)) << krCase.m_pkText;
    }
    // The result is false, yet the text is kept: row 4 shows it in its choices and stays enabled.
    EXPECT_FALSE(rxCtrl.SetProperty(4, YStr("Bob")));
    EXPECT_EQ(rxCtrl.GetProperty(4).m_sChoices, YStr("Bob"));
    EXPECT_TRUE(rxCtrl.GetProperty(4).m_bEnabled);
}
