#pragma once
// The spatial index of the atmosphere emitters: slots in square cells of the
// ground plane, so that a listener looks only at the cells its widest
// hearing distance reaches.
#include "yem/yVec.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace cln {

class CAtmoEmitterGrid
{
public:
    static constexpr float kfCell = 32.0f;

    void Insert(int32_t p_iSlot, const Vec3& p_krvPos);
    void Remove(int32_t p_iSlot, const Vec3& p_krvPos);
    void Clear();
    // Appends the slots of every cell within the radius of the point.
    void Query(const Vec3& p_krvPos, float p_fRadius, std::vector<int32_t>& po_rviSlots) const;
    // Widest radius a query needs: the largest hearing distance inserted.
    void Widen(float p_fRadius);
    float GetReach() const { return m_fReach; }

private:
    static int64_t Key(int32_t p_iX, int32_t p_iY);
    static int32_t CellOf(float p_fValue);

    std::unordered_map<int64_t, std::vector<int32_t>> m_xCells;
    float m_fReach = 0.0f;
};

}  // namespace cln
