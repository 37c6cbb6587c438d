// The script events: a script IEvtInterface that writes every event and
// its arguments, driven through the callouts; the current record, the
// dispatcher and GetCurEvtInterface; nested events, kept wrappers, script
// errors and the sequence notices to the server.
#include "BndScriptRig.h"
#include "ClnObjTestSupport.h"
#include "BndShapes.zslbind.h"
#include "BndShapesNatives.h"
#include "bindings/bndBatches.h"
#include "bindings/bndClientEvents.h"
#include "bndEvtInterface.h"
#include "clnApp/clnClientMode.h"
#include "clnApp/clnClientScripts.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnScriptRegistrar.h"
#include "clnApp/clnCurEvtInterface.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjList.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjRenderIf.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskSelection.h"
#include "yem/yConfig.h"
#include "yem/yPropDB.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemNewsTickerData.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zslc/zslcBuildDriver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every event but the tech-tree change and the selection timer appends its name and arguments; a
// few do more: the default
// special-effect event refuses odd ids and fails on 6, the iced effect
// keeps its object, the poisoned one uses the kept one, the quest update
// sends a chat message (whose link raises a nested event).
constexpr const char* kpkEvtRecorder = R"ZSL(
class CEvtRecorder inherit IEvtInterface
    var ^CObj m_pxKept;
    export constructor() endconstructor
    export destructor() enddestructor
    export proc void Evt_OnChangeRegion(CGuid p_xGUID) BndByte.Out("ChangeRegion " + p_xGUID.ToString() + ";"); endproc
    export proc void Evt_OnChangeSelection() BndByte.Out("ChangeSelection;"); endproc
    export proc void Evt_OnCloseGame() BndByte.Out("CloseGame;"); endproc
    export proc void Evt_OnConnectFailed() BndByte.Out("ConnectFailed;"); endproc
    export proc void Evt_OnCreateObj(CClntHndl p_xObj) BndByte.Out("CreateObj " + p_xObj.AsInt().ToString() + ";"); endproc
    export proc void Evt_OnCreateRegion(CGuid p_xGUID) BndByte.Out("CreateRegion " + p_xGUID.ToString() + ";"); endproc
    export proc bool Evt_OnDefaultSCEvent(^CObj p_pxTarget, bitset p_dwID)
        BndByte.Out("DefaultSCEvent " + p_pxTarget^.GetName() + " " + p_dwID.ToString() + ";");
        if (p_dwID == 0110b) then
            var CStringArray asNone;
            BndByte.Out(asNone[3]);
        endif
        return (p_dwID & 01b) == 00b;
    endproc
    export proc void Evt_OnDeleteEntry(CClntHndl p_xObj) BndByte.Out("DeleteEntry " + p_xObj.AsInt().ToString() + ";"); endproc
    export proc void Evt_OnDeleteRegion(CGuid p_xGUID) BndByte.Out("DeleteRegion " + p_xGUID.ToString() + ";"); endproc
    export proc void Evt_OnDialogSceneStart(string p_sScene) BndByte.Out("DialogSceneStart " + p_sScene + ";"); endproc
    export proc void Evt_OnFilterHoveredObjects(ref CObjList p_rxObjList, bitset p_dwCurModifier)
        BndByte.Out("FilterHoveredObjects " + p_rxObjList.NumEntries().ToString() + " " + p_dwCurModifier.ToString() + ";");
        p_rxObjList.Clear();
    endproc
    export proc void Evt_OnFirstVisibleFrame() BndByte.Out("FirstVisibleFrame;"); endproc
    export proc void Evt_OnGameAttribsUpdate() BndByte.Out("GameAttribsUpdate;"); endproc
    export proc void Evt_OnGameSpeedSet(int p_iPlayerID, real p_fGameSpeed) BndByte.Out("GameSpeedSet " + p_iPlayerID.ToString() + " " + p_fGameSpeed.ToString() + ";"); endproc
    export proc void Evt_OnGameSpyErrorReason(string p_sErrorReason) BndByte.Out("GameSpyErrorReason " + p_sErrorReason + ";"); endproc
    export proc void Evt_OnGameSpyInitFailed() BndByte.Out("GameSpyInitFailed;"); endproc
    export proc void Evt_OnGenericLongStringEvent(string p_sEvent) BndByte.Out("GenericLongStringEvent " + p_sEvent + ";"); endproc
    export proc void Evt_OnGenericSCEvent(^CObj p_pxTarget, int p_iID) BndByte.Out("GenericSCEvent " + p_pxTarget^.GetName() + " " + p_iID.ToString() + ";"); endproc
    export proc void Evt_OnGenericServerEvent(string p_sEvent) BndByte.Out("GenericServerEvent " + p_sEvent + ";"); endproc
    export proc void Evt_OnIcedEffect(^CObj p_pxTarget)
        BndByte.Out("IcedEffect " + p_pxTarget^.GetName() + ";");
        m_pxKept = p_pxTarget;
    endproc
    export proc void Evt_OnLevelInfoUpdate(bitset p_dwUpdateFlags) BndByte.Out("LevelInfoUpdate " + p_dwUpdateFlags.ToString() + ";"); endproc
    export proc void Evt_OnNewstickerEvent(CNewsTickerData p_xData) BndByte.Out("NewstickerEvent " + p_xData.m_sMsg + ";"); endproc
    export proc void Evt_OnPause(int p_iPlayerID) BndByte.Out("Pause " + p_iPlayerID.ToString() + ";"); endproc
    export proc void Evt_OnPlayerChanged() BndByte.Out("PlayerChanged;"); endproc
    export proc void Evt_OnPoisonedEffect(^CObj p_pxTarget)
        BndByte.Out("PoisonedEffect " + p_pxTarget^.GetName() + ";");
        BndByte.Out(m_pxKept^.GetName());
    endproc
    export proc void Evt_OnProcessBegin(bitset p_dwProcessType) BndByte.Out("ProcessBegin " + p_dwProcessType.ToString() + ";"); endproc
    export proc void Evt_OnProcessEnd(bitset p_dwProcessType) BndByte.Out("ProcessEnd " + p_dwProcessType.ToString() + ";"); endproc
    export proc void Evt_OnProcessFraction(real p_fFraction, string p_sDescription) BndByte.Out("ProcessFraction " + p_fFraction.ToString() + " " + p_sDescription + ";"); endproc
    export proc void Evt_OnProcessUpdate(bitset p_dwProcessType, string p_sUpdateString) BndByte.Out("ProcessUpdate " + p_dwProcessType.ToString() + " " + p_sUpdateString + ";"); endproc
    export proc void Evt_OnProjectileImpact(^CObj p_pxProjectile, ^CObj p_pxTarget)
        if (p_pxTarget == null) then
            BndByte.Out("ProjectileImpact " + p_pxProjectile^.GetName() + " [null];");
        else
            BndByte.Out("ProjectileImpact " + p_pxProjectile^.GetName() + " [" + p_pxTarget^.GetName() + "];");
        endif
    endproc
    export proc void Evt_OnProxyServerStarted() BndByte.Out("ProxyServerStarted;"); endproc
    export proc void Evt_OnSequenceEnd(string p_sSeqName, string p_sCameraData, bool p_bQuitAfterSequence) BndByte.Out("SequenceEnd " + p_sSeqName + " " + p_sCameraData + " " + p_bQuitAfterSequence.ToString() + ";"); endproc
    export proc void Evt_OnSequenceStart(string p_sSeqName) BndByte.Out("SequenceStart " + p_sSeqName.GetLength().ToString() + ";"); endproc
    export proc void Evt_OnServerClosed() BndByte.Out("ServerClosed;"); endproc
    export proc void Evt_OnServerNotFound() BndByte.Out("ServerNotFound;"); endproc
    export proc void Evt_OnServerStarted(bool p_bNetwork) BndByte.Out("ServerStarted " + p_bNetwork.ToString() + ";"); endproc
    export proc void Evt_OnShutInstance() BndByte.Out("ShutInstance;"); endproc
    export proc void Evt_OnSortHitTestList(ref CHitTestList p_rxHitTestList)
        BndByte.Out("SortHitTestList " + p_rxHitTestList.NumEntries().ToString() + " " +
                    p_rxHitTestList[1].m_fMinSq.ToString() + ";");
        p_rxHitTestList.Swap(0, 1);
    endproc
    export proc void Evt_OnStartGame() BndByte.Out("StartGame;"); endproc
    export proc void Evt_OnUnpause(int p_iPlayerID) BndByte.Out("Unpause " + p_iPlayerID.ToString() + ";"); endproc
    export proc void Evt_OnUpdateQuest()
        BndByte.Out("UpdateQuest{");
        CEvt_ChatMsg.Send("nested");
        BndByte.Out("}");
    endproc
    export proc void Evt_OnUpdateRegionTree() BndByte.Out("UpdateRegionTree;"); endproc
    export proc void Evt_OnUserProfileChanged() BndByte.Out("UserProfileChanged;"); endproc
endclass
class CDeaf
    export constructor() endconstructor
endclass
)ZSL";

// Sends are written into the script's output, so their order against the
// script's lines shows; a chat message raises a nested event.
class CBndEvtLink : public bnd::IEvtLink
{
public:
    // Appends the message, then the "[sent N]" mark, then calls the hook, and reports success
    // whatever the message was. Since this runs inside the sender's call, whatever the hook does
    // happens before the sending script goes on.
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        // Kept so that a test can look at the bytes of the block after the callout has returned.
        m_vxSent.push_back(p_krMsg);
        CBndCounters::ms_sOut += "[sent " + std::to_string(ZEM::GetCmdNumber(*p_krMsg)) + "]";
        // The mark is already in the output when the hook runs, so text from a nested event lands
        // behind it, as in "[sent 20]Pause 9;". An empty std::function would throw when called,
        // hence the test.
        if (m_fnOnSend) {
            m_fnOnSend();
        }
        return true;
    }
    void LeaveServer() override {}
    // Fails for whatever handle it is given and leaves the out parameter untouched.
    bool ResolveGuid(const CClntHndl&, CGuid&) override { return false; }
    int32_t GetModeKind() override { return 1; }
    CPropDB* GetModeSettings() override { return nullptr; }
    // Both points are the origin, so a caller gets defined values but no usable viewing direction.
    void GetLevelCamera(Vec3& po_rvEye, Vec3& po_rvLookAt) override
    {
        po_rvEye = Vec3(0.0F, 0.0F, 0.0F);
        po_rvLookAt = po_rvEye;
    }
    void LockPlaceChecker() override {}

    std::vector<CEvtPointer> m_vxSent;
    // Optional; while unset, a send is just recorded. A hook that captures a test's locals by
    // reference must not be run after that test's body has ended.
    std::function<void()> m_fnOnSend;
};

// Sets up a script process with the recorder compiled and instantiated but not yet bound, so a
// test can look at the unbound state first and calls Bind when it wants events to reach the
// script. The output buffer, the link and the interface binding are global state, which is why
// SetUp resets or installs them and TearDown takes the pointers back out.
class BndEvtTest : public ::testing::Test
{
protected:
    // The steps depend on each other: process, native classes, compile, instance. A fatal
    // assertion on the way skips the test body, but TearDown still runs.
    void SetUp() override
    {
        bnd::InstallEvtInterfaceBinding();
        bnd::SetEvtLink(&m_xLink);
        // The buffer is static and may still hold text from an earlier test, which would break the
        // exact comparisons.
        CBndCounters::ms_sOut.clear();
        m_xSystem.SetCompiler(&m_xCompiler);
        ASSERT_TRUE(m_xSystem.CreateProcess(cln::kiClientLibFlags));
        // The recorder names native classes such as IEvtInterface and CEvt_ChatMsg, so both
        // registrations have to come before the compile.
        ASSERT_TRUE(bnd::RegisterClassBatches(*m_xSystem.GetProcess(), cln::EScriptRun::Game));
        ASSERT_TRUE(ZslRegister_BndShapes(m_xSystem.GetProcess()));
        const std::string sFile = (m_xDir.Path() / "Recorder.zsl").string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the compiler opens it.
        std::ofstream(sFile) << kpkEvtRecorder;
        DynArray<YStr> vsFiles;
        vsFiles.AddEntry(YStr(sFile.c_str()));
        ASSERT_TRUE(m_xSystem.Compile(vsFiles, false, true)) << m_xSystem.GetLastError().c_str();
        // Created but not bound; the fixture owns the instance and deletes it in TearDown.
        m_pxRecorder = New("CEvtRecorder");
        ASSERT_NE(m_pxRecorder, nullptr);
    }
    void TearDown() override
    {
        // The current record refers to the recorder, so it is cleared before the instance is
        // deleted; the other order would leave it pointing at a dead object.
        cln::ClearCurEvtInterface();
        // Null when SetUp stopped before the instance was made.
        if (m_pxRecorder != nullptr) {
            m_xSystem.DeleteInstance(m_pxRecorder);
        }
        // The link is a member of this fixture and dies with it, so the global pointer to it has
        // to go first.
        bnd::SetEvtLink(nullptr);
        cln::SetEvtInterfaceBinding(nullptr);
    }

    // Creates an instance and ends the call that created it. The caller owns the result and gives
    // it back with m_xSystem.DeleteInstance; it is tested for null where it matters.
    CClassInstance* New(const char* p_pkClass)
    {
        CClassInstance* pxNew = m_xSystem.CreateInstance(p_pkClass);
        m_xSystem.EndCall();
        return pxNew;
    }
    // Makes the instance the current event receiver for this process. The result is false when its
    // class does not derive from IEvtInterface, as the CDeaf case shows.
    bool Bind(CClassInstance* p_pxInstance) { return cln::SetCurEvtInterface(p_pxInstance, Process()); }
    CZSLProcess* Process() { return m_xSystem.GetProcess(); }
    CVMContext& Context() { return Process()->GetDefCtx(); }
    // Returns the output gathered since the last call and empties the buffer, so successive checks
    // do not see each other's text.
    static std::string TakeOut()
    {
        std::string sOut = CBndCounters::ms_sOut;
        CBndCounters::ms_sOut.clear();
        return sOut;
    }
    // Most callouts return nothing, so the process monitor is where a test sees that the script
    // behind one of them failed.
    int32_t LastError() { return Process()->GetMonitor().m_iLastVMError; }

    CBndKeepRunning m_xKeep;
    tltest::CTempDir m_xDir{"bnd_evt_"};
    // Members are destroyed in reverse order, so the link, and the compiler below it, outlive the
    // script system that uses them.
    CBndEvtLink m_xLink;
    CScriptCompiler m_xCompiler;
    CZSLSystem m_xSystem;
    CClassInstance* m_pxRecorder = nullptr;
    // A callouts object of the test's own. While nothing is bound GetCurEvtCallouts gives null, so
    // the unbound case needs this one to raise events on.
    bnd::CEvtCallouts m_xCallouts;
};

// A client object with a name, as the callouts see it.
struct BndEvtObj
{
    // The name is what the recorder prints through GetName, so it identifies the object in the
    // expected output.
    explicit BndEvtObj(const char* p_pkName) { m_xObj.SetName(YStr(p_pkName)); }
    CObj m_xObj;
};

// One row of the callout table: a label for failure messages, the call that raises the event, and
// the exact output it must produce once the recorder is bound.
struct SBndEvtCase
{
    const char* m_pkName;
    // Takes the interface as a parameter so that the same row can run first on the unbound
    // callouts and then on those of the current record.
    std::function<void(IEvtInterface&)> m_fnRaise;
    // Includes the "[sent N]" mark where the event also notifies the server. An empty string means
    // that the recorder does not override the event, so no line is written.
    const char* m_pkExpected;
};

// Runs the whole table twice, unbound and then bound. The first pass must leave the shared
// arguments alone, because the second pass reads them again: had the hovered list been emptied
// early, its row would print 0 instead of 2.
TEST_F(BndEvtTest, EveryCalloutReachesTheScriptWithItsArguments)
{
    const CGuid xGuid("00112233445566778899AABBCCDDEEFF");
    BndEvtObj xHut("Hut");
    BndEvtObj xShot("Shot");
    ZEM::CNewsTickerData xNews;
    xNews.m_sMsg = "attack";
    DynArray<YStr> vsChanges;
    vsChanges.AddEntry(YStr("Wall"));
    vsChanges.AddEntry(YStr("Tower"));
    // Lent to the script by reference. The recorder prints the count, 2, before it clears the
    // list, so the output and the list's later state check both directions of the passing.
    CObjList xHovered;
    xHovered.AddEntry(CClntHndl(4));
    xHovered.AddEntry(CClntHndl(5));
    // The script swaps the two records in place.
    std::vector<cln::TObjPickRecord> vxPicks(2);
    // The two distances differ so that the swap can be seen. The recorder prints entry 1 before
    // swapping, which gives 2.0000, and afterwards entry 0 holds 2.0.
    vxPicks[0].m_fNearSq = 1.0f;
    vxPicks[1].m_fNearSq = 2.0f;
    Vesk::CDragBox xBox;
    // Declared before the manager that is built on it, so it is destroyed after it.
    objtest::ObjServices xServices;
    CObjMgr xMgr(xServices);
    // clang-format off
    const std::vector<SBndEvtCase> vxCases = {
        {"ChangeRegion", [&](IEvtInterface& e) { e.Evt_OnChangeRegion(xGuid); }, "ChangeRegion planbocpdaebfcgdheifaabbccddeeff;"},
        {"ChangeSelection", [](IEvtInterface& e) { e.Evt_OnChangeSelection(); }, "ChangeSelection;"},
        {"CloseGame", [](IEvtInterface& e) { e.Evt_OnCloseGame(); }, "CloseGame;"},
        {"ConnectFailed", [](IEvtInterface& e) { e.Evt_OnConnectFailed(); }, "ConnectFailed;"},
        {"CreateObj", [](IEvtInterface& e) { e.Evt_OnCreateObj(CClntHndl(17)); }, "CreateObj 17;"},
        {"CreateRegion", [&](IEvtInterface& e) { e.Evt_OnCreateRegion(xGuid); }, "CreateRegion planbocpdaebfcgdheifaabbccddeeff;"},
        {"DefaultSCEvent", [&](IEvtInterface& e) { e.Evt_OnDefaultSCEvent(&xHut.m_xObj, 2); }, "DefaultSCEvent Hut 00000000000000000000000000000010;"},
        {"DeleteEntry", [](IEvtInterface& e) { e.Evt_OnDeleteEntry(CClntHndl(18)); }, "DeleteEntry 18;"},
        {"DeleteRegion", [&](IEvtInterface& e) { e.Evt_OnDeleteRegion(xGuid); }, "DeleteRegion planbocpdaebfcgdheifaabbccddeeff;"},
        {"DialogSceneStart", [](IEvtInterface& e) { e.Evt_OnDialogSceneStart(YStr("intro")); }, "DialogSceneStart intro;"},
        {"FilterHoveredObjects", [&](IEvtInterface& e) { e.Evt_OnFilterHoveredObjects(xHovered, 4); }, "FilterHoveredObjects 2 00000000000000000000000000000100;"},
        {"FirstVisibleFrame", [](IEvtInterface& e) { e.Evt_OnFirstVisibleFrame(); }, "FirstVisibleFrame;"},
        {"GameAttribsUpdate", [](IEvtInterface& e) { e.Evt_OnGameAttribsUpdate(); }, "GameAttribsUpdate;"},
        {"GameSpeedSet", [](IEvtInterface& e) { e.Evt_OnGameSpeedSet(3, 1.5f); }, "GameSpeedSet 3 1.5000;"},
        {"GameSpyErrorReason", [](IEvtInterface& e) { e.Evt_OnGameSpyErrorReason(YStr("down")); }, "GameSpyErrorReason down;"},
        {"GameSpyInitFailed", [](IEvtInterface& e) { e.Evt_OnGameSpyInitFailed(); }, "GameSpyInitFailed;"},
        {"GenericLongStringEvent", [](IEvtInterface& e) { e.Evt_OnGenericLongStringEvent(YStr("long")); }, "GenericLongStringEvent long;"},
        {"GenericSCEvent", [&](IEvtInterface& e) { e.Evt_OnGenericSCEvent(&xHut.m_xObj, 3); }, "GenericSCEvent Hut 3;"},
        {"GenericServerEvent", [](IEvtInterface& e) { e.Evt_OnGenericServerEvent(YStr("srv")); }, "GenericServerEvent srv;"},
        {"IcedEffect", [&](IEvtInterface& e) { e.Evt_OnIcedEffect(&xHut.m_xObj); }, "IcedEffect Hut;"},
        {"LevelInfoUpdate", [](IEvtInterface& e) { e.Evt_OnLevelInfoUpdate(5); }, "LevelInfoUpdate 00000000000000000000000000000101;"},
        {"NewstickerEvent", [&](IEvtInterface& e) { e.Evt_OnNewstickerEvent(xNews); }, "NewstickerEvent attack;"},
        {"Pause", [](IEvtInterface& e) { e.Evt_OnPause(2); }, "Pause 2;"},
        {"PlayerChanged", [](IEvtInterface& e) { e.Evt_OnPlayerChanged(); }, "PlayerChanged;"},
        // Not overridden: a by-value CStringArray parameter does not compile
        // (the base library's class has no assignment); IEvtInterface's own
        // method runs.
        {"PlayerChangedTechTree", [&](IEvtInterface& e) { e.Evt_OnPlayerChangedTechTree(vsChanges); }, ""},
        {"ProcessBegin", [](IEvtInterface& e) { e.Evt_OnProcessBegin(2); }, "ProcessBegin 00000000000000000000000000000010;"},
        {"ProcessEnd", [](IEvtInterface& e) { e.Evt_OnProcessEnd(2); }, "ProcessEnd 00000000000000000000000000000010;"},
        {"ProcessFraction", [](IEvtInterface& e) { e.Evt_OnProcessFraction(0.25f, YStr("load")); }, "ProcessFraction 0.2500 load;"},
        {"ProcessUpdate", [](IEvtInterface& e) { e.Evt_OnProcessUpdate(1, YStr("step")); }, "ProcessUpdate 00000000000000000000000000000001 step;"},
        {"ProjectileImpact", [&](IEvtInterface& e) { e.Evt_OnProjectileImpact(&xShot.m_xObj, &xHut.m_xObj); }, "ProjectileImpact Shot [Hut];"},
        // The wrapper of a missing target holds no object: null to the script.
        {"ProjectileImpact, no target", [&](IEvtInterface& e) { e.Evt_OnProjectileImpact(&xShot.m_xObj, nullptr); }, "ProjectileImpact Shot [null];"},
        {"ProxyServerStarted", [](IEvtInterface& e) { e.Evt_OnProxyServerStarted(); }, "ProxyServerStarted;"},
        {"SequenceEnd", [](IEvtInterface& e) { e.Evt_OnSequenceEnd(YStr("Demo"), YStr("cam"), true); }, "[sent 33]SequenceEnd Demo cam true;"},
        {"SequenceStart", [](IEvtInterface& e) { e.Evt_OnSequenceStart(YStr("Demo")); }, "[sent 34]SequenceStart 4;"},
        {"ServerClosed", [](IEvtInterface& e) { e.Evt_OnServerClosed(); }, "ServerClosed;"},
        {"ServerNotFound", [](IEvtInterface& e) { e.Evt_OnServerNotFound(); }, "ServerNotFound;"},
        {"ServerStarted", [](IEvtInterface& e) { e.Evt_OnServerStarted(true); }, "ServerStarted true;"},
        {"ShutInstance", [](IEvtInterface& e) { e.Evt_OnShutInstance(); }, "ShutInstance;"},
        {"SortHitTestList", [&](IEvtInterface& e) { e.Evt_OnSortHitTestList(vxPicks); }, "SortHitTestList 2 2.0000;"},
        {"StartGame", [](IEvtInterface& e) { e.Evt_OnStartGame(); }, "StartGame;"},
        {"Unpause", [](IEvtInterface& e) { e.Evt_OnUnpause(6); }, "Unpause 6;"},
        {"UpdateRegionTree", [](IEvtInterface& e) { e.Evt_OnUpdateRegionTree(); }, "UpdateRegionTree;"},
        // Not overridden either: CDragBox has no assignment.
        {"UpdateSelectionTimer", [&](IEvtInterface& e) { e.Evt_OnUpdateSelectionTimer(xMgr, xBox); }, ""},
        {"UserProfileChanged", [](IEvtInterface& e) { e.Evt_OnUserProfileChanged(); }, "UserProfileChanged;"},
    };
    // clang-format on
    // Before the record is set nothing is called or sent.
    for (const SBndEvtCase& krCase : vxCases) {
        // Raised on the fixture's own callouts with no current record. The rows for the sequence
        // events run here too, and their notices must also stay away.
        krCase.m_fnRaise(m_xCallouts);
        EXPECT_EQ(TakeOut(), "") << krCase.m_pkName;
    }
    // The recorder would answer true for id 2, so false here is the answer given without a script.
    EXPECT_FALSE(m_xCallouts.Evt_OnDefaultSCEvent(&xHut.m_xObj, 2));
    // Checked on the link itself in addition to the output, since the two sequence events would
    // have left a message each.
    EXPECT_TRUE(m_xLink.m_vxSent.empty());

    ASSERT_TRUE(Bind(m_pxRecorder));
    // Fatal, because the loop below dereferences the pointer.
    ASSERT_NE(cln::GetCurEvtCallouts(), nullptr);
    // The depth before the first event; a callout has to take its arguments and any result off the
    // stack again, or later script calls would start from a shifted stack.
    const int32_t iTop = Context().m_xStack.GetTop();
    for (const SBndEvtCase& krCase : vxCases) {
        // Fetched anew for each row, so the call goes through the record that is current at that
        // moment.
        krCase.m_fnRaise(*cln::GetCurEvtCallouts());
        EXPECT_EQ(TakeOut(), krCase.m_pkExpected) << krCase.m_pkName;
        EXPECT_EQ(LastError(), kiVMErrNone) << krCase.m_pkName;
        // Reset so that an error in one row is not reported again for the rows after it.
        Process()->GetMonitor().m_iLastVMError = kiVMErrNone;
        // Compared within the loop, so that the row that leaves cells behind is named.
        EXPECT_EQ(Context().m_xStack.GetTop(), iTop) << krCase.m_pkName;
    }
    // The script emptied the hovered list it was lent.
    EXPECT_EQ(xHovered.NumEntries(), 0);
    // Guards the index below and shows that the script reordered the records without adding or
    // removing one.
    ASSERT_EQ(vxPicks.size(), 2u);
    EXPECT_EQ(vxPicks[0].m_fNearSq, 2.0f);
}

}  // namespace

namespace {

// The block's bytes from the client id on: the word after the command, then
// the payload.
std::vector<uint8_t> BndEvtAfterCommand(const CEvtPointer& p_krMsg)
{
    // The block is read as raw bytes from its start. m_iSize is used as the end offset from that
    // same start, so it counts the header as well as the payload and must not be smaller than the
    // client id's offset.
    const uint8_t* pkBytes = reinterpret_cast<const uint8_t*>(p_krMsg.Get());
    return std::vector<uint8_t>(pkBytes + ZEM::kiCmdClientIdByte, pkBytes + p_krMsg->m_iSize);
}

// Checks the order of notice and script line, and the layout of the name in the notice: a length
// byte followed by the characters, limited to what that byte can count.
TEST_F(BndEvtTest, ASequenceStartTellsTheServerBeforeTheScriptRuns)
{
    ASSERT_TRUE(Bind(m_pxRecorder));
    IEvtInterface& rxEvents = *cln::GetCurEvtCallouts();
    // 300 characters are more than one length byte can express. The script still gets the full
    // name and prints 300, while the notice is cut to 255.
    rxEvents.Evt_OnSequenceStart(YStr(std::string(300, 'q').c_str()));
    EXPECT_EQ(TakeOut(), "[sent 34]SequenceStart 300;");
    ASSERT_EQ(m_xLink.m_vxSent.size(), 1u);
    // Two zero bytes for the word after the command, then the length 0xFF, which is 255, then 255
    // letters: 258 bytes in all.
    std::vector<uint8_t> viExpected = {0x00, 0x00, 0xFF};
    viExpected.insert(viExpected.end(), 255, 'q');
    std::vector<uint8_t> viSent = BndEvtAfterCommand(m_xLink.m_vxSent[0]);
    // Must come before the resize, which would otherwise pad a notice that is too short with
    // zeros. A longer one is accepted, and its tail is not compared.
    ASSERT_GE(viSent.size(), viExpected.size());
    viSent.resize(viExpected.size());
    EXPECT_EQ(viSent, viExpected);

    rxEvents.Evt_OnSequenceStart(YStr(""));
    EXPECT_EQ(TakeOut(), "[sent 34]SequenceStart 0;");
    ASSERT_EQ(m_xLink.m_vxSent.size(), 2u);
    // With an empty name the block is compared whole: two zero bytes for the word, a zero length,
    // and three more zero bytes up to the end of the block.
    EXPECT_EQ(BndEvtAfterCommand(m_xLink.m_vxSent[1]), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

// The recorder answers true when the lowest bit of the id is clear. Id 2 is 10 in binary and gives
// true; id 3 is 11 and gives false.
TEST_F(BndEvtTest, TheDefaultEventAnswersTheScriptAndFalseAfterAScriptError)
{
    ASSERT_TRUE(Bind(m_pxRecorder));
    IEvtInterface& rxEvents = *cln::GetCurEvtCallouts();
    BndEvtObj xHut("Hut");
    EXPECT_TRUE(rxEvents.Evt_OnDefaultSCEvent(&xHut.m_xObj, 2));
    EXPECT_FALSE(rxEvents.Evt_OnDefaultSCEvent(&xHut.m_xObj, 3));
    // Shows that the false for id 3 was the script's own answer and not the result of a failed
    // call.
    EXPECT_EQ(LastError(), kiVMErrNone);
    // Id 6 reads past an array before its answer, which would be true.
    EXPECT_FALSE(rxEvents.Evt_OnDefaultSCEvent(&xHut.m_xObj, 6));
    EXPECT_NE(LastError(), kiVMErrNone);
    // The third line is complete because the recorder writes it before the failing read; nothing
    // from the read itself reaches the output.
    EXPECT_EQ(TakeOut(),
              "DefaultSCEvent Hut 00000000000000000000000000000010;DefaultSCEvent Hut 00000000000000000000000000000011;"
              "DefaultSCEvent Hut 00000000000000000000000000000110;");
}

// The recorder stores the object pointer of one event in a member and uses it in a later one. That
// use must end in a script error rather than reach the object.
TEST_F(BndEvtTest, AKeptEventObjectIsInvalidAfterItsCall)
{
    ASSERT_TRUE(Bind(m_pxRecorder));
    IEvtInterface& rxEvents = *cln::GetCurEvtCallouts();
    {
        // The inner block destroys the object after the call, so the pointer kept by the script
        // outlives both the event and the object.
        BndEvtObj xHut("Hut");
        rxEvents.Evt_OnIcedEffect(&xHut.m_xObj);
    }
    BndEvtObj xWolf("Wolf");
    // The handler first prints its own target, which is valid, and then dereferences the kept
    // pointer.
    rxEvents.Evt_OnPoisonedEffect(&xWolf.m_xObj);
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
    // Wolf's line is there, but no second "Hut" follows: the handler stopped at the kept pointer
    // before anything could be printed from it.
    EXPECT_EQ(TakeOut(), "IcedEffect Hut;PoisonedEffect Wolf;");
}

// The quest handler sends a chat message halfway through, and the link's hook raises another event
// from there, so the second script call runs in the same context on top of the first, unfinished
// one.
TEST_F(BndEvtTest, AnEventRaisedInsideAnotherRunsNestedAndLeavesTheStack)
{
    ASSERT_TRUE(Bind(m_pxRecorder));
    IEvtInterface& rxEvents = *cln::GetCurEvtCallouts();
    // The two start values differ on purpose: if the hook did not run, the equality check below
    // would fail instead of passing by accident.
    int32_t iInnerBefore = -1;
    int32_t iInnerAfter = -2;
    // The pause handler just prints and sends nothing, so raising it here does not bring the hook
    // round again.
    m_xLink.m_fnOnSend = [&] {
        iInnerBefore = Context().m_xStack.GetTop();
        rxEvents.Evt_OnPause(9);
        iInnerAfter = Context().m_xStack.GetTop();
    };
    const int32_t iTop = Context().m_xStack.GetTop();
    rxEvents.Evt_OnUpdateQuest();
    // The pause line stands between the braces, so the inner event finished before the outer
    // handler went on, and the outer one still ran to its end.
    EXPECT_EQ(TakeOut(), "UpdateQuest{[sent 20]Pause 9;}");
    // The inner call has to restore the depth it found, not the depth of an empty stack, since the
    // outer handler's cells lie below it.
    EXPECT_EQ(iInnerAfter, iInnerBefore);
    EXPECT_EQ(Context().m_xStack.GetTop(), iTop);
    EXPECT_EQ(LastError(), kiVMErrNone);
}

// Checks the static script method before binding, while bound and after clearing. Bound, it hands
// out a new reference instance per call, and these refer to the recorder itself and not to a copy.
TEST_F(BndEvtTest, GetCurEvtInterfaceGivesReferencesToTheScriptObjectWhileBound)
{
    CTypeMgr& rxTypes = Process()->GetTypeMgr();
    CClassDesc* pxDesc = rxTypes.GetClassDesc(rxTypes.FindTypeByName(YStr("IEvtInterface")));
    ASSERT_NE(pxDesc, nullptr);
    CVMContext& rxCtx = Context();
    // Calls static method 49 by hand, as the VM's calling convention asks: a cell for the result
    // goes on the stack first, and the method writes its answer there.
    auto fnCall = [&]() {
        const int32_t iTop = rxCtx.m_xStack.GetTop();
        // Zero reads back as a null pointer, so the result is defined even if the method writes
        // nothing.
        rxCtx.m_xStack.PushDW(0);
        EXPECT_TRUE(pxDesc->CallStatic(49, &rxCtx));
        // The result cell was the first one pushed, so it sits at the old top. It has to be read
        // before the drop below removes it.
        CClassInstance* pxResult = PointerFromCell<CClassInstance>(rxCtx.m_xStack.GetAt(iTop));
        rxCtx.m_xStack.Drop(rxCtx.m_xStack.GetTop() - iTop);
        return pxResult;
    };
    EXPECT_EQ(fnCall(), nullptr);
    ASSERT_TRUE(Bind(m_pxRecorder));
    CClassInstance* pxFirst = fnCall();
    CClassInstance* pxSecond = fnCall();
    ASSERT_NE(pxFirst, nullptr);
    ASSERT_NE(pxSecond, nullptr);
    // Two calls give two wrappers, yet both checks below find the same object behind them.
    EXPECT_NE(pxFirst, pxSecond);
    EXPECT_EQ(pxFirst->GetReferenced(), m_pxRecorder);
    EXPECT_EQ(pxSecond->GetReferenced(), m_pxRecorder);
    // The wrappers are temporaries of the context, so pxFirst and pxSecond must not be used after
    // this line.
    rxCtx.ReleaseTemporaries();
    cln::ClearCurEvtInterface();
    EXPECT_EQ(fnCall(), nullptr);
    // A class that does not derive from IEvtInterface is never bound.
    CClassInstance* pxDeaf = New("CDeaf");
    // The refusal must also leave the record empty, which the last check of this test confirms.
    EXPECT_FALSE(Bind(pxDeaf));
    m_xSystem.DeleteInstance(pxDeaf);
    EXPECT_EQ(cln::GetCurEvtCallouts(), nullptr);
}

// Builds an instance of IEvtInterface itself, with no script class deriving from it, and calls its
// methods by index to see which of them can be run on it.
TEST_F(BndEvtTest, AScriptMadeInterfaceAnswersTrueOnlyForItsDefaultEvent)
{
    CTypeMgr& rxTypes = Process()->GetTypeMgr();
    CClassDesc* pxDesc = rxTypes.GetClassDesc(rxTypes.FindTypeByName(YStr("IEvtInterface")));
    ASSERT_NE(pxDesc, nullptr);
    std::unique_ptr<CClassInstance> pxMade(pxDesc->NewInstance());
    ASSERT_NE(pxMade, nullptr);
    CVMContext& rxCtx = Context();
    const int32_t iTop = rxCtx.m_xStack.GetTop();
    // Called first because it is what gives the instance its native object, which the next lines
    // fetch.
    ASSERT_TRUE(pxMade->CallMethod(0, &rxCtx));
    // The pointer is taken as IEvtInterface first, so that the step down to the derived class can
    // adjust the address if the base does not lie at its start.
    auto* pxNative = static_cast<bnd::CScriptEvtInterface*>(static_cast<IEvtInterface*>(pxMade->GetNativePtr()));
    ASSERT_NE(pxNative, nullptr);
    EXPECT_EQ(pxNative->GetScriptObject(), pxMade.get());
    BndEvtObj xHut("Hut");
    // Declared after the object it wraps, so the wrapper is destroyed first and does not outlive
    // it.
    std::unique_ptr<CClassInstance> pxObj(ZslNewBorrowingWrapper(Process(), rxTypes.FindTypeByName(YStr("CObj")),
                                                                 static_cast<ZEM::CObjBase*>(&xHut.m_xObj)));
    // The result cell goes first, then the arguments from last to first: the id 3, then the
    // target. The recorder would refuse an odd id such as 3, so the 1 found in the result cell is
    // the answer of the native method.
    rxCtx.m_xStack.PushDW(0);
    rxCtx.m_xStack.PushDW(3);
    rxCtx.m_xStack.PushDW(CellFromPointer(pxObj.get()));
    EXPECT_TRUE(pxMade->CallMethod(9, &rxCtx));
    // The answer lies in the cell pushed first, at the old top of the stack.
    EXPECT_EQ(rxCtx.m_xStack.GetAt(iTop), 1u);
    rxCtx.m_xStack.Drop(rxCtx.m_xStack.GetTop() - iTop);
    // Method 2 cannot be run on this instance, and neither can 49, which the previous test calls
    // successfully as a static.
    EXPECT_FALSE(pxMade->CallMethod(2, &rxCtx));
    EXPECT_FALSE(pxMade->CallMethod(49, &rxCtx));
    // A refused call must leave the stack as it was.
    EXPECT_EQ(rxCtx.m_xStack.GetTop(), iTop);
    // Comes after the last use of pxNative and before the unique_ptr deletes the instance at the
    // end of the scope.
    pxMade->CallMethod(1, &rxCtx);
}

}  // namespace

namespace {

struct BndEvtBox : cln::IZslErrorBox
{
    // Declines the retry, so a script failure ends the start at once instead of trying again.
    bool AskRetry(const YStr&) override { return false; }
};

// A plain client apart from its kind, so the test exercises CClient's own start and shutdown.
struct BndEvtMode : CClient
{
    int32_t GetModeKind() const override { return kiKindGame; }
};

// A game mode whose main class hears the events: bound while its scripts
// run, cleared at its shutdown (after the script heard of it) and after a
// failed start.
TEST(BndEvtModeTest, TheModeBindsItsMainInstanceAndClearsItAtShutdown)
{
    const CBndKeepRunning xKeep;
    // This test does not use the fixture, so it installs the binding itself and removes it at the
    // end.
    bnd::InstallEvtInterfaceBinding();
    // The registrar is global; the old one is put back at the end so that later tests find it
    // unchanged.
    const cln::ScriptRegistrar pfOld = cln::GetScriptRegistrar();
    // Here the mode creates the script process itself, so the native classes must be supplied
    // through the registrar instead of by a direct call as in the fixture.
    cln::SetScriptRegistrar(&bnd::RegisterClassBatches);
    tltest::CTempDir xDir("bnd_evtmode_");
    xDir.Write("Scripts/Game.ini", "main.zsl\n");
    // The two handlers write to the log, which is where the test looks for proof that the events
    // reached the script.
    xDir.Write("Scripts/main.zsl", "class CGameInst inherit IEvtInterface\n"
                                   "    export constructor() endconstructor\n"
                                   "    export destructor() enddestructor\n"
                                   "    export proc void Evt_OnServerStarted(bool p_bNetwork)\n"
                                   "        CClientWrap.LogInfo(\"Demo\", \"server started\");\n"
                                   "    endproc\n"
                                   "    export proc void Evt_OnShutInstance()\n"
                                   "        CClientWrap.LogInfo(\"Demo\", \"shut\");\n"
                                   "    endproc\n"
                                   "endclass\n");
    YConfig xConfig(tltest::TempBaseFolders(xDir.Path()), "Co", "Prod");
    BndEvtBox xBox;
    YStr sBase("ui/");
    // The path comes without a closing slash, so one is added to mark it as a folder.
    const YStr sTemp((xDir.Path().generic_string() + "/").c_str());
    const YStr sScripts((xDir.Path().generic_string() + "/Scripts/").c_str());
    tltest::CLogCapture xLog;
    {
        // The inner block ends the mode's life before the config, the box and the base string it
        // was given pointers to, and before the globals are restored.
        BndEvtMode xMode;
        xMode.SetScriptEnv(&xConfig, sTemp, &xBox, &sBase);
        // The script logs through CClientWrap, so the current client is set before any script can
        // run.
        cln::CClientWrap::SetCurrentClient(&xMode);
        ASSERT_TRUE(xMode.CreateScripts(xConfig, false));
        ASSERT_TRUE(xMode.StartZSL(sScripts, YStr("Game.ini"), YStr("CGameInst"))) << tltest::CLogCapture::Joined(0);
        // Starting the scripts is enough to bind: the test makes no call of its own to set the
        // record.
        EXPECT_EQ(cln::GetCurEvtInterface().m_pxInstance, xMode.GetScripts().GetMainInstance());
        EXPECT_EQ(xMode.GetEvtInterface(), cln::GetCurEvtCallouts());
        // Raised through the mode, not on the callouts directly, so this covers the way from the
        // mode to the script.
        xMode.OnServerStarted(false);
        EXPECT_TRUE(tltest::CLogCapture::Has("server started"));
        xMode.Shutdown();
        // The script can log this only while it is still bound, so the line shows that the event
        // is raised before the record is cleared.
        EXPECT_TRUE(tltest::CLogCapture::Has("shut"));
        EXPECT_EQ(cln::GetCurEvtInterface().m_pxInstance, nullptr);
        EXPECT_EQ(xMode.GetEvtInterface(), nullptr);

        // A failed start leaves nothing bound.
        ASSERT_TRUE(xMode.CreateScripts(xConfig, false));
        // The script files are the same as before; just the main class name is one they do not
        // define, so there is no instance to bind.
        EXPECT_FALSE(xMode.StartZSL(sScripts, YStr("Game.ini"), YStr("CMissing")));
        EXPECT_EQ(cln::GetCurEvtInterface().m_pxInstance, nullptr);
        EXPECT_EQ(xMode.GetEvtInterface(), nullptr);
        // The mode is a local of this block, so the global pointer to it is taken back before it
        // is destroyed.
        cln::CClientWrap::SetCurrentClient(nullptr);
    }
    cln::SetScriptRegistrar(pfOld);
    cln::SetEvtInterfaceBinding(nullptr);
}

}  // namespace
