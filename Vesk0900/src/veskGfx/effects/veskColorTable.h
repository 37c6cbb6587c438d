#pragma once
// The sky colour table: rows of ARGB samples over the day, one row per
// colour curve. Stored as a 32-bit image, one image row per colour row.
#include <cstdint>
#include <vector>

namespace Vesk {

class CColorTable
{
public:
    int32_t NumRows() const { return static_cast<int32_t>(m_vviRows.size()); }
    bool HasRow(int32_t p_iRow) const;
    // The row's samples interpolated at t (clamped 0..1): LerpColor between
    // neighbours, the last sample at t = 1.
    uint32_t GetColor(int32_t p_iRow, float p_fT) const;
    // Sample trunc((n - 1) t) without interpolation.
    uint32_t GetNearestColor(int32_t p_iRow, float p_fT) const;
    void SetNearestColor(int32_t p_iRow, float p_fT, uint32_t p_iColor);

    // False, with the table kept, for a missing file, pixels that are not 4
    // bytes or an image without columns or rows.
    bool Load(const char* p_pkFileName);
    // False for an empty table.
    bool Save(const char* p_pkFileName) const;

    std::vector<std::vector<uint32_t>>& Rows() { return m_vviRows; }
    const std::vector<std::vector<uint32_t>>& Rows() const { return m_vviRows; }

private:
    int32_t NearestIndex(int32_t p_iRow, float p_fT) const;

    std::vector<std::vector<uint32_t>> m_vviRows;
};

// The weather and sky's unit random value in 0..1 from two 15-bit draws of
// the shared generator.
float UnitRandom();

}  // namespace Vesk
