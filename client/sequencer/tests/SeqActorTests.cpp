// Actors over the object seam's stand-in: the take-over and the restore,
// the animation queue rebuilt from the items, frame stepping, the start
// placement against the reference object, and the flag and link items.
#include "SeqFakeObjs.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemBeam.h"
#include "clnSeq/clnItemFlags.h"
#include "clnSeq/clnItemLink.h"
#include "clnSeq/clnSeqLinkNames.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace seqtest;

namespace {

// Most tests here run on this bench, a store of fake objects with one "hero" and a sequence
// without actors. They set fields of the fake directly, drive the actor or its items, and read the
// result from the fake's fields or from its journal of calls. The sequence is declared after the
// store and so is destroyed before it, which lets actors still reach their objects while they give
// the state back.
struct ActFakeBench
{
    ActFakeBench() : m_xHero(m_xObjs.Add("hero", 1)) {}

    // Adds the hero on each call, so it is no plain getter: tests call it once and keep the
    // reference. This is the moment of take-over, so whatever should count as the saved state has
    // to be set on the fake before it.
    CActor& Actor() { return *m_pxSequence->AddActor(m_xObjs.GetGuid(m_xHero)); }

    SeqHost m_xHost;
    FakeObjs m_xObjs;
    std::unique_ptr<CSequence> m_pxSequence = std::make_unique<CSequence>(0.0);
    CClntHndl m_xHero;
};

// An animation item whose own entry plays "walk" (index 1) over its span.
class ActAnimItem : public TestItem
{
public:
    ActAnimItem(float p_fStart, float p_fLength)
        : TestItem(SeqItemKind::Anim, cln::kdwSeqTrackAnim, p_fStart, p_fLength)
    {
    }
    // Appends one entry with an absolute end time: an item at 4.0 with length 1.0 ends at the base
    // plus 5.0. The start isn't stored, so it follows from the end of the entry queued before, and
    // gaps need entries of their own.
    void ApplyToActor(double p_fBase) override
    {
        GetActor()->GetAnimCtrl()->AddBaseAnim(1, 0, 12, 1, p_fBase + GetStart() + GetLength(), 25.0f);
    }
};

// Notes its calls, with the time Update receives.
class ActStepItem : public TestItem
{
public:
    ActStepItem(const char* p_pkName, float p_fStart, float p_fLength, std::vector<std::string>& p_rvsCalls)
        : TestItem(SeqItemKind::Attr, cln::kdwSeqTrackEvent, p_fStart, p_fLength),
          m_sName(p_pkName),
          m_rvsCalls(p_rvsCalls)
    {
    }
    void Start(CSequence&) override { m_rvsCalls.push_back(m_sName + " Start"); }
    void Update(CSequence&, float p_fTime) override
    {
        // Time is noted in whole hundredths. Adding 0.5 before the cast rounds, so that a float
        // slightly below 0.4 still gives 40 and not 39.
        m_rvsCalls.push_back(m_sName + " Update " + std::to_string(static_cast<int>(p_fTime * 100.0f + 0.5f)));
    }
    void End(CSequence&) override { m_rvsCalls.push_back(m_sName + " End"); }
    std::string m_sName;
    // Belongs to the test and is shared by its items, which makes the order of calls across items
    // visible.
    std::vector<std::string>& m_rvsCalls;
};

// One expected queue entry. The end is relative to the base, and a negative end marks an entry
// without end, which is compared with -1.0 and not shifted by the base.
struct ActQueueEntry
{
    int32_t m_iAnim;
    int32_t m_iFrames;
    int32_t m_iMode;
    double m_fEnd;
};

TEST(SeqActor, TakeOverHoldsTheObjectAndDestructionGivesItsStateBack)
{
    // The two rounds differ only in whether the visibility changes during the sequence, because
    // the restore should send its notice just for a real change.
    for (const bool bVisibleChanged : {true, false}) {
        ActFakeBench xBench;
        FakeObjs& rxObjs = xBench.m_xObjs;
        const CClntHndl xHorse = rxObjs.Add("horse", 2);
        const CClntHndl xRider = rxObjs.Add("rider", 3);
        FakeObj& rxHero = rxObjs.Obj(xBench.m_xHero);
        rxHero.m_xPlace.m_vPos = Vec3(1.0f, 2.0f, 3.0f);
        rxHero.m_xPlace.m_xRot = Quat(0.0f, 0.0f, 0.6f, 0.8f);
        rxHero.m_xPlace.m_fScale = 2.0f;
        rxHero.m_xPlace.m_iOwner = 3;
        rxHero.m_dwFlags = 0x5;
        rxHero.m_dwFlags2 = 0x40;
        rxHero.m_vxAttached = {{Code("Lnk2"), 107, 1, -1}};
        // Kept only for comparing addresses: the actor puts another graphics instance in place and
        // has to return this very one.
        const cln::CObjGfxInstance* pkOwnGfx = rxHero.m_pxGfx.get();
        // The hero hangs on the horse and carries the rider, so both directions of a link are
        // covered. Take-over detaches the hero from its parent.
        ASSERT_TRUE(rxObjs.LinkTo(xHorse, 0, xBench.m_xHero));
        ASSERT_TRUE(rxObjs.LinkTo(xBench.m_xHero, 1, xRider));

        CActor& rxActor = xBench.Actor();
        EXPECT_TRUE(rxHero.m_bSequenced);
        // The held bit 0x80000000 is added to the object's own 0x5, which must survive.
        EXPECT_EQ(rxHero.m_dwFlags, 0x80000005u);
        EXPECT_FALSE(rxHero.m_oxLink.has_value());
        EXPECT_NE(rxHero.m_pxGfx.get(), pkOwnGfx);
        EXPECT_NE(rxHero.m_pxAttribs, nullptr);
        EXPECT_EQ(rxActor.GetName(), YStr("hero"));
        EXPECT_EQ(rxActor.GetQuery().m_iOwner, 3);

        rxHero.m_xPlace.m_vPos = Vec3(9.0f, 9.0f, 9.0f);
        rxHero.m_xPlace.m_fScale = 0.5f;
        rxHero.m_xPlace.m_iOwner = 7;
        rxHero.m_byVisible = bVisibleChanged ? 0 : 255;
        rxHero.m_dwFlags2 = 0x80;
        rxHero.m_vxAttached.clear();
        rxObjs.Unlink(xRider);
        // Emptied here so that the counts below cover the restore alone and not the take-over.
        rxObjs.m_vsJournal.clear();
        xBench.m_pxSequence->DelActor(rxObjs.GetGuid(xBench.m_xHero));

        EXPECT_EQ(rxHero.m_xPlace.m_vPos.x, 1.0f);
        EXPECT_EQ(rxHero.m_xPlace.m_xRot.z, 0.6f);
        EXPECT_EQ(rxHero.m_xPlace.m_fScale, 2.0f);
        EXPECT_EQ(rxHero.m_xPlace.m_iOwner, 3);
        EXPECT_EQ(rxHero.m_byVisible, 255);
        // Going from 0 back to 255 gives one notice; 255 to 255 gives none. The second flag word
        // changes from 0x80 to 0x40 in both rounds, so its notice is expected each time.
        EXPECT_EQ(rxObjs.Count("0x2000 hero"), bVisibleChanged ? 1 : 0);
        EXPECT_EQ(rxHero.m_dwFlags2, 0x40u);
        EXPECT_EQ(rxObjs.Count("0x10000 hero"), 1);
        EXPECT_EQ(rxHero.m_dwFlags, 0x5u);
        EXPECT_FALSE(rxHero.m_bSequenced);
        // The rider was unlinked during the sequence and has to be back on the hero at its old
        // index 1.
        ASSERT_TRUE(rxObjs.Obj(xRider).m_oxLink.has_value());
        EXPECT_EQ(rxObjs.Obj(xRider).m_oxLink->m_iLinkIndex, 1);
        ASSERT_TRUE(rxHero.m_oxLink.has_value());
        EXPECT_EQ(rxHero.m_oxLink->m_iParent, xHorse.AsInt());
        ASSERT_EQ(rxHero.m_vxAttached.size(), 1u);
        EXPECT_EQ(rxHero.m_vxAttached[0].m_iGfxID, 107);
        EXPECT_EQ(rxHero.m_pxGfx.get(), pkOwnGfx);
    }
}

// Every call on an actor whose object is gone has to do nothing. The single "delete hero" in the
// journal is the test's own, so the end of the sequence must not delete a second time.
TEST(SeqActor, AVanishedObjectLeavesAnInertActor)
{
    ActFakeBench xBench;
    CActor& rxActor = xBench.Actor();
    xBench.m_xObjs.DeleteObj(xBench.m_xHero);
    EXPECT_FALSE(rxActor.IsValid());
    rxActor.ResetToStart(0.0);
    rxActor.Step(1.0);
    rxActor.RebuildAnims(0.0);
    xBench.m_pxSequence.reset();
    EXPECT_EQ(xBench.m_xObjs.Count("delete hero"), 1);
}

// The script's graphic class: the description's first word, "INV" for an
// object without description and for a vanished object.
TEST(SeqActor, TheGraphicClassIsTheDescriptionsOrInvalid)
{
    ActFakeBench xBench;
    CActor& rxActor = xBench.Actor();
    FakeObj& rxHero = xBench.m_xObjs.Obj(xBench.m_xHero);
    EXPECT_EQ(rxActor.GetGODClass(), Code("Anim"));
    EXPECT_EQ(CActor::kdwNoGODClass, Code("INV"));
    rxHero.m_dwGfxClass = 0;
    EXPECT_EQ(rxActor.GetGODClass(), CActor::kdwNoGODClass);
    // The class is put back so that the last check can only get its result from the deletion.
    rxHero.m_dwGfxClass = Code("Anim");
    xBench.m_xObjs.DeleteObj(xBench.m_xHero);
    EXPECT_EQ(rxActor.GetGODClass(), CActor::kdwNoGODClass);
}

// DropEntries removes the actors without the restore that DelActor performs: the position stays at
// 9 and the object remains marked as sequenced.
TEST(SeqActor, DroppedEntriesLeaveTheirObjectsUnrestored)
{
    ActFakeBench xBench;
    FakeObj& rxHero = xBench.m_xObjs.Obj(xBench.m_xHero);
    rxHero.m_xPlace.m_vPos = Vec3(1.0f, 0.0f, 0.0f);
    xBench.Actor();
    rxHero.m_xPlace.m_vPos = Vec3(9.0f, 0.0f, 0.0f);
    xBench.m_pxSequence->DropEntries();
    EXPECT_EQ(xBench.m_pxSequence->NumActors(), 0);
    EXPECT_EQ(rxHero.m_xPlace.m_vPos.x, 9.0f);
    EXPECT_TRUE(rxHero.m_bSequenced);
}

// RebuildAnims fills the time between items with the stand animation. With items at 1 to 2 and 4
// to 5 the queue is stand until 1, walk until 2, stand until 4, walk until 5, then stand without
// end. An item at zero leaves no gap before it, so no filler is queued there.
TEST(SeqActor, RebuildQueuesTheStandAnimationAroundTheAnimationItems)
{
    struct Case
    {
        const char* m_pkName;
        // Start and length of each animation item, in seconds from the base.
        std::vector<std::pair<float, float>> m_vxItems;
        bool m_bStand;
        std::vector<ActQueueEntry> m_vxQueue;
    };
    // Ends are relative to the base (the sequence's start time).
    const Case kaxCases[] = {
        {"no items", {}, true, {{0, 20, 3, -1.0}}},
        {"gap",
         {{1.0f, 1.0f}, {4.0f, 1.0f}},
         true,
         {{0, 20, 1, 1.0}, {1, 12, 1, 2.0}, {0, 20, 1, 4.0}, {1, 12, 1, 5.0}, {0, 20, 3, -1.0}}},
        {"at zero", {{0.0f, 2.0f}}, true, {{1, 12, 1, 2.0}, {0, 20, 3, -1.0}}},
        {"no stand",
         {{1.0f, 1.0f}, {4.0f, 1.0f}},
         false,
         {{-1, -1, 1, 1.0}, {1, 12, 1, 2.0}, {-1, -1, 1, 4.0}, {1, 12, 1, 5.0}}},
    };
    for (const Case& krCase : kaxCases) {
        ActFakeBench xBench;
        if (!krCase.m_bStand) {
            // Renaming entry 0 takes the stand animation away. Gaps are then held by entries with
            // index and frame count -1, since the next item would otherwise begin too early, and
            // nothing follows the last item.
            xBench.m_xObjs.Obj(xBench.m_xHero).m_vxAnims[0].first = "idle";
        }
        CActor& rxActor = xBench.Actor();
        for (const auto& [fStart, fLength] : krCase.m_vxItems) {
            rxActor.AddItem(std::make_unique<ActAnimItem>(fStart, fLength));
        }
        const double fBase = xBench.m_pxSequence->GetStartTime();
        rxActor.RebuildAnims(fBase);
        const Vesk::CAnimCtrl& krCtrl = *rxActor.GetAnimCtrl();
        EXPECT_EQ(krCtrl.GetStartTime(), fBase) << krCase.m_pkName;
        // Has to stop the test on a mismatch, because the loop below indexes the queue by the
        // expected size.
        ASSERT_EQ(krCtrl.GetBaseAnims().NumEntries(), static_cast<int32_t>(krCase.m_vxQueue.size())) << krCase.m_pkName;
        for (size_t i = 0; i < krCase.m_vxQueue.size(); ++i) {
            const Vesk::CAnimCtrl::CBaseAnim& krEntry = krCtrl.GetBaseAnims()[static_cast<int32_t>(i)];
            const ActQueueEntry& krWant = krCase.m_vxQueue[i];
            EXPECT_EQ(krEntry.m_iAnimIndex, krWant.m_iAnim) << krCase.m_pkName << " " << i;
            EXPECT_EQ(krEntry.m_iStartFrame, 0) << krCase.m_pkName << " " << i;
            EXPECT_EQ(krEntry.m_iFrameCount, krWant.m_iFrames) << krCase.m_pkName << " " << i;
            EXPECT_EQ(krEntry.m_eAnimMode, krWant.m_iMode) << krCase.m_pkName << " " << i;
            EXPECT_NEAR(krEntry.m_fEndTime, krWant.m_fEnd < 0.0 ? -1.0 : fBase + krWant.m_fEnd, 1e-6)
                << krCase.m_pkName << " " << i;
        }
        // The rebuild also poses the object at the base time, not only at the next step.
        EXPECT_EQ(xBench.m_xObjs.m_fPosedAt, fBase);
    }
}

// One Step to a later time has to make up for all frames passed on the way. At 0.04 seconds a
// frame, 0.4 is frame 10; A covers frames 3 to 5 and gets two updates, and Z, with no length, gets
// Start and one Update but no End. Both receive the time given to Step, 40 hundredths, and not the
// time of the frame being made up.
TEST(SeqActor, StepCallsTheItemsFrameByFrameAndRewindingRebuildsThePlacement)
{
    ActFakeBench xBench;
    FakeObjs& rxObjs = xBench.m_xObjs;
    const CClntHndl xRider = rxObjs.Add("rider", 3);
    // The class name is needed for making the rider again after its deletion, as the "create
    // Rider" entry shows.
    rxObjs.Obj(xRider).m_sClass = "Rider";
    ASSERT_TRUE(rxObjs.LinkTo(xBench.m_xHero, 0, xRider));
    // Saved because the handle dies with the object, while the GUID is what the new rider can be
    // found by.
    const CGuid xRiderGuid = rxObjs.GetGuid(xRider);
    CActor& rxActor = xBench.Actor();
    std::vector<std::string> vsCalls;
    rxActor.AddItem(std::make_unique<ActStepItem>("A", 0.12f, 0.08f, vsCalls));
    rxActor.AddItem(std::make_unique<ActStepItem>("Z", 0.28f, 0.0f, vsCalls));

    rxActor.ResetToStart(0.4);
    rxActor.Step(0.4);
    const std::vector<std::string> kvsWant = {"A Start", "A Update 40", "A Update 40",
                                              "A End",   "Z Start",     "Z Update 40"};
    EXPECT_EQ(vsCalls, kvsWant);
    EXPECT_EQ(rxActor.GetCurrentFrame(), 10);

    // The rider vanished meanwhile; rewinding makes it again with its GUID.
    rxObjs.DeleteObj(xRider);
    rxObjs.Obj(xBench.m_xHero).m_xPlace.m_vPos = Vec3(5.0f, 5.0f, 5.0f);
    vsCalls.clear();
    rxActor.ResetToStart(0.1);
    // -1 means that no frame has been played yet, so the following Step starts with frame 0.
    EXPECT_EQ(rxActor.GetCurrentFrame(), -1);
    EXPECT_EQ(rxObjs.Obj(xBench.m_xHero).m_xPlace.m_vPos.x, 0.0f);
    EXPECT_EQ(rxObjs.Count("create Rider"), 1);
    const CClntHndl xAgain = rxObjs.Find(xRiderGuid);
    ASSERT_TRUE(rxObjs.Exists(xAgain));
    EXPECT_EQ(rxObjs.Obj(xAgain).m_oxLink->m_iLinkIndex, 0);
    // The actor keeps a list of the objects it had to make itself.
    ASSERT_EQ(rxActor.GetCreatedObjs().size(), 1u);
    // Neither 0.04 nor 0.0 reaches A, which starts at 0.12, so no item may be called although the
    // frame is set.
    rxActor.Step(0.04);
    EXPECT_TRUE(vsCalls.empty());
    rxActor.Step(0.0);
    EXPECT_EQ(rxActor.GetCurrentFrame(), 0);
    EXPECT_TRUE(vsCalls.empty());
}

// With a link code the start placement comes from the reference object, and the actor's own values
// are ignored. The position contains the tower's x of 10 and nothing of 7, 8, 9. The rotation is
// the 0.6/0.8 turn applied twice: z is 2 * 0.6 * 0.8 = 0.96 and w is 0.8 * 0.8 - 0.6 * 0.6 = 0.28.
TEST(SeqActor, TheStartLinkPlacesTheActorOnTheReferenceObject)
{
    ActFakeBench xBench;
    const CClntHndl xRef = xBench.m_xObjs.Add("tower", 4);
    xBench.m_xObjs.Obj(xRef).m_xPlace.m_vPos = Vec3(10.0f, 0.0f, 0.0f);
    xBench.m_xObjs.Obj(xRef).m_xPlace.m_xRot = Quat(0.0f, 0.0f, 0.6f, 0.8f);
    xBench.m_pxSequence->SetBasePosObj(xRef);
    CActor& rxActor = xBench.Actor();
    rxActor.GetPlacement().m_vPos = Vec3(7.0f, 8.0f, 9.0f);
    rxActor.GetPlacement().m_xRot = Quat(0.0f, 1.0f, 0.0f, 0.0f);

    // "None" selects the actor's own placement even though the sequence has a reference object.
    rxActor.GetPlacement().m_dwStartLink = Code("None");
    EXPECT_EQ(rxActor.GetStartPos().x, 7.0f);
    EXPECT_EQ(rxActor.GetStartRot().y, 1.0f);

    rxActor.GetPlacement().m_dwStartLink = Code("Lnk1");
    const Vec3 vPos = rxActor.GetStartPos();
    EXPECT_EQ(vPos.x, 11.0f);
    EXPECT_EQ(vPos.y, 2.0f);
    EXPECT_EQ(vPos.z, 3.0f);
    const Quat xRot = rxActor.GetStartRot();
    EXPECT_NEAR(xRot.x, 0.0f, 1e-6);
    EXPECT_NEAR(xRot.z, 0.96f, 1e-6);
    EXPECT_NEAR(xRot.w, 0.28f, 1e-6);
}

// Each case starts with 0x40 set, so the wanted mask shows both what was switched and what was
// left alone.
TEST(SeqFlags, StartSwitchesPartsAndSetsLevelsByClass)
{
    struct Case
    {
        const char* m_pkClass;
        std::vector<std::pair<const char*, int32_t>> m_vxModes;
        int32_t m_iAge;
        int32_t m_iConstruction;
        uint32_t m_dwWant;
        int32_t m_iNotes;
    };
    // In the first case one mode clears 0x40 and the other sets 0x80, with a notice for each.
    // "Night" adds 0x100000 to the 0x40 already there. A level of -1 leaves age or construction
    // untouched, and construction 6 arrives at the object as destruction level 2.
    const Case kaxCases[] = {
        {"Anim", {{"Helmet", 2}, {"Saddle", 1}}, -1, -1, 0x80, 2},
        {"Anim", {}, -1, -1, 0x40, 0},
        {"Bldg", {{"Night", 1}}, 3, 6, 0x100040, 1},
        {"Bldg", {}, -1, -1, 0x40, 0},
    };
    for (const Case& krCase : kaxCases) {
        ActFakeBench xBench;
        FakeObj& rxHero = xBench.m_xObjs.Obj(xBench.m_xHero);
        rxHero.m_dwGfxClass = Code(krCase.m_pkClass);
        rxHero.m_dwFlags2 = 0x40;
        CActor& rxActor = xBench.Actor();
        auto pxItem = std::make_unique<CItemFlags>();
        // The reference is taken before the move, as the actor owns the item afterwards and pxItem
        // is empty.
        CItemFlags& rxItem = *pxItem;
        rxActor.AddItem(std::move(pxItem));
        // Modes can be set only now: the item gets its list of part names from the graphic class
        // of the actor it is added to.
        for (const auto& [pkName, iMode] : krCase.m_vxModes) {
            EXPECT_TRUE(rxItem.SetMode(YStr(pkName), iMode));
        }
        rxItem.SetAge(krCase.m_iAge);
        rxItem.SetConstruction(krCase.m_iConstruction);
        // Removes what the take-over wrote, so that only notices from Start are counted.
        xBench.m_xObjs.m_vsJournal.clear();
        rxItem.Start(*xBench.m_pxSequence);
        EXPECT_EQ(rxHero.m_dwFlags2, krCase.m_dwWant) << krCase.m_pkClass;
        EXPECT_EQ(xBench.m_xObjs.Count("0x10000 hero"), krCase.m_iNotes) << krCase.m_pkClass;
        EXPECT_EQ(rxHero.m_iAge, krCase.m_iAge) << krCase.m_pkClass;
        EXPECT_EQ(rxHero.m_iDestruct, krCase.m_iConstruction == 6 ? 2 : -1) << krCase.m_pkClass;
        EXPECT_EQ(xBench.m_xObjs.Count("release hero"), krCase.m_iConstruction == 6 ? 1 : 0) << krCase.m_pkClass;
    }
}

// The entry list belongs to the graphic class, so moving an item to an actor of another class
// builds it anew: 15 entries become 9. The mode set for "Helmet" is lost with the old list, and
// all new entries begin at no change.
TEST(SeqFlags, BindingToAnotherClassReplacesTheList)
{
    ActFakeBench xBench;
    const CClntHndl xTower = xBench.m_xObjs.Add("tower", 4);
    xBench.m_xObjs.Obj(xTower).m_dwGfxClass = Code("Towe");
    CActor& rxHero = xBench.Actor();
    CActor& rxTower = *xBench.m_pxSequence->AddActor(xBench.m_xObjs.GetGuid(xTower));
    auto pxItem = std::make_unique<CItemFlags>();
    CItemFlags& rxItem = *pxItem;
    rxHero.AddItem(std::move(pxItem));
    EXPECT_EQ(rxItem.GetEntries().size(), 15u);
    rxItem.SetMode(YStr("Helmet"), SeqFlagEntry::kiDisabled);
    // RemoveItem hands ownership back, so the item lives on between the two actors and rxItem
    // stays valid.
    std::unique_ptr<CSeqItem> pxTaken = rxHero.RemoveItem(rxItem);
    rxTower.AddItem(std::move(pxTaken));
    ASSERT_EQ(rxItem.GetEntries().size(), 9u);
    EXPECT_EQ(rxItem.GetEntries()[0].m_sName, YStr("Zinnen_1"));
    for (const SeqFlagEntry& krEntry : rxItem.GetEntries()) {
        EXPECT_EQ(krEntry.m_iMode, SeqFlagEntry::kiNoChange);
    }
    // True although no entry has a mode, so HasFlags can't be used to ask whether the item
    // switches anything.
    EXPECT_TRUE(rxItem.HasFlags());
}

// A link target is a string that can be an actor's GUID, a graphic's name or a keyword such as
// "Clear" or "NoChange". Start handles them differently: an actor's object is linked, a graphic is
// attached, and "Clear" empties the link.
TEST(SeqLink, StartLinksActorsAttachesGraphicsAndHidesWhatItClears)
{
    ActFakeBench xBench;
    FakeObjs& rxObjs = xBench.m_xObjs;
    const CClntHndl xHorse = rxObjs.Add("horse", 2);
    const CClntHndl xFlag = rxObjs.Add("flag", 5);
    CActor& rxHero = xBench.Actor();
    CActor& rxHorse = *xBench.m_pxSequence->AddActor(rxObjs.GetGuid(xHorse));
    auto pxItem = std::make_unique<CItemLink>();
    CItemLink& rxItem = *pxItem;
    rxHero.AddItem(std::move(pxItem));
    rxItem.SetLink(Code("Lnk1"), rxHorse.GetGuid().ToString());
    rxItem.SetLink(Code("Lnk2"), YStr("gfx_5"));
    // A code the object has no link for is kept as an entry, but Start attaches nothing for it.
    rxItem.SetLink(Code("Nope"), YStr("gfx_6"));
    rxItem.Start(*xBench.m_pxSequence);
    ASSERT_TRUE(rxObjs.Obj(xHorse).m_oxLink.has_value());
    EXPECT_EQ(rxObjs.Obj(xHorse).m_oxLink->m_iParent, xBench.m_xHero.AsInt());
    EXPECT_EQ(rxObjs.Obj(xHorse).m_oxLink->m_iLinkIndex, 0);
    EXPECT_EQ(rxObjs.Count("gfx gfx_5 1"), 1);
    EXPECT_EQ(rxObjs.Count("gfx gfx_6 1"), 0);

    // The embedded item hides what its Clear takes off, listed once.
    ASSERT_TRUE(rxObjs.LinkTo(xBench.m_xHero, 1, xFlag));
    CItemLink& rxBase = rxHero.GetLinkItem();
    rxBase.SetLink(Code("Lnk2"), YStr("Clear"));
    rxBase.Start(*xBench.m_pxSequence);
    // The flag is linked again and cleared a second time, to show that an object already in the
    // hidden list isn't added twice.
    ASSERT_TRUE(rxObjs.LinkTo(xBench.m_xHero, 1, xFlag));
    rxBase.Start(*xBench.m_pxSequence);
    EXPECT_FALSE(rxObjs.Obj(xFlag).m_oxLink.has_value());
    EXPECT_EQ(rxObjs.Obj(xFlag).m_byVisible, 0);
    // "Clear" also takes off gfx_5, which the first item had attached at the same link.
    EXPECT_TRUE(rxObjs.Obj(xBench.m_xHero).m_vxAttached.empty());
    ASSERT_EQ(xBench.m_pxSequence->GetHiddenObjs().size(), 1u);
    EXPECT_EQ(xBench.m_pxSequence->GetHiddenObjs()[0], xFlag);

    // "NoChange" removes the entry instead of storing it, so three entries become two and gfx_6
    // moves up to index 1. The repeated call finds no entry and must leave the others alone.
    rxItem.SetLink(Code("Lnk2"), YStr("NoChange"));
    rxItem.SetLink(Code("Lnk2"), YStr("NoChange"));
    ASSERT_EQ(rxItem.GetEntries().size(), 2u);
    EXPECT_EQ(rxItem.GetEntries()[1].m_sTarget, YStr("gfx_6"));
}

// HasLinkReference looks both ways: first at what this actor's items link to, then at the other
// actors' items that link to this one. Targets count whether they are given as GUID or as name, so
// both spellings are used in each direction.
TEST(SeqLink, ReferencesBetweenActorsAreListedAndClearedWhenAnActorGoes)
{
    ActFakeBench xBench;
    const CClntHndl xHorse = xBench.m_xObjs.Add("horse", 2);
    CActor& rxHero = xBench.Actor();
    CActor& rxHorse = *xBench.m_pxSequence->AddActor(xBench.m_xObjs.GetGuid(xHorse));
    // The old content shows that the list is emptied even when nothing is found.
    std::vector<YStr> vsOut{YStr("stale")};
    EXPECT_FALSE(rxHero.HasLinkReference(vsOut));
    EXPECT_TRUE(vsOut.empty());

    rxHero.GetLinkItem().SetLink(Code("Lnk1"), rxHorse.GetGuid().ToString());
    auto pxItem = std::make_unique<CItemLink>();
    // The messages name frames, not seconds: at 25 frames a second, start 1.0 is reported as frame
    // 25 and the horse's 2.0 as frame 50.
    pxItem->SetStart(1.0f, false);
    pxItem->SetLink(Code("Lnk2"), YStr("horse"));
    rxHero.AddItem(std::move(pxItem));
    rxHorse.GetLinkItem().SetLink(Code("Lnk1"), YStr("hero"));
    auto pxHorseItem = std::make_unique<CItemLink>();
    pxHorseItem->SetStart(2.0f, false);
    pxHorseItem->SetLink(Code("Lnk2"), rxHero.GetGuid().ToString());
    CItemLink& rxHorseItem = *pxHorseItem;
    rxHorse.AddItem(std::move(pxHorseItem));

    EXPECT_TRUE(rxHero.HasLinkReference(vsOut));
    const std::vector<YStr> kvsWant = {
        YStr("actor 'horse' used in base Link Property of this Actor"),
        YStr("actor 'horse' used in LinkItem at frame 25"),
        YStr("current actor used in base Link Property of Actor 'horse'"),
        YStr("current actor used in LinkItem of actor 'horse' at frame 50"),
    };
    EXPECT_EQ(vsOut, kvsWant);

    // rxHero is dead after this line. The horse's entries stay in their lists, but with mode 0 and
    // an empty target, so nothing refers to the removed actor.
    xBench.m_pxSequence->DelActor(rxHero.GetGuid());
    EXPECT_EQ(rxHorse.GetLinkItem().GetEntries()[0].m_iMode, 0);
    EXPECT_TRUE(rxHorse.GetLinkItem().GetEntries()[0].m_sTarget.IsEmpty());
    EXPECT_EQ(rxHorseItem.GetEntries()[0].m_iMode, 0);
    EXPECT_FALSE(rxHorse.HasLinkReference(vsOut));
}

// A name needs both keys to match. An unknown link code and an unknown class both give an empty
// string, not a name from another class.
TEST(SeqLink, LinkNamesComeByGraphicClassAndLinkCode)
{
    cln::CSeqLinkNames xNames;
    ASSERT_TRUE(xNames.LoadText("Root {\n\tLinkNames {\n\t\tAnim {\n\t\t\tLnk1 = 'Saddle'\n\t\t}\n\t}\n}\n"));
    EXPECT_EQ(xNames.GetName(Code("Anim"), Code("Lnk1")), YStr("Saddle"));
    EXPECT_TRUE(xNames.GetName(Code("Anim"), Code("Lnk2")).IsEmpty());
    EXPECT_TRUE(xNames.GetName(Code("Bldg"), Code("Lnk1")).IsEmpty());
}

TEST(SeqItemRows, FlagAndLinkItemsOfferTheirRows)
{
    ActFakeBench xBench;
    // The name table is shared by the whole process, which is why the test ends by loading a text
    // without names.
    cln::CSeqLinkNames::Shared().LoadText("Root {\n\tLinkNames {\n\t\tBldg {\n\t\t\tLnk2 = 'Roof'\n\t\t}\n\t}\n}\n");
    xBench.m_xObjs.Obj(xBench.m_xHero).m_dwGfxClass = Code("Bldg");
    CActor& rxActor = xBench.Actor();
    ASSERT_EQ(rxActor.GetLinkNames().size(), 1u);
    EXPECT_EQ(rxActor.GetLinkNames()[0].m_sName, YStr("Roof"));

    auto pxFlags = std::make_unique<CItemFlags>();
    CItemFlags& rxFlags = *pxFlags;
    rxActor.AddItem(std::move(pxFlags));
    std::unique_ptr<CItemPropCtrl> pxRows = rxFlags.NewPropCtrl(nullptr);
    // Row 2 is the class's one part, "Night", row 3 the age and row 4 the construction level.
    ASSERT_EQ(pxRows->GetNumProperties(), 5);
    EXPECT_EQ(pxRows->GetProperty(2).m_iKind, kiPropTriState);
    EXPECT_EQ(pxRows->GetProperty(2).m_sLabel, YStr("Night"));
    EXPECT_EQ(pxRows->GetProperty(2).m_sChoices, YStr("nochange"));
    EXPECT_EQ(pxRows->GetProperty(3).m_sValue, YStr("No Change"));
    EXPECT_TRUE(pxRows->SetProperty(2, YStr("disabled")));
    EXPECT_TRUE(pxRows->SetProperty(3, YStr("Age 3")));
    // The text and the stored number differ: "Dest 2" is kept as construction 6 and turned back
    // into the same text when read.
    EXPECT_TRUE(pxRows->SetProperty(4, YStr("Dest 2")));
    EXPECT_EQ(rxFlags.GetEntries()[0].m_iMode, SeqFlagEntry::kiDisabled);
    EXPECT_EQ(rxFlags.GetAge(), 3);
    EXPECT_EQ(rxFlags.GetConstruction(), 6);
    EXPECT_EQ(pxRows->GetProperty(4).m_sValue, YStr("Dest 2"));
    // An unknown text is accepted and resets the level to -1, no change, so the return value
    // doesn't tell whether the text was understood.
    EXPECT_TRUE(pxRows->SetProperty(4, YStr("bogus")));
    EXPECT_EQ(rxFlags.GetConstruction(), -1);

    CItemLink& rxLink = rxActor.GetLinkItem();
    std::unique_ptr<CItemPropCtrl> pxLinkRows = rxLink.NewPropCtrl(nullptr);
    ASSERT_EQ(pxLinkRows->GetNumProperties(), 3);
    EXPECT_EQ(pxLinkRows->GetProperty(2).m_iKind, kiPropLink);
    EXPECT_EQ(pxLinkRows->GetProperty(2).m_sChoices, YStr("NoChange"));
    // While the link has no entry, the row's value is the actor's own GUID.
    EXPECT_EQ(pxLinkRows->GetProperty(2).m_sValue, rxActor.GetGuid().ToString());
    EXPECT_TRUE(pxLinkRows->SetProperty(2, YStr("Clear")));
    EXPECT_EQ(pxLinkRows->GetProperty(2).m_sChoices, YStr("Clear"));
    EXPECT_EQ(rxLink.GetEntries()[0].m_dwCode, Code("Lnk2"));
    EXPECT_TRUE(pxLinkRows->SetProperty(2, YStr("NoChange")));
    // Choosing "NoChange" deletes the entry that "Clear" had made, so an untouched link takes up
    // no space in the item.
    EXPECT_TRUE(rxLink.GetEntries().empty());
    // SetLinkRow counts link names from 0, while the same link is property row 2. The class has
    // one name, so index 1 is past the end and is refused.
    EXPECT_FALSE(rxLink.SetLinkRow(1, YStr("Clear")));
    cln::CSeqLinkNames::Shared().LoadText("Root");
}

// A beam moves the object at once to a target and holds it there. Its target serves as the start
// for items after it, while the beam itself starts from the actor's placement.
TEST(SeqBeam, ABeamStartsWhereTheObjectStandsAndHoldsItAtItsTarget)
{
    ActFakeBench xBench;
    CActor& rxActor = xBench.Actor();
    rxActor.GetPlacement().m_vPos = Vec3(4.0f, 5.0f, 6.0f);
    rxActor.GetPlacement().m_xRot = Quat(0.0f, 0.0f, 0.6f, 0.8f);
    auto pxBeam = std::make_unique<CItemBeam>();
    pxBeam->SetStart(2.0f, false);
    CItemBeam& rxBeam = *pxBeam;
    rxActor.AddItem(std::move(pxBeam));
    // Adding the beam filled its unset target from the placement, 4, 5, 6, and took over the
    // rotation too.
    EXPECT_EQ(rxBeam.GetPos().y, 5.0f);
    EXPECT_EQ(rxBeam.GetRot().z, 0.6f);
    auto pxLater = std::make_unique<TestItem>(SeqItemKind::WalkAct, cln::kdwSeqTrackMove, 3.0f, 1.0f);
    CSeqItem& rxLater = *pxLater;
    rxActor.AddItem(std::move(pxLater));

    rxBeam.SetPos(Vec3(10.0f, 0.0f, 0.0f));
    // Translate shifts the placement and the items' targets together: the beam goes from 10 to 11
    // and the placement from 4 to 5. GetPosBefore then gives 11 for the later item but 5 for the
    // beam, which has no item before it.
    rxActor.Translate(Vec3(1.0f, 1.0f, 0.0f));
    EXPECT_EQ(rxBeam.GetPos().x, 11.0f);
    EXPECT_EQ(rxActor.GetPlacement().m_vPos.x, 5.0f);
    EXPECT_EQ(rxActor.GetPosBefore(rxLater).x, 11.0f);
    EXPECT_EQ(rxActor.GetRotBefore(rxLater).w, 0.8f);
    EXPECT_EQ(rxActor.GetPosBefore(rxBeam).x, 5.0f);

    // Back at the origin, the next notice puts it where the object stands.
    rxBeam.SetPos(Vec3(0.0f, 0.0f, 0.0f));
    // A target at the origin counts as unset, so attaching fills it from the shifted placement, 5,
    // 6, 6.
    rxBeam.OnAttached();
    EXPECT_EQ(rxBeam.GetPos().x, 5.0f);

    const ZEM::CVisPathList& krPaths = xBench.m_xObjs.Obj(xBench.m_xHero).m_xPaths;
    ASSERT_EQ(krPaths.NumEntries(), 1);
    // The path begins at the beam's own start, two seconds after the sequence's. Its second
    // position key is the target, which keeps the object in place.
    EXPECT_NEAR(krPaths[0].GetStartTime(), xBench.m_pxSequence->GetStartTime() + 2.0, 1e-6);
    EXPECT_EQ(krPaths[0].NumPosKeys(), 2);
    EXPECT_EQ(krPaths[0].GetPosKey(1).m_vPos.x, 5.0f);
    const std::vector<SeqKeyEntry> vxKeys = rxBeam.GetKeyEntries();
    ASSERT_EQ(vxKeys.size(), 2u);
    EXPECT_EQ(vxKeys[0].m_sText, YStr("[5 6 6]"));
    EXPECT_EQ(vxKeys[1].m_sText, YStr("[0 0 0.6 0.8]"));
}

// Repeats the take-over and restore with client objects instead of the fakes, to show that the
// values pass through the real setters and getters. Attributes are checked here too: hp changes
// from 5 to 9 during the sequence and must read 5 afterwards.
TEST(SeqActorCObj, TakeOverAndRestoreReachTheClientObject)
{
    SeqBench xBench;
    objtest::TestObj* pxHero = xBench.AddObj("hero");
    objtest::TestObj* pxHorse = xBench.AddObj("horse");
    objtest::TestObj* pxRider = xBench.AddObj("rider");
    pxHero->SetPos(1.0f, 2.0f, 3.0f);
    pxHero->SetRot(0.0f, 0.0f, 0.6f, 0.8f);
    pxHero->SetScale(2.0f);
    pxHero->SetOwner(3);
    pxHero->SetFlagsRaw(0x5);
    pxHero->SetRndInvMask(0x40);
    pxHero->UseAttribs().SetValue(YStr("hp"), 5);
    ASSERT_TRUE(pxHorse->LinkTo(-1, *pxHero));
    ASSERT_TRUE(pxHero->LinkTo(-1, *pxRider));

    // Everything above is set before this call, because the state at take-over is what DelActor
    // brings back.
    ASSERT_NE(xBench.m_pxSequence->AddActor(pxHero->GetGuid()), nullptr);
    EXPECT_TRUE(pxHero->HasState(CObj::kdwStateSequenced));
    EXPECT_EQ(pxHero->GetFlags(), 0x80000005u);
    EXPECT_EQ(pxHero->GetLinkRecord(), nullptr);

    pxHero->SetPos(9.0f, 9.0f, 9.0f);
    pxHero->SetScale(0.5f);
    pxHero->SetOwner(7);
    pxHero->SetVisibleMask(0);
    pxHero->SetRndInvMask(0x80);
    pxHero->GetAttribs()->SetValue(YStr("hp"), 9);
    // Unlinked during the sequence, so its link to the hero must be made again, besides the hero's
    // own link to the horse.
    pxRider->Unlink();
    xBench.m_pxSequence->DelActor(pxHero->GetGuid());

    EXPECT_FALSE(pxHero->HasState(CObj::kdwStateSequenced));
    EXPECT_EQ(pxHero->GetFlags(), 0x5u);
    EXPECT_EQ(pxHero->GetPos().x, 1.0f);
    EXPECT_EQ(pxHero->GetRot().z, 0.6f);
    EXPECT_EQ(pxHero->GetScale(), 2.0f);
    EXPECT_EQ(pxHero->GetOwner(), 3);
    EXPECT_EQ(pxHero->GetVisibleMask(), 255);
    EXPECT_EQ(pxHero->GetRndInvMask(), 0x40u);
    EXPECT_EQ(pxHero->GetAttribs()->GetValueInt(YStr("hp")), 5);
    ASSERT_NE(pxRider->GetLinkRecord(), nullptr);
    EXPECT_EQ(pxRider->GetLinkRecord()->m_iParent, pxHero->GetHandle().AsInt());
    ASSERT_NE(pxHero->GetLinkRecord(), nullptr);
    EXPECT_EQ(pxHero->GetLinkRecord()->m_iParent, pxHorse->GetHandle().AsInt());
}

}  // namespace
