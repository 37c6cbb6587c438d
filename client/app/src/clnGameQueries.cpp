/*
 * Answers two questions without keeping state: whether a position is visible in the fog grid, and
 * which intro videos to play. A position becomes a column and a row, then a cell index into
 * two-bit values packed four to a byte.
 */
#include "clnApp/clnGameQueries.h"

#include <cmath>

namespace {

constexpr float kfGameQueryCellSize = 16.0f;

// Coordinate 40 gives 40 / 16 = 2.5, so cell 2. Truncation goes towards zero, so -8 still lands in
// cell 0, while -16 gives -1 and is refused. The negated test also refuses NaN.
bool GameQueryCell(float p_fCoord, int32_t p_iCount, int32_t& po_riCell)
{
    const float fCell = std::trunc(p_fCoord / kfGameQueryCellSize);
    if (!(fCell >= 0.0f && fCell < static_cast<float>(p_iCount))) {
        return false;
    }
    po_riCell = static_cast<int32_t>(fCell);
    return true;
}

}  // namespace

namespace cln {

bool IsPosFOWVisible(const CFogGridView& p_krGrid, const Vec3& p_krvPos)
{
    // With no extent in either direction there is no fog, so everything is visible.
    if (p_krGrid.m_iWidth <= 0 && p_krGrid.m_iHeight <= 0) {
        return true;
    }
    int32_t iColumn = 0;
    int32_t iRow = 0;
    if (!GameQueryCell(p_krvPos.x, p_krGrid.m_iWidth, iColumn) ||
        !GameQueryCell(p_krvPos.y, p_krGrid.m_iHeight, iRow)) {
        return false;
    }
    const uint64_t iIndex = static_cast<uint64_t>(iRow) * static_cast<uint64_t>(p_krGrid.m_iWidth) + iColumn;
    if (p_krGrid.m_pkCells == nullptr || iIndex / 4 >= p_krGrid.m_iBytes) {
        return false;
    }
    // Index 6 is in byte 1, shifted by 4 bits. Values 2 and 3 count as visible, 0 and 1 do not.
    const uint32_t iValue = (p_krGrid.m_pkCells[iIndex / 4] >> ((iIndex % 4) * 2)) & 3u;
    return iValue > 1;
}

std::vector<const char*> IntroVideos(int32_t p_iPlayIntro)
{
    std::vector<const char*> vpkVideos;
    // A negative value plays nothing, 0 the first three clips, and 1 or more adds the intro.
    if (p_iPlayIntro >= 0) {
        vpkVideos = {"qd_logo.bik", "veq_logo.bik", "partner.bik"};
    }
    if (p_iPlayIntro >= 1) {
        vpkVideos.push_back("intro.bik");
    }
    return vpkVideos;
}

}  // namespace cln
