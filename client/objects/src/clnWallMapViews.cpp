// The wall map's debug views.
#include "clnObjects/clnObjMgr.h"
#include "clnWallMapCln.h"
#include "yem/yRect.h"

namespace cln {

namespace {

constexpr uint32_t kdwWallViewGreen = 0xFF00FF00u;
constexpr float kfWallViewTile = 8.0f;

}  // namespace

uint32_t CWallMapCln::MapViewColor(int32_t p_iValue)
{
    // clang-format off
    static constexpr uint32_t kadwColors[4] = {0x80A000A0u, 0x80A0A000u, 0x8000A0A0u, 0x80A0A0A0u};
    // clang-format on
    return kadwColors[((p_iValue % 4) + 4) % 4];
}

void CWallMapCln::DrawViews(IObjDebugDraw& p_rxDraw)
{
    if (m_bGridView) {
        DrawGridView(p_rxDraw);
    }
    if (m_bMapView) {
        DrawMapView(p_rxDraw);
    }
    if (m_bPassageView) {
        p_rxDraw.FlushLines();
    }
}

void CWallMapCln::DrawGridView(IObjDebugDraw& p_rxDraw)
{
    // A negative tile means there is no placement to draw.
    if (m_iPlaceCol < 0 || m_iPlaceRow < 0) {
        return;
    }
    for (int32_t iDY = -1; iDY <= 1; ++iDY) {
        for (int32_t iDX = -1; iDX <= 1; ++iDX) {
            const float fX = static_cast<float>(m_iPlaceCol + iDX) * kfWallViewTile;
            const float fY = static_cast<float>(m_iPlaceRow + iDY) * kfWallViewTile;
            // One height, taken at the tile's centre, serves all four corners, so the quad lies
            // flat even on a slope.
            const float fZ = TerrainHeight(fX + kfWallViewTile / 2.0f, fY + kfWallViewTile / 2.0f);
            // A refused cell is still drawn, with colour 0.
            const uint32_t dwColor = GetPlacement(iDX, iDY) ? kdwWallViewGreen : 0u;
            p_rxDraw.DrawQuad(Vec3(fX, fY, fZ), Vec3(fX + kfWallViewTile, fY, fZ),
                              Vec3(fX + kfWallViewTile, fY + kfWallViewTile, fZ), Vec3(fX, fY + kfWallViewTile, fZ),
                              dwColor);
        }
    }
}

void CWallMapCln::DrawMapView(IObjDebugDraw& p_rxDraw)
{
    YRct xBlocks;
    if (!m_rxMgr.GetServices().GetVisibleBlockRange(xBlocks)) {
        return;
    }
    // A block is four tiles wide and both ends are included: blocks 2 to 3 give tiles 8 to 12.
    for (int32_t iRow = 4 * xBlocks.top; iRow <= 4 * xBlocks.bottom; ++iRow) {
        for (int32_t iCol = 4 * xBlocks.left; iCol <= 4 * xBlocks.right; ++iCol) {
            if (!IsInside(iCol, iRow) || !CanPlaceAt(iCol, iRow, 0, 0, 3, Wall)) {
                continue;
            }
            const int32_t iC = TileLevel(iCol, iRow) + 1;
            const Vec3 vCentre = TileToWorld(iCol, iRow, true);
            for (int32_t iDir = 0; iDir < 8; ++iDir) {
                const int32_t iE = PartLevel(iCol, iRow, iDir) + 1;
                // A line is drawn only if the two levels differ by at most one. Centre level 2 and
                // part level 3 become 3 and 4, and the line fades from colour 3 to colour 0.
                if (iE - iC <= 1 && iC - iE <= 1) {
                    p_rxDraw.DrawGradientLine(vCentre, PartToWorld(iCol, iRow, iDir, true), MapViewColor(iC),
                                              MapViewColor(iE));
                }
            }
        }
        // Flushing after each row keeps the collected lines to one row's worth.
        p_rxDraw.FlushLines();
    }
}

}  // namespace cln
