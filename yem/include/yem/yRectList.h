#pragma once
// A set of integer rectangles kept as a list of pieces: the dirty-region
// bookkeeping of windows, texture pages and maps. AddDirty and Subtract keep
// the pieces free of overlaps and snap them outward to whole cells of the
// granularity.
#include "yem/DynArray.h"
#include "yem/yRect.h"

#include <cstdint>

class YRectList
{
public:
    int32_t GetGranularity() const { return m_iGranularity; }
    // Cell size for AddDirty and Subtract; values below 1 mean 1 (no cells).
    void SetGranularity(int32_t p_iCellSize);

    int32_t NumRects() const { return m_axRect.NumEntries(); }

    // Iteration with a caller-held position.
    void BeginIter(int32_t& po_riPos) const { po_riPos = 0; }
    // False once the position has passed the last rectangle (or is not a
    // valid position at all).
    bool Next(int32_t& p_riPos, YRct& po_rxRect) const;

    // Appends the rectangle as it is, without overlap test or snapping;
    // empty rectangles are ignored.
    void AddRect(int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom);
    // Appends every non-empty rectangle of the other list (which may be this).
    void AddList(const YRectList& p_krOther);
    // Removes the last rectangle into po_rxRect; false when the list is empty.
    bool Pop(YRct& po_rxRect);
    // Removes the rectangle at the index, the later ones moving down by one;
    // false for an index outside the list.
    bool RemoveRect(int32_t p_iIndex);

    // Adds the snapped area so that the list covers the union of its old
    // area and the new one; only uncovered parts are appended.
    void AddDirty(int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom);
    // Removes the snapped area from every rectangle. An empty area removes
    // nothing.
    void Subtract(int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom);
    // Joins rectangles that share a whole edge until none are left to join.
    void Merge();

private:
    // Grows the rectangle outward to whole cells: never loses area, also for
    // negative coordinates.
    YRct Snapped(const YRct& p_krRect) const;
    void AddUncovered(const YRct& p_krRect);
    // One pass joining along x (or along y); true when it joined any.
    bool JoinSweep(bool p_bVertical);

    // Storage moves in blocks of 128, so small lists never reallocate.
    DynArray<YRct, 128> m_axRect;
    int32_t m_iGranularity = 1;
};
