/*
 * Turns a table of landscape tiles into texture indices and rectangles, and sets up the device
 * states for drawing with them. LoadTable reads the table and DefinePages fills m_viPages with one
 * texture index per page, which GetTileCoords then looks up by tile word. Drawing goes through
 * BindStates, then BindPage for a page texture, then UnbindPages; BindPage sends again the states
 * that BindStates left in the renderer. m_iLoadState gates the tile lookups: unless it is 1, a
 * tile word gets the default coordinates.
 */
#include "veskGfx/landscape/win/veskScapeTextureMgr.h"

#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"

#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Vesk {

// The empty table keeps m_pxTable non-null from the start: the lookups and GetTable dereference it
// without a check, also before the first LoadTable.
CScapeTextureMgr::CScapeTextureMgr() : m_pxTable(std::make_unique<CScapeTextureTable>()) {}

CScapeTextureMgr::~CScapeTextureMgr() = default;

void CScapeTextureMgr::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_xDevice.BindRequired(iRow, this, ClassName());
    m_xTerrain.BindRequired(iRow, this, ClassName());
    m_xTextures.BindRequired(iRow, this, ClassName());
    m_xMaterials.BindRequired(iRow, this, ClassName());
    // Needs the references bound above: the presets come from m_xMaterials, the shader level from
    // m_xDevice.
    BuildPageStates();
    SetState(kiStarted);
}

// Pixel shader major version: 3 for shader model 3 cards, 0 without shaders
// or without a device.
int32_t CScapeTextureMgr::GetCapabilityLevel() const
{
    const CDXGDevice* pkDevice = m_xDevice.IsStarted() ? m_xDevice->GetDevice() : nullptr;
    return pkDevice != nullptr && pkDevice->HasPixelShaders() ? pkDevice->GetPixelShaderVersion() / 10 : 0;
}

// Page texture times vertex colour on stage 0, the noise texture over it
// twice as bright on stage 1, nothing after; older cards also get the plain
// texture coordinate routing the shadow pass of the renderer relies on.
void CScapeTextureMgr::BuildPageStates()
{
    // Starts from empty, so without a started material manager the list stays empty instead of
    // keeping older states.
    m_xPageStates.Clear();
    if (!m_xMaterials.IsStarted()) {
        return;
    }
    const CMaterialPresets& krPresets = *m_xMaterials.Get();
    for (const CRenderStateList* pkBlock :
         {&krPresets.m_xFillSolid, &krPresets.m_xShadeGouraud, &krPresets.m_xCullCCW, &krPresets.m_xZDefault,
          &krPresets.m_xAlphaTestOff, &krPresets.m_xBlendOff, &krPresets.m_xFogOn, &krPresets.m_xSpecularOff,
          &krPresets.m_xFilterLinear0, &krPresets.m_xFilterLinear1, &krPresets.m_xAddressWrap1,
          &krPresets.m_xColorModulate0, &krPresets.m_xAlphaDiffuse0}) {
        m_xPageStates.Merge(*pkBlock);
    }
    m_xPageStates.Set({TSS_COLORARG1, TA_TEXTURE, 1});
    // Doubling the product makes mid grey the neutral noise value: a texel of 0.5 gives 2 x 0.5 x
    // colour, the page colour unchanged, while brighter texels lighten it and darker ones darken
    // it.
    m_xPageStates.Set({TSS_COLOROP, TOP_MODULATE2X, 1});
    m_xPageStates.Set({TSS_COLORARG2, TA_CURRENT, 1});
    m_xPageStates.Merge(krPresets.m_xStage2Off);
    if (GetCapabilityLevel() <= 2) {
        m_xPageStates.Merge(krPresets.m_xTexCoordDefault);
    }
}

void CScapeTextureMgr::OnBeginFrame(CUpdateContext& p_rxCtx)
{
    m_aiFrameCounters[0] = p_rxCtx.m_iFrame;
    m_aiFrameCounters[1] = p_rxCtx.m_pxMgr != nullptr ? p_rxCtx.m_pxMgr->GetFrameCounter() : 0;
}

void CScapeTextureMgr::OnDone()
{
    // Comes before the references are dropped, because clearing the textures goes through
    // m_xTextures.
    UnbindPages();
    m_iNoiseTexture = -1;
    m_xPageStates.Clear();
    m_xDevice = {};
    m_xTerrain = {};
    m_xTextures = {};
    m_xMaterials = {};
    SetState(0);
}

// A file that cannot be opened leaves the old table, its pages and the load state as they were,
// and no event is sent.
void CScapeTextureMgr::LoadTable(const char* p_pkPath)
{
    YArc xArc;
    if (p_pkPath == nullptr || !xArc.OpenRead(p_pkPath)) {
        YLogHook::Log(kpkLogChannel, kiLogError, "table file %s not found", p_pkPath != nullptr ? p_pkPath : "");
        return;
    }
    // The old page textures are unloaded while m_viPages still holds their indices; DefinePages
    // overwrites that list.
    if (m_xTextures.IsStarted()) {
        for (int32_t iPage : m_viPages) {
            m_xTextures->UnloadTexture(iPage);
        }
    }
    auto pxTable = std::make_unique<CScapeTextureTable>();
    YStr sFault;
    // Set before DefinePages runs, which takes it back to 0 when it refuses a page name.
    m_iLoadState = pxTable->Read(xArc, sFault) ? 1 : 0;
    if (m_iLoadState == 0) {
        // Read as far as it went: tile coordinates answer the default.
        YLogHook::Log(kpkLogChannel, kiLogWarn, "table file %s: %s", p_pkPath, sFault.c_str());
    }
    m_pxTable = std::move(pxTable);
    DefinePages();
    // Sent once the new table and page indices are in place, so a listener that asks for
    // coordinates gets the new ones. A table read only in part is announced too.
    CEvtPointer xEvent(AllocMessage(GetChangeEventId(), CMsgBlock::kiMinBytes, 0));
    m_xEvents.Broadcast(xEvent);
    xArc.Close();
}

void CScapeTextureMgr::DefinePages()
{
    // One slot per page whatever follows, so GetPageCount matches the table; a page that is not
    // defined keeps -1.
    m_viPages.assign(static_cast<size_t>(m_pxTable->GetPageCount()), -1);
    if (!m_xTextures.IsStarted()) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "no texture manager: pages not defined");
        return;
    }
    const int32_t iMips = m_pxTable->GetMipLevels();
    for (int32_t iPage = 0; iPage < m_pxTable->GetPageCount(); ++iPage) {
        YStr sFile;
        if (!ScapePagePath(m_sFolder, m_pxTable->GetPageName(iPage), sFile)) {
            YLogHook::Log(kpkLogChannel, kiLogError, "page name %s refused", m_pxTable->GetPageName(iPage).c_str());
            // One refused name turns off the tile lookups for the whole table, though the
            // remaining pages are still defined.
            m_iLoadState = 0;
            continue;
        }
        YStr sName;
        sName.Format("ScapeTexturePage%04d", iPage);
        m_viPages[iPage] = m_xTextures->DefineTexture(sName.c_str(), sFile.c_str(), 0, true, iMips, 1);
    }
    m_iNoiseTexture = m_xTextures->DefineTexture("ScapeNoiseTxt", (m_sFolder + "noise.tga").c_str(), 0, true, 0, 1);
    m_iFogTexture = m_xTextures->DefineTexture("FogTxt", (m_sFolder + "fog.tga").c_str(), 5, true, 0, 1);
}

int32_t CScapeTextureMgr::GetTilePage(uint16_t p_iWord) const
{
    // The zero test below also protects the division, as a table without tiles per page has no
    // page to answer.
    const int32_t iPerPage = m_pxTable->GetTilesPerPage();
    if (m_iLoadState != 1 || iPerPage == 0) {
        return -1;
    }
    return m_pxTable->GetTileEntry(p_iWord) / iPerPage;
}

CScapeTextureMgr::STileCoords CScapeTextureMgr::GetTileCoords(uint16_t p_iWord) const
{
    STileCoords xCoords;
    const int32_t iPage = GetTilePage(p_iWord);
    // Also catches an entry that points past the last page. The default result is texture 1 with
    // the full 0..1 rectangle.
    if (iPage < 0 || iPage >= GetPageCount()) {
        return xCoords;
    }
    const int32_t iPerPage = m_pxTable->GetTilesPerPage();
    // Entries count tiles through all pages: with 64 tiles per page and 8 per row, entry 139 is
    // page 2, tile 11, so column 3 and row 1.
    const int32_t iTile = m_pxTable->GetTileEntry(p_iWord) % iPerPage;
    const int32_t iColumn = iTile % m_pxTable->GetTilesPerRow();
    const int32_t iRow = iTile / m_pxTable->GetTilesPerRow();
    xCoords.m_iTexture = m_viPages[iPage];
    xCoords.m_afRect[0] = m_pxTable->GetTileStart(iColumn);
    xCoords.m_afRect[1] = m_pxTable->GetTileStart(iRow);
    xCoords.m_afRect[2] = m_pxTable->GetTileEnd(iColumn);
    xCoords.m_afRect[3] = m_pxTable->GetTileEnd(iRow);
    return xCoords;
}

uint32_t CScapeTextureMgr::GetVariationWord(int32_t p_iClass, int32_t p_iColumn, int32_t p_iRow) const
{
    return m_pxTable->GetVariationWord(p_iClass, p_iColumn, p_iRow);
}

void CScapeTextureMgr::BindStates(CMaterialRenderer* p_pxMaterialRenderer)
{
    // A null renderer is stored as well; BindPage then sets the textures and sends no states.
    m_pxMaterialRenderer = p_pxMaterialRenderer;
    if (m_xTextures.IsStarted()) {
        m_xTextures->ClearTextures();
    }
    if (p_pxMaterialRenderer == nullptr) {
        return;
    }
    // The page states become the renderer's current ones, so that BindPage
    // can send them again after the textures.
    CRenderStateList& rxCurrent = p_pxMaterialRenderer->m_xCurrent;
    rxCurrent = m_xPageStates;
    const CLightRenderer* pkLights = p_pxMaterialRenderer->GetLightRenderer();
    const bool bLightsFog = pkLights != nullptr && pkLights->GetState() == kiStarted && pkLights->m_xFog.m_bEnabled;
    if (!bLightsFog && m_xMaterials.IsStarted()) {
        // Fog off is merged into the renderer's list only. m_xPageStates keeps its fog preset for
        // a later BindStates, when the light renderer's fog may be enabled.
        rxCurrent.Merge(m_xMaterials->m_xFogOff);
    }
    p_pxMaterialRenderer->SetMaterial(rxCurrent, true);
}

// Takes a texture index, as GetPageTexture or STileCoords gives it, not a page number. The
// textures are set first and the states sent after them.
void CScapeTextureMgr::BindPage(int32_t p_iPageTexture)
{
    if (m_xTextures.IsStarted()) {
        m_xTextures->SetTextureByIndex(p_iPageTexture, 0);
        m_xTextures->SetTextureByIndex(m_iNoiseTexture, 1);
    }
    if (m_pxMaterialRenderer != nullptr) {
        m_pxMaterialRenderer->SetMaterial(m_pxMaterialRenderer->m_xCurrent, false);
    }
}

void CScapeTextureMgr::UnbindPages()
{
    if (m_xTextures.IsStarted()) {
        m_xTextures->ClearTextures();
    }
    m_pxMaterialRenderer = nullptr;
}

}  // namespace Vesk
