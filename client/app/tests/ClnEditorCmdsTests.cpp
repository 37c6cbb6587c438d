// The level editor's commands: each row's message read back with the shared
// readers, subject lists with dead handles, the attribute choice of the
// object creation and attribute updates of unknown objects.
#include "ClnObjTestSupport.h"
#include "editor/clnEditorCmds.h"
#include "testing/tlLogCapture.h"
#include "yem/yLogHook.h"
#include "zem/zemAttribs.h"
#include "zem/zemCmdGame.h"
#include "zem/zemCmdObj.h"
#include "zem/zemCmdTable.h"
#include "zem/zemObjBase.h"
#include "zemCmdRecords.h"
#include "zemCmdScape.h"
#include "zem/zemTriggerDescMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Builds ids that differ only in their first byte. The second is 0xAB and the rest are zero, so
// even CmdGuid(0) is not an all-zero id.
CGuid CmdGuid(uint8_t p_iFirst)
{
    CGuid xGuid;
    uint8_t aiBytes[CGuid::kiBytes] = {p_iFirst, 0xAB};
    std::memcpy(&xGuid, aiBytes, sizeof aiBytes);
    return xGuid;
}

// Keeps each message and reports success, so a false result in a test comes from the command code
// and not from the link.
class CmdSender final : public cln::IScapeCmdSender
{
public:
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_vxSent.push_back(p_krMsg);
        return true;
    }
    std::vector<CEvtPointer> m_vxSent;
};

// Handles 1..3 live with ids 0x10 + handle; the attribute marks recorded.
class CmdObjects final : public cln::IEditorObjects
{
public:
    bool GetGuid(CClntHndl p_xHandle, CGuid& po_rxGuid) const override
    {
        // A dead handle leaves po_rxGuid untouched. Handle 2, for example, gives the id
        // CmdGuid(0x12), which the rows below look for.
        if (p_xHandle.AsInt() < 1 || p_xHandle.AsInt() > 3) {
            return false;
        }
        po_rxGuid = CmdGuid(static_cast<uint8_t>(0x10 + p_xHandle.AsInt()));
        return true;
    }
    bool MarkAttribsChanged(const CGuid& p_krGuid) override
    {
        // Only the object of handle 1 is known here, and only successful marks are counted.
        const bool bKnown = p_krGuid == CmdGuid(0x11);
        m_iMarks += bKnown ? 1 : 0;
        return bKnown;
    }
    int32_t m_iMarks = 0;
};

// Adds nothing to the base; the assign row uses just its owner.
class CmdRecord final : public ZEM::CObjBase
{};

// One command and its proof: m_fnSend issues it, and m_fnCheck reads the message back.
// std::function lets lambdas with and without captures share the table.
struct CmdRow
{
    const char* m_pkName;
    const char* m_pkTag;
    int16_t m_iCmd;
    std::function<bool(cln::CEditorCmds&)> m_fnSend;
    std::function<bool(const CMsgBlock&)> m_fnCheck;
};

// Exact comparison is enough, since the values used, 1, 2 and 3, are exact as floats and should
// arrive unchanged.
bool CmdSameVec(const Vec3& p_krA, const Vec3& p_krB)
{
    return p_krA.x == p_krB.x && p_krA.y == p_krB.y && p_krA.z == p_krB.z;
}

// The rows run after this function has returned, so their lambdas capture vPos and xRot by value.
// A capture by reference would dangle.
std::vector<CmdRow> CmdRows()
{
    const Vec3 vPos(1.0f, 2.0f, 3.0f);
    const Quat xRot(0.0f, 0.0f, 1.0f, 0.0f);
    return {
        {"create map", "SScapCmd", ZEM::kiSScapNewTerrain,
         [](cln::CEditorCmds& c) { return c.CreateMap(64, 96, 4.5f); },
         [](const CMsgBlock& b) {
             int32_t iW = 0, iH = 0;
             float fH = 0.0f;
             // The reader is asked first and && stops at a refusal, so the values are compared
             // only once the block has been accepted. The other checks follow the same pattern.
             return ZEM::ReadSScapCmd0(b, iW, iH, fH) && iW == 64 && iH == 96 && fH == 4.5f;
         }},
        {"create by class", "SGObjCmd", ZEM::kiSGObjCreateByClass,
         [](cln::CEditorCmds& c) { return c.CreateObj(YStr("Hut"), 3); },
         [](const CMsgBlock& b) {
             YStr sClass;
             int32_t iOwner = 0;
             return ZEM::ReadSGObjCmd1(b, sClass, iOwner) && sClass == "Hut" && iOwner == 3;
         }},
        {"create with id", "SGObjCmd", ZEM::kiSGObjCreateWithGuid,
         [](cln::CEditorCmds& c) { return c.CreateObj(YStr("Hut"), 3, CmdGuid(5)); },
         [](const CMsgBlock& b) {
             YStr sClass;
             int32_t iOwner = 0;
             CGuid xGuid;
             // Class and owner have to be read to get at the id, but the row before has already
             // compared them.
             return ZEM::ReadSGObjCmd3(b, sClass, iOwner, xGuid) && xGuid == CmdGuid(5);
         }},
        {"create at", "SGObjCmd", ZEM::kiSGObjCreateAt,
         [=](cln::CEditorCmds& c) { return c.CreateObj(YStr("Hut"), 3, vPos, xRot); },
         [=](const CMsgBlock& b) {
             YStr sClass;
             int32_t iOwner = 0;
             Vec3 vRead;
             Quat xRead;
             return ZEM::ReadSGObjCmd2(b, sClass, iOwner, vRead, xRead) && CmdSameVec(vRead, vPos) && xRead.z == 1.0f;
         }},
        {"create with id at", "SGObjCmd", ZEM::kiSGObjCreateWithGuidAt,
         [=](cln::CEditorCmds& c) { return c.CreateObj(YStr("Hut"), 3, CmdGuid(5), vPos); },
         [=](const CMsgBlock& b) {
             YStr sClass;
             int32_t iOwner = 0;
             CGuid xGuid;
             Vec3 vRead;
             return ZEM::ReadSGObjCmd4(b, sClass, iOwner, xGuid, vRead) && CmdSameVec(vRead, vPos);
         }},
        {"create without attributes", "SGObjCmd", ZEM::kiSGObjCreateWithGuidAt,
         [=](cln::CEditorCmds& c) { return c.CreateObj(YStr("Hut"), 3, CmdGuid(5), vPos, xRot, nullptr); },
         [=](const CMsgBlock& b) {
             // A null attribute pointer selects the same command as the row before. Its reader
             // delivers an id and a position but no rotation, so the rotation passed to
             // CreateObj() does not come back.
             YStr sClass;
             int32_t iOwner = 0;
             CGuid xGuid;
             Vec3 vRead;
             return ZEM::ReadSGObjCmd4(b, sClass, iOwner, xGuid, vRead) && xGuid == CmdGuid(5);
         }},
        {"create with attributes", "SGObjCmd", ZEM::kiSGObjCreateWithAttribs,
         [=](cln::CEditorCmds& c) {
             // The set is empty on purpose: a non-null pointer alone selects the command with
             // attributes, whatever the set holds.
             const ZEM::CAttribs xAttribs;
             return c.CreateObj(YStr("Hut"), 3, CmdGuid(5), vPos, xRot, &xAttribs);
         },
         [=](const CMsgBlock& b) {
             YStr sClass;
             int32_t iOwner = 0;
             CGuid xGuid;
             Vec3 vRead;
             ZEM::CAttribs xAttribs;
             return ZEM::ReadSGObjCmd22(b, sClass, iOwner, xGuid, vRead, xAttribs) && sClass == "Hut" && iOwner == 3 &&
                    xGuid == CmdGuid(5) && CmdSameVec(vRead, vPos);
         }},
        {"assign", "SGObjCmd", ZEM::kiSGObjCommandForm,
         [](cln::CEditorCmds& c) {
             CmdRecord xData;
             // The owner 7 serves as a mark that shows the object's data travelled with the id.
             xData.SetOwner(7);
             return c.AssignObj(CmdGuid(9), xData);
         },
         [](const CMsgBlock& b) {
             CGuid xGuid;
             CmdRecord xData;
             return ZEM::ReadSGObjCmd18(b, xGuid, xData) && xGuid == CmdGuid(9) && xData.GetOwner() == 7;
         }},
        {"delete", "SGObjCmd", ZEM::kiSGObjDelete, [](cln::CEditorCmds& c) { return c.DeleteEntry(CmdGuid(9)); },
         [](const CMsgBlock& b) {
             CGuid xGuid;
             return ZEM::ReadSGObjCmd6(b, xGuid) && xGuid == CmdGuid(9);
         }},
        {"set position", "SGObjCmd", ZEM::kiSGObjMove, [=](cln::CEditorCmds& c) { return c.SetPos(CmdGuid(9), vPos); },
         [=](const CMsgBlock& b) {
             CGuid xGuid;
             Vec3 vRead;
             return ZEM::ReadSGObjCmd7(b, xGuid, vRead) && CmdSameVec(vRead, vPos);
         }},
        {"set rotation", "SGObjCmd", ZEM::kiSGObjRotate,
         [=](cln::CEditorCmds& c) { return c.SetRot(CmdGuid(9), xRot); },
         [](const CMsgBlock& b) {
             CGuid xGuid;
             Quat xRead;
             return ZEM::ReadSGObjCmd8(b, xGuid, xRead) && xRead.z == 1.0f;
         }},
        {"set owner", "SGObjCmd", ZEM::kiSGObjSetOwner, [](cln::CEditorCmds& c) { return c.SetOwner(CmdGuid(9), 5); },
         [](const CMsgBlock& b) {
             CGuid xGuid;
             int32_t iOwner = 0;
             return ZEM::ReadSGObjCmd9(b, xGuid, iOwner) && iOwner == 5;
         }},
        {"forest block", "SFrstCmd", ZEM::kiSFrstEnableBlock,
         [](cln::CEditorCmds& c) { return c.ForestBlock(4, 6, true, 2); },
         [](const CMsgBlock& b) {
             int32_t iX = 0, iY = 0, iType = 0;
             uint8_t iEnable = 0;
             // The flag travels as a byte, so true must come back as 1.
             return ZEM::ReadSFrstCmd4(b, iX, iY, iEnable, iType) && iX == 4 && iY == 6 && iEnable == 1 && iType == 2;
         }},
        {"new level", "SGameCmd", ZEM::kiSGameNewLevel, [](cln::CEditorCmds& c) { return c.NewLevel(); },
         [](const CMsgBlock& b) { return ZEM::GetCmdPayloadSize(b) == 4; }},
        {"reset object manager", "SGameCmd", ZEM::kiSGameResetObjMgr,
         [](cln::CEditorCmds& c) { return c.ResetObjMgr(); },
         [](const CMsgBlock& b) { return ZEM::GetCmdPayloadSize(b) == 4; }},
        {"trigger descriptions", "SGameCmd", ZEM::kiSGameTriggerDescriptions,
         [](cln::CEditorCmds& c) {
             // This manager is gone by the time the check runs, so the message must carry its own
             // copy of the contents.
             ZEM::CTriggerDescMgr xTriggers;
             return c.SendTriggerDescMgr(xTriggers);
         },
         [](const CMsgBlock& b) {
             ZEM::CTriggerDescMgr xRead;
             return xRead.ReadCmd22(b);
         }},
        {"object command", "SGObjCmd", ZEM::kiSGObjEditorCommand,
         [=](cln::CEditorCmds& c) {
             // Handle 99 is dead, but it is only the object of the command. The message still goes
             // out, with a null id in its place, because the subject is alive.
             return c.ObjLECommand(CClntHndl(1), YStr("Walk"), CClntHndl(99), vPos, YStr("fast"));
         },
         [=](const CMsgBlock& b) {
             ZEM::CObjCommand xCommand;
             return ZEM::ReadSGObjCmd19(b, xCommand) && xCommand.m_vxSubjects.NumEntries() == 1 &&
                    xCommand.m_vxSubjects[0] == CmdGuid(0x11) && xCommand.m_sCommand == "Walk" &&
                    xCommand.m_xObject.IsNull() && CmdSameVec(xCommand.m_vPos, vPos) && xCommand.m_sParams == "fast";
         }},
        {"object command, list", "SGObjCmd", ZEM::kiSGObjEditorCommand,
         [=](cln::CEditorCmds& c) {
             // The dead handle in the middle is dropped and the order kept: 2, -1, 3 becomes the
             // ids 0x12 and 0x13, so index 1 must hold 0x13.
             return c.ObjLECommand({CClntHndl(2), CClntHndl(-1), CClntHndl(3)}, YStr("Go"), CClntHndl(1), vPos, YStr());
         },
         [](const CMsgBlock& b) {
             ZEM::CObjCommand xCommand;
             return ZEM::ReadSGObjCmd19(b, xCommand) && xCommand.m_vxSubjects.NumEntries() == 2 &&
                    xCommand.m_vxSubjects[1] == CmdGuid(0x13) && xCommand.m_xObject == CmdGuid(0x11);
         }},
        {"place wall", "SGObjCmd", ZEM::kiSGObjPlaceWall,
         [](cln::CEditorCmds& c) {
             ZEM::CWallDesc xWall;
             xWall.m_iValue = 4;
             // Worker 7 is dead and left out, so only the id of handle 2 arrives. One living
             // worker is enough for the message to go.
             return c.PlaceWallLE(xWall, {CClntHndl(7), CClntHndl(2)}, true);
         },
         [](const CMsgBlock& b) {
             ZEM::CWallDesc xWall;
             DynArray<CGuid> vxWorkers;
             bool bQueued = false;
             int32_t iValue = -1;
             return ZEM::ReadSGObjCmd16(b, xWall, vxWorkers, bQueued, iValue) && xWall.m_iValue == 4 &&
                    vxWorkers.NumEntries() == 1 && vxWorkers[0] == CmdGuid(0x12) && bQueued;
         }},
    };
}

TEST(EditorCmds, EachRowSendsOneMessageTheSharedReaderTakes)
{
    for (const CmdRow& krRow : CmdRows()) {
        SCOPED_TRACE(krRow.m_pkName);
        // A fresh sender for each row, so that the count of one below does not include the
        // messages of earlier rows.
        CmdSender xSender;
        CmdObjects xObjects;
        cln::CEditorCmds xCmds(&xSender, xObjects);
        EXPECT_TRUE(krRow.m_fnSend(xCmds));
        // Must stop the test on failure, since the next line reads the first element.
        ASSERT_EQ(xSender.m_vxSent.size(), 1u);
        const CMsgBlock& krBlock = *xSender.m_vxSent[0];
        // Message class, command number and payload are checked separately, so a failure shows
        // which of them is wrong.
        EXPECT_EQ(krBlock.GetClass(), CEvtClass(krRow.m_pkTag));
        EXPECT_EQ(ZEM::GetCmdNumber(krBlock), krRow.m_iCmd);
        EXPECT_TRUE(krRow.m_fnCheck(krBlock));
    }
}

TEST(EditorCmds, DeadSubjectsAreReportedOnceEachAndAloneSendNothing)
{
    CmdSender xSender;
    CmdObjects xObjects;
    cln::CEditorCmds xCmds(&xSender, xObjects);
    // Set up before the first command, so that the reports of both calls are caught.
    tltest::CLogCapture xLog;
    EXPECT_FALSE(
        xCmds.ObjLECommand({CClntHndl(-1), CClntHndl(8), CClntHndl(0)}, YStr("Attack"), CClntHndl(1), Vec3(), YStr()));
    EXPECT_FALSE(xCmds.ObjLECommand(CClntHndl(9), YStr("Stop"), CClntHndl(1), Vec3(), YStr()));
    // The object, handle 1, is alive in both calls, but without a living subject that does not
    // help.
    EXPECT_TRUE(xSender.m_vxSent.empty());
    const std::vector<std::string> vsLines = tltest::CLogCapture::Texts(YLogHook::kpkDebugger);
    // Three lines come from the list of three dead handles and one from the single handle, which
    // puts the "Stop" line at index 3.
    ASSERT_EQ(vsLines.size(), 4u);
    EXPECT_EQ(vsLines[0], "Error: ObjLECommand: invalid object; command was 'Attack'");
    EXPECT_EQ(vsLines[3], "Error: ObjLECommand: invalid object; command was 'Stop'");

    // Without a link nothing goes anywhere.
    cln::CEditorCmds xUnlinked(nullptr, xObjects);
    // NewLevel() takes no handles, so the missing sender alone makes it fail.
    EXPECT_FALSE(xUnlinked.NewLevel());
}

TEST(EditorCmds, AttributeUpdatesMarkOnlyKnownObjectsAndSendNothing)
{
    CmdSender xSender;
    CmdObjects xObjects;
    cln::CEditorCmds xCmds(&xSender, xObjects);
    // The unknown id comes first, so the single mark counted below can belong only to the second
    // call.
    EXPECT_FALSE(xCmds.UpdateAttribs(CmdGuid(0x55)));
    EXPECT_TRUE(xCmds.UpdateAttribs(CmdGuid(0x11)));
    EXPECT_EQ(xObjects.m_iMarks, 1);
    // The sender is linked here, so the empty list shows that the update only marks the object and
    // leaves the sending to others.
    EXPECT_TRUE(xSender.m_vxSent.empty());
}

TEST(EditorCmds, TheObjectManagersObjectsResolveHandlesAndMarkAttributes)
{
    objtest::ObjServices xServices;
    CObjMgr xObjMgr{xServices};
    // Made with new and not deleted here: the object is handed to xObjMgr by AddObj().
    auto* pxObj = new objtest::TestObj(0, 3);
    // Given before AddObj(), since the manager is later asked to find the object by this id.
    pxObj->SetGuid(CmdGuid(0x42));
    const CClntHndl xHandle = xObjMgr.AddObj(pxObj);
    // From here on the real lookup is tested in place of CmdObjects, against a real object
    // manager.
    cln::CEditorObjMgrObjects xObjects(xObjMgr);

    CGuid xGuid;
    EXPECT_TRUE(xObjects.GetGuid(xHandle, xGuid));
    EXPECT_EQ(xGuid, CmdGuid(0x42));
    EXPECT_FALSE(xObjects.GetGuid(CClntHndl(-1), xGuid));
    EXPECT_FALSE(xObjects.MarkAttribsChanged(CmdGuid(0x43)));
    // Checked between the two marks, so a failed mark that still queued a change would be noticed.
    EXPECT_EQ(xObjMgr.NumPendingChanges(), 0);
    EXPECT_TRUE(xObjects.MarkAttribsChanged(CmdGuid(0x42)));
    EXPECT_EQ(xObjMgr.NumPendingChanges(), 1);
}

}  // namespace
