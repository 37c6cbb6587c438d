/*
 * Checks the wire form of the object and placement commands: what the builders write, what the
 * readers get back, and how they treat short, damaged or oversized input. A table of golden rows
 * pairs a payload in hex with a builder and a reader, and three table tests run over those same
 * rows. The update batch tests put entries through a CObjUpdateBatch into a capturing sender, or
 * feed hand-written bytes to the reader, and a fake object manager records what was applied. The
 * sample values and the hex macros spell the same data twice, so a change to one must be made to
 * the other.
 */
#include "CmdGoldenSupport.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemAttribs.h"
#include "zem/zemCmdObj.h"
#include "zem/zemCmdObjBatch.h"
#include "zemCmdRecords.h"
#include "zem/zemObjBase.h"
#include "zem/zemObjClassMgrBase.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include <map>
#include <string>
#include <vector>

using namespace ZEM;
using namespace CmdGolden;

namespace {

// Ends with a space, as the five pieces below do, so that adjacent literals join into one hex
// string without fusing two bytes. The values rise one by one, so a swapped or shifted byte shows
// up in a comparison.
#define GUID_HEX "10 11 12 13 14 15 16 17 18 19 1a 1b 1c 1d 1e 1f "
#define OBJECT_GUID_HEX "20 21 22 23 24 25 26 27 28 29 2a 2b 2c 2d 2e 2f "
// Little-endian floats: 1.0f is 0x3f800000 and goes out as 00 00 80 3f, followed by 2.0f and 3.0f.
// Must match kvPos.
#define POS_HEX "00 00 80 3f 00 00 00 40 00 00 40 40 "
// x, y, z and w in that order: 0, 0, 0 and 1. Must match the default-constructed kxRot, which the
// builders are given.
#define ROT_HEX "00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 3f "
// A length byte that leaves out the closing zero, the text with that zero, then the owner 2 as a
// 32-bit number. Some rows below write 'Hut' with a 32-bit length instead; that one counts the
// zero and so is 4.
#define CLASS_HEX "03 'Hut' 00 02 00 00 00 "
// Eight 32-bit words, 1 to 8, the same run that SampleRecord(1) packs into a record.
#define RECORD_HEX "01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00 07 00 00 00 08 00 00 00 "

CGuid SampleGuid()
{
    return GuidOf(GUID_HEX);
}

CGuid ObjectGuid()
{
    return GuidOf(OBJECT_GUID_HEX);
}

const Vec3 kvPos(1.0f, 2.0f, 3.0f);
const Quat kxRot;

// Exact comparison with no tolerance: the values travel as raw float bits, so a round trip has
// nothing to round.
bool SameQuat(const Quat& p_krA, const Quat& p_krB)
{
    return p_krA.x == p_krB.x && p_krA.y == p_krB.y && p_krA.z == p_krB.z && p_krA.w == p_krB.w;
}

CEvtClass ObjTag()
{
    return GetSGObjCmdTag();
}

CEvtClass PlacedTag()
{
    return GetCmdChannelTag(ECmdChannel::SIObjCmd);
}

// An object with the fields the tests set.
class CTestObj : public CObjBase
{
public:
    // Fills the caller's object in place and hands the same object back, so the call can stand
    // inside a builder's argument list. The reference is valid as long as the caller's object is.
    // The type 0x01020304 has four different bytes, which makes the byte order visible: it goes
    // out as 04 03 02 01.
    static CTestObj& Sample(CTestObj& po_rxObj)
    {
        po_rxObj.SetType(0x01020304);
        po_rxObj.SetOwner(2);
        po_rxObj.SetPos(1.0f, 2.0f, 3.0f);
        po_rxObj.SetName(YStr("a"));
        po_rxObj.m_xGuid = SampleGuid();
        return po_rxObj;
    }

    // Compares the fields Sample sets. The rotation and the closing values of the payload also
    // travel, but they are covered by the byte comparison on the builder side, not here.
    bool IsSample() const
    {
        return GetType() == 0x01020304 && GetOwner() == 2 && SameVec(GetPos(), kvPos) && GetName() == "a" &&
               GetGuid() == SampleGuid();
    }
};

// The golden rows spell the record as eight raw words from p_iFirst on.
CIdiObj SampleRecord(int32_t p_iFirst)
{
    // Takes the integer's bits as a float, so word 1 stays 01 00 00 00 on the wire; a numeric
    // conversion would give 1.0f, which is 00 00 80 3f.
    auto fnWord = [p_iFirst](int32_t p_iIndex) { return std::bit_cast<float>(p_iFirst + p_iIndex); };
    // Words 0 to 2 fill the position, 3 to 6 the rotation and 7 the graphic number; with p_iFirst
    // 1 these are 1 to 8. The text stays empty and does not appear in the golden bytes.
    return CIdiObj(Vec3(fnWord(0), fnWord(1), fnWord(2)), Quat(fnWord(3), fnWord(4), fnWord(5), fnWord(6)), YStr(),
                   p_iFirst + 7);
}

bool IsSampleRecord(const CIdiObj& p_krRecord, int32_t p_iFirst)
{
    const CIdiObj kxSample = SampleRecord(p_iFirst);
    // Bytes are compared, not float values: small bit patterns such as 1 are denormal floats, and
    // a bytewise match does not depend on how the floating-point unit treats those.
    return std::memcmp(&p_krRecord.m_vPos, &kxSample.m_vPos, sizeof(Vec3)) == 0 &&
           std::memcmp(&p_krRecord.m_xRot, &kxSample.m_xRot, sizeof(Quat)) == 0 &&
           p_krRecord.m_iGraphic == kxSample.m_iGraphic;
}

// Repeats one guid p_iSubjects times, so a count of 3 yields three equal entries and a test can
// look for the same bytes at each position. The parameter text is left empty.
CObjCommand SampleCommand(int32_t p_iSubjects)
{
    CObjCommand xCommand;
    for (int32_t i = 0; i < p_iSubjects; ++i) {
        xCommand.m_vxSubjects.AddEntry(SampleGuid());
    }
    xCommand.m_sCommand = "move";
    xCommand.m_vPos = kvPos;
    xCommand.m_xObject = ObjectGuid();
    return xCommand;
}

// Expects exactly one subject, so it fits what the single-subject builders write, not
// SampleCommand(3).
bool IsSampleCommand(const CObjCommand& p_krCommand)
{
    return p_krCommand.m_vxSubjects.NumEntries() == 1 && p_krCommand.m_vxSubjects[0] == SampleGuid() &&
           p_krCommand.m_sCommand == "move" && SameVec(p_krCommand.m_vPos, kvPos) &&
           p_krCommand.m_xObject == ObjectGuid() && p_krCommand.m_sParams.IsEmpty();
}

// ---- update batches ----

// A change record of the tests: its mask and one value.
struct CTestChange
{
    uint32_t m_iHandle;
    uint32_t m_dwMask;
    uint32_t m_iValue;
    // The time of the whole batch as the reader passes it on, not a time of this one entry.
    int64_t m_iBatchTime;
};

// Stands in for the object manager on the reading side. It keeps one list of the records read in
// full and another of the update notices, so a test can compare what was read with what was
// announced.
class CFakeObjMgr : public CObjUpdateHandler
{
public:
    // The presence of the handle decides; the mapped bool is not looked at.
    bool AcceptsUpdate(uint32_t p_iHandle) override { return m_viAccepted.count(p_iHandle) != 0; }
    bool ReadChangeRecord(uint32_t p_iHandle, YArc& p_rxArc, int64_t p_iBatchTime, uint32_t& po_rdwMask) override
    {
        CTestChange xChange{p_iHandle, 0, 0, p_iBatchTime};
        // Order and width must mirror AddChange: the mask first, then the value, 4 bytes each.
        DoYArc(p_rxArc, xChange.m_dwMask);
        DoYArc(p_rxArc, xChange.m_iValue);
        // Handed out before the check below, so the caller has to go by the return value and not
        // by the mask.
        po_rdwMask = xChange.m_dwMask;
        // A read past the end of the entry closes the archive. One check after both reads is
        // therefore enough, and it keeps a half-read record out of m_vxRead.
        if (p_rxArc.IsOpen()) {
            m_vxRead.push_back(xChange);
        }
        return p_rxArc.IsOpen();
    }
    void OnObjUpdated(uint32_t p_iHandle, uint32_t p_dwMask) override { m_vsUpdated.push_back({p_iHandle, p_dwMask}); }

    std::map<uint32_t, bool> m_viAccepted = {{1, true}, {2, true}};
    std::vector<CTestChange> m_vxRead;
    std::vector<std::pair<uint32_t, uint32_t>> m_vsUpdated;
};

// Collects the finished blocks in place of a network. Sending always succeeds here, so a false
// from AddEntry or Flush comes from the batch itself.
class CCaptureSender : public CObjBatchSender
{
public:
    bool SendObjBatch(const CEvtPointer& p_krBlock) override
    {
        m_vxSent.push_back(p_krBlock);
        return true;
    }
    std::vector<CEvtPointer> m_vxSent;
};

// Adds an entry with an 8-byte body, which takes 14 bytes in the batch: 2 for the size, 4 for the
// handle and 8 for the body. The size field reads 12 (0c 00) because it counts the handle and the
// body but not itself.
bool AddChange(CObjUpdateBatch& p_rxBatch, uint32_t p_iHandle, uint32_t p_dwMask, uint32_t p_iValue, int64_t p_iTime,
               CObjBatchSender& p_rxSender)
{
    return p_rxBatch.AddEntry(
        p_iHandle,
        [&](YArc& p_rxArc) {
            DoYArc(p_rxArc, p_dwMask);
            DoYArc(p_rxArc, p_iValue);
        },
        p_iTime, p_rxSender);
}

// Count 2, then a 64-bit time with its low byte first, then two entries of size, handle, mask and
// value. The time belongs to the batch; the entries carry none.
#define BATCH_HEX                                \
    "02 00 00 00 88 77 66 55 44 33 22 11 "       \
    "0c 00 01 00 00 00 10 00 00 00 05 00 00 00 " \
    "0c 00 02 00 00 00 01 00 00 00 06 00 00 00"

bool ReadsSampleBatch(const CMsgBlock& p_krBlock)
{
    CFakeObjMgr xMgr;
    // The number of records is checked first, since the lines below index both of them.
    if (!ReadSGObjCmd13(p_krBlock, xMgr) || xMgr.m_vxRead.size() != 2) {
        return false;
    }
    const CTestChange& krSecond = xMgr.m_vxRead[1];
    // The time is checked on the second entry, which shows that the batch time reaches entries
    // after the first.
    return xMgr.m_vxRead[0].m_iValue == 5 && krSecond.m_iHandle == 2 && krSecond.m_dwMask == 1 &&
           krSecond.m_iValue == 6 && krSecond.m_iBatchTime == 0x1122334455667788;
}

std::vector<CRow> ObjGoldenRows()
{
    // A row gives a name, the tag, the command number, the expected payload, a builder and a
    // reader. The three ObjGolden tests share this list, so a new row gets all of their checks. A
    // reader lambda has to compare values as well as the result, or a read that yields the wrong
    // data would pass. Command 5 has its own test further down, since its payload comes from a
    // class manager and not from fixed bytes.
    return {
        {"SGObjCmd 0", ObjTag(), 0,
         Hex("04 03 02 01 00 00 00 00 02 " POS_HEX ROT_HEX "02 00 00 00 'a' 00 " GUID_HEX
             "00 00 00 00 00 00 80 bf ff ff ff ff ff"),
         [](CEvtPointer& po_rxOut) {
             CTestObj xObj;
             return BuildSGObjCmd0(po_rxOut, CTestObj::Sample(xObj));
         },
         [](const CMsgBlock& p_krBlock) {
             // A new object, not the one the builder filled, so the sample values can come only
             // from the block.
             CTestObj xObj;
             return ReadSGObjCmd0(p_krBlock, xObj) && xObj.IsSample();
         }},
        {"SGObjCmd 1", ObjTag(), 1, Hex(CLASS_HEX),
         [](CEvtPointer& po_rxOut) { return BuildSGObjCmd1(po_rxOut, YStr("Hut"), 2); },
         [](const CMsgBlock& p_krBlock) {
             YStr sClass;
             // Starts at a value other than the expected 2, so a reader that leaves it alone
             // fails.
             int32_t iOwner = 0;
             return ReadSGObjCmd1(p_krBlock, sClass, iOwner) && sClass == "Hut" && iOwner == 2;
         }},
        {"SGObjCmd 2", ObjTag(), 2, Hex(CLASS_HEX POS_HEX ROT_HEX),
         [](CEvtPointer& po_rxOut) { return BuildSGObjCmd2(po_rxOut, YStr("Hut"), 2, kvPos, kxRot); },
         [](const CMsgBlock& p_krBlock) {
             YStr sClass;
             int32_t iOwner = 0;
             Vec3 vPos;
             // Filled with nines because a default rotation already equals kxRot; without them a
             // reader that never wrote the rotation would pass.
             Quat xRot(9, 9, 9, 9);
             return ReadSGObjCmd2(p_krBlock, sClass, iOwner, vPos, xRot) && sClass == "Hut" && iOwner == 2 &&
                    SameVec(vPos, kvPos) && SameQuat(xRot, kxRot);
         }},
        {"SGObjCmd 3", ObjTag(), 3, Hex(CLASS_HEX GUID_HEX),
         [](CEvtPointer& po_rxOut) { return BuildSGObjCmd3(po_rxOut, YStr("Hut"), 2, SampleGuid()); },
         [](const CMsgBlock& p_krBlock) {
             YStr sClass;
             int32_t iOwner = 0;
             CGuid xGuid;
             return ReadSGObjCmd3(p_krBlock, sClass, iOwner, xGuid) && sClass == "Hut" && xGuid == SampleGuid();
         }},
        {"SGObjCmd 4", ObjTag(), 4, Hex(CLASS_HEX GUID_HEX POS_HEX),
         [](CEvtPointer& po_rxOut) { return BuildSGObjCmd4(po_rxOut, YStr("Hut"), 2, SampleGuid(), kvPos); },
         [](const CMsgBlock& p_krBlock) {
             YStr sClass;
             int32_t iOwner = 0;
             CGuid xGuid;
             Vec3 vPos;
             return ReadSGObjCmd4(p_krBlock, sClass, iOwner, xGuid, vPos) && iOwner == 2 && xGuid == SampleGuid() &&
                    SameVec(vPos, kvPos);
         }},
        {"SGObjCmd 6", ObjTag(), 6, Hex(GUID_HEX),
         [](CEvtPointer& po_rxOut) { return BuildSGObjCmd6(po_rxOut, SampleGuid()); },
         [](const CMsgBlock& p_krBlock) {
             CGuid xGuid;
             return ReadSGObjCmd6(p_krBlock, xGuid) && xGuid == SampleGuid();
         }},
        {"SGObjCmd 7", ObjTag(), 7, Hex(GUID_HEX POS_HEX),
         [](CEvtPointer& po_rxOut) { return BuildSGObjCmd7(po_rxOut, SampleGuid(), kvPos); },
         [](const CMsgBlock& p_krBlock) {
             CGuid xGuid;
             Vec3 vPos;
             return ReadSGObjCmd7(p_krBlock, xGuid, vPos) && xGuid == SampleGuid() && SameVec(vPos, kvPos);
         }},
        {"SGObjCmd 8", ObjTag(), 8, Hex(GUID_HEX ROT_HEX),
         [](CEvtPointer& po_rxOut) { return BuildSGObjCmd8(po_rxOut, SampleGuid(), kxRot); },
         [](const CMsgBlock& p_krBlock) {
             CGuid xGuid;
             Quat xRot(9, 9, 9, 9);
             return ReadSGObjCmd8(p_krBlock, xGuid, xRot) && xGuid == SampleGuid() && SameQuat(xRot, kxRot);
         }},
        {"SGObjCmd 9", ObjTag(), 9, Hex(GUID_HEX "02 00 00 00"),
         [](CEvtPointer& po_rxOut) { return BuildSGObjCmd9(po_rxOut, SampleGuid(), 2); },
         [](const CMsgBlock& p_krBlock) {
             CGuid xGuid;
             int32_t iOwner = 0;
             return ReadSGObjCmd9(p_krBlock, xGuid, iOwner) && xGuid == SampleGuid() && iOwner == 2;
         }},
        {"SGObjCmd 11", ObjTag(), 11, Hex("02 'ab' 00 07 00 00 00"),
         [](CEvtPointer& po_rxOut) { return BuildSGObjCmd11(po_rxOut, YStr("ab"), 7); },
         [](const CMsgBlock& p_krBlock) {
             YStr sText;
             int32_t iValue = 0;
             return ReadSGObjCmd11(p_krBlock, sText, iValue) && sText == "ab" && iValue == 7;
         }},
        {"SGObjCmd 12", ObjTag(), 12, Hex("02 'ab' 00"),
         [](CEvtPointer& po_rxOut) { return BuildSGObjCmd12(po_rxOut, YStr("ab")); },
         [](const CMsgBlock& p_krBlock) {
             YStr sText;
             return ReadSGObjCmd12(p_krBlock, sText) && sText == "ab";
         }},
        {"SGObjCmd 13", ObjTag(), 13, Hex(BATCH_HEX),
         [](CEvtPointer& po_rxOut) {
             // Command 13 is produced by running the batch writer. Two entries of 14 bytes stay
             // below its sending thresholds, so nothing goes out until Flush and exactly one block
             // is captured.
             CObjUpdateBatch xBatch;
             CCaptureSender xSender;
             // The second change is given time 7, yet BATCH_HEX holds just the first one's time:
             // the batch takes its time from the entry that opens it.
             const bool bAdded = AddChange(xBatch, 1, 0x10, 5, 0x1122334455667788, xSender) &&
                                 AddChange(xBatch, 2, 0x1, 6, 7, xSender) && xBatch.Flush(xSender);
             if (!bAdded || xSender.m_vxSent.size() != 1) {
                 return false;
             }
             po_rxOut = xSender.m_vxSent[0];
             return true;
         },
         &ReadsSampleBatch},
        {"SGObjCmd 14", ObjTag(), 14, Hex(GUID_HEX POS_HEX "05 00 00 00"),
         [](CEvtPointer& po_rxOut) { return BuildSGObjCmd14(po_rxOut, SampleGuid(), kvPos, 5); },
         [](const CMsgBlock& p_krBlock) {
             CGuid xGuid;
             Vec3 vPos;
             int32_t iSound = 0;
             return ReadSGObjCmd14(p_krBlock, xGuid, vPos, iSound) && xGuid == SampleGuid() && SameVec(vPos, kvPos) &&
                    iSound == 5;
         }},
        {"SGObjCmd 15", ObjTag(), 15,
         Hex("04 00 00 00 'Hut' 00 " POS_HEX "00 00 00 00 00 00 c0 3f 00 00 00 00 01 00 00 00 " GUID_HEX "01"),
         [](CEvtPointer& po_rxOut) {
             DynArray<CGuid> vxWorkers;
             vxWorkers.AddEntry(SampleGuid());
             // 1.5f is 0x3fc00000, seen in the row as 00 00 c0 3f between two zero floats.
             return BuildSGObjCmd15(po_rxOut, YStr("Hut"), kvPos, Vec3(0.0f, 1.5f, 0.0f), vxWorkers, true);
         },
         [](const CMsgBlock& p_krBlock) {
             YStr sClass;
             Vec3 vPos;
             Vec3 vRot;
             DynArray<CGuid> vxWorkers;
             bool bQueued = false;
             return ReadSGObjCmd15(p_krBlock, sClass, vPos, vRot, vxWorkers, bQueued) && sClass == "Hut" &&
                    SameVec(vRot, Vec3(0.0f, 1.5f, 0.0f)) && vxWorkers.NumEntries() == 1 &&
                    vxWorkers[0] == SampleGuid() && bQueued;
         }},
        {"SGObjCmd 16", ObjTag(), 16, Hex("07 01 00 00 00 01 00 02 00 03 00 00 00 00 00 ff ff ff ff"),
         [](CEvtPointer& po_rxOut) { return BuildSGObjCmd16(po_rxOut, SampleWall(), DynArray<CGuid>(), false, -1); },
         [](const CMsgBlock& p_krBlock) {
             CWallDesc xWall;
             DynArray<CGuid> vxWorkers;
             // The list and the flag start as the opposite of what the block holds: one worker
             // against none, true against false. A reader that skipped them, or added to the list
             // without emptying it, would fail.
             vxWorkers.AddEntry(SampleGuid());
             bool bQueued = true;
             int32_t iValue = 0;
             return ReadSGObjCmd16(p_krBlock, xWall, vxWorkers, bQueued, iValue) && xWall.m_iValue == 7 &&
                    xWall.m_vxPoints.NumEntries() == 1 && xWall.m_vxPoints[0].m_iY == 2 &&
                    vxWorkers.NumEntries() == 0 && !bQueued && iValue == -1;
         }},
        {"SGObjCmd 17", ObjTag(), 17, Hex("01 00 00 00 " GUID_HEX "04 'move' 00 " POS_HEX OBJECT_GUID_HEX "00 00"),
         [](CEvtPointer& po_rxOut) {
             // Command 17 puts the position before the object's guid and command 19 the other way
             // round. The arguments of the two builders follow their own payload order, so a call
             // cannot simply be copied from one to the other.
             return BuildSGObjCmd17(po_rxOut, SampleGuid(), YStr("move"), kvPos, ObjectGuid(), YStr());
         },
         [](const CMsgBlock& p_krBlock) {
             CObjCommand xCommand;
             return ReadSGObjCmd17(p_krBlock, xCommand) && IsSampleCommand(xCommand);
         }},
        {"SGObjCmd 18", ObjTag(), 18,
         Hex(GUID_HEX "04 03 02 01 00 00 00 00 02 00 00 00 00 00 00 00 " POS_HEX ROT_HEX
                      "00 00 80 bf 00 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 'a' 00 " GUID_HEX "ff ff ff ff ff"),
         [](CEvtPointer& po_rxOut) {
             CTestObj xObj;
             // The guid in front and the object's own guid are the same sample, so its bytes
             // appear twice in the row: at the start and again after the name.
             return BuildSGObjCmd18(po_rxOut, SampleGuid(), CTestObj::Sample(xObj));
         },
         [](const CMsgBlock& p_krBlock) {
             CGuid xGuid;
             CTestObj xObj;
             return ReadSGObjCmd18(p_krBlock, xGuid, xObj) && xGuid == SampleGuid() && xObj.IsSample();
         }},
        {"SGObjCmd 19", ObjTag(), 19,
         Hex("01 00 00 00 " GUID_HEX "04 'move' 00 " OBJECT_GUID_HEX POS_HEX "00 00 00 00 00"),
         [](CEvtPointer& po_rxOut) {
             return BuildSGObjCmd19(po_rxOut, SampleGuid(), YStr("move"), ObjectGuid(), kvPos, YStr());
         },
         [](const CMsgBlock& p_krBlock) {
             CObjCommand xCommand;
             return ReadSGObjCmd19(p_krBlock, xCommand) && IsSampleCommand(xCommand);
         }},
        {"SGObjCmd 19 second layout", ObjTag(), 19,
         Hex(GUID_HEX POS_HEX "00 00 00 00 00 00 00 00 00 00 80 bf 01 00 00 00 02 00 00 00 03 01 'z' 00"),
         [](CEvtPointer& po_rxOut) {
             // The same command number as the row above with another payload, which begins with a
             // guid and not with a subject count. Each layout has its own reader, and the test
             // picks the matching one.
             CObjLECommand2 xCommand;
             xCommand.m_xObject = SampleGuid();
             xCommand.m_vA = kvPos;
             xCommand.m_vB = Vec3(0.0f, 0.0f, -1.0f);
             xCommand.m_iA = 1;
             xCommand.m_iB = 2;
             xCommand.m_iFlag = 3;
             xCommand.m_sText = "z";
             return BuildSGObjCmd19_3(po_rxOut, xCommand);
         },
         [](const CMsgBlock& p_krBlock) {
             CObjLECommand2 xCommand;
             return ReadSGObjCmd19_3(p_krBlock, xCommand) && xCommand.m_xObject == SampleGuid() &&
                    xCommand.m_vB.z == -1.0f && xCommand.m_iB == 2 && xCommand.m_iFlag == 3 && xCommand.m_sText == "z";
         }},
        {"SGObjCmd 20", ObjTag(), 20, Hex(GUID_HEX POS_HEX ROT_HEX),
         [](CEvtPointer& po_rxOut) { return BuildSGObjCmd20(po_rxOut, SampleGuid(), kvPos, kxRot); },
         [](const CMsgBlock& p_krBlock) {
             CGuid xGuid;
             Vec3 vPos;
             Quat xRot(9, 9, 9, 9);
             return ReadSGObjCmd20(p_krBlock, xGuid, vPos, xRot) && xGuid == SampleGuid() && SameVec(vPos, kvPos) &&
                    SameQuat(xRot, kxRot);
         }},
        {"SGObjCmd 22", ObjTag(), 22, Hex("04 00 00 00 'Hut' 00 02 00 00 00 " GUID_HEX POS_HEX "00 00 00 00"),
         [](CEvtPointer& po_rxOut) {
             // An empty attribute set still takes 4 bytes, the zeros at the end of the payload.
             return BuildSGObjCmd22(po_rxOut, YStr("Hut"), 2, SampleGuid(), kvPos, CAttribs());
         },
         [](const CMsgBlock& p_krBlock) {
             YStr sClass;
             int32_t iOwner = 0;
             CGuid xGuid;
             Vec3 vPos;
             CAttribs xAttribs;
             return ReadSGObjCmd22(p_krBlock, sClass, iOwner, xGuid, vPos, xAttribs) && sClass == "Hut" &&
                    iOwner == 2 && xGuid == SampleGuid() && SameVec(vPos, kvPos) && xAttribs.NumEntries() == 0;
         }},
        {"SGObjCmd 23", ObjTag(), 23, Hex(GUID_HEX "09 00 00 00"),
         [](CEvtPointer& po_rxOut) { return BuildSGObjCmd23(po_rxOut, SampleGuid(), 9); },
         [](const CMsgBlock& p_krBlock) {
             CGuid xGuid;
             int32_t iSlot = 0;
             return ReadSGObjCmd23(p_krBlock, xGuid, iSlot) && xGuid == SampleGuid() && iSlot == 9;
         }},
        {"SIObjCmd 2", PlacedTag(), 2, Hex("40 00 00 00 20 00 00 00"),
         [](CEvtPointer& po_rxOut) { return BuildSIObjCmd2(po_rxOut, 64, 32); },
         [](const CMsgBlock& p_krBlock) {
             int32_t iWidth = 0;
             int32_t iHeight = 0;
             return ReadSIObjCmd2(p_krBlock, iWidth, iHeight) && iWidth == 64 && iHeight == 32;
         }},
        {"SIObjCmd 3", PlacedTag(), 3, Hex(RECORD_HEX),
         [](CEvtPointer& po_rxOut) { return BuildSIObjCmd3(po_rxOut, SampleRecord(1)); },
         [](const CMsgBlock& p_krBlock) {
             CIdiObj xRecord;
             return ReadSIObjCmd3(p_krBlock, xRecord) && IsSampleRecord(xRecord, 1);
         }},
        {"SIObjCmd 4", PlacedTag(), 4, Hex("02 00 00 00 " RECORD_HEX RECORD_HEX),
         [](CEvtPointer& po_rxOut) {
             DynArray<CIdiObj> vxRecords;
             // Two records, so the check of the second one shows that the reader moves on by a
             // full 32 bytes per record.
             vxRecords.AddEntry(SampleRecord(1));
             vxRecords.AddEntry(SampleRecord(1));
             return BuildSIObjCmd4(po_rxOut, vxRecords);
         },
         [](const CMsgBlock& p_krBlock) {
             DynArray<CIdiObj> vxRecords;
             return ReadSIObjCmd4(p_krBlock, vxRecords) && vxRecords.NumEntries() == 2 &&
                    IsSampleRecord(vxRecords[1], 1);
         }},
    };
}

// Wraps a payload as command 13. The last argument of CHeapBlock is how many payload bytes the
// block keeps, so passing the full size cuts nothing off.
CHeapBlock BatchBlock(const Bytes& p_kviPayload)
{
    return CHeapBlock(ObjTag(), kiSGObjUpdateBatch, p_kviPayload, p_kviPayload.size());
}

}  // namespace

TEST(ObjGolden, BuildersWriteTheTableBytes)
{
    ExpectBuildsTheTable(ObjGoldenRows());
}

TEST(ObjGolden, ReadersGetTheTableValuesFromAPeersBlock)
{
    ExpectReadsTheTable(ObjGoldenRows());
}

TEST(ObjGolden, ShortAndDamagedPayloadsAreDroppedWithoutACrash)
{
    ExpectShortAndDamagedPayloadsAreDropped(ObjGoldenRows());
}

// The layout with three subjects is 4 bytes of count, 3 x 16 = 48 bytes of guids, then the length
// byte of the command text at offset 52.
TEST(ObjCommands, ASubjectListCountsItsGuidsBeforeTheCommandText)
{
    CEvtPointer xBlock;
    ASSERT_TRUE(BuildSGObjCmd17_2(xBlock, SampleCommand(3)));
    const Bytes kviPayload = PayloadOf(*xBlock);
    // The ranges below would run past the end of a shorter payload, so this has to stop the test.
    ASSERT_GE(kviPayload.size(), 4u + 48u + 1u);
    EXPECT_EQ(Bytes(kviPayload.begin(), kviPayload.begin() + 4), Hex("03 00 00 00"));
    // Offsets 36 to 51 are the third guid; finding it there shows that the guids lie back to back.
    EXPECT_EQ(Bytes(kviPayload.begin() + 4 + 32, kviPayload.begin() + 4 + 48), Hex(GUID_HEX));
    EXPECT_EQ(kviPayload[4 + 48], 4);
    CObjCommand xRead;
    ASSERT_TRUE(ReadSGObjCmd17(*xBlock, xRead));
    EXPECT_EQ(xRead.m_vxSubjects.NumEntries(), 3);

    ASSERT_TRUE(BuildSGObjCmd19_2(xBlock, SampleCommand(3)));
    // Reads into the command that already holds three subjects. A count of 3 afterwards means that
    // the reader replaces the list; appending would give 6.
    ASSERT_TRUE(ReadSGObjCmd19(*xBlock, xRead));
    EXPECT_EQ(xRead.m_vxSubjects.NumEntries(), 3);
    EXPECT_EQ(xRead.m_xObject, ObjectGuid());
}

// The counts here promise far more entries than the bytes behind them. The read has to fail, and
// the list must not have grown to the claimed size by then: 0x7fffffff guids of 16 bytes would
// take about 34 GB.
TEST(ObjCommands, InflatedCountsAreDroppedWithoutClaimingTheirSize)
{
    const char* const kvpkCases[] = {
        "ff ff ff 7f " GUID_HEX "04 'move' 00",  // 17 subjects
        "ff ff ff ff " GUID_HEX,                 // 17 subjects, negative
    };
    for (const char* pkHex : kvpkCases) {
        SCOPED_TRACE(pkHex);
        const Bytes kviPayload = Hex(pkHex);
        // A new capture per case, so the line count starts from zero each time round.
        CCmdLogCapture xLog;
        CObjCommand xRead;
        // The temporary block lives until the end of the full expression, which covers the read.
        EXPECT_FALSE(ReadSGObjCmd17(CHeapBlock(ObjTag(), 17, kviPayload, kviPayload.size()).Get(), xRead));
        // The list may hold some entries after the failure; the check limits its size and does not
        // ask for it to be empty.
        EXPECT_LE(xRead.m_vxSubjects.NumEntries(), 0x100000);
        EXPECT_EQ(CCmdLogCapture::Lines().size(), 1u);
    }
    // Count 0x40000000 with a single record of 32 bytes behind it.
    const Bytes kviRecords = Hex("00 00 00 40 " RECORD_HEX);
    DynArray<CIdiObj> vxRecords;
    CCmdLogCapture xLog;
    EXPECT_FALSE(ReadSIObjCmd4(CHeapBlock(PlacedTag(), 4, kviRecords, kviRecords.size()).Get(), vxRecords));
    EXPECT_LE(vxRecords.NumEntries(), 0x100000);
}

// The area must not be worked out in 32 bits: 65536 x 65536 is 2^32, which wraps to 0, and
// INT32_MAX x 2 wraps to -2, so both would slip under an upper limit. An empty grid is allowed,
// and 4096 x 4096, which is 16777216 cells, still fits.
TEST(ObjCommands, APlacementGridMustBeNonNegativeAndOfBoundedArea)
{
    struct CCase
    {
        int32_t m_iWidth;
        int32_t m_iHeight;
        bool m_bTaken;
    };
    const CCase kvxCases[] = {{0, 0, true},   {4096, 4096, true},    {-1, 4, false},
                              {4, -1, false}, {65536, 65536, false}, {INT32_MAX, 2, false}};
    for (const CCase& krCase : kvxCases) {
        SCOPED_TRACE(std::to_string(krCase.m_iWidth) + " x " + std::to_string(krCase.m_iHeight));
        CEvtPointer xBlock;
        // The builder takes all of these sizes, so the range check sits in the reader.
        ASSERT_TRUE(BuildSIObjCmd2(xBlock, krCase.m_iWidth, krCase.m_iHeight));
        CCmdLogCapture xLog;
        // 7 appears in none of the cases, so a refused read that still wrote to its outputs is
        // noticed.
        int32_t iWidth = 7;
        int32_t iHeight = 7;
        EXPECT_EQ(ReadSIObjCmd2(*xBlock, iWidth, iHeight), krCase.m_bTaken);
        EXPECT_EQ(iWidth, krCase.m_bTaken ? krCase.m_iWidth : 7);
        EXPECT_EQ(CCmdLogCapture::Lines().size(), krCase.m_bTaken ? 0u : 1u);
    }
}

// Cuts off the last two bytes, which lie behind the name. By then the name "a" has gone past, so
// it would show in the target if the reader wrote there directly; "kept" shows that nothing is
// handed over until the whole object has been read.
TEST(ObjCommands, ADamagedObjectOrAttributeSetLeavesTheTargetAsItWas)
{
    CTestObj xSample;
    CEvtPointer xBlock;
    ASSERT_TRUE(BuildSGObjCmd0(xBlock, CTestObj::Sample(xSample)));
    const Bytes kviPayload = PayloadOf(*xBlock);
    CTestObj xTarget;
    xTarget.SetName(YStr("kept"));
    CCmdLogCapture xLog;
    EXPECT_FALSE(ReadSGObjCmd0(CHeapBlock(ObjTag(), 0, kviPayload, kviPayload.size() - 2).Get(), xTarget));
    EXPECT_EQ(xTarget.GetName(), "kept");
}

TEST(ObjCommands, TheClassTreeTravelsInTheManagersOwnForm)
{
    CObjClassMgrBase xSent;
    CEvtPointer xBlock;
    ASSERT_TRUE(BuildSGObjCmd5(xBlock, xSent));
    // Small records are raised to a block of 32 bytes; larger ones take the payload offset plus
    // the measured size of the record.
    EXPECT_EQ(xBlock->m_iSize, std::max<uint64_t>(32, kiCmdPayloadByte + MeasureCmdRecord(xSent)));
    CObjClassMgrBase xRead;
    EXPECT_TRUE(ReadSGObjCmd5(*xBlock, xRead));
    EXPECT_EQ(xRead.NumClasses(), xSent.NumClasses());

    const Bytes kviPayload = PayloadOf(*xBlock);
    CCmdLogCapture xLog;
    // One byte of payload cannot hold a class tree, so the read fails. xRead is reused because its
    // contents are not looked at again.
    EXPECT_FALSE(ReadSGObjCmd5(CHeapBlock(ObjTag(), 5, kviPayload, 1).Get(), xRead));
}

// ---- update batches ----

TEST(ObjUpdateBatch, UnknownHandlesAndObjectsThatTakeNoUpdatesAreSkippedByTheirSize)
{
    // Four entries at batch time 1. Handle 1 is known; handle 0x63 is unknown and has a 7-byte
    // body, so its size is 4 + 7 = 0x0b; handle 3 has no body and the bare size 4; handle 2 is
    // known again. A reader that assumed 8-byte bodies instead of stepping by the size would lose
    // its place before the last entry.
    const Bytes kviPayload = Hex("04 00 00 00 01 00 00 00 00 00 00 00 "
                                 "0c 00 01 00 00 00 10 00 00 00 05 00 00 00 "
                                 "0b 00 63 00 00 00 01 02 03 04 05 06 07 "
                                 "04 00 03 00 00 00 "
                                 "0c 00 02 00 00 00 00 02 00 00 06 00 00 00");
    CFakeObjMgr xMgr;
    xMgr.m_viAccepted = {{1, true}, {2, true}};
    CFakeObjMgr xFlagged;
    // Without handle 1 the first entry is skipped as well, so the one record read comes from the
    // end of the batch.
    xFlagged.m_viAccepted = {{2, true}};
    // Skipping is not an error: the result is true although two of the four entries were passed
    // over.
    ASSERT_TRUE(ReadSGObjCmd13(BatchBlock(kviPayload).Get(), xMgr));
    ASSERT_EQ(xMgr.m_vxRead.size(), 2u);
    EXPECT_EQ(xMgr.m_vxRead[1].m_iHandle, 2u);
    EXPECT_EQ(xMgr.m_vxRead[1].m_iValue, 6u);
    EXPECT_EQ(xMgr.m_vxRead[1].m_iBatchTime, 1);
    // The notices come in batch order with the masks from the records; 00 02 00 00 reads as 0x200.
    EXPECT_EQ(xMgr.m_vsUpdated, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 0x10}, {2, 0x200}}));

    ASSERT_TRUE(ReadSGObjCmd13(BatchBlock(kviPayload).Get(), xFlagged));
    ASSERT_EQ(xFlagged.m_vxRead.size(), 1u);
    EXPECT_EQ(xFlagged.m_vxRead[0].m_iHandle, 2u);
}

// The three ff bytes behind the header do not form an entry. The read still succeeds because a
// count of 0 ends it before they are looked at.
TEST(ObjUpdateBatch, AnEmptyBatchReadsOnlyItsHeader)
{
    CFakeObjMgr xMgr;
    EXPECT_TRUE(ReadSGObjCmd13(BatchBlock(Hex("00 00 00 00 00 00 00 00 00 00 00 00 ff ff ff")).Get(), xMgr));
    EXPECT_TRUE(xMgr.m_vxRead.empty());
}

TEST(ObjUpdateBatch, DamagedBatchesAreDroppedWithALogLine)
{
    struct CCase
    {
        const char* m_pkName;
        const char* m_pkHex;
        // Records applied before the damage was reached; they are not taken back.
        size_t m_iApplied;
    };
// Count 1 and time 0, so a case adds just its entry.
#define ONE_ENTRY_HEAD_HEX "01 00 00 00 00 00 00 00 00 00 00 00 "
    // With count 5 and one entry, that entry is applied and the failure comes at the second. A
    // size of 3 cannot cover the 4-byte handle, and ff ff claims 65535 bytes where a few remain.
    // Size 8 leaves 4 bytes after the handle, enough for the mask but not for the value, although
    // the block itself holds the value: the limit is the entry, not the block.
    const CCase kvxCases[] = {
        {"negative count", "ff ff ff ff 00 00 00 00 00 00 00 00", 0},
        {"count beyond the entries", "05 00 00 00 00 00 00 00 00 00 00 00 0c 00 01 00 00 00 10 00 00 00 05 00 00 00",
         1},
        {"size below the handle", ONE_ENTRY_HEAD_HEX "03 00 01 00 00 00", 0},
        {"entry past the block", ONE_ENTRY_HEAD_HEX "ff ff 63 00 00 00 01 02", 0},
        {"record longer than its entry", ONE_ENTRY_HEAD_HEX "08 00 01 00 00 00 10 00 00 00 05 00 00 00", 0},
    };
    for (const CCase& krCase : kvxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CFakeObjMgr xMgr;
        CCmdLogCapture xLog;
        EXPECT_FALSE(ReadSGObjCmd13(BatchBlock(Hex(krCase.m_pkHex)).Get(), xMgr));
        EXPECT_EQ(xMgr.m_vxRead.size(), krCase.m_iApplied);
        // Stops the test unless there is exactly one line, since the next check indexes it.
        ASSERT_EQ(CCmdLogCapture::Lines().size(), 1u);
        EXPECT_NE(CCmdLogCapture::Lines()[0].find("SGObjCmd 13"), std::string::npos);
    }
}

TEST(ObjUpdateBatch, TheWriterSendsAtItsThresholds)
{
    struct CCase
    {
        const char* m_pkName;
        std::vector<uint32_t> m_viBodies;
        // Entry counts of the blocks sent while adding; there is no flush at the end, so the rest
        // shows up in m_iLeft.
        std::vector<int32_t> m_viSentCounts;
        int32_t m_iLeft;
    };
    // Each entry is 6 bytes plus its body.
    const CCase kvxCases[] = {
        {"below 256 bytes entries keep joining", {100, 100, 100}, {}, 3},
        {"at 256 bytes or more the batch goes first", {100, 100, 100, 100}, {3}, 1},
        {"exactly 256 bytes", {250, 1}, {1}, 1},
        {"255 bytes", {249, 1}, {}, 2},
        {"an entry reaching exactly 512 bytes joins", {244, 256}, {}, 2},
        {"an entry passing 512 bytes starts the next batch", {244, 257}, {1}, 1},
        {"an entry larger than 512 bytes alone", {1000, 10}, {1}, 1},
    };
    for (const CCase& krCase : kvxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CObjUpdateBatch xBatch;
        CCaptureSender xSender;
        uint32_t iHandle = 0;
        for (uint32_t iBody : krCase.m_viBodies) {
            const Bytes kviBody(iBody, 0xAB);
            ++iHandle;
            // DoData takes a non-const pointer, hence the const_cast on the body.
            ASSERT_TRUE(xBatch.AddEntry(
                iHandle, [&](YArc& p_rxArc) { p_rxArc.DoData(const_cast<uint8_t*>(kviBody.data()), iBody); },
                100 + iHandle, xSender));
        }
        std::vector<int32_t> viSentCounts;
        for (const CEvtPointer& krBlock : xSender.m_vxSent) {
            // The low byte of the 32-bit count, which is enough while a batch has fewer than 256
            // entries.
            viSentCounts.push_back(PayloadOf(*krBlock)[0]);
        }
        EXPECT_EQ(viSentCounts, krCase.m_viSentCounts);
        EXPECT_EQ(xBatch.GetEntryCount(), krCase.m_iLeft);
    }
}

// The 40 bytes are 28 of block header and 12 of batch header (count 4, time 8). Two entries of 14
// bytes add another 28.
TEST(ObjUpdateBatch, ABatchIs40BytesPlusItsEntriesAndKeepsTheTimeOfItsFirstEntry)
{
    CObjUpdateBatch xBatch;
    CCaptureSender xSender;
    ASSERT_TRUE(AddChange(xBatch, 1, 0x10, 5, 1000, xSender));
    ASSERT_TRUE(AddChange(xBatch, 2, 0x1, 6, 2000, xSender));
    EXPECT_EQ(xBatch.GetBytesUsed(), 28u);
    ASSERT_TRUE(xBatch.Flush(xSender));
    // The second flush finds nothing waiting: it succeeds and sends no block, so the count of 1
    // below holds.
    ASSERT_TRUE(xBatch.Flush(xSender));
    ASSERT_EQ(xSender.m_vxSent.size(), 1u);
    const CMsgBlock& krBlock = *xSender.m_vxSent[0];
    EXPECT_EQ(krBlock.m_iSize, 40u + 28u);
    EXPECT_TRUE(krBlock.HasTag(GetSGObjCmdTag()));
    EXPECT_EQ(GetCmdNumber(krBlock), kiSGObjUpdateBatch);
    CFakeObjMgr xMgr;
    ASSERT_TRUE(ReadSGObjCmd13(krBlock, xMgr));
    ASSERT_EQ(xMgr.m_vxRead.size(), 2u);
    EXPECT_EQ(xMgr.m_vxRead[1].m_iBatchTime, 1000);

    // After a flush the next entry opens a new batch with its own time; a start time left over
    // from before would give 1000 here.
    ASSERT_TRUE(AddChange(xBatch, 1, 0x10, 5, 3000, xSender));
    ASSERT_TRUE(xBatch.Flush(xSender));
    CFakeObjMgr xNext;
    ASSERT_TRUE(ReadSGObjCmd13(*xSender.m_vxSent[1], xNext));
    EXPECT_EQ(xNext.m_vxRead[0].m_iBatchTime, 3000);
}

// A body as large as the whole buffer cannot be stored together with its 6 bytes of size and
// handle. The waiting entry goes out first, which keeps the changes in order, and the large one
// follows in a block of its own.
TEST(ObjUpdateBatch, ARecordTooLargeForTheBufferGoesAloneAfterTheEntriesBeforeIt)
{
    CObjUpdateBatch xBatch;
    CCaptureSender xSender;
    ASSERT_TRUE(AddChange(xBatch, 1, 0x10, 5, 1000, xSender));
    const uint32_t iBig = CObjUpdateBatch::kiBufferBytes;
    const Bytes kviBody(iBig, 0xCD);
    // Makes a writer for a body of the given length. The length is captured by value because the
    // parameter is gone once the outer lambda returns; kviBody lives to the end of the test, so a
    // reference will do.
    const auto xBig = [&](uint32_t p_iBody) {
        return [&kviBody, p_iBody](YArc& p_rxArc) { p_rxArc.DoData(const_cast<uint8_t*>(kviBody.data()), p_iBody); };
    };
    ASSERT_TRUE(xBatch.AddEntry(2, xBig(iBig), 2000, xSender));
    ASSERT_EQ(xSender.m_vxSent.size(), 2u);
    EXPECT_EQ(PayloadOf(*xSender.m_vxSent[0])[0], 1);
    const CMsgBlock& krAlone = *xSender.m_vxSent[1];
    EXPECT_EQ(krAlone.m_iSize, 28u + 12u + 6u + iBig);
    const Bytes kviAlone = PayloadOf(krAlone);
    // Offsets in a payload with one entry: count at 0, time at 4, size at 12, handle at 14, body
    // at 18.
    const uint8_t* pkAlone = kviAlone.data();
    EXPECT_EQ(pkAlone[0], 1);
    int64_t iTime = 0;
    // Copied out because the 8-byte time sits at offset 4, where direct access as int64_t may be
    // misaligned.
    std::memcpy(&iTime, pkAlone + 4, sizeof iTime);
    EXPECT_EQ(iTime, 2000);
    // Joins the low and high byte of the size, which counts the 4 bytes of the handle as well as
    // the body.
    EXPECT_EQ(pkAlone[12] | (pkAlone[13] << 8), static_cast<int32_t>(iBig + 4));
    EXPECT_EQ(pkAlone[14], 2);
    EXPECT_EQ(pkAlone[18], 0xCD);
    EXPECT_EQ(xBatch.GetEntryCount(), 0);

    // Beyond the 16-bit size field nothing is sent.
    const Bytes kviHuge(CObjUpdateBatch::kiMostEntrySize, 0);
    CCmdLogCapture xLog;
    // With the 4-byte handle this body comes to kiMostEntrySize - 3 + 4, one more than the largest
    // size. The entry is refused with a log line, and the number of sent blocks stays at 2.
    EXPECT_FALSE(xBatch.AddEntry(
        3,
        [&](YArc& p_rxArc) {
            p_rxArc.DoData(const_cast<uint8_t*>(kviHuge.data()), CObjUpdateBatch::kiMostEntrySize - 3);
        },
        0, xSender));
    EXPECT_EQ(xSender.m_vxSent.size(), 2u);
    EXPECT_EQ(CCmdLogCapture::Lines().size(), 1u);
}

TEST(ObjUpdateBatch, ADamagedRecordIsPassedByItsSizeAndTheNextStillApplies)
{
    // Entry 1 holds a mask but no value: its object reads past the entry
    // and refuses it; entry 2 starts right after it.
    const Bytes kviPayload = Hex("02 00 00 00 00 00 00 00 00 00 00 00 "
                                 "08 00 01 00 00 00 10 00 00 00 "
                                 "0c 00 02 00 00 00 01 00 00 00 06 00 00 00");
    CFakeObjMgr xMgr;
    CCmdLogCapture xLog;
    // The result reports the damaged entry even though the later one was applied, so false does
    // not mean that nothing changed.
    EXPECT_FALSE(ReadSGObjCmd13(BatchBlock(kviPayload).Get(), xMgr));
    ASSERT_EQ(xMgr.m_vxRead.size(), 1u);
    EXPECT_EQ(xMgr.m_vxRead[0].m_iHandle, 2u);
    EXPECT_EQ(xMgr.m_vxRead[0].m_iValue, 6u);
    EXPECT_EQ(CCmdLogCapture::Lines().size(), 1u);
}
