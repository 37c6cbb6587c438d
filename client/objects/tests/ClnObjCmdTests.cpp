// The "SGObjCmd" channel: which commands the manager takes, creation,
// deletion and sounds, the update batches with their reactions and their
// hostile forms, and the editor's change batches to the server.
#include "ClnObjTestSupport.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"
#include "clnWallMapCln.h"
#include "qor/qorMemChannel.h"
#include "testing/tlLogCapture.h"
#include "yem/yArc.h"
#include "zem/zemCmdObj.h"
#include "zem/zemLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <cstdio>
#include <string>

using namespace objtest;

namespace {

// A manager with recorded events and services. Both are declared before the manager and so are
// destroyed after it.
struct CmdBench
{
    CmdBench() { m_xServices.m_xMode.SetEvtInterface(&m_xEvents); }

    TestObj* Add(uint32_t p_dwType, int32_t p_iSrvHandle, const CGuid& p_krGuid = CGuid())
    {
        auto* pxObj = new TestObj(p_dwType, p_iSrvHandle);
        // Set before AddObj so that the manager meets the final guid. The default is the zero
        // guid, for tests that address objects by server handle alone.
        pxObj->SetGuid(p_krGuid);
        m_xMgr.AddObj(pxObj);
        return pxObj;
    }

    ObjEvents m_xEvents;
    ObjServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
};

// A create record as the server writes it.
CEvtPointer CreateCmd(uint32_t p_dwType, int32_t p_iSrvHandle, const CGuid& p_krGuid, const Vec3& p_krvPos)
{
    // A local object stands in for the server's and is only read to build the message. It never
    // joins a manager.
    TestObj xServerSide(p_dwType, p_iSrvHandle);
    xServerSide.SetGuid(p_krGuid);
    // The qualified call picks the base's SetPos and passes by any override, so placing this
    // object sets off no client behaviour.
    xServerSide.ZEM::CObjBase::SetPos(p_krvPos.x, p_krvPos.y, p_krvPos.z);
    xServerSide.SetGfxPair(3, 4);
    CEvtPointer xMsg;
    // An EXPECT and not an ASSERT, because fatal assertions of gtest can only be used in functions
    // that return void.
    EXPECT_TRUE(ZEM::BuildSGObjCmd0(xMsg, xServerSide));
    return xMsg;
}

// The start of a batch: a 4 byte record count and an 8 byte time, 12 bytes before the first
// record. The count is not checked against the records that follow, which lets tests write a wrong
// one.
CPayloadBytes BatchHead(int32_t p_iCount, double p_fTime = 0.0)
{
    CPayloadBytes xBytes;
    xBytes.Put(p_iCount).Put(p_fTime);
    return xBytes;
}

TEST(ObjCmd, OnlyTheHandledCommandsOfTheObjectChannelAreTaken)
{
    struct Case
    {
        const char* m_pkName;
        CEvtPointer m_xMsg;
        bool m_bHandled;
    };
    const Case kaxCases[] = {
        {"another tag", ObjCmd(6, CPayloadBytes().PutGuid(MakeObjGuid(1)), "SGameCmd"), false},
        {"command 1", ObjCmd(1, CPayloadBytes().Put(int32_t{0})), false},
        {"command 12", ObjCmd(12, CPayloadBytes().Put(int32_t{0})), false},
        {"command -1", ObjCmd(-1, CPayloadBytes().PutGuid(MakeObjGuid(1))), false},
        {"command 15", ObjCmd(15, CPayloadBytes().PutGuid(MakeObjGuid(1))), false},
        {"no message", CEvtPointer(), false},
        {"delete of an unknown guid", ObjCmd(6, CPayloadBytes().PutGuid(MakeObjGuid(9))), true},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CmdBench xBench;
        // The object has the guid that several of the refused messages carry, so a message wrongly
        // taken as a delete would hit it.
        TestObj* pxObj = xBench.Add(0, 1, MakeObjGuid(1));
        EXPECT_EQ(xBench.m_xMgr.HandleObjCmd(krCase.m_xMsg), krCase.m_bHandled);
        // Deletes are deferred, so they are carried out here before counting. Otherwise a wrongly
        // accepted delete could go unnoticed.
        xBench.m_xMgr.ProcessDeletions();
        EXPECT_EQ(xBench.m_xMgr.NumObjects(), 1);
        EXPECT_EQ(pxObj->GetState(), CObj::kdwStateInitial);
        EXPECT_TRUE(xBench.m_xEvents.m_vsEvents.empty());
    }
}

TEST(ObjCmd, CreateRegistersTheObjectUnderItsServerHandleAndDeleteRemovesItNextFrame)
{
    CmdBench xBench;
    ASSERT_TRUE(xBench.m_xMgr.HandleObjCmd(CreateCmd(CObjMgr::kdwTypeTimer, 77, MakeObjGuid(5), Vec3(40, 70, 0))));
    CObj* pxObj = xBench.m_xMgr.GetMirrorObjFromSrvHandle(77);
    ASSERT_NE(pxObj, nullptr);
    // Taken while the object exists, because the events are compared after it has been deleted.
    const std::string sHandle = HandleText(pxObj->GetHandle());
    EXPECT_EQ(pxObj->GetHandle().AsInt(), 0x00010000);
    EXPECT_EQ(xBench.m_xMgr.GetObj(MakeObjGuid(5)), pxObj);
    // A grid entry is the row times 128 plus the column. Here y 70 lies in row 2 and x 40 in
    // column 1, which makes 257.
    EXPECT_EQ(pxObj->GetGridEntry(), 2 * 128 + 1);
    EXPECT_EQ(pxObj->GetGfxSetIndex(), 3);
    EXPECT_EQ(pxObj->GetGfxEntryIndex(), 4);
    EXPECT_EQ(xBench.m_xMgr.GetTimerObjects().size(), 1u);
    EXPECT_EQ(xBench.m_xMgr.GetCreatedCount(), 1u);

    ASSERT_TRUE(xBench.m_xMgr.HandleObjCmd(ObjCmd(6, CPayloadBytes().PutGuid(MakeObjGuid(5)))));
    // The delete command takes the object off the timer list at once but leaves it findable by
    // guid. The next Update removes it, and pxObj must not be used after that.
    EXPECT_EQ(xBench.m_xMgr.GetObj(MakeObjGuid(5)), pxObj);
    EXPECT_TRUE(xBench.m_xMgr.GetTimerObjects().empty());
    xBench.m_xMgr.Update();
    EXPECT_EQ(xBench.m_xMgr.GetMirrorObjFromSrvHandle(77), nullptr);
    // Comparing the whole list also proves that neither event came twice.
    EXPECT_EQ(xBench.m_xEvents.m_vsEvents, (std::vector<std::string>{"create " + sHandle, "delete " + sHandle}));
    EXPECT_TRUE(xBench.m_xServices.Noted("minimap+ " + sHandle));
    EXPECT_TRUE(xBench.m_xServices.Noted("minimap- " + sHandle));
}

TEST(ObjCmd, ACreateRecordNotReadWholeRegistersNothing)
{
    CmdBench xBench;
    const CEvtPointer xWhole = CreateCmd(0, 77, MakeObjGuid(5), Vec3(1, 2, 3));
    const std::vector<uint8_t> viPayload = PayloadBytes(*xWhole);
    tltest::CLogCapture xLog;
    // The cut ends inside the graphic pair, then inside the base part.
    for (size_t iCut : {viPayload.size() - 2, viPayload.size() - 8, size_t{20}}) {
        SCOPED_TRACE(iCut);
        CPayloadBytes xCut;
        xCut.m_viData.assign(viPayload.begin(), viPayload.begin() + static_cast<std::ptrdiff_t>(iCut));
        // The command still counts as handled although its content is refused. What matters is
        // that no half-read object is registered.
        EXPECT_TRUE(xBench.m_xMgr.HandleObjCmd(ObjCmd(0, xCut)));
        EXPECT_EQ(xBench.m_xMgr.NumObjects(), 0);
    }
}

TEST(ObjCmd, SoundsPlayGloballyAtTheObjectOrAtTheMessagePosition)
{
    struct Case
    {
        const char* m_pkName;
        CGuid m_xGuid;
        const char* m_pkPlayed;
    };
    const Case kaxCases[] = {
        {"zero guid", CGuid(), "global 6 5 0"},
        {"known guid", MakeObjGuid(1), "3d 6 40"},
        {"unknown guid", MakeObjGuid(2), "3d 6 9"},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CmdBench xBench;
        // The object stands at x 40 while the message says x 9, so the last number of a "3d" note
        // tells which position was used.
        xBench.Add(0, 1, MakeObjGuid(1))->SetPos(40.0f, 0.0f, 0.0f);
        CPayloadBytes xPayload;
        // The payload is the guid, three floats for the position and the sound number, 6 in each
        // case.
        xPayload.PutGuid(krCase.m_xGuid).Put(9.0f).Put(0.0f).Put(0.0f).Put(int32_t{6});
        EXPECT_TRUE(xBench.m_xMgr.HandleObjCmd(ObjCmd(14, xPayload)));
        EXPECT_TRUE(xBench.m_xServices.Noted(krCase.m_pkPlayed));
    }
}

TEST(ObjBatch, RecordsOfUnknownOrSequencedObjectsAreSkippedAndTheRestApplies)
{
    CmdBench xBench;
    TestObj* pxKnown = xBench.Add(0, 1);
    TestObj* pxSequenced = xBench.Add(0, 2);
    // Set directly on the object; from here on the batch must not change it.
    pxSequenced->SetState(CObj::kdwStateSequenced, true);
    CPayloadBytes xBatch = BatchHead(4);
    xBatch.Put(uint16_t{4}).Put(uint32_t{99});  // size 4: the handle alone
    // The size counts what follows it: 4 bytes of handle, 4 of mask and 4 of owner make 12. Its
    // own two bytes are not included.
    xBatch.Put(uint16_t{12}).Put(uint32_t{2}).Put(ZEM::UF_Owner).Put(int32_t{3});
    xBatch.Put(uint16_t{12}).Put(uint32_t{1}).Put(ZEM::UF_Owner).Put(int32_t{4});
    xBatch.Put(uint16_t{12}).Put(uint32_t{99}).Put(ZEM::UF_Owner).Put(int32_t{5});
    EXPECT_TRUE(xBench.m_xMgr.HandleObjCmd(ObjCmd(13, xBatch)));
    EXPECT_EQ(pxKnown->GetOwner(), 4);
    // -1 is the owner an object starts with, so the record with owner 3 was not applied.
    EXPECT_EQ(pxSequenced->GetOwner(), -1);
    // Skipped records count as well: all four of the batch are in the number.
    EXPECT_EQ(xBench.m_xMgr.GetUpdatedCount(), 4u);
}

// A building of wall class "wall0" while its class id is 1.
class CmdWallObj : public TestObj
{
public:
    CmdWallObj() : TestObj(TypeCode("BLDG"), 1) {}
    // The name depends on the class id, so an update of that id alone turns the building into
    // something that is no wall.
    YStr GetClassName() const override { return GetClassID() == 1 ? YStr("wall0") : YStr("unknown"); }
};

struct CmdWallClasses
{
    // The wall class map is shared static state. It is emptied before the entry is made and again
    // at the end, so that classes do not leak from one test into another.
    CmdWallClasses()
    {
        ZEM::CWallMap::ClearWallClassMap();
        ZEM::CWallMap::SetWallClassName(0, 1, ZEM::CWallMap::Wall, YStr("wall0"), 0);
    }
    ~CmdWallClasses() { ZEM::CWallMap::ClearWallClassMap(); }
};

TEST(ObjBatch, TheMaskDecidesTheManagersReactions)
{
    struct Case
    {
        const char* m_pkName;
        uint32_t m_dwMask;
        CPayloadBytes m_xFields;
        int32_t m_iCell;
        // The owner nibble of the tile first stamped and of the tile the
        // building stands on when the batch comes (15: empty).
        int32_t m_iOldTile;
        int32_t m_iNewTile;
    };
    // A position of 12 bytes and two identity rotations of 16 bytes each, 44 bytes in all.
    CPayloadBytes xPosRot;
    xPosRot.Put(100.0f).Put(40.0f).Put(0.0f);
    for (int32_t i = 0; i < 2; ++i) {
        xPosRot.Put(0.0f).Put(0.0f).Put(0.0f).Put(1.0f);
    }
    // The grid cell of (44, 44), where the building was added.
    constexpr int32_t kiAdded = 1 * 128 + 1;
    // Read the last two numbers together: 3 and 15 mean that the first stamp was left alone, 15
    // first means that it was taken away. A number other than 15 at the end is the owner of a new
    // stamp.
    const Case kaxCases[] = {
        {"position: the grid entry moves, the stamp stays", ZEM::UF_PosRot, xPosRot, 1 * 128 + 3, 3, 15},
        {"owner: stamped anew with it", ZEM::UF_Owner, CPayloadBytes().Put(int32_t{2}), kiAdded, 15, 2},
        {"class id: no wall class any more", ZEM::UF_ClassID, CPayloadBytes().Put(int32_t{2}), kiAdded, 15, 15},
        {"graphic: stamped anew", ZEM::UF_Gfx, CPayloadBytes().Put(int32_t{-1}).Put(int32_t{-1}), kiAdded, 15, 3},
        {"name alone: nothing", ZEM::UF_Name, CPayloadBytes().Put(int32_t{1}).Put('n'), kiAdded, 3, 15},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        // Made before the bench, so that the wall class is known when the building is added, and
        // cleared only after the manager is gone.
        CmdWallClasses xClasses;
        CmdBench xBench;
        auto* pxObj = new CmdWallObj;
        pxObj->SetClassID(1);
        // Owner and position go in through the base's own setters before AddObj, so the first
        // stamp carries owner 3 on tile (5, 5).
        pxObj->ZEM::CObjBase::SetOwner(3);
        pxObj->ZEM::CObjBase::SetPos(44.0f, 44.0f, 0.0f);
        xBench.m_xMgr.AddObj(pxObj);
        // Moved without a batch: only a new stamp shows on tile (8, 8).
        pxObj->ZEM::CObjBase::SetPos(68.0f, 68.0f, 0.0f);
        CPayloadBytes xBatch = BatchHead(1);
        // The 8 bytes are the handle and the mask; the fields of the case follow.
        xBatch.Put(static_cast<uint16_t>(8 + krCase.m_xFields.m_viData.size())).Put(uint32_t{1}).Put(krCase.m_dwMask);
        xBatch.m_viData.insert(xBatch.m_viData.end(), krCase.m_xFields.m_viData.begin(),
                               krCase.m_xFields.m_viData.end());
        ASSERT_TRUE(xBench.m_xMgr.HandleObjCmd(ObjCmd(13, xBatch)));
        const ZEM::CWallMap& krMap = xBench.m_xMgr.GetObjPlaceChecker().GetWallMap();
        // The low four bits of a tile's word hold the owner.
        EXPECT_EQ(krMap.GetWord(5, 5) & 0xF, krCase.m_iOldTile);
        EXPECT_EQ(krMap.GetWord(8, 8) & 0xF, krCase.m_iNewTile);
        // The quiet move to (68, 68) did not change the grid entry, so in the cases without a
        // position it is still the one from adding.
        EXPECT_EQ(pxObj->GetGridEntry(), krCase.m_iCell);
    }
}

TEST(ObjBatch, HostileBatchesNeitherOverrunNorShiftAndKeepWhatWasApplied)
{
    struct Case
    {
        const char* m_pkName;
        CPayloadBytes m_xPayload;
        int32_t m_iOwnerOf1;
        int32_t m_iOwnerOf2;
    };
    // An owner record whose body is cut or padded to its size field (a size
    // past the block keeps its 8 real bytes).
    const auto xOwner = [](CPayloadBytes p_xBytes, uint16_t p_iSize, uint32_t p_iHandle, int32_t p_iOwner) {
        // The bytes come in by value and the longer copy is returned, so calls can be nested. The
        // innermost call writes the first record.
        p_xBytes.Put(p_iSize).Put(p_iHandle);
        CPayloadBytes xBody;
        xBody.Put(ZEM::UF_Owner).Put(p_iOwner);
        // Size 20 gives 16 body bytes, the 8 real ones and 8 of 0xEE. Size 10 gives 6, which cuts
        // the owner in half. A size below 4 would make the subtraction negative, so it gives an
        // empty body.
        xBody.m_viData.resize(p_iSize == 0xFFFF ? 8u : (p_iSize >= 4 ? p_iSize - 4u : 0u), 0xEE);
        p_xBytes.m_viData.insert(p_xBytes.m_viData.end(), xBody.m_viData.begin(), xBody.m_viData.end());
        return p_xBytes;
    };
    // The two numbers are the owners expected afterwards, with -1 for an object left as it was.
    // The huge count ends with the data after one record, while the negative one applies none.
    const Case kaxCases[] = {
        {"a record read short is passed by its size", xOwner(xOwner(BatchHead(2), 20, 1, 4), 12, 2, 5), 4, 5},
        {"a record read long is refused and the next still applies", xOwner(xOwner(BatchHead(2), 10, 1, 4), 12, 2, 5),
         -1, 5},
        {"a truncated second record", xOwner(BatchHead(2), 12, 1, 4), 4, -1},
        {"a negative count", xOwner(BatchHead(-1), 12, 1, 4), -1, -1},
        {"a huge count", xOwner(BatchHead(0x7FFFFFFF), 12, 1, 4), 4, -1},
        {"a size below the handle", xOwner(xOwner(BatchHead(2), 12, 1, 4), 3, 2, 5), 4, -1},
        {"a size past the block", xOwner(xOwner(BatchHead(2), 12, 1, 4), 0xFFFF, 2, 5), 4, -1},
        {"the header alone cut", BatchHead(1), -1, -1},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CmdBench xBench;
        TestObj* pxOne = xBench.Add(0, 1);
        TestObj* pxTwo = xBench.Add(0, 2);
        tltest::CLogCapture xLog;
        // Taken in each case: damage inside a batch does not make the command an unhandled one.
        EXPECT_TRUE(xBench.m_xMgr.HandleObjCmd(ObjCmd(13, krCase.m_xPayload)));
        EXPECT_EQ(pxOne->GetOwner(), krCase.m_iOwnerOf1);
        EXPECT_EQ(pxTwo->GetOwner(), krCase.m_iOwnerOf2);
    }
}

TEST(ObjEditor, ChangesOfOneFrameGoAsOneRecordWithTheirBitsOrdByteForByte)
{
    CmdBench xBench;
    // The editor kind has to be set before the changes are sent, as other kinds send nothing.
    xBench.m_xServices.m_xMode.m_iKind = cln::IModeView::kiKindLevelEditor;
    TestObj* pxObj = xBench.Add(0, 0x63);
    // Two separate changes to one object, which must end up in a single record with both mask
    // bits.
    pxObj->SetPos(1.0f, 2.0f, 3.0f);
    pxObj->SetName("A");
    xBench.m_xMgr.Update();
    ASSERT_EQ(xBench.m_xServices.m_vxSent.size(), 1u);
    const CMsgBlock& krSent = *xBench.m_xServices.m_vxSent[0];
    EXPECT_TRUE(krSent.HasTag(CEvtClass::MakeChannelTag("SGObjCmd")));
    EXPECT_EQ(krSent.GetInt16A(), 13);

    CPayloadBytes xExpected = BatchHead(1, 12.5);
    // The size is 4 for the handle, 4 for the mask, 44 for position and rotations and 6 for the
    // name, together 58. The name takes a 4 byte length, the letter and the zero.
    xExpected.Put(uint16_t{4 + 4 + 44 + 6}).Put(uint32_t{0x63}).Put(ZEM::UF_PosRot | ZEM::UF_Name);
    xExpected.Put(1.0f).Put(2.0f).Put(3.0f);
    for (int32_t i = 0; i < 2; ++i) {
        xExpected.Put(0.0f).Put(0.0f).Put(0.0f).Put(1.0f);
    }
    // Texts carry their terminating zero.
    xExpected.Put(int32_t{2}).Put('A').Put('\0');
    EXPECT_EQ(PayloadBytes(krSent), xExpected.m_viData);
    // A second frame without changes sends nothing more, so the first one used up what was
    // pending.
    xBench.m_xMgr.Update();
    EXPECT_EQ(xBench.m_xServices.m_vxSent.size(), 1u);
}

TEST(ObjEditor, ABatchOf300BytesIsSentBeforeTheNextRecordAndNothingGoesOutsideTheEditor)
{
    for (int32_t iKind : {cln::IModeView::kiKindLevelEditor, cln::IModeView::kiKindGame, cln::IModeView::kiKindBase}) {
        SCOPED_TRACE(iKind);
        CmdBench xBench;
        xBench.m_xServices.m_xMode.m_iKind = iKind;
        TestObj* pxLong = xBench.Add(0, 1);
        TestObj* pxShort = xBench.Add(0, 2);
        // With its zero the name has 291 bytes. Its record takes 6 + 4 + 4 + 291 = 305 bytes and
        // with the 12 byte head 317, so the batch is past 300 before the short record's turn
        // comes.
        pxLong->SetName(YStr(std::string(290, 'x').c_str()));
        pxShort->SetName("s");
        xBench.m_xMgr.Update();
        if (iKind != cln::IModeView::kiKindLevelEditor) {
            EXPECT_TRUE(xBench.m_xServices.m_vxSent.empty());
            // Outside the editor the changes are dropped, not kept for later.
            EXPECT_EQ(xBench.m_xMgr.NumPendingChanges(), 0);
            continue;
        }
        ASSERT_EQ(xBench.m_xServices.m_vxSent.size(), 2u);
        // The message size counts 28 bytes on top of the payload of 317, which makes 345.
        EXPECT_EQ(xBench.m_xServices.m_vxSent[0]->m_iSize, 28u + 12u + 6u + 4u + 4u + 291u);
        // The low byte of the record count: the second message holds just the short object's
        // change.
        EXPECT_EQ(PayloadBytes(*xBench.m_xServices.m_vxSent[1])[0], 1);
    }
}

TEST(ObjEditor, AChangeTooLargeForTheBatchBufferTravelsAlone)
{
    CmdBench xBench;
    xBench.m_xServices.m_xMode.m_iKind = cln::IModeView::kiKindLevelEditor;
    TestObj* pxObj = xBench.Add(0, 1);
    pxObj->SetName(YStr(std::string(3000, 'y').c_str()));
    xBench.m_xMgr.Update();
    ASSERT_EQ(xBench.m_xServices.m_vxSent.size(), 1u);
    const std::vector<uint8_t> viPayload = PayloadBytes(*xBench.m_xServices.m_vxSent[0]);
    EXPECT_EQ(viPayload.size(), 12u + 6u + 4u + 4u + 3001u);
    // The record's size field follows the 12 byte head, low byte first. 3013 is 0x0BC5, so the
    // bytes are 0xC5 and 0x0B.
    EXPECT_EQ(viPayload[12] | viPayload[13] << 8, 4 + 4 + 4 + 3001);
}

}  // namespace

// The manager reads records whose mask holds only the base's bits straight
// from the entry's bytes; the object must end as the archive reader leaves
// it, with the same log lines and the same object reactions (the manager's
// own reactions follow them).
TEST(ObjBatch, BaseOnlyRecordsReadDirectlyLeaveTheObjectAsTheArchiveReaderDoes)
{
    CPayloadBytes xAll;
    // One record with every base field. The order of the values is the order in which the fields
    // are read, so it must not be changed.
    xAll.Put(ZEM::UF_ObjBaseDelta).Put(int32_t{7}).Put(uint32_t{0x4C4C4142}).Put(uint32_t{0x41}).Put(int32_t{3});
    // Three floats of position, two rotations of four floats, and the 16 for the FOW field. The
    // first rotation, (0, 0, 0.6, 0.8), has unit length.
    for (float fValue : {100.0f, 40.0f, 2.0f, 0.0f, 0.0f, 0.6f, 0.8f, 0.0f, 0.0f, 0.0f, 1.0f, 16.0f}) {
        xAll.Put(fValue);
    }
    // A name of two letters, this time without a terminating zero, then the one byte visible mask
    // and the RndInvMask value.
    xAll.Put(int32_t{2}).Put('a').Put('b').Put(uint8_t{5}).Put(uint32_t{0x99});
    for (float fValue : {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 2.5f}) {
        xAll.Put(fValue);
    }
    xAll.Put(int32_t{-4});
    // Besides ordinary records these are an empty mask, a name whose length runs far past the
    // data, and the full record with four bytes too many at its end.
    std::vector<CPayloadBytes> vxBodies = {
        CPayloadBytes().Put(ZEM::UF_Owner).Put(int32_t{6}),
        CPayloadBytes().Put(ZEM::UF_Flags | ZEM::UF_Name).Put(uint32_t{0x21}).Put(int32_t{1}).Put('n'),
        CPayloadBytes().Put(uint32_t{0}),
        CPayloadBytes().Put(ZEM::UF_Name).Put(int32_t{0x7FFFFFFF}).Put('n'),
        xAll,
        CPayloadBytes(xAll).Put(uint32_t{0xEEEEEEEE}),
    };
    // Each field group alone (the manager loads these apart), whole and one
    // byte short.
    const auto xFloats = [](CPayloadBytes p_xBytes, std::initializer_list<float> p_xValues) {
        for (float fValue : p_xValues) {
            p_xBytes.Put(fValue);
        }
        return p_xBytes;
    };
    const CPayloadBytes kaxGroups[] = {
        CPayloadBytes().Put(ZEM::UF_ClassID).Put(int32_t{7}),
        CPayloadBytes().Put(ZEM::UF_Type).Put(uint32_t{0x4C4C4142}),
        CPayloadBytes().Put(ZEM::UF_Flags).Put(uint32_t{0x41}),
        xFloats(CPayloadBytes().Put(ZEM::UF_PosRot),
                {100.0f, 40.0f, 2.0f, 0.0f, 0.0f, 0.6f, 0.8f, 0.0f, 0.0f, 0.0f, 1.0f}),
        xFloats(CPayloadBytes().Put(ZEM::UF_FOW), {16.0f}),
        CPayloadBytes().Put(ZEM::UF_VisibleMask).Put(uint8_t{5}),
        CPayloadBytes().Put(ZEM::UF_RndInvMask).Put(uint32_t{0x99}),
        xFloats(CPayloadBytes().Put(ZEM::UF_AddRot), {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 2.5f}),
        CPayloadBytes().Put(ZEM::UF_Aux164).Put(int32_t{-4}),
    };
    for (const CPayloadBytes& krGroup : kaxGroups) {
        vxBodies.push_back(krGroup);
        vxBodies.push_back(krGroup);
        // Shortens the second of the two copies just added; the first stays whole.
        vxBodies.back().m_viData.pop_back();
    }
    // Starts at 4 so that the mask is always complete, then cuts the full record at every further
    // byte, inside fields as well as between them.
    for (size_t iCut = 4; iCut < xAll.m_viData.size(); ++iCut) {
        CPayloadBytes xCut;
        xCut.m_viData.assign(xAll.m_viData.begin(), xAll.m_viData.begin() + static_cast<std::ptrdiff_t>(iCut));
        vxBodies.push_back(xCut);
    }
    // Puts the object's readable state into one line, so that a single comparison covers it and a
    // failure prints both sides.
    const auto xState = [](const TestObj& p_krObj) {
        const Vec3 vPos = p_krObj.GetPos();
        const Quat& qRot = p_krObj.GetRot();
        char acText[256];
        std::snprintf(acText, sizeof acText, "%d %x %x %d %g %g %g %g %g %g %g %s %u %x", p_krObj.GetClassID(),
                      p_krObj.GetType(), p_krObj.GetFlags(), p_krObj.GetOwner(), vPos.x, vPos.y, vPos.z, qRot.x, qRot.y,
                      qRot.z, qRot.w, p_krObj.GetName().c_str(), p_krObj.GetVisibleMask(), p_krObj.GetRndInvMask());
        return std::string(acText);
    };
    for (size_t i = 0; i < vxBodies.size(); ++i) {
        const std::vector<uint8_t>& krBody = vxBodies[i].m_viData;
        SCOPED_TRACE(i);
        // Each body gets two fresh benches with equal objects, one fed through the archive and one
        // through the manager, so nothing carries over from the body before.
        CmdBench xArchived;
        TestObj* pxArchived = xArchived.Add(0, 1);
        tltest::CLogCapture xLog;
        CMemChannel xIn;
        xIn.SetData(static_cast<int32_t>(krBody.size()), krBody.data());
        YArc xArc;
        xArc.OpenRead(&xIn);
        uint32_t dwArchived = 0;
        // A record counts as whole only if ApplyUpdate agrees and the archive is still open after
        // it. The result is the measure for the manager's own damage line below.
        const bool bArchived = pxArchived->ApplyUpdate(xArc, dwArchived, 0.0) && xArc.IsOpen();
        const std::vector<std::string> vsArchivedLog = tltest::CLogCapture::Texts(ZEM::kpkObjBaseChannel);
        // The archive's lines have been copied and are now cleared, so the next look at the log
        // finds only those of the direct path.
        tltest::CLogCapture::Clear();

        CmdBench xDirect;
        TestObj* pxDirect = xDirect.Add(0, 1);
        CPayloadBytes xBatch = BatchHead(1);
        // The body already begins with the mask, so only the 4 bytes of the handle are added to
        // its size.
        xBatch.Put(static_cast<uint16_t>(krBody.size() + 4)).Put(uint32_t{1});
        xBatch.m_viData.insert(xBatch.m_viData.end(), krBody.begin(), krBody.end());
        ASSERT_TRUE(xDirect.m_xMgr.HandleObjCmd(ObjCmd(13, xBatch)));
        EXPECT_EQ(tltest::CLogCapture::Texts(ZEM::kpkObjBaseChannel), vsArchivedLog);
        // The batch's own line for a damaged entry.
        EXPECT_EQ(tltest::CLogCapture::Has("the change record of entry 0 (handle 1) is damaged"), !bArchived);
        EXPECT_EQ(xState(*pxDirect), xState(*pxArchived));
        const std::vector<std::string>& krvsDirect = xDirect.m_xServices.m_vsJournal;
        const std::vector<std::string>& krvsArchived = xArchived.m_xServices.m_vsJournal;
        // The direct journal may be longer, because the manager adds its own reactions. It must
        // not be shorter: std::equal reads as many entries from it as the archived journal has.
        ASSERT_GE(krvsDirect.size(), krvsArchived.size());
        EXPECT_TRUE(std::equal(krvsArchived.begin(), krvsArchived.end(), krvsDirect.begin()));
    }
}
