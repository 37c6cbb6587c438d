/*
 * Checks a packed-block channel in both directions, keeping the packed file in a CMemChannel so
 * that bytes can be damaged or inspected. The reading tests load fixtures from disk, open them
 * through PackedRead and compare what arrives with a separate payload file, or expect a refusal
 * and the stored error text. The writing tests send data through PackedWrite, close the channel so
 * that the file is produced, then check the bytes twice: with CParsedFile, which decodes the
 * layout by itself, and with a second channel that reads them back. CRecordingChannel collects
 * reported messages so that tests can compare them exactly. The failure tests at the end use a
 * target with limited room, an unknown packing method and refused opens.
 */
#include "qor/qorMemChannel.h"
#include "qor/qorPackedFile.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// ReadAll compares this with the bytes collected before each further read, so a runaway channel
// can overshoot it by less than one piece.
const size_t kiMostRead = 1 << 16;

// The files written by testing/fixtures/make_packed.py.
Bytes ReadFixture(const char* p_pkName)
{
    // TL_YEM_TEST_DATA has to come from the build as a string naming the fixture folder.
    const std::filesystem::path xPath = std::filesystem::path(TL_YEM_TEST_DATA) / p_pkName;
    std::ifstream xIn(xPath, std::ios::binary);
    // A file that cannot be opened yields an empty vector and no error, because the iterator of a
    // failed stream equals the end iterator. That is why some tests first assert that a fixture is
    // not empty.
    return Bytes(std::istreambuf_iterator<char>(xIn), std::istreambuf_iterator<char>());
}

// Assembles four bytes with the lowest first, whatever the byte order of the host: C8 00 00 00
// gives 200. at() throws when the word would run past the end of the bytes.
uint32_t Word(const Bytes& p_krBytes, size_t p_iOffset)
{
    uint32_t iWord = 0;
    for (size_t i = 0; i < 4; ++i) {
        iWord |= static_cast<uint32_t>(p_krBytes.at(p_iOffset + i)) << (8 * i);
    }
    return iWord;
}

// Passing an earlier result as p_iCrc continues that checksum, so two separate ranges can be
// summed as if they were adjacent. CParsedFile needs this for the table checksum.
uint32_t Crc(const uint8_t* p_pkBytes, size_t p_iCount, uint32_t p_iCrc = 0)
{
    return static_cast<uint32_t>(crc32(p_iCrc, p_pkBytes, static_cast<uInt>(p_iCount)));
}

// Fills the bytes from their index alone, so a failure repeats exactly. i * 13 by itself would
// repeat every 256 bytes; the shifted term changes every 64 bytes, so misplaced blocks show up.
// Byte 64 is (832 ^ 1) cut to eight bits, which is 65.
Bytes Pattern(size_t p_iSize)
{
    Bytes viBytes(p_iSize);
    for (size_t i = 0; i < p_iSize; ++i) {
        viBytes[i] = static_cast<uint8_t>((i * 13) ^ (i >> 6));
    }
    return viBytes;
}

// Keeps the channel's messages for inspection.
class CRecordingChannel : public CPackedBlockChannel
{
public:
    using CPackedBlockChannel::CPackedBlockChannel;

    std::vector<std::string> m_vsLines;
    std::vector<std::string> m_vsFatal;

protected:
    // Neither override calls the base class, and ReportFatal simply returns, so the channel has to
    // carry on and fail by its own return values after a fatal report.
    void ReportLine(const char* p_pkLine) override { m_vsLines.emplace_back(p_pkLine); }
    void ReportFatal(const char* p_pkText, const char*, int32_t) override { m_vsFatal.emplace_back(p_pkText); }
};

// A packed-block file held in memory, opened for reading.
class PackedRead : public testing::Test
{
protected:
    bool Open(const Bytes& p_krFile, const char* p_pkName = "level.pak")
    {
        m_xFile.SetData(static_cast<int32_t>(p_krFile.size()), p_krFile.data());
        return m_xChannel.OpenRead(&m_xFile, p_pkName);
    }

    // Collects the stream in pieces of p_iPiece bytes until a read delivers nothing. An error ends
    // the loop just as the end of the stream does, so callers must compare the result with the
    // expected payload.
    Bytes ReadAll(int32_t p_iPiece)
    {
        Bytes viAll;
        std::vector<uint8_t> viPiece(static_cast<size_t>(p_iPiece));
        // Bounded: a channel that keeps delivering at its end must fail, not hang.
        for (int32_t iGot; viAll.size() < kiMostRead && (iGot = m_xChannel.Read(viPiece.data(), p_iPiece)) > 0;) {
            // The last piece may be short; only the first iGot bytes belong to this read, the rest
            // is left over from the one before.
            viAll.insert(viAll.end(), viPiece.begin(), viPiece.begin() + iGot);
        }
        return viAll;
    }

    void ExpectCorrupted()
    {
        EXPECT_FALSE(m_xChannel.IsOpen());
        EXPECT_STREQ("Corrupted file", m_xChannel.GetError().c_str());
    }

    // Declared before the channel so that it is destroyed after it; the channel is given a pointer
    // to this object.
    CMemChannel m_xFile;
    CRecordingChannel m_xChannel;
};

TEST_F(PackedRead, ReadsFilesOfBothVersionsWrittenByTheIndependentGenerator)
{
    for (const char* pkVersion : {"v1", "v2"}) {
        SCOPED_TRACE(pkVersion);
        const Bytes viPayload = ReadFixture((std::string("payload_") + pkVersion + ".bin").c_str());
        ASSERT_FALSE(viPayload.empty());
        // For the 200-byte version 2 payload in blocks of 64, these sizes cover single bytes,
        // pieces that straddle block borders, exact blocks, and one request larger than the whole
        // stream.
        for (int32_t iPiece : {1, 7, 64, 500}) {
            // The same channel is used for every round, and a channel that is still open refuses
            // to be opened again.
            m_xChannel.Close();
            ASSERT_TRUE(Open(ReadFixture((std::string(pkVersion) + ".pak").c_str())));
            EXPECT_EQ(static_cast<int32_t>(viPayload.size()), m_xChannel.GetSize());
            EXPECT_EQ(viPayload, ReadAll(iPiece)) << "pieces of " << iPiece;
        }
    }
}

TEST_F(PackedRead, EndOfStreamIsAPositionWhereReadsDeliverNothing)
{
    ASSERT_TRUE(Open(ReadFixture("v2.pak")));
    const Bytes viPayload = ReadFixture("payload_v2.bin");
    Bytes viAll(viPayload.size());
    EXPECT_EQ(static_cast<int32_t>(viAll.size()), m_xChannel.Read(viAll.data(), static_cast<int32_t>(viAll.size())));
    EXPECT_EQ(viPayload, viAll);
    EXPECT_EQ(200, m_xChannel.Tell());

    uint8_t iByte = 0x5A;
    EXPECT_EQ(0, m_xChannel.Read(&iByte, 1));
    // The marker value proves that a read at the end leaves the caller's buffer untouched, besides
    // returning 0.
    EXPECT_EQ(0x5A, iByte);
    EXPECT_EQ(200, m_xChannel.Seek(5000));
    // A negative position goes to the end like one that is too large; it is not clamped to 0. The
    // read that follows confirms this by delivering nothing.
    EXPECT_EQ(200, m_xChannel.Seek(-1));
    EXPECT_EQ(0, m_xChannel.Read(&iByte, 1));
    EXPECT_TRUE(m_xChannel.IsOpen());
}

TEST_F(PackedRead, SeeksBackAndForthAcrossBlocks)
{
    ASSERT_TRUE(Open(ReadFixture("v2.pak")));
    const Bytes viPayload = ReadFixture("payload_v2.bin");
    // Blocks hold 64 bytes, so the reads at 60, 63 and 127 cross a border, while those at 64 and
    // 128 start on one. Going backwards makes the channel return to blocks it has already left.
    for (int32_t iPos : {150, 3, 63, 64, 199, 0, 127, 128, 60, 190}) {
        EXPECT_EQ(iPos, m_xChannel.Seek(iPos));
        uint8_t aiBytes[10] = {};
        // Near the end only the remainder arrives: 1 byte at 199, but still the full 10 at 190.
        const int32_t iExpected = std::min(10, 200 - iPos);
        ASSERT_EQ(iExpected, m_xChannel.Read(aiBytes, 10)) << "at " << iPos;
        EXPECT_EQ(0, std::memcmp(aiBytes, viPayload.data() + iPos, static_cast<size_t>(iExpected))) << "at " << iPos;
    }
    m_xChannel.Seek(20);
    // Skip returns the new position, 20 + 50, and not the distance moved.
    EXPECT_EQ(70, m_xChannel.Skip(50));
}

TEST_F(PackedRead, ReportsAReaderAsReadableOnly)
{
    ASSERT_TRUE(Open(ReadFixture("v1.pak")));
    // The 0x7F8 bits remain after Close. Bit 1 is there while the channel is open, bit 2 marks a
    // reader, and a writer shows bit 4 in its place, as the SetSize test expects.
    EXPECT_EQ(0x7F8u | 1u | 2u, m_xChannel.GetFlags());
    EXPECT_TRUE(m_xChannel.CanRead());
    EXPECT_FALSE(m_xChannel.CanWrite());
    EXPECT_EQ(0, m_xChannel.Write("x", 1));
    m_xChannel.Close();
    EXPECT_EQ(0x7F8u, m_xChannel.GetFlags());
    uint8_t iByte = 0;
    EXPECT_EQ(0, m_xChannel.Read(&iByte, 1));
}

TEST_F(PackedRead, FilesShorterThanTwentyBytesAreReportedWithTheirSize)
{
    for (const char* pkName : {"short19.pak", "v1_no_blocks.pak"}) {
        const Bytes viFile = ReadFixture(pkName);
        // A new channel for each file keeps m_vsLines down to the messages of this one open, so
        // the whole list can be compared.
        CRecordingChannel xChannel;
        m_xFile.SetData(static_cast<int32_t>(viFile.size()), viFile.data());
        EXPECT_FALSE(xChannel.OpenRead(&m_xFile, pkName));
        // The message must repeat the name passed to OpenRead and the real size of the data, not a
        // size taken from the header.
        const std::string sExpected =
            "ERROR: Invalid file " + std::string(pkName) + ", " + std::to_string(viFile.size()) + " bytes";
        EXPECT_EQ(std::vector<std::string>{sExpected}, xChannel.m_vsLines);
        EXPECT_STREQ("Corrupted file", xChannel.GetError().c_str());
        EXPECT_FALSE(xChannel.IsOpen());
    }
}

// Every fault here sits behind valid CRCs, so only the checks against the
// file's real size can catch it; none may allocate what the file claims.
TEST_F(PackedRead, RefusesHeadersAndTablesThatDoNotFitTheFile)
{
    for (const char* pkName :
         {"v3.pak", "count_beyond.pak", "packed_beyond.pak", "total_mismatch.pak", "total_beyond_2gb.pak"}) {
        SCOPED_TRACE(pkName);
        CRecordingChannel xChannel;
        const Bytes viFile = ReadFixture(pkName);
        ASSERT_FALSE(viFile.empty());
        m_xFile.SetData(static_cast<int32_t>(viFile.size()), viFile.data());
        EXPECT_FALSE(xChannel.OpenRead(&m_xFile, pkName));
        EXPECT_FALSE(xChannel.IsOpen());
        EXPECT_STREQ("Corrupted file", xChannel.GetError().c_str());
        // These refusals set the error text but report no line, unlike files too short to hold a
        // header.
        EXPECT_TRUE(xChannel.m_vsLines.empty());
    }
}

TEST_F(PackedRead, VersionTwoChecksHeaderAndTableCrcsVersionOneDoesNot)
{
    struct Case
    {
        const char* m_pkFile;
        size_t m_iOffset;  // byte to change
        bool m_bOpens;
    };
    // The header is five words: version, total size, block count, header CRC, table CRC. Entries
    // of 16 bytes start at offset 20, so byte 28 is 20 + 8, the first entry's method, and byte 36
    // is 20 + 16, where the second entry begins.
    const Case axCases[] = {
        {"v2.pak", 12, false},  // header CRC itself
        {"v2.pak", 9, false},   // block count, under the header CRC
        {"v2.pak", 28, false},  // first entry's method, under the table CRC
        {"v2.pak", 36, false},  // second entry's unpacked size
        {"v1.pak", 12, true},   // a version 1 header CRC is not consulted
    };
    for (const Case& rkCase : axCases) {
        Bytes viFile = ReadFixture(rkCase.m_pkFile);
        // Flips a single bit. In byte 9, the second byte of the block count, that changes the
        // count by 256.
        viFile.at(rkCase.m_iOffset) ^= 0x01;
        CRecordingChannel xChannel;
        m_xFile.SetData(static_cast<int32_t>(viFile.size()), viFile.data());
        EXPECT_EQ(rkCase.m_bOpens, xChannel.OpenRead(&m_xFile, "x")) << rkCase.m_pkFile << " byte " << rkCase.m_iOffset;
    }
}

TEST_F(PackedRead, AFlippedBitFailsOnlyTheBlockHoldingIt)
{
    const Bytes viPayload = ReadFixture("payload_v2.bin");
    ASSERT_TRUE(Open(ReadFixture("v2_flipped.pak")));
    Bytes viBytes(100);
    // Block 0 arrives whole, the read stops where block 1 begins.
    EXPECT_EQ(64, m_xChannel.Read(viBytes.data(), 100));
    EXPECT_EQ(0, std::memcmp(viBytes.data(), viPayload.data(), 64));
    ExpectCorrupted();
    // The failed read has closed the channel, so a further read returns 0 even though block 0 is
    // intact.
    EXPECT_EQ(0, m_xChannel.Read(viBytes.data(), 1));

    CRecordingChannel xWhole;
    // Opens the same file again: damage found by one channel must not stop another from using it.
    ASSERT_TRUE(xWhole.OpenRead(&m_xFile, "x"));
    // Position 64 with a length of 64 asks for exactly block 1, so this read takes the whole-block
    // path, which the read of 100 bytes above also reaches only after block 0.
    xWhole.Seek(64);
    EXPECT_EQ(0, xWhole.Read(viBytes.data(), 64));
    EXPECT_STREQ("Corrupted file", xWhole.GetError().c_str());

    CRecordingChannel xFresh;
    ASSERT_TRUE(xFresh.OpenRead(&m_xFile, "x"));
    // Seeking past the damaged block succeeds because a block is checked when it is read, not when
    // it is passed. The 72 bytes that follow are blocks 2 and 3, 64 + 8.
    EXPECT_EQ(128, xFresh.Seek(128));
    EXPECT_EQ(72, xFresh.Read(viBytes.data(), 100));
    EXPECT_EQ(0, std::memcmp(viBytes.data(), viPayload.data() + 128, 72));
}

// Reads of part of a block unpack it into the channel's own buffer, reads of
// a whole block straight into the caller's: both paths meet every fault.
TEST_F(PackedRead, ADamagedBlockFailsWhenFirstRead)
{
    struct Case
    {
        const char* m_pkFile;
        int32_t m_iWholeBlock;  // 0: too large to read whole here
        const char* m_pkFatal;  // null: none expected
    };
    const Case axCases[] = {
        {"unpacked_lie.pak", 0, nullptr},  // claims 2 GB, inflates to 100 bytes
        {"zlib_gives_more.pak", 50, nullptr},
        {"zlib_cut.pak", 100, nullptr},
        {"stored_size_mismatch.pak", 120, nullptr},
        {"bad_method.pak", 100, "CPackedBlockFileChannel::LoadBlock() unknown packing method"},
    };
    for (const Case& rkCase : axCases) {
        // A length of 10 forces the path through the channel's own buffer; the block's full size
        // takes the direct one. Both must end in the same closed state with the same error.
        for (int32_t iRead : {10, rkCase.m_iWholeBlock}) {
            if (iRead == 0) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << rkCase.m_pkFile << " reading " << iRead);
            CRecordingChannel xChannel;
            const Bytes viFile = ReadFixture(rkCase.m_pkFile);
            m_xFile.SetData(static_cast<int32_t>(viFile.size()), viFile.data());
            // Opening has to succeed, since these faults lie in block contents or entries that
            // look plausible until the block is unpacked.
            ASSERT_TRUE(xChannel.OpenRead(&m_xFile, "x"));
            Bytes viBytes(static_cast<size_t>(iRead));
            EXPECT_EQ(0, xChannel.Read(viBytes.data(), iRead));
            EXPECT_FALSE(xChannel.IsOpen());
            EXPECT_STREQ("Corrupted file", xChannel.GetError().c_str());
            // Compares the complete list, so a fatal message from a merely damaged block fails the
            // test as well.
            const std::vector<std::string> vsFatal =
                rkCase.m_pkFatal != nullptr ? std::vector<std::string>{rkCase.m_pkFatal} : std::vector<std::string>{};
            EXPECT_EQ(vsFatal, xChannel.m_vsFatal);
        }
    }
}

// The bytes of a written file, parsed here without the channel's reader.
struct CParsedFile
{
    // The fields stand in file order, four words of four bytes. The constructor fills them by
    // position, so reordering them would mix up their meaning.
    struct Entry
    {
        uint32_t m_iUnpacked, m_iPacked, m_iMethod, m_iCrc;
    };

    // Walks the table and the stored blocks side by side, recording each check as a flag instead
    // of asserting, so that a test can name the rule that failed. It is meant for complete files
    // from the writer.
    explicit CParsedFile(const Bytes& p_krFile)
    {
        m_iVersion = Word(p_krFile, 0);
        m_iTotal = Word(p_krFile, 4);
        const uint32_t iCount = Word(p_krFile, 8);
        m_bHeaderCrc = Word(p_krFile, 12) == Crc(p_krFile.data(), 12);
        const uint8_t* pkTable = p_krFile.data() + 20;
        // The table checksum starts with the block count at offset 8 and continues over the
        // entries, so it ties the count to the table as well.
        m_bTableCrc = Word(p_krFile, 16) == Crc(pkTable, iCount * 16u, Crc(p_krFile.data() + 8, 4));
        // Stored blocks follow the table without a gap and have no offsets of their own. With 4
        // entries the first one starts at 20 + 64 = 84, and each packed size leads to the next.
        size_t iOffset = 20 + iCount * 16u;
        for (uint32_t i = 0; i < iCount; ++i) {
            const size_t iEntry = 20 + i * 16u;
            Entry xEntry{Word(p_krFile, iEntry), Word(p_krFile, iEntry + 4), Word(p_krFile, iEntry + 8),
                         Word(p_krFile, iEntry + 12)};
            m_vxEntries.push_back(xEntry);
            const uint8_t* pkStored = p_krFile.data() + iOffset;
            // &= lets one bad block keep the flag false whatever comes later. An entry without
            // stored bytes must carry a checksum of 0.
            m_bBlockCrcs &= xEntry.m_iCrc == (xEntry.m_iPacked > 0 ? Crc(pkStored, xEntry.m_iPacked) : 0);
            Bytes viBlock(xEntry.m_iUnpacked);
            if (xEntry.m_iMethod == 1) {
                // uncompress takes the room available through iLen and returns the length produced
                // there. Z_OK alone would also accept a block that inflates to less than its entry
                // says, hence the second comparison.
                uLongf iLen = xEntry.m_iUnpacked;
                m_bUnpacks &=
                    uncompress(viBlock.data(), &iLen, pkStored, xEntry.m_iPacked) == Z_OK && iLen == xEntry.m_iUnpacked;
            } else {
                m_bUnpacks &= xEntry.m_iPacked == xEntry.m_iUnpacked;
                std::copy(pkStored, pkStored + xEntry.m_iPacked, viBlock.begin());
            }
            m_viStream.insert(m_viStream.end(), viBlock.begin(), viBlock.end());
            iOffset += xEntry.m_iPacked;
        }
        // Trailing bytes after the last block, or a packed size that does not add up, make this
        // false.
        m_bExactSize = iOffset == p_krFile.size();
    }

    uint32_t m_iVersion = 0;
    uint32_t m_iTotal = 0;
    bool m_bHeaderCrc = false;
    bool m_bTableCrc = false;
    // This flag and m_bUnpacks start true because the loop can only clear them; the other three
    // are assigned outright by the constructor.
    bool m_bBlockCrcs = true;
    bool m_bUnpacks = true;
    bool m_bExactSize = false;
    std::vector<Entry> m_vxEntries;
    Bytes m_viStream;
};

// A writer over a file held in memory.
class PackedWrite : public testing::Test
{
protected:
    // Returns void because the ASSERT macros of gtest require it. A failure there leaves only this
    // function, not the test that called it.
    void Start(uint32_t p_iBlockSize, uint32_t p_iMethod)
    {
        m_pxChannel = std::make_unique<CRecordingChannel>(p_iBlockSize, p_iMethod);
        ASSERT_TRUE(m_pxChannel->OpenWrite(&m_xFile));
    }

    Bytes FileBytes() const { return Bytes(m_xFile.GetData(), m_xFile.GetData() + m_xFile.GetSize()); }

    // Reads the finished file with a fresh channel in a single call. It uses EXPECT, since ASSERT
    // is not possible in a function that returns a value.
    Bytes ReadBack()
    {
        CRecordingChannel xReader;
        EXPECT_TRUE(xReader.OpenRead(&m_xFile, "back"));
        // The limit at 0 keeps a negative size from turning into an enormous size_t.
        Bytes viAll(static_cast<size_t>(std::max(xReader.GetSize(), 0)));
        EXPECT_EQ(xReader.GetSize(), xReader.Read(viAll.data(), static_cast<int32_t>(viAll.size())));
        return viAll;
    }

    CMemChannel m_xFile;
    std::unique_ptr<CRecordingChannel> m_pxChannel;
};

TEST_F(PackedWrite, WritesVersionTwoThatZlibAndOurReaderBothRead)
{
    struct Case
    {
        uint32_t m_iBlockSize;
        uint32_t m_iMethod;
        size_t m_iLength;
        int32_t m_iPiece;
    };
    // Pieces of 9 and 33 do not divide the block sizes, so writes straddle borders. The last case
    // stays inside one block. Expected entry counts are 4, 4, 63 and 1.
    const Case axCases[] = {{64, 1, 200, 200}, {64, 0, 200, 9}, {16, 1, 1000, 33}, {4096, 1, 100, 100}};
    for (const Case& rkCase : axCases) {
        SCOPED_TRACE(testing::Message() << "block " << rkCase.m_iBlockSize << " method " << rkCase.m_iMethod);
        m_xFile.Close();
        Start(rkCase.m_iBlockSize, rkCase.m_iMethod);
        const Bytes viData = Pattern(rkCase.m_iLength);
        for (size_t i = 0; i < viData.size(); i += static_cast<size_t>(rkCase.m_iPiece)) {
            const int32_t iCount = static_cast<int32_t>(std::min(viData.size() - i, size_t(rkCase.m_iPiece)));
            ASSERT_EQ(iCount, m_pxChannel->Write(viData.data() + i, iCount));
        }
        // The size reads 0 during writing even though data has been accepted; it becomes available
        // once the stream is flushed.
        EXPECT_EQ(0, m_pxChannel->GetSize());
        ASSERT_TRUE(m_pxChannel->Close());

        const CParsedFile xFile(FileBytes());
        EXPECT_EQ(2u, xFile.m_iVersion);
        EXPECT_EQ(viData.size(), xFile.m_iTotal);
        EXPECT_TRUE(xFile.m_bHeaderCrc);
        EXPECT_TRUE(xFile.m_bTableCrc);
        EXPECT_TRUE(xFile.m_bBlockCrcs);
        EXPECT_TRUE(xFile.m_bUnpacks);
        EXPECT_TRUE(xFile.m_bExactSize);
        // The writer ends with a block that is not full, so 200 bytes in blocks of 64 give 3 + 1
        // entries. A length that divides evenly still gets the extra entry, which is then empty.
        EXPECT_EQ(viData.size() / rkCase.m_iBlockSize + 1, xFile.m_vxEntries.size());
        EXPECT_EQ(viData, xFile.m_viStream);
        EXPECT_EQ(viData, ReadBack());
    }
}

TEST_F(PackedWrite, ExactlyOneBlockOfDataGivesAFullAndAnEmptyEntry)
{
    Start(64, 1);
    const Bytes viData = Pattern(64);
    m_pxChannel->Write(viData.data(), 64);
    ASSERT_TRUE(m_pxChannel->Close());
    const CParsedFile xFile(FileBytes());
    ASSERT_EQ(2u, xFile.m_vxEntries.size());
    EXPECT_EQ(64u, xFile.m_vxEntries[0].m_iUnpacked);
    EXPECT_EQ(0u, xFile.m_vxEntries[1].m_iUnpacked);
    // Covers the empty entry too: it must unpack to exactly zero bytes under whatever method its
    // entry states.
    EXPECT_TRUE(xFile.m_bUnpacks);
    EXPECT_EQ(viData, ReadBack());
}

TEST_F(PackedWrite, AnEmptyStreamIsOneEmptyBlockAndReadsNothing)
{
    Start(64, 1);
    ASSERT_TRUE(m_pxChannel->Close());
    const CParsedFile xFile(FileBytes());
    ASSERT_EQ(1u, xFile.m_vxEntries.size());
    EXPECT_EQ(0u, xFile.m_iTotal);
    EXPECT_TRUE(xFile.m_bUnpacks);
    EXPECT_TRUE(ReadBack().empty());
}

TEST_F(PackedWrite, SeekingBeyondTheEndAppendsBlocksAndTheGapIsZeros)
{
    Start(16, 0);
    m_pxChannel->Write("abcde", 5);
    // Position 40 lies in the third block, 8 bytes after its start at 32. The second block is
    // never written directly, yet it must exist and hold 16 zeros; the total of 43 bytes makes 16
    // + 16 + 11.
    EXPECT_EQ(40, m_pxChannel->Seek(40));
    m_pxChannel->Write("xyz", 3);
    ASSERT_TRUE(m_pxChannel->Close());
    Bytes viExpected(43, 0);
    std::memcpy(viExpected.data(), "abcde", 5);
    std::memcpy(viExpected.data() + 40, "xyz", 3);
    EXPECT_EQ(3u, CParsedFile(FileBytes()).m_vxEntries.size());
    EXPECT_EQ(viExpected, ReadBack());
}

TEST_F(PackedWrite, PatchingEarlierBytesKeepsTheDataThatFollows)
{
    Start(16, 1);
    Bytes viData = Pattern(100);
    m_pxChannel->Write(viData.data(), 100);
    // Goes back from the last block to the first. Writing 2 bytes there must neither cut block 0
    // off at byte 12 nor shorten the stream of 100 bytes.
    EXPECT_EQ(10, m_pxChannel->Seek(10));
    m_pxChannel->Write("!!", 2);
    ASSERT_TRUE(m_pxChannel->Close());
    viData[10] = '!';
    viData[11] = '!';
    EXPECT_EQ(viData, ReadBack());
}

TEST_F(PackedWrite, SetSizeGrowsTheStreamAndKeepsThePosition)
{
    Start(16, 1);
    m_pxChannel->Write("ab", 2);
    EXPECT_EQ(50, m_pxChannel->SetSize(50));
    // Growing to 50 leaves the position behind the two written bytes, so a following Write would
    // continue there and not at the new end.
    EXPECT_EQ(2, m_pxChannel->Tell());
    EXPECT_EQ(0x7F8u | 1u | 4u, m_pxChannel->GetFlags());
    ASSERT_TRUE(m_pxChannel->Close());
    Bytes viExpected(50, 0);
    viExpected[0] = 'a';
    viExpected[1] = 'b';
    EXPECT_EQ(viExpected, ReadBack());
}

TEST_F(PackedWrite, NothingReachesTheFileBeforeTheFlushAndWritingEndsWithIt)
{
    Start(16, 1);
    m_pxChannel->Write("abc", 3);
    // The header holds totals and checksums over the table, which depend on the finished blocks;
    // the target stays empty until the flush.
    EXPECT_EQ(0, m_xFile.GetSize());
    EXPECT_TRUE(m_pxChannel->Flush());
    const int32_t iSize = m_xFile.GetSize();
    EXPECT_GT(iSize, 20);
    EXPECT_FALSE(m_pxChannel->CanWrite());
    EXPECT_EQ(0, m_pxChannel->Write("d", 1));
    EXPECT_EQ(3, m_pxChannel->GetSize());
    EXPECT_TRUE(m_pxChannel->Close());
    // Close after a successful Flush must succeed without writing the file a second time.
    EXPECT_EQ(iSize, m_xFile.GetSize());
}

// A file that takes only so many bytes.
class CFullChannel : public CQorChannel
{
public:
    explicit CFullChannel(int32_t p_iRoom) : m_iRoom(p_iRoom) {}
    bool IsOpen() const override { return true; }
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void*, int32_t p_iCount) override
    {
        // Takes what still fits and returns that count, so a write can be cut short in the middle
        // and later ones return 0.
        const int32_t iTaken = std::min(p_iCount, m_iRoom);
        m_iRoom -= iTaken;
        return iTaken;
    }
    uint32_t GetFlags() const override { return 7; }
    int32_t Tell() const override { return 0; }
    int32_t Seek(int32_t) override { return 0; }
    int32_t GetSize() const override { return 0; }
    int32_t SetSize(int32_t) override { return 0; }
    bool Flush() override { return true; }
    bool Close() override { return true; }

private:
    int32_t m_iRoom;
};

TEST(PackedWriteFailure, AFileThatTakesLessThanEverythingFailsTheFlush)
{
    // 30 bytes in blocks of 16 need 20 bytes of header, 2 * 16 of table and 30 of data, 82 in
    // total. The rooms therefore run out at the start, one byte before the header ends, inside the
    // table, and 8 bytes into the first block.
    for (int32_t iRoom : {0, 19, 40, 60}) {
        CFullChannel xFile(iRoom);
        CRecordingChannel xChannel(16, 0);
        ASSERT_TRUE(xChannel.OpenWrite(&xFile));
        const Bytes viData = Pattern(30);
        xChannel.Write(viData.data(), 30);
        EXPECT_FALSE(xChannel.Close()) << "room " << iRoom;
        // The failure is lasting: a later Flush must not report success for a file that is
        // incomplete.
        EXPECT_FALSE(xChannel.Flush());
    }
}

TEST(PackedWriteFailure, AnUnknownMethodIsReportedAndFailsTheFlush)
{
    CMemChannel xFile;
    // Neither the constructor nor OpenWrite rejects method 5. The message must appear exactly once
    // by the time Close has failed.
    CRecordingChannel xChannel(16, 5);
    ASSERT_TRUE(xChannel.OpenWrite(&xFile));
    xChannel.Write("abc", 3);
    EXPECT_FALSE(xChannel.Close());
    EXPECT_EQ(std::vector<std::string>{"CPackedBlockFileChannel::PackBlock() unknown packing method"},
              xChannel.m_vsFatal);
}

TEST(PackedWriteFailure, OpeningNeedsAFileAndAClosedChannel)
{
    CMemChannel xFile;
    CPackedBlockChannel xChannel;
    EXPECT_FALSE(xChannel.OpenWrite(nullptr));
    EXPECT_FALSE(xChannel.OpenRead(nullptr, "x"));
    // Succeeds only if the two refused null opens left the channel closed.
    ASSERT_TRUE(xChannel.OpenWrite(&xFile));
    EXPECT_FALSE(xChannel.OpenWrite(&xFile));
    // An open writer also refuses to become a reader, so the direction cannot change without a
    // Close.
    EXPECT_FALSE(xChannel.OpenRead(&xFile, "x"));
}

}  // namespace
