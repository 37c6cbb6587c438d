// Sequence cameras: the list, the markers that keep each other aimed, the
// path animation, the archive form and the level editor's report and
// drawing.
#include "ClnOverlayTestSupport.h"
#include "clnObjects/clnCameraInfo.h"
#include "clnObjects/clnCameraList.h"
#include "clnObjects/clnObjLog.h"
#include "testing/tlLogCapture.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskGeometry.h"
#include "zem/zemVisPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using Vesk::operator+;
using Vesk::operator-;

namespace {

class CamLines : public ZEM::IVisPathLines
{
public:
    void DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwColor) override
    {
        // Each line is kept as one text, "from to colour", so a test can compare a whole line with
        // a single string.
        m_vsLines.push_back(ovltest::At(p_krvFrom) + " " + ovltest::At(p_krvTo) + " " + ovltest::Hex(p_dwColor));
    }
    std::vector<std::string> m_vsLines;
};

class CamServices : public ovltest::OvlServices
{
public:
    // Hands the recorder to the manager under test, so lines drawn in the editor pass end up in
    // m_vsLines.
    ZEM::IVisPathLines* GetDebugLines() override { return &m_xLines; }
    CamLines m_xLines;
};

// Records what the cameras report: the ids of selected eyes in order, and bare counts for moves
// and field-of-view changes.
class CamEditor : public cln::ICameraEditor
{
public:
    void SelectCameraEye(const CGuid& p_krEyeGuid) override { m_vxSelected.push_back(p_krEyeGuid); }
    void OnCameraFovChanged(CCameraInfo&) override { ++m_iFov; }
    void OnCameraMoved(CCameraInfo&) override { ++m_iMoved; }
    std::vector<CGuid> m_vxSelected;
    int32_t m_iFov = 0;
    int32_t m_iMoved = 0;
};

// Positions from (0, 0, 0) at 1 s to (20, 0, 0) at 3 s, one rotation key
// and one field-of-view key.
class CamTestPath : public cln::CCameraPathFace
{
public:
    double GetEndTime() const override { return 3.0; }
    int32_t NumPosKeys() const override { return 2; }
    int32_t NumRotKeys() const override { return 1; }
    int32_t NumValueKeys() const override { return 1; }
    bool EvalPos(double p_dTime, Vec3& po_rvPos) override
    {
        // Ten units per second from 1 s on: 2 s gives x = 10 and 3 s gives x = 20, the same point
        // as GetLastPos.
        po_rvPos = Vec3(static_cast<float>(10.0 * (p_dTime - 1.0)), 0.0f, 0.0f);
        return true;
    }
    bool EvalRot(double, Quat& po_rxRot) override
    {
        po_rxRot = m_xRot;
        return true;
    }
    bool EvalValue(double, float& po_rfValue) override
    {
        po_rfValue = 0.5f;
        return true;
    }
    bool GetLastPos(Vec3& po_rvPos) const override
    {
        po_rvPos = Vec3(20.0f, 0.0f, 0.0f);
        return true;
    }
    bool GetLastRot(Quat& po_rxRot) const override
    {
        po_rxRot = m_xRot;
        return true;
    }
    bool GetLastValue(float& po_rfValue) const override
    {
        // Differs from the 0.5 of EvalValue, so a result of 0.7 proves that the last key was read
        // and not the running path.
        po_rfValue = 0.7f;
        return true;
    }
    // Facing +x.
    Quat m_xRot = [] {
        Quat xRot;
        xRot.FromDir(Vec3(1.0f, 0.0f, 0.0f));
        return xRot;
    }();
};

struct CameraBench
{
    // Loads the two marker graphics before a test creates a camera; the first test expects both
    // markers to have a graphic id other than -1.
    CameraBench() { m_xServices.LoadGfx({"CameraEye", "CameraTarget"}); }
    cln::CCameraList& Cameras() { return m_xMgr.GetCameras(); }

    // Must be declared before the manager, which is built with a reference to it: members are
    // built in this order and destroyed in reverse.
    CamServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
};

::testing::AssertionResult Near(const Vec3& p_krvA, const Vec3& p_krvB)
{
    // Accepts a distance below 0.001, as the positions come out of float rotations.
    if (Vesk::Length(p_krvA - p_krvB) < 1e-3f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << ovltest::At(p_krvA) << " is not " << ovltest::At(p_krvB);
}

// The qualified calls go to the base class directly, past any override in the markers. Neither
// marker aims or moves the other, so a test can set up a free starting position.
void PlaceMarkers(CCameraInfo& p_rxCamera, const Vec3& p_krvEye, const Vec3& p_krvTarget)
{
    p_rxCamera.GetEye()->ZEM::CObjBase::SetPos(p_krvEye.x, p_krvEye.y, p_krvEye.z);
    p_rxCamera.GetTarget()->ZEM::CObjBase::SetPos(p_krvTarget.x, p_krvTarget.y, p_krvTarget.z);
}

std::vector<uint8_t> WriteCamera(CCameraInfo& p_rxCamera)
{
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    // An EXPECT, because the ASSERT macros return without a value and can't be used in a function
    // that returns one.
    EXPECT_TRUE(p_rxCamera.DoYArc(xArc));
    // Copies the bytes out, since the channel ends with this function.
    return std::vector<uint8_t>(xOut.GetData(), xOut.GetData() + xOut.GetSize());
}

// p_iLength may be shorter than the data, which is how the tests feed in a cut record. The result
// is that of DoYArc, so a cut can be expected to fail.
bool ReadCamera(CCameraInfo& p_rxCamera, const std::vector<uint8_t>& p_krviBytes, size_t p_iLength)
{
    CMemChannel xIn;
    xIn.SetData(static_cast<int32_t>(p_iLength), p_krviBytes.data());
    YArc xArc;
    xArc.OpenRead(&xIn);
    return p_rxCamera.DoYArc(xArc);
}

}  // namespace

TEST(CameraList, NewCamerasAreNumberedShownWhiteAndFoundByGuidAndName)
{
    CameraBench xBench;
    CCameraInfo* pxFirst = xBench.m_xMgr.NewCamera();
    CCameraInfo* pxSecond = xBench.m_xMgr.NewCamera();
    // Numbering starts at 0 and goes up with each new camera.
    EXPECT_EQ(pxFirst->GetName(), "NewCamera_0");
    EXPECT_EQ(pxSecond->GetName(), "NewCamera_1");
    EXPECT_EQ(pxSecond->GetColor(), 0xFFFFFFFFu);
    EXPECT_TRUE(pxSecond->GetVisible());
    EXPECT_EQ(pxSecond->GetMode(), CCameraInfo::kiModeTogether);
    ASSERT_NE(pxSecond->GetEye(), nullptr);
    ASSERT_NE(pxSecond->GetTarget(), nullptr);
    EXPECT_EQ(pxSecond->GetEye()->GetVisibleMask(), 255);
    // Mode 1 hides the target.
    EXPECT_EQ(pxSecond->GetTarget()->GetVisibleMask(), 0);
    EXPECT_NE(pxSecond->GetEye()->GetGfxID(), -1);
    EXPECT_NE(pxSecond->GetTarget()->GetGfxID(), -1);
    EXPECT_NE(pxSecond->GetCamera(), nullptr);
    // Two cameras with an eye and a target each; the records themselves don't count as objects.
    EXPECT_EQ(xBench.m_xMgr.NumObjects(), 4);
    // Record, eye and target each have an id of their own; the markers are
    // found by theirs.
    const CGuid xEye = pxSecond->GetEye()->GetGuid();
    EXPECT_FALSE(pxSecond->GetIdent().IsNull());
    EXPECT_FALSE(xEye.IsNull());
    EXPECT_NE(xEye, pxSecond->GetIdent());
    EXPECT_NE(pxFirst->GetIdent(), pxSecond->GetIdent());
    EXPECT_EQ(xBench.m_xMgr.GetObj(xEye), pxSecond->GetEye());

    EXPECT_EQ(xBench.m_xMgr.FindCameraByGuid(pxFirst->GetIdent()), pxFirst);
    EXPECT_EQ(xBench.m_xMgr.FindCameraByName(YStr("NewCamera_1")), pxSecond);
    EXPECT_EQ(xBench.m_xMgr.FindCameraByName(YStr("NewCamera_2")), nullptr);
    // A null id matches no camera, although both cameras have been given ids.
    EXPECT_EQ(xBench.m_xMgr.FindCameraByGuid(CGuid()), nullptr);

    pxFirst->SetVisible(false);
    EXPECT_EQ(pxFirst->GetEye()->GetVisibleMask(), 0);
    // The change of mode shows the target by itself, even though the camera was hidden just
    // before.
    pxFirst->SetMode(CCameraInfo::kiModeTurn);
    EXPECT_EQ(pxFirst->GetTarget()->GetVisibleMask(), 255);
    pxFirst->SetVisible(true);
    EXPECT_EQ(pxFirst->GetTarget()->GetVisibleMask(), 255);
}

TEST(CameraList, DeletingACameraQueuesItsMarkersAndKeepsTheOrder)
{
    CameraBench xBench;
    CCameraInfo* pxA = xBench.m_xMgr.NewCamera();
    CCameraInfo* pxB = xBench.m_xMgr.NewCamera();
    CCameraInfo* pxC = xBench.m_xMgr.NewCamera();
    // Fetched before the deletion, because the record must not be asked for its marker afterwards.
    CObj* pxEye = pxA->GetEye();
    xBench.m_xMgr.DeleteCamera(pxA);
    // The marker is only flagged here; it leaves the manager when ProcessDeletions runs further
    // down.
    EXPECT_TRUE(pxEye->HasState(CObj::kdwStateDeleting));
    // The marker waits for its deletion without a record behind it.
    EXPECT_EQ(static_cast<CCameraEyeObj*>(pxEye)->GetCameraInfo(), nullptr);
    // Moving and selecting normally involve the camera's record. Both calls have to cope with a
    // marker that has none.
    pxEye->MoveBy(Vec3(1.0f, 0.0f, 0.0f));
    pxEye->SetSelected(true);
    ASSERT_EQ(xBench.Cameras().NumCameras(), 2);
    EXPECT_EQ(xBench.Cameras().GetCameraAt(0), pxB);
    EXPECT_EQ(xBench.Cameras().GetCameraAt(1), pxC);
    // An unlisted record is left alone.
    xBench.m_xMgr.DeleteCamera(pxA);
    xBench.m_xMgr.DeleteCamera(nullptr);
    EXPECT_EQ(xBench.Cameras().NumCameras(), 2);
    xBench.m_xMgr.ProcessDeletions();
    // Two cameras are left with two markers each; the two markers of the deleted one are gone.
    EXPECT_EQ(xBench.m_xMgr.NumObjects(), 4);
    xBench.m_xMgr.DeleteAllCameras();
    // Deleting all cameras queues the markers as well, so the object count is checked after this
    // call.
    xBench.m_xMgr.ProcessDeletions();
    EXPECT_EQ(xBench.Cameras().NumCameras(), 0);
    EXPECT_EQ(xBench.m_xMgr.NumObjects(), 0);
}

TEST(CameraInfo, MarkersKeepEachOtherAimedByMode)
{
    CameraBench xBench;
    CCameraInfo* pxCamera = xBench.m_xMgr.NewCamera();
    CCameraEyeObj* pxEye = pxCamera->GetEye();
    CCameraTargetObj* pxTarget = pxCamera->GetTarget();
    const Vec3 vMove(3.0f, -2.0f, 1.0f);

    // Mode 1: the target goes along.
    PlaceMarkers(*pxCamera, Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 10.0f, 0.0f));
    pxEye->MoveBy(vMove);
    EXPECT_TRUE(Near(pxEye->GetPos(), vMove));
    EXPECT_TRUE(Near(pxTarget->GetPos(), Vec3(0.0f, 10.0f, 0.0f) + vMove));
    // The camera's own parameters have to follow the markers, not just the markers each other.
    EXPECT_TRUE(Near(pxCamera->GetCamera()->m_vEye, pxEye->GetPos()));
    EXPECT_TRUE(Near(pxCamera->GetCamera()->m_vLookAt, pxTarget->GetPos()));

    // Mode 1: turning the eye keeps the target's distance along the new
    // forward axis.
    PlaceMarkers(*pxCamera, Vec3(5.0f, 5.0f, 5.0f), Vec3(5.0f, 5.0f + 7.0f, 5.0f));
    Quat xQuarter;
    xQuarter.SetRotationZ(1.5707964f);
    pxEye->Rotate(xQuarter);
    // The expected point is worked out from the eye's new rotation, so the test doesn't depend on
    // which way a positive angle turns.
    const Vec3 vAhead = Vec3(5.0f, 5.0f, 5.0f) + Vesk::operator*(CameraForward(pxEye->GetRot()), 7.0f);
    EXPECT_TRUE(Near(pxTarget->GetPos(), vAhead));
    EXPECT_NEAR(Vesk::Length(pxTarget->GetPos() - pxEye->GetPos()), 7.0f, 1e-4f);
    // The target was straight ahead in y; a quarter turn must move it almost the full 7 units
    // sideways, to either side.
    EXPECT_GT(std::fabs(pxTarget->GetPos().x - 5.0f), 6.9f);

    // Mode 0: the target stays, the eye turns to it.
    pxCamera->SetMode(CCameraInfo::kiModeTurn);
    PlaceMarkers(*pxCamera, Vec3(0.0f, 0.0f, 0.0f), Vec3(4.0f, 4.0f, 2.0f));
    // The eye rises to z = 2, the target's height, so it must end up looking level along the
    // diagonal between x and y.
    pxEye->MoveBy(Vec3(0.0f, 0.0f, 2.0f));
    EXPECT_TRUE(Near(pxTarget->GetPos(), Vec3(4.0f, 4.0f, 2.0f)));
    const Vec3 vToTarget = Vesk::Normalized(pxTarget->GetPos() - pxEye->GetPos());
    EXPECT_TRUE(Near(CameraForward(pxEye->GetRot()), vToTarget));

    // Moving the target turns the eye in either mode.
    pxCamera->SetMode(CCameraInfo::kiModeTogether);
    // The target goes from (4, 4, 2) to (-4, 4, 7). The eye stays at (0, 0, 2) even in the mode
    // that moves both, and just turns.
    pxTarget->MoveBy(Vec3(-8.0f, 0.0f, 5.0f));
    EXPECT_TRUE(Near(pxEye->GetPos(), Vec3(0.0f, 0.0f, 2.0f)));
    EXPECT_TRUE(Near(CameraForward(pxEye->GetRot()), Vesk::Normalized(pxTarget->GetPos() - pxEye->GetPos())));
}

TEST(CameraInfo, APathWithoutKeysKeepsTheMarkersAndAKeyedPathLeadsTheEye)
{
    CameraBench xBench;
    CCameraInfo* pxPlain = xBench.m_xMgr.NewCamera();
    PlaceMarkers(*pxPlain, Vec3(1.0f, 2.0f, 3.0f), Vec3(4.0f, 5.0f, 6.0f));
    // Far into the sequence, so an animation, if there were one, would have changed the markers by
    // now.
    xBench.m_xServices.m_fTime = 50.0;
    xBench.m_xMgr.AnimateCameras();
    EXPECT_TRUE(Near(pxPlain->GetEye()->GetPos(), Vec3(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(Near(pxPlain->GetTarget()->GetPos(), Vec3(4.0f, 5.0f, 6.0f)));
    EXPECT_EQ(pxPlain->GetFlags() & CCameraInfo::kdwFlagAnimated, 0u);
    EXPECT_TRUE(Near(pxPlain->GetCamera()->m_vLookAt, Vec3(4.0f, 5.0f, 6.0f)));

    // Set before the second camera is made, so that its path comes from this maker.
    xBench.Cameras().SetPathMaker([]() -> std::unique_ptr<cln::CCameraPathFace> {
        auto pxPath = std::make_unique<CamTestPath>();
        pxPath->SetStartTime(1.0);
        return pxPath;
    });
    CCameraInfo* pxKeyed = xBench.m_xMgr.NewCamera();
    pxKeyed->UsePath().SetStartTime(1.0);
    // Off the path, at y = 50, so that each move made by the animation shows up in the eye's
    // position.
    PlaceMarkers(*pxKeyed, Vec3(0.0f, 50.0f, 0.0f), Vec3(0.0f, 60.0f, 0.0f));
    struct TRow
    {
        double m_dTime;
        bool m_bAnimated;
        Vec3 m_vEye;
        float m_fFov;
    };
    // Read before the first animation step; the row before the start expects it unchanged.
    const float kfStartFov = pxKeyed->GetCamera()->m_fFov;
    // The rows run through one camera in order of time. The first must therefore come before the
    // animated ones, which move the eye away from y = 50.
    const TRow kaxRows[] = {
        {0.5, false, Vec3(0.0f, 50.0f, 0.0f), kfStartFov},  // before the start
        {2.0, true, Vec3(10.0f, 0.0f, 0.0f), 0.5f},         // inside
        {3.0, true, Vec3(20.0f, 0.0f, 0.0f), 0.7f},         // at the end: the last keys
        {9.0, true, Vec3(20.0f, 0.0f, 0.0f), 0.7f},         // after it
    };
    for (const TRow& krRow : kaxRows) {
        SCOPED_TRACE(krRow.m_dTime);
        xBench.m_xServices.m_fTime = krRow.m_dTime;
        xBench.m_xMgr.AnimateCameras();
        EXPECT_EQ((pxKeyed->GetFlags() & CCameraInfo::kdwFlagAnimated) != 0, krRow.m_bAnimated);
        EXPECT_TRUE(Near(pxKeyed->GetEye()->GetPos(), krRow.m_vEye));
        EXPECT_FLOAT_EQ(pxKeyed->GetCamera()->m_fFov, krRow.m_fFov);
        if (krRow.m_bAnimated) {
            // The path's rotation faces +x, so the target belongs ten units further along x than
            // the eye.
            EXPECT_TRUE(Near(pxKeyed->GetTarget()->GetPos(), krRow.m_vEye + Vec3(10.0f, 0.0f, 0.0f)));
            EXPECT_TRUE(Near(pxKeyed->GetCamera()->m_vLookAt, pxKeyed->GetTarget()->GetPos()));
        }
    }

    // A suspended eye and a switched-off manager animate nothing.
    PlaceMarkers(*pxKeyed, Vec3(0.0f, 50.0f, 0.0f), Vec3(0.0f, 60.0f, 0.0f));
    // At 2 s the path would put the eye at (10, 0, 0); staying at y = 50 shows that nothing ran.
    xBench.m_xServices.m_fTime = 2.0;
    xBench.m_xMgr.SetEnable(false);
    xBench.m_xMgr.AnimateCameras();
    EXPECT_TRUE(Near(pxKeyed->GetEye()->GetPos(), Vec3(0.0f, 50.0f, 0.0f)));
    // Switched on again first, so that in the second check the eye's flag alone can hold the
    // animation back.
    xBench.m_xMgr.SetEnable(true);
    pxKeyed->GetEye()->SetFlag(0x1000, true);
    xBench.m_xMgr.AnimateCameras();
    EXPECT_TRUE(Near(pxKeyed->GetEye()->GetPos(), Vec3(0.0f, 50.0f, 0.0f)));
}

TEST(CameraInfo, CameraParametersPlaceTheEyeAndTheTargetTenAhead)
{
    CameraBench xBench;
    CCameraInfo* pxCamera = xBench.m_xMgr.NewCamera();
    Vesk::CCameraParams xParams;
    // The look-at point is 30 units away, but the target is expected at z = 20: the direction is
    // used and the distance is replaced by ten.
    xParams.Set(Vec3(10.0f, 10.0f, 10.0f), Vec3(10.0f, 10.0f, 40.0f));
    xParams.m_fFov = 1.25f;
    pxCamera->SetFromCameraParams(xParams);
    EXPECT_TRUE(Near(pxCamera->GetEye()->GetPos(), Vec3(10.0f, 10.0f, 10.0f)));
    EXPECT_TRUE(Near(pxCamera->GetTarget()->GetPos(), Vec3(10.0f, 10.0f, 20.0f)));
    EXPECT_FLOAT_EQ(pxCamera->GetEye()->GetFOV(), 1.25f);
}

TEST(CameraInfo, ARecordReadsBackEqualAndACutRecordChangesNothing)
{
    CameraBench xBench;
    CCameraInfo* pxSource = xBench.m_xMgr.NewCamera();
    pxSource->SetName(YStr("Intro"));
    pxSource->SetColor(0xFF102030u);
    pxSource->SetMode(CCameraInfo::kiModeTurn);
    // Six units apart, so the target's position can't come from the rule that puts it ten ahead.
    PlaceMarkers(*pxSource, Vec3(1.0f, 2.0f, 3.0f), Vec3(7.0f, 2.0f, 3.0f));
    pxSource->GetEye()->SetName(YStr("eye"));
    const std::vector<uint8_t> kviBytes = WriteCamera(*pxSource);

    // Unlike NewCamera, this leaves the name empty and the colour black, as the checks after the
    // cuts show.
    CCameraInfo* pxCopy = xBench.Cameras().CreateCamera();
    // Both ids are noted before reading, to see afterwards which of them was replaced.
    const CGuid xTargetGuid = pxCopy->GetTarget()->GetGuid();
    const CGuid xOldEyeGuid = pxCopy->GetEye()->GetGuid();
    // Cut at every byte: nothing of the record changes.
    for (size_t iCut = 0; iCut < kviBytes.size(); ++iCut) {
        // Covers each length from 0 to one byte short of the full record. All attempts use the
        // same camera, so a partial change from any of them would show in the checks below.
        ASSERT_FALSE(ReadCamera(*pxCopy, kviBytes, iCut)) << iCut;
    }
    EXPECT_EQ(pxCopy->GetName(), "");
    EXPECT_EQ(pxCopy->GetColor(), 0xFF000000u);
    EXPECT_EQ(pxCopy->GetEye()->GetGuid(), xOldEyeGuid);
    EXPECT_TRUE(Near(pxCopy->GetEye()->GetPos(), Vec3(0.0f, 0.0f, 0.0f)));

    ASSERT_TRUE(ReadCamera(*pxCopy, kviBytes, kviBytes.size()));
    EXPECT_EQ(pxCopy->GetName(), "Intro");
    EXPECT_EQ(pxCopy->GetColor(), 0xFF102030u);
    EXPECT_EQ(pxCopy->GetFlags(), pxSource->GetFlags());
    EXPECT_EQ(pxCopy->GetIdent(), pxSource->GetIdent());
    EXPECT_EQ(pxCopy->GetEye()->GetName(), "eye");
    EXPECT_TRUE(Near(pxCopy->GetEye()->GetPos(), Vec3(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(Near(pxCopy->GetTarget()->GetPos(), Vec3(7.0f, 2.0f, 3.0f)));
    // The eye takes the camera's id (and is found by it); the target keeps
    // its own.
    EXPECT_EQ(pxCopy->GetEye()->GetGuid(), pxSource->GetIdent());
    EXPECT_EQ(xBench.m_xMgr.GetObj(pxSource->GetIdent()), pxCopy->GetEye());
    // The eye must also be dropped from the lookup under its former id, not merely added under the
    // new one.
    EXPECT_EQ(xBench.m_xMgr.GetObj(xOldEyeGuid), nullptr);
    EXPECT_EQ(pxCopy->GetTarget()->GetGuid(), xTargetGuid);
    // Only the lengths are compared, as the two targets still have different ids.
    EXPECT_EQ(WriteCamera(*pxCopy).size(), kviBytes.size());
}

TEST(CameraInfo, AVersionZeroRecordPutsTheTargetTenAheadOfTheEye)
{
    CameraBench xBench;
    CCameraInfo* pxSource = xBench.m_xMgr.NewCamera();
    Quat xEast;
    xEast.FromDir(Vec3(1.0f, 0.0f, 0.0f));
    pxSource->GetEye()->ZEM::CObjBase::SetRot(xEast.x, xEast.y, xEast.z, xEast.w);
    // Eye and target share one point, so a target at x = 11 can only come from the ten-ahead rule.
    PlaceMarkers(*pxSource, Vec3(1.0f, 2.0f, 3.0f), Vec3(1.0f, 2.0f, 3.0f));
    std::vector<uint8_t> viBytes = WriteCamera(*pxSource);
    // Version 0, and no target record after the eye's.
    viBytes[0] = 0;
    CMemChannel xEyeOnly;
    {
        YArc xArc;
        xArc.OpenWrite(&xEyeOnly);
        // Writes the eye's base record alone to learn its length, which stands in for the length
        // of the target's record. That holds as long as both take the same number of bytes.
        pxSource->GetEye()->ZEM::CObjBase::DoYArc(xArc);
    }
    // The target's record is the last part of the data, so shortening the end removes it and
    // nothing else.
    viBytes.resize(viBytes.size() - static_cast<size_t>(xEyeOnly.GetSize()));

    CCameraInfo* pxCopy = xBench.Cameras().CreateCamera();
    ASSERT_TRUE(ReadCamera(*pxCopy, viBytes, viBytes.size()));
    // The eye is at x = 1 and faces +x, which makes 1 + 10.
    EXPECT_TRUE(Near(pxCopy->GetTarget()->GetPos(), Vec3(11.0f, 2.0f, 3.0f)));
}

TEST(CameraInfo, TheLevelEditorHearsOfSelectionsMovesAndFieldOfView)
{
    CameraBench xBench;
    CamEditor xEditor;
    xBench.Cameras().SetEditor(&xEditor);
    CCameraInfo* pxCamera = xBench.m_xMgr.NewCamera();
    // The game mode tells nothing.
    pxCamera->GetTarget()->SetSelected(true);
    pxCamera->GetEye()->MoveBy(Vec3(1.0f, 0.0f, 0.0f));
    pxCamera->GetEye()->SetFOV(0.5f);
    EXPECT_TRUE(xEditor.m_vxSelected.empty());
    EXPECT_EQ(xEditor.m_iMoved + xEditor.m_iFov, 0);
    // The selection itself works in the game mode; just the report to the editor is held back.
    EXPECT_TRUE(pxCamera->IsSelected());

    // Changes the mode of the running bench, so the same camera and editor report from here on.
    xBench.m_xServices.m_xMode.m_iKind = cln::IModeView::kiKindLevelEditor;
    // Taking a selection away is reported too, and with the eye's id although the target was the
    // marker concerned.
    pxCamera->GetTarget()->SetSelected(false);
    ASSERT_EQ(xEditor.m_vxSelected.size(), 1u);
    EXPECT_EQ(xEditor.m_vxSelected[0], pxCamera->GetEye()->GetGuid());
    EXPECT_FALSE(pxCamera->IsSelected());
    pxCamera->GetEye()->MoveBy(Vec3(1.0f, 0.0f, 0.0f));
    pxCamera->GetTarget()->MoveBy(Vec3(1.0f, 0.0f, 0.0f));
    pxCamera->GetEye()->SetFOV(0.6f);
    // One for the eye and one for the target. In this mode the target also goes along with the
    // eye, and that move isn't counted separately.
    EXPECT_EQ(xEditor.m_iMoved, 2);
    EXPECT_EQ(xEditor.m_iFov, 1);

    // Without a sequence editor: one absent line.
    xBench.Cameras().SetEditor(nullptr);
    tltest::CLogCapture xLog;
    pxCamera->GetEye()->SetSelected(true);
    // A second change of selection without an editor; the count of 1 below shows that the line
    // isn't repeated.
    pxCamera->GetEye()->SetSelected(false);
    const std::vector<std::string> kvsTexts = tltest::CLogCapture::Texts(cln::kpkObjMgrChannel);
    EXPECT_EQ(std::count(kvsTexts.begin(), kvsTexts.end(), "absent: the sequence editor (camera markers)"), 1);
}

TEST(CameraInfo, TheEditorDrawsTheSightLineAndTheViewVolumeOfASelectedCamera)
{
    CameraBench xBench;
    CCameraInfo* pxCamera = xBench.m_xMgr.NewCamera();
    pxCamera->SetMode(CCameraInfo::kiModeTurn);
    PlaceMarkers(*pxCamera, Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 10.0f, 0.0f));
    // A move by nothing still makes the eye turn to the target, which PlaceMarkers doesn't do.
    pxCamera->GetTarget()->MoveBy(Vec3(0.0f, 0.0f, 0.0f));
    CCameraInfo* pxHidden = xBench.m_xMgr.NewCamera();
    // A hidden camera must add no line of its own, so the count of 1 below covers both cameras.
    pxHidden->SetVisible(false);
    std::vector<std::string>& rvsLines = xBench.m_xServices.m_xLines.m_vsLines;

    xBench.m_xMgr.RenderEditorObjectPass1();
    ASSERT_EQ(rvsLines.size(), 1u);
    // The line goes from eye to target in white, the colour a new camera starts with.
    EXPECT_EQ(rvsLines[0], "0,0,0 0,10,0 FFFFFFFF");

    rvsLines.clear();
    pxCamera->GetEye()->SetSelected(true);
    xBench.m_xMgr.RenderEditorObjectPass1();
    // Selecting adds twelve lines for the view volume; the sight line still comes last.
    ASSERT_EQ(rvsLines.size(), 13u);
    EXPECT_EQ(rvsLines.back(), "0,0,0 0,10,0 FFFFFFFF");
    EXPECT_NE(xBench.Cameras().GetCameraTargetEntry(), -1);
}
