// The terrain renderer's reflection pass on a real device: the above-water
// meshes of the visible blocks as display-state instances, their reuse
// across frames and maps, and the picture they give.
#include "ScapePageFixtures.h"
#include "VeskDeviceRig.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskGfxObjRenderer.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskScratchBufferPool.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDisplayStateMgr.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/effects/veskSkyMgr.h"
#include "veskGfx/veskTerrain.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"
#include "veskGfx/landscape/win/veskScapeTextureMgr.h"

#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

constexpr int32_t kiReflSize = 256;

class CReflObjStandIn : public CGFXObjRendererBase
{
public:
    void OnInit(CModuleParam*) override { SetState(kiStarted); }
};

void ReflQuietStartup(const char*, int32_t, const char*, int32_t, const char*) {}

// The landscape modules and the display-state manager on a 256 x 256
// device over the two test pages; an 8 x 8-block map at height 10 under a camera 300 units above
// its centre, an island of blocks raised to 30.
class ScapeReflectionWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pxDevice = m_xRig.Start();
        if (m_pxDevice == nullptr) {
            return;
        }
        CModuleMgr& rxMgr = m_xRig.Mgr();
        const std::filesystem::path xTex = m_xRig.Config().Dir() / "Tex";
        ASSERT_TRUE(vesktest::WriteScapeTwoPages(xTex / "Scape"));
        rxMgr.AddModule(&m_xTextures, true);
        CTextureMgrParam xTexParam(&rxMgr);
        const std::string sFolder = xTex.string();
        xTexParam.m_sFolder = sFolder.c_str();
        m_xTextures.OnInit(&xTexParam);
        CModuleMgr::StartupErrorHook pfOld = CModuleMgr::SetStartupErrorHook(&ReflQuietStartup);
        for (CModule* pxModule : {static_cast<CModule*>(&m_xTerrain), static_cast<CModule*>(&m_xMaterials),
                                  static_cast<CModule*>(&m_xPages), static_cast<CModule*>(&m_xSky)}) {
            rxMgr.AddModule(pxModule, true);
        }
        rxMgr.SetPassCount(1);
        for (CModule* pxModule : {static_cast<CModule*>(&m_xMatRenderer), static_cast<CModule*>(&m_xLights),
                                  static_cast<CModule*>(&m_xRenderer), static_cast<CModule*>(&m_xObjects),
                                  static_cast<CModule*>(&m_xDsm)}) {
            rxMgr.AddModuleToPass(0, pxModule, true);
        }
        CDefaultModuleParam xParam(&rxMgr, 0);
        for (CModule* pxModule : {static_cast<CModule*>(&m_xTerrain), static_cast<CModule*>(&m_xMaterials),
                                  static_cast<CModule*>(&m_xPages), static_cast<CModule*>(&m_xMatRenderer),
                                  static_cast<CModule*>(&m_xRenderer), static_cast<CModule*>(&m_xObjects),
                                  static_cast<CModule*>(&m_xDsm)}) {
            pxModule->OnInit(&xParam);
        }
        CModuleMgr::SetStartupErrorHook(pfOld);
        m_xPages.SetTablePath("Scape");
        m_xPages.LoadTable((xTex / "Scape" / "split.dat").string().c_str());
        m_xTerrain.SetTilePages(nullptr);
        LoadMap(8, 8, {{3, 3}, {4, 3}, {3, 4}, {4, 4}});
    }

    void LoadMap(int32_t p_iWidth, int32_t p_iHeight, std::initializer_list<std::array<int32_t, 2>> p_xIsland)
    {
        ASSERT_TRUE(m_xTerrain.InitMap(32 * p_iWidth, 32 * p_iHeight, 10.0f));
        for (const auto& krBlock : p_xIsland) {
            m_xTerrain.AddBlockHeight(krBlock[0], krBlock[1], 20.0f);
        }
        m_xTerrain.ResetBlockHeightCaches();
        m_xTerrain.GetEventSource().Broadcast(CTerrain::MakeMapLoadedEvent());
    }

    // The visibility walk of one frame.
    void Walk()
    {
        CCameraParams xCamera;
        xCamera.SetLookAt(Vec3(128, 128, 300), Vec3(128, 128, 0), Vec3(0, -1, 0));
        xCamera.m_fAspect = 1.0f;
        xCamera.m_fZFar = 2000.0f;
        m_pxDevice->ApplyCamera(xCamera);
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        xRCtx.m_fViewDepth = 1000.0f;
        m_xRenderer.OnPreRender(xCtx, xRCtx);
    }

    // One frame of the reflection pass on black; the number of instances
    // submitted, and the picture as 0x00RRGGBB words.
    int32_t Frame(CDisplayStateMgr* p_pxPass, std::vector<uint32_t>* po_pviImage = nullptr)
    {
        Walk();
        CUpdateContext xCtx;
        m_xDsm.OnBeginFrame(xCtx);
        m_xDsm.EndPass();
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, false, 0);
        // Unlit white: the meshes show white on the black clear colour.
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        m_xDsm.BeginPass(7, "ReflectionPass");
        m_xRenderer.RenderReflectionPass(p_pxPass);
        const int32_t iQueued = m_xDsm.GetHeap(0).Heap().NumQueued();
        pxD3D->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
        m_xDsm.EndPass();
        m_pxDevice->EndScene();
        if (po_pviImage != nullptr) {
            *po_pviImage = Grab();
        }
        m_xDsm.OnEndFrame(xCtx);
        return iQueued;
    }

    std::vector<uint32_t> Grab() const
    {
        std::vector<uint32_t> viPixels;
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        IDirect3DSurface9* pxTarget = nullptr;
        if (SUCCEEDED(pxD3D->GetRenderTarget(0, &pxTarget))) {
            viPixels = vesktest::ReadTargetPixels(pxD3D, pxTarget, kiReflSize);
            pxTarget->Release();
        }
        return viPixels;
    }

    // Channel means of the 8 x 8 window around the image of a world point.
    std::array<int32_t, 3> MeanAt(const std::vector<uint32_t>& p_krviImage, const Vec3& p_krvWorld) const
    {
        const Vec3 vAt = m_pxDevice->ProjectPoint(p_krvWorld);
        return vesktest::MeanRgb8x8(p_krviImage, kiReflSize, static_cast<int32_t>(vAt.x) - 4,
                                    static_cast<int32_t>(vAt.y) - 4);
    }

    // Declared before the rig: its shutdown ends them while the device exists.
    CTextureMgr m_xTextures;
    CTerrain m_xTerrain;
    CScapeTextureMgr m_xPages;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CSkyMgr m_xSky;
    CLightRenderer m_xLights;
    CScapeRenderer m_xRenderer;
    CReflObjStandIn m_xObjects;
    CDisplayStateMgr m_xDsm;
    vesktest::CDeviceRig m_xRig{"vesk_scape_refl_", kiReflSize, kiReflSize};
    CDXGDevice* m_pxDevice = nullptr;
};

void ReflExpectNear(const std::array<int32_t, 3>& p_kraiSeen, int32_t p_iWanted, const std::string& p_krWhere)
{
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(p_kraiSeen[c], p_iWanted, 3) << p_krWhere << " channel " << c;
    }
}

}  // namespace

TEST_F(ScapeReflectionWinTest, TheIslandShowsAndTheWaterDoesNot)
{
    ASSERT_NE(m_pxDevice, nullptr);
    ASSERT_EQ(m_xRenderer.GetState(), CModule::kiStarted);
    std::vector<uint32_t> viImage;
    const int32_t iQueued = Frame(&m_xDsm, &viImage);
    ASSERT_EQ(viImage.size(), static_cast<size_t>(kiReflSize * kiReflSize));
    // The island's four blocks, and the water blocks whose last quads climb
    // its cliffs: the two left of it, the two above it and the corner one.
    EXPECT_EQ(m_xRenderer.GetAboveWaterMeshes().NumPresent(), 9);
    EXPECT_EQ(iQueued, 9);
    ReflExpectNear(MeanAt(viImage, Vec3(112, 112, 29.5f)), 255, "island");
    ReflExpectNear(MeanAt(viImage, Vec3(140, 140, 29.5f)), 255, "island");
    ReflExpectNear(MeanAt(viImage, Vec3(48, 48, 10)), 0, "water");
    ReflExpectNear(MeanAt(viImage, Vec3(200, 130, 10)), 0, "water");
}

TEST_F(ScapeReflectionWinTest, InstancesAreKeptAcrossFramesAndRefilledWhenTheSurfaceChanges)
{
    ASSERT_NE(m_pxDevice, nullptr);
    ASSERT_EQ(Frame(&m_xDsm), 9);
    const auto xLookup = [this](int32_t p_iX, int32_t p_iY) {
        return m_xDsm.LookupInstance(kVF_PNUV1, 0, 0, 0, ScapeReflectionKey(p_iX, p_iY));
    };
    const int32_t iInstance = xLookup(3, 3);
    ASSERT_GE(iInstance, 0);
    const CVertexHeapAlloc* pkBuffer = m_xDsm.Instances().Get(iInstance)->m_pxBuffer;
    ASSERT_NE(pkBuffer, nullptr);
    const int32_t iAllocs = m_xDsm.GetHeap(0).Heap().NumAllocs();
    EXPECT_EQ(Frame(&m_xDsm), 9);
    EXPECT_EQ(xLookup(3, 3), iInstance);
    EXPECT_EQ(m_xDsm.Instances().Get(iInstance)->m_pxBuffer, pkBuffer);
    EXPECT_EQ(m_xDsm.GetHeap(0).Heap().NumAllocs(), iAllocs);

    // A new map with the island one block further east: block (3, 3) is
    // water now, with only the foot of the new cliff in its last quads.
    // Its instance must not go on showing the old island.
    LoadMap(8, 8, {{4, 3}, {5, 3}, {4, 4}, {5, 4}});
    std::vector<uint32_t> viImage;
    EXPECT_EQ(Frame(&m_xDsm, &viImage), 9);
    ReflExpectNear(MeanAt(viImage, Vec3(108, 112, 29.5f)), 0, "old island");
    ReflExpectNear(MeanAt(viImage, Vec3(144, 144, 29.5f)), 255, "new island");

    // An edit raises block (1, 6): it and the three before it get meshes.
    m_xTerrain.AddBlockHeight(1, 6, 20.0f);
    m_xTerrain.ResetBlockHeightCaches();
    YRectList xRects;
    xRects.AddRect(1, 6, 2, 7);
    m_xTerrain.GetEventSource().Broadcast(CTerrain::MakeRectChangedEvent(xRects));
    EXPECT_EQ(Frame(&m_xDsm, &viImage), 13);
    ReflExpectNear(MeanAt(viImage, Vec3(48, 208, 29.5f)), 255, "raised block");
}

TEST_F(ScapeReflectionWinTest, NoPassOrASmallViewSubmitsNothing)
{
    ASSERT_NE(m_pxDevice, nullptr);
    EXPECT_EQ(Frame(nullptr), 0);
    EXPECT_TRUE(m_xRenderer.GetAboveWaterMeshes().IsEmpty());
    // A 3 x 5-block map: the visible rectangle is no larger.
    LoadMap(3, 5, {{1, 2}});
    EXPECT_EQ(Frame(&m_xDsm), 0);
    EXPECT_EQ(m_xDsm.Instances().NumInUse(), 0);
    // Built again after a device reset.
    LoadMap(8, 8, {{3, 3}});
    EXPECT_GT(Frame(&m_xDsm), 0);
    EXPECT_FALSE(m_xRenderer.GetAboveWaterMeshes().IsEmpty());
    m_xRenderer.OnResetReleaseRessources();
    EXPECT_TRUE(m_xRenderer.GetAboveWaterMeshes().IsEmpty());
    m_xRenderer.OnResetRecreateRessources();
}

TEST_F(ScapeReflectionWinTest, AMeshTooLargeForTheHeapIsDroppedOnceWithALogLine)
{
    ASSERT_NE(m_pxDevice, nullptr);
    ASSERT_EQ(Frame(&m_xDsm), 9);
    // The island block's mesh grown past a heap page.
    CAboveWaterMesh* pxMesh = m_xRenderer.GetAboveWaterMeshes().Get(3, 3);
    ASSERT_NE(pxMesh, nullptr);
    pxMesh->m_vxPoints.assign(65535, Vec3(100, 100, 20));
    pxMesh->m_viIndices.assign(3, 0);
    pxMesh->m_bRefill = true;
    tltest::CLogCapture xLog;
    EXPECT_EQ(Frame(&m_xDsm), 8);
    EXPECT_FALSE(pxMesh->m_bPresent);
    EXPECT_TRUE(pxMesh->m_vxPoints.empty());
    EXPECT_EQ(tltest::CLogCapture::Texts("VeskGfx.Terrain").size(), 1u);
    EXPECT_EQ(Frame(&m_xDsm), 8);
    EXPECT_EQ(tltest::CLogCapture::Texts("VeskGfx.Terrain").size(), 1u);
}

TEST_F(ScapeReflectionWinTest, CollectedBlocksBecomeShoreJobsThatTheReflectionDrawsLater)
{
    ASSERT_NE(m_pxDevice, nullptr);
    CScratchBufferPool xPool;
    xPool.m_bEnabled = true;
    std::vector<uint32_t> viImage;
    m_xDsm.BeginCollect(&xPool);
    EXPECT_EQ(Frame(&m_xDsm, &viImage), 0);
    m_xDsm.EndCollect();
    ReflExpectNear(MeanAt(viImage, Vec3(112, 112, 29.5f)), 0, "collected, not drawn");
    ASSERT_EQ(xPool.m_vxStatic.size(), 9u);
    const int32_t iIsland = m_xDsm.LookupInstance(kVF_PNUV1, 0, 0, 0, ScapeReflectionKey(3, 3));
    EXPECT_TRUE(std::any_of(xPool.m_vxStatic.begin(), xPool.m_vxStatic.end(),
                            [iIsland](const SScratchStaticEntry& p_krJob) { return p_krJob.m_iInstance == iIsland; }));

    // The jobs submitted again in the next frame's reflection pass draw
    // the island as the direct pass does.
    Walk();
    CUpdateContext xCtx;
    m_xDsm.OnBeginFrame(xCtx);
    m_xDsm.EndPass();
    m_pxDevice->BeginScene(true);
    m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, false, 0);
    m_xDsm.BeginPass(7, "Water ReflectionTex");
    for (const SScratchStaticEntry& krJob : xPool.m_vxStatic) {
        m_xDsm.SubmitInstance(krJob.m_iInstance, krJob.m_iMaterial, krJob.m_iKeyLo, krJob.m_iKeyHi, nullptr);
    }
    EXPECT_EQ(m_xDsm.GetHeap(0).Heap().NumQueued(), 9);
    m_pxDevice->GetD3DDevice()->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
    m_xDsm.EndPass();
    m_pxDevice->EndScene();
    viImage = Grab();
    m_xDsm.OnEndFrame(xCtx);
    ReflExpectNear(MeanAt(viImage, Vec3(112, 112, 29.5f)), 255, "island");
    ReflExpectNear(MeanAt(viImage, Vec3(48, 48, 10)), 0, "water");
}
