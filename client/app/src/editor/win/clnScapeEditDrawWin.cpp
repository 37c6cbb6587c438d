/*
 * Turns the terrain editor's previews into calls of two renderers: brushes go to the debris
 * renderer at the picked terrain point, highlighted boxes to the stencil-shape renderer. Both
 * brush methods check for the debris renderer first and ask BrushPos later, so without a renderer
 * or a picked point no brush is drawn. A height brush's colour is packed into one 32-bit value on
 * the way.
 */
#include "editor/win/clnScapeEditDrawWin.h"

#include "clnObjects/clnScapeQuery.h"
#include "veskCore/veskBox.h"
#include "veskGfx/effects/win/veskStencilShapeRenderer.h"
#include "veskGfx/objects/win/veskDebrisRenderer.h"
#include "veskGfx/veskTerrainBrush.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zemScapeBrush.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace cln {

namespace {

constexpr const char* kpkEditDrawChannel = "Zem.Client.Leveleditor";

uint32_t EditDrawChannel(float p_fValue)
{
    // clamp would hand NaN on to lround, whose result is then unspecified, so values that are not
    // finite become 0; that includes positive infinity, which does not become 255. A value of 0.5
    // gives 127.5 and rounds to 128.
    const float fScaled = std::isfinite(p_fValue) ? std::clamp(p_fValue, 0.0f, 1.0f) * 255.0f : 0.0f;
    return static_cast<uint32_t>(std::lround(fScaled));
}

}  // namespace

uint32_t CScapeEditDrawWin::BrushColour(const Vec3& p_krvColor, int32_t p_iAlpha)
{
    const uint32_t iAlpha = static_cast<uint32_t>(std::clamp(p_iAlpha, 0, 255));
    // Alpha, x, y and z from the top byte down: alpha 128 with the colour (1, 0.5, 0) gives
    // 0x80FF8000.
    return (iAlpha << 24) | (EditDrawChannel(p_krvColor.x) << 16) | (EditDrawChannel(p_krvColor.y) << 8) |
           EditDrawChannel(p_krvColor.z);
}

bool CScapeEditDrawWin::BrushPos(float (&po_rafPos)[3])
{
    const Vec3 vPoint = m_rxQuery.GetPickPoint();
    po_rafPos[0] = vPoint.x;
    po_rafPos[1] = vPoint.y;
    po_rafPos[2] = vPoint.z;
    // An all-zero point counts as no hit, so a pick at exactly the origin draws no preview either.
    return vPoint.x != 0.0f || vPoint.y != 0.0f || vPoint.z != 0.0f;
}

// Both brush previews share the flag, so the line appears once in the object's life, not at each
// draw.
void CScapeEditDrawWin::LogNoDebris()
{
    if (!m_bNoDebrisLogged) {
        m_bNoDebrisLogged = true;
        ZEM::LogPrint(kpkEditDrawChannel, kiLogInfo, "absent: the debris renderer for brush previews");
    }
}

void CScapeEditDrawWin::DrawHeightBrush(const ZEM::CScapeHeightBrush& p_krBrush, const Vec3& p_krvColor,
                                        int32_t p_iAlpha)
{
    float afPos[3] = {};
    if (m_pxDebris == nullptr) {
        LogNoDebris();
        return;
    }
    if (BrushPos(afPos)) {
        m_pxDebris->RenderHeightBrush(afPos, p_krBrush.ToTerrainBrush(), BrushColour(p_krvColor, p_iAlpha));
    }
}

void CScapeEditDrawWin::DrawMaterialBrush(const ZEM::CScapeMaterialBrush& p_krBrush, const Vec3& p_krvColor,
                                          uint8_t p_iAlpha)
{
    (void)p_krvColor;
    float afPos[3] = {};
    if (m_pxDebris == nullptr) {
        LogNoDebris();
        return;
    }
    const Vesk::CByteMap& krGrid = p_krBrush.GetGrid();
    if (krGrid.GetWidth() < 1 || krGrid.GetHeight() < 1 || !BrushPos(afPos)) {
        return;
    }
    // The renderer's form: one byte per cell of the brush's own grid.
    Vesk::CTerrainBrush xCells(krGrid.GetWidth(), krGrid.GetHeight());
    for (int32_t iRow = 0; iRow < xCells.GetHeight(); ++iRow) {
        for (int32_t iColumn = 0; iColumn < xCells.GetWidth(); ++iColumn) {
            xCells.SetByte(iColumn, iRow, krGrid.Get(iColumn, iRow, 0));
        }
    }
    m_pxDebris->RenderMaterialBrush(afPos, xCells, p_iAlpha);
}

void CScapeEditDrawWin::AddHighlightShape(const Vesk::CAABox& p_krBox, uint32_t p_iColor)
{
    const float afBox[6] = {p_krBox.m_vOrigin.x, p_krBox.m_vOrigin.y, p_krBox.m_vOrigin.z,
                            p_krBox.m_vSize.x,   p_krBox.m_vSize.y,   p_krBox.m_vSize.z};
    // A box that is not finite is refused with the renderer's own line.
    (void)m_rxStencil.AddShape(p_iColor, kiHighlightShape, afBox);
}

}  // namespace cln
