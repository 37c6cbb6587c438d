// The minimap renderer on the engine's Direct3D device: what the background,
// the layers, a dot and its backing put into the back buffer, and that a
// hidden or loading minimap draws nothing and a device reset changes nothing.
#include "../ClnMiniMapTestSupport.h"
#include "clnWorld/win/clnMiniMapRenderer.h"
#include "testing/tlTempDir.h"
#include "testing/win/tlTestWindow.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

using cln::CMiniMap;

// Side of the square window and of the picture read back. The minimap sits at 62 and is 132 wide,
// so its centre is at 62 + 66 = 128, the centre of the window.
constexpr int32_t kiRenderSize = 256;
// Opaque colours whose channels survive 4 bits exactly.
constexpr uint32_t kiRenderBack = 0xFF339966u;
constexpr uint32_t kiRenderLand = 0xFFCC3311u;
constexpr uint32_t kiRenderWater = 0xFF1144EEu;

void WriteRenderImage(const std::filesystem::path& p_krPath, int32_t p_iW, int32_t p_iH,
                      const std::vector<uint32_t>& p_kviPixels)
{
    std::filesystem::create_directories(p_krPath.parent_path());
    YImage xImage;
    xImage.Create(p_iW, p_iH, 32);
    // The vector must hold exactly width times height pixels, since its own length decides how
    // much is copied.
    std::memcpy(xImage.GetPixels(), p_kviPixels.data(), p_kviPixels.size() * 4);
    ASSERT_TRUE(xImage.SaveTGA(p_krPath.string().c_str()));
}

// Starts the engine modules on a small window, draws the minimap once for each Present and keeps
// the picture in m_viPixels for the checks. A new fixture is built for every test, so the device
// and the minimap state are not shared.
class MiniMapRenderTest : public ::testing::Test
{
protected:
    MiniMapRenderTest() : m_xDir("clnminimap"), m_xWindow(kiRenderSize, kiRenderSize) {}

    void SetUp() override
    {
        std::filesystem::create_directories(m_xDir.Path() / "textures");
        const std::filesystem::path xHud = m_xDir.Path() / "Data/Base/UI/hud";
        WriteRenderImage(xHud / "minimap_rotmap.tga", 16, 16, std::vector<uint32_t>(256, kiRenderBack));
        // The compass is fully transparent, so blending it leaves the background in one plain
        // colour that can be checked anywhere.
        WriteRenderImage(xHud / "minimap_rotmap_n.tga", 4, 4, std::vector<uint32_t>(16, 0u));
        // Passes count from 0, so pass 2, which takes both renderers below, is the last of the
        // three. Modules and parameters are all registered before StartModules, which needs the
        // window and the texture folder.
        m_xMgr.SetPassCount(3);
        m_xMgr.AddModule(&m_xGraphics, true);
        auto* pxDeviceParam = new Vesk::CDeviceModuleParam(&m_xMgr);
        pxDeviceParam->m_pWindow = m_xWindow.Get();
        m_xMgr.AddParam(pxDeviceParam);
        m_xMgr.AddModule(&m_xTextures, true);
        auto* pxTextureParam = new Vesk::CTextureMgrParam(&m_xMgr);
        pxTextureParam->m_sFolder = (m_xDir.Path() / "textures").string().c_str();
        m_xMgr.AddParam(pxTextureParam);
        m_xMgr.AddModule(&m_xMaterials, true);
        m_xMgr.AddModuleToPass(2, &m_xRenderer, true);
        m_xMgr.AddModuleToPass(2, &m_xMiniMapRender, true);
        m_xMgr.StartModules();

        // Land (flat, shade 2) left of x = 256, shallow water right of it;
        // every other colour of the table clear.
        YImage xTable;
        xTable.Create(21, 6, 32);
        std::memset(xTable.GetPixels(), 0, 21 * 6 * 4);
        // Only three entries of row 0 are set: column 2 for land, 10 for shallow water and 14 for
        // the item dot. A lookup that hits any other entry is transparent and shows the background
        // instead.
        std::memcpy(xTable.GetPixels() + 2 * 4, &kiRenderLand, 4);
        std::memcpy(xTable.GetPixels() + 10 * 4, &kiRenderWater, 4);
        const uint32_t iWhite = 0xFFFFFFFFu;
        std::memcpy(xTable.GetPixels() + 14 * 4, &iWhite, 4);
        m_xHost.m_pxRealDevice = &m_xMiniMapRender;
        m_xHost.m_sRoot = m_xDir.Path().string().c_str();
        m_xHost.m_fWater = 10.0f;
        // With the water level at 10, the left half at 30 is dry and flat, while the right half at
        // 9.8 lies 0.2 under water.
        m_xHost.m_fnHeight = [](float p_fX, float) { return p_fX < 256.0f ? 30.0f : 9.8f; };
        // The state is the same everywhere, so fog cannot cause a difference between the two
        // halves.
        m_xHost.m_fnFog = [](int32_t, int32_t) { return 3; };
        m_xMap.SetClient(&m_xHost);
        m_xMap.SetPos(62, 62);
        m_xMap.SetColorTable(xTable);
        m_xHost.LoadMap();
        m_xMap.UpdateBackground();
        // This has to follow UpdateBackground, which sets the rotation from the heading, 45
        // degrees for heading 0. Unrotated, the border between land and water is a vertical line
        // through the centre, as the sampled windows require.
        m_xMap.SetRotation(0.0f);
        m_xMiniMapRender.SetMiniMap(&m_xMap);
        // The frame is fetched through the host when it is needed, so a test can change m_xFrame
        // between two calls of Present.
        m_xMiniMapRender.SetFrameSource([this]() { return m_xHost.m_xFrame; });
    }
    void TearDown() override
    {
        // The renderer lets go of the map first, so it cannot draw from it while the textures and
        // then the device are taken down.
        m_xMiniMapRender.SetMiniMap(nullptr);
        // The textures go before the device does.
        m_xMap.ReleaseTextures();
        m_xMgr.Shutdown();
    }

    Vesk::CDXGDevice* Device() { return m_xGraphics.GetDevice(); }
    void Present()
    {
        // The layers are brought up to date before the scene begins. The target is then cleared to
        // black, so a pixel the minimap does not touch reads as 0, and it is read back only after
        // EndScene.
        m_xMap.OnUpdateContent();
        Device()->Clear(true, true, 0xFF000000u, 1.0f, false, 0);
        Device()->BeginScene(true);
        Vesk::CUpdateContext xCtx;
        Vesk::CRenderContext xRCtx;
        m_xMiniMapRender.PresentPass(xCtx, xRCtx);
        Device()->EndScene();
        m_viPixels = ReadTarget();
    }
    std::vector<uint32_t> ReadTarget()
    {
        std::vector<uint32_t> viPixels;
        IDirect3DDevice9* pxD3D = Device()->GetD3DDevice();
        IDirect3DSurface9* pxTarget = nullptr;
        IDirect3DSurface9* pxCopy = nullptr;
        if (FAILED(pxD3D->GetRenderTarget(0, &pxTarget))) {
            // An empty result means that reading failed. Mean and Pixel use at(), which throws on
            // it, so a test cannot pass on a missing picture.
            return viPixels;
        }
        D3DLOCKED_RECT xLocked{};
        // GetRenderTargetData needs a surface in system memory with the size and format of the
        // target, so this one must change along with the window's size or format.
        if (SUCCEEDED(pxD3D->CreateOffscreenPlainSurface(kiRenderSize, kiRenderSize, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                         &pxCopy, nullptr)) &&
            SUCCEEDED(pxD3D->GetRenderTargetData(pxTarget, pxCopy)) &&
            SUCCEEDED(pxCopy->LockRect(&xLocked, nullptr, D3DLOCK_READONLY))) {
            viPixels.resize(kiRenderSize * kiRenderSize);
            for (int32_t iY = 0; iY < kiRenderSize; ++iY) {
                // Rows are copied one by one because the pitch of a locked surface may be larger
                // than the 256 * 4 bytes of a row.
                std::memcpy(&viPixels[static_cast<size_t>(iY) * kiRenderSize],
                            static_cast<const uint8_t*>(xLocked.pBits) + iY * xLocked.Pitch, kiRenderSize * 4);
            }
            pxCopy->UnlockRect();
        }
        if (pxCopy != nullptr) {
            pxCopy->Release();
        }
        // GetRenderTarget adds a reference, and one left over would stand in the way of a device
        // reset.
        pxTarget->Release();
        return viPixels;
    }
    // The mean of each channel over the 8 x 8 window from (x, y).
    std::vector<int32_t> Mean(int32_t p_iX, int32_t p_iY) const
    {
        std::vector<int32_t> viSum(3, 0);
        for (int32_t iY = p_iY; iY < p_iY + 8; ++iY) {
            for (int32_t iX = p_iX; iX < p_iX + 8; ++iX) {
                const uint32_t iPixel = m_viPixels.at(static_cast<size_t>(iY) * kiRenderSize + iX);
                for (int32_t c = 0; c < 3; ++c) {
                    // Channel 0 is shifted by 16, 1 by 8 and 2 by 0, so the order is red, green,
                    // blue. The 64 values of at most 255 stay far below the range of the sum.
                    viSum[c] += static_cast<int32_t>((iPixel >> (16 - 8 * c)) & 0xFF);
                }
            }
        }
        for (int32_t& riValue : viSum) {
            riValue /= 64;
        }
        return viSum;
    }
    static void ExpectColour(const std::vector<int32_t>& p_kviMean, uint32_t p_iColour, int32_t p_iTolerance,
                             const char* p_pkWhat)
    {
        for (int32_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(p_kviMean[c], static_cast<int32_t>((p_iColour >> (16 - 8 * c)) & 0xFF), p_iTolerance)
                << p_pkWhat << " channel " << c;
        }
    }
    uint32_t Pixel(int32_t p_iX, int32_t p_iY) const
    {
        // The top byte is masked off because it has no defined content in the X8R8G8B8 format.
        return m_viPixels.at(static_cast<size_t>(p_iY) * kiRenderSize + p_iX) & 0xFFFFFFu;
    }

    // Members are destroyed in reverse order, so the map goes before the host and the renderer it
    // uses, and the window and the folder go last.
    tltest::CTempDir m_xDir;
    tltest::CTestWindow m_xWindow;
    Vesk::CModuleMgr m_xMgr;
    Vesk::CDirectGraphics m_xGraphics;
    Vesk::CTextureMgr m_xTextures;
    Vesk::CMaterialMgr m_xMaterials;
    Vesk::CMaterialRenderer m_xRenderer;
    cln::CMiniMapRenderer m_xMiniMapRender;
    minimaptest::Host m_xHost;
    CMiniMap m_xMap;
    std::vector<uint32_t> m_viPixels;
};

TEST_F(MiniMapRenderTest, TheBackgroundShowsWhereTheLayersAreClear)
{
    // The host has no forest function, so the forest layer is enabled but empty and lets the
    // background through.
    m_xMap.EnableLayers(CMiniMap::LT_Forest);
    Present();
    ASSERT_FALSE(m_viPixels.empty());
    // The window from 124 to 131 surrounds the centre at 128, while the one at 10 lies well left
    // of the minimap's edge at 62.
    ExpectColour(Mean(124, 124), kiRenderBack, 3, "background centre");
    ExpectColour(Mean(10, 10), 0xFF000000u, 3, "outside the minimap");
}

TEST_F(MiniMapRenderTest, TheScapeLayerDrawsTheTableColoursOfItsTexels)
{
    m_xMap.EnableLayers(CMiniMap::LT_Scape | CMiniMap::LT_Forest);
    Present();
    // World x = 256 is the middle of the 512 wide map and falls on screen x = 128. Columns 80 to
    // 87 are therefore land and 168 to 175 water, both well away from the border.
    ExpectColour(Mean(80, 124), kiRenderLand, 8, "land");
    ExpectColour(Mean(168, 124), kiRenderWater, 8, "water");
    // A device reset from code gives the same picture.
    const std::vector<uint32_t> viBefore = m_viPixels;
    // Release and recreation run in the order of a real reset. The second picture must match the
    // first in every pixel, with no tolerance.
    m_xMiniMapRender.OnResetReleaseRessources();
    m_xMiniMapRender.OnResetRecreateRessources();
    Present();
    EXPECT_EQ(m_viPixels, viBefore);
}

TEST_F(MiniMapRenderTest, ADotIsItsColourOnADarkBacking)
{
    m_xHost.Add(1, {FourCCCode("ITEM"), "", Vec3{256.0f, 256.0f, 0.0f}, -1, 0x2u, 0u, false, true});
    m_xMap.AddObject(CClntHndl(1));
    m_xMap.EnableLayers(CMiniMap::LT_Forest | CMiniMap::LT_Items);
    Present();
    const Vec3 vMap = m_xMap.WorldToMap(Vec3{256.0f, 256.0f, 0.0f});
    // WorldToMap gives pixels relative to the minimap, so its screen position of 62 is added.
    const int32_t iX = 62 + static_cast<int32_t>(std::lround(vMap.x));
    const int32_t iY = 62 + static_cast<int32_t>(std::lround(vMap.y));
    EXPECT_EQ(Pixel(iX, iY), 0xFFFFFFu);
    // Three pixels off the centre: outside the dot, inside its backing,
    // which darkens the background by 0x6F / 255.
    const uint32_t iBacked = Pixel(iX + 3, iY);
    // Green is compared, where the background has 0x99 = 153. The backing leaves 153 * 144 / 255,
    // about 86. Eight pixels from the centre is beyond its reach of 3.4, so the full 153 is back.
    EXPECT_NEAR(static_cast<int32_t>((iBacked >> 8) & 0xFF), 0x99 * (255 - 0x6F) / 255, 4);
    EXPECT_NEAR(static_cast<int32_t>((Pixel(iX + 8, iY) >> 8) & 0xFF), 0x99, 3);
}

TEST_F(MiniMapRenderTest, AHiddenOrLoadingMinimapOrACutSceneDrawsNothing)
{
    // The three reasons are tried one at a time, each cleared before the next. The tolerance is 0
    // because the window must still hold exactly the clear colour.
    m_xHost.m_xFrame.m_iLoadingMask = 1;
    Present();
    ExpectColour(Mean(124, 124), 0xFF000000u, 0, "loading");
    m_xHost.m_xFrame.m_iLoadingMask = 0;
    m_xHost.m_xFrame.m_bSequence = true;
    Present();
    ExpectColour(Mean(124, 124), 0xFF000000u, 0, "cut-scene");
    m_xHost.m_xFrame.m_bSequence = false;
    m_xMap.SetVisible(false);
    Present();
    ExpectColour(Mean(124, 124), 0xFF000000u, 0, "hidden");
    // The count of draw calls is that of the latest pass, here the hidden minimap, and shows that
    // nothing was sent at all, not merely that nothing was visible.
    EXPECT_EQ(m_xMiniMapRender.GetLastDrawCalls(), 0);
}

}  // namespace
