#pragma once
// Byte-per-cell maps, row-major (row y starts at y * width): CByteGrid with
// a flood fill, and CByteMap, a zeroed byte array with a cell size.
#include <cstdint>
#include <vector>

namespace Vesk {

class CByteGrid
{
public:
    // Larger grids are refused: the flood fill's work list holds a cell
    // index per cell.
    static constexpr int64_t kiMaxCells = int64_t(1) << 28;

    explicit CByteGrid(int32_t p_iWidth = 1, int32_t p_iHeight = 1, uint8_t p_iFill = 0);

    // Width and height are raised to at least 1, every cell holds the fill
    // byte. False, and a 1 x 1 grid, when the size exceeds kiMaxCells.
    bool Resize(int32_t p_iWidth, int32_t p_iHeight, uint8_t p_iFill);

    // Ignored outside the grid.
    void Set(int32_t p_iX, int32_t p_iY, uint8_t p_iValue);
    // The default outside the grid.
    uint8_t Get(int32_t p_iX, int32_t p_iY, uint8_t p_iDefault) const;

    // Sets the 4-connected region of the start cell's byte to p_iValue and
    // returns the number of cells changed; 0 outside the grid or when the
    // start already holds the value. Also notes whether the region reaches
    // the grid's edge.
    int32_t FloodFill(int32_t p_iX, int32_t p_iY, uint8_t p_iValue);

    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    // Of the last flood fill.
    int32_t GetFillCount() const { return m_iFillCount; }
    bool TouchesBorder() const { return m_bTouchesBorder; }
    const uint8_t* GetCells() const { return m_viCells.data(); }

private:
    bool Inside(int32_t p_iX, int32_t p_iY) const
    {
        return p_iX >= 0 && p_iX < m_iWidth && p_iY >= 0 && p_iY < m_iHeight;
    }

    std::vector<uint8_t> m_viCells;
    int32_t m_iWidth = 1;
    int32_t m_iHeight = 1;
    int32_t m_iFillCount = 0;
    bool m_bTouchesBorder = false;
};

class CByteMap
{
public:
    static constexpr int64_t kiMaxCells = int64_t(1) << 28;

    // Zeroed width x height bytes (none for 0 x 0); a bad size gives 0 x 0.
    explicit CByteMap(int32_t p_iWidth = 0, int32_t p_iHeight = 0, float p_fCellSize = 4.0f);

    // Replaces the data by zeroed width x height bytes; the cell size stays.
    // False, and an empty 0 x 0 map, for a negative or too large size.
    bool Init(int32_t p_iWidth, int32_t p_iHeight);

    // The default outside the map; writes outside are ignored.
    uint8_t Get(int32_t p_iX, int32_t p_iY, uint8_t p_iDefault) const;
    void Set(int32_t p_iX, int32_t p_iY, uint8_t p_iValue);

    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    float GetCellSize() const { return m_fCellSize; }
    void SetCellSize(float p_fCellSize) { m_fCellSize = p_fCellSize; }
    uint8_t* GetData() { return m_viData.empty() ? nullptr : m_viData.data(); }
    const uint8_t* GetData() const { return m_viData.empty() ? nullptr : m_viData.data(); }
    int32_t GetByteCount() const { return static_cast<int32_t>(m_viData.size()); }

private:
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    float m_fCellSize = 4.0f;
    std::vector<uint8_t> m_viData;
};

}  // namespace Vesk
