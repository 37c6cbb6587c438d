#pragma once
// The level editor's terrain brushes: a grid of heights and a grid of
// material bytes. The terrain code applies them; these are the grid
// operations of the shared model. Sizes come from scripts, so each side is
// bounded and cell counts are taken in 64 bits.
#include "veskCore/veskByteGrid.h"
#include "yem/DynArray.h"

#include <cstdint>

namespace ZEM {

constexpr int32_t kiScapeBrushMaxSide = 4096;

// Whether width x height is a size a brush may take (0 included).
bool ScapeBrushSizeOk(int32_t p_iWidth, int32_t p_iHeight);

class CScapeHeightBrush
{
public:
    static constexpr float kfMinimumStart = 10000000.0f;
    static constexpr float kfMaximumStart = -10000000.0f;

    // Every cell 0. False, the brush unchanged, for a side beyond the limit
    // or below 0.
    bool Resize(int32_t p_iWidth, int32_t p_iHeight);

    // Cells with x0 <= x < x1 and y0 <= y < y1, clipped to the grid.
    void FillRect(int32_t p_iX0, int32_t p_iY0, int32_t p_iX1, int32_t p_iY1, float p_fValue);
    float GetMinimum() const;
    float GetMaximum() const;
    // v becomes base + factor * (v - base).
    void ScaleData(float p_fFactor, float p_fBase);

    // 0 outside the grid; writes outside are ignored.
    float Get(int32_t p_iX, int32_t p_iY) const;
    void Set(int32_t p_iX, int32_t p_iY, float p_fValue);

    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }

    float m_fScale = 1.0f;
    int32_t m_iBrushType = 0;
    int32_t m_iFalloffType = 0;
    float m_fFalloffWidth = 0.0f;
    float m_fHeightValue = 0.0f;

private:
    bool Inside(int32_t p_iX, int32_t p_iY) const
    {
        return p_iX >= 0 && p_iX < m_iWidth && p_iY >= 0 && p_iY < m_iHeight;
    }

    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    DynArray<float> m_vfData;
};

class CScapeMaterialBrush
{
public:
    CScapeMaterialBrush() = default;
    // The resolution is clamped to 0..3; the cell size is 4 * 2^(3 - it). A
    // size beyond the limit gives an empty 0 x 0 grid, logged.
    CScapeMaterialBrush(int32_t p_iResolution, int32_t p_iWidth, int32_t p_iHeight);

    // Cells with x0 <= x < x1 and y0 <= y < y1, clipped to the grid.
    void FillRect(int32_t p_iX0, int32_t p_iY0, int32_t p_iX1, int32_t p_iY1, uint8_t p_iValue);

    const Vesk::CByteMap& GetGrid() const { return m_xGrid; }
    Vesk::CByteMap& GetGrid() { return m_xGrid; }
    float GetCellSize() const { return m_xGrid.GetCellSize(); }

private:
    Vesk::CByteMap m_xGrid;
};

}  // namespace ZEM
