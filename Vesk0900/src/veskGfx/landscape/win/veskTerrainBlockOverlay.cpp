/*
 * Keeps an overlay's block list in step with the blocks the terrain renderer sees. Draw fetches
 * the visible list, SyncBlocks calls the derived class's DestroyBlock and CreateBlock for the
 * differences, and Render then draws what m_vxBlocks holds. Without an attached renderer the list
 * is drawn unchanged.
 */
#include "veskGfx/landscape/win/veskTerrainBlockOverlay.h"

#include "veskGfx/landscape/veskScapeBlocks.h"
#include "veskGfx/landscape/veskScapeWalk.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"

#include <algorithm>

namespace Vesk {

void CTerrainBlockOverlay::SyncBlocks(const std::vector<CVisibleBlock>& p_krvxVisible, CDXGDevice& p_rxDevice)
{
    const auto xInView = [&p_krvxVisible](const STerrainOverlayBlock& p_krBlock) {
        return std::any_of(p_krvxVisible.begin(), p_krvxVisible.end(), [&p_krBlock](const CVisibleBlock& p_krSeen) {
            return p_krSeen.m_iX == p_krBlock.m_iX && p_krSeen.m_iY == p_krBlock.m_iY;
        });
    };
    // A partition, not a remove: the blocks that left end up whole behind itGone, so DestroyBlock
    // still gets their data.
    const auto itGone = std::stable_partition(m_vxBlocks.begin(), m_vxBlocks.end(), xInView);
    for (auto it = itGone; it != m_vxBlocks.end(); ++it) {
        DestroyBlock(*it);
    }
    m_vxBlocks.erase(itGone, m_vxBlocks.end());
    for (const CVisibleBlock& krSeen : p_krvxVisible) {
        const bool bKnown =
            std::any_of(m_vxBlocks.begin(), m_vxBlocks.end(), [&krSeen](const STerrainOverlayBlock& p_krBlock) {
                return p_krBlock.m_iX == krSeen.m_iX && p_krBlock.m_iY == krSeen.m_iY;
            });
        if (!bKnown) {
            // The reference holds only until the list grows or shrinks, so CreateBlock must not
            // keep the block's address.
            STerrainOverlayBlock& rxBlock = m_vxBlocks.emplace_back();
            rxBlock.m_iX = krSeen.m_iX;
            rxBlock.m_iY = krSeen.m_iY;
            rxBlock.m_bVisible = true;
            CreateBlock(rxBlock, p_rxDevice);
        }
    }
}

// The defaulted destructor does not call DestroyBlock, so cleanup that depends on it needs this
// call while the derived object still exists.
void CTerrainBlockOverlay::DropBlocks()
{
    for (STerrainOverlayBlock& rxBlock : m_vxBlocks) {
        DestroyBlock(rxBlock);
    }
    m_vxBlocks.clear();
}

void CTerrainBlockOverlay::Draw(CDXGDevice& p_rxDevice)
{
    if (m_pkRenderer != nullptr) {
        SyncBlocks(m_pkRenderer->GetVisibility().GetInMap(), p_rxDevice);
    }
    Render(p_rxDevice);
}

}  // namespace Vesk
