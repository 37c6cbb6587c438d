#pragma once
// The level editor's terrain brushes: a grid of heights and a grid of
// material bytes. The terrain code applies them; these are the grid
// operations of the shared model, and the text forms, turns and weights
// through the terrain's brush. Sizes come from scripts, so each side is
// bounded and cell counts are taken in 64 bits.
#include "veskCore/veskByteGrid.h"
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

namespace Vesk {
class CTerrainBrush;
}

namespace ZEM {

constexpr int32_t kiScapeBrushMaxSide = 4096;

// Whether width x height is a size a brush may take (0 included).
bool ScapeBrushSizeOk(int32_t p_iWidth, int32_t p_iHeight);

class CScapeHeightBrush
{
public:
    static constexpr float kfMinimumStart = 10000000.0f;
    static constexpr float kfMaximumStart = -10000000.0f;

    // Every cell 0, no weights. False, the brush unchanged, for a side
    // beyond the limit or below 0.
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
    // By cell index x + y * width; the caller checks IsIndex.
    bool IsIndex(int32_t p_iIdx) const { return p_iIdx >= 0 && p_iIdx < m_vfData.NumEntries(); }
    float GetAt(int32_t p_iIdx) const { return m_vfData[p_iIdx]; }
    void SetAt(int32_t p_iIdx, float p_fValue) { m_vfData[p_iIdx] = p_fValue; }

    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }

    // The weight grid from the shape fields: the terrain's falloff curve x
    // height value per cell. Cell edits leave it as it is; a resized brush
    // has none until it is built (whole-map copies never need one).
    void BuildWeights();
    const DynArray<float>& GetWeights() const { return m_vfWeights; }

    // The "SHB;" form; empty for a brush without cells, which has none.
    YStr ToString() const;
    // False, the brush unchanged, for other text or a size beyond the limit.
    bool FromString(const char* p_pkText);
    // False: left-right; true: top-bottom.
    void Mirror(bool p_bVertical);
    // Quarter turns clockwise; odd counts swap width and height.
    void Rotate90DegreesCW(int32_t p_iSteps);
    // The terrain's form: type as shape, falloff type as curve, falloff
    // width as soft edge, scale as factor, height value as strength, and
    // the cells. Sides of at least 1.
    Vesk::CTerrainBrush ToTerrainBrush() const;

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

    void TakeTerrainCells(const Vesk::CTerrainBrush& p_krBrush);
    // After a turn: the grid's shape may have changed.
    void RebuildWeightsIfAny();

    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    DynArray<float> m_vfData;
    DynArray<float> m_vfWeights;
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

    int32_t NumCells() const { return m_xGrid.GetByteCount(); }
    // By cell index x + y * width; the caller checks the index.
    uint8_t GetAt(int32_t p_iIdx) const { return m_xGrid.GetData()[p_iIdx]; }
    void SetAt(int32_t p_iIdx, uint8_t p_iValue) { m_xGrid.GetData()[p_iIdx] = p_iValue; }

    // The "SMB;" form with the cell size as factor; empty without cells.
    YStr ToString() const;
    // False, the brush unchanged, for other text or a size beyond the limit.
    bool FromString(const char* p_pkText);
    void Mirror(bool p_bVertical);
    void Rotate90DegreesCW(int32_t p_iSteps);

    const Vesk::CByteMap& GetGrid() const { return m_xGrid; }
    Vesk::CByteMap& GetGrid() { return m_xGrid; }
    float GetCellSize() const { return m_xGrid.GetCellSize(); }

private:
    Vesk::CTerrainBrush ToTerrainBrush() const;
    void TakeTerrainBytes(const Vesk::CTerrainBrush& p_krBrush);

    Vesk::CByteMap m_xGrid;
};

}  // namespace ZEM
