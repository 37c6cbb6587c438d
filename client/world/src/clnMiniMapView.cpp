// The minimap's geometry: texel grid, zoomed view, inner area, the world to
// window mapping and back, and the script values that change the view.
#include "clnWorld/clnMiniMap.h"

#include <algorithm>
#include <cmath>

namespace cln {

// Keeps the numbers that tie world units, texels and window pixels together. MapLoaded derives the
// texel grid from the map size, zoom and UpdateView choose which part of it is seen, and Geometry
// fits that part into the display inside the border. Mapping and MapToWorld both build on
// Geometry, so drawing and mouse input agree on the same area. Setters mark what has changed in
// m_dwDirty, and UpdateViewCoords turns the current state into the UVs and rectangle the painter
// reads.
void CMiniMap::EnableLayers(uint32_t p_dwLayers)
{
    // Scape and passability exclude each other, and one of them is set whatever is asked for: a
    // mask of 0 ends up as passability alone.
    if ((p_dwLayers & LT_Scape) != 0) {
        p_dwLayers &= ~LT_Passability;
    } else {
        p_dwLayers |= LT_Passability;
    }
    m_dwLayers = p_dwLayers;
    m_dwDirty |= kdwTextures;
    // Marks all cells as changed, so that none keeps content from the previous choice of layers.
    std::fill(m_viChangedCells.begin(), m_viChangedCells.end(), uint8_t{1});
}

void CMiniMap::SetFollowCamera(bool p_bValue)
{
    m_bFollowCamera = p_bValue;
    // Turning following off restores the default angle at once; turning it on leaves the current
    // angle in place.
    if (!p_bValue) {
        m_fRotation = m_fDefaultRotation;
    }
}

void CMiniMap::SetZoomFactor(float p_fZoomFactor)
{
    // Tested before the clamp, since std::clamp would let a NaN through.
    if (!std::isfinite(p_fZoomFactor)) {
        return;
    }
    const float fZoom = std::clamp(p_fZoomFactor, 1.0f, 7.0f);
    if (fZoom == m_fZoom) {
        return;
    }
    m_fZoom = fZoom;
    // The new zoom must be stored first, as UpdateView reads it through Geometry. The view flag is
    // still set afterwards, because the view's size can change while its corner stays put.
    UpdateView(true);
    m_dwDirty |= kdwView;
}

void CMiniMap::SetDestinationSize(int32_t p_iWidth, int32_t p_iHeight)
{
    p_iWidth = std::max(p_iWidth, 0);
    p_iHeight = std::max(p_iHeight, 0);
    if (p_iWidth == m_iDisplayW && p_iHeight == m_iDisplayH) {
        return;
    }
    m_iDisplayW = p_iWidth;
    m_iDisplayH = p_iHeight;
    m_dwDirty |= kdwView;
    RequestContent();
}

// The part of the map's width that is shown, without the margin on both sides. It can be zero or
// negative on a very small map, which MapLoaded checks for.
int32_t CMiniMap::MappedW() const
{
    if (m_pxHost == nullptr) {
        return 0;
    }
    return std::min(m_pxHost->GetMapWidth(), kiMaxMapUnits) - 2 * m_iMargin;
}

int32_t CMiniMap::MappedH() const
{
    if (m_pxHost == nullptr) {
        return 0;
    }
    return std::min(m_pxHost->GetMapHeight(), kiMaxMapUnits) - 2 * m_iMargin;
}

YPnt CMiniMap::GetViewSize() const
{
    if (m_iTexW <= 0 || m_iTexH <= 0) {
        return YPnt(0, 0);
    }
    // Zoom works in whole sevenths of the longer side: 1 shows seven, 7 shows one, and 2.5 gives
    // floor(5.5) = 5.
    const int32_t iSevenths = static_cast<int32_t>(std::floor(8.0f - m_fZoom));
    const int32_t iSide =
        static_cast<int32_t>(std::floor(static_cast<float>(std::max(m_iTexW, m_iTexH)) / 7.0f * iSevenths));
    // Each side is capped by the grid. For 256 by 128 texels at zoom 4 the side is floor(256 / 7 *
    // 4) = 146, so the view is 146 by 128. A tiny grid can give 0, which callers have to handle.
    return YPnt(std::min(m_iTexW, iSide), std::min(m_iTexH, iSide));
}

CMiniMap::SGeometry CMiniMap::Geometry() const
{
    SGeometry xGeo;
    const YPnt xView = GetViewSize();
    xGeo.m_iViewW = xView.x;
    xGeo.m_iViewH = xView.y;
    xGeo.m_iInnerW = m_iDisplayW - 2 * m_iBorder;
    xGeo.m_iInnerH = m_iDisplayH - 2 * m_iBorder;
    if (xGeo.m_iViewW > 0 && xGeo.m_iViewH > 0) {
        // Shrinks one inner side to keep the view's proportions. An inner area of 180 by 180 with
        // a view of 146 by 128 becomes 180 by 157.
        if (xGeo.m_iViewW < xGeo.m_iViewH) {
            xGeo.m_iInnerW = xGeo.m_iInnerH * xGeo.m_iViewW / xGeo.m_iViewH;
        } else if (xGeo.m_iViewW > xGeo.m_iViewH) {
            xGeo.m_iInnerH = xGeo.m_iInnerW * xGeo.m_iViewH / xGeo.m_iViewW;
        }
    }
    if (m_iTexW > 0 && m_iTexH > 0) {
        // The factors are world units per texel, so this is the world position of the view's first
        // column.
        xGeo.m_fOriginX = static_cast<float>(m_iMargin) + std::round(m_fFactorX * static_cast<float>(m_iViewCol));
        xGeo.m_fOriginY = static_cast<float>(m_iMargin) + std::round(m_fFactorY * static_cast<float>(m_iViewRow));
    }
    return xGeo;
}

CMiniMap::SMapping CMiniMap::Mapping() const
{
    const SGeometry xGeo = Geometry();
    SMapping xMap;
    xMap.m_bValid = xGeo.m_iViewW > 0 && xGeo.m_iViewH > 0;
    xMap.m_fInnerW = static_cast<float>(xGeo.m_iInnerW);
    xMap.m_fInnerH = static_cast<float>(xGeo.m_iInnerH);
    xMap.m_fOriginX = xGeo.m_fOriginX;
    xMap.m_fOriginY = xGeo.m_fOriginY;
    xMap.m_fSpanX = static_cast<float>(kiTexelUnits) * static_cast<float>(xGeo.m_iViewW);
    xMap.m_fSpanY = static_cast<float>(kiTexelUnits) * static_cast<float>(xGeo.m_iViewH);
    // Centres the inner area in the display with integer division. MapToWorld and UpdateViewCoords
    // use the same expression; if one rounded differently, clicks and drawing would drift apart.
    xMap.m_fOffsetX = static_cast<float>((m_iDisplayW - xGeo.m_iInnerW) / 2);
    xMap.m_fOffsetY = static_cast<float>((m_iDisplayH - xGeo.m_iInnerH) / 2);
    return xMap;
}

Vec3 CMiniMap::WorldToMap(const Vec3& p_krvWorld) const
{
    return Mapping().Map(p_krvWorld);
}

// Undoes the painter's turn about the window centre, removes the inner area's offset and scales
// pixels to world units. On failure the output is left untouched.
bool CMiniMap::MapToWorld(const YPnt& p_krPoint, Vec3& po_rvWorld) const
{
    const SGeometry xGeo = Geometry();
    if (xGeo.m_iInnerW <= 0 || xGeo.m_iInnerH <= 0 || xGeo.m_iViewW <= 0 || xGeo.m_iViewH <= 0) {
        return false;
    }
    const float fCX = static_cast<float>(GetWidth()) / 2.0f;
    const float fCY = static_cast<float>(GetHeight()) / 2.0f;
    const float fX = static_cast<float>(p_krPoint.x) - fCX;
    const float fY = static_cast<float>(p_krPoint.y) - fCY;
    const float fCos = std::cos(m_fRotation);
    const float fSin = std::sin(m_fRotation);
    float fMapX = fX * fCos + fY * fSin + fCX - static_cast<float>((m_iDisplayW - xGeo.m_iInnerW) / 2);
    float fMapY = fY * fCos - fX * fSin + fCY - static_cast<float>((m_iDisplayH - xGeo.m_iInnerH) / 2);
    // During a drag the point sticks to the nearest edge. The upper limit is one pixel less than
    // the size, so it passes the strict comparison below.
    if (m_bCapture) {
        fMapX = std::clamp(fMapX, 0.0f, static_cast<float>(xGeo.m_iInnerW - 1));
        fMapY = std::clamp(fMapY, 0.0f, static_cast<float>(xGeo.m_iInnerH - 1));
    }
    // Written as a negated condition so that a NaN coordinate is rejected as well.
    if (!(fMapX >= 0.0f && fMapY >= 0.0f && fMapX < static_cast<float>(xGeo.m_iInnerW) &&
          fMapY < static_cast<float>(xGeo.m_iInnerH))) {
        return false;
    }
    po_rvWorld.x =
        xGeo.m_fOriginX + fMapX * static_cast<float>(kiTexelUnits * xGeo.m_iViewW) / static_cast<float>(xGeo.m_iInnerW);
    po_rvWorld.y =
        xGeo.m_fOriginY + fMapY * static_cast<float>(kiTexelUnits * xGeo.m_iViewH) / static_cast<float>(xGeo.m_iInnerH);
    po_rvWorld.z = m_pxHost != nullptr ? m_pxHost->GetHeight(po_rvWorld.x, po_rvWorld.y) : 0.0f;
    return true;
}

void CMiniMap::UpdateView(bool p_bCentre)
{
    if (m_iTexW <= 0 || m_iTexH <= 0) {
        return;
    }
    const SGeometry xGeo = Geometry();
    int32_t iCol = m_iViewCol;
    int32_t iRow = m_iViewRow;
    if (p_bCentre) {
        // Converts the look-at point to a texel and steps back half a view. World x 300 with no
        // margin, on 256 texels over 1024 units, is texel 75; with a view of 146 the first column
        // is 2.
        iCol = static_cast<int32_t>((m_xCamera.m_vLookAt.x - static_cast<float>(m_iMargin)) *
                                    static_cast<float>(m_iTexW) / static_cast<float>(MappedW())) -
               xGeo.m_iViewW / 2;
        iRow = static_cast<int32_t>((m_xCamera.m_vLookAt.y - static_cast<float>(m_iMargin)) *
                                    static_cast<float>(m_iTexH) / static_cast<float>(MappedH())) -
               xGeo.m_iViewH / 2;
    } else if (xGeo.m_iInnerW > 0 && xGeo.m_iInnerH > 0) {
        // Without centring, the view scrolls only when the look-at point or the eye comes within
        // five pixels of the border.
        const float fEdge = static_cast<float>(m_iBorder + 5);
        const float fTexelsX = static_cast<float>(xGeo.m_iViewW) / static_cast<float>(xGeo.m_iInnerW);
        const float fTexelsY = static_cast<float>(xGeo.m_iViewH) / static_cast<float>(xGeo.m_iInnerH);
        for (const Vec3& krvPoint : {m_xCamera.m_vLookAt, m_xCamera.m_vEye}) {
            const Vec3 vMap = WorldToMap(krvPoint);
            const float fRight = static_cast<float>(m_iDisplayW) - fEdge;
            const float fBottom = static_cast<float>(m_iDisplayH) - fEdge;
            if (vMap.x < fEdge) {
                // Rounds up so that the shift covers the whole overlap. With an edge of 15, a
                // point at 3 is 12 pixels over; at 146 texels on 180 pixels that is 9.73, so 10
                // columns.
                iCol -= static_cast<int32_t>(std::ceil((fEdge - vMap.x) * fTexelsX));
            } else if (vMap.x > fRight) {
                iCol += static_cast<int32_t>(std::ceil((vMap.x - fRight) * fTexelsX));
            }
            if (vMap.y < fEdge) {
                iRow -= static_cast<int32_t>(std::ceil((fEdge - vMap.y) * fTexelsY));
            } else if (vMap.y > fBottom) {
                iRow += static_cast<int32_t>(std::ceil((vMap.y - fBottom) * fTexelsY));
            }
        }
    }
    // Keeps the view inside the grid: 256 columns with a view of 146 allow 0 to 110. The inner max
    // keeps the upper bound from falling below the lower one.
    iCol = std::clamp(iCol, 0, std::max(0, m_iTexW - xGeo.m_iViewW));
    iRow = std::clamp(iRow, 0, std::max(0, m_iTexH - xGeo.m_iViewH));
    if (iCol != m_iViewCol || iRow != m_iViewRow) {
        m_iViewCol = iCol;
        m_iViewRow = iRow;
        m_dwDirty |= kdwView;
    }
}

void CMiniMap::UpdateViewCoords()
{
    const SGeometry xGeo = Geometry();
    // At least 1, so an unsized layer does not cause a division by zero. The same edge divides
    // both U and V.
    const float fEdge = static_cast<float>(std::max(1, m_axLayers[kiLayerScape].m_iEdge));
    const float fU0 = static_cast<float>(m_iViewCol) / fEdge;
    const float fU1 = static_cast<float>(m_iViewCol + xGeo.m_iViewW) / fEdge;
    const float fV0 = static_cast<float>(m_iViewRow) / fEdge;
    const float fV1 = static_cast<float>(m_iViewRow + xGeo.m_iViewH) / fEdge;
    // The order is top left, top right, bottom left, bottom right, as PainterRect expects.
    m_afViewUV = {fU0, fV0, fU1, fV0, fU0, fV1, fU1, fV1};
    const int32_t iLeft = (m_iDisplayW - xGeo.m_iInnerW) / 2;
    const int32_t iTop = (m_iDisplayH - xGeo.m_iInnerH) / 2;
    m_xVisible = YRct(iLeft, iTop, iLeft + xGeo.m_iInnerW, iTop + xGeo.m_iInnerH);
}

YPnt CMiniMap::GetScreenCenter() const
{
    const YPnt xAbs = GetAbsPos();
    return YPnt(xAbs.x + GetWidth() / 2, xAbs.y + GetHeight() / 2);
}

void CMiniMap::MapLoaded()
{
    const int32_t iMappedW = MappedW();
    const int32_t iMappedH = MappedH();
    if (iMappedW > 0 && iMappedH > 0) {
        m_dwDirty |= kdwTerrainAll | kdwFog;
        m_iTexW = iMappedW / kiTexelUnits;
        m_iTexH = iMappedH / kiTexelUnits;
        // If one side has no texel, both are zeroed, so GetViewSize reports an empty view and the
        // mapping fails cleanly.
        if (m_iTexW == 0 || m_iTexH == 0) {
            m_iTexW = 0;
            m_iTexH = 0;
        }
    } else {
        m_iTexW = 0;
        m_iTexH = 0;
    }
    // The division into texels drops the remainder, and the factor spreads it again: 1026 units on
    // 256 texels give about 4.008 units each.
    m_fFactorX = m_iTexW > 0 ? static_cast<float>(iMappedW) / static_cast<float>(m_iTexW) : 0.0f;
    m_fFactorY = m_iTexH > 0 ? static_cast<float>(iMappedH) / static_cast<float>(m_iTexH) : 0.0f;
    m_iViewCol = 0;
    m_iViewRow = 0;
    SizeTextures();
    // Comes last because it reads the grid size, factors and view corner set above.
    UpdateViewCoords();
}

}  // namespace cln
