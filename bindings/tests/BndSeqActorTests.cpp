// The sequencer's actors, actor presets and sequence cameras as scripts see
// them, over a small sequence of the sequencer's own: two actors on client
// objects of a real object manager and two cameras with records.
#include "BndScriptRig.h"
#include "BndShapes.zslbind.h"
#include "BndShapesNatives.h"
#include "ClnObjAnimTestSupport.h"
#include "bindings/bndBatches.h"
#include "clnApp/clnClientScripts.h"
#include "clnObjects/clnCameraInfo.h"
#include "clnObjects/clnCameraList.h"
#include "clnObjects/clnObjMgr.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnActorPreset.h"
#include "clnSeq/clnItemLink.h"
#include "clnSeq/clnSeqCamera.h"
#include "clnSeq/clnSequence.h"
#include "clnWorld/clnCameraPathFace.h"
#include "testing/tlByteStream.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskCamParams.h"
#include "yem/yArc.h"
#include "yem/yFourCC.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslScriptPath.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslValue.h"
#include "zslc/zslcBuildDriver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sets the eye and the look-at point only; the other fields keep what the constructor of
// CCameraParams gives them.
Vesk::CCameraParams BndSeqCamParams(const Vec3& p_krvEye, const Vec3& p_krvAt)
{
    Vesk::CCameraParams xParams;
    xParams.m_vEye = p_krvEye;
    xParams.m_vLookAt = p_krvAt;
    return xParams;
}

// The sequence: actor "hero" on an object with a graphic description of
// class "Bldg", actor "horse" on one without, cameras "Near" and "Far".
// Scripts get them as the bindings hand them out: reference wrappers tied
// to the objects' lives.
class BndSeqActors : public ::testing::Test
{
protected:
    // The objects come first and the sequence after them, because AddActor gets a guid and not a
    // pointer: by then both objects carry their guid and name and are in the manager.
    BndSeqActors()
    {
        // The temporary directory becomes the first script root, so a script path such as
        // "Cams/path.txt" is looked up inside it.
        CZslScriptPaths::SetRoots(m_xDir.Path().generic_string().c_str(), nullptr, nullptr, nullptr);
        m_xMgr.GetCameras().SetPathMaker(&cln::MakeCameraPathAdapter);
        // Set before CreateGfxInstance below, as this is the description whose class the hero
        // reports. The horse gets no graphic instance, and its class prints as "INV" in the first
        // test.
        m_xServices.m_xSource.m_xDesc.m_dwKind = FourCCCode("Bldg");
        auto* pxHero = new animtest::AnimObj(objtest::TypeCode("BLDG"), 1);
        pxHero->SetGuid(objtest::MakeObjGuid(1));
        pxHero->SetName(YStr("hero"));
        m_xMgr.AddObj(pxHero);
        pxHero->SetGraphicSetEntry(0, 0);
        pxHero->CreateGfxInstance();
        auto* pxHorse = new objtest::TestObj(objtest::TypeCode("UNIT"), 2);
        pxHorse->SetGuid(objtest::MakeObjGuid(2));
        pxHorse->SetName(YStr("horse"));
        m_xMgr.AddObj(pxHorse);
        m_xHeroObj = pxHero->GetHandle();
        m_pxSequence = std::make_unique<CSequence>(0.0);
        m_pxHero = m_pxSequence->AddActor(pxHero->GetGuid());
        m_pxHorse = m_pxSequence->AddActor(pxHorse->GetGuid());
        // The coordinates are told apart by the tests: the near camera's eye has z = 3, the far
        // one's z = 0, so a value copied from one to the other shows.
        m_pxNear = m_pxSequence->AddCamera(YStr("Near"), BndSeqCamParams(Vec3(1, 2, 3), Vec3(1, 3, 3)));
        m_pxFar = m_pxSequence->AddCamera(YStr("Far"), BndSeqCamParams(Vec3(9, 0, 0), Vec3(9, 1, 0)));
    }
    ~BndSeqActors() override
    {
        // Wrappers point at natives and belong to the process's types, so they go while the
        // sequence, the manager and the script system are all still alive. The roots are static
        // state and would otherwise carry this test's directory into the next one.
        m_vpxWrappers.clear();
        CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
    }
    // ASSERT macros return from the function they stand in, which a constructor does not allow. A
    // fatal failure here also keeps the test body from running with a null actor or camera.
    void SetUp() override
    {
        ASSERT_NE(m_pxHero, nullptr);
        ASSERT_NE(m_pxHorse, nullptr);
        ASSERT_NE(m_pxNear, nullptr);
        ASSERT_NE(m_pxFar, nullptr);
    }

    // The script classes with the batches registered; false (and the
    // error in m_sCompile) when they do not compile.
    bool Compile(const std::string& p_krSource)
    {
        const std::string sFile = (m_xDir.Path() / "Seq.zsl").string();
        // The unnamed stream is closed at the end of this statement, so the compiler finds the
        // whole text.
        std::ofstream(sFile) << p_krSource;
        m_xSystem.SetCompiler(&m_xCompiler);
        DynArray<YStr> vsFiles;
        vsFiles.AddEntry(YStr(sFile.c_str()));
        // The order matters: the registrations need the process, and the source can name the
        // native classes only once they are registered. The first step to fail stops the chain,
        // and whichever it was, the system's last error is what m_sCompile gets.
        if (!m_xSystem.CreateProcess(cln::kiClientLibFlags) ||
            !bnd::RegisterClassBatches(*m_xSystem.GetProcess(), cln::EScriptRun::Game) ||
            !ZslRegister_BndShapes(m_xSystem.GetProcess()) || !m_xSystem.Compile(vsFiles, false, true)) {
            m_sCompile = m_xSystem.GetLastError().c_str();
            return false;
        }
        return true;
    }
    // A wrapper of the native object as a binding hands it out; it lives
    // as long as the test.
    template <class T>
    CClassInstance* Wrap(const char* p_pkClass, T* p_pxNative)
    {
        // Needs a process, so Compile has to succeed first. p_pkClass must be the script class
        // that stands for T: the pointer is passed on as void*, which drops its type.
        CZSLProcess* pxProcess = m_xSystem.GetProcess();
        CClassInstance* pxNew = ZslNewReferenceWrapper(
            pxProcess, pxProcess->GetTypeMgr().FindTypeByName(YStr(p_pkClass)), static_cast<void*>(p_pxNative));
        if (pxNew != nullptr) {
            // Ties the wrapper to the life of the native object, so that a script using it after
            // the object's deletion gets a VM error instead of reaching freed memory. The wrapper
            // itself belongs to m_vpxWrappers; callers get a plain pointer they must not delete.
            pxNew->TieDataLife(CZslNativeLife<T>::Of(p_pxNative));
            m_vpxWrappers.emplace_back(pxNew);
        }
        return pxNew;
    }
    // The actors and cameras, in Run's order.
    std::vector<CClassInstance*> Cast()
    {
        return {Wrap("CActor", m_pxHero), Wrap("CActor", m_pxHorse), Wrap("CSeqCamera", m_pxNear),
                Wrap("CSeqCamera", m_pxFar)};
    }
    // Calls the method of the class (static with a null instance) with the
    // instances as its pointer arguments; the printed text and the VM error.
    SBndRun Call(const char* p_pkClass, const char* p_pkMethod, const std::vector<CClassInstance*>& p_krvArgs,
                 CClassInstance* p_pxSelf = nullptr)
    {
        // Both the text and the error are kept outside the call, so they are reset here; what is
        // returned then belongs to this call alone, even when an earlier one failed.
        CBndCounters::ms_sOut.clear();
        m_xSystem.GetProcess()->GetMonitor().m_iLastVMError = kiVMErrNone;
        DynArray<CScriptValue> vxArgs;
        DynArray<CTypeRef> vxParams;
        for (CClassInstance* pxArg : p_krvArgs) {
            vxArgs.AddEntry(CScriptValue(pxArg));
            // The signature to resolve is built from the arguments: each becomes a pointer to its
            // instance's own type. Two wrappers of CActor and CSeqCamera therefore find
            // Keep(^CActor, ^CSeqCamera), and the order must match the script's declaration. A
            // null instance is not allowed in the list.
            vxParams.AddEntry(CTypeRef(pxArg->m_iTypeId, kiQualPointer));
        }
        CScriptMethod xMethod(m_xSystem, p_pkClass, p_pkMethod, vxParams);
        CScriptValue xResult;
        EXPECT_TRUE(xMethod.Resolve()) << p_pkClass << "." << p_pkMethod;
        m_xSystem.CallScriptMethod(p_pxSelf, xMethod, vxArgs, xResult);
        return {CBndCounters::ms_sOut, m_xSystem.GetProcess()->GetMonitor().m_iLastVMError};
    }
    // CMain.Run(p_pxHero, p_pxHorse, p_pxNear, p_pxFar) with the body.
    SBndRun Run(const std::string& p_krBody)
    {
        // A compile failure comes back with kiVMErrNone, so a check of m_iError alone does not
        // notice it; the comparison of m_sPrinted does, through the "compile: " prefix.
        if (!Compile(
                MainWith("^CActor p_pxHero, ^CActor p_pxHorse, ^CSeqCamera p_pxNear, ^CSeqCamera p_pxFar", p_krBody))) {
            return {"compile: " + m_sCompile, kiVMErrNone};
        }
        return Call("CMain", "Run", Cast());
    }
    // B turns a condition into "t " or "f ", so a run of checks prints as a row such as "t f t "
    // that the test compares in one go. Empty parameters and an empty body still give a valid
    // class, which tests use when they only need a process.
    static std::string MainWith(const std::string& p_krParams, const std::string& p_krBody)
    {
        return "class CMain\n"
               "    export static proc void B(bool p_b)\n"
               "        if (p_b) then BndByte.Out(\"t \"); else BndByte.Out(\"f \"); endif\n"
               "    endproc\n"
               "    export static proc void Run(" +
               p_krParams + ")\n" + p_krBody + "\n    endproc\nendclass\n";
    }

    // Declared first and so destroyed last: the quiet hooks are in place before Compile creates
    // the process and stay until the script system has gone.
    const CBndKeepRunning m_xKeep;
    tltest::CTempDir m_xDir{"bndseqactor"};
    animtest::AnimServices m_xServices;
    // Built on m_xServices, which therefore has to be declared before it; the sequence follows and
    // is destroyed before the manager.
    CObjMgr m_xMgr{m_xServices};
    std::unique_ptr<CSequence> m_pxSequence;
    CClntHndl m_xHeroObj;
    CActor* m_pxHero = nullptr;
    CActor* m_pxHorse = nullptr;
    CSeqCamera* m_pxNear = nullptr;
    CSeqCamera* m_pxFar = nullptr;
    // The system keeps a pointer to the compiler, so the compiler is declared first and outlives
    // it.
    CScriptCompiler m_xCompiler;
    CZSLSystem m_xSystem;
    std::string m_sCompile;
    // Owns what Wrap made. Nothing is removed before the destructor, so a script may keep a
    // wrapper over several calls.
    std::vector<std::unique_ptr<CClassInstance>> m_vpxWrappers;
};

TEST_F(BndSeqActors, ActorsAnswerForTheirObjectsAndKeepTheirOwnNames)
{
    // The hero's base link names the horse: each finds the reference,
    // from its own side, in an array emptied first.
    m_pxHero->GetLinkItem().SetLink(0x30304B4Cu, m_pxHorse->GetGuid().ToString());
    tltest::CLogCapture xLog;
    // xG is a copy of the actor's guid: after Generate it differs from what GetActorGuid still
    // returns, which is the second "t". The "stale" entry has to be gone after HasLinkReference,
    // so the array counts 1 and not 2.
    const SBndRun xRun = Run(R"(
        BndByte.Out(p_pxHero^.GetName() + " " + p_pxHorse^.GetName() + " ");
        var CGuid xG = p_pxHero^.GetActorGuid();
        BndByte.Out(xG.ToString() + " ");
        B(xG != p_pxHorse^.GetActorGuid());
        xG.Generate();
        B(p_pxHero^.GetActorGuid() != xG);
        BndByte.Out(p_pxHero^.GetGODClass().AsString() + " " + p_pxHorse^.GetGODClass().AsString() + " ");
        BndByte.OutInt(p_pxHero^.GetObj()^.GetHandle().AsInt());
        B(p_pxHero^.GetPropCtrlFlags() != null && p_pxHero^.GetPropCtrlLinks() != null);
        B(p_pxHero^.GetPropCtrlMisc() != null && p_pxHero^.GetPropCtrlObjQuery() != null);
        var CStringArray asOut;
        asOut.AddEntry("stale");
        B(p_pxHorse^.HasLinkReference(asOut));
        BndByte.OutInt(asOut.NumEntries());
        BndByte.Out(asOut[0] + "|");
        B(p_pxHero^.HasLinkReference(asOut));
        BndByte.Out(asOut[0] + "|");
        p_pxHero^.SetName("rider");
        BndByte.Out(p_pxHero^.GetName() + " ");
        p_pxHero^.Replace("NoSuchClass");
        BndByte.OutInt(p_pxHero^.GetObj()^.GetHandle().AsInt());
    )");
    ASSERT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    const std::string sHandle = std::to_string(m_xHeroObj.AsInt()) + " ";
    // The handle is expected twice: once from the first GetObj and once after Replace. An unknown
    // class is only logged, and the actor keeps the object it had.
    EXPECT_EQ(xRun.m_sPrinted, "hero horse " + std::string(m_pxHero->GetGuid().ToString().c_str()) + " t t Bldg INV " +
                                   sHandle +
                                   "t t t 1 current actor used in base Link Property of Actor 'hero'|"
                                   "t actor 'horse' used in base Link Property of this Actor|rider " +
                                   sHandle);
    EXPECT_EQ(m_pxHero->GetName(), YStr("rider"));
    EXPECT_TRUE(xLog.Has("Invalid object class: 'NoSuchClass'"));
}

// The editor flag is bit 0 of the actor's word, changed only by its setter.
TEST_F(BndSeqActors, EditorVisibilityIsTheActorsFlagBit)
{
    // Both actors start out visible. Only the hero is changed, so the last "t" shows that the
    // setter does not reach the other actor.
    const SBndRun xRun = Run(R"(
        B(p_pxHero^.GetEditorVisible());
        p_pxHero^.SetEditorVisible(false);
        B(p_pxHero^.GetEditorVisible());
        B(p_pxHorse^.GetEditorVisible());
    )");
    ASSERT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    EXPECT_EQ(xRun.m_sPrinted, "t f t ");
    // Compares the whole word, not just the bit: the hero's is empty after clearing, and the
    // horse's holds the visibility flag and nothing else.
    EXPECT_EQ(m_pxHero->GetEditorFlags(), 0u);
    EXPECT_EQ(m_pxHorse->GetEditorFlags(), CActor::kdwEditorVisible);
}

TEST_F(BndSeqActors, CamerasReadAndWriteTheirRecordsAndHandOutCopies)
{
    // The renamed camera is read back through GetCameraInfo, so the name has to reach the record.
    // 0.5 * 100.0 prints as 50. GetPos gives a copy: setting vP to (7, 8, 9) leaves the near
    // camera's z at 3, hence "3 3", and only SetPos carries the 9 to the far camera.
    const SBndRun xRun = Run(R"(
        BndByte.Out(p_pxNear^.GetName() + " " + p_pxNear^.GetCameraInfo()^.GetName() + " ");
        p_pxNear^.SetName("Close");
        BndByte.Out(p_pxNear^.GetCameraInfo()^.GetName() + " ");
        p_pxNear^.SetFOV(0.5);
        BndByte.OutInt((p_pxNear^.GetFOV() * 100.0).ToInt());
        var vec3 vP = p_pxNear^.GetPos();
        BndByte.OutInt(vP.GetZ().ToInt());
        vP.SetXYZ(7.0, 8.0, 9.0);
        BndByte.OutInt(p_pxNear^.GetPos().GetZ().ToInt());
        p_pxFar^.SetPos(vP);
        var Quat qR = p_pxNear^.GetRot();
        p_pxFar^.SetRot(qR);
        B(p_pxNear^.IsSelected());
        B(p_pxNear^.IsImported());
        B(p_pxNear^.GetPropCtrl() != null);
    )");
    ASSERT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    EXPECT_EQ(xRun.m_sPrinted, "Near Near Close 50 3 3 f f t ");
    EXPECT_EQ(m_pxNear->GetName(), YStr("Close"));
    EXPECT_EQ(m_pxFar->GetPos().z, 9.0f);
    EXPECT_EQ(m_pxFar->GetRot().z, m_pxNear->GetRot().z);
    EXPECT_EQ(m_pxFar->GetRot().w, m_pxNear->GetRot().w);
}

// Values that are no numbers pass the binding unchanged; the camera
// refuses them.
TEST_F(BndSeqActors, CameraValuesThatAreNotFiniteLeaveTheCamera)
{
    // Run is never called here; the compile is needed for the process and the registered classes
    // that Wrap looks up.
    ASSERT_TRUE(Compile(MainWith("", ""))) << m_sCompile;
    // A known value to return to; 0.5 is exact in binary, so the comparison below needs no
    // tolerance.
    m_pxNear->SetFOV(0.5f);
    CClassInstance* pxNear = Wrap("CSeqCamera", m_pxNear);
    CVMContext& rxCtx = m_xSystem.GetProcess()->GetDefCtx();
    tltest::CLogCapture xLog;
    // Remembers the stack height, since the call is made by hand and this test has to clean up
    // after it.
    const int32_t iTop = rxCtx.m_xStack.GetTop();
    // The argument is pushed as the raw bits of the float, the form in which a method finds it on
    // the VM stack.
    rxCtx.m_xStack.PushDW(CellFromFloat(std::numeric_limits<float>::quiet_NaN()));
    // Calls the bound method by index, with no script code between. It returns true although the
    // value is refused: the refusal is the camera's and shows in the log and the unchanged field,
    // not as a failed call.
    EXPECT_TRUE(pxNear->CallMethod(13, &rxCtx));
    // Drops whatever lies above the remembered height, so the stack is level again whether or not
    // the method took its argument off: one cell in the one case, none in the other.
    rxCtx.m_xStack.Drop(rxCtx.m_xStack.GetTop() - iTop);
    EXPECT_EQ(m_pxNear->GetFOV(), 0.5f);
    EXPECT_TRUE(xLog.Has("camera field of view"));
}

TEST_F(BndSeqActors, CameraPathsAreImportedOnlyFromBelowTheReadRoots)
{
    // One CAMERA line, which is why the imported path is expected to hold a single position key.
    m_xDir.Write("Cams/path.txt", "FRAME\nCAMERA;1 2 3;1 3 3;0 0 1;0.785\nACTIVE 0\n");
    // The file is never created; the two attempts at it are told from a plain missing file by
    // their "refused" log lines. The generic form has forward slashes, so the path can be pasted
    // into a script string without escapes.
    const std::string sOutside = (m_xDir.Path().parent_path() / "outside.txt").generic_string();
    tltest::CLogCapture xLog;
    const SBndRun xRun = Run(R"(
        B(p_pxFar^.ImportCameraPath("Cams/path.txt"));
        B(p_pxFar^.IsImported());
        B(p_pxNear^.ImportCameraPath("../outside.txt"));
        B(p_pxNear^.ImportCameraPath(")" +
                             sOutside + R"("));
        B(p_pxNear^.ImportCameraPath("Cams/missing.txt"));
        B(p_pxNear^.IsImported());
    )");
    ASSERT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    // The first pair is the far camera, imported and marked so. The near camera fails by a
    // relative path out of the root, by an absolute path and by a missing file, and the last "f"
    // shows that none of these marked it as imported.
    EXPECT_EQ(xRun.m_sPrinted, "t t f f f f ");
    EXPECT_EQ(m_pxFar->UsePath().GetPosKeys().size(), 1u);
    EXPECT_TRUE(xLog.Has("ImportCameraPath: '../outside.txt' refused"));
    EXPECT_TRUE(xLog.Has("ImportCameraPath: '" + sOutside + "' refused"));
    EXPECT_TRUE(xLog.Has("invalid source file"));
}

// A script that kept an actor or a camera the sequence deleted gets VM
// error 4; the other actor and camera still answer.
TEST_F(BndSeqActors, KeptActorsAndCamerasFailOnceTheSequenceDeletedThem)
{
    // CKeep stores the pointers in members, so they last from one Call to the next; Actor and
    // Camera follow them only when called.
    ASSERT_TRUE(Compile(R"(
class CKeep
    var ^CActor m_pxActor;
    var ^CSeqCamera m_pxCamera;
    export constructor() endconstructor
    export destructor() enddestructor
    export proc void Keep(^CActor p_pxActor, ^CSeqCamera p_pxCamera)
        m_pxActor = p_pxActor;
        m_pxCamera = p_pxCamera;
    endproc
    export proc void Actor() BndByte.Out(m_pxActor^.GetName()); endproc
    export proc void Camera() BndByte.Out(m_pxCamera^.GetName()); endproc
endclass
)")) << m_sCompile;
    // Owns nothing: the instance is the script system's and is given back with DeleteInstance,
    // while the two wrappers belong to the fixture.
    struct SKept
    {
        CClassInstance* m_pxInstance;
        CClassInstance* m_pxActor;
        CClassInstance* m_pxCamera;
    };
    auto fnKeep = [&](CActor* p_pxActor, CSeqCamera* p_pxCamera) {
        SKept xKept{m_xSystem.CreateInstance("CKeep"), Wrap("CActor", p_pxActor), Wrap("CSeqCamera", p_pxCamera)};
        m_xSystem.EndCall();
        EXPECT_EQ(Call("CKeep", "Keep", {xKept.m_pxActor, xKept.m_pxCamera}, xKept.m_pxInstance).m_iError, kiVMErrNone);
        return xKept;
    };
    const SKept xGone = fnKeep(m_pxHero, m_pxNear);
    const SKept xStays = fnKeep(m_pxHorse, m_pxFar);
    // The kept pointer works before the deletion, so the error further down can only come from the
    // deletion.
    EXPECT_EQ(Call("CKeep", "Actor", {}, xGone.m_pxInstance).m_sPrinted, "hero");
    // From here on m_pxHero and m_pxNear point at deleted objects and must not be used, not even
    // to wrap them again. Their guids are read before each deletion takes effect.
    m_pxSequence->DelActor(m_pxHero->GetGuid());
    m_pxSequence->DelCamera(m_pxNear->GetGuid());
    EXPECT_EQ(m_pxSequence->NumActors(), 1);
    EXPECT_EQ(m_pxSequence->NumCameras(), 1);
    for (const char* pkMethod : {"Actor", "Camera"}) {
        // Call clears the last error each time, so the second method's error is its own and not
        // left over from the first.
        EXPECT_EQ(Call("CKeep", pkMethod, {}, xGone.m_pxInstance).m_iError, kiVMErrInvalidPointer) << pkMethod;
    }
    // The second keeper holds the horse and the far camera, which are still in the sequence;
    // deleting their neighbours must not cut them off.
    EXPECT_EQ(Call("CKeep", "Actor", {}, xStays.m_pxInstance).m_sPrinted, "horse");
    EXPECT_EQ(Call("CKeep", "Camera", {}, xStays.m_pxInstance).m_sPrinted, "Far");
    for (const SKept& krKept : {xGone, xStays}) {
        EXPECT_TRUE(m_xSystem.DeleteInstance(krKept.m_pxInstance));
    }
}

// A preset written by a script through an archive over a memory stream
// and read back, by a script-made preset and into a native one, is the
// same preset.
TEST_F(BndSeqActors, PresetsRoundTripThroughAnArchive)
{
    // The preset is filled by reading an archive made by hand: two words, the text "Hero" with its
    // closing zero, two words, a float and two more words, so 8 + 5 + 8 + 4 + 8 = 33 bytes. The
    // getters at the end of the test tell which value went where: 0x11 and 0x22 are the flags, 2.5
    // the scale, 3 the owner.
    CActorPreset xSource;
    {
        std::vector<uint8_t> viBytes;
        for (const uint32_t iWord : {0u, 5u}) {
            // The cast binds before the addition, so + 4 counts bytes and covers exactly one word.
            viBytes.insert(viBytes.end(), reinterpret_cast<const uint8_t*>(&iWord),
                           reinterpret_cast<const uint8_t*>(&iWord) + 4);
        }
        viBytes.insert(viBytes.end(), {'H', 'e', 'r', 'o', 0});
        const float fScale = 2.5f;
        const int32_t aiWords[] = {0x11, 0x22};
        const int32_t aiTail[] = {3, 0};
        viBytes.insert(viBytes.end(), reinterpret_cast<const uint8_t*>(aiWords),
                       reinterpret_cast<const uint8_t*>(aiWords) + sizeof aiWords);
        viBytes.insert(viBytes.end(), reinterpret_cast<const uint8_t*>(&fScale),
                       reinterpret_cast<const uint8_t*>(&fScale) + 4);
        viBytes.insert(viBytes.end(), reinterpret_cast<const uint8_t*>(aiTail),
                       reinterpret_cast<const uint8_t*>(aiTail) + sizeof aiTail);
        tltest::ByteStream xStream(viBytes);
        YArc xArc;
        ASSERT_TRUE(xArc.OpenRead(&xStream));
        xSource.DoYArc(xArc);
        ASSERT_TRUE(xArc.IsOpen());
        ASSERT_EQ(xSource.GetObjClass(), YStr("Hero"));
    }
    // The same Run serves for writing and reading: the script only passes the archive on, and the
    // way it was opened decides the direction. CMade.Read makes its preset in the script and
    // prints the class before and after loading.
    ASSERT_TRUE(Compile(MainWith("^CActorPreset p_pxPreset, ^CArc p_pxArc", R"(
        p_pxPreset^.DoYArc(p_pxArc^);
    )") + R"(
class CMade
    export static proc void Read(^CArc p_pxArc)
        var CActorPreset xMade;
        BndByte.Out("[" + xMade.GetObjClass() + "] ");
        xMade.DoYArc(p_pxArc^);
        BndByte.Out(xMade.GetObjClass());
    endproc
endclass
)")) << m_sCompile;
    // Declared outside the block because its bytes are read twice below, each time through a new
    // stream and a new archive.
    tltest::ByteStream xWritten;
    {
        YArc xArc;
        ASSERT_TRUE(xArc.OpenWrite(&xWritten));
        // Both wrapped objects are locals, while the wrappers stay in m_vpxWrappers until the
        // fixture ends. Each call therefore wraps anew; an old wrapper must not be passed once its
        // archive has gone.
        EXPECT_EQ(Call("CMain", "Run", {Wrap("CActorPreset", &xSource), Wrap("CArc", &xArc)}).m_iError, kiVMErrNone);
        EXPECT_TRUE(xArc.Writing());
    }
    CActorPreset xBack;
    {
        tltest::ByteStream xStream(xWritten.m_viBytes);
        YArc xArc;
        ASSERT_TRUE(xArc.OpenRead(&xStream));
        EXPECT_EQ(Call("CMain", "Run", {Wrap("CActorPreset", &xBack), Wrap("CArc", &xArc)}).m_iError, kiVMErrNone);
        EXPECT_TRUE(xArc.IsOpen());
    }
    // Compared with the source for the class and with the literal values for the rest, so an error
    // made alike in writing and reading would still show.
    EXPECT_EQ(xBack.GetObjClass(), xSource.GetObjClass());
    EXPECT_EQ(xBack.GetFlags(), 0x11u);
    EXPECT_EQ(xBack.GetFlags2(), 0x22u);
    EXPECT_EQ(xBack.GetScale(), 2.5f);
    EXPECT_EQ(xBack.GetOwner(), 3);
    EXPECT_TRUE(xBack.GetEntries().empty());
    tltest::ByteStream xStream(xWritten.m_viBytes);
    YArc xArc;
    ASSERT_TRUE(xArc.OpenRead(&xStream));
    const SBndRun xRun = Call("CMade", "Read", {Wrap("CArc", &xArc)});
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    // The empty brackets are the class of the fresh preset, so "Hero" can only come from the
    // archive.
    EXPECT_EQ(xRun.m_sPrinted, "[] Hero");
}

// Index 0 builds the preset in its target's storage, index 1 destroys it.
TEST_F(BndSeqActors, AReferenceToAPresetForwardsConstructionAndDestruction)
{
    ASSERT_TRUE(Compile(MainWith("", ""))) << m_sCompile;
    CTypeMgr& rxTypes = m_xSystem.GetProcess()->GetTypeMgr();
    CClassDesc* pxDesc = rxTypes.GetClassDesc(rxTypes.FindTypeByName(YStr("CActorPreset")));
    ASSERT_NE(pxDesc, nullptr);
    // The target is the instance that holds the preset, and pxRef only refers to it. Calls go to
    // the reference and results are looked for in the target, which is what shows the forwarding.
    std::unique_ptr<CClassInstance> pxTarget(pxDesc->NewInstance());
    ASSERT_NE(pxTarget, nullptr);
    std::unique_ptr<CClassInstance> pxRef(CClassInstance::CreateReference(pxTarget.get()));
    ASSERT_NE(pxRef, nullptr);
    CVMContext& rxCtx = m_xSystem.GetProcess()->GetDefCtx();
    EXPECT_TRUE(pxRef->CallMethod(0, &rxCtx));
    auto* pxPreset = static_cast<CActorPreset*>(pxTarget->GetNativePtr());
    ASSERT_NE(pxPreset, nullptr);
    EXPECT_TRUE(pxPreset->GetObjClass().IsEmpty());
    EXPECT_TRUE(pxRef->CallMethod(1, &rxCtx));
    EXPECT_EQ(pxTarget->GetNativePtr(), nullptr);
    // The preset has been destroyed, so a method that needs one reports failure by returning
    // false.
    EXPECT_FALSE(pxRef->CallMethod(2, &rxCtx));
    // release() gives up ownership first, so that the smart pointer does not delete the instance a
    // second time after Delete. The reference goes before the target it refers to.
    pxRef.release()->Delete(&rxCtx);
    pxTarget.release()->Delete(&rxCtx);
}

}  // namespace
