/*
 * Carries changes of the fog-of-war map through an archive in either direction, as a whole grid or
 * as rectangles with their rows of cells. DoYArc picks reading or writing from the archive's mode,
 * and the flags word at the head of the payload picks the form. Four cells share one byte, so cell
 * columns are divided by 4 to find bytes. Incoming cells are gathered in buffers before they go
 * into the map, and a successful read leaves the changed areas in m_xRects and notifies the map of
 * them.
 */
#include "veskGfx/veskFOWUpdate.h"

#include "veskGfx/veskFOWMap.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cstring>

namespace Vesk {

namespace {

// Cells arrive in pieces of this size, so that storage follows the bytes
// really present rather than a claimed size.
constexpr size_t kiFowUpdChunk = 64 * 1024;

// Appends the bytes; storage grows with what arrives, so a false size
// costs no more than the bytes really present.
bool FowUpdReadBytes(YArc& p_rxArc, std::vector<uint8_t>& po_rviBytes, size_t p_iCount)
{
    const size_t iStart = po_rviBytes.size();
    size_t iDone = 0;
    // A count of 150000 is read as 65536, 65536 and 18928 bytes. If the archive stops reading
    // midway, the loop ends and the result is false, with the partial bytes still in the vector
    // for the caller to discard.
    while (iDone < p_iCount && p_rxArc.Reading()) {
        const size_t iStep = std::min(kiFowUpdChunk, p_iCount - iDone);
        po_rviBytes.resize(iStart + iDone + iStep);
        p_rxArc.DoData(po_rviBytes.data() + iStart + iDone, static_cast<uint32_t>(iStep));
        iDone += iStep;
    }
    return p_rxArc.Reading();
}

// Overwrites the buffer from its start, reusing its storage; it grows only
// with what arrives.
bool FowUpdReadInto(YArc& p_rxArc, std::vector<uint8_t>& po_rviBytes, size_t p_iCount)
{
    size_t iDone = 0;
    while (iDone < p_iCount && p_rxArc.Reading()) {
        const size_t iStep = std::min(kiFowUpdChunk, p_iCount - iDone);
        if (po_rviBytes.size() < iDone + iStep) {
            po_rviBytes.resize(iDone + iStep);
        }
        p_rxArc.DoData(po_rviBytes.data() + iDone, static_cast<uint32_t>(iStep));
        iDone += iStep;
    }
    if (!p_rxArc.Reading()) {
        return false;
    }
    // Cuts off what a larger earlier grid left behind, so the buffer ends up exactly as long as
    // the count asked for.
    po_rviBytes.resize(p_iCount);
    return true;
}

// Edges may equal the grid size, and empty rectangles pass. One with top equal to bottom carries
// no rows of cells.
bool FowUpdRectInGrid(const YRct& p_krRect, int32_t p_iWidth, int32_t p_iHeight)
{
    return p_krRect.left >= 0 && p_krRect.top >= 0 && p_krRect.left <= p_krRect.right &&
           p_krRect.top <= p_krRect.bottom && p_krRect.right <= p_iWidth && p_krRect.bottom <= p_iHeight;
}

void FowUpdClearRects(YRectList& p_rxRects)
{
    YRct xDropped;
    while (p_rxRects.Pop(xDropped)) {
    }
}

}  // namespace

// Deletes the object when the last reference goes, so it must live on the heap and the caller must
// not touch it afterwards.
void CFOWUpdate::Release()
{
    if (--m_iRefCount == 0) {
        delete this;
    }
}

// Counts the bytes from the one holding the left column to the one holding the right column, both
// included. For left 5 and right 9 that is 9 / 4 - 5 / 4 + 1 = 2. The row base is a multiple of 4
// and cancels out; 64 bits keep its product from overflowing. Reader and writer both size their
// rows with this, so a change here changes the payload format.
int32_t CFOWUpdate::RowSpan(int32_t p_iStride, int32_t p_iRow, int32_t p_iLeft, int32_t p_iRight)
{
    const int64_t iBase = int64_t{p_iRow} * p_iStride * 4;
    return static_cast<int32_t>((iBase + p_iRight) / 4 - (iBase + p_iLeft) / 4 + 1);
}

bool CFOWUpdate::DoYArc(YArc& p_rxArc)
{
    // Without a map there is nothing to read into or write from, and the archive is left
    // untouched.
    if (m_pxMap == nullptr) {
        return false;
    }
    if (p_rxArc.Reading()) {
        return Read(p_rxArc);
    }
    return p_rxArc.Writing() && Write(p_rxArc);
}

// Logs the reason, drops the archive and returns false, so that a caller can refuse and leave in
// one statement.
bool CFOWUpdate::Refuse(YArc& p_rxArc, const char* p_pkWhy)
{
    YLogHook::Log(CFOWMap::kpkChannel, kiLogError, "FOW update refused: %s", p_pkWhy);
    p_rxArc.Drop();
    return false;
}

bool CFOWUpdate::Read(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, m_iFlags);
    if (!p_rxArc.Reading()) {
        return Refuse(p_rxArc, "no flags");
    }
    const bool bApplied = (m_iFlags & kiWholeGrid) != 0 ? ReadWhole(p_rxArc) : ReadPartial(p_rxArc);
    // The map is told only after a full success, when m_xRects describes the areas just changed.
    if (bApplied) {
        m_pxMap->NotifyChanged(m_xRects);
    }
    return bApplied;
}

bool CFOWUpdate::ReadWhole(YArc& p_rxArc)
{
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    ::DoYArc(p_rxArc, iWidth);
    ::DoYArc(p_rxArc, iHeight);
    if (!p_rxArc.Reading()) {
        return Refuse(p_rxArc, "grid size cut short");
    }
    // The size is checked before the layer size is computed from it, so the amount to read comes
    // from accepted dimensions.
    if (!CFOWMap::IsValidSize(iWidth, iHeight)) {
        YLogHook::Log(CFOWMap::kpkChannel, kiLogError, "FOW update refused: grid of %i x %i", iWidth, iHeight);
        p_rxArc.Drop();
        return false;
    }
    const bool bCells = (m_iFlags & kiNoCells) == 0;
    const size_t iLayerSize = static_cast<size_t>(CFOWMap::RowStride(iWidth)) * static_cast<size_t>(iHeight);
    // The cells go into the map's own staging buffer first. A payload cut short is refused before
    // either resize call, and the storage can be reused by the next whole-grid update.
    std::vector<uint8_t>& rviCells = m_pxMap->StagingBuffer();
    if (bCells && !FowUpdReadInto(p_rxArc, rviCells, iLayerSize)) {
        return Refuse(p_rxArc, "cells cut short");
    }
    if (!(bCells ? m_pxMap->ResizeWithCells(iWidth, iHeight, rviCells) : m_pxMap->Resize(1, iWidth, iHeight))) {
        return false;
    }
    FowUpdClearRects(m_xRects);
    // One rectangle covering the grid replaces the old list, so the notification spans all cells.
    m_xRects.AddRect(0, 0, iWidth, iHeight);
    return true;
}

bool CFOWUpdate::ReadPartial(YArc& p_rxArc)
{
    // A partial update needs an existing grid, so a whole-grid update has to come first. Reading
    // works on layer 0, whatever layer the flags name.
    CFOWLayer* pxLayer = m_pxMap->GetLayer(0);
    if (pxLayer == nullptr) {
        YLogHook::Log(CFOWMap::kpkChannel, kiLogError, "incoming FOW Update before Initialisation! (%i %i)", 0,
                      m_pxMap->NumLayers());
        p_rxArc.Drop();
        return false;
    }
    int32_t iCount = 0;
    ::DoYArc(p_rxArc, iCount);
    if (!p_rxArc.Reading() || iCount < 0) {
        return Refuse(p_rxArc, "bad rectangle count");
    }
    const int32_t iStride = m_pxMap->GetStride();
    std::vector<YRct> vxRects;
    // Spans hold offsets into viBytes rather than pointers, because that vector may move its
    // storage as it grows.
    std::vector<SRowSpan> vxSpans;
    std::vector<uint8_t> viBytes;
    // Every rectangle costs 16 bytes, so a false count ends at the payload's end.
    for (int32_t i = 0; i < iCount; ++i) {
        YRct xRect;
        p_rxArc.DoData(&xRect, sizeof xRect);
        if (!p_rxArc.Reading()) {
            return Refuse(p_rxArc, "rectangles cut short");
        }
        if (!FowUpdRectInGrid(xRect, m_pxMap->GetWidth(), m_pxMap->GetHeight())) {
            YLogHook::Log(CFOWMap::kpkChannel, kiLogError,
                          "FOW update refused: rectangle (%i %i %i %i) outside %i x %i", xRect.left, xRect.top,
                          xRect.right, xRect.bottom, m_pxMap->GetWidth(), m_pxMap->GetHeight());
            p_rxArc.Drop();
            return false;
        }
        for (int32_t y = xRect.top; y < xRect.bottom; ++y) {
            const size_t iSpan = static_cast<size_t>(RowSpan(iStride, y, xRect.left, xRect.right));
            // With a stride of 8, row 3 and left 5 this gives 3 * 8 + 5 / 4 = 25.
            const size_t iOffset = static_cast<size_t>(y) * iStride + xRect.left / 4;
            const size_t iSource = viBytes.size();
            if (!FowUpdReadBytes(p_rxArc, viBytes, iSpan)) {
                return Refuse(p_rxArc, "rows cut short");
            }
            vxSpans.push_back({iOffset, iSource, iSpan});
        }
        vxRects.push_back(xRect);
    }
    std::vector<uint8_t>& rviLayer = pxLayer->Data();
    // The layer is written only once all rectangles have been read and checked, so a refused
    // update leaves its cells as they were. Where rectangles overlap, the later one wins.
    for (const SRowSpan& rxSpan : vxSpans) {
        std::memcpy(rviLayer.data() + rxSpan.m_iOffset, viBytes.data() + rxSpan.m_iSource, rxSpan.m_iCount);
    }
    FowUpdClearRects(m_xRects);
    for (const YRct& rxRect : vxRects) {
        m_xRects.AddRect(rxRect.left, rxRect.top, rxRect.right, rxRect.bottom);
    }
    return true;
}

bool CFOWUpdate::Write(YArc& p_rxArc)
{
    // The top byte of the flags names the layer: 0x02000000 gives 2. The unsigned cast keeps a set
    // top bit from turning the number negative.
    const int32_t iLayer = static_cast<int32_t>(static_cast<uint32_t>(m_iFlags) >> 24);
    CFOWLayer* pxLayer = m_pxMap->GetLayer(iLayer);
    if (pxLayer == nullptr) {
        YLogHook::Log(CFOWMap::kpkChannel, kiLogError, "incoming FOW Update before Initialisation! (%i %i)", iLayer,
                      m_pxMap->NumLayers());
        p_rxArc.Drop();
        return false;
    }
    ::DoYArc(p_rxArc, m_iFlags);
    if ((m_iFlags & kiWholeGrid) != 0) {
        // The archive takes its values by reference in both directions, so copies are handed over
        // rather than the map's own size.
        int32_t iWidth = m_pxMap->GetWidth();
        int32_t iHeight = m_pxMap->GetHeight();
        ::DoYArc(p_rxArc, iWidth);
        ::DoYArc(p_rxArc, iHeight);
        if ((m_iFlags & kiNoCells) == 0) {
            p_rxArc.DoData(pxLayer->Data().data(), static_cast<uint32_t>(pxLayer->Data().size()));
        }
        return p_rxArc.IsOpen();
    }
    // The count goes ahead of the rectangles because the reader loops by it; it must match the
    // number the iteration below yields.
    int32_t iCount = m_xRects.NumRects();
    ::DoYArc(p_rxArc, iCount);
    int32_t iPos = 0;
    YRct xRect;
    m_xRects.BeginIter(iPos);
    while (m_xRects.Next(iPos, xRect)) {
        if (!WriteRect(p_rxArc, xRect, pxLayer->Data())) {
            return false;
        }
    }
    return p_rxArc.IsOpen();
}

// Writes the rectangle and then its rows from top to bottom, the same order in which ReadPartial
// takes them. A rectangle outside the grid drops the archive, which also ends the surrounding
// Write.
bool CFOWUpdate::WriteRect(YArc& p_rxArc, const YRct& p_krRect, std::vector<uint8_t>& p_rviLayer)
{
    if (!FowUpdRectInGrid(p_krRect, m_pxMap->GetWidth(), m_pxMap->GetHeight())) {
        return Refuse(p_rxArc, "rectangle outside the grid");
    }
    YRct xRect = p_krRect;
    p_rxArc.DoData(&xRect, sizeof xRect);
    const int32_t iStride = m_pxMap->GetStride();
    for (int32_t y = p_krRect.top; y < p_krRect.bottom; ++y) {
        const size_t iOffset = static_cast<size_t>(y) * iStride + p_krRect.left / 4;
        p_rxArc.DoData(p_rviLayer.data() + iOffset,
                       static_cast<uint32_t>(RowSpan(iStride, y, p_krRect.left, p_krRect.right)));
    }
    return p_rxArc.IsOpen();
}

}  // namespace Vesk
