// The UI canvas at 1024 x 768: a full repaint through the device operations
// and the upload of its dirty tiles, against a memcpy of the canvas bytes.
// Everywhere the upload is the tile-by-tile row copy the surface copy does;
// on Windows, when a Direct3D device can be made, also the real device's
// UploadDirtyTiles.
#include "benchHarness.h"
#include "wefa/weveTiledCanvas.h"

#include <cstring>
#include <vector>

#ifdef _WIN32
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "wefa/win/weveDXGContext.h"

#include <windows.h>
#undef CreateFont
#undef DrawText
#endif

namespace {

constexpr int32_t kiDXGBenchWidth = 1024;
constexpr int32_t kiDXGBenchHeight = 768;

// The canvas in plain memory, with 64 x 64 tile buffers standing for the
// video-memory tiles.
class CDXGBenchCanvas : public Weve::CTiledCanvas
{
public:
    CDXGBenchCanvas() : CTiledCanvas(kiDXGBenchWidth, kiDXGBenchHeight)
    {
        SetCanvasSize(kiDXGBenchWidth, kiDXGBenchHeight);
        m_aiPixels.assign(static_cast<size_t>(kiDXGBenchWidth) * kiDXGBenchHeight, 0);
        m_aiTiles.assign(static_cast<size_t>(NumTiles()) * kiTileSize * kiTileSize, 0);
    }
    void Upload()
    {
        for (int32_t i = 0; i < NumTiles(); ++i) {
            if (!IsTileDirty(i)) {
                continue;
            }
            const YRct xRect = GetTileRect(i);
            uint16_t* pTile = &m_aiTiles[static_cast<size_t>(i) * kiTileSize * kiTileSize];
            for (int32_t iY = xRect.top; iY < xRect.bottom; ++iY) {
                std::memcpy(pTile + (iY - xRect.top) * kiTileSize,
                            &m_aiPixels[static_cast<size_t>(iY) * kiDXGBenchWidth + xRect.left],
                            static_cast<size_t>(xRect.right - xRect.left) * 2);
            }
            SetTileDirty(i, false);
        }
    }
    std::vector<uint16_t> m_aiPixels;
    std::vector<uint16_t> m_aiTiles;

protected:
    bool LockCanvas(int32_t& po_riPitch, void*& po_rpBits) override
    {
        po_riPitch = kiDXGBenchWidth * 2;
        po_rpBits = m_aiPixels.data();
        return true;
    }
    void UnlockCanvas() override {}
};

// A repaint as the window manager's would give it: a background, a few
// panels and their frames.
void DXGBenchRepaint(Weve::CTiledCanvas& p_rxCanvas, int32_t p_iRound)
{
    if (!p_rxCanvas.BeginPaint()) {
        return;
    }
    p_rxCanvas.FillRect(0, 0, kiDXGBenchWidth, kiDXGBenchHeight, YColor(0xFF203040u + p_iRound), false);
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t iX = 40 + i * 120, iY = 60 + i * 70;
        p_rxCanvas.FillRect(iX, iY, iX + 100, iY + 60, YColor(0xFF808080u), false);
        p_rxCanvas.DrawRect(iX, iY, iX + 100, iY + 60, YColor(0xFFFFFFFFu));
    }
    p_rxCanvas.EndPaint(true);
}

#ifdef _WIN32
// The real device at the bench size on a hidden window; false without one.
bool DXGBenchRealDevice(std::vector<uint16_t>& p_rxSource, std::vector<uint16_t>& p_rxDest)
{
    HWND hWnd = CreateWindowExA(0, "STATIC", "dxg bench", WS_POPUP, 0, 0, kiDXGBenchWidth, kiDXGBenchHeight, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    Vesk::CModuleMgr xMgr;
    Vesk::CDirectGraphics xGraphics;
    Vesk::CTextureMgr xTextures;
    Vesk::CMaterialMgr xMaterials;
    Vesk::CMaterialRenderer xRenderer;
    Weve::CDXGContext xContext(kiDXGBenchWidth, kiDXGBenchHeight);
    xMgr.SetPassCount(1);
    xMgr.AddModule(&xGraphics, true);
    auto* pxParam = new Vesk::CDeviceModuleParam(&xMgr);
    pxParam->m_pWindow = hWnd;
    xMgr.AddParam(pxParam);
    xMgr.AddModule(&xTextures, true);
    xMgr.AddModule(&xMaterials, true);
    xMgr.AddModuleToPass(0, &xRenderer, true);
    xMgr.AddModuleToPass(0, &xContext, true);
    xMgr.StartModules();
    const bool bMade = xContext.HasCanvas() && xContext.GetSize().x == kiDXGBenchWidth;
    if (bMade) {
        int32_t iRound = 0;
        bench::Report(
            "repaint + device upload", "memcpy", 9,
            [&] {
                DXGBenchRepaint(xContext, ++iRound);
                xContext.UploadDirtyTiles();
                bench::Keep(xContext.GetUploadCount());
            },
            [&] {
                std::memcpy(p_rxDest.data(), p_rxSource.data(), p_rxSource.size() * 2);
                bench::Keep(p_rxDest[100]);
            });
    }
    xMgr.Shutdown();
    DestroyWindow(hWnd);
    return bMade;
}
#endif

}  // namespace

int main()
{
    CDXGBenchCanvas xCanvas;
    std::vector<uint16_t> aiCopy(xCanvas.m_aiPixels.size());
    int32_t iRound = 0;
    bench::Report(
        "1024x768 repaint + upload", "memcpy", 15,
        [&] {
            DXGBenchRepaint(xCanvas, ++iRound);
            xCanvas.Upload();
            bench::Keep(xCanvas.m_aiTiles[4096]);
        },
        [&] {
            std::memcpy(aiCopy.data(), xCanvas.m_aiPixels.data(), aiCopy.size() * 2);
            bench::Keep(aiCopy[100]);
        });
#ifdef _WIN32
    if (!DXGBenchRealDevice(xCanvas.m_aiPixels, aiCopy)) {
        std::printf("repaint + device upload     no Direct3D device here\n");
    }
#endif
    return 0;
}
