// The sequence editor's track control: its palettes and registration, the
// sequence and ruler links, actor track groups, captions and visibility,
// files and presets written, read and written again, world edits turned
// into keys, the selection and the overlay.
#include "ClnObjTestSupport.h"
#include "SeqEditorRig.h"
#include "clnObjects/clnCameraInfo.h"
#include "clnSeq/clnActorPreset.h"
#include "clnSeq/clnSeqCamera.h"
#include "clnSeq/clnSeqTrackCtrl.h"
#include "clnSeq/clnSeqTrackHead.h"
#include "clnWorld/clnCameraPathFace.h"
#include "testing/tlByteStream.h"
#include "testing/tlLogCapture.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaTrackTree.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace seqtest;

namespace {

// What the control asks of its ruler, recorded.
class RecRuler : public cln::ISeqRuler
{
public:
    void SetSequence(CSequence* p_pxSequence) override
    {
        m_pxSequence = p_pxSequence;
        m_vsJournal.push_back("sequence");
    }
    void SetTrackCtrl(cln::ISeqRulerHost* p_pxHost) override { m_pxHost = p_pxHost; }
    void SetItem(CItemCtrl* p_pxWindow) override { m_pxItem = p_pxWindow; }
    void SetSeqCamera(CSeqCamera* p_pxCamera) override { m_pxCamera = p_pxCamera; }
    void RefreshKeys() override { m_vsJournal.push_back("keys"); }
    // Keeps whatever frame it is given, without a range check, and adds " notify" to the line when
    // the flag is set, so a test can tell a silent move from an announced one.
    int32_t SetRulerPos(int32_t p_iFrame, bool p_bNotify) override
    {
        m_iFrame = p_iFrame;
        m_vsJournal.push_back("pos " + std::to_string(p_iFrame) + (p_bNotify ? " notify" : ""));
        return p_iFrame;
    }
    // Tests write m_iFrame directly to choose the frame at which the control sets its next key.
    int32_t GetCurrentFrame() const override { return m_iFrame; }
    void TakeSequenceRange() override { m_vsJournal.push_back("range"); }
    void Redraw() override { m_vsJournal.push_back("redraw"); }
    const SeqKeyEntry* GetSelectedKeyEntry() const override { return nullptr; }
    void MoveSelectedKey(int32_t p_iFrame) override { m_vsJournal.push_back("move " + std::to_string(p_iFrame)); }
    void DeleteSelectedKey() override { m_vsJournal.push_back("delete"); }
    // Counts whole lines only: "pos 75" does not count "pos 75 notify".
    int32_t Count(const std::string& p_krLine) const
    {
        return static_cast<int32_t>(std::count(m_vsJournal.begin(), m_vsJournal.end(), p_krLine));
    }

    CSequence* m_pxSequence = nullptr;
    cln::ISeqRulerHost* m_pxHost = nullptr;
    CItemCtrl* m_pxItem = nullptr;
    CSeqCamera* m_pxCamera = nullptr;
    int32_t m_iFrame = 0;
    std::vector<std::string> m_vsJournal;
};

// The control on a 640 x 240 desktop of the window manager, over the
// object manager in the level editor, with a recording ruler and a sequence
// of 20 s. With fakes the actors' objects are the fake object services'.
class CtrlRig
{
public:
    // The order matters: the images, the data root and the editor mode are in place before the
    // control is created, since it registers with the mode and the cameras as soon as it lives.
    // The ruler is linked last, so the constructor's own steps leave it without a sequence.
    explicit CtrlRig(bool p_bFakes = false)
    {
        const char* apkFiles[4] = {"seq_drag_start_inactive.tga", "seq_drag_start_active.tga",
                                   "seq_drag_end_inactive.tga", "seq_drag_end_active.tga"};
        // Each of the four handle images gets its own colour, under the data root that is handed
        // to the host below.
        for (int32_t i = 0; i < 4; ++i) {
            RigWriteImage(m_xRoot / "Data/Base/UI/Leveleditor" / apkFiles[i], kadwRigImageColours[i]);
        }
        m_xHost.m_sDataRoot = YStr(m_xRoot.Path().generic_string().c_str());
        m_xServices.m_xMode.m_iKind = cln::IModeView::kiKindLevelEditor;
        m_xObjMgr.GetCameras().SetPathMaker(&cln::MakeCameraPathAdapter);
        if (p_bFakes) {
            m_pxFakes = std::make_unique<FakeObjs>();
        }
        // As in any rig on the window manager, the static manager is shut down before the test
        // platform is set, so nothing of an earlier test is carried over.
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(&m_xPlatform);
        Weve::CWindowMgr::Get().SetScriptSystem(&m_xScripts);
        m_pxDesktop = new Weve::CWindow();
        Weve::CWindowMgr::Get().AddDevice(&m_xDevice, 0, 0, 640, 240, m_pxDesktop);
        m_pxCtrl = new CSeqTrackCtrl();
        m_pxDesktop->AddChild(m_pxCtrl);
        m_pxCtrl->SetPos(0, 0);
        m_pxCtrl->SetSize(640, 240);
        m_pxCtrl->SetVisible(true);
        m_pxSequence->SetLength(20.0);
        m_pxSequence->SetMarkOut(20.0);
        m_pxCtrl->SetRuler(&m_xRuler);
    }
    // The control goes first, while the sequence, the ruler and the desktop it refers to still
    // exist. A test that has deleted the control itself must set m_pxCtrl to null, which makes
    // this delete do nothing; a sequence already reset is fine as well.
    ~CtrlRig()
    {
        delete m_pxCtrl;
        m_pxSequence.reset();
        Weve::CWindowMgr::Get().RemoveDevice(&m_xDevice);
        delete m_pxDesktop;
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(nullptr);
    }
    // The rig owns the control and the desktop through plain pointers, so a copy would delete them
    // twice.
    CtrlRig(const CtrlRig&) = delete;
    CtrlRig& operator=(const CtrlRig&) = delete;

    // A real object at the origin, with a new GUID.
    objtest::TestObj* AddObj()
    {
        auto* pxObj = new objtest::TestObj(objtest::TypeCode("PEAS"));
        pxObj->SetGuid(cln::SeqNewGuid());
        m_xObjMgr.AddObj(pxObj);
        return pxObj;
    }
    // The bars of the control's rows, in row order.
    std::vector<IBaseTrack*> Bars() const
    {
        std::vector<IBaseTrack*> vpxBars;
        for (int32_t i = 0; i < m_pxCtrl->NumTracks(); ++i) {
            vpxBars.push_back(
                dynamic_cast<IBaseTrack*>(Weve::CWindowMgr::Get().GetWindow(m_pxCtrl->GetTrack(i)->m_iBar)));
        }
        return vpxBars;
    }
    // Takes the actor's GUID, not that of its object. The result is null when the actor has no
    // group or its head window no longer exists.
    CTrackHead* Head(const CGuid& p_krGuid) const
    {
        const CSeqTrackCtrl::SActorEntry* pkEntry = m_pxCtrl->FindActorEntry(p_krGuid);
        return pkEntry != nullptr ? dynamic_cast<CTrackHead*>(Weve::CWindowMgr::Get().GetWindow(pkEntry->m_iHead))
                                  : nullptr;
    }
    std::string File(const char* p_pkName) const { return (m_xRoot.Path() / p_pkName).generic_string(); }

    // The members are built in this order and some need earlier ones: the object manager its
    // services, the device its bitmap. The folder comes first and so is removed last.
    tltest::CTempDir m_xRoot{"seq-trackctrl-"};
    SeqHost m_xHost;
    objtest::ObjServices m_xServices;
    CObjMgr m_xObjMgr{m_xServices};
    std::unique_ptr<FakeObjs> m_pxFakes;
    wefatest::CTestUIPlatform m_xPlatform;
    wefatest::CTestScriptSystem m_xScripts;
    Weve::CBitmap m_xBitmap{640, 240, true};
    Weve::CBitmapDevice m_xDevice{m_xBitmap};
    Weve::CWindow* m_pxDesktop = nullptr;
    RecRuler m_xRuler;
    CSeqTrackCtrl* m_pxCtrl = nullptr;
    std::unique_ptr<CSequence> m_pxSequence = std::make_unique<CSequence>(0.0);
};

// The bytes inside a gzip (or plain) file.
std::vector<uint8_t> CtrlFileBytes(const std::string& p_krPath)
{
    std::vector<uint8_t> viBytes;
    YArc xArc;
    if (!xArc.OpenRead(p_krPath.c_str())) {
        return viBytes;
    }
    uint8_t iByte = 0;
    while (xArc.DoData(&iByte, 1) == 1) {
        viBytes.push_back(iByte);
    }
    return viBytes;
}

// Start and length are set before the actor takes the item over. The reference is taken before the
// move and is good for as long as the actor keeps the item.
template <class TItem>
TItem& CtrlAddItem(CActor& p_rxActor, float p_fStart, float p_fLength)
{
    auto pxItem = std::make_unique<TItem>();
    pxItem->SetStart(p_fStart, false);
    pxItem->SetLength(p_fLength, false);
    TItem& rxItem = *pxItem;
    p_rxActor.AddItem(std::move(pxItem));
    return rxItem;
}

// Null when the item has no window, or one that is no CItemCtrl, so the tests assert the result
// before they use it.
CItemCtrl* CtrlWindowOf(const CSeqTrackElement& p_krElement)
{
    return dynamic_cast<CItemCtrl*>(p_krElement.GetCtrl());
}

}  // namespace

TEST(SeqTrackCtrl, PalettesAndRegistrationWhileItLives)
{
    CtrlRig xRig;
    CSeqTrackCtrl* pxCtrl = xRig.m_pxCtrl;
    // Creating the control was enough to register it, with the mode and with the cameras; the rig
    // makes no call for that.
    EXPECT_EQ(xRig.m_xHost.m_xMode.GetSeqTrackCtrl(), pxCtrl);
    EXPECT_EQ(xRig.m_xObjMgr.GetCameras().EditorInEditorMode(), pxCtrl);
    EXPECT_NE(pxCtrl->GetRightTopContainer(), nullptr);
    struct SPalettes
    {
        const char* m_pkContainer;
        std::vector<std::string> m_vsKinds;
    };
    // The order of the names matters: the kind at index i is expected in the cell called item_i.
    const SPalettes axPalettes[] = {
        {"top_header_container", {"Camera", "CameraEffect"}},
        {"bottom_header_container",
         {"Anim", "AnimAct", "VisPath", "WalkAct", "Beam", "RotAct", "Link", "Attr", "Flags", "FaceExpr", "LipSync",
          "ResetCloth"}},
    };
    for (const SPalettes& krPalettes : axPalettes) {
        Weve::CWindow* pxContainer = pxCtrl->FindNamedChild(krPalettes.m_pkContainer);
        ASSERT_NE(pxContainer, nullptr) << krPalettes.m_pkContainer;
        ASSERT_EQ(pxContainer->NumChildWindows(), static_cast<int32_t>(krPalettes.m_vsKinds.size()));
        pxContainer->SetSize(800, 40);
        pxContainer->Relayout();
        // Some kinds keep their bars on top: the cells are found by name.
        for (size_t i = 0; i < krPalettes.m_vsKinds.size(); ++i) {
            const std::string sCell = "item_" + std::to_string(i);
            CItemCtrl* pxPalette = nullptr;
            // The child order may differ from the cell order, so each child's name is compared. A
            // name that is not found leaves pxPalette null, which the assertion after the loop
            // reports.
            for (int32_t j = 0; j < pxContainer->NumChildWindows(); ++j) {
                const Weve::SChildEntry* pkEntry = pxContainer->GetChildEntry(j);
                if (std::string(pkEntry->m_sName.c_str()) == sCell) {
                    pxPalette = dynamic_cast<CItemCtrl*>(Weve::CWindowMgr::Get().GetWindow(pkEntry->m_iHandle));
                }
            }
            ASSERT_NE(pxPalette, nullptr) << sCell;
            EXPECT_TRUE(pxPalette->IsPalette());
            EXPECT_EQ(std::string(pxPalette->GetDragKind().c_str()), krPalettes.m_vsKinds[i]);
            EXPECT_EQ(pxPalette->GetWidth(), CSeqTrackCtrl::kiPaletteWidth);
        }
    }
    // Deleting the control must take back its registration and its link in the ruler. The rig's
    // pointer is cleared because its destructor deletes the control too.
    delete pxCtrl;
    xRig.m_pxCtrl = nullptr;
    EXPECT_EQ(xRig.m_xHost.m_xMode.GetSeqTrackCtrl(), nullptr);
    EXPECT_EQ(xRig.m_xRuler.m_pxHost, nullptr);
}

TEST(SeqTrackCtrl, TheSequenceReachesRulerContainersAndTracksAndIsForgottenWhenDeleted)
{
    CtrlRig xRig;
    CSeqTrackCtrl* pxCtrl = xRig.m_pxCtrl;
    EXPECT_EQ(xRig.m_xRuler.m_pxHost, pxCtrl);
    auto* pxContainer = new CTrackContainer();
    pxCtrl->AddChild(pxContainer);
    auto* pxTrack = new CGlobalTrack();
    // The track type selects the items a track shows. It matches the Cut item inserted below,
    // which is why the track ends up with one window.
    pxTrack->SetAttrib("tracktype", "Cut");
    pxContainer->AddChild(pxTrack);
    // AddChild makes the track a child window and AddTrack enters it in the container's list; both
    // are needed. AddTrackContainer then passes the control on to the listed tracks.
    pxContainer->AddTrack(pxTrack);
    pxCtrl->AddTrackContainer(pxContainer);
    EXPECT_EQ(pxTrack->GetTrackCtrl(), pxCtrl);
    auto pxCut = std::make_unique<CItemCut>();
    pxCut->SetStart(2.0f, false);
    // The item is in the sequence before the control gets it, so its window has to come from
    // SetSequence and not from a later change.
    xRig.m_pxSequence->GetGlobalItems().Insert(std::move(pxCut));

    pxCtrl->SetSequence(xRig.m_pxSequence.get());
    EXPECT_EQ(pxCtrl->GetSequence(), xRig.m_pxSequence.get());
    EXPECT_EQ(xRig.m_pxSequence->GetEditor(), pxCtrl);
    EXPECT_EQ(xRig.m_xRuler.m_pxSequence, xRig.m_pxSequence.get());
    EXPECT_EQ(pxContainer->GetSequence(), xRig.m_pxSequence.get());
    EXPECT_EQ(pxTrack->NumItemWindows(), 1);

    // The edit mode redraws the ruler; the view follows the camera mode.
    pxCtrl->SetEditMode(true);
    EXPECT_TRUE(pxCtrl->IsEditMode());
    EXPECT_EQ(xRig.m_xRuler.Count("redraw"), 1);
    pxCtrl->SetCamMode(true);
    EXPECT_TRUE(xRig.m_pxSequence->GetEditor()->IsCameraMode());

    // The script owns the sequence: once it is gone the control shows none.
    xRig.m_pxSequence.reset();
    EXPECT_EQ(pxCtrl->GetSequence(), nullptr);
    EXPECT_EQ(pxCtrl->GetPixelsPerFrame(), 0.0f);
    // The container forgets it too: its overlay paints nothing.
    EXPECT_EQ(pxContainer->GetSequence(), nullptr);
    Weve::CBitmap xBitmap(64, 64, true);
    Weve::CBitmapDevice xDevice(xBitmap);
    Weve::CPaintContext xContext(&xDevice);
    xContext.SetClip(YRct(0, 0, 64, 64));
    // Here and in the two calls below there is no result to compare: they have to run through with
    // no sequence to read from.
    pxContainer->PaintOverlay(xContext);
    pxCtrl->UpdateRulerFromTime();
    pxCtrl->Refresh();
}

TEST(SeqTrackCtrl, ActorGroupsHaveTheirRowsAndOnlyCharactersALipSyncTrack)
{
    CtrlRig xRig(true);
    FakeObjs& rxFakes = *xRig.m_pxFakes;
    const CClntHndl xHero = rxFakes.Add("hero", 1);
    const CClntHndl xChar = rxFakes.Add("char", 2);
    // The graphics class alone sets the two objects apart here; it is what gives this actor its
    // additional LipS row.
    rxFakes.Obj(xChar).m_dwGfxClass = cln::SeqCodeOf("Char");
    CSequence& rxSeq = *xRig.m_pxSequence;
    CActor* pxHero = rxSeq.AddActor(rxFakes.GetGuid(xHero));
    CActor* pxChar = rxSeq.AddActor(rxFakes.GetGuid(xChar));
    ASSERT_NE(pxChar, nullptr);
    CtrlAddItem<CItemAttr>(*pxChar, 1.0f, 1.0f);
    // Hidden before AddActor, so the group must take its first state from the actor and not start
    // out visible.
    pxChar->SetEditorVisible(false);
    CSeqTrackCtrl* pxCtrl = xRig.m_pxCtrl;
    pxCtrl->SetSequence(&rxSeq);
    pxCtrl->AddActor(pxHero);
    pxCtrl->AddActor(pxChar);

    std::vector<std::string> vsRows;
    for (IBaseTrack* pxBar : xRig.Bars()) {
        ASSERT_NE(pxBar, nullptr);
        // A track type is a number made of four characters, read back here as its bytes in memory.
        // Type 0 has no readable characters and is written as "0"; it is the first row of each
        // group.
        const uint32_t dwType = pxBar->GetType();
        vsRows.push_back(std::string(pxBar->GetActor()->GetName().c_str()) + ":" +
                         (dwType == 0 ? "0" : std::string(reinterpret_cast<const char*>(&dwType), 4)));
    }
    EXPECT_EQ(vsRows, (std::vector<std::string>{"hero:0", "hero:Main", "hero:AEvt", "char:0", "char:Main", "char:AEvt",
                                                "char:LipS"}));
    ASSERT_EQ(pxCtrl->NumActorEntries(), 2);
    EXPECT_TRUE(pxCtrl->GetActorEntry(0)->m_pxNode->m_bVisible);
    const CSeqTrackCtrl::SActorEntry* pkChar = pxCtrl->FindActorEntry(pxChar->GetGuid());
    ASSERT_NE(pkChar, nullptr);
    EXPECT_FALSE(pkChar->m_pxNode->m_bVisible);
    EXPECT_NE(dynamic_cast<CActionTrack*>(Weve::CWindowMgr::Get().GetWindow(pkChar->m_iMainTrack)), nullptr);
    // The group's event track shows the actor's item.
    EXPECT_EQ(xRig.Bars()[5]->NumItemWindows(), 1);
    pxCtrl->SetActorVisible(pxChar->GetGuid(), true);
    EXPECT_TRUE(pkChar->m_pxNode->m_bVisible);

    // Captions: selection by object GUID, a new name.
    pxCtrl->SelectActor(rxFakes.GetGuid(xChar));
    EXPECT_EQ(xRig.Head(pxChar->GetGuid())->GetCaptionColor(), CSeqTrackCtrl::kdwCaptionSelected);
    EXPECT_EQ(xRig.Head(pxHero->GetGuid())->GetCaptionColor(), CSeqTrackCtrl::kdwCaptionNormal);
    pxCtrl->DeselectAllActors();
    EXPECT_EQ(xRig.Head(pxChar->GetGuid())->GetCaptionColor(), CSeqTrackCtrl::kdwCaptionNormal);
    // Only the actor is renamed, with no call to the control, and the caption still follows. The
    // head puts a space before the name.
    pxHero->SetName(YStr("villain"));
    EXPECT_EQ(xRig.Head(pxHero->GetGuid())->GetCaption(), YStr(" villain"));

    // A new sequence takes every group away.
    pxCtrl->SetSequence(&rxSeq);
    EXPECT_EQ(pxCtrl->NumActorEntries(), 0);
    EXPECT_EQ(pxCtrl->NumTracks(), 0);
}

TEST(SeqTrackCtrl, DelActorOfAnUnknownGuidChangesNothing)
{
    CtrlRig xRig(true);
    FakeObjs& rxFakes = *xRig.m_pxFakes;
    CSequence& rxSeq = *xRig.m_pxSequence;
    CActor* pxHero = rxSeq.AddActor(rxFakes.GetGuid(rxFakes.Add("hero", 1)));
    CSeqTrackCtrl* pxCtrl = xRig.m_pxCtrl;
    pxCtrl->SetSequence(&rxSeq);
    pxCtrl->AddActor(pxHero);
    // A copy, since DelActor below destroys the actor that holds the original.
    const CGuid xHero = pxHero->GetGuid();
    tltest::CLogCapture xLog;

    // The stranger is an existing object but no actor of this sequence, so both the actor and its
    // three rows stay.
    pxCtrl->DelActor(rxFakes.GetGuid(rxFakes.Add("stranger", 9)));
    EXPECT_EQ(rxSeq.NumActors(), 1);
    EXPECT_EQ(pxCtrl->NumActorEntries(), 1);
    EXPECT_EQ(pxCtrl->NumTracks(), 3);

    pxCtrl->DelActor(xHero);
    EXPECT_EQ(rxSeq.NumActors(), 0);
    EXPECT_EQ(pxCtrl->NumActorEntries(), 0);
    EXPECT_EQ(pxCtrl->NumTracks(), 0);
    // One line per call: the call is logged even when the GUID is unknown and nothing is deleted.
    EXPECT_EQ(tltest::CLogCapture::Texts(""),
              (std::vector<std::string>{"CSeqTrackCtrl::DelActor()\n", "CSeqTrackCtrl::DelActor()\n"}));
}

// The toolkit's reset frees the track tree: the actor groups go with it,
// and an actor shown again gets a group of its own.
TEST(SeqTrackCtrl, ResetDropsTheActorGroupsWithTheirTracks)
{
    CtrlRig xRig(true);
    FakeObjs& rxFakes = *xRig.m_pxFakes;
    CSequence& rxSeq = *xRig.m_pxSequence;
    CActor* pxHero = rxSeq.AddActor(rxFakes.GetGuid(rxFakes.Add("hero", 1)));
    CSeqTrackCtrl* pxCtrl = xRig.m_pxCtrl;
    pxCtrl->SetSequence(&rxSeq);
    pxCtrl->AddActor(pxHero);
    ASSERT_EQ(pxCtrl->NumActorEntries(), 1);

    // An entry points to a node of the track tree. If entries outlived the reset, SetActorVisible
    // would write to a freed node, so both have to go together.
    pxCtrl->Reset();
    EXPECT_EQ(pxCtrl->NumTracks(), 0);
    EXPECT_EQ(pxCtrl->NumActorEntries(), 0);
    EXPECT_EQ(pxCtrl->FindActorEntry(pxHero->GetGuid()), nullptr);

    pxCtrl->AddActor(pxHero);
    ASSERT_EQ(pxCtrl->NumActorEntries(), 1);
    // Reaches the node of the new group, which shows that the entry was rebuilt along with the
    // tree.
    pxCtrl->SetActorVisible(pxHero->GetGuid(), false);
    EXPECT_FALSE(pxCtrl->GetActorEntry(0)->m_pxNode->m_bVisible);
    pxCtrl->SetSequence(&rxSeq);
    EXPECT_EQ(pxCtrl->NumActorEntries(), 0);
    EXPECT_EQ(pxCtrl->NumTracks(), 0);
}

// An actor its sequence deleted (or the sequence with it) is reached
// through no group; the next frame takes the groups away.
TEST(SeqTrackCtrl, GroupsOfActorsDeletedBehindTheControlGoOnTheNextFrame)
{
    CtrlRig xRig(true);
    FakeObjs& rxFakes = *xRig.m_pxFakes;
    CSequence& rxSeq = *xRig.m_pxSequence;
    const CClntHndl xHero = rxFakes.Add("hero", 1);
    CActor* pxHero = rxSeq.AddActor(rxFakes.GetGuid(xHero));
    CActor* pxVillain = rxSeq.AddActor(rxFakes.GetGuid(rxFakes.Add("villain", 2)));
    const CGuid xHeroGuid = pxHero->GetGuid();
    CSeqTrackCtrl* pxCtrl = xRig.m_pxCtrl;
    pxCtrl->SetSequence(&rxSeq);
    pxCtrl->AddActor(pxHero);
    pxCtrl->AddActor(pxVillain);
    ASSERT_EQ(pxCtrl->NumTracks(), 6);

    // Deletes the actor in the sequence only. The control still has the group, but the lookup by
    // GUID already returns null.
    rxSeq.DelActor(xHeroGuid);
    EXPECT_EQ(pxCtrl->FindActorEntry(xHeroGuid), nullptr);
    // Neither call may touch the deleted actor or change the other group, although the old group
    // is still in the list at this point.
    pxCtrl->SelectActor(rxFakes.GetGuid(xHero));
    pxCtrl->SetActorVisible(xHeroGuid, false);
    // The frame call does the clearing up: hero's three rows go, and villain's entry moves up to
    // index 0.
    cln::SeqEditorFrame(pxCtrl);
    ASSERT_EQ(pxCtrl->NumActorEntries(), 1);
    EXPECT_EQ(pxCtrl->GetActorEntry(0)->m_pxActor, pxVillain);
    EXPECT_EQ(pxCtrl->NumTracks(), 3);

    // Now the sequence itself is gone, and villain's actor with it, so the next frame has to drop
    // the last group without asking either of them.
    xRig.m_pxSequence.reset();
    cln::SeqEditorFrame(pxCtrl);
    EXPECT_EQ(pxCtrl->NumActorEntries(), 0);
    EXPECT_EQ(pxCtrl->NumTracks(), 0);
}

TEST(SeqTrackCtrl, LoadOfAMissingFileLogsAndLeavesAnEmptyTrackArea)
{
    CtrlRig xRig(true);
    FakeObjs& rxFakes = *xRig.m_pxFakes;
    CSequence& rxSeq = *xRig.m_pxSequence;
    CActor* pxHero = rxSeq.AddActor(rxFakes.GetGuid(rxFakes.Add("hero", 1)));
    CSeqTrackCtrl* pxCtrl = xRig.m_pxCtrl;
    pxCtrl->SetSequence(&rxSeq);
    pxCtrl->AddActor(pxHero);
    tltest::CLogCapture xLog;
    const std::string sMissing = xRig.File("missing.seq");
    pxCtrl->Load(YStr(sMissing.c_str()));
    EXPECT_EQ(tltest::CLogCapture::Texts(CSeqTrackCtrl::kpkLogChannel),
              std::vector<std::string>{"can't open sequence file '" + sMissing + "'"});
    // The track area is cleared although the load failed, while the sequence keeps its actor and
    // the ruler is not asked to take a new range.
    EXPECT_EQ(pxCtrl->NumActorEntries(), 0);
    EXPECT_EQ(pxCtrl->NumTracks(), 0);
    EXPECT_EQ(rxSeq.NumActors(), 1);
    EXPECT_EQ(xRig.m_xRuler.Count("range"), 0);

    tltest::CLogCapture::Clear();
    // The parent folders do not exist, so the file can't be created and Save has to log the
    // failure.
    const std::string sNoFolder = xRig.File("no/such/folder/out.seq");
    pxCtrl->Save(YStr(sNoFolder.c_str()));
    EXPECT_EQ(tltest::CLogCapture::Texts(CSeqTrackCtrl::kpkLogChannel),
              std::vector<std::string>{"can't open file to write: '" + sNoFolder + "'"});
}

// Every kind built so far on one actor and the global tracks, one camera:
// written, read into the control's sequence and written again, the same
// bytes; the control shows the actor again and the ruler takes the range.
TEST(SeqTrackCtrl, SaveLoadSaveGivesTheSameBytes)
{
    CtrlRig xRig(true);
    FakeObjs& rxFakes = *xRig.m_pxFakes;
    CSequence& rxSeq = *xRig.m_pxSequence;
    CActor* pxHero = rxSeq.AddActor(rxFakes.GetGuid(rxFakes.Add("hero", 1)));
    ASSERT_NE(pxHero, nullptr);
    // Starts are spread so that no two items share one: the twelve actor items begin at 0 to 11 s,
    // the thirteen global ones at 12 to 18 s in steps of half a second. All of them lie within the
    // 20 s of the rig's sequence.
    float fStart = 0.0f;
    for (const char* pkKind : {"Anim", "AnimAct", "VisPath", "Beam", "RotAct", "WalkAct", "Link", "Attr", "Flags",
                               "FaceExpr", "ResetCloth", "LipSync"}) {
        std::unique_ptr<CSeqItem> pxItem = cln::NewSeqItemOfDragKind(YStr(pkKind));
        ASSERT_NE(pxItem, nullptr) << pkKind;
        pxItem->SetStart(fStart, false);
        fStart += 1.0f;
        pxHero->AddItem(std::move(pxItem));
    }
    for (const char* pkKind : {"Camera", "CameraEffect", "Cut", "Bink", "DayTime", "Bmp", "Text", "Fading",
                               "TimeFactor", "WideScreen", "Particle", "Light", "Sound"}) {
        std::unique_ptr<CSeqGlobalItem> pxItem = cln::NewSeqGlobalItemOfDragKind(YStr(pkKind));
        ASSERT_NE(pxItem, nullptr) << pkKind;
        pxItem->SetStart(fStart, false);
        fStart += 0.5f;
        // Camera items belong on the camera track, the other global kinds in the list of global
        // items. The kind is read before the pointer is moved away.
        if (pxItem->GetKind() == SeqGlobalKind::Camera) {
            rxSeq.GetCameraTrack().Insert(std::move(pxItem));
        } else {
            rxSeq.GetGlobalItems().Insert(std::move(pxItem));
        }
    }
    Vesk::CCameraParams xParams;
    xParams.m_vEye = Vec3(1.0f, 2.0f, 3.0f);
    xParams.m_vLookAt = Vec3(1.0f, 12.0f, 3.0f);
    ASSERT_NE(rxSeq.AddCamera(YStr("cam"), xParams), nullptr);
    CSeqTrackCtrl* pxCtrl = xRig.m_pxCtrl;
    pxCtrl->SetSequence(&rxSeq);
    pxCtrl->AddActor(pxHero);

    const std::string sFirst = xRig.File("first.seq");
    const std::string sSecond = xRig.File("second.seq");
    const CCameraInfo* pkInfo = rxSeq.GetCamera(0)->GetCameraInfo();
    // Copies of the GUIDs, because Load replaces the camera and its markers. For the same reason
    // pkInfo is fetched again after the load.
    const CGuid xOldEye = pkInfo->GetEye()->GetGuid();
    const CGuid xOldTarget = pkInfo->GetTarget()->GetGuid();
    pxCtrl->Save(YStr(sFirst.c_str()));
    pxCtrl->Load(YStr(sFirst.c_str()));
    pxCtrl->Save(YStr(sSecond.c_str()));
    std::vector<uint8_t> viFirst = CtrlFileBytes(sFirst);
    // An unreadable file gives no bytes, and two empty results would compare as equal, so the
    // first file must be seen to hold something.
    EXPECT_GT(viFirst.size(), 100u);
    // A camera read from a file gives its eye marker the camera's GUID and
    // its target marker a GUID of its own: only those bytes may differ.
    ASSERT_EQ(rxSeq.NumCameras(), 1);
    pkInfo = rxSeq.GetCamera(0)->GetCameraInfo();
    EXPECT_EQ(pkInfo->GetEye()->GetGuid(), pkInfo->GetIdent());
    const std::pair<CGuid, CGuid> axMarkers[] = {{xOldEye, pkInfo->GetEye()->GetGuid()},
                                                 {xOldTarget, pkInfo->GetTarget()->GetGuid()}};
    for (const auto& [krOld, krNew] : axMarkers) {
        const uint8_t* pkOld = krOld.GetBytes();
        // Only the last place where the old GUID occurs is replaced by the new one. Any other byte
        // that differs between the two files still fails the comparison below.
        const auto itAt = std::find_end(viFirst.begin(), viFirst.end(), pkOld, pkOld + CGuid::kiBytes);
        ASSERT_NE(itAt, viFirst.end());
        std::copy(krNew.GetBytes(), krNew.GetBytes() + CGuid::kiBytes, itAt);
    }
    EXPECT_EQ(viFirst, CtrlFileBytes(sSecond));
    EXPECT_EQ(rxSeq.NumActors(), 1);
    EXPECT_EQ(rxSeq.NumCameras(), 1);
    EXPECT_EQ(pxCtrl->NumActorEntries(), 1);
    // The range is taken once, by Load; the earlier SetSequence did not ask for it.
    EXPECT_EQ(xRig.m_xRuler.Count("range"), 1);
}

TEST(SeqTrackCtrl, APresetSavedAndReadBackWritesTheSameBytes)
{
    CtrlRig xRig(true);
    FakeObjs& rxFakes = *xRig.m_pxFakes;
    const CClntHndl xHero = rxFakes.Add("hero", 1);
    // Values picked by the test for the object, so that scale and owner can be recognised in the
    // file and again on the object made from the preset.
    rxFakes.Obj(xHero).m_xPlace.m_fScale = 2.5f;
    rxFakes.Obj(xHero).m_xPlace.m_iOwner = 3;
    rxFakes.Obj(xHero).m_dwFlags2 = 0x40u;
    CSequence& rxSeq = *xRig.m_pxSequence;
    CActor* pxHero = rxSeq.AddActor(rxFakes.GetGuid(xHero));
    CSeqTrackCtrl* pxCtrl = xRig.m_pxCtrl;
    pxCtrl->SetSequence(&rxSeq);
    const std::string sFile = xRig.File("hero.preset");
    ASSERT_TRUE(pxCtrl->SaveActorPreset(pxHero->GetGuid(), YStr(sFile.c_str())));

    const std::vector<uint8_t> viFile = CtrlFileBytes(sFile);
    CActorPreset xPreset;
    {
        // The reading archive and its stream live only in this block. An archive still open
        // afterwards means that the preset was read without failing.
        tltest::ByteStream xIn(viFile);
        YArc xArc;
        xArc.OpenRead(&xIn);
        xPreset.DoYArc(xArc);
        ASSERT_TRUE(xArc.IsOpen());
    }
    EXPECT_EQ(xPreset.GetObjClass(), YStr("Hero"));
    EXPECT_FLOAT_EQ(xPreset.GetScale(), 2.5f);
    EXPECT_EQ(xPreset.GetOwner(), 3);
    tltest::ByteStream xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    xPreset.DoYArc(xArc);
    EXPECT_EQ(xOut.m_viBytes, viFile);

    // Two ways to fail: an object with no actor in the sequence, and a folder that does not exist.
    EXPECT_FALSE(pxCtrl->SaveActorPreset(rxFakes.GetGuid(rxFakes.Add("stranger", 9)), YStr(sFile.c_str())));
    EXPECT_FALSE(pxCtrl->SaveActorPreset(pxHero->GetGuid(), YStr(xRig.File("no/folder/x.preset").c_str())));

    // The preset makes a new actor that owns its new object.
    ASSERT_TRUE(pxCtrl->CreateActor(xPreset, Vec3(4.0f, 5.0f, 6.0f), Quat()));
    ASSERT_EQ(rxSeq.NumActors(), 2);
    CActor* pxMade = rxSeq.GetActor(1);
    EXPECT_TRUE(pxMade->OwnsObj());
    EXPECT_NE(pxMade->GetGuid(), pxHero->GetGuid());
    // The position comes from the call, while scale and owner come from the preset.
    const cln::SeqObjPlace xPlace = rxFakes.GetPlace(pxMade->GetObjHandle());
    EXPECT_FLOAT_EQ(xPlace.m_vPos.y, 5.0f);
    EXPECT_FLOAT_EQ(xPlace.m_fScale, 2.5f);
    EXPECT_EQ(xPlace.m_iOwner, 3);
    // One group, not two: hero was added to the sequence but never to the control, and only the
    // newly made actor is shown by CreateActor.
    EXPECT_EQ(pxCtrl->NumActorEntries(), 1);
    const CClntHndl xGhost = rxFakes.Add("ghost", 7);
    // Taking a preset from an object of an unknown class works; creating from it fails and must
    // leave no half-made actor behind.
    rxFakes.Obj(xGhost).m_sClass = YStr("NoSuchClass");
    CActorPreset xBad;
    xBad.InitFromObject(xGhost);
    EXPECT_FALSE(pxCtrl->CreateActor(xBad, Vec3(), Quat()));
    EXPECT_EQ(rxSeq.NumActors(), 2);
}

// Moving the base object marks the sequence dirty in any mode; in edit
// mode the selected path item of the moved object's actor gets a key at
// the ruler's frame, another actor's object gets none.
TEST(SeqTrackCtrl, WorldEditsBecomeKeysOfTheSelectedItemInEditMode)
{
    // Real objects of the manager instead of the fakes, as OnObjectMoved takes the object itself.
    CtrlRig xRig;
    objtest::TestObj* pxBase = xRig.AddObj();
    objtest::TestObj* pxHeroObj = xRig.AddObj();
    objtest::TestObj* pxOtherObj = xRig.AddObj();
    CSequence& rxSeq = *xRig.m_pxSequence;
    rxSeq.SetBasePosObj(pxBase->GetHandle());
    CActor* pxHero = rxSeq.AddActor(pxHeroObj->GetGuid());
    CActor* pxOther = rxSeq.AddActor(pxOtherObj->GetGuid());
    ASSERT_NE(pxOther, nullptr);
    CItemVisPath& rxPath = CtrlAddItem<CItemVisPath>(*pxHero, 1.0f, 4.0f);
    CSeqTrackCtrl* pxCtrl = xRig.m_pxCtrl;
    pxCtrl->SetSequence(&rxSeq);
    pxCtrl->AddActor(pxHero);
    pxCtrl->AddActor(pxOther);
    // The window exists only because AddActor has given the actor its tracks; selecting works on
    // windows, not on items.
    CItemCtrl* pxWindow = CtrlWindowOf(rxPath);
    ASSERT_NE(pxWindow, nullptr);
    pxCtrl->SelectElement(pxWindow);
    ASSERT_EQ(pxCtrl->GetSelectedItem(), pxWindow);

    // Setting the sequence up may have marked it already, so the flag is cleared to make the mark
    // below the result of the move.
    rxSeq.ClearDirty();
    // The position is set first and reported afterwards, since the key takes it from the object.
    pxHeroObj->SetPos(7.0f, 8.0f, 0.0f);
    // The base object's move marks the sequence but reports false, the same result as for a move
    // that sets no key.
    EXPECT_FALSE(pxCtrl->OnObjectMoved(*pxBase));
    EXPECT_TRUE(rxSeq.IsDirty());
    const int32_t iKeys = rxPath.GetVisPath()->NumPosKeys();
    EXPECT_FALSE(pxCtrl->OnObjectMoved(*pxHeroObj));
    EXPECT_EQ(rxPath.GetVisPath()->NumPosKeys(), iKeys);

    pxCtrl->SetEditMode(true);
    // Frame 75 at 25 frames a second is 3 s. The item starts at 1 s, so its key belongs at 2 s on
    // the path's own clock.
    xRig.m_xRuler.m_iFrame = 75;
    xRig.m_xRuler.m_vsJournal.clear();
    EXPECT_FALSE(pxCtrl->OnObjectMoved(*pxOtherObj));
    EXPECT_EQ(rxPath.GetVisPath()->NumPosKeys(), iKeys);
    EXPECT_TRUE(pxCtrl->OnObjectMoved(*pxHeroObj));
    const ZEM::CVisualisationPath& krPath = *rxPath.GetVisPath();
    ASSERT_EQ(krPath.NumPosKeys(), iKeys + 1);
    bool bFound = false;
    for (int32_t i = 0; i < krPath.NumPosKeys(); ++i) {
        // Key times are computed numbers and get a small tolerance; the x of 7 shows that the key
        // holds the object's position.
        if (std::fabs(krPath.PosKeyTime(i) - 2.0) < 1e-4 && krPath.GetPosKey(i).m_vPos.x == 7.0f) {
            bFound = true;
        }
    }
    EXPECT_TRUE(bFound) << "a key at frame 75 (3 s), 2 s into the item";
    // The journal was cleared before both moves, so the single refresh belongs to hero's object
    // and the other actor's object caused none.
    EXPECT_EQ(xRig.m_xRuler.Count("keys"), 1);
}

// A selected sound window's marker moved in the world moves its item, in
// any mode.
TEST(SeqTrackCtrl, AMovedMarkerOfTheSelectedWindowMovesItsItem)
{
    CtrlRig xRig;
    CSequence& rxSeq = *xRig.m_pxSequence;
    auto pxSound = std::make_unique<CItemSound>();
    CItemSound& rxSound = *pxSound;
    rxSound.SetStart(1.0f, false);
    // Must be the same code as the tracktype of the track below, or the item would get no window
    // there.
    rxSound.SetTrackId(cln::SeqCodeOf("Snd1"));
    // Set before the window is made and selected, so that there is a marker to move.
    rxSound.SetType(CItemSound::kiPositional);
    rxSeq.GetGlobalItems().Insert(std::move(pxSound));
    CSeqTrackCtrl* pxCtrl = xRig.m_pxCtrl;
    auto* pxContainer = new CTrackContainer();
    pxCtrl->AddChild(pxContainer);
    auto* pxTrack = new CGlobalTrack();
    pxTrack->SetAttrib("tracktype", "Snd1");
    pxContainer->AddChild(pxTrack);
    pxContainer->AddTrack(pxTrack);
    pxCtrl->AddTrackContainer(pxContainer);
    pxCtrl->SetSequence(&rxSeq);
    CItemCtrl* pxWindow = CtrlWindowOf(rxSound);
    ASSERT_NE(pxWindow, nullptr);
    pxCtrl->SelectElement(pxWindow);
    CObj* pxMarker = pxWindow->GetMarkerObj();
    ASSERT_NE(pxMarker, nullptr);
    pxMarker->SetPos(3.0f, 4.0f, 5.0f);
    // The edit mode was never turned on, and the move is still taken: the item now has the
    // marker's position.
    EXPECT_TRUE(pxCtrl->OnObjectMoved(*pxMarker));
    EXPECT_EQ(rxSound.GetPosition().y, 4.0f);
}

// A camera's eye keys its position, its field of view the value track; a
// selected marker hands its camera to the ruler; camera mode keeps the
// device on the editor's camera.
TEST(SeqTrackCtrl, CameraMarkersKeyTheirCameraAndCameraModeKeepsTheEditorsView)
{
    CtrlRig xRig;
    CSequence& rxSeq = *xRig.m_pxSequence;
    Vesk::CCameraParams xParams;
    xParams.m_vEye = Vec3(1.0f, 2.0f, 3.0f);
    xParams.m_vLookAt = Vec3(1.0f, 12.0f, 3.0f);
    CSeqCamera* pxCamera = rxSeq.AddCamera(YStr("cam"), xParams);
    ASSERT_NE(pxCamera, nullptr);
    CCameraEyeObj* pxEye = pxCamera->GetCameraInfo()->GetEye();
    ASSERT_NE(pxEye, nullptr);
    CSeqTrackCtrl* pxCtrl = xRig.m_pxCtrl;
    pxCtrl->SetSequence(&rxSeq);

    // Outside edit mode the moved eye reports false and leaves the camera's path without keys.
    xRig.m_xRuler.m_iFrame = 10;
    EXPECT_FALSE(pxCtrl->OnObjectMoved(*pxEye));
    EXPECT_TRUE(pxCamera->UsePath().GetPosKeys().empty());
    pxCtrl->SetEditMode(true);
    pxEye->SetPos(5.0f, 0.0f, 0.0f);
    EXPECT_TRUE(pxCtrl->OnObjectMoved(*pxEye));
    // The first edit of an empty path gives two keys, not one; the key for the ruler's frame is
    // the second and KeyFrame turns its time back into 10.
    ASSERT_EQ(pxCamera->UsePath().GetPosKeys().size(), 2u);
    EXPECT_EQ(CSeqCamera::KeyFrame(pxCamera->UsePath().GetPosKeys()[1].m_iTime), 10);
    // A changed field of view has its own call and its own list of keys. It also goes from no keys
    // to two, the new value in the second.
    pxEye->SetFOV(0.5f);
    pxCtrl->OnCameraFovChanged(*pxCamera->GetCameraInfo());
    ASSERT_EQ(pxCamera->UsePath().GetValueKeys().size(), 2u);
    EXPECT_FLOAT_EQ(pxCamera->UsePath().GetValueKeys()[1].m_fValue, 0.5f);

    // A GUID that belongs to no eye marker leaves the ruler without a camera.
    pxCtrl->SelectCameraEye(cln::SeqNewGuid());
    EXPECT_EQ(xRig.m_xRuler.m_pxCamera, nullptr);
    pxCtrl->SelectCameraEye(pxEye->GetGuid());
    EXPECT_EQ(xRig.m_xRuler.m_pxCamera, pxCamera);

    // An active index and a playing sequence are enough to have an active camera. Camera mode
    // alone takes it away, although index and playing state stay as they are.
    rxSeq.SetActiveCameraIdx(0);
    rxSeq.SetPlaying(true);
    EXPECT_NE(rxSeq.GetActiveCamera(), nullptr);
    pxCtrl->SetCamMode(true);
    EXPECT_EQ(rxSeq.GetActiveCamera(), nullptr);
    rxSeq.SetPlaying(false);
}

// The desktop, the ruler and the handles follow the selection; a deleted
// selected window leaves none.
TEST(SeqTrackCtrl, SelectionMovesHandlesAndADeletedWindowLeavesNone)
{
    CtrlRig xRig;
    objtest::TestObj* pxHeroObj = xRig.AddObj();
    CSequence& rxSeq = *xRig.m_pxSequence;
    CActor* pxHero = rxSeq.AddActor(pxHeroObj->GetGuid());
    CItemAttr& rxFirst = CtrlAddItem<CItemAttr>(*pxHero, 1.0f, 1.0f);
    CItemAttr& rxSecond = CtrlAddItem<CItemAttr>(*pxHero, 4.0f, 1.0f);
    CSeqTrackCtrl* pxCtrl = xRig.m_pxCtrl;
    pxCtrl->SetSequence(&rxSeq);
    pxCtrl->AddActor(pxHero);
    CItemCtrl* pxFirst = CtrlWindowOf(rxFirst);
    CItemCtrl* pxSecond = CtrlWindowOf(rxSecond);
    ASSERT_NE(pxFirst, nullptr);
    ASSERT_NE(pxSecond, nullptr);

    // A click selects (and focuses) the bar.
    const auto fnClick = [](const CItemCtrl& p_krWindow) {
        const YRct xRect = p_krWindow.GetAbsRect();
        EditorRig::Press((xRect.left + xRect.right) / 2, (xRect.top + xRect.bottom) / 2);
        EditorRig::Release((xRect.left + xRect.right) / 2, (xRect.top + xRect.bottom) / 2);
    };
    fnClick(*pxFirst);
    EXPECT_TRUE(pxFirst->IsSelected());
    // One click reaches three places that each keep the selected window: the control, the ruler
    // and the mode. The deletion at the end has to clear all of them.
    EXPECT_EQ(pxCtrl->GetSelectedItem(), pxFirst);
    EXPECT_EQ(xRig.m_xRuler.m_pxItem, pxFirst);
    EXPECT_EQ(xRig.m_xHost.m_xMode.m_pxSeqEdItem, pxFirst);
    EXPECT_TRUE(pxFirst->GetStartHandle()->IsShown());
    fnClick(*pxSecond);
    EXPECT_FALSE(pxFirst->IsSelected());
    EXPECT_FALSE(pxFirst->GetStartHandle()->IsShown());
    EXPECT_TRUE(pxSecond->GetStartHandle()->IsShown());
    EXPECT_EQ(xRig.m_xRuler.m_pxItem, pxSecond);

    // Deletes only the window; the item itself stays with its actor. A pointer left in any of the
    // three places would refer to freed memory.
    delete pxSecond;
    EXPECT_EQ(pxCtrl->GetSelectedItem(), nullptr);
    EXPECT_EQ(xRig.m_xRuler.m_pxItem, nullptr);
    EXPECT_EQ(xRig.m_xHost.m_xMode.m_pxSeqEdItem, nullptr);
}

namespace {

// A script object that has the control's four events and records them.
class CtrlScript : public Weve::CWindowScriptObject
{
public:
    // A name that begins with OnItem or OnUpdate is recorded and answered as handled; rfind with
    // position 0 tests just the beginning. Any other method is reported as not present. " window"
    // is added when the arguments carry a window.
    int32_t CallMethod(const char* p_pkMethod, const Weve::SScriptArgs& p_krArgs) override
    {
        const std::string sMethod(p_pkMethod);
        if (sMethod.rfind("OnItem", 0) != 0 && sMethod.rfind("OnUpdate", 0) != 0) {
            return Weve::kiScriptNoMethod;
        }
        m_vsCalls.push_back(sMethod + (p_krArgs.m_pxWindow != nullptr ? " window" : ""));
        return Weve::kiScriptTrue;
    }
    YStr GetClassName() const override { return "CMySeqTrackCtrl"; }
    // Empty because the test keeps this object on the stack, so it must not be deleted through
    // here.
    void DeleteInstance() override {}
    std::vector<std::string> m_vsCalls;
};

}  // namespace

TEST(SeqTrackCtrl, TheScriptHearsSelectionsChangesAndThePanelEvents)
{
    CtrlRig xRig;
    objtest::TestObj* pxHeroObj = xRig.AddObj();
    CSequence& rxSeq = *xRig.m_pxSequence;
    CActor* pxHero = rxSeq.AddActor(pxHeroObj->GetGuid());
    CItemAttr& rxItem = CtrlAddItem<CItemAttr>(*pxHero, 1.0f, 1.0f);
    CSeqTrackCtrl* pxCtrl = xRig.m_pxCtrl;
    CtrlScript xScript;
    // Attached before the sequence is set, so the events of the setup calls are recorded as well.
    pxCtrl->AttachScriptObject(&xScript);
    pxCtrl->SetSequence(&rxSeq);
    pxCtrl->AddActor(pxHero);
    CItemCtrl* pxWindow = CtrlWindowOf(rxItem);
    ASSERT_NE(pxWindow, nullptr);
    pxCtrl->SetEditMode(true);
    pxCtrl->SetCamMode(false);
    pxCtrl->SelectElement(pxWindow);
    pxCtrl->OnItemDataChanged(*pxWindow);
    pxCtrl->Refresh();
    // Three panel updates come before the selection. The selection and the data change carry their
    // window; the panel updates carry none.
    EXPECT_EQ(xScript.m_vsCalls, (std::vector<std::string>{"OnUpdateControlPanel", "OnUpdateControlPanel",
                                                           "OnUpdateControlPanel", "OnItemCtrlSelect window",
                                                           "OnItemDataChanged window", "OnUpdateControlPanel"}));
    // xScript is destroyed before the rig, which was declared earlier, so the control has to let
    // go of it first.
    pxCtrl->AttachScriptObject(nullptr);
}

TEST(SeqTrackCtrl, TheRulerFollowsTheTimeWithoutNotification)
{
    CtrlRig xRig;
    xRig.m_pxCtrl->SetSequence(xRig.m_pxSequence.get());
    xRig.m_pxSequence->SetTime(3.0, false);
    xRig.m_xRuler.m_vsJournal.clear();
    cln::SeqEditorFrame(xRig.m_pxCtrl);
    // A null control is accepted; the single line in the journal comes from the call before.
    cln::SeqEditorFrame(nullptr);
    // The expected line has no " notify". The frame is the time multiplied by 25 and rounded to
    // the nearest whole, here 3 * 25 = 75.
    EXPECT_EQ(xRig.m_xRuler.m_vsJournal,
              std::vector<std::string>{
                  "pos " + std::to_string(static_cast<int32_t>(std::rint(xRig.m_pxSequence->GetTime() * 25.0)))});
    EXPECT_EQ(xRig.m_xRuler.m_iFrame, 75);
}

namespace {

struct CtrlCanvas
{
    // The context needs the device and the device the bitmap, which their declaration order below
    // provides. The canvas starts opaque white, so a pixel that nothing has painted reads
    // 0xFFFFFFFF.
    CtrlCanvas() : m_xContext(&m_xDevice)
    {
        m_xContext.SetClip(YRct(0, 0, 640, 240));
        m_xContext.FillRect(YRct(0, 0, 640, 240), YColor(0xFFFFFFFFu), false);
    }
    uint32_t At(int32_t p_iX, int32_t p_iY) { return m_xDevice.GetPixel(p_iX, p_iY).GetARGB(); }
    Weve::CBitmap m_xBitmap{640, 240, true};
    Weve::CBitmapDevice m_xDevice{m_xBitmap};
    Weve::CPaintContext m_xContext;
};

// Gets the expected colour by painting one pixel through the same kind of context, so the tests
// need no copy of the toolkit's blending and rounding.
uint32_t CtrlBlendOnWhite(uint32_t p_dwOver)
{
    CtrlCanvas xCanvas;
    xCanvas.m_xContext.FillRect(YRct(0, 0, 1, 1), YColor(p_dwOver), true);
    return xCanvas.At(0, 0);
}

}  // namespace

// Two overlapping items crossed out in red over their windows' common
// rectangle, a Cut range shaded, the time line red.
TEST(SeqTrackCtrl, TheOverlayCrossesOverlapsShadesCutsAndDrawsTheTime)
{
    CtrlRig xRig;
    objtest::TestObj* pxHeroObj = xRig.AddObj();
    CSequence& rxSeq = *xRig.m_pxSequence;
    CActor* pxHero = rxSeq.AddActor(pxHeroObj->GetGuid());
    // The items cover 2 to 6 s and 4 to 8 s, so they overlap from 4 to 6 s. The Cut at 12 to 14 s
    // and the time at 17 s lie to the right of both, so the three markings do not mix.
    CItemAttr& rxFirst = CtrlAddItem<CItemAttr>(*pxHero, 2.0f, 4.0f);
    CItemAttr& rxSecond = CtrlAddItem<CItemAttr>(*pxHero, 4.0f, 4.0f);
    auto pxCut = std::make_unique<CItemCut>();
    pxCut->SetStart(12.0f, false);
    pxCut->SetLength(2.0f, false);
    rxSeq.GetGlobalItems().Insert(std::move(pxCut));
    rxSeq.SetTime(17.0, false);
    CSeqTrackCtrl* pxCtrl = xRig.m_pxCtrl;
    pxCtrl->SetSequence(&rxSeq);
    pxCtrl->AddActor(pxHero);
    // Rectangles are read only after the layout has run; the expected pixels below are derived
    // from them.
    pxCtrl->Relayout();
    pxCtrl->RelayoutAll();
    ASSERT_FALSE(pxHero->GetOverlaps().empty());
    const CItemCtrl* pkFirst = CtrlWindowOf(rxFirst);
    const CItemCtrl* pkSecond = CtrlWindowOf(rxSecond);
    ASSERT_NE(pkFirst, nullptr);
    ASSERT_NE(pkSecond, nullptr);
    YRct xBoth;
    // Writes the common rectangle into xBoth. It has to be more than 4 pixels each way, so that
    // the row 3 pixels below its top is still inside the outline.
    pkFirst->GetAbsRect().Intersect(xBoth, pkSecond->GetAbsRect());
    ASSERT_GT(xBoth.right - xBoth.left, 4);
    ASSERT_GT(xBoth.bottom - xBoth.top, 4);
    const Weve::CWindow* pkView = pxCtrl->GetView();
    const YRct xArea = pkView->GetAbsRect();
    const float fPixels = pxCtrl->GetPixelsPerFrame();
    ASSERT_GT(fPixels, 0.0f);

    CtrlCanvas xCanvas;
    // The canvas has the size of the desktop, so absolute window coordinates can be used on it
    // directly.
    pxCtrl->PaintOverlay(xCanvas.m_xContext);
    // The outline's corners; on a row near the top, inside the outline,
    // just the two diagonals' runs.
    for (const YPnt& krAt : {YPnt(xBoth.left, xBoth.top), YPnt(xBoth.right - 1, xBoth.bottom - 1),
                             YPnt(xBoth.right - 1, xBoth.top), YPnt(xBoth.left, xBoth.bottom - 1)}) {
        EXPECT_EQ(xCanvas.At(krAt.x, krAt.y), 0xFFFF0000u) << krAt.x << "," << krAt.y;
    }
    int32_t iRedRuns = 0;
    for (int32_t iX = xBoth.left + 1; iX < xBoth.right - 1; ++iX) {
        // Counts the places where red begins, a red pixel with a different colour on its left. A
        // diagonal that covers several pixels of the row is therefore counted once.
        iRedRuns += xCanvas.At(iX, xBoth.top + 3) == 0xFFFF0000u && xCanvas.At(iX - 1, xBoth.top + 3) != 0xFFFF0000u;
    }
    EXPECT_EQ(iRedRuns, 2);

    // The Cut runs from 12 s to 14 s, frames 300 to 350. Each edge is multiplied out first and
    // then cut down to a whole pixel; rounding instead could shift it by one.
    const int32_t iCutLeft = xArea.left + static_cast<int32_t>(std::trunc(fPixels * 300));
    const int32_t iCutRight = xArea.left + static_cast<int32_t>(std::trunc(fPixels * 350));
    const uint32_t dwShade = CtrlBlendOnWhite(CSeqTrackCtrl::kdwCutColour);
    EXPECT_EQ(xCanvas.At(iCutLeft, xArea.top), dwShade);
    EXPECT_EQ(xCanvas.At(iCutRight - 1, xArea.bottom - 1), dwShade);
    // The range includes its left column and excludes its right one, and the shade begins at the
    // top row of the view's area and not above it.
    EXPECT_EQ(xCanvas.At(iCutLeft - 1, xArea.top + 2), 0xFFFFFFFFu);
    EXPECT_EQ(xCanvas.At(iCutRight, xArea.top + 2), 0xFFFFFFFFu);
    EXPECT_EQ(xCanvas.At(iCutLeft, xArea.top - 1), 0xFFFFFFFFu);

    // 17 s is frame 425. The line runs from the top row of the area to the bottom row, and the
    // column to its right stays white.
    const int32_t iNow = xArea.left + static_cast<int32_t>(std::trunc(fPixels * 425));
    EXPECT_EQ(xCanvas.At(iNow, xArea.top), 0xFFFF0000u);
    EXPECT_EQ(xCanvas.At(iNow, xArea.bottom - 1), 0xFFFF0000u);
    EXPECT_EQ(xCanvas.At(iNow + 1, xArea.top + 2), 0xFFFFFFFFu);
}
