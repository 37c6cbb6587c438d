/*
 * Draws a background video as textured tiles, with black bars where the picture does not fill the
 * height. OnBeginFrame advances the playback object, which hands pixels back through LockTile and
 * UnlockTile; PresentPass then asks the same object for a layout and draws it. The tiles and the
 * vertex stream exist between CreateResources and ReleaseResources, which also run around a device
 * reset. Pixels go straight into the tiles, or through system memory copies when dynamic textures
 * are unavailable or that path is forced.
 */
#include "clnApp/win/clnVideoBinkRenderer.h"

#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"

#include "yem/yTweakHub.h"

#include <cstring>

namespace ZEM {

namespace {

// Vertex format 18: pre-transformed position, colour, one pair of
// texture coordinates.
struct SBinkVertex
{
    // WriteQuad copies these structs raw into the stream, so the field order and the size of 28
    // bytes must stay in step with the vertex format.
    float m_fX, m_fY, m_fZ, m_fRhw;
    uint32_t m_iColour;
    float m_fU, m_fV;
};

// Room for four quads at 4 vertices and 6 indices apiece. Tiles are flushed one by one, so the
// bars are what share a batch.
constexpr uint32_t kiBinkStreamVertices = 16;
constexpr uint32_t kiBinkStreamIndices = 24;
constexpr uint32_t kiBinkBarColour = 0xFF000000u;
// Half a texel in from the edges of a 256 texel tile.
constexpr float kfBinkUVLow = 1.0f / 512.0f;
// 255.5 / 256, as the low end is 0.5 / 256: the quad's edges meet the centres of the outermost
// texels, so filtering does not reach across the tile's border.
constexpr float kfBinkUVHigh = 511.0f / 512.0f;
// Corners run top left, top right, bottom left, bottom right. Both triangles, 0-1-2 and 1-3-2,
// wind the same way.
constexpr uint16_t kaiBinkQuadIndices[6] = {0, 1, 2, 1, 3, 2};

// The tweak holds the address of s_bSkip, so both are function statics; the first call registers
// it.
bool& BinkSkipPresentSwitch()
{
    static bool s_bSkip = false;
    static YTweakBool s_xTweak(CBinkRenderer::kpkTweakGroup, CBinkRenderer::kpkTweakSkip, &s_bSkip);
    return s_bSkip;
}

}  // namespace

// The host is an interface held by reference, so it has to outlive this object.
CBinkRenderer::CBinkRenderer(cln::IBinkHost& p_rxHost) : m_rxHost(p_rxHost), m_xPlayback(p_rxHost) {}

CBinkRenderer::~CBinkRenderer()
{
    // The vendor's sound output reset has no counterpart: the layer plays
    // no sound.
    m_xPlayback.Close();
    ReleaseResources();
}

void CBinkRenderer::OnInit(Vesk::CModuleParam* p_pxParam)
{
    // Without parameters the modules are bound with row -1.
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_xDevice.BindRequired(iRow, this, ClassName());
    m_xRenderer.Bind(iRow, this);
    m_xTextures.Bind(iRow, this);
    m_xMaterials.Bind(iRow, this);
    SetState(kiStarted);
    CreateResources();
}

void CBinkRenderer::OnDone()
{
    SetState(0);
    // The stream and tiles go before the reference to the device that made them.
    ReleaseResources();
    m_xDevice = Vesk::CModuleRef<Vesk::CDirectGraphics>();
    m_xRenderer = Vesk::CModuleRef<Vesk::CMaterialRenderer>();
    m_xTextures = Vesk::CModuleRef<Vesk::CTextureMgr>();
    m_xMaterials = Vesk::CModuleRef<Vesk::CMaterialMgr>();
}

bool CBinkRenderer::WriteConfig(CPropDB::CNode* /*p_pxNode*/)
{
    return true;
}

void CBinkRenderer::ReadConfig(CPropDB::CNode* /*p_pxNode*/) {}

// Direct3D 9 refuses a reset while default pool resources are alive. Playback itself is left alone
// and keeps its place in the video.
void CBinkRenderer::OnResetReleaseRessources()
{
    ReleaseResources();
}

void CBinkRenderer::OnResetRecreateRessources()
{
    CreateResources();
}

void CBinkRenderer::CreateResources()
{
    Vesk::CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    if (pxDevice == nullptr) {
        return;
    }
    m_xWriter.SetStream(pxDevice->CreateVStream(Vesk::kVF_TPRDUV1, D3DPT_TRIANGLELIST, kiBinkStreamVertices,
                                                kiBinkStreamIndices, "ZEM::CBinkRenderer::Init", "BinkVideo", 0));
    // Decided anew at each creation, so the upload path is settled again after a reset.
    m_bSysMemUploads = m_bSysMemForced || !pxDevice->HasDynamicTextures();
    for (uint32_t i = 0; i < cln::kiBinkTileCount; ++i) {
        // The last argument is true when the tile itself will be locked. Otherwise a system memory
        // texture of the same size takes the pixels.
        m_axTiles[i] =
            pxDevice->CreateTexture(cln::kiBinkTileSide, cln::kiBinkTileSide, 1, D3DFMT_A8R8G8B8, !m_bSysMemUploads);
        if (m_bSysMemUploads) {
            m_axUploads[i] =
                pxDevice->CreateSysMemTexture(cln::kiBinkTileSide, cln::kiBinkTileSide, Vesk::kFK_A8R8G8B8);
        }
    }
}

void CBinkRenderer::ReleaseResources()
{
    // WriteQuad leaves the writer locked until a flush, so an open lock is given back before the
    // stream is dropped.
    if (m_xWriter.IsLocked()) {
        m_xWriter.Unlock();
    }
    m_xWriter.SetStream(nullptr);
    for (uint32_t i = 0; i < cln::kiBinkTileCount; ++i) {
        m_axTiles[i] = nullptr;
        m_axUploads[i] = nullptr;
    }
}

Vesk::CDXGTexture* CBinkRenderer::GetTile(uint32_t p_iTile) const
{
    return p_iTile < cln::kiBinkTileCount ? m_axTiles[p_iTile].Get() : nullptr;
}

void CBinkRenderer::Switch(const char* p_pkPath, bool p_bFade)
{
    // Switch and FrameUpdate both get the host's seconds, so fades are measured on one clock.
    m_xPlayback.Switch(p_pkPath, p_bFade, m_rxHost.GetTimeSec());
}

void CBinkRenderer::OnBeginFrame(Vesk::CUpdateContext& /*p_rxCtx*/)
{
    m_xPlayback.FrameUpdate(m_rxHost.GetTimeSec(), *this);
}

// Returns null on failure and leaves the pitch untouched. The caller may unlock a tile only after
// a successful lock, because UnlockTile does not check again.
void* CBinkRenderer::LockTile(uint32_t p_iTile, uint32_t& po_riPitch)
{
    // A plain tile cannot be locked: without its copy it is not filled.
    if (p_iTile >= cln::kiBinkTileCount || m_axTiles[p_iTile].Get() == nullptr ||
        (m_bSysMemUploads && m_axUploads[p_iTile].Get() == nullptr)) {
        return nullptr;
    }
    int32_t iPitch = 0;
    void* pBits = nullptr;
    const bool bLocked = m_bSysMemUploads ? m_axUploads[p_iTile]->LockRect(iPitch, pBits, true)
                                          : m_axTiles[p_iTile]->LockRect(iPitch, pBits, true);
    if (!bLocked || iPitch <= 0) {
        return nullptr;
    }
    po_riPitch = static_cast<uint32_t>(iPitch);
    return pBits;
}

void CBinkRenderer::UnlockTile(uint32_t p_iTile)
{
    if (m_bSysMemUploads) {
        m_axUploads[p_iTile]->UnlockRect();
        // The copy is unlocked first; only then can its pixels be transferred to the tile that is
        // drawn.
        m_axUploads[p_iTile]->UpdateTexture(m_axTiles[p_iTile].Get(), false);
    } else {
        m_axTiles[p_iTile]->UnlockRect();
    }
}

void CBinkRenderer::PresentPass(Vesk::CUpdateContext& /*p_rxCtx*/, Vesk::CRenderContext& /*p_rxRCtx*/)
{
    // Read before the early return, so the switch is registered on the first pass even if nothing
    // is drawn.
    const bool bSkip = BinkSkipPresentSwitch();
    Vesk::CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    if (!IsActive() || m_bDrawingSuppressed || bSkip || pxDevice == nullptr || !HasResources()) {
        return;
    }
    // Textures and material left by earlier passes are cleared so that they do not colour the
    // tiles.
    if (m_xTextures.Get() != nullptr) {
        m_xTextures->ClearTextures();
    }
    if (m_xRenderer.Get() != nullptr) {
        m_xRenderer->ResetMaterial();
        m_xRenderer->SetMaterialByID(-1, 0, 0);
    }
    const D3DVIEWPORT9& krView = pxDevice->GetViewport();
    const cln::SBinkLayout xLayout =
        m_xPlayback.Layout(static_cast<int32_t>(krView.Width), static_cast<int32_t>(krView.Height));
    DrawTiles(xLayout);
    if (xLayout.m_vBars.empty()) {
        return;
    }
    for (const cln::SBinkQuad& krBar : xLayout.m_vBars) {
        // The bars are written without a flush between them; their states are set afterwards and
        // one flush draws them. Two bars take 8 vertices and 12 indices.
        WriteQuad(krBar, kiBinkBarColour);
    }
    ApplyBarStates();
    m_xWriter.UnlockAndFlush();
}

void CBinkRenderer::DrawTiles(const cln::SBinkLayout& p_krLayout)
{
    // The fade darkens the tiles through the vertex colour: grey 127 gives 0xFF7F7F7F. Grey must
    // not exceed 255, or it would spill into the next channel.
    const uint32_t iColour = 0xFF000000u | p_krLayout.m_iGrey << 16 | p_krLayout.m_iGrey << 8 | p_krLayout.m_iGrey;
    for (const cln::SBinkQuad& krTile : p_krLayout.m_vTiles) {
        if (!WriteQuad(krTile, iColour)) {
            continue;
        }
        // The number is used directly as an index, so the layout must keep tiles within 0 to
        // kiBinkTileCount - 1.
        YRefPtr<Vesk::CDXGBaseTexture> xTile(m_axTiles[krTile.m_iTexture].Get());
        if (m_xTextures.Get() != nullptr) {
            m_xTextures->SetTexture(xTile, 0);
        } else {
            m_xDevice->GetDevice()->SetTexture(xTile.Get(), 0);
        }
        // Each tile has its own texture, so its quad must be drawn before the next texture is set.
        m_xWriter.UnlockAndFlush();
    }
}

// On success the writer stays locked, and the caller flushes once textures and states are in
// place. On failure nothing is written.
bool CBinkRenderer::WriteQuad(const cln::SBinkQuad& p_krQuad, uint32_t p_iColour)
{
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    if (!m_xWriter.Lock(4, 6, pVertices, piIndices, iBase)) {
        return false;
    }
    const float fLeft = static_cast<float>(p_krQuad.m_iLeft), fRight = static_cast<float>(p_krQuad.m_iRight);
    const float fTop = static_cast<float>(p_krQuad.m_iTop), fBottom = static_cast<float>(p_krQuad.m_iBottom);
    // A negative texture number marks a bar.
    const bool bBar = p_krQuad.m_iTexture < 0;
    const float fLow = bBar ? 0.0f : kfBinkUVLow, fHigh = bBar ? 1.0f : kfBinkUVHigh;
    // Positions are already in pixels. The same depth and the same reciprocal w at the four
    // corners keep the texture mapping free of perspective.
    const SBinkVertex axQuad[4] = {{fLeft, fTop, 0.5f, 2.0f, p_iColour, fLow, fLow},
                                   {fRight, fTop, 0.5f, 2.0f, p_iColour, fHigh, fLow},
                                   {fLeft, fBottom, 0.5f, 2.0f, p_iColour, fLow, fHigh},
                                   {fRight, fBottom, 0.5f, 2.0f, p_iColour, fHigh, fHigh}};
    std::memcpy(pVertices, axQuad, sizeof axQuad);
    for (uint32_t i = 0; i < 6; ++i) {
        // Indices count from the quad's place in the stream: with a base of 4 they become 4, 5, 6,
        // 5, 7, 6.
        piIndices[i] = static_cast<uint16_t>(iBase + kaiBinkQuadIndices[i]);
    }
    return true;
}

void CBinkRenderer::ApplyBarStates()
{
    Vesk::CMaterialRenderer* pxRenderer = m_xRenderer.Get();
    Vesk::CMaterialMgr* pxPresets = m_xMaterials.Get();
    // Without the renderer or the presets the bars are still drawn, with the states then in force.
    if (pxRenderer == nullptr || pxPresets == nullptr) {
        return;
    }
    pxRenderer->SetMaterialByID(-1, 0, 0);
    pxRenderer->ResetMaterial();
    for (const Vesk::CRenderStateList* pkList :
         {&pxPresets->m_xCullNone, &pxPresets->m_xZAlways, &pxPresets->m_xZWriteOff, &pxPresets->m_xLightingOff,
          &pxPresets->m_xSpecularOff, &pxPresets->m_xVertexColorOnly}) {
        pxRenderer->SetMaterial(*pkList, true);
    }
}

}  // namespace ZEM
