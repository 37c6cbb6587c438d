// The background video renderer on a real device: videos of the own format
// are decoded into the tiles, drawn, and the render target is read back.
#include "clnApp/win/clnVideoBinkRenderer.h"

#include "testing/tlConfigFolders.h"
#include "testing/tlTempDir.h"
#include "testing/win/tlTestWindow.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskDeviceModule.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "yem/yConfig.h"
#include "yem/yTweakHub.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the video renderer by drawing generated videos whose colours tell tile, frame and video
// apart, and comparing mean colours of screen rectangles read back from the render target.
// BrWriteVideo makes the videos, CBrRig builds the window, device, managers and renderer, and its
// Frame runs one update and draw and leaves the pixels for Mean. The time comes from CBrHost, so a
// test chooses it for each frame and fade levels are predictable. This clear colour marks places
// where nothing was drawn and differs from the black of bars, fades and unopenable videos. Start
// must succeed before Frame is called, and Frame must run before Mean has pixels to read.
constexpr uint32_t kiBrClear = 0x00FF00u;

// The colour of tile t in frame f of a video with the given shade.
uint32_t BrColour(uint32_t p_iTile, uint32_t p_iFrame, uint32_t p_iShade)
{
    // Red tells the tile, green the video and blue the frame: tile 5 of frame 1 with shade 90 is
    // red 90, green 90, blue 100. Red fits its byte up to tile 18 (246) and blue up to frame 3
    // (220); beyond that a channel would spill into its neighbour.
    return (30u + 12u * p_iTile) << 16 | p_iShade << 8 | (40u + 60u * p_iFrame);
}

// Lowest byte first, whatever the machine's own order: 100 becomes the bytes 100, 0, 0, 0.
void BrPutU32(std::vector<uint8_t>& po_rv, uint32_t p_iValue)
{
    for (int i = 0; i < 4; ++i) {
        po_rv.push_back(static_cast<uint8_t>(p_iValue >> (8 * i)));
    }
}

// Every 256 x 256 block of the picture has its own colour (BrColour).
bool BrWriteVideo(const std::string& p_krPath, uint32_t p_iW, uint32_t p_iH, uint32_t p_iFrames, uint32_t p_iShade)
{
    // The header is the four letters and the bytes 1, 0, 0, 0, followed by width, height, frame
    // count and a fixed 100. After it each frame is stored as a packed length and that many zlib
    // bytes.
    std::vector<uint8_t> v = {'T', 'L', 'V', 'D', 1, 0, 0, 0};
    for (uint32_t iField : {p_iW, p_iH, p_iFrames, 100u}) {
        BrPutU32(v, iField);
    }
    // Rounded up, so that a narrow last column counts as well: a width of 1300 gives 1555 / 256 =
    // 6 columns, and the second row starts with tile 6.
    const uint32_t iColumns = (p_iW + 255) / 256;
    for (uint32_t f = 0; f < p_iFrames; ++f) {
        std::vector<uint8_t> vRaw;
        vRaw.reserve(size_t(p_iW) * p_iH * 4);
        for (uint32_t y = 0; y < p_iH; ++y) {
            for (uint32_t x = 0; x < p_iW; ++x) {
                const uint32_t iColour = BrColour(x / 256 + y / 256 * iColumns, f, p_iShade);
                // Blue, green, red, then an opaque alpha.
                vRaw.insert(vRaw.end(), {uint8_t(iColour), uint8_t(iColour >> 8), uint8_t(iColour >> 16), 255});
            }
        }
        // compressBound gives the worst case, so compress has room enough; it then lowers iLen to
        // the real size, and only that many bytes go into the file.
        uLongf iLen = compressBound(static_cast<uLong>(vRaw.size()));
        std::vector<uint8_t> vPacked(iLen);
        compress(vPacked.data(), &iLen, vRaw.data(), static_cast<uLong>(vRaw.size()));
        BrPutU32(v, static_cast<uint32_t>(iLen));
        v.insert(v.end(), vPacked.begin(), vPacked.begin() + static_cast<long>(iLen));
    }
    std::FILE* pFile = std::fopen(p_krPath.c_str(), "wb");
    if (pFile == nullptr) {
        return false;
    }
    // The file is closed even after a short write, and a failing close counts as a failure too,
    // because buffered bytes may be written only then.
    const bool bWritten = std::fwrite(v.data(), 1, v.size(), pFile) == v.size();
    return std::fclose(pFile) == 0 && bWritten;
}

// Time moves only when told to: the seconds are what the test puts into m_dNow, and the ticks grow
// by exactly what is slept, so a sleep costs no real time.
class CBrHost : public cln::IBinkHost
{
public:
    float GetTrackVolume(int32_t) override { return 100.0f; }
    void SetTrackVolume(int32_t, float, int32_t) override {}
    bool IsGameStarted() override { return false; }
    uint32_t GetTicksMs() override { return m_iTicks; }
    void SleepMs(uint32_t p_iMs) override { m_iTicks += p_iMs; }
    double GetTimeSec() override { return m_dNow; }

    uint32_t m_iTicks = 0;
    double m_dNow = 0.0;
};

// Right and bottom lie just outside the rectangle: {0, 0, 1024, 768} is the whole of a 1024 x 768
// screen.
struct SBrRect
{
    int32_t m_iLeft, m_iTop, m_iRight, m_iBottom;
};

// Device, texture and material managers in the global list, the material
// renderer and the video renderer in pass group 0, under a configuration
// of the test's own.
class CBrRig
{
public:
    CBrRig(uint32_t p_iWidth, uint32_t p_iHeight)
        : m_xDir("cln_bink_"),
          m_xConfig(tltest::TempBaseFolders(m_xDir.Path()), "Quillmarsh", "Tessaland"),
          m_xWindow(p_iWidth, p_iHeight),
          m_iWidth(p_iWidth),
          m_iHeight(p_iHeight)
    {
        // The replaced configuration is kept so that the destructor can put it back; the test's
        // own one is current before Start runs any module.
        m_pxOldConfig = Vesk::CVeskConfig::SetConfig(&m_xConfig);
    }
    // The modules shut down first, while the test's configuration is still current and the window
    // still exists. The old configuration must be back before m_xConfig is destroyed, or the
    // global pointer would dangle.
    ~CBrRig()
    {
        m_xMgr.Shutdown();
        Vesk::CVeskConfig::SetConfig(m_pxOldConfig);
        // The settings are throwaway, so no layer is left marked as changed.
        for (int32_t i = 0; i < YConfig::kiNumLayers; ++i) {
            m_xConfig.ClearModified(i);
        }
    }
    CBrRig(const CBrRig&) = delete;
    CBrRig& operator=(const CBrRig&) = delete;

    // The upload path is chosen and both parameter blocks are added before the modules start. The
    // result is true only with a device and with the video renderer's resources in place.
    bool Start(bool p_bSysMem = false)
    {
        m_xBink.SetSysMemUploadForced(p_bSysMem);
        auto* pxDeviceParam = new Vesk::CDeviceModuleParam(&m_xMgr);
        pxDeviceParam->m_iAdapter = -1;
        pxDeviceParam->m_pWindow = m_xWindow.Get();
        auto* pxTextureParam = new Vesk::CTextureMgrParam(&m_xMgr);
        pxTextureParam->m_sFolder = m_xDir.Path().string().c_str();
        m_xMgr.AddParam(pxDeviceParam);
        m_xMgr.AddParam(pxTextureParam);
        m_xMgr.AddModule(&m_xDevice, true);
        m_xMgr.AddModule(&m_xTextures, true);
        m_xMgr.AddModule(&m_xMaterials, true);
        m_xMgr.SetPassCount(1);
        // The material renderer goes into the pass ahead of the video renderer, the same order in
        // which Frame calls them.
        m_xMgr.AddModuleToPass(0, &m_xRenderer, true);
        m_xMgr.AddModuleToPass(0, &m_xBink, true);
        m_xMgr.StartModules();
        return m_xDevice.GetDevice() != nullptr && m_xBink.HasResources();
    }

    // An empty result means that the file could not be written; SetUp tests for it before any
    // video is used.
    std::string Video(const char* p_pkName, uint32_t p_iW, uint32_t p_iH, uint32_t p_iFrames, uint32_t p_iShade)
    {
        const std::string sPath = (m_xDir.Path() / p_pkName).string();
        return BrWriteVideo(sPath, p_iW, p_iH, p_iFrames, p_iShade) ? sPath : std::string();
    }

    // One frame at the given engine time: update, clear, present, read back.
    void Frame(double p_dNow)
    {
        // The time has to be in place before OnBeginFrame, since the renderer gets it from the
        // host.
        m_xHost.m_dNow = p_dNow;
        Vesk::CUpdateContext xCtx;
        Vesk::CRenderContext xRCtx;
        m_xBink.OnBeginFrame(xCtx);
        Vesk::CDXGDevice* pxDevice = m_xDevice.GetDevice();
        pxDevice->BeginScene(true);
        pxDevice->Clear(true, true, 0xFF000000u | kiBrClear, 1.0f, true, 0);
        m_xRenderer.OnPreRender(xCtx, xRCtx);
        m_xBink.PresentPass(xCtx, xRCtx);
        pxDevice->EndScene();
        // Read after EndScene, when the frame is complete, and without a device Present in
        // between, which could discard the contents.
        ReadBack();
    }

    // The mean colour of the rectangle, each channel rounded.
    uint32_t Mean(const SBrRect& p_krRect) const
    {
        // The rectangle must lie on the screen and hold at least one pixel: the index is not
        // checked and the count is the divisor.
        uint64_t aiSum[3] = {0, 0, 0};
        uint64_t iCount = 0;
        for (int32_t y = p_krRect.m_iTop; y < p_krRect.m_iBottom; ++y) {
            for (int32_t x = p_krRect.m_iLeft; x < p_krRect.m_iRight; ++x) {
                const uint32_t iPixel = m_viPixels[size_t(y) * m_iWidth + x];
                for (int32_t c = 0; c < 3; ++c) {
                    aiSum[c] += (iPixel >> (8 * c)) & 0xFF;
                }
                ++iCount;
            }
        }
        uint32_t iMean = 0;
        for (int32_t c = 0; c < 3; ++c) {
            // Half the count is added to round to the nearest value: a sum of 7 over 4 pixels
            // gives (7 + 2) / 4 = 2, where plain division gives 1.
            iMean |= static_cast<uint32_t>((aiSum[c] + iCount / 2) / iCount) << (8 * c);
        }
        return iMean;
    }

    // The order of these members matters. The folder comes before the configuration that uses its
    // path, and the host before m_xBink, which is built with it. Destruction runs backwards, so
    // the module manager goes before the modules and the folder goes last.
    tltest::CTempDir m_xDir;
    YConfig m_xConfig;
    YConfig* m_pxOldConfig = nullptr;
    tltest::CTestWindow m_xWindow;
    uint32_t m_iWidth, m_iHeight;
    CBrHost m_xHost;
    Vesk::CDirectGraphics m_xDevice;
    Vesk::CTextureMgr m_xTextures;
    Vesk::CMaterialMgr m_xMaterials;
    Vesk::CMaterialRenderer m_xRenderer;
    ZEM::CBinkRenderer m_xBink{m_xHost};
    Vesk::CModuleMgr m_xMgr;
    std::vector<uint32_t> m_viPixels;

private:
    void ReadBack()
    {
        // When a step below fails, this fill stays and Mean reports ADBEEF, which is near none of
        // the colours the tests expect.
        m_viPixels.assign(size_t(m_iWidth) * m_iHeight, 0xDEADBEEFu);
        IDirect3DDevice9* pxD3D = m_xDevice.GetDevice()->GetD3DDevice();
        IDirect3DSurface9* pxTarget = nullptr;
        IDirect3DSurface9* pxCopy = nullptr;
        D3DSURFACE_DESC xDesc = {};
        D3DLOCKED_RECT xLocked = {};
        // A render target cannot in general be locked, so it is copied to a system-memory surface,
        // which GetRenderTargetData requires to have the same size and format. The size is also
        // held against the rig's because the loops below rely on it. The chain stops at the first
        // failure.
        if (SUCCEEDED(pxD3D->GetRenderTarget(0, &pxTarget)) && SUCCEEDED(pxTarget->GetDesc(&xDesc)) &&
            xDesc.Width == m_iWidth && xDesc.Height == m_iHeight &&
            SUCCEEDED(pxD3D->CreateOffscreenPlainSurface(xDesc.Width, xDesc.Height, xDesc.Format, D3DPOOL_SYSTEMMEM,
                                                         &pxCopy, nullptr)) &&
            SUCCEEDED(pxD3D->GetRenderTargetData(pxTarget, pxCopy)) &&
            SUCCEEDED(pxCopy->LockRect(&xLocked, nullptr, D3DLOCK_READONLY))) {
            for (uint32_t y = 0; y < m_iHeight; ++y) {
                // The pitch counts bytes and may be larger than width times 4, so each row is
                // found from a byte pointer.
                const auto* piRow = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(xLocked.pBits) +
                                                                      size_t(y) * xLocked.Pitch);
                for (uint32_t x = 0; x < m_iWidth; ++x) {
                    // The top byte is dropped, so only red, green and blue are compared.
                    m_viPixels[size_t(y) * m_iWidth + x] = piRow[x] & 0xFFFFFFu;
                }
            }
            pxCopy->UnlockRect();
        }
        // Both are counted references and are released even when a later step failed. One left on
        // the target would make a later device reset fail.
        if (pxCopy != nullptr) {
            pxCopy->Release();
        }
        if (pxTarget != nullptr) {
            pxTarget->Release();
        }
    }
};

// Channel by channel within the tolerance.
::testing::AssertionResult BrNear(uint32_t p_iGot, uint32_t p_iWant, int32_t p_iTolerance)
{
    // The channels are compared as signed numbers, so got 2 and want 5 differ by -3 instead of
    // wrapping round. The first channel out of range ends the check with both full colours in the
    // message.
    for (int32_t c = 0; c < 3; ++c) {
        const int32_t iGot = static_cast<int32_t>((p_iGot >> (8 * c)) & 0xFF);
        const int32_t iWant = static_cast<int32_t>((p_iWant >> (8 * c)) & 0xFF);
        if (std::abs(iGot - iWant) > p_iTolerance) {
            char acText[64];
            std::snprintf(acText, sizeof acText, "got %06X, want %06X", p_iGot, p_iWant);
            return ::testing::AssertionFailure() << acText;
        }
    }
    return ::testing::AssertionSuccess();
}

// The colour at a fade level, as the grey vertex colour scales it.
uint32_t BrScaled(uint32_t p_iColour, double p_dLevel)
{
    // Both steps cut off the fraction: level 0.5 gives grey 127, and a channel of 90 becomes 90 *
    // 127 / 255 = 44. The callers' tolerance of 3 covers other ways of rounding.
    const uint32_t iGrey = static_cast<uint32_t>(p_dLevel * 255.0);
    uint32_t iOut = 0;
    for (int32_t c = 0; c < 3; ++c) {
        iOut |= (((p_iColour >> (8 * c)) & 0xFF) * iGrey / 255) << (8 * c);
    }
    return iOut;
}

struct SBrWindow
{
    SBrRect m_xRect;
    uint32_t m_iColour;
    const char* m_pkWhat;
};

struct SBrShapeCase
{
    uint32_t m_iVideoW, m_iVideoH, m_iScreenW, m_iScreenH;
    std::vector<SBrWindow> m_vxWindows;
};

TEST(BinkRendererWin, TilesAndBarsFollowTheScreenShape)
{
    // S is the picture's height once its width fills the screen, and B the space above and below
    // it. For 1024 x 576 on 1024 x 768, S = 1024 * 576 / 1024 = 576 and B = (768 - 576) / 2 = 96.
    // For 1300 x 600, S is 472.6, taken as 473, and B is 147. The rectangles keep a few pixels
    // away from tile and bar edges, where neighbouring colours may mix.
    const SBrShapeCase kaxCases[] = {
        // S = 576, B = 96.
        {1024,
         576,
         1024,
         768,
         {{{0, 0, 1024, 90}, 0, "top bar"},
          {{0, 678, 1024, 768}, 0, "bottom bar"},
          {{20, 116, 236, 332}, BrColour(0, 0, 7), "tile 0"},
          {{788, 372, 1004, 588}, BrColour(7, 0, 7), "tile 7"},
          {{20, 615, 236, 665}, BrColour(8, 0, 7), "tile 8 above the bar"}}},
        // S = 768, B = 0: no bars, the picture reaches the top.
        {640,
         480,
         1024,
         768,
         {{{20, 0, 390, 4}, BrColour(0, 0, 7), "top rows"},
          {{20, 20, 390, 390}, BrColour(0, 0, 7), "tile 0"},
          {{840, 430, 1004, 764}, BrColour(5, 0, 7), "tile 5 to the bottom"}}},
        // S = 960, B = -120: no bars, the picture overflows top and bottom.
        {640,
         480,
         1280,
         720,
         {{{20, 0, 492, 4}, BrColour(0, 0, 7), "top rows"},
          {{20, 20, 492, 372}, BrColour(0, 0, 7), "tile 0"},
          {{20, 412, 492, 716}, BrColour(3, 0, 7), "tile 3 to the bottom"}}},
        // 18 tiles: S = 473, B = 147; the third row (tiles 12-17) is not drawn.
        {1300,
         600,
         1024,
         768,
         {{{0, 0, 1024, 140}, 0, "top bar"},
          {{0, 628, 1024, 768}, 0, "bottom bar"},
          {{20, 167, 181, 328}, BrColour(0, 0, 7), "tile 0"},
          {{1010, 368, 1020, 530}, BrColour(11, 0, 7), "tile 11"},
          {{20, 560, 1000, 612}, kiBrClear, "tiles past the twelfth"}}},
    };
    for (const SBrShapeCase& krCase : kaxCases) {
        SCOPED_TRACE(std::to_string(krCase.m_iVideoW) + "x" + std::to_string(krCase.m_iVideoH) + " on " +
                     std::to_string(krCase.m_iScreenW) + "x" + std::to_string(krCase.m_iScreenH));
        // The screen size is fixed when a rig is built, so each case has its own. The one before
        // has already put the old configuration back.
        CBrRig xRig(krCase.m_iScreenW, krCase.m_iScreenH);
        ASSERT_TRUE(xRig.Start());
        const std::string sVideo = xRig.Video("shape.tlv", krCase.m_iVideoW, krCase.m_iVideoH, 2, 7);
        xRig.m_xBink.SetActive(true);
        xRig.m_xBink.Switch(sVideo.c_str(), false);
        xRig.Frame(0.0);
        for (const SBrWindow& krWindow : krCase.m_vxWindows) {
            EXPECT_TRUE(BrNear(xRig.Mean(krWindow.m_xRect), krWindow.m_iColour, 3)) << krWindow.m_pkWhat;
        }
    }
}

// Each case runs with dynamic tiles and with tiles filled through
// system-memory copies (the path of devices without dynamic textures).
class BinkRendererWinTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_xRig.Start(GetParam()));
        // Makes sure that the requested upload path is really in use; otherwise both parameter
        // values could pass on the same path.
        ASSERT_EQ(m_xRig.m_xBink.UsesSysMemUploads(), GetParam());
        ASSERT_EQ(m_xRig.m_xBink.GetTile(0)->IsDynamic(), !GetParam());
        // The two videos differ only in green, 90 against 200, which tells which of them is on the
        // screen.
        m_sA = m_xRig.Video("a.tlv", 1024, 768, 3, 90);
        m_sB = m_xRig.Video("b.tlv", 1024, 768, 3, 200);
        ASSERT_FALSE(m_sA.empty());
        ASSERT_FALSE(m_sB.empty());
        m_xRig.m_xBink.SetActive(true);
    }

    // Tile 5 of the screen, away from its edges.
    uint32_t Centre() const { return m_xRig.Mean({276, 276, 492, 492}); }
    uint32_t Whole() const { return m_xRig.Mean({0, 0, 1024, 768}); }

    // Screen and videos have the same size, so the tiles lie one to one in 4 columns and 3 rows,
    // and tile 5 covers 256 to 512 in both directions.
    CBrRig m_xRig{1024, 768};
    std::string m_sA, m_sB;
};

TEST_P(BinkRendererWinTest, FadesDarkenAndTheSwitchGoesThroughBlack)
{
    ZEM::CBinkRenderer& rxBink = m_xRig.m_xBink;
    rxBink.Switch(m_sA.c_str(), true);
    m_xRig.Frame(0.1);
    // The switch was made at time 0, so level 0.5 after 0.1 s means that a whole fade takes 0.2 s.
    // Tile 5 of frame 0 is (90, 90, 40) and is expected as (44, 44, 19).
    EXPECT_NEAR(rxBink.GetPlayback().GetFadeLevel(), 0.5, 1e-6);
    EXPECT_TRUE(BrNear(Centre(), BrScaled(BrColour(5, 0, 90), 0.5), 3)) << "half way in";
    EXPECT_FALSE(rxBink.IsCovering());
    m_xRig.Frame(0.3);
    // Each call of Frame moves the video on by one frame, however much time has passed, so this is
    // frame 1 although 0.2 s went by.
    EXPECT_TRUE(BrNear(Centre(), BrColour(5, 1, 90), 3)) << "full level";
    EXPECT_TRUE(rxBink.IsCovering());

    rxBink.Switch(m_sB.c_str(), true);
    m_xRig.Frame(0.4);
    // The fade-out started at 0.3, so 0.4 is its middle; the old video keeps running meanwhile and
    // shows its frame 2.
    EXPECT_TRUE(BrNear(Centre(), BrScaled(BrColour(5, 2, 90), 0.5), 3)) << "half way out";
    EXPECT_FALSE(rxBink.IsCovering());
    // The fade-out ends: the next video opens at level 0.
    m_xRig.Frame(0.7);
    EXPECT_TRUE(BrNear(Whole(), 0, 1)) << "black between";
    EXPECT_EQ(rxBink.GetPlayback().GetCurrentPath(), m_sB);
    m_xRig.Frame(0.8);
    // The new fade counts from 0.7, when the next video opened, and not from 0.5, when the
    // fade-out ran out; counted from there, 0.8 would already be at full level. Frame 0 was the
    // black one, so this is frame 1.
    EXPECT_TRUE(BrNear(Centre(), BrScaled(BrColour(5, 1, 200), 0.5), 3)) << "half way into the next";
    m_xRig.Frame(1.0);
    EXPECT_TRUE(BrNear(Centre(), BrColour(5, 2, 200), 3)) << "the next at full level";
    EXPECT_TRUE(rxBink.IsCovering());
}

TEST_P(BinkRendererWinTest, SwitchWithoutFadeShowsTheFirstFrameAtFullLevelAndLoops)
{
    ZEM::CBinkRenderer& rxBink = m_xRig.m_xBink;
    rxBink.Switch(m_sA.c_str(), false);
    m_xRig.Frame(0.0);
    m_xRig.Frame(0.01);
    rxBink.Switch(m_sB.c_str(), false);
    // Without a fade the old video is closed by the switch itself, and the new one opens with the
    // next frame.
    EXPECT_FALSE(rxBink.GetPlayback().GetVideo().IsOpen());
    // The video has three frames, so the fourth call must show frame 0 again. The time stays at
    // 0.02 throughout.
    for (uint32_t iFrame : {0u, 1u, 2u, 0u, 1u}) {
        m_xRig.Frame(0.02);
        EXPECT_TRUE(BrNear(Centre(), BrColour(5, iFrame, 200), 3)) << "frame " << iFrame;
        EXPECT_TRUE(rxBink.IsCovering());
    }
}

TEST_P(BinkRendererWinTest, UnopenableVideoDrawsBlackUntilTheNextSwitch)
{
    ZEM::CBinkRenderer& rxBink = m_xRig.m_xBink;
    const std::string sMissing = (m_xRig.m_xDir.Path() / "missing.tlv").string();
    rxBink.Switch(sMissing.c_str(), false);
    m_xRig.Frame(0.0);
    // The path is no longer pending after the failed attempt, so the second frame below has to
    // stay black without a video.
    EXPECT_TRUE(rxBink.GetPlayback().GetPendingPath().empty());
    EXPECT_TRUE(BrNear(Whole(), 0, 0)) << "black over the clear colour";
    m_xRig.Frame(0.1);
    EXPECT_TRUE(BrNear(Whole(), 0, 0));
    rxBink.Switch(m_sA.c_str(), false);
    m_xRig.Frame(0.2);
    EXPECT_TRUE(BrNear(Centre(), BrColour(5, 0, 90), 3));
}

TEST_P(BinkRendererWinTest, OffSuppressedOrSkippedDrawsNothing)
{
    ZEM::CBinkRenderer& rxBink = m_xRig.m_xBink;
    rxBink.Switch(m_sA.c_str(), false);
    m_xRig.Frame(0.0);
    rxBink.SetActive(false);
    // Switching off closes the running video. The switch to the second one, made while off, only
    // leaves it pending until the renderer is active again.
    EXPECT_FALSE(rxBink.GetPlayback().GetVideo().IsOpen());
    rxBink.Switch(m_sB.c_str(), false);
    m_xRig.Frame(0.1);
    EXPECT_TRUE(BrNear(Whole(), kiBrClear, 0)) << "off";
    rxBink.SetActive(true);
    m_xRig.Frame(0.2);
    EXPECT_TRUE(BrNear(Centre(), BrColour(5, 0, 200), 3)) << "the pending video on again";

    // Suppressed: decoding goes on, nothing is drawn.
    rxBink.SetDrawingSuppressed(true);
    m_xRig.Frame(0.3);
    EXPECT_TRUE(BrNear(Whole(), kiBrClear, 0)) << "suppressed";
    // Frames 0 and 1 have been decoded by now, the second of them while suppressed, and the number
    // is one past that count.
    EXPECT_EQ(rxBink.GetPlayback().GetVideo().GetFrameNum(), 3u);
    rxBink.SetDrawingSuppressed(false);

    // The tweak switch, found in the hub by its group and name.
    YTweakHub& rxHub = YTweakHub::Get();
    int32_t iSkip = -1;
    for (int32_t m = 0; m < YTweakHub::kiMaxModules && iSkip < 0; ++m) {
        const YTweakHub::CModule xModule = rxHub.GetModule(m);
        for (int32_t iSlot : xModule.m_viSlots) {
            // Negative slot numbers are passed over before GetEntry is asked for a name.
            if (std::strcmp(xModule.m_vcName, "Bink") == 0 && iSlot >= 0 &&
                std::strcmp(rxHub.GetEntry(iSlot).m_vcName, "SkipPresentPass") == 0) {
                iSkip = iSlot;
            }
        }
    }
    ASSERT_GE(iSkip, 0);
    // The same edit is made before and after the frame: the first turns skipping on, the second
    // turns it off. The hub is shared by the whole program, so the switch must not stay on for
    // later tests.
    rxHub.EditVar(iSkip, 1);
    m_xRig.Frame(0.4);
    const uint32_t iSkipped = Whole();
    rxHub.EditVar(iSkip, 1);
    EXPECT_TRUE(BrNear(iSkipped, kiBrClear, 0)) << "skipped";
    m_xRig.Frame(0.5);
    // Frame 2 was the last one: the video started again.
    EXPECT_TRUE(BrNear(Centre(), BrColour(5, 0, 200), 3)) << "drawn again";
}

TEST_P(BinkRendererWinTest, DeviceResetRecreatesTheTilesAndDrawingGoesOn)
{
    ZEM::CBinkRenderer& rxBink = m_xRig.m_xBink;
    rxBink.Switch(m_sA.c_str(), false);
    m_xRig.Frame(0.0);
    // Textures in Direct3D 9's default pool do not survive a reset and have to be created anew.
    m_xRig.m_xMgr.ResetDevice();
    ASSERT_TRUE(rxBink.HasResources());
    EXPECT_EQ(rxBink.UsesSysMemUploads(), GetParam());
    for (uint32_t i = 0; i < cln::kiBinkTileCount; ++i) {
        ASSERT_NE(rxBink.GetTile(i), nullptr) << i;
    }
    m_xRig.Frame(0.01);
    // Frame 1 and not frame 0: the playback kept its place across the reset.
    EXPECT_TRUE(BrNear(Centre(), BrColour(5, 1, 90), 3));
    // Tile 8 is column 0 of row 2, so it starts at y = 512; with it the last row is checked as
    // well.
    EXPECT_TRUE(BrNear(m_xRig.Mean({20, 532, 236, 748}), BrColour(8, 1, 90), 3)) << "tile 8";
}

INSTANTIATE_TEST_SUITE_P(Uploads, BinkRendererWinTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p_krInfo) {
                             // The parameter is whether system-memory copies are forced, so true
                             // names the copies.
                             return p_krInfo.param ? std::string("SysMemCopies") : std::string("DynamicTiles");
                         });

}  // namespace
