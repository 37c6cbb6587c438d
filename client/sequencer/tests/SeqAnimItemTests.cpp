// Animation and animation-action items over the object seam's stand-in:
// what they queue on the object's controller when the actor rebuilds, the
// lengths they take, their rows and their fall-backs for unknown names.
#include "SeqFakeObjs.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemAnim.h"
#include "clnSeq/clnItemAnimAct.h"
#include "testing/tlByteStream.h"
#include "testing/tlLogCapture.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace seqtest;

namespace {

// A bench with one object, "hero", under a sequence built with 100.0. The hero's handle is made
// from m_xObjs, so m_xObjs must stay declared above it. The sequence comes after the host and the
// objects, so it is destroyed before both.
struct ItemAnimBench
{
    ItemAnimBench() : m_xHero(m_xObjs.Add("hero", 1)) {}

    // Adds an actor on each call, so a test calls it once and keeps the reference.
    CActor& Actor() { return *m_pxSequence->AddActor(m_xObjs.GetGuid(m_xHero)); }
    const DynArray<Vesk::CAnimCtrl::CBaseAnim>& Queue() { return m_xObjs.GetAnimCtrl(m_xHero)->GetBaseAnims(); }
    double Base() const { return m_pxSequence->GetStartTime(); }

    // The start is set before the actor takes the item, so whatever the actor does on adding
    // already sees it. Moving the unique_ptr hands over ownership but leaves the item where it is
    // in memory, so the reference stays good while the actor holds the item.
    template <class T>
    T& Add(CActor& p_rxActor, float p_fStart)
    {
        auto pxItem = std::make_unique<T>();
        pxItem->SetStart(p_fStart, false);
        T& rxItem = *pxItem;
        p_rxActor.AddItem(std::move(pxItem));
        return rxItem;
    }

    SeqHost m_xHost;
    FakeObjs m_xObjs;
    std::unique_ptr<CSequence> m_pxSequence = std::make_unique<CSequence>(100.0);
    CClntHndl m_xHero;
};

// Index and frame count must both match, so stand-animation filler of another length is not
// counted. The index follows the object's list: 0 is standanim and 1 is walk.
size_t AnimCountOf(const DynArray<Vesk::CAnimCtrl::CBaseAnim>& p_krQueue, int32_t p_iAnim, int32_t p_iFrames)
{
    return static_cast<size_t>(std::count_if(p_krQueue.begin(), p_krQueue.end(), [&](const auto& p_krEntry) {
        return p_krEntry.m_iAnimIndex == p_iAnim && p_krEntry.m_iFrameCount == p_iFrames;
    }));
}

std::vector<uint8_t> AnimWritten(CActor& p_rxActor)
{
    tltest::ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    // EXPECT is used because gtest's ASSERT macros need a function returning void. A failed write
    // is reported here and the bytes written so far are still returned.
    EXPECT_TRUE(p_rxActor.DoYArc(xArc));
    return xStream.m_viBytes;
}

}  // namespace

TEST(SeqItemAnim, ANewItemPlaysTheWholeStandAnimationAndKeepsItsLengthOnEdits)
{
    ItemAnimBench xBench;
    CActor& rxActor = xBench.Actor();
    CItemAnim& rxAnim = xBench.Add<CItemAnim>(rxActor, 1.0f);
    EXPECT_EQ(rxAnim.GetAnimName(), YStr("standanim"));
    EXPECT_EQ(rxAnim.GetStartFrameOfAnim(), 0);
    EXPECT_EQ(rxAnim.GetEndFrameOfAnim(), 19);
    // The end frame is inclusive: frames 0 to 19 are 20 frames, and at 25 frames a second that is
    // 20 / 25 = 0.8 s.
    EXPECT_FLOAT_EQ(rxAnim.GetLength(), 0.8f);
    ASSERT_GE(xBench.Queue().NumEntries(), 2);
    // The stand animation fills the gap before, then the item's entry.
    const Vesk::CAnimCtrl::CBaseAnim& krEntry = xBench.Queue()[1];
    EXPECT_EQ(krEntry.m_iFrameCount, 20);
    EXPECT_EQ(krEntry.m_eAnimMode, 1);
    // The sum is made in float and widened afterwards. Adding 1.0 and 0.8 as doubles would differ
    // by more than EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(krEntry.m_fEndTime, xBench.Base() + static_cast<double>(1.0f + 0.8f));

    // Frames 0 to 9 would last 10 / 25 = 0.4 s, but an edit of the range leaves the item's length
    // and its end time alone; only the queued frame count drops to 10.
    rxAnim.SetEndFrame(9);
    EXPECT_FLOAT_EQ(rxAnim.GetLength(), 0.8f);
    EXPECT_EQ(xBench.Queue()[1].m_iFrameCount, 10);
    EXPECT_DOUBLE_EQ(xBench.Queue()[1].m_fEndTime, xBench.Base() + static_cast<double>(1.0f + 0.8f));
    // The same name again changes nothing; another one plays it whole.
    rxAnim.SetAnim(YStr("standanim"));
    EXPECT_EQ(rxAnim.GetEndFrameOfAnim(), 9);
    rxAnim.SetAnim(YStr("walk"));
    EXPECT_EQ(rxAnim.GetEndFrameOfAnim(), 11);
    EXPECT_FLOAT_EQ(rxAnim.GetLength(), 12.0f / 25.0f);
    EXPECT_EQ(AnimCountOf(xBench.Queue(), 1, 12), 1u);
}

TEST(SeqItemAnim, AnItemReadWithANameTheObjectLacksKeepsItAndWarnsOnEveryRebuild)
{
    ItemAnimBench xBench;
    // "jump" exists just long enough to be chosen and written. It is removed again before the
    // read, so the name and the 1.2 s (30 / 25) checked later can come only from the archive.
    xBench.m_xObjs.Obj(xBench.m_xHero).m_vxAnims.emplace_back("jump", 30);
    CActor& rxActor = xBench.Actor();
    CItemAnim& rxAnim = xBench.Add<CItemAnim>(rxActor, 0.0f);
    rxAnim.SetAnim(YStr("jump"));
    const std::vector<uint8_t> viBody = AnimWritten(rxActor);
    xBench.m_xObjs.Obj(xBench.m_xHero).m_vxAnims.pop_back();

    tltest::CLogCapture xLog;
    // This second actor stands on its own, outside the sequence, and gets its item from the
    // archive alone. It uses the same hero, whose list no longer has "jump".
    CActor xRead(*xBench.m_pxSequence, xBench.m_xHero, false);
    tltest::ByteStream xStream(viBody);
    YArc xArc;
    xArc.OpenRead(&xStream);
    ASSERT_TRUE(xRead.DoYArc(xArc));
    ASSERT_EQ(xRead.NumItems(), 1);
    const auto& krRead = static_cast<const CItemAnim&>(*xRead.GetItem(0));
    EXPECT_EQ(krRead.GetAnimName(), YStr("jump"));
    EXPECT_EQ(krRead.GetAnimIndex(), -1);
    EXPECT_FLOAT_EQ(krRead.GetLength(), 30.0f / 25.0f);
    // Reading may already have logged something, so the count is taken here and the two rebuilds
    // are measured against it: one warning for each.
    const size_t iBefore = xLog.Texts(CItemAnim::kpkChannel).size();
    xRead.RebuildAnims(xBench.Base());
    xRead.RebuildAnims(xBench.Base());
    const std::vector<std::string> vsLines = xLog.Texts(CItemAnim::kpkChannel);
    EXPECT_EQ(vsLines.size(), iBefore + 2);
    EXPECT_EQ(vsLines.back(), "invalid anim");
}

TEST(SeqItemAnim, RowsMapTheModeTextsAndRefuseAnEmptyFrameRange)
{
    ItemAnimBench xBench;
    CActor& rxActor = xBench.Actor();
    CItemAnim& rxAnim = xBench.Add<CItemAnim>(rxActor, 0.0f);
    std::unique_ptr<CItemPropCtrl> pxRows = rxAnim.NewPropCtrl(nullptr);
    ASSERT_EQ(pxRows->GetNumProperties(), 6);
    EXPECT_EQ(pxRows->GetProperty(2).m_sChoices, YStr("standanim\twalk\tfaceanim"));
    EXPECT_TRUE(pxRows->GetProperty(2).m_bEnabled);
    EXPECT_EQ(pxRows->GetProperty(4).m_sChoices, YStr("0\t19\t1"));
    EXPECT_EQ(pxRows->GetProperty(5).m_sLabel, YStr("end frame:"));
    // The match is exact in case: "Forward" gives 1, while "forward" and the empty text end at
    // mode 0. The row must then show the name of the mode that was set.
    const struct
    {
        const char* m_pkText;
        int32_t m_iMode;
    } kaxModes[] = {{"Backward", 2}, {"BackwardLoop", 4}, {"Forward", 1}, {"ForwardLoop", 3},
                    {"PingPong", 5}, {"Still", 0},        {"forward", 0}, {"", 0}};
    for (const auto& krCase : kaxModes) {
        SCOPED_TRACE(krCase.m_pkText);
        // A false result does not mean that the value was refused: the next check finds the mode
        // in place.
        EXPECT_FALSE(pxRows->SetProperty(3, YStr(krCase.m_pkText)));
        EXPECT_EQ(rxAnim.GetMode(), krCase.m_iMode);
        EXPECT_EQ(pxRows->GetProperty(3).m_sValue, YStr(cln::SeqAnimModeName(krCase.m_iMode)));
    }
    EXPECT_EQ(YStr(cln::SeqAnimModeName(6)), YStr(""));

    // An end frame below the start frame queues nothing and says so.
    tltest::CLogCapture xLog;
    // With the end still at 19, a start of 10 is a valid range. The end of 5 then makes it 5 - 10
    // + 1 = -4 frames, the count that must not turn up in the queue.
    EXPECT_FALSE(pxRows->SetProperty(4, YStr("10")));
    EXPECT_FALSE(pxRows->SetProperty(5, YStr("5")));
    EXPECT_EQ(AnimCountOf(xBench.Queue(), 0, -4), 0u);
    EXPECT_FALSE(xLog.Texts(CItemAnim::kpkChannel).empty());
    EXPECT_TRUE(pxRows->SetProperty(2, YStr("walk")));
    EXPECT_EQ(rxAnim.GetAnimName(), YStr("walk"));
}

TEST(SeqItemAnim, AnObjectWithoutTheNameGivesStandanimThenItsFirstAnimationThenNone)
{
    ItemAnimBench xBench;
    // A reference to the object's own list, so the changes below are what the next added item
    // finds.
    std::vector<std::pair<std::string, int32_t>>& rvxAnims = xBench.m_xObjs.Obj(xBench.m_xHero).m_vxAnims;
    rvxAnims = {{"run", 16}, {"idle", 8}};
    CActor& rxActor = xBench.Actor();
    // The item is constructed without an actor, so its default name can be looked up only once it
    // is added. With no standanim in the list, the first entry is taken.
    EXPECT_EQ(xBench.Add<CItemAnim>(rxActor, 0.0f).GetAnimName(), YStr("run"));
    rvxAnims.clear();
    CItemAnim& rxNone = xBench.Add<CItemAnim>(rxActor, 2.0f);
    EXPECT_EQ(rxNone.GetAnimName(), YStr(""));
    EXPECT_EQ(rxNone.GetLength(), 0.0f);
}

namespace {

struct AnimActCase
{
    const char* m_pkName;
    int32_t m_iFrames;
    cln::SeqAnimPhases m_xPhases;
    // Whether the object has a phase record for the animation at all; if not, m_xPhases is not
    // used.
    bool m_bRecord;
    int32_t m_iLoops;
    // Bit 1 is switched through row 4 and bit 2 through row 5. With 3 the pieces before and after
    // the loop both play; with 0 just the loop is left.
    uint32_t m_dwParts;
    float m_fLength;
    // Start frame, frame count, mode and end after the item's start.
    std::vector<std::tuple<int32_t, int32_t, int32_t, float>> m_vxEntries;
};

// The loop end is exclusive: 10 and 30 give the 20 frames 10 to 29, and the piece after the loop
// begins at frame 30.
cln::SeqAnimPhases AnimActPhases(int32_t p_iStart, int32_t p_iEnd)
{
    cln::SeqAnimPhases xPhases;
    xPhases.m_iLoopStart = p_iStart;
    xPhases.m_iLoopEnd = p_iEnd;
    return xPhases;
}

}  // namespace

TEST(SeqItemAnimAct, LengthAndEntriesFollowTheLoopAndTheParts)
{
    // Lengths count 25 frames a second. For "both parts", 10 frames end at 0.4 s, three loops of
    // 20 frames add 2.4 s to reach 2.8 s, and the last 20 frames end at 3.6 s. Without a loop part
    // the whole animation loops: 2 x 50 / 25 = 4.0 s, queued with 49 frames although the length
    // counts 50.
    const AnimActCase kaxCases[] = {
        {"no record", 50, {}, false, 2, 3, 4.0f, {{0, 49, 3, 4.0f}}},
        {"both parts",
         50,
         AnimActPhases(10, 30),
         true,
         3,
         3,
         3.6f,
         {{0, 10, 1, 0.4f}, {10, 20, 3, 2.8f}, {30, 20, 1, 3.6f}}},
        {"no loops", 50, AnimActPhases(10, 30), true, 0, 3, 1.2f, {{0, 10, 1, 0.4f}, {30, 20, 1, 1.2f}}},
        {"no parts", 50, AnimActPhases(10, 30), true, 1, 0, 0.8f, {{10, 20, 3, 0.8f}}},
        // A loop end not above its start, or beyond the frames: no loop part.
        {"loop end at start", 50, AnimActPhases(30, 30), true, 1, 3, 2.0f, {{0, 49, 3, 2.0f}}},
        {"loop end past frames", 50, AnimActPhases(10, 60), true, 1, 3, 2.0f, {{0, 49, 3, 2.0f}}},
    };
    for (const AnimActCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        ItemAnimBench xBench;
        FakeObj& rxObj = xBench.m_xObjs.Obj(xBench.m_xHero);
        // Appended after the three animations the object starts with, so "action" has index 3. The
        // phase record and the queue filter below both rely on that index.
        rxObj.m_vxAnims.emplace_back("action", krCase.m_iFrames);
        if (krCase.m_bRecord) {
            rxObj.m_mxPhases[3] = krCase.m_xPhases;
        }
        CActor& rxActor = xBench.Actor();
        CItemAnimAct& rxAct = xBench.Add<CItemAnimAct>(rxActor, 2.0f);
        rxAct.SetAnim(YStr("action"));
        std::unique_ptr<CItemPropCtrl> pxRows = rxAct.NewPropCtrl(nullptr);
        EXPECT_TRUE(pxRows->SetProperty(3, YStr::Create("%d", krCase.m_iLoops)));
        // The part rows are there only with a loop part.
        EXPECT_EQ(pxRows->SetProperty(4, YStr((krCase.m_dwParts & 1) != 0 ? "true" : "false")), rxAct.HasLoopPart());
        EXPECT_EQ(pxRows->SetProperty(5, YStr((krCase.m_dwParts & 2) != 0 ? "true" : "false")), rxAct.HasLoopPart());
        EXPECT_EQ(rxAct.GetParts(), krCase.m_dwParts);
        EXPECT_NEAR(rxAct.GetLength(), krCase.m_fLength, 1e-5);
        EXPECT_EQ(pxRows->GetNumProperties(), rxAct.HasLoopPart() ? 6 : 4);

        std::vector<std::tuple<int32_t, int32_t, int32_t, float>> vxQueued;
        for (const Vesk::CAnimCtrl::CBaseAnim& krEntry : xBench.Queue()) {
            // Stand-animation entries fill the time around the item, so only those of "action" are
            // compared. Their ends are made relative to the item by taking off the base time and
            // its start of 2.0.
            if (krEntry.m_iAnimIndex == 3) {
                vxQueued.emplace_back(krEntry.m_iStartFrame, krEntry.m_iFrameCount, krEntry.m_eAnimMode,
                                      static_cast<float>(krEntry.m_fEndTime - xBench.Base() - 2.0));
            }
        }
        // The loop below indexes both lists with the same i, so unequal sizes must stop the test
        // here.
        ASSERT_EQ(vxQueued.size(), krCase.m_vxEntries.size());
        for (size_t i = 0; i < vxQueued.size(); ++i) {
            EXPECT_EQ(std::get<0>(vxQueued[i]), std::get<0>(krCase.m_vxEntries[i]));
            EXPECT_EQ(std::get<1>(vxQueued[i]), std::get<1>(krCase.m_vxEntries[i]));
            EXPECT_EQ(std::get<2>(vxQueued[i]), std::get<2>(krCase.m_vxEntries[i]));
            EXPECT_NEAR(std::get<3>(vxQueued[i]), std::get<3>(krCase.m_vxEntries[i]), 1e-4);
        }
    }
}

TEST(SeqItemAnimAct, AnUnknownAnimationKeepsTheLengthAndQueuesNothing)
{
    ItemAnimBench xBench;
    CActor& rxActor = xBench.Actor();
    CItemAnimAct& rxAct = xBench.Add<CItemAnimAct>(rxActor, 0.0f);
    EXPECT_FLOAT_EQ(rxAct.GetLength(), 20.0f / 25.0f);
    tltest::CLogCapture xLog;
    // The item still carries the old name, which the object now lacks.
    xBench.m_xObjs.Obj(xBench.m_xHero).m_vxAnims[0].first = "gone";
    // Called by hand to make the item look up its name again. The capture was opened after the
    // item was added, so the single warning belongs to this call.
    rxAct.OnAttached();
    EXPECT_FLOAT_EQ(rxAct.GetLength(), 20.0f / 25.0f);
    EXPECT_EQ(xLog.Texts(CItemAnimAct::kpkChannel), std::vector<std::string>{"Invalid anim"});
    rxActor.RebuildAnims(xBench.Base());
    // The whole 20-frame animation would be queued with 19 frames, so that is the entry looked
    // for.
    EXPECT_EQ(AnimCountOf(xBench.Queue(), 0, 19), 0u);
}
