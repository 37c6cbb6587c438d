/*
 * Wraps the position grid so that callers may go on using it after Destroy. Insert and Move return
 * the cell that the caller has to keep and pass to the next Move or Remove; -1 means the object
 * has no entry. Without a grid, changes have no effect and queries add nothing.
 */
#include "clnObjects/clnObjGrid.h"

#include "veskCore/veskBox.h"

namespace cln {

CObjGrid::CObjGrid()
{
    Create();
}

void CObjGrid::Create()
{
    // A new grid starts without the old one's objects, so cells handed out before must not be used
    // with it.
    m_pxGrid = std::make_unique<ZEM::CPosGrid>();
    m_pxGrid->Create();
}

void CObjGrid::Destroy()
{
    m_pxGrid.reset();
}

int32_t CObjGrid::Insert(const Vec3& p_krvPos, CObj* p_pxObj)
{
    return m_pxGrid ? m_pxGrid->Insert(p_krvPos, p_pxObj) : -1;
}

bool CObjGrid::Remove(int32_t p_iCell, CObj* p_pxObj)
{
    return m_pxGrid && p_iCell >= 0 && m_pxGrid->Remove(p_iCell, p_pxObj);
}

int32_t CObjGrid::Move(int32_t p_iCell, const Vec3& p_krvPos, CObj* p_pxObj)
{
    if (!m_pxGrid) {
        return -1;
    }
    // An object that lost its entry (a grid made again) enters afresh.
    return p_iCell < 0 ? m_pxGrid->Insert(p_krvPos, p_pxObj) : m_pxGrid->Move(p_iCell, p_krvPos, p_pxObj);
}

int32_t CObjGrid::QuerySphere(const Vec3& p_krvCentre, float p_fRadiusSq, ZEM::CPosGridList& po_rvOut) const
{
    // The radius comes in squared: 100 for a reach of 10. Without a grid the result is the number
    // of entries already in the list.
    return m_pxGrid ? m_pxGrid->QueryCircle(p_krvCentre, p_fRadiusSq, po_rvOut) : po_rvOut.NumEntries();
}

int32_t CObjGrid::QueryBox(const Vesk::CAABox& p_krBox, ZEM::CPosGridList& po_rvOut) const
{
    return m_pxGrid ? m_pxGrid->QueryAABox(p_krBox, po_rvOut) : po_rvOut.NumEntries();
}

int32_t CObjGrid::QueryAll(ZEM::CPosGridList& po_rvOut) const
{
    // The box runs from 0 to the grid's full side in x and y and is flat in z.
    const float fSpan = ZEM::CPosGrid::kfCellSize * ZEM::CPosGrid::kiSide;
    return QueryBox(Vesk::CAABox(Vec3(0.0f, 0.0f, 0.0f), Vec3(fSpan, fSpan, 0.0f)), po_rvOut);
}

}  // namespace cln
