// The Direct3D UI device on a real device: the device, texture manager,
// material manager and material renderer modules started around it, the
// window manager painting into it and the back buffer read back.
#include "../WindowTestSupport.h"
// Before <windows.h>, which renames DispatchMessage.
#include "wefa/wefaButton.h"
#include "wefa/wefaMessageBox.h"
#include "wefa/wefaPane.h"
#include "testing/tlLogCapture.h"
#include "testing/win/tlTestWindow.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/win/weveDXGContext.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#undef CreateFont
#undef DrawText

using namespace Weve;
using namespace wefatest;

namespace {

// With tiles of 64 pixels this size needs 4 columns and 3 rows, the last of each only partly
// filled. The upload and draw counts of 12 in the tests follow from it.
constexpr uint32_t kiDXGWidth = 200;
constexpr uint32_t kiDXGHeight = 150;
constexpr uint32_t kiDXGClear = 0x00203040u;

// Global because the startup hook is a plain function pointer with no place for a test's own data.
// It keeps its content between runs, so a test clears it before installing the hook.
std::vector<std::string> g_vsDXGStartup;

void DXGRecordStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    g_vsDXGStartup.push_back(p_pkText);
}

// Fills its client area with one colour; without colour it paints nothing.
class CFillWindow : public CWindow
{
public:
    explicit CFillWindow(uint32_t p_iColour) : m_iColour(p_iColour) {}
    void Paint(CPaintContext& p_rxContext) override
    {
        if (m_iColour != 0) {
            p_rxContext.FillRect(YRct(0, 0, GetWidth(), GetHeight()), YColor(m_iColour), false);
        }
    }
    uint32_t m_iColour;
};

// The engine modules the device needs, started on a hidden window; the
// context is made smaller than the back buffer and must take its size.
class DXGContext : public CWindowTest
{
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        m_sFolder = (std::filesystem::temp_directory_path() / "wefa_dxg_textures").string();
        std::filesystem::create_directories(m_sFolder);
        // The pass must exist before AddModuleToPass can name pass 0. The device, texture and
        // material modules are added ahead of the renderer and the context, which draw with them.
        m_xMgr.SetPassCount(1);
        m_xMgr.AddModule(&m_xGraphics, true);
        auto* pxDeviceParam = new Vesk::CDeviceModuleParam(&m_xMgr);
        pxDeviceParam->m_pWindow = m_xWindow.Get();
        m_xMgr.AddParam(pxDeviceParam);
        m_xMgr.AddModule(&m_xTextures, true);
        auto* pxTextureParam = new Vesk::CTextureMgrParam(&m_xMgr);
        // The string is a fixture member, so the characters stay valid for as long as the modules
        // run.
        pxTextureParam->m_sFolder = m_sFolder.c_str();
        m_xMgr.AddParam(pxTextureParam);
        m_xMgr.AddModule(&m_xMaterials, true);
        m_xMgr.AddModuleToPass(0, &m_xRenderer, true);
        m_xMgr.AddModuleToPass(0, &m_xContext, true);
        m_xMgr.StartModules();
    }
    void TearDown() override
    {
        // The window manager lets go of the context while its modules are still running; only then
        // are they shut down. This also runs for tests that never called AddDevice.
        Mgr().RemoveDevice(&m_xContext);
        m_xMgr.Shutdown();
        CWindowTest::TearDown();
    }
    // The helpers below use the result unchecked, so each test of this fixture first asserts that
    // it is not null.
    Vesk::CDXGDevice* Device() const { return m_xGraphics.GetDevice(); }
    // The frame's UI pass alone: clear, the tiles over it, read back later.
    void RenderFrame()
    {
        // Direct3D 9 wants drawing between BeginScene and EndScene, so Render2D stands inside the
        // pair. The frame is not presented, which keeps the back buffer's content defined for
        // ReadPixel.
        Device()->Clear(true, true, kiDXGClear, 1.0f, false, 0);
        Device()->BeginScene(true);
        m_xContext.Render2D();
        Device()->EndScene();
    }
    uint32_t ReadPixel(int32_t p_iX, int32_t p_iY) const
    {
        IDirect3DSurface9* pxTarget = nullptr;
        if (Device()->GetRenderTarget(0, pxTarget).Failed()) {
            // This value matches neither the clear colour nor the two fill colours, so a failed
            // read shows up as a failed pixel check.
            return 0xDEADBEEF;
        }
        const uint32_t iPixel = tltest::ReadSurfacePixel(Device()->GetD3DDevice(), pxTarget, p_iX, p_iY);
        // GetRenderTarget hands out a reference. A Direct3D 9 device cannot be reset while
        // references to its render targets are held, so it must be given back here.
        pxTarget->Release();
        return iPixel;
    }
    // The window manager's desktop on the context, with two filled windows:
    // one inside the first tile, one across the tile seams at 64.
    void BuildDesktop()
    {
        // Colour 0 keeps the desktop unpainted, so the clear colour shows wherever no child lies.
        // The first child covers x 10 to 39 and y 10 to 29, the second x 40 to 99 and y 50 to 99,
        // which touches four tiles.
        CFillWindow* pxDesktop = Make<CFillWindow>(0u);
        Mgr().AddDevice(&m_xContext, 0, 0, kiDXGWidth, kiDXGHeight, pxDesktop);
        AddFill(pxDesktop, 10, 10, 30, 20, kiFirst);
        AddFill(pxDesktop, 40, 50, 60, 50, kiSecond);
        Mgr().Redraw();
    }
    void AddFill(CWindow* p_pxParent, int32_t p_iX, int32_t p_iY, int32_t p_iW, int32_t p_iH, uint32_t p_iColour)
    {
        CFillWindow* pxWindow = Make<CFillWindow>(p_iColour);
        pxWindow->SetPos(p_iX, p_iY);
        pxWindow->SetSize(p_iW, p_iH);
        p_pxParent->AddChild(pxWindow);
    }
    // Every channel of the pixel within the tolerance of the colour's
    // 4-bit form.
    static bool Near(uint32_t p_iPixel, uint32_t p_iColour, int32_t p_iTolerance)
    {
        for (int32_t iShift = 0; iShift < 24; iShift += 8) {
            // Takes the upper four bits of the channel and spreads them over 0 to 255 by
            // multiplying by 17. For kiFirst, 0xFF3A66C5, red 0x3A gives 3 * 17 = 51, green 0x66
            // gives 102 and blue 0xC5 gives 204. The loop stops before bit 24, so alpha is not
            // compared.
            const int32_t iWant = static_cast<int32_t>((p_iColour >> (iShift + 4)) & 0xF) * 17;
            if (std::abs(static_cast<int32_t>((p_iPixel >> iShift) & 0xFF) - iWant) > p_iTolerance) {
                return false;
            }
        }
        return true;
    }

    static constexpr uint32_t kiFirst = 0xFF3A66C5u;
    static constexpr uint32_t kiSecond = 0xFFD09020u;

    std::string m_sFolder;
    // Members are destroyed in reverse order: the context and the modules go first, then the
    // manager, and the window the device was made on goes after them.
    tltest::CTestWindow m_xWindow{kiDXGWidth, kiDXGHeight};
    Vesk::CModuleMgr m_xMgr;
    Vesk::CDirectGraphics m_xGraphics;
    Vesk::CTextureMgr m_xTextures;
    Vesk::CMaterialMgr m_xMaterials;
    Vesk::CMaterialRenderer m_xRenderer;
    CDXGContext m_xContext{64, 64};
};

// The suite has its own name because GoogleTest does not let TEST and TEST_F share one, and
// DXGContext is already a fixture.
TEST(DXGContextStartTest, MissingModulesAreReportedAndNothingIsPainted)
{
    g_vsDXGStartup.clear();
    const Vesk::CModuleMgr::StartupErrorHook pfOld = Vesk::CModuleMgr::SetStartupErrorHook(&DXGRecordStartup);
    Vesk::CModuleMgr xMgr;
    xMgr.SetPassCount(1);
    CDXGContext xContext(100, 80);
    xMgr.AddModuleToPass(0, &xContext, true);
    xMgr.StartModules();
    // The old hook comes back right after the start, so the recorder sees this start only and
    // later tests report as before.
    Vesk::CModuleMgr::SetStartupErrorHook(pfOld);
    const std::vector<std::string> vsWant = {"Weve::CDXGContext needs Vesk::CDirectGraphics",
                                             "Weve::CDXGContext needs Vesk::CTextureMgr",
                                             "Weve::CDXGContext needs Vesk::CMaterialRenderer"};
    // Comparing whole vectors also fixes the order of the messages and rules out further ones.
    EXPECT_EQ(g_vsDXGStartup, vsWant);
    EXPECT_EQ(xContext.GetKind(), 4);
    EXPECT_STREQ(xContext.GetName(), "Wefa-Vesk");
    EXPECT_EQ(xContext.GetID(), CEvtClass("WEVE"));
    // No canvas: painting is refused and the operations stay harmless.
    EXPECT_FALSE(xContext.BeginPaint());
    xContext.SetPixel(3, 3, YColor(0xFFFFFFFFu));
    xContext.FillRect(0, 0, 100, 80, YColor(0xFFFFFFFFu), false);
    EXPECT_EQ(xContext.GetPixel(3, 3).GetARGB(), 0u);
    xContext.Render2D();
    EXPECT_EQ(xContext.GetUploadCount(), 0);
    // With no device to ask, the size given to the constructor remains.
    EXPECT_EQ(xContext.GetSize().x, 100);
    // xContext was declared after xMgr and dies first, so the manager has to finish with it while
    // it still exists.
    xMgr.Shutdown();
}

TEST_F(DXGContext, TakesTheBackBufferSizeAndJoinsTheDeviceList)
{
    ASSERT_NE(Device(), nullptr);
    ASSERT_TRUE(m_xContext.HasCanvas());
    EXPECT_EQ(m_xContext.GetState(), Vesk::CModule::kiStarted);
    // The fixture built the context with 64 x 64, so 200 x 150 can only come from the back buffer.
    EXPECT_EQ(m_xContext.GetSize().x, 200);
    EXPECT_EQ(m_xContext.GetSize().y, 150);
    // Partial tiles count as whole ones: 200 / 64 = 3.125 gives 4 columns and 150 / 64 = 2.34
    // gives 3 rows.
    EXPECT_EQ(m_xContext.GetColumns(), 4);
    EXPECT_EQ(m_xContext.GetRows(), 3);
    bool bListed = false;
    for (int32_t i = 0; i < CDevAbstraction::NumDevices(); ++i) {
        bListed = bListed || CDevAbstraction::GetDevice(i) == &m_xContext;
    }
    EXPECT_TRUE(bListed);
}

TEST_F(DXGContext, OnlyDirtyTilesAreUploaded)
{
    ASSERT_NE(Device(), nullptr);
    RenderFrame();
    EXPECT_EQ(m_xContext.GetUploadCount(), 12);
    EXPECT_EQ(m_xContext.GetDrawCount(), 12);
    RenderFrame();
    // Both counters add up over frames. The second frame draws its 12 tiles again but uploads
    // none, since nothing was painted in between.
    EXPECT_EQ(m_xContext.GetUploadCount(), 12);
    ASSERT_TRUE(m_xContext.BeginPaint());
    m_xContext.SetPixel(70, 70, YColor(0xFFFFFFFFu));
    // The third and fourth arguments are the right and bottom edges. The fill spans x 130 to 139
    // and stays in column 2, row 0, while the pixel at (70, 70) lies in column 1, row 1. Two tiles
    // become dirty, which takes the count from 12 to 14.
    m_xContext.FillRect(130, 0, 140, 10, YColor(0xFFFFFFFFu), false);
    // Tiles of a locked canvas wait for the next frame.
    RenderFrame();
    EXPECT_EQ(m_xContext.GetUploadCount(), 12);
    m_xContext.EndPaint(true);
    RenderFrame();
    EXPECT_EQ(m_xContext.GetUploadCount(), 14);
    // Four frames at 12 tiles each: the frame rendered under the lock still drew, using the tiles
    // uploaded earlier.
    EXPECT_EQ(m_xContext.GetDrawCount(), 12 * 4);
}

TEST_F(DXGContext, TheUIPassLeavesNoTileBoundAndTheDefaultStagesBehind)
{
    // The next frame's first passes (the sky) rely on the default states;
    // a tile left on stage 0 or the tint's stage-1 operation paints over them.
    ASSERT_NE(Device(), nullptr);
    BuildDesktop();
    RenderFrame();
    // Without this the state checks below would pass even if the pass had drawn nothing.
    ASSERT_GT(m_xContext.GetDrawCount(), 0);
    EXPECT_EQ(Device()->GetBoundTexture(0), nullptr);
    uint32_t iOp = 0;
    ASSERT_TRUE(Device()->GetTextureStageState(1, D3DTSS_COLOROP, iOp).Succeeded());
    EXPECT_NE(iOp, static_cast<uint32_t>(D3DTOP_MODULATE2X));
}

TEST_F(DXGContext, NoTintNoSwitchOrHiddenDrawsAndUploadsNothingWhilePaintingGoesOn)
{
    ASSERT_NE(Device(), nullptr);
    struct SCase
    {
        uint32_t m_iTint;
        bool m_bSwitch;
        bool m_bVisible;
    };
    // Each case spoils just one of the three conditions and leaves the other two as drawing needs
    // them.
    const SCase axCases[] = {{0x00808080u, true, true},
                             {CDXGContext::kiDefaultTint, false, true},
                             {CDXGContext::kiDefaultTint, true, false}};
    for (const SCase& krCase : axCases) {
        m_xContext.m_iTint = krCase.m_iTint;
        CDXGContext::Render2DSwitch() = krCase.m_bSwitch;
        m_xContext.m_bVisible = krCase.m_bVisible;
        ASSERT_TRUE(m_xContext.BeginPaint());
        m_xContext.SetPixel(5, 5, YColor(0xFF00FF00u));
        m_xContext.EndPaint(true);
        RenderFrame();
        // The count stays 0 although a fresh canvas has all its tiles waiting: a pass that does
        // not draw must not spend uploads either.
        EXPECT_EQ(m_xContext.GetUploadCount(), 0);
        EXPECT_EQ(m_xContext.GetDrawCount(), 0);
        EXPECT_EQ(ReadPixel(5, 5), kiDXGClear);
        ASSERT_TRUE(m_xContext.BeginPaint());
        // The colour has only 00 and FF channels, which the 4-bit form holds without loss, so an
        // exact comparison works. It shows that painting reached the canvas although nothing was
        // displayed.
        EXPECT_EQ(m_xContext.GetPixel(5, 5).GetARGB(), 0xFF00FF00u);
        m_xContext.EndPaint(false);
    }
    // The switch belongs to the class, not to the fixture's context. Left at false from the second
    // case, it would stop the drawing in later tests.
    CDXGContext::Render2DSwitch() = true;
}

TEST_F(DXGContext, RenderCheckShowsThePaintedWindowsOverTheClearColour)
{
    ASSERT_NE(Device(), nullptr);
    BuildDesktop();
    RenderFrame();
    struct SProbe
    {
        int32_t m_iX, m_iY;
        uint32_t m_iColour;  // 0: the clear colour, exact
        int32_t m_iTolerance;
    };
    // The probes sit on the windows' first and last pixels and just outside them: (39, 29) is
    // inside the first window, (40, 20) and (25, 30) are not. The pairs at 63 and 64 lie on both
    // sides of a tile seam and allow a deviation of only 1, so blending across the edge would
    // show.
    const SProbe axProbes[] = {
        {25, 20, kiFirst, 2},  {10, 10, kiFirst, 2},  {39, 29, kiFirst, 2},  {9, 10, 0, 0},
        {40, 20, 0, 0},        {25, 30, 0, 0},        {70, 80, kiSecond, 2}, {40, 50, kiSecond, 2},
        {99, 99, kiSecond, 2}, {39, 60, 0, 0},        {100, 60, 0, 0},       {70, 100, 0, 0},
        {63, 70, kiSecond, 1}, {64, 70, kiSecond, 1}, {70, 63, kiSecond, 1}, {70, 64, kiSecond, 1},
        {150, 120, 0, 0},      {199, 149, 0, 0},
    };
    for (const SProbe& krProbe : axProbes) {
        const uint32_t iPixel = ReadPixel(krProbe.m_iX, krProbe.m_iY);
        if (krProbe.m_iColour == 0) {
            EXPECT_EQ(iPixel, kiDXGClear) << krProbe.m_iX << "," << krProbe.m_iY;
        } else {
            EXPECT_TRUE(Near(iPixel, krProbe.m_iColour, krProbe.m_iTolerance))
                << krProbe.m_iX << "," << krProbe.m_iY << " " << std::hex << iPixel;
        }
    }
    // The windows are still in the canvas, so the clear colour at both places shows that a zero
    // tint skips the whole pass.
    m_xContext.m_iTint = 0;
    RenderFrame();
    EXPECT_EQ(ReadPixel(25, 20), kiDXGClear);
    EXPECT_EQ(ReadPixel(70, 80), kiDXGClear);
}

TEST_F(DXGContext, ADeviceResetRebuildsTheCanvasAndRepaintsEverything)
{
    ASSERT_NE(Device(), nullptr);
    BuildDesktop();
    RenderFrame();
    ASSERT_EQ(m_xContext.GetUploadCount(), 12);
    m_xMgr.ResetDevice();
    ASSERT_TRUE(m_xContext.HasCanvas());
    // An inside-out start value, so the first rectangle replaces all four edges. If the region
    // were empty it would stay that way and the comparison below would fail.
    YRct xDirty(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    const YRectList& krRegion = m_xContext.GetDirtyRegion();
    int32_t iPos = 0;
    YRct xRect;
    for (krRegion.BeginIter(iPos); krRegion.Next(iPos, xRect);) {
        xDirty = YRct(std::min(xDirty.left, xRect.left), std::min(xDirty.top, xRect.top),
                      std::max(xDirty.right, xRect.right), std::max(xDirty.bottom, xRect.bottom));
    }
    EXPECT_EQ(xDirty, YRct(0, 0, 200, 150));
    Mgr().Redraw();
    EXPECT_EQ(m_xContext.GetDirtyRegion().NumRects(), 0);
    RenderFrame();
    // The counter survives the reset: 12 tiles before it and all 12 once more after it.
    EXPECT_EQ(m_xContext.GetUploadCount(), 24);
    EXPECT_TRUE(Near(ReadPixel(25, 20), kiFirst, 2));
    EXPECT_TRUE(Near(ReadPixel(70, 80), kiSecond, 2));
    EXPECT_EQ(ReadPixel(150, 120), kiDXGClear);
}

}  // namespace

TEST_F(DXGContext, PaneAndPressedButtonReachTheBackBuffer)
{
    ASSERT_NE(Device(), nullptr);
    CFillWindow* pxDesktop = Make<CFillWindow>(0u);
    Mgr().AddDevice(&m_xContext, 0, 0, kiDXGWidth, kiDXGHeight, pxDesktop);
    CPane* pxPane = Make<CPane>(YPnt(10, 10), YPnt(40, 30), YColor(kiFirst));
    pxDesktop->AddChild(pxPane);
    CButton* pxButton = Make<CButton>();
    pxDesktop->AddChild(pxButton);
    pxButton->SetPos(80, 40);
    pxButton->SetSize(60, 24);
    pxButton->SetPressed(true);
    Mgr().Redraw();
    RenderFrame();
    EXPECT_TRUE(Near(ReadPixel(12, 12), kiFirst, 2));
    // Last pixel of the pane: 10 + 40 - 1 = 49 across and 10 + 30 - 1 = 39 down.
    EXPECT_TRUE(Near(ReadPixel(49, 39), kiFirst, 2));
    // The pressed frame and the face inside it, as the canvas holds them.
    const YPnt axAt[] = {YPnt(80, 40), YPnt(81, 41), YPnt(139, 63), YPnt(83, 60)};
    std::vector<uint32_t> aiCanvas;
    // The expected colours are read from the canvas, so the test does not depend on the skin's
    // actual values. Reading needs the lock too, and it ends with false where the painting tests
    // pass true.
    ASSERT_TRUE(m_xContext.BeginPaint());
    for (const YPnt& krAt : axAt) {
        aiCanvas.push_back(m_xContext.GetPixel(krAt.x, krAt.y).GetARGB());
    }
    m_xContext.EndPaint(false);
    // Frame and face must differ, or a button drawn as one flat area would pass the comparison.
    EXPECT_NE(aiCanvas[1], aiCanvas[3]);
    for (size_t i = 0; i < aiCanvas.size(); ++i) {
        EXPECT_TRUE(Near(ReadPixel(axAt[i].x, axAt[i].y), aiCanvas[i], 2)) << axAt[i].x << "," << axAt[i].y;
    }
}

TEST_F(DXGContext, FrameWindowAndMessageBoxReachTheBackBuffer)
{
    ASSERT_NE(Device(), nullptr);
    CFillWindow* pxDesktop = Make<CFillWindow>(0u);
    Mgr().AddDevice(&m_xContext, 0, 0, kiDXGWidth, kiDXGHeight, pxDesktop);
    CFrameWindow* pxWindow = Make<CFrameWindow>(YPnt(4, 4), CFrameWindow::WS_Default, YStr("Frame"));
    Mgr().AddTopLevelWindow(pxWindow->GetHandle());
    pxWindow->SetSize(150, 80);
    CMessageBox* pxBox = CMessageBox::MsgBox("Box", "Hi");
    // The box was not created through Make, so its handle is entered in the owned list by hand.
    m_axOwned.push_back(pxBox->GetHandle());
    Mgr().Tick();
    // The box must have taken the activation from the frame window, because the two caption checks
    // expect one active and one inactive title colour.
    ASSERT_TRUE(pxBox->GetActive());
    ASSERT_FALSE(pxWindow->GetActive());
    const CVisualization* pkSkin = CVisualizationMgr::Get().GetVisualization(&m_xContext, CFourCC("PRAC"));
    ASSERT_NE(pkSkin, nullptr);
    RenderFrame();
    // The first column of each caption bar, where the dither adds nothing.
    const YPnt xBox = pxBox->GetAbsPos();
    EXPECT_TRUE(Near(ReadPixel(4 + 2, 4 + 2), pkSkin->GetColor(COL_TitleBarInactive).GetARGB(), 2));
    EXPECT_TRUE(Near(ReadPixel(xBox.x + 2, xBox.y + 2), pkSkin->GetColor(COL_TitleBar).GetARGB(), 2));
    const YRct xClose = pxWindow->GetCaptionButtonRect(CFrameWindow::CB_Close);
    const YRct xOk = pxBox->GetButton(0)->GetAbsRect();
    // The close button's rectangle is relative to its window, so the window position 4 is added.
    // The OK button's rectangle is already absolute.
    const YPnt axAt[] = {YPnt(4 + xClose.left + 1, 4 + xClose.top + 1), YPnt(xOk.left + 1, xOk.top + 1),
                         YPnt(xBox.x + 20, xBox.y + 40)};
    std::vector<uint32_t> aiCanvas;
    ASSERT_TRUE(m_xContext.BeginPaint());
    for (const YPnt& krAt : axAt) {
        aiCanvas.push_back(m_xContext.GetPixel(krAt.x, krAt.y).GetARGB());
    }
    m_xContext.EndPaint(false);
    for (size_t i = 0; i < aiCanvas.size(); ++i) {
        // This catches a spot the pass left uncovered; the next check then compares the colour
        // itself.
        EXPECT_NE(ReadPixel(axAt[i].x, axAt[i].y), kiDXGClear) << axAt[i].x << "," << axAt[i].y;
        EXPECT_TRUE(Near(ReadPixel(axAt[i].x, axAt[i].y), aiCanvas[i], 2)) << axAt[i].x << "," << axAt[i].y;
    }
}
