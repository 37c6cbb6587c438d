#pragma once
// The object manager's face of the shared position grid: 128 x 128 cells of
// 32 units, each object in the one cell of its position, which the object
// keeps as its grid entry. Queries give the candidates of the touched cells;
// the exact shape test is the caller's.
#include "zem/zemPosGrid.h"

#include <cstdint>
#include <memory>

class CObj;

namespace Vesk {
struct CAABox;
}

namespace cln {

class CObjGrid
{
public:
    CObjGrid();

    // The cell index the object went to; -1 without a grid.
    int32_t Insert(const Vec3& p_krvPos, CObj* p_pxObj);
    bool Remove(int32_t p_iCell, CObj* p_pxObj);
    // The new cell; the same index, nothing moved, when the cell stays.
    int32_t Move(int32_t p_iCell, const Vec3& p_krvPos, CObj* p_pxObj);
    // Cells touched by centre +- sqrt(radius squared), in x and y.
    int32_t QuerySphere(const Vec3& p_krvCentre, float p_fRadiusSq, ZEM::CPosGridList& po_rvOut) const;
    int32_t QueryBox(const Vesk::CAABox& p_krBox, ZEM::CPosGridList& po_rvOut) const;
    // Every cell row by row; the list's new count.
    int32_t QueryAll(ZEM::CPosGridList& po_rvOut) const;
    // Frees the cells; Create makes an empty grid again.
    void Destroy();
    void Create();
    bool Exists() const { return m_pxGrid != nullptr && m_pxGrid->Exists(); }

private:
    std::unique_ptr<ZEM::CPosGrid> m_pxGrid;
};

}  // namespace cln
