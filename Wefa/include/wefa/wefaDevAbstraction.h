#pragma once
// The one drawing surface of the UI toolkit. The base operations build
// everything from single pixels, so a device works once it can read and
// write a pixel; devices override what they do often.
#include "wefa/wefaFont.h"
#include "yem/yColor.h"
#include "yem/yRect.h"
#include "yem/yRectList.h"
#include "yem/yStr.h"

#include <cstdint>

// <windows.h> turns these names into its ANSI/wide switch; the toolkit's
// operations keep their own names in every file.
#undef CreateFont
#undef DrawText

class YImage;

namespace Weve {

class CBitmap;
class CBmpGlyph;

// Font settings a specification text gives (see CDevAbstraction::GetFont).
struct SFontSpec
{
    int32_t m_iSize = 12;
    YStr m_sFace;
    int32_t m_iCharSet = 0;
    bool m_bFixed = false;
    int32_t m_iWeight = 0;
    int32_t m_iStyle = 0;
    bool m_bAutoShadow = false;
    int32_t m_iBrightLimit = 0;
    YColor m_xBrightShadow;
    int32_t m_iDarkLimit = 0;
    YColor m_xDarkShadow;
};

// Font sizes are kept to this range; larger ones would ask GDI for glyphs
// no canvas can hold.
constexpr int32_t kiMinFontSize = 1;
constexpr int32_t kiMaxFontSize = 1024;

// A rasterised text ready to be laid over a device: 32-bit pixels (blue in
// bits 0-7, green 8-15, red 16-23, alpha 24-31), placed at the text origin
// plus the offset.
struct STextImage
{
    const uint32_t* m_pkPixels = nullptr;
    int32_t m_iStride = 0;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iOffsetX = 0;
    int32_t m_iOffsetY = 0;
};

class CDevAbstraction
{
public:
    static constexpr const char* kpkLogChannel = "Wefa.CDevAbstraction";

    CDevAbstraction() = default;
    CDevAbstraction(const CDevAbstraction&) = delete;
    CDevAbstraction& operator=(const CDevAbstraction&) = delete;
    virtual ~CDevAbstraction() = default;

    virtual uint32_t GetCapabilities() const = 0;
    virtual int32_t GetDeviceType() const = 0;
    virtual YPnt GetSize() const = 0;
    virtual int32_t HasCapability(uint32_t p_iMask) const { return static_cast<int32_t>(p_iMask & GetCapabilities()); }
    virtual bool BeginPaint() = 0;
    virtual void EndPaint(bool p_bClearDirty) = 0;
    virtual void InvalidateRegion(const YRectList& p_krRegion);
    virtual void Invalidate(const YRct& p_krRect);
    virtual void InvalidateAll() = 0;
    virtual void ValidateRegion(const YRectList& p_krRegion);
    virtual void Validate(const YRct& p_krRect);
    virtual void ValidateAll();
    virtual YRectList& GetDirtyRegion() { return m_xDirty; }
    virtual YColor GetPixel(const YPnt& p_krPnt) { return GetPixel(p_krPnt.x, p_krPnt.y); }
    virtual YColor GetPixel(int32_t p_iX, int32_t p_iY) = 0;
    virtual void SetPixel(const YPnt& p_krPnt, const YColor& p_krColor) { SetPixel(p_krPnt.x, p_krPnt.y, p_krColor); }
    virtual void SetPixel(int32_t p_iX, int32_t p_iY, const YColor& p_krColor) = 0;
    virtual void DrawLine(const YPnt& p_krFrom, const YPnt& p_krTo, const YColor& p_krColor)
    {
        DrawLine(p_krFrom.x, p_krFrom.y, p_krTo.x, p_krTo.y, p_krColor);
    }
    virtual void DrawLine(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor);
    virtual void DrawRect(const YRct& p_krRect, const YColor& p_krColor)
    {
        DrawRect(p_krRect.left, p_krRect.top, p_krRect.right, p_krRect.bottom, p_krColor);
    }
    virtual void DrawRect(const YPnt& p_krCorner, const YPnt& p_krOpposite, const YColor& p_krColor)
    {
        DrawRect(p_krCorner.x, p_krCorner.y, p_krOpposite.x, p_krOpposite.y, p_krColor);
    }
    virtual void DrawRect(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor);
    virtual void FillRect(const YRct& p_krRect, const YColor& p_krColor, bool p_bBlend)
    {
        FillRect(p_krRect.left, p_krRect.top, p_krRect.right, p_krRect.bottom, p_krColor, p_bBlend);
    }
    virtual void FillRect(const YPnt& p_krCorner, const YPnt& p_krOpposite, const YColor& p_krColor, bool p_bBlend)
    {
        FillRect(p_krCorner.x, p_krCorner.y, p_krOpposite.x, p_krOpposite.y, p_krColor, p_bBlend);
    }
    virtual void FillRect(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor,
                          bool p_bBlend);
    virtual CFont* CreateFont(int32_t p_iSize, const YStr& p_krFace, int32_t p_iCharSet, bool p_bFixed,
                              int32_t p_iWeight, int32_t p_iStyle);
    virtual CFont* GetFont(const YStr& p_krSpec);
    virtual void ReleaseFont(CFont* p_pxFont);
    virtual void DrawText(CFont* p_pxFont, int32_t p_iX, int32_t p_iY, const YStr& p_krText, const YColor& p_krColor,
                          const YRct& p_krClip, YRct* po_pxCovered);
    virtual void DrawText(CFont* p_pxFont, int32_t p_iX, int32_t p_iY, const YStr& p_krText, const YColor& p_krColor);
    virtual int32_t GetTextWidth(CFont* p_pxFont, const YStr& p_krText);
    virtual void SetShadowColors(const YColor& p_krBrightTextShadow, const YColor& p_krDarkTextShadow);
    virtual void SetShadowLimits(int32_t p_iBrightLimit, int32_t p_iDarkLimit);
    virtual void SetAutoShadow(bool p_bOn) { m_bAutoShadow = p_bOn; }
    virtual void DrawImage(const YPnt& p_krPnt, const YImage& p_krImage, bool p_bBlend);
    virtual void DrawBitmap(const YPnt& p_krPnt, const CBitmap& p_krBitmap, const YRct& p_krClip, bool p_bBlend);
    virtual void DrawBitmap(const YPnt& p_krPnt, const CBitmap& p_krBitmap, bool p_bBlend);

    // The shadow the automatic text shadow gives text of this colour; 0 for
    // none.
    YColor ChooseShadow(const YColor& p_krText) const;
    bool GetAutoShadow() const { return m_bAutoShadow; }

    // Parses a font specification ("Georgia,24,bold"); unknown tokens are
    // logged and skipped.
    static SFontSpec ParseFontSpec(const YStr& p_krSpec);

    // Lays a rasterised text over the device within the clip: full alpha
    // replaces, partial alpha mixes with the pixel below.
    void ComposeText(const STextImage& p_krImage, int32_t p_iX, int32_t p_iY, const YColor& p_krColor,
                     const YRct& p_krClip);
    // A glyph's coverage over the device, for devices without their own
    // glyph writer.
    void DrawGlyph(const CBmpGlyph& p_krGlyph, int32_t p_iX, int32_t p_iY, const YColor& p_krColor,
                   const YRct& p_krClip);

    static void RegisterDevice(CDevAbstraction* p_pxDevice);
    static void UnregisterDevice(CDevAbstraction* p_pxDevice);
    static int32_t NumDevices();
    static CDevAbstraction* GetDevice(int32_t p_iIndex);

protected:
    // The device rectangle (0, 0, width, height).
    YRct DeviceRect() const;
    // The single-pixel line, stepping only positions that can reach the
    // device.
    void StepLine(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor);

private:
    YRectList m_xDirty;
    YColor m_xDarkTextShadow{0xFFD2BE78u};
    YColor m_xBrightTextShadow{0x9B000000u};
    bool m_bAutoShadow = false;
    int32_t m_iDarkLimit = 64;
    int32_t m_iBrightLimit = 64;
};

}  // namespace Weve
