/*
 * Tests a chunked container format in both directions: the write tests compare a serialized tree
 * by bytes or by size, and the read tests open such output again through a channel. In the file
 * the headers of the whole tree come first, parents before children, and the data follows, so end
 * fields and data offsets count from the start of the file. The UOFRead fixture writes one tree
 * into memory before a test runs, and its helpers share one channel and one reader. The damage
 * tests patch or cut those bytes and expect Open to fail.
 */
#include "qor/qorMemChannel.h"
#include "qor/qorPackedFile.h"
#include "qor/qorUOFReader.h"
#include "qor/qorUOFWriter.h"

#include "FileTestDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The check is an EXPECT because gtest's ASSERT macros need a function that returns void. Tests
// call this again on the same writer after changing a chunk, so Write has to leave the tree
// reusable.
Bytes Written(CUOFFileWriter& p_rxWriter)
{
    CMemChannel xChannel;
    EXPECT_TRUE(p_rxWriter.Write(xChannel));
    return Bytes(xChannel.GetData(), xChannel.GetData() + xChannel.GetSize());
}

// Little-endian fields, for expected bytes.
void Put(Bytes& p_rvBytes, uint32_t p_iValue, int32_t p_iCount)
{
    // Lowest byte first: 0x10000 with a count of 4 appends 00 00 01 00. A count of 2 drops the
    // upper half of the value.
    for (int32_t i = 0; i < p_iCount; ++i) {
        p_rvBytes.push_back(static_cast<uint8_t>(p_iValue >> (8 * i)));
    }
}

void PutTag(Bytes& p_rvBytes, const char* p_pkTag)
{
    p_rvBytes.insert(p_rvBytes.end(), p_pkTag, p_pkTag + 4);
}

TEST(UOFWriter, RootAloneIsSixteenBytes)
{
    CUOFFileWriter xWriter;
    Bytes viExpected;
    PutTag(viExpected, "SURF");
    // The end of the headers: 4 bytes of tag, 4 of this field, 2 of flags, 2 of sub-chunk count
    // and 4 of version make 16. Flag 2 announces the version.
    Put(viExpected, 16, 4);
    Put(viExpected, 2, 2);
    Put(viExpected, 0, 2);
    Put(viExpected, 0x10000, 4);
    EXPECT_EQ(viExpected, Written(xWriter));
}

TEST(UOFWriter, TerrainChunkWithTenBytesOfData)
{
    CUOFFileWriter xWriter;
    CUOFWriteChunk* pxTerr = xWriter.GetRoot().AddSubChunk();
    pxTerr->SetTag(CFourCC("Terr"));
    const char acData[] = "0123456789";
    ASSERT_TRUE(pxTerr->SetData(acData, 10));
    EXPECT_EQ(&xWriter.GetRoot(), pxTerr->GetParent());

    Bytes viExpected;
    PutTag(viExpected, "SURF");
    // The root's end takes in its sub-chunk's header: 16 + 12 fixed bytes + 4 for the data size +
    // 4 for the data offset = 36. Terr ends there too, and the data starts there, hence three
    // fields of 36.
    Put(viExpected, 36, 4);
    Put(viExpected, 2, 2);
    Put(viExpected, 1, 2);
    Put(viExpected, 0x10000, 4);
    PutTag(viExpected, "Terr");
    Put(viExpected, 36, 4);
    Put(viExpected, 0x28, 2);
    Put(viExpected, 0, 2);
    Put(viExpected, 10, 4);
    Put(viExpected, 36, 4);
    viExpected.insert(viExpected.end(), acData, acData + 10);
    EXPECT_EQ(viExpected, Written(xWriter));
}

TEST(UOFWriter, OptionalFieldsFollowTheirFlags)
{
    CUOFFileWriter xWriter;
    CUOFWriteChunk* pxChunk = xWriter.GetRoot().AddSubChunk();
    EXPECT_EQ(CFourCC("NONE"), pxChunk->GetTag());
    pxChunk->SetVersion(3, 4);
    EXPECT_EQ(0x30004u, pxChunk->GetVersion());
    // Version 0.0 counts as none, so the flag and its four bytes go: 16 for the root and 12 for
    // the bare sub-chunk leave 28.
    pxChunk->SetVersion(0, 0);
    EXPECT_EQ(0, pxChunk->GetFlags());
    EXPECT_EQ(28u, Written(xWriter).size());

    ASSERT_TRUE(pxChunk->SetName("ab"));
    const Bytes viBytes = Written(xWriter);
    ASSERT_EQ(33u, viBytes.size());
    // The name follows the 12 fixed bytes as a two-byte length that counts the terminator, 3 for
    // "ab", then the characters and the zero.
    const Bytes viName(viBytes.begin() + 28, viBytes.end());
    EXPECT_EQ((Bytes{3, 0, 'a', 'b', 0}), viName);

    // With its terminator this name needs 65536 bytes, one more than the two-byte length can hold.
    // An empty name is accepted and removes the field.
    EXPECT_FALSE(pxChunk->SetName(YStr(std::string(65535, 'n').c_str())));
    EXPECT_TRUE(pxChunk->SetName(""));
    EXPECT_EQ(0, pxChunk->GetFlags());
}

TEST(UOFWriter, ReleasingDataClearsItsFields)
{
    CUOFWriteChunk xChunk;
    ASSERT_TRUE(xChunk.SetData("abc", 3));
    EXPECT_EQ(CUOFWriteChunk::kiDataOwned, xChunk.GetDataKind());
    EXPECT_EQ(kiUOFDataSize | kiUOFDataOffset, xChunk.GetFlags());
    xChunk.ReleaseData();
    EXPECT_EQ(CUOFWriteChunk::kiNoData, xChunk.GetDataKind());
    EXPECT_EQ(0, xChunk.GetFlags());
    EXPECT_EQ(0u, xChunk.GetDataSize());
    EXPECT_TRUE(xChunk.SetData(nullptr, 5));
    EXPECT_EQ(CUOFWriteChunk::kiNoData, xChunk.GetDataKind());
}

// A stream that takes only so many bytes.
class CShortStream : public CQorStream
{
public:
    explicit CShortStream(int32_t p_iRoom) : m_iRoom(p_iRoom) {}
    bool IsOpen() const override { return true; }
    bool CanRead() const override { return false; }
    bool CanWrite() const override { return true; }
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void*, int32_t p_iCount) override
    {
        // The short count is the stream's one sign of trouble, so the writer must compare it with
        // what it asked for.
        const int32_t iTaken = std::min(p_iCount, m_iRoom);
        m_iRoom -= iTaken;
        return iTaken;
    }

private:
    int32_t m_iRoom;
};

TEST(UOFWriter, AStreamThatTakesLessFailsTheWrite)
{
    CUOFFileWriter xWriter;
    xWriter.GetRoot().AddSubChunk()->SetData("0123456789", 10);
    // The output is 36 bytes of headers and 10 of data. Room 35 runs out one byte before the
    // headers are complete, and 45 one byte before the data is.
    for (int32_t iRoom : {0, 35, 45}) {
        CShortStream xStream(iRoom);
        EXPECT_FALSE(xWriter.Write(xStream)) << "room " << iRoom;
    }
    CShortStream xEnough(46);
    EXPECT_TRUE(xWriter.Write(xEnough));
}

TEST(UOFWriter, DataComesFromBorrowedBuffersAndFiles)
{
    CTestDir xDir;
    const std::string sPath = xDir / "data.bin";
    CTestDir::WriteFile(sPath, "FILEDATA-and-more");

    CUOFFileWriter xWriter;
    char acBorrowed[] = "borrow";
    CUOFWriteChunk* pxBorrowed = xWriter.GetRoot().AddSubChunk();
    pxBorrowed->SetDataBorrowed(acBorrowed, 6);
    CUOFWriteChunk* pxFile = xWriter.GetRoot().AddSubChunk();
    pxFile->SetDataFile(sPath.c_str(), 8);
    // Changed after the hand-over, and the output shows the new letter: a borrowed buffer is read
    // when Write runs and must live until then.
    acBorrowed[0] = 'B';
    const Bytes viBytes = Written(xWriter);
    const std::string sData(viBytes.end() - 14, viBytes.end());
    EXPECT_EQ("BorrowFILEDATA", sData);
}

TEST(UOFWriter, AMissingOrShortDataFileFillsItsPlaceWithZerosAndFails)
{
    CTestDir xDir;
    const std::string sShort = xDir / "short.bin";
    CTestDir::WriteFile(sShort, "abc");
    for (const std::string& sPath : {sShort, xDir / "missing.bin"}) {
        CUOFFileWriter xWriter;
        CUOFWriteChunk* pxChunk = xWriter.GetRoot().AddSubChunk();
        pxChunk->SetDataFile(sPath.c_str(), 6);
        xWriter.GetRoot().AddSubChunk()->SetData("end", 3);
        CMemChannel xChannel;
        EXPECT_FALSE(xWriter.Write(xChannel)) << sPath;
        // The failed write still has its full length, with 6 + 3 bytes of data. The second chunk's
        // offset counts on those 6, so leaving them out would misplace "end".
        EXPECT_EQ(16 + 20 + 20 + 9, xChannel.GetSize()) << sPath;
    }
}

// A tree of every kind of field, written into memory.
class UOFRead : public testing::Test
{
protected:
    void SetUp() override
    {
        CUOFWriteChunk& rxRoot = m_xWriter.GetRoot();
        rxRoot.SetData("root", 4);
        CUOFWriteChunk* pxLevel = rxRoot.AddSubChunk();
        pxLevel->SetTag(CFourCC("LEVL"));
        pxLevel->SetName("first level");
        pxLevel->SetVersion(2, 7);
        pxLevel->SetData("levelinfo", 9);
        CUOFWriteChunk* pxTerr = pxLevel->AddSubChunk();
        pxTerr->SetTag(CFourCC("Terr"));
        pxTerr->SetData("terrain!", 8);
        pxLevel->AddSubChunk()->SetTag(CFourCC("Trig"));
        CUOFWriteChunk* pxSecond = rxRoot.AddSubChunk();
        pxSecond->SetTag(CFourCC("LEVL"));
        pxSecond->SetData("second", 6);
        WriteInto(m_xChannel);
    }

    // Takes the base channel type so that the same tree can go into plain memory or a packed
    // stream. A failed ASSERT leaves just this helper, and the calling test goes on.
    void WriteInto(CQorChannel& p_rxChannel)
    {
        ASSERT_TRUE(m_xWriter.Write(p_rxChannel));
        p_rxChannel.Seek(0);
    }

    Bytes Bytes_() const { return Bytes(m_xChannel.GetData(), m_xChannel.GetData() + m_xChannel.GetSize()); }

    bool OpenBytes(const Bytes& p_krBytes)
    {
        m_xChannel.SetData(static_cast<int32_t>(p_krBytes.size()), p_krBytes.data());
        return m_xReader.Open(&m_xChannel, CUOFFileReader::kiFull, true);
    }

    std::string DataOf(CUOFReadChunk* p_pxChunk)
    {
        if (p_pxChunk == nullptr || !p_pxChunk->SeekToData()) {
            return "<none>";
        }
        std::string sData(p_pxChunk->GetDataSize(), '\0');
        m_xReader.GetArc().DoData(sData.data(), p_pxChunk->GetDataSize());
        return sData;
    }

    CUOFFileWriter m_xWriter;
    CMemChannel m_xChannel;
    CUOFFileReader m_xReader;
};

TEST_F(UOFRead, FullModeKeepsTheTreeVersionsAndData)
{
    ASSERT_TRUE(m_xReader.Open(&m_xChannel, CUOFFileReader::kiFull, true));
    CUOFReadChunk* pxRoot = m_xReader.GetRoot();
    ASSERT_NE(nullptr, pxRoot);
    EXPECT_EQ(CFourCC("SURF"), pxRoot->GetTag());
    EXPECT_EQ(0x10000, pxRoot->GetVersion());
    EXPECT_EQ(2, pxRoot->NumSubChunks());
    EXPECT_EQ("root", DataOf(pxRoot));

    CUOFReadChunk* pxLevel = pxRoot->FindSubChunk(CFourCC("LEVL"));
    ASSERT_EQ(pxRoot->GetSubChunk(0), pxLevel);
    EXPECT_EQ(0x20007, pxLevel->GetVersion());
    EXPECT_EQ("levelinfo", DataOf(pxLevel));
    EXPECT_EQ(2, pxLevel->NumSubChunks());
    EXPECT_EQ("terrain!", DataOf(pxLevel->FindSubChunk(CFourCC("Terr"))));
    EXPECT_EQ("<none>", DataOf(pxLevel->FindSubChunk(CFourCC("Trig"))));
    EXPECT_EQ(nullptr, pxLevel->FindSubChunk(CFourCC("Gone")));
    EXPECT_EQ("second", DataOf(pxRoot->GetSubChunk(1)));
    EXPECT_TRUE(m_xReader.GetArc().IsOpen());

    // Headers lie without gaps: the first sub-chunk starts at 24, where the root's own fields end,
    // and its end offset, 94, is where its sibling starts, beyond Terr and Trig.
    EXPECT_EQ(0, pxLevel->GetHeaderPos() - static_cast<int32_t>(pxRoot->GetHeaderEnd()));
    EXPECT_EQ(static_cast<uint32_t>(pxRoot->GetSubChunk(1)->GetHeaderPos()), pxLevel->GetEndOffset());
}

TEST_F(UOFRead, HeaderOnlyModeKeepsTheStructureButNoVersionsOrOffsets)
{
    ASSERT_TRUE(m_xReader.Open(&m_xChannel, CUOFFileReader::kiHeaderOnly, true));
    CUOFReadChunk* pxLevel = m_xReader.GetRoot()->GetSubChunk(0);
    // The file holds version 2.7, but this mode does not keep it. The data size is kept, yet
    // without the offset SeekToData has to fail.
    EXPECT_EQ(0, pxLevel->GetVersion());
    EXPECT_EQ(9u, pxLevel->GetDataSize());
    EXPECT_FALSE(pxLevel->SeekToData());
    EXPECT_EQ(2, pxLevel->NumSubChunks());
    EXPECT_EQ(CFourCC("Trig"), pxLevel->GetSubChunk(1)->GetTag());
}

TEST_F(UOFRead, SubChunksAreReadOnRequestOneLevelOrAll)
{
    ASSERT_TRUE(m_xReader.Open(&m_xChannel, CUOFFileReader::kiFull, false));
    CUOFReadChunk* pxRoot = m_xReader.GetRoot();
    // NumSubChunks counts the chunks loaded so far, GetSubChunkCount the number stored in the
    // header. They differ until ReadSubChunks runs.
    EXPECT_EQ(0, pxRoot->NumSubChunks());
    EXPECT_EQ(2, pxRoot->GetSubChunkCount());
    EXPECT_EQ(2, pxRoot->ReadSubChunks(false));
    EXPECT_EQ(0, pxRoot->GetSubChunk(0)->NumSubChunks());
    // Reading again replaces what was read.
    EXPECT_EQ(2, pxRoot->ReadSubChunks(true));
    EXPECT_EQ(2, pxRoot->NumSubChunks());
    EXPECT_EQ(2, pxRoot->GetSubChunk(0)->NumSubChunks());
}

TEST_F(UOFRead, UnknownModeAndMissingChannelAreRefused)
{
    EXPECT_FALSE(m_xReader.Open(&m_xChannel, 2, true));
    EXPECT_EQ(nullptr, m_xReader.GetRoot());
    EXPECT_FALSE(m_xReader.Open(nullptr, CUOFFileReader::kiFull, true));
    CUOFFileReader xReader(&m_xChannel, CUOFFileReader::kiFull, true);
    EXPECT_NE(nullptr, xReader.GetRoot());
    xReader.Close();
    EXPECT_EQ(nullptr, xReader.GetRoot());
    EXPECT_FALSE(xReader.GetArc().IsOpen());
}

TEST_F(UOFRead, ReadsAContainerInsideAPackedBlockStream)
{
    CMemChannel xFile;
    {
        CPackedBlockChannel xPacked(32, CPackedBlockChannel::kiZlib);
        ASSERT_TRUE(xPacked.OpenWrite(&xFile));
        WriteInto(xPacked);
        ASSERT_TRUE(xPacked.Close());
    }
    CPackedBlockChannel xPacked;
    ASSERT_TRUE(xPacked.OpenRead(&xFile, "level"));
    ASSERT_TRUE(m_xReader.Open(&xPacked, CUOFFileReader::kiFull, true));
    // Headers and data lie apart, so these reads need the packed channel to seek within the
    // unpacked stream.
    EXPECT_EQ("terrain!", DataOf(m_xReader.GetRoot()->GetSubChunk(0)->GetSubChunk(0)));
    EXPECT_EQ("second", DataOf(m_xReader.GetRoot()->GetSubChunk(1)));
}

// The fixture's headers: root at 0 (version, data), LEVL at 24 (name,
// version, data), Terr at 62, Trig at 82, the second LEVL at 94 to 114; then
// 27 bytes of data.
TEST_F(UOFRead, DamagedHeadersFailWithoutATree)
{
    const Bytes viGood = Bytes_();
    ASSERT_EQ(141u, viGood.size());
    // Overwrites m_iBytes bytes at m_iOffset, lowest byte first. The offsets fit the tree built in
    // SetUp, so a change there means working them out again.
    struct Case
    {
        const char* m_pkWhat;
        size_t m_iOffset;
        uint32_t m_iValue;
        int32_t m_iBytes;
    };
    // Offsets 4, 10, 16 and 20 are the root's end, sub-chunk count, data size and data offset; 28
    // and 36 are the first LEVL's end and name length; 66 is Terr's end. An end of 100 lies inside
    // the file but past LEVL's end at 94. A count of 3 fails because the second LEVL already
    // reaches the root's end at 114.
    const Case axCases[] = {
        {"root ends beyond the channel", 4, 100000, 4},
        {"sub-chunk ends before its own header does", 28, 30, 4},
        {"sub-chunk ends back at its parent's header: a loop", 66, 24, 4},
        {"sub-chunk ends beyond its parent", 66, 100, 4},
        {"count beyond the room of the headers", 10, 65535, 2},
        {"more sub-chunks than the headers hold", 10, 3, 2},
        {"name longer than the channel", 36, 60000, 2},
        {"data beyond the channel", 20, 200, 4},
        {"data size beyond the channel", 16, 0xFFFFFF00u, 4},
        {"data offset wraps past 4 GB", 20, 0xFFFFFFF0u, 4},
    };
    for (const Case& rkCase : axCases) {
        Bytes viBytes = viGood;
        for (int32_t i = 0; i < rkCase.m_iBytes; ++i) {
            viBytes.at(rkCase.m_iOffset + static_cast<size_t>(i)) = static_cast<uint8_t>(rkCase.m_iValue >> (8 * i));
        }
        EXPECT_FALSE(OpenBytes(viBytes)) << rkCase.m_pkWhat;
        EXPECT_EQ(nullptr, m_xReader.GetRoot()) << rkCase.m_pkWhat;
    }
    // The cuts fall in the root's fixed fields, in its data size, in the first LEVL's header and
    // in the second's.
    for (size_t iCut : {size_t(5), size_t(19), size_t(30), size_t(100)}) {
        EXPECT_FALSE(OpenBytes(Bytes(viGood.begin(), viGood.begin() + static_cast<ptrdiff_t>(iCut)))) << iCut;
    }
    EXPECT_TRUE(OpenBytes(viGood));
}

TEST(UOFReadDepth, NestingBeyondTheLimitIsRefused)
{
    // The root is depth 0, and the limit itself is still accepted. The writer must manage both
    // depths, so the refusal is the reader's.
    for (int32_t iDepth : {CUOFReadChunk::kiMaxDepth, CUOFReadChunk::kiMaxDepth + 1}) {
        CUOFFileWriter xWriter;
        CUOFWriteChunk* pxChunk = &xWriter.GetRoot();
        for (int32_t i = 0; i < iDepth; ++i) {
            pxChunk = pxChunk->AddSubChunk();
        }
        pxChunk->SetData("deep", 4);
        CMemChannel xChannel;
        ASSERT_TRUE(xWriter.Write(xChannel));
        xChannel.Seek(0);
        CUOFFileReader xReader;
        EXPECT_EQ(iDepth <= CUOFReadChunk::kiMaxDepth, xReader.Open(&xChannel, CUOFFileReader::kiFull, true))
            << "depth " << iDepth;
    }
}

}  // namespace
