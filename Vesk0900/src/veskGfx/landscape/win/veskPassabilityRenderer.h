#pragma once
// The passability debug view: per visible terrain block one small quad per
// sample cell, green where the terrain passability test passes, magenta
// where it fails, drawn through the terrain renderer's overlay list.
#include "veskGfx/landscape/win/veskTerrainBlockOverlay.h"

#include "yem/yRefPtr.h"

#include <cstdint>

namespace Vesk {

class CDXGVBuffer;
class CTerrain;

class CPassabilityBlockData : public CTerrainBlockData
{
public:
    YRefPtr<CDXGVBuffer> m_xBuffer;
    int32_t m_iPassable = 0;
    int32_t m_iBlocked = 0;
    std::vector<uint8_t> m_viFlags;
    std::vector<float> m_vfCells;
};

class CPassabilityRenderer : public CTerrainBlockOverlay
{
public:
    static constexpr float kfCellSize = 2.0f;

    explicit CPassabilityRenderer(const CTerrain* p_pkTerrain);
    ~CPassabilityRenderer() override;

    // Stores the value and marks the overlay for rebuilding; the value
    // selects nothing.
    bool Setup(int32_t p_iValue) override;
    void CreateBlock(STerrainOverlayBlock& p_rxBlock, CDXGDevice& p_rxDevice) override;
    void DestroyBlock(STerrainOverlayBlock& p_rxBlock) override;
    void Render(CDXGDevice& p_rxDevice) override;

    int32_t GetSetupValue() const { return m_iSetupValue; }

private:
    bool m_abRebuild[2] = {false, false};
    float m_fCellSize = kfCellSize;
    const CTerrain* m_pkTerrain;
    int32_t m_iSetupValue = 0;
};

}  // namespace Vesk
