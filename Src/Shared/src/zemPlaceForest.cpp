/*
 * Passes tree queries on to the forest manager; while no forest is set, the answers are false and
 * 0.
 */
#include "zem/zemPlaceForest.h"

#include "veskGfx/veskForestMgr.h"

namespace ZEM {

bool CPlaceForest::HasTreeIn(const CPlaceFootprint& p_krFootprint) const
{
    return m_pkForest != nullptr && m_pkForest->HasTreesInBox(p_krFootprint);
}

int32_t CPlaceForest::CountTrees(float p_fX, float p_fY, float p_fRadius) const
{
    return m_pkForest != nullptr ? m_pkForest->CountTrees(p_fX, p_fY, p_fRadius) : 0;
}

}  // namespace ZEM
