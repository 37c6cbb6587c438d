/*
 * Sorts object pointers into a square grid of cells by their x and y, so that area queries look
 * only at nearby cells. Create comes first; the caller then keeps the cell number returned by
 * Insert or Move and passes it to the next Move or Remove. Queries append the contents of whole
 * cells, so they deliver candidates and the exact test is left to the caller. The grid stores bare
 * pointers and does not own the objects.
 */
#include "zem/zemPosGrid.h"

#include "veskCore/veskBox.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace ZEM {

namespace {

constexpr const char* kpkPosGridChannel = "Zem.Shared.PosGrid";

}  // namespace

CPosGrid::~CPosGrid() = default;

void CPosGrid::Create()
{
    // The old table goes before the new one is requested, so both are not in memory at once. All
    // entries are lost with it.
    m_pxCells.reset();
    // A failed allocation gives null and no exception; the other methods test for that.
    m_pxCells.reset(new (std::nothrow) CPosGridList[kiCells]);
    if (!m_pxCells) {
        LogPrint(kpkPosGridChannel, kiLogError, "CPosGrid: no memory for the cell table");
    }
}

void CPosGrid::Destroy()
{
    m_pxCells.reset();
}

// Turns a world coordinate into a cell column or row. A position 2.5 cells from the origin gives
// 2, a negative one gives 0, and one beyond the far edge gives kiSide - 1, so outlying objects
// gather in the border cells.
int32_t CPosGrid::CoordOf(float p_fWorld)
{
    // Clamped before the conversion: NaN and far-off values never reach it.
    const float fCell = p_fWorld * (1.0f / kfCellSize);
    // Written as a negated comparison because NaN fails every comparison and so ends up here too.
    if (!(fCell >= 0.0f)) {
        return 0;
    }
    if (fCell >= static_cast<float>(kiSide - 1)) {
        return kiSide - 1;
    }
    return static_cast<int32_t>(fCell);
}

// Guards the methods that change a cell and logs what is wrong. The queries and NumInCell do their
// own tests and stay silent.
bool CPosGrid::CheckCell(int32_t p_iCell, const char* p_pkWhat) const
{
    if (!m_pxCells) {
        LogPrint(kpkPosGridChannel, kiLogError, "CPosGrid::%s without a grid", p_pkWhat);
        return false;
    }
    if (p_iCell < 0 || p_iCell >= kiCells) {
        LogPrint(kpkPosGridChannel, kiLogError, "CPosGrid::%s: cell %d outside the grid", p_pkWhat, p_iCell);
        return false;
    }
    return true;
}

// Returns the cell number the caller must keep, or -1 when nothing was stored. There is no check
// for duplicates: an object inserted twice is found twice.
int32_t CPosGrid::Insert(const Vec3& p_krvPos, void* p_pObject)
{
    const int32_t iCell = CellIndexOf(p_krvPos);
    if (!CheckCell(iCell, "Insert")) {
        return -1;
    }
    m_pxCells[iCell].AddEntry(p_pObject);
    return iCell;
}

bool CPosGrid::Remove(int32_t p_iCell, void* p_pObject)
{
    if (!CheckCell(p_iCell, "Remove")) {
        return false;
    }
    CPosGridList& rvCell = m_pxCells[p_iCell];
    const int32_t iIndex = rvCell.FindEntry(p_pObject);
    // The object is not in the stated cell; other cells are not searched.
    if (iIndex < 0) {
        return false;
    }
    rvCell.DeleteEntryUS(iIndex);
    return true;
}

int32_t CPosGrid::Move(int32_t p_iOldCell, const Vec3& p_krvPos, void* p_pObject)
{
    if (!CheckCell(p_iOldCell, "Move")) {
        return -1;
    }
    const int32_t iCell = CellIndexOf(p_krvPos);
    // Movement within a cell costs no list work.
    if (iCell != p_iOldCell) {
        Remove(p_iOldCell, p_pObject);
        m_pxCells[iCell].AddEntry(p_pObject);
    }
    return iCell;
}

// Both ends of the ranges are included. The coordinates are not checked here, so they must come
// from CoordOf or lie within 0 to kiSide - 1. The return value is the full length of po_rvOut,
// including entries it held before the call.
int32_t CPosGrid::QueryRange(int32_t p_iX0, int32_t p_iY0, int32_t p_iX1, int32_t p_iY1, CPosGridList& po_rvOut) const
{
    if (!m_pxCells || p_iX1 < p_iX0 || p_iY1 < p_iY0) {
        return po_rvOut.NumEntries();
    }
    for (int32_t iY = p_iY0; iY <= p_iY1; ++iY) {
        for (int32_t iX = p_iX0; iX <= p_iX1; ++iX) {
            const CPosGridList& krvCell = m_pxCells[iY * kiSide + iX];
            const int32_t iCount = krvCell.NumEntries();
            if (iCount == 0) {
                continue;
            }
            // NewEntries points at the last of the new entries, so stepping back by iCount - 1
            // reaches the first: with three new entries, back by two.
            void** ppTarget = po_rvOut.NewEntries(iCount) - (iCount - 1);
            std::memcpy(static_cast<void*>(ppTarget), krvCell.GetData(), sizeof(void*) * iCount);
        }
    }
    return po_rvOut.NumEntries();
}

// Takes all cells of the square around the circle. A squared radius of 25 around x = 12 covers x
// from 7 to 17; z plays no part.
int32_t CPosGrid::QueryCircle(const Vec3& p_krvCentre, float p_fRadiusSq, CPosGridList& po_rvOut) const
{
    // A negative or NaN squared radius asks for the centre's cell alone.
    const float fRadius = p_fRadiusSq > 0.0f ? std::sqrt(p_fRadiusSq) : 0.0f;
    return QueryRange(CoordOf(p_krvCentre.x - fRadius), CoordOf(p_krvCentre.y - fRadius),
                      CoordOf(p_krvCentre.x + fRadius), CoordOf(p_krvCentre.y + fRadius), po_rvOut);
}

int32_t CPosGrid::QuerySphere(const float p_kafSphere[4], CPosGridList& po_rvOut) const
{
    // The fourth value is passed on as a squared radius.
    return QueryCircle(Vec3(p_kafSphere[0], p_kafSphere[1], p_kafSphere[2]), p_kafSphere[3], po_rvOut);
}

int32_t CPosGrid::QueryOBox(const Vesk::COBox& p_krBox, CPosGridList& po_rvOut) const
{
    // The range starts inside out, so the first corner replaces all four limits. The result is the
    // upright rectangle around the turned box, which can include cells the box itself does not
    // touch.
    int32_t iX0 = kiSide;
    int32_t iY0 = kiSide;
    int32_t iX1 = -1;
    int32_t iY1 = -1;
    for (int32_t iCorner = 0; iCorner < 8; ++iCorner) {
        const Vec3 kvCorner = p_krBox.GetCorner(iCorner);
        iX0 = std::min(iX0, CoordOf(kvCorner.x));
        iX1 = std::max(iX1, CoordOf(kvCorner.x));
        iY0 = std::min(iY0, CoordOf(kvCorner.y));
        iY1 = std::max(iY1, CoordOf(kvCorner.y));
    }
    return QueryRange(iX0, iY0, iX1, iY1, po_rvOut);
}

int32_t CPosGrid::QueryAABox(const Vesk::CAABox& p_krBox, CPosGridList& po_rvOut) const
{
    const Vec3 kvMax = p_krBox.GetMax();
    return QueryRange(CoordOf(p_krBox.m_vOrigin.x), CoordOf(p_krBox.m_vOrigin.y), CoordOf(kvMax.x), CoordOf(kvMax.y),
                      po_rvOut);
}

int32_t CPosGrid::NumInCell(int32_t p_iCell) const
{
    if (!m_pxCells || p_iCell < 0 || p_iCell >= kiCells) {
        return 0;
    }
    return m_pxCells[p_iCell].NumEntries();
}

}  // namespace ZEM
