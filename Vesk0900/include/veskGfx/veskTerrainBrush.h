#pragma once
// CTerrainBrush: a grid of w x h values (floats for heights, bytes for
// materials) with the description of its soft edge, and its two text forms
// the editor's scripts exchange.
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

namespace Vesk {

class CTerrainBrush
{
public:
    static constexpr int32_t kiMaxSide = 4096;
    static constexpr int32_t kiShapeSquare = 0;
    static constexpr int32_t kiShapeRound = 1;

    // Sides are held to 1..kiMaxSide.
    CTerrainBrush(int32_t p_iWidth = 1, int32_t p_iHeight = 1);

    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    float GetFactor() const { return m_fFactor; }
    void SetFactor(float p_fFactor) { m_fFactor = p_fFactor; }
    int32_t GetShape() const { return m_iShape; }
    void SetShape(int32_t p_iShape) { m_iShape = p_iShape; }
    int32_t GetCurve() const { return m_iCurve; }
    void SetCurve(int32_t p_iCurve) { m_iCurve = p_iCurve; }
    float GetStrength() const { return m_fStrength; }
    void SetStrength(float p_fStrength) { m_fStrength = p_fStrength; }
    int32_t GetFalloff() const { return m_iFalloff; }
    void SetFalloff(int32_t p_iFalloff) { m_iFalloff = p_iFalloff; }

    // Row-major, w x h each.
    float GetValue(int32_t p_iColumn, int32_t p_iRow) const { return m_vfValues[Index(p_iColumn, p_iRow)]; }
    void SetValue(int32_t p_iColumn, int32_t p_iRow, float p_fValue)
    {
        m_vfValues[Index(p_iColumn, p_iRow)] = p_fValue;
    }
    uint8_t GetByte(int32_t p_iColumn, int32_t p_iRow) const { return m_viBytes[Index(p_iColumn, p_iRow)]; }
    void SetByte(int32_t p_iColumn, int32_t p_iRow, uint8_t p_iValue)
    {
        m_viBytes[Index(p_iColumn, p_iRow)] = p_iValue;
    }
    const std::vector<float>& GetValues() const { return m_vfValues; }
    const std::vector<uint8_t>& GetBytes() const { return m_viBytes; }

    // The shape factor 0..1 of a cell: 1 inside, falling to 0 over the edge.
    float GetWeight(int32_t p_iColumn, int32_t p_iRow) const;
    // Every value becomes curve(shape factor) x strength.
    void BuildWeights();
    // False: left-right; true: top-bottom. Both value grids.
    void Mirror(bool p_bVertical);
    // Quarter turns clockwise with rows growing downwards; both grids.
    void Rotate(int32_t p_iTurns);

    // True when the text is a whole "SHB;" / "SMB;" form; otherwise the
    // brush stays as it was.
    bool ImportHeightText(const char* p_pkText);
    bool ImportMaterialText(const char* p_pkText);
    YStr ExportHeightText() const;
    YStr ExportMaterialText() const;

private:
    size_t Index(int32_t p_iColumn, int32_t p_iRow) const
    {
        return static_cast<size_t>(p_iRow) * static_cast<size_t>(m_iWidth) + static_cast<size_t>(p_iColumn);
    }
    float SquareWeight(int32_t p_iColumn, int32_t p_iRow) const;
    float RoundWeight(int32_t p_iColumn, int32_t p_iRow) const;
    void Resize(int32_t p_iWidth, int32_t p_iHeight);

    int32_t m_iWidth = 1;
    int32_t m_iHeight = 1;
    float m_fFactor = 0.5f;
    std::vector<float> m_vfValues;
    std::vector<uint8_t> m_viBytes;
    int32_t m_iShape = kiShapeRound;
    int32_t m_iCurve = 0;
    float m_fStrength = 0.0f;
    int32_t m_iFalloff = 0;
};

}  // namespace Vesk
