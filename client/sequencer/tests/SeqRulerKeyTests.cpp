// The sequence ruler's keys: markers by track, going from key to key,
// selection into the property view, key drags and copies, the "frame:"
// and "Delete Key" rows, the character "2", the keyed camera of a Camera
// window, and the ruler's painting.
#include "SeqRulerRig.h"
#include "clnSeq/clnItemPropView.h"
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqPathKeys.h"

#include <gtest/gtest.h>

using seqtest::RulerRig;

namespace {

using KeyList = std::vector<std::pair<int32_t, float>>;

int32_t EntryIndex(const CSeqRuler& p_krRuler, int32_t p_iKind, int32_t p_iFrame)
{
    const std::vector<SeqKeyEntry>& krEntries = p_krRuler.GetEntries();
    for (size_t i = 0; i < krEntries.size(); ++i) {
        if (krEntries[i].m_iKind == p_iKind && krEntries[i].m_iFrame == p_iFrame) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// A VisPath item from 2 s (frame 50) on the rig's actor with an extra
// position key 10 frames in, shown by a window below the ruler.
struct PathBench
{
    explicit PathBench(RulerRig& p_rxRig)
    {
        auto pxNew = std::make_unique<CItemVisPath>();
        m_pxItem = pxNew.get();
        m_pxItem->SetStart(2.0f, false);
        p_rxRig.m_xRig.m_pxActor->AddItem(std::move(pxNew));
        m_pxWindow = p_rxRig.m_xRig.Place(cln::NewItemCtrlFor(*m_pxItem), 0, 100, 60, 30);
        m_pxItem->ObjectMoved(Vec3(7.0f, 0.0f, 0.0f), 60);
    }
    std::vector<int32_t> PosFrames() const
    {
        std::vector<int32_t> viFrames;
        const ZEM::CVisualisationPath& krPath = *m_pxItem->GetVisPath();
        for (int32_t i = 0; i < krPath.NumPosKeys(); ++i) {
            viFrames.push_back(cln::SeqKeyFrame(krPath.GetPosKey(i).m_iTicks));
        }
        return viFrames;
    }
    CItemVisPath* m_pxItem = nullptr;
    CItemCtrl* m_pxWindow = nullptr;
};

}  // namespace

TEST(SeqRulerKeys, MarkersLieInRowsByTrackWithTheirColours)
{
    struct Case
    {
        int32_t m_iWidth;
        int32_t m_iStart;
        YRct m_axMarkers[3];
    };
    const Case axCases[] = {
        // 4.5 pixels per frame: x = 45, 90, 135.
        {450, 0, {YRct(46, 15, 53, 25), YRct(91, 25, 98, 35), YRct(136, 35, 143, 45)}},
        // 45 pixels per frame: the marker covers its frame.
        {4500, 0, {YRct(451, 15, 495, 25), YRct(901, 25, 945, 35), YRct(1351, 35, 1395, 45)}},
        // From frame 5: 450 / 95 pixels per frame.
        {450, 5, {YRct(25, 15, 32, 25), YRct(72, 25, 79, 35), YRct(119, 35, 126, 45)}},
    };
    for (const Case& krCase : axCases) {
        SCOPED_TRACE(testing::Message() << krCase.m_iWidth << " from " << krCase.m_iStart);
        RulerRig xRig(krCase.m_iWidth);
        CSeqCamera& rxCamera = xRig.Camera({10});
        RulerRig::AddCameraKey(rxCamera, 1, 20);
        RulerRig::AddCameraKey(rxCamera, 2, 30);
        xRig.Ruler().SetStartPos(krCase.m_iStart);
        xRig.Ruler().SetSeqCamera(&rxCamera);
        const std::vector<SeqKeyEntry>& krEntries = xRig.Ruler().GetEntries();
        ASSERT_EQ(krEntries.size(), 3u);
        const uint32_t adwColours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
        for (size_t i = 0; i < 3; ++i) {
            const YRct xMarker = RulerRig::Marker(krEntries[i]);
            EXPECT_EQ(xMarker.left, krCase.m_axMarkers[i].left) << i;
            EXPECT_EQ(xMarker.top, krCase.m_axMarkers[i].top) << i;
            EXPECT_EQ(xMarker.right, krCase.m_axMarkers[i].right) << i;
            EXPECT_EQ(xMarker.bottom, krCase.m_axMarkers[i].bottom) << i;
            EXPECT_EQ(krEntries[i].m_dwColour, adwColours[i]);
        }
    }
}

TEST(SeqRulerKeys, GoingFromKeyToKeyWrapsAroundWithinTheRange)
{
    RulerRig xRig;
    CSeqRuler& rxRuler = xRig.Ruler();
    rxRuler.SetRulerPos(40, true);
    rxRuler.GoToNextKey();
    rxRuler.GoToPrevKey();
    EXPECT_EQ(rxRuler.GetRulerPos(), 40);

    // Frame 200 lies beyond the shown range 0 .. 99; frame 30 has two keys.
    CSeqCamera& rxCamera = xRig.Camera({10, 30, 60, 200});
    RulerRig::AddCameraKey(rxCamera, 1, 30);
    rxRuler.SetSeqCamera(&rxCamera);
    struct Case
    {
        int32_t m_iAt;
        int32_t m_iNext;
        int32_t m_iPrev;
    };
    for (const Case& krCase : {Case{60, 10, 30}, Case{10, 30, 60}, Case{20, 30, 10}, Case{99, 10, 60}}) {
        SCOPED_TRACE(krCase.m_iAt);
        rxRuler.SetRulerPos(krCase.m_iAt, true);
        rxRuler.GoToNextKey();
        EXPECT_EQ(rxRuler.GetRulerPos(), krCase.m_iNext);
        rxRuler.SetRulerPos(krCase.m_iAt, true);
        rxRuler.GoToPrevKey();
        EXPECT_EQ(rxRuler.GetRulerPos(), krCase.m_iPrev);
    }
}

TEST(SeqRulerKeys, PressingAMarkerSelectsItIntoThePropertyViewOnlyInEditMode)
{
    RulerRig xRig;
    CSeqRuler& rxRuler = xRig.Ruler();
    auto* pxView = xRig.m_xRig.Place(new CItemPropView(), 0, 100, 300, 120);
    rxRuler.SetItemPropView(pxView);
    CSeqCamera& rxCamera = xRig.Camera({10, 30});
    rxRuler.SetSeqCamera(&rxCamera);

    xRig.Drag(48, 20, 48, 20);
    EXPECT_EQ(rxRuler.GetSelectedKeyEntry(), nullptr);
    EXPECT_EQ(rxRuler.GetRulerPos(), 11);

    xRig.View()->m_bEditMode = true;
    xRig.Drag(48, 20, 48, 20);
    ASSERT_NE(rxRuler.GetSelectedKeyEntry(), nullptr);
    EXPECT_EQ(rxRuler.GetSelectedKeyEntry()->m_iFrame, 10);
    EXPECT_EQ(pxView->GetPropCtrl(), rxRuler.GetSelectedKeyEntry()->m_pxPropCtrl);
    EXPECT_NE(pxView->GetPropCtrl(), nullptr);
    EXPECT_EQ(rxRuler.GetToolTipText(), "pos: 10");
    EXPECT_EQ(RulerRig::PosKeys(rxCamera), KeyList({{10, 10.0f}, {30, 30.0f}}));

    xRig.Drag(300, 40, 300, 40);
    EXPECT_EQ(rxRuler.GetSelectedKeyEntry(), nullptr);
    EXPECT_EQ(pxView->GetPropCtrl(), nullptr);
    EXPECT_EQ(rxRuler.GetToolTipText(), "");
    pxView->Init(nullptr);
}

TEST(SeqRulerKeys, ACopiedCameraKeyReplacesTheKeyOfItsTrackAtTheTargetFrame)
{
    RulerRig xRig;
    xRig.View()->m_bEditMode = true;
    CSeqCamera& rxCamera = xRig.Camera({10, 30});
    RulerRig::AddCameraKey(rxCamera, 1, 30);
    xRig.Ruler().SetSeqCamera(&rxCamera);

    // Shift-drag from frame 10 to frame 30 (x 136: trunc(136 / 4.5) = 30).
    xRig.Drag(48, 20, 136, 20, true);
    EXPECT_EQ(RulerRig::PosKeys(rxCamera), KeyList({{10, 10.0f}, {30, 10.0f}}));
    EXPECT_EQ(rxCamera.UsePath().GetRotKeys().size(), 1u);
    EXPECT_EQ(xRig.Ruler().GetEntries().size(), 3u);
    EXPECT_EQ(xRig.Ruler().GetSelectedKeyEntry(), nullptr);
    EXPECT_EQ(xRig.Ruler().GetDragFlags(), 0u);

    // A copy let go where it began makes nothing and leaves no marker.
    xRig.Drag(48, 20, 48, 20, true);
    EXPECT_EQ(RulerRig::PosKeys(rxCamera), KeyList({{10, 10.0f}, {30, 10.0f}}));
    EXPECT_EQ(xRig.Ruler().GetEntries().size(), 3u);
}

TEST(SeqRulerKeys, APlainDragMovesTheKeyAndSortsItsTrack)
{
    struct Case
    {
        int32_t m_iToX;
        KeyList m_xKeys;
    };
    // To frame 40, and onto frame 30, whose key goes.
    for (const Case& krCase :
         {Case{180, {{30, 30.0f}, {40, 10.0f}, {50, 50.0f}}}, Case{136, {{30, 10.0f}, {50, 50.0f}}}}) {
        SCOPED_TRACE(krCase.m_iToX);
        RulerRig xRig;
        xRig.View()->m_bEditMode = true;
        CSeqCamera& rxCamera = xRig.Camera({10, 30, 50});
        xRig.Ruler().SetSeqCamera(&rxCamera);
        xRig.Drag(48, 20, krCase.m_iToX, 20);
        EXPECT_EQ(RulerRig::PosKeys(rxCamera), krCase.m_xKeys);
        EXPECT_TRUE(rxCamera.IsChanged());
        const SeqKeyEntry* pkSelected = xRig.Ruler().GetSelectedKeyEntry();
        ASSERT_NE(pkSelected, nullptr);
        EXPECT_EQ(pkSelected->m_iFrame, krCase.m_xKeys[krCase.m_xKeys.size() == 3 ? 1 : 0].first);
        EXPECT_EQ(xRig.Ruler().GetEntries().size(), krCase.m_xKeys.size());
    }
}

TEST(SeqRulerKeys, PathKeysMoveThroughADragAndTheFrameRow)
{
    RulerRig xRig;
    xRig.View()->m_bEditMode = true;
    PathBench xPath(xRig);
    xRig.Ruler().SetItem(xPath.m_pxWindow);
    ASSERT_EQ(xPath.PosFrames(), std::vector<int32_t>({0, 10}));
    // Position keys at item frames 0 and 10, then the rotation key.
    ASSERT_EQ(xRig.Ruler().GetEntries().size(), 3u);

    // The key of sequence frame 60 lies at x = trunc(4.5 x 60 + 0.5) = 270;
    // dropped at x 300 it goes to frame trunc(300 / 4.5) - 50 = 16.
    xRig.Drag(273, 20, 300, 20);
    EXPECT_EQ(xPath.PosFrames(), std::vector<int32_t>({0, 16}));
    EXPECT_EQ(xRig.Ruler().GetToolTipText(), "pos: 66");

    // The "frame:" row takes sequence frames.
    CPropCtrl* pxKeys = xPath.m_pxWindow->GetKeyPropCtrl();
    ASSERT_NE(pxKeys, nullptr);
    xRig.Ruler().SelectEntry(EntryIndex(xRig.Ruler(), 0, 16));
    EXPECT_FALSE(pxKeys->SetProperty(0, "75"));
    EXPECT_EQ(xPath.PosFrames(), std::vector<int32_t>({0, 25}));
    EXPECT_EQ(xRig.Ruler().GetSelectedKeyEntry()->m_iFrame, 25);
    // Onto the key of frame 0: that one goes, the moved one takes its
    // place (where the actor stands, as a path's first key always is).
    pxKeys->SetProperty(0, "50");
    EXPECT_EQ(xPath.PosFrames(), std::vector<int32_t>({0}));
    EXPECT_EQ(xRig.Ruler().GetEntries().size(), 2u);
    EXPECT_EQ(xRig.Ruler().GetSelectedKeyEntry()->m_iFrame, 0);
}

TEST(SeqRulerKeys, WalkActKeysMoveInOrderAndACopyDragOfAnItemKeyMakesNothing)
{
    RulerRig xRig;
    xRig.View()->m_bEditMode = true;
    auto pxNew = std::make_unique<CItemWalkAct>();
    CItemWalkAct& rxItem = *pxNew;
    rxItem.SetStart(2.0f, false);
    xRig.m_xRig.m_pxActor->AddItem(std::move(pxNew));
    CItemCtrl* pxWindow = xRig.m_xRig.Place(cln::NewItemCtrlFor(rxItem), 0, 100, 60, 30);
    for (const int32_t iFrame : {0, 10, 20}) {
        cln::SeqPutPosKey(*rxItem.GetVisPath(), iFrame, Vec3(static_cast<float>(iFrame), 0.0f, 0.0f));
    }
    auto fnFrames = [&rxItem] {
        std::vector<std::pair<int32_t, float>> vxKeys;
        const ZEM::CVisualisationPath& krPath = *rxItem.GetVisPath();
        for (int32_t i = 0; i < krPath.NumPosKeys(); ++i) {
            vxKeys.emplace_back(cln::SeqKeyFrame(krPath.GetPosKey(i).m_iTicks), krPath.GetPosKey(i).m_vPos.x);
        }
        return vxKeys;
    };
    xRig.Ruler().SetItem(pxWindow);
    ASSERT_EQ(xRig.Ruler().GetEntries().size(), 3u);

    // The key of item frame 10 (sequence frame 60, x 270) copied to x 340.
    xRig.Drag(273, 20, 340, 20, true);
    EXPECT_EQ(fnFrames(), KeyList({{0, 0.0f}, {10, 10.0f}, {20, 20.0f}}));
    EXPECT_EQ(xRig.Ruler().GetEntries().size(), 3u);

    xRig.Ruler().SelectEntry(EntryIndex(xRig.Ruler(), 0, 10));
    xRig.Ruler().MoveSelectedKey(30);
    EXPECT_EQ(fnFrames(), KeyList({{0, 0.0f}, {20, 20.0f}, {30, 10.0f}}));
    EXPECT_EQ(xRig.Ruler().GetSelectedKeyEntry()->m_iFrame, 30);
}

TEST(SeqRulerKeys, TheCameraFrameRowMovesTheSelectedKey)
{
    RulerRig xRig;
    CSeqCamera& rxCamera = xRig.Camera({10, 30});
    xRig.Ruler().SetSeqCamera(&rxCamera);
    xRig.Ruler().SelectEntry(0);
    CPropCtrl* pxKeys = xRig.Ruler().GetSelectedKeyEntry()->m_pxPropCtrl;
    ASSERT_NE(pxKeys, nullptr);
    EXPECT_FALSE(pxKeys->SetProperty(0, "42"));
    EXPECT_EQ(RulerRig::PosKeys(rxCamera), KeyList({{30, 30.0f}, {42, 10.0f}}));
    EXPECT_EQ(xRig.Ruler().GetSelectedKeyEntry()->m_iFrame, 42);
    // Frames beyond the keys' tick range are held to it.
    pxKeys->SetProperty(0, "99999");
    EXPECT_EQ(RulerRig::PosKeys(rxCamera), KeyList({{30, 30.0f}, {CSeqCamera::kiMaxKeyFrame, 10.0f}}));
}

TEST(SeqRulerKeys, DeletingNeedsASelectionAndEditMode)
{
    RulerRig xRig;
    CSeqCamera& rxCamera = xRig.Camera({10, 30, 50});
    CSeqRuler& rxRuler = xRig.Ruler();
    rxRuler.SetSeqCamera(&rxCamera);

    xRig.View()->m_bEditMode = true;
    xRig.Char('2');
    EXPECT_EQ(RulerRig::PosKeys(rxCamera).size(), 3u);
    EXPECT_EQ(rxRuler.GetEntries().size(), 3u);

    xRig.View()->m_bEditMode = false;
    rxRuler.SelectEntry(1);
    xRig.Char('2');
    EXPECT_EQ(RulerRig::PosKeys(rxCamera).size(), 3u);

    xRig.View()->m_bEditMode = true;
    xRig.Char('2');
    EXPECT_EQ(RulerRig::PosKeys(rxCamera), KeyList({{10, 10.0f}, {50, 50.0f}}));
    EXPECT_EQ(rxRuler.GetEntries().size(), 2u);
    EXPECT_EQ(rxRuler.GetSelectedKeyEntry(), nullptr);

    // "Delete Key" of the key's rows.
    rxRuler.SelectEntry(1);
    EXPECT_FALSE(rxRuler.GetSelectedKeyEntry()->m_pxPropCtrl->SetProperty(1, ""));
    EXPECT_EQ(RulerRig::PosKeys(rxCamera), KeyList({{10, 10.0f}}));
    EXPECT_EQ(rxRuler.GetEntries().size(), 1u);

    // A path window's key goes through the window.
    PathBench xPath(xRig);
    rxRuler.SetItem(xPath.m_pxWindow);
    rxRuler.SelectEntry(EntryIndex(rxRuler, 0, 10));
    xRig.Char('2');
    EXPECT_EQ(xPath.PosFrames(), std::vector<int32_t>({0}));
    EXPECT_EQ(rxRuler.GetEntries().size(), 2u);
}

TEST(SeqRulerKeys, ACameraWindowShowsItsCameraAndGoneObjectsShowNothing)
{
    RulerRig xRig;
    CSeqCamera& rxCamera = xRig.Camera({10, 30});
    ASSERT_FALSE(rxCamera.GetGuid().IsNull());
    auto pxNew = std::make_unique<CItemCamera>();
    CItemCamera& rxItem = *pxNew;
    rxItem.SetCamera(rxCamera.GetGuid());
    rxItem.SetStart(1.0f, false);
    ASSERT_TRUE(xRig.Seq().GetCameraTrack().Insert(std::move(pxNew)));
    CItemCtrl* pxWindow = xRig.m_xRig.Place(cln::NewItemCtrlFor(rxItem), 0, 100, 60, 30);

    xRig.Ruler().SetItem(pxWindow);
    EXPECT_EQ(xRig.Ruler().GetItem(), pxWindow);
    EXPECT_EQ(xRig.Ruler().GetSeqCamera(), &rxCamera);
    // The camera's keys, at their own frames.
    ASSERT_EQ(xRig.Ruler().GetEntries().size(), 2u);
    EXPECT_EQ(RulerRig::Marker(xRig.Ruler().GetEntries()[0]).left, 46);
    seqtest::EditorRig::MoveTo(49, 20);
    EXPECT_EQ(xRig.Ruler().GetToolTipText(), "pos: 10");

    PathBench xPath(xRig);
    xRig.Ruler().SetItem(xPath.m_pxWindow);
    EXPECT_EQ(xRig.Ruler().GetSeqCamera(), nullptr);
    EXPECT_EQ(xRig.Ruler().GetEntries().size(), 3u);
    // Selecting a marker of a gone window or camera hands the property
    // view no key control: the entries go with their owner.
    auto* pxView = xRig.m_xRig.Place(new CItemPropView(), 200, 100, 300, 120);
    xRig.Ruler().SetItemPropView(pxView);
    xRig.m_xRig.m_aiOwned.erase(xRig.m_xRig.m_aiOwned.end() - 2);
    delete xPath.m_pxWindow;
    EXPECT_EQ(xRig.Ruler().GetItem(), nullptr);
    xRig.Ruler().SelectEntry(0);
    EXPECT_EQ(xRig.Ruler().GetSelectedKeyEntry(), nullptr);
    EXPECT_EQ(pxView->GetPropCtrl(), nullptr);
    EXPECT_TRUE(xRig.Ruler().GetEntries().empty());

    xRig.Ruler().SetSeqCamera(&rxCamera);
    xRig.Seq().DelCamera(rxCamera.GetGuid());
    EXPECT_EQ(xRig.Ruler().GetSeqCamera(), nullptr);
    xRig.Ruler().SelectEntry(1);
    EXPECT_EQ(pxView->GetPropCtrl(), nullptr);
    EXPECT_TRUE(xRig.Ruler().GetEntries().empty());

    // So do the keys of a window whose element lets go of it.
    PathBench xOther(xRig);
    xRig.Ruler().SetItem(xOther.m_pxWindow);
    xOther.m_pxItem->SetCtrl(nullptr);
    xRig.Ruler().SelectEntry(0);
    EXPECT_EQ(pxView->GetPropCtrl(), nullptr);
    EXPECT_TRUE(xRig.Ruler().GetEntries().empty());
}

TEST(SeqRulerPaint, CursorMarkersScaleAndTheBandInBothStates)
{
    RulerRig xRig;
    CSeqRuler& rxRuler = xRig.Ruler();
    CSeqCamera& rxCamera = xRig.Camera({10, 30});
    rxRuler.SetSeqCamera(&rxCamera);
    rxRuler.SelectEntry(1);
    rxRuler.SetRulerPos(10, false);
    const uint32_t dwBlack = seqtest::PaintQuant(0xFF000000u);
    const uint32_t dwRed = seqtest::PaintQuant(0xFFFF0000u);
    const uint32_t dwCursor = seqtest::PaintQuant(CSeqRuler::kdwCursor);
    const uint32_t dwGrey = seqtest::PaintQuant(CSeqRuler::kdwBand);
    const uint32_t dwWhite = seqtest::PaintQuant(0xFFFFFFFFu);
    struct Pixel
    {
        int32_t m_iX;
        int32_t m_iY;
        uint32_t m_dwColour;
        bool m_bIs;
    };
    const Pixel axPixels[] = {
        // The cursor: x = trunc(10 x 4.5 + 2.25) = 47, columns 44 .. 50.
        {44, 46, dwCursor, true},
        {50, 46, dwCursor, true},
        {43, 46, dwCursor, false},
        {51, 46, dwCursor, false},
        // The key of frame 10 in its colour with a black edge; the selected
        // one white with a red edge.
        {50, 20, dwRed, true},
        {46, 20, dwBlack, true},
        {140, 20, dwWhite, true},
        {136, 20, dwRed, true},
        {140, 15, dwRed, true},
        // The scale: labels every 10 frames (45 pixels) from x 2, down to
        // y 30; five sub-divisions 9 pixels apart, down to y 25.
        {92, 29, dwBlack, true},
        {101, 24, dwBlack, true},
        {101, 28, dwBlack, false},
        {96, 24, dwBlack, false},
        // The slider band outside the box, and the range bar.
        {300, 5, dwGrey, true},
        {90, 56, dwGrey, true},
    };
    seqtest::PaintedWindow xPainted(rxRuler);
    for (const Pixel& krPixel : axPixels) {
        EXPECT_EQ(xPainted.At(krPixel.m_iX, krPixel.m_iY) == krPixel.m_dwColour, krPixel.m_bIs)
            << krPixel.m_iX << ", " << krPixel.m_iY;
    }
    xRig.View()->m_bEditMode = true;
    seqtest::PaintedWindow xEditing(rxRuler);
    EXPECT_EQ(xEditing.At(300, 5), dwRed);
    EXPECT_EQ(xEditing.At(449, 14), dwRed);
    EXPECT_NE(xEditing.At(300, 15), dwRed);
}
