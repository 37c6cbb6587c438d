// The application's object render environment: on a real Direct3D 9
// device the camera's eye, the box test, the cursor ray and the mip-map
// bias; the scene's light and material renderers; the time manager; the
// game mode's colour slots, selection and terrain.
#include "ClnDebrisSceneRec.h"
#include "clnApp/win/clnClientApp.h"
#include "clnApp/win/clnObjRenderEnvWin.h"
#include "clnApp/clnGameInst.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnRegionMgr.h"
#include "clnObjects/clnScapeMgrCln.h"
#include "clnObjects/clnTimeMgr.h"
#include "testing/tlLogCapture.h"
#include "testing/win/tlTestWindow.h"
#include "veskCore/veskDeviceModule.h"
#include "veskCore/veskGeometryIntersect.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskModule.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskGfx/effects/veskFXBloomMirage.h"
#include "veskGfx/effects/veskFXPostEffects.h"
#include "veskGfx/effects/veskStencilShapes.h"
#include "veskGfx/effects/win/veskStencilShapeRenderer.h"
#include "veskGfx/veskTerrain.h"
#include "yem/yProfiler.h"
#include "ClnTerrainLandscape.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Checks the render environment as the object code sees it, by changing the application, its
// engine modules or the game mode and reading the answer back through the environment. The camera
// test runs on a real device; the others set up the renderers, mode, regions or effects they need
// without starting one. The mode is swapped through a small subclass, so the same environment can
// be asked with and without a game. Several tests change static state or lend local objects to
// longer-lived ones, and undo this before they end.
TEST(ObjRenderEnvWin, EyeBoxDistanceAndTheCursorRayComeFromTheDevice)
{
    CClientApp xApp(false);
    tltest::CTestWindow xWindow(200, 100);
    Vesk::CModuleMgr xMgr;
    auto* pxParam = new Vesk::CDeviceModuleParam(&xMgr);
    pxParam->m_iAdapter = -1;
    // The device is created for this window, so the parameters have to be with the manager before
    // StartModules runs.
    pxParam->m_pWindow = xWindow.Get();
    xMgr.AddModule(&xApp.GetGraphics(), true);
    xMgr.AddParam(pxParam);
    xMgr.StartModules();
    ASSERT_NE(xApp.GetDevice(), nullptr);

    cln::CObjRenderEnvWin xEnv(xApp.GetEngineModules());
    xEnv.SetApp(&xApp);
    Vesk::CCameraParams xCamera;
    xCamera.SetLookAt(Vec3(0.0f, -50.0f, 20.0f), Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f));
    xApp.SetCamera(xCamera);
    // SetCamera is followed by this call before anything is read, because the environment's
    // answers are meant to come from the device and not from the stored parameters.
    xApp.ApplyCamera();

    const Vec3 vEye = xEnv.GetCameraEye();
    EXPECT_FLOAT_EQ(vEye.x, 0.0f);
    EXPECT_FLOAT_EQ(vEye.y, -50.0f);
    EXPECT_FLOAT_EQ(vEye.z, 20.0f);
    const cln::TObjCameraFrame xFrame = xEnv.GetCameraFrame();
    EXPECT_FLOAT_EQ(xFrame.m_vLookAt.y, 0.0f);
    EXPECT_FLOAT_EQ(xFrame.m_vUp.z, 1.0f);

    // A 2-unit box around the point looked at, and one behind the camera.
    const Vesk::COBox xAhead(-1.0f, -1.0f, -1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 2.0f);
    // The corner (-1, -101, 39) and edges of 2 put the centre at (0, -100, 40), which is the point
    // looked at mirrored through the eye (0, -50, 20). A box behind the camera is reported as -1,
    // so a caller must test the sign before using the distance.
    const Vesk::COBox xBehind(-1.0f, -101.0f, 39.0f, 2.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 2.0f);
    EXPECT_GT(xEnv.GetOBoxDistance(xAhead), 0.0f);
    EXPECT_EQ(xEnv.GetOBoxDistance(xBehind), -1.0f);

    // The cursor on the window's centre pixel.
    POINT xCentre = {100, 50};
    // SetCursorPos takes screen coordinates, so the centre of the 200 x 100 client area is
    // converted first.
    ASSERT_TRUE(ClientToScreen(xWindow.Get(), &xCentre));
    ASSERT_TRUE(SetCursorPos(xCentre.x, xCentre.y));
    Vesk::CRay xRay;
    ASSERT_TRUE(xEnv.GetCursorRay(xRay));
    Vec3 vFirst;
    Vec3 vSecond;
    // The camera looks at the origin, so the ray through the centre pixel has to pass through the
    // box around it.
    EXPECT_TRUE(Vesk::IntersectRayOBox(xRay, xAhead, vFirst, vSecond));
    // The same box moved 30 units along x, covering 29 to 31; the central ray stays near x = 0 and
    // misses it.
    const Vesk::COBox xAside(29.0f, -1.0f, -1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 2.0f);
    EXPECT_FALSE(Vesk::IntersectRayOBox(xRay, xAside, vFirst, vSecond));

    // Sampler 0's mip-map bias goes to the device and back.
    xEnv.SetMipBias(-1.5f);
    EXPECT_EQ(xEnv.GetMipBias(), -1.5f);
    // Back to zero, which also shows that a later value replaces the earlier one and does not add
    // to it.
    xEnv.SetMipBias(0.0f);
    EXPECT_EQ(xEnv.GetMipBias(), 0.0f);
}

namespace {

// Lets a test choose the game mode directly. With m_pxMode null the environment behaves as it does
// when no game is running.
class EnvModeWin : public cln::CObjRenderEnvWin
{
public:
    using cln::CObjRenderEnvWin::CObjRenderEnvWin;
    CClient* Mode() const override { return m_pxMode; }
    CClient* m_pxMode = nullptr;
};

using EnvLandscapeWin = cln_test::CTerrainLandscape;

// A fixed time, so the moment of a selection change can be compared exactly.
uint64_t EnvSelectionClock()
{
    return 777;
}

}  // namespace

TEST(ObjRenderEnvWin, SceneRenderersAnswerThePlayerColoursAndTheGhostLight)
{
    // Outlive the application, whose module list holds them.
    Vesk::CLightRenderer xLights;
    Vesk::CMaterialRenderer xMaterials;
    CClientApp xApp(false);
    Vesk::CModuleMgr& rxMgr = *xApp.GetModuleMgr();
    // The pass has to exist before modules can be added to pass 0.
    rxMgr.SetPassCount(1);
    ASSERT_TRUE(rxMgr.AddModuleToPass(0, &xLights, true));
    ASSERT_TRUE(rxMgr.AddModuleToPass(0, &xMaterials, true));
    cln::CObjRenderEnvWin xEnv(xApp.GetEngineModules());
    xEnv.SetApp(&xApp);

    // Without the table every colour is white.
    EXPECT_EQ(xEnv.GetPlayerColor(3), 0xFFFFFFFFu);
    ASSERT_TRUE(xMaterials.m_xPartyColors.Create(8, 5, 32));
    uint32_t* pxWords = reinterpret_cast<uint32_t*>(xMaterials.m_xPartyColors.GetPixels());
    // The table holds 8 x 5 = 40 words, and each gets its own index in the low bits, so a colour
    // read back tells which word it came from.
    for (uint32_t i = 0; i < 40; ++i) {
        pxWords[i] = 0xFF000000u | i;
    }
    // Slots 0 to 7 read the first row. Slot 8 would land on the second row's first word,
    // 0xFF000008, if the index were not checked against the width; it has to give white instead,
    // as does -1.
    const struct
    {
        int32_t m_iSlot;
        uint32_t m_dwColor;
    } kaxSlots[] = {{0, 0xFF000000u}, {3, 0xFF000003u}, {7, 0xFF000007u}, {8, 0xFFFFFFFFu}, {-1, 0xFFFFFFFFu}};
    for (const auto& krSlot : kaxSlots) {
        EXPECT_EQ(xEnv.GetPlayerColor(krSlot.m_iSlot), krSlot.m_dwColor) << krSlot.m_iSlot;
    }

    // Kept as the reference for both directions: what the ghost light may not touch, and what has
    // to come back when it is switched off.
    uint32_t aiOwn[5];
    std::memcpy(aiOwn, xLights.m_aiMaterial, sizeof(aiOwn));
    // The ghost colour replaces entry 3 of the material last set, and the hardware lights go off.
    // The other four entries keep the renderer's own values.
    xEnv.SetGhostLighting(true, 0xFF204060u);
    EXPECT_FALSE(xLights.m_bHardwareLightsOn);
    EXPECT_EQ(xLights.m_aiLastMaterial[3], 0xFF204060u);
    for (int32_t i : {0, 1, 2, 4}) {
        EXPECT_EQ(xLights.m_aiLastMaterial[i], aiOwn[i]) << i;
    }
    xEnv.SetGhostLighting(false, 0);
    EXPECT_TRUE(xLights.m_bHardwareLightsOn);
    EXPECT_EQ(std::memcmp(xLights.m_aiLastMaterial, aiOwn, sizeof(aiOwn)), 0);
    // The renderer's own material must be untouched as well, since it is what the last material
    // returns to.
    EXPECT_EQ(std::memcmp(xLights.m_aiMaterial, aiOwn, sizeof(aiOwn)), 0);
}

TEST(ObjRenderEnvWin, TheClockTheVirtualDayAndTheGameModeAnswer)
{
    CClientApp xApp(false);
    EnvModeWin xEnv(xApp.GetEngineModules());
    xEnv.SetApp(&xApp);

    const uint64_t iBefore = static_cast<uint64_t>(GetPerfTimeMs());
    // Read between two calls of the same clock, so the value is bounded on both sides without
    // depending on the machine's speed.
    const uint64_t iNow = xEnv.GetTimeMs();
    EXPECT_GE(iNow, iBefore);
    EXPECT_LE(iNow, static_cast<uint64_t>(GetPerfTimeMs()));

    CTimeMgr& rxTime = CTimeMgr::Get();
    // The time manager is one shared instance, so its settings are saved here and put back after
    // the checks; otherwise later tests would run with this day.
    const float fOldLength = rxTime.GetVirtualDayLength();
    const float fOldDay = rxTime.GetVirtualDayOffset();
    const float fOldNight = rxTime.GetVirtualNightOffset();
    const float fOldTime = rxTime.GetVirtualTime();
    // The offsets are fractions of the day's length: with 100, day starts at 25 and night at 75.
    // Time 50 therefore falls in the day and 90 in the night.
    ASSERT_TRUE(rxTime.SetVirtualDayLength(100.0));
    ASSERT_TRUE(rxTime.SetVirtualDayOffset(0.25f));
    ASSERT_TRUE(rxTime.SetVirtualNightOffset(0.75f));
    ASSERT_TRUE(rxTime.SetVirtualTime(50.0));
    EXPECT_TRUE(xEnv.IsVirtualDay());
    ASSERT_TRUE(rxTime.SetVirtualTime(90.0));
    EXPECT_FALSE(xEnv.IsVirtualDay());
    rxTime.SetVirtualDayLength(fOldLength);
    rxTime.SetVirtualDayOffset(fOldDay);
    rxTime.SetVirtualNightOffset(fOldNight);
    rxTime.SetVirtualTime(fOldTime);

    // Without a mode: the identity slots, no selection, no terrain.
    float fMin = 0.0f;
    EXPECT_EQ(xEnv.GetColorSlot(5), 5);
    EXPECT_FALSE(xEnv.GetBlockMinHeight(0, 0, fMin));

    CGameInst xMode(YStr("C:\\"), nullptr);
    xEnv.m_pxMode = &xMode;
    // Slot 2 is mapped to 6, while slot 0 has no entry set by the test and still answers with its
    // own number.
    xMode.GetPlayerSlots().SetEntry(2, 6);
    EXPECT_EQ(xEnv.GetColorSlot(2), 6);
    EXPECT_EQ(xEnv.GetColorSlot(0), 0);

    // Set before the object is included, because the change time is taken from this clock. It is
    // static, so it is reset below for the tests that follow.
    CObjSelection::SetClock(&EnvSelectionClock);
    auto* pxObj = new CObj;
    auto* pxOther = new CObj;
    xApp.GetObjMgr().AddObj(pxObj);
    xApp.GetObjMgr().AddObj(pxOther);
    xMode.GetSelection().Include(pxObj->GetHandle());
    EXPECT_EQ(xEnv.GetSelectionChangeTime(), 777u);
    EXPECT_TRUE(xEnv.IsInSelection(pxObj->GetHandle()));
    EXPECT_FALSE(xEnv.IsInSelection(pxOther->GetHandle()));
    CObjSelection::SetClock(nullptr);
    // Empties the selection before the objects it refers to are removed and destroyed.
    xMode.GetSelection().Clear();
    for (CObj* pxGone : {pxObj, pxOther}) {
        // The object is still used after this call, so removing it from the table has to come
        // before Destroy.
        xApp.GetObjMgr().RemoveObj(pxGone->GetHandle());
        pxGone->Destroy();
    }

    // Block minima of the mode's terrain: 2 x 2 blocks; the third column
    // would be the next row's first block.
    EnvLandscapeWin xLandscape;
    ASSERT_TRUE(xLandscape.m_xTerrain.InitMap(64, 64, 20.0f));
    // Lowers one sample in block (1, 0) to 5 on ground that is otherwise 20 high, so that block's
    // minimum changes and block (0, 0) keeps 20.
    xLandscape.m_xTerrain.SetSampleHeight(1, 0, 3, 3, 5.0f);
    const cln::CScapeMgrCln::SPaths xPaths{YStr("C:\\"), YStr("C:\\temp\\")};
    xMode.SetScapeMgr(std::make_unique<cln::CScapeMgrCln>(
        xLandscape, xPaths, [](const YStr&) {}, nullptr));
    const struct
    {
        int32_t m_iX;
        int32_t m_iY;
        bool m_bFound;
        float m_fMin;
    } kaxBlocks[] = {
        {0, 0, true, 20.0f}, {1, 0, true, 5.0f}, {2, 0, false, 0.0f}, {-1, 1, false, 0.0f}, {0, 2, false, 0.0f}};
    for (const auto& krBlock : kaxBlocks) {
        // Reset for each block, so a height from the previous one cannot show through. A block
        // outside the map has to leave the 0 as it is.
        fMin = 0.0f;
        EXPECT_EQ(xEnv.GetBlockMinHeight(krBlock.m_iX, krBlock.m_iY, fMin), krBlock.m_bFound)
            << krBlock.m_iX << " " << krBlock.m_iY;
        EXPECT_NEAR(fMin, krBlock.m_fMin, 0.01f) << krBlock.m_iX << " " << krBlock.m_iY;
    }
    // The landscape is declared after the mode and is destroyed first, so the manager built over
    // it is dropped here.
    xMode.SetScapeMgr(nullptr);
}

namespace {

// Records the 3D texts and ignores other drawing, so a test can compare the region names and their
// colours as plain strings.
class EnvRegionNames : public cln::IObjDebugDraw
{
public:
    void DrawGradientLine(const Vec3&, const Vec3&, uint32_t, uint32_t) override {}
    void DrawOrientedCircle(const Vec3&, const Vec3&, float, uint32_t) override {}
    void DrawQuad(const Vec3&, const Vec3&, const Vec3&, const Vec3&, uint32_t) override {}
    void DrawText3D(const char* p_pkText, const Vec3&, uint32_t p_dwColor) override
    {
        m_vsTexts.push_back(std::string(p_pkText) + " " + std::to_string(p_dwColor));
    }
    void DrawText2D(const char*, int32_t, int32_t, uint32_t) override {}
    void FlushLines() override {}
    float TestSphereVisible(const Vec3&, float, float) override { return 1.0f; }
    bool Project(const Vec3&, float&, float&) override { return false; }

    std::vector<std::string> m_vsTexts;
};

}  // namespace

TEST(ObjRenderEnvWin, TheModesRegionsQueueTheirStencilShapesAndDrawTheirNames)
{
    tltest::CLogCapture xLog;
    CClientApp xApp(false);
    EnvModeWin xEnv(xApp.GetEngineModules());
    xEnv.SetApp(&xApp);
    EnvRegionNames xNames;
    xApp.GetObjMgr().GetOverlays().SetDebugDraw(&xNames);
    // A reference to the live queue, so the checks further down see the shapes added after this
    // point.
    const Vesk::CStencilShapeQueue& krQueue = xApp.GetEngineModules().GetStencilShapes().GetQueue();
    // There is no game mode yet, so both calls must return without queuing or drawing anything.
    xEnv.ShowAllRegions();
    xEnv.DrawRegionNames();
    EXPECT_TRUE(krQueue.IsEmpty());
    EXPECT_TRUE(xNames.m_vsTexts.empty());

    CGameInst xMode(YStr("C:\\"), nullptr);
    xEnv.m_pxMode = &xMode;
    CRegionMgrClient& rxRegions = xMode.GetRegionMgr();
    // Both regions get the same oval. Shapes of the two could not be told apart by position, so
    // the checks below rely on their number.
    for (const char* pkName : {"shown", "hidden"}) {
        ZEM::CRegionBase* pxRegion = rxRegions.GetRegion(rxRegions.CreateRegion(YStr(pkName)));
        pxRegion
            ->op_Index(
                pxRegion->AddSubRegion(ZEM::CSubRegion::RT_Oval, Vec3(10.0f, 20.0f, 0.0f), Vec3(3.0f, 4.0f, 0.0f)))
            ->SetSelected();
    }
    // With one region switched off, each of the two calls below adds one shape, which makes 2;
    // with both on there would be 4. The second call adds to the queue and does not replace what
    // is there.
    rxRegions.GetRegion(1)->SetRendering(false);
    xEnv.ShowAllRegions();
    xEnv.ShowAllRegions();
    ASSERT_EQ(krQueue.Groups().size(), 1u);
    ASSERT_EQ(krQueue.Groups()[0].m_vxShapes.size(), 2u);
    const Vesk::SStencilShape& krShape = krQueue.Groups()[0].m_vxShapes[0];
    EXPECT_EQ(krShape.m_iKind, Vesk::SStencilShape::kiCylinder);
    // The box is a corner followed by sizes: centre (10, 20) less the half extents (3, 4) gives 7
    // and 16, and twice the half extents gives 6 and 8.
    const float afBox[6] = {7.0f, 16.0f, 0.0f, 6.0f, 8.0f, cln::CRegionSinksWin::kfShapeHeight};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(krShape.m_afBox[i], afBox[i]) << i;
    }
    // The same regions through sinks whose debris renderer records: one
    // narrow frame of unit cells over the shown sub-region's rectangle, 300
    // high.
    clntest::CDebrisSceneRec xDebris;
    cln::CRegionSinksWin xSinks(xApp.GetEngineModules().GetStencilShapes(), xDebris);
    // One object serves as both sinks, so the stencil shape and the debris frame come from the
    // same pass over the regions.
    rxRegions.Render(xSinks, xSinks);
    EXPECT_EQ(xDebris.m_vsJournal, (std::vector<std::string>{"frame 7,16,0 edges 6,0,0 0,8,0 0,0,300 narrow 1 1"}));

    xEnv.DrawRegionNames();
    // Names are drawn for both regions, including the one whose rendering is off. The number is
    // 0xFFFFFFFF, opaque white, in decimal.
    EXPECT_EQ(xNames.m_vsTexts, (std::vector<std::string>{"shown 4294967295", "hidden 4294967295"}));
    // The recorder is declared after the application and is destroyed before it, so the overlays
    // must let go of it here.
    xApp.GetObjMgr().GetOverlays().SetDebugDraw(nullptr);
}

// Follows a heat source from the environment to the mirage module and on to its filter. The filter
// exists only after Configure, and sources last for one frame, so callers have to add them again
// in each frame.
TEST(ObjRenderEnvWin, HeatSourcesBecomeTheMirageModulesSourcesOfTheFrame)
{
    CClientApp xApp(false);
    EnvModeWin xEnv(xApp.GetEngineModules());
    Vesk::FXMirage& rxMirage = xApp.GetEngineModules().GetMirage();
    EXPECT_EQ(xApp.GetEngineModules().GetRenderOrderModule("Mirage"), &rxMirage);
    // Starts before the first source is added, so the check at the end also covers the point that
    // is dropped.
    tltest::CLogCapture xLog;
    // Before the chain is built the source has nowhere to go.
    xEnv.AddMiragePoint(Vec3(1, 2, 3), 2.5f);
    EXPECT_EQ(rxMirage.NumSources(), 0);

    auto* pxChain = dynamic_cast<Vesk::CFXPostEffects*>(xApp.GetEngineModules().GetRenderOrderModule("FXPost1"));
    ASSERT_NE(pxChain, nullptr);
    // Builds the filter on the post-effect chain; from here on an added point is counted both in
    // the module and in the filter.
    rxMirage.Configure(nullptr, *pxChain);
    xEnv.AddMiragePoint(Vec3(1, 2, 3), 2.5f);
    xEnv.AddMiragePoint(Vec3(4, 5, 6), 1.0f);
    EXPECT_EQ(rxMirage.NumSources(), 2);
    ASSERT_NE(rxMirage.GetFilter(), nullptr);
    EXPECT_EQ(rxMirage.GetFilter()->NumSources(), 2);
    // Gone at the next frame.
    Vesk::CUpdateContext xCtx;
    // Empties the filter's list; without this the heat sources of past frames would pile up.
    rxMirage.OnBeginFrame(xCtx);
    EXPECT_EQ(rxMirage.GetFilter()->NumSources(), 0);
    EXPECT_FALSE(xLog.Has("The mirage effect is absent: its part of the object render is skipped"));
}

// Keeps two questions apart: whether a video is running, and whether its picture hides the scene.
// Both answer false while the environment has no application, so it can be asked before SetApp.
TEST(ObjRenderEnvWin, TheVideoFlagsFollowTheApplicationsVideoRenderer)
{
    CClientApp xApp(false);
    cln::CObjRenderEnvWin xEnv(xApp.GetEngineModules());
    EXPECT_FALSE(xEnv.IsVideoActive()) << "no application";
    EXPECT_FALSE(xEnv.IsVideoCovering());

    xEnv.SetApp(&xApp);
    EXPECT_FALSE(xEnv.IsVideoActive());
    xApp.SetVideoActive(true);
    EXPECT_TRUE(xEnv.IsVideoActive());
    // On, but no picture at full level yet: the scene is still drawn.
    EXPECT_FALSE(xEnv.IsVideoCovering());
    xApp.SetVideoActive(false);
    EXPECT_FALSE(xEnv.IsVideoActive());
}
