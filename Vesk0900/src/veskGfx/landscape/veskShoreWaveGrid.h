#pragma once
// The temporary grid of the shore wave tracing: one cell per world unit with
// a state, the position of the nearest land cell (14 bits each) and the
// squared distance to it.
#include <cstdint>
#include <memory>

namespace Vesk {

class CTerrain;

class CShoreWaveGrid
{
public:
    enum EState : uint32_t
    {
        kLand = 0,
        kWater = 1,
        kNearLand = 2,
        kFront = 3,
        kLinePoint = 4,
    };
    // Positions are stored in 14 bits.
    static constexpr int32_t kiMaxSide = 16384;

    // False, and no cells, when the size is outside 1..16383 per side or the
    // memory cannot be had. The cells are set by FillFromHeights.
    bool Init(int32_t p_iWidth, int32_t p_iHeight);
    void Free();

    // State 1 below the sea level, else 0; no nearest land yet.
    void FillFromHeights(const CTerrain& p_krTerrain);
    void StampNearLand(float p_fRadius);
    void CleanCheckerboard();
    // Coast front, map border, then the remaining near-land cells to water.
    void MarkFront(float p_fRadius);

    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    bool Inside(int32_t p_iX, int32_t p_iY) const
    {
        return p_iX >= 0 && p_iY >= 0 && p_iX < m_iWidth && p_iY < m_iHeight;
    }
    uint32_t GetState(int32_t p_iX, int32_t p_iY) const { return Cell(p_iX, p_iY).m_iWord & 15u; }
    void SetState(int32_t p_iX, int32_t p_iY, uint32_t p_iState)
    {
        uint32_t& riWord = Cell(p_iX, p_iY).m_iWord;
        riWord = (riWord & ~15u) | (p_iState & 15u);
    }
    int32_t GetLandX(int32_t p_iX, int32_t p_iY) const
    {
        return static_cast<int32_t>((Cell(p_iX, p_iY).m_iWord >> 4) & 0x3FFFu);
    }
    int32_t GetLandY(int32_t p_iX, int32_t p_iY) const { return static_cast<int32_t>(Cell(p_iX, p_iY).m_iWord >> 18); }
    // Positions are clamped to 0..16383.
    void SetLand(int32_t p_iX, int32_t p_iY, int32_t p_iLandX, int32_t p_iLandY);
    float GetDistance(int32_t p_iX, int32_t p_iY) const { return Cell(p_iX, p_iY).m_fDistance; }

private:
    struct SCell
    {
        uint32_t m_iWord;
        float m_fDistance;
    };

    SCell& Cell(int32_t p_iX, int32_t p_iY)
    {
        return m_pxCells[static_cast<size_t>(p_iY) * static_cast<size_t>(m_iWidth) + static_cast<size_t>(p_iX)];
    }
    const SCell& Cell(int32_t p_iX, int32_t p_iY) const
    {
        return m_pxCells[static_cast<size_t>(p_iY) * static_cast<size_t>(m_iWidth) + static_cast<size_t>(p_iX)];
    }
    bool CleanPass();
    bool NearTile(int32_t p_iX, int32_t p_iY) const;
    // Whether a cell of the two rows from the column's tile to the next one
    // may be near land.
    bool NearSpan(int32_t p_iX, int32_t p_iY) const;
    void StampFrom(int32_t p_iX, int32_t p_iY, int32_t p_iReach, float p_fRadiusSq);
    bool WaterWithin(int32_t p_iX, int32_t p_iY, int32_t p_iReach) const;
    void MarkBorder(int32_t p_iReach);

    std::unique_ptr<SCell[]> m_pxCells;
    // Per tile of 16 x 16 cells: whether it holds a cell not land, and
    // whether one was ever near land. The passes after the stamping skip
    // tiles without near-land cells: only those can change.
    std::unique_ptr<uint8_t[]> m_pxWaterTiles;
    std::unique_ptr<uint8_t[]> m_pxNearTiles;
    int32_t m_iTilesY = 0;
    int32_t m_iTilesX = 0;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
};

}  // namespace Vesk
