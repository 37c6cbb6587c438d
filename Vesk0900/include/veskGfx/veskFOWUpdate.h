#pragma once
// One fog-of-war update record ("SFOW" 0) between the network message and
// the map. The record:
//   int32 flags   bit 0 whole grid, bit 1 no cells (with bit 0),
//                 bits 24-31 the writer's layer (the reader uses layer 0)
//   whole grid:   int32 width, int32 height, then unless bit 1 the layer's
//                 bytes, height rows of RowStride(width) bytes
//   otherwise:    int32 n, then n times int32 left, top, right, bottom
//                 (cells, right and bottom exclusive) and for each row
//                 top..bottom-1 the layer bytes from the one holding cell
//                 left to the one holding cell right, both included
// The reader checks the whole record before it changes anything.
#include "yem/yArc.h"
#include "yem/yRectList.h"

#include <cstdint>
#include <vector>

namespace Vesk {

class CFOWMap;

class CFOWUpdate
{
public:
    static constexpr int32_t kiWholeGrid = 0x1;
    static constexpr int32_t kiNoCells = 0x2;

    // Reference count 1, held by the caller.
    explicit CFOWUpdate(CFOWMap* p_pxMap) : m_pxMap(p_pxMap) {}
    CFOWUpdate(const CFOWUpdate&) = delete;
    CFOWUpdate& operator=(const CFOWUpdate&) = delete;

    void AddRef() { ++m_iRefCount; }
    // Deletes the object with the last reference.
    void Release();

    // Reading: checks the record, applies it to layer 0 and broadcasts the
    // change; a bad or short record logs and changes nothing. Writing: the
    // cells of the flags' layer inside the listed rectangles. False on any
    // refusal.
    bool DoYArc(YArc& p_rxArc);

    int32_t GetFlags() const { return m_iFlags; }
    void SetFlags(int32_t p_iFlags) { m_iFlags = p_iFlags; }
    YRectList& Rects() { return m_xRects; }
    const YRectList& Rects() const { return m_xRects; }

    // Bytes of one row's span of the rectangle's columns.
    static int32_t RowSpan(int32_t p_iStride, int32_t p_iRow, int32_t p_iLeft, int32_t p_iRight);

private:
    ~CFOWUpdate() = default;

    struct SRowSpan
    {
        size_t m_iOffset;  // into the layer
        size_t m_iSource;  // into the staged bytes
        size_t m_iCount;
    };

    bool Read(YArc& p_rxArc);
    bool ReadWhole(YArc& p_rxArc);
    bool ReadPartial(YArc& p_rxArc);
    bool Write(YArc& p_rxArc);
    bool WriteRect(YArc& p_rxArc, const YRct& p_krRect, std::vector<uint8_t>& p_rviLayer);
    bool Refuse(YArc& p_rxArc, const char* p_pkWhy);

    int32_t m_iRefCount = 1;
    CFOWMap* m_pxMap;
    YRectList m_xRects;
    int32_t m_iFlags = 0;
};

}  // namespace Vesk
