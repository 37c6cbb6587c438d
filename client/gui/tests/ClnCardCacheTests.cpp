/*
 * Tests the binary cache format of the card tables, and how the loader and the composer take
 * damaged or extreme input. SLayout and CBytes build a cache by hand, independently of the real
 * writer. Those bytes are compared with what WriteCardCache produces, given to ReadCardCache
 * whole, cut short or with one field changed, and put on disk for a manager to find. The last two
 * tests send extreme specifications and definition texts through the normal entry points and check
 * result and log.
 */
#include "ClnCardTestSupport.h"
#include "qor/qorMemChannel.h"
#include "testing/tlLogCapture.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using cardtest::CCardFolder;
using cardtest::MakeImage;

namespace {

// The cache layout written out field by field: one source "s" at level 0
// with a 1 x 1 cut-out of "p.tga" at offset (2, 3).
struct SLayout
{
    // The defaults together form a valid cache. A test changes a single field, so a refusal can be
    // traced to that field. Version 6 is the one the reader accepts.
    int32_t m_iVersion = 6;
    std::string m_sPath = "ui/All_def.txt";
    // All eight bytes differ, so a swap of bytes or of the two halves would show.
    uint64_t m_iTime = 0x0123456789ABCDEFull;
    int32_t m_iCutOutCount = 1;
    // 1 x 1 pixel x 4 bytes.
    int32_t m_iByteSize = 4;
    // Position in the cut-out array that the source uses for its level; with one cut-out, 0 is the
    // valid position.
    int32_t m_iCutOutIndex = 0;
    // Position in the same array, but stored in the hash table under the cut-out's key.
    int32_t m_iKeyValue = 0;
    int32_t m_iFirstLevel = 0;
    int32_t m_iSourceCount = 1;
};

class CBytes
{
public:
    // Writes the lowest byte first: 6 becomes 06 00 00 00. The cast to unsigned makes a negative
    // value go out as its bit pattern, so -1 is four bytes FF.
    void Int(int32_t p_iValue)
    {
        for (int32_t i = 0; i < 4; ++i) {
            m_vBytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(p_iValue) >> (8 * i)));
        }
    }
    // The stored length includes the closing zero: "s" is written as length 2, then the letter,
    // then 0.
    void Str(const std::string& p_krText)
    {
        Int(static_cast<int32_t>(p_krText.size()) + 1);
        m_vBytes.insert(m_vBytes.end(), p_krText.begin(), p_krText.end());
        m_vBytes.push_back(0);
    }
    // 256 buckets, the one entry in the bucket h = c + 9 h (low byte).
    void Hash(const std::string& p_krKey, int32_t p_iValue)
    {
        // For "s" the hash is 0x73 = 115, so bucket 115 holds the entry. In longer keys the sum
        // may wrap around, which does no harm because just the low byte picks the bucket.
        uint32_t iHash = 0;
        for (char c : p_krKey) {
            iHash = static_cast<uint8_t>(c) + 9 * iHash;
        }
        for (uint32_t iBucket = 0; iBucket < 256; ++iBucket) {
            // Each bucket starts with its number of entries, also when that is 0. The table for
            // "s" thus takes 256 x 4 bytes of counts, 6 for the key and 4 for the value, 1034 in
            // all.
            Int(iBucket == (iHash & 0xFF) ? 1 : 0);
            if (iBucket == (iHash & 0xFF)) {
                Str(p_krKey);
                Int(p_iValue);
            }
        }
    }
    std::vector<uint8_t> m_vBytes;
};

// Writes the fields in the order the reader expects them. The format has no field names or marks,
// so a field added, dropped or moved shifts everything after it. Counts come from the layout, but
// the data for one cut-out and one source is written whatever they say; this is how a count can
// claim more than there is.
std::vector<uint8_t> OneSourceLayout(const SLayout& p_krLayout)
{
    CBytes xOut;
    xOut.Int(p_krLayout.m_iVersion);
    xOut.Str(p_krLayout.m_sPath);
    // The low half goes first: 0x89ABCDEF, then 0x01234567.
    xOut.Int(static_cast<int32_t>(p_krLayout.m_iTime));
    xOut.Int(static_cast<int32_t>(p_krLayout.m_iTime >> 32));
    // The key is the picture name, the edges 0,0,1,1 and the offset 2,3, joined by commas.
    xOut.Hash("p.tga,0,0,1,1,2,3", p_krLayout.m_iKeyValue);
    xOut.Int(p_krLayout.m_iCutOutCount);
    for (int32_t iField :
         {1, 1, 1, p_krLayout.m_iByteSize, 4, 0xFF0000, 0xFF00, 0xFF, static_cast<int32_t>(0xFF000000)}) {
        xOut.Int(iField);
    }
    xOut.Int(static_cast<int32_t>(0x80112233));
    xOut.Hash("s", 0);
    xOut.Int(p_krLayout.m_iSourceCount);
    xOut.Str("s");
    xOut.Int(p_krLayout.m_iFirstLevel);
    xOut.Int(1);
    xOut.Int(p_krLayout.m_iCutOutIndex);
    xOut.Int(1);
    xOut.Int(2);
    xOut.Int(3);
    // One width and height for each level from 0 to 34; level -1 has no entry. Level 0 is 1 x 1,
    // because the offset (2, 3) does not add to the size.
    for (int32_t i = 0; i < 35; ++i) {
        xOut.Int(i == 0 ? 1 : 0);
        xOut.Int(i == 0 ? 1 : 0);
    }
    return xOut.m_vBytes;
}

// Writes the tables into memory instead of a file. The bytes are taken after Close, when the
// archive is finished, and copied, as the channel ends with this function.
std::vector<uint8_t> WrittenBytes(const YStr& p_krPath, uint64_t p_iTime, const cln::SCardTables& p_krTables)
{
    CMemChannel xChannel;
    YArc xArc;
    xArc.OpenWrite(&xChannel);
    cln::WriteCardCache(xArc, p_krPath, p_iTime, p_krTables);
    xArc.Close();
    return std::vector<uint8_t>(xChannel.GetData(), xChannel.GetData() + xChannel.GetSize());
}

// Gives just the reader's verdict; path, time and tables go into throw-away variables.
bool ReadsBack(const std::vector<uint8_t>& p_krBytes)
{
    YStr sPath;
    uint64_t iTime = 0;
    cln::SCardTables xTables;
    return cln::ReadCardCache(p_krBytes.data(), p_krBytes.size(), sPath, iTime, xTables);
}

}  // namespace

TEST(CardCache, OneSourceCacheMatchesTheLayout)
{
    CCardFolder xFolder;
    // The picture is larger than the 1 x 1 cut-out, so the cache must hold the cut pixel and not
    // the whole picture.
    ASSERT_TRUE(xFolder.SaveTGA("p.tga", MakeImage(2, 2, [](int32_t, int32_t) { return 0x80112233u; })));
    xFolder.Mgr().AllocBlendSource(YStr("s"));
    ASSERT_TRUE(xFolder.Mgr().DefineBlendSource(YStr("s"), 0, YStr("p.tga"), YRct(0, 0, 1, 1), YPnt(2, 3)));
    const std::vector<uint8_t> vExpected = OneSourceLayout(SLayout());
    // Writer and reader are each checked against the bytes made by hand. Feeding the writer's
    // output to the reader would let the same mistake on both sides pass.
    EXPECT_EQ(WrittenBytes(YStr("ui/All_def.txt"), 0x0123456789ABCDEFull, xFolder.Mgr().GetTables()), vExpected);

    YStr sPath;
    uint64_t iTime = 0;
    cln::SCardTables xTables;
    ASSERT_TRUE(cln::ReadCardCache(vExpected.data(), vExpected.size(), sPath, iTime, xTables));
    EXPECT_STREQ(sPath.c_str(), "ui/All_def.txt");
    EXPECT_EQ(iTime, 0x0123456789ABCDEFull);
    EXPECT_EQ(xTables.FindSource(YStr("s")), 0);
    EXPECT_EQ(cardtest::Pixel(*xTables.CutOutOf(xTables.m_vxSources[0], 0), 0, 0), 0x80112233u);
}

TEST(CardCache, DamagedCachesAreRefusedWhole)
{
    const std::vector<uint8_t> vGood = OneSourceLayout(SLayout());
    // Without this check the refusals below would prove nothing, since a reader that refuses
    // everything would pass them.
    ASSERT_TRUE(ReadsBack(vGood));
    // Cuts the cache at each possible length, from empty to one byte short, so the end falls
    // inside every field once.
    for (size_t i = 0; i < vGood.size(); ++i) {
        ASSERT_FALSE(ReadsBack(std::vector<uint8_t>(vGood.begin(), vGood.begin() + static_cast<long>(i)))) << i;
    }
    struct SCase
    {
        const char* m_pkWhat;
        SLayout m_xLayout;
    };
    // Each case breaks one rule: the version is 6, counts fit the data, byte size is 1 x 1 x 4,
    // indexes stay below the one cut-out present, and levels lie in -1 to 34. The values are
    // mostly the nearest wrong ones, such as index 1 or levels 35 and -2.
    std::vector<SCase> vxCases(9);
    vxCases[0] = {"version 5", {}};
    vxCases[0].m_xLayout.m_iVersion = 5;
    vxCases[1] = {"cut-out count 2^31 - 1", {}};
    vxCases[1].m_xLayout.m_iCutOutCount = 0x7FFFFFFF;
    vxCases[2] = {"negative cut-out count", {}};
    vxCases[2].m_xLayout.m_iCutOutCount = -1;
    vxCases[3] = {"byte size not w x h x 4", {}};
    vxCases[3].m_xLayout.m_iByteSize = 3;
    vxCases[4] = {"cut-out index beyond the array", {}};
    vxCases[4].m_xLayout.m_iCutOutIndex = 1;
    vxCases[5] = {"key value beyond the array", {}};
    vxCases[5].m_xLayout.m_iKeyValue = 1;
    vxCases[6] = {"first level 35", {}};
    vxCases[6].m_xLayout.m_iFirstLevel = 34 + 1;
    vxCases[7] = {"source count 2^31 - 1", {}};
    vxCases[7].m_xLayout.m_iSourceCount = 0x7FFFFFFF;
    vxCases[8] = {"first level -2", {}};
    vxCases[8].m_xLayout.m_iFirstLevel = -2;
    for (const SCase& krCase : vxCases) {
        EXPECT_FALSE(ReadsBack(OneSourceLayout(krCase.m_xLayout))) << krCase.m_pkWhat;
    }
}

TEST(CardCache, AStaleOrDamagedCacheFileReadsTheText)
{
    CCardFolder xFolder;
    ASSERT_TRUE(xFolder.SaveTGA("p.tga", MakeImage(2, 2, [](int32_t, int32_t) { return 0x80112233u; })));
    // The text defines "t" and the handmade cache "s", so the source that exists after a load
    // tells which of the two was read.
    xFolder.WriteText("All_def.txt", "file p.tga\nsource t 0 0 0 2 2 0 0\n");
    ASSERT_TRUE(xFolder.Mgr().LoadBlendSourcesFromDefFile(YStr("All_def.txt")));
    const YStr sCache = xFolder.Mgr().GetCachePath();
    std::vector<uint8_t> vBytes;
    ASSERT_TRUE(cln::ReadCardCacheBytes(sCache, vBytes));
    YStr sPath;
    uint64_t iTime = 0;
    cln::SCardTables xTables;
    // Reads the real cache to learn the path and time the manager stored. The handmade caches take
    // both over; otherwise they would be refused as stale and not for the fault under test.
    ASSERT_TRUE(cln::ReadCardCache(vBytes.data(), vBytes.size(), sPath, iTime, xTables));

    SLayout xStale;
    xStale.m_sPath = sPath.c_str();
    xStale.m_iTime = iTime;
    // Layout 0 stays valid, 1 has the wrong version and 2 points to cut-out 7 of one.
    std::vector<SLayout> vxLayouts(3, xStale);
    vxLayouts[1].m_iVersion = 5;
    vxLayouts[2].m_iCutOutIndex = 7;
    for (size_t i = 0; i < vxLayouts.size(); ++i) {
        const std::vector<uint8_t> vFile = OneSourceLayout(vxLayouts[i]);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the manager opens it. Each round replaces the whole file, whatever the
        // round before left there.
        std::ofstream(sCache.c_str(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(vFile.data()), static_cast<std::streamsize>(vFile.size()));
        cln::CCardBitmapMgr xMgr;
        xMgr.SetBasePath(xFolder.Mgr().GetBasePath());
        // "cardbitmapcache.bin" has 19 characters; what remains is the folder with its final
        // slash.
        xMgr.SetCacheFolder(YStr(sCache.Left(sCache.GetLength() - 19)));
        // A refused cache is no failure of the load: in all three rounds it succeeds, from the
        // text if need be.
        ASSERT_TRUE(xMgr.LoadBlendSourcesFromDefFile(YStr("All_def.txt"))) << i;
        // The good plain cache gives "s"; the others were refused for the text's "t".
        EXPECT_EQ(xMgr.LastLoadUsedCache(), i == 0) << i;
        EXPECT_EQ(xMgr.BlendSourceExists(YStr("s")), i == 0) << i;
        EXPECT_EQ(xMgr.BlendSourceExists(YStr("t")), i != 0) << i;
    }
}

TEST(CardHostile, HostileSpecificationsAreRefusedCleanly)
{
    CCardFolder xFolder;
    ASSERT_TRUE(xFolder.Define("a", 0, 4, 4, 0xFF204060u));
    struct SCase
    {
        std::string m_sSpec;
        bool m_bFails;
    };
    // Sizes and rectangles that cannot be met fail, while numbers out of range for an effect do
    // not. Fill is limited by side and by area: 16385 x 1 is refused despite its few pixels, 8193
    // x 8193 despite its shorter sides, as it has 67125249 pixels. The last two cases are an
    // unknown operation and an unknown source with a name of about a million characters.
    const std::vector<SCase> vxCases = {
        {"0, fill a 0 0 100000 100000", true},
        {"0, fill a 0 0 16385 1", true},
        {"0, fill a 0 0 0 5", true},
        {"0, fill a 0 0 -3 5", true},
        {"0, fill a 0 0 8193 8193", true},
        {"0, blend a 99999999999", false},
        {"0, multiply nan 1e39 1 1", false},
        {"0, gamma -5", false},
        {"0, saturate 2147483647", false},
        {"0, blur 99999999999", false},
        {"0, add 2147483647 -2147483648 0 0", false},
        {"0, hslicebar a 100 2147483647 2147483647 0 2147483647", false},
        {"0, copyrct a 0 0 2147483647 1 1 1", true},
        {"0, " + std::string(1 << 20, 'x'), true},
        {"0, layer " + std::string(1 << 20, 'a'), true},
    };
    for (const SCase& krCase : vxCases) {
        tltest::CLogCapture xLog;
        bool bFailed = false;
        const YImage xCanvas = xFolder.Canvas(krCase.m_sSpec.c_str(), &bFailed);
        EXPECT_EQ(bFailed, krCase.m_bFails) << krCase.m_sSpec.substr(0, 60);
        // The level is 4 wide, so a canvas of that width must appear exactly when the
        // specification did not fail. Messages show 60 characters because some specifications are
        // huge.
        EXPECT_EQ(xCanvas.GetWidth() == 4, !krCase.m_bFails) << krCase.m_sSpec.substr(0, 60);
    }
    // An opacity far above 100 is held at 100, which is the same as a plain layer.
    EXPECT_TRUE(cardtest::Pixel(xFolder.Canvas("0, blend a 99999999999"), 0, 0) ==
                cardtest::Pixel(xFolder.Canvas("0, layer a"), 0, 0));
    // A NaN factor gives 0, an infinite one 255.
    EXPECT_EQ(cardtest::Pixel(xFolder.Canvas("0, layer a, multiply nan 1e39 1 1"), 0, 0), 0xFF00FF5Fu);
}

TEST(CardHostile, HostileDefinitionFilesAreRefusedCleanly)
{
    struct SCase
    {
        std::string m_sText;
        std::vector<std::string> m_vsLines;
    };
    const std::vector<SCase> vxCases = {
        {"file ../../x.tga\nsource a 0 0 0 1 1 0 0\n",
         {"picture name '../../x.tga' refused: it leaves ", "SourcePic ../../x.tga not found.",
          "Error in file All_def.txt, line 2: "}},
        {"file C:\\x.tga\nsource a 0 0 0 1 1 0 0\n",
         {"picture name 'C:\\x.tga' refused: it leaves ", "SourcePic C:\\x.tga not found.",
          "Error in file All_def.txt, line 2: "}},
        {"file p.tga\nsource a 0 2147483647 0 2147483647 1 0 0\n",
         {"source rect (2147483647,0,2147483647,1) exceeds image dimensions of p.tga.",
          "Error in file All_def.txt, line 2: "}},
        {"file p.tga\nsource a 0 1 0 -5 1 0 0\n",
         {"source rect (1,0,-4,1) exceeds image dimensions of p.tga.", "Error in file All_def.txt, line 2: "}},
        {std::string(1 << 20, 'y') + "\n", {"Error in file All_def.txt, line 1: "}},
    };
    for (const SCase& krCase : vxCases) {
        CCardFolder xFolder;
        ASSERT_TRUE(xFolder.SaveTGA("p.tga", MakeImage(2, 2, [](int32_t, int32_t) { return 0xFFFFFFFFu; })));
        xFolder.WriteText("All_def.txt", krCase.m_sText);
        tltest::CLogCapture xLog;
        EXPECT_FALSE(xFolder.Mgr().LoadBlendSourcesFromDefFile(YStr("All_def.txt")));
        const std::vector<std::string> vsLines = tltest::CLogCapture::Texts("Zem.Client.CardBitmap");
        // The counts must agree before the lines are compared in pairs.
        ASSERT_EQ(vsLines.size(), krCase.m_vsLines.size()) << krCase.m_sText.substr(0, 60);
        for (size_t i = 0; i < vsLines.size(); ++i) {
            // Compares beginnings, as some expected texts stop early, such as the one ending in
            // "it leaves ".
            EXPECT_EQ(vsLines[i].rfind(krCase.m_vsLines[i], 0), 0u) << vsLines[i];
        }
    }
}
