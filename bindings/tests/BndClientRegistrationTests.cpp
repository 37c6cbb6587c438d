// The client batch as the registration lays it out: every class at its
// type offset in the fixed order, the sound handle's prefix, the classes
// scripts cannot construct or assign, and the method tables that compiled
// scripts call by index.
#include "BndScriptRig.h"
#include "bindings/bndBatches.h"
#include "clnApp/clnClientScripts.h"
#include "wefa/wefaZslWindow.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslPtrMember.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct SBndClientClass
{
    const char* m_pkName;
    int32_t m_iOffset;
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

class BndClientBatch : public ::testing::Test
{
protected:
    BndClientBatch() : m_rxProcess((m_xSystem.CreateProcess(cln::kiClientLibFlags), *m_xSystem.GetProcess())) {}
    void SetUp() override { ASSERT_TRUE(bnd::RegisterClassBatches(m_rxProcess, cln::EScriptRun::Game)); }

    static CClassDesc* Desc(CZSLProcess& p_rxProcess, const char* p_pkName)
    {
        CTypeMgr& rxTypes = p_rxProcess.GetTypeMgr();
        return rxTypes.GetClassDesc(rxTypes.FindTypeByName(YStr(p_pkName)));
    }
    CClassDesc* Desc(const char* p_pkName) { return Desc(m_rxProcess, p_pkName); }
    std::string SlotName(const char* p_pkClass, int32_t p_iSlot)
    {
        const CMethodEntry* pkEntry = Desc(p_pkClass)->m_xMethods.GetEntry(p_iSlot);
        return pkEntry != nullptr ? pkEntry->m_xSignature.m_sName.c_str() : "";
    }

    CZSLSystem m_xSystem;
    CZSLProcess& m_rxProcess;
};

TEST_F(BndClientBatch, ClassesTakeTheirOffsetsInRegistrationOrder)
{
    CClassDesc* pxWrap = Desc("CClientWrap");
    ASSERT_NE(pxWrap, nullptr);
    const int32_t iBase = pxWrap->m_iTypeId;
    int32_t iLastGlobal = -1;
    std::set<int32_t> aiOffsets;
    for (const SBndClientClass& rkClass : kaxBndClientClasses) {
        SCOPED_TRACE(rkClass.m_pkName);
        CClassDesc* pxClass = Desc(rkClass.m_pkName);
        ASSERT_NE(pxClass, nullptr);
        EXPECT_EQ(pxClass->m_iTypeId, iBase + rkClass.m_iOffset);
        EXPECT_EQ(pxClass->IsHandledByReference(), rkClass.m_bByRef);
        // Ids are handed out as the descriptors are first made: in order.
        EXPECT_GT(pxClass->GetGlobalWrapperID(), iLastGlobal);
        iLastGlobal = pxClass->GetGlobalWrapperID();
        aiOffsets.insert(rkClass.m_iOffset);
    }
    // The 134 offsets fill 0..133: no class sits between them.
    EXPECT_EQ(aiOffsets.size(), 134U);
    EXPECT_EQ(*aiOffsets.rbegin(), 133);
    // The batch after the client's begins right behind it.
    CTypeMgr& rxTypes = m_rxProcess.GetTypeMgr();
    const CClassDesc* pkNext = rxTypes.GetClassDesc(iBase + 134);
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
    for (const auto& [pkClass, pkBase] : kaxBases) {
        EXPECT_EQ(Desc(pkClass)->m_iBaseTypeId, Desc(pkBase)->m_iTypeId) << pkClass;
    }
}

TEST_F(BndClientBatch, ASecondProcessKeepsTheGlobalIds)
{
    CZSLSystem xSecond;
    xSecond.CreateProcess(cln::kiClientLibFlags);
    CZSLProcess& rxSecond = *xSecond.GetProcess();
    ASSERT_TRUE(bnd::RegisterClassBatches(rxSecond, cln::EScriptRun::Game));
    for (const SBndClientClass& rkClass : kaxBndClientClasses) {
        SCOPED_TRACE(rkClass.m_pkName);
        CClassDesc* pxFirst = Desc(rkClass.m_pkName);
        CClassDesc* pxOther = Desc(rxSecond, rkClass.m_pkName);
        ASSERT_NE(pxOther, nullptr);
        EXPECT_EQ(pxOther->GetGlobalWrapperID(), pxFirst->GetGlobalWrapperID());
        EXPECT_EQ(ZslTypeOfGlobalId(&rxSecond, pxOther->GetGlobalWrapperID()), pxOther->m_iTypeId);
    }
}

TEST_F(BndClientBatch, OnlyTheSoundHandleDemandsAPrefix)
{
    CTypeMgr& rxTypes = m_rxProcess.GetTypeMgr();
    for (const SBndClientClass& rkClass : kaxBndClientClasses) {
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
    for (const auto& [pkBody, bCompiles] : kaxDeclarations) {
        const SBndRun xRun = BndRunScript(BndMainSource(std::string("        ") + pkBody + "\n"));
        EXPECT_EQ(xRun.m_sPrinted.rfind("compile:", 0) != 0, bCompiles) << pkBody << ": " << xRun.m_sPrinted;
    }
}

TEST_F(BndClientBatch, ClassesWithoutAConstructorAreNotMadeByScripts)
{
    const std::pair<const char*, bool> kaxNews[] = {
        {"var ^CObjMgr px = new CObjMgr();", false},
        {"var ^CUIMgr px = new CUIMgr();", false},
        {"var ^CClient px = new CClient();", false},
        {"var ^CObjList px = new CObjList(); delete px;", true},
    };
    for (const auto& [pkBody, bCompiles] : kaxNews) {
        const SBndRun xRun = BndRunScript(BndMainSource(std::string("        ") + pkBody + "\n"));
        EXPECT_EQ(xRun.m_sPrinted.rfind("compile:", 0) != 0, bCompiles) << pkBody << ": " << xRun.m_sPrinted;
        EXPECT_EQ(xRun.m_sPrinted.find("prefix"), std::string::npos) << xRun.m_sPrinted;
    }
}

TEST_F(BndClientBatch, ClassesNotBoundYetAreAbsentForTheToolkit)
{
    EXPECT_FALSE(Desc("CItemPropView")->IsBound());
    EXPECT_TRUE(Desc("CObjMgr")->IsBound());
    EXPECT_TRUE(Desc("CClientWrap")->IsBound());
    EXPECT_TRUE(Desc("CObjList")->IsBound());
    // Window resources naming a class not bound yet take the plain window.
    Weve::CZslWindowScriptSystem xWindows(m_xSystem);
    int32_t iType = -1;
    EXPECT_FALSE(xWindows.FindClass(YStr("CItemCtrl"), iType));
    EXPECT_FALSE(xWindows.FindClass(YStr("CSeqRuler"), iType));
    // The game's bound window classes make windows.
    EXPECT_TRUE(xWindows.FindClass(YStr("CCard"), iType));
    EXPECT_TRUE(xWindows.FindClass(YStr("CWindow"), iType));
    EXPECT_EQ(iType, Desc("CWindow")->m_iTypeId);
}

TEST_F(BndClientBatch, ItemControlsHideCopyAndThePropertyControl)
{
    EXPECT_EQ(SlotName("CTrackElement", 131), "Copy");
    EXPECT_EQ(SlotName("CItemCtrl", 131), "Copy");
    EXPECT_EQ(SlotName("CItemCtrl", 142), "GetPropCtrl");
    for (int32_t iSlot : {0, 1, 2, 121, 130}) {
        EXPECT_EQ(SlotName("CItemCtrl", iSlot), "") << iSlot;
    }
    for (const char* pkItem :
         {"CItemCtrlBmp", "CItemCtrlCut", "CItemCtrlBink", "CItemCtrlText", "CItemCtrlDayTime", "CItemCtrlParticle",
          "CItemCtrlLight", "CItemCtrlSound", "CItemCtrlFading", "CItemCtrlTimeFactor", "CItemCtrlWideScreen"}) {
        EXPECT_EQ(Desc(pkItem)->m_xMethods.GetSlotCount(), 143) << pkItem;
        EXPECT_EQ(SlotName(pkItem, 0), "constructor") << pkItem;
        EXPECT_EQ(SlotName(pkItem, 1), "destructor") << pkItem;
        EXPECT_EQ(SlotName(pkItem, 131), "") << pkItem;
        EXPECT_EQ(SlotName(pkItem, 142), "") << pkItem;
    }
}

TEST_F(BndClientBatch, AssignmentIsOfferedByFiveRootClassesOnly)
{
    const std::set<std::string> ksAssigning = {"CCardBitmap", "CClntHndl", "CObjList",
                                               "CSoundEventMgrClient.CSoundHandle", "CRegionMgrClient.CNode"};
    for (const SBndClientClass& rkClass : kaxBndClientClasses) {
        if (Desc(rkClass.m_pkName)->m_iBaseTypeId >= 0) {
            continue;
        }
        EXPECT_EQ(SlotName(rkClass.m_pkName, 2) == "op_Assign", ksAssigning.count(rkClass.m_pkName) == 1)
            << rkClass.m_pkName;
    }
    // The selection takes the list's but hides both assignments.
    EXPECT_EQ(SlotName("CObjSelection", 2), "");
    EXPECT_EQ(SlotName("CObjSelection", 22), "");
    EXPECT_EQ(SlotName("CObjSelection", 34), "op_Assign");
    // Slot 2 of the layout's icon and slot records is a method.
    EXPECT_EQ(SlotName("CTribeViewLayoutMgr.CIconInfo", 2), "GetWindow");
    EXPECT_EQ(SlotName("CTribeViewLayoutMgr.CSlotInfo", 2), "AddXtra");
}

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
        EXPECT_EQ(xRun.m_sPrinted.rfind("compile:", 0) != 0, bCompiles) << krSource << ": " << xRun.m_sPrinted;
        EXPECT_EQ(xRun.m_sPrinted.find("prefix"), std::string::npos) << xRun.m_sPrinted;
    }
}

// The slot rows of the reviewed layout from one slot on, without the marks
// of what is not bound yet and of natives that take the call.
std::vector<std::string> BndManifestRows(const std::string& p_krClass, int32_t p_iFirstSlot)
{
    std::ifstream xFile(std::string(TL_BND_MANIFEST_DIR) + "/bndClient.manifest");
    std::vector<std::string> vsRows;
    bool bInClass = false;
    for (std::string sLine; std::getline(xFile, sLine);) {
        if (sLine.rfind("class ", 0) == 0) {
            bInClass = sLine.rfind("class " + p_krClass + " ", 0) == 0;
        } else if (bInClass && sLine.rfind("  slot ", 0) == 0 && std::stoi(sLine.substr(7)) >= p_iFirstSlot) {
            for (const std::string& krMark : {std::string("pending "), std::string("ctx ")}) {
                for (size_t iAt = sLine.find(krMark); iAt != std::string::npos; iAt = sLine.find(krMark)) {
                    sLine.erase(iAt, krMark.size());
                }
            }
            vsRows.push_back(sLine);
        }
    }
    return vsRows;
}

TEST_F(BndClientBatch, MethodTablesEqualTheInterfaceLists)
{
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
        int32_t iSlot = kxTable.first;
        for (const std::string& rkRow : kxTable.second) {
            vsWanted.push_back("  slot " + std::to_string(iSlot++) + " " + rkRow);
        }
        const std::vector<std::string> vsRows = BndManifestRows(pkClass, kxTable.first);
        EXPECT_EQ(vsRows, vsWanted) << pkClass;
        EXPECT_EQ(Desc(pkClass)->m_xMethods.GetSlotCount(), iSlot) << pkClass;
    }
}

}  // namespace
