// The UI manager over the engine's Direct3D device: its start-up and
// shutdown, the render module's binding, when the decorations draw, and
// what popup texts and feedback frames put into the back buffer.
#include "../../../../Wefa/tests/WefaPlatformStandIn.h"
#include "clnGui/clnUIMgrHost.h"
#include "clnGui/win/clnUIMgr.h"
#include "clnGui/clnGameVisualization.h"
#include "testing/tlTempDir.h"
#include "testing/win/tlTestWindow.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "wefa/wefaLocalizer.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/win/weveDXGContext.h"
#include "yem/yConfig.h"
#include "yem/yKeySensor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace cln;

namespace {

// Runs the UI manager on a real Direct3D 9 device with a 256 by 256 target and checks its set-up,
// its drawing and its clean-up. StartAll registers the engine modules and then calls StartUI,
// which initialises the UI manager before the modules start, so that its own modules start with
// them. Present runs the UI's render module alone on a cleared target, and tests judge the result
// by draw-call counts or by pixels read back. Tests steer it through the stub host, the tick
// source and explicit Fade calls. The key test needs no device and replaces the keyboard snapshot
// instead.
constexpr uint32_t kiUISize = 256;

// Answers the UI manager's questions from plain fields, so a test can change the fade level or the
// desktop between two Present calls.
class CTestUIHost : public IUIMgrHost
{
public:
    Weve::CWindow* GetModeDesktop() override { return m_pxDesktop; }
    int32_t GetFadeLevel() override { return m_iFade; }
    bool IsMakroRunning() override { return m_bMakro; }

    // Null until StartUI has started the modules. The window manager owns the window, so nothing
    // here deletes it.
    Weve::CWindow* m_pxDesktop = nullptr;
    int32_t m_iFade = 0;
    bool m_bMakro = false;
};

// Outlives a test, so it is cleared before the recording hook is installed.
std::vector<std::string> g_asStartupTexts;

void RecordUIStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    g_asStartupTexts.push_back(p_pkText);
}

class UIMgrTest : public ::testing::Test
{
protected:
    UIMgrTest() : m_xDir("clnuimgr"), m_xWindow(kiUISize, kiUISize)
    {
        // Each base folder lies below the temporary directory, so the configuration and what the
        // UI writes stay out of the user's real folders.
        YConfig::CBaseFolders xBase;
        xBase.m_sProgramFiles = (m_xDir.Path() / "prog").string().c_str();
        xBase.m_sCommonAppData = (m_xDir.Path() / "common").string().c_str();
        xBase.m_sUserAppData = (m_xDir.Path() / "user").string().c_str();
        xBase.m_sDocuments = (m_xDir.Path() / "docs").string().c_str();
        xBase.m_sTemp = (m_xDir.Path() / "tmp").string().c_str();
        m_pxConfig = std::make_unique<YConfig>(xBase, "Quillmarsh", "Tessaland");
    }

    void SetUp() override
    {
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(&m_xPlatform);
        m_sRoot = YStr(m_xDir.Path().string().c_str());
        // Read before any test starts the UI, because Init changes this process-wide value and
        // TearDown has to put the old one back.
        m_iEncodingBefore = Weve::CLocalizer::Get().GetEncodingOverride();
        std::filesystem::create_directories(m_xDir.Path() / "textures");
    }
    void TearDown() override
    {
        // The UI goes first: its modules sit in a pass list of m_xMgr and must leave it while the
        // manager is still alive.
        m_pxUI.reset();
        // Stays false when Init failed, since the assertion in StartUI returns before the modules
        // are started.
        if (m_bStarted) {
            m_xMgr.Shutdown();
        }
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(nullptr);
        // The sources are static, so they are emptied here for the next test.
        CGameVisualization::SetSources(SGameVisSources());
        // The UI start-up forces UTF-8 process-wide; other tests' skins read it.
        Weve::CLocalizer::Get().SetEncodingOverride(m_iEncodingBefore);
    }

    // The engine's modules as the client sets them up; the UI manager
    // starts between adding them and starting them.
    void StartAll()
    {
        // The renderer joins pass 2 before StartUI runs, so it stands at index 0 and the UI's
        // modules follow it.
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
        StartUI();
    }
    // Also used alone by the missing-module test, which sets the pass count itself. Init has to
    // come before StartModules, because it adds the UI's modules to the manager.
    void StartUI()
    {
        m_pxUI = std::make_unique<CUIMgr>();
        m_pxUI->SetHost(&m_xHost);
        ASSERT_TRUE(
            m_pxUI->Init(m_xMgr, m_sRoot, static_cast<int32_t>(kiUISize), static_cast<int32_t>(kiUISize), *m_pxConfig));
        m_xMgr.StartModules();
        m_bStarted = true;
        // The fixture's host can name the desktop only now, as Init creates the screen it belongs
        // to.
        m_xHost.m_pxDesktop = Weve::CWindowMgr::Get().GetDesktop(0);
    }
    Vesk::CDXGDevice* Device() { return m_xGraphics.GetDevice(); }
    // One present pass of the render module on a cleared target.
    void Present(uint32_t p_iClear)
    {
        Device()->Clear(true, true, p_iClear, 1.0f, false, 0);
        Device()->BeginScene(true);
        Vesk::CUpdateContext xCtx;
        Vesk::CRenderContext xRCtx;
        m_pxUI->GetRender().PresentPass(xCtx, xRCtx);
        Device()->EndScene();
    }
    // The whole target at once (a read per pixel would copy it each time).
    std::vector<uint32_t> ReadTarget()
    {
        // An empty result means that a Direct3D call failed; the scan in the popup test checks the
        // size before it indexes.
        std::vector<uint32_t> aiPixels;
        IDirect3DDevice9* pxD3D = Device()->GetD3DDevice();
        IDirect3DSurface9* pxTarget = nullptr;
        IDirect3DSurface9* pxCopy = nullptr;
        if (FAILED(pxD3D->GetRenderTarget(0, &pxTarget))) {
            return aiPixels;
        }
        D3DLOCKED_RECT xLocked{};
        // The copy must be in system memory and match the target's size and format for
        // GetRenderTargetData. A failure part way skips the rest, and the releases below still
        // run.
        if (SUCCEEDED(pxD3D->CreateOffscreenPlainSurface(kiUISize, kiUISize, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                         &pxCopy, nullptr)) &&
            SUCCEEDED(pxD3D->GetRenderTargetData(pxTarget, pxCopy)) &&
            SUCCEEDED(pxCopy->LockRect(&xLocked, nullptr, D3DLOCK_READONLY))) {
            aiPixels.resize(kiUISize * kiUISize);
            for (uint32_t iY = 0; iY < kiUISize; ++iY) {
                // Rows are Pitch bytes apart, which may be more than 256 * 4, so the step is taken
                // on a byte pointer.
                const auto* pkRow = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(xLocked.pBits) +
                                                                      iY * static_cast<uint32_t>(xLocked.Pitch));
                for (uint32_t iX = 0; iX < kiUISize; ++iX) {
                    aiPixels[iY * kiUISize + iX] = pkRow[iX] & 0xFFFFFFu;
                }
            }
            pxCopy->UnlockRect();
        }
        if (pxCopy != nullptr) {
            pxCopy->Release();
        }
        pxTarget->Release();
        return aiPixels;
    }
    uint32_t Pixel(int32_t p_iX, int32_t p_iY)
    {
        IDirect3DSurface9* pxTarget = nullptr;
        if (Device()->GetRenderTarget(0, pxTarget).Failed()) {
            // Cannot equal a real result, because those are masked to 24 bits.
            return 0xDEADBEEFu;
        }
        const uint32_t iPixel = tltest::ReadSurfacePixel(Device()->GetD3DDevice(), pxTarget, p_iX, p_iY);
        pxTarget->Release();
        return iPixel & 0xFFFFFFu;
    }

    // Destruction runs from the last member to the first, so the window and the configuration
    // outlive the modules and the UI manager that use them.
    tltest::CTempDir m_xDir;
    tltest::CTestWindow m_xWindow;
    std::unique_ptr<YConfig> m_pxConfig;
    wefatest::CTestUIPlatform m_xPlatform;
    YStr m_sRoot;
    Vesk::CModuleMgr m_xMgr;
    Vesk::CDirectGraphics m_xGraphics;
    Vesk::CTextureMgr m_xTextures;
    Vesk::CMaterialMgr m_xMaterials;
    Vesk::CMaterialRenderer m_xRenderer;
    CTestUIHost m_xHost;
    std::unique_ptr<CUIMgr> m_pxUI;
    bool m_bStarted = false;
    int32_t m_iEncodingBefore = Weve::LE_Invalid;
};

int32_t Red(uint32_t p_iPixel)
{
    return static_cast<int32_t>((p_iPixel >> 16) & 0xFF);
}

int32_t Blue(uint32_t p_iPixel)
{
    return static_cast<int32_t>(p_iPixel & 0xFF);
}

}  // namespace

TEST_F(UIMgrTest, InitSetsTheFolderTextEncodingSkinsScreenAndPass)
{
    // Set before StartAll, because the skins are registered during the UI's start-up and the
    // override decides which one GAME gets.
    m_pxConfig->SetB("UI/GameVisOverride", true);
    // Cleared first, so that the UTF-8 found below can come only from the start-up.
    Weve::CLocalizer::Get().SetEncodingOverride(Weve::LE_Invalid);
    StartAll();
    EXPECT_STREQ(m_pxConfig->GetS(CUIMgr::kpkDataPathKey, "").c_str(), "Data/Base/UI") << "a missing key is created";
    YStr sWant = m_sRoot + "/Data/Base/UI/";
    // The temporary path may hold backslashes, while the resource path is expected with forward
    // slashes throughout.
    sWant.Replace('\\', '/');
    EXPECT_STREQ(Weve::CWindowMgr::Get().GetResourcePath().c_str(), sWant.c_str());
    EXPECT_EQ(Weve::CLocalizer::Get().GetEncodingOverride(), Weve::LE_UTF8);
    const Vesk::CModuleList* pkPass = m_xMgr.GetPassList(CUIMgr::kiUIPass);
    // Entry 0 is the material renderer from StartAll; the other three are the UI's, and their
    // order is the drawing order.
    ASSERT_EQ(pkPass->NumEntries(), 4);
    EXPECT_EQ((*pkPass)[1], m_pxUI->GetRenderDevice()) << "the render device first";
    EXPECT_EQ((*pkPass)[2], &m_pxUI->GetRender());
    EXPECT_EQ((*pkPass)[3], &m_pxUI->GetMiniMapRenderer()) << "the minimap on top of the UI";
    EXPECT_STREQ(m_pxUI->GetMiniMapRenderer().GetName(), "MiniMapRenderer");
    EXPECT_EQ(m_pxUI->GetMiniMapRenderer().GetKind(), Vesk::MK_Renderer);
    EXPECT_STREQ(m_pxUI->GetRender().GetName(), "ZEM UIMgr");
    EXPECT_EQ(m_pxUI->GetRender().GetKind(), Vesk::MK_Renderer);
    EXPECT_TRUE(m_pxUI->GetRender().HasStream());
    Weve::CVisualizationMgr& rxSkins = Weve::CVisualizationMgr::Get();
    EXPECT_NE(dynamic_cast<CGameVisualization2*>(rxSkins.GetVisualization(m_pxUI->GetRenderDevice(), CFourCC("GAME"))),
              nullptr)
        << "the override gives GAME the GAM2 skin";
    EXPECT_NE(rxSkins.GetVisualization(m_pxUI->GetRenderDevice(), CFourCC("GAM2")), nullptr);
    EXPECT_TRUE(std::filesystem::exists(m_xDir.Path() / "tmp" / "tooltipcache.bin") ||
                !std::filesystem::exists(m_xDir.Path() / "Data/Base/Texts/Help/index.txt"))
        << "without a help index there is no cache";
    // The handle is kept instead of the pointer, since Shutdown deletes the window and a lookup by
    // handle can still be made afterwards.
    const Weve::CWindowHandle iDesktop = Weve::CWindowMgr::Get().GetDesktop(0)->GetHandle();
    m_pxUI->Shutdown();
    EXPECT_EQ(Weve::CWindowMgr::Get().GetWindow(iDesktop), nullptr) << "the screen's desktop is deleted";
    EXPECT_EQ(Weve::CWindowMgr::Get().NumDevices(), 0);
    m_pxUI.reset();
    // The list belongs to m_xMgr, so the pointer is still good after the UI is gone. The one entry
    // left is the material renderer.
    EXPECT_EQ(pkPass->NumEntries(), 1) << "the modules left the pass before they were deleted";
}

// Init itself succeeds without the engine modules; the gaps are reported when the modules start.
// After that, drawing must do nothing and a popup text must be refused.
TEST_F(UIMgrTest, MissingModulesAreReportedWithTheirTexts)
{
    g_asStartupTexts.clear();
    const auto pfOld = Vesk::CModuleMgr::SetStartupErrorHook(&RecordUIStartup);
    m_xMgr.SetPassCount(3);
    StartUI();
    Vesk::CModuleMgr::SetStartupErrorHook(pfOld);
    std::vector<std::string> asOwn;
    // Other modules may report too, so just the render module's texts are kept. The comparison
    // below then also fixes their order.
    std::copy_if(g_asStartupTexts.begin(), g_asStartupTexts.end(), std::back_inserter(asOwn),
                 [](const std::string& p_krText) { return p_krText.rfind("CUIRender", 0) == 0; });
    const std::vector<std::string> asWant = {"CUIRender needs Vesk::CDirectGraphics", "CUIRender,m_pxTextureMgr",
                                             "CUIRender,m_pxMaterialMgr", "CUIRender,m_pxMaterialRenderer"};
    EXPECT_EQ(asOwn, asWant);
    EXPECT_FALSE(m_pxUI->GetRender().HasStream());
    EXPECT_TRUE(m_pxUI->AddFeedbackFrameScreen(YRct(1, 1, 5, 5), 2, YColor(), YColor()) == 0);
    m_pxUI->GetRender().DrawDecorations();
    EXPECT_FALSE(m_pxUI->AddPopupText("x", 1.0f, 0, 0)) << "no texture manager, no text";
}

TEST_F(UIMgrTest, FadeLevelAndAHiddenDesktopHideBothWhileTheyKeepFading)
{
    StartAll();
    // A constant tick holds the frame's pulse still, so the cases differ only in fade level and
    // desktop visibility.
    m_pxUI->GetRender().SetTickSource([] { return uint64_t(510); });
    m_pxUI->GetRender().GetPopupTexts().Fade(0);
    ASSERT_TRUE(m_pxUI->AddPopupText("Gold", 2.0f, 128, 40));
    m_pxUI->AddFeedbackFrameScreen(YRct(64, 64, 192, 192), 8, YColor(0xFFFF0000u), YColor(0xFF0000FFu));
    const struct
    {
        int32_t m_iFade;
        bool m_bShown;
        int32_t m_iWantCalls;
    } axCases[] = {{0, true, 2}, {199, true, 2}, {200, true, 0}, {1000, true, 0}, {0, false, 0}};
    for (const auto& xCase : axCases) {
        m_xHost.m_iFade = xCase.m_iFade;
        m_xHost.m_pxDesktop->SetFlag(Weve::WF_Visible, xCase.m_bShown);
        Present(0);
        EXPECT_EQ(m_pxUI->GetRender().GetLastDrawCalls(), xCase.m_iWantCalls)
            << "fade " << xCase.m_iFade << " shown " << xCase.m_bShown;
    }
    // Half of the text's two seconds, so alpha is 1 - 1000 / 2000 = 0.5, although the last passes
    // drew nothing.
    m_pxUI->GetRender().GetPopupTexts().Fade(1000);
    ASSERT_EQ(m_pxUI->GetRender().GetPopupTexts().GetTexts().size(), 1u);
    EXPECT_NEAR(m_pxUI->GetRender().GetPopupTexts().GetTexts()[0].m_fAlpha, 0.5f, 1e-3f) << "fading went on";
    m_pxUI->SetVisible(false);
    // The desktop is visible and the fade level 0 again, so only the UI's own switch can explain
    // the missing draw calls.
    m_xHost.m_pxDesktop->SetFlag(Weve::WF_Visible, true);
    m_xHost.m_iFade = 0;
    Present(0);
    EXPECT_EQ(m_pxUI->GetRender().GetLastDrawCalls(), 0) << "the UI switched off draws nothing";
    EXPECT_FALSE(m_pxUI->GetRenderDevice()->m_bVisible);
}

TEST_F(UIMgrTest, ADeviceResetDropsThePopupTextsAndKeepsTheFrames)
{
    StartAll();
    ASSERT_TRUE(m_pxUI->AddPopupText("Wood", 5.0f, 10, 10, "Arial", 14));
    // Refused, so the list and the texture manager hold just the first text when the reset comes.
    EXPECT_FALSE(m_pxUI->AddPopupText("Wood", 5.0f, 10, 10, "Arial", -1)) << "size -1";
    m_pxUI->AddFeedbackFrameScreen(YRct(1, 1, 9, 9), 2, YColor(), YColor());
    // Releasing gives back the stream and the text textures. Recreating restores the stream alone:
    // the popup texts stay gone, while the frame is still in use.
    m_pxUI->GetRender().OnResetReleaseRessources();
    EXPECT_FALSE(m_pxUI->GetRender().HasStream());
    m_pxUI->GetRender().OnResetRecreateRessources();
    EXPECT_TRUE(m_pxUI->GetRender().HasStream());
    EXPECT_TRUE(m_pxUI->GetRender().GetPopupTexts().GetTexts().empty());
    EXPECT_EQ(m_pxUI->GetFrames().NumInUse(), 1);
    EXPECT_EQ(m_xTextures.GetTextTexture(1), nullptr) << "the text's texture was given back";
}

namespace {

// Stands in for the keyboard. A change here is seen only after the next Poll, which fetches it
// through UIKeySnapshot.
uint8_t g_aiKeys[KeySensor::kiKeys];

// Taking the array by reference fixes its length in the type, so the copy of sizeof(g_aiKeys)
// bytes fits exactly.
bool UIKeySnapshot(uint8_t (&po_raiKeys)[KeySensor::kiKeys])
{
    std::memcpy(po_raiKeys, g_aiKeys, sizeof(g_aiKeys));
    return true;
}

}  // namespace

TEST(UIMgrKeys, WasPressedOncePerPressIsPressedWhileHeld)
{
    const auto pfOld = KeySensor::SetSnapshotSource(&UIKeySnapshot);
    std::memset(g_aiKeys, 0, sizeof(g_aiKeys));
    // A first poll with all keys up gives the next one a state to compare with; a press is a
    // change from up to down.
    KeySensor::Poll();
    // The high bit marks a key as down, as in the Windows keyboard state.
    g_aiKeys[0x41] = 0x80;
    KeySensor::Poll();
    EXPECT_TRUE(CUIMgr::KeyWasPressed(0x41));
    EXPECT_TRUE(CUIMgr::KeyIsPressed(0x41));
    KeySensor::Poll();
    EXPECT_FALSE(CUIMgr::KeyWasPressed(0x41)) << "once per press";
    EXPECT_TRUE(CUIMgr::KeyIsPressed(0x41));
    // The key 0x41 is still held here. 0x141 has the same low byte, so a range check that merely
    // cut the number to eight bits would wrongly report it as pressed.
    for (const int32_t iBad : {-1, 256, 0x141, INT32_MIN}) {
        EXPECT_FALSE(CUIMgr::KeyIsPressed(iBad)) << iBad;
        EXPECT_FALSE(CUIMgr::KeyWasPressed(iBad)) << iBad;
    }
    g_aiKeys[0x41] = 0;
    KeySensor::Poll();
    EXPECT_FALSE(CUIMgr::KeyIsPressed(0x41));
    KeySensor::SetSnapshotSource(pfOld);
    // Replaces the state left by the test's key table with one from the restored source.
    KeySensor::Poll();
}

TEST_F(UIMgrTest, APopupTextIsWhiteInItsGlyphsWithADarkOutlineAndFadesWithAlpha)
{
    StartAll();
    m_pxUI->GetRender().GetPopupTexts().Fade(0);
    ASSERT_TRUE(m_pxUI->AddPopupText("HH", 4.0f, 128, 128, "Arial", 32));
    // Finds the extremes of red in a box centred on (128, 128), where the text is placed. Red is
    // enough because text, outline and background are all grey tones. The start values 0 and 255
    // fail both checks if the read-back fails, as the assertion leaves only the lambda.
    const auto fnScan = [&](int32_t& po_riBrightest, int32_t& po_riDarkest) {
        po_riBrightest = 0;
        po_riDarkest = 255;
        const std::vector<uint32_t> aiPixels = ReadTarget();
        ASSERT_EQ(aiPixels.size(), size_t{kiUISize * kiUISize});
        for (uint32_t iY = 100; iY < 156; ++iY) {
            for (uint32_t iX = 90; iX < 166; ++iX) {
                const int32_t iRed = Red(aiPixels[iY * kiUISize + iX]);
                po_riBrightest = std::max(po_riBrightest, iRed);
                po_riDarkest = std::min(po_riDarkest, iRed);
            }
        }
    };
    int32_t iBright = 0, iDark = 0;
    // On grey, both the white glyphs and the dark outline stand out from the background.
    Present(0xFF808080u);
    fnScan(iBright, iDark);
    EXPECT_GE(iBright, 0xF0) << "white inside the glyphs";
    EXPECT_LE(iDark, 0x60) << "the outline darkens the grey behind it";
    EXPECT_EQ(Red(Pixel(4, 4)), 0x80) << "nothing far from the text";
    // On black, a glyph's brightness follows its alpha directly, which the comparison after fading
    // relies on.
    Present(0xFF000000u);
    fnScan(iBright, iDark);
    const int32_t iFull = iBright;
    // Two of the text's four seconds, so alpha is 0.5 and a full 255 should drop to about 127.
    m_pxUI->GetRender().GetPopupTexts().Fade(2000);
    Present(0xFF000000u);
    fnScan(iBright, iDark);
    EXPECT_NEAR(iBright, iFull / 2, 12) << "alpha 0.5: about half as bright";
}

TEST_F(UIMgrTest, AScreenFrameCarriesThePulseColourAtItsInnerEdgeAndFadesOutward)
{
    StartAll();
    uint64_t iTick = 510;
    // Captures the tick by reference, so the assignment further down changes the pulse without a
    // new source.
    m_pxUI->GetRender().SetTickSource([&iTick] { return iTick; });
    // The ring lies outside the rectangle: left of x = 64 with width 8 it covers x 56 to 63. Hence
    // 63 is its inner edge, 57 is near its outer edge and 50 is beyond it.
    m_pxUI->AddFeedbackFrameScreen(YRct(64, 64, 192, 192), 8, YColor(0xFFFF0000u), YColor(0xFF0000FFu));
    Present(0xFF000000u);
    EXPECT_EQ(m_pxUI->GetRender().GetLastDrawCalls(), 1) << "one call per ring";
    EXPECT_GE(Red(Pixel(63, 128)), 0xD0) << "weight 255: colour 1 at the inner edge";
    EXPECT_LE(Blue(Pixel(63, 128)), 0x10);
    EXPECT_LT(Red(Pixel(57, 128)), Red(Pixel(61, 128))) << "fading outward";
    EXPECT_LE(Red(Pixel(50, 128)), 0x08) << "nothing beyond the width";
    EXPECT_EQ(Pixel(128, 128), 0u) << "the inside stays clear";
    iTick = 0;
    Present(0xFF000000u);
    // The same inner edge, now above the top side at y = 63, shows that the second colour is
    // reached at the other end of the pulse.
    EXPECT_GE(Blue(Pixel(128, 63)), 0xD0) << "weight 0: colour 2";
    EXPECT_LE(Red(Pixel(128, 63)), 0x10);
}

TEST_F(UIMgrTest, TheUIColourTintsTheRenderDeviceAndTheVisibleFlagSwitchesIt)
{
    StartAll();
    Weve::CDXGContext& rxDevice = *m_pxUI->GetRenderDevice();
    EXPECT_EQ(rxDevice.m_iTint, Weve::CDXGContext::kiDefaultTint) << "opaque white shows the UI as painted";
    // clang-format off
    const std::pair<uint32_t, uint32_t> axCases[] = {
        {0xFFFFFFFFu, 0xFF808080u}, {0x80FFFFFFu, 0x80808080u}, {0x00FFFFFFu, 0x00808080u},
        {0xFF000000u, 0xFF000000u}, {0xC0FF8001u, 0xC0804001u},
    };
    // clang-format on
    for (const auto& [iColour, iTint] : axCases) {
        // The tint keeps alpha and halves each colour channel, rounding up. For 0xC0FF8001, alpha
        // stays C0, FF becomes 80, 80 becomes 40 and 01 stays 01, giving 0xC0804001.
        m_pxUI->SetUIColor(YColor(iColour));
        EXPECT_EQ(rxDevice.m_iTint, iTint) << std::hex << iColour;
        // The getter returns the colour as it was set, not the halved tint.
        EXPECT_EQ(m_pxUI->GetUIColor().GetARGB(), iColour);
    }
    m_pxUI->SetVisible(false);
    EXPECT_FALSE(rxDevice.m_bVisible);
    m_pxUI->SetVisible(true);
    EXPECT_TRUE(rxDevice.m_bVisible);
}
