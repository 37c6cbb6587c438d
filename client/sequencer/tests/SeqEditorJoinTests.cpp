// The sequence editor's track control and its time ruler together: the
// sequence, the modes, the selection, the ruler's moves and ranges, the
// camera key rows and a loaded file, each seen from the other side.
#include "ClnObjTestSupport.h"
#include "SeqCameraSupport.h"
#include "SeqEditorRig.h"
#include "clnObjects/clnCameraInfo.h"
#include "clnSeq/clnItemPropView.h"
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqCamera.h"
#include "clnSeq/clnSeqRuler.h"
#include "clnSeq/clnSeqTrackCtrl.h"
#include "clnWorld/clnCameraPathFace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace seqtest;

namespace {

using KeyList = std::vector<int32_t>;

// The control and a 450-pixel ruler above it on a 640 x 400 desktop, over
// the object manager in the level editor, linked through the control. The
// sequence lasts 20 s and shows frames 0 .. 99 (4.5 pixels a frame).
class JoinRig
{
public:
    JoinRig()
    {
        const char* apkFiles[4] = {"seq_drag_start_inactive.tga", "seq_drag_start_active.tga",
                                   "seq_drag_end_inactive.tga", "seq_drag_end_active.tga"};
        for (int32_t i = 0; i < 4; ++i) {
            RigWriteImage(m_xRoot / "Data/Base/UI/Leveleditor" / apkFiles[i], kadwRigImageColours[i]);
        }
        m_xHost.m_sDataRoot = YStr(m_xRoot.Path().generic_string().c_str());
        m_xServices.m_xMode.m_iKind = cln::IModeView::kiKindLevelEditor;
        m_xObjMgr.GetCameras().SetPathMaker(&cln::MakeCameraPathAdapter);
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(&m_xPlatform);
        Weve::CWindowMgr::Get().SetScriptSystem(&m_xScripts);
        m_pxDesktop = new Weve::CWindow();
        Weve::CWindowMgr::Get().AddDevice(&m_xDevice, 0, 0, 640, 400, m_pxDesktop);
        m_pxRuler = Show(new CSeqRuler(), 0, 0, 450, CSeqRuler::kiHeight);
        m_pxCtrl = Show(new CSeqTrackCtrl(), 0, 70, 640, 300);
        m_pxSequence->SetLength(20.0);
        m_pxSequence->SetMarkOut(99.0 / 25.0);
        m_pxCtrl->SetRuler(m_pxRuler);
    }
    ~JoinRig()
    {
        delete m_pxCtrl;
        delete m_pxRuler;
        m_pxSequence.reset();
        Weve::CWindowMgr::Get().RemoveDevice(&m_xDevice);
        delete m_pxDesktop;
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(nullptr);
    }
    JoinRig(const JoinRig&) = delete;
    JoinRig& operator=(const JoinRig&) = delete;

    template <class TWindow>
    TWindow* Show(TWindow* p_pxWindow, int32_t p_iX, int32_t p_iY, int32_t p_iWidth, int32_t p_iHeight)
    {
        m_pxDesktop->AddChild(p_pxWindow);
        p_pxWindow->SetPos(p_iX, p_iY);
        p_pxWindow->SetSize(p_iWidth, p_iHeight);
        p_pxWindow->SetVisible(true);
        return p_pxWindow;
    }
    CSequence& Seq() { return *m_pxSequence; }
    // An actor of a new real object.
    CActor* AddActor()
    {
        auto* pxObj = new objtest::TestObj(objtest::TypeCode("PEAS"));
        pxObj->SetGuid(cln::SeqNewGuid());
        m_xObjMgr.AddObj(pxObj);
        return Seq().AddActor(pxObj->GetGuid());
    }
    // A camera with position keys at the frames.
    CSeqCamera& Camera(std::initializer_list<int32_t> p_aiFrames)
    {
        CSeqCamera& rxCamera =
            *Seq().AddCamera(YStr("cam"), seqcamtest::CamParams(Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f)));
        for (const int32_t iFrame : p_aiFrames) {
            rxCamera.UsePath().AddPosKey(Vec3(static_cast<float>(iFrame), 0.0f, 0.0f), iFrame / 25.0);
        }
        return rxCamera;
    }
    static KeyList PosFrames(CSeqCamera& p_rxCamera)
    {
        KeyList viFrames;
        for (const cln::SCamPosKey& krKey : p_rxCamera.UsePath().GetPosKeys()) {
            viFrames.push_back(CSeqCamera::KeyFrame(krKey.m_iTime));
        }
        return viFrames;
    }
    // Press, move and release the left button at desktop points.
    static void Drag(int32_t p_iFromX, int32_t p_iFromY, int32_t p_iToX, int32_t p_iToY)
    {
        EditorRig::Press(p_iFromX, p_iFromY);
        EditorRig::MoveTo(p_iToX, p_iToY);
        EditorRig::Release(p_iToX, p_iToY);
    }
    static void Click(const Weve::CWindow& p_krWindow)
    {
        const YRct xRect = p_krWindow.GetAbsRect();
        const int32_t iX = (xRect.left + xRect.right) / 2;
        const int32_t iY = (xRect.top + xRect.bottom) / 2;
        Drag(iX, iY, iX, iY);
    }
    std::string File(const char* p_pkName) const { return (m_xRoot.Path() / p_pkName).generic_string(); }

    tltest::CTempDir m_xRoot{"seq-join-"};
    SeqHost m_xHost;
    objtest::ObjServices m_xServices;
    CObjMgr m_xObjMgr{m_xServices};
    wefatest::CTestUIPlatform m_xPlatform;
    wefatest::CTestScriptSystem m_xScripts;
    Weve::CBitmap m_xBitmap{640, 400, true};
    Weve::CBitmapDevice m_xDevice{m_xBitmap};
    Weve::CWindow* m_pxDesktop = nullptr;
    CSeqRuler* m_pxRuler = nullptr;
    CSeqTrackCtrl* m_pxCtrl = nullptr;
    std::unique_ptr<CSequence> m_pxSequence = std::make_unique<CSequence>(0.0);
};

void JoinAddPath(CActor& p_rxActor, float p_fStart)
{
    auto pxItem = std::make_unique<CItemVisPath>();
    pxItem->SetStart(p_fStart, false);
    pxItem->SetLength(2.0f, false);
    p_rxActor.AddItem(std::move(pxItem));
}

}  // namespace

// The shown sequence reaches the ruler's range and number fields; another
// sequence takes the place of the first one's time and keyed camera.
TEST(SeqEditorJoin, TheControlsSequenceIsTheRulers)
{
    JoinRig xRig;
    CSeqRuler& rxRuler = *xRig.m_pxRuler;
    EXPECT_EQ(rxRuler.GetSequence(), nullptr);
    xRig.m_pxCtrl->SetSequence(&xRig.Seq());
    EXPECT_EQ(rxRuler.GetSequence(), &xRig.Seq());
    EXPECT_EQ(rxRuler.GetStartFrame(), 0);
    EXPECT_EQ(rxRuler.GetEndFrame(), 99);
    EXPECT_EQ(rxRuler.GetLength(), 500);
    EXPECT_FLOAT_EQ(rxRuler.GetPixelsPerFrame(), 4.5f);
    EXPECT_EQ(rxRuler.GetField(false)->GetValueInt(), 0);
    EXPECT_EQ(rxRuler.GetField(true)->GetValueInt(), 99);
    EXPECT_EQ(rxRuler.GetField(true)->GetMax(), 500.0);

    CSeqCamera& rxCamera = xRig.Camera({10, 30});
    xRig.m_pxCtrl->SelectCameraEye(rxCamera.GetCameraInfo()->GetEye()->GetGuid());
    EXPECT_EQ(rxRuler.GetSeqCamera(), &rxCamera);
    EXPECT_EQ(rxRuler.SetRulerPos(50, true), 50);

    // Another start: the other sequence is at another time.
    CSequence xOther(1.0);
    xOther.SetLength(8.0);
    xOther.SetMarkIn(0.4);
    xOther.SetMarkOut(4.0);
    xRig.m_pxCtrl->SetSequence(&xOther);
    EXPECT_EQ(rxRuler.GetSequence(), &xOther);
    EXPECT_EQ(rxRuler.GetStartFrame(), 10);
    EXPECT_EQ(rxRuler.GetEndFrame(), 100);
    EXPECT_EQ(rxRuler.GetField(false)->GetValueInt(), 10);
    EXPECT_EQ(rxRuler.GetField(true)->GetMax(), 200.0);
    // The first sequence's camera and frame are not the new one's.
    EXPECT_EQ(rxRuler.GetSeqCamera(), nullptr);
    EXPECT_TRUE(rxRuler.GetEntries().empty());
    ASSERT_NE(cln::SeqFrameD(xOther.GetTime()), 50);
    EXPECT_EQ(rxRuler.GetCurrentFrame(), cln::SeqFrameD(xOther.GetTime()));
    EXPECT_EQ(rxRuler.SetRulerPos(50, true), 50);
    EXPECT_NEAR(xOther.GetTime(), 2.0, 1e-6);
    xRig.m_pxCtrl->SetSequence(nullptr);
}

// Edit mode turns the slider band red and lets a camera's key be dragged.
TEST(SeqEditorJoin, EditModeReddensTheBandAndLetsKeysBeDragged)
{
    JoinRig xRig;
    CSeqRuler& rxRuler = *xRig.m_pxRuler;
    CSeqCamera& rxCamera = xRig.Camera({10, 30});
    xRig.m_pxCtrl->SetSequence(&xRig.Seq());
    xRig.m_pxCtrl->SelectCameraEye(rxCamera.GetCameraInfo()->GetEye()->GetGuid());
    const uint32_t dwRed = PaintQuant(CSeqRuler::kdwBandEdit);
    const uint32_t dwGrey = PaintQuant(CSeqRuler::kdwBand);
    struct Case
    {
        bool m_bEdit;
        uint32_t m_dwBand;
        KeyList m_viKeys;
    };
    // From frame 10 to frame 40 (x 180).
    for (const Case& krCase : {Case{false, dwGrey, {10, 30}}, Case{true, dwRed, {30, 40}}}) {
        SCOPED_TRACE(krCase.m_bEdit);
        xRig.m_pxCtrl->SetEditMode(krCase.m_bEdit);
        PaintedWindow xPainted(rxRuler);
        EXPECT_EQ(xPainted.At(300, 5), krCase.m_dwBand);
        JoinRig::Drag(48, 20, 180, 20);
        EXPECT_EQ(JoinRig::PosFrames(rxCamera), krCase.m_viKeys);
    }
}

// A VisPath window selected by a click hands itself and its keys to the
// ruler; in edit mode the ruler then stays after the item's first frame.
TEST(SeqEditorJoin, ASelectedPathWindowKeepsTheRulerAfterItsStartInEditMode)
{
    struct Case
    {
        bool m_bEdit;
        int32_t m_iLowest;
        // The sequence's time after the click; negative: unchanged.
        double m_fTime;
    };
    for (const Case& krCase : {Case{false, 0, -1.0}, Case{true, 26, 26.0 / 25.0}}) {
        SCOPED_TRACE(krCase.m_bEdit);
        JoinRig xRig;
        CActor* pxActor = xRig.AddActor();
        JoinAddPath(*pxActor, 1.0f);
        xRig.m_pxCtrl->SetSequence(&xRig.Seq());
        xRig.m_pxCtrl->AddActor(pxActor);
        auto* pxWindow = dynamic_cast<CItemCtrl*>(xRig.m_pxCtrl->GetTrackElement(0));
        ASSERT_NE(pxWindow, nullptr);
        xRig.m_pxCtrl->SetEditMode(krCase.m_bEdit);
        const double fBefore = xRig.Seq().GetTime();
        JoinRig::Click(*pxWindow);
        EXPECT_EQ(xRig.m_pxCtrl->GetSelectedItem(), pxWindow);
        EXPECT_EQ(xRig.m_pxRuler->GetItem(), pxWindow);
        std::vector<SeqKeyEntry> vxKeys;
        pxWindow->GetKeys(vxKeys);
        EXPECT_FALSE(vxKeys.empty());
        EXPECT_EQ(xRig.m_pxRuler->GetEntries().size(), vxKeys.size());
        EXPECT_EQ(xRig.m_pxRuler->GetLowestFrame(), krCase.m_iLowest);
        EXPECT_NEAR(xRig.Seq().GetTime(), krCase.m_fTime < 0.0 ? fBefore : krCase.m_fTime, 1e-6);
        EXPECT_EQ(xRig.m_pxCtrl->GetRulerFrame(), krCase.m_iLowest);
        // The slider box dragged to the far left stops there too.
        const auto fnDragBoxLeft = [&] {
            const YRct& krBox = xRig.m_pxRuler->GetCursorBox();
            JoinRig::Drag((krBox.left + krBox.right) / 2, 7, 0, 7);
            return xRig.m_pxRuler->GetCurrentFrame();
        };
        xRig.m_pxRuler->SetRulerPos(40, true);
        EXPECT_EQ(fnDragBoxLeft(), krCase.m_iLowest);
        // Once edit mode is off, nothing stops the ruler.
        xRig.m_pxCtrl->SetEditMode(false);
        EXPECT_EQ(xRig.m_pxRuler->GetLowestFrame(), 0);
        xRig.m_pxRuler->SetRulerPos(40, true);
        EXPECT_EQ(fnDragBoxLeft(), 0);
    }
}

// The frame tick moves the ruler to the sequence's time without setting
// the time; every ruler move and range change re-places the item windows.
TEST(SeqEditorJoin, RulerMovesFollowTheTimeAndReplaceTheItemWindows)
{
    JoinRig xRig;
    CActor* pxActor = xRig.AddActor();
    JoinAddPath(*pxActor, 1.0f);
    xRig.m_pxCtrl->SetSequence(&xRig.Seq());
    xRig.m_pxCtrl->AddActor(pxActor);
    auto* pxWindow = dynamic_cast<CItemCtrl*>(xRig.m_pxCtrl->GetTrackElement(0));
    ASSERT_NE(pxWindow, nullptr);
    const int32_t iPlaced = pxWindow->GetPos().x;
    const auto fnPlaceAt = [&](int32_t p_iMarkIn) {
        const double fPixels = xRig.m_pxCtrl->GetPixelsPerFrame();
        return static_cast<int32_t>(fPixels * 25) - static_cast<int32_t>(fPixels * p_iMarkIn);
    };
    EXPECT_EQ(iPlaced, fnPlaceAt(0));

    xRig.Seq().SetTime(2.01, false);
    pxWindow->SetPos(iPlaced + 77, 0);
    xRig.m_pxCtrl->UpdateRulerFromTime();
    EXPECT_EQ(xRig.m_pxRuler->GetCurrentFrame(), 50);
    EXPECT_DOUBLE_EQ(xRig.Seq().GetTime(), 2.01);
    EXPECT_EQ(xRig.m_pxRuler->GetCursorBox().left, 50 * 350 / 99);
    EXPECT_EQ(pxWindow->GetPos().x, iPlaced);

    // A move through the ruler sets the time.
    pxWindow->SetPos(iPlaced + 77, 0);
    xRig.m_pxRuler->SetRulerPos(60, true);
    EXPECT_NEAR(xRig.Seq().GetTime(), 2.4, 1e-6);
    EXPECT_EQ(pxWindow->GetPos().x, iPlaced);

    // A new start of the range moves the windows by the mark in.
    xRig.m_pxRuler->SetStartPos(20);
    EXPECT_EQ(pxWindow->GetPos().x, fnPlaceAt(20));
    EXPECT_NE(pxWindow->GetPos().x, iPlaced);
}

// The camera key's "frame:" and "Delete Key" rows reach the ruler through
// the sequence's editor, the control.
TEST(SeqEditorJoin, TheCameraKeyRowsReachTheRulerThroughTheControl)
{
    JoinRig xRig;
    CSeqRuler& rxRuler = *xRig.m_pxRuler;
    CSeqCamera& rxCamera = xRig.Camera({10, 30});
    xRig.m_pxCtrl->SetSequence(&xRig.Seq());
    ASSERT_EQ(xRig.Seq().GetEditor(), xRig.m_pxCtrl);
    xRig.m_pxCtrl->SelectCameraEye(rxCamera.GetCameraInfo()->GetEye()->GetGuid());
    rxRuler.SelectEntry(0);
    ASSERT_NE(xRig.m_pxCtrl->GetSelectedKeyEntry(), nullptr);
    CPropCtrl* pxRows = xRig.m_pxCtrl->GetSelectedKeyEntry()->m_pxPropCtrl;
    ASSERT_NE(pxRows, nullptr);
    EXPECT_EQ(pxRows->GetProperty(0).m_sValue, YStr("10"));

    pxRows->SetProperty(0, "42");
    EXPECT_EQ(JoinRig::PosFrames(rxCamera), KeyList({30, 42}));
    ASSERT_NE(rxRuler.GetSelectedKeyEntry(), nullptr);
    EXPECT_EQ(rxRuler.GetSelectedKeyEntry()->m_iFrame, 42);
    EXPECT_EQ(pxRows->GetProperty(0).m_sValue, YStr("42"));

    xRig.m_pxCtrl->SetEditMode(true);
    pxRows->SetProperty(1, "");
    EXPECT_EQ(JoinRig::PosFrames(rxCamera), KeyList({30}));
    ASSERT_EQ(rxRuler.GetEntries().size(), 1u);
    EXPECT_EQ(rxRuler.GetEntries()[0].m_iFrame, 30);
    EXPECT_EQ(rxRuler.GetSelectedKeyEntry(), nullptr);
    // Without a selected key the rows do nothing.
    EXPECT_FALSE(pxRows->SetProperty(1, ""));
    EXPECT_EQ(JoinRig::PosFrames(rxCamera), KeyList({30}));
}

// A loaded file gives the ruler its length and range; a damaged one leaves
// the ruler's.
TEST(SeqEditorJoin, ALoadedSequenceGivesTheRulerItsLength)
{
    JoinRig xRig;
    CSeqRuler& rxRuler = *xRig.m_pxRuler;
    xRig.m_pxCtrl->SetSequence(&xRig.Seq());
    const std::string sFile = xRig.File("long.seq");
    xRig.m_pxCtrl->Save(YStr(sFile.c_str()));

    rxRuler.SetLength(200);
    rxRuler.SetEndPos(150);
    EXPECT_EQ(rxRuler.GetLength(), 200);
    xRig.m_pxCtrl->Load(YStr(sFile.c_str()));
    EXPECT_EQ(rxRuler.GetLength(), 500);
    EXPECT_EQ(rxRuler.GetEndFrame(), 99);
    EXPECT_EQ(rxRuler.GetField(true)->GetValueInt(), 99);
    EXPECT_EQ(rxRuler.GetField(true)->GetMax(), 500.0);
    EXPECT_FLOAT_EQ(rxRuler.GetPixelsPerFrame(), 4.5f);

    // Only the file word: the sequence record is cut.
    const std::string sCut = xRig.File("cut.seq");
    std::ofstream(sCut, std::ios::binary).write("\0\0\0\0", 4);
    rxRuler.SetEndPos(150);
    xRig.m_pxCtrl->Load(YStr(sCut.c_str()));
    EXPECT_EQ(rxRuler.GetEndFrame(), 150);
}

// A load reads new cameras: the keys, the selected key and the property
// view's key rows of a camera read over are gone, loaded whole or not.
TEST(SeqEditorJoin, ALoadLeavesNoKeyOfACameraReadOver)
{
    for (const bool bWhole : {true, false}) {
        SCOPED_TRACE(bWhole);
        JoinRig xRig;
        CSeqRuler& rxRuler = *xRig.m_pxRuler;
        auto* pxView = xRig.Show(new CItemPropView(), 460, 0, 170, 65);
        rxRuler.SetItemPropView(pxView);
        CSeqCamera& rxCamera = xRig.Camera({10, 30});
        xRig.m_pxCtrl->SetSequence(&xRig.Seq());
        xRig.m_pxCtrl->SetEditMode(true);
        const std::string sFile = xRig.File("cam.seq");
        xRig.m_pxCtrl->Save(YStr(sFile.c_str()));
        if (!bWhole) {
            std::filesystem::resize_file(sFile, std::filesystem::file_size(sFile) - 8);
        }
        xRig.m_pxCtrl->SelectCameraEye(rxCamera.GetCameraInfo()->GetEye()->GetGuid());
        rxRuler.SelectEntry(0);
        ASSERT_NE(pxView->GetPropCtrl(), nullptr);

        xRig.m_pxCtrl->Load(YStr(sFile.c_str()));
        EXPECT_EQ(rxRuler.GetSeqCamera(), nullptr);
        EXPECT_TRUE(rxRuler.GetEntries().empty());
        EXPECT_EQ(xRig.m_pxCtrl->GetSelectedKeyEntry(), nullptr);
        EXPECT_EQ(pxView->GetPropCtrl(), nullptr);
        xRig.m_pxCtrl->MoveSelectedKey(5);
        xRig.m_pxCtrl->DeleteSelectedKey();
        PaintedWindow xPainted(rxRuler);
        delete pxView;
    }
}

// Either window may go first: the other one forgets it.
TEST(SeqEditorJoin, EitherWindowMayBeDeletedFirst)
{
    for (const bool bRulerFirst : {true, false}) {
        SCOPED_TRACE(bRulerFirst);
        JoinRig xRig;
        xRig.m_pxCtrl->SetSequence(&xRig.Seq());
        if (bRulerFirst) {
            delete xRig.m_pxRuler;
            xRig.m_pxRuler = nullptr;
            EXPECT_EQ(xRig.m_pxCtrl->GetRuler(), nullptr);
            xRig.Seq().SetTime(1.0, false);
            xRig.m_pxCtrl->UpdateRulerFromTime();
            xRig.m_pxCtrl->SetEditMode(true);
            EXPECT_EQ(xRig.m_pxCtrl->GetRulerFrame(), 0);
        } else {
            delete xRig.m_pxCtrl;
            xRig.m_pxCtrl = nullptr;
            EXPECT_EQ(xRig.m_pxRuler->GetSequence(), nullptr);
            EXPECT_EQ(xRig.m_pxRuler->SetRulerPos(10, true), 0);
            xRig.m_pxRuler->SetStartPos(5);
            PaintedWindow xPainted(*xRig.m_pxRuler);
        }
    }
}

// A key set from a moved object shows on the ruler at once: a camera's
// eye, and the actor object of the selected VisPath window.
TEST(SeqEditorJoin, AKeyFromAWorldEditShowsOnTheRuler)
{
    JoinRig xRig;
    CSeqRuler& rxRuler = *xRig.m_pxRuler;
    CSeqCamera& rxCamera = xRig.Camera({10});
    CActor* pxActor = xRig.AddActor();
    JoinAddPath(*pxActor, 1.0f);
    xRig.m_pxCtrl->SetSequence(&xRig.Seq());
    xRig.m_pxCtrl->AddActor(pxActor);
    xRig.m_pxCtrl->SetEditMode(true);
    const auto fnHasKey = [&](int32_t p_iFrame) {
        for (const SeqKeyEntry& krEntry : rxRuler.GetEntries()) {
            if (krEntry.m_iKind == 0 && krEntry.m_iFrame == p_iFrame) {
                return true;
            }
        }
        return false;
    };

    CCameraEyeObj* pxEye = rxCamera.GetCameraInfo()->GetEye();
    xRig.m_pxCtrl->SelectCameraEye(pxEye->GetGuid());
    rxRuler.SetRulerPos(20, true);
    pxEye->SetPos(5.0f, 0.0f, 0.0f);
    ASSERT_TRUE(xRig.m_pxCtrl->OnObjectMoved(*pxEye));
    EXPECT_EQ(JoinRig::PosFrames(rxCamera), KeyList({10, 20}));
    EXPECT_TRUE(fnHasKey(20));

    auto* pxWindow = dynamic_cast<CItemCtrl*>(xRig.m_pxCtrl->GetTrackElement(0));
    ASSERT_NE(pxWindow, nullptr);
    JoinRig::Click(*pxWindow);
    ASSERT_EQ(rxRuler.GetItem(), pxWindow);
    rxRuler.SetRulerPos(40, true);
    CObj* pxObj = pxActor->GetObj();
    ASSERT_NE(pxObj, nullptr);
    pxObj->SetPos(3.0f, 4.0f, 0.0f);
    ASSERT_TRUE(xRig.m_pxCtrl->OnObjectMoved(*pxObj));
    // Item keys count from the item's start (frame 25).
    EXPECT_TRUE(fnHasKey(15));
}
