#pragma once
// The colour of each player owner id (0-7) on a level; -1 where an owner
// has no colour.
#include <cstdint>

class YArc;

namespace ZEM {

class CColorMap
{
public:
    static constexpr int32_t kiOwners = 8;
    static constexpr int32_t kiNone = -1;

    CColorMap() { Clear(); }

    // Every owner without colour.
    void Clear();
    // kiNone outside the owners.
    int32_t Get(int32_t p_iOwner) const;
    // False, nothing stored, outside the owners.
    bool Set(int32_t p_iOwner, int32_t p_iColor);

    // Eight int32. A short read keeps the colours held before.
    void DoYArc(YArc& p_rxArc);

    bool operator==(const CColorMap&) const = default;

private:
    int32_t m_aiColors[kiOwners];
};

}  // namespace ZEM
