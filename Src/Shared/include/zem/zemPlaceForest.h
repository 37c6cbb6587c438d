#pragma once
// The placement checker's forest questions answered by the engine's forest
// data. Holds the forest without owning it; with none there are no trees.
#include "zem/zemObjPlaceChecker.h"

namespace Vesk {
class CForestMgr;
}

namespace ZEM {

class CPlaceForest : public IPlaceForest
{
public:
    explicit CPlaceForest(const Vesk::CForestMgr* p_pkForest = nullptr) : m_pkForest(p_pkForest) {}
    virtual ~CPlaceForest() = default;

    void SetForest(const Vesk::CForestMgr* p_pkForest) { m_pkForest = p_pkForest; }
    bool HasTreeIn(const CPlaceFootprint& p_krFootprint) const override;
    int32_t CountTrees(float p_fX, float p_fY, float p_fRadius) const override;

private:
    const Vesk::CForestMgr* m_pkForest;
};

}  // namespace ZEM
