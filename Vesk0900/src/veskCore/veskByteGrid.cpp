/*
 * Provides two byte-per-cell grids stored row by row, with reads outside returning a caller's
 * default and writes outside being ignored. They differ in how they treat sizes: CByteGrid has at
 * least one cell, while CByteMap may be empty. CByteGrid also offers a flood fill that records how
 * many cells it changed and whether the area reached the edge.
 */
#include "veskCore/veskByteGrid.h"

#include <algorithm>

namespace Vesk {

namespace {

bool SizeFits(int32_t p_iWidth, int32_t p_iHeight, int64_t p_iMaxCells)
{
    return p_iWidth >= 0 && p_iHeight >= 0 && int64_t(p_iWidth) * p_iHeight <= p_iMaxCells;
}

}  // namespace

CByteGrid::CByteGrid(int32_t p_iWidth, int32_t p_iHeight, uint8_t p_iFill)
{
    Resize(p_iWidth, p_iHeight, p_iFill);
}

// Sides below 1 are raised to 1, so 0 x 5 becomes 1 x 5 and succeeds. A size over the limit leaves
// a 1 x 1 grid and returns false. Earlier cells are overwritten with the fill value either way.
bool CByteGrid::Resize(int32_t p_iWidth, int32_t p_iHeight, uint8_t p_iFill)
{
    const int32_t iWidth = std::max(p_iWidth, 1);
    const int32_t iHeight = std::max(p_iHeight, 1);
    const bool bFits = SizeFits(iWidth, iHeight, kiMaxCells);
    m_iWidth = bFits ? iWidth : 1;
    m_iHeight = bFits ? iHeight : 1;
    m_viCells.assign(static_cast<size_t>(m_iWidth) * static_cast<size_t>(m_iHeight), p_iFill);
    return bFits;
}

void CByteGrid::Set(int32_t p_iX, int32_t p_iY, uint8_t p_iValue)
{
    if (Inside(p_iX, p_iY)) {
        m_viCells[static_cast<size_t>(p_iY) * m_iWidth + p_iX] = p_iValue;
    }
}

uint8_t CByteGrid::Get(int32_t p_iX, int32_t p_iY, uint8_t p_iDefault) const
{
    return Inside(p_iX, p_iY) ? m_viCells[static_cast<size_t>(p_iY) * m_iWidth + p_iX] : p_iDefault;
}

// Cells change as they are put on the work list, so each is listed and
// counted once and the list never holds more entries than the grid has
// cells.
int32_t CByteGrid::FloodFill(int32_t p_iX, int32_t p_iY, uint8_t p_iValue)
{
    // Filling with the value already there must stop here: changed cells would still match the old
    // value and be listed without end. The count and border flag of the previous fill stay as they
    // were.
    if (!Inside(p_iX, p_iY) || Get(p_iX, p_iY, p_iValue) == p_iValue) {
        return 0;
    }
    const uint8_t iOld = Get(p_iX, p_iY, p_iValue);
    m_iFillCount = 0;
    m_bTouchesBorder = false;
    std::vector<int32_t> viWork;
    auto Visit = [&](int32_t p_iCellX, int32_t p_iCellY) {
        if (!Inside(p_iCellX, p_iCellY)) {
            // Set when a filled cell has a neighbour outside the grid, that is, when the area
            // includes a cell on the edge.
            m_bTouchesBorder = true;
            return;
        }
        const int32_t iCell = p_iCellY * m_iWidth + p_iCellX;
        if (m_viCells[static_cast<size_t>(iCell)] == iOld) {
            m_viCells[static_cast<size_t>(iCell)] = p_iValue;
            ++m_iFillCount;
            viWork.push_back(iCell);
        }
    };
    // The start cell goes through the same step as the others, so it is counted too. Filling an
    // all-zero 3 x 3 grid from its centre returns 9 and sets the border flag.
    Visit(p_iX, p_iY);
    while (!viWork.empty()) {
        const int32_t iCell = viWork.back();
        viWork.pop_back();
        const int32_t iX = iCell % m_iWidth;
        const int32_t iY = iCell / m_iWidth;
        // Spreads to the four side neighbours only, so areas that touch just at a corner stay
        // separate.
        Visit(iX - 1, iY);
        Visit(iX + 1, iY);
        Visit(iX, iY - 1);
        Visit(iX, iY + 1);
    }
    return m_iFillCount;
}

CByteMap::CByteMap(int32_t p_iWidth, int32_t p_iHeight, float p_fCellSize) : m_fCellSize(p_fCellSize)
{
    Init(p_iWidth, p_iHeight);
}

// Unlike CByteGrid, a side of 0 is accepted and gives an empty map. A negative or too large size
// also ends as 0 x 0, but returns false.
bool CByteMap::Init(int32_t p_iWidth, int32_t p_iHeight)
{
    const bool bFits = SizeFits(p_iWidth, p_iHeight, kiMaxCells);
    m_iWidth = bFits ? p_iWidth : 0;
    m_iHeight = bFits ? p_iHeight : 0;
    m_viData.assign(static_cast<size_t>(m_iWidth) * static_cast<size_t>(m_iHeight), 0);
    return bFits;
}

uint8_t CByteMap::Get(int32_t p_iX, int32_t p_iY, uint8_t p_iDefault) const
{
    if (p_iX < 0 || p_iX >= m_iWidth || p_iY < 0 || p_iY >= m_iHeight) {
        return p_iDefault;
    }
    // The row offset is computed in size_t; in a map 5 wide, cell (2, 3) is byte 17.
    return m_viData[static_cast<size_t>(p_iY) * m_iWidth + p_iX];
}

void CByteMap::Set(int32_t p_iX, int32_t p_iY, uint8_t p_iValue)
{
    if (p_iX >= 0 && p_iX < m_iWidth && p_iY >= 0 && p_iY < m_iHeight) {
        m_viData[static_cast<size_t>(p_iY) * m_iWidth + p_iX] = p_iValue;
    }
}

}  // namespace Vesk
