// The level editor's batch as the editor's scripts reach it: a running
// level-editor mode whose game-server link is a fake peer that records
// every command, its undo buffer with script entries and the change event,
// the terrain tools' records, the environment record and the wrap statics.
#include "ClnConTestSupport.h"
#include "BndScriptRig.h"
#include "ClnOverlayTestSupport.h"
#include "bndEvtInterface.h"
#include "bndLevelEditor.zslbind.h"
#include "bndLevelEditorNatives.h"
#include "bindings/bndBatches.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnLevelEditorHost.h"
#include "clnApp/clnScriptRegistrar.h"
#include "clnSeq/clnSeqTrackCtrl.h"
#include "clnWorld/clnAtmoSoundMgrClient.h"
#include "editor/clnLevelEditorInst.h"
#include "testing/tlConfigFolders.h"
#include "veskGfx/veskTerrain.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/DynArray.h"
#include "yem/yConfig.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslProcess.h"
#include "zsl/zslPtrMember.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zsl/zslValue.h"
#include "ClnTerrainLandscape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The fixture listens on both names in the fake net before the client manager uses them: this one
// for Connect, the next for OpenServerLink. The strings given to Listen and to those calls have to
// stay equal.
constexpr const char* kpkLeLocal = "127.0.0.1:1211";
constexpr const char* kpkLeServer = "10.0.0.7:4000";

// A template, not a finished script: HANDLE_A and HANDLE_B stand where SetUp puts object handles,
// and NOISE_PROCS where it puts generated procedures. Tests call the static procedures by name
// through Run and compare the lines logged on "S", so renaming a procedure or changing a logged
// word breaks the matching test.
constexpr const char* kpkLeScript = R"ZSL(
class CMyEntry inherit CUndoEntry
    var string m_sName;
    export proc void SetName(string p_sName) m_sName = p_sName; endproc
    export proc void Undo()
        CLevelEditorWrap.LogInfo("S", "undo " + m_sName);
    endproc
endclass
class CLevelEditorInst inherit IEvtInterfaceLE
    export constructor() endconstructor
    export destructor() enddestructor
    export proc void Evt_OnUndoBufferChanged()
        CLevelEditorWrap.LogInfo("S", "changed");
    endproc
    static proc void B(string p_sName, bool p_bValue)
        if (p_bValue) then
            CLevelEditorWrap.LogInfo("S", p_sName + " 1");
        else
            CLevelEditorWrap.LogInfo("S", p_sName + " 0");
        endif
    endproc
    static proc void I(string p_sName, int p_iValue)
        CLevelEditorWrap.LogInfo("S", p_sName + " " + p_iValue.ToString());
    endproc
    export static proc void Senders()
        var CGuid xG;
        var vec3 vP = {1.0, 2.0, 3.0};
        var Quat qR;
        CEvt_CreateMap.Send(4, 5, 2.5);
        CEvt_CreateObj.Send("Hut", 1, xG, vP);
        CEvt_CreateObj.Send("Hut", 1, xG);
        CEvt_CreateObj.Send("Hut", 1, vP, qR);
        var CClntHndl xH;
        xH = HANDLE_A;
        CEvt_CreateObj.Send("Hut", 1, xG, vP, xH.GetObj().InitAttribs());
        CEvt_CreateObj.Send("Hut", 1);
        CEvt_ResetObjMgr.Send();
        CEvt_NewLevel.Send();
    endproc
    export static proc void NullAttribs()
        var CGuid xG;
        var vec3 vP = {1.0, 2.0, 3.0};
        var ^CAttribs pxA;
        CEvt_CreateObj.Send("Hut", 1, xG, vP, pxA);
    endproc
    export static proc void Commands()
        var vec3 vP = {1.0, 2.0, 3.0};
        var CClntHndl xS;
        var CClntHndl xNone;
        xS = HANDLE_A;
        CEvt_ObjLECommand.Send(xS, "Go", xNone, vP, "");
        var CObjList xL;
        xL.AddEntry(xS);
        var CClntHndl xT;
        xT = HANDLE_B;
        xL.AddEntry(xT);
        CEvt_ObjLECommand.Send(xL, "Go", xNone, vP, "");
    endproc
    export static proc void Undo()
        var CUndoBuffer xB;
        I("new", xB.NumUndoSteps());
        B("undo", xB.UndoStep());
        xB.BeginStep();
        var ^CMyEntry pxE = new CMyEntry();
        pxE.SetName("e");
        xB.Add2Step(pxE);
        xB.AcceptStep("A");
        I("steps", xB.NumUndoSteps());
        CLevelEditorWrap.LogInfo("S", "title " + xB.GetUndoTitle(0));
        B("undo", xB.UndoStep());
        B("undo", xB.UndoStep());
        xB.BeginStep();
        xB.AcceptStep("Empty");
        I("after empty", xB.NumUndoSteps());
    endproc
    export static proc void Order()
        CLevelEditorWrap.GetUndoBuffer().BeginStep();
        var ^CMyEntry px1 = new CMyEntry(); px1.SetName("e1"); CLevelEditorWrap.GetUndoBuffer().Add2Step(px1);
        var ^CMyEntry px2 = new CMyEntry(); px2.SetName("e2"); CLevelEditorWrap.GetUndoBuffer().Add2Step(px2);
        var ^CMyEntry px3 = new CMyEntry(); px3.SetName("e3"); CLevelEditorWrap.GetUndoBuffer().Add2Step(px3);
        CLevelEditorWrap.GetUndoBuffer().AcceptStep("Three");
        CLevelEditorWrap.GetUndoBuffer().UndoStep();
    endproc
    export static proc void Deleted()
        CLevelEditorWrap.GetUndoBuffer().BeginStep();
        var ^CMyEntry px1 = new CMyEntry(); px1.SetName("kept"); CLevelEditorWrap.GetUndoBuffer().Add2Step(px1);
        var ^CMyEntry px2 = new CMyEntry(); px2.SetName("gone"); CLevelEditorWrap.GetUndoBuffer().Add2Step(px2);
        CLevelEditorWrap.GetUndoBuffer().AcceptStep("Two");
        delete px2;
        B("undo", CLevelEditorWrap.GetUndoBuffer().UndoStep());
    endproc
    export static proc void ObjEntries()
        var CClntHndl xS;
        xS = HANDLE_A;
        var CClntHndl xT;
        xT = HANDLE_B;
        var CClntHndl xNone;
        var CObjList xL;
        xL.AddEntry(xS);
        xL.AddEntry(xNone);
        xL.AddEntry(xT);
        CLevelEditorWrap.GetUndoBuffer().BeginStep();
        CLevelEditorWrap.GetUndoBuffer().Add2Step(new CObjUndoEntry(xS.GetObj()^));
        CLevelEditorWrap.GetUndoBuffer().Add2Step(new CObjUndoEntry(xL));
        CLevelEditorWrap.GetUndoBuffer().AcceptStep("Objects");
        B("undo", CLevelEditorWrap.GetUndoBuffer().UndoStep());
    endproc
    export static proc void Terrain()
        var int i = 0;
        var CUndoBuffer xB;
        while (i < 11) do
            xB.BeginStep();
            var ^CMyEntry pxE = new CMyEntry();
            pxE.SetName("t");
            xB.Add2Step(pxE);
            xB.AcceptStep("Terrain Edit");
            i = i + 1;
        endwhile
        xB.BeginStep();
        I("terrain", xB.NumUndoSteps());
    endproc
    export static proc void Noise()
        var CScapeMgrLE.CMatNoise xN;
        I("new", xN.GetSteps());
        xN.SetSteps(1); I("1", xN.GetSteps());
        xN.SetSteps(9); I("9", xN.GetSteps());
        xN.SetSteps(4); I("4", xN.GetSteps());
    endproc
    export static proc void Sound()
        var ^CAtmoSoundMgr pxM = CLevelEditorWrap.GetAtmoSoundMgr();
        B("eax", pxM.GetEAXSupport());
        var ^CEAXEnvironment pxE = new CEAXEnvironment();
        pxE^.m_iRoom = 7;
        pxE^.m_bDecayHFLimit = true;
        pxM.GetEAXEnvironment(pxE);
        pxM.SetEAXEnvironment(pxE);
        pxM.SetEAXEnvironment(3);
        I("room", pxE^.m_iRoom);
        B("limit", pxE^.m_bDecayHFLimit);
        I("env", pxE^.m_iEnvironment);
        pxM.SetDisplayVolumes(true);
        B("volumes", pxM.GetDisplayVolumes());
        delete pxE;
    endproc
    export static proc void Wrap()
        B("track", CLevelEditorWrap.GetSeqTrackCtrl() == null);
        CLevelEditorWrap.LogInfo("S", "pics " + CLevelEditorWrap.GetSEPicPath());
        B("triggers", CLevelEditorWrap.GetTriggerDescMgr() != null);
        I("player", CLevelEditorWrap.GetClient().GetPlayerID());
        B("paused", CLevelEditorWrap.GetTimePaused());
    endproc
    export static proc void SeqTrack()
        var ^CSeqTrackCtrl pxCtrl = CLevelEditorWrap.GetSeqTrackCtrl();
        B("track", pxCtrl != null);
        if (pxCtrl != null) then
            pxCtrl.SetEditMode(true);
            B("edit", CLevelEditorWrap.GetSeqTrackCtrl().GetEditMode());
        endif
    endproc
    export static proc void Passability()
        var rect xR;
        CLevelEditorWrap.GetScapeMgr().UpdatePassability(xR);
        CLevelEditorWrap.GetScapeMgr().GetUndoBuffer().Undo();
        CLevelEditorWrap.GetScapeMgr().GetUndoBuffer().Undo(3);
        I("entries", CLevelEditorWrap.GetScapeMgr().GetUndoBuffer().NumEntries());
    endproc
    export static proc void Highlight()
        var color xC = {{255, 0, 0, 255}};
        var rect xR = {-5, -3, 1000, 2000};
        CLevelEditorWrap.GetScapeMgr().HighlightBlocks(xC, xR);
        I("shown", 1);
    endproc
    export static proc void NoiseGood()
        var CScapeMgrLE.CMatNoise xN;
        xN.SetSteps(4);
        CLevelEditorWrap.GetScapeMgr().SetMatNoise(2, xN);
        var CScapeMgrLE.CMatNoise xOut;
        CLevelEditorWrap.GetScapeMgr().GetMatNoise(2, xOut);
        I("steps", xOut.GetSteps());
    endproc
NOISE_PROCS    export static proc void BadFog()
        CLevelEditorWrap.SetFOWPlayerID(-1);
    endproc
endclass
)ZSL";

// Answers no when asked to retry, so a script that does not compile makes Start return false
// instead of being tried again.
struct LeBox : cln::IZslErrorBox
{
    bool AskRetry(const YStr&) override { return false; }
};

// The folder returned here is the front part of the picture path that the Wrap procedure logs; a
// change has to be made in that expected line too.
struct LeHost : cln::ILevelEditorHost
{
    YStr GetBaseFolder() const override { return YStr("C:/Games/TL"); }
};

using LeLandscape = cln_test::CTerrainLandscape;

// Script procedures of the terrain's hostile material indices: for each,
// a read into a record of 5 steps and a write of 3 steps.
std::string LeNoiseProcs()
{
    std::string sOut;
    // Each index has to lie outside the terrain's materials: just below zero, 8, and the two ends
    // of the 32-bit range. MaterialNoiseOutsideTheMaterialsIsRefused counts to 4 by hand, so an
    // index added here is not tested until that loop grows as well.
    const char* const kapkIndices[] = {"-1", "8", "2147483647", "-2147483648"};
    for (size_t i = 0; i < std::size(kapkIndices); ++i) {
        const std::string sIdx = kapkIndices[i];
        // The procedures are numbered by position, since an index such as -1 cannot be part of a
        // name: position 0 gives NoiseGet0 and NoiseSet0 for material -1. The 5 steps set before
        // the read are a mark; if the refused read wrote to the record, the logged number would
        // differ.
        sOut += "    export static proc void NoiseGet" + std::to_string(i) +
                "()\n"
                "        var CScapeMgrLE.CMatNoise xN;\n"
                "        xN.SetSteps(5);\n"
                "        CLevelEditorWrap.GetScapeMgr().GetMatNoise(" +
                sIdx +
                ", xN);\n"
                "        I(\"steps\", xN.GetSteps());\n"
                "    endproc\n"
                "    export static proc void NoiseSet" +
                std::to_string(i) +
                "()\n"
                "        var CScapeMgrLE.CMatNoise xN;\n"
                "        xN.SetSteps(3);\n"
                "        CLevelEditorWrap.GetScapeMgr().SetMatNoise(" +
                sIdx + ", xN);\n    endproc\n";
    }
    // The text ends with a line break, so the procedure that follows the marker in the template
    // starts on a line of its own.
    return sOut;
}

using LeLines = std::vector<std::string>;

// Runs a level-editor mode against a fake server. The constructor wires the link and the
// process-wide hooks, SetUp fills in and starts the script, Run calls one procedure and returns
// what it logged, and Commands tells what reached the server meanwhile. A test usually calls Run
// and then Commands, because commands stay queued until somebody looks.
class BndLevelEditor : public ::testing::Test
{
protected:
    // The registrar is shared by the whole process, so the one found here is kept and the
    // destructor puts it back for later tests.
    BndLevelEditor() : m_pfOldRegistrar(cln::GetScriptRegistrar())
    {
        m_xNet.Listen(kpkLeLocal);
        m_pxServer = &m_xNet.Listen(kpkLeServer);
        m_pxMgr = std::make_unique<CClientConMgr>(m_xNet.MakeEnv());
        // EXPECT and not ASSERT, because the fatal form returns from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(m_pxMgr->Connect(&m_xHost, -1, YStr(kpkLeLocal)));
        EXPECT_TRUE(m_pxMgr->OpenServerLink(YStr(kpkLeServer)));
        // Drops whatever opening the link sent, so that it cannot show up in a test's list of
        // commands.
        Received();
        // The ini file names main.zsl, the file that Start writes into the same folder; the two
        // names belong together.
        m_xDir.Write("Data/leveled/Scripts/LevelEditor.ini", "main.zsl\n");
        cln::SetScriptRegistrar(&bnd::RegisterClassBatches);
        bnd::InstallEvtInterfaceBinding();
        // The host is handed over as a plain pointer to a member of this fixture, so the
        // destructor has to clear it before the member goes.
        cln::ILevelEditorHost::SetHost(&m_xEditorHost);
        // The mode gets a plain pointer to the connection manager, and on the next line one to the
        // bench's object manager; both stay owned by the fixture and have to outlive the mode.
        m_pxMode = std::make_unique<CLevelEditorInst>(Root(), m_pxMgr.get());
        m_pxMode->SetObjMgr(&m_xBench.m_xMgr);
    }
    ~BndLevelEditor() override
    {
        // The mode goes first, while the link, the objects and the landscape it was given still
        // exist, and the process-wide hooks are cleared after it. In the refusal test this is the
        // second Shutdown of the same mode, so Shutdown has to bear being repeated.
        m_pxMode->Shutdown();
        m_pxMode.reset();
        cln::CClientWrap::SetCurrentClient(nullptr);
        cln::ILevelEditorHost::SetHost(nullptr);
        cln::SetScriptRegistrar(m_pfOldRegistrar);
    }

    void SetUp() override
    {
        // The script names the two objects by their handles.
        std::string sScript = kpkLeScript;
        // Handles are known only once the objects exist, so each object is added first and its
        // handle is then written into the script as a decimal number. The lines that assign
        // HANDLE_A to a handle variable compile as an assignment of that number.
        for (const char* pkName : {"A", "B"}) {
            const int32_t iHandle =
                m_xBench.AddObj(objtest::TypeCode("UNIT"), Vec3(1.0f, 1.0f, 0.0f), pkName)->GetHandle().AsInt();
            const std::string sMark = std::string("HANDLE_") + pkName;
            // The search starts again from the front after each replacement. It ends because a
            // decimal number never contains the mark.
            for (size_t iAt = sScript.find(sMark); iAt != std::string::npos; iAt = sScript.find(sMark)) {
                sScript.replace(iAt, sMark.size(), std::to_string(iHandle));
            }
        }
        // The marker has to be in the template: replace throws std::out_of_range when find
        // returned npos.
        const size_t iNoise = sScript.find("NOISE_PROCS");
        sScript.replace(iNoise, std::strlen("NOISE_PROCS"), LeNoiseProcs());
        ASSERT_TRUE(m_xLandscape.m_xTerrain.InitMap(256, 256, 10.0f));
        // The mode takes ownership of the terrain manager, while the landscape under it stays with
        // the fixture, where tests compare its heights and noise before and after a script ran.
        m_pxMode->SetScapeMgr(std::make_unique<cln::CScapeMgrLE>(
            m_xLandscape, cln::CScapeMgrCln::SPaths{YStr("data"), YStr("tmp/")}, nullptr, nullptr));
        // A failed ASSERT in SetUp skips the test body, so no test runs on scripts that did not
        // start. The captured log is printed with it because script errors are reported there.
        ASSERT_TRUE(Start(sScript.c_str())) << tltest::CLogCapture::Joined(0);
        // Drops what the start sent, so the first Commands of a test shows its own procedure's
        // commands alone.
        Received();
    }
    bool Start(const char* p_pkScript)
    {
        // The file has to be written before CreateScripts, which loads it. Init is reached only
        // when CreateScripts succeeded, because && stops at the first false.
        m_xDir.Write("Data/leveled/Scripts/main.zsl", p_pkScript);
        m_pxMode->SetScriptEnv(&m_xConfig, Root() + "/", &m_xBox, &m_sBaseFolder);
        return m_pxMode->CreateScripts(m_xConfig, false) && m_pxMode->Init();
    }

    YStr Root() const { return YStr(m_xDir.Path().generic_string().c_str()); }
    std::vector<clntest::Record> Received()
    {
        // The manager gets its turn before the peer is read, so that commands a script has just
        // sent are among the records returned.
        m_pxMgr->Pump();
        return m_pxServer->Receive();
    }
    // The commands the server received since the last look, "Tag n".
    std::vector<std::string> Commands()
    {
        std::vector<std::string> vsOut;
        for (const clntest::Record& krRecord : Received()) {
            // Tag and number alone are kept: a record tagged SGObjCmd with command 4 becomes
            // "SGObjCmd 4". A test that needs the payload has to use Received instead, since
            // either call takes the records away from the other.
            vsOut.push_back(krRecord.m_sTag + " " + std::to_string(krRecord.m_iCommand));
        }
        return vsOut;
    }
    // Runs one static procedure of the main class; its lines on "S".
    LeLines Run(const char* p_pkProc, int32_t* po_piError = nullptr)
    {
        CZSLSystem& rxSystem = m_pxMode->GetScripts().GetSystem();
        CScriptMethod xProc(rxSystem, "CLevelEditorInst", p_pkProc);
        CScriptValue xResult;
        // The log is emptied so that the returned lines come from this call, even when a test runs
        // several procedures in a row.
        tltest::CLogCapture::Clear();
        // Reset as well, or a procedure that succeeds after a refused one would still report the
        // earlier error.
        rxSystem.GetProcess()->GetMonitor().m_iLastVMError = 0;
        // There is no object to call on, as the procedures are static; they also take no
        // arguments, and the result is not looked at.
        rxSystem.CallScriptMethod(nullptr, xProc, DynArray<CScriptValue>(), xResult);
        if (po_piError != nullptr) {
            *po_piError = rxSystem.GetProcess()->GetMonitor().m_iLastVMError;
        }
        // The script names its channel just "S"; in the log it appears under the level editor's
        // own category, which is why the full name is asked for here.
        return tltest::CLogCapture::Texts("Zem.Client.ZSL.Leveleditor.S");
    }

    // A VM error ends the call, not the test program.
    CBndKeepRunning m_xKeep;
    // Set in the constructor's initializer list, before its body installs the batches' registrar.
    cln::ScriptRegistrar m_pfOldRegistrar;
    // Has to stay above m_xConfig, whose initializer reads this folder's path; members are built
    // in the order they are declared.
    tltest::CTempDir m_xDir{"bnd_leveled_"};
    tltest::CLogCapture m_xLog;
    clntest::FakeNet m_xNet;
    clntest::FakeHost m_xHost;
    // Points at the peer that m_xNet.Listen returned by reference; the fixture does not free it.
    clntest::FakePeer* m_pxServer = nullptr;
    std::unique_ptr<CClientConMgr> m_pxMgr;
    YConfig m_xConfig{tltest::TempBaseFolders(m_xDir.Path()), "Co", "Prod"};
    LeBox m_xBox;
    LeHost m_xEditorHost;
    YStr m_sBaseFolder{"ui/"};
    ovltest::OverlayBench m_xBench;
    LeLandscape m_xLandscape;
    // Declared last, so it would be destroyed before the members it was given pointers to, even
    // without the reset in the destructor.
    std::unique_ptr<CLevelEditorInst> m_pxMode;
};

TEST_F(BndLevelEditor, TheSendersReachTheGameServerThroughTheEditorsLink)
{
    int32_t iError = 0;
    Run("Senders", &iError);
    EXPECT_EQ(iError, 0) << tltest::CLogCapture::Joined(0);
    // The script makes eight sends and the server sees nine commands, so the list does not match
    // the sends one to one. The overload of CEvt_CreateObj decides the number: GUID with position
    // gives 4, with or without attributes, GUID alone gives 3, and position with rotation gives 2.
    EXPECT_EQ(Commands(), (LeLines{"SScapCmd 0", "SGObjCmd 4", "SGObjCmd 3", "SGObjCmd 2", "SGObjCmd 4", "SGObjCmd 22",
                                   "SGObjCmd 1", "SGameCmd 11", "SGameCmd 1"}));
    // A null attribute pointer still creates the object.
    Run("NullAttribs");
    EXPECT_EQ(Commands(), (LeLines{"SGObjCmd 4"}));
    // One command for one subject, one for a list of two.
    Run("Commands");
    // The two sends name three subjects in total; a list split into single commands would show
    // three lines here instead of two.
    EXPECT_EQ(Commands(), (LeLines{"SGObjCmd 19", "SGObjCmd 19"}));
}

TEST_F(BndLevelEditor, ResetAndNewLevelAreFourWordsEach)
{
    Run("Senders");
    std::vector<int32_t> viCommands;
    // Reads the records themselves, because Commands would drop the payload checked below. The
    // other records of Senders are passed over by their tag.
    for (const clntest::Record& krRecord : Received()) {
        if (krRecord.m_sTag == "SGameCmd") {
            viCommands.push_back(krRecord.m_iCommand);
            // The number leads; the three words after it are zero.
            EXPECT_EQ(krRecord.m_viPayload, clntest::Bytes(4, 0)) << krRecord.m_iCommand;
        }
    }
    // Without this the test would also pass if no SGameCmd had arrived, since the loop would then
    // have compared nothing.
    EXPECT_EQ(viCommands, (std::vector<int32_t>{11, 1}));
}

TEST_F(BndLevelEditor, AScriptsUndoBufferKeepsItsStepsAndUndoesScriptEntries)
{
    // The change event comes when a step is accepted and when one is undone. It is missing after
    // an undo with nothing to undo and after accepting a step without entries, which is not kept
    // either: the count stays 0. The event reaches the main class although the buffer here is a
    // local variable of the script.
    EXPECT_EQ(Run("Undo"), (LeLines{"new 0", "undo 0", "changed", "steps 1", "title A", "undo e", "changed", "undo 1",
                                    "undo 0", "after empty 0"}));
    // Eleven steps titled "Terrain Edit" are accepted and a twelfth is begun, yet ten remain. The
    // log also holds the change lines, so just the last line is compared.
    EXPECT_EQ(Run("Terrain").back(), "terrain 10");
}

TEST_F(BndLevelEditor, TheEditorsBufferUndoesNewestFirstAndAnnouncesTheChange)
{
    // The entries were added as e1, e2, e3 in one step and come back in reverse. The first
    // "changed" belongs to AcceptStep, the last to the finished undo.
    EXPECT_EQ(Run("Order"), (LeLines{"changed", "undo e3", "undo e2", "undo e1", "changed"}));
    EXPECT_EQ(m_pxMode->GetUndoBuffer().NumUndoSteps(), 0);
    // A deleted entry's object is skipped, never called.
    EXPECT_EQ(Run("Deleted"), (LeLines{"changed", "undo kept", "changed", "undo 1"}));
}

// Object entries made by scripts copy one object or the live ones of a
// list (an invalid handle skipped); undoing restores each copy.
TEST_F(BndLevelEditor, ScriptObjectEntriesRestoreTheirObjects)
{
    // The object entries log nothing themselves, so just the two change events, for accepting and
    // for undoing, stand before the result.
    EXPECT_EQ(Run("ObjEntries"), (LeLines{"changed", "changed", "undo 1"}));
    // Three restores: one from the entry made of object A, and two from the list of A, an invalid
    // handle and B. Object A is therefore restored twice.
    EXPECT_EQ(Commands(), (LeLines{"SGObjCmd 18", "SGObjCmd 18", "SGObjCmd 18"}));
}

// The editor's track control reaches its scripts; without one they get null.
TEST_F(BndLevelEditor, GetSeqTrackCtrlHandsOutTheEditorsTrackControl)
{
    auto pxCtrl = std::make_unique<CSeqTrackCtrl>();
    m_pxMode->SetSeqTrackCtrl(pxCtrl.get());
    int32_t iError = 0;
    EXPECT_EQ(Run("SeqTrack", &iError), (LeLines{"track 1", "edit 1"}));
    EXPECT_EQ(iError, 0);
    // Checked on the native object too, which shows that the script changed this very control and
    // not a copy.
    EXPECT_TRUE(pxCtrl->GetEditMode());
    // The test owns the control and the mode has just a plain pointer to it, so the pointer is
    // cleared before the control is freed.
    m_pxMode->SetSeqTrackCtrl(nullptr);
    pxCtrl.reset();
    EXPECT_EQ(Run("SeqTrack"), (LeLines{"track 0"}));
}

TEST_F(BndLevelEditor, TheTerrainAndSoundRecordsKeepTheirRules)
{
    // SetSteps keeps its value within 3 to 6: 1 becomes 3, 9 becomes 6, and 4 stays. A new record
    // starts at 1, outside that range, because the limit is applied when the value is set.
    EXPECT_EQ(Run("Noise"), (LeLines{"new 1", "1 3", "9 6", "4 4"}));
    // With EAX reported as unsupported, reading the environment leaves the script's record as it
    // was: room 7 and the limit flag survive. Setting environment 3 by number does not touch the
    // record either, so m_iEnvironment still reads 0.
    EXPECT_EQ(Run("Sound"), (LeLines{"eax 0", "room 7", "limit 1", "env 0", "volumes 1"}));
    EXPECT_TRUE(m_pxMode->GetAtmoSoundMgr().GetDisplayVolumes());
}

TEST_F(BndLevelEditor, TheWrapAnswersOverTheEditor)
{
    // Here "track 1" means that there is no track control, since Wrap logs the comparison with
    // null; the SeqTrack procedure logs the opposite under the same word. The picture path is
    // LeHost's base folder with the editor's subfolder added.
    EXPECT_EQ(Run("Wrap"),
              (LeLines{"track 1", "pics C:/Games/TL/Data/Base/UI/Leveleditor", "triggers 1", "player 0", "paused 1"}));
    int32_t iError = 0;
    Run("BadFog", &iError);
    // Player ID -1 is refused with error 6, the number the noise calls give for a material index
    // out of range.
    EXPECT_EQ(iError, 6);
}

// The static wraps make no instances: a script that asks for one does not
// compile, so the editor's scripts do not start.
class BndLevelEditorRefusal : public BndLevelEditor
{
protected:
    // Left empty so that the shared script is not started; the constructor's wiring still happens,
    // and the test calls Start with scripts of its own.
    void SetUp() override {}
};

TEST_F(BndLevelEditorRefusal, NewWrapsAreRefused)
{
    for (const char* pkClass : {"CLevelEditorWrap", "CGameWrap"}) {
        // Each class gets a fresh mode, so the second refusal does not depend on what the first
        // failed start left behind. The new mode is built before the assignment destroys the old
        // one.
        m_pxMode = std::make_unique<CLevelEditorInst>(Root(), m_pxMgr.get());
        const std::string sScript = std::string("class CLevelEditorInst\n"
                                                "    export constructor() endconstructor\n"
                                                "    export destructor() enddestructor\n"
                                                "    export static proc void New()\n"
                                                "        var ^") +
                                    pkClass + " pxW = new " + pkClass +
                                    "();\n"
                                    "    endproc\n"
                                    "endclass\n";
        // Otherwise the first round's "ZSL Error" would still be found in the second round.
        tltest::CLogCapture::Clear();
        EXPECT_FALSE(Start(sScript.c_str())) << pkClass;
        const std::string sLog = tltest::CLogCapture::Joined(0);
        // Start can return false for other reasons, so the log has to show a script error, and the
        // next check that it names the refused class.
        EXPECT_NE(sLog.find("ZSL Error"), std::string::npos) << pkClass;
        EXPECT_NE(sLog.find(pkClass), std::string::npos) << pkClass;
        m_pxMode->Shutdown();
    }
}

// The environment record's members are views of its fields in alphabetical
// order; indices outside 0..30 have no holder.
TEST_F(BndLevelEditor, TheEnvironmentMembersViewTheRecordsFields)
{
    CZSLProcess* pxProcess = m_pxMode->GetScripts().GetSystem().GetProcess();
    bnd::SEAXEnvironment xRecord;
    // The wrapper borrows the record. As xRecord is declared first, it is destroyed after the
    // wrapper that points to it.
    std::unique_ptr<CClassInstance> pxEnv(
        ZslNewBorrowingWrapper(pxProcess, ZslTypeOfGlobalId(pxProcess, ZslGwid_CEAXEnvironment), &xRecord));
    ASSERT_NE(pxEnv, nullptr);
    struct SCase
    {
        int32_t m_iIndex;
        const void* m_pkField;
    };
    // The cases sit at the edges of the runs that alphabetical order makes out of the name
    // prefixes: m_b at 0 to 7, m_f at 8 to 22, m_i at 23 to 28 and m_v at 29 and 30. A field added
    // to or missing from a run shifts those after it and shows up here. The last three indices lie
    // outside and expect null.
    const SCase kaxCases[] = {
        {0, &xRecord.m_bDecayHFLimit},
        {7, &xRecord.m_bReverbScale},
        {8, &xRecord.m_fAirAbsorption},
        {22, &xRecord.m_fRoomRollOff},
        {23, &xRecord.m_iEnvironment},
        {28, &xRecord.m_iRoomLF},
        {29, &xRecord.m_vReflectionsPan},
        {30, &xRecord.m_vReverbPan},
        {31, nullptr},
        {-1, nullptr},
        {2147483647, nullptr},
    };
    for (const SCase& rkCase : kaxCases) {
        CClassInstance* pxHolder = pxEnv->GetMemberHolder(rkCase.m_iIndex, pxProcess);
        EXPECT_EQ(pxHolder != nullptr ? pxHolder->GetNativePtr() : nullptr, rkCase.m_pkField) << rkCase.m_iIndex;
    }
}

// The terrain's passability and history record nothing: the map and the
// server hear nothing of them.
TEST_F(BndLevelEditor, PassabilityAndTheTerrainHistoryChangeNothing)
{
    // An exact comparison of floats is right here, because the height must not have been written
    // at all.
    const float fBefore = m_xLandscape.m_xTerrain.GetHeightAtSample(3, 3);
    // The procedure undoes one entry and then three on a history that has none, and the count
    // still reads 0 instead of going below it.
    EXPECT_EQ(Run("Passability"), (LeLines{"entries 0"}));
    EXPECT_EQ(m_xLandscape.m_xTerrain.GetHeightAtSample(3, 3), fBefore);
    EXPECT_TRUE(Commands().empty());
}

// A highlight reaching past the map on every side covers the map's blocks.
TEST_F(BndLevelEditor, AHighlightIsClippedToTheMap)
{
    // The line is logged after HighlightBlocks, so it shows that the rectangle with negative
    // corners did not end the procedure early.
    EXPECT_EQ(Run("Highlight"), (LeLines{"shown 1"}));
    cln::CScapeMgrLE* pxScape = m_pxMode->GetScapeMgrLE();
    ASSERT_NE(pxScape, nullptr);
    // A block is 32 units wide, so the far edge of the map is the block count times 32.
    const float fW = static_cast<float>(pxScape->GetQuery().GetWidthInBlocks()) * 32.0f;
    const float fH = static_cast<float>(pxScape->GetQuery().GetHeightInBlocks()) * 32.0f;
    // With a map of zero width the box would be compared with nothing but zeros, and the clipping
    // would go untested.
    ASSERT_GT(fW, 0.0f);
    const Vesk::CAABox& krBox = pxScape->GetHighlightBox();
    // The script's rectangle starts at -5, -3 and has to be pulled in to 0, 0; its far corner
    // 1000, 2000 comes back to the map's width and height.
    EXPECT_FLOAT_EQ(krBox.m_vOrigin.x, 0.0f);
    EXPECT_FLOAT_EQ(krBox.m_vOrigin.y, 0.0f);
    EXPECT_FLOAT_EQ(krBox.GetMax().x, fW);
    EXPECT_FLOAT_EQ(krBox.GetMax().y, fH);
}

// A material index outside the terrain's materials is error 6: the record
// read into keeps its value, no material's noise changes.
TEST_F(BndLevelEditor, MaterialNoiseOutsideTheMaterialsIsRefused)
{
    // Material 2 is written and read back first, which proves that the calls work for a valid
    // index. The snapshot below is taken afterwards, so this change is part of it.
    EXPECT_EQ(Run("NoiseGood"), (LeLines{"steps 4"}));
    Vesk::STerrainNoiseParams axBefore[Vesk::CTerrain::kiClasses];
    m_xLandscape.m_xTerrain.GetAllClassNoiseParams(axBefore);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        int32_t iError = 0;
        // The line after the refused read still runs, and it logs the 5 steps the script had put
        // into the record beforehand.
        EXPECT_EQ(Run(("NoiseGet" + std::to_string(i)).c_str(), &iError), (LeLines{"steps 5"}));
        EXPECT_EQ(iError, 6);
        Run(("NoiseSet" + std::to_string(i)).c_str(), &iError);
        EXPECT_EQ(iError, 6);
        Vesk::STerrainNoiseParams axAfter[Vesk::CTerrain::kiClasses];
        m_xLandscape.m_xTerrain.GetAllClassNoiseParams(axAfter);
        // Goes through every material, since a write with a wrong index might land on any of them.
        for (int32_t iClass = 0; iClass < Vesk::CTerrain::kiClasses; ++iClass) {
            EXPECT_EQ(axAfter[iClass].m_iOctaves, axBefore[iClass].m_iOctaves) << iClass;
        }
    }
}

}  // namespace
