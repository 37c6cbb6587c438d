#pragma once
// A coarse index of the map plane: 128 x 128 cells of 32 units over world x
// and y from 0 to 4096. Each cell lists opaque object pointers; queries give
// the candidates of every touched cell, the exact shape test is the
// caller's. Positions outside the map fall into the border cells.
#include "yem/DynArray.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>

namespace Vesk {
struct CAABox;
struct COBox;
}  // namespace Vesk

namespace ZEM {

using CPosGridList = DynArray<void*, 256>;

class CPosGrid
{
public:
    static constexpr int32_t kiSide = 128;
    static constexpr int32_t kiCells = kiSide * kiSide;
    static constexpr float kfCellSize = 32.0f;

    CPosGrid() = default;
    ~CPosGrid();
    CPosGrid(const CPosGrid&) = delete;
    CPosGrid& operator=(const CPosGrid&) = delete;

    // Drops any table and makes 16384 empty cells.
    void Create();
    void Reset() { Create(); }
    void Destroy();
    bool Exists() const { return m_pxCells != nullptr; }

    // Column (or row) of a world coordinate: truncated, clamped to 0..127;
    // NaN gives 0.
    static int32_t CoordOf(float p_fWorld);
    static int32_t CellIndexOf(const Vec3& p_krvPos) { return CoordOf(p_krvPos.y) * kiSide + CoordOf(p_krvPos.x); }

    // The cell index the object went to; -1 without a table.
    int32_t Insert(const Vec3& p_krvPos, void* p_pObject);
    // False when the object is not in that cell; a cell index outside the
    // table is refused with a log line.
    bool Remove(int32_t p_iCell, void* p_pObject);
    // The new cell index (the old one when the cell stays); -1, nothing
    // moved, for an old index outside the table.
    int32_t Move(int32_t p_iOldCell, const Vec3& p_krvPos, void* p_pObject);

    // Append the objects of the touched cells; return the list's new count.
    int32_t QueryCircle(const Vec3& p_krvCentre, float p_fRadiusSq, CPosGridList& po_rvOut) const;
    int32_t QuerySphere(const float p_kafSphere[4], CPosGridList& po_rvOut) const;
    int32_t QueryOBox(const Vesk::COBox& p_krBox, CPosGridList& po_rvOut) const;
    int32_t QueryAABox(const Vesk::CAABox& p_krBox, CPosGridList& po_rvOut) const;

    int32_t NumInCell(int32_t p_iCell) const;

private:
    int32_t QueryRange(int32_t p_iX0, int32_t p_iY0, int32_t p_iX1, int32_t p_iY1, CPosGridList& po_rvOut) const;
    bool CheckCell(int32_t p_iCell, const char* p_pkWhat) const;

    std::unique_ptr<CPosGridList[]> m_pxCells;
};

}  // namespace ZEM
