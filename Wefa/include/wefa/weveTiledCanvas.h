#pragma once
// A 16-bit ARGB4444 canvas cut into 64 x 64 tiles for upload: every write
// marks the tiles it touches. The pixels are reached only between
// BeginPaint and EndPaint, through the lock a derived device supplies, row
// by row at the pitch the lock reports.
#include "wefa/wefaDevAbstraction.h"

#include <cstdint>
#include <vector>

namespace Weve {

class CTiledCanvas : public CDevAbstraction
{
public:
    static constexpr int32_t kiTileSize = 64;

    CTiledCanvas(int32_t p_iWidth, int32_t p_iHeight);

    uint32_t GetCapabilities() const override { return 0; }
    int32_t GetDeviceType() const override { return 1; }
    YPnt GetSize() const override { return YPnt(m_iWidth, m_iHeight); }
    // False, painting nothing, when the canvas cannot be locked or its pitch
    // cannot hold a row.
    bool BeginPaint() override;
    void EndPaint(bool p_bClearDirty) override;
    void InvalidateAll() override { Invalidate(m_xBounds); }

    using CDevAbstraction::DrawBitmap;
    using CDevAbstraction::DrawLine;
    using CDevAbstraction::DrawRect;
    using CDevAbstraction::DrawText;
    using CDevAbstraction::FillRect;
    using CDevAbstraction::GetPixel;
    using CDevAbstraction::SetPixel;
    YColor GetPixel(int32_t p_iX, int32_t p_iY) override;
    void SetPixel(int32_t p_iX, int32_t p_iY, const YColor& p_krColor) override;
    void DrawLine(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor) override;
    void DrawRect(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor) override;
    void FillRect(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2, const YColor& p_krColor,
                  bool p_bBlend) override;
    void DrawText(CFont* p_pxFont, int32_t p_iX, int32_t p_iY, const YStr& p_krText, const YColor& p_krColor,
                  const YRct& p_krClip, YRct* po_pxCovered) override;
    int32_t GetTextWidth(CFont* p_pxFont, const YStr& p_krText) override;
    void DrawBitmap(const YPnt& p_krPnt, const CBitmap& p_krBitmap, const YRct& p_krClip, bool p_bBlend) override;
    void DrawBitmap(const YPnt& p_krPnt, const CBitmap& p_krBitmap, bool p_bBlend) override;

    void MarkTileDirty(int32_t p_iX, int32_t p_iY);
    void MarkTilesDirty(int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2);

    int32_t GetColumns() const { return m_iColumns; }
    int32_t GetRows() const { return m_iRows; }
    int32_t NumTiles() const { return static_cast<int32_t>(m_abDirty.size()); }
    bool IsTileDirty(int32_t p_iTile) const { return m_abDirty[static_cast<size_t>(p_iTile)] != 0; }
    void SetTileDirty(int32_t p_iTile, bool p_bDirty) { m_abDirty[static_cast<size_t>(p_iTile)] = p_bDirty ? 1 : 0; }
    // The canvas pixels a tile covers (64 x 64, less in the last column and
    // row).
    YRct GetTileRect(int32_t p_iTile) const;
    // The texture extents su and sv of a tile's quad: 1, or the used part of
    // the last column's or row's texture.
    float GetTileExtentU(int32_t p_iTile) const;
    float GetTileExtentV(int32_t p_iTile) const;
    bool IsPainting() const { return m_pPixels != nullptr; }
    int32_t GetPitch() const { return m_iPitch; }
    const YRct& GetBounds() const { return m_xBounds; }
    // The letters-for-digits text mode ("Global/TextFunsform").
    void SetTextTransform(bool p_bOn) { m_bTextTransform = p_bOn; }

protected:
    // Takes the new size when sound (else 0 x 0) and lays the tiles out
    // again, all dirty.
    void SetCanvasSize(int32_t p_iWidth, int32_t p_iHeight);
    // Lays out no tiles; painting is refused until SetCanvasSize.
    void ClearTiles();
    // The canvas's memory, writable, with its row pitch in bytes.
    virtual bool LockCanvas(int32_t& po_riPitch, void*& po_rpBits) = 0;
    virtual void UnlockCanvas() = 0;

private:
    uint16_t* Row(int32_t p_iY) const
    {
        return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(m_pPixels) +
                                           static_cast<int64_t>(p_iY) * m_iPitch);
    }
    bool Inside(int32_t p_iX, int32_t p_iY) const
    {
        return p_iX >= 0 && p_iY >= 0 && p_iX < m_iWidth && p_iY < m_iHeight;
    }
    void DrawStraightLine(bool p_bVertical, int32_t p_iFixed, int32_t p_iFrom, int32_t p_iTo, const YColor& p_krColor);

    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    YRct m_xBounds;
    int32_t m_iPixelCount = 0;
    int32_t m_iPitch = 0;
    void* m_pPixels = nullptr;
    int32_t m_iColumns = 0;
    int32_t m_iRows = 0;
    std::vector<uint8_t> m_abDirty;
    bool m_bTextTransform = false;
};

// The letters-for-digits rewrite of a text: the same text gives the same
// result every time.
YStr TextFunsform(const YStr& p_krText);

}  // namespace Weve
