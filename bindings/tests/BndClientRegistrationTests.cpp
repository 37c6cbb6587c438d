// The client batch as the registration lays it out: every class at its
// type offset in the fixed order, the sound handle's prefix, the classes
// scripts cannot construct or assign, and the method tables that compiled
// scripts call by index; then the batches complete: no reviewed layout
// leaves anything pending, and the further and sequencer classes' slots
// are those of their interface lists.
#include "BndScriptRig.h"
#include "bindings/bndBatches.h"
#include "clnApp/clnClientScripts.h"
#include "clnObjects/clnTimeMgr.h"
#include "wefa/wefaZslWindow.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslPtrMember.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// One row of the expected client batch. The rows carry two orders at once: the position in the
// table is the registration order, which the global wrapper ids must follow, and m_iOffset is the
// place of the type id. Moving a row therefore changes what the tests demand, even when its values
// stay the same.
struct SBndClientClass
{
    // The full script name, as it is handed to FindTypeByName and printed with a failure. A nested
    // class is spelled with its outer classes and dots, such as CObj.CBlendAnimDesc.CKey.
    const char* m_pkName;
    // Type id of the class less the type id of CClientWrap, whose own offset is 0. It is not the
    // position of the row: CHitTestObj is the third row but has offset 6, because offsets 2 to 5
    // belong to CTimeMgr, CObj and the two classes nested in CObj, which come much later in the
    // table.
    int32_t m_iOffset;
    // The answer expected from IsHandledByReference. It does not follow from the outer class:
    // CItemCtrl is true while its nested CItemCtrl.CItemPropCtrl is false.
    bool m_bByRef;
};

// Registration order, type offset and reference handling of the 134 classes.
const SBndClientClass kaxBndClientClasses[] = {
    {"CClientWrap", 0, false},
    {"CTimerObj", 1, false},
    {"CHitTestObj", 6, false},
    {"CHitTestList", 7, false},
    {"CCameraInfo", 10, false},
    {"CObjMgr", 17, false},
    {"CObjMgr.CRangeMarker", 11, false},
    {"CObjMgr.CObjLineConnection", 12, false},
    {"CObjMgr.CInfoIcon", 13, false},
    {"CObjMgr.CInfoText", 14, false},
    {"CObjMgr.CWaypointPath", 16, false},
    {"CObjMgr.CWaypointPath.CWaypoint", 15, false},
    {"CMiniMapMarkerInt", 18, false},
    {"CCardBitmapMgr", 23, false},
    {"CCardBitmap", 24, false},
    {"CTribeViewLayoutMgr", 32, false},
    {"CTribeViewLayoutMgr.CSingleLevelLayoutInfo", 29, false},
    {"CTribeViewLayoutMgr.CIconInfo", 30, false},
    {"CTribeViewLayoutMgr.CSlotInfo", 31, false},
    {"CUIMgr", 40, false},
    {"CUIMgr.TFeedbackFrame", 39, false},
    {"CCamera", 41, false},
    {"CCameraAnim", 42, false},
    {"CEvt_LoadLevelPreview", 44, false},
    {"CEvt_StartGame", 45, false},
    {"CEvt_RestartGame", 46, false},
    {"CEvt_CloseGame", 47, false},
    {"CEvt_AbandonGame", 48, false},
    {"CEvt_LoadGraphicSet", 49, false},
    {"CEvt_GamePlayCommand", 50, false},
    {"CEvt_AquirePlayerSlot", 51, false},
    {"CEvt_ClientDisconnect", 52, false},
    {"CEvt_PlaceObj", 53, false},
    {"CEvt_PlaceWall", 54, false},
    {"CEvt_ChatMsg", 55, false},
    {"CEvt_GenericEvent", 56, false},
    {"CEvt_GenericLongStringEvent", 57, false},
    {"CEvt_AiGenericStringEvent", 58, false},
    {"CEvt_RequestLevelInfo", 59, false},
    {"CEvt_DemoFlyThrough", 60, false},
    {"CEvt_LoadLevel", 61, false},
    {"CEvt_SaveLevel", 62, false},
    {"CEvt_SaveReplay", 63, false},
    {"CEvt_LoadReplay", 64, false},
    {"CEvt_OnDialogSceneStart", 65, false},
    {"CEvt_OnDialogSceneEnd", 66, false},
    {"CEvt_ChangePlayerSlot", 67, false},
    {"CEvt_PointBuyResult", 68, false},
    {"CEvt_UpdateSelectionGroup", 69, false},
    {"CEvt_SetPyramidSlotID", 70, false},
    {"CEvt_SaveQuestWindowSettings", 71, false},
    {"CEvt_SaveGuestStates", 72, false},
    {"IEvtInterface", 73, true},
    {"CInputController", 75, true},
    {"CCameraControllerBase", 76, true},
    {"CCameraControllerModule", 77, true},
    {"CClntHndl", 78, false},
    {"CObjList", 79, false},
    {"CScapeMgrCln", 81, false},
    {"CScapeMgrCln.CGrid", 80, false},
    {"CSoundMgrCln", 82, false},
    {"CForestClnMgr", 87, false},
    {"CForestClnMgr.CForestObjInfo", 85, false},
    {"CForestClnMgr.CForestDecoInfo", 86, false},
    {"CVisFXManager", 91, false},
    {"CVisFXManager.FXBlooming", 88, false},
    {"CVisFXManager.FXWeather", 89, false},
    {"CVisFXManager.FXLavaGlow", 90, false},
    {"CSubscriptionMgr", 92, false},
    {"CSkyMgr", 93, false},
    {"CClientInventory", 94, false},
    {"CSystemStats", 95, false},
    {"CClient", 98, false},
    {"CDiplomacyClnMgr", 101, false},
    {"CStatisticMgrClient", 102, false},
    {"CRegionMgrClient", 104, false},
    {"CRegionMgrClient.CNode", 103, false},
    {"CObjQueryCln", 105, false},
    {"CUTCmdSender", 107, false},
    {"CEffectMaterialMgr", 108, false},
    {"CIdiObjMgrClient", 109, false},
    {"CSequence", 110, false},
    {"CActorPreset", 111, false},
    {"CActor", 112, false},
    {"CPropCtrl", 128, false},
    {"CSeqCamera", 131, false},
    {"CTimeMgr", 2, false},
    {"CObj", 5, false},
    {"CObj.CBlendAnimDesc", 4, false},
    {"CObj.CBlendAnimDesc.CKey", 3, false},
    {"CGhost", 8, false},
    {"CObjPlaceCheckerCln", 9, false},
    {"CMiniMap", 19, true},
    {"CCard", 20, true},
    {"CTribeViewButton", 21, true},
    {"CProgressCard", 22, true},
    {"CCardStack", 25, true},
    {"CPyramid", 26, true},
    {"CPopUpHelp", 27, true},
    {"CCmdBarButton", 28, true},
    {"CFlyoutWnd", 33, true},
    {"CAlphaMaskedStaticCtrl", 34, true},
    {"CPyramidFrame", 35, true},
    {"CGraphStatic", 36, true},
    {"CDesktop", 43, true},
    {"CObjSelection", 74, false},
    {"CSoundEventMgrClient", 84, false},
    {"CSoundEventMgrClient.CSoundHandle", 83, false},
    {"CWallMapCln", 96, false},
    {"CEffect", 97, true},
    {"CGfxMgr", 100, false},
    {"CItemCtrl", 114, true},
    {"CItemCtrl.CItemPropCtrl", 113, false},
    {"CItemCtrlBmp", 115, true},
    {"CItemCtrlCut", 116, true},
    {"CItemCtrlBink", 117, true},
    {"CItemCtrlText", 118, true},
    {"CItemCtrlDayTime", 119, true},
    {"CItemCtrlParticle", 120, true},
    {"CItemCtrlLight", 121, true},
    {"CItemCtrlSound", 122, true},
    {"CItemCtrlFading", 123, true},
    {"CItemCtrlTimeFactor", 124, true},
    {"CItemCtrlWideScreen", 125, true},
    {"CTrackContainer", 126, true},
    {"CSeqTrackCtrl", 127, true},
    {"CSeqRuler", 130, true},
    {"IBaseTrack", 132, true},
    {"CGlobalTrack", 133, true},
    {"CLevelInfoClient", 99, false},
    {"CQuestMgrClient", 106, false},
    {"CItemPropView", 129, true},
    {"CUIFloatBox", 38, true},
    {"CUIVemlView", 37, true},
};

// Gives each test its own system and process with the class batches registered, since gtest builds
// a new fixture object per test. The helpers lead from a class name to its descriptor and from a
// class and slot to a method name, and the tests compare those answers with tables written out by
// hand.
class BndClientBatch : public ::testing::Test
{
protected:
    // A reference member has to be bound in the initializer list, but there is no process to bind
    // to until CreateProcess has run. The comma expression does both in order: create first, drop
    // that result, then dereference GetProcess.
    BndClientBatch() : m_rxProcess((m_xSystem.CreateProcess(cln::kiClientLibFlags), *m_xSystem.GetProcess())) {}
    // A failed ASSERT in SetUp makes gtest skip the test body, so the tests can look up
    // descriptors without asking first whether registration worked. It cannot move into the
    // constructor, because ASSERT macros return from the enclosing function and gtest does not
    // allow them there.
    void SetUp() override { ASSERT_TRUE(bnd::RegisterClassBatches(m_rxProcess, cln::EScriptRun::Game)); }

    // Takes the process as a parameter so that a test can ask a second process for the same name;
    // the overload below asks the fixture's own. The lookup goes from name to type id to
    // descriptor, and a result of null is possible as far as the callers are concerned: two tests
    // assert against it before they use the pointer.
    static CClassDesc* Desc(CZSLProcess& p_rxProcess, const char* p_pkName)
    {
        CTypeMgr& rxTypes = p_rxProcess.GetTypeMgr();
        return rxTypes.GetClassDesc(rxTypes.FindTypeByName(YStr(p_pkName)));
    }
    // Shorthand for the fixture's process. Many callers dereference the result at once, so a
    // misspelled or unregistered name can end the test run with a crash instead of a failed
    // expectation. The names of the client table are checked against null in
    // ClassesTakeTheirOffsetsInRegistrationOrder.
    CClassDesc* Desc(const char* p_pkName) { return Desc(m_rxProcess, p_pkName); }
    // Name of the method in one slot of a class, or an empty string when the slot has no entry.
    // That is what lets the tests write an expected empty slot as "". Only the name is compared,
    // so two overloads such as the op_Assign methods of CClntHndl look alike here; the full
    // signatures are checked against the manifest rows.
    std::string SlotName(const char* p_pkClass, int32_t p_iSlot)
    {
        const CMethodEntry* pkEntry = Desc(p_pkClass)->m_xMethods.GetEntry(p_iSlot);
        // Both branches are plain C strings, so the conditional has one type, and the std::string
        // returned is a copy that does not depend on the entry.
        return pkEntry != nullptr ? pkEntry->m_xSignature.m_sName.c_str() : "";
    }

    // Must stay declared before m_rxProcess. Members are initialized in the order of declaration,
    // whatever the initializer list says, and the reference is taken from this system.
    CZSLSystem m_xSystem;
    // Refers to the process that m_xSystem hands out and does not own it, so it is valid for as
    // long as the fixture's system is.
    CZSLProcess& m_rxProcess;
};

// Checks the numbering of the batch in one walk over the table: type ids through the offsets,
// global wrapper ids through the row order. The two must be kept apart. CTimeMgr follows
// CSeqCamera in the table, so its wrapper id has to be higher, yet its offset drops from 131 to 2.
TEST_F(BndClientBatch, ClassesTakeTheirOffsetsInRegistrationOrder)
{
    CClassDesc* pxWrap = Desc("CClientWrap");
    ASSERT_NE(pxWrap, nullptr);
    // CClientWrap has offset 0, so its type id is the base for the rest. Taking it from the
    // process keeps the test independent of how many types are registered ahead of the client
    // batch. With a base of 500, for example, CGhost at offset 8 would have to be type 508.
    const int32_t iBase = pxWrap->m_iTypeId;
    // Starts below zero so that a first wrapper id of 0 would still pass the strictly greater
    // check.
    int32_t iLastGlobal = -1;
    // A set drops duplicates, so its size after the loop counts distinct offsets. Two rows with
    // the same offset would leave it at 133 elements instead of 134.
    std::set<int32_t> aiOffsets;
    for (const SBndClientClass& rkClass : kaxBndClientClasses) {
        SCOPED_TRACE(rkClass.m_pkName);
        CClassDesc* pxClass = Desc(rkClass.m_pkName);
        // Fatal on purpose, because the expectations that follow dereference the pointer. The
        // first class that is not found ends the test, and the scoped trace names it.
        ASSERT_NE(pxClass, nullptr);
        EXPECT_EQ(pxClass->m_iTypeId, iBase + rkClass.m_iOffset);
        EXPECT_EQ(pxClass->IsHandledByReference(), rkClass.m_bByRef);
        // Ids are handed out as the descriptors are first made: in order.
        EXPECT_GT(pxClass->GetGlobalWrapperID(), iLastGlobal);
        // Each class is compared with its direct predecessor, which is enough to show that the ids
        // rise over the whole table. Gaps between ids are allowed; equal or falling ids are not.
        iLastGlobal = pxClass->GetGlobalWrapperID();
        aiOffsets.insert(rkClass.m_iOffset);
    }
    // The 134 offsets fill 0..133: no class sits between them.
    EXPECT_EQ(aiOffsets.size(), 134U);
    // A set is sorted, so the last element is the largest offset. None of the offsets in the table
    // is negative, and 134 different values with a maximum of 133 can then only be 0 to 133
    // without a gap. A class added to the batch changes both numbers and the one used for the next
    // batch.
    EXPECT_EQ(*aiOffsets.rbegin(), 133);
    // The batch after the client's begins right behind it.
    CTypeMgr& rxTypes = m_rxProcess.GetTypeMgr();
    // The last offset, 133, belongs to CGlobalTrack, so iBase + 134 is the first type id past the
    // batch.
    const CClassDesc* pkNext = rxTypes.GetClassDesc(iBase + 134);
    // Having no descriptor at that id is accepted as well as having another class there. What must
    // not happen is that CGlobalTrack turns up one id too late.
    EXPECT_TRUE(pkNext == nullptr || pkNext->m_sName != YStr("CGlobalTrack"));
    // Bases from the other batches.
    const std::pair<const char*, const char*> kaxBases[] = {{"CObj", "CObjBase"},
                                                            {"CMiniMap", "CWindow"},
                                                            {"CCmdBarButton", "CButton"},
                                                            {"CDesktop", "CPane"},
                                                            {"CSeqTrackCtrl", "CTrackCtrl"},
                                                            {"IBaseTrack", "CTrackBar"},
                                                            {"CItemCtrl", "CTrackElement"},
                                                            {"CItemPropView", "CScrollWindow2"},
                                                            {"CUIFloatBox", "CTextFloatBox"},
                                                            {"CUIVemlView", "CVemlView"},
                                                            {"CLevelInfoClient", "CLevelInfo"},
                                                            {"CTimeMgr", "CTimeMgrBase"},
                                                            {"CQuestMgrClient", "CQuestMgr"},
                                                            {"CSoundEventMgrClient", "CSoundEventMgr"},
                                                            {"CGfxMgr", "CGfxMgrBase"},
                                                            {"CWallMapCln", "CWallMap"},
                                                            {"CObjPlaceCheckerCln", "CObjPlaceChecker"},
                                                            {"CGhost", "CObj"},
                                                            {"CGlobalTrack", "IBaseTrack"}};
    // Compares type ids, not names, so a base has to be the very descriptor this process has under
    // that name. The last two rows stay inside the client batch: CGhost derives from CObj and
    // CGlobalTrack from IBaseTrack, with CObj at offset 5 ahead of CGhost at 8, and IBaseTrack at
    // 132 ahead of CGlobalTrack at 133.
    for (const auto& [pkClass, pkBase] : kaxBases) {
        EXPECT_EQ(Desc(pkClass)->m_iBaseTypeId, Desc(pkBase)->m_iTypeId) << pkClass;
    }
}

// Registers the same batches a second time, in another system, while the fixture's process is
// still alive. A class must get the same global wrapper id in both, and the second process must be
// able to turn that id back into its own type id.
TEST_F(BndClientBatch, ASecondProcessKeepsTheGlobalIds)
{
    CZSLSystem xSecond;
    xSecond.CreateProcess(cln::kiClientLibFlags);
    CZSLProcess& rxSecond = *xSecond.GetProcess();
    // Uses the same run kind as the fixture, so both processes are set up alike and any difference
    // in ids comes from registering twice.
    ASSERT_TRUE(bnd::RegisterClassBatches(rxSecond, cln::EScriptRun::Game));
    for (const SBndClientClass& rkClass : kaxBndClientClasses) {
        SCOPED_TRACE(rkClass.m_pkName);
        CClassDesc* pxFirst = Desc(rkClass.m_pkName);
        CClassDesc* pxOther = Desc(rxSecond, rkClass.m_pkName);
        ASSERT_NE(pxOther, nullptr);
        // Compares the ids class by class, by name. If the second registration handed out fresh
        // ids, the rows would fail here although each process on its own could still be in order.
        EXPECT_EQ(pxOther->GetGlobalWrapperID(), pxFirst->GetGlobalWrapperID());
        // The way back: given the second process and the shared id, the lookup must end at the
        // type id that this process uses for the class. Passing the process matters, since a
        // global id alone does not say whose type ids are wanted.
        EXPECT_EQ(ZslTypeOfGlobalId(&rxSecond, pxOther->GetGlobalWrapperID()), pxOther->m_iTypeId);
    }
}

// Checks the prefix rule from both ends: first what the type manager reports for the 134 classes,
// then what the script compiler does with variables declared of some of these types.
TEST_F(BndClientBatch, OnlyTheSoundHandleDemandsAPrefix)
{
    CTypeMgr& rxTypes = m_rxProcess.GetTypeMgr();
    for (const SBndClientClass& rkClass : kaxBndClientClasses) {
        // The one row that is expected to report "h". For the other 133 the prefix has to be the
        // empty string, so a prefix given to a further class by mistake fails under that class's
        // name.
        const bool bHandle = std::string(rkClass.m_pkName) == "CSoundEventMgrClient.CSoundHandle";
        EXPECT_STREQ(rxTypes.GetTypePrefix(Desc(rkClass.m_pkName)->m_iTypeId).c_str(), bHandle ? "h" : "")
            << rkClass.m_pkName;
    }
    // A compile error reads "compile: ..."; a run of a pending class fails later.
    const std::pair<const char*, bool> kaxDeclarations[] = {
        {"var CSoundEventMgrClient.CSoundHandle xSound;", false},
        {"var CSoundEventMgrClient.CSoundHandle hSound;", true},
        {"var CClntHndl xObj; var ^CObjMgr pxMgr; var CCamera xCam; var ^CUIMgr pxUI;", true},
    };
    // The first two rows differ only in the variable name: xSound is refused and hSound is
    // accepted, which ties the result to the prefix. The third row declares several other client
    // types, as values and as pointers, and has to compile as a whole.
    for (const auto& [pkBody, bCompiles] : kaxDeclarations) {
        const SBndRun xRun = BndRunScript(BndMainSource(std::string("        ") + pkBody + "\n"));
        // Calling rfind with position 0 only tests the start of the text, so the left side is true
        // when the output does not begin with "compile:". For xSound it does begin so, which gives
        // false and equals the expected false. A script that compiles and then fails while running
        // still counts as compiled.
        EXPECT_EQ(xRun.m_sPrinted.rfind("compile:", 0) != 0, bCompiles) << pkBody << ": " << xRun.m_sPrinted;
    }
}

// Three classes are tried that scripts reach through getters such as GetObjMgr, GetUIMgr and
// GetClient but cannot create. CObjList is the counterpart that can be created, and it shows that
// the form of the statement itself is accepted.
TEST_F(BndClientBatch, ClassesWithoutAConstructorAreNotMadeByScripts)
{
    // The bool says whether the body must compile. The accepted row also deletes what it creates,
    // so the script gives its object back when it runs.
    const std::pair<const char*, bool> kaxNews[] = {
        {"var ^CObjMgr px = new CObjMgr();", false},
        {"var ^CUIMgr px = new CUIMgr();", false},
        {"var ^CClient px = new CClient();", false},
        {"var ^CObjList px = new CObjList(); delete px;", true},
    };
    for (const auto& [pkBody, bCompiles] : kaxNews) {
        const SBndRun xRun = BndRunScript(BndMainSource(std::string("        ") + pkBody + "\n"));
        EXPECT_EQ(xRun.m_sPrinted.rfind("compile:", 0) != 0, bCompiles) << pkBody << ": " << xRun.m_sPrinted;
        // A refused row has to be refused for its new expression. If the message spoke of a
        // prefix, the variable name could be the cause, and the row would say nothing about
        // constructors; hence this check runs for the refused rows as well as for the accepted
        // one.
        EXPECT_EQ(xRun.m_sPrinted.find("prefix"), std::string::npos) << xRun.m_sPrinted;
    }
}

// Goes from the descriptors to their use by the window system: the 134 classes must report that
// they are bound, and a sample of window classes must be found by name through the script window
// system on top of the same CZSLSystem.
TEST_F(BndClientBatch, EveryClassIsBoundAndTheBoundWindowClassesMakeWindows)
{
    for (const SBndClientClass& rkClass : kaxBndClientClasses) {
        EXPECT_TRUE(Desc(rkClass.m_pkName)->IsBound()) << rkClass.m_pkName;
    }
    // Window resources naming a sequencer or game window class make that window.
    Weve::CZslWindowScriptSystem xWindows(m_xSystem);
    // The sample mixes sequencer controls with the game window class CCard. CWindow is not in the
    // client table; it is the base of CMiniMap and shows that the lookup also covers classes of
    // another batch.
    for (const char* pkWindow : {"CItemCtrlBmp", "CItemCtrlLight", "CItemPropView", "CSeqRuler", "CSeqTrackCtrl",
                                 "CTrackContainer", "CGlobalTrack", "CCard", "CWindow"}) {
        // A type id that stays at -1 cannot equal that of a registered class, so a FindClass that
        // reports success without filling in the id would still be noticed.
        int32_t iType = -1;
        EXPECT_TRUE(xWindows.FindClass(YStr(pkWindow), iType)) << pkWindow;
        // The id found by the window system must be the one of the fixture's process, which holds
        // because xWindows was built on the fixture's system. Both checks are non-fatal, so one
        // missing class does not hide the others.
        EXPECT_EQ(iType, Desc(pkWindow)->m_iTypeId) << pkWindow;
    }
}

// Follows two methods down the item controls. Copy sits in slot 131 of CTrackElement and is still
// there in CItemCtrl, which adds GetPropCtrl in slot 142; the eleven concrete controls then show
// both slots empty. An emptied slot keeps its place, so the slots around it keep their numbers.
TEST_F(BndClientBatch, ItemControlsHideCopyAndThePropertyControl)
{
    EXPECT_EQ(SlotName("CTrackElement", 131), "Copy");
    EXPECT_EQ(SlotName("CItemCtrl", 131), "Copy");
    EXPECT_EQ(SlotName("CItemCtrl", 142), "GetPropCtrl");
    // Slots that must have no entry in CItemCtrl. Slots 0 and 1 are where the concrete controls
    // have constructor and destructor, and slot 2 is where assigning classes have op_Assign.
    for (int32_t iSlot : {0, 1, 2, 121, 130}) {
        EXPECT_EQ(SlotName("CItemCtrl", iSlot), "") << iSlot;
    }
    for (const char* pkItem :
         {"CItemCtrlBmp", "CItemCtrlCut", "CItemCtrlBink", "CItemCtrlText", "CItemCtrlDayTime", "CItemCtrlParticle",
          "CItemCtrlLight", "CItemCtrlSound", "CItemCtrlFading", "CItemCtrlTimeFactor", "CItemCtrlWideScreen"}) {
        // The highest slot is 142, the one CItemCtrl adds, so the count is 143. The same number
        // for all eleven controls means that none of them adds a slot, and that hiding two methods
        // does not make the table shorter.
        EXPECT_EQ(Desc(pkItem)->m_xMethods.GetSlotCount(), 143) << pkItem;
        EXPECT_EQ(SlotName(pkItem, 0), "constructor") << pkItem;
        EXPECT_EQ(SlotName(pkItem, 1), "destructor") << pkItem;
        // Expected empty although the base class answers "Copy" for the same slot, so the lookup
        // has to reflect the concrete class and must not fall back to the inherited entry. The
        // same goes for slot 142 and GetPropCtrl.
        EXPECT_EQ(SlotName(pkItem, 131), "") << pkItem;
        EXPECT_EQ(SlotName(pkItem, 142), "") << pkItem;
    }
}

// Slot 2 is the place where a class offers its own assignment. The test holds this for classes
// without a base, then looks at three special cases: a derived class that hides inherited
// assignments, and two records whose slot 2 is an ordinary method.
TEST_F(BndClientBatch, AssignmentIsOfferedByFiveRootClassesOnly)
{
    // The complete list of root classes that may have op_Assign in slot 2. A root class that gains
    // or loses its assignment has to be changed here too.
    const std::set<std::string> ksAssigning = {"CCardBitmap", "CClntHndl", "CObjList",
                                               "CSoundEventMgrClient.CSoundHandle", "CRegionMgrClient.CNode"};
    for (const SBndClientClass& rkClass : kaxBndClientClasses) {
        // A base type id of 0 or more means the class has a base, and a negative one means it is a
        // root. Derived classes are skipped because their slot 2 comes from another class's
        // layout.
        if (Desc(rkClass.m_pkName)->m_iBaseTypeId >= 0) {
            continue;
        }
        // Compares two truth values, so it works in both directions: the five listed classes must
        // have op_Assign in slot 2, and the other roots must not. CObjMgr, for example, gives
        // false on both sides and passes.
        EXPECT_EQ(SlotName(rkClass.m_pkName, 2) == "op_Assign", ksAssigning.count(rkClass.m_pkName) == 1)
            << rkClass.m_pkName;
    }
    // The selection takes the list's but hides both assignments.
    EXPECT_EQ(SlotName("CObjSelection", 2), "");
    // Slots 2 and 22 are where the inherited assignments would be. They stay in the table as empty
    // slots, and the class's own op_Assign comes later, in slot 34.
    EXPECT_EQ(SlotName("CObjSelection", 22), "");
    EXPECT_EQ(SlotName("CObjSelection", 34), "op_Assign");
    // Slot 2 of the layout's icon and slot records is a method.
    EXPECT_EQ(SlotName("CTribeViewLayoutMgr.CIconInfo", 2), "GetWindow");
    // This is why slot 2 cannot be taken for an assignment from its number alone. Code that copies
    // a value has to look at what the slot holds, which the next test checks through the compiler.
    EXPECT_EQ(SlotName("CTribeViewLayoutMgr.CSlotInfo", 2), "AddXtra");
}

// Runs complete scripts through the compiler, each with the result it must give. The four refused
// sources cover the ways a value gets copied: assignment for either record, a parameter by value
// and a returned value. The two accepted ones show that the same record works by reference, and
// that a class with a real op_Assign can be assigned.
TEST_F(BndClientBatch, IconAndSlotRecordsAreNeverCopiedThroughTheirSlotTwo)
{
    // Slot 2 of these records is GetWindow or AddXtra: an assignment, a
    // by-value parameter or a returned value would call it.
    const std::pair<std::string, bool> kaxSources[] = {
        {BndMainSource("        var CTribeViewLayoutMgr.CIconInfo xA; var CTribeViewLayoutMgr.CIconInfo xB;\n"
                       "        xA = xB;\n"),
         false},
        {BndMainSource("        var CTribeViewLayoutMgr.CSlotInfo xA; var CTribeViewLayoutMgr.CSlotInfo xB;\n"
                       "        xA = xB;\n"),
         false},
        {"class CTake\n"
         "    export static proc void Take(CTribeViewLayoutMgr.CIconInfo p_xInfo) endproc\n"
         "endclass\n",
         false},
        {"class CMake\n"
         "    export static proc CTribeViewLayoutMgr.CSlotInfo Make()\n"
         "        var CTribeViewLayoutMgr.CSlotInfo xSlot; return xSlot;\n"
         "    endproc\n"
         "endclass\n",
         false},
        // By reference and through slot 2 by its name they compile.
        {"class CTake\n"
         "    export static proc void Take(ref CTribeViewLayoutMgr.CIconInfo p_rxInfo) p_rxInfo.GetWindow(); endproc\n"
         "endclass\n",
         true},
        {BndMainSource("        var CClntHndl xA; var CClntHndl xB; xA = xB;\n"), true},
    };
    for (const auto& [krSource, bCompiles] : kaxSources) {
        const SBndRun xRun = BndRunScript(krSource);
        // For the first source the output must begin with "compile:", which makes the left side
        // false and equal to the expected false. The source is printed with a failure, since
        // several rows have no other name.
        EXPECT_EQ(xRun.m_sPrinted.rfind("compile:", 0) != 0, bCompiles) << krSource << ": " << xRun.m_sPrinted;
        // As with the refused constructors, no output may speak of a prefix, so that a refusal is
        // about the copy and not about the names chosen in the source.
        EXPECT_EQ(xRun.m_sPrinted.find("prefix"), std::string::npos) << xRun.m_sPrinted;
    }
}

// The slot rows of the reviewed layout from one slot on, without the marks
// of what is not bound yet and of natives that take the call.
std::vector<std::string> BndManifestRows(const std::string& p_krClass, int32_t p_iFirstSlot)
{
    // A file that cannot be opened is not reported here. The loop then reads nothing and the
    // function returns no rows, which shows up as a mismatch because the callers' expected tables
    // are not empty.
    std::ifstream xFile(std::string(TL_BND_MANIFEST_DIR) + "/bndClient.manifest");
    std::vector<std::string> vsRows;
    bool bInClass = false;
    for (std::string sLine; std::getline(xFile, sLine);) {
        if (sLine.rfind("class ", 0) == 0) {
            // The space after the name makes the match exact: looking for "class CObj " accepts
            // neither CObjMgr nor CObj.CBlendAnimDesc. Any other class line sets the flag back to
            // false, so rows are taken from the wanted class only.
            bInClass = sLine.rfind("class " + p_krClass + " ", 0) == 0;
        } else if (bInClass && sLine.rfind("  slot ", 0) == 0 && std::stoi(sLine.substr(7)) >= p_iFirstSlot) {
            // Both marks are cut wherever they occur in the row, since bound and unbound methods
            // must compare alike. "  slot 3 ctx static void Foo()" becomes "  slot 3 static void
            // Foo()". The trailing space belongs to the mark; without it two spaces would remain
            // and the row would no longer equal the expected text.
            for (const std::string& krMark : {std::string("pending "), std::string("ctx ")}) {
                // Searches again from the start after each cut, so repeated marks go too. It ends
                // because each round makes the line shorter.
                for (size_t iAt = sLine.find(krMark); iAt != std::string::npos; iAt = sLine.find(krMark)) {
                    sLine.erase(iAt, krMark.size());
                }
            }
            // The row is kept with its "  slot N " beginning, so comparing rows also compares the
            // slot numbers. The rows stay in the order of the manifest.
            vsRows.push_back(sLine);
        }
    }
    return vsRows;
}

// Compares three things per class: the hand-written list, the rows of the reviewed manifest, and
// the slot count of the registered descriptor. The list therefore ties the reviewed layout to what
// registration really built.
TEST_F(BndClientBatch, MethodTablesEqualTheInterfaceLists)
{
    // Each class comes with its first compared slot and the signatures from there on without a
    // gap. A signature's position gives its slot number, so inserting or removing one in the
    // middle moves all that follow, and with them the indexes compiled scripts call. Overloads are
    // separate rows, and their order counts as well.
    const std::pair<const char*, std::pair<int32_t, std::vector<std::string>>> kaxTables[] = {
        {"CClientWrap",
         {3,
          {"static void ApplyGfxComponentLOD()",
           "static vec3 CalcWorldSpaceDisplacement(vec3 p_kvrOldLookAt, vec3 p_kvrEye, real p_fScreenDX, real p_fScreenDY)",
           "static bool CanDoWindowMode()",
           "static bool DefineStandardCursor(int p_iCursor, string p_sFilename)",
           "static void DumpSelObjName()",
           "static void EnableAlternativeHitpointbarRendering(bool p_bEnabled)",
           "static void EnableFlatshades(bool p_bEnabled)",
           "static void EnableLevelIcons(bool p_bEnabled)",
           "static void EnableLevelIconsOnSelection(bool p_bEnabled)",
           "static void EnableMouseWrapAutoReset()",
           "static int FindGfxLOD()",
           "static int GetAllocatedMemoryYDL()",
           "static ref CCardBitmapMgr GetBitmapMgr()",
           "static ^CCamera GetCamera()",
           "static ref CClient GetClient()",
           "static string GetDedicatedAutoConnect()",
           "static ^CDesktop GetDesktop()",
           "static ref CDiplomacyClnMgr GetDiplomacyMgr()",
           "static ref CDragBox GetDragBox()",
           "static bool GetFOWEnabled()",
           "static ref CForestClnMgr GetForestMgr()",
           "static ref CFormPreview GetFormPreview()",
           "static real GetFullScreenGamma()",
           "static int GetGfxComponentLOD(int p_iComponent)",
           "static int GetGfxComponentLODLimit(int p_iComponent)",
           "static int GetGfxLOD()",
           "static int GetGfxLODCnt()",
           "static ref CGfxMgr GetGfxMgr()",
           "static ref CGameAttribs GetGlobalAttribs()",
           "static bool GetLevelIconsEnabled()",
           "static bool GetLevelIconsOnSelectionEnabled()",
           "static ref CObjMgr GetObjMgr()",
           "static ref CVeskConfig GetVeskConfig()",
           "static ^CRegionMgrClient GetRegionMgr()",
           "static void GetResolution(ref int po_irWidth, ref int po_irHeight)",
           "static ref CScapeMgrCln GetScapeMgr()",
           "static ref CObjSelection GetSelection()",
           "static bool GetShowPassability()",
           "static bool GetShowPassabilityNeg()",
           "static bool GetShowPassabilityPos()",
           "static ref CSkyMgr GetSkyMgr()",
           "static ref CSoundEventMgrClient GetSoundEventMgrClient()",
           "static ref CStatisticMgrClient GetStatisticMgr()",
           "static ref CUIMgr GetUIMgr()",
           "static ^CUTCmdSender GetUTCmdSender()",
           "static string GetZemRelPath()",
           "static ref CPropDB GetUserProfile()",
           "static ref CUserProfileList GetUserProfileList()",
           "static string GetUserProfileValue(string p_ksrPath, string p_ksrDefValue)",
           "static int GetUserProfileValueI(string p_ksrPath, int p_iDefValue)",
           "static string GetUserSettingsDir()",
           "static bool HasServer()",
           "static int IsFullScreen()",
           "static bool IsProfiling()",
           "static bool IsServerExeRunning()",
           "static bool IsServerProcessRunning()",
           "static int LoadUserCursor(string p_sFilename)",
           "static void LogError(string p_ksrModule, string p_ksrText)",
           "static void LogInfo(string p_ksrModule, string p_ksrText)",
           "static void LogSpam(string p_ksrModule, string p_ksrText)",
           "static void LogWarning(string p_ksrModule, string p_ksrText)",
           "static bool PlayBink(string p_sFilename)",
           "static bool ProfilingStart()",
           "static bool ProfilingStop(string p_krsCSVOutput)",
           "static bool ResetAllCursors()",
           "static bool ResetStandardCursor(int p_iCursor)",
           "static void RestoreDefaultLOD()",
           "static void SetCamera(CCamera p_kxrCamera)",
           "static void SetDedicatedAutoConnect(string p_sSpec)",
           "static void SetFOWEnabled(bool p_bEnabled)",
           "static void SetFullColorClear(bool p_bFullClear)",
           "static void SetFullScreenGamma(real p_kfGamma)",
           "static void SetGfxComponentLOD(int p_iComponent, int p_iLOD)",
           "static void SetGfxLOD(int p_iLOD)",
           "static void SetProcRefRender(procref<void> p_pxRender)",
           "static void SetProcRefTick(procref<void> p_pxTick)",
           "static void SetResolution(int p_iWidth, int p_iHeight)",
           "static void SetUserProfileValue(string p_ksrPath, int p_iDefValue)",
           "static void SetUserProfileValue(string p_ksrPath, string p_ksrValue)",
           "static void ShowPassability(bool p_bShowPos, bool p_bShowNeg)",
           "static void StartLocalServer()",
           "static void SwitchClientShell()",
           "static void SwitchServerShell()",
           "static bool SwitchSpectator(int p_iPlayerID)",
           "static void ToggleFullScreen()",
           "static void UpdateUserProfile()"}}},
        {"IEvtInterface",
         {3,
          {"void Evt_OnChangeRegion(CGuid p_krxGUID)",
           "void Evt_OnChangeSelection()",
           "void Evt_OnCloseGame()",
           "void Evt_OnConnectFailed()",
           "void Evt_OnCreateObj(CClntHndl p_kxrObj)",
           "void Evt_OnCreateRegion(CGuid p_krxGUID)",
           "bool Evt_OnDefaultSCEvent(^CObj p_pxTarget, bitset p_dwID)",
           "void Evt_OnDeleteEntry(CClntHndl p_kxrObj)",
           "void Evt_OnDeleteRegion(CGuid p_krxGUID)",
           "void Evt_OnDialogSceneEnd(string p_ksrScene)",
           "void Evt_OnDialogSceneStart(string p_ksrScene)",
           "void Evt_OnFilterHoveredObjects(ref CObjList po_xrObjList, bitset p_dwCurModifier)",
           "void Evt_OnFirstVisibleFrame()",
           "void Evt_OnGameAttribsUpdate()",
           "void Evt_OnGameSpeedSet(int p_iPlayerID, real p_fGameSpeed)",
           "void Evt_OnGameSpyErrorReason(string p_ksrErrorReason)",
           "void Evt_OnGameSpyInitFailed()",
           "void Evt_OnGenericLongStringEvent(string p_ksrEvent)",
           "void Evt_OnGenericSCEvent(^CObj p_pxTarget, int p_iID)",
           "void Evt_OnGenericServerEvent(string p_ksrEvent)",
           "void Evt_OnIcedEffect(^CObj p_pxTarget)",
           "void Evt_OnLevelInfoUpdate(bitset p_dwUpdateFlags)",
           "void Evt_OnNewstickerEvent(CNewsTickerData p_kxrData)",
           "void Evt_OnPause(int p_iPlayerID)",
           "void Evt_OnPlayerChanged()",
           "void Evt_OnPlayerChangedTechTree(CStringArray p_krasChanges)",
           "void Evt_OnPoisonedEffect(^CObj p_pxTarget)",
           "void Evt_OnProcessBegin(bitset p_dwProcessType)",
           "void Evt_OnProcessEnd(bitset p_dwProcessType)",
           "void Evt_OnProcessFraction(real p_fFraction, string p_ksrDescription)",
           "void Evt_OnProcessUpdate(bitset p_dwProcessType, string p_ksrUpdateString)",
           "void Evt_OnProjectileImpact(^CObj p_pxProjectile, ^CObj p_pxTarget)",
           "void Evt_OnProxyServerStarted()",
           "void Evt_OnSequenceEnd(string p_ksrSeqName, string p_ksrCameraData, bool p_bQuitAfterSequence)",
           "void Evt_OnSequenceStart(string p_ksrSeqName)",
           "void Evt_OnServerClosed()",
           "void Evt_OnServerNotFound()",
           "void Evt_OnServerStarted(bool p_bNetwork)",
           "void Evt_OnShutInstance()",
           "void Evt_OnSortHitTestList(ref CHitTestList po_xrHitTestList)",
           "void Evt_OnStartGame()",
           "void Evt_OnUnpause(int p_iPlayerID)",
           "void Evt_OnUpdateQuest()",
           "void Evt_OnUpdateRegionTree()",
           "void Evt_OnUpdateSelectionTimer(ref CObjMgr p_rxObjMgr, CDragBox p_krxDragBox)",
           "void Evt_OnUserProfileChanged()",
           "static ^IEvtInterface GetCurEvtInterface()"}}},
        {"CObj",
         {108,
          {"void Delete()",
           "void GetAllAnims(ref CStringArray po_xrAnims)",
           "vec3 GetBBoxCorner(int p_iIndex)",
           "string GetClassName()",
           "ref CSimpleAttribs GetClientLocalAttribs()",
           "bitset GetCurrentAnimFlags()",
           "int GetCurrentAnimFrame()",
           "real GetCurrentAnimLength()",
           "int GetCurrentAnimMode()",
           "string GetCurrentAnimName()",
           "string GetCurrentGFXName()",
           "vec3 GetFuturePos(CGameTime p_xTime)",
           "Quat GetFutureRot(CGameTime p_xTime)",
           "string GetGraphicSetEntryName()",
           "^CObj GetGroupedParentObj()",
           "^CObj GetGroupedRootParentObj()",
           "CClntHndl GetHandle()",
           "^CClientInventory GetInventory()",
           "bool GetLinkDesc(int p_iLink, ref vec3 po_vrPos, ref Quat po_qrRot, ref CFourCC po_xrFCC)",
           "int GetLinkID(CFourCC p_kxrFCC)",
           "bool GetLinkPosObj(string p_krsLink, ref vec3 po_rvPos)",
           "bool GetLinkPosRotWorld(CFourCC p_krxLink, ref vec3 po_rvPos, ref Quat po_rqRot)",
           "string GetMaterialEffectGFX(CClntHndl p_khrObject)",
           "string GetMaterialEffectGFX(CClntHndl p_khrObject, vec3 p_krvPos)",
           "string GetMaterialEffectSFX(CClntHndl p_khrObject, vec3 p_krvPos)",
           "string GetMaterialEffectSFX(CClntHndl p_khrObject)",
           "int GetNumLinks()",
           "CClntHndl GetPoisonEffect()",
           "real GetRadius()",
           "int GetSelectionType()",
           "vec3 GetSize()",
           "CClntHndl GetTrapEffect()",
           "bool IsEnemy()",
           "bool IsSelected()",
           "bool IsVisible()",
           "void LinkGfx(int p_iLink, string p_ksrGfx)",
           "void RemoveDebugText()",
           "void SetAnim(string p_ksrAnim, int p_iAnimMode, int p_iStartFrame)",
           "void SetBlendAnim(CObj.CBlendAnimDesc p_kxrDesc)",
           "void SetDebugText(string p_ksrText, vec3 p_kvrRelPos)",
           "void SetName(string p_ksrName)",
           "void SetPoisonEffect(CClntHndl p_hFX)",
           "void SetPos(vec3 p_kvrPos)",
           "void SetSLEAnim(string p_ksrAnim, int p_iNumLoops, bool p_bStart, bool p_bEnd)",
           "void SetSLEAnim(string p_ksrAnim, int p_iNumLoops, bool p_bStart, bool p_bEnd, ref real po_frLength)",
           "void SetSelectionType(int p_iType)",
           "void SetTrapEffect(CClntHndl p_hFX)",
           "string ToString()"}}},
        {"CCameraControllerBase",
         {5,
          {"bool AddControllerModule(^CCameraControllerModule p_pxModule)",
           "void AllModulesUpdateFromCamera()",
           "void AllModulesUpdateFromCamera(^CCamera p_pxCamera)",
           "void CalcFreeCameraPoints(vec3 p_kvrCurEye, vec3 p_kvrCurLookAt, ref vec3 po_vrNewEye, ref vec3 po_vrNewLookAt)",
           "bool CamInterpolateFloat(ref real po_rfSrc, real p_fTgt, real p_fFactor)",
           "bool CamInterpolateVec3(ref vec3 po_rvSrc, vec3 p_vTgt, real p_fFactor)",
           "void CheckScreenBorders(int p_iPosX, int p_iPosY, ref bitset po_rdwBorders)",
           "real CheckScreenBordersLoose(int p_iPosX, int p_iPosY, ref bitset po_rdwBorders)",
           "bool DesktopWindowIsHovered()",
           "void EnableMouseWrapAutoReset()",
           "void FromCameraToModule(^CCamera p_pxCamera, string p_sModuleName)",
           "^CCamera GetCamera()",
           "bool GetClampToWorld()",
           "^CCameraControllerModule GetControllerModule(string p_sModuleName)",
           "^CCameraControllerModule GetCurrentModule()",
           "vec3 GetEye()",
           "real GetFOV()",
           "bool GetFollowGround()",
           "bool GetGroundSnapping()",
           "real GetInterpolatedBoundingBase(real p_fX, real p_fY)",
           "real GetInterpolatedBoundingHeight(real p_fX, real p_fY)",
           "vec3 GetLookAt()",
           "static real GetMousePanSpeed()",
           "^CCameraControllerModule GetNextModule()",
           "int GetScreenBorderMargin()",
           "real GetSmoothHeight(real p_fX, real p_fY)",
           "vec3 GetSnapOffset()",
           "real GetTransitionSpeed()",
           "vec3 GetUp()",
           "bool Init()",
           "void SetCamera(^CCamera p_pxCamera)",
           "void SetCameraTarget(vec3 p_vPos, bool p_bImmediate)",
           "void SetCameraTarget(vec3 p_vPos)",
           "void SetClampToWorld(bool p_bClamp)",
           "void SetEye(vec3 p_vEye)",
           "void SetEyeAndLookat(vec3 p_vEye, vec3 p_vLookAt, bool p_bImmediate)",
           "void SetEyeAndLookat(vec3 p_vEye, vec3 p_vLookAt)",
           "void SetFOV(real p_fFOV)",
           "void SetFollowGround(bool p_bFollow)",
           "void SetGroundSnapping(bool p_bSnap)",
           "void SetLookAt(vec3 p_vLookAt)",
           "void SetModuleCamera(string p_sModuleName, ^CCamera p_pxCamera)",
           "void SetModuleCamera(string p_sModuleName, vec3 p_vEye, vec3 p_vLookAt, vec3 p_vUp, real p_fFOV)",
           "void SetModuleEye(string p_sModuleName, vec3 p_vEye)",
           "void SetModuleFOV(string p_sModuleName, real p_fFOV)",
           "void SetModuleLookAt(string p_sModuleName, vec3 p_vLookAt)",
           "void SetModuleUp(string p_sModuleName, vec3 p_vUp)",
           "static void SetMousePanSpeed(real p_fVal)",
           "void SetScreenBorderMargin(int p_iMargin)",
           "void SetSnapOffset(vec3 p_vOfs)",
           "void SetTransitionSpeed(real p_fSpeed)",
           "void SetUp(vec3 p_vUp)",
           "bool Shut()",
           "bool SnapOnGround(ref vec3 po_rvEye, ref vec3 po_rvLookAt)",
           "bool SnapOnGround()",
           "bool SwitchToModule(string p_sModuleName)",
           "void UpdateCamera()",
           "void UpdateCameraFromDevice()"}}},
        {"CMiniMap",
         {130,
          {"void DestroyMarker(^CMiniMapMarkerInt p_pxMarker)",
           "void DestroyMarkerByID(string p_ksrID)",
           "void DumpMarkers()",
           "void EnableLayers(bitset p_dwLayers)",
           "int GetBorderWidth()",
           "int GetColorMode()",
           "bitset GetEnabledLayers()",
           "bool GetFollowCamera()",
           "bool GetMapPing()",
           "real GetZoomFactor()",
           "^CMiniMapMarkerInt NewMarker(string p_ksrID, vec3 p_krvPos, color p_kxColor, real p_fSize, bool p_bAbsSize, real p_fTimeToLive, real p_fFrequency, bool p_bVisible, bool p_bActive)",
           "^CMiniMapMarkerInt NewMarkerReuse(string p_ksrID, vec3 p_krvPos, color p_kxColor, real p_fSize, bool p_bAbsSize, real p_fTimeToLive, real p_fFrequency, bool p_bVisible, bool p_bActive)",
           "void SetBorderWidth(int p_iBorder)",
           "void SetColorMode(int p_iColorMode)",
           "void SetDestinationSize(point p_kxrSize)",
           "void SetFollowCamera(bool p_bValue)",
           "void SetMapPing(bool p_bValue)",
           "void SetZoomFactor(real p_fZoomFactor)",
           "void Update()",
           "void UpdateBackground()"}}},
        {"CClntHndl",
         {0,
          {"void constructor()", "void destructor()", "ref CClntHndl op_Assign(CClntHndl p_krxOther)", "int AsInt()",
           "^CObj GetObj()", "void Invalidate()", "bool IsValid()", "bool op_NotEqual(CClntHndl p_krxObjHndl)",
           "ref CClntHndl op_Assign(int p_iData)", "bool op_Equal(CClntHndl p_krxObjHndl)"}}},
    };
    for (const auto& [pkClass, kxTable] : kaxTables) {
        std::vector<std::string> vsWanted;
        // Counts on from the first compared slot. For CMiniMap it starts at 130, and the 20 rows
        // take slots 130 to 149.
        int32_t iSlot = kxTable.first;
        for (const std::string& rkRow : kxTable.second) {
            // Builds the text in the form the manifest uses, two leading spaces included, because
            // the rows are compared as whole strings. The number is used first and then raised, so
            // the first row gets kxTable.first itself.
            vsWanted.push_back("  slot " + std::to_string(iSlot++) + " " + rkRow);
        }
        const std::vector<std::string> vsRows = BndManifestRows(pkClass, kxTable.first);
        // Whole lists are compared, so a missing, extra or swapped row fails, and gtest prints
        // both sides.
        EXPECT_EQ(vsRows, vsWanted) << pkClass;
        // After the loop iSlot is one past the last row, which is the slot count the class must
        // have: 150 for CMiniMap, or 10 for CClntHndl, whose ten rows start at 0. This catches a
        // registered slot that neither the list nor the manifest knows.
        EXPECT_EQ(Desc(pkClass)->m_xMethods.GetSlotCount(), iSlot) << pkClass;
    }
}

// ---- the batches complete ----

// One class of a reviewed layout: its own slots [first, end), their rows
// without the marks of natives that take the call or are not written yet,
// and what is pending.
struct SBndLayoutClass
{
    // First slot the class adds itself. Slots below it are not looked at when the class is
    // compared with its interface list.
    int32_t m_iFirst = 0;
    // One past the last own slot, so the number of own slots is m_iEnd - m_iFirst.
    int32_t m_iEnd = 0;
    // Set when the class line itself carries the word pending, independent of any pending rows
    // below it.
    bool m_bPending = false;
    // Rows by slot number, taken from "slot" lines only. A slot that is left empty on purpose has
    // the row "-", which is different from a slot that has no row at all.
    std::map<int32_t, std::string> m_xRows;
    // Kind and number of the pending rows, such as "slot 10", without the class name. Answer and
    // override rows are included here although m_xRows leaves them out.
    std::vector<std::string> m_vsPendingRows;
};

// A slot, answer or override row: its words after the slot number, with
// "ctx" and "pending" among the leading marks dropped; po_rbPending tells
// whether "pending" was one.
std::string BndLayoutRow(std::istringstream& p_rxWords, bool& po_rbPending)
{
    std::string sRow;
    po_rbPending = false;
    for (std::string sWord; p_rxWords >> sWord;) {
        // "static" is treated as a mark so that the loop looks past it for further marks, but
        // unlike the other two it is part of the signature and is kept in the row.
        const bool bMark = sWord == "static" || sWord == "ctx" || sWord == "pending";
        po_rbPending = po_rbPending || sWord == "pending";
        if (!bMark || sWord == "static") {
            sRow += sWord + " ";
        }
        // The first word that is not a mark ends the search, and the rest of the line is taken
        // unchanged. From "ctx static pending void Foo(int p_iA)" the loop drops ctx and pending,
        // collects "static void " and returns "static void Foo(int p_iA)", with po_rbPending set.
        if (!bMark) {
            std::string sRest;
            std::getline(p_rxWords, sRest);
            // The rest of the line begins with the space that followed the word, so the space
            // collected behind that word is cut off first. For an empty slot the word is "-" and
            // the rest is empty, which gives exactly "-".
            return sRow.substr(0, sRow.size() - 1) + sRest;
        }
    }
    // Reached only when the row held nothing but marks or no words at all, so there is no
    // signature to return.
    return sRow;
}

// Reads a manifest into one entry per class. A class line opens an entry, and the slot, answer and
// override rows after it belong to that entry until the next class line. Other lines are passed
// over. A file that cannot be opened gives an empty map and no error, so callers that need the
// file have to check for it themselves.
std::map<std::string, SBndLayoutClass> BndReadLayout(const std::filesystem::path& p_krFile)
{
    std::map<std::string, SBndLayoutClass> xClasses;
    std::ifstream xFile(p_krFile);
    // Null until the first class line, and rows ahead of that line are ignored for this reason. It
    // may point into the map while classes are added, because inserting into a std::map does not
    // move the existing elements.
    SBndLayoutClass* pxCurrent = nullptr;
    for (std::string sLine; std::getline(xFile, sLine);) {
        std::istringstream xWords(sLine);
        std::string sWord;
        // Reading by words skips leading spaces, so indentation does not matter here. A blank line
        // leaves the word empty and matches none of the kinds.
        xWords >> sWord;
        if (sWord == "class") {
            std::string sName;
            xWords >> sName;
            pxCurrent = &xClasses[sName];
            const size_t iSlots = sLine.find(" slots ");
            // The 7 is the length of " slots ". For a class line with " slots 130..150", stoi
            // reads 130 and stops at the first dot. A class line is expected to carry such a
            // range.
            pxCurrent->m_iFirst = std::stoi(sLine.substr(iSlots + 7));
            // The search for the two dots starts at the range, so dots earlier in the line, as in
            // a nested class name, are not taken for it. In the example it reads 150, which makes
            // 130 to 149 the own slots.
            pxCurrent->m_iEnd = std::stoi(sLine.substr(sLine.find("..", iSlots) + 2));
            // The spaces on both sides make sure that pending is a word of its own. One more space
            // is added to the line so that the word is also found when it stands last.
            pxCurrent->m_bPending = (sLine + " ").find(" pending ") != std::string::npos;
        } else if ((sWord == "slot" || sWord == "answer" || sWord == "override") && pxCurrent != nullptr) {
            int32_t iSlot = 0;
            // Takes the slot number off the stream first, because BndLayoutRow expects to start at
            // the word behind it.
            xWords >> iSlot;
            bool bPending = false;
            const std::string sRow = BndLayoutRow(xWords, bPending);
            if (bPending) {
                // Keeps the kind of row along with the number, since a slot row and an answer or
                // override row can carry the same slot number.
                pxCurrent->m_vsPendingRows.push_back(sWord + " " + std::to_string(iSlot));
            }
            // Answer and override rows count for what is pending, but their text is not stored: it
            // would overwrite the class's own row of the same number.
            if (sWord == "slot") {
                pxCurrent->m_xRows[iSlot] = sRow;
            }
        }
    }
    return xClasses;
}

// What a layout still leaves pending, as "Class" or "Class slot N".
std::vector<std::string> BndPendingMarks(const std::filesystem::path& p_krFile)
{
    // Collects the marks class by class in the alphabetical order of the map. A pending class
    // comes as its bare name, followed by its pending rows as "Class slot 10". An empty result
    // means nothing is left, or that the file had no classes.
    std::vector<std::string> vsMarks;
    for (const auto& [krName, krClass] : BndReadLayout(p_krFile)) {
        if (krClass.m_bPending) {
            vsMarks.push_back(krName);
        }
        for (const std::string& krRow : krClass.m_vsPendingRows) {
            vsMarks.push_back(krName + " " + krRow);
        }
    }
    return vsMarks;
}

// Get of the time manager is static: the descriptor's static dispatcher
// serves it, the instance dispatcher leaves it to that one.
TEST_F(BndClientBatch, TheTimeManagersGetReachesTheStaticDispatcher)
{
    CVMContext& rxCtx = m_rxProcess.GetDefCtx();
    // The height of the stack before the call. The test finds the result at this position and
    // returns the stack to it at the end.
    const int32_t iTop = rxCtx.m_xStack.GetTop();
    // Makes room for the result: this cell lies at iTop, which is where the returned reference is
    // read from after the call.
    rxCtx.m_xStack.PushDW(0);
    // Slot 19 is "static ref CTimeMgr Get()" in the interface list, so the static dispatcher must
    // accept it.
    EXPECT_TRUE(Desc("CTimeMgr")->CallStatic(19, &rxCtx));
    // The reference goes with the calling frame: the test takes it.
    CClassInstance* pxResult = PointerFromCell<CClassInstance>(rxCtx.m_xStack.GetAt(iTop));
    (void)rxCtx.TakeTemporary(pxResult);
    // Owns the returned wrapper from here on and deletes it at the end of the test. That is only
    // right because TakeTemporary has already taken the instance away from the context.
    const std::unique_ptr<CClassInstance> pxGot(pxResult);
#if defined(_WIN32)
    ASSERT_NE(pxGot, nullptr);
    // The script object must wrap the one native time manager and not a copy, which is why
    // addresses are compared. The assertion before it keeps a null result from being dereferenced.
    // Both checks are built on Windows only.
    EXPECT_EQ(pxGot->GetNativePtr(), &CTimeMgr::Get());
#endif
    // The opposite case: slot 13 is CreateTimer, which is not static, so the static dispatcher has
    // to decline it by returning false.
    EXPECT_FALSE(Desc("CTimeMgr")->CallStatic(13, &rxCtx));
    const std::unique_ptr<CClassInstance> pxMgr(Desc("CTimeMgr")->NewInstance());
    // The instance dispatcher declines slot 19 even with a valid object, so a caller has to send
    // static slots through CallStatic.
    EXPECT_FALSE(pxMgr->CallMethod(19, &rxCtx));
    // Drops as many cells as were added since the start, however many the calls left, so the
    // context ends at the height it had.
    rxCtx.m_xStack.Drop(rxCtx.m_xStack.GetTop() - iTop);
}

// Goes over the manifests found in the directory, so a new batch is covered as soon as its file is
// there. It reads files only and needs neither a process nor the fixture.
TEST(BndBatchesComplete, NoBatchLeavesAClassOrAMethodPending)
{
    std::set<std::string> xSeen;
    for (const auto& krEntry : std::filesystem::directory_iterator(TL_BND_MANIFEST_DIR)) {
        if (krEntry.path().extension() != ".manifest") {
            continue;
        }
        // The file name without its extension, so bndClient.manifest is remembered as bndClient.
        xSeen.insert(krEntry.path().stem().string());
        // Comparing with an empty list instead of testing for emptiness makes gtest print the
        // classes and slots that are still pending.
        EXPECT_EQ(BndPendingMarks(krEntry.path()), std::vector<std::string>()) << krEntry.path();
    }
    // Without this the test would also pass on a directory that holds no manifests, because the
    // loop would then check nothing. The four named batches must have been seen; further ones may
    // exist.
    for (const char* pkBatch : {"bndShared", "bndClient", "bndGameMode", "bndLevelEditor"}) {
        EXPECT_EQ(xSeen.count(pkBatch), 1U) << pkBatch;
    }
}

// The check finds the one method the shapes fixture leaves pending.
TEST(BndBatchesComplete, AMethodLeftPendingFailsTheCheck)
{
    const std::filesystem::path xShapes =
        std::filesystem::path(TL_BND_MANIFEST_DIR) / ".." / "tests" / "data" / "BndShapes.manifest";
    // BndReadLayout turns a missing file into an empty layout, so the path is checked first. A
    // moved fixture is then reported as missing and not as a wrong number of marks.
    ASSERT_TRUE(std::filesystem::exists(xShapes));
    const std::vector<std::string> vsMarks = BndPendingMarks(xShapes);
    // Fatal, because the first element is used right after. It also shows that the reader does not
    // report the fixture's finished methods as pending.
    ASSERT_EQ(vsMarks.size(), 1U);
    // Takes the class name from the mark itself, up to the first space, so the test does not
    // depend on what the fixture calls its class. If the mark were a bare class name, the whole of
    // it would be taken and the comparison below would fail for lack of " slot 10".
    const std::string sClass = vsMarks[0].substr(0, vsMarks[0].find(' '));
    EXPECT_EQ(vsMarks[0], sClass + " slot 10");
    // The row of a pending method is still stored, with the mark removed. The bracket access finds
    // the class that the mark named, and at throws if slot 10 had no row.
    EXPECT_EQ(BndReadLayout(xShapes)[sClass].m_xRows.at(10), "int Later()");
}

// The further classes and the sequencer's: every own slot as the interface
// lists give it ("-" for one they leave empty), and no slot beyond.
TEST(BndBatchesComplete, TheFurtherAndSequencerClassesEqualTheInterfaceLists)
{
    // Here the slot numbers are written out, so gaps can be stated by leaving a number out.
    // CActorPreset lists 0, 1, 3 and 4, which demands that slot 2 is empty. An empty list, as for
    // CVisFXManager, CPropCtrl and CGlobalTrack, says that the class has no filled slot of its
    // own. Only the class's own slots belong in a list, not the inherited ones.
    const std::pair<const char*, std::map<int32_t, std::string>> kaxLists[] = {
        {"CTimerObj", {{3, "int GetHndl()"}}},
        {"CTimeMgr",
         {{13, "^CTimerObj CreateTimer(real p_fInterval, bool p_bRepeat)"},
          {14, "^CTimerObj CreateTimer(real p_fInterval, bool p_bRepeat, real p_fStart)"},
          {15, "^CTimerObj CreateTimer(CGameTimeSpan p_krxInterval, bool p_bRepeat)"},
          {16, "^CTimerObj CreateTimer(CGameTimeSpan p_krxInterval, bool p_bRepeat, CGameTimeSpan p_krxStart)"},
          {17, "void DeleteTimer(int p_iTimerHandle)"},
          {18, "void DeleteTimer(^CTimerObj p_pxTimerObj)"},
          {19, "static ref CTimeMgr Get()"}}},
        {"CObj.CBlendAnimDesc.CKey", {{0, "void constructor()"}, {1, "void destructor()"}}},
        {"CHitTestObj", {{1, "void destructor()"}}},
        {"CObjMgr.CRangeMarker",
         {{0, "void constructor()"},
          {1, "void destructor()"},
          {3, "^CObj GetObject()"},
          {4, "void SetObject(^CObj p_pxObj)"}}},
        {"CObjMgr.CObjLineConnection",
         {{3, "^CObj GetObject1()"},
          {4, "^CObj GetObject2()"},
          {5, "void SetObject1(^CObj p_pxObj)"},
          {6, "void SetObject2(^CObj p_pxObj)"}}},
        {"CObjMgr.CInfoIcon",
         {{3, "void AddIcon(int p_iIconIndex)"},
          {4, "void Clear()"},
          {5, "int GetNumIcons()"},
          {6, "void ReplaceIcon(int p_iIndex, int p_iIconIndex)"},
          {7, "void SetAdditive(bool p_bAdditive)"},
          {8, "void SetColor1(color p_xColor1)"},
          {9, "void SetColor2(color p_xColor2)"},
          {10, "void SetColor3(color p_xColor3)"},
          {11, "void SetDrift(vec3 p_kvrDrift)"},
          {12, "void SetHSpacing(real p_fSpacing)"},
          {13, "void SetObject(^CObj p_pxObj)"},
          {14, "void SetPos(vec3 p_kvrPos)"},
          {15, "void SetScaleMode(int p_iMode)"},
          {16, "void SetSize(vec2 p_kvrSize)"},
          {17, "void SetTimeToLive(real p_fSeconds)"}}},
        {"CObjMgr.CWaypointPath.CWaypoint", {{1, "void destructor()"}}},
        {"CCardBitmapMgr",
         {{0, "void constructor()"},
          {1, "void destructor()"},
          {3, "void AllocBlendSource(string p_ksrName)"},
          {4, "bool BlendSourceExists(string p_ksrName)"},
          {5,
           "bool DefineBlendSource(string p_ksrName, int p_iLevel, string p_ksrFilename, rect p_kxrRect, point p_kxrOffset)"},
          {6, "void FreeBlendSource(string p_ksrName)"},
          {7, "^CCardBitmap GetBlendBitmap(string p_ksrSpec)"},
          {8, "bool LoadBlendSourcesFromDefFile(string p_ksrFilename)"},
          {9, "void SetBasePath(string p_ksrPath)"}}},
        {"CCardBitmap",
         {{0, "void constructor()"},
          {1, "void destructor()"},
          {2, "ref CCardBitmap op_Assign(ref CCardBitmap p_kxrA)"},
          {3, "void constructor(ref CCardBitmap p_kxrA)"},
          {4, "CBitmapPtr GetBitmap()"}}},
        {"CCmdBarButton", {{169, "void HideHotKey()"}, {170, "void ShowHotKey(string p_ksrText)"}}},
        {"CTribeViewLayoutMgr.CSingleLevelLayoutInfo", {{0, "void constructor()"}, {1, "void destructor()"}}},
        {"CTribeViewLayoutMgr.CIconInfo",
         {{2, "^CWindow GetWindow()"},
          {3, "static void SetDbgAssert(bool p_bA)"},
          {4, "void SetWindow(^CWindow p_pxWindow)"}}},
        {"CTribeViewLayoutMgr.CSlotInfo",
         {{2, "int AddXtra(bool p_bLeft, string p_ksrName)"},
          {3, "int DecAlertCounter()"},
          {4, "int FindFreeXtraSlotL()"},
          {5, "int FindFreeXtraSlotR()"},
          {6, "int FindXtra(bool p_bLeft, string p_ksrName)"},
          {7, "int GetAlertCounter()"},
          {8, "^CWindow GetWindow()"},
          {9, "^CTribeViewLayoutMgr.CIconInfo GetXtra(bool p_bLeft, int p_iIndex)"},
          {10, "int NumXtra(bool p_bLeft)"},
          {11, "void RemXtra(bool p_bLeft, int p_iIndex)"},
          {12, "void SetAlertCounter(int p_iNewVal)"},
          {13, "void SetWindow(^CWindow p_pxWindow)"}}},
        {"CPyramidFrame",
         {{130, "color GetColor()"}, {131, "void SetColor(color p_kxrColor)"}, {132, "void SetRect(rect p_krxRect)"}}},
        {"CGraphStatic",
         {{152, "void AddLine(int p_iFromX, int p_iFromY, int p_iToX, int p_iToY, color p_xColor)"},
          {153, "void ClearCanvas()"}}},
        {"CUIVemlView", {{158, "bool IsInitialized()"}}},
        {"CUIMgr.TFeedbackFrame", {{1, "void destructor()"}}},
        {"CInputController",
         {{0, "void constructor()"},
          {1, "void destructor()"},
          {3, "bool HandleMsg(bitset p_dwType, bitset p_dwFlags, int p_iKey, int p_iX, int p_iY)"},
          {4, "void Render()"}}},
        {"CScapeMgrCln.CGrid",
         {{1, "void destructor()"},
          {3, "color GetColor()"},
          {4, "int GetGridType()"},
          {5, "void SetColor(color p_kxrColor)"},
          {6, "void SetGridType(int p_iType)"}}},
        {"CSoundMgrCln",
         {{3, "static void GetListenerPos(ref vec3 po_rvPosition)"},
          {4, "static int GetMainVolume()"},
          {5, "static int GetVolume(bitset p_dwVolTrk)"},
          {6, "static bool IsGameRunning()"},
          {7, "static bool IsIntroFinished()"},
          {8, "static int MilesGetStreamPosition(int p_hStreamHandle)"},
          {9, "static bool MilesIsPlaying(int p_hStreamHandle)"},
          {10, "static void MilesPauseStreams()"},
          {11,
           "static int MilesPlayStream(string p_ksrFilename, real p_fPositionMS, real p_fCrossFadeMS, bool p_bLoop)"},
          {12, "static void MilesResumeStreams()"},
          {13, "static void OggCrossfadeTo(int p_iPlayerIndex, int p_iTimeMS)"},
          {14, "static void OggFade(int p_iPlayerIndex, real p_fVolumeStart, real p_fVolumeTarget, int p_iTimeMS)"},
          {15, "static real OggGetFadeTargetVolume(int p_iPlayerIndex)"},
          {16, "static real OggGetFadeVolume(int p_iPlayerIndex)"},
          {17, "static real OggGetLength(int p_iPlayerIndex)"},
          {18, "static int OggGetLengthPCM(int p_iPlayerIndex)"},
          {19, "static real OggGetPosition(int p_iPlayerIndex)"},
          {20, "static int OggGetPositionPCM(int p_iPlayerIndex)"},
          {21, "static real OggGetVolume(int p_iPlayerIndex)"},
          {22, "static bool OggPlay(int p_iPlayerIndex, string p_ksrFilename, int p_iPositionPCM)"},
          {23, "static void OggSetVolume(int p_iPlayerIndex, real p_fVolume)"},
          {24, "static void OggStop(int p_iPlayerIndex)"},
          {25, "static void SetGameIsRunning(bool p_bGameRunning)"},
          {26, "static void SetMainVolume(int p_iMainVol)"},
          {27, "static void SetVolume(bitset p_dwVolTrk, int p_iVolume)"},
          {28, "static void SetVolumeRamp(bitset p_dwVolTrk, int p_iVolume, int p_iFadeMS)"},
          {29, "static bool UseMiles()"}}},
        {"CSoundEventMgrClient.CSoundHandle",
         {{0, "void constructor()"},
          {1, "void destructor()"},
          {2, "ref CSoundEventMgrClient.CSoundHandle op_Assign(CSoundEventMgrClient.CSoundHandle p_kxrOther)"},
          {3, "static CSoundEventMgrClient.CSoundHandle InvalidHandle()"},
          {4, "bool op_NotEqual(CSoundEventMgrClient.CSoundHandle p_kxrOther)"},
          {5, "bool op_Equal(CSoundEventMgrClient.CSoundHandle p_kxrOther)"}}},
        {"CSoundEventMgrClient",
         {{7, "CGameTimeSpan GetSampleLengthMS(CSoundEventMgrClient.CSoundHandle p_khrSound)"},
          {8, "bool IsPlaying(CSoundEventMgrClient.CSoundHandle p_khrSound)"},
          {9, "bool IsValid(CSoundEventMgrClient.CSoundHandle p_khrSound)"},
          {10, "void PauseSound(CSoundEventMgrClient.CSoundHandle p_khrSound)"},
          {11, "CSoundEventMgrClient.CSoundHandle Play3DSound(string p_ksrSoundEventName, vec3 p_kvrPos)"},
          {12,
           "CSoundEventMgrClient.CSoundHandle Play3DSound(string p_ksrSoundEventName, vec3 p_kvrPos, bool p_bWarnMissing)"},
          {13, "CSoundEventMgrClient.CSoundHandle PlayFake3DSound(string p_ksrSoundEventName, vec3 p_kvrPos)"},
          {14,
           "CSoundEventMgrClient.CSoundHandle PlayGlobalSound(string p_ksrSoundEventName, bitset p_dwVolumeTrack, int p_iPriority)"},
          {15,
           "CSoundEventMgrClient.CSoundHandle PlayGlobalSound(string p_ksrSoundEventName, bitset p_dwVolumeTrack, int p_iPriority, int p_iSubSound)"},
          {16, "void ResumeSound(CSoundEventMgrClient.CSoundHandle p_khrSound)"},
          {17, "void StopSound(CSoundEventMgrClient.CSoundHandle p_khrSound)"}}},
        {"CVisFXManager.FXBlooming",
         {{0, "void constructor()"},
          {1, "void destructor()"},
          {3, "static void Enable(bool p_bEnable)"},
          {4,
           "static void GetCurrentValues(ref color po_xrDot3Color, ref color po_xrBlendColor, ref real po_frBlendFactor)"},
          {5, "static void SetBlurValues(int p_iRange)"},
          {6, "static void SetCurrentValues(color p_kxDot3Color, color p_kxBlendColor, real p_fBlendFactor)"},
          {7, "static void SetDebug(bool p_bDebug)"}}},
        {"CVisFXManager.FXWeather",
         {{0, "void constructor()"},
          {1, "void destructor()"},
          {3, "static void Enable(bool p_bEnable)"},
          {4, "static int GetIntensity()"},
          {5, "static int GetType()"},
          {6, "static void GetWind(ref real po_frDirX, ref real po_frDirY)"},
          {7, "static bool IsEnabled()"},
          {8, "static void SetIntensity(int p_iIntensity)"},
          {9, "static void SetRainTextures(string p_ksrTex0, string p_ksrTex1, string p_ksrTex2, string p_ksrTex3)"},
          {10, "static void SetSnowTextures(string p_ksrTex0, string p_ksrTex1, string p_ksrTex2, string p_ksrTex3)"},
          {11, "static void SetType(int p_iWeatherType)"},
          {12, "static void SetWind(real p_fDirX, real p_fDirY)"},
          {13, "static void SetWindDir(real p_fAngle)"},
          {14, "static void SetWindStrength(real p_fStrength)"}}},
        {"CVisFXManager.FXLavaGlow",
         {{0, "void constructor()"},
          {1, "void destructor()"},
          {3, "static void Enable(bool p_bEnable)"},
          {4, "static bool IsEnabled()"}}},
        {"CVisFXManager", {}},
        {"CSubscriptionMgr",
         {{3,
           "static bool EvtGetData_ObjChange(CEvtPointer p_kxrEvt, ref CClntHndl po_xrHandle, ref bitset po_dwrTypes, ref bitset po_dwrAttribGroups)"},
          {4, "static ^CTechTreeDef.TFilterChangeDesc EvtGetData_ObjChangeTTFilterChanges(CEvtPointer p_kxrEvt)"},
          {5, "static CEvtClass GetEvtClass_ObjChange()"},
          {6, "bitset GetGroupMask(string p_ksrGroups)"},
          {7,
           "void SubscribeObjChanges(^CWindow p_pxRecv, CClntHndl p_kxrHandle, bitset p_dwTypes, string p_ksrAttribGroups)"},
          {8, "void SubscribeObjChanges(^CWindow p_pxRecv, bitset p_dwTypes, string p_ksrAttribGroups)"},
          {9, "void UnsubscribeObjChanges(^CWindow p_pxRecv)"},
          {10,
           "void UnsubscribeObjChanges(^CWindow p_pxRecv, CClntHndl p_kxrHandle, bitset p_dwTypes, string p_ksrAttribGroups)"},
          {11, "void UnsubscribeObjChanges(^CWindow p_pxRecv, bitset p_dwTypes, string p_ksrAttribGroups)"}}},
        {"CSkyMgr",
         {{3, "void GetFogDistances(ref real po_frStart, ref real po_frEnd)"},
          {4, "real GetViewDepth()"},
          {5, "void InitPostLevelLoaded()"},
          {6, "void LoadSkyClouds(string p_ksrPath)"},
          {7, "void LoadSkyColors(string p_ksrPath)"},
          {8, "void SaveSkyColors(string p_ksrPath)"},
          {9, "void SetCloudHeightOffset(real p_fHeightOffset)"},
          {10, "void SetCloudLifeTime(real p_fMinTime, real p_fMaxTime)"},
          {11, "void SetCloudSize(real p_fMinSize, real p_fMaxSize)"},
          {12, "void SetCloudSpeed(real p_fMinSpeed, real p_fMaxSpeed)"},
          {13, "void SetCloudsEnabled(bool p_bEnable)"},
          {14, "void SetFogDistances(real p_fStart, real p_fEnd)"},
          {15, "void SetNrOfClouds(int p_iSmallClouds, int p_iBigClouds)"},
          {16, "void SetViewDepth(real p_fViewDepth)"}}},
        {"CClientInventory",
         {{3, "bool Check(CFourCC p_xFourCC)"},
          {4, "int Count()"},
          {5, "int FindItem(CClntHndl p_hItem)"},
          {6, "CClntHndl GetItem(int p_iIndex)"},
          {7, "int GetSize()"}}},
        {"CSystemStats",
         {{1, "void destructor()"},
          {3, "real GetAvgFrameRate()"},
          {4, "real GetAvgPolygonRate()"},
          {5, "real GetFrameRate()"},
          {6, "vec3 GetPickPoint()"},
          {7, "int GetPolygonCount()"},
          {8, "real GetPolygonRate()"}}},
        {"CWallMapCln",
         {{4,
           "bool CalcWall(int p_iOwner, string p_ksrClass, vec3 p_kvrStart, vec3 p_kvrEnd, ref CWallMap.CWall po_xrWall, int p_iNumValidTiles)"},
          {5,
           "bool CalcWall(int p_iOwner, string p_ksrClass, vec3 p_kvrStart, vec3 p_kvrEnd, ref CWallMap.CWall po_xrWall)"},
          {6, "void EnableGridRendering(bool p_bEnabled)"},
          {7, "void EnableMapRendering(bool p_bEnabled)"},
          {8, "void EnablePassageRendering(bool p_bEnabled)"},
          {9, "bool GetGridRenderingEnabled()"},
          {10, "bool GetMapRenderingEnabled()"},
          {11, "bool GetPassageRendering()"},
          {12, "^CObj GetWall(CWallMap.CWall p_krxWall)"},
          {13, "bitset GetWallClass(string p_ksrClass)"},
          {14,
           "^CGhost PreviewWall(CWallMap.CWall p_krxWall, string p_ksrGfx, color p_xColorA, int p_iNumA, color p_xColorB)"},
          {15, "^CGhost PreviewWall(CWallMap.CWall p_krxWall, string p_ksrGfx, color p_xColor)"},
          {16, "void ShowPlacement(CWallMap.CWall p_krxWall, vec3 p_kvrPos)"}}},
        {"CGfxMgr",
         {{4, "void DisableTextureDetailTable()"},
          {5, "void EnableTextureDetailTable()"},
          {6, "int GetCurrentAdapterIndex()"},
          {7, "int GetGfxAdapterCount()"},
          {8, "bool GetGfxAdapterInfo(int p_iAdapter, ref bool po_brPrimary, ref string po_srDesc)"},
          {9, "bool GetGfxAdapterMode(int p_iAdapter, int p_iModeIndex, ref int po_irWidth, ref int po_irHeight)"},
          {10, "real GetTextureDetailLevel()"},
          {11, "void ResetTextures()"}}},
        {"CDiplomacyClnMgr",
         {{3, "int GetMyOpinion(int p_iOwnerId)"},
          {4, "int GetTheirOpinion(int p_iOwnerId)"},
          {5, "void SetMyOpinion(int p_iOwnerId, int p_iOpinion)"}}},
        {"CObjQueryCln",
         {{0, "void constructor()"},
          {1, "void destructor()"},
          {3, "void Clear()"},
          {4, "void ClearAttribsNeg()"},
          {5, "void ClearAttribsPos()"},
          {6, "void ClearClasses()"},
          {7, "void ClearExcludes()"},
          {8, "void ClearFlagsNeg()"},
          {9, "void ClearFlagsPos()"},
          {10, "void ClearOwners()"},
          {11, "void ClearRegion()"},
          {12, "void ClearTypes()"},
          {13, "void ClearVisibility()"},
          {14, "void Exclude(CObjList p_kxrList)"},
          {15, "void Exclude(CClntHndl p_khrObj, bool p_bAppend)"},
          {16, "void Exclude(CClntHndl p_khrObj)"},
          {17, "void Exclude(CObjList p_kxrList, bool p_bAppend)"},
          {18, "bool Execute(ref CObjList po_xrResult)"},
          {19, "void RegionCircle(vec3 p_kvrCenter, real p_fRadius)"},
          {20, "void RegionCircleAux(vec3 p_kvrCenter, real p_fRadius)"},
          {21, "void RegionCone(vec3 p_kvrCenter, real p_fRadius, real p_fFallOff)"},
          {22, "void RegionConeAux(vec3 p_kvrCenter, real p_fRadius, real p_fFallOff)"},
          {23, "void RegionOval(vec3 p_kvrCenter, real p_fXRadius, real p_fYRadius)"},
          {24, "void RegionOvalAux(vec3 p_kvrCenter, real p_fXRadius, real p_fYRadius)"},
          {25, "void RegionRect(vec3 p_kvrCenter, real p_fHalfWidth, real p_fHalfHeight)"},
          {26, "void RegionRect(vec3 p_kvrMin, vec3 p_kvrMax)"},
          {27, "void RegionRectAux(vec3 p_kvrMin, vec3 p_kvrMax)"},
          {28, "void RegionRectAux(vec3 p_kvrCenter, real p_fHalfWidth, real p_fHalfHeight)"},
          {29, "void SetAttribsNeg(string p_ksrKey, int p_iValue)"},
          {30, "void SetAttribsNeg(string p_ksrKey, real p_fValue)"},
          {31, "void SetAttribsNeg(string p_ksrKey, string p_ksrValue)"},
          {32, "void SetAttribsNeg(string p_ksrKey, bool p_bValue)"},
          {33, "void SetAttribsPos(string p_ksrKey, int p_iValue)"},
          {34, "void SetAttribsPos(string p_ksrKey, string p_ksrValue)"},
          {35, "void SetAttribsPos(string p_ksrKey, bool p_bValue)"},
          {36, "void SetAttribsPos(string p_ksrKey, real p_fValue)"},
          {37, "void SetClass(int p_iClassID)"},
          {38, "void SetClass(string p_ksrClass)"},
          {39, "void SetClass(int p_iClassID, bool p_bAppend)"},
          {40, "void SetClass(string p_ksrClass, bool p_bAppend)"},
          {41, "void SetFlagsNeg(bitset p_dwFlags)"},
          {42, "void SetFlagsNeg(bitset p_dwFlags, bool p_bAppend)"},
          {43, "void SetFlagsPos(bitset p_dwFlags)"},
          {44, "void SetFlagsPos(bitset p_dwFlags, bool p_bAppend)"},
          {45, "void SetOwner(int p_iOwner, bool p_bAppend)"},
          {46, "void SetOwner(int p_iOwner)"},
          {47, "void SetRegion(string p_ksrRegion)"},
          {48, "void SetType(string p_ksrType)"},
          {49, "void SetType(CFourCC p_kxrType, bool p_bAppend)"},
          {50, "void SetType(string p_ksrType, bool p_bAppend)"},
          {51, "void SetType(CFourCC p_kxrType)"},
          {52, "void SetVisibility(int p_iOwner, bool p_bVisible)"},
          {53, "void SetVisibility(int p_iOwner, bool p_bVisible, bool p_bAppend)"}}},
        {"CQuestMgrClient",
         {{16, "void DeleteQuest(CGuid p_kxrQuestQuid)"}, {17, "void Swap(CGuid p_kxrFirst, CGuid p_kxrSecond)"}}},
        {"CIdiObjMgrClient", {{1, "void destructor()"}, {3, "void SetRenderFlag(bool p_bValue)"}}},
        {"CItemCtrl", {{142, "^CPropCtrl GetPropCtrl()"}}},
        {"CPropCtrl", {}},
        {"CItemPropView", {{138, "void Init(^CPropCtrl p_pxPropCtrl)"}}},
        {"CSequence",
         {{1, "void destructor()"},
          {3, "^CActor AddActor(CGuid p_kxrActorGuid)"},
          {4, "^CSeqCamera AddCamera(string p_ksrName, CCamera p_kxrCamera)"},
          {5, "void constructor(CGameTime p_kxrStartTime)"},
          {6, "void CaptureStart(string p_ksrFile)"},
          {7, "void CaptureStop()"},
          {8, "void DelActor(CGuid p_kxrActorGuid)"},
          {9, "void DelCamera(CGuid p_kxrCameraIdent)"},
          {10, "int FindActor(CGuid p_kxrActorGuid)"},
          {11, "int GetActiveCameraIdx()"},
          {12, "^CActor GetActor(CGuid p_kxrActorGuid)"},
          {13, "^CActor GetActor(int p_iActorID)"},
          {14, "^CActor GetActor(string p_ksrActorName)"},
          {15, "^CObj GetBasePosObj()"},
          {16, "bool GetBasePosObjLinkDesc(int p_iLinkID, ref CFourCC po_xrFCC, ref vec3 po_vrPos, ref Quat po_qrRot)"},
          {17, "bool GetBasePosObjLinkDesc(CFourCC p_kxrFCC, ref vec3 po_vrPos, ref Quat po_qrRot)"},
          {18, "int GetBasePosObjNumLinks()"},
          {19, "^CSeqCamera GetCamera(CGuid p_kxrIdent)"},
          {20, "^CSeqCamera GetCamera(string p_kxrName)"},
          {21, "^CSeqCamera GetCamera(int p_iIndex)"},
          {22, "bool GetDisableFOW()"},
          {23, "bool GetHideSeqRegObjs()"},
          {24, "int GetLipSyncSoundMode()"},
          {25, "bool GetPlayLipSyncSounds()"},
          {26, "bool GetPlaySetFixTime()"},
          {27, "CCamera GetSaveCamera()"},
          {28, "string GetSettingFile()"},
          {29, "vec3 GetWorldPos()"},
          {30, "bool IsInCapture()"},
          {31, "bool IsPaused()"},
          {32, "bool IsPlaying()"},
          {33, "bool IsRepeat()"},
          {34, "int NumActors()"},
          {35, "int NumCameras()"},
          {36, "void Pause()"},
          {37, "void Play()"},
          {38, "void SetActiveCameraIdx(int p_iCameraIdx)"},
          {39, "void SetBasePosObj(CClntHndl p_khrBaseObj)"},
          {40, "void SetDisableFOW(bool p_bValue)"},
          {41, "void SetHideSeqRegObjs(bool p_bValue)"},
          {42, "void SetLipSyncSoundMode(int p_iMode)"},
          {43, "void SetPlayLipSyncSounds(bool p_bValue)"},
          {44, "void SetPlaySetFixTime(bool p_bValue)"},
          {45, "void SetRepeat(bool p_bRepeat)"},
          {46, "void SetSettingFile(string p_ksrSIF)"},
          {47, "void Stop()"},
          {48, "void TranslatePos(vec3 p_kvrPosOffset)"}}},
        {"CActor",
         {{3, "CGuid GetActorGuid()"},
          {4, "bool GetEditorVisible()"},
          {5, "CFourCC GetGODClass()"},
          {6, "string GetName()"},
          {7, "^CObj GetObj()"},
          {8, "^CPropCtrl GetPropCtrlFlags()"},
          {9, "^CPropCtrl GetPropCtrlLinks()"},
          {10, "^CPropCtrl GetPropCtrlMisc()"},
          {11, "^CPropCtrl GetPropCtrlObjQuery()"},
          {12, "bool HasLinkReference(ref CStringArray po_xrOutput)"},
          {13, "void Replace(string p_ksrObjClass)"},
          {14, "void SetEditorVisible(bool p_bValue)"},
          {15, "void SetName(string p_ksrName)"}}},
        {"CSeqCamera",
         {{3, "^CCameraInfo GetCameraInfo()"},
          {4, "real GetFOV()"},
          {5, "string GetName()"},
          {6, "vec3 GetPos()"},
          {7, "^CPropCtrl GetPropCtrl()"},
          {8, "Quat GetRot()"},
          {9, "bool ImportCameraPath(string p_ksrFile)"},
          {10, "bool IsImported()"},
          {11, "bool IsSelected()"},
          {12, "void ResetStartPos(vec3 p_kvrPos, vec3 p_kvrDir)"},
          {13, "void SetFOV(real p_fFOV)"},
          {14, "void SetName(string p_ksrName)"},
          {15, "void SetPos(vec3 p_kvrPos)"},
          {16, "void SetRot(Quat p_kqrRot)"}}},
        {"CSeqTrackCtrl",
         {{144, "void AddActor(^CActor p_pxActor)"},
          {145, "void AddTrackContainer(^CTrackContainer p_pxTrackContainer)"},
          {146, "bool CreateActor(^CActorPreset p_pxPreset, vec3 p_kvrPos, Quat p_kqrRot)"},
          {147, "void DelActor(CGuid p_kxrActor)"},
          {148, "void DeselectAllActors()"},
          {149, "bool GetCamMode()"},
          {150, "bool GetEditMode()"},
          {151, "^CSeqRuler GetRuler()"},
          {152, "^CSequence GetSequence()"},
          {153, "void Load(string p_ksrFileName)"},
          {154, "void OnItemCtrlSelect(^CItemCtrl p_pxItemCtrl)"},
          {155, "void OnItemDataChanged(^CItemCtrl p_pxItemCtrl)"},
          {156, "void OnUpdateCameraView(^CSequence p_pxSequence, ^CCamera p_pxCamera)"},
          {157, "void OnUpdateControlPanel(^CSequence p_pxSequence, ^CSeqRuler p_pxSeqRuler)"},
          {158, "void Save(string p_ksrFileName)"},
          {159, "bool SaveActorPreset(CGuid p_kxrActorGuid, string p_ksrPresetFile)"},
          {160, "void SelectActor(CGuid p_kxrActor)"},
          {161, "void SetActorVisible(CGuid p_kxrActor, bool p_bValue)"},
          {162, "void SetCamMode(bool p_bCamMode)"},
          {163, "void SetEditMode(bool p_bEditMode)"},
          {164, "void SetRuler(^CSeqRuler p_pxRuler)"},
          {165, "void SetSequence(^CSequence p_pxSequence)"}}},
        {"CSeqRuler",
         {{130, "void DeleteSelectedKey()"},
          {131, "int GetEndPos()"},
          {132, "^CItemCtrl GetItem()"},
          {133, "int GetLength()"},
          {134, "int GetRulerPos()"},
          {135, "^CSeqCamera GetSeqCamera()"},
          {136, "^CSequence GetSequence()"},
          {137, "int GetStartPos()"},
          {138, "void GoToNextKey()"},
          {139, "void GoToPrevKey()"},
          {140, "void SetEndPos(int p_iEndPos)"},
          {141, "void SetItemPropView(^CItemPropView p_pxItemPropView)"},
          {142, "void SetLength(int p_iLength)"},
          {143, "int SetRulerPos(int p_iRulerPos)"},
          {144, "void SetStartPos(int p_iStartPos)"}}},
        {"IBaseTrack", {{134, "CFourCC GetType()"}, {135, "void SetType(CFourCC p_xType)"}}},
        {"CGlobalTrack", {}},
        {"CTrackContainer",
         {{130, "void AddTrack(^IBaseTrack p_pxTrack)"},
          {131, "^IBaseTrack GetTrack(int p_iIndex)"},
          {132, "int NumTracks()"},
          {133, "void SetTrackCtrl(^CSeqTrackCtrl p_pxTrackCtrl)"}}},
        {"CActorPreset",
         {{0, "void constructor()"},
          {1, "void destructor()"},
          {3, "void DoYArc(ref CArc arc)"},
          {4, "string GetObjClass()"}}},
    };
    // Parsed once for the whole table. The lists are compared with the reviewed manifest here, not
    // with the descriptors of a running process.
    const std::map<std::string, SBndLayoutClass> xLayout =
        BndReadLayout(std::filesystem::path(TL_BND_MANIFEST_DIR) / "bndClient.manifest");
    for (const auto& [pkClass, krList] : kaxLists) {
        SCOPED_TRACE(pkClass);
        const auto itClass = xLayout.find(pkClass);
        // Fatal because the iterator is dereferenced next. A class the manifest does not have ends
        // the test at that class, and the trace gives its name.
        ASSERT_NE(itClass, xLayout.end());
        const SBndLayoutClass& krClass = itClass->second;
        // Walks the range the manifest claims for the class and not the entries of the list, so a
        // slot that the list forgot is noticed as well.
        for (int32_t iSlot = krClass.m_iFirst; iSlot < krClass.m_iEnd; ++iSlot) {
            const auto itWanted = krList.find(iSlot);
            const auto itRow = krClass.m_xRows.find(iSlot);
            // A slot without any row becomes "(none)", which equals neither a signature nor "-".
            // The manifest must therefore write down even its empty slots.
            const std::string sRow = itRow != krClass.m_xRows.end() ? itRow->second : "(none)";
            // A slot missing from the list is expected to read "-". For slot 2 of CActorPreset the
            // row must be "-", and for slot 3 it must be "void DoYArc(ref CArc arc)".
            EXPECT_EQ(sRow, itWanted != krList.end() ? itWanted->second : "-") << "slot " << iSlot;
        }
        // The other direction. The loop above only visits slots inside the manifest's range, so a
        // listed slot outside of it would pass unseen. For CItemCtrl the listed slot 142 has to
        // lie at or after m_iFirst and before m_iEnd.
        for (const auto& [iSlot, krRow] : krList) {
            EXPECT_TRUE(iSlot >= krClass.m_iFirst && iSlot < krClass.m_iEnd) << "slot " << iSlot << " " << krRow;
        }
    }
}

}  // namespace
