/*
 * Checks the table of texture details: a line gives a name, a format, sizes and options, and a
 * quality level between 0 and 1 then picks one size and builds the file name from it. Most tests
 * feed lines straight to the parser. Those about line length and odd bytes go through a temporary
 * file, because the reader cuts lines into pieces before parsing them. The dump is compared as one
 * whole string.
 */
#include "veskCore/veskTextureDetail.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <limits>
#include <string>

using namespace Vesk;

namespace {

// The table read from a file holding the text.
void ReadDetailText(CTextureDetailTable& p_rxTable, const std::string& p_krText)
{
    // The temporary file vanishes when closed. The function returns void because ASSERT_NE leaves
    // by a plain return, which ends only this helper and not the calling test.
    FILE* pxFile = std::tmpfile();
    ASSERT_NE(pxFile, nullptr);
    std::fwrite(p_krText.data(), 1, p_krText.size(), pxFile);
    // Without going back to the start, the read would begin at the end of what was just written.
    std::rewind(pxFile);
    p_rxTable.Read(pxFile);
    std::fclose(pxFile);
}

std::string VariantOf(const CTextureDetailTable& p_krTable, const char* p_pkName, float p_fLevel)
{
    YStr sFile;
    return p_krTable.GetVariant(p_pkName, p_fLevel, sFile) ? std::string(sFile.c_str()) : std::string("<none>");
}

}  // namespace

TEST(TextureDetailTable, LevelsPickTheRoundedVariant)
{
    CTextureDetailTable xTable;
    ASSERT_TRUE(xTable.ParseLine("wall dxt1 64 128 256 512"));
    ASSERT_TRUE(xTable.ParseLine("Floor TGA 32 64"));
    struct SCase
    {
        const char* m_pkName;
        float m_fLevel;
        const char* m_pkFile;
    };
    // The results fit level x count - 0.5, rounded with halves going to the even number and held
    // inside the list. For the four sizes of "wall", 0.75 gives 2.5, so index 2 (256), and 0.25
    // gives 0.5, so index 0 (64). NaN picks the largest size. Names match in any case, but the
    // file name keeps the table's spelling.
    const SCase axCases[] = {
        {"wall", 1.0f, "wall_(0512).dds"},
        {"wall", 0.75f, "wall_(0256).dds"},
        {"wall", 0.5f, "wall_(0256).dds"},
        {"wall", 0.25f, "wall_(0064).dds"},
        {"wall", 0.0f, "wall_(0064).dds"},
        {"WALL", 1.0f, "wall_(0512).dds"},
        {"floor", 1.0f, "Floor_(0064).tga"},
        {"wall", 7.0f, "wall_(0512).dds"},
        {"wall", -3.0f, "wall_(0064).dds"},
        {"wall", std::numeric_limits<float>::quiet_NaN(), "wall_(0512).dds"},
        {"wall", std::numeric_limits<float>::infinity(), "wall_(0512).dds"},
        {"stone", 1.0f, "<none>"},
    };
    for (const SCase& krCase : axCases) {
        EXPECT_EQ(VariantOf(xTable, krCase.m_pkName, krCase.m_fLevel), krCase.m_pkFile)
            << krCase.m_pkName << " at " << krCase.m_fLevel;
    }
}

TEST(TextureDetailTable, LineWithOptionsAndCommentParsesAsDocumented)
{
    CTextureDetailTable xTable;
    ASSERT_TRUE(xTable.ParseLine("stone_wall dxt1 128 256 512 -atlas:walls # comment"));
    // A tab parts words too, and the format word is read in any case. The 16 after the options
    // still counts as a size.
    ASSERT_TRUE(xTable.ParseLine("glow\tDXT5 -additive -premultiply -nomipmap -dontchange -other 16"));
    ASSERT_EQ(xTable.NumEntries(), 2);
    const CTextureDetail& krStone = xTable[0];
    EXPECT_STREQ(krStone.m_sName.c_str(), "stone_wall");
    EXPECT_EQ(krStone.m_iFormat, 1);
    EXPECT_EQ(krStone.m_iFlags, CTextureDetail::kiAtlas);
    EXPECT_STREQ(krStone.m_sAtlasName.c_str(), "walls");
    ASSERT_EQ(krStone.m_iCount, 3);
    EXPECT_EQ(krStone.m_aiSizes[0], 128);
    EXPECT_EQ(krStone.m_aiSizes[2], 512);
    const CTextureDetail& krGlow = xTable[1];
    EXPECT_EQ(krGlow.m_iFormat, 4);
    // The unknown "-other" is accepted but adds no bit outside this mask.
    EXPECT_EQ(krGlow.m_iFlags, 0x1Fu & ~CTextureDetail::kiAtlas);
    EXPECT_EQ(krGlow.m_iCount, 1);
}

TEST(TextureDetailTable, ShortLinesCommentsAndTooManySizes)
{
    CTextureDetailTable xTable;
    // Two words are too few for a record, and words after "#" do not count towards the minimum.
    EXPECT_FALSE(xTable.ParseLine("lonely dxt1"));
    EXPECT_FALSE(xTable.ParseLine("   # only a comment with many words in it"));
    EXPECT_FALSE(xTable.ParseLine(""));
    std::string sLine = "many dxt3";
    for (int i = 1; i <= 17; ++i) {
        sLine += " " + std::to_string(i);
    }
    ASSERT_TRUE(xTable.ParseLine(sLine.c_str()));
    ASSERT_EQ(xTable.NumEntries(), 1);
    // The seventeenth size is dropped, yet the line is still accepted.
    EXPECT_EQ(xTable[0].m_iCount, 16);
    EXPECT_EQ(xTable[0].m_aiSizes[15], 16);
}

TEST(TextureDetailTable, FileLinesAreReadIn127CharacterPieces)
{
    CTextureDetailTable xTable;
    // The first piece ends after 127 characters, inside the padding blanks;
    // the rest of the line is a record of its own.
    std::string sText = "first dxt1 64" + std::string(127 - 13, ' ') + "second tga 32\n";
    // The carriage return must not spoil the last size, which is checked as 16 below.
    sText += "third dxt5 8 16\r\n";
    ReadDetailText(xTable, sText);
    ASSERT_EQ(xTable.NumEntries(), 3);
    EXPECT_STREQ(xTable[0].m_sName.c_str(), "first");
    EXPECT_STREQ(xTable[1].m_sName.c_str(), "second");
    EXPECT_STREQ(xTable[2].m_sName.c_str(), "third");
    EXPECT_EQ(xTable[2].m_aiSizes[1], 16);
}

TEST(TextureDetailTable, HostileFileIsReadWithoutHarm)
{
    CTextureDetailTable xTable;
    std::string sText = "\x01\x02\xff junk\n";
    // A word starting with "-" is an option, also when it looks like a number.
    sText += "huge tga 99999999999999999999 -99999999999999999999 nan 1e9 0x40\n";
    // This line is cut into pieces of one word each, too few for a record.
    sText += std::string(10000, 'x') + "\n";
    sText += "nosize tga -nomipmap\n";
    sText += "-atlas: -atlas: -atlas:\n";
    ReadDetailText(xTable, sText);
    const CTextureDetail* pkHuge = xTable.Find("huge");
    ASSERT_NE(pkHuge, nullptr);
    // Four sizes remain because the word with the leading "-" is taken as an option. The first is
    // held to INT32_MAX, "nan" gives 0, and "1e9" and "0x40" stop at their letter, giving 1 and 0.
    ASSERT_EQ(pkHuge->m_iCount, 4);
    EXPECT_EQ(pkHuge->m_aiSizes[0], INT32_MAX);
    EXPECT_EQ(pkHuge->m_aiSizes[1], 0);
    EXPECT_EQ(pkHuge->m_aiSizes[2], 1);
    EXPECT_EQ(pkHuge->m_aiSizes[3], 0);
    // A record without sizes gives no variant and dumps as size 0.
    EXPECT_EQ(VariantOf(xTable, "nosize", 1.0f), "<none>");
    const std::string sDump = xTable.Dump().c_str();
    // (2^31 - 1)^2 x 4 bytes is 2^64 - 2^34 + 4, which still fits an unsigned 64-bit number.
    EXPECT_NE(sDump.find(": 18446744056529682436 (2147483647 x 2147483647 TGA) huge"), std::string::npos);
    EXPECT_NE(sDump.find(": 0 (0 x 0 TGA) nosize"), std::string::npos);
}

TEST(TextureDetailTable, DumpListsEveryLevelLargestFirst)
{
    CTextureDetailTable xTable;
    ASSERT_TRUE(xTable.ParseLine("wall dxt1 64 128 256 512"));
    ASSERT_TRUE(xTable.ParseLine("sky tga 256 1024"));
    const auto Level = [](int p_iLod, const std::string& p_krRows, const char* p_pkSum) {
        return "\n\n-----------------------\n---- Texture LOD " + std::to_string(p_iLod) +
               " ----\n-----------------------\n\n" + p_krRows + "\n---- Sum: " + p_pkSum + " KB ----\n";
    };
    // Rows are sorted by bytes, so sky comes first though it was added second. TGA counts 4 bytes
    // per pixel and DXT1 half a byte: 262144 + 2048 = 264192 bytes, which is 258 KB.
    const std::string sSmall = "  0 of   2: 262144 (256 x 256 TGA) sky\n  1 of   2: 2048 (64 x 64 DXT1) wall\n";
    const std::string sExpected =
        Level(0, sSmall, "258.000") + Level(1, sSmall, "258.000") +
        Level(2, "  0 of   2: 262144 (256 x 256 TGA) sky\n  1 of   2: 32768 (256 x 256 DXT1) wall\n", "288.000") +
        Level(3, "  0 of   2: 4194304 (1024 x 1024 TGA) sky\n  1 of   2: 32768 (256 x 256 DXT1) wall\n", "4128.000") +
        Level(4, "  0 of   2: 4194304 (1024 x 1024 TGA) sky\n  1 of   2: 131072 (512 x 512 DXT1) wall\n", "4224.000");
    // LOD n is level n / 4, so wall goes 64, 64, 256, 256, 512.
    EXPECT_EQ(std::string(xTable.Dump().c_str()), sExpected);
}
