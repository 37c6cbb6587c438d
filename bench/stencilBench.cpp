// The stencil fog of war's lid pass for 200 fogged tiles with three layers
// against writing the same number of quads through the same stream
// directly, each frame finished on the device (an event query), on a
// hidden window.
#include "benchHarness.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskDeviceModule.h"
#include "veskCore/veskModule.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/veskFOWLandscape.h"
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/effects/win/veskFOWRenderer.h"
#include "veskGfx/effects/win/veskStencilShapeRenderer.h"

#include <windows.h>

#include <d3d9.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace Vesk;

namespace {

// Sets up a device on an unshown popup window, the fog modules, and two small modules that offer a
// sloping ground and a fixed tile list. Start() has to succeed before Run() is used, since Run()
// relies on the device and the lid stream. Run() draws a batch of frames either through the fog
// renderer or through WriteQuads(), which share one material renderer and one stream. The triangle
// counts go back to main(), which times nothing if either way drew none.
constexpr int32_t kiStencilBenchTiles = 200;
constexpr int32_t kiStencilBenchBlocks = 20;
constexpr int32_t kiStencilBenchLayers = 3;
constexpr int32_t kiStencilBenchFrames = 20;

// Blocks until the GPU has worked through the commands issued so far, so that a frame's time
// includes its drawing and not just its submission. If the event query can't be created, it
// returns at once without waiting.
void StencilBenchFinish(IDirect3DDevice9* p_pxD3D)
{
    IDirect3DQuery9* pxQuery = nullptr;
    if (FAILED(p_pxD3D->CreateQuery(D3DQUERYTYPE_EVENT, &pxQuery))) {
        return;
    }
    pxQuery->Issue(D3DISSUE_END);
    // GetData() gives S_FALSE while the event is pending. The flush flag pushes queued commands to
    // the GPU, without which the event might never be reached; S_OK or an error such as a lost
    // device ends the loop.
    while (pxQuery->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {
    }
    pxQuery->Release();
}

class CStencilBenchTerrain : public CModule, public IFOWTerrain
{
public:
    static const CEvtClass& ModuleID()
    {
        static const CEvtClass s_xId("TERRAIN");
        return s_xId;
    }
    int32_t GetKind() const override { return MK_WorldData; }
    const char* GetName() const override { return "Terrain"; }
    const CEvtClass& GetID() const override { return ModuleID(); }
    void OnInit(CModuleParam*) override { SetState(kiStarted); }
    int32_t GetBlocksX() const override { return kiStencilBenchBlocks; }
    int32_t GetBlocksY() const override { return kiStencilBenchBlocks; }
    // A tilted plane: over the 640 x 640 field it rises from 20 to 20 + 6.4 + 12.8 = 39.2, just
    // under the height of 40 that WriteQuads() uses.
    float GetGroundHeight(float p_fX, float p_fY) const override { return 20.0f + 0.01f * p_fX + 0.02f * p_fY; }
    CEvtSource& GetTerrainEvents() override { return m_xEvents; }

    CEvtSource m_xEvents;
};

class CStencilBenchTiles : public CModule, public IFOWDrawnTiles
{
public:
    static const CEvtClass& ModuleID()
    {
        static const CEvtClass s_xId("SCAPERND");
        return s_xId;
    }
    // Fills an array of 56-byte tile records, zero except for the block position, two int16_t at
    // byte 2. Tiles run row by row over 20 blocks, so tile 45 sits at (5, 2) and the last, 199, at
    // (19, 9).
    CStencilBenchTiles() : m_viTiles(kiStencilBenchTiles * 56, 0)
    {
        for (int16_t i = 0; i < kiStencilBenchTiles; ++i) {
            const int16_t aiPos[2] = {static_cast<int16_t>(i % kiStencilBenchBlocks),
                                      static_cast<int16_t>(i / kiStencilBenchBlocks)};
            std::memcpy(&m_viTiles[static_cast<size_t>(i) * 56 + 2], aiPos, sizeof aiPos);
        }
    }
    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "ScapeRenderer"; }
    const CEvtClass& GetID() const override { return ModuleID(); }
    const uint8_t* GetDrawnTiles() const override { return m_viTiles.data(); }
    int32_t NumDrawnTiles() const override { return kiStencilBenchTiles; }
    float GetWaterLevel() const override { return 0.0f; }

    std::vector<uint8_t> m_viTiles;
};

// Copied bytewise into the lid stream, so its 16 bytes, position then colour, have to match the
// stream's vertex layout.
struct SStencilBenchVertex
{
    float m_fX, m_fY, m_fZ;
    uint32_t m_iColor;
};

class CStencilBench
{
public:
    bool Start()
    {
        m_hWindow = CreateWindowA("STATIC", "stencil bench", WS_POPUP, 0, 0, 256, 256, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        if (m_hWindow == nullptr) {
            return false;
        }
        auto* pxParam = new CDeviceModuleParam(&m_xMgr);
        pxParam->m_pWindow = m_hWindow;
        m_xMgr.AddModule(&m_xGraphics, true);
        // The window reaches the device through this parameter, so it is added before
        // StartModules().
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
        // Every cell fogged.
        m_xMgr.AddModule(&m_xMap, true);
        m_xMap.OnInit(nullptr);
        // Two fog cells per block side: 40 x 40 cells for 20 x 20 blocks, hence four cells per
        // tile.
        m_xMap.Init(2 * kiStencilBenchBlocks, 2 * kiStencilBenchBlocks);
        m_xMgr.AddModule(&m_xTerrain, true);
        m_xMgr.AddModule(&m_xMaterials, true);
        m_xMgr.SetPassCount(1);
        for (CModule* pxModule : {static_cast<CModule*>(&m_xMatRenderer), static_cast<CModule*>(&m_xTiles),
                                  static_cast<CModule*>(&m_xShapes), static_cast<CModule*>(&m_xFog)}) {
            m_xMgr.AddModuleToPass(0, pxModule, true);
        }
        CDefaultModuleParam xParam(&m_xMgr, 0);
        // These modules joined after StartModules() had run, so OnInit() is called by hand.
        // m_xTiles is left out: its list is complete once its constructor has run.
        for (CModule* pxModule : {static_cast<CModule*>(&m_xTerrain), static_cast<CModule*>(&m_xMaterials),
                                  static_cast<CModule*>(&m_xMatRenderer), static_cast<CModule*>(&m_xShapes),
                                  static_cast<CModule*>(&m_xFog)}) {
            pxModule->OnInit(&xParam);
        }
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        // Run() calls the fog renderer directly and never runs a manager pass, so the material
        // renderer's pre-render step is done here, once.
        m_xMatRenderer.OnPreRender(xCtx, xRCtx);
        m_xFog.SetLook(10.0f, kiStencilBenchLayers, 10.0f);
        CCameraParams xCamera;
        xCamera.SetLookAt(Vec3(320, 100, 300), Vec3(320, 300, 0), Vec3(0, 1, 0));
        m_pxDevice->ApplyCamera(xCamera);
        // WriteQuads() dereferences this stream without a test of its own, so a missing one has to
        // fail the start.
        return m_xFog.GetLidStream() != nullptr;
    }

    ~CStencilBench()
    {
        // The modules end before the window goes, since the device was given that window. This
        // also runs after a failed Start(), when the window may be null.
        m_xMgr.Shutdown();
        if (m_hWindow != nullptr) {
            DestroyWindow(m_hWindow);
        }
    }

    // The triangles drawn in the frames.
    int64_t Run(bool p_bLids)
    {
        int64_t iTriangles = 0;
        for (int32_t iFrame = 0; iFrame < kiStencilBenchFrames; ++iFrame) {
            m_pxDevice->BeginScene(true);
            if (p_bLids) {
                m_xFog.Render();
            } else {
                WriteQuads();
            }
            m_pxDevice->EndScene();
            StencilBenchFinish(m_pxDevice->GetD3DDevice());
            // Read after EndScene() and before the next BeginScene(), while the count still
            // belongs to this frame.
            iTriangles += m_pxDevice->GetPrimitivesThisFrame();
        }
        return iTriangles;
    }

private:
    // Four quads per cell, four cells per tile, per layer.
    void WriteQuads()
    {
        CDXGVStream& rxStream = *m_xFog.GetLidStream();
        m_xMatRenderer.SetMaterialByID(-1, 0, 0);
        m_xMatRenderer.SetMaterial(m_xMatRenderer.m_xStencilInvert, true);
        // That is 200 * 4 * 4 * 3 = 9600 quads, or 19200 triangles a frame if every lock succeeds.
        const int32_t iQuads = kiStencilBenchTiles * 4 * 4 * kiStencilBenchLayers;
        for (int32_t q = 0; q < iQuads; ++q) {
            // A full stream is drawn and marked as drawn before four more vertices are asked for,
            // so one frame may take several draw calls.
            if (rxStream.GetWrittenVertices() + 4 > rxStream.GetVertexCapacity()) {
                m_pxDevice->DrawStream(rxStream, true);
                rxStream.MarkDrawn();
            }
            // Indices count from the start of the stream, so the base is taken before this quad is
            // added. With a base of 8 the triangles are 8, 9, 10 and 8, 10, 11.
            const uint32_t iBase = rxStream.GetWrittenVertices();
            void* pVertices = nullptr;
            uint16_t* piIndices = nullptr;
            if (!rxStream.Lock(4, 6, pVertices, piIndices)) {
                continue;
            }
            // Quads of 8 x 8 units, 80 to a row: q = 100 lands at (160, 8). After 80 rows the
            // pattern starts over, so quads 6400 to 9599 lie on top of the first 40 rows.
            const float fX = static_cast<float>(8 * (q % 80));
            const float fY = static_cast<float>(8 * ((q / 80) % 80));
            const SStencilBenchVertex axQuad[4] = {{fX, fY, 40.0f, 0xFFFFFFFFu},
                                                   {fX + 8, fY, 40.0f, 0xFFFFFFFFu},
                                                   {fX + 8, fY + 8, 40.0f, 0xFFFFFFFFu},
                                                   {fX, fY + 8, 40.0f, 0xFFFFFFFFu}};
            std::memcpy(pVertices, axQuad, sizeof axQuad);
            const uint16_t iB = static_cast<uint16_t>(iBase);
            const uint16_t aiTris[6] = {iB, static_cast<uint16_t>(iB + 1), static_cast<uint16_t>(iB + 2),
                                        iB, static_cast<uint16_t>(iB + 2), static_cast<uint16_t>(iB + 3)};
            std::memcpy(piIndices, aiTris, sizeof aiTris);
            rxStream.Unlock(0, 0);
        }
        // Quads written since the last full stream still need their draw; without it the tail of
        // the frame would be missing.
        m_pxDevice->DrawStream(rxStream, true);
        rxStream.MarkDrawn();
        m_xMatRenderer.SetMaterial(m_xMatRenderer.m_xStencilDisable, true);
    }

    HWND m_hWindow = nullptr;
    // Modules before the manager, whose shutdown ends them.
    CDirectGraphics m_xGraphics;
    CTextureMgr m_xTextures;
    CFOWMap m_xMap;
    CStencilBenchTerrain m_xTerrain;
    CStencilBenchTiles m_xTiles;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CStencilShapeRenderer m_xShapes;
    CFOWRenderer m_xFog;
    CModuleMgr m_xMgr;
    CDXGDevice* m_pxDevice = nullptr;
};

}  // namespace

int main()
{
    CStencilBench xBench;
    if (!xBench.Start()) {
        std::printf("stencil bench: no device\n");
        return 1;
    }
    // One untimed batch each shows that both ways draw, and keeps first-use costs out of the timed
    // rounds.
    const int64_t iLids = xBench.Run(true);
    const int64_t iQuads = xBench.Run(false);
    if (iLids <= 0 || iQuads <= 0) {
        std::printf("stencil bench: %lld lid and %lld quad triangles drawn\n", static_cast<long long>(iLids),
                    static_cast<long long>(iQuads));
        return 1;
    }
    std::printf("(%lld lid, %lld quad triangles)\n", static_cast<long long>(iLids), static_cast<long long>(iQuads));
    // Rounds alternate between the two, so that the load of a shared
    // machine falls on both alike.
    double fLids = 1e30, fQuads = 1e30;
    // Each round times one batch of either way, and min keeps the fastest of the ten; the start
    // value of 1e30 loses to the first real time.
    for (int32_t iRound = 0; iRound < 10; ++iRound) {
        fLids = std::min(fLids, bench::BestSeconds(1, [&] { bench::Keep(xBench.Run(true)); }));
        fQuads = std::min(fQuads, bench::BestSeconds(1, [&] { bench::Keep(xBench.Run(false)); }));
    }
    bench::PrintRatio("FOW lids, 200 tiles x 3 layers", "same quads written directly", fLids, fQuads);
    return 0;
}
