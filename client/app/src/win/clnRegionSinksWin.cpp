#include "clnApp/win/clnRegionSinksWin.h"

#include "veskGfx/effects/win/veskStencilShapeRenderer.h"
#include "veskGfx/veskDebrisScene.h"

namespace cln {

void CRegionSinksWin::AddShape(int32_t p_iKind, const Vec2& p_krvCorner, const Vec2& p_krvSize, uint32_t p_iColor)
{
    const float afBox[6] = {p_krvCorner.x, p_krvCorner.y, kfShapeBottom, p_krvSize.x, p_krvSize.y, kfShapeHeight};
    // A box that is not finite is refused with the renderer's own line.
    (void)m_rxStencil.AddShape(p_iColor, p_iKind, afBox);
}

void CRegionSinksWin::AddBox(const Vesk::COBox& p_krBox, bool p_bWide, int32_t p_iCells, int32_t p_iUnit)
{
    // The frame refuses a box that is not finite and bounds its segments.
    m_rxDebris.RenderRegionFrame(p_krBox, p_bWide, p_iCells, p_iUnit);
}

}  // namespace cln
