// The game's window classes made by a script, drawn through the Direct3D UI
// device and read back: the graph's red diagonal, the card's blue bitmap,
// and the card gone once native code deleted it, its kept wrapper then
// reporting error 4.
#include "../../../Wefa/tests/WefaPlatformStandIn.h"
#include "BndScriptRig.h"
#include "bindings/bndBatches.h"
#include "clnApp/clnClientScripts.h"
#include "clnGui/clnCard.h"
#include "testing/tlTempDir.h"
#include "testing/win/tlTestWindow.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "wefa/wefaBitmapRegistry.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaZslWindow.h"
#include "wefa/win/weveDXGContext.h"
#include "yem/yImage.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zsl/zslValue.h"
#include "zslc/zslcBuildDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// <windows.h> renames the process call of the script system.
#undef CreateProcess

namespace {

// The sampled points have to lie inside this size: the card covers x 80 to 111 and y 40 to 71, and
// the graph is 64 by 64, so 128 by 96 holds both side by side.
constexpr uint32_t kiGwDXGWidth = 128;
constexpr uint32_t kiGwDXGHeight = 96;

// The statics keep both wrappers between calls, so Touch can reach the card that Make built. The
// graph gets no SetPos; the samples at (i, i) rely on it standing at the desktop's origin.
const char* const kpkGwDXGScript = R"(
class CDxgMain
    export static var ^CGraphStatic ms_pxGraph;
    export static var ^CCard ms_pxCard;
    export static proc void Make()
        ms_pxGraph = new CGraphStatic();
        ms_pxGraph^.SetSize(64, 64);
        ms_pxGraph^.AddLine(0, 0, 63, 63, {{255, 0, 0, 255}});
        CWindowMgr.Get().GetDesktop(0)^.AddChild(ms_pxGraph);
        ms_pxCard = new CCard("blue");
        ms_pxCard^.SetPos(80, 40);
        ms_pxCard^.SetSize(32, 32);
        ms_pxCard^.SetBitmap("bnd_blue.tga");
        CWindowMgr.Get().GetDesktop(0)^.AddChild(ms_pxCard);
    endproc
    export static proc void Touch()
        ms_pxCard^.SetSelected(false);
    endproc
endclass
)";

// Every channel within 8 of the colour.
bool GwDXGNear(uint32_t p_iPixel, uint32_t p_iRGB)
{
    // Shifts 0, 8 and 16 compare blue, green and red; the top byte is left out. For a wanted
    // 0x0000FF, a pixel 0x0408F8 passes with differences 7, 8 and 4, while 0x0009FF fails on
    // green.
    for (int32_t iShift = 0; iShift < 24; iShift += 8) {
        const int32_t iWant = static_cast<int32_t>((p_iRGB >> iShift) & 0xFF);
        const int32_t iGot = static_cast<int32_t>((p_iPixel >> iShift) & 0xFF);
        if (std::abs(iGot - iWant) > 8) {
            return false;
        }
    }
    return true;
}

// Writes a 32 by 32 picture with four bytes per pixel in the order blue, green, red, alpha, so
// each pixel is opaque blue. As they are all alike, the row order of the file cannot affect the
// test.
void GwDXGSaveBlue(const std::string& p_krFile)
{
    YImage xImage;
    xImage.Create(32, 32, 32);
    for (int32_t i = 0; i < 32 * 32; ++i) {
        uint8_t* p = xImage.GetPixels() + i * 4;
        p[0] = 255;
        p[1] = 0;
        p[2] = 0;
        p[3] = 255;
    }
    xImage.SaveTGA(p_krFile.c_str());
}

}  // namespace

TEST(GameWindowDXG, AScriptsGraphAndCardReachTheBackBufferUntilTheCardIsDeleted)
{
    const CBndKeepRunning xKeep;
    const tltest::CTempDir xDir("bnd_gwdxg");
    // The script names the bitmap without a folder, so both the file and the resource folder must
    // be in place before Make runs.
    GwDXGSaveBlue((xDir / "bnd_blue.tga").string());
    Weve::CBitmapFileLoader::SetResourceFolder(YStr(xDir.Path().string().c_str()));
    const std::string sTextures = (std::filesystem::temp_directory_path() / "bnd_gw_textures").string();
    std::filesystem::create_directories(sTextures);
    tltest::CTestWindow xWindow(kiGwDXGWidth, kiGwDXGHeight);
    // The modules are locals passed by address, so Shutdown at the end has to run while they still
    // exist.
    Vesk::CModuleMgr xMgr;
    Vesk::CDirectGraphics xGraphics;
    Vesk::CTextureMgr xTextures;
    Vesk::CMaterialMgr xMaterials;
    Vesk::CMaterialRenderer xRenderer;
    Weve::CDXGContext xContext(64, 64);
    xMgr.SetPassCount(1);
    xMgr.AddModule(&xGraphics, true);
    auto* pxDeviceParam = new Vesk::CDeviceModuleParam(&xMgr);
    pxDeviceParam->m_pWindow = xWindow.Get();
    xMgr.AddParam(pxDeviceParam);
    xMgr.AddModule(&xTextures, true);
    auto* pxTextureParam = new Vesk::CTextureMgrParam(&xMgr);
    // sTextures is declared before the manager and outlives it, so this pointer stays valid
    // throughout.
    pxTextureParam->m_sFolder = sTextures.c_str();
    xMgr.AddParam(pxTextureParam);
    xMgr.AddModule(&xMaterials, true);
    xMgr.AddModuleToPass(0, &xRenderer, true);
    xMgr.AddModuleToPass(0, &xContext, true);
    xMgr.StartModules();
    Vesk::CDXGDevice* pxDevice = xGraphics.GetDevice();
    // The lambdas below dereference the device, so the test must stop here without one.
    ASSERT_NE(pxDevice, nullptr);
    ASSERT_TRUE(xContext.HasCanvas());

    wefatest::CTestUIPlatform xPlatform;
    // The order counts: an existing manager is shut first, then the platform is set, and only then
    // does Get ask for the manager used here. The end of the test shuts it again before xPlatform
    // goes out of scope.
    Weve::CWindowMgr::ShutStatic();
    Weve::CWindowMgr::SetNextPlatform(&xPlatform);
    Weve::CWindowMgr& rxUI = Weve::CWindowMgr::Get();
    auto* pxDesktop = new Weve::CWindow();
    pxDesktop->SetBackgroundType(Weve::BT_Color);
    // Opaque black, so the place of a deleted card reads 0x000000. The test deletes this desktop
    // itself once the device is removed.
    pxDesktop->SetBackgroundColor(YColor(0xFF000000u));
    rxUI.AddDevice(&xContext, 0, 0, kiGwDXGWidth, kiGwDXGHeight, pxDesktop);
    {
        CZSLSystem xSystem;
        CScriptCompiler xCompiler;
        xSystem.SetCompiler(&xCompiler);
        ASSERT_TRUE(xSystem.CreateProcess(cln::kiClientLibFlags));
        // The script names CGraphStatic, CCard and CWindowMgr, so their classes are registered
        // before it is compiled.
        ASSERT_TRUE(bnd::RegisterClassBatches(*xSystem.GetProcess(), cln::EScriptRun::Game));
        Weve::CZslWindowScriptSystem xScripts(xSystem);
        rxUI.SetScriptSystem(&xScripts);
        const std::string sFile = (xDir / "Dxg.zsl").string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Compile reads it.
        std::ofstream(sFile) << kpkGwDXGScript;
        DynArray<YStr> vsFiles;
        vsFiles.AddEntry(YStr(sFile.c_str()));
        ASSERT_TRUE(xSystem.Compile(vsFiles, false, true)) << xSystem.GetLastError().c_str();
        // Clears the last error first, so that an error from an earlier call is not taken for this
        // one's.
        const auto fnCall = [&xSystem](const char* p_pkMethod) {
            xSystem.GetProcess()->GetMonitor().m_iLastVMError = kiVMErrNone;
            CScriptMethod xMethod(xSystem, "CDxgMain", p_pkMethod);
            CScriptValue xResult;
            if (xMethod.Resolve()) {
                xSystem.CallScriptMethod(nullptr, xMethod, {}, xResult);
            }
            return xSystem.GetProcess()->GetMonitor().m_iLastVMError;
        };
        // The windows are redrawn into the context first, and Render2D then puts the result on the
        // back buffer inside the scene. Nothing is presented, since Direct3D 9 may discard the
        // back buffer's content on a present.
        const auto fnDraw = [&]() {
            xContext.InvalidateAll();
            rxUI.Redraw();
            pxDevice->Clear(true, true, 0x00000000u, 1.0f, false, 0);
            pxDevice->BeginScene(true);
            xContext.Render2D();
            pxDevice->EndScene();
        };
        // GetRenderTarget adds a reference to the surface, so each read has to release it again.
        const auto fnPixel = [&](int32_t p_iX, int32_t p_iY) {
            IDirect3DSurface9* pxTarget = nullptr;
            EXPECT_FALSE(pxDevice->GetRenderTarget(0, pxTarget).Failed());
            const uint32_t iPixel = tltest::ReadSurfacePixel(pxDevice->GetD3DDevice(), pxTarget, p_iX, p_iY);
            pxTarget->Release();
            return iPixel;
        };
        ASSERT_EQ(fnCall("Make"), kiVMErrNone);
        fnDraw();
        // The line runs from (0, 0) to (63, 63), so x equals y along it; the samples stay clear of
        // both ends.
        for (int32_t i : {2, 20, 40, 61}) {
            EXPECT_TRUE(GwDXGNear(fnPixel(i, i), 0xFF0000u)) << i << ": " << std::hex << fnPixel(i, i);
        }
        // The card's centre: 80 + 16 and 40 + 16, well outside the graph.
        EXPECT_TRUE(GwDXGNear(fnPixel(96, 56), 0x0000FFu)) << std::hex << fnPixel(96, 56);
        // Native code deletes the card; the script keeps its wrapper.
        cln::CCard* pxCard = nullptr;
        // Keeps the first child that is a card; the cast gives null for the graph.
        for (int32_t i = 0; i < pxDesktop->NumChildWindows(); ++i) {
            pxCard = pxCard != nullptr ? pxCard : dynamic_cast<cln::CCard*>(pxDesktop->GetChildWindow(i));
        }
        ASSERT_NE(pxCard, nullptr);
        // pxCard must not be used after this; only the script's wrapper is tried again.
        pxCard->Delete();
        fnDraw();
        EXPECT_TRUE(GwDXGNear(fnPixel(96, 56), 0x000000u)) << std::hex << fnPixel(96, 56);
        EXPECT_EQ(fnCall("Touch"), kiVMErrInvalidPointer);
        // Walks backwards so that the indices still to come stay valid when a deleted child leaves
        // the list. The script system is still alive while the wrapped windows go.
        for (int32_t i = pxDesktop->NumChildWindows() - 1; i >= 0; --i) {
            pxDesktop->GetChildWindow(i)->Delete();
        }
        // xScripts ends with this block, so the window manager must let go of it first.
        rxUI.SetScriptSystem(nullptr);
    }
    // The device was added with this desktop, so it is removed before the desktop is deleted.
    rxUI.RemoveDevice(&xContext);
    delete pxDesktop;
    Weve::CWindowMgr::ShutStatic();
    Weve::CWindowMgr::SetNextPlatform(nullptr);
    xMgr.Shutdown();
}
