// The sequence editor's tracks: what each shows and takes, old track ids
// converted when first shown, the drop rule, the actor's track group and
// the heads and containers.
#include "SeqEditorRig.h"
#include "clnSeq/clnSeqTrackHead.h"
#include "wefa/wefaPaintContext.h"

#include <gtest/gtest.h>

using seqtest::EditorRig;

namespace {

// Inserting hands the item to the sequence, so the returned reference is good only while the item
// stays there. A null track id is stored as 0.
template <class TItem>
TItem& SeqTrackAddGlobal(CSequence& p_rxSequence, float p_fStart, const char* p_pkTrackId)
{
    auto pxItem = std::make_unique<TItem>();
    TItem& rxItem = *pxItem;
    rxItem.SetStart(p_fStart, false);
    rxItem.SetTrackId(p_pkTrackId != nullptr ? cln::SeqCodeOf(p_pkTrackId) : 0);
    // The global list refuses a camera and the camera track refuses a cut. A wrong choice here
    // would leave the item in neither list and the returned reference dangling.
    if (rxItem.GetKind() == SeqGlobalKind::Camera) {
        p_rxSequence.GetCameraTrack().Insert(std::move(pxItem));
    } else {
        p_rxSequence.GetGlobalItems().Insert(std::move(pxItem));
    }
    return rxItem;
}

// A palette entry of the kind dragged from (20, 200) and dropped at the
// point; the entry is grabbed 10 px right of its left edge.
void SeqTrackDragDrop(EditorRig& p_rxRig, CItemCtrl* p_pxEntry, int32_t p_iX, int32_t p_iY)
{
    // The entry covers x 10 to 49 and y 200 to 224, so the press at (20, 210) lands inside it. The
    // rig records the entry and deletes it at its end, so callers pass a new one and don't free
    // it.
    p_rxRig.Place(p_pxEntry, 10, 200, 40, 25)->SetPalette(true);
    EditorRig::Press(20, 210);
    EditorRig::MoveTo(20, 215);
    EditorRig::MoveTo(p_iX, p_iY);
    EditorRig::Release(p_iX, p_iY);
}

}  // namespace

// Asks the tracks directly by the name of the dragged kind, without mouse input. The sub tracks
// are used without a Build call, so the action track has to have them from its construction on.
TEST(SeqEditorTracks, WhatEachTrackTakes)
{
    EditorRig xRig;
    auto* pxAction = xRig.Place(new CActionTrack(xRig.m_pxView, xRig.m_pxActor), 0, 50, 500, 40);
    auto* pxEvents =
        xRig.Place(new CEventTrack(xRig.m_pxView, xRig.m_pxActor, cln::SeqCodeOf("AEvt")), 0, 100, 500, 20);
    auto* pxLips = xRig.Place(new CEventTrack(xRig.m_pxView, xRig.m_pxActor, cln::SeqCodeOf("LipS")), 0, 130, 500, 20);
    struct Case
    {
        const IBaseTrack* m_pkTrack;
        const char* m_pkKind;
        bool m_bTakes;
    };
    // WalkAct is taken both by the animation track and by the action track around it. The event
    // tracks differ by id alone: AEvt takes Attr, LipS takes LipSync.
    const Case kaxCases[] = {
        {pxAction, "WalkAct", true},
        {pxAction, "Anim", false},
        {pxAction->GetAnimTrack(), "Anim", true},
        {pxAction->GetAnimTrack(), "AnimAct", true},
        {pxAction->GetAnimTrack(), "WalkAct", true},
        {pxAction->GetAnimTrack(), "VisPath", false},
        {pxAction->GetMoveTrack(), "Beam", true},
        {pxAction->GetMoveTrack(), "RotAct", true},
        {pxAction->GetMoveTrack(), "Anim", false},
        {pxEvents, "Attr", true},
        {pxEvents, "ResetCloth", true},
        {pxEvents, "LipSync", false},
        {pxLips, "LipSync", true},
        {pxLips, "Attr", false},
    };
    for (const Case& krCase : kaxCases) {
        EXPECT_EQ(krCase.m_pkTrack->Accepts(YStr(krCase.m_pkKind)), krCase.m_bTakes) << krCase.m_pkKind;
    }
}

TEST(SeqEditorTracks, GlobalTrackTypeTable)
{
    struct Case
    {
        const char* m_pkType;
        SeqGlobalKind m_eKind;
        // Null is passed as id 0. Such an item falls to one fixed track: a camera to Cam1, a day
        // time to Evt1, a text to Evt3. A sound has no such fallback, so Snd2 leaves it out.
        const char* m_pkTrackId;
        // A matching id is not enough: Evt3 leaves out a Cut marked Evt3. Nor is it needed
        // everywhere: the Cut track shows a Cut marked Evt1.
        bool m_bShows;
    };
    // clang-format off
    const Case kaxCases[] = {
        {"Cam1", SeqGlobalKind::Camera, nullptr, true},   {"Cam2", SeqGlobalKind::Camera, nullptr, false},
        {"Cam2", SeqGlobalKind::Camera, "Cam2", true},    {"Cam1", SeqGlobalKind::Camera, "Cam2", false},
        {"Cut", SeqGlobalKind::Cut, "Evt1", true},        {"CaFX", SeqGlobalKind::CameraEffect, nullptr, true},
        {"Bink", SeqGlobalKind::Bink, nullptr, true},     {"Bink", SeqGlobalKind::Cut, nullptr, false},
        {"Evt1", SeqGlobalKind::DayTime, nullptr, true},  {"Evt1", SeqGlobalKind::DayTime, "Evt", true},
        {"Evt2", SeqGlobalKind::DayTime, nullptr, false}, {"Evt2", SeqGlobalKind::Bmp, "Bmp", true},
        {"Evt3", SeqGlobalKind::Text, nullptr, true},     {"Evt1", SeqGlobalKind::Fading, nullptr, false},
        {"Evt2", SeqGlobalKind::Fading, "Evt2", true},    {"Evt3", SeqGlobalKind::Cut, "Evt3", false},
        {"Snd2", SeqGlobalKind::Sound, "Snd2", true},     {"Snd2", SeqGlobalKind::Sound, "Snd3", false},
        {"Snd2", SeqGlobalKind::Sound, nullptr, false},   {"Prt7", SeqGlobalKind::Particle, "Prt7", true},
        {"Lgt1", SeqGlobalKind::Light, "Lgt1", true},     {"Lgt1", SeqGlobalKind::Sound, "Lgt1", false},
        {"Xyz1", SeqGlobalKind::Sound, "Xyz1", false},
    };
    // clang-format on
    for (const Case& krCase : kaxCases) {
        const uint32_t dwId = krCase.m_pkTrackId != nullptr ? cln::SeqCodeOf(krCase.m_pkTrackId) : 0;
        EXPECT_EQ(CGlobalTrack::TypeShows(cln::SeqCodeOf(krCase.m_pkType), krCase.m_eKind, dwId), krCase.m_bShows)
            << krCase.m_pkType << " kind " << static_cast<int32_t>(krCase.m_eKind) << " id "
            << (krCase.m_pkTrackId != nullptr ? krCase.m_pkTrackId : "0");
    }
}

TEST(SeqEditorTracks, GlobalTracksTakeTheirKindsOnlyWithASequence)
{
    EditorRig xRig;
    struct Case
    {
        const char* m_pkType;
        const char* m_pkKind;
        bool m_bTakes;
    };
    const Case kaxCases[] = {
        {"Cam3", "Camera", true},       {"Cam3", "Cut", false},       {"Cut", "Cut", true},
        {"CaFX", "CameraEffect", true}, {"Evt2", "WideScreen", true}, {"Evt2", "Sound", false},
        {"Snd9", "Sound", true},        {"Prt1", "Particle", true},   {"Lgt2", "Light", true},
        {"Bink", "Bink", true},         {"None", "Camera", false},    {"Evt1", "OldText", false},
    };
    for (const Case& krCase : kaxCases) {
        CGlobalTrack* pxTrack = xRig.AddGlobalTrack(krCase.m_pkType);
        YStr sType;
        ASSERT_TRUE(pxTrack->GetAttrib("tracktype", sType));
        EXPECT_EQ(sType, YStr(krCase.m_pkType));
        EXPECT_EQ(pxTrack->Accepts(YStr(krCase.m_pkKind)), krCase.m_bTakes) << krCase.m_pkType << krCase.m_pkKind;
        // Only the view's pointer is cleared; the rig goes on owning the sequence. It must be put
        // back before the next round, or kinds that should be taken would be refused.
        xRig.m_pxView->m_pxSequence = nullptr;
        EXPECT_FALSE(pxTrack->Accepts(YStr(krCase.m_pkKind))) << krCase.m_pkType << krCase.m_pkKind;
        xRig.m_pxView->m_pxSequence = xRig.m_pxSequence.get();
    }
}

// Three items carry id 0 and the bitmap item carries Bmp. Showing the sequence on a track must
// rewrite the ids of the items it picks up to that track's type code and give them windows there.
TEST(SeqEditorTracks, OldTrackIdsShowOnTheFirstTracksAndAreConverted)
{
    EditorRig xRig;
    CSequence& rxSequence = *xRig.m_pxSequence;
    CItemCamera& rxCamera = SeqTrackAddGlobal<CItemCamera>(rxSequence, 1.0f, nullptr);
    CItemDayTime& rxDay = SeqTrackAddGlobal<CItemDayTime>(rxSequence, 1.0f, nullptr);
    CItemBmp& rxBmp = SeqTrackAddGlobal<CItemBmp>(rxSequence, 2.0f, "Bmp");
    CItemText& rxText = SeqTrackAddGlobal<CItemText>(rxSequence, 3.0f, nullptr);
    struct Case
    {
        const char* m_pkType;
        const CSeqGlobalItem* m_pkItem;
    };
    const Case kaxCases[] = {{"Cam1", &rxCamera}, {"Evt1", &rxDay}, {"Evt2", &rxBmp}, {"Evt3", &rxText}};
    std::vector<CGlobalTrack*> vpxTracks;
    // The tracks are shown one after the other. By the time Cam2 gets the sequence, Cam1 has
    // turned the camera's id into its own, so Cam2 stays empty.
    for (const char* pkType : {"Cam1", "Cam2", "Evt1", "Evt2", "Evt3"}) {
        vpxTracks.push_back(xRig.AddGlobalTrack(pkType));
        vpxTracks.back()->SetSequence(&rxSequence);
    }
    EXPECT_EQ(vpxTracks[1]->NumItemWindows(), 0);
    for (const Case& krCase : kaxCases) {
        EXPECT_EQ(krCase.m_pkItem->GetTrackId(), cln::SeqCodeOf(krCase.m_pkType)) << krCase.m_pkType;
        const CItemCtrl* pkWindow = krCase.m_pkItem->GetCtrl() != nullptr
                                        ? dynamic_cast<const CItemCtrl*>(krCase.m_pkItem->GetCtrl())
                                        : nullptr;
        ASSERT_NE(pkWindow, nullptr) << krCase.m_pkType;
        YStr sType;
        static_cast<const CGlobalTrack*>(pkWindow->GetTrack())->GetAttrib("tracktype", sType);
        EXPECT_EQ(sType, YStr(krCase.m_pkType));
    }
    // Shown again, every item stays on its track.
    for (CGlobalTrack* pxTrack : vpxTracks) {
        // The ids are converted by now, so this round matches the items by them. The counts of 1
        // below also show that a second SetSequence adds no second window.
        pxTrack->SetSequence(&rxSequence);
    }
    EXPECT_EQ(vpxTracks[0]->NumItemWindows(), 1);
    EXPECT_EQ(vpxTracks[2]->NumItemWindows(), 1);
    EXPECT_EQ(vpxTracks[3]->NumItemWindows(), 1);
    EXPECT_EQ(vpxTracks[4]->NumItemWindows(), 1);
}

TEST(SeqEditorTracks, SoundTrackShowsOnlyItsOwnTrackId)
{
    EditorRig xRig;
    CSequence& rxSequence = *xRig.m_pxSequence;
    CItemSound& rxMine = SeqTrackAddGlobal<CItemSound>(rxSequence, 1.0f, "Snd2");
    SeqTrackAddGlobal<CItemSound>(rxSequence, 2.0f, "Snd3");
    SeqTrackAddGlobal<CItemSound>(rxSequence, 3.0f, nullptr);
    // This fading carries the sound track's own id, so it has to be kept out by its kind.
    SeqTrackAddGlobal<CItemFading>(rxSequence, 4.0f, "Snd2");
    CGlobalTrack* pxTrack = xRig.AddGlobalTrack("Snd2");
    pxTrack->SetSequence(&rxSequence);
    ASSERT_EQ(pxTrack->NumItemWindows(), 1);
    EXPECT_EQ(pxTrack->GetItemWindow(0)->GetElement(), &rxMine);
}

// The start is the mark in frame plus the left edge at 4 px a frame, rounded with halves going up.
// Mark in at 1 s is frame 25: x 1 gives 0.25 and stays at 25, x 2 gives 0.5 and makes 26, x 230
// gives 57.5 and makes 25 + 58 = 83.
TEST(SeqEditorTracks, DropStartsAtMarkInPlusTheRoundedPixels)
{
    struct Case
    {
        int32_t m_iX;
        int32_t m_iFrame;
    };
    const Case kaxCases[] = {{0, 25}, {1, 25}, {2, 26}, {5, 26}, {6, 27}, {230, 83}};
    for (const Case& krCase : kaxCases) {
        EditorRig xRig;
        xRig.m_pxSequence->SetMarkIn(1.0);
        CGlobalTrack* pxTrack = xRig.AddGlobalTrack("Cut");
        // The entry is grabbed 10 px right of its edge: the copy's left
        // edge lands at x.
        SeqTrackDragDrop(xRig, new CItemCtrlCut(), krCase.m_iX + 10, 60);
        CSeqGlobalItemList& rxList = xRig.m_pxSequence->GetGlobalItems();
        ASSERT_EQ(rxList.NumItems(), 1) << krCase.m_iX;
        EXPECT_EQ(rxList.GetItem(0)->GetStartFrame(), krCase.m_iFrame) << krCase.m_iX;
        EXPECT_EQ(pxTrack->NumItemWindows(), 1);
    }
}

// Both tracks under the pointer take a WalkAct, but the item must go to the outer one. The left
// edge lands at x 100, and 100 / 4 gives frame 25.
TEST(SeqEditorTracks, AWalkActDroppedOnTheAnimationTrackLandsOnTheActionTrack)
{
    EditorRig xRig;
    auto* pxAction = xRig.Place(new CActionTrack(xRig.m_pxView, xRig.m_pxActor), 0, 50, 500, 40);
    pxAction->Build();
    // The animation track is the upper half: y 50 .. 69.
    SeqTrackDragDrop(xRig, new CItemCtrlWalkAct(), 110, 55);
    ASSERT_EQ(xRig.m_pxActor->NumItems(), 1);
    CSeqItem* pxItem = xRig.m_pxActor->GetItem(0);
    EXPECT_EQ(pxItem->GetKind(), SeqItemKind::WalkAct);
    auto* pxWindow = dynamic_cast<CItemCtrl*>(pxItem->GetCtrl());
    ASSERT_NE(pxWindow, nullptr);
    EXPECT_EQ(pxWindow->GetTrack(), pxAction);
    EXPECT_EQ(pxWindow->GetParentWindow(), pxAction);
    EXPECT_EQ(pxAction->GetAnimTrack()->NumItemWindows(), 0);
    EXPECT_EQ(pxItem->GetStartFrame(), 25);
}

// The drop at (110, 60) lies inside the track, which covers y 50 to 79, so the refusal comes from
// the kind and not from a miss.
TEST(SeqEditorTracks, RefusedDropsMakeNothing)
{
    struct Case
    {
        const char* m_pkTrack;
        // A function and not a ready window: the rig's constructor shuts the window manager and
        // sets it up anew, so the entry must be made after the rig. The rig also deletes it, so
        // each case needs its own.
        CItemCtrl* (*m_pfEntry)();
    };
    const Case kaxCases[] = {
        {"LipS", [] { return static_cast<CItemCtrl*>(new CItemCtrlAttr()); }},
        {"AEvt", [] { return static_cast<CItemCtrl*>(new CItemCtrlLipSync()); }},
    };
    for (const Case& krCase : kaxCases) {
        EditorRig xRig;
        auto* pxTrack = xRig.Place(new CEventTrack(xRig.m_pxView, xRig.m_pxActor, cln::SeqCodeOf(krCase.m_pkTrack)), 0,
                                   50, 500, 30);
        SeqTrackDragDrop(xRig, krCase.m_pfEntry(), 110, 60);
        EXPECT_EQ(xRig.m_pxActor->NumItems(), 0) << krCase.m_pkTrack;
        EXPECT_EQ(pxTrack->NumItemWindows(), 0) << krCase.m_pkTrack;
    }
}

TEST(SeqEditorTracks, ActorTracksShowTheirItemsAndEventTracksSetTheirIds)
{
    EditorRig xRig;
    auto pxAnim = std::make_unique<CItemAnim>();
    CItemAnim& rxAnim = *pxAnim;
    xRig.m_pxActor->AddItem(std::move(pxAnim));
    auto pxAttr = std::make_unique<CItemAttr>();
    CItemAttr& rxAttr = *pxAttr;
    xRig.m_pxActor->AddItem(std::move(pxAttr));
    auto* pxAction = xRig.Place(new CActionTrack(xRig.m_pxView, xRig.m_pxActor), 0, 50, 500, 40);
    auto* pxEvents =
        xRig.Place(new CEventTrack(xRig.m_pxView, xRig.m_pxActor, cln::SeqCodeOf("AEvt")), 0, 100, 500, 20);
    pxAction->Build();
    pxEvents->Build();
    EXPECT_EQ(pxAction->NumItemWindows(), 0);
    ASSERT_EQ(pxAction->GetAnimTrack()->NumItemWindows(), 1);
    EXPECT_EQ(pxAction->GetAnimTrack()->GetItemWindow(0)->GetElement(), &rxAnim);
    EXPECT_EQ(pxAction->GetAnimTrack()->GetHeight(), 20);
    EXPECT_EQ(pxAction->GetMoveTrack()->GetStoredPos().y, 20);
    ASSERT_EQ(pxEvents->NumItemWindows(), 1);
    // Build on the event track wrote the track's code into the item it shows. The action track
    // leaves ids alone, so the Anim item keeps 0.
    EXPECT_EQ(rxAttr.GetTrackId(), cln::SeqCodeOf("AEvt"));
    EXPECT_EQ(rxAnim.GetTrackId(), 0u);
}

// The answer follows the class of the actor's object at the time of the call, so changing the
// class after the actor was made changes it.
TEST(SeqEditorTracks, OnlyCharacterActorsGetALipSyncTrack)
{
    EditorRig xRig;
    EXPECT_FALSE(SeqActorIsChar(*xRig.m_pxActor));
    xRig.m_xObjs.Obj(xRig.m_xHero).m_dwGfxClass = seqtest::Code("Char");
    EXPECT_TRUE(SeqActorIsChar(*xRig.m_pxActor));
}

// The heads are not placed in the rig, so the test owns them. Declared after the rig, they are
// destroyed before its destructor shuts the window manager; keep that order.
TEST(SeqEditorTracks, HeadsShowTheActorAndTheirCaptions)
{
    EditorRig xRig;
    xRig.m_pxActor->SetName("Hero");
    std::unique_ptr<CTrackHead> pxActorHead(CTrackHead::NewActorHead(*xRig.m_pxActor));
    EXPECT_EQ(pxActorHead->GetSize().x, 120);
    EXPECT_EQ(pxActorHead->GetSize().y, 15);
    EXPECT_EQ(pxActorHead->GetClassDescription(), YStr("CTrackHead"));
    EXPECT_EQ(pxActorHead->GetCaption(), YStr(" Hero"));
    std::unique_ptr<CTrackHead> pxLips(CTrackHead::NewEventHead(true));
    std::unique_ptr<CTrackHead> pxEvents(CTrackHead::NewEventHead(false));
    EXPECT_EQ(pxLips->GetCaption(), YStr("LipSync"));
    EXPECT_EQ(pxEvents->GetCaption(), YStr("EventTrack"));
    EXPECT_EQ(pxEvents->GetSize().y, 20);
    std::unique_ptr<CTrackHead> pxAction(CTrackHead::NewActionHead(*xRig.m_pxActor));
    EXPECT_EQ(pxAction->GetSize().x, 110);
    EXPECT_EQ(pxAction->GetSize().y, 40);

    // The actor still has its name, but with its object gone Rename must replace the caption by
    // the invalid text.
    xRig.m_xObjs.DeleteObj(xRig.m_xHero);
    pxActorHead->Rename(*xRig.m_pxActor);
    EXPECT_EQ(pxActorHead->GetCaption(), YStr("invalid actor"));
}

TEST(SeqEditorTracks, ContainerHandsItsTracksControlAndSequence)
{
    EditorRig xRig;
    SeqTrackAddGlobal<CItemCut>(*xRig.m_pxSequence, 1.0f, nullptr);
    auto* pxContainer = xRig.Place(new CTrackContainer(), 0, 0, 500, 100);
    auto* pxTrack = new CGlobalTrack();
    pxTrack->SetAttrib("tracktype", "Cut");
    pxContainer->AddChild(pxTrack);
    pxContainer->AddTrack(pxTrack);
    // Adding the same track again must not list it twice; index 1 is then past the end and gives
    // null.
    pxContainer->AddTrack(pxTrack);
    EXPECT_EQ(pxContainer->NumTracks(), 1);
    EXPECT_EQ(pxContainer->GetTrack(1), nullptr);
    pxContainer->SetTrackCtrl(xRig.m_pxView);
    EXPECT_EQ(pxTrack->GetTrackCtrl(), xRig.m_pxView);
    pxContainer->SetSequence(xRig.m_pxSequence.get());
    EXPECT_EQ(pxTrack->NumItemWindows(), 1);
}

namespace {

// The colour of a pixel after a fill with the colour, blended or not, on
// the 4-bit device over white.
struct SeqTrackCanvas
{
    SeqTrackCanvas(int32_t p_iWidth, int32_t p_iHeight) : m_xBitmap(p_iWidth, p_iHeight, true), m_xContext(&m_xDevice)
    {
        m_xContext.SetClip(YRct(0, 0, p_iWidth, p_iHeight));
        m_xContext.FillRect(YRct(0, 0, p_iWidth, p_iHeight), YColor(0xFFFFFFFFu), false);
    }
    uint32_t At(int32_t p_iX, int32_t p_iY) { return m_xDevice.GetPixel(p_iX, p_iY).GetARGB(); }
    // The members are built in this order and lean on one another: the device draws into the
    // bitmap, the context onto the device. Reordering them would use an object before it is built.
    Weve::CBitmap m_xBitmap;
    Weve::CBitmapDevice m_xDevice{m_xBitmap};
    Weve::CPaintContext m_xContext;
};

// Expected colours go through the same kind of device as the painting under test, so both sides
// are rounded to 4 bits alike. A value worked out in 8 bits could differ by the rounding alone.
uint32_t SeqTrackBlend(uint32_t p_dwBase, uint32_t p_dwOver)
{
    SeqTrackCanvas xCanvas(1, 1);
    xCanvas.m_xContext.FillRect(YRct(0, 0, 1, 1), YColor(p_dwBase), false);
    xCanvas.m_xContext.FillRect(YRct(0, 0, 1, 1), YColor(p_dwOver), true);
    return xCanvas.At(0, 0);
}

}  // namespace

// At 25 frames a second and 4 px a frame, one second is 100 px. The cut from 1 s to 2 s therefore
// shades x 100 to 199, and x 200 is clear again.
TEST(SeqEditorTracks, ContainerShadesCutsAndDrawsTheTimeLine)
{
    EditorRig xRig;
    CItemCut& rxCut = SeqTrackAddGlobal<CItemCut>(*xRig.m_pxSequence, 1.0f, nullptr);
    rxCut.SetLength(1.0f, false);
    auto* pxContainer = xRig.Place(new CTrackContainer(), 0, 0, 500, 30);
    pxContainer->SetTrackCtrl(xRig.m_pxView);
    pxContainer->SetSequence(xRig.m_pxSequence.get());
    SeqTrackCanvas xCanvas(500, 30);
    pxContainer->PaintOverlay(xCanvas.m_xContext);
    // The view has no ruler and so reports frame 0, which puts the time line at x 0.
    EXPECT_EQ(xCanvas.At(0, 15), 0xFFFF0000u);
    EXPECT_EQ(xCanvas.At(50, 15), 0xFFFFFFFFu);
    EXPECT_EQ(xCanvas.At(100, 0), SeqTrackBlend(0xFFFFFFFFu, 0x80000000u));
    EXPECT_EQ(xCanvas.At(199, 29), SeqTrackBlend(0xFFFFFFFFu, 0x80000000u));
    EXPECT_EQ(xCanvas.At(200, 15), 0xFFFFFFFFu);
}

TEST(SeqEditorTracks, ActorTrackSummarisesTheAnimationTrack)
{
    EditorRig xRig;
    auto pxAnim = std::make_unique<CItemAnim>();
    pxAnim->SetStart(1.0f, false);
    xRig.m_pxActor->AddItem(std::move(pxAnim));
    auto pxAttr = std::make_unique<CItemAttr>();
    pxAttr->SetStart(3.0f, false);
    pxAttr->SetLength(1.0f, false);
    xRig.m_pxActor->AddItem(std::move(pxAttr));
    auto* pxTrack = xRig.Place(new CActorTrack(xRig.m_pxView, xRig.m_pxActor), 0, 50, 500, 30);
    ASSERT_EQ(xRig.m_pxActor->GetItem(0)->GetKind(), SeqItemKind::Anim);
    // The length is the one the item comes with, not set here. With 0 there would be no bar for
    // the pixel check to find.
    ASSERT_GT(xRig.m_pxActor->GetItem(0)->GetLength(), 0.0f);
    SeqTrackCanvas xCanvas(500, 30);
    pxTrack->Paint(xCanvas.m_xContext);
    const uint32_t dwBack = SeqTrackBlend(IBaseTrack::kdwBackground, IBaseTrack::kdwBackground);
    // The bar's end in pixels. If the item ended at frame 50, x 199 would be shaded and x 201
    // plain.
    const int32_t iEnd = 4 * xRig.m_pxActor->GetItem(0)->GetEndFrame();
    EXPECT_EQ(xCanvas.At(iEnd - 1, 28), SeqTrackBlend(IBaseTrack::kdwBackground, 0x40000000u));
    EXPECT_EQ(xCanvas.At(iEnd + 1, 28), dwBack);
    // Event items are no part of the summary.
    EXPECT_EQ(xCanvas.At(4 * 80, 28), dwBack);
}
