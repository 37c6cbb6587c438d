/*
 * Checks the file channels on real files: plain reading and writing, the flags for opening,
 * resizing, packed block files and the chunk writer. Each test works in its own directory, and
 * writers are closed at the end of a block before the same file is opened again. Error texts that
 * go to standard output are captured and compared.
 */
#include "qor/qorFileChannel.h"
#include "qor/qorMemChannel.h"
#include "qor/qorPackedFile.h"
#include "qor/qorUOFWriter.h"
#include "testing/win/tlCaptureStdout.h"

#include "../FileTestDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

using tltest::CaptureStdout;

std::string Fixture(const char* p_pkName)
{
    // TL_YEM_TEST_DATA has to be defined by the build as the folder of the stored test files.
    return (std::filesystem::path(TL_YEM_TEST_DATA) / p_pkName).string();
}

class FileChannel : public testing::Test
{
protected:
    std::string Make(const std::string& p_krText)
    {
        const std::string sPath = m_xDir / "file.bin";
        CTestDir::WriteFile(sPath, p_krText);
        return sPath;
    }

    CTestDir m_xDir;
};

TEST_F(FileChannel, ReadsAndWritesThroughTheHandle)
{
    const std::string sPath = m_xDir / "new.bin";
    {
        CFileChannel xFile(sPath.c_str(), CFileChannel::kiAccessWrite, 0, CFileChannel::kiCreateAlways);
        ASSERT_TRUE(xFile.IsOpen());
        // A closed channel reports 0x7F8 as well, so opening for writing is what adds the bits 1
        // and 4.
        EXPECT_EQ(0x7F8u | 1u | 4u, xFile.GetFlags());
        EXPECT_EQ(5, xFile.Write("hello", 5));
        EXPECT_TRUE(xFile.Flush());
    }
    CFileChannel xFile(sPath.c_str(), CFileChannel::kiAccessRead, CFileChannel::kiShareRead, 0);
    ASSERT_TRUE(xFile.IsOpen());
    EXPECT_TRUE(xFile.CanRead());
    EXPECT_FALSE(xFile.CanWrite());
    EXPECT_EQ(5, xFile.GetSize());
    // The position moves from 2 to 5, as only three of the eight bytes asked for are left, and
    // Skip(-4) takes it back to 1. The zeroed buffer ends the text after "llo".
    EXPECT_EQ(2, xFile.Seek(2));
    char acBuf[8] = {};
    EXPECT_EQ(3, xFile.Read(acBuf, 8));
    EXPECT_STREQ("llo", acBuf);
    EXPECT_EQ(5, xFile.Tell());
    EXPECT_EQ(1, xFile.Skip(-4));
}

// Cutting 200 bytes to 100 pulls a position of 150 back to 100, the new end, while a position of
// 50 stays.
TEST_F(FileChannel, SetSizeMovesOnlyAPositionBeyondTheNewEnd)
{
    struct Case
    {
        int32_t m_iPos;
        int32_t m_iExpectedPos;
    };
    for (const Case& rkCase : {Case{150, 100}, Case{50, 50}}) {
        const std::string sPath = Make(std::string(200, 'x'));
        CFileChannel xFile(sPath.c_str(), CFileChannel::kiAccessRead | CFileChannel::kiAccessWrite, 0, 0);
        ASSERT_TRUE(xFile.IsOpen());
        xFile.Seek(rkCase.m_iPos);
        EXPECT_EQ(100, xFile.SetSize(100));
        EXPECT_EQ(100, xFile.GetSize());
        EXPECT_EQ(rkCase.m_iExpectedPos, xFile.Tell());
    }
}

TEST_F(FileChannel, CreateFlagsDecideWhatHappensToTheFile)
{
    struct Case
    {
        uint32_t m_iAccess;
        uint32_t m_iCreate;
        bool m_bExisting;
        bool m_bOpens;
        int32_t m_iSize;
    };
    const uint32_t kiRead = CFileChannel::kiAccessRead;
    const uint32_t kiWrite = CFileChannel::kiAccessWrite;
    // A create value of 0 opens only a file that exists. kiOpenAlways creates a missing file and
    // keeps the four bytes of an existing one; kiCreateAlways empties it. Size -1 is the answer of
    // a channel that did not open.
    const Case axCases[] = {
        {kiRead, CFileChannel::kiCreateAlways, false, false, -1},  // readers never create
        {kiWrite, 0, false, false, -1},
        {kiWrite, 0, true, true, 4},
        {kiWrite, CFileChannel::kiOpenAlways, false, true, 0},
        {kiWrite, CFileChannel::kiOpenAlways, true, true, 4},
        {kiWrite, CFileChannel::kiCreateAlways, true, true, 0},
    };
    for (const Case& rkCase : axCases) {
        const std::string sPath = m_xDir / "flags.bin";
        // Each case must start without the file of the case before; removing a missing file is not
        // an error.
        std::filesystem::remove(sPath);
        if (rkCase.m_bExisting) {
            CTestDir::WriteFile(sPath, "abcd");
        }
        CFileChannel xFile(sPath.c_str(), rkCase.m_iAccess, 0, rkCase.m_iCreate);
        EXPECT_EQ(rkCase.m_bOpens, xFile.IsOpen()) << rkCase.m_iAccess << "/" << rkCase.m_iCreate;
        EXPECT_EQ(rkCase.m_iSize, xFile.GetSize()) << rkCase.m_iAccess << "/" << rkCase.m_iCreate;
    }
}

// Calls on a closed channel must not crash. Reading and writing move 0 bytes, whereas position and
// size answer -1, since 0 would be a valid value there.
TEST_F(FileChannel, AClosedChannelAnswersZeroOrMinusOne)
{
    CFileChannel xFile(Make("abc").c_str(), CFileChannel::kiAccessRead, 0, 0);
    ASSERT_TRUE(xFile.IsOpen());
    EXPECT_TRUE(xFile.Close());
    EXPECT_FALSE(xFile.IsOpen());
    EXPECT_EQ(0x7F8u, xFile.GetFlags());
    char cByte = 0;
    EXPECT_EQ(0, xFile.Read(&cByte, 1));
    EXPECT_EQ(0, xFile.Write("a", 1));
    EXPECT_EQ(-1, xFile.Tell());
    EXPECT_EQ(-1, xFile.Seek(0));
    EXPECT_EQ(-1, xFile.GetSize());
    EXPECT_EQ(-1, xFile.SetSize(0));
}

TEST_F(FileChannel, PackedBlockFileRoundTripsThroughTheDisk)
{
    const std::string sPath = m_xDir / "level.pak";
    Bytes viData(300000);
    for (size_t i = 0; i < viData.size(); ++i) {
        // A pattern that changes slowly and quickly at once; byte 14, for example, is 2 ^ 14 = 12.
        // Data of one value would hide blocks that come back in the wrong order.
        viData[i] = static_cast<uint8_t>((i / 7) ^ (i % 251));
    }
    {
        CPackedBlockFileChannel xOut(sPath.c_str(), true);
        ASSERT_TRUE(xOut.IsOpen());
        EXPECT_EQ(static_cast<int32_t>(viData.size()), xOut.Write(viData.data(), static_cast<int32_t>(viData.size())));
    }
    CPackedBlockFileChannel xIn(sPath.c_str(), false);
    ASSERT_TRUE(xIn.IsOpen());
    EXPECT_EQ(static_cast<int32_t>(viData.size()), xIn.GetSize());
    Bytes viRead(viData.size());
    EXPECT_EQ(static_cast<int32_t>(viRead.size()), xIn.Read(viRead.data(), static_cast<int32_t>(viRead.size())));
    EXPECT_EQ(viData, viRead);
}

TEST_F(FileChannel, PackedBlockFileReadsTheGeneratorsFixtures)
{
    CPackedBlockFileChannel xIn(Fixture("v2.pak").c_str(), false);
    ASSERT_TRUE(xIn.IsOpen());
    // The stored plain payload gives both the expected bytes and the number to ask for, so this
    // checks the reader without relying on the writer in the same program.
    const std::string sPayload = CTestDir::ReadFile(Fixture("payload_v2.bin"));
    std::string sRead(sPayload.size(), '\0');
    EXPECT_EQ(static_cast<int32_t>(sRead.size()), xIn.Read(sRead.data(), static_cast<int32_t>(sRead.size())));
    EXPECT_EQ(sPayload, sRead);
}

// A file of 19 bytes is too short to be opened as a packed block file. The message names its path
// and size, while GetError gives the short text.
TEST_F(FileChannel, ShortPackedBlockFileIsReportedOnTheDebugOutput)
{
    const std::string sPath = Make(std::string(19, 'x'));
    std::string sError;
    const std::string sOut = CaptureStdout([&] {
        CPackedBlockFileChannel xIn(sPath.c_str(), false);
        EXPECT_FALSE(xIn.IsOpen());
        // Copied out here because the channel is gone once the lambda returns.
        sError = xIn.GetError().c_str();
    });
    EXPECT_EQ("ERROR: Invalid file " + sPath + ", 19 bytes\n", sOut);
    EXPECT_EQ("Corrupted file", sError);
}

TEST_F(FileChannel, MissingPackedBlockFileIsClosedAndSilent)
{
    const std::string sPath = m_xDir / "missing.pak";
    // Starts with another text, so the empty result below shows that GetError really answered with
    // an empty string.
    std::string sError = "unset";
    const std::string sOut = CaptureStdout([&] {
        CPackedBlockFileChannel xIn(sPath.c_str(), false);
        EXPECT_FALSE(xIn.IsOpen());
        sError = xIn.GetError().c_str();
    });
    EXPECT_EQ("", sOut);
    EXPECT_EQ("", sError);
}

TEST_F(FileChannel, ChunkWriterWritesFilesAnewOrOverTheStart)
{
    CUOFFileWriter xWriter;
    xWriter.GetRoot().AddSubChunk()->SetData("0123456789", 10);
    CMemChannel xExpected;
    ASSERT_TRUE(xWriter.Write(xExpected));
    // The container takes 46 bytes, ten of them the payload. Writing it to memory first gives the
    // bytes expected in the file.
    const std::string sContainer(reinterpret_cast<const char*>(xExpected.GetData()), 46);

    const std::string sPath = Make(std::string(60, 'z'));
    // With false the old file is kept and overwritten from the start, so 60 - 46 = 14 of its bytes
    // remain behind the container. With true it is written anew and nothing of the old content is
    // left.
    ASSERT_TRUE(xWriter.WriteFile(sPath.c_str(), false));
    EXPECT_EQ(sContainer + std::string(14, 'z'), CTestDir::ReadFile(sPath));
    ASSERT_TRUE(xWriter.WriteFile(sPath.c_str(), true));
    EXPECT_EQ(sContainer, CTestDir::ReadFile(sPath));
    EXPECT_FALSE(xWriter.WriteFile((m_xDir / "no/such/folder.bin").c_str(), true));
}

}  // namespace
