// The level editor's tools as its scripts reach them: a running editor on a
// small terrain whose game-server link is a fake peer, script transform
// controllers dragged by native code over a view whose cursor ray the test
// aims, level templates through files and the link, and the level picture.
#include "BndScriptRig.h"
#include "ClnConTestSupport.h"
#include "ClnObjTestSupport.h"
#include "ClnOverlayTestSupport.h"
#include "bindings/bndBatches.h"
#include "bndEvtInterface.h"
#include "bndLevelEditorTools.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnLevelEditorHost.h"
#include "clnApp/clnScriptRegistrar.h"
#include "editor/clnLevelEditorInst.h"
#include "editor/clnScapeMgrLE.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskCamera.h"
#include "veskCore/veskProjection.h"
#include "veskGfx/veskTerrain.h"
#include "yem/DynArray.h"
#include "yem/yConfig.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslValue.h"
#include "ClnTerrainLandscape.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The fixture listens on both addresses. Connect uses the first and OpenServerLink the second, and
// only the second peer is kept, because the tests read the editor's commands there.
constexpr const char* kpkToolsLocal = "127.0.0.1:1212";
constexpr const char* kpkToolsServer = "10.0.0.8:4000";

constexpr const char* kpkToolsScript = R"ZSL(
class CMyXform inherit CTransformController
    export proc vec3 GetPos()
        var vec3 vAt = {0.0, 0.0, 0.0};
        return vAt;
    endproc
    export proc void OnBeginDrag()
        CLevelEditorWrap.LogInfo("S", "begin");
    endproc
    export proc void OnTranslate(vec3 p_vDiff)
        CLevelEditorWrap.LogInfo("S", "translate");
    endproc
    export proc void OnRotate(Quat p_qRot)
        if (p_qRot.GetZ() > 0.0) then
            CLevelEditorWrap.LogInfo("S", "rotate z");
        else
            CLevelEditorWrap.LogInfo("S", "rotate " + p_qRot.GetW().ToString());
        endif
    endproc
    export proc void OnEndDrag()
        CLevelEditorWrap.LogInfo("S", "end");
    endproc
endclass
class CLevelEditorInst inherit IEvtInterfaceLE
    export constructor() endconstructor
    export destructor() enddestructor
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
    export static proc void Axes()
        var ^CTransformController pxC = new CTransformController();
        pxC.SetTranslateAxis(CTransformController.MA_XZ);
        I("translate", pxC.GetTranslateAxis().ToInt());
        pxC.SetRotateAxis(CTransformController.MA_YZ);
        pxC.SetDisabledAxis(CTransformController.MA_Z);
        I("rotate", pxC.GetRotateAxis().ToInt());
        I("disabled", pxC.GetDisabledAxis().ToInt());
        pxC.SetTransformState(CTransformController.TS_Translate.ToInt());
        I("state", pxC.GetTransformState());
        pxC.SetLocalTransform(true);
        B("local", pxC.GetLocalTransform());
        var Quat qR = pxC.GetRot();
        B("identity", qR.GetX() == 0.0 && qR.GetY() == 0.0 && qR.GetZ() == 0.0 && qR.GetW() == 1.0);
        var vec3 vP = pxC.GetPos();
        B("no pivot", vP.GetX() == -1000.0);
        delete pxC;
    endproc
    export static proc void Kept()
        var ^CTransformController pxC = new CTransformController();
        var ^CTransformController pxKept = pxC;
        delete pxC;
        pxKept.Activate(true);
        CLevelEditorWrap.LogInfo("S", "after");
    endproc
    export static proc void Template()
        var CLevelTemplate xT;
        xT.Init(0, 0, 2, 2);
        I("cut", xT.GetWidth() * 10 + xT.GetHeight());
        I("objects", xT.GetNumObjects());
        B("save", xT.Save("Templates/t.ltp"));
        var CLevelTemplate xU;
        B("load", xU.Load("Templates/t.ltp"));
        I("loaded", xU.GetWidth() * 10 + xU.GetHeight());
        I("objects", xU.GetNumObjects());
        xU.SetShowPos(3, 4);
        var int iX = 0;
        var int iY = 0;
        xU.GetShowPos(iX, iY);
        I("shown", iX * 10 + iY);
        xU.Apply(4, 4);
        B("escape", xU.Save("../x.ltp"));
        B("missing", xU.Load("Templates/none.ltp"));
        I("kept", xU.GetNumObjects());
    endproc
    export static proc void BadTemplate()
        var CLevelTemplate xT;
        xT.Init(-1, 0, 2, 2);
        xT.Init(0, 0, 99999, 2);
        I("objects", xT.GetNumObjects());
        xT.Init(0, 0, 1, 1);
        xT.Apply(2147483647, -2147483647);
        xT.Apply(6, 6);
        xT.SetShowPos(-2147483647, 2147483647);
        xT.Show();
        xT.Hide();
    endproc
    export static proc void Pictures()
        CLevelEditorWrap.GenerateLevelPic(64, "../x.tga");
        CLevelEditorWrap.GenerateLevelPic(9000, "big.tga");
        CLevelEditorWrap.GenerateLevelPic(-3, "neg.tga");
        CLevelEditorWrap.LogInfo("S", "pictures");
    endproc
endclass
)ZSL";

// Declines each retry question, so a script that cannot be loaded makes SetUp fail instead of
// asking again.
struct ToolsBox : cln::IZslErrorBox
{
    bool AskRetry(const YStr&) override { return false; }
};

struct ToolsEditorHost : cln::ILevelEditorHost
{
    YStr GetBaseFolder() const override { return YStr("C:/Games/TL"); }
};

using ToolsLandscape = cln_test::CTerrainLandscape;

// Looks at the origin from the south and above, 256 x 256 pixels; the
// cursor ray goes where the test aims it.
class ToolsXformHost final : public cln::ITransformHost
{
public:
    // The eye is 30 south of and 30 above the target, so the view falls at 45 degrees. The aspect
    // of 1 matches the square viewport given to Update, and SetEye must get the same eye and
    // target as the camera, or projection and pick rays would disagree.
    ToolsXformHost()
    {
        const Vec3 vEye(0.0f, -30.0f, 30.0f);
        const Vec3 vAt(0.0f, 0.0f, 0.0f);
        Vesk::CCameraParams xCamera;
        xCamera.SetLookAt(vEye, vAt, Vec3(0.0f, 0.0f, 1.0f));
        xCamera.m_fFov = 1.0f;
        xCamera.m_fAspect = 1.0f;
        xCamera.m_fZNear = 0.5f;
        xCamera.m_fZFar = 5000.0f;
        Mat4 xView;
        Mat4 xProjection;
        xCamera.GetMatrices(xView, xProjection);
        m_xView.SetEye(vEye, vAt);
        m_xView.Update(Vesk::MatIdentity(), xView, xProjection,
                       Vesk::CViewportArea{0.0f, 0.0f, 256.0f, 256.0f, 0.0f, 1.0f}, 0.0f);
    }
    const Vesk::CCameraView* GetCameraView() override { return &m_xView; }
    // Reports a ray even before the first AimAt. The ray is independent of the coordinates in a
    // mouse message, so moving the cursor over something means calling AimAt first.
    bool GetCursorRay(Vesk::CRay& po_rxRay) override
    {
        po_rxRay = m_xRay;
        return true;
    }
    void DrawLine(const Vec3&, const Vec3&, uint32_t) override {}
    void DrawHandle(const Mat4&) override {}
    void SetCapture() override {}
    void ReleaseCapture() override {}

    // Projects the world point to its pixel and takes the pick ray back through that pixel, so the
    // ray meets the point up to rounding. The point has to lie in front of the camera.
    void AimAt(const Vec3& p_krvWorld)
    {
        const Vec3 vScreen = m_xView.ProjectPoint(p_krvWorld);
        m_xRay = m_xView.GetPickRay(vScreen.x, vScreen.y);
    }

    Vesk::CCameraView m_xView;
    Vesk::CRay m_xRay;
};

using ToolsLines = std::vector<std::string>;

// Each test gets its own editor mode with its own folder, link and terrain. The constructor wires
// up the process-wide hooks and the mode, SetUp adds the hut and starts the scripts, and the
// destructor takes the mode down before the hooks. Checks that must stop a test sit in SetUp,
// since gtest's ASSERT macros cannot be used in a constructor.
class BndLevelEditorTools : public ::testing::Test
{
protected:
    // The registrar is saved here, before the body replaces it, so that the destructor can put it
    // back for tests that run later in the same process.
    BndLevelEditorTools() : m_pfOldRegistrar(cln::GetScriptRegistrar())
    {
        m_xNet.Listen(kpkToolsLocal);
        m_pxServer = &m_xNet.Listen(kpkToolsServer);
        m_pxMgr = std::make_unique<CClientConMgr>(m_xNet.MakeEnv());
        EXPECT_TRUE(m_pxMgr->Connect(&m_xHost, -1, YStr(kpkToolsLocal)));
        EXPECT_TRUE(m_pxMgr->OpenServerLink(YStr(kpkToolsServer)));
        // Pumps the link and drops what opening it sent, so these records do not show up in a
        // test's Commands.
        Received();
        // Names the script to load. The script itself is written in SetUp, before CreateScripts
        // runs.
        m_xDir.Write("Data/leveled/Scripts/LevelEditor.ini", "main.zsl\n");
        // The scripts save to "Templates/t.ltp", and the folder is made up front so that the save
        // does not depend on anyone creating it.
        std::filesystem::create_directories(m_xDir.Path() / "Templates");
        cln::SetScriptRegistrar(&bnd::RegisterClassBatches);
        bnd::InstallEvtInterfaceBinding();
        cln::ILevelEditorHost::SetHost(&m_xEditorHost);
        cln::CTransformController::SetProgramHost(&m_xXform);
        // Six blocks of 32 on each side, so block indices run from 0 to 5. A 2 x 2 template
        // applied at 4, 4 just fits, and one applied at 6, 6 lies wholly outside.
        EXPECT_TRUE(m_xLandscape.m_xTerrain.InitMap(6 * 32, 6 * 32, 0.0f));
        m_pxMode = std::make_unique<CLevelEditorInst>(Root(), m_pxMgr.get());
        m_pxMode->SetObjMgr(&m_xBench.m_xMgr);
        m_pxMode->SetScapeMgr(std::make_unique<cln::CScapeMgrLE>(
            m_xLandscape, cln::CScapeMgrCln::SPaths{Root(), YStr("tmp/")}, nullptr, nullptr));
    }
    ~BndLevelEditorTools() override
    {
        // The mode goes first, while the link, the hosts and the landscape it was given still
        // exist. Clearing the hosts earlier would leave its shutdown without them.
        m_pxMode->Shutdown();
        m_pxMode.reset();
        cln::CTransformController::SetProgramHost(nullptr);
        cln::CClientWrap::SetCurrentClient(nullptr);
        cln::ILevelEditorHost::SetHost(nullptr);
        cln::SetScriptRegistrar(m_pfOldRegistrar);
    }

    void SetUp() override
    {
        // A hut on the first block, which the template cuts.
        const int32_t iHut = m_xBench.m_xServices.AddClass("Hut", "hut");
        // Handed to the bench's object manager as a raw pointer; the fixture keeps only a borrowed
        // copy and never deletes it.
        auto* pxHut = new objtest::TestObj(0, 100);
        pxHut->SetClassID(iHut);
        pxHut->SetGuid(objtest::MakeObjGuid(1));
        // Both coordinates are below 32, which puts the hut in block 0, 0, so a cut of 2 x 2
        // blocks from 0, 0 holds exactly one object.
        pxHut->SetPos(10.0f, 20.0f, 0.0f);
        m_xBench.m_xMgr.AddObj(pxHut);
        m_pxHut = pxHut;
        m_xDir.Write("Data/leveled/Scripts/main.zsl", kpkToolsScript);
        // Has to come before CreateScripts. It passes addresses of fixture members, which
        // therefore must outlive the mode.
        m_pxMode->SetScriptEnv(&m_xConfig, Root() + "/", &m_xBox, &m_sBaseFolder);
        // Init runs only if the scripts were created. A failure here prints the captured log and
        // keeps the test body from running.
        ASSERT_TRUE(m_pxMode->CreateScripts(m_xConfig, false) && m_pxMode->Init()) << tltest::CLogCapture::Joined(0);
        Received();
    }

    YStr Root() const { return YStr(m_xDir.Path().generic_string().c_str()); }
    // Pumps the client side first, so that commands still waiting there reach the fake peer before
    // its records are read.
    std::vector<clntest::Record> Received()
    {
        m_pxMgr->Pump();
        return m_pxServer->Receive();
    }
    // Turns each record into its tag and command number, such as "SScapCmd 15", so a test compares
    // kind and order but not the payload.
    std::vector<std::string> Commands()
    {
        std::vector<std::string> vsOut;
        for (const clntest::Record& krRecord : Received()) {
            vsOut.push_back(krRecord.m_sTag + " " + std::to_string(krRecord.m_iCommand));
        }
        return vsOut;
    }
    CZSLSystem& System() { return m_pxMode->GetScripts().GetSystem(); }
    // Runs one static procedure of the main class; its lines on "S".
    ToolsLines Run(const char* p_pkProc, int32_t* po_piError = nullptr)
    {
        CScriptMethod xProc(System(), "CLevelEditorInst", p_pkProc);
        CScriptValue xResult;
        // The log and the last VM error are both reset before the call, so the lines and the error
        // code read afterwards belong to this procedure alone.
        tltest::CLogCapture::Clear();
        System().GetProcess()->GetMonitor().m_iLastVMError = 0;
        // The procedures are static, hence the null instance and the empty argument list.
        System().CallScriptMethod(nullptr, xProc, DynArray<CScriptValue>(), xResult);
        if (po_piError != nullptr) {
            *po_piError = System().GetProcess()->GetMonitor().m_iLastVMError;
        }
        return Lines();
    }
    // The "S" that the scripts pass to LogInfo is the last part of this channel name, which keeps
    // the editor's own messages out of the compared lines.
    static ToolsLines Lines() { return tltest::CLogCapture::Texts("Zem.Client.ZSL.Leveleditor.S"); }
    // The caller owns the instance and must hand it back through DeleteInstance. The result should
    // be checked for null before use.
    CClassInstance* New(const char* p_pkClass)
    {
        CClassInstance* pxNew = System().CreateInstance(p_pkClass);
        System().EndCall();
        return pxNew;
    }
    // The cast is unchecked, so the instance must be of a script class that is, or inherits,
    // CTransformController.
    static cln::CTransformController* Native(CClassInstance* p_pxScript)
    {
        return static_cast<cln::CTransformController*>(p_pxScript->GetNativePtr());
    }
    // Hovers the controller's box of the axis, presses there and drags.
    bool PressAndDrag(cln::CTransformController& p_rxCtl, int32_t p_iAxis)
    {
        p_rxCtl.Render();
        // The ray must be aimed before the move below, as the messages carry 0, 0 and only the ray
        // tells the controller which box is under the cursor.
        m_xXform.AimAt(p_rxCtl.GetAxisBox(p_iAxis).GetCenter());
        p_rxCtl.HandleMsg(cln::MT_MouseMove, 0, 0, 0, 0);
        // A press that the controller does not take ends the attempt here, so no drag messages
        // follow and the caller sees false.
        if (!p_rxCtl.HandleMsg(cln::MT_MouseLBtnDown, 0, 0, 0, 0)) {
            return false;
        }
        // The press came at 0, 0, yet the expected turn is 10 degrees, the step from x 100 to x
        // 110. This first move therefore only sets the starting point, and the next one yields the
        // single translate or rotate line.
        p_rxCtl.HandleMsg(cln::MT_MouseMove, 0, 0, 100, 100);
        p_rxCtl.HandleMsg(cln::MT_MouseMove, 0, 0, 110, 95);
        p_rxCtl.HandleMsg(cln::MT_MouseLBtnUp, 0, 0, 110, 95);
        return true;
    }

    // A VM error ends the call, not the test program.
    CBndKeepRunning m_xKeep;
    cln::ScriptRegistrar m_pfOldRegistrar;
    // Must stay above m_xConfig, whose initializer reads this folder's path; members are
    // initialized in the order of their declaration.
    tltest::CTempDir m_xDir{"bnd_leveled_tools_"};
    tltest::CLogCapture m_xLog;
    clntest::FakeNet m_xNet;
    clntest::FakeHost m_xHost;
    clntest::FakePeer* m_pxServer = nullptr;
    std::unique_ptr<CClientConMgr> m_pxMgr;
    YConfig m_xConfig{tltest::TempBaseFolders(m_xDir.Path()), "Co", "Prod"};
    ToolsBox m_xBox;
    ToolsEditorHost m_xEditorHost;
    ToolsXformHost m_xXform;
    YStr m_sBaseFolder{"ui/"};
    ovltest::OverlayBench m_xBench;
    // Declared before the mode: the mode's terrain manager drives it.
    ToolsLandscape m_xLandscape;
    // Holds pointers or references to many of the members above. The destructor body resets it
    // explicitly, before any of them is destroyed.
    std::unique_ptr<CLevelEditorInst> m_pxMode;
    // Borrowed, and set in SetUp; lets a test select the hut by its handle.
    CObj* m_pxHut = nullptr;
};

TEST_F(BndLevelEditorTools, AScriptControllerSeesTheDragThatNativeCodeRuns)
{
    // clang-format off
    const struct { cln::CTransformController::EState m_eState; ToolsLines m_vsLines; } akCases[] = {
        {cln::CTransformController::TS_Translate, {"begin", "translate", "end"}},
        // 10 right and 5 up: a turn of 10 degrees.
        {cln::CTransformController::TS_Rotate,    {"begin", "rotate 0.9962", "end"}},
    };
    // clang-format on
    for (const auto& krCase : akCases) {
        CClassInstance* pxScript = New("CMyXform");
        ASSERT_NE(pxScript, nullptr);
        cln::CTransformController* pxCtl = Native(pxScript);
        ASSERT_NE(pxCtl, nullptr);
        pxCtl->Activate(true);
        // Both axis sets include Z, so the Z box that the test drags is available whichever state
        // the case picks.
        pxCtl->SetTranslateAxis(cln::CTransformController::MA_XYZ);
        pxCtl->SetRotateAxis(cln::CTransformController::MA_XYZ);
        pxCtl->SetTransformState(krCase.m_eState);
        // Drops anything logged while the controller was made and set up, leaving only the drag's
        // lines.
        tltest::CLogCapture::Clear();
        // The Z box: its drag turns about Z or moves along it.
        EXPECT_TRUE(PressAndDrag(*pxCtl, 2)) << krCase.m_eState;
        // The rotate line prints W, the cosine of half the angle: cos(5 degrees) is 0.9962 for a
        // turn of 10. The script prints W only when Z is not positive, so this also fixes the
        // direction: dragging right does not give a positive turn about Z.
        EXPECT_EQ(Lines(), krCase.m_vsLines) << krCase.m_eState;
        EXPECT_TRUE(System().DeleteInstance(pxScript));
    }
}

TEST_F(BndLevelEditorTools, APlainScriptControllerHasNoPivotAndStartsNothing)
{
    // The script's calls end in the native operations, which call no
    // script again.
    CClassInstance* pxScript = New("CTransformController");
    ASSERT_NE(pxScript, nullptr);
    cln::CTransformController* pxCtl = Native(pxScript);
    pxCtl->Activate(true);
    // Nothing overrides GetPos here, so the native answer comes back, the marker for no pivot. The
    // script in Axes sees the same marker as an x of -1000.
    EXPECT_TRUE(cln::CTransformController::IsNoPivot(pxCtl->GetPos()));
    pxCtl->Render();
    // With no pivot there is no handle to grab, so the press is left unhandled and no drag begins.
    EXPECT_FALSE(pxCtl->HandleMsg(cln::MT_MouseLBtnDown, 0, 0, 0, 0));
    EXPECT_FALSE(pxCtl->IsDragging());
    EXPECT_TRUE(System().DeleteInstance(pxScript));
}

TEST_F(BndLevelEditorTools, AxesStateAndAFreshRotationReadBack)
{
    int32_t iError = 0;
    // The axes are bits, X 1, Y 2 and Z 4, so XZ reads back as 1 + 4 = 5. YZ is 6, but disabling Z
    // removes 4 from what GetRotateAxis returns, leaving 2, while the disabled set itself reads 4.
    EXPECT_EQ(Run("Axes", &iError),
              (ToolsLines{"translate 5", "rotate 2", "disabled 4", "state 0", "local 1", "identity 1", "no pivot 1"}));
    EXPECT_EQ(iError, 0) << tltest::CLogCapture::Joined(0);
}

TEST_F(BndLevelEditorTools, AControllerKeptAfterItsDeleteIsAnError)
{
    int32_t iError = 0;
    // The script copies the reference, deletes the controller and then calls Activate through the
    // copy. The VM must notice that the object is gone instead of reaching the native controller.
    const ToolsLines vsLines = Run("Kept", &iError);
    EXPECT_EQ(iError, 4);
    // The call is refused, the procedure goes on.
    EXPECT_EQ(vsLines, (ToolsLines{"after"}));
}

TEST_F(BndLevelEditorTools, ATemplateIsCutSavedLoadedAndAppliedThroughTheLink)
{
    int32_t iError = 0;
    // "cut 22" and "loaded 22" stand for 2 x 2 blocks, and "shown 34" for position 3, 4. The last
    // three lines belong together: the save outside the folder and the load of an absent file both
    // fail, and the failed load leaves the object loaded earlier in place.
    EXPECT_EQ(Run("Template", &iError), (ToolsLines{"cut 22", "objects 1", "save 1", "load 1", "loaded 22", "objects 1",
                                                    "shown 34", "escape 0", "missing 0", "kept 1"}));
    EXPECT_EQ(iError, 0) << tltest::CLogCapture::Joined(0);
    EXPECT_TRUE(std::filesystem::exists(m_xDir.Path() / "Templates" / "t.ltp"));
    // The refused save must also leave nothing behind in the folder above the data folder, which
    // is where "../x.ltp" would land.
    EXPECT_FALSE(std::filesystem::exists(m_xDir.Path().parent_path() / "x.ltp"));
    // An empty target: no delete, the terrain, one object.
    EXPECT_EQ(Commands(), (ToolsLines{"SScapCmd 15", "SGObjCmd 2"}));
}

TEST_F(BndLevelEditorTools, HostileTemplateRectanglesAndPicturesAreRefusedWithALine)
{
    int32_t iError = 0;
    // Cuts outside the map hold nothing; a stamp anywhere is the game
    // server's to place, the local terrain takes what lies on the map.
    EXPECT_EQ(Run("BadTemplate", &iError), (ToolsLines{"objects 0"}));
    EXPECT_EQ(iError, 0);
    // After the refused cuts the script takes block 0, 0 with the hut and applies it twice, at
    // extreme coordinates and at 6, 6. Each Apply sends one terrain and one object command, hence
    // two pairs.
    EXPECT_EQ(Commands(), (ToolsLines{"SScapCmd 15", "SGObjCmd 2", "SScapCmd 15", "SGObjCmd 2"}));

    // Each call breaks one rule only: the first has an acceptable size but a path that leaves the
    // folder, the other two have plain names but sizes out of range. The closing "pictures" line
    // shows that a refusal does not stop the script.
    EXPECT_EQ(Run("Pictures", &iError), (ToolsLines{"pictures"}));
    EXPECT_EQ(iError, 0);
    EXPECT_TRUE(tltest::CLogCapture::Has("'../x.tga' leaves the data folder")) << tltest::CLogCapture::Joined(0);
    EXPECT_TRUE(tltest::CLogCapture::Has("size 9000 outside")) << tltest::CLogCapture::Joined(0);
    EXPECT_TRUE(tltest::CLogCapture::Has("size -3 outside")) << tltest::CLogCapture::Joined(0);
    for (const char* pkName : {"big.tga", "neg.tga"}) {
        EXPECT_FALSE(std::filesystem::exists(m_xDir.Path() / pkName)) << pkName;
    }
    EXPECT_FALSE(std::filesystem::exists(m_xDir.Path().parent_path() / "x.tga"));
}

TEST_F(BndLevelEditorTools, IndicesBeyondEachClassAreRefused)
{
    // clang-format off
    const struct { const char* m_pkClass; int32_t m_iIndex; } akCases[] = {
        {"CLevelTemplate",          17},
        {"CLevelTemplate",          -1},
        {"CLevelTemplate",           2},
        {"CTransformController",    22},
        {"CTransformController",     2},
        {"CObjTransformController", 22},
        {"CObjTransformController", 1000},
    };
    // clang-format on
    CVMContext& rxContext = System().GetProcess()->GetDefCtx();
    for (const auto& krCase : akCases) {
        CClassInstance* pxMade = New(krCase.m_pkClass);
        ASSERT_NE(pxMade, nullptr) << krCase.m_pkClass;
        // A refused call must neither take arguments from the stack nor leave a result on it, so
        // the height is noted before the call and compared after it.
        const int32_t iTop = rxContext.m_xStack.GetTop();
        EXPECT_FALSE(pxMade->CallMethod(krCase.m_iIndex, &rxContext)) << krCase.m_pkClass << " " << krCase.m_iIndex;
        EXPECT_EQ(rxContext.m_xStack.GetTop(), iTop) << krCase.m_pkClass;
        EXPECT_TRUE(System().DeleteInstance(pxMade)) << krCase.m_pkClass;
    }
}

TEST_F(BndLevelEditorTools, TheObjectControllerStandsOnTheModesSelection)
{
    CClassInstance* pxScript = New("CObjTransformController");
    ASSERT_NE(pxScript, nullptr);
    auto* pxCtl = static_cast<cln::CObjTransformController*>(Native(pxScript));
    // The controller points at the mode's own selection, not at a copy, so the hut included after
    // the controller was made still counts.
    EXPECT_EQ(pxCtl->GetSelection(), &m_pxMode->m_xSelection);
    m_pxMode->m_xSelection.Include(m_pxHut->GetHandle());
    // With a single object selected, the pivot is that object's position, here the 10, 20 given to
    // the hut in SetUp.
    const Vec3 vPivot = pxCtl->GetPos();
    EXPECT_EQ(vPivot.x, 10.0f);
    EXPECT_EQ(vPivot.y, 20.0f);
    EXPECT_TRUE(System().DeleteInstance(pxScript));
}

}  // namespace
