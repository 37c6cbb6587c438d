// The level editor's transform handle: inactive and far-pivot controllers,
// hovering and pressing the axis boxes, translate and rotate drags with a
// camera whose cursor ray the test aims, and the handle bound to the object
// selection.
#include "ClnObjTestSupport.h"
#include "clnApp/clnObjTransformController.h"
#include "clnApp/clnTransformController.h"
#include "clnObjects/clnObjSelection.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskCamera.h"
#include "veskCore/veskProjection.h"
#include "yem/yConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace objtest;
using cln::CTransformController;

namespace {

// Drives the transform handle with hand-made mouse messages and checks which axes it picks, what
// it reports to the moved thing and what it asks of its host. The host supplies a real camera view
// and a cursor ray that the test aims separately from the pixel positions in the messages: the ray
// decides what is hovered or pressed, the pixels decide how far a drag goes. The recording
// controller feeds translations back into its own position, so the pivot follows the drag. The
// usual order is activate, render to place the axis boxes, aim, move, press, then two moves and a
// release. The last tests bind the handle to a real object selection.
constexpr float kfXformPi = 3.14159265f;

// Looks at the world origin from the south and above; 256 x 256 pixels.
Vesk::CCameraView XformView()
{
    // The camera stands in the plane x = 0 and looks toward +Y and down. World X therefore runs
    // sideways on screen, while +Y and +Z both run up, which the drag tests rely on.
    const Vec3 vEye(0.0f, -30.0f, 30.0f);
    const Vec3 vAt(0.0f, 0.0f, 0.0f);
    Vesk::CCameraParams xCamera;
    xCamera.SetLookAt(vEye, vAt, Vec3(0.0f, 0.0f, 1.0f));
    xCamera.m_fFov = 1.0f;
    xCamera.m_fAspect = 1.0f;
    xCamera.m_fZNear = 0.5f;
    xCamera.m_fZFar = 5000.0f;
    Mat4 xView;
    Mat4 xProjection;
    xCamera.GetMatrices(xView, xProjection);
    Vesk::CCameraView xResult;
    xResult.SetEye(vEye, vAt);
    // The viewport makes ProjectPoint answer in pixels of a 256 x 256 picture, the same unit as
    // the message positions.
    xResult.Update(Vesk::MatIdentity(), xView, xProjection, Vesk::CViewportArea{0.0f, 0.0f, 256.0f, 256.0f, 0.0f, 1.0f},
                   0.0f);
    return xResult;
}

struct XformLine
{
    Vec3 m_vFrom;
    Vec3 m_vTo;
    uint32_t m_dwColour;
};

// The device is a real view; the cursor ray goes where the test aims it.
class XformHost : public cln::ITransformHost
{
public:
    const Vesk::CCameraView* GetCameraView() override { return &m_xView; }
    bool GetCursorRay(Vesk::CRay& po_rxRay) override
    {
        // Hands out the last aimed ray whatever position the message carried. A test that changes
        // only the message's pixels does not change what is under the cursor.
        po_rxRay = m_xRay;
        return true;
    }
    void DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwColour) override
    {
        m_vxLines.push_back({p_krvFrom, p_krvTo, p_dwColour});
    }
    void DrawHandle(const Mat4& p_krxMatrix) override { m_vxHandles.push_back(p_krxMatrix); }
    void SetCapture() override { m_vsCalls.push_back("capture"); }
    void ReleaseCapture() override { m_vsCalls.push_back("release"); }

    // The ray under the pixel where the world point is seen.
    void AimAt(const Vec3& p_krvWorld)
    {
        // Projects the point to its pixel and takes the pick ray back through that pixel, so the
        // ray starts at the camera and passes through the point.
        const Vec3 vScreen = m_xView.ProjectPoint(p_krvWorld);
        m_xRay = m_xView.GetPickRay(vScreen.x, vScreen.y);
    }
    void AimThrough(const Vec3& p_krvPoint, const Vec3& p_krvDir)
    {
        // The ray starts five lengths of the direction before the point, so the point lies ahead
        // of the origin and can be hit.
        m_xRay = Vesk::CRay(
            Vec3(p_krvPoint.x - 5.0f * p_krvDir.x, p_krvPoint.y - 5.0f * p_krvDir.y, p_krvPoint.z - 5.0f * p_krvDir.z),
            p_krvDir);
    }
    // A ray that misses everything near the origin.
    void AimAway() { m_xRay = Vesk::CRay(Vec3(500.0f, 500.0f, 500.0f), Vec3(0.0f, 0.0f, 1.0f)); }

    Vesk::CCameraView m_xView = XformView();
    Vesk::CRay m_xRay;
    std::vector<XformLine> m_vxLines;
    std::vector<Mat4> m_vxHandles;
    std::vector<std::string> m_vsCalls;
};

// What is moved: a point and a rotation; every event recorded.
class RecXform : public CTransformController
{
public:
    // The controller keeps using the host until its destructor, where a running drag releases the
    // capture. The host must therefore outlive it.
    explicit RecXform(XformHost& p_rxHost) : CTransformController(&p_rxHost) {}

    Vec3 GetPos() override { return m_vPos; }
    Quat GetRot() override { return m_xRot; }
    void OnBeginDrag() override { m_vsEvents.push_back("begin"); }
    void OnTranslate(const Vec3& p_krvDiff) override
    {
        m_vsEvents.push_back("translate");
        // GetPos returns this value, so the controller sees its own translation as the new pivot.
        m_vPos = Vec3(m_vPos.x + p_krvDiff.x, m_vPos.y + p_krvDiff.y, m_vPos.z + p_krvDiff.z);
    }
    void OnRotate(const Quat& p_krxDiff) override
    {
        m_vsEvents.push_back("rotate");
        // The turn is recorded but not applied to m_xRot, so each entry is the single step
        // reported, not a running total.
        m_vxTurns.push_back(p_krxDiff);
    }
    void OnEndDrag() override { m_vsEvents.push_back("end"); }
    // Stands for the cursor being on the moved thing itself. Setting m_bExtraHit lets a test start
    // a drag without aiming at an axis box.
    bool ExtraHitTest(const Vesk::CRay&) override { return m_bExtraHit; }

    Vec3 m_vPos{0.0f, 0.0f, 0.0f};
    Quat m_xRot;
    bool m_bExtraHit = false;
    std::vector<std::string> m_vsEvents;
    std::vector<Quat> m_vxTurns;
};

struct XformRig
{
    XformRig() { m_xCtl.Activate(true); }
    Vec3 PivotPixel() const { return m_xHost.m_xView.ProjectPoint(m_xCtl.m_vPos); }
    bool Send(int32_t p_iType, int32_t p_iX = 0, int32_t p_iY = 0, uint32_t p_dwFlags = 0)
    {
        // The flags come last here because few tests need them, while HandleMsg takes them second.
        return m_xCtl.HandleMsg(p_iType, p_dwFlags, 0, p_iX, p_iY);
    }
    // Hovers the box's centre, then presses there.
    bool PressOnBox(int32_t p_iAxis)
    {
        // The axis boxes are placed by drawing, so without this render there is nothing to hover
        // or press.
        m_xCtl.Render();
        m_xHost.AimAt(m_xCtl.GetAxisBox(p_iAxis).GetCenter());
        // The move sets the active axis from the aimed ray, and the press then takes that axis for
        // the drag.
        Send(cln::MT_MouseMove);
        return Send(cln::MT_MouseLBtnDown);
    }
    // Presses at the pivot's pixel and drags by the offset: the first move
    // only records where the drag starts.
    void Drag(int32_t p_iDX, int32_t p_iDY)
    {
        const Vec3 vAt = PivotPixel();
        // Messages carry whole pixels, so the fraction is cut off. Both moves use the same cut
        // value, which keeps the offset between them exact.
        const int32_t iX = static_cast<int32_t>(vAt.x);
        const int32_t iY = static_cast<int32_t>(vAt.y);
        Send(cln::MT_MouseMove, iX, iY);
        Send(cln::MT_MouseMove, iX + p_iDX, iY + p_iDY);
    }

    // Declared before the controller, so that it is built first and destroyed last.
    XformHost m_xHost;
    RecXform m_xCtl{m_xHost};
};

TEST(TransformController, NewControllerStartsInactiveRotatingWithNoAxes)
{
    XformHost xHost;
    RecXform xCtl(xHost);
    EXPECT_FALSE(xCtl.IsActive());
    EXPECT_FALSE(xCtl.IsDragging());
    EXPECT_FALSE(xCtl.GetLocalTransform());
    EXPECT_EQ(xCtl.GetTransformState(), CTransformController::TS_Rotate);
    // The masks are joined with OR, so the result is 0 only if all four are empty.
    EXPECT_EQ(xCtl.GetTranslateAxis() | xCtl.GetRotateAxis() | xCtl.GetDisabledAxis() | xCtl.GetActiveAxis(), 0u);
    EXPECT_TRUE(CTransformController::IsNoPivot(xCtl.GetPivot()));
    EXPECT_EQ(xCtl.GetRotation().w, 1.0f);
}

TEST(TransformController, InactiveControllerIgnoresEveryMessageAndDrawsNothing)
{
    XformRig xRig;
    // Renders once while active so that the boxes exist, then forgets the output. Together with
    // the extra hit, this leaves inactivity as the reason for refusing the messages below.
    xRig.m_xCtl.Render();
    xRig.m_xHost.m_vxLines.clear();
    xRig.m_xHost.m_vxHandles.clear();
    xRig.m_xCtl.m_bExtraHit = true;
    xRig.m_xCtl.Activate(false);
    EXPECT_TRUE(CTransformController::IsNoPivot(xRig.m_xCtl.GetPivot()));
    // Walks the message types by value, from the mouse move to the application's deactivation.
    for (int32_t iType = cln::MT_MouseMove; iType <= cln::MT_AppDeActivate; ++iType) {
        EXPECT_FALSE(xRig.Send(iType, 10, 10)) << iType;
    }
    xRig.m_xCtl.Render();
    EXPECT_TRUE(xRig.m_xCtl.m_vsEvents.empty());
    EXPECT_TRUE(xRig.m_xHost.m_vsCalls.empty());
    EXPECT_TRUE(xRig.m_xHost.m_vxLines.empty());
    EXPECT_TRUE(xRig.m_xHost.m_vxHandles.empty());
}

TEST(TransformController, FarPivotAnswersFalseAndDrawsNothing)
{
    XformRig xRig;
    // The controller stays active; what stops it is the position reported by the moved thing, so
    // no call besides the next message is needed to notice it.
    xRig.m_xCtl.m_vPos = CTransformController::NoPivot();
    xRig.m_xCtl.m_bExtraHit = true;
    EXPECT_FALSE(xRig.Send(cln::MT_MouseLBtnDown));
    EXPECT_FALSE(xRig.m_xCtl.IsDragging());
    xRig.m_xCtl.Render();
    EXPECT_TRUE(xRig.m_xCtl.m_vsEvents.empty());
    EXPECT_TRUE(xRig.m_xHost.m_vxHandles.empty());
    // The pivot comes back: the next message is handled again.
    xRig.m_xCtl.m_vPos = Vec3(1.0f, 2.0f, 3.0f);
    // No render or hover comes first: the extra hit is enough for a press to start a drag.
    EXPECT_TRUE(xRig.Send(cln::MT_MouseLBtnDown));
}

TEST(TransformController, HandleStandsOnTheLineOfSightNearTheCamera)
{
    XformRig xRig;
    xRig.m_xCtl.m_vPos = Vec3(3.0f, 4.0f, 0.0f);
    xRig.m_xCtl.Activate(true);
    xRig.m_xCtl.Render();
    ASSERT_EQ(xRig.m_xHost.m_vxHandles.size(), 1u);
    const Mat4& krxModel = xRig.m_xHost.m_vxHandles[0];
    // Row 3 of the matrix holds the translation, which is where the handle is drawn.
    const Vec3 vPoint(krxModel.At(3, 0), krxModel.At(3, 1), krxModel.At(3, 2));
    // Same pixel as the pivot, and about ten units from the eye whatever
    // the pivot's distance.
    const Vec3 vPivotPixel = xRig.PivotPixel();
    const Vec3 vPointPixel = xRig.m_xHost.m_xView.ProjectPoint(vPoint);
    EXPECT_NEAR(vPointPixel.x, vPivotPixel.x, 1e-2f);
    EXPECT_NEAR(vPointPixel.y, vPivotPixel.y, 1e-2f);
    // Must match the eye in XformView. The pivot at (3, 4, 0) is about 45 units from it, so a
    // length near 10 shows that the handle was pulled in along the line of sight.
    const Vec3 vEye(0.0f, -30.0f, 30.0f);
    const Vec3 vToPoint(vPoint.x - vEye.x, vPoint.y - vEye.y, vPoint.z - vEye.z);
    EXPECT_NEAR(std::sqrt(vToPoint.x * vToPoint.x + vToPoint.y * vToPoint.y + vToPoint.z * vToPoint.z), 10.0f, 0.5f);
    // World axes, one line each in its colour from the handle's point.
    ASSERT_EQ(xRig.m_xHost.m_vxLines.size(), 3u);
    const uint32_t adwColours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int32_t i = 0; i < 3; ++i) {
        const XformLine& krLine = xRig.m_xHost.m_vxLines[static_cast<size_t>(i)];
        EXPECT_EQ(krLine.m_dwColour, adwColours[i]) << i;
        // Ones on the diagonal mean that the handle is neither turned nor scaled, as expected for
        // world axes.
        EXPECT_FLOAT_EQ(krxModel.At(i, i), 1.0f) << i;
        EXPECT_NEAR(krLine.m_vTo.x - krLine.m_vFrom.x, i == 0 ? 1.0f : 0.0f, 1e-5f) << i;
        EXPECT_NEAR(krLine.m_vTo.z - krLine.m_vFrom.z, i == 2 ? 1.0f : 0.0f, 1e-5f) << i;
    }
}

// What scripts make before the program gave its host.
class HostlessXform : public CTransformController
{
public:
    Vec3 GetPos() override { return Vec3(0.0f, 0.0f, 0.0f); }
    // Always a hit, so the missing host is what keeps the press from starting a drag.
    bool ExtraHitTest(const Vesk::CRay&) override { return true; }
};

TEST(TransformController, WithoutAHostNothingStartsAndOneLineSaysSo)
{
    tltest::CLogCapture xLog;
    HostlessXform xCtl;
    xCtl.Activate(true);
    xCtl.Render();
    EXPECT_FALSE(xCtl.HandleMsg(cln::MT_MouseLBtnDown, 0, 0, 0, 0));
    EXPECT_FALSE(xCtl.HandleMsg(cln::MT_MouseMove, 0, 0, 5, 5));
    EXPECT_FALSE(xCtl.IsDragging());
    // The render and both messages run without a host, yet together they leave one line and not
    // one per call.
    EXPECT_EQ(xLog.Texts(cln::kpkTransformChannel).size(), 1u);
}

TEST(TransformController, PressingTheYBoxMakesTheDragAxesExactlyY)
{
    // clang-format off
    const struct { int32_t m_iState; } akCases[] = {
        {CTransformController::TS_Translate},
        {CTransformController::TS_Rotate},
    };
    // clang-format on
    for (const auto& krCase : akCases) {
        XformRig xRig;
        // Both sets start without Y, so the press has to replace the drag set. Merely narrowing XZ
        // to the pressed axis would leave it empty.
        xRig.m_xCtl.SetTranslateAxis(CTransformController::MA_XZ);
        xRig.m_xCtl.SetRotateAxis(CTransformController::MA_XZ);
        xRig.m_xCtl.SetTransformState(krCase.m_iState);
        ASSERT_TRUE(xRig.PressOnBox(1)) << krCase.m_iState;
        EXPECT_TRUE(xRig.m_xCtl.IsDragging());
        const bool bRotate = krCase.m_iState == CTransformController::TS_Rotate;
        const uint32_t dwDragged = bRotate ? xRig.m_xCtl.GetRotateAxis() : xRig.m_xCtl.GetTranslateAxis();
        // The set of the state that is not being dragged must come through the press unchanged.
        const uint32_t dwOther = bRotate ? xRig.m_xCtl.GetTranslateAxis() : xRig.m_xCtl.GetRotateAxis();
        EXPECT_EQ(dwDragged, CTransformController::MA_Y) << krCase.m_iState;
        EXPECT_EQ(dwOther, CTransformController::MA_XZ) << krCase.m_iState;
        // Highlighted while dragged.
        xRig.m_xHost.m_vxLines.clear();
        xRig.m_xCtl.Render();
        ASSERT_EQ(xRig.m_xHost.m_vxLines.size(), 3u);
        // Lines are drawn in the order X, Y, Z, so index 1 is the dragged axis, while X keeps its
        // normal colour.
        EXPECT_EQ(xRig.m_xHost.m_vxLines[1].m_dwColour, CTransformController::kdwHighlight);
        EXPECT_EQ(xRig.m_xHost.m_vxLines[0].m_dwColour, CTransformController::kdwAxisX);
        // The plain controller keeps the axes after the drag.
        EXPECT_FALSE(xRig.Send(cln::MT_MouseLBtnUp));
        EXPECT_FALSE(xRig.m_xCtl.IsDragging());
        EXPECT_EQ(bRotate ? xRig.m_xCtl.GetRotateAxis() : xRig.m_xCtl.GetTranslateAxis(), CTransformController::MA_Y);
        // No move was sent between press and release, so neither a translation nor a rotation is
        // reported.
        EXPECT_EQ(xRig.m_xCtl.m_vsEvents, (std::vector<std::string>{"begin", "end"}));
        EXPECT_EQ(xRig.m_xHost.m_vsCalls, (std::vector<std::string>{"capture", "release"}));
    }
}

TEST(TransformController, HoverPicksTheBoxUnderTheCursorOrTheStateAxes)
{
    XformRig xRig;
    xRig.m_xCtl.SetTranslateAxis(CTransformController::MA_XY);
    xRig.m_xCtl.SetTransformState(CTransformController::TS_Translate);
    // Nothing is hovered before the handle was drawn.
    xRig.m_xHost.AimAt(Vec3(0.0f, 0.0f, 0.0f));
    // The ray goes straight through the pivot and still finds no axis, because no box has been
    // placed yet.
    xRig.Send(cln::MT_MouseMove);
    EXPECT_EQ(xRig.m_xCtl.GetActiveAxis(), CTransformController::MA_NONE);
    xRig.m_xCtl.Render();
    const uint32_t adwAxes[3] = {CTransformController::MA_X, CTransformController::MA_Y, CTransformController::MA_Z};
    // Across each box's centre along the next axis: through that box alone.
    const Vec3 avAcross[3] = {Vec3(0.0f, 1.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f), Vec3(1.0f, 0.0f, 0.0f)};
    for (int32_t i = 0; i < 3; ++i) {
        xRig.m_xHost.AimThrough(xRig.m_xCtl.GetAxisBox(i).GetCenter(), avAcross[i]);
        // Hovering updates the active axis but does not claim the message; in a drag the same
        // message returns true.
        EXPECT_FALSE(xRig.Send(cln::MT_MouseMove));
        EXPECT_EQ(xRig.m_xCtl.GetActiveAxis(), adwAxes[i]) << i;
    }
    xRig.m_xHost.AimAway();
    xRig.Send(cln::MT_MouseMove);
    EXPECT_EQ(xRig.m_xCtl.GetActiveAxis(), CTransformController::MA_NONE);
    // Off the boxes but on what is moved: the state's axes.
    xRig.m_xCtl.m_bExtraHit = true;
    xRig.Send(cln::MT_MouseMove);
    EXPECT_EQ(xRig.m_xCtl.GetActiveAxis(), CTransformController::MA_XY);
    // A press off the handle starts nothing; a repeated press neither.
    xRig.m_xCtl.m_bExtraHit = false;
    // No move is sent after the flag changes, so the press must test the hit itself and not trust
    // the hover left from before.
    EXPECT_FALSE(xRig.Send(cln::MT_MouseLBtnDown));
    xRig.m_xCtl.m_bExtraHit = true;
    // The cursor is on the moved thing again, so the repeat flag is the reason this press is
    // refused.
    EXPECT_FALSE(xRig.Send(cln::MT_MouseLBtnDown, 0, 0, cln::MF_Repeat));
    EXPECT_TRUE(xRig.m_xCtl.m_vsEvents.empty());
}

TEST(TransformController, DisablingXRemovesItFromBothSetsAndFromHovering)
{
    XformRig xRig;
    xRig.m_xCtl.SetTranslateAxis(CTransformController::MA_XY);
    xRig.m_xCtl.SetRotateAxis(CTransformController::MA_XZ);
    xRig.m_xCtl.SetTransformState(CTransformController::TS_Translate);
    // Takes X out of sets that were already stored: XY becomes Y and XZ becomes Z. The active axis
    // follows at once, without a mouse move.
    xRig.m_xCtl.SetDisabledAxis(CTransformController::MA_X);
    EXPECT_EQ(xRig.m_xCtl.GetTranslateAxis(), CTransformController::MA_Y);
    EXPECT_EQ(xRig.m_xCtl.GetRotateAxis(), CTransformController::MA_Z);
    EXPECT_EQ(xRig.m_xCtl.GetActiveAxis(), CTransformController::MA_Y);
    // The disabled mask also filters sets given later, so XYZ is stored as YZ.
    xRig.m_xCtl.SetTranslateAxis(CTransformController::MA_XYZ);
    EXPECT_EQ(xRig.m_xCtl.GetTranslateAxis(), CTransformController::MA_YZ);
    // On the X box the handle still counts, with the state's axes.
    xRig.m_xCtl.Render();
    xRig.m_xHost.AimAt(xRig.m_xCtl.GetAxisBox(0).GetCenter());
    xRig.Send(cln::MT_MouseMove);
    EXPECT_EQ(xRig.m_xCtl.GetActiveAxis() & CTransformController::MA_X, 0u);
    // The press on the disabled axis' box still starts a drag, but along the axes that remain.
    EXPECT_TRUE(xRig.Send(cln::MT_MouseLBtnDown));
    EXPECT_EQ(xRig.m_xCtl.GetTranslateAxis() & CTransformController::MA_X, 0u);
}

TEST(TransformController, TranslateDragMovesOnlyAlongTheAllowedAxis)
{
    Quat xQuarterZ;
    // A quarter turn about Z takes the object's X onto the world's Y, which makes local and world
    // dragging easy to tell apart.
    xQuarterZ.FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), kfXformPi / 2.0f);
    // clang-format off
    const struct { bool m_bLocal; Quat m_xRot; int32_t m_iMoving; } akCases[] = {
        {false, Quat(),    0},
        {false, xQuarterZ, 0},
        // The object's X is the world's Y after a quarter turn about Z.
        {true,  xQuarterZ, 1},
        {true,  Quat(),    0},
    };
    // clang-format on
    for (const auto& krCase : akCases) {
        XformRig xRig;
        xRig.m_xCtl.m_xRot = krCase.m_xRot;
        xRig.m_xCtl.SetLocalTransform(krCase.m_bLocal);
        xRig.m_xCtl.SetTranslateAxis(CTransformController::MA_XYZ);
        xRig.m_xCtl.SetTransformState(CTransformController::TS_Translate);
        // Box 0 belongs to the handle's own X. In the local case with the turned object it lies
        // along the world's Y, and the aim follows because it is taken from the box.
        ASSERT_TRUE(xRig.PressOnBox(0));
        // The press narrowed XYZ to the single axis; the movement checks below mean nothing
        // without that.
        ASSERT_EQ(xRig.m_xCtl.GetTranslateAxis(), CTransformController::MA_X);
        // Right and up: the point under the cursor moves in x, y and z.
        xRig.Drag(20, -15);
        const Vec3 vMoved = xRig.m_xCtl.m_vPos;
        const float afMoved[3] = {vMoved.x, vMoved.y, vMoved.z};
        for (int32_t i = 0; i < 3; ++i) {
            if (i == krCase.m_iMoving) {
                // Only the size is checked, since the sign depends on which way the allowed axis
                // runs on screen.
                EXPECT_GT(std::fabs(afMoved[i]), 0.5f) << krCase.m_bLocal << " axis " << i;
            } else {
                EXPECT_NEAR(afMoved[i], 0.0f, 1e-4f) << krCase.m_bLocal << " axis " << i;
            }
        }
        // Two moves were sent but one translation is reported, because the first just fixes the
        // starting point.
        EXPECT_EQ(xRig.m_xCtl.m_vsEvents, (std::vector<std::string>{"begin", "translate"}));
        // The pivot is already the moved position after the drag step, without another render or
        // message.
        EXPECT_EQ(xRig.m_xCtl.GetPivot().x, vMoved.x);
    }
}

TEST(TransformController, TranslateFollowsTheCursorAlongWorldX)
{
    XformRig xRig;
    xRig.m_xCtl.SetTranslateAxis(CTransformController::MA_X);
    xRig.m_xCtl.SetTransformState(CTransformController::TS_Translate);
    xRig.m_xCtl.m_bExtraHit = true;
    // The handle is never rendered here and the ray misses everything, so the hit comes from the
    // extra test alone and the drag uses the state's axis, X.
    xRig.m_xHost.AimAway();
    xRig.Send(cln::MT_MouseMove);
    ASSERT_TRUE(xRig.Send(cln::MT_MouseLBtnDown));
    const Vec3 vStart = xRig.PivotPixel();
    xRig.Drag(30, 0);
    // After the drag the pivot is seen under the cursor again.
    const Vec3 vNow = xRig.PivotPixel();
    // World X runs sideways for this camera, so a drag of 30 pixels to the right can be followed
    // fully: the pivot's pixel moves by 30 in x and by nothing in y.
    EXPECT_NEAR(vNow.x, vStart.x + 30.0f, 0.05f);
    EXPECT_NEAR(vNow.y, vStart.y, 0.05f);
    // The same position again moves nothing.
    const Vec3 vPos = xRig.m_xCtl.m_vPos;
    xRig.Send(cln::MT_MouseMove, static_cast<int32_t>(vStart.x) + 30, static_cast<int32_t>(vStart.y));
    EXPECT_EQ(xRig.m_xCtl.m_vPos.x, vPos.x);
    // Still just "begin" and "translate": a move without any offset reports no further event.
    EXPECT_EQ(xRig.m_xCtl.m_vsEvents.size(), 2u);
}

TEST(TransformController, RotateDragTurnsTwoDegreesPerPixelAboutOneAxis)
{
    // Half of the expected 10 degree turn, in radians, because a quaternion holds the sine and
    // cosine of half the angle.
    const float fHalf = 5.0f * kfXformPi / 180.0f;
    // clang-format off
    const struct { uint32_t m_dwAxes; Quat m_xExpected; } akCases[] = {
        {CTransformController::MA_Z,   Quat(0.0f, 0.0f, std::sin(fHalf), std::cos(fHalf))},
        {CTransformController::MA_XZ,  Quat(0.0f, 0.0f, std::sin(fHalf), std::cos(fHalf))},
        {CTransformController::MA_XY,  Quat(0.0f, std::sin(fHalf), 0.0f, std::cos(fHalf))},
        {CTransformController::MA_X,   Quat(std::sin(fHalf), 0.0f, 0.0f, std::cos(fHalf))},
        {CTransformController::MA_NONE, Quat()},
    };
    // clang-format on
    for (const auto& krCase : akCases) {
        // One axis is turned even when the set holds two: XZ turns about Z and XY about Y, so X is
        // used when it stands alone. With no axis a turn is still reported, but it is the
        // identity.
        XformRig xRig;
        xRig.m_xCtl.SetRotateAxis(krCase.m_dwAxes);
        xRig.m_xCtl.SetTransformState(CTransformController::TS_Rotate);
        xRig.m_xCtl.m_bExtraHit = true;
        xRig.m_xHost.AimAway();
        xRig.Send(cln::MT_MouseMove);
        ASSERT_TRUE(xRig.Send(cln::MT_MouseLBtnDown));
        // The press did not land on an axis box, so the set stays as the case gave it.
        EXPECT_EQ(xRig.m_xCtl.GetRotateAxis(), krCase.m_dwAxes);
        // 10 pixels right and 5 up: (10 - 5) x 2 degrees.
        EXPECT_TRUE(xRig.Send(cln::MT_MouseMove, 100, 100));
        // Screen y grows downward, so 5 up is -5, and the two offsets are added: 10 + (-5) = 5
        // pixels.
        EXPECT_TRUE(xRig.Send(cln::MT_MouseMove, 110, 95));
        ASSERT_EQ(xRig.m_xCtl.m_vxTurns.size(), 1u) << krCase.m_dwAxes;
        const Quat& krTurn = xRig.m_xCtl.m_vxTurns[0];
        EXPECT_NEAR(krTurn.x, krCase.m_xExpected.x, 1e-5f) << krCase.m_dwAxes;
        EXPECT_NEAR(krTurn.y, krCase.m_xExpected.y, 1e-5f) << krCase.m_dwAxes;
        EXPECT_NEAR(krTurn.z, krCase.m_xExpected.z, 1e-5f) << krCase.m_dwAxes;
        EXPECT_NEAR(krTurn.w, krCase.m_xExpected.w, 1e-5f) << krCase.m_dwAxes;
    }
}

TEST(TransformController, EveryDragStartsFromItsOwnFirstMove)
{
    XformRig xRig;
    xRig.m_xCtl.SetRotateAxis(CTransformController::MA_Z);
    xRig.m_xCtl.SetTransformState(CTransformController::TS_Rotate);
    xRig.m_xCtl.m_bExtraHit = true;
    xRig.m_xHost.AimAway();
    for (int32_t iDrag = 0; iDrag < 2; ++iDrag) {
        ASSERT_TRUE(xRig.Send(cln::MT_MouseLBtnDown));
        // The second drag begins at x = 300 while the first ended at x = 1. If the old starting
        // point survived, the next move would turn by about 600 degrees.
        xRig.Send(cln::MT_MouseMove, 300 * iDrag, 0);
        xRig.Send(cln::MT_MouseMove, 300 * iDrag + 1, 0);
        xRig.Send(cln::MT_MouseLBtnUp);
    }
    // The second drag's far start is no turn of 600 degrees.
    ASSERT_EQ(xRig.m_xCtl.m_vxTurns.size(), 2u);
    // One pixel is 2 degrees, so the quaternion's z is the sine of 1 degree.
    EXPECT_NEAR(xRig.m_xCtl.m_vxTurns[0].z, std::sin(kfXformPi / 180.0f), 1e-5f);
    EXPECT_NEAR(xRig.m_xCtl.m_vxTurns[1].z, std::sin(kfXformPi / 180.0f), 1e-5f);
}

TEST(TransformController, DragThatLosesItsControllerOrPivotLetsTheMouseGo)
{
    // clang-format off
    const struct { const char* m_pkName; int32_t m_iHow; std::vector<std::string> m_vsEvents; } akCases[] = {
        {"deactivated",  0, {"begin", "end"}},
        {"pivot gone",   1, {"begin", "end"}},
        {"destroyed",    2, {"begin"}},
    };
    // clang-format on
    for (const auto& krCase : akCases) {
        XformHost xHost;
        // Held by pointer so that the controller can be destroyed in mid-drag while the host lives
        // on to show its calls.
        auto pxCtl = std::make_unique<RecXform>(xHost);
        pxCtl->Activate(true);
        pxCtl->m_bExtraHit = true;
        xHost.AimAway();
        ASSERT_TRUE(pxCtl->HandleMsg(cln::MT_MouseLBtnDown, 0, 0, 0, 0)) << krCase.m_pkName;
        if (krCase.m_iHow == 0) {
            pxCtl->Activate(false);
        } else if (krCase.m_iHow == 1) {
            pxCtl->m_vPos = CTransformController::NoPivot();
            // The controller learns that the pivot is gone when it handles a message. It ends the
            // drag then, but answers false.
            EXPECT_FALSE(pxCtl->HandleMsg(cln::MT_MouseLBtnUp, 0, 0, 0, 0));
        }
        // In the destroyed case the drag is still running here, and the event record dies with the
        // controller, so the host's calls below are what that case checks.
        if (krCase.m_iHow != 2) {
            EXPECT_FALSE(pxCtl->IsDragging()) << krCase.m_pkName;
            EXPECT_EQ(pxCtl->m_vsEvents, krCase.m_vsEvents) << krCase.m_pkName;
        }
        pxCtl.reset();
        // Exactly one release in each case: destroying a controller whose drag has already ended
        // must not release the capture a second time.
        EXPECT_EQ(xHost.m_vsCalls, (std::vector<std::string>{"capture", "release"})) << krCase.m_pkName;
    }
}

// The handle over a real selection of one building.
struct ObjXformRig
{
    ObjXformRig() : ObjXformRig(false) {}
    explicit ObjXformRig(bool p_bLocalKey)
    {
        if (p_bLocalKey) {
            // The key has to be in the configuration before the controller is made, because the
            // setting is read during construction.
            m_xConfig.SetB(cln::CObjTransformController::kpkLocalKey, true);
        }
        m_pxCtl = std::make_unique<cln::CObjTransformController>(&m_xSel, &m_xConfig, &m_xHost);
        m_pxObj = new TestObj(TypeCode("BLDG"));
        m_xMgr.AddObj(m_pxObj);
        m_pxObj->SetPos(0.0f, 0.0f, 0.0f);
        // The box gives the object a volume that the cursor ray can hit, which is how the tests
        // start a drag on the object itself.
        m_pxObj->SetBoxSizeRaw(Vec3(2.0f, 2.0f, 2.0f));
        m_xSel.Select(m_pxObj->GetHandle());
        // Comes last, when the object is in place and selected, so that the handle has a pivot to
        // show.
        m_pxCtl->Activate(true);
    }
    bool Send(int32_t p_iType, int32_t p_iX = 0, int32_t p_iY = 0)
    {
        return m_pxCtl->HandleMsg(p_iType, 0, 0, p_iX, p_iY);
    }

    // Member order matters: the configuration uses this folder's path, the manager uses the
    // services, and the controller is declared after the selection, configuration and host it
    // points to, so it is destroyed before them.
    tltest::CTempDir m_xDir{"cln_xform_"};
    YConfig m_xConfig{tltest::TempBaseFolders(m_xDir.Path()), "Co", "Prod"};
    ObjServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
    CObjSelection m_xSel;
    XformHost m_xHost;
    std::unique_ptr<cln::CObjTransformController> m_pxCtl;
    TestObj* m_pxObj = nullptr;
};

TEST(ObjTransformController, StartsWithTheSelectionsDefaultsAndTheLocalSetting)
{
    ObjXformRig xRig;
    EXPECT_EQ(xRig.m_pxCtl->GetTranslateAxis(), CTransformController::MA_XY);
    EXPECT_EQ(xRig.m_pxCtl->GetRotateAxis(), CTransformController::MA_Z);
    EXPECT_FALSE(xRig.m_pxCtl->GetLocalTransform());
    // No key was set for this rig, so its presence shows that the controller registers the setting
    // itself, with local transform off.
    EXPECT_TRUE(xRig.m_xConfig.Exists(cln::CObjTransformController::kpkLocalKey));
    ObjXformRig xLocal(true);
    EXPECT_TRUE(xLocal.m_pxCtl->GetLocalTransform());
    // Without a selection there is nothing to show.
    cln::CObjTransformController xNone(nullptr, nullptr, &xRig.m_xHost);
    xNone.Activate(true);
    EXPECT_TRUE(CTransformController::IsNoPivot(xNone.GetPivot()));
}

TEST(ObjTransformController, DragMovesTheSelectionAndTheEndRestoresTheDefaults)
{
    ObjXformRig xRig;
    cln::CObjTransformController& rxCtl = *xRig.m_pxCtl;
    rxCtl.SetTransformState(CTransformController::TS_Translate);
    // The object's box counts as the handle: its hover gives the state's axes.
    xRig.m_xHost.AimAt(Vec3(0.5f, 0.5f, 0.5f));
    xRig.Send(cln::MT_MouseMove);
    EXPECT_EQ(rxCtl.GetActiveAxis(), CTransformController::MA_XY);
    rxCtl.Render();
    xRig.m_xHost.AimAt(rxCtl.GetAxisBox(1).GetCenter());
    xRig.Send(cln::MT_MouseMove);
    // The press narrows the default XY to Y; the release below has to bring the default back.
    ASSERT_TRUE(xRig.Send(cln::MT_MouseLBtnDown));
    EXPECT_EQ(rxCtl.GetTranslateAxis(), CTransformController::MA_Y);
    const Vec3 vAt = xRig.m_xHost.m_xView.ProjectPoint(Vec3(0.0f, 0.0f, 0.0f));
    xRig.Send(cln::MT_MouseMove, static_cast<int32_t>(vAt.x), static_cast<int32_t>(vAt.y));
    // The drag goes right as well as up. The sideways part must not reach the object, so x stays
    // exactly 0, while up on screen means a larger y.
    xRig.Send(cln::MT_MouseMove, static_cast<int32_t>(vAt.x) + 20, static_cast<int32_t>(vAt.y) - 20);
    const Vec3 vMoved = xRig.m_pxObj->GetPos();
    EXPECT_EQ(vMoved.x, 0.0f);
    EXPECT_GT(vMoved.y, 0.5f);
    EXPECT_EQ(rxCtl.GetPivot().y, vMoved.y);
    xRig.Send(cln::MT_MouseLBtnUp);
    // Unlike the plain controller, which keeps the pressed axis, this one returns to the
    // selection's defaults: axes, disabled mask and active axis alike.
    EXPECT_EQ(rxCtl.GetTranslateAxis(), CTransformController::MA_XY);
    EXPECT_EQ(rxCtl.GetRotateAxis(), CTransformController::MA_Z);
    EXPECT_EQ(rxCtl.GetDisabledAxis(), CTransformController::MA_NONE);
    EXPECT_EQ(rxCtl.GetActiveAxis(), CTransformController::MA_XY);
    // The members are still selected after the drag.
    EXPECT_TRUE(xRig.m_pxObj->IsSelected());
}

TEST(ObjTransformController, RotateDragTurnsTheSelectionAboutZ)
{
    ObjXformRig xRig;
    cln::CObjTransformController& rxCtl = *xRig.m_pxCtl;
    // Leaves the default rotation axis Z untouched. It is set so that the release can be seen to
    // clear the disabled mask.
    rxCtl.SetDisabledAxis(CTransformController::MA_X);
    xRig.m_xHost.AimAt(Vec3(0.5f, 0.5f, 0.5f));
    xRig.Send(cln::MT_MouseMove);
    ASSERT_TRUE(xRig.Send(cln::MT_MouseLBtnDown));
    xRig.Send(cln::MT_MouseMove, 50, 50);
    xRig.Send(cln::MT_MouseMove, 95, 50);
    const Quat xRot = xRig.m_pxObj->GetRot();
    // 45 pixels at 2 degrees each make a turn of 90 degrees, so z is the sine of 45 degrees, about
    // 0.707.
    EXPECT_NEAR(xRot.z, std::sin(45.0f * kfXformPi / 180.0f), 1e-4f);
    EXPECT_NEAR(xRot.x, 0.0f, 1e-6f);
    xRig.Send(cln::MT_MouseLBtnUp);
    EXPECT_EQ(rxCtl.GetDisabledAxis(), CTransformController::MA_NONE);
    // The controller is still in its initial rotate state, so the active axis falls back to the
    // rotation default and not to XY.
    EXPECT_EQ(rxCtl.GetActiveAxis(), CTransformController::MA_Z);
    EXPECT_TRUE(xRig.m_pxObj->IsSelected());
}

}  // namespace
