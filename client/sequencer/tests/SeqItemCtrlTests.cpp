// The item track window: placement and handle texts from the element,
// the handle drags, moving the bar, a palette entry's drag, the selection
// moving the handles, the shortened label, and the bar's painting.
#include "../src/clnPropRows.h"
#include "SeqEditorRig.h"
#include "clnSeq/clnItemPropView.h"
#include "clnSeq/clnSeqFactory.h"
#include "testing/tlLogCapture.h"
#include "wefa/wefaPaintContext.h"

#include <gtest/gtest.h>

using seqtest::EditorRig;

namespace {

// A Fading item of the global list shown on an "Evt1" track at y 50 with
// 4 pixels per frame: the bar's left edge lies at x = 4 x its start frame.
struct ItemCtrlBench
{
    // The item gets its start, length and track id before it moves into the global list, and the
    // raw pointer is taken first because the list owns the item afterwards. SetSequence comes
    // last, so the track finds the item already in the list and makes its window. With the
    // defaults, 1.0 s is frame 25, which puts the bar at x = 100.
    explicit ItemCtrlBench(float p_fStart = 1.0f, float p_fLength = 0.5f)
    {
        auto pxItem = std::make_unique<CItemFading>();
        m_pxItem = pxItem.get();
        m_pxItem->SetStart(p_fStart, false);
        m_pxItem->SetLength(p_fLength, false);
        m_pxItem->SetTrackId(cln::SeqCodeOf("Evt1"));
        m_xRig.m_pxSequence->GetGlobalItems().Insert(std::move(pxItem));
        m_pxTrack = m_xRig.AddGlobalTrack("Evt1");
        m_pxTrack->SetSequence(m_xRig.m_pxSequence.get());
    }
    // Asks the track on each call instead of keeping a pointer, so a test that hands the track its
    // sequence again still gets the current window.
    CItemCtrl* Window() const { return m_pxTrack->FindItemWindow(*m_pxItem); }
    int32_t StartFrame() const { return m_pxItem->GetStartFrame(); }
    // Rounds to whole frames: the default 0.5 s is 12.5 frames and counts as 13.
    int32_t LengthFrames() const { return cln::SeqFrameF(m_pxItem->GetLength()); }

    // The rig owns the sequence and, through it, the item; the two pointers below only refer into
    // it and hold nothing themselves.
    EditorRig m_xRig;
    CItemFading* m_pxItem = nullptr;
    CGlobalTrack* m_pxTrack = nullptr;
};

// A missing handle yields "(none)", so a comparison fails with a readable text instead of
// dereferencing null. The std::string result also prints well in a failure message.
std::string ItemCtrlHandleText(const CItemCtrlHandle* p_pkHandle)
{
    return p_pkHandle != nullptr ? p_pkHandle->GetText().c_str() : "(none)";
}

}  // namespace

TEST(SeqItemCtrl, PlacesItselfAndShowsTheFramesAtItsHandles)
{
    ItemCtrlBench xBench;
    CItemCtrl* pxWindow = xBench.Window();
    ASSERT_NE(pxWindow, nullptr);
    EXPECT_EQ(pxWindow->GetStoredPos().x, 100);
    // 13 frames of 4 pixels: the 12.5 frames of the half second are rounded up for the width.
    EXPECT_EQ(pxWindow->GetWidth(), 4 * 13);
    EXPECT_EQ(pxWindow->GetHeight(), 30);
    EXPECT_FALSE(pxWindow->GetStartHandle()->IsShown());

    // 20 pixels into the bar and 10 below its top, clear of the 6 x 8 handle images, so this is a
    // plain click that selects and starts no handle drag.
    EditorRig::Press(120, 60);
    EditorRig::Release(120, 60);
    ASSERT_TRUE(pxWindow->IsSelected());
    const CItemCtrlHandle* pkStart = pxWindow->GetStartHandle();
    const CItemCtrlHandle* pkEnd = pxWindow->GetEndHandle();
    EXPECT_EQ(ItemCtrlHandleText(pkStart), "25");
    // The end is 1.5 s, or 37.5 frames, and the text shows 37. That is one less than the start
    // frame plus the rounded width of 13, so the text cannot be worked out from the bar's pixels.
    EXPECT_EQ(ItemCtrlHandleText(pkEnd), "37");
    EXPECT_TRUE(pkStart->IsShown());
    EXPECT_TRUE(pkEnd->IsShown());
    // The start handle's lower right corner at the bar's upper left, the
    // end handle's lower left at its upper right.
    EXPECT_EQ(pkStart->GetAbsPos().x + CItemCtrlHandle::kiWidth, 100);
    EXPECT_EQ(pkStart->GetAbsPos().y + CItemCtrlHandle::kiHeight, 50);
    // The bar's left edge 100 plus its width of 52.
    EXPECT_EQ(pkEnd->GetAbsPos().x, 152);
    EXPECT_TRUE(pkStart->GetAlwaysOnTop());
}

TEST(SeqItemCtrl, StartHandleKeepsTheEndAndStopsBeforeIt)
{
    ItemCtrlBench xBench;
    // Inside the start image (6 x 8) at the bar's upper left.
    EditorRig::Press(101, 52);
    // The rest of the test relies on the press having taken the handle; a plain bar drag would
    // move the item and keep its length.
    ASSERT_TRUE(xBench.Window()->IsStartDrag());
    EditorRig::MoveTo(120, 60);
    // 120 / 4 = frame 30. The end stays at 1.5 s, so the start becomes 1.2 s and the length
    // shrinks from 0.5 to 0.3 s.
    EXPECT_EQ(xBench.StartFrame(), 30);
    EXPECT_NEAR(xBench.m_pxItem->GetStart(), 1.2f, 1e-6f);
    EXPECT_NEAR(xBench.m_pxItem->GetLength(), 0.3f, 1e-6f);
    EXPECT_EQ(xBench.Window()->GetStoredPos().x, 120);
    // Frame 40 lies past the end: nothing changes.
    EditorRig::MoveTo(160, 60);
    // The refused move leaves the last accepted values in place; it neither clamps to the end
    // frame nor returns to the start of the drag.
    EXPECT_EQ(xBench.StartFrame(), 30);
    EXPECT_NEAR(xBench.m_pxItem->GetLength(), 0.3f, 1e-6f);
    EditorRig::Release(160, 60);
    EXPECT_FALSE(xBench.Window()->IsStartDrag());
}

TEST(SeqItemCtrl, EndHandleLeftOfTheStartGivesLengthZero)
{
    ItemCtrlBench xBench;
    // Two pixels left of the bar's right edge at 152, inside the end image.
    EditorRig::Press(100 + 52 - 2, 52);
    ASSERT_TRUE(xBench.Window()->IsEndDrag());
    EditorRig::MoveTo(140, 60);
    // 140 / 4 = frame 35, which is 10 frames after the start at 25.
    EXPECT_EQ(xBench.LengthFrames(), 10);
    // Frame 10 lies before the start. Unlike the start handle, which ignores a move past the other
    // end, the end handle still acts and sets the length to exactly zero.
    EditorRig::MoveTo(40, 60);
    EXPECT_EQ(xBench.m_pxItem->GetLength(), 0.0f);
    EXPECT_EQ(xBench.StartFrame(), 25);
    // A zero length would give a bar of no width; the minimum width keeps it visible and open to
    // the mouse.
    EXPECT_EQ(xBench.Window()->GetWidth(), xBench.Window()->GetMinWidth());
    EditorRig::Release(40, 60);
}

TEST(SeqItemCtrl, MovingTheBarKeepsItsGrabPoint)
{
    ItemCtrlBench xBench;
    // Grabs the bar 20 pixels right of its left edge; that distance has to hold during the whole
    // drag.
    EditorRig::Press(120, 60);
    // 10 pixels below the track still moves the bar: 40 px right, 10 frames.
    EditorRig::MoveTo(160, 89);
    EXPECT_EQ(xBench.StartFrame(), 35);
    EXPECT_EQ(xBench.LengthFrames(), 13);
    // The pointer at 160 less the grab distance of 20 gives 140, which is 4 x frame 35.
    EXPECT_EQ(xBench.Window()->GetStoredPos().x, 140);
    // The move also tells the editor's view that the sequence has changed.
    EXPECT_EQ(xBench.m_xRig.m_pxView->m_vsJournal.back(), "changed");
    EditorRig::Release(160, 89);
}

TEST(SeqItemCtrl, WithoutAScaleTheBarKeepsItsMinimumAndIgnoresTheMouse)
{
    struct Case
    {
        const char* m_pkWhat;
        bool m_bSequence;
        // A mark out of 0.0 leaves no frames between the marks, so there is nothing to divide the
        // track's width by; 20.0 keeps that range valid for the other case.
        double m_fMarkOut;
    };
    const Case kaxCases[] = {{"no sequence", false, 20.0}, {"mark in at mark out", true, 0.0}};
    for (const Case& krCase : kaxCases) {
        ItemCtrlBench xBench;
        seqtest::RecTrackView& rxView = *xBench.m_xRig.m_pxView;
        xBench.m_xRig.m_pxSequence->SetMarkOut(krCase.m_fMarkOut);
        // The scale is worked out from the rig's own sequence, so in the first case the view keeps
        // a usable number and lacks just the sequence pointer. The two cases thus test separate
        // conditions.
        rxView.m_fPixels = cln::SeqPixelsPerFrame(500, xBench.m_xRig.m_pxSequence.get());
        if (!krCase.m_bSequence) {
            rxView.m_pxSequence = nullptr;
        }
        CItemCtrl* pxWindow = xBench.Window();
        // The view's fields were written directly, so the window has to be placed again by hand
        // before its position is checked.
        pxWindow->Place(false);
        EXPECT_EQ(pxWindow->GetStoredPos().x, 0) << krCase.m_pkWhat;
        EXPECT_EQ(pxWindow->GetWidth(), 8) << krCase.m_pkWhat;
        // x = 1 hits the start image of the 8 pixel bar now at x = 0, and x = 200 misses the bar.
        // Neither press may change the item.
        for (const int32_t iX : {1, 200}) {
            EditorRig::Press(iX, 52);
            EditorRig::MoveTo(iX + 30, 60);
            EditorRig::Release(iX + 30, 60);
        }
        // The item still has the frames it was made with; the fallback position and width belong
        // to the window and are not written back.
        EXPECT_EQ(xBench.StartFrame(), 25) << krCase.m_pkWhat;
        EXPECT_EQ(xBench.LengthFrames(), 13) << krCase.m_pkWhat;
    }
}

TEST(SeqItemCtrl, SelectingASecondWindowHidesTheFirstOnesHandles)
{
    ItemCtrlBench xBench;
    auto pxSecond = std::make_unique<CItemFading>();
    pxSecond->SetStart(3.0f, false);
    pxSecond->SetTrackId(cln::SeqCodeOf("Evt1"));
    CItemFading* pxOther = pxSecond.get();
    xBench.m_xRig.m_pxSequence->GetGlobalItems().Insert(std::move(pxSecond));
    // The second item went into the list after the bench had handed over the sequence, so the
    // track takes the sequence again to get a window for it.
    xBench.m_pxTrack->SetSequence(xBench.m_xRig.m_pxSequence.get());
    CItemCtrl* pxFirst = xBench.Window();
    CItemCtrl* pxLater = xBench.m_pxTrack->FindItemWindow(*pxOther);
    ASSERT_NE(pxLater, nullptr);

    EditorRig::Press(120, 60);
    EditorRig::Release(120, 60);
    EXPECT_TRUE(pxFirst->GetStartHandle()->IsShown());
    // The second bar starts at 3.0 s, frame 75, x = 300. The click is 5 pixels into it, within the
    // minimum width whatever the item's length, and at y = 60 it is below the 8 pixel high handle
    // image.
    EditorRig::Press(305, 60);
    EditorRig::Release(305, 60);
    EXPECT_FALSE(pxFirst->GetStartHandle()->IsShown());
    EXPECT_FALSE(pxFirst->GetEndHandle()->IsShown());
    // The handles go because the window itself loses the selection, not merely because another one
    // shows its own.
    EXPECT_FALSE(pxFirst->IsSelected());
    EXPECT_TRUE(pxLater->GetStartHandle()->IsShown());
    EXPECT_EQ(ItemCtrlHandleText(pxLater->GetStartHandle()), "75");
}

TEST(SeqItemCtrl, APaletteDragLeavesTheEntryAndDropsAnItem)
{
    ItemCtrlBench xBench;
    // With mark in at 1.0 s the track's left edge stands for frame 25, so the drop has to add 25
    // to the frames counted from x = 0.
    xBench.m_xRig.m_pxSequence->SetMarkIn(1.0);
    auto* pxPalette = xBench.m_xRig.Place(new CItemCtrlFading(), 10, 150, 40, 25);
    pxPalette->SetPalette(true);
    // Taken before the drag: the new item is expected at the end of the list, so the old count is
    // also its index.
    const int32_t iItems = xBench.m_xRig.m_pxSequence->GetGlobalItems().NumItems();

    EditorRig::Press(20, 160);
    EditorRig::MoveTo(30, 165);
    // Even after the drag has begun the entry keeps its parent. What follows the pointer is a
    // copy, and the palette can be used again.
    EXPECT_EQ(pxPalette->GetParentWindow(), xBench.m_xRig.m_pxDesktop);
    EditorRig::MoveTo(250, 60);
    EditorRig::Release(250, 60);
    EXPECT_EQ(pxPalette->GetParentWindow(), xBench.m_xRig.m_pxDesktop);
    // The entry stays a template: the item made by the drop belongs to the dropped window, never
    // to the entry.
    EXPECT_EQ(pxPalette->GetElement(), nullptr);

    CSeqGlobalItemList& rxList = xBench.m_xRig.m_pxSequence->GetGlobalItems();
    ASSERT_EQ(rxList.NumItems(), iItems + 1);
    // The drop left one item more; its kind comes from the palette window's class and its track id
    // from the track under the pointer. The drop puts the left edge at 250 - 20 = 230 pixels, 57.5
    // frames, which rounds to 58.
    CSeqGlobalItem* pxMade = rxList.GetItem(iItems);
    EXPECT_EQ(pxMade->GetKind(), SeqGlobalKind::Fading);
    EXPECT_EQ(pxMade->GetTrackId(), cln::SeqCodeOf("Evt1"));
    CItemCtrl* pxDropped = xBench.m_pxTrack->FindItemWindow(*pxMade);
    ASSERT_NE(pxDropped, nullptr);
    EXPECT_FALSE(pxDropped->IsPalette());
    EXPECT_TRUE(pxDropped->IsSelected());
    // The copy was grabbed 20 px right of its left edge.
    EXPECT_EQ(pxMade->GetStartFrame(), 25 + 58);
}

TEST(SeqItemCtrl, ShortLabelKeepsFourCharacters)
{
    struct Case
    {
        const char* m_pkLabel;
        int32_t m_iWidth;
        const char* m_pkShown;
    };
    // The limit lies between 99 and 100 pixels: below it the label is cut to four characters and
    // gets dots, from it on the label stays whole. The dots depend on the width alone, so "Cut"
    // and the empty label get them although nothing was cut off.
    const Case kaxCases[] = {
        {"Fading", 60, "Fadi..."},
        {"Fading", 99, "Fadi..."},
        {"Fading", 100, "Fading"},
        // Four characters of two bytes each, not four bytes.
        {"\xC3\x84\xC3\x96\xC3\x9C\xC3\x9Fxy", 60, "\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F..."},
        {"Cut", 12, "Cut..."},
        {"", 12, "..."},
    };
    for (const Case& krCase : kaxCases) {
        EXPECT_EQ(CItemCtrl::ShortLabel(YStr(krCase.m_pkLabel), krCase.m_iWidth), YStr(krCase.m_pkShown))
            << krCase.m_pkLabel << " at " << krCase.m_iWidth;
    }
}

TEST(SeqItemCtrl, SetTextAndTheCameraItemsBarText)
{
    ItemCtrlBench xBench;
    CItemCtrl* pxWindow = xBench.Window();
    EXPECT_EQ(pxWindow->GetLabel(), YStr("Fading"));
    pxWindow->SetText("fade out");
    EXPECT_EQ(pxWindow->GetLabel(), YStr("fade out"));

    auto pxCamera = std::make_unique<CItemCamera>();
    CItemCamera* pxItem = pxCamera.get();
    // Camera items live in the sequence's camera track, not in the global list, and the "Cam1"
    // track finds them there. The insert comes before SetSequence, as in the bench.
    xBench.m_xRig.m_pxSequence->GetCameraTrack().Insert(std::move(pxCamera));
    CGlobalTrack* pxCams = xBench.m_xRig.AddGlobalTrack("Cam1");
    pxCams->SetSequence(xBench.m_xRig.m_pxSequence.get());
    CItemCtrl* pxCamWindow = pxCams->FindItemWindow(*pxItem);
    ASSERT_NE(pxCamWindow, nullptr);
    EXPECT_FALSE(pxCamWindow->GetShowHandles());
    // Called on the item, yet the window's label changes: the item reaches its own window, so the
    // track has to have made one first.
    pxItem->UpdateBarText();
    EXPECT_EQ(pxCamWindow->GetLabel(), YStr("camera item"));
}

TEST(SeqItemCtrl, PropCtrlIsMadeOnceAndGoesWithTheElement)
{
    ItemCtrlBench xBench;
    CItemCtrl* pxWindow = xBench.Window();
    CPropCtrl* pxRows = pxWindow->GetPropCtrl();
    ASSERT_NE(pxRows, nullptr);
    // A second call hands out the same object, so a view may keep the pointer while the element
    // lives.
    EXPECT_EQ(pxWindow->GetPropCtrl(), pxRows);
    EXPECT_EQ(pxRows->GetProperty(0).m_sValue, YStr("25"));
    // Remove hands the item back to the caller and reset destroys it at once. The window outlives
    // it and has to drop both its element and the rows. The bench's m_pxItem must not be used from
    // here on.
    xBench.m_xRig.m_pxSequence->GetGlobalItems().Remove(*xBench.m_pxItem).reset();
    EXPECT_EQ(pxWindow->GetElement(), nullptr);
    EXPECT_EQ(pxWindow->GetPropCtrl(), nullptr);
}

TEST(SeqItemCtrl, TheWalkActBarStaysAboveItsSiblings)
{
    EditorRig xRig;
    // The walk act is placed first and the other bar after it, so plain order of creation would
    // put the walk act underneath.
    auto* pxWalk = xRig.Place(new CItemCtrlWalkAct(), 0, 50, 60, 30);
    auto* pxAnim = xRig.Place(new CItemCtrlAnim(), 20, 50, 60, 30);
    EXPECT_TRUE(pxWalk->GetAlwaysOnTop());
    EXPECT_FALSE(pxAnim->GetAlwaysOnTop());
    int32_t iWalk = -1;
    int32_t iAnim = -1;
    for (int32_t i = 0; i < xRig.m_pxDesktop->NumOwnChildren(); ++i) {
        // Notes each bar's index among the desktop's children; a higher index lies further up. -1
        // remains for a bar that is not found.
        iWalk = xRig.m_pxDesktop->GetOwnChild(i) == pxWalk ? i : iWalk;
        iAnim = xRig.m_pxDesktop->GetOwnChild(i) == pxAnim ? i : iAnim;
    }
    // Makes sure the second bar was found. The comparison after it then proves the same for the
    // walk act, since -1 could not be greater.
    ASSERT_GE(iAnim, 0);
    EXPECT_GT(iWalk, iAnim);
}

// ---- key rows ----

TEST(SeqItemCtrlKeys, OnlyPathWindowsOwnKeyRows)
{
    EditorRig xRig;
    for (int32_t i = 0; i < static_cast<int32_t>(SeqItemKind::Count); ++i) {
        std::unique_ptr<CSeqItem> pxItem = cln::NewSeqItem(i);
        // The factory answers null for kinds it does not make; those have no window to check.
        if (pxItem == nullptr) {
            continue;
        }
        SCOPED_TRACE(pxItem->GetWindowDesc().m_pkDragKind);
        // Declared after the item, so the window is destroyed first and never outlives the element
        // it shows.
        std::unique_ptr<CItemCtrl> pxWindow(cln::NewItemCtrlFor(*pxItem));
        ASSERT_NE(pxWindow, nullptr);
        const bool bKeyed = pxItem->GetKind() == SeqItemKind::VisPath || pxItem->GetKind() == SeqItemKind::WalkAct;
        CPropCtrl* pxKeys = pxWindow->GetKeyPropCtrl();
        EXPECT_EQ(pxKeys != nullptr, bKeyed);
        if (bKeyed) {
            EXPECT_EQ(pxWindow->GetKeyPropCtrl(), pxKeys);
            // The key rows are a second object beside the item's own rows; the cast brings both to
            // one pointer type for the comparison.
            EXPECT_NE(static_cast<CPropCtrl*>(pxWindow->GetPropCtrl()), pxKeys);
            EXPECT_EQ(pxKeys->GetProperty(1).m_sLabel, YStr("Delete Key"));
        }
    }
    for (int32_t i = 0; i < static_cast<int32_t>(SeqGlobalKind::Count); ++i) {
        std::unique_ptr<CSeqGlobalItem> pxItem = cln::NewSeqGlobalItem(i);
        // Global items get the same check with one expectation for each kind: no key rows at all.
        std::unique_ptr<CItemCtrl> pxWindow(pxItem != nullptr ? cln::NewItemCtrlFor(*pxItem) : nullptr);
        if (pxWindow != nullptr) {
            SCOPED_TRACE(pxItem->GetWindowDesc().m_pkDragKind);
            EXPECT_EQ(pxWindow->GetKeyPropCtrl(), nullptr);
        }
    }
}

// A path item at frame 50 with its first keys: the ruler gets the keys
// with the window's key rows, the view shows those rows, and what the user
// does there reaches the ruler.
TEST(SeqItemCtrlKeys, KeyRowsGoWithTheKeysAndMoveOrDeleteThroughTheRuler)
{
    for (const bool bPath : {true, false}) {
        SCOPED_TRACE(bPath ? "VisPath" : "WalkAct");
        EditorRig xRig;
        // Edits made in the rows have to reach the view, which writes the journal checked below.
        xRig.m_pxSequence->SetEditor(xRig.m_pxView);
        std::unique_ptr<CSeqItem> pxNew = bPath ? std::unique_ptr<CSeqItem>(std::make_unique<CItemVisPath>())
                                                : std::unique_ptr<CSeqItem>(std::make_unique<CItemWalkAct>());
        CSeqItem& rxItem = *pxNew;
        // 2.0 s is frame 50. Keys count their frames from the item's start, the rows show frames
        // of the sequence.
        rxItem.SetStart(2.0f, false);
        xRig.m_pxActor->AddItem(std::move(pxNew));
        CItemCtrl* pxWindow = xRig.Place(cln::NewItemCtrlFor(rxItem), 0, 50, 60, 30);
        CPropCtrl* pxKeys = pxWindow->GetKeyPropCtrl();
        ASSERT_NE(pxKeys, nullptr);

        std::vector<SeqKeyEntry> vxKeys;
        pxWindow->GetKeys(vxKeys);
        // The path starts with a key of each kind where the actor stands.
        EXPECT_EQ(vxKeys.size(), bPath ? 2u : 0u);
        for (const SeqKeyEntry& krKey : vxKeys) {
            // Each key carries the window's own key rows, which is how the ruler knows what to
            // show when a key is selected.
            EXPECT_EQ(krKey.m_pxPropCtrl, pxKeys);
        }

        SeqKeyEntry xSelected;
        // Frame 12 within the item, shown as 50 + 12 = 62 in the frame row.
        xSelected.m_iFrame = 12;
        xRig.m_pxView->m_pkSelectedKey = &xSelected;
        auto* pxView = xRig.Place(new CItemPropView(), 0, 100, 300, 120);
        pxView->Init(pxKeys);
        Weve::CWindowMgr::Get().Tick();
        Weve::CWindowMgr::Get().Tick();
        CPropSpin* pxFrame = nullptr;
        CPropButton* pxDelete = nullptr;
        for (int32_t i = 0; i < pxView->NumOwnChildren(); ++i) {
            // Keeps the first control of each type: the frame row is a spin control, the delete
            // row a button.
            pxFrame = pxFrame != nullptr ? pxFrame : dynamic_cast<CPropSpin*>(pxView->GetOwnChild(i));
            pxDelete = pxDelete != nullptr ? pxDelete : dynamic_cast<CPropButton*>(pxView->GetOwnChild(i));
        }
        ASSERT_NE(pxFrame, nullptr);
        ASSERT_NE(pxDelete, nullptr);
        EXPECT_EQ(pxFrame->GetValueInt(), 62);

        tltest::CLogCapture xLog;
        // Drops what the setup has written, so the comparison below covers the two user actions
        // and their order.
        xRig.m_pxView->m_vsJournal.clear();
        // The step takes the row from 62 to 63, and the ruler is given 63 - 50 = 13, again counted
        // from the item's start.
        pxFrame->StepUp();
        Weve::CWindowMgr::Get().Tick();
        pxDelete->DoOnClick();
        EXPECT_EQ(xRig.m_pxView->m_vsJournal, std::vector<std::string>({"move key 13", "delete key"}));
        // Both kinds ask the ruler to move the key, but the log line appears for the path item
        // alone.
        EXPECT_EQ(xLog.Has("MoveSelKey -> 13"), bPath);

        // The rows speak of the element: they go with it.
        rxItem.SetCtrl(nullptr);
        EXPECT_EQ(pxWindow->GetKeyPropCtrl(), nullptr);
        vxKeys.clear();
        pxWindow->GetKeys(vxKeys);
        EXPECT_TRUE(vxKeys.empty());
        // The view was set up with rows that have just gone, so it is taken off them before the
        // rig is torn down.
        pxView->Init(nullptr);
    }
}

namespace {

struct ItemCtrlLines : ZEM::IVisPathLines
{
    // Keeps the colour of each line and drops its ends; an empty list therefore means that nothing
    // was drawn.
    void DrawLine(const Vec3&, const Vec3&, uint32_t p_dwColour) override { m_vdwColours.push_back(p_dwColour); }
    std::vector<uint32_t> m_vdwColours;
};

}  // namespace

TEST(SeqItemCtrlKeys, ASelectedPathWindowDrawsItsPathInRedAndYellow)
{
    EditorRig xRig;
    auto pxNew = std::make_unique<CItemVisPath>();
    CItemVisPath& rxPath = *pxNew;
    xRig.m_pxActor->AddItem(std::move(pxNew));
    // Adds a place 10 units away at frame 25, so the path has a stretch to draw and not just the
    // point where the actor stood.
    rxPath.ObjectMoved(Vec3(10.0f, 0.0f, 0.0f), 25);
    CItemCtrl* pxWindow = xRig.Place(cln::NewItemCtrlFor(rxPath), 0, 50, 60, 30);
    ItemCtrlLines xLines;
    pxWindow->DebugDraw(xLines);
    // The path is drawn for a selected window only; without this check lines from an unselected
    // one would go unnoticed.
    EXPECT_TRUE(xLines.m_vdwColours.empty());
    pxWindow->SetSelected(true);
    pxWindow->DebugDraw(xLines);
    ASSERT_FALSE(xLines.m_vdwColours.empty());
    for (const uint32_t dwColour : xLines.m_vdwColours) {
        EXPECT_TRUE(dwColour == 0xFFFF0000u || dwColour == 0xFFFFFF00u) << std::hex << dwColour;
    }
    // Kinds without a path draw nothing.
    auto* pxAnim = xRig.Place(new CItemCtrlAnim(), 0, 100, 60, 30);
    pxAnim->SetSelected(true);
    // Emptied first, or the path's lines would still be there and hide what this window draws.
    xLines.m_vdwColours.clear();
    pxAnim->DebugDraw(xLines);
    EXPECT_TRUE(xLines.m_vdwColours.empty());
}

// ---- painting ----

TEST(SeqItemCtrlPaint, FillEdgesSelectionAndHandleImages)
{
    // 2.4 s are 60 frames, 240 pixels: wide enough that the sampled middle at x = 120 stays clear
    // of both handle images.
    ItemCtrlBench xBench(1.0f, 2.4f);
    CItemCtrl* pxWindow = xBench.Window();
    ASSERT_EQ(pxWindow->GetWidth(), 240);
    const SeqItemWindowDesc& krDesc = CItemFading::WindowDesc();
    const int32_t iRight = pxWindow->GetWidth() - 1;
    const int32_t iLow = pxWindow->GetHeight() - 1;
    using seqtest::kadwRigImageColours;
    {
        // Holds the picture of this moment, so each state below gets its own painting in a scope
        // of its own.
        seqtest::PaintedWindow xBar(*pxWindow);
        EXPECT_EQ(xBar.At(120, 20), seqtest::PaintQuant(krDesc.m_dwFill));
        EXPECT_EQ(xBar.At(0, 20), 0xFFFFFFFFu);
        EXPECT_EQ(xBar.At(iRight, 20), 0xFFFFFFFFu);
        // The colours come in pairs: 0 and 1 are the start image inactive and active, 2 and 3 the
        // end image likewise.
        EXPECT_EQ(xBar.At(2, 2), kadwRigImageColours[0]);
        EXPECT_EQ(xBar.At(iRight - 2, 2), kadwRigImageColours[2]);
        // Unselected, the bottom row is plain fill; the same row turns red once the bar is
        // selected.
        EXPECT_EQ(xBar.At(seqtest::kiRigImageWidth, iLow), seqtest::PaintQuant(krDesc.m_dwFill));
    }
    EditorRig::Press(120, 60);
    EditorRig::Release(120, 60);
    ASSERT_TRUE(pxWindow->IsSelected());
    {
        seqtest::PaintedWindow xBar(*pxWindow);
        EXPECT_EQ(xBar.At(120, 20), seqtest::PaintQuant(krDesc.m_dwFillSelected));
        // The red frame's left side starts right beside the handle image, not at x = 0 as the
        // white edge does.
        EXPECT_EQ(xBar.At(seqtest::kiRigImageWidth, 20), 0xFFFF0000u);
        EXPECT_EQ(xBar.At(120, iLow), 0xFFFF0000u);
        EXPECT_EQ(xBar.At(2, 2), kadwRigImageColours[1]);
        EXPECT_EQ(xBar.At(iRight - 2, 2), kadwRigImageColours[3]);
    }
    // A handle being dragged shows its inactive image.
    EditorRig::Press(101, 52);
    ASSERT_TRUE(pxWindow->IsStartDrag());
    {
        seqtest::PaintedWindow xBar(*pxWindow);
        EXPECT_EQ(xBar.At(2, 2), kadwRigImageColours[0]);
        // The end handle is not being dragged and keeps its active image, so the change concerns
        // one handle and not the whole bar.
        EXPECT_EQ(xBar.At(iRight - 2, 2), kadwRigImageColours[3]);
    }
    EditorRig::Release(101, 52);
}

TEST(SeqItemCtrlPaint, KindsWithoutHandlesDrawNoImages)
{
    ItemCtrlBench xBench;
    auto* pxWindow = xBench.m_xRig.Place(new CItemCtrlWalkAct(), 0, 150, 60, 25);
    seqtest::PaintedWindow xBar(*pxWindow);
    // The point where a handle image would lie shows the fill colour.
    EXPECT_EQ(xBar.At(2, 2), seqtest::PaintQuant(CItemWalkAct::WindowDesc().m_dwFill));
}
