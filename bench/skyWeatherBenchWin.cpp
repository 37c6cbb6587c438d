// The weather renderer's frame: 256 live cells through the sorted job list,
// one point-sprite draw each, against the same 256 draws, farthest first,
// issued straight to IDirect3DDevice9 with the same states from a vertex
// buffer of the same flakes. Both end with the device's work finished, on a
// hidden window.
#include "skyWeatherBench.h"

#include "benchHarness.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskDeviceModule.h"
#include "veskCore/veskModule.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/effects/veskWeatherRenderer.h"

#include <windows.h>

#include <d3d9.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace Vesk;

namespace {

// Sixteen blocks with 16 live cells each give the 256 cells, and at 24 flakes a cell a full frame
// draws 6144 points.
constexpr int32_t kiWeatherBenchCells = 256;
constexpr int32_t kiWeatherBenchCellsPerBlock = 16;
constexpr int32_t kiWeatherBenchFlakes = 24;
// Position, point size and colour, in that order. SWeatherFlake must have exactly this layout,
// because the flakes are copied byte for byte and its size is used as the stride.
constexpr DWORD kiWeatherBenchFvf = D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE;

// Returns when the device has finished all commands issued before the query, so that a timed frame
// includes the drawing itself. When the query cannot be created there is no wait at all.
void WeatherBenchFinish(IDirect3DDevice9* p_pxD3D)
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

// SetRenderState takes a DWORD, but the point size states expect the bit pattern of a float. A
// plain conversion would turn 0.5 into 0, whereas the bits of 0.5 are 0x3F000000.
DWORD WeatherBenchBits(float p_fValue)
{
    return std::bit_cast<DWORD>(p_fValue);
}

// Draws one set of cells in two ways. Start places the cells and copies the renderer's flakes into
// a raw buffer, RunRenderer sends them through the modules, and RunRaw issues the same draws
// directly. Both need a successful Start.
class CWeatherRendererBench
{
public:
    bool Start();
    ~CWeatherRendererBench();

    // The frame through the renderer; the points it drew.
    int64_t RunRenderer();
    void RunRaw();

private:
    void PlaceCells();
    bool MakeRawBuffer();

    HWND m_hWindow = nullptr;
    // Modules before the manager, whose shutdown ends them.
    CDirectGraphics m_xGraphics;
    CTextureMgr m_xTextures;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CRenderMgr m_xRenderMgr;
    CWeatherManager m_xWeather;
    CWeatherRenderer m_xRenderer;
    CModuleMgr m_xMgr;
    CDXGDevice* m_pxDevice = nullptr;
    // Owned here and released in the destructor. It stays null until MakeRawBuffer creates it.
    IDirect3DVertexBuffer9* m_pxRawFlakes = nullptr;
    // The live cells, farthest from the eye first.
    std::vector<const SWeatherCell*> m_vpkSorted;
    // Serves both as the camera position and as the origin for sorting. The two must agree, or the
    // raw draws would not go farthest first.
    Vec3 m_vEye = Vec3(0.0f, 0.0f, 30.0f);
};

bool CWeatherRendererBench::Start()
{
    m_hWindow = CreateWindowA("STATIC", "weather bench", WS_POPUP, 0, 0, 256, 256, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    if (m_hWindow == nullptr) {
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
    CTextureMgrParam xTextureParam(&m_xMgr);
    xTextureParam.m_sFolder = ".";
    m_xTextures.OnInit(&xTextureParam);
    m_xMgr.AddModule(&m_xMaterials, true);
    m_xMgr.AddModule(&m_xWeather, true);
    m_xMgr.SetPassCount(1);
    m_xMgr.AddModuleToPass(0, &m_xMatRenderer, true);
    m_xMgr.AddModuleToPass(0, &m_xRenderMgr, true);
    m_xMgr.AddModuleToPass(0, &m_xRenderer, true);
    CDefaultModuleParam xParam(&m_xMgr, 0);
    // All modules are registered before the first OnInit, so each can already be found through the
    // manager.
    m_xMaterials.OnInit(&xParam);
    m_xMatRenderer.OnInit(&xParam);
    m_xRenderMgr.OnInit(&xParam);
    m_xWeather.OnInit(&xParam);
    m_xRenderer.OnInit(&xParam);
    CCameraParams xCamera;
    xCamera.SetLookAt(m_vEye, Vec3(100.0f, 0.0f, 30.0f), Vec3(0.0f, 0.0f, 1.0f));
    xCamera.m_fFov = 1.2f;
    m_pxDevice->ApplyCamera(xCamera);
    m_xWeather.Enable(true);
    // Comes after Enable, so that the bench's cells replace whatever enabling has set up.
    PlaceCells();
    // The flake count is tested before MakeRawBuffer, which takes its size from the same flakes.
    // An empty list would ask Direct3D for a buffer of zero bytes.
    return m_xWeather.IsEnabled() && m_xRenderer.GetFlakeCount() > 0 && MakeRawBuffer();
}

CWeatherRendererBench::~CWeatherRendererBench()
{
    // The buffer belongs to the device, so it is let go before Shutdown ends the graphics module.
    if (m_pxRawFlakes != nullptr) {
        m_pxRawFlakes->Release();
    }
    m_xMgr.Shutdown();
    if (m_hWindow != nullptr) {
        DestroyWindow(m_hWindow);
    }
}

// Sixteen live cells in each of the sixteen blocks, spread over the view
// at varied distances, each drawing its own run of the flake buffer.
void CWeatherRendererBench::PlaceCells()
{
    int32_t iCell = 0;
    for (SWeatherBlock& rxBlock : m_xWeather.Blocks()) {
        rxBlock.m_iTexture = -1;
        for (size_t i = 0; i < rxBlock.m_vxCells.size(); ++i) {
            SWeatherCell& rxCell = rxBlock.m_vxCells[i];
            // The reset comes before the skip, so cells beyond the sixteenth also lose their
            // earlier contents.
            rxCell = SWeatherCell{};
            if (i >= static_cast<size_t>(kiWeatherBenchCellsPerBlock) || iCell >= kiWeatherBenchCells) {
                continue;
            }
            rxCell.m_bFree = false;
            // Gives x from 40 to 239, y from -64 to 64 and z from 20 to 44, all in front of an eye
            // that looks along positive X. Cell 17, for example, has 629 % 200 = 29 and lands at
            // (69, -64, 32).
            rxCell.m_vPos =
                Vec3(40.0f + static_cast<float>((iCell * 37) % 200), static_cast<float>(iCell % 17) * 8.0f - 64.0f,
                     20.0f + static_cast<float>(iCell % 5) * 6.0f);
            rxCell.m_iFlakes = kiWeatherBenchFlakes;
            // Neighbouring cells start 29 flakes apart and draw 24. Cell 241 starts at 6989 and
            // reaches flake 7012, the highest one used, so the flake buffer must hold at least
            // 7013. Cell 242 wraps round to 18.
            rxCell.m_iFirstFlake = (iCell * 29) % 7000;
            // The pointer refers into the block's own vector and holds only while that vector is
            // not resized.
            m_vpkSorted.push_back(&rxCell);
            ++iCell;
        }
    }
    // The squared distance sorts in the same order as the distance and saves the root.
    const auto Dist2 = [this](const SWeatherCell* p_pkCell) {
        const Vec3 vD(p_pkCell->m_vPos.x - m_vEye.x, p_pkCell->m_vPos.y - m_vEye.y, p_pkCell->m_vPos.z - m_vEye.z);
        return vD.x * vD.x + vD.y * vD.y + vD.z * vD.z;
    };
    // Cells at equal distance keep the order in which they were placed.
    std::stable_sort(m_vpkSorted.begin(), m_vpkSorted.end(),
                     [&](const SWeatherCell* p_pkA, const SWeatherCell* p_pkB) { return Dist2(p_pkA) > Dist2(p_pkB); });
}

bool CWeatherRendererBench::MakeRawBuffer()
{
    const std::vector<SWeatherFlake>& krvxFlakes = m_xRenderer.GetFlakes();
    const UINT iBytes = static_cast<UINT>(krvxFlakes.size() * sizeof(SWeatherFlake));
    IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
    // The points usage is needed for drawing point sprites from the buffer. If the Lock below
    // fails, the buffer stays in the member and the destructor releases it.
    if (FAILED(pxD3D->CreateVertexBuffer(iBytes, D3DUSAGE_WRITEONLY | D3DUSAGE_POINTS, kiWeatherBenchFvf,
                                         D3DPOOL_MANAGED, &m_pxRawFlakes, nullptr))) {
        return false;
    }
    void* pData = nullptr;
    if (FAILED(m_pxRawFlakes->Lock(0, iBytes, &pData, 0))) {
        return false;
    }
    std::memcpy(pData, krvxFlakes.data(), iBytes);
    m_pxRawFlakes->Unlock();
    return true;
}

int64_t CWeatherRendererBench::RunRenderer()
{
    CUpdateContext xCtx;
    CRenderContext xRCtx;
    // Pass 0 is driven by hand, in the order in which Start added its modules.
    m_xMatRenderer.OnPreRender(xCtx, xRCtx);
    m_xRenderMgr.OnPreRender(xCtx, xRCtx);
    m_pxDevice->BeginScene(true);
    m_xRenderer.PresentPass(xCtx, xRCtx);
    m_pxDevice->EndScene();
    WeatherBenchFinish(m_pxDevice->GetD3DDevice());
    // In a point list each point is one primitive, so this number can be compared with cells times
    // flakes.
    return m_pxDevice->GetPrimitivesThisFrame();
}

void CWeatherRendererBench::RunRaw()
{
    IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
    // The plane keeps points whose z plus the fourth value is not negative. That value is taken
    // from the renderer, so both ways clip at the same height.
    const float afPlane[4] = {0.0f, 0.0f, 1.0f, m_xRenderer.GetClipPlane()[3]};
    pxD3D->BeginScene();
    pxD3D->SetVertexShader(nullptr);
    pxD3D->SetPixelShader(nullptr);
    pxD3D->SetTexture(0, nullptr);
    pxD3D->SetFVF(kiWeatherBenchFvf);
    pxD3D->SetStreamSource(0, m_pxRawFlakes, 0, sizeof(SWeatherFlake));
    // The states are set and reset for each cell although their values do not change. Moving them
    // out of the loop would leave the reference with less work per draw.
    for (const SWeatherCell* pkCell : m_vpkSorted) {
        D3DMATRIX xSaved;
        pxD3D->GetTransform(D3DTS_WORLD, &xSaved);
        D3DMATRIX xWorld = {};
        // Scales the flakes by 64 and then moves them to the cell. Direct3D keeps the translation
        // in the fourth row, so a flake at x 0.5 in a cell at x 40 ends up at 72.
        xWorld._11 = xWorld._22 = xWorld._33 = 64.0f;
        xWorld._41 = pkCell->m_vPos.x;
        xWorld._42 = pkCell->m_vPos.y;
        xWorld._43 = pkCell->m_vPos.z;
        xWorld._44 = 1.0f;
        pxD3D->SetTransform(D3DTS_WORLD, &xWorld);
        pxD3D->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
        pxD3D->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
        pxD3D->SetRenderState(D3DRS_POINTSIZE_MIN, WeatherBenchBits(0.0f));
        pxD3D->SetRenderState(D3DRS_POINTSCALE_A, WeatherBenchBits(0.0f));
        pxD3D->SetRenderState(D3DRS_POINTSCALE_B, WeatherBenchBits(0.0f));
        // With A and B at zero only the squared distance counts, so a sprite's size falls off as
        // one over the distance. Twice as far away means half as large.
        pxD3D->SetRenderState(D3DRS_POINTSCALE_C, WeatherBenchBits(0.5f));
        pxD3D->SetClipPlane(0, afPlane);
        pxD3D->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
        pxD3D->DrawPrimitive(D3DPT_POINTLIST, static_cast<UINT>(pkCell->m_iFirstFlake),
                             static_cast<UINT>(pkCell->m_iFlakes));
        pxD3D->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
        pxD3D->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
        pxD3D->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
        pxD3D->SetTransform(D3DTS_WORLD, &xSaved);
    }
    pxD3D->EndScene();
    WeatherBenchFinish(pxD3D);
    // The device's state cache no longer knows what is set.
    m_pxDevice->GetStateCache().Invalidate();
}

}  // namespace

int RunWeatherRendererBench()
{
    CWeatherRendererBench xBench;
    if (!xBench.Start()) {
        std::printf("weather bench: no device\n");
        return 1;
    }
    constexpr int64_t kiPoints = int64_t(kiWeatherBenchCells) * kiWeatherBenchFlakes;
    // An untimed frame first proves that all 6144 points are drawn. With some of them missing, the
    // ratio would compare unequal amounts of work.
    if (const int64_t iPoints = xBench.RunRenderer(); iPoints != kiPoints) {
        std::printf("weather bench: %lld of %lld points drawn\n", static_cast<long long>(iPoints),
                    static_cast<long long>(kiPoints));
        return 1;
    }
    // Rounds alternate between the two, so that the load of a shared
    // machine falls on both alike.
    double fOurs = 1e30, fRaw = 1e30;
    for (int32_t iRound = 0; iRound < 30; ++iRound) {
        fOurs = std::min(fOurs, bench::BestSeconds(1, [&] { bench::Keep(xBench.RunRenderer()); }));
        fRaw = std::min(fRaw, bench::BestSeconds(1, [&] { xBench.RunRaw(); }));
    }
    bench::PrintRatio("weather frame, 256 cells", "raw D3D9", fOurs, fRaw);
    return 0;
}
