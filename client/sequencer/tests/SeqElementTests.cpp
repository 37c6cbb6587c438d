// Elements on their tracks: the start and length limits, neighbour
// clamping of actor items in frames, the notice down the movement track,
// the camera track's tiling, and the global list's ownership.
#include "SeqTestSupport.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemCut.h"
#include "clnSeq/clnItemDayTime.h"
#include "clnSeq/clnSeqFactory.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace seqtest;

namespace {

// The actor belongs to the sequence that the base class holds; the base is built first, so the
// sequence is there when the actor is added.
struct ActorBench : SeqBench
{
    ActorBench() : m_pxActor(m_pxSequence->AddActor(AddObj("hero")->GetGuid())) {}

    // The actor takes over the item, and the returned pointer is good until the item is deleted.
    // The track mask is looked up from the kind, so the clamping tests use the same table of
    // shared tracks as the sequence code.
    TestItem* Add(SeqItemKind p_eKind, float p_fStart, float p_fLength)
    {
        auto pxItem = std::make_unique<TestItem>(p_eKind, cln::SeqItemTrackMask(static_cast<int32_t>(p_eKind)),
                                                 p_fStart, p_fLength);
        TestItem* pxRaw = pxItem.get();
        m_pxActor->AddItem(std::move(pxItem));
        return pxRaw;
    }

    CActor* m_pxActor;
};

TEST(SeqElement, StartAndLengthKeepToADayAndStoreNegativeStartsAsZero)
{
    SeqHost xHost;
    TestGlobalItem xItem(SeqGlobalKind::Cut, 3.0f);
    tltest::CLogCapture xLog;
    xItem.SetStart(-0.5f, false);
    EXPECT_EQ(xItem.GetStart(), 0.0f);
    // Not a number, infinity, and one second more than the 86400 of a day.
    const float kafRefused[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                86401.0f};
    xItem.SetStart(2.0f, false);
    xItem.SetLength(4.0f, false);
    for (float fValue : kafRefused) {
        xItem.SetStart(fValue, false);
        xItem.SetLength(fValue, false);
    }
    xItem.SetLength(-1.0f, false);
    EXPECT_EQ(xItem.GetStart(), 2.0f);
    EXPECT_EQ(xItem.GetLength(), 4.0f);
    // One log line for each refused call: three values through two setters make 6, the negative
    // length makes 7. The negative start is stored as 0 without a line, although the capture was
    // already running.
    EXPECT_EQ(xLog.Texts(cln::kpkSeqChannel).size(), 7u);
}

// At 25 frames a second half a frame is 0.02 s: 0.02 gives 0.5 and rounds up to 1, 0.019 gives
// 0.475 and drops to 0. Values too large for an int32_t stop at its limits, and NaN becomes 0.
TEST(SeqElement, FramesRoundAtHalfAFrameAndSaturate)
{
    EXPECT_EQ(cln::SeqFrameF(1.0f), 25);
    EXPECT_EQ(cln::SeqFrameF(0.02f), 1);
    EXPECT_EQ(cln::SeqFrameF(0.019f), 0);
    EXPECT_EQ(cln::SeqFrameF(cln::SeqFrameTime(30)), 30);
    EXPECT_EQ(cln::SeqFrameD(25.0), 625);
    EXPECT_EQ(cln::SeqFrameD(1e300), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(cln::SeqFrameD(-1e300), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(cln::SeqFrameF(std::numeric_limits<float>::quiet_NaN()), 0);
}

// An item coming from 6 s stops at the fixed item's end, 4 s. One coming from 0 s stops where its
// own end meets the fixed start: aimed at 1.5 s and 1 s long it would reach 2.5 s, so it stays at
// 1 s. RotAct is stopped by both Anim and VisPath.
TEST(SeqElement, ClampedMovesStopAtNeighboursThatShareATrack)
{
    struct Case
    {
        const char* m_pkName;
        SeqItemKind m_eFixed;
        SeqItemKind m_eMoved;
        float m_fTarget;
        float m_fExpected;
    };
    // The fixed item lies at 2-4 s, the moved one starts at 6 s (1 s long)
    // or, for moves later, at 0 s.
    const Case kaxCases[] = {
        {"anim onto anim", SeqItemKind::Anim, SeqItemKind::AnimAct, 3.0f, 4.0f},
        {"attr beside anim", SeqItemKind::Anim, SeqItemKind::Attr, 3.0f, 3.0f},
        {"path beside anim", SeqItemKind::Anim, SeqItemKind::VisPath, 3.0f, 3.0f},
        {"anim beside path", SeqItemKind::VisPath, SeqItemKind::Anim, 3.0f, 3.0f},
        {"turn onto anim", SeqItemKind::Anim, SeqItemKind::RotAct, 3.0f, 4.0f},
        {"turn onto path", SeqItemKind::VisPath, SeqItemKind::RotAct, 3.0f, 4.0f},
        {"just clear of its end", SeqItemKind::Anim, SeqItemKind::Anim, 4.0f, 4.0f},
        {"anim later onto anim", SeqItemKind::Anim, SeqItemKind::Anim, 1.5f, 1.0f},
        {"attr later beside anim", SeqItemKind::Anim, SeqItemKind::Attr, 1.5f, 1.5f},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        ActorBench xBench;
        xBench.Add(krCase.m_eFixed, 2.0f, 2.0f);
        // A target before the fixed item's start means a move to the right, so the moved item
        // begins at 0 s.
        const bool bLater = krCase.m_fTarget < 2.0f;
        TestItem* pxMoved = xBench.Add(krCase.m_eMoved, bLater ? 0.0f : 6.0f, 1.0f);
        pxMoved->SetStart(krCase.m_fTarget, true);
        EXPECT_FLOAT_EQ(pxMoved->GetStart(), krCase.m_fExpected);
        // Without clamping the item goes to the target even if it then overlaps the fixed one.
        pxMoved->SetStart(krCase.m_fTarget, false);
        EXPECT_FLOAT_EQ(pxMoved->GetStart(), krCase.m_fTarget);
    }
}

TEST(SeqElement, ClampedLengthStopsAtTheNextItemOnTheTrackAndTheActorKeepsStartOrder)
{
    ActorBench xBench;
    TestItem* pxFirst = xBench.Add(SeqItemKind::Anim, 0.0f, 1.0f);
    TestItem* pxLink = xBench.Add(SeqItemKind::Link, 1.5f, 1.0f);
    TestItem* pxNext = xBench.Add(SeqItemKind::AnimAct, 3.0f, 1.0f);
    // The Link item at 1.5 s is no obstacle, as it shares no track with the Anim item. The limit
    // is the AnimAct item at 3 s, which leaves a length of 3.
    pxFirst->SetLength(5.0f, true);
    EXPECT_FLOAT_EQ(pxFirst->GetLength(), 3.0f);
    pxFirst->SetLength(5.0f, false);
    EXPECT_FLOAT_EQ(pxFirst->GetLength(), 5.0f);

    // Moving an item past another one must sort the actor's list again: the starts are now 0, 0.5
    // and 1.5 s.
    pxNext->SetStart(0.5f, false);
    EXPECT_EQ(xBench.m_pxActor->GetItem(0), pxFirst);
    EXPECT_EQ(xBench.m_pxActor->GetItem(1), pxNext);
    EXPECT_EQ(xBench.m_pxActor->GetItem(2), pxLink);
    EXPECT_EQ(xBench.m_pxActor->GetItem(3), nullptr);
    EXPECT_EQ(pxNext->GetActorObj(), xBench.m_pxActor->GetObj());
    EXPECT_EQ(pxNext->GetSequence(), xBench.m_pxSequence.get());
}

// The notice skips the Anim item, which is not on the movement track, and reaches the WalkAct item
// behind it. It is passed on only when the second argument of SetActor is true.
TEST(SeqElement, AnAttachedMovementItemPassesTheNoticeToTheNextOneOnItsTrack)
{
    ActorBench xBench;
    TestItem* pxPath = xBench.Add(SeqItemKind::VisPath, 0.0f, 1.0f);
    TestItem* pxAnim = xBench.Add(SeqItemKind::Anim, 2.0f, 1.0f);
    TestItem* pxWalk = xBench.Add(SeqItemKind::WalkAct, 4.0f, 1.0f);
    // Cleared because adding the items to the actor may already have counted.
    pxPath->m_iAttached = pxAnim->m_iAttached = pxWalk->m_iAttached = 0;
    pxPath->SetActor(xBench.m_pxActor, true);
    EXPECT_EQ(pxAnim->m_iAttached, 0);
    EXPECT_EQ(pxWalk->m_iAttached, 1);
    pxPath->SetActor(xBench.m_pxActor, false);
    EXPECT_EQ(pxWalk->m_iAttached, 1);

    // Removing hands the item back and clears its actor. The returned pointer must be kept, since
    // the item is used again below; a second removal finds nothing and gives null.
    std::unique_ptr<CSeqItem> pxTaken = xBench.m_pxActor->RemoveItem(*pxAnim);
    EXPECT_EQ(pxTaken.get(), pxAnim);
    EXPECT_EQ(pxAnim->GetActor(), nullptr);
    EXPECT_EQ(xBench.m_pxActor->RemoveItem(*pxAnim), nullptr);
    EXPECT_EQ(xBench.m_pxActor->NumItems(), 2);
}

// Both windows write to one journal, so it shows the order across them: the old window is unlinked
// and refreshed before the new one is linked.
TEST(SeqElement, WindowsGetTheBackLinkAndFollowTheirElementsChanges)
{
    ActorBench xBench;
    SeqEditor xEditor;
    xEditor.m_pxSequence = xBench.m_pxSequence.get();
    SeqJournal xJournal;
    SeqWindow xOld(xJournal);
    SeqWindow xNew(xJournal, &xEditor);
    auto pxItem = std::make_unique<TestItem>(SeqItemKind::Anim, cln::kdwSeqTrackAnim, 1.0f, 1.0f);
    pxItem->SetCtrl(&xOld);
    pxItem->SetCtrl(&xNew);
    EXPECT_EQ(xOld.m_pxElement, nullptr);
    EXPECT_EQ(xNew.m_pxElement, pxItem.get());
    EXPECT_EQ(xJournal.m_vsLines,
              (std::vector<std::string>{"link", "refresh", "unlink", "refresh", "link", "refresh"}));

    xJournal.m_vsLines.clear();
    xBench.m_pxActor->AddItem(std::move(pxItem));
    CSeqItem& rxItem = *xBench.m_pxActor->GetItem(0);
    // Adding the item may mark the sequence as changed, so the flag is cleared here and what
    // follows is due to SetStart.
    xBench.m_pxSequence->ClearDirty();
    rxItem.SetStart(2.0f, true);
    EXPECT_TRUE(xBench.m_pxSequence->IsDirty());
    EXPECT_EQ(xEditor.m_iKeyRefreshes, 1);
    EXPECT_EQ(xJournal.m_vsLines, (std::vector<std::string>{"replace", "replace"}));
    // The reset deletes the item at once, and its window must not keep a pointer to it. The
    // reference is dead from here on.
    xBench.m_pxActor->RemoveItem(rxItem).reset();
    EXPECT_EQ(xNew.m_pxElement, nullptr);
}

TEST(SeqElement, CameraItemsTileTheTimeLineAfterEveryChange)
{
    SeqBench xBench;
    CSeqCameraTrack& rxTrack = xBench.m_pxSequence->GetCameraTrack();
    TestGlobalItem* apxItems[3];
    const float kafStarts[] = {10.0f, 0.0f, 4.0f};
    for (int32_t i = 0; i < 3; ++i) {
        auto pxItem = std::make_unique<TestGlobalItem>(SeqGlobalKind::Camera, kafStarts[i]);
        apxItems[i] = pxItem.get();
        ASSERT_TRUE(rxTrack.Insert(std::move(pxItem)));
    }
    auto Lengths = [&] {
        std::vector<float> vfLengths;
        for (int32_t i = 0; i < rxTrack.NumItems(); ++i) {
            vfLengths.push_back(rxTrack.GetItem(i)->GetLength());
        }
        return vfLengths;
    };
    // The starts are sorted to 0, 4 and 10 s, and an item lasts until the next one starts: 4 and 6
    // s. The last one fills up to the end of the sequence at 25 s, which gives 15.
    EXPECT_EQ(Lengths(), (std::vector<float>{4.0f, 6.0f, 15.0f}));
    // The starts become 0, 10 and 12 s, so the moved item is now last and runs to the end.
    apxItems[2]->SetStart(12.0f, false);
    EXPECT_EQ(Lengths(), (std::vector<float>{10.0f, 2.0f, 13.0f}));
    EXPECT_EQ(rxTrack.GetItem(2), apxItems[2]);
    xBench.m_pxSequence->SetLength(20.0);
    EXPECT_EQ(Lengths(), (std::vector<float>{10.0f, 2.0f, 8.0f}));

    // Deleting an item lets go of it; the others stay.
    rxTrack.Remove(*apxItems[0]).reset();
    // The item at 10 s is gone, and the first one grows to close the gap up to 12 s.
    EXPECT_EQ(Lengths(), (std::vector<float>{12.0f, 8.0f}));
    tltest::CLogCapture xLog;
    EXPECT_FALSE(rxTrack.Insert(std::make_unique<TestGlobalItem>(SeqGlobalKind::Cut, 1.0f)));
    EXPECT_EQ(rxTrack.NumItems(), 2);
}

TEST(SeqElement, TheGlobalListOwnsItsItemsAndItsOwnDayTimeItem)
{
    SeqBench xBench;
    xBench.m_xHost.m_xWeather.m_iType = CItemDayTime::kiWeatherRain;
    xBench.m_xHost.m_xWeather.m_iIntensity = 60;
    xBench.m_xHost.m_xTime.SetVirtualTime(3600.0);
    // Built after the weather and the clock were set, because the list's day time item takes its
    // values from them when the sequence is made. The bench's own sequence is older than these
    // values.
    CSequence xSeq(0.0);
    CSeqGlobalItemList& rxList = xSeq.GetGlobalItems();
    EXPECT_EQ(rxList.GetCurrentFrame(), -1);
    EXPECT_FALSE(rxList.GetStepFlag());
    EXPECT_EQ(rxList.GetDayTimeItem().GetDayTime(), 3600.0f);
    EXPECT_EQ(rxList.GetDayTimeItem().GetWeather(), CItemDayTime::kiWeatherRain);
    EXPECT_EQ(rxList.GetDayTimeItem().GetIntensity(), 60);
    EXPECT_EQ(rxList.GetDayTimeItem().GetSequence(), &xSeq);
    EXPECT_EQ(rxList.NumItems(), 0);

    auto pxCut = cln::NewSeqGlobalItem(static_cast<int32_t>(SeqGlobalKind::Cut));
    CSeqGlobalItem* pxRaw = pxCut.get();
    ASSERT_TRUE(rxList.Insert(std::move(pxCut)));
    EXPECT_EQ(pxRaw->GetOwner(), &rxList);
    EXPECT_EQ(pxRaw->GetSequence(), &xSeq);
    // Inserting it again changes nothing (and deletes nothing).
    EXPECT_TRUE(rxList.Insert(std::unique_ptr<CSeqGlobalItem>(pxRaw)));
    // Two owning pointers to one item met in that call. The list has to let go of the second
    // without deleting, or its own entry would dangle.
    EXPECT_EQ(rxList.NumItems(), 1);
    std::unique_ptr<CSeqGlobalItem> pxBack = rxList.Remove(*pxRaw);
    EXPECT_EQ(pxBack->GetOwner(), nullptr);
    EXPECT_EQ(rxList.NumItems(), 0);
    ASSERT_TRUE(rxList.Insert(std::move(pxBack)));
    // An item that is deleted leaves the list by itself.
    delete pxRaw;
    // The item's destructor took it out of the list. Otherwise the list would delete it a second
    // time at its end.
    EXPECT_EQ(rxList.NumItems(), 0);
    tltest::CLogCapture xLog;
    EXPECT_FALSE(rxList.Insert(std::make_unique<TestGlobalItem>(SeqGlobalKind::Camera, 0.0f)));
}

TEST(SeqElement, TheFactoryMakesTheKindsBuiltAndRefusesTheOthers)
{
    SeqHost xHost;
    tltest::CLogCapture xLog;
    struct Case
    {
        int32_t m_iKind;
        bool m_bMade;
    };
    const Case kaxGlobal[] = {{1, true},  {2, true},  {0, true},  {5, true},   {11, true},
                              {12, true}, {13, true}, {3, false}, {14, false}, {-1, false}};
    for (const Case& krCase : kaxGlobal) {
        SCOPED_TRACE(krCase.m_iKind);
        std::unique_ptr<CSeqGlobalItem> pxItem = cln::NewSeqGlobalItem(krCase.m_iKind);
        EXPECT_EQ(pxItem != nullptr, krCase.m_bMade);
        if (pxItem != nullptr) {
            EXPECT_EQ(static_cast<int32_t>(pxItem->GetKind()), krCase.m_iKind);
        }
    }
    EXPECT_EQ(cln::NewSeqItem(-1), nullptr);
    EXPECT_EQ(cln::NewSeqItem(12), nullptr);
    EXPECT_TRUE(xLog.Has("global item kind 14 (unknown) cannot be made"));

    // The item is a temporary that is gone after this line, so the description it refers to must
    // not be part of the item.
    const SeqItemWindowDesc& krCut = CItemCut().GetWindowDesc();
    EXPECT_STREQ(krCut.m_pkDragKind, "Cut");
    EXPECT_EQ(krCut.m_dwFillSelected, 0xffc81118u);
    EXPECT_EQ(krCut.m_iWindowKind, 6);
    const SeqItemWindowDesc& krDay = CItemDayTime().GetWindowDesc();
    EXPECT_EQ(krDay.m_iWindowKind, 7);
    EXPECT_TRUE(krDay.m_bAtLeastOneFrame);
    // Kind 3 has two track bits set, while 12, a kind the factory refuses, has none.
    EXPECT_EQ(cln::SeqItemTrackMask(3), 3u);
    EXPECT_EQ(cln::SeqItemTrackMask(12), 0u);
    EXPECT_STREQ(cln::SeqGlobalKindName(13), "Sound");
}

}  // namespace
