// The object table: handles and their generations, the GUID and server
// handle lookups, deferred deletion, iteration, the side lists, the grid
// face and the camera-blocker height.
#include "ClnObjTestSupport.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"
#include "clnObjects/clnObjBuckets.h"
#include "clnObjects/clnObjTable.h"
#include "testing/tlLogCapture.h"
#include "veskGfx/veskParticleMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace objtest;

namespace {

// The services are declared before the manager because the manager is built from a reference to
// them. Members are destroyed in reverse order, so the manager also goes first, while the services
// it may still call are alive.
struct ObjMgrBench
{
    ObjServices m_xServices;
    CObjMgr m_xMgr{m_xServices};

    // The GUID is set before AddObj, so the object already carries it when the manager takes it
    // in. Tests that take an object out with RemoveObj delete it themselves; those that use
    // DeleteObj or DeleteAllObjs leave that to the manager.
    TestObj* Add(uint32_t p_dwType = 0, int32_t p_iSrvHandle = -1, const CGuid& p_krGuid = CGuid())
    {
        auto* pxObj = new TestObj(p_dwType, p_iSrvHandle);
        pxObj->SetGuid(p_krGuid);
        m_xMgr.AddObj(pxObj);
        return pxObj;
    }
};

// A handle holds the slot in its low 16 bits and the generation in its high 16 bits. Slot 0 starts
// at generation 1, its release makes that 2 and the next add 3, which gives 0x00030000.
TEST(ObjTable, HandlesCarryTheSlotAndAGenerationThatEveryAddAndReleaseAdvances)
{
    struct Step
    {
        const char* m_pkName;
        bool m_bAdd;  // else release the handle of that slot's last add
        int32_t m_iExpected;
    };
    // Slot 0, then slot 1 beside it; slot 0 freed and taken again.
    const Step kaxSteps[] = {
        {"first object", true, 0x00010000},
        {"second object", true, 0x00010001},
        {"slot 0 freed", false, 0},
        {"slot 0 again", true, 0x00030000},
    };
    cln::CObjTable xTable;
    // The address serves purely as a non-null value to store and compare. It does not point to a
    // CObj, so nothing on this path may dereference it.
    CObj* pxDummy = reinterpret_cast<CObj*>(&xTable);
    CClntHndl xFirst;
    for (const Step& krStep : kaxSteps) {
        SCOPED_TRACE(krStep.m_pkName);
        if (krStep.m_bAdd) {
            const CClntHndl xHandle = xTable.Add(pxDummy);
            EXPECT_EQ(xHandle.AsInt(), krStep.m_iExpected);
            // A default handle is -1, so this keeps the handle of the first add alone. The release
            // step depends on it: it must free slot 0, not the slot added last.
            if (xFirst.AsInt() == -1) {
                xFirst = xHandle;
            }
        } else {
            EXPECT_TRUE(xTable.Release(xFirst));
            EXPECT_EQ(xTable.Find(xFirst), nullptr);
        }
    }
}

TEST(ObjTable, TheGenerationWrapsFrom0xFFFEToZeroAndNeverReaches0xFFFF)
{
    cln::CObjTable xTable;
    CObj* pxDummy = reinterpret_cast<CObj*>(&xTable);
    CClntHndl xHandle = xTable.Add(pxDummy);
    // Each round releases and adds once, so the live generation goes 1, 3, 5 and so on, reaching
    // 0xFFFD after 32,766 rounds. The cast to unsigned is needed because handles from generation
    // 0x8000 up are negative: a signed shift would give 0xFFFFFFFD, and the loop would miss its
    // end value.
    while ((static_cast<uint32_t>(xHandle.AsInt()) >> 16) != 0xFFFD) {
        ASSERT_TRUE(xTable.Release(xHandle));
        xHandle = xTable.Add(pxDummy);
    }
    ASSERT_TRUE(xTable.Release(xHandle));  // generation 0xFFFE
    const CClntHndl xWrapped = xTable.Add(pxDummy);
    // Zero is therefore a valid handle, and code must compare with -1 to detect "none". Skipping
    // generation 0xFFFF keeps slot 0xFFFF from ever producing that same -1.
    EXPECT_EQ(xWrapped.AsInt(), 0x00000000);
    EXPECT_EQ(xTable.Find(xWrapped), pxDummy);
    EXPECT_EQ(xTable.Find(xHandle), nullptr);
}

TEST(ObjTable, FreedSlotsAreReusedLastFreedFirstAndThe17thObjectGrowsThePoolTo32)
{
    ObjMgrBench xBench;
    std::vector<CObj*> vpxObjs;
    for (int32_t i = 0; i < 16; ++i) {
        vpxObjs.push_back(xBench.Add());
    }
    // The first 16 objects fill slots 0 to 15, so the next add finds no free slot and has to
    // enlarge the pool.
    EXPECT_EQ(vpxObjs[15]->GetHandle().AsInt() & 0xFFFF, 15);
    CObj* pxSeventeenth = xBench.Add();
    EXPECT_EQ(pxSeventeenth->GetHandle().AsInt() & 0xFFFF, 16);
    int32_t iIter = xBench.m_xMgr.BeginIter();
    CObj* pxObj = nullptr;
    int32_t iSeen = 0;
    while (xBench.m_xMgr.GetNextObj(iIter, pxObj)) {
        ++iSeen;
    }
    EXPECT_EQ(iSeen, 17);
    // The iterator counts slots, not objects: it ends at the pool size of 32 after passing 15
    // empty slots. It must not be used as an object count.
    EXPECT_EQ(iIter, 32);

    const CClntHndl xThree = vpxObjs[3]->GetHandle();
    const CClntHndl xNine = vpxObjs[9]->GetHandle();
    xBench.m_xMgr.RemoveObj(xThree);
    xBench.m_xMgr.RemoveObj(xNine);
    delete vpxObjs[3];
    delete vpxObjs[9];
    // The free slots behave like a stack. Slot 3 was freed before slot 9, so 9 comes back first.
    // The mask drops the generation, which differs from that of the removed object.
    EXPECT_EQ(xBench.Add()->GetHandle().AsInt() & 0xFFFF, 9);
    EXPECT_EQ(xBench.Add()->GetHandle().AsInt() & 0xFFFF, 3);
}

// The index handed with each new object is where the list holds it, also
// after removals moved others into freed places.
TEST(ObjTable, ANewObjectIsAnnouncedWithItsListIndex)
{
    ObjMgrBench xBench;
    std::vector<CObj*> vpxObjs;
    for (int32_t i = 0; i < 4; ++i) {
        vpxObjs.push_back(xBench.Add());
    }
    xBench.m_xMgr.RemoveObj(vpxObjs[1]->GetHandle());
    xBench.m_xMgr.RemoveObj(vpxObjs[0]->GetHandle());
    delete vpxObjs[0];
    delete vpxObjs[1];
    xBench.Add();
    xBench.Add();
    const auto& rkNew = xBench.m_xServices.m_vxNewObjs;
    ASSERT_EQ(rkNew.size(), 6u);
    // Entries 0 to 3 belong to the first four adds. Their indices may be outdated by the removals
    // and two of those objects are deleted, so just the two late additions are compared.
    for (size_t i = 4; i < rkNew.size(); ++i) {
        EXPECT_EQ(xBench.m_xMgr.GetObjByID(rkNew[i].second), rkNew[i].first) << i;
    }
}

TEST(ObjTable, StaleMissingAndOutOfRangeHandlesResolveToNothingAlsoAcrossDeleteAll)
{
    ObjMgrBench xBench;
    CObj* pxObj = xBench.Add();
    const CClntHndl xLive = pxObj->GetHandle();
    EXPECT_EQ(xLive.GetObj(), pxObj);
    EXPECT_TRUE(xLive.IsValid());
    // In order: the invalid handle, slot 64 beyond the 16 slots of a new pool, and two handles for
    // slot 0 whose generations, 2 and 0x7FFF, differ from the live one, which is 1. The manager's
    // lookup and the handle's own check must agree on all four.
    const CClntHndl kaxNone[] = {CClntHndl(-1), CClntHndl(0x00010040), CClntHndl(0x00020000), CClntHndl(0x7FFF0000)};
    for (CClntHndl xHandle : kaxNone) {
        SCOPED_TRACE(xHandle.AsInt());
        EXPECT_EQ(xBench.m_xMgr.GetObjByHandle(xHandle), nullptr);
        EXPECT_FALSE(xHandle.IsValid());
    }
    xBench.m_xMgr.DeleteAllObjs();
    EXPECT_EQ(xLive.GetObj(), nullptr);
    // The next object takes slot 0 again with a newer generation: the kept
    // handle still finds nothing.
    CObj* pxNext = xBench.Add();
    EXPECT_EQ(pxNext->GetHandle().AsInt() & 0xFFFF, 0);
    EXPECT_NE(pxNext->GetHandle(), xLive);
    EXPECT_EQ(xLive.GetObj(), nullptr);
    // GetObjByID takes a position in the object list, not a handle. With one object in the list, 0
    // is the sole valid position; the one past the end and a negative one give null instead of
    // reading outside the list.
    EXPECT_EQ(xBench.m_xMgr.GetObjByID(0), pxNext);
    EXPECT_EQ(xBench.m_xMgr.GetObjByID(1), nullptr);
    EXPECT_EQ(xBench.m_xMgr.GetObjByID(-1), nullptr);
}

TEST(ObjTable, NoSlotIsHandedOutBeyondTheLimit)
{
    // The product's limit is the handles' 65,536 slots; filling them is too
    // slow for a test, so a table of 32 shows the refusal.
    EXPECT_EQ(cln::CObjTable::kiMaxSlots, 65536);
    cln::CObjTable xTable(32);
    CObj* pxDummy = reinterpret_cast<CObj*>(&xTable);
    for (int32_t i = 0; i < 32; ++i) {
        ASSERT_NE(xTable.Add(pxDummy).AsInt(), -1);
    }
    // The capture starts after the 32 accepted adds, so the single message counted below belongs
    // to the refused one. Callers of Add have to handle -1, as a full table does not grow past its
    // limit.
    tltest::CLogCapture xLog;
    EXPECT_EQ(xTable.Add(pxDummy).AsInt(), -1);
    EXPECT_EQ(tltest::CLogCapture::Texts("Zem.Client.ObjMgr").size(), 1u);
}

TEST(ObjGuids, ASharedGuidFindsTheLaterObjectAndEitherRemovalDropsIt)
{
    // Both orders are tried, because the second add takes over the GUID entry of the first.
    // Removing the earlier object clears that entry too, although it pointed to the later one.
    for (int32_t iRemoved : {0, 1}) {
        SCOPED_TRACE(iRemoved);
        ObjMgrBench xBench;
        CObj* apxObjs[2] = {xBench.Add(0, 1, MakeObjGuid(7)), xBench.Add(0, 2, MakeObjGuid(7))};
        EXPECT_EQ(xBench.m_xMgr.GetObj(MakeObjGuid(7)), apxObjs[1]);
        xBench.m_xMgr.RemoveObj(apxObjs[iRemoved]->GetHandle());
        delete apxObjs[iRemoved];
        EXPECT_EQ(xBench.m_xMgr.GetObj(MakeObjGuid(7)), nullptr);
        // The survivor is still registered under its server handle. With object 0 removed this
        // looks up handle 2 and expects object 1; with object 1 removed it looks up handle 1 and
        // expects object 0.
        EXPECT_EQ(xBench.m_xMgr.GetMirrorObjFromSrvHandle(1 + (1 - iRemoved)), apxObjs[1 - iRemoved]);
    }
}

TEST(ObjGuids, AZeroGuidFindsNothingEvenWhenAnObjectHasIt)
{
    ObjMgrBench xBench;
    // A default GUID is what the bench gives to objects without one of their own, so many objects
    // can share it. The lookup therefore treats it as "no GUID" and does not return whichever
    // object was added last.
    xBench.Add(0, 1, CGuid());
    EXPECT_EQ(xBench.m_xMgr.GetObj(CGuid()), nullptr);
}

// Destroying it deletes another object.
class ChainObj : public TestObj
{
public:
    // This runs while the manager is working through its deletions, so the Delete call queues a
    // new entry in the middle of that work. Going through the handle makes a neighbour that is
    // already gone resolve to null and be skipped.
    void Destroy() override
    {
        if (CObj* pxNext = m_xNext.GetObj()) {
            pxNext->Delete();
        }
        TestObj::Destroy();
    }
    // Left at its default of -1, the handle finds nothing and the object destroys just itself,
    // which ends the chain.
    CClntHndl m_xNext;
};

TEST(ObjDeletion, ADeletedObjectIsFoundUntilProcessDeletionsWhichAlsoRunsWhatDestroyQueues)
{
    ObjMgrBench xBench;
    auto* pxFirst = new ChainObj();
    pxFirst->SetGuid(MakeObjGuid(1));
    xBench.m_xMgr.AddObj(pxFirst);
    CObj* pxSecond = xBench.Add(0, 5, MakeObjGuid(2));
    pxFirst->m_xNext = pxSecond->GetHandle();
    const CClntHndl xFirst = pxFirst->GetHandle();
    const CClntHndl xSecond = pxSecond->GetHandle();

    xBench.m_xMgr.DeleteObj(xFirst);
    // The repeated call is deliberate: an object already marked as deleting must not be destroyed
    // twice when the queue is processed.
    xBench.m_xMgr.DeleteObj(xFirst);
    EXPECT_TRUE(pxFirst->HasState(CObj::kdwStateDeleting));
    // Lookups still return an object that is waiting for deletion, so a caller that cares has to
    // test the deleting state itself.
    EXPECT_EQ(xBench.m_xMgr.GetObj(MakeObjGuid(1)), pxFirst);
    // The first pass destroys pxFirst, whose Destroy queues pxSecond; the second pass destroys
    // that one, and the third finds nothing left. Both objects are gone after this single call.
    xBench.m_xMgr.ProcessDeletions();
    EXPECT_EQ(xFirst.GetObj(), nullptr);
    EXPECT_EQ(xSecond.GetObj(), nullptr);
    EXPECT_EQ(xBench.m_xMgr.NumObjects(), 0);
    // One pass per queue taken, and the last one that found it empty.
    EXPECT_EQ(xBench.m_xServices.m_xMode.m_xSelection.m_iValidated, 3);
    // A dead handle queues nothing; the selection is still validated, as
    // objects also leave without a queued deletion.
    xBench.m_xMgr.DeleteObj(xFirst);
    xBench.m_xMgr.ProcessDeletions();
    EXPECT_EQ(xBench.m_xServices.m_xMode.m_xSelection.m_iValidated, 4);
}

TEST(ObjTable, SideListsFollowTheTypeCode)
{
    ObjMgrBench xBench;
    CObj* pxLight = xBench.Add(TypeCode("LGHT"));
    CObj* pxHouse = xBench.Add(TypeCode("BLDG"));
    EXPECT_EQ(xBench.m_xMgr.GetLights(), std::vector<CObj*>{pxLight});
    EXPECT_EQ(xBench.m_xMgr.GetObjPlaceChecker().NumBuildings(), 1);
    // Both removals go through the queue, and the side lists are checked after it has been
    // processed. An entry left behind in either would point to a destroyed object.
    xBench.m_xMgr.DeleteObj(pxLight->GetHandle());
    xBench.m_xMgr.DeleteObj(pxHouse->GetHandle());
    xBench.m_xMgr.ProcessDeletions();
    EXPECT_TRUE(xBench.m_xMgr.GetLights().empty());
    EXPECT_EQ(xBench.m_xMgr.GetObjPlaceChecker().NumBuildings(), 0);
}

TEST(ObjGrid, CellsMovesAndQueries)
{
    cln::CObjGrid xGrid;
    CObj* pxA = reinterpret_cast<CObj*>(&xGrid);
    // A cell is 32 units wide and its index is row * 128 + column, with y giving the row.
    // Positions outside are clamped to the border: x = -10 becomes column 0, and y = 5000 would be
    // row 156 but becomes 127.
    EXPECT_EQ(xGrid.Insert(Vec3(-10.0f, 5000.0f, 0.0f), pxA), 127 * 128 + 0);
    const int32_t iCell = xGrid.Insert(Vec3(40.0f, 70.0f, 0.0f), pxA);
    EXPECT_EQ(iCell, 2 * 128 + 1);
    // 63 / 32 still gives column 1 and 64.5 / 32 gives row 2, so the entry stays where it is. The
    // move to x = 64 below is the first to reach column 2.
    EXPECT_EQ(xGrid.Move(iCell, Vec3(63.0f, 64.5f, 0.0f), pxA), iCell);
    ZEM::CPosGridList vxFound;
    // The object was inserted at (40, 70), yet a query of radius 0 at (33, 95) finds it, because
    // both points lie in row 2, column 1. The query works by cells, so a caller needing exact
    // distances must check them itself.
    EXPECT_EQ(xGrid.QuerySphere(Vec3(33.0f, 95.0f, 0.0f), 0.0f, vxFound), 1);
    EXPECT_EQ(xGrid.Move(iCell, Vec3(64.0f, 64.0f, 0.0f), pxA), 2 * 128 + 2);
    ZEM::CPosGridList vxAll;
    // The same pointer was inserted twice, once in the border cell and once in the cell it was
    // moved from. The grid keeps both entries, so callers have to move an object and not insert it
    // again.
    EXPECT_EQ(xGrid.QueryAll(vxAll), 2);
    xGrid.Destroy();
    // A destroyed grid accepts nothing and reports -1 as the cell, the value for an object without
    // a grid entry.
    EXPECT_EQ(xGrid.Insert(Vec3(0.0f, 0.0f, 0.0f), pxA), -1);
}

TEST(ObjTable, TheCameraBlockerHeightFallsOffWithinEightUnitsOfASide)
{
    // A visible blocker whose box is the point (100, 100), top z = 40: the
    // box is empty without a graphic, so the test object gives its own.
    class BoxObj : public TestObj
    {
    public:
        ZEM::CAABox GetAABox() const override
        {
            return ZEM::CAABox(Vec3(100.0f, 100.0f, 0.0f), Vec3(40.0f, 40.0f, 40.0f));
        }
    };
    ObjMgrBench xBench;
    auto* pxBlocker = new BoxObj();
    // The command batch below carries 9 as well, which ties its two entries to this object.
    pxBlocker->SetSrvHandle(9);
    xBench.m_xMgr.AddObj(pxBlocker);
    pxBlocker->UseAttribs().SetValue("IsCameraBlocker", true);
    CPayloadBytes xBatch;
    // Each attribute section is empty: only its end index 255.
    xBatch.Put(int32_t{2}).Put(0.0).Put(uint16_t{9}).Put(uint32_t{9}).Put(ZEM::UF_Attribs).Put(uint8_t{255});
    xBatch.Put(uint16_t{9}).Put(uint32_t{9}).Put(ZEM::UF_Attribs).Put(uint8_t{255});
    ASSERT_TRUE(xBench.m_xMgr.HandleObjCmd(ObjCmd(13, xBatch)));
    // This point is 20 units in from the west side at x = 100, beyond the 8-unit slope, so the
    // full top height applies.
    EXPECT_EQ(xBench.m_xMgr.GetCameraBlockerHeight(120.0f, 120.0f), 40.0f);
    // 4 units inside the west side: 16 + (40 - 16) * 0.5.
    EXPECT_FLOAT_EQ(xBench.m_xMgr.GetCameraBlockerHeight(104.0f, 120.0f), 16.0f + 24.0f * 0.5f);
    // A point exactly on the side counts as outside and gives 0, not the 16 at which the slope
    // begins.
    EXPECT_EQ(xBench.m_xMgr.GetCameraBlockerHeight(100.0f, 120.0f), 0.0f);
    EXPECT_EQ(xBench.m_xMgr.GetCameraBlockerHeight(90.0f, 120.0f), 0.0f);
    EXPECT_EQ(xBench.m_xMgr.GetCameraBlockers().size(), 1u);
    // Visibility is read when the height is asked for: hiding the blocker takes effect at once,
    // with no further command to the manager.
    pxBlocker->SetVisibleRaw(0);
    EXPECT_EQ(xBench.m_xMgr.GetCameraBlockerHeight(120.0f, 120.0f), 0.0f);
}

TEST(ObjTable, DeleteAllEmptiesEverythingAndTellsTheNeighbours)
{
    ObjMgrBench xBench;
    xBench.Add(TypeCode("LGHT"), 3, MakeObjGuid(3));
    xBench.Add(0, 4, MakeObjGuid(4));
    xBench.m_xMgr.DeleteAllObjs();
    EXPECT_EQ(xBench.m_xMgr.NumObjects(), 0);
    EXPECT_TRUE(xBench.m_xMgr.GetLights().empty());
    EXPECT_EQ(xBench.m_xMgr.GetObj(MakeObjGuid(4)), nullptr);
    EXPECT_EQ(xBench.m_xMgr.GetMirrorObjFromSrvHandle(3), nullptr);
    // These notes come from services the manager has to call. Emptying its own tables alone would
    // not write them.
    for (const char* pkNote : {"seq clear", "minimap clear"}) {
        EXPECT_TRUE(xBench.m_xServices.Noted(pkNote)) << pkNote;
    }
    int32_t iIter = 0;
    CObj* pxObj = nullptr;
    // An iteration over the emptied table ends at its first step, even though the pool was in use
    // before.
    EXPECT_FALSE(xBench.m_xMgr.GetNextObj(iIter, pxObj));
}

TEST(ObjTable, DeleteAllInvalidatesEveryParticleSourceHandle)
{
    ObjMgrBench xBench;
    Vesk::CParticleMgr xParticles;
    // The particle manager is declared after the bench and so destroyed before it. The later call
    // with null therefore also keeps the bench's manager from holding a pointer to a destroyed
    // object.
    xBench.m_xMgr.SetParticleMgr(&xParticles);
    // These handles are allocated directly and belong to no object in the bench, so walking the
    // objects and releasing their own sources would not be enough to invalidate them.
    const int32_t aiHandles[2] = {xParticles.AllocHandle(), xParticles.AllocHandle()};
    ASSERT_TRUE(xParticles.IsValidHandle(aiHandles[0]) && xParticles.IsValidHandle(aiHandles[1]));
    xBench.m_xMgr.DeleteAllObjs();
    EXPECT_FALSE(xParticles.IsValidHandle(aiHandles[0]));
    EXPECT_FALSE(xParticles.IsValidHandle(aiHandles[1]));
    EXPECT_EQ(xParticles.NumSlots(), 0);
    // Without a manager the objects go as before.
    xBench.m_xMgr.SetParticleMgr(nullptr);
    xBench.Add(0, 4, MakeObjGuid(4));
    xBench.m_xMgr.DeleteAllObjs();
    EXPECT_EQ(xBench.m_xMgr.NumObjects(), 0);
}

TEST(ObjTable, UpdateRaisesTheSelectionEventOnceAndSendsNothingOutsideTheEditor)
{
    ObjMgrBench xBench;
    CObj* pxObj = xBench.Add(0, 1);
    ObjEvents xEvents;
    xBench.m_xServices.m_xMode.SetEvtInterface(&xEvents);
    xBench.m_xServices.m_xMode.SetSelectionChanged(true);
    // The rename gives the manager a change to deal with. Outside the editor it is neither sent
    // nor left pending, so changes do not pile up from frame to frame.
    pxObj->SetName("moved");
    // The first call raises the event and clears the changed flag, so the second raises none. The
    // selection is stepped and validated in both.
    xBench.m_xMgr.Update();
    xBench.m_xMgr.Update();
    EXPECT_EQ(xEvents.m_vsEvents, std::vector<std::string>{"selection"});
    EXPECT_EQ(xBench.m_xServices.m_xMode.m_xSelection.m_iSteps, 2);
    EXPECT_EQ(xBench.m_xServices.m_xMode.m_xSelection.m_iValidated, 2) << "every frame, with no deletion queued";
    EXPECT_TRUE(xBench.m_xServices.m_vxSent.empty());
    EXPECT_EQ(xBench.m_xMgr.NumPendingChanges(), 0);
}

TEST(ObjTable, EachObjectRefreshesItsPathOnceIn128FramesAgainstTheVisibleArea)
{
    ObjMgrBench xBench;
    xBench.m_xServices.m_bHasTerrain = true;
    // Blocks are 32 units wide. The lower corner becomes 1 * 32 and 2 * 32, the upper one (3 + 1)
    // * 32 - 1 = 127 and (4 + 1) * 32 - 1 = 159.
    xBench.m_xServices.m_xVisibleBlocks = YRct(1, 2, 3, 4);
    for (int i = 0; i < 130; ++i) {
        // The qualified call runs the base class's version and passes by whatever a derived class
        // does on a rename. The index as name lets the journal lines be matched to objects.
        xBench.Add()->ZEM::CObjBase::SetName(YStr(std::to_string(i).c_str()));
    }
    std::vector<std::string> vsRefreshed;
    // The first 128 frames refresh all 130 objects once. Frames 128 and 129 begin the next round
    // and refresh objects 0, 128, 1 and 129 again, which makes 134 lines.
    for (int iFrame = 0; iFrame < 128 + 2; ++iFrame) {
        xBench.m_xServices.m_vsJournal.clear();
        xBench.m_xMgr.Update();
        for (const std::string& krLine : xBench.m_xServices.m_vsJournal) {
            if (krLine.rfind("path ", 0) == 0) {
                vsRefreshed.push_back(std::to_string(iFrame) + ": " + krLine);
            }
        }
    }
    // Objects 0, 1 and 128, 129 share frames; the area is the blocks in
    // world units, the upper corner's block included.
    EXPECT_EQ(vsRefreshed[0], "0: path 0 32,64,127,159");
    EXPECT_EQ(vsRefreshed[1], "0: path 128 32,64,127,159");
    EXPECT_EQ(vsRefreshed[2], "1: path 1 32,64,127,159");
    EXPECT_EQ(vsRefreshed[3], "1: path 129 32,64,127,159");
    EXPECT_EQ(vsRefreshed.size(), 130u + 4u);
    EXPECT_EQ(vsRefreshed.back(), "129: path 129 32,64,127,159");

    // Without terrain there is no visible area to refresh against, so Update must leave the paths
    // alone.
    ObjMgrBench xNoTerrain;
    xNoTerrain.Add();
    xNoTerrain.m_xMgr.Update();
    for (const std::string& krLine : xNoTerrain.m_xServices.m_vsJournal) {
        EXPECT_NE(krLine.rfind("path ", 0), 0u) << krLine;
    }
}

TEST(ObjTable, GraphicResetsReachEveryLiveObject)
{
    ObjMgrBench xBench;
    for (const char* pkType : {"DOFL", "BLDG", "DOFL"}) {
        xBench.Add(TypeCode(pkType))->ZEM::CObjBase::SetName(YStr(pkType));
    }
    // This object is destroyed before the reset, and its name must not turn up in the journal. The
    // repeated type among the others shows that the reset does not stop at one object per type.
    CObj* pxGone = xBench.Add(TypeCode("DOFL"));
    pxGone->ZEM::CObjBase::SetName(YStr("gone"));
    xBench.m_xMgr.DeleteObj(pxGone->GetHandle());
    xBench.m_xMgr.ProcessDeletions();
    xBench.m_xServices.m_vsJournal.clear();
    xBench.m_xMgr.ResetObjGraphics();
    EXPECT_EQ(xBench.m_xServices.m_vsJournal, (std::vector<std::string>{"gfx DOFL", "gfx BLDG", "gfx DOFL"}));
}

TEST(ObjTable, NewSoundEventsMarkEveryObjectAndNothingElse)
{
    ObjMgrBench xBench;
    for (const char* pkType : {"DOFL", "BLDG", "DOFL"}) {
        // A state bit is set beforehand to show that the refresh adds its mark to the state and
        // does not overwrite it.
        xBench.Add(TypeCode(pkType))->SetState(CObj::kdwStateSelected, true);
    }
    xBench.m_xMgr.RefreshSoundEvents();
    for (int32_t i = 0; i < xBench.m_xMgr.NumObjects(); ++i) {
        const CObj* pkObj = xBench.m_xMgr.GetObjByID(i);
        // The whole state is compared, so any bit set or lost besides the 0x20 mark fails the
        // test.
        EXPECT_EQ(pkObj->GetState(), CObj::kdwStateInitial | CObj::kdwStateSelected | 0x20u);
    }
}

TEST(ObjGuids, ServerHandleBucketsFindEvenlyAndUnevenlySpacedKeysInUnsignedOrder)
{
    // One bucket (low byte 5): evenly spaced keys, where the guessed place
    // hits, then uneven ones and the top of the unsigned range.
    std::vector<uint32_t> viKeys;
    for (uint32_t i = 0; i < 40; ++i) {
        viKeys.push_back(i * 0x100u + 5);
    }
    // Compared as signed numbers, 0x80000005 would come before 0x7FFFFF05 and the bucket's order
    // would break. Keys on both sides of that border show that the comparison is unsigned.
    for (uint32_t iKey : {0x7FFFFF05u, 0x80000005u, 0x80000105u, 0xC0001005u, 0xFFFFFF05u}) {
        viKeys.push_back(iKey);
    }
    cln::CSrvHandleBuckets xBuckets;
    // Inserting from the highest key down makes each new key the smallest so far, so it has to go
    // in front of those already stored. The condition tests before it decrements, which lets an
    // unsigned index stop after 0.
    for (size_t i = viKeys.size(); i-- > 0;) {
        xBuckets.Insert(viKeys[i], CClntHndl(static_cast<int32_t>(i)));
    }
    for (size_t i = 0; i < viKeys.size(); ++i) {
        EXPECT_EQ(xBuckets.Find(viKeys[i]).AsInt(), static_cast<int32_t>(i)) << viKeys[i];
    }
    // Keys 4 and 0xFFFFFFFF belong to other buckets. 0x2805 is the key that would follow the 40
    // evenly spaced ones, and the other two fall into gaps between stored keys.
    for (uint32_t iMissing : {4u, 0x2805u, 0x80000205u, 0xFFFFFE05u, 0xFFFFFFFFu}) {
        EXPECT_EQ(xBuckets.Find(iMissing).AsInt(), -1) << iMissing;
    }
    for (uint32_t iGone : {0x505u, 0x80000005u, 0xFFFFFF05u}) {
        xBuckets.Remove(iGone);
        EXPECT_EQ(xBuckets.Find(iGone).AsInt(), -1) << iGone;
    }
    // Neighbours of removed keys must keep their own handles. 0x605 is entry 6, right after the
    // removed 0x505, and 0xC0001005 is the fourth uneven key, so entry 40 + 3.
    EXPECT_EQ(xBuckets.Find(0x605u).AsInt(), 6);
    EXPECT_EQ(xBuckets.Find(0xC0001005u).AsInt(), 43);
}

TEST(ObjGuids, ServerHandleTableStaysRightThroughChurnOfKeysSharingTheirLowBits)
{
    // Keys that differ only in their high bits (low 8 or 16 bits equal), the
    // top of the range and small ones, inserted, replaced and removed at
    // random against a reference map: each removal shifts a run back, often
    // across the end of the table, and must leave every other key findable.
    std::vector<uint32_t> viPool;
    // The three families share their low 16 bits (all 0), their low 8 bits (5) and their low 16
    // bits (all ones). Keys 0 and 5 enter the pool again in the loop below, which does no harm
    // because the reference map has one value per key.
    for (uint32_t i = 0; i < 600; ++i) {
        viPool.push_back(i << 16);
        viPool.push_back(i * 0x100u + 5);
        viPool.push_back(0xFFFFFFFFu - i * 0x10000u);
    }
    for (uint32_t i = 0; i < 40; ++i) {
        viPool.push_back(i);
    }
    cln::CSrvHandleBuckets xTable;
    std::map<uint32_t, int32_t> xReference;
    // The fixed seed makes each run take the same steps, so a reported step number can be reached
    // again. The shift drops the lowest bits, which repeat after short periods in this kind of
    // generator.
    uint32_t iRandom = 12345;
    const auto xNext = [&iRandom](uint32_t p_iBound) {
        iRandom = iRandom * 1664525u + 1013904223u;
        return (iRandom >> 8) % p_iBound;
    };
    // A failed ASSERT leaves just this lambda, so the churn carries on and later checks may report
    // as well. The first reported step is the one to look at.
    const auto xExpectAll = [&](int32_t p_iStep) {
        // The count shows a duplicate or leftover entry that looking up keys one by one could
        // miss.
        ASSERT_EQ(xTable.NumEntries(), static_cast<int32_t>(xReference.size())) << p_iStep;
        for (uint32_t iKey : viPool) {
            const auto xAt = xReference.find(iKey);
            ASSERT_EQ(xTable.Find(iKey).AsInt(), xAt == xReference.end() ? -1 : xAt->second)
                << "key " << iKey << " step " << p_iStep;
        }
    };
    // Phases: a small live set (dense runs in a small table), growth to
    // most of the pool, then removal of nearly everything and a refill.
    const int32_t aiInsertPercent[] = {55, 80, 15, 70};
    int32_t iStep = 0;
    for (int32_t iInsertPercent : aiInsertPercent) {
        for (int32_t i = 0; i < 3000; ++i, ++iStep) {
            const uint32_t iKey = viPool[xNext(static_cast<uint32_t>(viPool.size()))];
            if (static_cast<int32_t>(xNext(100)) < iInsertPercent) {
                // The handle is the step number, so a replaced key must return its newest value
                // and not an older one.
                xTable.Insert(iKey, CClntHndl(iStep));
                xReference[iKey] = iStep;
            } else {
                // The key is often absent at this point. Removing it must then change nothing,
                // just as erasing from the map does.
                xTable.Remove(iKey);
                xReference.erase(iKey);
            }
            // A full check looks up the whole pool of 1,840 keys, so it runs every 97 steps and
            // once more at the end of each phase.
            if (i % 97 == 0) {
                xExpectAll(iStep);
            }
        }
        xExpectAll(iStep);
    }

    // An invalid handle stores nothing; Clear empties the table for reuse.
    xTable.Insert(viPool[1], CClntHndl());
    EXPECT_EQ(xTable.Find(viPool[1]).AsInt(), -1);
    xTable.Clear();
    EXPECT_EQ(xTable.NumEntries(), 0);
    EXPECT_EQ(xTable.Find(viPool[0]).AsInt(), -1);
    // Removing from the table just cleared must be harmless and leave it usable for the insert
    // that follows.
    xTable.Remove(viPool[0]);
    xTable.Insert(0xFFFFFFFFu, CClntHndl(7));
    // Both ends of the key range are ordinary keys. Neither may serve as the mark of an empty
    // place, or 0 would seem present here or 0xFFFFFFFF would be lost.
    EXPECT_EQ(xTable.Find(0xFFFFFFFFu).AsInt(), 7);
    EXPECT_EQ(xTable.Find(0).AsInt(), -1);
}

}  // namespace
