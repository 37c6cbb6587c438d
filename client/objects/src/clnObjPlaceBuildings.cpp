// The client placement checker's buildings in the wall map.
#include "clnObjPlacedBuilding.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"
#include "clnWallMapCln.h"

namespace cln {

void CObjPlaceCheckerCln::AddBuilding(const CObj& p_krObj)
{
    // A building added twice keeps its first stamp until it is removed.
    auto xAt = m_xBuildings.find(p_krObj.GetHandle().AsInt());
    if (xAt != m_xBuildings.end()) {
        return;
    }
    auto pxStamp = std::make_unique<CPlacedBuilding>(p_krObj);
    m_pxWallMap->AddWallObject(*pxStamp);
    m_xBuildings.emplace(p_krObj.GetHandle().AsInt(), std::move(pxStamp));
}

void CObjPlaceCheckerCln::RemoveBuilding(const CObj& p_krObj)
{
    auto xAt = m_xBuildings.find(p_krObj.GetHandle().AsInt());
    if (xAt == m_xBuildings.end()) {
        return;
    }
    const std::unique_ptr<CPlacedBuilding> pxStamp = std::move(xAt->second);
    m_xBuildings.erase(xAt);
    m_pxWallMap->RemoveWallObject(*pxStamp);
}

void CObjPlaceCheckerCln::UpdateBuilding(const CObj& p_krObj)
{
    RemoveBuilding(p_krObj);
    if (p_krObj.GetType() == CObjMgr::kdwTypeBuilding) {
        AddBuilding(p_krObj);
    }
}

}  // namespace cln
