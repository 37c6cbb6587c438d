/*
 * Buckets emitter slots by the x and y cell of their position, so the surroundings of a listener
 * can be searched cheaply. Insert and Remove must be given the same position, since it selects the
 * cell. Widen keeps the largest radius seen, and Query appends a rough superset around a point,
 * leaving the distance test to the caller.
 */
#include "clnWorld/clnAtmoEmitterGrid.h"

#include <algorithm>
#include <cmath>

namespace cln {

namespace {

// A query wider than this many cells a side, or over more cells than are
// filled, walks the filled cells instead.
constexpr int32_t kiAtmoMaxCellSpan = 64;
constexpr float kfAtmoCellLimit = 1.0e6f;

}  // namespace

int64_t CAtmoEmitterGrid::Key(int32_t p_iX, int32_t p_iY)
{
    // The cast to uint32_t stops a negative y from spreading its sign bits into the x half: cell
    // (1, -1) gives 0x1FFFFFFFF.
    return (static_cast<int64_t>(p_iX) << 32) ^ static_cast<int64_t>(static_cast<uint32_t>(p_iY));
}

int32_t CAtmoEmitterGrid::CellOf(float p_fValue)
{
    // Far positions share the edge cell; a position that is not a number
    // counts as the origin's.
    if (!std::isfinite(p_fValue)) {
        return 0;
    }
    // Floor makes -0.5 cells -1 instead of 0. The clamp precedes the cast, which is undefined for
    // a float outside int32_t.
    const float fCell = std::floor(std::min(std::max(p_fValue / kfCell, -kfAtmoCellLimit), kfAtmoCellLimit));
    return static_cast<int32_t>(fCell);
}

void CAtmoEmitterGrid::Insert(int32_t p_iSlot, const Vec3& p_krvPos)
{
    m_xCells[Key(CellOf(p_krvPos.x), CellOf(p_krvPos.y))].push_back(p_iSlot);
}

void CAtmoEmitterGrid::Remove(int32_t p_iSlot, const Vec3& p_krvPos)
{
    const auto xIt = m_xCells.find(Key(CellOf(p_krvPos.x), CellOf(p_krvPos.y)));
    if (xIt == m_xCells.end()) {
        return;
    }
    std::vector<int32_t>& rviSlots = xIt->second;
    rviSlots.erase(std::remove(rviSlots.begin(), rviSlots.end(), p_iSlot), rviSlots.end());
    // Emptied cells go, because Query compares its window with the number of filled cells.
    if (rviSlots.empty()) {
        m_xCells.erase(xIt);
    }
}

void CAtmoEmitterGrid::Clear()
{
    m_xCells.clear();
    m_fReach = 0.0f;
}

void CAtmoEmitterGrid::Widen(float p_fRadius)
{
    if (std::isfinite(p_fRadius)) {
        m_fReach = std::max(m_fReach, p_fRadius);
    }
}

void CAtmoEmitterGrid::Query(const Vec3& p_krvPos, float p_fRadius, std::vector<int32_t>& po_rviSlots) const
{
    const int32_t iSpan = static_cast<int32_t>(std::ceil(std::min(p_fRadius / kfCell, 1.0e6f))) + 1;
    // A radius of 2.5 cells gives span 4, a 9 by 9 window, walked once 64 cells are filled.
    // Testing the span limit first keeps the product from overflowing.
    if (iSpan > kiAtmoMaxCellSpan || 4 * iSpan * iSpan > static_cast<int32_t>(m_xCells.size())) {
        for (const auto& krCell : m_xCells) {
            po_rviSlots.insert(po_rviSlots.end(), krCell.second.begin(), krCell.second.end());
        }
        return;
    }
    const int32_t iX = CellOf(p_krvPos.x);
    const int32_t iY = CellOf(p_krvPos.y);
    for (int32_t y = iY - iSpan; y <= iY + iSpan; ++y) {
        for (int32_t x = iX - iSpan; x <= iX + iSpan; ++x) {
            const auto xIt = m_xCells.find(Key(x, y));
            if (xIt != m_xCells.end()) {
                po_rviSlots.insert(po_rviSlots.end(), xIt->second.begin(), xIt->second.end());
            }
        }
    }
}

}  // namespace cln
