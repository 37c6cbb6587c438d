/*
 * Drawing calls go to a device context kept between BeginPaint and EndPaint, and the dirty-region
 * calls are overridden together with them. The two macros are undefined because windows.h would
 * otherwise rewrite later uses of the toolkit's own DrawText and CreateFont names.
 */
#pragma once
// The render device that paints a Win32 window with GDI.
#include "wefa/wefaDevAbstraction.h"

#include <windows.h>
#undef CreateFont
#undef DrawText

namespace Weve {

class CGdiDevice : public CDevAbstraction
{
public:
    explicit CGdiDevice(HWND p_hWindow);

    uint32_t GetCapabilities() const override { return 0; }
    // Tells this device apart from CTiledCanvas, which answers 1.
    int32_t GetDeviceType() const override { return 0; }
    YPnt GetSize() const override;
    bool BeginPaint() override;
    void EndPaint(bool p_bClearDirty) override;
    void Invalidate(const YRct& p_krRect) override;
    void InvalidateAll() override;
    void Validate(const YRct& p_krRect) override;
    void ValidateAll() override;
    YRectList& GetDirtyRegion() override;
    using CDevAbstraction::DrawLine;
    using CDevAbstraction::DrawRect;
    using CDevAbstraction::FillRect;
    using CDevAbstraction::GetPixel;
    using CDevAbstraction::SetPixel;
    // The using lines above keep the base class's other overloads callable, since an override
    // hides every inherited overload of its name.
    YColor GetPixel(int32_t p_iX, int32_t p_iY) override;
    void SetPixel(int32_t p_iX, int32_t p_iY, const YColor& p_krColor) override;
    void DrawLine(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor) override;
    void DrawRect(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor) override;
    void FillRect(const YRct& p_krRect, const YColor& p_krColor, bool p_bBlend) override;
    void FillRect(const YPnt& p_krCorner, const YPnt& p_krOpposite, const YColor& p_krColor, bool p_bBlend) override;
    void FillRect(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor,
                  bool p_bBlend) override;

    // Hands out the member unchecked, so it is null on a new device.
    HDC GetDC() const { return m_hDC; }

private:
    // No destructor is declared, so destroying the device leaves the window alone.
    HWND m_hWindow;
    HDC m_hDC = nullptr;
    // Win32's EndPaint needs the structure its BeginPaint filled, so it must outlive a single
    // call.
    PAINTSTRUCT m_xPaint = {};
};

}  // namespace Weve
