// The render manager's job stream (state cache, batching of consecutive
// jobs of one material into one draw) against raw IDirect3DDevice9 calls
// that set each job's states and draw it alone: 10,000 small quads over 8
// materials, submitted in runs of one material as renderers do. Both end
// with the device's work finished (an event query), on a hidden window.
#include "benchHarness.h"
#include "veskCore/veskDeviceModule.h"
#include "veskCore/veskModule.h"
#include "veskCore/veskRenderJobStream.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskCore/win/veskTextureMgr.h"

#include <windows.h>

#include <d3d9.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

using namespace Vesk;

namespace {

// Each job is one quad of two triangles, so main expects 2 * 10,000 = 20,000 triangles from a full
// run.
constexpr int32_t kiJobs = 10000;
constexpr int32_t kiMaterials = 8;
// Position, normal and one UV set take 12 + 12 + 8 = 32 bytes, which has to stay equal to
// sizeof(SJobVertex), the stride RunRaw passes.
constexpr DWORD kiJobFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// VF_PNUV1.
struct SJobVertex
{
    // The members follow the order that the FVF word prescribes: position, normal, texture
    // coordinates. RunJobStream also copies them byte for byte, so a reordering or an added field
    // breaks both paths.
    float m_afPos[3];
    float m_afNormal[3];
    float m_afUV[2];
};

struct SJob
{
    // Index from 0 to 7 into both kaxJobLooks and m_aiMaterials.
    int32_t m_iMaterial;
    SJobVertex m_axVerts[4];
};

// The blend and alpha-test words of the eight materials, and the states a
// raw caller sets for them.
struct SJobLook
{
    // Only this word reaches the material manager, in Start; the other fields serve RunRaw. Both
    // have to describe the same look, or the two sides would be timed on different work.
    uint32_t m_iFlagsLo;
    DWORD m_bBlend, m_iSrc, m_iDest, m_bAlphaTest, m_iAlphaRef, m_bZWrite, m_iCull;
};

// The row number is the material index. Rows that blend leave depth writes and culling off; the
// alpha-tested rows 1, 6 and 7 carry references 128, 96 and 64.
const SJobLook kaxJobLooks[kiMaterials] = {
    {0x0, FALSE, D3DBLEND_ONE, D3DBLEND_ZERO, FALSE, 0, TRUE, D3DCULL_CCW},
    {0x1, FALSE, D3DBLEND_ONE, D3DBLEND_ZERO, TRUE, 128, TRUE, D3DCULL_CCW},
    {0x2, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, FALSE, 0, FALSE, D3DCULL_NONE},
    {0x4, TRUE, D3DBLEND_ONE, D3DBLEND_ONE, FALSE, 0, FALSE, D3DCULL_NONE},
    {0x20, TRUE, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, FALSE, 0, FALSE, D3DCULL_NONE},
    {0x2000, TRUE, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, FALSE, 0, FALSE, D3DCULL_NONE},
    {0x1 | 0x40, FALSE, D3DBLEND_ONE, D3DBLEND_ZERO, TRUE, 96, TRUE, D3DCULL_CCW},
    {0x1 | 0x80, FALSE, D3DBLEND_ONE, D3DBLEND_ZERO, TRUE, 64, TRUE, D3DCULL_CCW},
};

// Two triangles share the edge between corners 1 and 2 and turn the same way round, so culling
// treats both halves of a quad alike.
const uint16_t kaiJobIndices[6] = {0, 1, 2, 2, 1, 3};

// Quads a pixel or two across, in runs of 4 to 27 jobs of one material.
std::vector<SJob> MakeJobs()
{
    // The constant seed gives the same jobs in every run. Plain modulo on the generator's output,
    // rather than a library distribution, keeps them the same across standard libraries too.
    std::mt19937 xRandom(11);
    std::vector<SJob> vxJobs;
    vxJobs.reserve(kiJobs);
    while (int32_t(vxJobs.size()) < kiJobs) {
        const int32_t iMaterial = int32_t(xRandom() % kiMaterials);
        const int32_t iRun = 4 + int32_t(xRandom() % 24);
        // The second condition cuts the last run short, so the list ends at exactly kiJobs.
        // Neighbouring runs can draw the same material and then form one longer run.
        for (int32_t i = 0; i < iRun && int32_t(vxJobs.size()) < kiJobs; ++i) {
            SJob xJob{iMaterial, {}};
            // Maps 0..999 to -1.0..0.998; a draw of 250 gives -0.5.
            const float fX = float(xRandom() % 1000) / 500.0f - 1.0f;
            const float fY = float(xRandom() % 1000) / 500.0f - 1.0f;
            for (int32_t v = 0; v < 4; ++v) {
                // Bit 0 of v selects the x side and bit 1 the y side: v = 2 is offset by (0, 0.01)
                // and gets UV (0, 1). kaiJobIndices relies on this numbering.
                xJob.m_axVerts[v] = {{fX + 0.01f * float(v & 1), fY + 0.01f * float(v >> 1), 0.5f},
                                     {0.0f, 0.0f, -1.0f},
                                     {float(v & 1), float(v >> 1)}};
            }
            vxJobs.push_back(xJob);
        }
    }
    return vxJobs;
}

// Waits until the device has done everything queued so far.
void FinishDeviceWork(IDirect3DDevice9* p_pxD3D)
{
    IDirect3DQuery9* pxQuery = nullptr;
    // Without an event query the function returns at once, and the caller's time then covers
    // submission only.
    if (FAILED(p_pxD3D->CreateQuery(D3DQUERYTYPE_EVENT, &pxQuery))) {
        return;
    }
    pxQuery->Issue(D3DISSUE_END);
    // S_FALSE means the event is still pending. The flush flag pushes queued commands to the
    // driver, without which the loop might wait for work never sent. An error code also ends the
    // loop.
    while (pxQuery->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {
    }
    pxQuery->Release();
}

class CJobStreamBench
{
public:
    // The jobs are built once, before any timing, and both paths replay the same list.
    CJobStreamBench() : m_vxJobs(MakeJobs()) {}

    // Brings up the window, then the device, then the modules that draw with it. It returns false
    // as soon as the window or device is missing; the destructor copes with such a partial start.
    bool Start()
    {
        m_hWindow = CreateWindowA("STATIC", "job stream bench", WS_POPUP, 0, 0, 256, 256, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        if (m_hWindow == nullptr) {
            return false;
        }
        auto* pxParam = new CDeviceModuleParam(&m_xMgr);
        // Has to be set before StartModules, which is when the graphics module comes up with its
        // device.
        pxParam->m_pWindow = m_hWindow;
        m_xMgr.AddModule(&m_xGraphics, true);
        m_xMgr.AddParam(pxParam);
        m_xMgr.StartModules();
        m_pxDevice = m_xGraphics.GetDevice();
        if (m_pxDevice == nullptr) {
            return false;
        }
        // From here on the modules join a manager that has already started, so each gets its
        // OnInit call by hand.
        m_xMgr.AddModule(&m_xTextures, true);
        CTextureMgrParam xTextureParam(&m_xMgr);
        xTextureParam.m_sFolder = ".";
        m_xTextures.OnInit(&xTextureParam);
        m_xMgr.AddModule(&m_xMaterials, true);
        m_xMaterials.OnInit(nullptr);
        // Pass 0 has to exist before the renderer and render manager are added to it.
        m_xMgr.SetPassCount(1);
        CDefaultModuleParam xParam(&m_xMgr, 0);
        m_xMgr.AddModuleToPass(0, &m_xRenderer, true);
        m_xRenderer.OnInit(&xParam);
        m_xMgr.AddModuleToPass(0, &m_xRenderMgr, true);
        m_xRenderMgr.OnInit(&xParam);
        for (int32_t i = 0; i < kiMaterials; ++i) {
            // Stored under the row's own index, so SJob::m_iMaterial selects the matching material
            // here and the matching look in RunRaw.
            m_aiMaterials[i] = m_xMaterials.FindOrAddMaterial(-1, -1, kaxJobLooks[i].m_iFlagsLo, 0);
        }
        return m_xRenderMgr.GetState() == CModule::kiStarted;
    }

    ~CJobStreamBench()
    {
        // The modules shut down before the window goes, because the device was created on it. The
        // handle is null if Start failed at the window.
        m_xMgr.Shutdown();
        if (m_hWindow != nullptr) {
            DestroyWindow(m_hWindow);
        }
    }

    // The triangles drawn.
    int64_t RunJobStream()
    {
        m_pxDevice->BeginScene(true);
        CRenderJobStream& rxJobs = *m_xRenderMgr.GetJobStream();
        rxJobs.Reset();
        for (const SJob& krJob : m_vxJobs) {
            void* pVerts = nullptr;
            uint16_t* piIndices = nullptr;
            int32_t iBase = 0;
            if (!rxJobs.BeginJob(kVF_PNUV1, 4, m_aiMaterials[krJob.m_iMaterial], 0, 0, 4, 6, pVerts, piIndices,
                                 iBase)) {
                // A refused job is skipped, not retried; it shows up as two missing triangles in
                // the count that main checks.
                continue;
            }
            std::memcpy(pVerts, krJob.m_axVerts, sizeof(krJob.m_axVerts));
            for (int32_t i = 0; i < 6; ++i) {
                // Jobs can share a vertex buffer, so indices are shifted to where this quad's
                // corners begin: with iBase 8 they become 8, 9, 10, 10, 9, 11.
                piIndices[i] = uint16_t(iBase + kaiJobIndices[i]);
            }
            rxJobs.Commit(0, 0);
        }
        // The stream is flushed first and the manager after it, both inside the scene, since
        // Direct3D 9 draws belong between BeginScene and EndScene.
        rxJobs.Flush();
        m_xRenderMgr.Flush(true);
        m_pxDevice->EndScene();
        FinishDeviceWork(m_pxDevice->GetD3DDevice());
        return m_pxDevice->GetPrimitivesThisFrame();
    }

    void RunRaw()
    {
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        pxD3D->BeginScene();
        // Null shaders select the fixed-function pipeline. These settings hold for the whole list
        // and are made once, outside the loop.
        pxD3D->SetVertexShader(nullptr);
        pxD3D->SetPixelShader(nullptr);
        pxD3D->SetTexture(0, nullptr);
        pxD3D->SetFVF(kiJobFvf);
        for (const SJob& krJob : m_vxJobs) {
            const SJobLook& krLook = kaxJobLooks[krJob.m_iMaterial];
            // Every state is set again for each job, even within a run of one material; this is
            // the cost that the job stream's cache and batching are measured against.
            pxD3D->SetRenderState(D3DRS_ALPHABLENDENABLE, krLook.m_bBlend);
            pxD3D->SetRenderState(D3DRS_SRCBLEND, krLook.m_iSrc);
            pxD3D->SetRenderState(D3DRS_DESTBLEND, krLook.m_iDest);
            pxD3D->SetRenderState(D3DRS_ALPHATESTENABLE, krLook.m_bAlphaTest);
            pxD3D->SetRenderState(D3DRS_ALPHAREF, krLook.m_iAlphaRef);
            pxD3D->SetRenderState(D3DRS_ZWRITEENABLE, krLook.m_bZWrite);
            pxD3D->SetRenderState(D3DRS_CULLMODE, krLook.m_iCull);
            pxD3D->SetRenderState(D3DRS_LIGHTING, FALSE);
            pxD3D->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            pxD3D->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            // Draws 4 vertices as 2 triangles straight from the job's own memory, with no buffer
            // to fill or lock.
            pxD3D->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, kaiJobIndices, D3DFMT_INDEX16, krJob.m_axVerts,
                                          sizeof(SJobVertex));
        }
        pxD3D->EndScene();
        FinishDeviceWork(pxD3D);
        // The device's state cache no longer knows what is set.
        m_pxDevice->GetStateCache().Invalidate();
    }

private:
    std::vector<SJob> m_vxJobs;
    HWND m_hWindow = nullptr;
    // Modules before the manager, whose shutdown ends them.
    CDirectGraphics m_xGraphics;
    CTextureMgr m_xTextures;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xRenderer;
    CRenderMgr m_xRenderMgr;
    CModuleMgr m_xMgr;
    // Borrowed from m_xGraphics and null until Start has succeeded; both run methods use it
    // unchecked.
    CDXGDevice* m_pxDevice = nullptr;
    int32_t m_aiMaterials[kiMaterials] = {};
};

}  // namespace

int main()
{
    CJobStreamBench xBench;
    if (!xBench.Start()) {
        std::printf("job stream bench: no device\n");
        return 1;
    }
    // Every job drawn, in far fewer calls.
    const int64_t iTriangles = xBench.RunJobStream();
    // This untimed run checks that nothing was dropped and also warms up the device before the
    // first measured round.
    if (iTriangles != 2 * kiJobs) {
        std::printf("job stream bench: %lld of %d triangles drawn\n", static_cast<long long>(iTriangles), 2 * kiJobs);
        return 1;
    }
    // Rounds alternate between the two, so that the load of a shared
    // machine falls on both alike.
    double fOurs = 1e30, fRaw = 1e30;
    for (int32_t iRound = 0; iRound < 15; ++iRound) {
        int64_t iDrawn = 0;
        // The smallest time over the rounds is kept, since interference from other processes only
        // adds time. The 1e30 start value loses to the first measurement.
        fOurs = std::min(fOurs, bench::BestSeconds(1, [&] { iDrawn = xBench.RunJobStream(); }));
        // Checked in every round, so a run that is fast only because it dropped jobs cannot enter
        // the result.
        if (iDrawn != 2 * kiJobs) {
            std::printf("job stream bench: %lld triangles in round %d\n", static_cast<long long>(iDrawn), iRound);
            return 1;
        }
        fRaw = std::min(fRaw, bench::BestSeconds(1, [&] { xBench.RunRaw(); }));
    }
    bench::PrintRatio("Job stream, 10,000 jobs", "raw D3D9", fOurs, fRaw);
    return 0;
}
