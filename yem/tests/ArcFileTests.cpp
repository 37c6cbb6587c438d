/*
 * Tests the archive class on real files: round trips through gz files, plain files, missing files,
 * compression levels, name mapping and closing. Each test names its own temporary file, which is
 * removed when the test ends. Written output is compared byte for byte with what zlib produces
 * directly, so the tests fix the exact compression level and not only that the data reads back.
 */
#include "yProduct.h"
#include "yem/yArc.h"
#include "yem/yFileMap.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Taken by static initialisers, before any mapper can be installed.
const YStr kxMappedAtStart = YMapFileName("Data/start.cfg");
const YStr kxProductAtStart = GetProductName();

// A unique file name in the temporary folder, removed afterwards.
class TempFile
{
public:
    // Random number, clock and serial together keep names apart between test processes and within
    // one. Only the name is made here, not the file, and the missing-file test depends on that.
    TempFile()
    {
        static int32_t ms_iSerial = 0;
        const auto iTicks = std::chrono::steady_clock::now().time_since_epoch().count();
        const std::string sName = "yarc_" + std::to_string(std::random_device{}()) + "_" + std::to_string(iTicks) +
                                  "_" + std::to_string(++ms_iSerial) + ".bin";
        m_xPath = std::filesystem::temp_directory_path() / sName;
        m_sName = m_xPath.string();
    }
    ~TempFile()
    {
        std::error_code xError;
        // The overload with an error code doesn't throw, which matters in a destructor, and a file
        // that was never created is no error.
        std::filesystem::remove(m_xPath, xError);
    }
    const char* Name() const { return m_sName.c_str(); }
    const std::filesystem::path& Path() const { return m_xPath; }

    Bytes Contents() const
    {
        std::ifstream xIn(m_xPath, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(xIn), std::istreambuf_iterator<char>());
    }
    void SetContents(const Bytes& p_kviBytes) const
    {
        std::ofstream xOut(m_xPath, std::ios::binary);
        xOut.write(reinterpret_cast<const char*>(p_kviBytes.data()), static_cast<std::streamsize>(p_kviBytes.size()));
    }

private:
    std::filesystem::path m_xPath;
    std::string m_sName;
};

// What zlib makes of p_kviData at p_iLevel with the settings of gz files.
Bytes GzipAt(const Bytes& p_kviData, int p_iLevel)
{
    z_stream xStream{};
    // 15 is the largest window size, and adding 16 asks zlib for a gzip header and trailer instead
    // of its own.
    EXPECT_EQ(deflateInit2(&xStream, p_iLevel, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // With a buffer of deflateBound size, a single deflate call with Z_FINISH can take everything,
    // so no loop is needed.
    Bytes viOut(deflateBound(&xStream, static_cast<uLong>(p_kviData.size())));
    xStream.next_in = const_cast<Bytef*>(p_kviData.data());
    xStream.avail_in = static_cast<uInt>(p_kviData.size());
    xStream.next_out = viOut.data();
    xStream.avail_out = static_cast<uInt>(viOut.size());
    EXPECT_EQ(deflate(&xStream, Z_FINISH), Z_STREAM_END);
    viOut.resize(xStream.total_out);
    deflateEnd(&xStream);
    return viOut;
}

// Text of words in a repeatable order that compresses differently at
// every level.
Bytes SampleText()
{
    static const char* const kapkWords[] = {"stone ", "river ", "tower ", "ember ", "gale ", "moss ",
                                            "iron ",  "quill ", "marsh ", "thorn ", "dusk ", "vale "};
    Bytes viText;
    uint32_t iSeed = 12345;
    while (viText.size() < 200000) {
        // A generator with a fixed seed gives the same text on every run. Unsigned arithmetic
        // wraps by definition, and the word is picked from the upper bits because the low ones
        // repeat quickly.
        iSeed = iSeed * 1103515245u + 12345u;
        const char* pkWord = kapkWords[(iSeed >> 16) % 12];
        viText.insert(viText.end(), pkWord, pkWord + std::strlen(pkWord));
        if ((iSeed >> 8) % 7 == 0) {
            viText.push_back(static_cast<uint8_t>('0' + (iSeed >> 20) % 10));
        }
    }
    return viText;
}

// The data comes by value because DoData works in both directions and takes a writable buffer.
bool WriteFile(const TempFile& p_krFile, Bytes p_viData, int32_t p_iLevel)
{
    YArc xArc;
    if (!xArc.OpenWrite(p_krFile.Name(), p_iLevel)) {
        return false;
    }
    xArc.DoData(p_viData.data(), static_cast<uint32_t>(p_viData.size()));
    // Writing is checked before Close, while the archive can still show that it dropped out of
    // write mode.
    return xArc.Writing() && xArc.Close() == 0;
}

TEST(ArcFileTest, ValuesWrittenToAGzFileReadBack)
{
    TempFile xFile;
    YArc xArc;
    int32_t iValue = -77;
    YStr xText("quillmarsh");
    ASSERT_TRUE(xArc.OpenWrite(YStr(xFile.Name())));
    EXPECT_TRUE(xArc.Writing());
    DoYArc(xArc, iValue);
    DoYArc(xArc, xText);
    EXPECT_EQ(xArc.Close(), 0);

    const Bytes kviRaw = xFile.Contents();
    ASSERT_GE(kviRaw.size(), 2u);
    // The two bytes that begin every gzip file.
    EXPECT_EQ(kviRaw[0], 0x1F);
    EXPECT_EQ(kviRaw[1], 0x8B);

    // Both values are cleared, so the checks below can only pass with what was read from the file.
    iValue = 0;
    xText.Empty();
    ASSERT_TRUE(xArc.OpenRead(xFile.Name()));
    EXPECT_TRUE(xArc.Reading());
    DoYArc(xArc, iValue);
    DoYArc(xArc, xText);
    EXPECT_TRUE(xArc.Reading());
    EXPECT_EQ(iValue, -77);
    EXPECT_STREQ(xText.c_str(), "quillmarsh");
    EXPECT_EQ(xArc.Close(), 0);
}

TEST(ArcFileTest, PlainFilesReadThroughTheSamePathUntilTheirEnd)
{
    TempFile xFile;
    // The first four bytes are the text length, 4 with the terminator, low byte first. After "abc"
    // two bytes remain, so the request for four below returns 2 and closes the archive.
    xFile.SetContents({4, 0, 0, 0, 'a', 'b', 'c', 0, 9, 8});
    YArc xArc;
    ASSERT_TRUE(xArc.OpenRead(xFile.Name()));
    YStr xText;
    DoYArc(xArc, xText);
    EXPECT_STREQ(xText.c_str(), "abc");
    uint8_t acBuf[4] = {};
    EXPECT_EQ(xArc.DoData(acBuf, 4), 2);
    EXPECT_EQ(acBuf[0], 9);
    EXPECT_EQ(xArc.GetMode(), YArc::kiClosed);
    EXPECT_EQ(xArc.DoData(acBuf, 4), 0);
    xArc.Close();
}

TEST(ArcFileTest, MissingFileLeavesTheArchiveClosed)
{
    TempFile xFile;
    YArc xArc;
    EXPECT_FALSE(xArc.OpenRead(xFile.Name()));
    EXPECT_EQ(xArc.GetMode(), YArc::kiClosed);
    EXPECT_FALSE(xArc.OpenRead(static_cast<const char*>(nullptr)));
    const std::string sInMissingFolder = (xFile.Path() / "sub" / "x.bin").string();
    EXPECT_FALSE(xArc.OpenWrite(sInMissingFolder.c_str()));
    EXPECT_FALSE(xArc.IsOpen());
}

TEST(ArcFileTest, WriteLevelsFollowTheDefaultAndTheClamp)
{
    const Bytes kviData = SampleText();
    // The levels told apart below must really compress differently.
    for (int iA : {2, 6, 7, 9}) {
        for (int iB : {2, 6, 7, 9}) {
            if (iA < iB) {
                // Were two levels to give equal output, the comparisons below could pass at the
                // wrong level.
                ASSERT_NE(GzipAt(kviData, iA), GzipAt(kviData, iB)) << iA << " vs " << iB;
            }
        }
    }
    struct Case
    {
        int32_t m_iAsked;
        int m_iExpected;
    };
    // -1 asks for the default, level 2; 12 is clamped to 9; 7 is taken as it is.
    for (const Case& krCase : {Case{-1, 2}, Case{12, 9}, Case{7, 7}}) {
        TempFile xFile;
        ASSERT_TRUE(WriteFile(xFile, kviData, krCase.m_iAsked));
        // Whole files can be compared because zlib's default gzip header carries no time stamp.
        EXPECT_EQ(xFile.Contents(), GzipAt(kviData, krCase.m_iExpected)) << krCase.m_iAsked;
    }
    // Level 0 stores: the header's extra flags say "fastest" and nothing shrinks.
    for (int32_t iAsked : {-5, 0}) {
        TempFile xFile;
        ASSERT_TRUE(WriteFile(xFile, kviData, iAsked));
        const Bytes kviRaw = xFile.Contents();
        ASSERT_GT(kviRaw.size(), 10u);
        EXPECT_EQ(kviRaw[8], 4) << iAsked;
        // Stored data keeps its size, and the header, block headers and trailer come on top.
        EXPECT_GT(kviRaw.size(), kviData.size()) << iAsked;
    }
}

// Strips the six characters of "addon:" and leaves other names alone, so the test can tell whether
// the mapper was used.
YStr MapToTestFile(const char* p_pkPath)
{
    if (std::strncmp(p_pkPath, "addon:", 6) == 0) {
        return YStr(p_pkPath + 6);
    }
    return YStr(p_pkPath);
}

TEST(ArcFileTest, FilesOpenThroughTheInstalledNameMapping)
{
    EXPECT_STREQ(kxMappedAtStart.c_str(), "Data/start.cfg");
    EXPECT_STREQ(kxProductAtStart.c_str(), "Tessaland");
    EXPECT_EQ(YMapFileName(nullptr).GetStrBuffer(), nullptr);

    TempFile xFile;
    xFile.SetContents({5, 0, 0, 0});
    const std::string sMapped = std::string("addon:") + xFile.Name();
    YArc xArc;
    EXPECT_FALSE(xArc.OpenRead(sMapped.c_str())) << "no mapping yet: the name is taken as it is";

    const YFileNameMapper pfBefore = YSetFileNameMapper(&MapToTestFile);
    EXPECT_TRUE(xArc.OpenRead(sMapped.c_str()));
    int32_t iValue = 0;
    DoYArc(xArc, iValue);
    EXPECT_EQ(iValue, 5);
    xArc.Close();
    // Restores the earlier mapper for the tests that follow; the returned pointer shows that the
    // test's own was installed until now.
    EXPECT_EQ(YSetFileNameMapper(pfBefore), &MapToTestFile);
    EXPECT_STREQ(YMapFileName(sMapped.c_str()).c_str(), sMapped.c_str());
}

TEST(ArcFileTest, OwnFileIsFinishedWhenTheArchiveIsReplacedOrDestroyed)
{
    const Bytes kviData = SampleText();
    // The archives below are opened without a level, so the default of 2 applies.
    const Bytes kviExpected = GzipAt(kviData, 2);
    TempFile xDestroyed;
    {
        Bytes viData = kviData;
        YArc xArc;
        ASSERT_TRUE(xArc.OpenWrite(xDestroyed.Name()));
        xArc.DoData(viData.data(), static_cast<uint32_t>(viData.size()));
    }
    // The inner scope has ended, so the destructor alone must have written the rest of the stream
    // and its trailer.
    EXPECT_EQ(xDestroyed.Contents(), kviExpected);

    TempFile xReplaced;
    Bytes viData = kviData;
    YArc xArc;
    ASSERT_TRUE(xArc.OpenWrite(xReplaced.Name()));
    xArc.DoData(viData.data(), static_cast<uint32_t>(viData.size()));
    // Opening a null stream fails, yet the file that was being written must be finished first.
    ASSERT_FALSE(xArc.OpenRead(static_cast<CQorStream*>(nullptr)));
    EXPECT_EQ(xReplaced.Contents(), kviExpected);
}

TEST(ArcFileTest, CloseReleasesAFileAfterTheArchiveDropped)
{
    TempFile xFile;
    xFile.SetContents({1, 2});
    YArc xArc;
    ASSERT_TRUE(xArc.OpenRead(xFile.Name()));
    int32_t iValue = 0;
    // An int32_t needs four bytes and the file has two, so this read makes the archive drop to
    // closed by itself.
    DoYArc(xArc, iValue);
    ASSERT_FALSE(xArc.IsOpen());
    EXPECT_EQ(xArc.Close(), 0);
    // Windows refuses to delete a file that is still open.
    std::error_code xError;
    EXPECT_TRUE(std::filesystem::remove(xFile.Path(), xError)) << xError.message();
}

}  // namespace
