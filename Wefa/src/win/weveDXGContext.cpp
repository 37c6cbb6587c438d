/*
 * Draws the UI as a grid of textured quads over the 3D scene with Direct3D 9. The UI paints into
 * one system memory canvas, and the base class tracks which tiles of it are dirty. Each present
 * pass copies the dirty tiles into their own textures, then draws the tiles with a common tint.
 * Canvas, textures and quads are made together from the back buffer size and released together,
 * and drawing is skipped while they or the modules they need are absent.
 */
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "wefa/win/weveDXGContext.h"

#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yTweakHub.h"

// <windows.h> may come first in a batch; the toolkit's names stay its own.
#undef CreateFont
#undef DrawText

namespace Weve {

using namespace Vesk;

// What one tile needs on the device: the texture that receives its part of the canvas and the quad
// that places it on screen. Render2D skips a tile that lacks either.
struct CDXGContext::STileRes
{
    YRefPtr<CDXGTexture> m_xTexture;
    YRefPtr<CDXGVBuffer> m_xQuad;
};

namespace {

// One vertex of format VF_TPRUV1.
struct SDXGTileVertex
{
    float m_fX, m_fY, m_fZ, m_fRhw, m_fU, m_fV;
};

// Texel and pixel centres meet: positions half a pixel up-left, texture
// coordinates half a texel in.
constexpr float kfDXGPixelShift = 0.495f;
constexpr float kfDXGTexelShift = 0.0078125f;

const CMaterialPresets& DXGFallbackPresets()
{
    static CMaterialPresets s_xPresets;
    // The comma expression lets a static initializer run Build, so the presets are built once, on
    // the first call, and later calls only return them.
    static const bool s_bBuilt = (s_xPresets.Build(), true);
    (void)s_bBuilt;
    return s_xPresets;
}

}  // namespace

CDXGContext::CDXGContext(int32_t p_iWidth, int32_t p_iHeight) : CTiledCanvas(p_iWidth, p_iHeight)
{
    SetTextTransform(YConfig::GetGlobal().GetSetB("Global/TextFunsform", false));
    // The result is not used. The call makes sure that the static tweak exists from the first
    // context on.
    Render2DSwitch();
    Cleanup();
}

CDXGContext::~CDXGContext()
{
    Cleanup();
}

bool& CDXGContext::Render2DSwitch()
{
    static bool s_bOn = true;
    // The tweak gets the address of the same flag that Render2D reads through this method, so both
    // work on one value.
    static YTweakBool s_xTweak("RenderTests2", "CDXGContext::Render2D", &s_bOn);
    return s_bOn;
}

bool CDXGContext::HasCanvas() const
{
    return m_xCanvas.Get() != nullptr;
}

void CDXGContext::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_xDevice.BindRequired(iRow, this, ClassName());
    m_xTextures.BindRequired(iRow, this, ClassName());
    m_xRenderer.BindRequired(iRow, this, ClassName());
    // The material manager is the one binding not marked as required: ApplyTileStates falls back
    // to its own presets when it is absent.
    m_xMaterials.Bind(iRow, this);
    CreateResources();
    RegisterDevice(this);
}

void CDXGContext::Cleanup()
{
    UnregisterDevice(this);
    SetState(0);
    ReleaseResources();
}

void CDXGContext::OnDone()
{
    // Cleanup has to run while the modules are still bound; the references are dropped only after
    // the textures and buffers are gone.
    Cleanup();
    m_xDevice = CModuleRef<CDirectGraphics>();
    m_xTextures = CModuleRef<CTextureMgr>();
    m_xRenderer = CModuleRef<CMaterialRenderer>();
    m_xMaterials = CModuleRef<CMaterialMgr>();
}

bool CDXGContext::WriteConfig(CPropDB::CNode*)
{
    return true;
}

void CDXGContext::PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx)
{
    // The tiles are drawn before the base class gets the pass.
    Render2D();
    CModule::PresentPass(p_rxCtx, p_rxRCtx);
}

void CDXGContext::OnResetReleaseRessources()
{
    UnregisterDevice(this);
    ReleaseResources();
}

void CDXGContext::OnResetRecreateRessources()
{
    CreateResources();
    InvalidateAll();
}

void CDXGContext::CreateResources()
{
    CDXGDevice* pxDevice = m_xDevice.IsStarted() ? m_xDevice->GetDevice() : nullptr;
    // Without a device nothing changes, and the started state is not set.
    if (pxDevice == nullptr) {
        return;
    }
    const D3DPRESENT_PARAMETERS& krParams = pxDevice->GetPresentParams();
    // The size is set first because GetSize and NumTiles below supply the canvas dimensions and
    // the number of tile entries.
    SetCanvasSize(static_cast<int32_t>(krParams.BackBufferWidth), static_cast<int32_t>(krParams.BackBufferHeight));
    const YPnt xSize = GetSize();
    m_xCanvas =
        pxDevice->CreateSysMemTexture(static_cast<uint32_t>(xSize.x), static_cast<uint32_t>(xSize.y), kFK_A4R4G4B4);
    if (m_xCanvas.Get() == nullptr) {
        ClearTiles();
        return;
    }
    m_axTiles.assign(static_cast<size_t>(NumTiles()), STileRes());
    for (int32_t i = 0; i < NumTiles(); ++i) {
        STileRes& rxTile = m_axTiles[static_cast<size_t>(i)];
        // UpdateSurface copies from system memory to a default pool surface and does not convert,
        // so the tiles must have the same format as the canvas.
        rxTile.m_xTexture = pxDevice->CreateTexture(kiTileSize, kiTileSize, 1, D3DFMT_A4R4G4B4, false);
        // A new texture has no defined content. Marking the tile dirty makes the next upload fill
        // it.
        SetTileDirty(i, true);
        CreateTile2D(i, rxTile);
    }
    SetState(kiStarted);
}

void CDXGContext::ReleaseResources()
{
    // A reset may come while the UI paints: the canvas goes unlocked.
    if (IsPainting()) {
        EndPaint(false);
    }
    // Tiles, canvas and the base class's tile data go together, so that Render2D finds an empty
    // list and returns early.
    m_axTiles.clear();
    m_xCanvas = nullptr;
    ClearTiles();
}

bool CDXGContext::CreateTile2D(int32_t p_iTile, STileRes& p_rxTile)
{
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    if (pxDevice == nullptr) {
        return false;
    }
    p_rxTile.m_xQuad =
        pxDevice->CreateVBuffer(kVF_TPRUV1, D3DPT_TRIANGLESTRIP, 4, 0, "Weve::CDXGContext::CreateTile2D", "2D Tile", 0);
    auto* pxVertices = p_rxTile.m_xQuad.Get() != nullptr
                           ? static_cast<SDXGTileVertex*>(p_rxTile.m_xQuad->LockVertices(0, 4, false))
                           : nullptr;
    if (pxVertices == nullptr) {
        return false;
    }
    const YRct xRect = GetTileRect(p_iTile);
    const float fU = GetTileExtentU(p_iTile), fV = GetTileExtentV(p_iTile);
    // The vertices are already in screen space, so the half pixel shift is applied by hand: a tile
    // at left 0 starts at x = -0.495.
    const float fX0 = static_cast<float>(xRect.left) - kfDXGPixelShift;
    const float fY0 = static_cast<float>(xRect.top) - kfDXGPixelShift;
    // The extents are the used share of the texture. With fU at 0.5 the quad is half a tile wide
    // and its right edge samples at U = 0.5, so the unused half is not drawn.
    const float fX1 = fX0 + kiTileSize * fU, fY1 = fY0 + kiTileSize * fV;
    // The strip order is top left, top right, bottom left, bottom right; another order would fold
    // the two triangles over each other.
    pxVertices[0] = {fX0, fY0, 0.5f, 2.0f, kfDXGTexelShift, kfDXGTexelShift};
    pxVertices[1] = {fX1, fY0, 0.5f, 2.0f, fU, kfDXGTexelShift};
    pxVertices[2] = {fX0, fY1, 0.5f, 2.0f, kfDXGTexelShift, fV};
    pxVertices[3] = {fX1, fY1, 0.5f, 2.0f, fU, fV};
    p_rxTile.m_xQuad->UnlockVertices();
    return true;
}

bool CDXGContext::LockCanvas(int32_t& po_riPitch, void*& po_rpBits)
{
    return m_xCanvas.Get() != nullptr && m_xCanvas->LockRect(po_riPitch, po_rpBits, true);
}

void CDXGContext::UnlockCanvas()
{
    if (m_xCanvas.Get() != nullptr) {
        m_xCanvas->UnlockRect();
    }
}

void CDXGContext::UploadDirtyTiles()
{
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    // A locked canvas cannot be a copy source; its tiles wait a frame.
    if (pxDevice == nullptr || m_xCanvas.Get() == nullptr || IsPainting()) {
        return;
    }
    for (int32_t i = 0; i < static_cast<int32_t>(m_axTiles.size()); ++i) {
        CDXGTexture* pxTexture = m_axTiles[static_cast<size_t>(i)].m_xTexture.Get();
        if (!IsTileDirty(i) || pxTexture == nullptr) {
            continue;
        }
        IDirect3DSurface9* pxSource = nullptr;
        IDirect3DSurface9* pxDest = nullptr;
        // GetSurfaceLevel adds a reference to each surface, which is why both are released below
        // whether or not the copy worked.
        m_xCanvas->GetTexture()->GetSurfaceLevel(0, &pxSource);
        pxTexture->GetTexture()->GetSurfaceLevel(0, &pxDest);
        const YRct xRect = GetTileRect(i);
        const RECT xSource = {xRect.left, xRect.top, xRect.right, xRect.bottom};
        const POINT xAt = {0, 0};
        const CDXResult xResult = pxDevice->UpdateSurface(pxSource, &xSource, pxDest, &xAt);
        if (xResult.Failed()) {
            YLogHook::Log(kpkLogChannel, kiLogError, "DxErr: %s @ %s,%d", xResult.GetText().c_str(), __FILE__,
                          __LINE__);
        } else {
            ++m_iUploads;
        }
        if (pxSource != nullptr) {
            pxSource->Release();
        }
        if (pxDest != nullptr) {
            pxDest->Release();
        }
        // The flag is cleared after a failed copy as well, so a tile that keeps failing logs once
        // for each time it is painted, not once a frame.
        SetTileDirty(i, false);
    }
}

// Blended, untested by depth, unlit and unfogged; stage 0 takes the texel,
// stage 1 multiplies by the tint: colour doubled (MODULATE2X, so the
// default grey tint shows the canvas as painted), alpha as it is.
void CDXGContext::ApplyTileStates(CMaterialRenderer& p_rxRenderer, bool p_bOpening)
{
    const CMaterialPresets& krPresets = m_xMaterials.Get() != nullptr
                                            ? static_cast<const CMaterialPresets&>(*m_xMaterials.Get())
                                            : DXGFallbackPresets();
    if (!p_bOpening) {
        // The next frame's passes expect the default states, and no tile
        // left bound on stage 0.
        p_rxRenderer.ResetStates();
        p_rxRenderer.SetMaterial(krPresets.m_xFogOn, true);
        return;
    }
    p_rxRenderer.SetMaterial(p_rxRenderer.m_xAlphaBlend, true);
    p_rxRenderer.SetMaterial(p_rxRenderer.m_xStencilDisable, true);
    p_rxRenderer.SetMaterial(krPresets.m_xZOff, true);
    p_rxRenderer.SetMaterial(krPresets.m_xFogOff, true);
    p_rxRenderer.SetMaterial(krPresets.m_xFilterPoint0, true);
    p_rxRenderer.SetMaterial(krPresets.m_xColorModulate2xFactor1, true);
    p_rxRenderer.SetMaterial(krPresets.m_xAlphaModulateFactor1, true);
}

void CDXGContext::Render2D()
{
    // The top byte of the tint is its alpha. A tint of 0x00FFFFFF would blend to nothing, so the
    // whole pass is skipped.
    if (!Render2DSwitch() || (m_iTint >> 24) == 0 || !m_bVisible) {
        return;
    }
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    // All the checks come before Begin, so an early return cannot leave the render section open.
    if (pxDevice == nullptr || m_xTextures.Get() == nullptr || m_xRenderer.Get() == nullptr || m_axTiles.empty()) {
        return;
    }
    CRenderSection xSection("Wefa", pxDevice);
    xSection.Begin();
    // Uploading before drawing lets tiles painted since the last frame show in this one.
    UploadDirtyTiles();
    ApplyTileStates(*m_xRenderer.Get(), true);
    for (STileRes& rxTile : m_axTiles) {
        if (rxTile.m_xTexture.Get() == nullptr || rxTile.m_xQuad.Get() == nullptr) {
            continue;
        }
        m_xTextures->SetTexture(YRefPtr<CDXGBaseTexture>(rxTile.m_xTexture.Get()), 0);
        // The tint travels as the texture factor, which the stage 1 presets multiply with the
        // texel.
        pxDevice->SetRenderState(D3DRS_TEXTUREFACTOR, m_iTint);
        pxDevice->DrawVBuffer(rxTile.m_xQuad.Get());
        ++m_iDraws;
    }
    // The closing call must follow the last draw, as it puts back the states that the opening call
    // changed.
    ApplyTileStates(*m_xRenderer.Get(), false);
    xSection.End();
}

}  // namespace Weve
