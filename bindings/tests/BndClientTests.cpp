// The client batch as registered (type offsets, slots, the one-byte event
// instances) and the CEvt_ classes as scripts call them, with the messages
// caught by a recording event link.
#include "BndScriptRig.h"
#include "bindings/bndBatches.h"
#include "bindings/bndClientEvents.h"
#include "clnApp/clnClientScripts.h"
#include "clnObjects/clnObjList.h"
#include "yem/yPropDB.h"
#include "zem/zemCmdGame.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdObj.h"
#include "zem/zemLevelInfo.h"
#include "zemCmdGameRecords.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslWrapper.h"
#include "bndClientNatives.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace {

// Runs small scripts against the client batch and checks two things: what the CEvt_ sends do to
// the event link, and how the batch lays out its classes in the type manager. For the first, the
// fixture installs this recording link, a script makes its sends, and the test decodes the kept
// messages by their position in m_vxSent. For the second, a fixture without a link builds its own
// script system, registers the batch and looks up type ids, slot names and static flags.
class CBndScriptLink : public bnd::IEvtLink
{
public:
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_vxSent.push_back(p_krMsg);
        return true;
    }
    // Leaving is a call on the link and not a message, so it is counted apart:
    // CEvt_ClientDisconnect shows up here and adds nothing to m_vxSent.
    void LeaveServer() override { ++m_iLeft; }
    // Only handle 5 resolves, to one fixed GUID. Any other value answers false and so plays a dead
    // handle, which lets a script mix live and dead ones in a list.
    bool ResolveGuid(const CClntHndl& p_krHandle, CGuid& po_rxGuid) override
    {
        if (p_krHandle.AsInt() != 5) {
            return false;
        }
        po_rxGuid = CGuid("00112233445566778899AABBCCDDEEFF");
        return true;
    }
    int32_t GetModeKind() override { return 1; }
    // The link's own database, so a test can read back the keys a send wrote.
    CPropDB* GetModeSettings() override { return &m_xSettings; }
    void GetLevelCamera(Vec3& po_rvEye, Vec3& po_rvLookAt) override
    {
        po_rvEye = Vec3(0.0F, 0.0F, 0.0F);
        po_rvLookAt = Vec3(0.0F, 0.0F, 0.0F);
    }
    void LockPlaceChecker() override {}

    CPropDB m_xSettings;
    std::vector<CEvtPointer> m_vxSent;
    int32_t m_iLeft = 0;
};

class BndClientScript : public ::testing::Test
{
protected:
    // The binding is given a pointer to a member of this fixture, so TearDown has to take it back
    // before the fixture is destroyed.
    void SetUp() override { bnd::SetEvtLink(&m_xLink); }
    void TearDown() override { bnd::SetEvtLink(nullptr); }

    SBndRun Run(const std::string& p_krBody) { return BndRunScript(BndMainSource(p_krBody)); }

    CBndScriptLink m_xLink;
};

// Six calls but four messages: LoadGraphicSet and ClientDisconnect leave nothing in m_vxSent, so
// index 0 is already the first chat message.
TEST_F(BndClientScript, EventsSendWithTheirDefaults)
{
    const SBndRun xRun = Run("        CEvt_LoadGraphicSet.Send(\"Set\");\n"
                             "        CEvt_ChatMsg.Send(\"hi\");\n"
                             "        CEvt_ChatMsg.Send(\"team\", 0110b);\n"
                             "        CEvt_AquirePlayerSlot.Send(\"Ann\", \"human\");\n"
                             "        CEvt_DemoFlyThrough.SendStartRequest();\n"
                             "        CEvt_ClientDisconnect.Send();\n");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    EXPECT_EQ(xRun.m_sPrinted, "");
    // Fatal on a mismatch, because the lines below index the vector without a further check.
    ASSERT_EQ(m_xLink.m_vxSent.size(), 4U);
    int32_t iMask = 0;
    YStr sText;
    ASSERT_TRUE(ZEM::ReadSGameCmd20(*m_xLink.m_vxSent[0].Get(), iMask, sText));
    // Sent without a mask, the message carries -1, which has every bit set.
    EXPECT_EQ(iMask, -1);
    ASSERT_TRUE(ZEM::ReadSGameCmd20(*m_xLink.m_vxSent[1].Get(), iMask, sText));
    // 0110b is a binary literal of the script language: 4 + 2 = 6.
    EXPECT_EQ(iMask, 6);
    EXPECT_STREQ(sText.c_str(), "team");
    YStr sType;
    YStr sName;
    int32_t iSlot = 0;
    ASSERT_TRUE(ZEM::ReadSGameCmd14(*m_xLink.m_vxSent[2].Get(), sType, sName, iSlot));
    // The script named no slot, and -1 stands for that in the message.
    EXPECT_EQ(iSlot, -1);
    EXPECT_EQ(ZEM::GetCmdNumber(*m_xLink.m_vxSent[3].Get()), 48);
    EXPECT_EQ(m_xLink.m_iLeft, 1);
}

// Handle 9 does not resolve and handle 5 does. The first send has only the dead handle as its
// subject and is dropped whole; the second has both in a list and goes out with the live one
// alone. The dead handle passed as the third argument of the second send does not hold it back.
TEST_F(BndClientScript, GamePlayCommandListsSendOnlyLiveHandles)
{
    const SBndRun xRun = Run("        var CClntHndl xDead; var CClntHndl xLive; var CObjList xL; var vec3 vP;\n"
                             "        xDead = 9; xLive = 5; xL.AddEntry(xDead); xL.AddEntry(xLive);\n"
                             "        vP.SetXYZ(1.0, 2.0, 3.0);\n"
                             "        CEvt_GamePlayCommand.Send(xDead, \"Attack\");\n"
                             "        CEvt_GamePlayCommand.Send(xL, \"Move\", xDead, vP, \"x\");\n"
                             "        BndByte.OutInt(xL.NumEntries()); BndByte.OutInt(xLive.AsInt());\n");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    // The filtering leaves the script's own list as it was: still two entries, and the live handle
    // still reads 5.
    EXPECT_EQ(xRun.m_sPrinted, "2 5 ");
    ASSERT_EQ(m_xLink.m_vxSent.size(), 1U);
    ZEM::CObjCommand xCommand;
    ASSERT_TRUE(ZEM::ReadSGObjCmd17(*m_xLink.m_vxSent[0].Get(), xCommand));
    ASSERT_EQ(xCommand.m_vxSubjects.NumEntries(), 1);
    EXPECT_EQ(xCommand.m_vxSubjects[0], CGuid("00112233445566778899AABBCCDDEEFF"));
    EXPECT_EQ(xCommand.m_vPos.z, 3.0F);
    EXPECT_STREQ(xCommand.m_sParams.c_str(), "x");
}

// The four coordinates are 1, 2, 3 and 4, all different, so a swapped axis or a swapped point
// would show. The send has two effects, checked one after the other: the settings keys and the
// message.
TEST_F(BndClientScript, QuestWindowSettingsTakeThePointsApart)
{
    const SBndRun xRun = Run("        var point xQ = {1, 2}; var point xD = {3, 4};\n"
                             "        CEvt_SaveQuestWindowSettings.Send(0, 9, xQ, xD);\n");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    // The fallback of -1 is none of the coordinates, so a key that was never written fails the
    // check.
    EXPECT_EQ(m_xLink.m_xSettings.GetValueI("ClientSettings/0/QuestWindow/QuestSPY", -1), 2);
    EXPECT_EQ(m_xLink.m_xSettings.GetValueI("ClientSettings/0/QuestWindow/DescSPX", -1), 3);
    ASSERT_EQ(m_xLink.m_vxSent.size(), 1U);
    ZEM::CQuestWindowMsg xMsg;
    ASSERT_TRUE(ZEM::ReadSGameCmd80(*m_xLink.m_vxSent[0].Get(), xMsg));
    EXPECT_EQ(xMsg.m_iSelectedItem, 9);
    EXPECT_EQ(xMsg.m_iDescScrollY, 4);
}

class BndClientRegistration : public ::testing::Test
{
protected:
    // The comma expression creates the process first and then binds the reference to what
    // GetProcess returns. A reference member can only be bound here, so the creation cannot wait
    // for the constructor's body.
    BndClientRegistration() : m_rxProcess((m_xSystem.CreateProcess(cln::kiClientLibFlags), *m_xSystem.GetProcess())) {}
    // Registration is done here and not in the constructor because a fatal assertion needs a
    // function that returns void.
    void SetUp() override { ASSERT_TRUE(bnd::RegisterClassBatches(m_rxProcess, cln::EScriptRun::Game)); }
    CClassDesc* Desc(const char* p_pkName)
    {
        CTypeMgr& rxTypes = m_rxProcess.GetTypeMgr();
        return rxTypes.GetClassDesc(rxTypes.FindTypeByName(YStr(p_pkName)));
    }

    // A slot without an entry gives an empty string, so a hole in the method table can be compared
    // like any other name.
    static std::string SlotName(CClassDesc* p_pxClass, int32_t p_iSlot)
    {
        const CMethodEntry* pkEntry = p_pxClass->m_xMethods.GetEntry(p_iSlot);
        return pkEntry != nullptr ? pkEntry->m_xSignature.m_sName.c_str() : "";
    }

    // Has to stay declared before m_rxProcess: members are initialised in the order of
    // declaration, and the reference is bound out of this system.
    CZSLSystem m_xSystem;
    CZSLProcess& m_rxProcess;
};

// The order is part of the test. The loop below counts type offsets along this list, from 44 for
// the first name to 72 for the last, so CEvt_ChatMsg as the twelfth has to sit at 55.
const char* const kapkBndEvents[] = {"CEvt_LoadLevelPreview",
                                     "CEvt_StartGame",
                                     "CEvt_RestartGame",
                                     "CEvt_CloseGame",
                                     "CEvt_AbandonGame",
                                     "CEvt_LoadGraphicSet",
                                     "CEvt_GamePlayCommand",
                                     "CEvt_AquirePlayerSlot",
                                     "CEvt_ClientDisconnect",
                                     "CEvt_PlaceObj",
                                     "CEvt_PlaceWall",
                                     "CEvt_ChatMsg",
                                     "CEvt_GenericEvent",
                                     "CEvt_GenericLongStringEvent",
                                     "CEvt_AiGenericStringEvent",
                                     "CEvt_RequestLevelInfo",
                                     "CEvt_DemoFlyThrough",
                                     "CEvt_LoadLevel",
                                     "CEvt_SaveLevel",
                                     "CEvt_SaveReplay",
                                     "CEvt_LoadReplay",
                                     "CEvt_OnDialogSceneStart",
                                     "CEvt_OnDialogSceneEnd",
                                     "CEvt_ChangePlayerSlot",
                                     "CEvt_PointBuyResult",
                                     "CEvt_UpdateSelectionGroup",
                                     "CEvt_SetPyramidSlotID",
                                     "CEvt_SaveQuestWindowSettings",
                                     "CEvt_SaveGuestStates"};

TEST_F(BndClientRegistration, EventClassesFollowTheirOffsetsAndServeOnlyTheirSlots)
{
    // CClientWrap sits at offset 0: its type id is the batch base.
    CClassDesc* pxWrap = Desc("CClientWrap");
    ASSERT_NE(pxWrap, nullptr);
    const int32_t kiBase = pxWrap->m_iTypeId;
    int32_t iOffset = 44;
    // Starts below zero so that a first wrapper id of 0 passes; from then on the ids have to rise
    // strictly along the list.
    int32_t iLastGlobal = -1;
    for (const char* pkName : kapkBndEvents) {
        SCOPED_TRACE(pkName);
        CClassDesc* pxClass = Desc(pkName);
        ASSERT_NE(pxClass, nullptr);
        EXPECT_EQ(pxClass->m_iTypeId, kiBase + iOffset++);
        EXPECT_GT(pxClass->GetGlobalWrapperID(), iLastGlobal);
        iLastGlobal = pxClass->GetGlobalWrapperID();
        EXPECT_FALSE(pxClass->IsHandledByReference());
        // The event classes leave slot 2 empty, where CClntHndl and CObjList have op_Assign.
        EXPECT_EQ(SlotName(pxClass, 2), "");
        EXPECT_EQ(SlotName(pxClass, 0), "constructor");
        CVMContext& rxCtx = m_rxProcess.GetDefCtx();
        // Constructor and destructor are not static and slot 2 is empty, so a static call has to
        // be refused for all three.
        for (int32_t iSlot : {0, 1, 2}) {
            EXPECT_FALSE(pxClass->CallStatic(iSlot, &rxCtx)) << iSlot;
        }
    }
    // The loop above ended at offset 72, so these two are pinned by their own numbers.
    EXPECT_EQ(Desc("CClntHndl")->m_iTypeId, kiBase + 78);
    EXPECT_EQ(Desc("CObjList")->m_iTypeId, kiBase + 79);
    EXPECT_EQ(SlotName(Desc("CClntHndl"), 2), "op_Assign");
    EXPECT_EQ(SlotName(Desc("CObjList"), 2), "op_Assign");
    // Slot names as compiled scripts call them; "*" marks a static one.
    const std::pair<const char*, std::vector<std::string>> kaxSlots[] = {
        {"CClntHndl",
         {"constructor", "destructor", "op_Assign", "AsInt", "GetObj", "Invalidate", "IsValid", "op_NotEqual",
          "op_Assign", "op_Equal"}},
        {"CEvt_GamePlayCommand", {"constructor", "destructor", "", "*Send", "*Send", "*Send", "*Send"}},
        {"CEvt_DemoFlyThrough", {"constructor", "destructor", "", "*SendDoneMessage", "*SendStartRequest"}},
    };
    for (const auto& [pkName, kvsSlots] : kaxSlots) {
        CClassDesc* pxClass = Desc(pkName);
        ASSERT_NE(pxClass, nullptr) << pkName;
        // The exact count, so that a slot added at the end fails as well as a missing one.
        EXPECT_EQ(pxClass->m_xMethods.GetSlotCount(), static_cast<int32_t>(kvsSlots.size())) << pkName;
        for (size_t i = 0; i < kvsSlots.size(); ++i) {
            const int32_t iSlot = static_cast<int32_t>(i);
            // An empty string in the table stands for a hole, which counts as not static; a star
            // is cut off before the names are compared.
            const bool bStatic = !kvsSlots[i].empty() && kvsSlots[i][0] == '*';
            EXPECT_EQ(SlotName(pxClass, iSlot), bStatic ? kvsSlots[i].substr(1) : kvsSlots[i]) << pkName << iSlot;
            const CMethodEntry* pkEntry = pxClass->m_xMethods.GetEntry(iSlot);
            // The null test comes first because a hole has no entry to ask.
            EXPECT_EQ(pkEntry != nullptr && pkEntry->IsStatic(), bStatic) << pkName << iSlot;
        }
    }
    EXPECT_EQ(Desc("CObjList")->m_xMethods.GetSlotCount(), 24);
}

TEST_F(BndClientRegistration, AnEventInstanceServesNoSendSlot)
{
    // Declared before the instance that wraps it, so it is destroyed after it.
    bnd::CEvtPlaceholder xNative;
    std::unique_ptr<CClassInstance> pxInstance(
        ZslNewReferenceWrapper(&m_rxProcess, Desc("CEvt_ChatMsg")->m_iTypeId, &xNative));
    ASSERT_NE(pxInstance, nullptr);
    CVMContext& rxCtx = m_rxProcess.GetDefCtx();
    // In the event layouts listed above slot 2 is a hole and the static sends begin at 3. Having
    // an instance must not open them to a method call.
    for (int32_t iSlot : {2, 3, 4, 5}) {
        EXPECT_FALSE(pxInstance->CallMethod(iSlot, &rxCtx)) << iSlot;
    }
}

}  // namespace

namespace {

// The point-buy result goes as its character and resource lists with the
// owner and tribe; the start with a level file carries the file and the
// level's data.
TEST_F(BndClientScript, PointBuyResultAndStartWithALevelFileSend)
{
    const SBndRun xRun = Run("        var CPointBuyResult xR; var CLevelInfo xL;\n"
                             "        xR.AddChar(\"Warrior\", 2, 1); xR.AddChar(\"Archer\", 3, 0);\n"
                             "        xR.AddResource(\"wood\", 40);\n"
                             "        CEvt_PointBuyResult.Send(xR, 3, \"Norsemen\");\n"
                             "        xL.GetGenericData().FindNode(\"Base\", true).AddValue(\"MaxPlayers\", 5);\n"
                             "        CEvt_StartGame.Send(\"maps/isle.lvl\", xL);\n");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    ASSERT_EQ(m_xLink.m_vxSent.size(), 2U);
    DynArray<ZEM::CPointBuyEntry> vxChars;
    DynArray<ZEM::CNamedValue> vxResources;
    int32_t iOwner = 0;
    YStr sTribe;
    ASSERT_TRUE(ZEM::ReadSGameCmd45(*m_xLink.m_vxSent[0].Get(), vxChars, vxResources, iOwner, sTribe));
    ASSERT_EQ(vxChars.NumEntries(), 2);
    // Entries keep the order in which the script added them.
    EXPECT_STREQ(vxChars[1].m_sName.c_str(), "Archer");
    // Both numbers keep the order of the arguments: AddChar("Warrior", 2, 1) gives 2 and then 1.
    EXPECT_EQ(vxChars[0].m_viValue[0], 2);
    EXPECT_EQ(vxChars[0].m_viValue[1], 1);
    ASSERT_EQ(vxResources.NumEntries(), 1);
    EXPECT_STREQ(vxResources[0].m_sName.c_str(), "wood");
    EXPECT_EQ(vxResources[0].m_iValue, 40);
    EXPECT_EQ(iOwner, 3);
    EXPECT_STREQ(sTribe.c_str(), "Norsemen");
    YStr sFile;
    ZEM::CLevelInfo xRead;
    ASSERT_TRUE(ZEM::ReadSGameCmd75(*m_xLink.m_vxSent[1].Get(), sFile, xRead));
    EXPECT_STREQ(sFile.c_str(), "maps/isle.lvl");
    // The script wrote MaxPlayers into the Base node of the generic data; after the trip through
    // the message the typed getter finds it there.
    EXPECT_EQ(xRead.GetMaxPlayers(), 5);
}

}  // namespace
