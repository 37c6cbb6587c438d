#pragma once
// The blend sources of the card-bitmap manager and their cut-outs, with the
// binary cache form they are stored in.
#include "yem/yImage.h"
#include "yem/yRect.h"
#include "yem/yStr.h"
#include "yem/yStrHash.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class YArc;

namespace cln {

inline constexpr int32_t kiCardMinLevel = -1;
inline constexpr int32_t kiCardMaxLevel = 34;
inline constexpr int32_t kiCardLevels = 35;

// A named piece: per level from the first defined one, the cut-out it
// draws (-1 for none) and where its top-left corner lands.
class CBlendSource
{
public:
    int32_t m_iFirstLevel = 0;
    std::vector<int32_t> m_viCutOuts;
    std::vector<YPnt> m_vxOffsets;
    YStr m_sName;

    int32_t NumLevels() const { return static_cast<int32_t>(m_viCutOuts.size()); }
    // -1 when the level lies outside the defined range or has no cut-out.
    int32_t CutOutAt(int32_t p_iLevel) const;
    YPnt OffsetAt(int32_t p_iLevel) const;
    // Grows the range to hold the level (new entries: no cut-out, {0, 0}).
    void Extend(int32_t p_iLevel);
    void Set(int32_t p_iLevel, int32_t p_iCutOut, const YPnt& p_krOffset);
};

struct SCardTables
{
    // Name -> index into m_vxSources.
    YStrHash<int32_t> m_xNames;
    // "file,left,top,right,bottom,ox,oy" -> index into m_vxCutOuts.
    YStrHash<int32_t> m_xCutOutKeys;
    std::vector<YImage> m_vxCutOuts;
    std::vector<CBlendSource> m_vxSources;
    // Largest cut-out width (x) and height (y) per level 0..34.
    std::array<YPnt, kiCardLevels> m_axLevelSizes{};

    // Index of the named source, -1 for none.
    int32_t FindSource(const YStr& p_krName) const;
    // The cut-out a source draws at a level, null for none.
    const YImage* CutOutOf(const CBlendSource& p_krSource, int32_t p_iLevel) const;
};

inline constexpr int32_t kiCardCacheVersion = 6;

// The cache: version, definition path, write time, then the tables.
void WriteCardCache(YArc& p_rxArc, const YStr& p_krDefPath, uint64_t p_iTime, const SCardTables& p_krTables);
bool WriteCardCacheFile(const YStr& p_krFile, const YStr& p_krDefPath, uint64_t p_iTime, const SCardTables& p_krTables);

// Reads a whole cache from its (uncompressed) bytes into fresh tables.
// False for another version, a damaged or inconsistent body; true with the
// stored path and time, which the caller compares.
bool ReadCardCache(const uint8_t* p_pkData, size_t p_iSize, YStr& po_rsDefPath, uint64_t& po_riTime,
                   SCardTables& po_rxTables);
// The file's bytes through the archive (gzip or plain); false when it cannot
// be opened or is larger than a cache can be.
bool ReadCardCacheBytes(const YStr& p_krFile, std::vector<uint8_t>& po_rxBytes);

}  // namespace cln
