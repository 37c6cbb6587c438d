// Scripts' camera controllers, camera modules and camera animations: a
// script module hears the controller's input, results hand out the
// script's own objects, and the setters keep their safe ranges.
#include "BndWrapHostBase.h"
#include "BndScriptRig.h"
#include "bindings/bndBatches.h"
#include "clnApp/clnClientScripts.h"
#include "clnApp/clnClientWrap.h"
#include "clnWorld/clnCameraAnim.h"
#include "clnWorld/clnCameraController.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/yConfig.h"
#include "zem/zemGfxMgrBase.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records the evaluations; the eye shows the time and the offset.
class CAnimRec : public cln::ICameraAnimData
{
public:
    // Only "fly" is found, as 3, whatever set entry is asked about; other names give -1. That lets
    // a script see Init("crane", "walk") fail and Init("crane", "fly") succeed on the same entry.
    int32_t FindAnim(const ZEM::CGfxSetEntry&, const YStr& p_krName) override { return p_krName == "fly" ? 3 : -1; }
    bool IsEntryReady(int32_t) override { return true; }
    bool AnimHasData(int32_t, int32_t) override { return true; }
    // Leaves two traces of a call: a text with the time and the full offset, for comparing calls
    // with each other, and a camera eye whose x is the time, so that a script can check that 2.0
    // arrived by reading GetEye().GetX().
    bool EvaluateCameraAnim(int32_t, int32_t, cln::CCamera& p_rxCamera, float p_fTime, const Vec3& p_krvOffset) override
    {
        m_vsCalls.push_back(std::to_string(p_fTime) + "/" + std::to_string(p_krvOffset.x) + "," +
                            std::to_string(p_krvOffset.y) + "," + std::to_string(p_krvOffset.z));
        p_rxCamera.m_vEye = Vec3(p_fTime, p_krvOffset.y, 1.0f);
        return true;
    }

    // One text per evaluation, in call order. A time of 2 with a zero offset reads
    // "2.000000/0.000000,0.000000,0.000000".
    std::vector<std::string> m_vsCalls;
};

// One set file with the entry "crane".
void WriteSets(const std::filesystem::path& p_krRoot)
{
    std::vector<uint8_t> viBytes;
    // Appends the four bytes in the host's own byte order.
    auto xI32 = [&viBytes](int32_t p_iValue) {
        uint8_t aiBytes[4];
        std::memcpy(aiBytes, &p_iValue, 4);
        viBytes.insert(viBytes.end(), aiBytes, aiBytes + 4);
    };
    // The length in front counts the closing zero byte: "SetA" becomes the number 5 followed by
    // five bytes.
    auto xStr = [&](const std::string& p_krText) {
        xI32(static_cast<int32_t>(p_krText.size() + 1));
        viBytes.insert(viBytes.end(), p_krText.begin(), p_krText.end());
        viBytes.push_back(0);
    };
    xI32(7);
    xI32(8);
    xI32(0);
    xStr("SetA");
    xI32(1);
    // The entry name that the animation test hands to Init.
    xStr("crane");
    xI32(-1);
    xI32(0);
    xI32(0);
    for (int32_t i = 0; i < 4; ++i) {
        xI32(0);
    }
    // The folder has to exist first, since an ofstream creates the file but not its directories.
    std::filesystem::create_directories(p_krRoot / "GSF");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be read by the loader afterwards. Binary mode keeps the bytes free of newline
    // translation.
    std::ofstream(p_krRoot / "GSF" / "a.gsf", std::ios::binary)
        .write(reinterpret_cast<const char*>(viBytes.data()), static_cast<std::streamsize>(viBytes.size()));
    std::ofstream(p_krRoot / "GSF" / "_gsfs.txt") << "a.gsf\n";
}

// Hands out plain pointers to its own members, so it has to stay alive for as long as it is set as
// the client wrap's host. Both fixtures below end that in their destructor bodies, before the
// members are destroyed.
struct CameraHost : bndtest::CWrapHostBase
{
    explicit CameraHost(const std::filesystem::path& p_krRoot)
        : m_xConfig(tltest::TempBaseFolders(p_krRoot), "Co", "Prod")
    {
    }
    YConfig* GetConfig() override { return &m_xConfig; }
    const ZEM::CGfxMgrBase* GetCameraAnimGfx() override { return &m_xGfx; }
    cln::ICameraAnimData* GetCameraAnimData() override { return &m_xAnim; }

    YConfig m_xConfig;
    ZEM::CGfxMgrBase m_xGfx;
    CAnimRec m_xAnim;
};

// A module that prints what it hears.
const char* const kpkCameraClasses = R"(
class CRecMod inherit CCameraControllerModule
    export constructor() m_sModuleName = "Rec"; endconstructor
    export destructor() enddestructor
    export proc bool OnMouseMove(bitset p_dwFlags, int p_iX, int p_iY)
        BndByte.Out("move " + p_iX.ToString() + "," + p_iY.ToString() + " ");
        return true;
    endproc
    export proc bool OnTick() BndByte.Out("tick "); return false; endproc
    export proc string Tag() return "rec"; endproc
endclass
class CGoneMod inherit CCameraControllerModule
    export constructor() m_sModuleName = "Gone"; endconstructor
    export destructor() BndByte.Out("bye "); enddestructor
    export proc bool OnMouseMove(bitset p_dwFlags, int p_iX, int p_iY)
        BndByte.Out("move ");
        Destroy();
        return true;
    endproc
endclass
)";

// Runs script text against a host with one graphic set. The constructor writes the set files,
// points the graphics manager at them and sets the host; SetUp then loads the sets, and each test
// passes the body of a script's Main to Run and compares what was printed.
class BndCameraCtl : public ::testing::Test
{
protected:
    BndCameraCtl() : m_xDir("bnd-camera"), m_xHost(m_xDir.Path())
    {
        WriteSets(m_xDir.Path());
        // The trailing slash is added by hand, because the directory's own path comes without one
        // and the "GSF" folder lies directly below this root.
        m_xHost.m_xGfx.SetGfxRoot(YStr((m_xDir.Path().generic_string() + "/").c_str()));
        cln::CClientWrap::SetHost(&m_xHost);
    }
    // Loading waits for SetUp because ASSERT_TRUE returns from the function it is in, which a
    // constructor does not allow. A failure here also keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(m_xHost.m_xGfx.LoadGraphicSets()); }
    // A destructor body runs before the members go, so the host pointer is cleared while m_xHost
    // still exists.
    ~BndCameraCtl() override { cln::CClientWrap::SetHost(nullptr); }

    // Puts the body into CMain.Main behind the module classes. B prints "t " or "f ", so the
    // printed text is the list of the checks' results in order, mixed with what the modules print
    // themselves. Put writes (1, 2, 3) and PutF writes 0.5 through a reference parameter.
    SBndRun Run(const std::string& p_krBody)
    {
        return BndRunScript(std::string(kpkCameraClasses) +
                            "class CMain\n"
                            "    export static proc void B(bool p_b)\n"
                            "        if (p_b) then BndByte.Out(\"t \"); else BndByte.Out(\"f \"); endif\n"
                            "    endproc\n"
                            "    export static proc void Put(ref vec3 p_rv) p_rv.SetXYZ(1.0, 2.0, 3.0); endproc\n"
                            "    export static proc void PutF(ref real p_rf) p_rf = 0.5; endproc\n"
                            "    export static proc void Main()\n" +
                            p_krBody + "\n    endproc\nendclass\n");
    }

    // Declared before the host, whose configuration is built from this directory's path; the
    // reverse order of destruction also keeps the directory until the host is gone.
    tltest::CTempDir m_xDir;
    CameraHost m_xHost;
    tltest::CLogCapture m_xLog;
};

}  // namespace

TEST_F(BndCameraCtl, AScriptModuleHearsTheControllersInputAndIsHandedOutItself)
{
    // The controller is asked for its module twice, by state and by name, and both results must
    // compare equal to the script's own pxM. The script deletes only pxC, because the controller
    // frees the modules it was given.
    const SBndRun xRun = Run(R"(
        var ^CCameraControllerBase pxC = new CCameraControllerBase();
        B(pxC.GetCurrentModule() == null);
        var ^CRecMod pxM = new CRecMod();
        B(pxC.AddControllerModule(pxM));
        B(pxC.GetControllerModule("none") == null);
        B(pxC.SwitchToModule("Rec"));
        var ^CCameraControllerModule pxA = pxC.GetCurrentModule();
        var ^CCameraControllerModule pxB = pxC.GetControllerModule("Rec");
        B(pxA == pxM);
        B(pxB == pxM);
        B(pxC.HandleMsg(CInputController.MT_MouseMove, 0b, 0, 5, 7));
        B(pxC.HandleMsg(CInputController.MT_Tick, 0b, 0, 0, 0));
        BndByte.Out(pxM.GetModuleName() + " " + pxM.GetLastX().ToString() + " ");
        delete pxC;
    )");
    ASSERT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    // Six checks pass before any input. A module prints during HandleMsg, so its text stands
    // before that call's result: "move 5,7 " then "t ", and "tick " then "f ", since OnTick
    // returns false. GetLastX still gives the 5 of the mouse move afterwards.
    EXPECT_EQ(xRun.m_sPrinted, "t t t t t t move 5,7 t tick f Rec 5 ");
}

TEST_F(BndCameraCtl, ReferencesIntoAModuleMoveIt)
{
    // Checks both directions. Put and PutF write through what Eye() and FOV() return, and the
    // module's fields must show 2.0 and 0.5; then the m_vLookAt field is written directly, and
    // LookAt() must give the new z of 6.0. A returned copy would fail the first two checks.
    const SBndRun xRun = Run(R"(
        var ^CRecMod pxM = new CRecMod();
        Put(pxM.Eye());
        PutF(pxM.FOV());
        B(pxM^.m_vEye.GetY() == 2.0);
        B(pxM^.m_fFOV == 0.5);
        pxM^.m_vLookAt.SetXYZ(4.0, 5.0, 6.0);
        var vec3 vL = pxM.LookAt();
        B(vL.GetZ() == 6.0);
        delete pxM;
    )");
    ASSERT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    EXPECT_EQ(xRun.m_sPrinted, "t t t ");
}

TEST_F(BndCameraCtl, TheShortTargetFormMovesLikeTheLongOneWithoutImmediate)
{
    // Three controllers get the same target at x = 10: by the short form, with false and with
    // true. Only the last moves its camera at once, to x = 9; the first is still at 0. After one
    // tick the first two must have moved by the same amount. Each controller is deleted before its
    // camera, so that no controller loses a camera it still holds.
    const SBndRun xRun = Run(R"(
        var vec3 vP = {10.0, 0.0, 0.0};
        var ^CCamera pxCamA = new CCamera(); var ^CCamera pxCamB = new CCamera(); var ^CCamera pxCamC = new CCamera();
        var ^CCameraControllerBase pxA = new CCameraControllerBase(); pxA.SetCamera(pxCamA);
        var ^CCameraControllerBase pxB = new CCameraControllerBase(); pxB.SetCamera(pxCamB);
        var ^CCameraControllerBase pxC = new CCameraControllerBase(); pxC.SetCamera(pxCamC);
        pxA.SetCameraTarget(vP);
        pxB.SetCameraTarget(vP, false);
        pxC.SetCameraTarget(vP, true);
        B(pxCamA.GetEye().GetX() == 0.0);
        B(pxCamC.GetEye().GetX() == 9.0);
        pxA.HandleMsg(CInputController.MT_Tick, 0b, 0, 0, 0);
        pxB.HandleMsg(CInputController.MT_Tick, 0b, 0, 0, 0);
        B(pxCamA.GetEye().GetX() > 0.0);
        B(pxCamA.GetEye().GetX() == pxCamB.GetEye().GetX());
        B(pxA.GetCamera() == pxCamA);
        delete pxA; delete pxB; delete pxC; delete pxCamA; delete pxCamB; delete pxCamC;
    )");
    ASSERT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    EXPECT_EQ(xRun.m_sPrinted, "t t t t t ");
}

TEST_F(BndCameraCtl, TheTwoArgumentAnimationSetUpUsesAZeroOffset)
{
    // Walks the animation through its states: before Init, after a failed Init, after a good one
    // and after Clear. The short SetUpCamera and the one with an explicit zero vector run with the
    // same time, so that their recorded calls can be compared.
    const SBndRun xRun = Run(R"(
        var CCameraAnim xA; var CCamera xCam; var vec3 vZero = {0.0, 0.0, 0.0};
        B(xA.Initialized());
        B(xA.Init("crane", "walk"));
        B(xA.Init("crane", "fly"));
        B(xA.Initialized());
        B(xA.SetUpCamera(xCam, 2.0));
        B(xCam.GetEye().GetX() == 2.0);
        B(xA.SetUpCamera(xCam, 2.0, vZero));
        xA.Clear();
        B(xA.Initialized());
        B(xA.SetUpCamera(xCam, 2.0));
    )");
    ASSERT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    EXPECT_EQ(xRun.m_sPrinted, "f f t t t t t f f ");
    // Two evaluations for three SetUpCamera calls: the one after Clear returned false without
    // reaching the animation data.
    ASSERT_EQ(m_xHost.m_xAnim.m_vsCalls.size(), 2u);
    // The texts hold time and offset, so equal texts mean the short form passed on exactly the
    // zero offset that the long form was given.
    EXPECT_EQ(m_xHost.m_xAnim.m_vsCalls[0], m_xHost.m_xAnim.m_vsCalls[1]);
}

TEST_F(BndCameraCtl, AKeptModuleWrapperFailsOnceTheControllerFreedIt)
{
    // The second AddControllerModule with the same module must be refused, which is the "f " in
    // the output. pxK is taken while the module lives and is used only after deleting the
    // controller has freed it.
    const SBndRun xRun = Run(R"(
        var ^CCameraControllerBase pxC = new CCameraControllerBase();
        var ^CRecMod pxM = new CRecMod();
        B(pxC.AddControllerModule(pxM));
        B(pxC.AddControllerModule(pxM));
        B(pxC.SwitchToModule("Rec"));
        var ^CCameraControllerModule pxK = pxC.GetCurrentModule();
        delete pxC;
        BndByte.Out("freed ");
        pxK.GetLastX();
    )");
    // Here the error is the expected result. "freed " as the last text shows that the script got
    // past the delete and stopped at pxK.GetLastX().
    EXPECT_EQ(xRun.m_iError, kiVMErrInvalidPointer);
    EXPECT_EQ(xRun.m_sPrinted, "t f t freed ");
}

// A module whose script object goes leaves the controller, which then
// neither calls nor frees it.
TEST_F(BndCameraCtl, AModuleDeletedByItsScriptLeavesTheController)
{
    // After the delete both lookups must give null, and the mouse move finds no module to take it.
    // The later delete of pxC must not free the module a second time.
    const SBndRun xRun = Run(R"(
        var ^CCameraControllerBase pxC = new CCameraControllerBase();
        var ^CRecMod pxM = new CRecMod();
        B(pxC.AddControllerModule(pxM));
        B(pxC.SwitchToModule("Rec"));
        delete pxM;
        B(pxC.GetCurrentModule() == null);
        B(pxC.GetControllerModule("Rec") == null);
        B(pxC.HandleMsg(CInputController.MT_MouseMove, 0b, 0, 5, 7));
        delete pxC;
    )");
    ASSERT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    // The last "f " is HandleMsg's result; no "move " stands before it, so the deleted module was
    // not called.
    EXPECT_EQ(xRun.m_sPrinted, "t t t t f ");
}

// Destroy frees the module with its script object, also from inside the
// module's own event, while the controller still dispatches to it.
TEST_F(BndCameraCtl, DestroyFreesTheModuleOnceItsOwnCallsHaveEnded)
{
    // m_pkFree is the script line that gets the module destroyed; the script around it is the same
    // for both cases.
    struct SCase
    {
        const char* m_pkName;
        const char* m_pkFree;
        const char* m_pkPrinted;
    };
    // In the first case "bye " comes from the destructor before Destroy returns to the script and
    // "done " is printed. In the second the order is "move ", "bye ", "t ": the destructor runs
    // while HandleMsg is still under way, and the event's true result nevertheless reaches the
    // caller.
    const SCase axCases[] = {
        {"from outside", "pxM.Destroy(); BndByte.Out(\"done \");", "t t bye done t f f freed "},
        {"in its own event", "B(pxC.HandleMsg(CInputController.MT_MouseMove, 0b, 0, 5, 7));",
         "t t move bye t t f f freed "},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkName);
        // After the module is gone the three checks print "t f f ": no current module, none under
        // its name, and a mouse move that nobody takes. The controller is then deleted without a
        // second "bye ", and the last line uses the kept pxK.
        const SBndRun xRun = Run(std::string(R"(
            var ^CCameraControllerBase pxC = new CCameraControllerBase();
            var ^CGoneMod pxM = new CGoneMod();
            B(pxC.AddControllerModule(pxM));
            B(pxC.SwitchToModule("Gone"));
            var ^CCameraControllerModule pxK = pxC.GetCurrentModule();
            )") + krCase.m_pkFree +
                                 R"(
            B(pxC.GetCurrentModule() == null);
            B(pxC.GetControllerModule("Gone") != null);
            B(pxC.HandleMsg(CInputController.MT_MouseMove, 0b, 0, 1, 1));
            delete pxC;
            BndByte.Out("freed ");
            pxK.GetLastX();
        )");
        // Raised by pxK.GetLastX(), since pxK still refers to the module that Destroy freed.
        EXPECT_EQ(xRun.m_iError, kiVMErrInvalidPointer);
        EXPECT_EQ(xRun.m_sPrinted, krCase.m_pkPrinted);
    }
}

// The controller holds the script's camera only while it lives: after the
// script deletes it the controller has none, and takes a new one.
TEST_F(BndCameraCtl, ACameraDeletedByItsScriptLeavesTheController)
{
    // Between the delete and the new camera the controller has to work without one: SetEye must
    // pass without a VM error, and the tick must still reach the module. The new camera then has
    // to take an eye position again, and SetCamera(null) has to clear it.
    const SBndRun xRun = Run(R"(
        var vec3 vE = {1.0, 2.0, 3.0};
        var ^CCamera pxCam = new CCamera();
        var ^CCameraControllerBase pxC = new CCameraControllerBase();
        var ^CRecMod pxM = new CRecMod();
        B(pxC.AddControllerModule(pxM));
        B(pxC.SwitchToModule("Rec"));
        pxC.SetCamera(pxCam);
        B(pxC.GetCamera() == pxCam);
        delete pxCam;
        pxC.SetEye(vE);
        B(pxC.HandleMsg(CInputController.MT_Tick, 0b, 0, 0, 0));
        B(pxC.GetCamera() == null);
        var ^CCamera pxNew = new CCamera();
        pxC.SetCamera(pxNew);
        pxC.SetEye(vE);
        B(pxNew.GetEye().GetY() == 2.0);
        pxC.SetCamera(null);
        B(pxC.GetCamera() == null);
        delete pxC; delete pxNew;
    )");
    ASSERT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    // "tick f " is the message handled without a camera: the module hears it, and its own false is
    // the result.
    EXPECT_EQ(xRun.m_sPrinted, "t t t tick f t t t ");
    // The script is not stopped when it deletes a camera in use, so the log is where the event
    // shows.
    EXPECT_TRUE(tltest::CLogCapture::Has("the script deleted the controller's camera"));
}

namespace {

// Copies the float's bits instead of converting its value: 1.0f becomes 0x3F800000, not 1. The
// cell starts at zero so that no byte outside the float is left undefined. NaN and infinity get
// through as well, which the tests below need.
VMCell RealCell(float p_fValue)
{
    VMCell iCell = 0;
    std::memcpy(&iCell, &p_fValue, sizeof p_fValue);
    return iCell;
}

// The reverse of RealCell, again by bits, for reading a real out of a result cell.
float CellReal(VMCell p_iCell)
{
    float fValue = 0.0f;
    std::memcpy(&fValue, &p_iCell, sizeof fValue);
    return fValue;
}

// Calls straight into the controller's dispatchers.
class BndCameraDispatch : public ::testing::Test
{
protected:
    // The comma expression creates the process before GetProcess() is dereferenced, because a
    // reference member has to be bound in the initializer list. It relies on m_xSystem being
    // declared ahead of m_rxProcess and so being built already.
    BndCameraDispatch()
        : m_xDir("bnd-camera-dispatch"),
          m_xHost(m_xDir.Path()),
          m_rxProcess((m_xSystem.CreateProcess(cln::kiClientLibFlags), *m_xSystem.GetProcess()))
    {
        cln::CClientWrap::SetHost(&m_xHost);
    }
    ~BndCameraDispatch() override { cln::CClientWrap::SetHost(nullptr); }
    // Has to succeed before Desc() or TypeId() is used, as both look the controller class up by
    // name among the registered types.
    void SetUp() override { ASSERT_TRUE(bnd::RegisterClassBatches(m_rxProcess, cln::EScriptRun::Game)); }

    CClassDesc* Desc() { return m_rxProcess.GetTypeMgr().GetClassDesc(TypeId()); }
    int32_t TypeId() { return m_rxProcess.GetTypeMgr().FindTypeByName(YStr("CCameraControllerBase")); }
    // The slot with a result cell and the arguments (first on top); the
    // static dispatcher for a null instance. Reports whether the stack
    // came back to where it was.
    bool Call(CClassInstance* p_pxSelf, int32_t p_iSlot, std::initializer_list<VMCell> p_xArgs, VMCell* po_piResult)
    {
        CVMContext& rxCtx = m_rxProcess.GetDefCtx();
        const int32_t iTop = rxCtx.m_xStack.GetTop();
        // The result cell is pushed first and so lies below the arguments, at index iTop. With a
        // top of 4 the result is cell 4 and the arguments start at 5.
        rxCtx.m_xStack.PushDW(0);
        // Pushing from last to first leaves the first argument on top.
        for (auto it = std::rbegin(p_xArgs); it != std::rend(p_xArgs); ++it) {
            rxCtx.m_xStack.PushDW(*it);
        }
        const bool bOk =
            p_pxSelf != nullptr ? p_pxSelf->CallMethod(p_iSlot, &rxCtx) : Desc()->CallStatic(p_iSlot, &rxCtx);
        *po_piResult = rxCtx.m_xStack.GetAt(iTop);
        // Removes whatever still lies above the old top, the result cell included, so that one
        // call's cells cannot shift the next call's.
        rxCtx.m_xStack.Drop(rxCtx.m_xStack.GetTop() - iTop);
        return bOk;
    }

    tltest::CTempDir m_xDir;
    CameraHost m_xHost;
    CBndKeepRunning m_xKeep;
    CZSLSystem m_xSystem;
    CZSLProcess& m_rxProcess;
    tltest::CLogCapture m_xLog;
};

// Slot numbers in the registered controller class, which they have to match. The two pan speed
// slots are static and are called with a null instance; the two transition speed slots need a
// wrapper.
constexpr int32_t kiGetMousePanSpeed = 27;
constexpr int32_t kiGetTransitionSpeed = 32;
constexpr int32_t kiSetMousePanSpeed = 52;
constexpr int32_t kiSetTransitionSpeed = 55;

}  // namespace

TEST_F(BndCameraDispatch, ThePanSpeedIsClampedAndWrittenOnlyOnAChange)
{
    // 5000 is above the upper bound, so 1000 is stored and also written to the configuration.
    VMCell iResult = 0;
    ASSERT_TRUE(Call(nullptr, kiSetMousePanSpeed, {RealCell(5000.0f)}, &iResult));
    EXPECT_FLOAT_EQ(m_xHost.m_xConfig.GetF("Client/Mouse/PanSpeed", 0.0f), 1000.0f);
    // The read takes no argument cell: only the result cell is there.
    ASSERT_TRUE(Call(nullptr, kiGetMousePanSpeed, {}, &iResult));
    EXPECT_FLOAT_EQ(CellReal(iResult), 1000.0f);
    // Changes the configuration behind the setter's back, so that a further write would show.
    // Another 5000 clamps to the 1000 already held and must leave the 7 alone; NaN and infinity
    // must be dropped without touching either value.
    m_xHost.m_xConfig.SetF("Client/Mouse/PanSpeed", 7.0f);
    ASSERT_TRUE(Call(nullptr, kiSetMousePanSpeed, {RealCell(5000.0f)}, &iResult));
    ASSERT_TRUE(Call(nullptr, kiSetMousePanSpeed, {RealCell(std::numeric_limits<float>::quiet_NaN())}, &iResult));
    ASSERT_TRUE(Call(nullptr, kiSetMousePanSpeed, {RealCell(std::numeric_limits<float>::infinity())}, &iResult));
    EXPECT_FLOAT_EQ(m_xHost.m_xConfig.GetF("Client/Mouse/PanSpeed", 0.0f), 7.0f);
    ASSERT_TRUE(Call(nullptr, kiGetMousePanSpeed, {}, &iResult));
    EXPECT_FLOAT_EQ(CellReal(iResult), 1000.0f);
    EXPECT_TRUE(tltest::CLogCapture::Has("mouse pan speed is not a finite value"));
    // The speed is static and outlives this test, so it is set to 1 for the tests that run after
    // it.
    cln::CCameraControllerBase::SetMousePanSpeed(1.0f, nullptr);
}

TEST_F(BndCameraDispatch, TheTransitionSpeedIsClampedAndKeptForNonFiniteValues)
{
    // Declared before its wrapper, so that the wrapper, which only refers to this controller, is
    // destroyed first.
    cln::CCameraControllerBase xCtl;
    std::unique_ptr<CClassInstance> pxSelf(ZslNewReferenceWrapper(&m_rxProcess, TypeId(), &xCtl));
    ASSERT_NE(pxSelf, nullptr);
    struct SCase
    {
        float m_fValue, m_fStored;
    };
    // The order matters, since all cases use the same controller: 0 is raised to 0.01, 5 is
    // lowered to 1 and 0.5 is kept, and the last two must leave that 0.5 in place. Had minus
    // infinity been clamped like a number, 0.01 would be read instead.
    const SCase axCases[] = {{0.0f, 0.01f},
                             {5.0f, 1.0f},
                             {0.5f, 0.5f},
                             {std::numeric_limits<float>::quiet_NaN(), 0.5f},
                             {-std::numeric_limits<float>::infinity(), 0.5f}};
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_fValue);
        VMCell iResult = 0;
        ASSERT_TRUE(Call(pxSelf.get(), kiSetTransitionSpeed, {RealCell(krCase.m_fValue)}, &iResult));
        ASSERT_TRUE(Call(pxSelf.get(), kiGetTransitionSpeed, {}, &iResult));
        EXPECT_FLOAT_EQ(CellReal(iResult), krCase.m_fStored);
    }
    // The statics are served by the static dispatcher only.
    VMCell iResult = 0;
    // The same slot succeeds in the pan speed test, where the null instance selects CallStatic;
    // through an instance it must report false.
    EXPECT_FALSE(Call(pxSelf.get(), kiGetMousePanSpeed, {}, &iResult));
}
