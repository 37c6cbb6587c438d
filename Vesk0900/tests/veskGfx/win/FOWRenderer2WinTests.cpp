// The fog-of-war renderer 2 on the real device: a flat landscape of doubles
// with the landscape modules' surface, half the fade grid fogged, the camera
// above, and what the pass leaves in the render target and the state cache.
#include "TextureMgrRig.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/effects/veskFOWRenderer2.h"
#include "veskGfx/effects/veskSkyMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Vesk;

namespace {

constexpr int32_t kiFowWinBlocks = 4;  // 4 x 4 terrain blocks: 8 x 8 fog cells, 128 x 128 units
constexpr uint32_t kiFowWinClear = 0x204060u;
constexpr uint32_t kiFowWinRow8 = 0xFFE0C0A0u;

CEvtPointer FowWinEvent(const char* p_pkId)
{
    return AllocMessage(CEvtClass::MakeChannelTag(p_pkId), 32, 0);
}

// "TERRAIN": flat ground at height 0.
class CFowWinTerrain : public CModule, public IFOWTerrain
{
public:
    static const CEvtClass& ModuleID()
    {
        static const CEvtClass s_xId("TERRAIN");
        return s_xId;
    }
    int32_t GetKind() const override { return MK_WorldData; }
    const char* GetName() const override { return "Terrain"; }
    const CEvtClass& GetID() const override { return ModuleID(); }
    void OnInit(CModuleParam*) override { SetState(kiStarted); }
    int32_t GetBlocksX() const override { return kiFowWinBlocks; }
    int32_t GetBlocksY() const override { return kiFowWinBlocks; }
    float GetGroundHeight(float, float) const override { return 0.0f; }
    CEvtSource& GetTerrainEvents() override { return m_xEvents; }

    CEvtSource m_xEvents;
};

// "SCAPERND": every block drawn, records of 56 bytes.
class CFowWinTiles : public CModule, public IFOWDrawnTiles
{
public:
    static const CEvtClass& ModuleID()
    {
        static const CEvtClass s_xId("SCAPERND");
        return s_xId;
    }
    CFowWinTiles() : m_viTiles(kiFowWinBlocks * kiFowWinBlocks * 56, 0)
    {
        for (int16_t i = 0; i < kiFowWinBlocks * kiFowWinBlocks; ++i) {
            const int16_t aiPos[2] = {static_cast<int16_t>(i % kiFowWinBlocks),
                                      static_cast<int16_t>(i / kiFowWinBlocks)};
            std::memcpy(&m_viTiles[static_cast<size_t>(i) * 56 + 2], aiPos, sizeof aiPos);
        }
    }
    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "ScapeRenderer"; }
    const CEvtClass& GetID() const override { return ModuleID(); }
    const uint8_t* GetDrawnTiles() const override { return m_viTiles.data(); }
    int32_t NumDrawnTiles() const override { return kiFowWinBlocks * kiFowWinBlocks; }
    float GetWaterLevel() const override { return 0.0f; }

    std::vector<uint8_t> m_viTiles;
};

// "SCAPETXT": the fog texture the test loads.
class CFowWinFogTexture : public CModule, public IFOWFogTexture
{
public:
    static const CEvtClass& ModuleID()
    {
        static const CEvtClass s_xId("SCAPETXT");
        return s_xId;
    }
    int32_t GetKind() const override { return MK_Manager; }
    const char* GetName() const override { return "ScapeTextureMgr"; }
    const CEvtClass& GetID() const override { return ModuleID(); }
    void OnInit(CModuleParam*) override { SetState(kiStarted); }
    CEvtSource& GetTextureEvents() override { return m_xEvents; }
    int32_t GetFogTexture() const override { return m_iTexture; }

    CEvtSource m_xEvents;
    int32_t m_iTexture = -1;
};

// A top-left 32-bit TGA of one colour.
std::vector<uint8_t> FowWinUniformTga(int32_t p_iSize, uint32_t p_iColor)
{
    std::vector<uint8_t> vcData(18, 0);
    vcData[2] = 2;
    vcData[12] = static_cast<uint8_t>(p_iSize);
    vcData[14] = static_cast<uint8_t>(p_iSize);
    vcData[16] = 32;
    vcData[17] = 0x28;
    for (int32_t i = 0; i < p_iSize * p_iSize; ++i) {
        for (int32_t b = 0; b < 4; ++b) {
            vcData.push_back(static_cast<uint8_t>(p_iColor >> (8 * b)));
        }
    }
    return vcData;
}

int32_t FowWinChannel(uint32_t p_iColor, int32_t p_iChannel)
{
    return static_cast<int32_t>((p_iColor >> (16 - 8 * p_iChannel)) & 0xFF);
}

class FOWRenderer2WinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_xRig.Start()) {
            return;
        }
        m_pxDevice = m_xRig.m_pxDevice;
        vesktest::StartMaterialPass(m_xRig, m_xMaterials, m_xMatRenderer, -1);
        CModuleMgr& rxMgr = m_xRig.m_xRig.Mgr();

        // Half the grid fogged: columns 4-7 (x from 64 on) never seen.
        rxMgr.AddModule(&m_xMap, true);
        m_xMap.OnInit(nullptr);
        m_xMap.Init(2 * kiFowWinBlocks, 2 * kiFowWinBlocks);
        for (int32_t y = 0; y < 2 * kiFowWinBlocks; ++y) {
            for (int32_t x = 0; x < 2 * kiFowWinBlocks; ++x) {
                m_xMap.FadeGrid()[static_cast<size_t>(y * 2 * kiFowWinBlocks + x)] = x < kiFowWinBlocks ? 255 : 0;
            }
        }
        rxMgr.AddModule(&m_xSky, true);
        m_xSky.ColorTable().Rows().assign(9, {0xFF000000u});
        m_xSky.ColorTable().Rows()[CSkyMgr::kiRowFogOfWar] = {kiFowWinRow8};
        for (CModule* pxModule : std::initializer_list<CModule*>{&m_xTerrain, &m_xFogTexture}) {
            rxMgr.AddModule(pxModule, true);
            pxModule->OnInit(nullptr);
        }
        // The landscape renderer and this one share pass group 0.
        rxMgr.AddModuleToPass(0, &m_xTiles, true);
        rxMgr.AddModuleToPass(0, &m_xRenderer, true);
        CDefaultModuleParam xPassParam(&rxMgr, 0);
        m_xRenderer.OnInit(&xPassParam);
    }

    // The camera 180 units above the grid's centre, y up on the screen.
    void Render()
    {
        CCameraParams xCamera;
        xCamera.SetLookAt(Vec3(64, 64, 180), Vec3(64, 64, 0), Vec3(0, 1, 0));
        m_pxDevice->ApplyCamera(xCamera);
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, kiFowWinClear, 1.0f, false, 0);
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        m_xRenderer.PresentPass(xCtx, xRCtx);
        m_pxDevice->EndScene();
    }

    // The pixel under a point of the ground, alpha dropped.
    uint32_t PixelAt(float p_fX, float p_fY)
    {
        const Vec3 vScreen = m_pxDevice->ProjectPoint(Vec3(p_fX, p_fY, 16.0f));
        return m_xRig.m_xRig.ReadPixel(static_cast<int32_t>(vScreen.x), static_cast<int32_t>(vScreen.y)) & 0xFFFFFFu;
    }

    // Declared before the rig: its shutdown ends them while they and the
    // device still exist.
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CFOWMap m_xMap;
    CSkyMgr m_xSky;
    CFowWinTerrain m_xTerrain;
    CFowWinTiles m_xTiles;
    CFowWinFogTexture m_xFogTexture;
    CFOWRenderer2 m_xRenderer;
    vesktest::CTextureMgrRig m_xRig;
    CDXGDevice* m_pxDevice = nullptr;
};

TEST_F(FOWRenderer2WinTest, FogDrawsOverTheFoggedHalfInTheFogColourOnly)
{
    ASSERT_NE(m_pxDevice, nullptr);
    ASSERT_TRUE(m_xRig.File("fog.tga", FowWinUniformTga(8, 0xFFFFFFFFu)));
    m_xFogTexture.m_iTexture = m_xRig.m_xTextures.LoadTexture("fog.tga", kFK_A8R8G8B8, false, 1, 1);
    ASSERT_GE(m_xFogTexture.m_iTexture, 0);
    m_xFogTexture.m_xEvents.Broadcast(FowWinEvent("STChTxtD"));
    ASSERT_GE(m_xRenderer.GetFogMaterial(), 0);
    m_xTerrain.m_xEvents.Broadcast(FowWinEvent("TRMapLoa"));
    ASSERT_TRUE(m_xRenderer.GetField().HasSamples());

    Render();
    ASSERT_FALSE(m_xRenderer.GetField().GetPuffs().empty());
    uint32_t iFogState = 0xDEADBEEFu;
    m_pxDevice->GetStateCache().GetRenderState(28, iFogState);
    EXPECT_EQ(iFogState, 1u);

    // Inside the clear half, away from the puffs of its fogged border cells
    // (column 3 and row 7 reach fogged corners), the clear colour exactly.
    for (float fY = 8.0f; fY <= 96.0f; fY += 8.0f) {
        for (float fX = 4.0f; fX <= 36.0f; fX += 8.0f) {
            EXPECT_EQ(PixelAt(fX, fY), kiFowWinClear) << fX << "," << fY;
        }
    }
    // The fogged half's interior moves toward colour row 8 on every channel.
    int32_t aiSum[3] = {};
    int32_t iCount = 0;
    for (float fY = 12.0f; fY <= 100.0f; fY += 8.0f) {
        for (float fX = 76.0f; fX <= 116.0f; fX += 8.0f) {
            const uint32_t iPixel = PixelAt(fX, fY);
            for (int32_t c = 0; c < 3; ++c) {
                aiSum[c] += FowWinChannel(iPixel, c);
            }
            ++iCount;
        }
    }
    for (int32_t c = 0; c < 3; ++c) {
        const int32_t iMean = aiSum[c] / iCount;
        const int32_t iClear = FowWinChannel(kiFowWinClear, c);
        const int32_t iFog = FowWinChannel(kiFowWinRow8, c);
        EXPECT_GT(iMean, iClear + 16) << "channel " << c;
        EXPECT_LE(iMean, iFog) << "channel " << c;
    }
}

}  // namespace
