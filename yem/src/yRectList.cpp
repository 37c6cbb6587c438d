#include "yem/yRectList.h"

#include <algorithm>
#include <limits>

namespace {

bool Overlap(const YRct& p_krA, const YRct& p_krB)
{
    return p_krA.left < p_krB.right && p_krB.left < p_krA.right && p_krA.top < p_krB.bottom && p_krB.top < p_krA.bottom;
}

bool Inside(const YRct& p_krInner, const YRct& p_krOuter)
{
    return p_krOuter.left <= p_krInner.left && p_krInner.right <= p_krOuter.right && p_krOuter.top <= p_krInner.top &&
           p_krInner.bottom <= p_krOuter.bottom;
}

// The parts of a rectangle outside an overlapping hole, in this order: the
// strip above, the strip below, then left and right within the hole's band.
// Parts may be empty.
void PartsOutside(const YRct& p_krRect, const YRct& p_krHole, YRct (&po_axPart)[4])
{
    int32_t iBandTop = std::max(p_krRect.top, p_krHole.top);
    int32_t iBandBottom = std::min(p_krRect.bottom, p_krHole.bottom);
    po_axPart[0] = YRct(p_krRect.left, p_krRect.top, p_krRect.right, p_krHole.top);
    po_axPart[1] = YRct(p_krRect.left, p_krHole.bottom, p_krRect.right, p_krRect.bottom);
    po_axPart[2] = YRct(p_krRect.left, iBandTop, p_krHole.left, iBandBottom);
    po_axPart[3] = YRct(p_krHole.right, iBandTop, p_krRect.right, iBandBottom);
}

int32_t ClampToInt32(int64_t p_iValue)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(p_iValue, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Floor and ceiling to a multiple of the cell, in 64 bits so that edges near
// the ends of the 32-bit range do not wrap; C++ division truncates toward
// zero, which would move negative edges inward.
int32_t SnapDown(int32_t p_iValue, int32_t p_iCell)
{
    int64_t iCells = p_iValue / p_iCell;
    if (p_iValue % p_iCell < 0) {
        --iCells;
    }
    return ClampToInt32(iCells * p_iCell);
}

int32_t SnapUp(int32_t p_iValue, int32_t p_iCell)
{
    int64_t iCells = p_iValue / p_iCell;
    if (p_iValue % p_iCell > 0) {
        ++iCells;
    }
    return ClampToInt32(iCells * p_iCell);
}

bool Joins(const YRct& p_krA, const YRct& p_krB, bool p_bVertical)
{
    if (p_bVertical) {
        return p_krA.left == p_krB.left && p_krA.right == p_krB.right && p_krA.bottom == p_krB.top;
    }
    return p_krA.top == p_krB.top && p_krA.bottom == p_krB.bottom && p_krA.right == p_krB.left;
}

}  // namespace

void YRectList::SetGranularity(int32_t p_iCellSize)
{
    m_iGranularity = std::max(p_iCellSize, 1);
}

bool YRectList::Next(int32_t& p_riPos, YRct& po_rxRect) const
{
    if (p_riPos < 0 || p_riPos >= m_axRect.NumEntries()) {
        return false;
    }
    po_rxRect = m_axRect[p_riPos++];
    return true;
}

void YRectList::AddRect(int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom)
{
    YRct xRect(p_iLeft, p_iTop, p_iRight, p_iBottom);
    if (!xRect.IsEmpty()) {
        m_axRect.AddEntry(xRect);
    }
}

void YRectList::AddList(const YRectList& p_krOther)
{
    // Counted up front and copied by value: the other list may be this one.
    int32_t iCount = p_krOther.NumRects();
    for (int32_t i = 0; i < iCount; ++i) {
        YRct xRect = p_krOther.m_axRect[i];
        AddRect(xRect.left, xRect.top, xRect.right, xRect.bottom);
    }
}

bool YRectList::Pop(YRct& po_rxRect)
{
    int32_t iCount = m_axRect.NumEntries();
    if (iCount == 0) {
        return false;
    }
    po_rxRect = m_axRect[iCount - 1];
    m_axRect.RemoveLastEntries(1);
    return true;
}

bool YRectList::RemoveRect(int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= m_axRect.NumEntries()) {
        return false;
    }
    m_axRect.DeleteEntry(p_iIndex);
    return true;
}

void YRectList::AddDirty(int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom)
{
    YRct xRect(p_iLeft, p_iTop, p_iRight, p_iBottom);
    if (!xRect.IsEmpty()) {
        AddUncovered(Snapped(xRect));
    }
}

void YRectList::Subtract(int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom)
{
    YRct xHole(p_iLeft, p_iTop, p_iRight, p_iBottom);
    // Snapping would grow a zero-width area inside a cell into a whole cell
    // and drop dirty area that nobody validated.
    if (xHole.IsEmpty()) {
        return;
    }
    xHole = Snapped(xHole);
    YRectList xRest;
    xRest.m_iGranularity = m_iGranularity;
    for (const YRct& krRect : m_axRect) {
        if (!Overlap(krRect, xHole)) {
            xRest.AddDirty(krRect.left, krRect.top, krRect.right, krRect.bottom);
            continue;
        }
        YRct axPart[4];
        PartsOutside(krRect, xHole, axPart);
        for (const YRct& krPart : axPart) {
            xRest.AddDirty(krPart.left, krPart.top, krPart.right, krPart.bottom);
        }
    }
    m_axRect = xRest.m_axRect;
}

void YRectList::Merge()
{
    bool bJoined = true;
    while (bJoined) {
        bJoined = JoinSweep(false);
        bJoined = JoinSweep(true) || bJoined;
    }
}

YRct YRectList::Snapped(const YRct& p_krRect) const
{
    if (m_iGranularity <= 1) {
        return p_krRect;
    }
    return YRct(SnapDown(p_krRect.left, m_iGranularity), SnapDown(p_krRect.top, m_iGranularity),
                SnapUp(p_krRect.right, m_iGranularity), SnapUp(p_krRect.bottom, m_iGranularity));
}

// Work stack of pieces still to place, last pushed first. A piece that
// meets a rectangle of the list is replaced by its parts outside it.
void YRectList::AddUncovered(const YRct& p_krRect)
{
    DynArray<YRct> axWork;
    axWork.AddEntry(p_krRect);
    while (axWork.NumEntries() > 0) {
        YRct xPiece = axWork[axWork.NumEntries() - 1];
        axWork.RemoveLastEntries(1);
        bool bCovered = false;
        for (const YRct& krRect : m_axRect) {
            if (!Overlap(xPiece, krRect)) {
                continue;
            }
            bCovered = true;
            if (!Inside(xPiece, krRect)) {
                YRct axPart[4];
                PartsOutside(xPiece, krRect, axPart);
                for (const YRct& krPart : axPart) {
                    if (!krPart.IsEmpty()) {
                        axWork.AddEntry(krPart);
                    }
                }
            }
            break;
        }
        if (!bCovered) {
            m_axRect.AddEntry(xPiece);
        }
    }
}

bool YRectList::JoinSweep(bool p_bVertical)
{
    bool bJoined = false;
    for (int32_t i = 0; i < m_axRect.NumEntries(); ++i) {
        int32_t j = 0;
        while (j < m_axRect.NumEntries()) {
            if (j == i || !Joins(m_axRect[i], m_axRect[j], p_bVertical)) {
                ++j;
                continue;
            }
            if (p_bVertical) {
                m_axRect[i].bottom = m_axRect[j].bottom;
            } else {
                m_axRect[i].right = m_axRect[j].right;
            }
            m_axRect.DeleteEntry(j);
            if (j < i) {
                --i;
            }
            bJoined = true;
        }
    }
    return bJoined;
}
