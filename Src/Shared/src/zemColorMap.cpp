/*
 * Holds one colour per owner in a fixed array, where an owner outside 0 to kiOwners - 1 reads as
 * kiNone and cannot be set.
 */
#include "zem/zemColorMap.h"

#include "yem/yArc.h"

namespace ZEM {

void CColorMap::Clear()
{
    for (int32_t& riColor : m_aiColors) {
        riColor = kiNone;
    }
}

int32_t CColorMap::Get(int32_t p_iOwner) const
{
    return p_iOwner >= 0 && p_iOwner < kiOwners ? m_aiColors[p_iOwner] : kiNone;
}

bool CColorMap::Set(int32_t p_iOwner, int32_t p_iColor)
{
    if (p_iOwner < 0 || p_iOwner >= kiOwners) {
        return false;
    }
    m_aiColors[p_iOwner] = p_iColor;
    return true;
}

void CColorMap::DoYArc(YArc& p_rxArc)
{
    // Read into a copy first, so an archive that fails midway leaves the stored colours unchanged.
    int32_t aiColors[kiOwners];
    for (int32_t i = 0; i < kiOwners; ++i) {
        aiColors[i] = m_aiColors[i];
        ::DoYArc(p_rxArc, aiColors[i]);
    }
    if (p_rxArc.Reading()) {
        for (int32_t i = 0; i < kiOwners; ++i) {
            m_aiColors[i] = aiColors[i];
        }
    }
}

}  // namespace ZEM
