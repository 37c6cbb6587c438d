// The landscape texture table, read from the files of
// testing/fixtures/make_terrain.py and from small tables made here.
#include "veskGfx/landscape/veskScapeTextureTable.h"

#include "testing/tlByteStream.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Vesk;

namespace {

// Joins the fixture folder and the name, opens the archive and hands it to the table's Read. A
// failed open gets a fault text of its own, so a test that compares fault texts cannot take an
// absent fixture for a damaged table.
bool ReadTableFile(CScapeTextureTable& p_rxTable, const char* p_pkName, YStr& po_rsFault)
{
    YArc xArc;
    if (!xArc.OpenRead((std::string(TL_VESK_TERRAIN_DATA) + "/" + p_pkName).c_str())) {
        po_rsFault = "missing fixture";
        return false;
    }
    return p_rxTable.Read(xArc, po_rsFault);
}

// One page "p", the given sizes, an all-zero tile map and empty lists.
std::vector<uint8_t> SmallTable(int32_t p_iSize, int32_t p_iTotal, int32_t p_iBorder)
{
    tltest::ByteStream xOut;
    auto fnInt = [&](int32_t p_iValue) { xOut.Write(&p_iValue, 4); };
    fnInt(1);
    fnInt(1);
    fnInt(1);
    xOut.Write("p", 1);
    fnInt(p_iSize);
    fnInt(p_iTotal);
    fnInt(p_iBorder);
    // One resize appends 131072 + 8 * 4248 = 165056 zero bytes behind the three sizes, so every
    // map entry and list count taken from them is 0 and fits a table with a single page.
    xOut.m_viBytes.resize(xOut.m_viBytes.size() + 131072 + 8 * (24 + 4096 + 2 * 16 * 4), 0);
    return xOut.m_viBytes;
}

}  // namespace

TEST(ScapeTextureTable, GeneratorTableKeepsTheSecondListRun)
{
    for (const char* pkFile : {"ScapeTexture0.dat", "plain/ScapeTexture0.dat"}) {
        CScapeTextureTable xTable;
        YStr sFault;
        ASSERT_TRUE(ReadTableFile(xTable, pkFile, sFault)) << pkFile << ": " << sFault.c_str();
        ASSERT_EQ(2, xTable.GetPageCount());
        EXPECT_STREQ("page1.bmp", xTable.GetPageName(1).c_str());
        EXPECT_EQ(4, xTable.GetTilesPerRow());
        EXPECT_EQ(2, xTable.GetMipLevels());
        EXPECT_EQ(5, xTable.GetTileEntry(0x0005));
        // Two pages of 4 x 4 tiles give the entries 0 to 31, so the last tile word maps to the
        // highest entry.
        EXPECT_EQ(31, xTable.GetTileEntry(0xFFFF));
        EXPECT_EQ((3u << 8) | (2 * 32 + 1), xTable.GetVariationWord(3, 1, 2));
        const SScapeTextureClass& krClass = xTable.GetClass(6);
        EXPECT_EQ(65, krClass.m_aiValues[5]);
        // The size is asserted before the lists are indexed. Ten values for two items are five
        // values each.
        ASSERT_EQ(10u, krClass.m_aviLists[0].size()) << "two items of the second run";
        EXPECT_EQ(6, krClass.m_aviLists[0][0]);
        EXPECT_EQ(14, krClass.m_aviLists[15][9]);
        EXPECT_TRUE(krClass.m_aviLists[1].empty());
    }
}

TEST(ScapeTextureTable, DamagedTablesFailWithTheirFault)
{
    struct CCase
    {
        const char* m_pkFile;
        const char* m_pkFault;
    };
    const CCase axCases[] = {
        {"bad_pages17.dat", "page count 17"},     {"bad_entry.dat", "tile map entry beyond the pages"},
        {"bad_cut.dat", "file ends early"},       {"bad_size0.dat", "sub-tile size 0"},
        {"bad_namelen.dat", "page name damaged"},
    };
    for (const CCase& krCase : axCases) {
        CScapeTextureTable xTable;
        YStr sFault;
        EXPECT_FALSE(ReadTableFile(xTable, krCase.m_pkFile, sFault)) << krCase.m_pkFile;
        // Comparing the text as well as the result tells the kinds of damage apart.
        EXPECT_NE(nullptr, std::strstr(sFault.c_str(), krCase.m_pkFault)) << krCase.m_pkFile << ": " << sFault.c_str();
        // Even a refused count such as 17 must not leave the table with more pages than the limit.
        EXPECT_LE(xTable.GetPageCount(), CScapeTextureTable::kiMaxPages);
    }
}

TEST(ScapeTextureTable, SubTileGridAndMipLevels)
{
    struct CCase
    {
        int32_t m_iSize, m_iTotal, m_iBorder;
        int32_t m_iPerRow, m_iMips;
    };
    // Tiles per row are total / size, 1024 / 256 = 4, and the mip levels follow as the power of
    // two in it: 4 gives 2, 1 gives 0. The borders 4 and 1 both give 2 levels, so the border has
    // no part in that.
    for (const CCase& krCase : {CCase{256, 1024, 4, 4, 2}, CCase{256, 256, 0, 1, 0}, CCase{16, 64, 1, 4, 2}}) {
        tltest::ByteStream xIn(SmallTable(krCase.m_iSize, krCase.m_iTotal, krCase.m_iBorder));
        YArc xArc;
        xArc.OpenRead(&xIn);
        CScapeTextureTable xTable;
        YStr sFault;
        ASSERT_TRUE(xTable.Read(xArc, sFault)) << sFault.c_str();
        EXPECT_EQ(krCase.m_iPerRow, xTable.GetTilesPerRow());
        EXPECT_EQ(krCase.m_iPerRow * krCase.m_iPerRow, xTable.GetTilesPerPage());
        EXPECT_EQ(krCase.m_iMips, xTable.GetMipLevels());
    }
    tltest::ByteStream xIn(SmallTable(256, 1024, 4));
    YArc xArc;
    xArc.OpenRead(&xIn);
    CScapeTextureTable xTable;
    YStr sFault;
    ASSERT_TRUE(xTable.Read(xArc, sFault));
    // Tile 1 spans 0.25 to 0.5 of the page. The border of 4 texels out of 1024 is taken off at
    // both ends, which leaves 0.25390625 to 0.49609375.
    EXPECT_FLOAT_EQ(0.25f + 4.0f / 1024.0f, xTable.GetTileStart(1));
    EXPECT_FLOAT_EQ(0.5f - 4.0f / 1024.0f, xTable.GetTileEnd(1));
}

TEST(ScapeTextureTable, TileWordFormsAndPaths)
{
    int32_t aiCorners[4];
    // With both top bits set the word holds four corners of three bits each, the first in the
    // lowest bits. Without them, as in 0x0005, one tile fills all four corners.
    TileWordCorners(static_cast<uint16_t>(0xC000 | (3 << 9) | (2 << 6) | (1 << 3)), aiCorners);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), std::vector<int32_t>(aiCorners, aiCorners + 4));
    TileWordCorners(0x0005, aiCorners);
    EXPECT_EQ((std::vector<int32_t>{5, 5, 5, 5}), std::vector<int32_t>(aiCorners, aiCorners + 4));
    EXPECT_EQ(0xC000 | (3 << 9) | (2 << 6) | (1 << 3) | (2 << 12), MakeTileWordCorners(0, 1, 2, 3, 2));
    EXPECT_EQ(0x4000 | 5 | (31 << 4) | (7 << 9), MakeTileWordA(5, 31, 7));
    EXPECT_EQ(0x8000 | 1 | (40 << 9), MakeTileWordB(1, 0, 40));
    EXPECT_EQ(2 | (3 << 4) | (4 << 9), MakeTileWordPlain(2, 3, 4));

    EXPECT_STREQ("Scape/Northland/", ScapeTablePath("Scape\\Northland").c_str());
    EXPECT_STREQ("Scape/Northland/", ScapeTablePath("Scape/Northland/").c_str());
    // An empty folder stays empty; a slash added here would turn a relative path into one from the
    // root.
    EXPECT_STREQ("", ScapeTablePath("").c_str());
    YStr sPath;
    EXPECT_TRUE(ScapePagePath("Scape/Northland/", "pages\\a.bmp", sPath));
    EXPECT_STREQ("Scape/Northland/pages/a.bmp", sPath.c_str());
    // A step to the parent folder and a drive letter are both refused, so a page name cannot lead
    // out of the table's folder.
    EXPECT_FALSE(ScapePagePath("Scape/Northland/", "..\\x.bmp", sPath));
    EXPECT_FALSE(ScapePagePath("Scape/", "c:\\x.bmp", sPath));
}
