/*
 * Grows a bank-by-definition table on demand, new slots starting as kiUnresolved, and returns a
 * reference that a later growing call can invalidate.
 */
#include "veskCore/veskObjMaterialCache.h"

namespace Vesk {

uint16_t& CObjMaterialCache::Slot(uint32_t p_iBank, int32_t p_iDef, EForm p_eForm)
{
    if (m_vvxBanks.size() <= p_iBank) {
        m_vvxBanks.resize(p_iBank + 1);
    }
    auto& rvxDefs = m_vvxBanks[p_iBank];
    if (rvxDefs.size() <= static_cast<size_t>(p_iDef)) {
        rvxDefs.resize(static_cast<size_t>(p_iDef) + 1, {kiUnresolved, kiUnresolved, kiUnresolved});
    }
    return rvxDefs[static_cast<size_t>(p_iDef)][p_eForm];
}

}  // namespace Vesk
