// Object selection: marks and box of the members, the change stamp, dead
// members, the group centre by clusters, moving the members and the anchor
// point of an object.
#include "ClnObjTestSupport.h"
#include "clnObjects/clnObjSelection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace objtest;

namespace {

// Not reset between tests, so a test may compare two stamps with each other but not with a fixed
// number.
uint64_t g_iSelClock = 0;

uint64_t SelTestClock()
{
    // Counts up before multiplying, giving 10, 20, 30: a later stamp is strictly greater, which
    // the EXPECT_GT on the change time needs.
    return ++g_iSelClock * 10;
}

// Joins points closer than the distance, transitively, in point order.
class SelClusters : public cln::IPointClusters
{
public:
    std::vector<std::vector<int32_t>> Cluster(const std::vector<Vec3>& p_krvPoints, float p_fDistance) const override
    {
        // Cluster index of each point, -1 while it has none. A cluster is grown fully before the
        // next one opens, so clusters are ordered by their first point.
        std::vector<int32_t> viOf(p_krvPoints.size(), -1);
        std::vector<std::vector<int32_t>> vviOut;
        for (size_t i = 0; i < p_krvPoints.size(); ++i) {
            if (viOf[i] >= 0) {
                continue;
            }
            viOf[i] = static_cast<int32_t>(vviOut.size());
            vviOut.push_back({static_cast<int32_t>(i)});
            // The size is read anew each round because the list grows inside the loop. With a
            // distance of 10, x 100, 110 and 120 end up together: 120 is 20 away from 100 but
            // joins through 110.
            for (size_t iAt = 0; iAt < vviOut.back().size(); ++iAt) {
                const Vec3& krvA = p_krvPoints[static_cast<size_t>(vviOut.back()[iAt])];
                for (size_t j = 0; j < p_krvPoints.size(); ++j) {
                    const Vec3& krvB = p_krvPoints[j];
                    const float fDx = krvA.x - krvB.x;
                    const float fDy = krvA.y - krvB.y;
                    const float fDz = krvA.z - krvB.z;
                    // Skipping points that have a cluster also skips krvA itself, so none is
                    // listed twice.
                    if (viOf[j] < 0 && std::sqrt(fDx * fDx + fDy * fDy + fDz * fDz) <= p_fDistance) {
                        viOf[j] = viOf[i];
                        vviOut.back().push_back(static_cast<int32_t>(j));
                    }
                }
            }
        }
        return vviOut;
    }
};

struct SelBench
{
    // The clock is static to the class; left set, it would carry over into later tests, so the
    // destructor removes it.
    SelBench() { CObjSelection::SetClock(&SelTestClock); }
    ~SelBench() { CObjSelection::SetClock(nullptr); }
    TestObj* Add(float p_fX, float p_fY)
    {
        auto* pxObj = new TestObj(TypeCode("BLDG"));
        m_xMgr.AddObj(pxObj);
        pxObj->SetPos(p_fX, p_fY, 0.0f);
        // The position is the low corner of the box: an object at 10, 10 has its centre at 11, 12,
        // 3.
        pxObj->SetBoxSizeRaw(Vec3(2.0f, 4.0f, 6.0f));
        return pxObj;
    }

    ObjServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
    CObjSelection m_xSel;
};

void ExpectVec(const Vec3& p_krvGot, float p_fX, float p_fY, float p_fZ)
{
    EXPECT_NEAR(p_krvGot.x, p_fX, 1e-4f);
    EXPECT_NEAR(p_krvGot.y, p_fY, 1e-4f);
    EXPECT_NEAR(p_krvGot.z, p_fZ, 1e-4f);
}

TEST(ObjSelection, SelectMarksAndStampsOnlyOnChange)
{
    SelBench xBench;
    TestObj* pxA = xBench.Add(10, 10);
    TestObj* pxB = xBench.Add(20, 10);
    CObjSelection& rxSel = xBench.m_xSel;
    rxSel.Select(pxA->GetHandle());
    EXPECT_TRUE(pxA->IsSelected());
    EXPECT_TRUE(rxSel.IsChanged());
    rxSel.ResetChanged();
    const uint64_t iStamp = rxSel.GetChangeTime();
    rxSel.Select(pxA->GetHandle());
    EXPECT_FALSE(rxSel.IsChanged());
    EXPECT_EQ(rxSel.GetChangeTime(), iStamp);

    rxSel.Select(pxB->GetHandle());
    EXPECT_FALSE(pxA->IsSelected());
    EXPECT_TRUE(pxB->IsSelected());
    EXPECT_GT(rxSel.GetChangeTime(), iStamp);
    // A dead handle is not taken.
    const CClntHndl xDead = pxA->GetHandle();
    // pxA must not be used after this pair of calls, hence the handle copied before.
    xBench.m_xMgr.DeleteObj(xDead);
    xBench.m_xMgr.ProcessDeletions();
    EXPECT_EQ(rxSel.Include(xDead), -1);
    EXPECT_EQ(rxSel.NumEntries(), 1);
}

TEST(ObjSelection, RemovingMembersKeepsMarksAndBoxOfTheRest)
{
    SelBench xBench;
    TestObj* pxA = xBench.Add(10, 10);
    TestObj* pxB = xBench.Add(50, 10);
    CObjSelection& rxSel = xBench.m_xSel;
    EXPECT_EQ(rxSel.Include(pxA->GetHandle()), 0);
    EXPECT_EQ(rxSel.Include(pxB->GetHandle()), 1);
    // A member included again keeps its place: the answer is its old index, and no second entry
    // appears that would survive the single RemEntry below.
    EXPECT_EQ(rxSel.Include(pxA->GetHandle()), 0);
    ExpectVec(rxSel.GetBox().m_vOrigin, 10, 10, 0);
    EXPECT_TRUE(rxSel.RemEntry(pxA->GetHandle()));
    EXPECT_FALSE(rxSel.RemEntry(pxA->GetHandle()));
    EXPECT_FALSE(pxA->IsSelected());
    EXPECT_TRUE(pxB->IsSelected());
    // The box is rebuilt from pxB alone: origin 50, 10, 0 plus half of the size 2, 4, 6 gives the
    // centre 51, 12, 3.
    ExpectVec(rxSel.GetBox().m_vOrigin, 50, 10, 0);
    ExpectVec(rxSel.GetBox().GetCenter(), 51, 12, 3);
    ExpectVec(rxSel.GetExtents(), 1, 2, 3);

    // The last member out is Clear: unmarked, zero box, stamped.
    rxSel.ResetChanged();
    EXPECT_TRUE(rxSel.RemEntry(pxB->GetHandle()));
    EXPECT_FALSE(pxB->IsSelected());
    EXPECT_TRUE(rxSel.IsChanged());
    ExpectVec(rxSel.GetBox().m_vOrigin, 0, 0, 0);
    ExpectVec(rxSel.GetExtents(), 0, 0, 0);
    ExpectVec(rxSel.GetPos(), 0, 0, 0);
}

TEST(ObjSelection, RotationPositionAndDeadSingleMembers)
{
    SelBench xBench;
    TestObj* pxA = xBench.Add(10, 10);
    TestObj* pxB = xBench.Add(30, 10);
    pxA->Rotate(Vec3(0.0f, 0.0f, 1.0f));
    CObjSelection& rxSel = xBench.m_xSel;
    rxSel.Include(pxA->GetHandle());
    const Quat xRot = rxSel.GetRot();
    EXPECT_FLOAT_EQ(xRot.w, pxA->GetRot().w);
    // A second member ends the borrowed rotation: the group answers identity although pxA is still
    // turned.
    rxSel.Include(pxB->GetHandle());
    const Quat xIdentity = rxSel.GetRot();
    EXPECT_EQ(xIdentity.x, 0.0f);
    EXPECT_EQ(xIdentity.w, 1.0f);

    rxSel.Clear();
    const CClntHndl xB = pxB->GetHandle();
    rxSel.Include(xB);
    xBench.m_xMgr.DeleteObj(xB);
    xBench.m_xMgr.ProcessDeletions();
    // Deletion validated the list; the dead handle goes back in by hand.
    rxSel.CObjList::Include(xB);
    // The selection's own Include would refuse this handle with -1, so the base class version was
    // called by name.
    ASSERT_EQ(rxSel.NumEntries(), 1);
    // Asking for the centre drops the dead entry as a side effect, and an empty selection gives
    // zero.
    ExpectVec(rxSel.GetGroupCenter(), 0, 0, 0);
    EXPECT_EQ(rxSel.NumEntries(), 0);
}

TEST(ObjSelection, TheLargestClusterGivesTheGroupCentre)
{
    SelBench xBench;
    SelClusters xClusters;
    CObjSelection& rxSel = xBench.m_xSel;
    rxSel.SetClusters(&xClusters);
    // A lone object goes in first, so the largest cluster is not also the first one. The answer is
    // the mean of the member positions, 330 / 3 = 110, and not of the box centres, which would
    // give 111, 202, 3.
    rxSel.Include(xBench.Add(500, 500)->GetHandle());
    for (float fX : {100.0f, 110.0f, 120.0f}) {
        rxSel.Include(xBench.Add(fX, 200)->GetHandle());
    }
    rxSel.Include(xBench.Add(300, 300)->GetHandle());
    ExpectVec(rxSel.GetGroupCenter(), 110, 200, 0);
    // Equal counts: the first cluster found.
    CObjSelection xPair;
    xPair.SetClusters(&xClusters);
    // Too far apart to join, else the centre would be 800, 800.
    xPair.Include(xBench.Add(700, 700)->GetHandle());
    xPair.Include(xBench.Add(900, 900)->GetHandle());
    ExpectVec(xPair.GetGroupCenter(), 700, 700, 0);
}

TEST(ObjSelection, TranslateMovesMembersAndTheirGridCells)
{
    SelBench xBench;
    TestObj* pxA = xBench.Add(10, 10);
    TestObj* pxB = xBench.Add(20, 10);
    CObjSelection& rxSel = xBench.m_xSel;
    rxSel.Include(pxA->GetHandle());
    rxSel.Include(pxB->GetHandle());
    const int32_t iCellBefore = pxA->GetGridEntry();
    rxSel.Translate(Vec3(100.0f, 64.0f, 0.0f));
    ExpectVec(pxA->GetPos(), 110, 74, 0);
    ExpectVec(pxB->GetPos(), 120, 74, 0);
    EXPECT_NE(pxA->GetGridEntry(), iCellBefore);
    ExpectVec(rxSel.GetBox().m_vOrigin, 110, 74, 0);
    // SetPos places the box centre, not its origin. The box runs from 110, 74, 0 to 122, 78, 6
    // with centre 116, 76, 3, so each member shifts by -116, -76, -3 and pxA lands at -6, -2, -3.
    rxSel.SetPos(Vec3(0.0f, 0.0f, 0.0f));
    ExpectVec(rxSel.GetPos(), 0, 0, 0);
    ExpectVec(pxA->GetPos(), -6, -2, -3);
    EXPECT_TRUE(rxSel.OverlapsAABox(Vesk::CAABox(Vec3(-7.0f, -1.0f, -1.0f), Vec3(2.0f, 2.0f, 2.0f))));
    EXPECT_FALSE(rxSel.OverlapsAABox(Vesk::CAABox(Vec3(40.0f, 40.0f, 0.0f), Vec3(2.0f, 2.0f, 2.0f))));
}

// In the level editor each moved member is offered to the sequence editor
// until one becomes a key; the game mode offers none.
TEST(ObjSelection, MovedMembersGoToTheSequenceEditorUntilOneIsTaken)
{
    SelBench xBench;
    TestObj* pxA = xBench.Add(10, 10);
    TestObj* pxB = xBench.Add(20, 10);
    TestObj* pxC = xBench.Add(30, 10);
    CObjSelection& rxSel = xBench.m_xSel;
    for (TestObj* pxObj : {pxA, pxB, pxC}) {
        rxSel.Include(pxObj->GetHandle());
    }
    ObjMode& rxMode = xBench.m_xServices.m_xMode;
    rxSel.UpdatePos();
    EXPECT_TRUE(rxMode.m_vxHanded.empty());

    rxMode.m_iKind = cln::IModeView::kiKindLevelEditor;
    rxMode.m_pkTaker = pxB;
    rxSel.UpdatePos();
    using Handed = std::vector<std::pair<CObj*, bool>>;
    // The offers stop at pxB, so pxC is missing. The bool tells a rotation change from a move.
    EXPECT_EQ(rxMode.m_vxHanded, (Handed{{pxA, false}, {pxB, false}}));
    rxMode.m_vxHanded.clear();
    rxMode.m_pkTaker = nullptr;
    rxSel.UpdateRot();
    EXPECT_EQ(rxMode.m_vxHanded, (Handed{{pxA, true}, {pxB, true}, {pxC, true}}));
}

TEST(ObjSelection, TheAnchorPointFollowsGroupsAndFlagBits)
{
    SelBench xBench;
    TestObj* pxA = xBench.Add(10, 10);
    Vec3 vPoint;
    Vesk::COBox xBox;
    EXPECT_FALSE(cln::GetObjAnchor(nullptr, vPoint, xBox));
    ASSERT_TRUE(cln::GetObjAnchor(pxA, vPoint, xBox));
    ExpectVec(vPoint, 11, 12, 3);
    ExpectVec(xBox.m_vOrigin, 10, 10, 0);
    for (uint32_t dwFlag : {0x8000u, 0x10000u}) {
        // Either bit moves the anchor from the box centre to the object's position.
        pxA->SetFlagsRaw(dwFlag);
        ASSERT_TRUE(cln::GetObjAnchor(pxA, vPoint, xBox));
        ExpectVec(vPoint, 10, 10, 0);
    }
}

}  // namespace
