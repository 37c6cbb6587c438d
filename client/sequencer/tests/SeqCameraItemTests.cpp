// Camera items (the editor's tools for a sequence camera) and camera-effect
// items (the shake of the active camera).
#include "SeqCameraSupport.h"
#include "clnSeq/clnItemCamEffect.h"
#include "clnSeq/clnItemCamera.h"
#include "clnSeq/clnSeqFactory.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace seqcamtest;

namespace {

// Puts an item for the given camera on the sequence's camera track. The camera is set before the
// track takes ownership, and the reference stays good because the move does not relocate the item.
CItemCamera& CamItemOn(CamBench& p_rxBench, const CGuid& p_krCamera)
{
    auto pxItem = std::make_unique<CItemCamera>();
    CItemCamera& rxItem = *pxItem;
    rxItem.SetCamera(p_krCamera);
    p_rxBench.Seq().GetCameraTrack().Insert(std::move(pxItem));
    return rxItem;
}

}  // namespace

TEST(SeqItemCamera, WithoutACameraTheRowsDoNothing)
{
    CamBench xBench;
    xBench.UseEditor();
    xBench.m_xEditor.m_bEditMode = true;
    CItemCamera& rxItem = CamItemOn(xBench, CGuid());
    // Read before the rows exist: making and counting them changes the text to "camera item", so
    // these checks cannot change places.
    EXPECT_EQ(rxItem.GetBarText(), YStr("Camera"));
    const std::unique_ptr<CItemPropCtrl> pxRows = rxItem.NewPropCtrl(nullptr);
    ASSERT_EQ(pxRows->GetNumProperties(), 7);
    EXPECT_EQ(rxItem.GetBarText(), YStr("camera item"));
    EXPECT_FALSE(pxRows->GetProperty(4).m_bEnabled);
    EXPECT_FALSE(pxRows->GetProperty(5).m_bEnabled);
    EXPECT_EQ(pxRows->GetProperty(1).m_sValue, YStr("<select camera>"));
    EXPECT_EQ(pxRows->GetProperty(2).m_sValue, YStr("45.0"));
    tltest::CLogCapture xLog;
    // Edit mode is on here, so it is the missing camera that triggers the message. The result is
    // true although nothing was done.
    EXPECT_TRUE(pxRows->SetProperty(0, YStr()));
    EXPECT_TRUE(xLog.Has("Not in Edit mode or no Sequence camera!"));
    EXPECT_TRUE(pxRows->SetProperty(3, YStr()));
    EXPECT_EQ(xBench.m_xEditor.m_iViewEvents, 0);
    // An unknown name is logged, and the item's camera id stays empty.
    EXPECT_TRUE(pxRows->SetProperty(1, YStr("nobody")));
    EXPECT_TRUE(xLog.Has("invalid camera"));
    EXPECT_EQ(rxItem.GetCameraGuid(), CGuid());
}

// "Select Camera" and "Select Target" work on the client mode's own
// selection: each makes its marker the only selected object; without a
// mode selection nothing is selected.
TEST(SeqItemCamera, SelectRowsMakeTheMarkerTheModesOnlySelectedObject)
{
    CamBench xBench;
    // Sends the host's selection calls to the client mode's own selection list instead of the
    // host's record of selected objects, which the next test reads.
    xBench.m_xHost.m_bModeSelects = true;
    CObjSelection& rxSelection = xBench.m_xHost.m_xMode.m_xSelection;
    CSeqCamera& rxCamera = xBench.Add("close", Vec3(3.0f, 0.0f, 0.0f), Vec3(3.0f, 1.0f, 0.0f));
    CItemCamera& rxItem = CamItemOn(xBench, rxCamera.GetGuid());
    const std::unique_ptr<CItemPropCtrl> pxRows = rxItem.NewPropCtrl(nullptr);
    pxRows->GetNumProperties();
    // The target row is disabled for a free camera, so the mode is changed before row 6 is used.
    EXPECT_TRUE(pxRows->SetProperty(4, YStr("TargetCamera")));
    CCameraInfo& rxInfo = *rxCamera.GetCameraInfo();
    EXPECT_FALSE(rxCamera.IsSelected());

    EXPECT_FALSE(pxRows->SetProperty(5, YStr()));
    ASSERT_EQ(rxSelection.NumEntries(), 1);
    EXPECT_EQ(rxSelection[0].GetObj(), rxInfo.GetEye());
    EXPECT_TRUE(rxInfo.GetEye()->IsSelected());
    // The camera itself counts as selected while one of its markers is, although the list holds
    // just the marker.
    EXPECT_TRUE(rxCamera.IsSelected());

    EXPECT_FALSE(pxRows->SetProperty(6, YStr()));
    // Still one entry: the target has replaced the eye instead of joining it.
    ASSERT_EQ(rxSelection.NumEntries(), 1);
    EXPECT_EQ(rxSelection[0].GetObj(), rxInfo.GetTarget());
    EXPECT_FALSE(rxInfo.GetEye()->IsSelected());
    EXPECT_TRUE(rxInfo.GetTarget()->IsSelected());

    cln::ISeqHost::Get().Unselect(*rxInfo.GetTarget());
    EXPECT_EQ(rxSelection.NumEntries(), 0);
    EXPECT_FALSE(rxCamera.IsSelected());

    // Without a mode selection, row 5 returns the same false as before, so the eye's own state has
    // to show that nothing was selected.
    xBench.m_xHost.m_xMode.m_bHasSelection = false;
    EXPECT_FALSE(pxRows->SetProperty(5, YStr()));
    EXPECT_FALSE(rxInfo.GetEye()->IsSelected());
}

TEST(SeqItemCamera, RowsChooseTheCameraAndSetItsViewModeAndSelection)
{
    CamBench xBench;
    xBench.UseEditor();
    CSeqCamera& rxWide = xBench.Add("wide", Vec3(), Vec3(0.0f, 1.0f, 0.0f));
    CSeqCamera& rxClose = xBench.Add("close", Vec3(3.0f, 0.0f, 0.0f), Vec3(3.0f, 1.0f, 0.0f));
    CItemCamera& rxItem = CamItemOn(xBench, rxWide.GetGuid());
    const std::unique_ptr<CItemPropCtrl> pxRows = rxItem.NewPropCtrl(nullptr);
    // The rows are counted before the first one is used; the result itself is not needed here.
    pxRows->GetNumProperties();
    EXPECT_EQ(rxItem.GetBarText(), YStr("wide"));
    // A tab follows each name, the last one included.
    EXPECT_EQ(pxRows->GetProperty(1).m_sChoices, YStr("wide\tclose\t"));
    EXPECT_TRUE(pxRows->SetProperty(1, YStr("close")));
    EXPECT_EQ(rxItem.GetCameraGuid(), rxClose.GetGuid());

    // Degrees are typed and radians stored. Zero, negative and non-numeric values leave the 0.5
    // set before, 90 becomes pi / 2, and 270 is held to 180 degrees, which is pi.
    struct
    {
        const char* m_pkText;
        float m_fFov;
    } const kaxFov[] = {{"0", 0.5f}, {"-30", 0.5f}, {"nan", 0.5f}, {"90", 1.5707964f}, {"270", 3.1415927f}};
    for (const auto& krCase : kaxFov) {
        // Set back for each case, so a refused value shows as an unchanged 0.5 instead of the
        // result of the case before.
        rxClose.SetFOV(0.5f);
        EXPECT_TRUE(pxRows->SetProperty(2, YStr(krCase.m_pkText)));
        EXPECT_FLOAT_EQ(rxClose.GetFOV(), krCase.m_fFov) << krCase.m_pkText;
    }
    // The last case left the camera at pi, which the row shows in degrees.
    EXPECT_EQ(pxRows->GetProperty(2).m_sValue, YStr("180.0"));
    // 0.01 radians are about 0.57 degrees. For so small an angle the row shows 45.0 and not the
    // real value.
    rxClose.SetFOV(0.01f);
    EXPECT_EQ(pxRows->GetProperty(2).m_sValue, YStr("45.0"));

    EXPECT_EQ(pxRows->GetProperty(4).m_sValue, YStr("FreeCamera"));
    EXPECT_FALSE(pxRows->GetProperty(6).m_bEnabled);
    EXPECT_TRUE(pxRows->SetProperty(4, YStr("TargetCamera")));
    EXPECT_EQ(rxClose.GetCameraInfo()->GetMode(), CCameraInfo::kiModeTurn);
    EXPECT_TRUE(pxRows->GetProperty(6).m_bEnabled);
    EXPECT_FALSE(pxRows->SetProperty(5, YStr()));
    EXPECT_FALSE(pxRows->SetProperty(6, YStr()));
    ASSERT_EQ(xBench.m_xHost.m_vpxSelected.size(), 2u);
    EXPECT_EQ(xBench.m_xHost.m_vpxSelected[0], rxClose.GetCameraInfo()->GetEye());
    EXPECT_EQ(xBench.m_xHost.m_vpxSelected[1], rxClose.GetCameraInfo()->GetTarget());

    EXPECT_TRUE(pxRows->SetProperty(3, YStr()));
    EXPECT_EQ(xBench.m_xEditor.m_iViewEvents, 1);

    // "Add Key" takes the game's view only in edit mode.
    xBench.m_xHost.m_xView = CamParams(Vec3(7.0f, 8.0f, 9.0f), Vec3(7.0f, 8.0f, 19.0f));
    // Unlike the 0.01 the camera holds now, so taking over the view can be told from leaving the
    // camera alone.
    xBench.m_xHost.m_xView.m_fFov = 1.0f;
    tltest::CLogCapture xLog;
    EXPECT_TRUE(pxRows->SetProperty(0, YStr()));
    EXPECT_TRUE(xLog.Has("Not in Edit mode or no Sequence camera!"));
    EXPECT_EQ(rxClose.GetPos().x, 3.0f);
    xBench.m_xEditor.m_bEditMode = true;
    EXPECT_TRUE(pxRows->SetProperty(0, YStr()));
    EXPECT_EQ(rxClose.GetPos().z, 9.0f);
    EXPECT_FLOAT_EQ(rxClose.GetFOV(), 1.0f);
    // The expected rotation comes from the view's direction, look-at minus eye: 19 - 9 = 10 along
    // z.
    Quat xUp;
    xUp.FromDir(Vec3(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(rxClose.GetRot().x, xUp.x);
    // One refresh: the attempt outside edit mode caused none.
    EXPECT_EQ(xBench.m_xEditor.m_iKeyRefreshes, 1);
}

TEST(SeqItemCamera, BothKindsComeFromTheFactoryAndRoundTrip)
{
    CamBench xBench;
    std::unique_ptr<CSeqGlobalItem> pxCamera = cln::NewSeqGlobalItem(0);
    std::unique_ptr<CSeqGlobalItem> pxEffect = cln::NewSeqGlobalItem(5);
    ASSERT_NE(pxCamera, nullptr);
    ASSERT_NE(pxEffect, nullptr);
    EXPECT_EQ(pxCamera->GetWindowDesc().m_dwFill, 0xffc87696u);
    EXPECT_EQ(pxEffect->GetWindowDesc().m_iWindowKind, 1);
    EXPECT_FLOAT_EQ(pxEffect->GetLength(), 1.0f);

    auto& rxEffect = static_cast<CItemCamEffect&>(*pxEffect);
    // The axes, one axis's settings and the type are all moved off their defaults, so a value lost
    // on the way through the archive would show.
    rxEffect.SetAxes(CItemCamEffect::kiAxisFwdBwd);
    rxEffect.SetAxis(CItemCamEffect::kiAxisFwdBwd, CItemCamEffect::SAxis{2.5f, 7.0f, false});
    rxEffect.SetType(3);
    const std::vector<uint8_t> viEffect = CamWrite([&](YArc& p_rxArc) { rxEffect.DoYArc(p_rxArc); });
    CItemCamEffect xRead;
    ASSERT_TRUE(CamRead(viEffect, [&](YArc& p_rxArc) { xRead.DoYArc(p_rxArc); }));
    // Writing the copy again must give the same bytes, which also covers the values not checked
    // one by one below.
    EXPECT_EQ(CamWrite([&](YArc& p_rxArc) { xRead.DoYArc(p_rxArc); }), viEffect);
    EXPECT_EQ(xRead.GetType(), 3);
    EXPECT_EQ(xRead.GetAxis(CItemCamEffect::kiAxisFwdBwd).m_fAmplitude, 2.5f);
    // Version 0 carries no shake: the defaults stay.
    const size_t iBase = viEffect.size() - 4 - 4 - 4 - 3 * 13;
    // Takes 51 bytes off the end: three 4-byte values (12) and three axes of 13 bytes each (39).
    std::vector<uint8_t> viOld(viEffect.begin(), viEffect.begin() + static_cast<std::ptrdiff_t>(iBase));
    // Four zero bytes then stand for version 0 at the end of the shortened data.
    viOld.insert(viOld.end(), {0, 0, 0, 0});
    CItemCamEffect xOld;
    ASSERT_TRUE(CamRead(viOld, [&](YArc& p_rxArc) { xOld.DoYArc(p_rxArc); }));
    EXPECT_EQ(xOld.GetAxes(), CItemCamEffect::kiAxisLeftRight | CItemCamEffect::kiAxisUpDown);
    EXPECT_EQ(xOld.GetType(), 0);

    auto& rxItem = static_cast<CItemCamera&>(*pxCamera);
    rxItem.SetCamera(cln::SeqNewGuid());
    const std::vector<uint8_t> viCamera = CamWrite([&](YArc& p_rxArc) { rxItem.DoYArc(p_rxArc); });
    CItemCamera xCopy;
    ASSERT_TRUE(CamRead(viCamera, [&](YArc& p_rxArc) { xCopy.DoYArc(p_rxArc); }));
    EXPECT_EQ(xCopy.GetCameraGuid(), rxItem.GetCameraGuid());
}

// ---- the shake ----

struct CamShakeBench
{
    CamShakeBench()
    {
        // The camera sits at the origin and looks along y, so left-right is a move in x, up-down
        // in z and forward-backward in y.
        xBench.Add("cam", Vec3(), Vec3(0.0f, 10.0f, 0.0f));
        xBench.Seq().SetActiveCameraIdx(0);
        xEffect.SetLength(2.0f, false);
        xEffect.SetAxes(CItemCamEffect::kiAxisLeftRight);
    }
    // Needs an active camera, since the pointer is dereferenced unchecked. A test takes the
    // reference once and can go on reading the record after the active index has been set to -1.
    Vesk::CCameraParams& Record() { return *xBench.Seq().GetActiveCamera(); }

    CamBench xBench;
    CItemCamEffect xEffect;
};

TEST(SeqItemCamEffect, TheShakeMovesEyeAndLookAtTogetherAndFades)
{
    CamShakeBench xShake;
    Vesk::CCameraParams& rxRecord = xShake.Record();
    xShake.xEffect.Update(xShake.xBench.Seq(), 0.5f);
    // At 0.5 s of 2 s the fade leaves 1 - 0.5 / 2 = 0.75 of the amplitude of 1, and the sine is
    // taken at 10 x 0.5 = 5.
    const float fSide = 0.75f * std::sin(5.0f);
    EXPECT_NEAR(rxRecord.m_vEye.x, fSide, 1e-5f);
    // Eye and look-at shift by the same amount, so the direction of the view does not change.
    EXPECT_NEAR(rxRecord.m_vLookAt.x, fSide, 1e-5f);
    EXPECT_NEAR(rxRecord.m_vLookAt.y, 10.0f, 1e-5f);
    EXPECT_NEAR(rxRecord.m_vEye.z, 0.0f, 1e-6f);

    // Up-down without fade-out, forward-backward: along the up vector and
    // the view.
    rxRecord.m_vEye = Vec3();
    // Update() adds its offset to what the record holds, so both points are put back before the
    // next shake is measured.
    rxRecord.m_vLookAt = Vec3(0.0f, 10.0f, 0.0f);
    xShake.xEffect.SetAxes(CItemCamEffect::kiAxisUpDown | CItemCamEffect::kiAxisFwdBwd);
    xShake.xEffect.SetAxis(CItemCamEffect::kiAxisUpDown, CItemCamEffect::SAxis{1.0f, 10.0f, false});
    xShake.xEffect.Update(xShake.xBench.Seq(), 0.5f);
    // Up-down has its fade-out switched off and keeps the full sin(5). Forward-backward still has
    // its defaults, and so gives the faded value of the first check.
    EXPECT_NEAR(rxRecord.m_vEye.z, std::sin(5.0f), 1e-5f);
    EXPECT_NEAR(rxRecord.m_vEye.y, fSide, 1e-5f);

    // Outside the item, with a length of 0, another type or no active
    // camera: nothing moves.
    const Vec3 vBefore = rxRecord.m_vEye;
    xShake.xEffect.Update(xShake.xBench.Seq(), 2.5f);
    xShake.xEffect.Update(xShake.xBench.Seq(), -0.1f);
    xShake.xEffect.SetType(1);
    xShake.xEffect.Update(xShake.xBench.Seq(), 0.5f);
    // The type goes back to 0, so the length of 0 is then the one thing that stops the shake.
    xShake.xEffect.SetType(0);
    xShake.xEffect.SetLength(0.0f, false);
    xShake.xEffect.Update(xShake.xBench.Seq(), 0.0f);
    EXPECT_EQ(rxRecord.m_vEye.y, vBefore.y);
    EXPECT_EQ(rxRecord.m_vEye.z, vBefore.z);
    xShake.xBench.Seq().SetActiveCameraIdx(-1);
    // A usable length again, which leaves the missing active camera as the only reason for nothing
    // to move.
    xShake.xEffect.SetLength(2.0f, false);
    xShake.xEffect.Update(xShake.xBench.Seq(), 0.5f);
    EXPECT_EQ(rxRecord.m_vEye.z, vBefore.z);
}

TEST(SeqItemCamEffect, AxisRowsFollowTheirSwitchAndPresetsReplaceTheAxes)
{
    CItemCamEffect xEffect;
    const std::unique_ptr<CItemPropCtrl> pxRows = xEffect.NewPropCtrl(nullptr);
    ASSERT_EQ(pxRows->GetNumProperties(), 20);
    EXPECT_EQ(pxRows->GetProperty(2).m_sLabel, YStr("Preset1"));
    EXPECT_EQ(pxRows->GetProperty(5).m_sLabel, YStr("LeftRight:"));
    EXPECT_EQ(pxRows->GetProperty(5).m_sChoices, YStr("true"));
    EXPECT_EQ(pxRows->GetProperty(8).m_iKind, kiPropSeparator);
    EXPECT_EQ(pxRows->GetProperty(9).m_sChoices, YStr("0.00\t10.00\t0.05"));
    // Leaves 2.5 as the left-right amplitude, a mark that the later checks look for.
    EXPECT_FALSE(pxRows->SetProperty(9, YStr("2.5")));

    EXPECT_TRUE(pxRows->SetProperty(5, YStr("false")));
    // Rows 9 to 11 belong to left-right. Switching the axis off disables them but keeps their
    // values, so row 9 still reads 2.50.
    for (int32_t iRow = 9; iRow <= 11; ++iRow) {
        EXPECT_FALSE(pxRows->GetProperty(iRow).m_bEnabled) << iRow;
    }
    EXPECT_EQ(pxRows->GetProperty(9).m_sValue, YStr("2.50"));
    // Row 13 belongs to the up-down axis, which is still on.
    EXPECT_TRUE(pxRows->GetProperty(13).m_bEnabled);
    EXPECT_EQ(pxRows->GetProperty(14).m_sLabel, YStr("frequency:"));

    EXPECT_TRUE(pxRows->SetProperty(3, YStr()));
    EXPECT_EQ(xEffect.GetAxes(), CItemCamEffect::kiAxisUpDown);
    const CItemCamEffect::SAxis& krUpDown = xEffect.GetAxis(CItemCamEffect::kiAxisUpDown);
    EXPECT_FLOAT_EQ(krUpDown.m_fAmplitude, 0.1f);
    EXPECT_FLOAT_EQ(krUpDown.m_fFrequency, 22.0f);
    EXPECT_FALSE(krUpDown.m_bFadeOut);
    // Back from 2.5 to 1.0: a preset also resets the axes that it leaves switched off.
    EXPECT_FLOAT_EQ(xEffect.GetAxis(CItemCamEffect::kiAxisLeftRight).m_fAmplitude, 1.0f);
    EXPECT_EQ(pxRows->GetProperty(6).m_sChoices, YStr("true"));

    xEffect.SetType(2);
    // Type 2 leaves two rows, so row 3 is past the end and setting it returns false.
    EXPECT_EQ(pxRows->GetNumProperties(), 2);
    EXPECT_FALSE(pxRows->SetProperty(3, YStr()));
}
