// The terrain renderer on a 16 x 16-block stepped map with the shadow map
// on (the landscape's depth pass and the receive pass) against the same
// frame with the shadow module's "Enable" off, same run. Each frame is
// finished on the device (an event query), on a hidden window.
#include "ScapePageFixtures.h"
#include "benchHarness.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskDeviceModule.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskModule.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/effects/veskShadowRenderer.h"
#include "veskGfx/effects/veskSkyMgr.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"
#include "veskGfx/landscape/win/veskScapeTextureMgr.h"
#include "veskGfx/veskTerrain.h"

#include <windows.h>

#include <d3d9.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

using namespace Vesk;

namespace {

// The map side in blocks. A block is 32 units wide, so the terrain spans 32 * 16 = 512 units each
// way and its middle lies at 256.
constexpr int32_t kiShadowBenchBlocks = 16;
constexpr int32_t kiShadowBenchSize = 512;
constexpr int32_t kiShadowBenchFrames = 20;

// Waits until the device has worked through everything submitted so far. The event query is
// signalled once the commands before it are done, and the loop spins while GetData answers
// S_FALSE. An error code also ends the loop, so a lost device does not hang it. If no query can be
// created, it returns without waiting.
void ShadowBenchFinish(IDirect3DDevice9* p_pxD3D)
{
    IDirect3DQuery9* pxQuery = nullptr;
    if (FAILED(p_pxD3D->CreateQuery(D3DQUERYTYPE_EVENT, &pxQuery))) {
        return;
    }
    pxQuery->Issue(D3DISSUE_END);
    // The flush flag pushes the queued commands to the driver. Without it the event could stay in
    // the queue and the loop might not end.
    while (pxQuery->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {
    }
    pxQuery->Release();
}

// Owns the window, the temporary page files and the modules of one terrain scene. Start is called
// once and must succeed before Run. Run can then be repeated with shadows on or off over the same
// scene, and the destructor takes everything down.
class CShadowBench
{
public:
    bool Start()
    {
        m_hWindow = CreateWindowA("STATIC", "shadow bench", WS_POPUP, 0, 0, kiShadowBenchSize, kiShadowBenchSize,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        // The page files have to be on disk before the texture manager and LoadTable are pointed
        // at the folder further down.
        if (m_hWindow == nullptr || !WritePages()) {
            return false;
        }
        auto* pxParam = new CDeviceModuleParam(&m_xMgr);
        pxParam->m_pWindow = m_hWindow;
        m_xMgr.AddModule(&m_xGraphics, true);
        m_xMgr.AddParam(pxParam);
        m_xMgr.StartModules();
        m_pxDevice = m_xGraphics.GetDevice();
        if (m_pxDevice == nullptr) {
            return false;
        }
        m_xMgr.AddModule(&m_xTextures, true);
        CTextureMgrParam xTexParam(&m_xMgr);
        // A named string keeps the characters alive until OnInit has run. The temporary returned
        // by string() would be gone at the end of its own statement.
        const std::string sFolder = m_xFolder.string();
        xTexParam.m_sFolder = sFolder.c_str();
        m_xTextures.OnInit(&xTexParam);
        for (CModule* pxModule : {static_cast<CModule*>(&m_xTerrain), static_cast<CModule*>(&m_xMaterials),
                                  static_cast<CModule*>(&m_xPages), static_cast<CModule*>(&m_xSky)}) {
            m_xMgr.AddModule(pxModule, true);
        }
        m_xMgr.SetPassCount(1);
        // The drawing modules join pass 0, which exists only after SetPassCount. The modules above
        // belong to no pass.
        for (CModule* pxModule : {static_cast<CModule*>(&m_xMatRenderer), static_cast<CModule*>(&m_xLights),
                                  static_cast<CModule*>(&m_xShadow), static_cast<CModule*>(&m_xRenderer)}) {
            m_xMgr.AddModuleToPass(0, pxModule, true);
        }
        CDefaultModuleParam xParam(&m_xMgr, 0);
        // The terrain renderer is left out here. Its OnInit follows below, once the map has its
        // heights and StaticVBs is set.
        for (CModule* pxModule : {static_cast<CModule*>(&m_xTerrain), static_cast<CModule*>(&m_xMaterials),
                                  static_cast<CModule*>(&m_xPages), static_cast<CModule*>(&m_xMatRenderer),
                                  static_cast<CModule*>(&m_xShadow)}) {
            pxModule->OnInit(&xParam);
        }
        m_xPages.SetTablePath("Scape");
        m_xPages.LoadTable((m_xFolder / "Scape" / "split.dat").string().c_str());
        m_xTerrain.SetTilePages(nullptr);
        if (!m_xTerrain.InitMap(32 * kiShadowBenchBlocks, 32 * kiShadowBenchBlocks, 20.0f)) {
            return false;
        }
        // Every other band of four block rows stands 20 units higher.
        for (int32_t iBlockY = 0; iBlockY < kiShadowBenchBlocks; ++iBlockY) {
            // The band test sits in the loop condition, so a low row runs no iterations. Rows 0 to
            // 3 and 8 to 11 are raised, while rows 4 to 7 and 12 to 15 keep the height given to
            // InitMap.
            for (int32_t iBlockX = 0; iBlockX < kiShadowBenchBlocks && iBlockY / 4 % 2 == 0; ++iBlockX) {
                m_xTerrain.AddBlockHeight(iBlockX, iBlockY, 20.0f);
            }
        }
        // Normals depend on the heights, so this has to come after the last AddBlockHeight.
        m_xTerrain.UpdateNormals(nullptr);
        m_xSky.SetDayTime(0.0f, 0.0f);
        m_xLights.m_iAmbientColor = 0xFF808080u;
        CModuleMgr::SetModuleConfigI(&m_xRenderer, "StaticVBs", 1);
        m_xRenderer.OnInit(&xParam);
        // The map is built in code, so the loaded event is sent by hand. It goes out after the
        // renderer's OnInit, when the terrain is complete.
        m_xTerrain.GetEventSource().Broadcast(CTerrain::MakeMapLoadedEvent());
        CCameraParams xCamera;
        const float fMid = 16.0f * kiShadowBenchBlocks;
        // The eye is 600 units above the map's middle (256, 256) and looks straight down. The up
        // vector cannot be the Z axis here, since that is parallel to the view direction, so it
        // points along negative Y.
        xCamera.SetLookAt(Vec3(fMid, fMid, 600.0f), Vec3(fMid, fMid, 0.0f), Vec3(0.0f, -1.0f, 0.0f));
        xCamera.m_fAspect = 1.0f;
        xCamera.m_fZFar = 2000.0f;
        m_pxDevice->ApplyCamera(xCamera);
        CShadowRenderer::Tweaks().m_iShadowMode = 4;
        return true;
    }

    ~CShadowBench()
    {
        // Both renderers end before the manager shuts down, and the window goes last because the
        // device draws into it. The error code overload of remove_all keeps a file that cannot be
        // deleted from throwing out of the destructor.
        m_xShadow.OnDone();
        m_xRenderer.OnDone();
        m_xMgr.Shutdown();
        if (m_hWindow != nullptr) {
            DestroyWindow(m_hWindow);
        }
        std::error_code xError;
        std::filesystem::remove_all(m_xFolder, xError);
    }

    // Frames drawn with the shadows on or off; the primitives drawn.
    int64_t Run(bool p_bShadows)
    {
        // Both kinds of run get the same settings except Enable, so the difference in time comes
        // from the shadows. Reading the settings is part of the timed work in either case.
        CPropDB xDB;
        xDB.GetRoot()->SetValueI("Enable", p_bShadows ? 1 : 0);
        xDB.GetRoot()->SetValueI("ScapeShadow", 1);
        xDB.GetRoot()->SetValueI("ShadowTextureSize", 1024);
        m_xShadow.ReadConfig(xDB.GetRoot());
        int64_t iPrimitives = 0;
        for (int32_t iFrame = 0; iFrame < kiShadowBenchFrames; ++iFrame) {
            CUpdateContext xCtx;
            CRenderContext xRCtx;
            xRCtx.m_fViewDepth = 2000.0f;
            m_pxDevice->BeginScene(true);
            m_xRenderer.OnPreRender(xCtx, xRCtx);
            // Clearing after OnPreRender gives PresentPass a fresh target whatever the step before
            // has drawn.
            m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, false, 0);
            m_xRenderer.PresentPass(xCtx, xRCtx);
            m_pxDevice->EndScene();
            // Waiting inside the loop charges each frame with its own device work. Otherwise the
            // time would mostly show how fast commands are queued.
            ShadowBenchFinish(m_pxDevice->GetD3DDevice());
            iPrimitives += m_pxDevice->GetPrimitivesThisFrame();
        }
        return iPrimitives;
    }

private:
    bool WritePages()
    {
        std::error_code xError;
        m_xFolder = std::filesystem::temp_directory_path(xError) / "tl_shadow_bench";
        const std::filesystem::path xScape = m_xFolder / "Scape";
        // The error is tested first, so nothing is written when the system has no temporary folder
        // to offer.
        if (xError || !vesktest::WriteScapeTwoPages(xScape)) {
            return false;
        }
        // The caustics frames: any picture the loader reads will do.
        for (int32_t i = 0; i < 32; ++i) {
            const std::string sFrame = "caust" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".dds";
            // Overwriting lets the bench start even when an earlier run left its folder behind.
            std::filesystem::copy_file(xScape / "page1.bmp", xScape / sFrame,
                                       std::filesystem::copy_options::overwrite_existing, xError);
            if (xError) {
                return false;
            }
        }
        return true;
    }

    std::filesystem::path m_xFolder;
    HWND m_hWindow = nullptr;
    // Declared before the modules, so it is destroyed after them. The destructor therefore calls
    // Shutdown itself, while the modules still exist.
    CModuleMgr m_xMgr;
    CDirectGraphics m_xGraphics;
    CDXGDevice* m_pxDevice = nullptr;
    CTextureMgr m_xTextures;
    CTerrain m_xTerrain;
    CScapeTextureMgr m_xPages;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CSkyMgr m_xSky;
    CLightRenderer m_xLights;
    CShadowRenderer m_xShadow;
    CScapeRenderer m_xRenderer;
};

}  // namespace

int main()
{
    CShadowBench xBench;
    if (!xBench.Start()) {
        std::printf("shadow bench: no Direct3D device or fixture\n");
        return 1;
    }
    // These two runs are not timed. Work done only on first use falls here and not in the rounds
    // below.
    const int64_t iOn = xBench.Run(true);
    const int64_t iOff = xBench.Run(false);
    std::printf("primitives per %d frames: shadows on %lld, off %lld\n", kiShadowBenchFrames,
                static_cast<long long>(iOn), static_cast<long long>(iOff));
    double fOn = 1e30;
    double fOff = 1e30;
    // On and off take turns, so a change in machine load touches both. Each side keeps its fastest
    // run of 20 frames.
    for (int32_t iRound = 0; iRound < 3; ++iRound) {
        fOn = std::min(fOn, bench::BestSeconds(1, [&] { bench::Keep(xBench.Run(true)); }));
        fOff = std::min(fOff, bench::BestSeconds(1, [&] { bench::Keep(xBench.Run(false)); }));
    }
    bench::PrintRatio("scape frame, shadows on", "shadows off", fOn, fOff);
    return 0;
}
