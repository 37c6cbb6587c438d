// The client inventory: updates read against the manager's objects,
// damaged and hostile updates, the script methods, and the object that
// owns one from its first inventory update on.
#include "ClnObjTestSupport.h"
#include "clnObjects/clnClientInventory.h"
#include "qor/qorMemChannel.h"
#include "testing/tlLogCapture.h"
#include "yem/yArc.h"
#include "yem/yFourCC.h"
#include "yem/yLog.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace objtest;

namespace {

// Each test builds its own bench, so objects and GUIDs of one case do not reach the next. Add
// gives the manager an object under a GUID made from a seed, a section built from the same seed
// then names that object, and Read feeds such a section to the inventory.
struct InvBench
{
    // The object is created with new and handed to the manager, so the tests use the returned
    // pointer but never delete it. The seed must be unique within a bench for a GUID to mean one
    // object.
    TestObj* Add(const char* p_pkType, uint8_t p_iGuidSeed)
    {
        auto* pxObj = new TestObj(TypeCode(p_pkType));
        pxObj->SetGuid(MakeObjGuid(p_iGuidSeed));
        m_xMgr.AddObj(pxObj);
        return pxObj;
    }
    // Reads the bytes, cut after p_iLength, into the inventory.
    static bool Read(CClientInventory& p_rxInventory, const CPayloadBytes& p_krBytes, size_t p_iLength = SIZE_MAX)
    {
        CMemChannel xIn;
        // The default length SIZE_MAX is clamped to the real size, so leaving it out reads the
        // whole section.
        xIn.SetData(static_cast<int32_t>(std::min(p_iLength, p_krBytes.m_viData.size())), p_krBytes.m_viData.data());
        YArc xArc;
        xArc.OpenRead(&xIn);
        return p_rxInventory.DoYArc(xArc);
    }
    std::vector<CClntHndl> Items(const CClientInventory& p_krInventory) const
    {
        std::vector<CClntHndl> vxItems;
        for (int32_t i = 0; i < p_krInventory.Count(); ++i) {
            vxItems.push_back(p_krInventory.GetItem(i));
        }
        return vxItems;
    }

    // Declared before the manager, which is constructed from it: members are initialised in this
    // order and destroyed in reverse.
    ObjServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
};

const CGuid kxInvNoGuid;

}  // namespace

TEST(ClientInventory, AnUpdateReplacesTheItemsWithTheKnownObjectsOfItsGuids)
{
    struct Case
    {
        const char* m_pkName;
        int32_t m_iCount;
        // GUID seeds; 0 is the all-zero GUID, 99 one the client lacks.
        std::vector<uint8_t> m_viGuids;
        bool m_bRead;
        // Indices of the objects A, B listed afterwards.
        std::vector<int32_t> m_viItems;
    };
    const Case kaxCases[] = {
        {"count 0 empties", 0, {}, true, {}},
        {"two items", 2, {1, 2}, true, {0, 1}},
        {"zero guid in the middle", 3, {1, 0, 2}, true, {0, 1}},
        {"unknown guid dropped", 3, {1, 99, 2}, true, {0, 1}},
        {"one item twice", 3, {2, 1, 2}, true, {1, 0, 1}},
        {"negative count", -1, {1, 2}, false, {}},
        {"count beyond the record", INT32_MAX, {1, 2}, false, {}},
        {"count one short", 3, {1, 2}, false, {}},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        InvBench xBench;
        const CClntHndl axObjs[] = {xBench.Add("ITEM", 1)->GetHandle(), xBench.Add("ITEM", 2)->GetHandle()};
        CClientInventory xInventory;
        // Starts with object B listed and size 3, so a row expecting an empty list proves the old
        // item was removed, not that it was never there.
        ASSERT_TRUE(InvBench::Read(xInventory, InventorySection(3, 1, {MakeObjGuid(2)})));
        ASSERT_EQ(xInventory.Count(), 1);
        std::vector<CGuid> vxGuids;
        for (uint8_t iSeed : krCase.m_viGuids) {
            vxGuids.push_back(iSeed == 0 ? kxInvNoGuid : MakeObjGuid(iSeed));
        }
        tltest::CLogCapture xLog;
        // Size 7 differs from the starting 3, which makes a kept new size visible. In the row
        // "count one short" two good GUIDs arrive before the third is missing, and neither may
        // stay.
        EXPECT_EQ(InvBench::Read(xInventory, InventorySection(7, krCase.m_iCount, vxGuids)), krCase.m_bRead);
        std::vector<CClntHndl> vxExpected;
        for (int32_t iObj : krCase.m_viItems) {
            vxExpected.push_back(axObjs[iObj]);
        }
        EXPECT_EQ(xBench.Items(xInventory), vxExpected);
        // The size arrived before the count: kept whatever follows.
        EXPECT_EQ(xInventory.GetSize(), 7);
        // Each rejected update logs one line on the inventory's channel. GUIDs that are zero or
        // unknown are dropped without a line.
        EXPECT_EQ(xLog.Texts(CClientInventory::kpkChannel).size(), krCase.m_bRead ? 0u : 1u);
    }
}

TEST(ClientInventory, AnUpdateCutAtEveryByteNeverKeepsAPartialList)
{
    InvBench xBench;
    const CClntHndl xA = xBench.Add("ITEM", 1)->GetHandle();
    // The zero GUID comes last, so a cut inside it has a complete, known first GUID before it. The
    // list must still end up empty then, and a whole read gives one item although the count says
    // 2.
    const CPayloadBytes xBytes = InventorySection(5, 2, {MakeObjGuid(1), kxInvNoGuid});
    tltest::CLogCapture xLog;
    for (size_t iCut = 0; iCut <= xBytes.m_viData.size(); ++iCut) {
        SCOPED_TRACE(iCut);
        CClientInventory xInventory;
        ASSERT_TRUE(InvBench::Read(xInventory, InventorySection(3, 1, {MakeObjGuid(1)})));
        const bool bWhole = iCut == xBytes.m_viData.size();
        EXPECT_EQ(InvBench::Read(xInventory, xBytes, iCut), bWhole);
        EXPECT_EQ(xInventory.Count(), bWhole ? 1 : 0);
        // The size fills the first four bytes: cut at 3 the old size 3 stays, cut at 4 the new
        // size 5 is already taken over.
        EXPECT_EQ(xInventory.GetSize(), iCut >= 4 ? 5 : 3);
        EXPECT_EQ(xInventory.GetItem(0), bWhole ? xA : CClntHndl());
    }
}

TEST(ClientInventory, WritingLogsAndWritesNothing)
{
    InvBench xBench;
    xBench.Add("ITEM", 1);
    CClientInventory xInventory;
    ASSERT_TRUE(InvBench::Read(xInventory, InventorySection(4, 1, {MakeObjGuid(1)})));
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    tltest::CLogCapture xLog;
    EXPECT_FALSE(xInventory.DoYArc(xArc));
    // The refusal leaves the archive open and its byte count at 0, so nothing half-written reaches
    // the channel.
    EXPECT_TRUE(xArc.IsOpen());
    EXPECT_EQ(xArc.GetByteCount(), 0);
    EXPECT_EQ(xOut.GetSize(), 0);
    ASSERT_EQ(xLog.Records().size(), 1u);
    EXPECT_EQ(xLog.Records()[0].m_iLevel, kiLogError);
    EXPECT_TRUE(xLog.Has("Inventory arc.write not implemented!"));
    // Unlike a failed read, a refused write leaves the list and the size as they were.
    EXPECT_EQ(xInventory.Count(), 1);
    EXPECT_EQ(xInventory.GetSize(), 4);
}

TEST(ClientInventory, ScriptMethodsLookAtTheListAndItsLiveObjects)
{
    InvBench xBench;
    TestObj* pxSword = xBench.Add("WEAP", 1);
    TestObj* pxGem = xBench.Add("GEMS", 2);
    CClientInventory xInventory;
    // An inventory that has read nothing answers false and the null handle.
    EXPECT_FALSE(xInventory.Check(CFourCC("WEAP")));
    EXPECT_EQ(xInventory.GetItem(0), CClntHndl());
    ASSERT_TRUE(InvBench::Read(xInventory, InventorySection(6, 3, {MakeObjGuid(2), MakeObjGuid(1), MakeObjGuid(2)})));
    // The gem is listed at 0 and at 2, and the first position is the answer. A null handle is
    // never found and gives -1.
    EXPECT_EQ(xInventory.FindItem(pxGem->GetHandle()), 0);
    EXPECT_EQ(xInventory.FindItem(pxSword->GetHandle()), 1);
    EXPECT_EQ(xInventory.FindItem(CClntHndl()), -1);
    // Count() is 3 here, one past the last index. Every index outside 0 to 2 gives the null
    // handle.
    for (int32_t iIndex : {-1, xInventory.Count(), INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(xInventory.GetItem(iIndex), CClntHndl()) << iIndex;
    }
    EXPECT_EQ(xInventory.GetItem(1), pxSword->GetHandle());
    EXPECT_TRUE(xInventory.Check(CFourCC("WEAP")));
    EXPECT_TRUE(xInventory.Check(CFourCC("GEMS")));
    EXPECT_FALSE(xInventory.Check(CFourCC("FOOD")));
    // A handle whose object is gone resolves to nothing and is skipped.
    xBench.m_xMgr.DeleteObj(pxSword->GetHandle());
    xBench.m_xMgr.ProcessDeletions();
    EXPECT_FALSE(xInventory.Check(CFourCC("WEAP")));
    // The dead handle keeps its place, so the indices of the other items do not shift when an
    // object goes.
    EXPECT_EQ(xInventory.Count(), 3);
    xInventory.RemoveAll();
    EXPECT_EQ(xInventory.Count(), 0);
    // RemoveAll clears the items only; the size from the last update remains.
    EXPECT_EQ(xInventory.GetSize(), 6);
}

TEST(ClientInventory, TheObjectOwnsOneFromItsFirstInventoryUpdateAndACutRecordEmptiesIt)
{
    InvBench xBench;
    const CClntHndl xA = xBench.Add("ITEM", 1)->GetHandle();
    xBench.Add("ITEM", 2);
    TestObj* pxCarrier = xBench.Add("CHTR", 3);
    pxCarrier->UseAttribs();
    EXPECT_EQ(pxCarrier->GetInventory(), nullptr);
    ASSERT_TRUE(ApplyRecord(*pxCarrier, ZEM::UF_Inventory, InventorySection(3, 1, {MakeObjGuid(1)})));
    const CClientInventory* pkInventory = pxCarrier->GetInventory();
    ASSERT_NE(pkInventory, nullptr);
    EXPECT_EQ(pkInventory->GetItem(0), xA);
    // The inventory section, then the look-at point.
    CPayloadBytes xSections = InventorySection(5, 2, {MakeObjGuid(2), MakeObjGuid(1)});
    xSections.Put(1.0f).Put(2.0f).Put(3.0f);
    // A record is the 4-byte field mask followed by its sections. The look-at point is three
    // floats, 12 bytes, so the inventory section ends 12 bytes before the record does.
    const size_t iRecord = 4 + xSections.m_viData.size();
    const size_t iInventoryEnd = iRecord - 12;
    tltest::CLogCapture xLog;
    for (size_t iCut = 0; iCut <= iRecord; ++iCut) {
        SCOPED_TRACE(iCut);
        // Puts back one item and size 3 before each cut, since the cut before it may have emptied
        // the list.
        ASSERT_TRUE(ApplyRecord(*pxCarrier, ZEM::UF_Inventory, InventorySection(3, 1, {MakeObjGuid(1)})));
        EXPECT_EQ(ApplyRecord(*pxCarrier, ZEM::UF_Inventory | ZEM::UF_LookAt, xSections, iCut), iCut == iRecord);
        // Later updates refill the same inventory, even after a failed one, so a pointer taken
        // earlier remains good.
        EXPECT_EQ(pxCarrier->GetInventory(), pkInventory);
        // Cut in the mask: nothing read; in the section: emptied.
        const int32_t iCount = iCut < 4 ? 1 : iCut < iInventoryEnd ? 0 : 2;
        // A cut inside the look-at point fails the record, yet the inventory before it was read
        // whole and keeps its two items.
        EXPECT_EQ(pkInventory->Count(), iCount);
        // The size lies in bytes 4 to 7. Cuts at 4 to 7 therefore empty the list but leave size 3;
        // from 8 on the size is 5.
        EXPECT_EQ(pkInventory->GetSize(), iCut < 8 ? 3 : 5);
    }
}
