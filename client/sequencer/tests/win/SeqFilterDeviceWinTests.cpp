// The four sequencer filters drawn by their post-effect chain on a real
// device, read back from a 256 x 256 back buffer: the fade darkens, the bars
// cover the computed rows, a bitmap shows its picture where placed, the
// subtitle's two lines sit on the band; each again after a resource reset.
#include "clnSeq/clnSeqScreenFilters.h"
#include "clnSeq/win/clnSeqFilterDeviceDX.h"
#include "testing/win/tlTestWindow.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/effects/veskFXPostEffects.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaVisualization.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// Both sides of the test window and the row stride of the pixel vectors below: pixel (x, y) sits
// at y * 256 + x. The rows and columns the tests expect are worked out from this size, so changing
// it means working them out again.
constexpr int32_t kiSeqPicSize = 256;
// (34, 204, 85): the texture manager keeps 4 bits a channel.
constexpr uint32_t kiSeqPicColour = 0xFF22CC55u;

// A 16 x 16 picture of one colour, 32-bit with a top-left origin.
void WriteSeqPicture(const std::filesystem::path& p_krPath)
{
    // A TGA header: type 2 is uncompressed true colour, 16 by 16 in little-endian pairs, 32 bits a
    // pixel. The last byte, 0x28, is 8 alpha bits plus 0x20 for the top-left origin.
    const uint8_t aiHeader[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 16, 0, 32, 0x28};
    std::ofstream xOut(p_krPath, std::ios::binary);
    xOut.write(reinterpret_cast<const char*>(aiHeader), sizeof aiHeader);
    for (int32_t i = 0; i < 16 * 16; ++i) {
        // On a little-endian machine the bytes go out as 55 CC 22 FF, the blue, green, red, alpha
        // order TGA stores. Each colour byte repeats its nibble, so cutting to 4 bits and widening
        // gives it back: 0xC * 17 = 204.
        xOut.write(reinterpret_cast<const char*>(&kiSeqPicColour), 4);
    }
}

// The default skin on a memory device: its subtitle font, white text. The
// skin is its own: the registry's skin of this device kind may hold another
// test's stand-in fonts.
class CSeqTestFilterDevice : public cln::CSeqFilterDeviceDX
{
public:
    // Relies on the order of the fields below: the pixel exists before the canvas that points at
    // it, and the canvas before the skin made on it. Destruction runs the other way, so the skin
    // goes first.
    CSeqTestFilterDevice() : m_xCanvas(&m_iPixel, 1, 1, 1), m_pxSkin(Weve::CDefaultVisualization::Create(&m_xCanvas)) {}
    uint32_t GetTextColour() const override { return 0xFFFFFFFFu; }

protected:
    const Weve::CVisualization* GetSkin() const override { return m_pxSkin.get(); }

private:
    uint16_t m_iPixel = 0;
    Weve::CBitmapDevice m_xCanvas;
    std::unique_ptr<Weve::CVisualization> m_pxSkin;
};

class SeqFilterDeviceWinTest : public ::testing::Test
{
protected:
    // Registers everything before StartModules: the graphics module with its window, the textures
    // with their folder, the materials, then the renderer and the filter chain in pass 0. The
    // filters join the chain and the device is bound to it before the start as well.
    void SetUp() override
    {
        const std::filesystem::path xFolder = std::filesystem::temp_directory_path() / "clnseq_filter_dx";
        std::filesystem::create_directories(xFolder);
        WriteSeqPicture(xFolder / "seqpic.tga");
        m_xMgr.SetPassCount(1);
        m_xMgr.AddModule(&m_xGraphics, true);
        auto* pxDeviceParam = new Vesk::CDeviceModuleParam(&m_xMgr);
        pxDeviceParam->m_pWindow = m_xWindow.Get();
        m_xMgr.AddParam(pxDeviceParam);
        m_xMgr.AddModule(&m_xTextures, true);
        auto* pxTextureParam = new Vesk::CTextureMgrParam(&m_xMgr);
        pxTextureParam->m_sFolder = xFolder.string().c_str();
        m_xMgr.AddParam(pxTextureParam);
        m_xMgr.AddModule(&m_xMaterials, true);
        m_xMgr.AddModuleToPass(0, &m_xRenderer, true);
        m_xMgr.AddModuleToPass(0, &m_xChain, true);
        for (int32_t i = 0; i < cln::CSeqScreenFilters::kiFilters; ++i) {
            m_xChain.AddRenderFilter(m_xFilters.GetFilter(i));
        }
        // Kept instead of asserted, so that a machine without a device skips the tests through
        // Ready rather than failing them.
        m_bBound = m_xDevice.Bind(&m_xChain, 0);
        cln::ISeqFilterDevice::Set(&m_xDevice);
        m_xMgr.StartModules();
    }
    void TearDown() override
    {
        m_xMgr.Shutdown();
        // The registered pointer is to a member of this fixture, so it must be cleared before the
        // fixture dies. It stays set during Shutdown, while the modules are still being taken
        // down.
        cln::ISeqFilterDevice::Set(nullptr);
    }

    // Cleared to the colour, then the chain; the back buffer read back.
    std::vector<uint32_t> Frame(uint32_t p_iClear)
    {
        Vesk::CDXGDevice* pxDevice = m_xDevice.Device();
        Vesk::CUpdateContext xCtx;
        Vesk::CRenderContext xRCtx;
        // The frame is driven by hand, not by the module manager: renderer preparation, clear,
        // then the chain between BeginScene and EndScene. The read-back waits until the scene is
        // closed.
        m_xRenderer.OnPreRender(xCtx, xRCtx);
        pxDevice->Clear(true, true, p_iClear, 1.0f, false, 0);
        pxDevice->BeginScene(true);
        m_xChain.PresentPass(xCtx, xRCtx);
        pxDevice->EndScene();
        return ReadBack(pxDevice->GetD3DDevice());
    }

    // Returns an empty vector when any step fails or the target is smaller than 256 x 256; Mean
    // then throws on its first pixel, which fails the test.
    static std::vector<uint32_t> ReadBack(IDirect3DDevice9* p_pxD3D)
    {
        std::vector<uint32_t> viPixels;
        IDirect3DSurface9* pxBack = nullptr;
        IDirect3DSurface9* pxCopy = nullptr;
        D3DSURFACE_DESC xDesc = {};
        // Evaluated left to right: once GetRenderTarget succeeds a reference is held, so a later
        // failure must still release it. The copy has the target's size and format and lies in
        // system memory, as GetRenderTargetData requires.
        if (FAILED(p_pxD3D->GetRenderTarget(0, &pxBack)) || FAILED(pxBack->GetDesc(&xDesc)) ||
            FAILED(p_pxD3D->CreateOffscreenPlainSurface(xDesc.Width, xDesc.Height, xDesc.Format, D3DPOOL_SYSTEMMEM,
                                                        &pxCopy, nullptr))) {
            if (pxBack != nullptr) {
                pxBack->Release();
            }
            return viPixels;
        }
        D3DLOCKED_RECT xLocked = {};
        if (SUCCEEDED(p_pxD3D->GetRenderTargetData(pxBack, pxCopy)) &&
            SUCCEEDED(pxCopy->LockRect(&xLocked, nullptr, D3DLOCK_READONLY)) && xDesc.Width >= kiSeqPicSize &&
            xDesc.Height >= kiSeqPicSize) {
            // Rows are stepped by Pitch, in bytes, because a locked row may be longer than its
            // pixels. A larger target yields its top-left 256 x 256 part.
            for (int32_t y = 0; y < kiSeqPicSize; ++y) {
                const auto* piRow = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(xLocked.pBits) +
                                                                      static_cast<size_t>(y) * xLocked.Pitch);
                viPixels.insert(viPixels.end(), piRow, piRow + kiSeqPicSize);
            }
            pxCopy->UnlockRect();
        }
        pxCopy->Release();
        pxBack->Release();
        return viPixels;
    }

    // Channel means (r, g, b) of the 8 x 8 window with its top left at (x, y).
    static std::array<int32_t, 3> Mean(const std::vector<uint32_t>& p_krvPixels, int32_t p_iX, int32_t p_iY)
    {
        std::array<int32_t, 3> aiSum = {0, 0, 0};
        for (int32_t y = p_iY; y < p_iY + 8; ++y) {
            for (int32_t x = p_iX; x < p_iX + 8; ++x) {
                const uint32_t iPixel = p_krvPixels.at(static_cast<size_t>(y) * kiSeqPicSize + x);
                for (int32_t c = 0; c < 3; ++c) {
                    // The shift is 16, 8, 0 for c = 0, 1, 2, picking red, green and blue from a
                    // 32-bit pixel with blue in the low byte.
                    aiSum[c] += static_cast<int32_t>((iPixel >> (16 - 8 * c)) & 0xFFu);
                }
            }
        }
        // The window holds 64 pixels and the division truncates. Its corner may be at most 248,
        // since 248 + 8 = 256.
        return {aiSum[0] / 64, aiSum[1] / 64, aiSum[2] / 64};
    }

    // Allows 3 steps of rounding either way in each channel: an expected 127 accepts 124 to 130.
    static bool Near(const std::array<int32_t, 3>& p_krMean, int32_t p_iR, int32_t p_iG, int32_t p_iB)
    {
        return std::abs(p_krMean[0] - p_iR) <= 3 && std::abs(p_krMean[1] - p_iG) <= 3 &&
               std::abs(p_krMean[2] - p_iB) <= 3;
    }

    // The brightest channel value in rows [p_iTop, p_iBottom) and columns
    // [p_iLeft, p_iRight).
    static int32_t Brightest(const std::vector<uint32_t>& p_krvPixels, int32_t p_iLeft, int32_t p_iTop,
                             int32_t p_iRight, int32_t p_iBottom)
    {
        // Compares the low byte, blue, which is enough for white text on a black band. The window
        // is clipped to the frame, and an empty one gives 0. Pixels are indexed unchecked, so a
        // full frame is needed.
        int32_t iMax = 0;
        for (int32_t y = std::max(p_iTop, 0); y < std::min(p_iBottom, kiSeqPicSize); ++y) {
            for (int32_t x = std::max(p_iLeft, 0); x < std::min(p_iRight, kiSeqPicSize); ++x) {
                iMax = std::max(iMax,
                                static_cast<int32_t>(p_krvPixels[static_cast<size_t>(y) * kiSeqPicSize + x] & 0xFFu));
            }
        }
        return iMax;
    }

    bool Ready() const { return m_bBound && m_xDevice.Device() != nullptr; }
    // Released and made again as around a device reset.
    void ResetResources()
    {
        m_xChain.OnResetReleaseRessources();
        m_xChain.OnResetRecreateRessources();
    }

    // Members are destroyed in reverse order, so the window, declared first, outlives the graphics
    // module that draws into it.
    tltest::CTestWindow m_xWindow{kiSeqPicSize, kiSeqPicSize};
    Vesk::CModuleMgr m_xMgr;
    Vesk::CDirectGraphics m_xGraphics;
    Vesk::CTextureMgr m_xTextures;
    Vesk::CMaterialMgr m_xMaterials;
    Vesk::CMaterialRenderer m_xRenderer;
    Vesk::CFXPostEffects m_xChain;
    cln::CSeqScreenFilters m_xFilters;
    CSeqTestFilterDevice m_xDevice;
    bool m_bBound = false;
};

}  // namespace

TEST_F(SeqFilterDeviceWinTest, FadeValue128HalvesAWhiteFrame)
{
    if (!Ready()) {
        GTEST_SKIP() << "no Direct3D device";
    }
    ASSERT_TRUE(m_xFilters.GetFade()->HasStream());
    // The baseline: before SetValue the chain leaves white untouched, so the later darkening is
    // the fade's own.
    EXPECT_TRUE(Near(Mean(Frame(0xFFFFFFFFu), 124, 124), 255, 255, 255));
    m_xFilters.GetFade()->SetValue(128, false);
    // The value is set once, before the loop. Pass 0 draws with the first resources and pass 1
    // with the remade ones, so the setting has to survive the reset.
    for (int32_t iPass = 0; iPass < 2; ++iPass) {
        const std::vector<uint32_t> viFrame = Frame(0xFFFFFFFFu);
        // Top left, centre and bottom right corner windows, to show that the fade reaches the
        // whole frame.
        for (const int32_t iAt : {0, 124, 248}) {
            EXPECT_TRUE(Near(Mean(viFrame, iAt, iAt), 127, 127, 127)) << iPass << " at " << iAt;
        }
        ResetResources();
    }
}

TEST_F(SeqFilterDeviceWinTest, BarsCoverExactlyTheComputedRows)
{
    if (!Ready()) {
        GTEST_SKIP() << "no Direct3D device";
    }
    // 256 - 256 x 0.5625 = 112: bars of 56 rows.
    m_xFilters.GetWideScreen()->StartIn(0.0f, 0.0);
    // Each row starts an 8-row window, and the pairs meet at the bar edges: 48 to 55 is the end of
    // the top bar, 56 to 63 the first clear rows; 192 to 199 is clear, 200 to 207 barred. An edge
    // off by one row would shift a mean by about 255 / 8 = 31, far beyond the tolerance.
    const struct
    {
        int32_t m_iRow;
        int32_t m_iShade;
    } axRows[] = {{0, 0}, {48, 0}, {56, 255}, {124, 255}, {192, 255}, {200, 0}, {248, 0}};
    for (int32_t iPass = 0; iPass < 2; ++iPass) {
        const std::vector<uint32_t> viFrame = Frame(0xFFFFFFFFu);
        for (const auto& krRow : axRows) {
            const int32_t iShade = krRow.m_iShade;
            EXPECT_TRUE(Near(Mean(viFrame, 100, krRow.m_iRow), iShade, iShade, iShade))
                << iPass << " row " << krRow.m_iRow;
        }
        ResetResources();
    }
}

TEST_F(SeqFilterDeviceWinTest, BitmapShowsItsPictureWherePlacedAndNothingForMinusOne)
{
    if (!Ready()) {
        GTEST_SKIP() << "no Direct3D device";
    }
    const int32_t iMaterial = m_xMaterials.GetMaterial("seqpic.tga", 0x702, 0, true, 1);
    ASSERT_GE(iMaterial, 0);
    // Two elements give two distinct owner addresses; the test makes no use of their values.
    const int32_t aiOwners[2] = {};
    m_xFilters.EnableBitmapOverlay(true);
    // Size 64 x 64 at (32, 32), so the picture covers 32 to 95. The windows at 32 and 88 lie just
    // inside its corners, those at 24 and 96 just outside.
    m_xFilters.GetBitmap()->AddBitmap(&aiOwners[0], iMaterial, 64, 64, 32, 32);
    m_xFilters.GetBitmap()->AddBitmap(&aiOwners[1], -1, 64, 64, 160, 160);
    for (int32_t iPass = 0; iPass < 2; ++iPass) {
        const std::vector<uint32_t> viFrame = Frame(0xFF000000u);
        EXPECT_TRUE(Near(Mean(viFrame, 32, 32), 34, 204, 85)) << iPass;
        EXPECT_TRUE(Near(Mean(viFrame, 88, 88), 34, 204, 85)) << iPass;
        EXPECT_TRUE(Near(Mean(viFrame, 96, 96), 0, 0, 0)) << iPass;
        EXPECT_TRUE(Near(Mean(viFrame, 24, 24), 0, 0, 0)) << iPass;
        // Inside the 160 to 223 square of the second bitmap, whose material of -1 must draw
        // nothing.
        EXPECT_TRUE(Near(Mean(viFrame, 180, 180), 0, 0, 0)) << iPass;
        ResetResources();
    }
}

TEST_F(SeqFilterDeviceWinTest, SubtitleLinesSitOnTheBand)
{
    if (!Ready()) {
        GTEST_SKIP() << "no Direct3D device";
    }
    CFXSeqFilterSubTitle* pxSubTitle = m_xFilters.GetSubTitle();
    // The escaped backslash makes this the characters A, backslash, n, B; the filter itself has to
    // turn the middle two into a line break.
    pxSubTitle->SetText("A\\nB");
    cln::SeqTextBlock xBlock;
    // Draws one line directly to learn the font's cell height, so the rows checked below follow
    // the skin's font instead of a fixed number.
    ASSERT_TRUE(m_xDevice.DrawTextLine("A", 0xFFFFFFFFu, xBlock));
    const int32_t iCell = xBlock.m_iHeight;
    ASSERT_GT(iCell, 4);
    // The band starts at 256 - max(56, 96) = 160; the texture's centre
    // column lands on x = 128.
    const int32_t iTop = 160;
    for (int32_t iPass = 0; iPass < 2; ++iPass) {
        const std::vector<uint32_t> viFrame = Frame(0xFFFFFFFFu);
        // Rows 152 to 159 are the last above the band and must stay white. Column 8 is well left
        // of the centred text, so only the band shows there.
        EXPECT_TRUE(Near(Mean(viFrame, 8, iTop - 8), 255, 255, 255)) << iPass;
        EXPECT_TRUE(Near(Mean(viFrame, 8, iTop), 0, 0, 0)) << iPass;
        EXPECT_TRUE(Near(Mean(viFrame, 8, 248), 0, 0, 0)) << iPass;
        EXPECT_GT(Brightest(viFrame, 108, iTop, 148, iTop + iCell), 128) << iPass;
        // The second line is expected exactly one cell below the first, within 20 columns either
        // side of x = 128.
        EXPECT_GT(Brightest(viFrame, 108, iTop + iCell, 148, iTop + 2 * iCell), 128) << iPass;
        // Left of the text the band must stay black down to the last row, which would catch lines
        // that are not centred.
        EXPECT_LT(Brightest(viFrame, 0, iTop, 90, kiSeqPicSize), 16) << iPass;
        ResetResources();
    }
}
