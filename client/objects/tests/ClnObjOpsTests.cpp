// The client object's operations for the renderer, the sequencer and the
// scripts: value crossings, state masks, predicted position and rotation,
// grouping, box corners, grid entry, the unit list, link points, linked
// children, change reports, path heights (also over the mode's terrain) and
// the graphic's release.
#include "ClnObjRenderTestSupport.h"
#include "ClnObjTestSupport.h"
#include "clnObjects/clnObjLinks.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnScapeHeights.h"
#include "clnObjects/clnScapeQuery.h"
#include "veskGfx/veskTerrain.h"
#include "zem/zemVisPath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace objtest;

namespace {

TEST(ObjOps, ValueCrossingsByMode)
{
    // The ranges leave out b and take in c. A clock that goes from b to c in one step and from c
    // onward in the next therefore meets a value lying exactly on c once, not twice.
    struct SCase
    {
        float m_fA;
        int32_t m_iMode;
        float m_fB, m_fC;
        bool m_bCrossed;
    };
    // clang-format off
    const SCase axCases[] = {
        // b = c never crosses.
        {5, 1, 5, 5, false}, {5, 2, 5, 5, false}, {5, 3, 5, 5, false}, {5, 4, 5, 5, false}, {5, 0, 5, 5, false},
        // 1: b < a <= c.
        {2, 1, 2, 8, false}, {2.5f, 1, 2, 8, true}, {8, 1, 2, 8, true}, {8.5f, 1, 2, 8, false},
        // 2: c <= a < b.
        {2, 2, 8, 2, true}, {7.5f, 2, 8, 2, true}, {8, 2, 8, 2, false}, {1.5f, 2, 8, 2, false},
        // 3 wrapping (b >= c): a > b or a <= c; else as 1.
        {11, 3, 10, 2, true}, {1, 3, 10, 2, true}, {5, 3, 10, 2, false}, {2, 3, 10, 2, true}, {10, 3, 10, 2, false},
        {5, 3, 2, 10, true}, {11, 3, 2, 10, false},
        // 4 wrapping (c >= b): a < b or a >= c; else as 2.
        {1, 4, 2, 10, true}, {10, 4, 2, 10, true}, {5, 4, 2, 10, false}, {5, 4, 10, 2, true}, {10, 4, 10, 2, false},
        // Others: a = c.
        {7, 9, 1, 7, true}, {6.5f, 9, 1, 7, false}, {7, -1, 1, 7, true},
    };
    // clang-format on
    for (const SCase& krCase : axCases) {
        EXPECT_EQ(CObj::IsValueCrossed(krCase.m_fA, krCase.m_iMode, krCase.m_fB, krCase.m_fC), krCase.m_bCrossed)
            << krCase.m_fA << " mode " << krCase.m_iMode << " " << krCase.m_fB << ".." << krCase.m_fC;
    }
}

struct SequenceEnv : cln::IObjRenderEnv
{
    bool IsAutoSequence() override { return m_bPlays; }
    // The test changes this after the manager has received the environment, so the mask has to ask
    // for it on each call.
    bool m_bPlays = false;
};

TEST(ObjOps, StateMasksByCategory)
{
    ObjServices xServices;
    CObjMgr xMgr{xServices};
    SequenceEnv xEnv;
    // The two objects below are never added to this manager, yet its environment decides their
    // sequence bit.
    xMgr.SetRenderEnv(&xEnv);
    // Construction and destruction share one field: 2 under construction
    // (destruction 0), or destruction 1 of a finished building (level 4).
    TestObj xBuilding;
    xBuilding.SetConstructLevel(2);
    xBuilding.SetAge(3);
    TestObj xRuin;
    xRuin.SetDestructLevel(1);
    // The 64-bit constant is needed because shifting a 32-bit one by 51 places is undefined. The
    // masks built from 1u stay below bit 32.
    const uint64_t kiAlways = uint64_t{1} << (32 + 19);
    const uint64_t kiBuilding = (1u << 23) | (1u << 26) | (1u << 11);
    const uint64_t kiRuin = (1u << 25) | (1u << 27);
    struct SCase
    {
        const TestObj* m_pkObj;
        const char* m_pkCode;
        bool m_bSequence;
        uint64_t m_iMask;
    };
    // The cases also show that the codes are case-sensitive: "Bldg" brings the building bits,
    // while "BLDG" gets the common bit alone. The sequence bit appears for "Misc" but not for
    // "Unit".
    const SCase axCases[] = {
        {&xBuilding, "Bldg", false, kiAlways | kiBuilding},
        {&xBuilding, "Fiel", false, kiAlways | kiBuilding},
        {&xBuilding, "Wall", false, kiBuilding},
        {&xRuin, "Bldg", false, kiAlways | kiRuin},
        {&xRuin, "Ship", false, kiAlways | (1u << 27)},
        {&xBuilding, "Ship", false, kiAlways | (1u << 26)},
        {&xRuin, "Misc", false, kiAlways},
        {&xRuin, "Misc", true, kiAlways | uint64_t{1} << (32 + 21)},
        {&xRuin, "Unit", true, kiAlways},
        {&xBuilding, "BLDG", false, kiAlways},
    };
    for (const SCase& krCase : axCases) {
        xEnv.m_bPlays = krCase.m_bSequence;
        EXPECT_EQ(krCase.m_pkObj->GetStateMask(TypeCode(krCase.m_pkCode)), krCase.m_iMask)
            << krCase.m_pkCode << " " << krCase.m_bSequence;
    }
    // Age 0 adds no age bit.
    xBuilding.SetAge(0);
    // Compared with the first case, exactly bit 11 is gone. The level bits 23 and 26 do not depend
    // on the age.
    EXPECT_EQ(xBuilding.GetStateMask(TypeCode("Bldg")), kiAlways | (1u << 23) | (1u << 26));
}

// The path moves in a straight line while turning from no rotation to half a turn about z. The end
// time is calculated last, when both keys are in place.
ZEM::CVisualisationPath OpsPath(double p_fStart, const Vec3& p_krvFrom, double p_fEnd, const Vec3& p_krvTo)
{
    ZEM::CVisualisationPath xPath;
    xPath.Reset(p_fStart, true);
    xPath.AddPosKey(p_krvFrom, p_fStart);
    xPath.AddPosKey(p_krvTo, p_fEnd);
    xPath.AddRotKey(Quat(0.0f, 0.0f, 0.0f, 1.0f), p_fStart);
    xPath.AddRotKey(Quat(0.0f, 0.0f, 1.0f, 0.0f), p_fEnd);
    xPath.CalcEndTime();
    return xPath;
}

TEST(ObjOps, FuturePositionAndRotationFollowThePaths)
{
    TestObj xObj;
    xObj.SetPos(1.0f, 2.0f, 3.0f);
    // The object's own rotation has y = 1 and the path's keys have y = 0, so a result shows which
    // of the two it came from.
    xObj.SetRot(0.0f, 1.0f, 0.0f, 0.0f);
    // No paths: the current values.
    EXPECT_FLOAT_EQ(xObj.GetFuturePos(10.0).x, 1.0f);
    EXPECT_FLOAT_EQ(xObj.GetFutureRot(10.0).y, 1.0f);

    // The path takes 2 seconds for 20 units, so at 11.0 it is halfway, at x = 10.
    xObj.UsePaths().AddEntry(OpsPath(10.0, Vec3(0.0f, 0.0f, 0.0f), 12.0, Vec3(20.0f, 0.0f, 0.0f)));
    struct SCase
    {
        double m_fTime;
        float m_fX;
        float m_fRotZ;
    };
    const SCase axCases[] = {
        {5.0, 1.0f, 0.0f},     // before the first start: current values
        {11.0, 10.0f, -1.0f},  // inside: interpolated (rotation not checked)
        {12.0, 20.0f, 1.0f},   // at the end: the last key
        {99.0, 20.0f, 1.0f},   // after the end: still the last key
    };
    for (const SCase& krCase : axCases) {
        EXPECT_NEAR(xObj.GetFuturePos(krCase.m_fTime).x, krCase.m_fX, 1e-3f) << krCase.m_fTime;
        if (krCase.m_fRotZ >= 0.0f) {
            // A quaternion and its negative describe the same rotation, so the sign of z is left
            // out of the comparison.
            EXPECT_NEAR(std::fabs(xObj.GetFutureRot(krCase.m_fTime).z), krCase.m_fRotZ, 1e-3f) << krCase.m_fTime;
        }
    }
    EXPECT_FLOAT_EQ(xObj.GetFutureRot(5.0).y, 1.0f);
}

TEST(ObjOps, GroupedParentsUpToTheStepLimit)
{
    ObjServices xServices;
    CObjMgr xMgr{xServices};
    auto* pxA = new TestObj();
    auto* pxB = new TestObj();
    auto* pxC = new TestObj();
    pxA->SetGuid(CGuid("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab"));
    pxB->SetGuid(CGuid("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac"));
    pxC->SetGuid(CGuid("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaad"));
    // A parent is stored as a GUID and has to be looked up, so the three objects must be in the
    // manager before their grouping can resolve.
    for (TestObj* pxObj : {pxA, pxB, pxC}) {
        xMgr.AddObj(pxObj);
    }
    // A -> B, B ungrouped.
    pxA->SetGroupedParentRaw(pxB->GetGuid());
    EXPECT_EQ(pxA->GetGroupedParentObj(), pxB);
    EXPECT_EQ(pxB->GetGroupedParentObj(), pxB);
    // One step is enough to get from A to B, and B needs none because it is its own root.
    EXPECT_EQ(pxA->GetGroupedRootParentObj(1), pxB);
    EXPECT_EQ(pxB->GetGroupedRootParentObj(0), pxB);
    // A cycle B -> C -> B: null once the limit runs out.
    pxB->SetGroupedParentRaw(pxC->GetGuid());
    pxC->SetGroupedParentRaw(pxB->GetGuid());
    // From A the chain runs B, C, B, C without reaching an ungrouped object. The limit is what
    // ends the walk, and a larger one changes nothing.
    for (int32_t n : {0, 1, 5, 100}) {
        EXPECT_EQ(pxA->GetGroupedRootParentObj(n), nullptr) << n;
    }
    // A parent nobody knows keeps the object: itself as parent, null as root.
    pxC->SetGroupedParentRaw(CGuid("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaae"));
    EXPECT_EQ(pxC->GetGroupedParentObj(), pxC);
    EXPECT_EQ(pxC->GetGroupedRootParentObj(3), nullptr);
}

TEST(ObjOps, BoxCornersAddTheSizesTheFlagsName)
{
    TestObj xObj;
    xObj.SetBoxSizeRaw(Vec3(2.0f, 3.0f, 4.0f));
    struct SCase
    {
        uint32_t m_dwFlags;
        Vec3 m_vCorner;
    };
    // Bits 1, 2 and 4 add the x, y and z size, and 7 names the corner opposite to that of 0. Other
    // bits such as 8 are ignored.
    const SCase axCases[] = {{0, Vec3(0, 0, 0)}, {1, Vec3(2, 0, 0)}, {2, Vec3(0, 3, 0)},
                             {4, Vec3(0, 0, 4)}, {7, Vec3(2, 3, 4)}, {8, Vec3(0, 0, 0)}};
    for (const SCase& krCase : axCases) {
        const Vec3 vCorner = xObj.GetBBoxCorner(krCase.m_dwFlags);
        EXPECT_EQ(vCorner.x, krCase.m_vCorner.x) << krCase.m_dwFlags;
        EXPECT_EQ(vCorner.y, krCase.m_vCorner.y) << krCase.m_dwFlags;
        EXPECT_EQ(vCorner.z, krCase.m_vCorner.z) << krCase.m_dwFlags;
    }
    // Without a graphic there are no link points.
    EXPECT_EQ(xObj.GetNumLinks(), 0);
    EXPECT_EQ(xObj.GetLinkID(TypeCode("LINK")), -1);
    Vec3 vPos;
    Quat xRot;
    uint32_t dwId = 0;
    EXPECT_FALSE(xObj.GetLinkLocal(0, vPos, xRot, dwId));
}

TEST(ObjOps, MoveByLeavesTheGridEntryAndUpdateGridEntryMovesIt)
{
    ObjServices xServices;
    CObjMgr xMgr{xServices};
    // Without this call the object would have no cell to enter, and the check that its entry is at
    // least 0 would fail.
    xMgr.GetGrid().Create();
    auto* pxObj = new TestObj();
    xMgr.AddObj(pxObj);
    pxObj->SetPos(10.0f, 10.0f, 0.0f);
    const int32_t iBefore = pxObj->GetGridEntry();
    ASSERT_GE(iBefore, 0);
    xServices.m_vsJournal.clear();
    // The position changes at once but the grid entry goes stale, so grid queries would still look
    // for the object near its old place until UpdateGridEntry runs. The way from 10 to 510 crosses
    // several 32-unit cells, so the entry is bound to differ afterwards.
    pxObj->MoveBy(Vec3(500.0f, 500.0f, 0.0f));
    EXPECT_EQ(pxObj->GetGridEntry(), iBefore);
    EXPECT_FLOAT_EQ(pxObj->GetPos().x, 510.0f);
    pxObj->UpdateGridEntry();
    EXPECT_NE(pxObj->GetGridEntry(), iBefore);
    EXPECT_GE(pxObj->GetGridEntry(), 0);
}

TEST(ObjOps, UnitListRemovalKeepsTheBitInTheLevelEditor)
{
    for (const int32_t iKind : {cln::IModeView::kiKindGame, cln::IModeView::kiKindLevelEditor}) {
        ObjServices xServices;
        xServices.m_xMode.m_iKind = iKind;
        CObjMgr xMgr{xServices};
        auto* pxObj = new TestObj();
        xMgr.AddObj(pxObj);
        pxObj->SetState(CObj::kdwStateInUnitList, true);
        pxObj->RemoveFromPlayerUnitList();
        const bool bEditor = iKind == cln::IModeView::kiKindLevelEditor;
        // In the game the bit is cleared and the list is told; in the level editor neither
        // happens. The two must go together, or the object's state and the list would disagree.
        EXPECT_EQ(pxObj->HasState(CObj::kdwStateInUnitList), bEditor) << iKind;
        EXPECT_EQ(xServices.Noted("unit- " + HandleText(pxObj->GetHandle())), !bEditor) << iKind;
    }
}

TEST(ObjOps, OnlyTheTechTreeBitIsNeverReported)
{
    ObjServices xServices;
    CObjMgr xMgr{xServices};
    auto* pxObj = new TestObj();
    xMgr.AddObj(pxObj);
    // The count is taken after AddObj, as adding the object may already have queued a change of
    // its own.
    const int32_t iBefore = xMgr.NumPendingChanges();
    pxObj->OnChanged(ZEM::UF_Techtree);
    EXPECT_EQ(xMgr.NumPendingChanges(), iBefore);
    pxObj->MarkAttribsChanged();
    EXPECT_EQ(xMgr.NumPendingChanges(), iBefore + 1);
}

TEST(ObjOps, LinkQueriesReadTheBoundGraphicsLinkPoints)
{
    objrender::RenderServices xServices;
    CObjMgr xMgr{xServices};
    auto* pxObj = new TestObj();
    xMgr.AddObj(pxObj);
    // Binding a set entry gives the object its descriptor, which the link queries below read. No
    // graphic instance is needed for them.
    pxObj->SetGraphicSetEntry(0, 1);
    ASSERT_NE(pxObj->GetObjDesc(), nullptr);
    EXPECT_EQ(pxObj->GetNumLinks(), 2);
    EXPECT_EQ(pxObj->GetLinkID(TypeCode("BACK")), 1);
    EXPECT_EQ(pxObj->GetLinkID(TypeCode("HAND")), 0);
    EXPECT_EQ(pxObj->GetLinkID(TypeCode("FOOT")), -1);
    Vec3 vPos;
    // The rotation starts as something other than identity, so w = 1 afterwards proves that the
    // call wrote it.
    Quat xRot(1.0f, 0.0f, 0.0f, 0.0f);
    uint32_t dwId = 0;
    ASSERT_TRUE(pxObj->GetLinkLocal(1, vPos, xRot, dwId));
    EXPECT_EQ(dwId, TypeCode("BACK"));
    EXPECT_EQ(vPos.z, 1.0f);
    EXPECT_EQ(xRot.w, 1.0f);
    for (const int32_t iIndex : {-1, 2}) {
        // The 7 shows that a failed query leaves the id as the caller had it. Callers must go by
        // the returned value and not by the id.
        dwId = 7;
        EXPECT_FALSE(pxObj->GetLinkLocal(iIndex, vPos, xRot, dwId)) << iIndex;
        EXPECT_EQ(dwId, 7u);
    }
}

TEST(ObjOps, LinkedChildrenTakeTheParentsPoseUnlessTowed)
{
    objrender::RenderServices xServices;
    CObjMgr xMgr{xServices};
    auto* pxParent = new objrender::RenderObj();
    auto* pxRider = new objrender::RenderObj();
    auto* pxTowed = new objrender::RenderObj();
    auto* pxLoose = new objrender::RenderObj();
    for (TestObj* pxObj : {static_cast<TestObj*>(pxParent), static_cast<TestObj*>(pxRider),
                           static_cast<TestObj*>(pxTowed), static_cast<TestObj*>(pxLoose)}) {
        xMgr.AddObj(pxObj);
    }
    // With link index -1 the child hangs on the parent itself and not on a link point, so it takes
    // over the parent's position and rotation unchanged.
    ASSERT_TRUE(pxParent->LinkTo(-1, *pxRider));
    ASSERT_TRUE(pxParent->LinkTo(-1, *pxTowed));
    // This flag marks the child as towed. It remains linked, but the update leaves its pose alone.
    pxTowed->UseLink().m_byFlags = 2;
    // The qualified calls set the base values directly, so that UpdateLinkedChildren is what moves
    // the children, not a reaction to the new position.
    pxParent->ZEM::CObjBase::SetPos(40.0f, 50.0f, 6.0f);
    pxParent->ZEM::CObjBase::SetRot(0.0f, 0.0f, 1.0f, 0.0f);
    pxTowed->ZEM::CObjBase::SetPos(1.0f, 1.0f, 1.0f);
    pxParent->UpdateLinkedChildren();
    EXPECT_EQ(pxRider->GetPos().x, 40.0f);
    EXPECT_EQ(pxRider->GetPos().z, 6.0f);
    EXPECT_EQ(pxRider->GetRot().z, 1.0f);
    EXPECT_EQ(pxTowed->GetPos().x, 1.0f);
    EXPECT_EQ(pxTowed->GetRot().w, 1.0f);
    EXPECT_EQ(pxLoose->GetPos().x, 0.0f);
}

// Ground height x + y, sea level 100.
struct OpsHeights : ZEM::IVisPathHeights
{
    float GetGroundHeight(float p_fX, float p_fY) const override { return p_fX + p_fY; }
    float GetSeaLevel() const override { return 100.0f; }
};

TEST(ObjOps, GroundPathsTakeTheTerrainHeightInsideTheArea)
{
    TestObj xObj;
    struct SCase
    {
        uint32_t m_dwFlags;
        Vec3 m_vKey;
        float m_fZ;
    };
    // The area 0..63 x 0..31 reaches to 64 and 32.
    const SCase axCases[] = {
        {16, Vec3(10, 20, 5), 30},  {16, Vec3(64, 32, 5), 96},  {16, Vec3(64.5f, 20, 5), 5}, {16, Vec3(-1, 20, 5), 5},
        {48, Vec3(10, 20, 5), 100}, {48, Vec3(60, 30, 5), 100}, {0, Vec3(10, 20, 5), 5},     {32, Vec3(10, 20, 5), 5},
    };
    for (const SCase& krCase : axCases) {
        // The object is shared by all cases, so the old path must go first, or entry 0 would still
        // be that of the previous case.
        xObj.ClearPaths();
        ZEM::CVisualisationPath xPath;
        xPath.Reset(1.0, true);
        xPath.AddPosKey(krCase.m_vKey, 1.0);
        xPath.SetFlags(krCase.m_dwFlags);
        xObj.UsePaths().AddEntry(xPath);
        xObj.AdaptPathsToTerrain(OpsHeights(), YRct(0, 0, 63, 31));
        EXPECT_EQ(xObj.GetPaths()[0].GetPosKey(0).m_vPos.z, krCase.m_fZ)
            << krCase.m_dwFlags << " " << krCase.m_vKey.x << "," << krCase.m_vKey.y;
    }
}

TEST(ObjOps, PathsSnapToTheModesTerrainOnlyWhileAMapIsLoaded)
{
    Vesk::CTerrain xTerrain;
    cln::CScapeQuery xQuery{xTerrain};
    const cln::CScapeQuery* pkQuery = nullptr;
    // The lambda captures the pointer by reference and is asked anew on each call, so setting
    // pkQuery below changes the answer without building a new xHeights.
    const cln::CScapeHeights xHeights{[&pkQuery] { return pkQuery; }};
    // No mode, then a mode whose terrain has no map: nothing to snap to.
    EXPECT_EQ(xHeights.Get(), nullptr);
    EXPECT_EQ(xHeights.GetGroundHeight(10.0f, 10.0f), cln::CScapeQuery::kfNoGround);
    pkQuery = &xQuery;
    EXPECT_EQ(xHeights.Get(), nullptr);

    // The map starts at a height of 20 throughout. Raising a single sample leaves the ground at
    // (40, 40) flat, so the two path keys end at different heights.
    ASSERT_TRUE(xTerrain.InitMap(64, 64, 20.0f));
    xTerrain.SetSampleHeight(0, 0, 5, 5, 36.0f);
    ASSERT_EQ(xHeights.Get(), &xHeights);
    EXPECT_EQ(xHeights.GetSeaLevel(), xTerrain.GetSeaLevel());
    // The expected height is read from the terrain itself, so the test does not depend on how
    // samples are interpolated.
    const float kfPeak = xTerrain.GetHeight(10.0f, 10.0f, false);
    EXPECT_GT(kfPeak, 20.0f);
    EXPECT_EQ(xHeights.GetGroundHeight(10.0f, 10.0f), kfPeak);

    TestObj xObj;
    ZEM::CVisualisationPath xPath;
    xPath.Reset(1.0, true);
    xPath.AddPosKey(Vec3(10.0f, 10.0f, 0.0f), 1.0);
    xPath.AddPosKey(Vec3(40.0f, 40.0f, 0.0f), 2.0);
    xPath.SetFlags(16);
    xObj.UsePaths().AddEntry(xPath);
    xObj.AdaptPathsToTerrain(*xHeights.Get(), YRct(0, 0, 63, 63));
    EXPECT_EQ(xObj.GetPaths()[0].GetPosKey(0).m_vPos.z, kfPeak);
    EXPECT_EQ(xObj.GetPaths()[0].GetPosKey(1).m_vPos.z, 20.0f);

    // The map closed: callers get nothing again.
    xTerrain.Clear();
    // Get has to be called again for each use: a pointer kept from before would still be readable,
    // but would stand for a map that is gone.
    EXPECT_EQ(xHeights.Get(), nullptr);
    EXPECT_EQ(xHeights.GetSeaLevel(), 0.0f);
}

TEST(ObjOps, ReleasingTheGraphicMarksItForRebindingAndResetsTheAnimationClock)
{
    objrender::RenderServices xServices;
    CObjMgr xMgr{xServices};
    auto* pxObj = new TestObj();
    xMgr.AddObj(pxObj);
    // Without an instance both are harmless.
    pxObj->ResetAnimTime();
    pxObj->ReleaseGfx();
    // The flag is set even though there was no instance to release, so the object is due for
    // binding either way.
    EXPECT_NE(pxObj->GetFlags() & CObj::kdwFlagGfxReleased, 0u);
    pxObj->SetGraphicSetEntry(0, 1);
    EXPECT_EQ(pxObj->GetFlags() & CObj::kdwFlagGfxReleased, 0u);
    ASSERT_TRUE(pxObj->CreateGfxInstance());
    cln::CObjGfxInstance& rxInst = *pxObj->UseGfxInstance();
    rxInst.m_xCtrl.SetStartTime(5.0);
    pxObj->ResetAnimTime();
    EXPECT_EQ(rxInst.m_xCtrl.GetStartTime(), -1.0);
    // Any address: the release only forgets it.
    rxInst.m_xGfx.m_pkObject = reinterpret_cast<const Vesk::CGeneralObject*>(&rxInst);
    pxObj->ReleaseGfx();
    // The instance itself survives the release and the reference stays usable; what is cleared is
    // its pointer to the graphic.
    EXPECT_EQ(rxInst.m_xGfx.m_pkObject, nullptr);
    EXPECT_NE(pxObj->GetFlags() & CObj::kdwFlagGfxReleased, 0u);
    // The next animation step binds the graphic again.
    pxObj->Animate(1.0, 0);
    EXPECT_EQ(pxObj->GetFlags() & CObj::kdwFlagGfxReleased, 0u);
    EXPECT_EQ(pxObj->GetGfxID(), 2);
}

TEST(ObjOps, TheSharedRadiusIsComputedOnceFromTheClassOrTheBox)
{
    TestObj xCharacter(TypeCode("CHTR"));
    // This class has a fixed radius, so neither a graphic nor a manager is needed.
    EXPECT_FLOAT_EQ(xCharacter.GetSharedRadius(), 1.8f);
    objrender::RenderServices xServices;
    CObjMgr xMgr{xServices};
    auto* pxHut = new TestObj(TypeCode("Bldg"));
    xMgr.AddObj(pxHut);
    pxHut->SetPos(10.0f, 10.0f, 0.0f);
    // The size has to be in place before SetGraphicSetEntry binds the descriptor, as the radius is
    // worked out from that box.
    xServices.m_xSource.m_axDescs[2].m_vSize = Vec3(8.0f, 2.0f, 2.0f);
    pxHut->SetGraphicSetEntry(0, 1);
    const float kfRadius = pxHut->GetSharedRadius();
    // The root is taken of the base area 8 * 2 = 16, which gives 2. A third of the longer side
    // gives 2.64, and the larger value wins.
    EXPECT_FLOAT_EQ(kfRadius, std::max(0.5f * std::sqrt(16.0f), 0.33f * 8.0f));
    // Kept while the box stays; a new binding computes it again.
    pxHut->SetPos(90.0f, 10.0f, 0.0f);
    EXPECT_FLOAT_EQ(pxHut->GetSharedRadius(), kfRadius);
    // Changing the descriptor's size alone does not touch the stored radius; the binding on the
    // next line does. The candidates are then 0.5 * 40 = 20 and 0.33 * 80 = 26.4.
    xServices.m_xSource.m_axDescs[2].m_vSize = Vec3(80.0f, 20.0f, 2.0f);
    pxHut->SetGraphicSetEntry(0, 1);
    EXPECT_FLOAT_EQ(pxHut->GetSharedRadius(), 0.33f * 80.0f);
}

}  // namespace
