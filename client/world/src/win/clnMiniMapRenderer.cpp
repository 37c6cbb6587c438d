// The minimap renderer on the engine's Direct3D device: the painter's
// batches through a line stream and a quad stream, its A4R4G4B4 textures.
#include "clnWorld/win/clnMiniMapRenderer.h"

#include "clnWorld/clnMiniMap.h"
#include "veskCore/veskClock.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstring>

namespace cln {

using namespace Vesk;

namespace {

constexpr uint32_t kiMiniMapFormat4444 = 26;  // D3DFMT_A4R4G4B4
constexpr const char* kpkMiniMapOwner = "ZEM::CMiniMapRenderer::Init";
// The order matters: BindTexture picks the picture by the texture id's distance from kiTexPing0.
constexpr const char* kapkMiniMapPings[4] = {"UI\\HUD\\minimap_ping.dds", "UI\\HUD\\minimap_ping0.tga",
                                             "UI\\HUD\\minimap_ping1.tga", "UI\\HUD\\minimap_ping2.tga"};

// Format 22: position, 1/w, colour.
struct SMiniMapLineVertex
{
    // DrawLines writes this struct straight into the locked stream memory, so its 20 bytes must
    // keep the layout of kVF_TPRD.
    float m_fX, m_fY, m_fZ, m_fRhw;
    uint32_t m_iColor;
};

// The device texture and its system-memory staging texture: rows are
// written into the staging one and uploaded.
class CMiniMapDXTexture : public IMiniMapTexture
{
public:
    // Both textures are held by reference, so they outlive the local pointers of
    // CMiniMapRenderer::CreateTexture.
    CMiniMapDXTexture(CDXGTexture* p_pxTexture, CDXGSysMemTexture* p_pxStaging)
        : m_xTexture(p_pxTexture), m_xStaging(p_pxStaging)
    {
    }
    // The source rows are packed without gaps, p_iWidth pixels of 16 bits each. A picture larger
    // than the staging texture is refused before anything is locked; a smaller one is accepted.
    bool Upload(const uint16_t* p_pkiPixels, int32_t p_iWidth, int32_t p_iHeight) override
    {
        int32_t iPitch = 0;
        void* pBits = nullptr;
        if (p_iWidth > static_cast<int32_t>(m_xStaging->GetWidth()) ||
            p_iHeight > static_cast<int32_t>(m_xStaging->GetHeight()) || !m_xStaging->LockRect(iPitch, pBits, true)) {
            return false;
        }
        // The pitch is in bytes and may exceed the row's own size, so one big copy would shear the
        // picture. At width 100 a row holds 200 bytes; with a pitch of 256, row 1 goes to byte 256
        // but is read from pixel 100.
        for (int32_t iRow = 0; iRow < p_iHeight; ++iRow) {
            std::memcpy(static_cast<uint8_t*>(pBits) + static_cast<size_t>(iRow) * static_cast<size_t>(iPitch),
                        p_pkiPixels + static_cast<size_t>(iRow) * static_cast<size_t>(p_iWidth),
                        static_cast<size_t>(p_iWidth) * 2);
        }
        // The staging texture has to be unlocked before Direct3D can copy from it.
        m_xStaging->UnlockRect();
        return m_xStaging->UpdateTexture(m_xTexture.Get(), false);
    }
    CDXGBaseTexture* Get() const { return m_xTexture.Get(); }

private:
    YRefPtr<CDXGTexture> m_xTexture;
    YRefPtr<CDXGSysMemTexture> m_xStaging;
};

}  // namespace

CMiniMapRenderer::CMiniMapRenderer() = default;

CMiniMapRenderer::~CMiniMapRenderer()
{
    ReleaseStreams();
}

// A null parameter binds with row -1. A missing graphics module is only reported: initialisation
// goes on, CreateResources leaves the streams null and PresentPass then draws nothing.
void CMiniMapRenderer::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    if (!m_xDevice.Bind(iRow, this)) {
        CModuleMgr::ReportStartupText("CMiniMapRenderer needs Vesk::CDirectGraphics");
    }
    m_xTextures.Bind(iRow, this);
    m_xRenderer.Bind(iRow, this);
    m_xMaterials.Bind(iRow, this);
    CreateResources();
    m_bInitialised = true;
    SetState(kiStarted);
}

void CMiniMapRenderer::OnDone()
{
    ReleaseStreams();
    m_bInitialised = false;
    SetState(0);
}

void CMiniMapRenderer::ReleaseStreams()
{
    m_xLines = nullptr;
    m_xQuads = nullptr;
}

// Runs at start and again after each device reset. Without a device it returns early, and the null
// streams are what the drawing methods test for.
void CMiniMapRenderer::CreateResources()
{
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    if (pxDevice == nullptr) {
        return;
    }
    m_xLines = pxDevice->CreateVStream(kVF_TPRD, D3DPrimitive::kiLineList, kiLineVertices, kiLineVertices,
                                       kpkMiniMapOwner, "MiniMapCameraLine", 0);
    m_xQuads = pxDevice->CreateVStream(kVF_TPRDUV1, D3DPrimitive::kiTriangleList, kiQuadVertices, kiQuadIndices,
                                       kpkMiniMapOwner, "MiniMapMarkers", 0);
    if (m_xTextures.Get() != nullptr) {
        for (int32_t i = 0; i < 4; ++i) {
            m_aiPings[i] = m_xTextures->LoadTexture(kapkMiniMapPings[i], 0, false, 0, 0);
        }
    }
}

// First half of a device reset: the streams and the minimap's textures go, and
// OnResetRecreateRessources builds the streams anew before it tells the minimap. The minimap
// itself is optional in both halves.
void CMiniMapRenderer::OnResetReleaseRessources()
{
    ReleaseStreams();
    if (m_pxMiniMap != nullptr) {
        m_pxMiniMap->ReleaseTextures();
    }
}

void CMiniMapRenderer::OnResetRecreateRessources()
{
    CreateResources();
    if (m_pxMiniMap != nullptr) {
        m_pxMiniMap->OnDeviceReset();
    }
}

std::unique_ptr<IMiniMapTexture> CMiniMapRenderer::CreateTexture(int32_t p_iWidth, int32_t p_iHeight)
{
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    // Non-positive sizes are refused here, because the casts below would turn -1 into a huge
    // unsigned width.
    if (pxDevice == nullptr || p_iWidth <= 0 || p_iHeight <= 0) {
        return nullptr;
    }
    const uint32_t iW = static_cast<uint32_t>(p_iWidth);
    const uint32_t iH = static_cast<uint32_t>(p_iHeight);
    YRefPtr<CDXGTexture> xTexture(pxDevice->CreateTexture(iW, iH, 1, kiMiniMapFormat4444, false));
    // Both textures are made from the same format number, as the copy from staging to device
    // texture needs matching formats. If either one fails, the caller gets null and no half-built
    // pair.
    YRefPtr<CDXGSysMemTexture> xStaging(pxDevice->CreateSysMemTexture(iW, iH, KindOfFormat(kiMiniMapFormat4444)));
    if (xTexture.Get() == nullptr || xStaging.Get() == nullptr) {
        return nullptr;
    }
    return std::make_unique<CMiniMapDXTexture>(xTexture.Get(), xStaging.Get());
}

void CMiniMapRenderer::PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx)
{
    m_iLastDrawCalls = 0;
    // Both streams are required even if a frame would use just one of them, so the painter is not
    // started with half its output missing.
    if (m_pxMiniMap != nullptr && m_xQuads.Get() != nullptr && m_xLines.Get() != nullptr) {
        SMiniMapFrame xFrame = m_xFrameSource ? m_xFrameSource() : SMiniMapFrame{};
        const int64_t iNow = GetGameTimeUs();
        // Microseconds become seconds: from 1000000 to 1016000 gives 0.016. A negative last time
        // means no frame was presented yet and counts as 0 elapsed.
        xFrame.m_fElapsed = m_iLastMarkerUs < 0 ? 0.0f : static_cast<float>(iNow - m_iLastMarkerUs) / 1.0e6f;
        m_pxMiniMap->EnsureTextures();
        // The painter draws back through this object's DrawQuads and DrawLines. The time advances
        // only when it reports success, so a skipped frame's time is added to the next one.
        if (CMiniMapPainter::Present(*m_pxMiniMap, xFrame, *this)) {
            m_iLastMarkerUs = iNow;
        }
    }
    CModule::PresentPass(p_rxCtx, p_rxRCtx);
}

// Resets the material first and then lays the presets over it, so nothing from the previous draw
// leaks in. The flag chooses whether colour and alpha come from the texture times the vertex
// colour or from the vertex colour alone.
void CMiniMapRenderer::ApplyStates(bool p_bTextured)
{
    if (m_xRenderer.Get() == nullptr || m_xMaterials.Get() == nullptr) {
        return;
    }
    m_xRenderer->ResetMaterial();
    m_xRenderer->SetMaterialByID(-1, 0, 0);
    const CMaterialPresets& krPresets = *m_xMaterials.Get();
    m_xRenderer->SetMaterial(krPresets.m_xBlendAlpha, true);
    m_xRenderer->SetMaterial(krPresets.m_xZOff, true);
    m_xRenderer->SetMaterial(krPresets.m_xCullNone, true);
    m_xRenderer->SetMaterial(krPresets.m_xLightingOff, true);
    m_xRenderer->SetMaterial(krPresets.m_xFogOff, true);
    m_xRenderer->SetMaterial(p_bTextured ? krPresets.m_xColorModulate0 : krPresets.m_xColorDiffuse0, true);
    m_xRenderer->SetMaterial(p_bTextured ? krPresets.m_xAlphaModulate0 : krPresets.m_xAlphaDiffuse0, true);
}

// Returns whether the batch should be drawn. The old textures are cleared first, so an id without
// a picture of its own returns true and draws with plain vertex colours.
bool CMiniMapRenderer::BindTexture(int32_t p_iTexture)
{
    if (m_xTextures.Get() == nullptr) {
        return false;
    }
    m_xTextures->ClearTextures();
    IMiniMapTexture* pxTexture = nullptr;
    if (p_iTexture == kiTexBackground) {
        pxTexture = m_pxMiniMap->GetBackgroundTexture();
    } else if (p_iTexture == kiTexScape) {
        pxTexture = m_pxMiniMap->GetLayerTexture(CMiniMap::kiLayerScape);
    } else if (p_iTexture == kiTexForest) {
        pxTexture = m_pxMiniMap->GetLayerTexture(CMiniMap::kiLayerForest);
    } else if (p_iTexture == kiTexPassability) {
        pxTexture = m_pxMiniMap->GetLayerTexture(CMiniMap::kiLayerPassability);
    } else if (p_iTexture >= kiTexPing0 && p_iTexture < kiTexPing0 + 4) {
        // A missing ping picture draws untextured.
        const int32_t iId = m_aiPings[p_iTexture - kiTexPing0];
        if (iId >= 0) {
            m_xTextures->SetTextureByIndex(iId, 0);
        }
        return true;
    } else {
        return true;
    }
    if (pxTexture == nullptr) {
        return false;  // a layer without texture stays undrawn
    }
    // The downcast relies on the minimap holding only textures that CreateTexture made.
    m_xTextures->SetTexture(YRefPtr<CDXGBaseTexture>(static_cast<CMiniMapDXTexture*>(pxTexture)->Get()), 0);
    return true;
}

void CMiniMapRenderer::DrawQuads(int32_t p_iTexture, const std::vector<SMiniMapVertex>& p_krvxVertices)
{
    if (m_xQuads.Get() == nullptr) {
        return;
    }
    // The states first: resetting the material unbinds the textures.
    ApplyStates(p_iTexture != kiTexNone);
    if (!BindTexture(p_iTexture)) {
        return;
    }
    CDXGVStream& rxStream = *m_xQuads;
    // Four vertices form a quad, and an incomplete rest is ignored: 10 vertices draw 2 quads.
    const size_t iQuads = p_krvxVertices.size() / 4;
    for (size_t iQuad = 0; iQuad < iQuads; ++iQuad) {
        void* pVertices = nullptr;
        uint16_t* piIndices = nullptr;
        // Indices count from the start of the stream's buffer, so the base has to be read before
        // the lock reserves the vertices. With 8 vertices written, the quad's indices become 8, 9,
        // 11, 8, 11, 10.
        uint32_t iBase = rxStream.GetWrittenVertices();
        if (!rxStream.Lock(4, 6, pVertices, piIndices)) {
            // A failed lock is taken as a full stream: what is there is drawn, the base starts
            // over at 0 and the lock is tried once more.
            m_iLastDrawCalls += rxStream.Flush() > 0 ? 1 : 0;
            iBase = 0;
            if (!rxStream.Lock(4, 6, pVertices, piIndices)) {
                YLogHook::Log(kpkLogChannel, kiLogWarn, "  -- MiniMapMarker %02d: Couldn't lock marker stream!",
                              static_cast<int32_t>(iQuad));
                continue;
            }
        }
        // The vertices are copied as raw bytes, so SMiniMapVertex has to match the layout of
        // kVF_TPRDUV1.
        std::memcpy(pVertices, &p_krvxVertices[iQuad * 4], 4 * sizeof(SMiniMapVertex));
        // The two triangles share the diagonal 0-3, so the corners must arrive row by row and not
        // around the outline.
        const uint16_t aiOrder[6] = {0, 1, 3, 0, 3, 2};
        for (int32_t i = 0; i < 6; ++i) {
            piIndices[i] = static_cast<uint16_t>(iBase + aiOrder[i]);
        }
        rxStream.Unlock(0, 0);
    }
    m_iLastDrawCalls += rxStream.Flush() > 0 ? 1 : 0;
}

void CMiniMapRenderer::DrawLines(const std::vector<SMiniMapVertex>& p_krvxVertices)
{
    if (m_xLines.Get() == nullptr) {
        return;
    }
    ApplyStates(false);
    BindTexture(kiTexNone);
    CDXGVStream& rxStream = *m_xLines;
    // Each pair is one line. The i + 1 test copes with an empty list and drops an odd last vertex:
    // 5 vertices give 2 lines.
    for (size_t i = 0; i + 1 < p_krvxVertices.size(); i += 2) {
        auto* pxOut = static_cast<SMiniMapLineVertex*>(rxStream.LockVB(2));
        if (pxOut == nullptr) {
            m_iLastDrawCalls += rxStream.Flush() > 0 ? 1 : 0;
            pxOut = static_cast<SMiniMapLineVertex*>(rxStream.LockVB(2));
            if (pxOut == nullptr) {
                // Nothing is left pending here, as the earlier lines were flushed just above.
                // Unlike DrawQuads, which skips one quad, this gives up the rest of the batch.
                return;
            }
        }
        for (size_t j = 0; j < 2; ++j) {
            const SMiniMapVertex& krIn = p_krvxVertices[i + j];
            pxOut[j] = {krIn.m_fX, krIn.m_fY, krIn.m_fZ, krIn.m_fRhw, krIn.m_iColor};
        }
        rxStream.UnlockVB();
    }
    m_iLastDrawCalls += rxStream.Flush() > 0 ? 1 : 0;
}

}  // namespace cln
