#pragma once
// What a window paints through: a device, an origin that turns window into
// device coordinates, and a clip no drawing leaves.
#include "wefa/wefaDevAbstraction.h"

namespace Weve {

class CPaintContext
{
public:
    explicit CPaintContext(CDevAbstraction* p_pxDevice) : m_pxDevice(p_pxDevice) {}

    void SetLimitRect(const YRct& p_krRect) { m_xLimit = p_krRect; }
    const YRct& GetLimitRect() const { return m_xLimit; }
    void SetOrigin(int32_t p_iX, int32_t p_iY);
    YPnt GetOrigin() const { return YPnt(m_iOriginX, m_iOriginY); }
    void SetClip(const YRct& p_krRect);
    YRct GetClipRect() const;
    CDevAbstraction* GetDevice() const { return m_pxDevice; }

    YColor GetPixel(const YPnt& p_krPnt) const;
    void SetPixel(const YPnt& p_krPnt, const YColor& p_krColor);
    void DrawLine(const YPnt& p_krFrom, const YPnt& p_krTo, const YColor& p_krColor);
    void DrawRect(const YRct& p_krRect, const YColor& p_krColor);
    void FillRect(const YRct& p_krRect, const YColor& p_krColor, bool p_bBlend);
    void DrawBitmapAt(const YPnt& p_krPnt, const CBitmap& p_krBitmap, bool p_bBlend);
    void DrawBitmap(const YPnt& p_krPnt, const CBitmap& p_krBitmap, const YRct& p_krRect, bool p_bBlend);
    void DrawText(CFont* p_pxFont, int32_t p_iX, int32_t p_iY, const YStr& p_krText, const YColor& p_krColor);

private:
    // The rectangle moved by the origin, kept within 32 bits.
    YRct ToDevice(const YRct& p_krRect) const;

    int32_t m_iOriginX = 0;
    int32_t m_iOriginY = 0;
    YRct m_xLimit{0, 0, INT32_MAX, INT32_MAX};
    YRct m_xClip;
    CDevAbstraction* m_pxDevice;
};

}  // namespace Weve
