/*
 * Loads the landscape texture table from an archive and packs and unpacks the 16-bit tile words
 * that index it. Read takes the parts in the order they are stored: page names, sizes, the tile
 * map, then eight classes. ReadPages and ReadSizes name their own faults, while the later parts
 * rely on the archive closing, which Read tests once at the end. Only then is the tile map
 * checked, because its limit needs both the page count and the tiles per row. The getters work on
 * the sizes and classes that Read has filled.
 */
#include "veskGfx/landscape/veskScapeTextureTable.h"

#include "yem/yArc.h"
#include "yem/yPathFuncs.h"

#include <algorithm>

namespace Vesk {

namespace {

// Items of one list beyond this are not a table's.
constexpr int32_t kiScapeMaxListItems = 1 << 20;

bool ScapeReadString(YArc& p_rxArc, YStr& po_rsText)
{
    int32_t iLength = -1;
    DoYArc(p_rxArc, iLength);
    if (!p_rxArc.IsOpen() || iLength < 0 || iLength > CScapeTextureTable::kiMaxNameChars) {
        return false;
    }
    // The extra byte keeps the buffer zero-terminated even at full length, because the string is
    // built from a plain char pointer.
    std::vector<char> vcText(static_cast<size_t>(iLength) + 1, '\0');
    p_rxArc.DoData(vcText.data(), static_cast<uint32_t>(iLength));
    po_rsText = YStr(vcText.data());
    return p_rxArc.IsOpen();
}

// Grown in the archive's steps, so a count the file cannot back costs little.
bool ScapeReadInts(YArc& p_rxArc, int32_t p_iCount, std::vector<int32_t>& po_rviData)
{
    // Clearing first lets ReadClass fill the same list twice and keep just the second run. If the
    // archive closes midway the list may hold more values than were read, so the return value
    // decides.
    po_rviData.clear();
    int32_t iDone = 0;
    while (iDone < p_iCount && p_rxArc.IsOpen()) {
        const int32_t iStep = YArc::GrowStep(iDone, p_iCount, sizeof(int32_t));
        po_rviData.resize(static_cast<size_t>(iDone) + static_cast<size_t>(iStep));
        p_rxArc.DoData(po_rviData.data() + iDone, static_cast<uint32_t>(iStep) * sizeof(int32_t));
        iDone += iStep;
    }
    return p_rxArc.IsOpen();
}

}  // namespace

uint16_t MakeTileWordPlain(int32_t p_iClass, int32_t p_iColumn, int32_t p_iRow)
{
    // Class sits in bits 0 to 3, column in 4 to 8 and row in 9 to 13; larger values wrap. Class 2,
    // column 3, row 1 gives 2 + 48 + 512 = 0x0232.
    return static_cast<uint16_t>((p_iClass & 15) | ((p_iColumn & 31) << 4) | ((p_iRow & 31) << 9));
}

uint16_t MakeTileWordA(int32_t p_iClass, int32_t p_iColumn, int32_t p_iRow)
{
    return static_cast<uint16_t>(MakeTileWordPlain(p_iClass, p_iColumn, p_iRow) | 0x4000);
}

uint16_t MakeTileWordB(int32_t p_iClass, int32_t p_iColumn, int32_t p_iRow)
{
    // The row has six bits in this form, 9 to 14, against five in the plain one.
    return static_cast<uint16_t>((p_iClass & 15) | ((p_iColumn & 31) << 4) | ((p_iRow & 63) << 9) | 0x8000);
}

uint16_t MakeTileWordCorners(int32_t p_iA, int32_t p_iB, int32_t p_iC, int32_t p_iD, int32_t p_iValue)
{
    // Three bits for each corner, then two for the value, under a 0xC000 mark. Corners 1, 2, 3, 4
    // with value 1 give 0xD8D1.
    return static_cast<uint16_t>(0xC000 | (p_iA & 7) | ((p_iB & 7) << 3) | ((p_iC & 7) << 6) | ((p_iD & 7) << 9) |
                                 ((p_iValue & 3) << 12));
}

void TileWordCorners(uint16_t p_iWord, int32_t po_aiCorners[4])
{
    const bool bCorners = p_iWord >= 0xC000;
    for (int32_t i = 0; i < 4; ++i) {
        // A word below 0xC000 has one class for the whole tile, so its low three bits are repeated
        // for all four corners.
        po_aiCorners[i] = bCorners ? (p_iWord >> (3 * i)) & 7 : p_iWord & 7;
    }
}

YStr ScapeTablePath(const char* p_pkFolder)
{
    YStr sPath(p_pkFolder != nullptr ? p_pkFolder : "");
    sPath.Replace('\\', '/');
    // An empty folder must stay empty, since a lone slash would mean the root.
    if (!sPath.IsEmpty() && sPath.GetAt(sPath.GetLength() - 1) != '/') {
        sPath += "/";
    }
    return sPath;
}

bool ScapePagePath(const YStr& p_krFolder, const YStr& p_krName, YStr& po_rsPath)
{
    return YConfinePath(p_krFolder.c_str(), p_krName.c_str(), po_rsPath);
}

CScapeTextureTable::CScapeTextureTable() : m_viTileMap(kiTileWords, 0) {}

bool CScapeTextureTable::Read(YArc& p_rxArc, YStr& po_rsFault)
{
    if (!ReadPages(p_rxArc, po_rsFault) || !ReadSizes(p_rxArc, po_rsFault)) {
        return false;
    }
    p_rxArc.DoData(m_viTileMap.data(), kiTileWords * sizeof(uint16_t));
    for (SScapeTextureClass& rxClass : m_axClasses) {
        if (!ReadClass(p_rxArc, rxClass)) {
            break;
        }
    }
    if (!p_rxArc.IsOpen()) {
        po_rsFault = "file ends early";
        return false;
    }
    // Entries number sub-tiles across all pages, so 2 pages of 8 by 8 allow 0 to 127. With no
    // pages the limit is 0 and even a zero entry fails.
    const int64_t iEntries = static_cast<int64_t>(GetPageCount()) * GetTilesPerPage();
    if (std::any_of(m_viTileMap.begin(), m_viTileMap.end(), [&](uint16_t p_iEntry) { return p_iEntry >= iEntries; })) {
        po_rsFault = "tile map entry beyond the pages";
        return false;
    }
    return true;
}

bool CScapeTextureTable::ReadPages(YArc& p_rxArc, YStr& po_rsFault)
{
    int32_t iPages = -1;
    int32_t iNames = -1;
    DoYArc(p_rxArc, iPages);
    DoYArc(p_rxArc, iNames);
    if (!p_rxArc.IsOpen()) {
        po_rsFault = "file ends early";
        return false;
    }
    if (iPages < 0 || iPages > kiMaxPages || iNames != iPages) {
        po_rsFault.Format("page count %d with %d names", iPages, iNames);
        return false;
    }
    for (int32_t i = 0; i < iPages; ++i) {
        YStr sName;
        if (!ScapeReadString(p_rxArc, sName)) {
            po_rsFault = "page name damaged";
            return false;
        }
        m_vsPages.push_back(sName);
    }
    return true;
}

bool CScapeTextureTable::ReadSizes(YArc& p_rxArc, YStr& po_rsFault)
{
    DoYArc(p_rxArc, m_iPageSize);
    DoYArc(p_rxArc, m_iTotalSize);
    DoYArc(p_rxArc, m_iBorder);
    if (!p_rxArc.IsOpen()) {
        po_rsFault = "file ends early";
        return false;
    }
    // The positive page size is tested first because the next test divides by it. At most 256
    // tiles per row and 16 pages keep the products in integer range.
    if (m_iPageSize <= 0 || m_iTotalSize < m_iPageSize || m_iTotalSize / m_iPageSize > 256) {
        po_rsFault.Format("sub-tile size %d on a page of %d", m_iPageSize, m_iTotalSize);
        m_iPageSize = m_iTotalSize = 0;
        return false;
    }
    m_iTilesPerRow = m_iTotalSize / m_iPageSize;
    return true;
}

bool CScapeTextureTable::ReadClass(YArc& p_rxArc, SScapeTextureClass& po_rxClass)
{
    p_rxArc.DoData(po_rxClass.m_aiValues, sizeof po_rxClass.m_aiValues);
    p_rxArc.DoData(po_rxClass.m_viVariation.data(), 1024 * sizeof(uint32_t));
    // The lists come twice; the second run is the one kept.
    for (int32_t iRun = 0; iRun < 2; ++iRun) {
        for (std::vector<int32_t>& rviList : po_rxClass.m_aviLists) {
            int32_t iCount = -1;
            DoYArc(p_rxArc, iCount);
            if (!p_rxArc.IsOpen() || iCount < 0 || iCount > kiScapeMaxListItems) {
                // Read learns of a damaged class through IsOpen, so a bad count has to drop the
                // archive as well as return false.
                p_rxArc.Drop();
                return false;
            }
            if (!ScapeReadInts(p_rxArc, 5 * iCount, rviList)) {
                return false;
            }
        }
    }
    return true;
}

int32_t CScapeTextureTable::GetMipLevels() const
{
    int32_t iLevels = 0;
    // A total of 1024 with sub-tiles of 128 halves three times, giving 3 levels.
    for (int32_t iSize = m_iTotalSize; m_iPageSize > 0 && iSize > m_iPageSize; iSize /= 2) {
        ++iLevels;
    }
    return iLevels;
}

uint32_t CScapeTextureTable::GetVariationWord(int32_t p_iClass, int32_t p_iColumn, int32_t p_iRow) const
{
    // The 1024 words form 32 rows of 32, and both indices wrap: row 33, column 2 reads word 34.
    return m_axClasses[p_iClass & 7].m_viVariation[(p_iRow & 31) * 32 + (p_iColumn & 31)];
}

float CScapeTextureTable::GetTileStart(int32_t p_iIndex) const
{
    const float fT = static_cast<float>(m_iTotalSize);
    // The result is a fraction of the page, so sizes must have been read. With total 1024, size
    // 128 and border 8, index 1 starts at 136/1024 and ends at 248/1024.
    return static_cast<float>(p_iIndex * m_iPageSize) / fT + static_cast<float>(m_iBorder) / fT;
}

float CScapeTextureTable::GetTileEnd(int32_t p_iIndex) const
{
    const float fT = static_cast<float>(m_iTotalSize);
    return static_cast<float>((p_iIndex + 1) * m_iPageSize) / fT - static_cast<float>(m_iBorder) / fT;
}

}  // namespace Vesk
