// The debris renderer's merged selection outlines of 64 overlapping circles
// against 64 plain rings of the same circles, each frame drawn through the
// job stream and finished on the device (an event query), on a hidden
// window over a flat terrain.
#include "benchHarness.h"
#include "veskCore/veskDeviceModule.h"
#include "veskCore/veskModule.h"
#include "veskCore/veskRenderJobStream.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/objects/win/veskDebrisRenderer.h"
#include "veskGfx/veskTerrain.h"

#include <windows.h>

#include <d3d9.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

using namespace Vesk;

namespace {

// Draws the same 64 circles in two ways and compares the time. Start creates a hidden window, a
// device and the modules needed, and must succeed before Run is called. Run draws 20 frames, sends
// the queued jobs to the device and waits for it to finish, so the time covers the device's work
// as well as the calls. main first checks that both ways draw triangles and only then takes the
// timings.
constexpr int32_t kiDebrisSide = 8;
constexpr int32_t kiDebrisFrames = 20;

// Puts an event query at the end of the commands issued so far and polls it. S_FALSE means the
// device hasn't reached it yet, and the flush flag makes sure the commands are sent, as otherwise
// the loop could wait for work still held back. A success or an error ends the loop. If no query
// can be created, it returns without waiting.
void DebrisFinishDeviceWork(IDirect3DDevice9* p_pxD3D)
{
    IDirect3DQuery9* pxQuery = nullptr;
    if (FAILED(p_pxD3D->CreateQuery(D3DQUERYTYPE_EVENT, &pxQuery))) {
        return;
    }
    pxQuery->Issue(D3DISSUE_END);
    while (pxQuery->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {
    }
    pxQuery->Release();
}

// Centre of circle i of the 8 x 8 grid: 3 units apart, radius 2, so each
// overlaps its neighbours.
Vec3 DebrisCentre(int32_t p_iCircle)
{
    // Circle 10 is in column 2 and row 1, so its centre is (106, 103, 20). The last one, 63, lies
    // at (121, 121, 20), well inside the 256 x 256 map set up in Start.
    return Vec3(100.0f + 3.0f * static_cast<float>(p_iCircle % kiDebrisSide),
                100.0f + 3.0f * static_cast<float>(p_iCircle / kiDebrisSide), 20.0f);
}

class CDebrisBench
{
public:
    bool Start()
    {
        m_hWindow = CreateWindowA("STATIC", "debris bench", WS_POPUP, 0, 0, 256, 256, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        if (m_hWindow == nullptr) {
            return false;
        }
        auto* pxParam = new CDeviceModuleParam(&m_xMgr);
        pxParam->m_pWindow = m_hWindow;
        m_xMgr.AddModule(&m_xGraphics, true);
        m_xMgr.AddParam(pxParam);
        // The device is fetched only after the modules have been started, and everything below
        // depends on it.
        m_xMgr.StartModules();
        m_pxDevice = m_xGraphics.GetDevice();
        if (m_pxDevice == nullptr) {
            return false;
        }
        m_xMgr.AddModule(&m_xTextures, true);
        CTextureMgrParam xTextureParam(&m_xMgr);
        xTextureParam.m_sFolder = ".";
        m_xTextures.OnInit(&xTextureParam);
        m_xMgr.AddModule(&m_xTerrain, true);
        m_xMgr.AddModule(&m_xMaterials, true);
        m_xMgr.SetPassCount(1);
        m_xMgr.AddModuleToPass(0, &m_xMatRenderer, true);
        m_xMgr.AddModuleToPass(0, &m_xRenderMgr, true);
        m_xMgr.AddModuleToPass(0, &m_xDebris, true);
        if (!m_xTerrain.InitMap(256, 256, 20.0f)) {
            return false;
        }
        // The modules added after the start are initialised by hand, in the order of this list,
        // all with the same parameter object.
        CDefaultModuleParam xParam(&m_xMgr, 0);
        for (CModule* pxModule : {static_cast<CModule*>(&m_xTerrain), static_cast<CModule*>(&m_xMaterials),
                                  static_cast<CModule*>(&m_xMatRenderer), static_cast<CModule*>(&m_xRenderMgr),
                                  static_cast<CModule*>(&m_xDebris)}) {
            pxModule->OnInit(&xParam);
        }
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        m_xDebris.OnPreRender(xCtx, xRCtx);
        // Run uses the job stream without testing it, so Start reports success only when
        // OnPreRender has left one in place.
        return m_xDebris.GetJobStream() != nullptr && m_xTerrain.GetState() == CModule::kiStarted;
    }

    ~CDebrisBench()
    {
        // The modules are shut down while the window still exists, because the device was created
        // for it. The handle is null if the window could not be created.
        m_xMgr.Shutdown();
        if (m_hWindow != nullptr) {
            DestroyWindow(m_hWindow);
        }
    }

    // The triangles drawn in the frames.
    int64_t Run(bool p_bSpans)
    {
        int64_t iTriangles = 0;
        for (int32_t iFrame = 0; iFrame < kiDebrisFrames; ++iFrame) {
            m_pxDevice->BeginScene(true);
            CRenderJobStream& rxJobs = *m_xDebris.GetJobStream();
            // The job stream and the circle queue are both emptied for each frame; otherwise
            // circles from earlier frames would be drawn again and the work would grow.
            rxJobs.Reset();
            m_xDebris.ClearCircleQueue();
            for (int32_t i = 0; i < kiDebrisSide * kiDebrisSide; ++i) {
                if (p_bSpans) {
                    // Only queues the circle. The outlines are produced together in
                    // RenderSelectionSpans, after all 64 are known.
                    m_xDebris.QueueCircle(DebrisCentre(i), 2.0f, 0);
                } else {
                    const float fU = 7.0f / 256.0f;
                    m_xDebris.RenderSelectionRing(DebrisCentre(i), 2.0f, 2.0f, fU, 1.0f / 128.0f, fU, 13.0f / 128.0f);
                }
            }
            // Called in both modes. In a ring run nothing has been queued since the clear above,
            // so it has no circles to work on.
            m_xDebris.RenderSelectionSpans();
            // The jobs are flushed before the render manager, and both before EndScene, so that
            // all the drawing falls within the scene.
            rxJobs.Flush();
            m_xRenderMgr.Flush(true);
            m_pxDevice->EndScene();
            // Waits after every frame, so that no unfinished work runs over into the next frame or
            // the next measurement.
            DebrisFinishDeviceWork(m_pxDevice->GetD3DDevice());
            iTriangles += m_pxDevice->GetPrimitivesThisFrame();
        }
        return iTriangles;
    }

private:
    HWND m_hWindow = nullptr;
    // Modules before the manager, whose shutdown ends them.
    CDirectGraphics m_xGraphics;
    CTextureMgr m_xTextures;
    CTerrain m_xTerrain;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CRenderMgr m_xRenderMgr;
    CDebrisRenderer m_xDebris;
    CModuleMgr m_xMgr;
    // Obtained from m_xGraphics and not released here.
    CDXGDevice* m_pxDevice = nullptr;
};

}  // namespace

int main()
{
    CDebrisBench xBench;
    if (!xBench.Start()) {
        std::printf("debris bench: no device\n");
        return 1;
    }
    // Untimed runs that show both ways really draw; a run without triangles would give a
    // meaningless ratio. They also get first-use costs out of the way.
    const int64_t iSpans = xBench.Run(true);
    const int64_t iRings = xBench.Run(false);
    if (iSpans <= 0 || iRings <= 0) {
        std::printf("debris bench: %lld outline and %lld ring triangles drawn\n", static_cast<long long>(iSpans),
                    static_cast<long long>(iRings));
        return 1;
    }
    // Rounds alternate between the two, so that the load of a shared
    // machine falls on both alike.
    double fSpans = 1e30, fRings = 1e30;
    // Each of the ten rounds times one run of 20 frames for either way and keeps the smaller time.
    // The start value of 1e30 is larger than any real time, so the first round replaces it.
    for (int32_t iRound = 0; iRound < 10; ++iRound) {
        fSpans = std::min(fSpans, bench::BestSeconds(1, [&] { bench::Keep(xBench.Run(true)); }));
        fRings = std::min(fRings, bench::BestSeconds(1, [&] { bench::Keep(xBench.Run(false)); }));
    }
    bench::PrintRatio("Selection outlines, 64", "64 rings", fSpans, fRings);
    return 0;
}
