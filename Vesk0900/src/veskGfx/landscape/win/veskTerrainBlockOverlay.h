#pragma once
// A terrain overlay built per visible 32 x 32-unit block: it keeps its own
// list of blocks and, at each draw, destroys the blocks that left the
// terrain renderer's view and creates the ones that came into it, then
// renders. The overlay queue of the layer is not used.
#include "veskGfx/landscape/win/veskScapeOverlay.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {

class CScapeRenderer;
struct CVisibleBlock;

// What a derived overlay keeps for one block.
class CTerrainBlockData
{
public:
    virtual ~CTerrainBlockData() = default;
};

struct STerrainOverlayBlock
{
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    bool m_bVisible = false;
    std::unique_ptr<CTerrainBlockData> m_pxData;
};

class CTerrainBlockOverlay : public CScapeOverlayLayer
{
public:
    CTerrainBlockOverlay() = default;
    ~CTerrainBlockOverlay() override = default;
    CTerrainBlockOverlay(const CTerrainBlockOverlay&) = delete;
    CTerrainBlockOverlay& operator=(const CTerrainBlockOverlay&) = delete;

    virtual bool Setup(int32_t p_iValue) = 0;
    virtual void CreateBlock(STerrainOverlayBlock& p_rxBlock, CDXGDevice& p_rxDevice) = 0;
    virtual void DestroyBlock(STerrainOverlayBlock& p_rxBlock) = 0;
    virtual void Render(CDXGDevice& p_rxDevice) = 0;
    bool IsAdditive() const override { return false; }

    // The renderer whose visible blocks the overlay follows (not owned).
    void Attach(const CScapeRenderer* p_pkRenderer) { m_pkRenderer = p_pkRenderer; }
    // Destroys the blocks not in the list and creates the new ones.
    void SyncBlocks(const std::vector<CVisibleBlock>& p_krvxVisible, CDXGDevice& p_rxDevice);
    // Destroys every block.
    void DropBlocks();
    const std::vector<STerrainOverlayBlock>& GetBlocks() const { return m_vxBlocks; }

    void ReleaseEntry(SScapeOverlayEntry&) override {}
    void Draw(CDXGDevice& p_rxDevice) override;

protected:
    std::vector<STerrainOverlayBlock> m_vxBlocks;

private:
    const CScapeRenderer* m_pkRenderer = nullptr;
};

}  // namespace Vesk
