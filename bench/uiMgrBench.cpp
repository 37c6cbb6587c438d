// The UI manager's decorations, 200 popup texts over 20 distinct texts and
// 50 feedback frames, against the same quads and rings drawn with
// DrawPrimitiveUP, one call per text texture and one per ring; each frame
// finished on the device (an event query), on a hidden window.
#include "benchHarness.h"
#include "clnGui/win/clnUIMgr.h"
#include "veskCore/veskDeviceModule.h"
#include "veskCore/veskModule.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureAtlas.h"
#include "veskCore/win/veskTextureMgr.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yConfig.h"

#include <windows.h>

#include <d3d9.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Prepares one scene twice and times drawing it both ways. Start() brings up the modules, fills
// the UI manager with popup texts and frames, and then has BuildReference() turn the same texts
// and frame positions into ready vertex arrays. RunOurs() lets the UI manager draw its
// decorations, RunReference() sends the arrays straight to the device, and both wait for the GPU
// after each frame. Start() has to succeed first, as both rely on its device. The arrays are a
// snapshot: texts added later would not reach them.
constexpr int32_t kiUIBenchTexts = 200;
constexpr int32_t kiUIBenchDistinct = 20;
constexpr int32_t kiUIBenchFrames = 50;
constexpr int32_t kiUIBenchRounds = 20;

// Already in screen space, with the members in the order that D3DFVF_XYZRHW, DIFFUSE and TEX1
// demand; a reordered member would be misread.
struct SUIBenchVertex
{
    float m_fX, m_fY, m_fZ, m_fRhw;
    uint32_t m_iColor;
    float m_fU, m_fV;
};

// Waits until the device has passed the event, so a round's time includes the GPU's work. Without
// an event query it returns at once.
void UIBenchFinish(IDirect3DDevice9* p_pxD3D)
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

YConfig::CBaseFolders UIBenchFolders()
{
    // GetTempPathA() ends its path with a backslash, so the folder name can be appended directly.
    // On failure the zeroed buffer leaves a relative path.
    char acTemp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, acTemp);
    const std::string sBase = std::string(acTemp) + "tl_uimgr_bench";
    YConfig::CBaseFolders xBase;
    xBase.m_sProgramFiles = (sBase + "/prog").c_str();
    xBase.m_sCommonAppData = (sBase + "/common").c_str();
    xBase.m_sUserAppData = (sBase + "/user").c_str();
    xBase.m_sDocuments = (sBase + "/docs").c_str();
    xBase.m_sTemp = (sBase + "/tmp").c_str();
    return xBase;
}

class CUIBench
{
public:
    CUIBench() : m_xConfig(UIBenchFolders(), "TLBench", "UIMgr") {}
    ~CUIBench()
    {
        // The UI manager was initialised with m_xMgr and goes before it; the window outlasts both
        // shutdowns, as the device was given that window.
        m_xUI.Shutdown();
        m_xMgr.Shutdown();
        if (m_hWindow != nullptr) {
            DestroyWindow(m_hWindow);
        }
    }

    bool Start()
    {
        m_hWindow = CreateWindowA("STATIC", "ui bench", WS_POPUP, 0, 0, 512, 512, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        if (m_hWindow == nullptr) {
            return false;
        }
        m_xMgr.SetPassCount(3);
        m_xMgr.AddModule(&m_xGraphics, true);
        auto* pxDeviceParam = new CDeviceModuleParam(&m_xMgr);
        pxDeviceParam->m_pWindow = m_hWindow;
        m_xMgr.AddParam(pxDeviceParam);
        m_xMgr.AddModule(&m_xTextures, true);
        auto* pxTextureParam = new CTextureMgrParam(&m_xMgr);
        pxTextureParam->m_sFolder = ".";
        m_xMgr.AddParam(pxTextureParam);
        m_xMgr.AddModule(&m_xMaterials, true);
        m_xMgr.AddModuleToPass(2, &m_xRenderer, true);
        m_xUI.Init(m_xMgr, ".", 512, 512, m_xConfig);
        // Modules, their parameters and the UI manager are all in place before the start; the
        // device is fetched only afterwards.
        m_xMgr.StartModules();
        m_pxDevice = m_xGraphics.GetDevice();
        if (m_pxDevice == nullptr || !m_xUI.GetRender().HasStream()) {
            return false;
        }
        m_xUI.GetRender().GetPopupTexts().Fade(0);
        for (int32_t i = 0; i < kiUIBenchTexts; ++i) {
            // Only 20 strings occur, "+5 gold" to "+195 gold": text 23 repeats text 3, "+35 gold".
            const YStr sText(("+" + std::to_string(10 * (i % kiUIBenchDistinct) + 5) + " gold").c_str());
            // The steps of 37 and 53 modulo 470 scatter the texts over 20 to 489, inside the
            // 512-pixel window: text 13 lands at (31, 239).
            if (!m_xUI.AddPopupText(sText, 1000.0f, 20 + (i * 37) % 470, 20 + (i * 53) % 470, "Arial", 16)) {
                return false;
            }
        }
        for (int32_t i = 0; i < 50; ++i) {
            // Ten columns by five rows: frame 23 starts at (160, 210). BuildReference() repeats
            // this formula and the size of 30 x 60, so both places have to change together.
            const int32_t iX = 10 + (i % 10) * 50, iY = 10 + (i / 10) * 100;
            m_xUI.AddFeedbackFrameScreen(YRct(iX, iY, iX + 30, iY + 60), 6, YColor(0xFFFF0000u), YColor(0xFF0000FFu));
        }
        // Comes after the texts are in, because it reads them and their textures back.
        BuildReference();
        return true;
    }

    void RunOurs()
    {
        for (int32_t iFrame = 0; iFrame < kiUIBenchFrames; ++iFrame) {
            m_pxDevice->BeginScene(true);
            m_xUI.GetRender().DrawDecorations();
            m_pxDevice->EndScene();
            UIBenchFinish(m_pxDevice->GetD3DDevice());
        }
        bench::Keep(m_xUI.GetRender().GetLastDrawCalls());
    }

    void RunReference()
    {
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        for (int32_t iFrame = 0; iFrame < kiUIBenchFrames; ++iFrame) {
            m_pxDevice->BeginScene(true);
            pxD3D->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
            pxD3D->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            pxD3D->SetRenderState(D3DRS_ZENABLE, FALSE);
            // One call per texture, however many texts share it. Three vertices make a triangle,
            // so the 54 vertices of a text count as 18.
            for (const auto& [pxTexture, axQuads] : m_xQuadsByTexture) {
                pxD3D->SetTexture(0, pxTexture);
                pxD3D->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(axQuads.size() / 3), axQuads.data(),
                                       sizeof(SUIBenchVertex));
            }
            // The rings use no texture, so the last text's page is unbound first.
            pxD3D->SetTexture(0, nullptr);
            for (const std::vector<SUIBenchVertex>& krRing : m_axRings) {
                // A strip of n vertices holds n - 2 triangles: ten give the 8 asked for here.
                pxD3D->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 8, krRing.data(), sizeof(SUIBenchVertex));
            }
            m_pxDevice->EndScene();
            UIBenchFinish(pxD3D);
        }
        pxD3D->SetTexture(0, nullptr);
        bench::Keep(static_cast<long long>(m_xQuadsByTexture.size()));
    }

    // Counts page textures, so strings placed on the same page count once.
    int32_t NumTextures() const { return static_cast<int32_t>(m_xQuadsByTexture.size()); }

private:
    // Nine quads per text (eight outline passes and the text), as triangle
    // lists grouped by texture; one strip of ten vertices per ring.
    void BuildReference()
    {
        for (const cln::SPopupText& krText : m_xUI.GetRender().GetPopupTexts().GetTexts()) {
            const CTextTexture* pkTex = m_xTextures.GetTextTexture(krText.m_iTexture);
            // Texts whose texture or page is missing are left out of the reference.
            if (pkTex == nullptr || pkTex->m_xPageTexture.Get() == nullptr) {
                continue;
            }
            std::vector<SUIBenchVertex>& raxQuads = m_xQuadsByTexture[pkTex->m_xPageTexture->GetTexture()];
            // The text's position is its centre: a width of 40 at x = 100 spans 80 to 120.
            const float fL = krText.m_fX - pkTex->m_iWidth / 2, fT = krText.m_fY - pkTex->m_iHeight / 2;
            const float fR = fL + pkTex->m_iWidth, fB = fT + pkTex->m_iHeight;
            // The sideways shift cycles through -1, 0 and 1 pixels. The first eight passes are
            // translucent black; the opaque white one comes last, so it lies over them.
            for (int32_t iPass = 0; iPass < 9; ++iPass) {
                const float fD = static_cast<float>(iPass % 3 - 1);
                const uint32_t iColor = iPass == 8 ? 0xFFFFFFFFu : 0x78000000u;
                const SUIBenchVertex xTL{fL + fD, fT, 1, 1, iColor, pkTex->m_fLeft, pkTex->m_fTop};
                const SUIBenchVertex xTR{fR + fD, fT, 1, 1, iColor, pkTex->m_fRight, pkTex->m_fTop};
                const SUIBenchVertex xBL{fL + fD, fB, 1, 1, iColor, pkTex->m_fLeft, pkTex->m_fBottom};
                const SUIBenchVertex xBR{fR + fD, fB, 1, 1, iColor, pkTex->m_fRight, pkTex->m_fBottom};
                // Two triangles, both clockwise on the screen, which Direct3D 9 keeps under its
                // default culling.
                raxQuads.insert(raxQuads.end(), {xTL, xTR, xBL, xBL, xTR, xBR});
            }
        }
        for (int32_t i = 0; i < 50; ++i) {
            const float fX = static_cast<float>(10 + (i % 10) * 50), fY = static_cast<float>(10 + (i / 10) * 100);
            // Inner and outer point of each corner, the outer one 6 pixels further out on both
            // axes. The first corner is repeated as the fifth to close the ring.
            const float afCorners[5][4] = {{fX, fY, fX - 6, fY - 6},
                                           {fX + 30, fY, fX + 36, fY - 6},
                                           {fX + 30, fY + 60, fX + 36, fY + 66},
                                           {fX, fY + 60, fX - 6, fY + 66},
                                           {fX, fY, fX - 6, fY - 6}};
            std::vector<SUIBenchVertex> axRing;
            for (const auto& krCorner : afCorners) {
                axRing.push_back({krCorner[0], krCorner[1], 0.01f, 100.0f, 0x00FF00FFu, 0, 0});
                axRing.push_back({krCorner[2], krCorner[3], 0.01f, 100.0f, 0u, 0, 0});
            }
            m_axRings.push_back(axRing);
        }
    }

    HWND m_hWindow = nullptr;
    YConfig m_xConfig;
    CDirectGraphics m_xGraphics;
    CTextureMgr m_xTextures;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xRenderer;
    CModuleMgr m_xMgr;
    cln::CUIMgr m_xUI;
    CDXGDevice* m_pxDevice = nullptr;
    // Keyed by bare texture pointers, so good only while the texture manager keeps those pages
    // alive.
    std::map<IDirect3DTexture9*, std::vector<SUIBenchVertex>> m_xQuadsByTexture;
    std::vector<std::vector<SUIBenchVertex>> m_axRings;
};

}  // namespace

int main()
{
    CUIBench xBench;
    if (!xBench.Start()) {
        std::printf("ui manager bench: no device\n");
        return 1;
    }
    std::printf("%d popup texts on %d text textures, 50 feedback frames, %d frames a round\n", kiUIBenchTexts,
                xBench.NumTextures(), kiUIBenchFrames);
    bench::Report(
        "UI decorations", "DrawPrimitiveUP", kiUIBenchRounds, [&] { xBench.RunOurs(); },
        [&] { xBench.RunReference(); });
    return 0;
}
