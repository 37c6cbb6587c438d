#pragma once
// What the client placement checker starts with: the terrain of the current
// mode's scape manager (heights, cell classes, the shore map's coast) and
// the class and description tables (a class's graphic, the graphic's box
// and link points). Both look their source up at each call, since modes and
// descriptions come and go.
#include "yem/yStr.h"
#include "zem/zemObjPlaceChecker.h"

#include <functional>
#include <map>
#include <memory>

namespace ZEM {
class CObjClassMgrBase;
}

namespace cln {

class CScapeQuery;
class IObjDescSource;

class CObjPlaceTerrain : public ZEM::IPlaceTerrain
{
public:
    // The current mode's terrain queries; null without a mode or terrain.
    using QuerySource = std::function<const CScapeQuery*()>;

    explicit CObjPlaceTerrain(QuerySource p_xSource) : m_xSource(std::move(p_xSource)) {}
    virtual ~CObjPlaceTerrain() = default;

    // 0 without a terrain: below the sea, so nothing can be placed.
    float GetHeight(float p_fX, float p_fY) const override;
    int32_t GetCellClass(int32_t p_iCX, int32_t p_iCY) const override;
    bool FindCoast(const Vec3& p_krvPoint, Vec3& po_rvStart, Vec3& po_rvDir, float& po_rfT) const override;

private:
    QuerySource m_xSource;
};

class CObjPlaceTables : public ZEM::IPlaceTables
{
public:
    CObjPlaceTables(const ZEM::CObjClassMgrBase* p_pkClasses, const IObjDescSource* p_pkDescs)
        : m_pkClasses(p_pkClasses), m_pkDescs(p_pkDescs)
    {
    }
    virtual ~CObjPlaceTables() = default;

    // The descriptions, where they are made after the tables.
    void SetDescs(const IObjDescSource* p_pkDescs) { m_pkDescs = p_pkDescs; }

    bool FindClassGfx(const YStr& p_krsClass, YStr& po_rsGfx) const override;
    // The description's box and link points (named by their four-character
    // ids); it has no footprint shapes, so the box is the footprint. Built
    // again at each call into a record that lives as long as the tables.
    const ZEM::CPlaceDesc* FindGfxDesc(const YStr& p_krsGfx) const override;

private:
    const ZEM::CObjClassMgrBase* m_pkClasses;
    const IObjDescSource* m_pkDescs = nullptr;
    mutable std::map<YStr, std::unique_ptr<ZEM::CPlaceDesc>> m_xDescs;
};

}  // namespace cln
