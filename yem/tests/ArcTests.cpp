/*
 * Runs YArc over in-memory streams in both directions, checking the exact bytes written and then
 * the values and archive mode after reading them back. Expected bytes are spelled out as literals
 * in many tests, so the stored format is pinned as well as the round trip. The ArcTest fixture
 * notes a static string memory counter before a test and compares it afterwards, so its tests are
 * leak checks too. Damaged input comes as short streams, odd stream results and impossible counts.
 * The archive must then drop to kiClosed, with memory use following the bytes delivered and not
 * the count claimed.
 */
#include "testing/tlByteStream.h"
#include "yem/DynArrayArc.h"
#include "yem/yArc.h"
#include "yem/yStr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A caller's stream over a byte vector. Reads stop at the end of the bytes;
// writes stop once the room is used up.
class TestStream : public tltest::ByteStream
{
public:
    using ByteStream::ByteStream;

    // The hook runs before the transfer, so it sees the memory the caller has already taken for
    // the bytes it is about to receive.
    int32_t Read(void* po_pTarget, int32_t p_iCount) override
    {
        ++m_iCalls;
        if (m_fnOnRead) {
            m_fnOnRead();
        }
        return ByteStream::Read(po_pTarget, p_iCount);
    }

    // Trims the request to the room left, so a write can be taken in part. With a room of 5, two
    // 4-byte writes take 4 and then 1, and the next one takes 0.
    int32_t Write(const void* p_pkSource, int32_t p_iCount) override
    {
        ++m_iCalls;
        const int32_t iTaken = ByteStream::Write(p_pkSource, std::min(p_iCount, m_iWriteRoom));
        m_iWriteRoom -= iTaken;
        return iTaken;
    }

    // Shrinks with the bytes taken; the default is large enough that tests which don't set it see
    // no short write.
    int32_t m_iWriteRoom = INT32_MAX;
    int32_t m_iCalls = 0;
    std::function<void()> m_fnOnRead;
};

// A stream whose every transfer reports the same result, as a broken or
// failing stream might.
class FixedResultStream : public CQorStream
{
public:
    // The result is handed back whatever count was asked for, and the buffer is not touched, so it
    // may be negative or larger than the request.
    explicit FixedResultStream(int32_t p_iResult) : m_iResult(p_iResult) {}
    bool IsOpen() const override { return true; }
    bool CanRead() const override { return true; }
    bool CanWrite() const override { return true; }
    int32_t Read(void*, int32_t) override { return m_iResult; }
    int32_t Write(const void*, int32_t) override { return m_iResult; }

private:
    int32_t m_iResult;
};

// Copies the count in the machine's own byte order, which matches the stored form on a
// little-endian host: 3 becomes 3, 0, 0, 0.
Bytes CountBytes(int32_t p_iCount)
{
    Bytes viBytes(4);
    std::memcpy(viBytes.data(), &p_iCount, 4);
    return viBytes;
}

// The first part is taken by value, so the caller's bytes stay as they are and calls can be nested
// to build a stream from several pieces.
Bytes Join(Bytes p_viA, const Bytes& p_kviB)
{
    p_viA.insert(p_viA.end(), p_kviB.begin(), p_kviB.end());
    return p_viA;
}

// Every test must hand back the string memory it took.
class ArcTest : public testing::Test
{
protected:
    // The counter is static and shared by the whole process, so a test can only judge the
    // difference from where it started.
    void SetUp() override { m_iBaseBytes = YStrMemCounters::ms_iBytes; }
    void TearDown() override
    {
        // The locals of the test body are already destroyed at this point, so the strings they
        // held must have been given back. Only the fixture's own archive is left to close.
        m_xArc.Close();
        EXPECT_EQ(YStrMemCounters::ms_iBytes, m_iBaseBytes) << "string memory leaked";
    }

    // Watches string memory at every read of p_rxStream.
    void WatchStrMemory(TestStream& p_rxStream)
    {
        // Keeps the highest growth over the baseline. Memory taken and returned between two reads
        // is not seen. The lambda holds this, so the stream must not be read after the fixture is
        // gone.
        p_rxStream.m_fnOnRead = [this] {
            m_iPeakStrBytes = std::max(m_iPeakStrBytes, YStrMemCounters::ms_iBytes - m_iBaseBytes);
        };
    }

    // Gives the stored form of a value, using its own archive so that m_xArc keeps its state. The
    // value is a non-const reference because the same entry function also serves reading. The open
    // check comes before Close, as a short write would have closed the archive earlier.
    template <class T>
    Bytes Written(T& p_rxValue)
    {
        TestStream xOut;
        YArc xArc;
        xArc.OpenWrite(&xOut);
        DoYArcEntry(xArc, p_rxValue);
        EXPECT_TRUE(xArc.IsOpen());
        xArc.Close();
        return xOut.m_viBytes;
    }

    YArc m_xArc;
    int32_t m_iBaseBytes = 0;
    // Carries over from one watched stream to the next, so a test that measures several must set
    // it back to 0.
    int32_t m_iPeakStrBytes = 0;
};

// ---- transfers and modes ----

using ArcStreamTest = ArcTest;

TEST_F(ArcStreamTest, ShortReadDropsToClosedAfterReportingTheBytesDelivered)
{
    TestStream xIn({1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(m_xArc.OpenRead(&xIn));
    uint8_t acBuf[4] = {0, 0, 0, 0};
    EXPECT_EQ(m_xArc.DoData(acBuf, 4), 4);
    // Only 2 of the 6 bytes are left for this request. The caller gets them and their number, and
    // the archive closes itself.
    EXPECT_EQ(m_xArc.DoData(acBuf, 4), 2);
    EXPECT_EQ(m_xArc.GetMode(), YArc::kiClosed);
    EXPECT_EQ(acBuf[0], 5);
    EXPECT_EQ(acBuf[1], 6);
    const int32_t iCalls = xIn.m_iCalls;
    EXPECT_EQ(m_xArc.DoData(acBuf, 4), 0);
    EXPECT_EQ(xIn.m_iCalls, iCalls) << "a dropped archive must not touch its stream";
    // The counter adds up what was requested, not what was moved: three requests of 4 make 12,
    // although 6 bytes arrived and the last request never reached the stream.
    EXPECT_EQ(m_xArc.GetByteCount(), 12);
}

TEST_F(ArcStreamTest, ShortWriteDropsToClosedAndReportsTheBytesTaken)
{
    TestStream xOut;
    // The first write of 4 leaves room for 1, so the second is cut to one byte and closes the
    // archive. The stream ends up with five bytes.
    xOut.m_iWriteRoom = 5;
    ASSERT_TRUE(m_xArc.OpenWrite(&xOut));
    uint8_t acBuf[4] = {9, 8, 7, 6};
    EXPECT_EQ(m_xArc.DoData(acBuf, 4), 4);
    EXPECT_EQ(m_xArc.DoData(acBuf, 4), 1);
    EXPECT_FALSE(m_xArc.IsOpen());
    EXPECT_EQ(m_xArc.DoData(acBuf, 4), 0);
    EXPECT_EQ(xOut.m_viBytes, (Bytes{9, 8, 7, 6, 9}));
}

TEST_F(ArcStreamTest, ClosedArchiveMovesNothingButCountsTheRequest)
{
    uint8_t acBuf[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(m_xArc.DoData(acBuf, 5), 0);
    EXPECT_EQ(m_xArc.DoData(acBuf, 3), 0);
    // 5 + 3 requested bytes, none of them moved. Close below sets this counter back to 0 but keeps
    // the version.
    EXPECT_EQ(m_xArc.GetByteCount(), 8);
    EXPECT_EQ(acBuf[0], 1);
    m_xArc.SetVersion(0x50000);
    // Close answers with the mode the archive was in, which is 0 for one that was never opened;
    // the next test sees kiReading and kiWriting.
    EXPECT_EQ(m_xArc.Close(), 0);
    EXPECT_EQ(m_xArc.GetByteCount(), 0);
    EXPECT_EQ(m_xArc.GetVersion(), 0x50000) << "the version outlives Close";
}

TEST_F(ArcStreamTest, CloseLeavesTheCallersStreamUsable)
{
    // Two 4-byte integers, 1 and 2. Close neither rewinds the stream nor ends it, so the second
    // OpenRead starts at byte 4 and finds the 2.
    TestStream xIn({1, 0, 0, 0, 2, 0, 0, 0});
    int32_t iValue = 0;
    ASSERT_TRUE(m_xArc.OpenRead(&xIn));
    DoYArc(m_xArc, iValue);
    EXPECT_EQ(m_xArc.Close(), YArc::kiReading);
    EXPECT_FALSE(m_xArc.IsOpen());
    ASSERT_TRUE(m_xArc.OpenRead(&xIn));
    DoYArc(m_xArc, iValue);
    EXPECT_EQ(iValue, 2) << "the stream continues where the first archive left it";
    EXPECT_TRUE(m_xArc.Reading());

    TestStream xOut;
    // m_xArc is still reading from xIn here; OpenWrite switches it over without a Close in
    // between.
    ASSERT_TRUE(m_xArc.OpenWrite(&xOut));
    EXPECT_EQ(m_xArc.Close(), YArc::kiWriting);
}

TEST_F(ArcStreamTest, StreamResultsOutsideTheRequestAreBounded)
{
    // A memory channel answers -1 past its end; a faulty one may claim more
    // than it was asked for.
    struct Case
    {
        int32_t m_iStreamResult;
        int32_t m_iExpected;
        int32_t m_iMode;
    };
    // With 4 bytes requested, -1 counts as nothing delivered and 2 as a short transfer, and both
    // close the archive. A claim of 9 is cut to 4, which is a complete transfer, so the archive
    // stays open.
    const Case kaxCases[] = {{-1, 0, YArc::kiClosed}, {2, 2, YArc::kiClosed}, {9, 4, YArc::kiReading}};
    for (const Case& krCase : kaxCases) {
        FixedResultStream xStream(krCase.m_iStreamResult);
        uint8_t acBuf[4] = {};
        YArc xArc;
        xArc.OpenRead(&xStream);
        EXPECT_EQ(xArc.DoData(acBuf, 4), krCase.m_iExpected) << krCase.m_iStreamResult;
        EXPECT_EQ(xArc.GetMode(), krCase.m_iMode) << krCase.m_iStreamResult;
        // Opening again revives an archive that the read above may have closed, so both directions
        // can share one object.
        xArc.OpenWrite(&xStream);
        EXPECT_EQ(xArc.DoData(acBuf, 4), krCase.m_iExpected) << krCase.m_iStreamResult;
        // The table names the mode for reading; an archive that survives a write is in kiWriting
        // instead.
        EXPECT_EQ(xArc.GetMode(), krCase.m_iMode == YArc::kiClosed ? YArc::kiClosed : YArc::kiWriting);
    }
}

TEST_F(ArcStreamTest, RefusesNullStreamsAndTransfersBeyondTheResultRange)
{
    EXPECT_FALSE(m_xArc.OpenRead(static_cast<CQorStream*>(nullptr)));
    EXPECT_FALSE(m_xArc.OpenWrite(static_cast<CQorStream*>(nullptr)));
    EXPECT_FALSE(m_xArc.IsOpen());

    TestStream xIn(Bytes(16, 0));
    ASSERT_TRUE(m_xArc.OpenRead(&xIn));
    uint8_t cByte = 0;
    // 0x80000000 is one more than an int32_t result can report. The request has to be refused
    // before the stream is called, since the buffer here holds a single byte.
    EXPECT_EQ(m_xArc.DoData(&cByte, 0x80000000u), 0);
    EXPECT_FALSE(m_xArc.IsOpen());
    EXPECT_EQ(xIn.m_iCalls, 0);
}

// ---- fixed-width values ----

enum class TestKind : int32_t
{
    // The int32_t base makes the enum travel as four bytes: 7, 0, 0, 0. A non-zero value can be
    // told from the TestKind{} used to reset it.
    kA = 7
};

TEST_F(ArcTest, PlainValuesTravelAsTheirLittleEndianBytes)
{
    int8_t i8 = -2;
    uint8_t u8 = 200;
    int16_t i16 = -3;
    uint16_t u16 = 0xBEEF;
    int32_t i32 = 0x12345678;
    uint32_t u32 = 0xFFFFFFFEu;
    int64_t i64 = -2;
    uint64_t u64 = 0x0102030405060708ull;
    float f = 1.5f;
    double d = -2.0;
    bool bTrue = true;
    bool bFalse = false;
    char c = 'z';
    TestKind eKind = TestKind::kA;
    // One lambda serves both directions, because the archive's mode decides whether a value is
    // stored or loaded. That keeps the order of the fields the same on both sides.
    const auto fnAll = [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, i8);
        DoYArc(p_rxArc, u8);
        DoYArc(p_rxArc, i16);
        DoYArc(p_rxArc, u16);
        DoYArc(p_rxArc, i32);
        DoYArc(p_rxArc, u32);
        DoYArc(p_rxArc, i64);
        DoYArc(p_rxArc, u64);
        DoYArc(p_rxArc, f);
        DoYArc(p_rxArc, d);
        DoYArc(p_rxArc, bTrue);
        DoYArc(p_rxArc, bFalse);
        DoYArc(p_rxArc, c);
        DoYArc(p_rxArc, eKind);
    };
    TestStream xOut;
    m_xArc.OpenWrite(&xOut);
    fnAll(m_xArc);
    // 49 bytes with no padding between values. For example, -3 as int16_t is FD FF, 1.5f is
    // 0x3FC00000 and so 00 00 C0 3F, and -2.0 is seven zero bytes followed by C0.
    const Bytes kviExpected = {0xFE, 200,  0xFD, 0xFF, 0xEF, 0xBE, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF,
                               0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 8,    7,    6,    5,
                               4,    3,    2,    1,    0,    0,    0xC0, 0x3F, 0,    0,    0,    0,    0,
                               0,    0,    0xC0, 1,    0,    'z',  7,    0,    0,    0};
    EXPECT_EQ(xOut.m_viBytes, kviExpected);

    // Every variable gets a value other than the stored one, so a check can pass only if the read
    // filled it in. This is why bFalse is set to true.
    i8 = 0, u8 = 0, i16 = 0, u16 = 0, i32 = 0, u32 = 0, i64 = 0, u64 = 0, f = 0, d = 0;
    bTrue = false, bFalse = true, c = 0, eKind = TestKind{};
    TestStream xIn(kviExpected);
    m_xArc.OpenRead(&xIn);
    fnAll(m_xArc);
    EXPECT_TRUE(m_xArc.Reading());
    EXPECT_EQ(i8, -2);
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(u32, 0xFFFFFFFEu);
    EXPECT_EQ(i64, -2);
    EXPECT_EQ(u64, 0x0102030405060708ull);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -2.0);
    EXPECT_TRUE(bTrue);
    EXPECT_FALSE(bFalse);
    EXPECT_EQ(eKind, TestKind::kA);
}

TEST_F(ArcTest, BoolReadsAnyNonZeroByteAsTrueAndKeepsItsValueOnAShortRead)
{
    TestStream xIn({0x80});
    bool bValue = false;
    m_xArc.OpenRead(&xIn);
    DoYArc(m_xArc, bValue);
    EXPECT_TRUE(bValue);
    // The stream is empty now. The failed read closes the archive and leaves the earlier true in
    // place.
    DoYArc(m_xArc, bValue);
    EXPECT_TRUE(bValue);
    EXPECT_FALSE(m_xArc.IsOpen());
}

// ---- strings ----

using ArcStringTest = ArcTest;

TEST_F(ArcStringTest, TravelsAsCountAndTerminatedText)
{
    struct Case
    {
        YStr m_xText;
        Bytes m_viBytes;
        bool m_bNullAfterRead;
    };
    // The count includes the terminating zero, so "abc" is stored as 4. A null string and an empty
    // one share the form count 1 plus one zero byte, and both come back with a null buffer.
    const Case kaxCases[] = {
        {YStr(), {1, 0, 0, 0, 0}, true},
        {YStr("x").Mid(0, 0), {1, 0, 0, 0, 0}, true},
        {YStr("abc"), {4, 0, 0, 0, 'a', 'b', 'c', 0}, false},
    };
    for (const Case& krCase : kaxCases) {
        YStr xText = krCase.m_xText;
        EXPECT_EQ(Written(xText), krCase.m_viBytes) << krCase.m_xText.c_str();

        TestStream xIn(krCase.m_viBytes);
        // Starts with text so that a null buffer after the read shows the old content was dropped.
        YStr xRead("previous");
        YArc xArc;
        xArc.OpenRead(&xIn);
        xRead.DoYArc(xArc);
        EXPECT_TRUE(xArc.Reading());
        EXPECT_EQ(xIn.m_iPos, krCase.m_viBytes.size()) << "every byte consumed";
        EXPECT_EQ(xRead.GetStrBuffer() == nullptr, krCase.m_bNullAfterRead);
        EXPECT_STREQ(xRead.c_str(), krCase.m_xText.c_str());
        if (!krCase.m_bNullAfterRead) {
            // Reading doesn't work out the length; -1 marks it as unknown. This is checked before
            // GetLength is asked to measure the text.
            EXPECT_EQ(xRead.GetStrBuffer()->m_iLength, -1) << "length left to be measured";
            // For "abc" the stored form has 8 bytes. Less the 4 of the count and plus 2, the
            // capacity must be at least 6.
            EXPECT_GE(xRead.GetStrBuffer()->m_iCapacity, static_cast<int32_t>(krCase.m_viBytes.size()) - 4 + 2);
            EXPECT_EQ(xRead.GetLength(), 3);
        }
    }
}

TEST_F(ArcStringTest, TextWithoutItsZeroStaysTerminated)
{
    // The count of 3 covers the letters alone, so no zero arrives and the reader has to supply the
    // terminator itself.
    TestStream xIn(Join(CountBytes(3), {'a', 'b', 'c'}));
    YStr xRead;
    m_xArc.OpenRead(&xIn);
    DoYArc(m_xArc, xRead);
    EXPECT_TRUE(m_xArc.Reading());
    EXPECT_STREQ(xRead.c_str(), "abc");
}

TEST_F(ArcStringTest, RefusesCountsBelowOneOrBeyondAnyStringWithoutAllocating)
{
    // 0 is refused because even an empty string is stored with count 1. The last two are positive
    // but larger than a string may be. The bytes behind the count are there to show that none of
    // them is consumed.
    for (const int32_t iCount : {0, -1, INT32_MIN, 0x7FFFFFF0, INT32_MAX}) {
        TestStream xIn(Join(CountBytes(iCount), {'a', 'b', 0, 0, 0, 0, 0, 0}));
        YStr xRead("kept");
        // Taken after "kept" has its memory, so any difference comes from the read itself.
        const int32_t iBytesBefore = YStrMemCounters::ms_iBytes;
        YArc xArc;
        xArc.OpenRead(&xIn);
        DoYArc(xArc, xRead);
        EXPECT_EQ(xArc.GetMode(), YArc::kiClosed) << iCount;
        EXPECT_EQ(YStrMemCounters::ms_iBytes, iBytesBefore) << iCount;
        EXPECT_STREQ(xRead.c_str(), "kept") << iCount;
        EXPECT_EQ(xIn.m_iPos, 4u) << "nothing read past a refused count";
    }
}

TEST_F(ArcStringTest, HugeCountInAShortStreamCostsLittleMoreThanWhatArrives)
{
    // The count claims 256 MiB while the stream holds 100 bytes or 3 MiB. Memory may therefore
    // grow only as data arrives: for 100 bytes the limit below is 100 + 1048576 + 65536.
    for (const int32_t iDelivered : {100, 3 << 20}) {
        TestStream xIn(Join(CountBytes(0x10000000), Bytes(static_cast<size_t>(iDelivered), 'q')));
        WatchStrMemory(xIn);
        m_iPeakStrBytes = 0;
        YStr xRead;
        YArc xArc;
        xArc.OpenRead(&xIn);
        DoYArc(xArc, xRead);
        EXPECT_EQ(xArc.GetMode(), YArc::kiClosed);
        EXPECT_LE(m_iPeakStrBytes, iDelivered + (1 << 20) + (64 << 10)) << iDelivered;
        // Unlike a refused count, a short stream does replace the string: the part that arrived is
        // kept and terminated.
        EXPECT_EQ(xRead.GetLength(), iDelivered) << "the bytes that did arrive";
    }
}

TEST_F(ArcStringTest, LongTextsSurviveTheRoundTrip)
{
    // The extra 17 keeps the length from being a multiple of a round block size, so a last, partly
    // filled block is covered too.
    std::string sText((5 << 20) + 17, ' ');
    for (size_t i = 0; i < sText.size(); ++i) {
        // The pattern repeats after 23 letters. Since 23 shares no factor with a power of two, a
        // block of such a size that is lost or doubled would shift the text and show up in the
        // comparison.
        sText[i] = static_cast<char>('a' + i % 23);
    }
    YStr xText(sText.c_str());
    TestStream xStream(Written(xText));
    // Four bytes of count and the terminating zero come on top of the text.
    ASSERT_EQ(xStream.m_viBytes.size(), sText.size() + 5);
    YStr xRead;
    m_xArc.OpenRead(&xStream);
    DoYArc(m_xArc, xRead);
    EXPECT_TRUE(m_xArc.Reading());
    EXPECT_EQ(xStream.m_iPos, xStream.m_viBytes.size());
    EXPECT_TRUE(xRead == xText);
}

TEST_F(ArcStringTest, ClosedArchiveLeavesTheStringAlone)
{
    YStr xText("same");
    DoYArc(m_xArc, xText);
    EXPECT_STREQ(xText.c_str(), "same");
    // DoData counts requests even on a closed archive, so 0 here means the string code made none.
    EXPECT_EQ(m_xArc.GetByteCount(), 0);
}

// ---- arrays ----

// Heap policy that remembers the largest block asked for.
struct PeakHeap
{
    // Shared by all arrays that use this policy, so a test sets it to 0 before it measures.
    static inline size_t ms_iLargest = 0;
    // The size is noted before the call, so a request counts whether or not it succeeds. A null
    // block makes realloc act as malloc.
    static void* Realloc(void* p_pBlock, size_t p_iBytes)
    {
        ms_iLargest = std::max(ms_iLargest, p_iBytes);
        return std::realloc(p_pBlock, p_iBytes);
    }
    static void Free(void* p_pBlock) { std::free(p_pBlock); }
};

// 16-byte value with its own form: two 8-byte transfers.
struct Pair64
{
    uint64_t m_iLow = 0;
    uint64_t m_iHigh = 0;
    // Low half first, in both directions. The leading :: is needed because this member hides the
    // free functions of the same name.
    void DoYArc(YArc& p_rxArc)
    {
        ::DoYArc(p_rxArc, m_iLow);
        ::DoYArc(p_rxArc, m_iHigh);
    }
};

using ArcArrayTest = ArcTest;
using IntArray = DynArray<int32_t>;

std::vector<int32_t> ValuesOf(const IntArray& p_krArray)
{
    return std::vector<int32_t>(p_krArray.begin(), p_krArray.end());
}

TEST_F(ArcArrayTest, ReadingSetsTheArrayToTheStoredCount)
{
    IntArray xStored;
    for (int32_t i : {10, 20, 30}) {
        xStored.AddEntry(i);
    }
    const Bytes kviBytes = Written(xStored);
    EXPECT_EQ(kviBytes, (Bytes{3, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0}));

    // Starts above, at zero and below the stored count of 3, so the read has to shrink the array,
    // fill it from nothing and extend it.
    for (int32_t iBefore : {5, 0, 2}) {
        IntArray xRead;
        xRead.SetArraySize(iBefore);
        TestStream xIn(kviBytes);
        YArc xArc;
        xArc.OpenRead(&xIn);
        xRead.DoYArc(xArc);
        EXPECT_TRUE(xArc.Reading()) << iBefore;
        EXPECT_EQ(ValuesOf(xRead), (std::vector<int32_t>{10, 20, 30})) << iBefore;
    }
}

TEST_F(ArcArrayTest, EmptyArrayIsASingleZeroCount)
{
    IntArray xEmpty;
    EXPECT_EQ(Written(xEmpty), (Bytes{0, 0, 0, 0}));
    IntArray xRead;
    // Four entries beforehand, so the stored 0 must actively empty the array.
    xRead.SetArraySize(4);
    TestStream xIn({0, 0, 0, 0});
    m_xArc.OpenRead(&xIn);
    DoYArc(m_xArc, xRead);
    EXPECT_TRUE(m_xArc.Reading());
    EXPECT_EQ(xRead.NumEntries(), 0);
}

TEST_F(ArcArrayTest, EntriesTravelInTheirOwnForm)
{
    DynArray<YStr> xTexts;
    xTexts.AddEntry("ab");
    xTexts.AddEntry(YStr());
    // After the array count of 2 comes "ab" as count 3 with its zero, then the null string as
    // count 1 with a zero.
    EXPECT_EQ(Written(xTexts), (Bytes{2, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 0, 1, 0, 0, 0, 0}));

    DynArray<Pair64> xPairs;
    xPairs.AddEntry(Pair64{1, 2});
    TestStream xOut;
    m_xArc.OpenWrite(&xOut);
    DoYArc(m_xArc, xPairs);
    // Three writes prove that the entry went through Pair64::DoYArc; a raw copy of the 16 bytes
    // would have taken two. The size is 4 + 16 = 20.
    EXPECT_EQ(xOut.m_iCalls, 3) << "count, then two 8-byte halves";
    EXPECT_EQ(xOut.m_viBytes.size(), 20u);

    DynArray<DynArray<YStr>> xNested;
    // The first inner array stays empty, so its bare zero count must not shift the reading of the
    // second one.
    xNested.NewEntry();
    xNested.NewEntry();
    xNested[1].AddEntry("deep");
    TestStream xStream(Written(xNested));
    DynArray<DynArray<YStr>> xRead;
    m_xArc.OpenRead(&xStream);
    DoYArc(m_xArc, xRead);
    EXPECT_TRUE(m_xArc.Reading());
    ASSERT_EQ(xRead.NumEntries(), 2);
    EXPECT_EQ(xRead[0].NumEntries(), 0);
    ASSERT_EQ(xRead[1].NumEntries(), 1);
    EXPECT_STREQ(xRead[1][0].c_str(), "deep");
}

TEST_F(ArcArrayTest, NegativeCountIsRefusedAndTheArrayKept)
{
    IntArray xRead;
    xRead.AddEntry(42);
    // The four bytes after the count would make a valid entry, so the array keeps its 42 because
    // of the refusal and not for lack of data.
    TestStream xIn(Join(CountBytes(-1), {1, 0, 0, 0}));
    m_xArc.OpenRead(&xIn);
    DoYArc(m_xArc, xRead);
    EXPECT_FALSE(m_xArc.IsOpen());
    EXPECT_EQ(ValuesOf(xRead), (std::vector<int32_t>{42}));
}

TEST_F(ArcArrayTest, HugeCountInAShortStreamCostsLittleMemory)
{
    DynArray<int32_t, 16, PeakHeap> xRead;
    PeakHeap::ms_iLargest = 0;
    // Nine bytes follow a count of over two thousand million: two whole integers and one byte of a
    // third. The array must grow with the data, not to the count.
    TestStream xIn(Join(CountBytes(0x7FFFFFF0), {5, 0, 0, 0, 6, 0, 0, 0, 7}));
    m_xArc.OpenRead(&xIn);
    DoYArc(m_xArc, xRead);
    EXPECT_FALSE(m_xArc.IsOpen());
    EXPECT_LE(PeakHeap::ms_iLargest, 8192u);
    // At least 2, because the test leaves open whether the entry that arrived in part is counted.
    ASSERT_GE(xRead.NumEntries(), 2);
    EXPECT_EQ(xRead[0], 5);
    EXPECT_EQ(xRead[1], 6);

    DynArray<YStr> xTexts;
    // Claims 0x40000000 strings but holds one, "a" with its zero. The archive closes when the
    // count of the second string can't be read, and the first string stays.
    TestStream xTextIn(Join(CountBytes(0x40000000), Join(CountBytes(2), {'a', 0})));
    WatchStrMemory(xTextIn);
    YArc xArc;
    xArc.OpenRead(&xTextIn);
    DoYArc(xArc, xTexts);
    EXPECT_FALSE(xArc.IsOpen());
    EXPECT_LE(m_iPeakStrBytes, 64 << 10);
    ASSERT_GE(xTexts.NumEntries(), 1);
    EXPECT_STREQ(xTexts[0].c_str(), "a");
}

TEST_F(ArcArrayTest, LargeArraysSurviveTheRoundTrip)
{
    IntArray xStored;
    // 2800000 bytes of entries, far more than the small arrays above, to cover reading in more
    // than one step.
    xStored.SetArraySize(700000);
    for (int32_t i = 0; i < xStored.NumEntries(); ++i) {
        // Gives -5, 2, 9 and so on. No value occurs twice, so an entry in the wrong place shows up
        // in the comparison.
        xStored[i] = i * 7 - 5;
    }
    TestStream xStream(Written(xStored));
    IntArray xRead;
    xRead.SetArraySize(3);
    m_xArc.OpenRead(&xStream);
    DoYArc(m_xArc, xRead);
    EXPECT_TRUE(m_xArc.Reading());
    EXPECT_EQ(xStream.m_iPos, xStream.m_viBytes.size());
    EXPECT_EQ(ValuesOf(xRead), ValuesOf(xStored));
}

}  // namespace
