#pragma once
// CScapeTemplate: a rectangle of terrain blocks cut out of a map, to be
// turned, mirrored, stored and pasted back; also the override patch the
// editor previews over the map.
#include "veskGfx/veskTerrain.h"

#include <cstdint>
#include <vector>

class YArc;

namespace Vesk {

class CScapeTemplate : public ITerrainPatch
{
public:
    static constexpr int32_t kiVersion = 1;
    static constexpr int32_t kiMaxBlocks = CTerrain::kiMaxBlocks;

    int32_t GetWidthBlocks() const override { return m_iWidth; }
    int32_t GetHeightBlocks() const override { return m_iHeight; }
    float GetSampleHeight(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iColumn, int32_t p_iRow) const override;
    uint16_t GetTile(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iColumn, int32_t p_iRow) const override;

    // Size 0 x 0 to kiMaxBlocks each; arrays zeroed. False for other sizes.
    bool SetSize(int32_t p_iWidth, int32_t p_iHeight);
    void Clear();
    // One quarter turn clockwise, rows growing downwards.
    void Rotate();
    // False: left-right; true: top-bottom.
    void Mirror(bool p_bVertical);
    // Reading goes into a scratch template taken over only when whole;
    // false (this one unchanged, logged) otherwise.
    bool Serialize(YArc& p_rxArc);

    // Block-major with the template's width as stride; the blocks' inner
    // layout as the terrain's.
    std::vector<uint16_t>& Samples() { return m_viSamples; }
    std::vector<uint8_t>& Classes() { return m_viClasses; }
    std::vector<uint16_t>& Tiles() { return m_viTiles; }
    std::vector<uint8_t>& ForestFlags() { return m_viForest; }
    const std::vector<uint16_t>& Samples() const { return m_viSamples; }
    const std::vector<uint8_t>& Classes() const { return m_viClasses; }
    const std::vector<uint16_t>& Tiles() const { return m_viTiles; }
    const std::vector<uint8_t>& ForestFlags() const { return m_viForest; }

    // Whether every array has the length the size asks for (forest flags
    // may be absent).
    bool IsWhole() const;
    bool operator==(const CScapeTemplate& p_krOther) const;

private:
    bool Read(YArc& p_rxArc);
    void Write(YArc& p_rxArc);
    bool InBlock(int32_t p_iBlockX, int32_t p_iBlockY) const
    {
        return p_iBlockX >= 0 && p_iBlockX < m_iWidth && p_iBlockY >= 0 && p_iBlockY < m_iHeight;
    }

    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    std::vector<uint16_t> m_viTiles;
    std::vector<uint16_t> m_viSamples;
    std::vector<uint8_t> m_viClasses;
    std::vector<uint8_t> m_viForest;
};

}  // namespace Vesk
