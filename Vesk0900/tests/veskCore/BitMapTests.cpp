/*
 * Checks CBinMap, CByteGrid and CByteMap: how cells map to storage, what happens outside the
 * edges, rectangle tests, flood fill and the archive format. Small maps are drawn as rows of text;
 * archive tests either write a map and read it back or build a record by hand with Header and
 * PutInt. A record is width, height and word count, then, when there are words, a packed size and
 * the packed bytes.
 */
#include "veskCore/veskBitMap.h"
#include "veskCore/veskByteGrid.h"

#include "testing/tlByteStream.h"
#include "testing/tlLogCapture.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vesk;

namespace {

// The map's log lines for one test.
class LogCapture : public tltest::CLogCapture
{
public:
    bool Logged(const char* p_pkText) const
    {
        for (const std::string& krText : Texts("VeskCore.BinMap")) {
            if (krText.find(p_pkText) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

void PutInt(std::vector<uint8_t>& po_rviBytes, int32_t p_iValue)
{
    // Low byte first: 0x5EED becomes ED 5E 00 00. The unsigned copy makes negative values plain
    // bits, -1 being four FF bytes.
    const uint32_t iValue = static_cast<uint32_t>(p_iValue);
    for (int32_t iShift = 0; iShift < 32; iShift += 8) {
        po_rviBytes.push_back(static_cast<uint8_t>(iValue >> iShift));
    }
}

// Twelve bytes in all. The count is of 32-bit words, not of cells or bytes: 256 by 256 cells need
// 2048.
std::vector<uint8_t> Header(int32_t p_iWidth, int32_t p_iHeight, int32_t p_iCount)
{
    std::vector<uint8_t> viBytes;
    PutInt(viBytes, p_iWidth);
    PutInt(viBytes, p_iHeight);
    PutInt(viBytes, p_iCount);
    return viBytes;
}

// Writes the map followed by a guard value, so a reader that takes too much
// or too little shows it on the guard.
std::vector<uint8_t> WriteWithGuard(CBinMap& p_rxMap)
{
    tltest::ByteStream xStream;
    YArc xArc;
    EXPECT_TRUE(xArc.OpenWrite(&xStream));
    EXPECT_TRUE(p_rxMap.Serialize(xArc));
    int32_t iGuard = 0x5EED;
    DoYArc(xArc, iGuard);
    return xStream.m_viBytes;
}

bool ReadWithGuard(std::vector<uint8_t> p_viBytes, CBinMap& po_rxMap)
{
    tltest::ByteStream xStream(std::move(p_viBytes));
    YArc xArc;
    EXPECT_TRUE(xArc.OpenRead(&xStream));
    const bool bRead = po_rxMap.Serialize(xArc);
    // Starts at 0, so a guard that could not be read doesn't pass for a match.
    int32_t iGuard = 0;
    DoYArc(xArc, iGuard);
    return bRead && xArc.IsOpen() && iGuard == 0x5EED;
}

// Rows of '#' (set) and '.' (clear).
CBinMap MapOf(const std::vector<std::string>& p_kvsRows)
{
    CBinMap xMap;
    // The first row sets the width, so there must be at least one row, and the others should be as
    // long.
    EXPECT_TRUE(xMap.Resize(static_cast<int32_t>(p_kvsRows[0].size()), static_cast<int32_t>(p_kvsRows.size())));
    for (size_t iY = 0; iY < p_kvsRows.size(); ++iY) {
        for (size_t iX = 0; iX < p_kvsRows[iY].size(); ++iX) {
            xMap.SetBit(static_cast<int32_t>(iX), static_cast<int32_t>(iY), p_kvsRows[iY][iX] == '#');
        }
    }
    return xMap;
}

bool SameMap(const CBinMap& p_krA, const CBinMap& p_krB)
{
    // Sizes are compared first, so the loop can index both arrays. Whole words are compared,
    // including unused bits after the last cell.
    if (p_krA.m_iWidth != p_krB.m_iWidth || p_krA.m_iHeight != p_krB.m_iHeight ||
        p_krA.m_viWords.NumEntries() != p_krB.m_viWords.NumEntries()) {
        return false;
    }
    for (int32_t i = 0; i < p_krA.m_viWords.NumEntries(); ++i) {
        if (p_krA.m_viWords[i] != p_krB.m_viWords[i]) {
            return false;
        }
    }
    return true;
}

// Rows of digits, one byte per cell.
CByteGrid GridOf(const std::vector<std::string>& p_kvsRows)
{
    CByteGrid xGrid(static_cast<int32_t>(p_kvsRows[0].size()), static_cast<int32_t>(p_kvsRows.size()), 0);
    for (size_t iY = 0; iY < p_kvsRows.size(); ++iY) {
        for (size_t iX = 0; iX < p_kvsRows[iY].size(); ++iX) {
            xGrid.Set(static_cast<int32_t>(iX), static_cast<int32_t>(iY),
                      static_cast<uint8_t>(p_kvsRows[iY][iX] - '0'));
        }
    }
    return xGrid;
}

int32_t CountOf(const CByteGrid& p_krGrid, uint8_t p_iValue)
{
    int32_t iCount = 0;
    for (int32_t iY = 0; iY < p_krGrid.GetHeight(); ++iY) {
        for (int32_t iX = 0; iX < p_krGrid.GetWidth(); ++iX) {
            iCount += p_krGrid.Get(iX, iY, 0) == p_iValue ? 1 : 0;
        }
    }
    return iCount;
}

}  // namespace

TEST(BinMapBits, CellsAreBitsOfRowMajorWordsAndOutsideIsClear)
{
    CBinMap xMap;
    ASSERT_TRUE(xMap.Resize(40, 3));
    ASSERT_EQ(xMap.m_viWords.NumEntries(), 4);  // 120 cells
    xMap.SetBit(33, 0, true);                   // bit 33: word 1, bit 1
    xMap.SetBit(0, 1, true);                    // bit 40: word 1, bit 8
    xMap.SetBit(39, 2, true);                   // bit 119: word 3, bit 23
    EXPECT_EQ(xMap.m_viWords[0], 0u);
    EXPECT_EQ(xMap.m_viWords[1], (1u << 1) | (1u << 8));
    EXPECT_EQ(xMap.m_viWords[3], 1u << 23);
    xMap.SetBit(33, 0, false);
    EXPECT_EQ(xMap.m_viWords[1], 1u << 8);

    // By plain row-major arithmetic (40, 0) would be bit 40, the cell (0, 1) set above, and (0, 3)
    // would be bit 120, still within word 3. So x and y must each be checked, not just the
    // resulting index.
    for (auto [iX, iY] : {std::pair{-1, 0}, std::pair{40, 0}, std::pair{0, 3}, std::pair{0, -1}}) {
        xMap.SetBit(iX, iY, true);
        EXPECT_FALSE(xMap.GetBit(iX, iY));
    }
    EXPECT_EQ(xMap.m_viWords[2], 0u);

    // An owner's word count below the size never lets a bit reach past it.
    xMap.m_viWords.SetArraySize(1);
    // With one word left only bits 0 to 31 exist, while this cell is bit 119.
    xMap.SetBit(39, 2, true);
    EXPECT_FALSE(xMap.GetBit(39, 2));
    EXPECT_FALSE(xMap.Resize(-1, 4));
    // 0x10000 squared is 2 to the 32nd, which wraps to 0 in 32 bits, so a check on a 32-bit
    // product would miss it. After both refusals the old width of 40 stays.
    EXPECT_FALSE(xMap.Resize(0x10000, 0x10000));
    EXPECT_EQ(xMap.m_iWidth, 40);
}

// The last argument of TestRect picks the question: true asks for any set cell, false whether all
// are set. An empty rectangle answers false to the first and true to the second, as it holds no
// clear cell. Upper bounds are exclusive, so {2, 1, 6, 3} covers columns 2 to 5 and rows 1 to 2.
TEST(BinMapRect, AnyAndAllOverClampedHalfOpenRectangles)
{
    const CBinMap xMap = MapOf({
        "..........",
        "..####....",
        "..####..#.",
        "..........",
    });
    struct Case
    {
        int32_t m_iX0, m_iY0, m_iX1, m_iY1;
        bool m_bAny;
        bool m_bAll;
    };
    const Case kxCases[] = {
        {2, 1, 6, 3, true, true},       // exactly the block
        {2, 1, 7, 3, true, false},      // one clear column more
        {0, 0, 10, 1, false, false},    // clear row
        {8, 2, 9, 3, true, true},       // the lone cell
        {5, 1, 5, 3, false, true},      // x1 == x0: empty
        {6, 1, 2, 3, false, true},      // x1 < x0: empty
        {-5, -5, 3, 2, true, false},    // partly outside, top left
        {8, 2, 50, 50, true, false},    // partly outside, bottom right
        {-5, 1, 2, 3, false, false},    // outside part ignored, inside clear
        {20, 20, 30, 30, false, true},  // wholly outside: empty
    };
    for (const Case& krCase : kxCases) {
        EXPECT_EQ(xMap.TestRect(krCase.m_iX0, krCase.m_iY0, krCase.m_iX1, krCase.m_iY1, true), krCase.m_bAny)
            << krCase.m_iX0 << "," << krCase.m_iY0 << " " << krCase.m_iX1 << "," << krCase.m_iY1;
        EXPECT_EQ(xMap.TestRect(krCase.m_iX0, krCase.m_iY0, krCase.m_iX1, krCase.m_iY1, false), krCase.m_bAll)
            << krCase.m_iX0 << "," << krCase.m_iY0 << " " << krCase.m_iX1 << "," << krCase.m_iY1;
    }
}

TEST(BinMapArchive, MapsReadBackWithTheirLayoutAndPacking)
{
    CBinMap xUniform;
    ASSERT_TRUE(xUniform.Resize(256, 256));
    // Noise packs worse than raw words; it must still be stored.
    CBinMap xNoise;
    ASSERT_TRUE(xNoise.Resize(64, 33));
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    uint32_t iSeed = 12345;
    for (uint32_t& riWord : xNoise.m_viWords) {
        iSeed = iSeed * 1103515245u + 12345u;
        riWord = iSeed ^ (iSeed >> 16);
    }
    for (CBinMap* pxMap : {&xUniform, &xNoise}) {
        const std::vector<uint8_t> viBytes = WriteWithGuard(*pxMap);
        CBinMap xRead;
        ASSERT_TRUE(ReadWithGuard(viBytes, xRead));
        EXPECT_TRUE(SameMap(xRead, *pxMap));
    }
    const std::vector<uint8_t> viUniform = WriteWithGuard(xUniform);
    const std::vector<uint8_t> kviStart = Header(256, 256, 2048);
    ASSERT_GT(viUniform.size(), 16u);
    EXPECT_TRUE(std::equal(kviStart.begin(), kviStart.end(), viUniform.begin()));
    EXPECT_LT(viUniform.size(), 200u);  // 8 KB of zero words
}

// The size is set directly, without Resize, so 7 by 3 goes with zero words. Both numbers must
// survive the trip, and the reader must not look for a packed size, or it would swallow the guard.
TEST(BinMapArchive, MapWithoutWordsHasNoPackedSizeToRead)
{
    CBinMap xEmpty;
    xEmpty.m_iWidth = 7;
    xEmpty.m_iHeight = 3;
    const std::vector<uint8_t> viBytes = WriteWithGuard(xEmpty);
    EXPECT_EQ(viBytes.size(), 16u);  // three header values and the guard
    CBinMap xRead;
    ASSERT_TRUE(xRead.Resize(4, 4));
    ASSERT_TRUE(ReadWithGuard(viBytes, xRead));
    EXPECT_EQ(xRead.m_iWidth, 7);
    EXPECT_EQ(xRead.m_iHeight, 3);
}

TEST(BinMapArchive, PackedSizeZeroKeepsTheOldWords)
{
    // 64 by 2 cells are 128 bits, hence four words in the header; the packed size of 0 follows.
    std::vector<uint8_t> viBytes = Header(64, 2, 4);
    PutInt(viBytes, 0);
    PutInt(viBytes, 0x5EED);
    CBinMap xRead;
    // Eight by eight cells make two words. The record changes width and height but leaves these
    // two words in place, 0xABCD included.
    ASSERT_TRUE(xRead.Resize(8, 8));
    xRead.m_viWords[1] = 0xABCD;
    ASSERT_TRUE(ReadWithGuard(viBytes, xRead));
    EXPECT_EQ(xRead.m_iWidth, 64);
    EXPECT_EQ(xRead.m_iHeight, 2);
    ASSERT_EQ(xRead.m_viWords.NumEntries(), 2);
    EXPECT_EQ(xRead.m_viWords[1], 0xABCDu);
}

TEST(BinMapArchive, DamagedRecordsAreRefusedAndDropTheArchive)
{
    struct Case
    {
        const char* m_pkWhat;
        std::vector<uint8_t> m_viBytes;
        const char* m_pkLog;
        // True where the header itself is refused and the old map must remain; for the other cases
        // the map's state isn't checked.
        bool m_bSizeKept;
    };
    std::vector<Case> vxCases;
    vxCases.push_back({"negative width", Header(-1, 3, 1), "Bad map size", true});
    vxCases.push_back({"negative count", Header(10, 3, -1), "Bad map size", true});
    vxCases.push_back({"cells beyond int32", Header(0x10000, 0x10000, 1), "Bad map size", true});
    // 0x20000000 words of four bytes are 0x80000000 bytes, one more than int32 can hold.
    vxCases.push_back({"count beyond a packed block", Header(1, 1, 0x20000000), "Bad map size", true});
    {
        // 0x1000000 words are 64 MB, claimed for two packed bytes.
        std::vector<uint8_t> viBytes = Header(10, 3, 0x1000000);
        PutInt(viBytes, 2);
        viBytes.push_back(0xFF);
        viBytes.push_back(0x00);
        vxCases.push_back({"count more than the packing can give", viBytes, "cannot come from", false});
    }
    {
        std::vector<uint8_t> viBytes = Header(10, 3, 1);
        PutInt(viBytes, 0x7FFFFFFF);
        viBytes.push_back(0x84);
        viBytes.push_back(0x00);
        vxCases.push_back({"packed size beyond the data", viBytes, nullptr, false});
    }
    {
        std::vector<uint8_t> viBytes = Header(10, 3, 1);
        PutInt(viBytes, 2);
        viBytes.push_back(0x7F);  // 127 literal bytes announced, one there
        viBytes.push_back(0x00);
        vxCases.push_back({"packet cut short", viBytes, "RLE Unpack failed!", false});
    }
    {
        std::vector<uint8_t> viBytes = Header(10, 3, 2);
        PutInt(viBytes, 2);
        viBytes.push_back(0x84);  // four bytes where eight are due
        viBytes.push_back(0x00);
        vxCases.push_back({"too few bytes unpacked", viBytes, "RLE Unpack failed!", false});
    }
    for (const Case& krCase : vxCases) {
        // New for each case, so a line logged by an earlier case can't satisfy this one.
        LogCapture xCapture;
        CBinMap xRead;
        ASSERT_TRUE(xRead.Resize(5, 5));
        xRead.SetBit(1, 1, true);
        tltest::ByteStream xStream(krCase.m_viBytes);
        YArc xArc;
        ASSERT_TRUE(xArc.OpenRead(&xStream));
        EXPECT_FALSE(xRead.Serialize(xArc)) << krCase.m_pkWhat;
        // A refused record also closes the archive, so the caller can't read on from the middle of
        // it.
        EXPECT_FALSE(xArc.IsOpen()) << krCase.m_pkWhat;
        if (krCase.m_bSizeKept) {
            EXPECT_EQ(xRead.m_iWidth, 5) << krCase.m_pkWhat;
            EXPECT_TRUE(xRead.GetBit(1, 1)) << krCase.m_pkWhat;
        }
        if (krCase.m_pkLog != nullptr) {
            EXPECT_TRUE(xCapture.Logged(krCase.m_pkLog)) << krCase.m_pkWhat;
        }
    }
}

TEST(ByteGridCells, SizeIsAtLeastOneAndOutsideIsIgnored)
{
    const CByteGrid xTiny(0, 0, 7);
    EXPECT_EQ(xTiny.GetWidth(), 1);
    EXPECT_EQ(xTiny.GetHeight(), 1);
    EXPECT_EQ(xTiny.Get(0, 0, 0), 7);

    CByteGrid xGrid(3, 2, 1);
    xGrid.Set(2, 1, 9);
    // Cell (2, 1) in a grid three wide is at 1 * 3 + 2 = 5.
    EXPECT_EQ(xGrid.GetCells()[5], 9);
    for (auto [iX, iY] : {std::pair{-1, 0}, std::pair{3, 0}, std::pair{0, 2}, std::pair{0, -1}}) {
        xGrid.Set(iX, iY, 5);
        EXPECT_EQ(xGrid.Get(iX, iY, 42), 42);
    }
    // Six cells, one of them set to 9, leave five ones: no outside write landed in a neighbouring
    // row, as (3, 0) would at index 3.
    EXPECT_EQ(CountOf(xGrid, 1), 5);

    // Unlike CBinMap, which keeps its old size, a refused CByteGrid falls back to one cell holding
    // the fill value.
    EXPECT_FALSE(xGrid.Resize(0x10000, 0x10000, 3));
    EXPECT_EQ(xGrid.GetWidth(), 1);
    EXPECT_EQ(xGrid.Get(0, 0, 0), 3);
}

TEST(ByteGridFill, FillsTheConnectedRegionAndCountsEachCellOnce)
{
    struct Case
    {
        std::vector<std::string> m_vsRows;
        int32_t m_iX, m_iY;
        int32_t m_iFilled;
        bool m_bBorder;
    };
    const std::vector<Case> kvxCases = {
        // A ring-shaped region: cells reachable along two ways.
        {{"11111", "10001", "10101", "10001", "11111"}, 1, 1, 8, false},
        // Diagonal neighbours are not connected.
        {{"000", "010", "000"}, 1, 1, 1, false},
        // The outer region reaches the edge.
        {{"000", "010", "000"}, 0, 0, 8, true},
        {{"0000", "0000"}, 3, 1, 8, true},
    };
    for (const Case& krCase : kvxCases) {
        CByteGrid xGrid = GridOf(krCase.m_vsRows);
        const uint8_t iOld = xGrid.Get(krCase.m_iX, krCase.m_iY, 0);
        const int32_t iOldBefore = CountOf(xGrid, iOld);
        // No grid above contains a 7, so counting sevens afterwards gives the cells really filled,
        // to hold against the returned count.
        EXPECT_EQ(xGrid.FloodFill(krCase.m_iX, krCase.m_iY, 7), krCase.m_iFilled);
        EXPECT_EQ(xGrid.GetFillCount(), krCase.m_iFilled);
        EXPECT_EQ(xGrid.TouchesBorder(), krCase.m_bBorder);
        EXPECT_EQ(CountOf(xGrid, 7), krCase.m_iFilled);
        EXPECT_EQ(CountOf(xGrid, iOld), iOldBefore - krCase.m_iFilled);
    }
}

TEST(ByteGridFill, NothingToFillChangesNothing)
{
    CByteGrid xGrid = GridOf({"10", "01"});
    // The start cell already holds the new value here; the next two calls start outside the grid.
    EXPECT_EQ(xGrid.FloodFill(0, 0, 1), 0);
    EXPECT_EQ(xGrid.FloodFill(-1, 0, 5), 0);
    EXPECT_EQ(xGrid.FloodFill(0, 2, 5), 0);
    EXPECT_EQ(CountOf(xGrid, 1), 2);
}

TEST(ByteGridFill, LargeRegionFillsCompletely)
{
    // More cells than a fixed work stack of 262,144 entries would hold.
    CByteGrid xGrid(700, 700, 0);
    // 700 * 700 is 490,000 cells in one region, so no zero may remain.
    EXPECT_EQ(xGrid.FloodFill(350, 350, 1), 700 * 700);
    EXPECT_EQ(CountOf(xGrid, 0), 0);
}

TEST(ByteMapCells, ZeroedDataWithACellSizeThatInitKeeps)
{
    CByteMap xEmpty;
    EXPECT_EQ(xEmpty.GetData(), nullptr);
    EXPECT_EQ(xEmpty.GetByteCount(), 0);
    EXPECT_EQ(xEmpty.GetCellSize(), 4.0f);

    CByteMap xMap(4, 3, 2.0f);
    ASSERT_EQ(xMap.GetByteCount(), 12);
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(xMap.GetData()[i], 0);
    }
    xMap.Set(3, 2, 8);
    xMap.Set(4, 0, 9);
    // Cell (3, 2) is at 2 * 4 + 3 = 11, the last of the twelve bytes.
    EXPECT_EQ(xMap.GetData()[11], 8);
    EXPECT_EQ(xMap.Get(4, 0, 1), 1);

    ASSERT_TRUE(xMap.Init(2, 2));
    EXPECT_EQ(xMap.GetByteCount(), 4);
    // An outside cell would give back the 5, so 0 shows that the cell exists and was zeroed.
    EXPECT_EQ(xMap.Get(1, 1, 5), 0);
    EXPECT_EQ(xMap.GetCellSize(), 2.0f);

    for (auto [iW, iH] : {std::pair{-1, 2}, std::pair{2, -1}, std::pair{0x10000, 0x10000}}) {
        // A refused Init leaves an empty map, neither the old size as in CBinMap nor the single
        // cell of CByteGrid.
        EXPECT_FALSE(xMap.Init(iW, iH));
        EXPECT_EQ(xMap.GetByteCount(), 0);
        EXPECT_EQ(xMap.GetWidth(), 0);
    }
}
