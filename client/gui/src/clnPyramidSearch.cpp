// The pyramid's searches, hit tests, rectangles and level maps.
#include "clnGui/clnCard.h"
#include "clnGui/clnPyramid.h"
#include "clnPyramidSat.h"

#include <algorithm>
#include <cstdlib>

namespace cln {

namespace {
// Right and bottom edges are outside, so a point on the border of two touching rectangles belongs
// to just one. The point comes in int64, as the offset was subtracted in that width.
bool PyramidRectHolds(const YRct& p_krRect, int64_t p_iX, int64_t p_iY)
{
    return p_iX >= p_krRect.left && p_iX < p_krRect.right && p_iY >= p_krRect.top && p_iY < p_krRect.bottom;
}

int64_t PyramidCentre(int32_t p_iLow, int32_t p_iHigh)
{
    // Widened before adding, since two large int32 edges would overflow. An odd sum is cut: 10 and
    // 15 give 12.
    return (static_cast<int64_t>(p_iLow) + p_iHigh) / 2;
}
}  // namespace

// Adds the background's offset in the window and the window's absolute position: left 10 with
// offset 50 and window x 100 gives 160. Each edge is held within int32 by itself.
YRct CPyramid::BackgroundToAbs(const YRct& p_krRect) const
{
    const YPnt xOffset = GetBackgroundOffset();
    const YPnt xAbs = GetAbsPos();
    const int64_t iDX = static_cast<int64_t>(xOffset.x) + xAbs.x;
    const int64_t iDY = static_cast<int64_t>(xOffset.y) + xAbs.y;
    return YRct(PyramidSat(p_krRect.left + iDX), PyramidSat(p_krRect.top + iDY), PyramidSat(p_krRect.right + iDX),
                PyramidSat(p_krRect.bottom + iDY));
}

// Gives -1 for a row that does not exist, so loops up to this count do not run, while 0 means a
// real row without slots.
int32_t CPyramid::NumSlots(int32_t p_iRow) const
{
    return ValidRow(p_iRow) ? static_cast<int32_t>(m_axRows[p_iRow].m_axSlots.size()) : -1;
}

// Both results are reset to -1 before the search, so they are defined even when it fails.
// MoveToSlot relies on this to tell where the card came from.
bool CPyramid::FindCard(const CCard* p_pkCard, int32_t& po_riRow, int32_t& po_riSlot) const
{
    po_riRow = -1;
    po_riSlot = -1;
    if (p_pkCard == nullptr) {
        return false;
    }
    for (int32_t r = 0; r < NumRows(); ++r) {
        for (int32_t s = 0; s < NumSlots(r); ++s) {
            if (m_axRows[r].m_axSlots[s].m_iCard == p_pkCard->GetHandle()) {
                po_riRow = r;
                po_riSlot = s;
                return true;
            }
        }
    }
    return false;
}

// Compares handles and does not ask whether other cards in the lists still live. A null card skips
// the loop and gives -1.
bool CPyramid::FindCardInBaskets(const CCard* p_pkCard, int32_t& po_riBasket) const
{
    po_riBasket = -1;
    for (int32_t b = 0; p_pkCard != nullptr && b < NumRows(); ++b) {
        const std::vector<Weve::CWindowHandle>& kraiCards = m_axBaskets[b].m_aiCards;
        if (std::find(kraiCards.begin(), kraiCards.end(), p_pkCard->GetHandle()) != kraiCards.end()) {
            po_riBasket = b;
            return true;
        }
    }
    return false;
}

int32_t CPyramid::FindFreeSlot(int32_t p_iRow) const
{
    for (int32_t s = 0; s < std::max(NumSlots(p_iRow), 0); ++s) {
        // A slot whose card has been destroyed counts as free, although its old handle is still
        // stored.
        if (LiveCard(m_axRows[p_iRow].m_axSlots[s].m_iCard) == nullptr) {
            return s;
        }
    }
    return -1;
}

CCard* CPyramid::GetCard(int32_t p_iRow, int32_t p_iSlot) const
{
    return ValidSlot(p_iRow, p_iSlot) ? LiveCard(m_axRows[p_iRow].m_axSlots[p_iSlot].m_iCard) : nullptr;
}

// p_krPoint is relative to the window; the offset turns it into bitmap coordinates. Where slots
// overlap, the lowest row and then the lowest slot wins.
bool CPyramid::GetSlotHit(const YPnt& p_krPoint, int32_t& po_riRow, int32_t& po_riSlot) const
{
    po_riRow = -1;
    po_riSlot = -1;
    const YPnt xOffset = GetBackgroundOffset();
    const int64_t iX = static_cast<int64_t>(p_krPoint.x) - xOffset.x;
    const int64_t iY = static_cast<int64_t>(p_krPoint.y) - xOffset.y;
    for (int32_t r = 0; r < NumRows(); ++r) {
        for (int32_t s = 0; s < NumSlots(r); ++s) {
            if (PyramidRectHolds(m_axRows[r].m_axSlots[s].m_xRect, iX, iY)) {
                po_riRow = r;
                po_riSlot = s;
                return true;
            }
        }
    }
    return false;
}

// Tests the wider row areas from LayoutRows, so a point between two slots, or in the gap near a
// row, still finds the row.
bool CPyramid::GetRowHit(const YPnt& p_krPoint, int32_t& po_riRow) const
{
    po_riRow = -1;
    const YPnt xOffset = GetBackgroundOffset();
    const int64_t iX = static_cast<int64_t>(p_krPoint.x) - xOffset.x;
    const int64_t iY = static_cast<int64_t>(p_krPoint.y) - xOffset.y;
    for (int32_t r = 0; r < NumRows(); ++r) {
        if (PyramidRectHolds(m_axRows[r].m_xRect, iX, iY)) {
            po_riRow = r;
            return true;
        }
    }
    return false;
}

// Picks the row by height alone and then a slot in that row by x alone. If that row offers no
// slot, for example because p_bEmptySlotsOnly is set and it is full, the answer is false and other
// rows are not tried. The output values are then left as the caller had them.
bool CPyramid::GetClosestSlot(const YPnt& p_krPoint, int32_t& po_riRow, int32_t& po_riSlot,
                              bool p_bEmptySlotsOnly) const
{
    const YPnt xOffset = GetBackgroundOffset();
    const int64_t iX = static_cast<int64_t>(p_krPoint.x) - xOffset.x;
    const int64_t iY = static_cast<int64_t>(p_krPoint.y) - xOffset.y;
    int32_t iBestRow = -1;
    int64_t iBestDistance = 0;
    for (int32_t r = 0; r < NumRows(); ++r) {
        const YRct& krRect = m_axRows[r].m_xRect;
        const int64_t iDistance = std::llabs(PyramidCentre(krRect.top, krRect.bottom) - iY);
        // On equal distance the earlier row stays. With row centres at 30, 150 and 270, a y of 100
        // is 70, 50 and 170 away, so row 1 is taken.
        if (iBestRow < 0 || iDistance < iBestDistance) {
            iBestRow = r;
            iBestDistance = iDistance;
        }
    }
    int32_t iBestSlot = -1;
    for (int32_t s = 0; iBestRow >= 0 && s < NumSlots(iBestRow); ++s) {
        const SSlot& krSlot = m_axRows[iBestRow].m_axSlots[s];
        if (p_bEmptySlotsOnly && LiveCard(krSlot.m_iCard) != nullptr) {
            continue;
        }
        const int64_t iDistance = std::llabs(PyramidCentre(krSlot.m_xRect.left, krSlot.m_xRect.right) - iX);
        // iBestDistance still holds the row's distance here; the test for iBestSlot below 0 makes
        // the first candidate overwrite it.
        if (iBestSlot < 0 || iDistance < iBestDistance) {
            iBestSlot = s;
            iBestDistance = iDistance;
        }
    }
    if (iBestSlot < 0) {
        return false;
    }
    po_riRow = iBestRow;
    po_riSlot = iBestSlot;
    return true;
}

YRct CPyramid::GetSlotRectAbs(int32_t p_iRow, int32_t p_iSlot) const
{
    if (!ValidSlot(p_iRow, p_iSlot)) {
        return YRct(0, 0, 0, 0);
    }
    return BackgroundToAbs(m_axRows[p_iRow].m_axSlots[p_iSlot].m_xRect);
}

YRct CPyramid::GetRowRectAbs(int32_t p_iRow) const
{
    if (!ValidRow(p_iRow)) {
        return YRct(0, 0, 0, 0);
    }
    return BackgroundToAbs(m_axRows[p_iRow].m_xRect);
}

// Levels count up from the bottom: of five rows, row 0 is level 4 and row 4 is level 0. Rows
// beyond the last are held at 0.
int32_t CPyramid::GetLevelForRow(int32_t p_iRow) const
{
    return std::max<int32_t>(PyramidSat(static_cast<int64_t>(NumRows()) - 1 - p_iRow), 0);
}

// Gives the first row of a level in a fixed arrangement of eleven rows and five levels, whatever
// rows this pyramid has. Level 1 starts at row 4; a level outside 0 to 4 gives -1.
int32_t CPyramid::GetRowForLevel2(int32_t p_iLevel)
{
    static const int32_t s_aiRows[] = {7, 4, 2, 1, 0};
    return p_iLevel >= 0 && p_iLevel < 5 ? s_aiRows[p_iLevel] : -1;
}

// The inverse map for the same arrangement: rows 4, 5 and 6 are all level 1. The two tables must
// change together, so that a level's first row maps back to that level.
int32_t CPyramid::GetLevelForRow2(int32_t p_iRow)
{
    static const int32_t s_aiLevels[] = {4, 3, 2, 2, 1, 1, 1, 0, 0, 0, 0};
    return p_iRow >= 0 && p_iRow < 11 ? s_aiLevels[p_iRow] : -1;
}

}  // namespace cln
