// The hover test and the drag-box marking of the frame render.
#include "ClnObjRenderTestSupport.h"
#include "clnObjPick.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskProjection.h"

#include <gtest/gtest.h>

#include <vector>

using namespace objrender;

namespace {

// Looks at the world origin from the south and above; 256 x 256 pixels.
Vesk::CCameraView PickView()
{
    // The camera looks straight at the world origin, so an object there lands in the middle of the
    // view, at pixel (128, 128). The drag-box cases count on this for their click position, so
    // moving vAt or the viewport means moving that point too.
    const Vec3 vEye(0.0f, -30.0f, 30.0f);
    const Vec3 vAt(0.0f, 0.0f, 0.0f);
    Vesk::CCameraParams xCamera;
    xCamera.SetLookAt(vEye, vAt, Vec3(0.0f, 0.0f, 1.0f));
    xCamera.m_fFov = 1.0f;
    xCamera.m_fAspect = 1.0f;
    xCamera.m_fZNear = 0.1f;
    xCamera.m_fZFar = 5000.0f;
    Mat4 xView;
    Mat4 xProjection;
    xCamera.GetMatrices(xView, xProjection);
    Vesk::CCameraView xResult;
    xResult.SetEye(vEye, vAt);
    xResult.Update(Vesk::MatIdentity(), xView, xProjection, Vesk::CViewportArea{0.0f, 0.0f, 256.0f, 256.0f, 0.0f, 1.0f},
                   0.0f);
    return xResult;
}

// Adds the camera view and a hand-made render list to the render bench, so that CollectHitList and
// MarkDragBoxObjs can be called directly without a whole frame render. A test decides what is
// listed by choosing which Add it calls.
struct PickBench : RenderBench
{
    PickBench() { m_xEnv.m_xView = PickView(); }
    // Hitable and selectable unless told otherwise.
    CObj* Add(const Vec3& p_krvPos, uint32_t p_dwFlags = ZEM::CObjBase::kdwHitable | ZEM::CObjBase::kdwSelectable,
              int32_t p_iEntry = 0)
    {
        // This Add hides the one of the base, so the base has to be named; calling plain Add here
        // would recurse.
        CObj* pxObj = RenderBench::Add("CHTR", p_krvPos, p_iEntry);
        // Clears every flag before setting the wanted ones, so nothing the base set on the object
        // can decide a case. Passing 0 therefore gives an object that is neither hitable nor
        // selectable.
        pxObj->SetFlag(~0u, false);
        pxObj->SetFlag(p_dwFlags, true);
        // Only objects added here reach the list. A child made with RenderBench::Add stays off it
        // and can be found through its parent alone.
        m_vxList.push_back({pxObj, 0.0f, 0, 0});
        return pxObj;
    }
    // A horizontal ray from the west at the height, off the faces' diagonals.
    void RayAt(float p_fZ) { m_xEnv.m_xRay = Vesk::CRay(Vec3(-50.0f, 0.3f, p_fZ), Vec3(1.0f, 0.0f, 0.0f)); }
    // Keeps the order of the records, so comparing the result with a vector checks both which
    // objects were hit and how they were sorted.
    std::vector<CObj*> Picked()
    {
        std::vector<CObj*> vpxResult;
        for (const CObjMgr::TPickRecord& krRecord : m_xMgr.UsePickRecords()) {
            vpxResult.push_back(krRecord.m_pxObj);
        }
        return vpxResult;
    }

    std::vector<CObjMgr::TRenderEntry> m_vxList;
};

}  // namespace

// The distance that counts is the sum of both axis differences: (60, 40) gives 100 and blocks,
// although its straight distance is only about 72. Blocking starts at a sum of 100 and an alpha of
// 20.
TEST(ObjPick, TheInterfaceBlocksOnlyAnOpaqueWindowAwayFromTheDesktopCorner)
{
    struct Case
    {
        YPnt m_xWindow;
        uint8_t m_byAlpha;
        bool m_bBlocked;
    };
    // The cases sit on both sides of each limit: alpha 20 against 19, a sum of 100 against 99, and
    // the same with negative coordinates, where (-50, -49) gives 99 and (-50, -50) gives 100.
    const Case axCases[] = {
        {YPnt(100, 0), 20, true}, {YPnt(60, 40), 255, true},    {YPnt(100, 0), 19, false},
        {YPnt(99, 0), 20, false}, {YPnt(-50, -49), 200, false}, {YPnt(-50, -50), 200, true},
    };
    for (const Case& krCase : axCases) {
        EXPECT_EQ(cln::CursorOverInterface(krCase.m_xWindow, YPnt(0, 0), krCase.m_byAlpha), krCase.m_bBlocked)
            << krCase.m_xWindow.x << "," << krCase.m_xWindow.y << " alpha " << int(krCase.m_byAlpha);
    }
    // Both points are far from zero but equal, so their distance is 0. This shows that the window
    // is measured against the second point and not against the screen origin.
    EXPECT_FALSE(cln::CursorOverInterface(YPnt(1000, 1000), YPnt(1000, 1000), 255)) << "the desktop itself";
}

TEST(ObjPick, HitObjectsAreRecordedNearestFirstAndMarkedForThePickTests)
{
    PickBench xBench;
    CObj* pxHit = xBench.Add(Vec3(0.0f, 0.0f, 0.0f));
    CObj* pxBehind = xBench.Add(Vec3(10.0f, 0.0f, 0.0f));
    // The ray runs at y = 0.3, while this object is centred at y = 10 and so lies well beside it.
    CObj* pxAside = xBench.Add(Vec3(0.0f, 10.0f, 0.0f));
    // The eye is put at the ray's origin, so distances from the eye and distances along the ray
    // agree.
    xBench.m_xEnv.m_vEye = Vec3(-50.0f, 0.3f, 0.6f);
    xBench.RayAt(0.6f);
    xBench.m_xMgr.CollectHitList(xBench.m_vxList);
    // Must be an ASSERT, because the first record is read next and an empty list has none.
    ASSERT_EQ(xBench.Picked(), (std::vector<CObj*>{pxHit, pxBehind}));
    const CObjMgr::TPickRecord& krFirst = xBench.m_xMgr.UsePickRecords()[0];
    // The box spans x -1..1: 49 and 51 units from the eye.
    EXPECT_NEAR(krFirst.m_fNearSq, 49.0f * 49.0f, 0.5f);
    EXPECT_NEAR(krFirst.m_fFarSq, 51.0f * 51.0f, 0.5f);
    // A record says only that the ray met the box. It starts as not picked.
    EXPECT_FALSE(krFirst.m_bPicked);
    // This state asks PrepareRender for the pick test, which clears it again when it has run.
    EXPECT_TRUE(pxHit->HasState(CObj::kdwStatePickTest));
    EXPECT_TRUE(pxBehind->HasState(CObj::kdwStatePickTest));
    EXPECT_FALSE(pxAside->HasState(CObj::kdwStatePickTest));
    // The sort event comes once for the whole list and not once per hit, and it sees both records.
    EXPECT_EQ(xBench.m_xEvents.m_iSorts, 1);
    EXPECT_EQ(xBench.m_xEvents.m_vxSorted.size(), 2u);
}

TEST(ObjPick, UnhitableObjectsAreSkippedWithTheirChildrenOutsideTheEditorOnly)
{
    for (const int32_t iKind : {cln::IModeView::kiKindGame, cln::IModeView::kiKindLevelEditor}) {
        PickBench xBench;
        xBench.m_xServices.m_xMode.m_iKind = iKind;
        // Flags of 0 make the object unhitable. The ray at height 0.6 would meet its box, so the
        // mode alone decides between one record and none.
        CObj* pxParent = xBench.Add(Vec3(0.0f, 0.0f, 0.0f), 0);
        xBench.RayAt(0.6f);
        xBench.m_xMgr.CollectHitList(xBench.m_vxList);
        EXPECT_EQ(xBench.Picked().size(), iKind == cln::IModeView::kiKindLevelEditor ? 1u : 0u) << iKind;
        EXPECT_EQ(pxParent->HasState(CObj::kdwStatePickTest), iKind == cln::IModeView::kiKindLevelEditor);
    }
}

TEST(ObjPick, AParentMissedByTheRayStillPassesItsChildren)
{
    PickBench xBench;
    CObj* pxParent = xBench.Add(Vec3(0.0f, 0.0f, 0.0f));
    // Entry 1 is made 10 units high before the child is created from it, so that the child stands
    // out above the parent and a ray can meet the one without the other.
    xBench.DescOf(1)->m_vSize = Vec3(2.0f, 2.0f, 10.0f);
    // The base's Add keeps the child off the render list. If it is recorded, it was reached
    // through the parent.
    CObj* pxChild = xBench.RenderBench::Add("CHTR", Vec3(0.0f, 0.0f, 0.0f), 1);
    pxChild->SetHitable(true);
    ASSERT_TRUE(pxParent->LinkTo(0, *pxChild));
    const Vesk::COBox xChildBox = pxChild->GetOBox();
    const float fTop = xChildBox.GetCorner(7).z;
    // Guards the setup: if the boxes changed so that the ray met the parent too, the checks below
    // would no longer show that a missed parent passes the ray on.
    ASSERT_GT(fTop - 1.0f, pxParent->GetOBox().GetCorner(7).z) << "the ray must pass above the parent";
    xBench.RayAt(fTop - 1.0f);
    // Linking may move the child away from the origin, so the ray is shifted to start 50 units
    // west of the child's real centre, again 0.3 off the diagonal. Its direction stays along x.
    xBench.m_xEnv.m_xRay.m_vOrigin.x = xChildBox.GetCenter().x - 50.0f;
    xBench.m_xEnv.m_xRay.m_vOrigin.y = xChildBox.GetCenter().y + 0.3f;
    xBench.m_xMgr.CollectHitList(xBench.m_vxList);
    EXPECT_EQ(xBench.Picked(), std::vector<CObj*>{pxChild});
    EXPECT_FALSE(pxParent->HasState(CObj::kdwStatePickTest));
    EXPECT_TRUE(pxChild->HasState(CObj::kdwStatePickTest));
}

// The object lies at z = 0, where the ray at 17.5 passes far above it. Only a box lifted to the
// waves can be hit, and the walking flag cancels the lift. The selectable flag is not set, so the
// hover test does not depend on it.
TEST(ObjPick, AFloatingBoxIsRaisedToTheWaves)
{
    struct Case
    {
        uint32_t m_dwFlags;
        bool m_bHit;
    };
    const Case axCases[] = {
        {ZEM::CObjBase::kdwSwimming, true},
        {ZEM::CObjBase::kdwSwimming | ZEM::CObjBase::kdwCanWalk, false},
        {0, false},
    };
    for (const Case& krCase : axCases) {
        PickBench xBench;
        xBench.Add(Vec3(0.0f, 0.0f, 0.0f), ZEM::CObjBase::kdwHitable | krCase.m_dwFlags);
        // The test environment's waves stand at 16.5: the box spans 16.5..18.5.
        xBench.RayAt(17.5f);
        xBench.m_xMgr.CollectHitList(xBench.m_vxList);
        EXPECT_EQ(xBench.Picked().size(), krCase.m_bHit ? 1u : 0u) << std::hex << krCase.m_dwFlags;
    }
}

TEST(ObjPick, NoRecordsDuringALoadedCutSceneOfTheGameOrWithoutARay)
{
    struct Case
    {
        int32_t m_iKind;
        bool m_bCutScene;
        bool m_bRay;
        size_t m_iRecords;
        int32_t m_iSorts;
    };
    const Case axCases[] = {
        {cln::IModeView::kiKindGame, true, true, 0, 0},
        {cln::IModeView::kiKindLevelEditor, true, true, 1, 1},
        {cln::IModeView::kiKindGame, false, false, 0, 0},
        {cln::IModeView::kiKindGame, false, true, 1, 1},
    };
    for (const Case& krCase : axCases) {
        PickBench xBench;
        xBench.m_xServices.m_xMode.m_iKind = krCase.m_iKind;
        xBench.m_xEnv.m_bCutScene = krCase.m_bCutScene;
        xBench.m_xEnv.m_bRay = krCase.m_bRay;
        xBench.Add(Vec3(0.0f, 0.0f, 0.0f));
        xBench.RayAt(0.6f);
        // A stale record is planted first. A count of 0 then proves that the list is emptied even
        // when nothing is collected, and a count of 1 that the new record replaces the old one and
        // is not appended to it.
        xBench.m_xMgr.UsePickRecords().push_back({nullptr, 0.0f, 0.0f, true});
        xBench.m_xMgr.CollectHitList(xBench.m_vxList);
        // The pointer difference prints the index of the failing case.
        EXPECT_EQ(xBench.m_xMgr.UsePickRecords().size(), krCase.m_iRecords) << &krCase - axCases;
        EXPECT_EQ(xBench.m_xEvents.m_iSorts, krCase.m_iSorts) << &krCase - axCases;
    }
}

TEST(ObjPick, TheFrameRenderRaisesTheSortEventOncePerFrame)
{
    PickBench xBench;
    // A box is given by origin and size, so this block spans -32..32 in x and y and -100..100 in
    // z, around the object. Render works from the blocks and does not take the bench's own list.
    xBench.m_xServices.m_vxBlocks = {Vesk::CAABox(Vec3(-32.0f, -32.0f, -100.0f), Vec3(64.0f, 64.0f, 200.0f))};
    xBench.Add(Vec3(0.0f, 0.0f, 0.0f));
    xBench.m_xMgr.Render();
    xBench.m_xMgr.Render();
    EXPECT_EQ(xBench.m_xEvents.m_iSorts, 2);
}

TEST(ObjPick, TheDragBoxMarksListedObjectsInsideIt)
{
    struct Case
    {
        const char* m_pkName;
        int32_t m_iKind;
        bool m_bActive;
        YPnt m_xStart;
        YPnt m_xEnd;
        bool m_bCentre;
        // Expected mark of the second object, which is neither selectable nor in the drag-box
        // list.
        bool m_bUnlisted;
    };
    // The pixel of the world origin in PickView, where the first object stands. Start and end are
    // the same there, so a box without any area must still mark what is under it.
    const YPnt xMid(128, 128);
    const Case axCases[] = {
        {"inactive", cln::IModeView::kiKindGame, false, YPnt(0, 0), YPnt(256, 256), false, false},
        {"whole view", cln::IModeView::kiKindGame, true, YPnt(0, 0), YPnt(256, 256), true, false},
        {"click on it", cln::IModeView::kiKindGame, true, xMid, xMid, true, false},
        {"click beside", cln::IModeView::kiKindGame, true, YPnt(10, 10), YPnt(10, 10), false, false},
        {"editor takes all", cln::IModeView::kiKindLevelEditor, true, YPnt(0, 0), YPnt(256, 256), true, true},
    };
    for (const Case& krCase : axCases) {
        PickBench xBench;
        xBench.m_xServices.m_xMode.m_iKind = krCase.m_iKind;
        CObj* pxCentre = xBench.Add(Vec3(0.0f, 0.0f, 0.0f));
        CObj* pxUnselectable = xBench.Add(Vec3(3.0f, 0.0f, 0.0f), ZEM::CObjBase::kdwHitable);
        // The drag counts as active from here until DragEnd; the inactive case ends it before the
        // marking, with the same call order otherwise.
        xBench.m_xEnv.m_xDragBox.DragBegin(krCase.m_xStart);
        xBench.m_xEnv.m_xDragBox.DragUpdate(krCase.m_xEnd);
        if (!krCase.m_bActive) {
            xBench.m_xEnv.m_xDragBox.DragEnd(krCase.m_xEnd);
        }
        // Only the centre object is listed. Outside the editor the other one must stay unmarked
        // even when the box covers the whole view.
        xBench.m_xMgr.GetDragboxList().AddEntry(pxCentre->GetHandle());
        xBench.m_xMgr.MarkDragBoxObjs(xBench.m_vxList);
        // Marking only requests the pick test. The list of objects in the box is filled later, by
        // PrepareRender, so it is still empty here.
        EXPECT_EQ(xBench.m_xMgr.GetDragboxObjs().NumEntries(), 0) << krCase.m_pkName;
        EXPECT_EQ(pxCentre->HasState(CObj::kdwStatePickTest), krCase.m_bCentre) << krCase.m_pkName;
        EXPECT_EQ(pxUnselectable->HasState(CObj::kdwStatePickTest), krCase.m_bUnlisted) << krCase.m_pkName;
    }
}
