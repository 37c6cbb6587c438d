#pragma once
// An overlay layer that another module attaches to the terrain renderer: a
// queue of block entries and a draw over the tiles. The renderer releases
// the entries of blocks that left the view and draws the layers after the
// pages, blended, additive layers last.
#include <cstdint>
#include <vector>

namespace Vesk {

class CDXGDevice;

struct SScapeOverlayEntry
{
    int32_t m_iBlockX = -1;
    int32_t m_iBlockY = -1;
    uint8_t m_aiFlags[2] = {0, 0};
    int32_t m_iValue = 0;
};

class CScapeOverlayLayer
{
public:
    virtual ~CScapeOverlayLayer() = default;

    virtual void ReleaseEntry(SScapeOverlayEntry& p_rxEntry) = 0;
    virtual void Draw(CDXGDevice& p_rxDevice) = 0;
    virtual bool IsAdditive() const = 0;

    bool m_bEnabled = true;
    std::vector<SScapeOverlayEntry> m_vxQueue;
};

}  // namespace Vesk
