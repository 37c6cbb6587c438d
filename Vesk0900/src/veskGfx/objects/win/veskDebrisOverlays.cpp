// Ground overlays and terrain brush previews of the debris renderer.
#include "veskCore/veskCamera.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskSelection.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskGfx/landscape/win/veskScapeTextureMgr.h"
#include "veskGfx/objects/veskBrushPreviews.h"
#include "veskGfx/objects/veskGroundOverlays.h"
#include "veskGfx/objects/win/veskDebrisRenderer.h"
#include "veskGfx/veskTerrainBrush.h"

namespace Vesk {

// Draws editing and command aids on the ground: formation arrows, region frames, colour grids,
// ribbons and terrain brush previews. A drawing method selects a material or state list, lets a
// Write function fill the world stream with geometry fitted to Ground(), then draws the stream
// while those states are set. Ribbons split these steps over a begin, any number of ribbons and an
// end, so that they share one draw. The helpers do nothing without a material renderer.
bool CDebrisRenderer::ApplyMaterial(int32_t p_iMaterial)
{
    if (m_xMatRenderer.Get() == nullptr) {
        return false;
    }
    m_xMatRenderer->SetMaterialByID(p_iMaterial, 0, 0);
    return true;
}

void CDebrisRenderer::ApplyStates(const CRenderStateList& p_krList)
{
    if (m_xMatRenderer.Get() != nullptr) {
        m_xMatRenderer->SetMaterial(p_krList, true);
    }
}

// Falls back to the default vector when there is no device, so callers need no check.
Vec3 CDebrisRenderer::Eye() const
{
    return Device() != nullptr ? Device()->GetCameraView().GetEye() : Vec3();
}

// The unnamed argument is unused. An inactive preview returns before any state is touched.
void CDebrisRenderer::RenderFormationArrow(const CFormPreview& p_krPreview, uint32_t)
{
    CSectionScope xScope(*this, kiSecDebris);
    if (!p_krPreview.IsActive()) {
        return;
    }
    ApplyMaterial(-1);
    // Follows the material call so that the mark states have the last word.
    ApplyStates(m_xMarkStates);
    WriteFormationArrow(m_xWorldWriter, p_krPreview.GetOrigin(), p_krPreview.GetDirection(), p_krPreview.GetSpacing(),
                        Ground());
    DrawWorldStream();
}

void CDebrisRenderer::RenderRegionFrame(const COBox& p_krBox, bool p_bWide, int32_t p_iCells, int32_t p_iUnit)
{
    CSectionScope xScope(*this, kiSecDebris);
    ApplyMaterial(m_aiMaterials[kiSelection]);
    WriteRegionFrame(m_xWorldWriter, p_krBox, p_bWide, p_iCells, p_iUnit, Ground());
    DrawWorldStream();
}

// The colour array is borrowed and must stay valid during the call; the grid description holds
// just the pointer.
void CDebrisRenderer::RenderColorGrid(const Vec3& p_krvOrigin, const uint32_t* p_pkiColours, int32_t p_iColumns,
                                      int32_t p_iRows, const Vec3& p_krvColumnStep, const Vec3& p_krvRowStep,
                                      float p_fWidth, float p_fHeight)
{
    CSectionScope xScope(*this, kiSecDebris);
    if (p_pkiColours == nullptr) {
        return;
    }
    ApplyMaterial(m_aiMaterials[kiColorGrid]);
    SColorGrid xGrid;
    xGrid.m_vOrigin = p_krvOrigin;
    xGrid.m_pkiColours = p_pkiColours;
    xGrid.m_iColumns = p_iColumns;
    xGrid.m_iRows = p_iRows;
    xGrid.m_vColumnStep = p_krvColumnStep;
    xGrid.m_vRowStep = p_krvRowStep;
    xGrid.m_fCellWidth = p_fWidth;
    xGrid.m_fCellHeight = p_fHeight;
    WriteColorGrid(m_xWorldWriter, xGrid, Ground());
    DrawWorldStream();
}

// Draws what is pending under the old material before switching to the icon one. Call this before
// the first RenderGroundRibbon.
void CDebrisRenderer::BeginGroundRibbons()
{
    DrawWorldStream();
    ApplyMaterial(m_aiMaterials[kiIcons]);
}

// Writes geometry without setting a material or drawing, so it belongs between BeginGroundRibbons
// and EndGroundRibbons. Changing the material in between would affect ribbons already written.
void CDebrisRenderer::RenderGroundRibbon(const Vec3& p_krvP0, const Vec3& p_krvP1, const Vec3& p_krvP2,
                                         const Vec3& p_krvP3)
{
    CSectionScope xScope(*this, kiSecDebris);
    const Vec3 avCorner[4] = {p_krvP0, p_krvP1, p_krvP2, p_krvP3};
    WriteGroundRibbon(m_xWorldWriter, avCorner, Eye(), Ground());
}

// Draws the ribbons collected since the begin call.
void CDebrisRenderer::EndGroundRibbons()
{
    DrawWorldStream();
}

// The flush comes before returning, so the blended states needn't outlive the call.
void CDebrisRenderer::RenderHeightBrush(const float* p_pkfPos, const CTerrainBrush& p_krBrush, uint32_t p_iColour)
{
    CSectionScope xScope(*this, kiSecDebris);
    ApplyStates(m_xBlendedStates);
    WriteHeightBrush(m_xWorldWriter, p_pkfPos, p_krBrush, p_iColour, Ground());
    m_xWorldWriter.UnlockAndFlush();
}

// Draws the brush with its terrain texture, taken from the texture manager's pages. Without a
// started manager, or with an empty brush, nothing is bound or drawn.
void CDebrisRenderer::RenderMaterialBrush(const float* p_pkfPos, const CTerrainBrush& p_krBrush, uint8_t p_iAlpha)
{
    CSectionScope xScope(*this, kiSecDebris);
    CScapeTextureMgr* pxPages = m_xScapeTextures.IsStarted() ? m_xScapeTextures.Get() : nullptr;
    if (pxPages == nullptr || p_krBrush.GetBytes().empty()) {
        return;
    }
    pxPages->BindStates(m_xMatRenderer.Get());
    // The lookup must precede BindPage, because it tells which page holds the tile and which
    // rectangle of it to use.
    const CScapeTextureMgr::STileCoords xTile = pxPages->GetTileCoords(MaterialBrushKey(p_krBrush));
    pxPages->BindPage(xTile.m_iTexture);
    ApplyStates(m_xTexturedStates);
    SBrushTexRect xRect;
    for (int32_t i = 0; i < 4; ++i) {
        xRect.m_afRect[i] = xTile.m_afRect[i];
    }
    WriteMaterialBrush(m_xWorldWriter, p_pkfPos, p_krBrush, p_iAlpha, xRect, Ground());
    // Must come before UnbindPages, or the brush would be drawn without its page.
    m_xWorldWriter.UnlockAndFlush();
    pxPages->UnbindPages();
}

}  // namespace Vesk
