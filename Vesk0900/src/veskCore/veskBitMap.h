#pragma once
// A map of single bits, one per cell, packed into 32-bit words: cell (x, y)
// is bit i = y * width + x, bit (i & 31) of word (i >> 5), bit 0 the least
// significant. Archived with run-length packing.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

class YArc;

namespace Vesk {

class CBinMap
{
public:
    // Bit indices stay in int32 and the words' bytes fit one packed block.
    static constexpr int64_t kiMaxCells = 0x7FFFFFFF;
    static constexpr int32_t kiMaxWords = 0x1FFFFFFF;

    // ceil(width * height / 32), or -1 for a negative or too large size.
    static int32_t WordsFor(int32_t p_iWidth, int32_t p_iHeight);

    // Width, height and the word count for them, every bit clear. False,
    // and the map unchanged, for a negative or too large size.
    bool Resize(int32_t p_iWidth, int32_t p_iHeight);

    // Cells outside the map or beyond the words read clear; writes there
    // are ignored.
    bool GetBit(int32_t p_iX, int32_t p_iY) const;
    void SetBit(int32_t p_iX, int32_t p_iY, bool p_bValue);

    // The half-open rectangle [x0, x1) x [y0, y1), clamped to the map.
    // p_bAny: whether any cell is set (false when empty); else whether all
    // are set (true when empty).
    bool TestRect(int32_t p_iX0, int32_t p_iY0, int32_t p_iX1, int32_t p_iY1, bool p_bAny) const;

    // Width, height, word count, packed size and packed words. A packed
    // size of 0 reads back the size but keeps the old words. Bad sizes or
    // damaged packing drop the archive; returns whether it is still open.
    bool Serialize(YArc& p_rxArc);

    DynArray<uint32_t> m_viWords;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;

private:
    void WritePacked(YArc& p_rxArc);
    bool ReadPacked(YArc& p_rxArc, int32_t p_iCount);
    bool CellBit(int32_t p_iX, int32_t p_iY, int32_t& po_riWord, uint32_t& po_riMask) const;

    // Pack failures go to the log channel "VeskCore.BinMap".
    static void LogError(const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(1, 2);
};

YArc& DoYArc(YArc& p_rxArc, CBinMap& p_rxMap);

}  // namespace Vesk
