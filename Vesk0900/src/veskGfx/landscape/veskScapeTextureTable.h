#pragma once
// The landscape texture table: which page, and which sub-tile of it, every
// 16-bit tile word of the terrain uses, and per cell class the variation
// words that the terrain's tile choice reads. The file is outside data:
// every count is checked before it is used.
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

class YArc;

namespace Vesk {

// The four forms of the tile word.
uint16_t MakeTileWordPlain(int32_t p_iClass, int32_t p_iColumn, int32_t p_iRow);
uint16_t MakeTileWordA(int32_t p_iClass, int32_t p_iColumn, int32_t p_iRow);
uint16_t MakeTileWordB(int32_t p_iClass, int32_t p_iColumn, int32_t p_iRow);
uint16_t MakeTileWordCorners(int32_t p_iA, int32_t p_iB, int32_t p_iC, int32_t p_iD, int32_t p_iValue);
void TileWordCorners(uint16_t p_iWord, int32_t po_aiCorners[4]);

// The table folder as stored: backslashes turned into slashes and, unless
// empty, ending in one slash.
YStr ScapeTablePath(const char* p_pkFolder);
// A page name of the table as a file below the folder; false for a name
// that would leave it.
bool ScapePagePath(const YStr& p_krFolder, const YStr& p_krName, YStr& po_rsPath);

struct SScapeTextureClass
{
    int32_t m_aiValues[6] = {};
    std::vector<uint32_t> m_viVariation = std::vector<uint32_t>(1024, 0);
    // Five 32-bit values per item; kept, not drawn from.
    std::vector<int32_t> m_aviLists[16];
};

class CScapeTextureTable
{
public:
    // The renderer has 16 page slots.
    static constexpr int32_t kiMaxPages = 16;
    static constexpr int32_t kiMaxNameChars = 260;
    static constexpr int32_t kiTileWords = 65536;

    CScapeTextureTable();

    // Reads the whole table; false, naming the fault in po_rsFault, when the
    // file ends early or breaks a rule. What was read stays readable.
    bool Read(YArc& p_rxArc, YStr& po_rsFault);

    int32_t GetPageCount() const { return static_cast<int32_t>(m_vsPages.size()); }
    const YStr& GetPageName(int32_t p_iPage) const { return m_vsPages[p_iPage]; }
    int32_t GetPageSize() const { return m_iPageSize; }
    int32_t GetTotalSize() const { return m_iTotalSize; }
    int32_t GetBorder() const { return m_iBorder; }
    // Sub-tiles per row and per page; 0 without sizes.
    int32_t GetTilesPerRow() const { return m_iTilesPerRow; }
    int32_t GetTilesPerPage() const { return m_iTilesPerRow * m_iTilesPerRow; }
    // Halvings of T until it is no longer above S.
    int32_t GetMipLevels() const;
    uint16_t GetTileEntry(uint16_t p_iWord) const { return m_viTileMap[p_iWord]; }
    const SScapeTextureClass& GetClass(int32_t p_iClass) const { return m_axClasses[p_iClass & 7]; }
    uint32_t GetVariationWord(int32_t p_iClass, int32_t p_iColumn, int32_t p_iRow) const;
    // Start and end of sub-tile column (or row) i, borders left out.
    float GetTileStart(int32_t p_iIndex) const;
    float GetTileEnd(int32_t p_iIndex) const;

private:
    bool ReadPages(YArc& p_rxArc, YStr& po_rsFault);
    bool ReadSizes(YArc& p_rxArc, YStr& po_rsFault);
    bool ReadClass(YArc& p_rxArc, SScapeTextureClass& po_rxClass);

    std::vector<YStr> m_vsPages;
    int32_t m_iPageSize = 0;
    int32_t m_iTotalSize = 0;
    int32_t m_iBorder = 0;
    int32_t m_iTilesPerRow = 0;
    std::vector<uint16_t> m_viTileMap;
    SScapeTextureClass m_axClasses[8];
};

}  // namespace Vesk
