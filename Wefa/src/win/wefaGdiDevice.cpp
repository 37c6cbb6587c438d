/*
 * Carries out drawing calls with plain GDI on a window. The device context is held only between
 * BeginPaint and EndPaint, and the pixel, line and rectangle methods need it. Invalidation goes to
 * the window's own update region, which Windows keeps; GetDirtyRegion copies its bounding
 * rectangle into the CDevAbstraction list. Colours lose their alpha, so fills are opaque whatever
 * the blend flag says.
 */
#include "wefa/win/wefaGdiDevice.h"

namespace Weve {

namespace {
COLORREF GdiDeviceColor(const YColor& p_krColor)
{
    return RGB(p_krColor.GetRed(), p_krColor.GetGreen(), p_krColor.GetBlue());
}
}  // namespace

CGdiDevice::CGdiDevice(HWND p_hWindow) : m_hWindow(p_hWindow)
{
    RegisterDevice(this);
}

YPnt CGdiDevice::GetSize() const
{
    RECT xRect = {};
    GetClientRect(m_hWindow, &xRect);
    return YPnt(xRect.right - xRect.left, xRect.bottom - xRect.top);
}

// Windows empties the window's update region here, so GetDirtyRegion has to be asked earlier to
// see it.
bool CGdiDevice::BeginPaint()
{
    m_hDC = ::BeginPaint(m_hWindow, &m_xPaint);
    return m_hDC != nullptr;
}

void CGdiDevice::EndPaint(bool p_bClearDirty)
{
    ::EndPaint(m_hWindow, &m_xPaint);
    m_hDC = nullptr;
    if (p_bClearDirty) {
        // Clears only the base list: this class's own ValidateAll would also drop window areas
        // invalidated while painting.
        CDevAbstraction::ValidateAll();
    }
}

void CGdiDevice::Invalidate(const YRct& p_krRect)
{
    const RECT xRect = {p_krRect.left, p_krRect.top, p_krRect.right, p_krRect.bottom};
    InvalidateRect(m_hWindow, &xRect, TRUE);
}

void CGdiDevice::InvalidateAll()
{
    InvalidateRect(m_hWindow, nullptr, TRUE);
}

void CGdiDevice::Validate(const YRct& p_krRect)
{
    const RECT xRect = {p_krRect.left, p_krRect.top, p_krRect.right, p_krRect.bottom};
    ValidateRect(m_hWindow, &xRect);
}

void CGdiDevice::ValidateAll()
{
    ValidateRect(m_hWindow, nullptr);
}

YRectList& CGdiDevice::GetDirtyRegion()
{
    RECT xRect = {};
    GetUpdateRect(m_hWindow, &xRect, FALSE);
    // Old entries go first, so the current bounding rectangle is added to an emptied list.
    CDevAbstraction::ValidateAll();
    YRectList& rxRegion = CDevAbstraction::GetDirtyRegion();
    rxRegion.AddRect(xRect.left, xRect.top, xRect.right, xRect.bottom);
    return rxRegion;
}

YColor CGdiDevice::GetPixel(int32_t p_iX, int32_t p_iY)
{
    // For a point outside the clipping region GDI returns CLR_INVALID, whose set bits come out as
    // opaque white.
    const COLORREF iColor = ::GetPixel(m_hDC, p_iX, p_iY);
    return YColor(GetRValue(iColor), GetGValue(iColor), GetBValue(iColor), 255);
}

void CGdiDevice::SetPixel(int32_t p_iX, int32_t p_iY, const YColor& p_krColor)
{
    SetPixelV(m_hDC, p_iX, p_iY, GdiDeviceColor(p_krColor));
}

void CGdiDevice::DrawLine(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor)
{
    HPEN hPen = CreatePen(PS_SOLID, 0, GdiDeviceColor(p_krColor));
    HGDIOBJ hOld = SelectObject(m_hDC, hPen);
    MoveToEx(m_hDC, p_iX1, p_iY1, nullptr);
    // LineTo leaves out the end point: a line from (0, 0) to (5, 0) sets columns 0 to 4.
    LineTo(m_hDC, p_iX2, p_iY2);
    // The old pen goes back first, because a pen must not be deleted while it is selected.
    SelectObject(m_hDC, hOld);
    DeleteObject(hPen);
}

void CGdiDevice::DrawRect(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor)
{
    HPEN hPen = CreatePen(PS_SOLID, 0, GdiDeviceColor(p_krColor));
    HGDIOBJ hOld = SelectObject(m_hDC, hPen);
    MoveToEx(m_hDC, p_iX1, p_iY1, nullptr);
    // Right and bottom are excluded: a rectangle from 0 to 10 is drawn on 0 to 9. Each segment
    // starts where the last one stopped, which fills the omitted end points.
    LineTo(m_hDC, p_iX2 - 1, p_iY1);
    LineTo(m_hDC, p_iX2 - 1, p_iY2 - 1);
    LineTo(m_hDC, p_iX1, p_iY2 - 1);
    LineTo(m_hDC, p_iX1, p_iY1);
    SelectObject(m_hDC, hOld);
    DeleteObject(hPen);
}

void CGdiDevice::FillRect(const YRct& p_krRect, const YColor& p_krColor, bool p_bBlend)
{
    FillRect(p_krRect.left, p_krRect.top, p_krRect.right, p_krRect.bottom, p_krColor, p_bBlend);
}

void CGdiDevice::FillRect(const YPnt& p_krCorner, const YPnt& p_krOpposite, const YColor& p_krColor, bool)
{
    FillRect(p_krCorner.x, p_krCorner.y, p_krOpposite.x, p_krOpposite.y, p_krColor, false);
}

void CGdiDevice::FillRect(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor, bool)
{
    HBRUSH hBrush = CreateSolidBrush(GdiDeviceColor(p_krColor));
    const RECT xRect = {p_iX1, p_iY1, p_iX2, p_iY2};
    ::FillRect(m_hDC, &xRect, hBrush);
    DeleteObject(hBrush);
}

}  // namespace Weve
