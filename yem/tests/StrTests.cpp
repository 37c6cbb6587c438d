/*
 * Checks a reference-counted, copy-on-write string: its buffer layout and growth, its cached
 * length, and the results of its substring, search, change, compare, hash, format and split
 * operations. A common fixture notes the string memory counters before a test and compares them
 * afterwards, so the tests built on it are leak tests as well. Larger groups run from tables whose
 * rows hold a lambda and the expected outcome. Much depends on telling the null string, which has
 * no buffer, from a zero-length string, which has one.
 */
#include "yem/yStr.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Every test must hand back all string memory it took: this catches lost or
// doubled references in whichever operation the test drives.
class StrTest : public testing::Test
{
protected:
    // The counters cover the whole process, so each test measures against its own starting level
    // rather than zero.
    void SetUp() override
    {
        m_iBaseBytes = YStrMemCounters::ms_iBytes;
        m_iBaseBlocks = YStrMemCounters::ms_iBlocks;
    }
    // Runs after the test body has returned, when the strings local to it are already destroyed.
    void TearDown() override
    {
        EXPECT_EQ(YStrMemCounters::ms_iBytes, m_iBaseBytes) << "string memory leaked or freed twice";
        EXPECT_EQ(YStrMemCounters::ms_iBlocks, m_iBaseBlocks);
    }
    // Bytes taken since SetUp; with the block count it tells one large buffer from several small
    // ones.
    int32_t BytesInUse() const { return YStrMemCounters::ms_iBytes - m_iBaseBytes; }
    int32_t BlocksInUse() const { return YStrMemCounters::ms_iBlocks - m_iBaseBlocks; }

    int32_t m_iBaseBytes = 0;
    int32_t m_iBaseBlocks = 0;
};

// A string whose buffer exists but holds no characters.
YStr ZeroLength()
{
    // Mid with a count of 0 returns a buffer without text, whereas building from "" gives the null
    // string; tests of the difference need this detour.
    return YStr("x").Mid(0, 0);
}

// Counts 16-byte units: a 12-byte header plus the capacity, so capacity 4 is 1 unit and 20 is 2.
// The string must have a buffer, as the pointer is used unchecked.
int32_t UnitsOf(const YStr& p_krStr)
{
    return (p_krStr.GetStrBuffer()->m_iCapacity + 12) / 16;
}

// The cached length, once computed, must agree with the terminated text.
void ExpectConsistent(const YStr& p_krStr)
{
    const YStrBuffer* pkBuf = p_krStr.GetStrBuffer();
    if (pkBuf == nullptr) {
        return;
    }
    // Strictly less, because the terminating zero needs a byte of the capacity too.
    ASSERT_LT(p_krStr.GetLength(), pkBuf->m_iCapacity);
    EXPECT_EQ(static_cast<size_t>(p_krStr.GetLength()), std::strlen(p_krStr.c_str()));
}

// Array with the two operations Split needs.
struct StrList
{
    std::vector<YStr> m_vxItems;
    // Split can empty the array through this; the resize destroys the strings that no longer fit.
    void SetArraySize(int32_t p_iCount) { m_vxItems.resize(static_cast<size_t>(p_iCount)); }
    int32_t AddEntry(const YStr& p_krStr)
    {
        m_vxItems.push_back(p_krStr);
        return static_cast<int32_t>(m_vxItems.size()) - 1;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> vsTexts;
        for (const YStr& krStr : m_vxItems) {
            vsTexts.emplace_back(krStr.c_str());
        }
        return vsTexts;
    }
};

// ---- buffer layout and memory ----

using StrBufferTest = StrTest;

TEST_F(StrBufferTest, StringIsOnePointerToHeaderThenText)
{
    // The string object holds nothing but the buffer pointer; reference count, capacity and length
    // sit in the buffer, where copies share them.
    static_assert(sizeof(YStr) == sizeof(void*));
    const YStr kxStr("abc");
    const YStrBuffer* pkBuf = kxStr.GetStrBuffer();
    ASSERT_NE(pkBuf, nullptr);
    EXPECT_EQ(kxStr.c_str(), reinterpret_cast<const char*>(pkBuf) + 12);
    EXPECT_EQ(pkBuf->m_iRefCount, 1);
    // Three characters and the zero need 4 bytes, which with the 12-byte header fill exactly one
    // 16-byte unit.
    EXPECT_EQ(pkBuf->m_iCapacity, 4);
    EXPECT_EQ(pkBuf->m_iLength, 3);
}

TEST_F(StrBufferTest, CapacityForNeedFillsWholeSixteenByteUnits)
{
    struct Band
    {
        int32_t m_iFirst, m_iLast, m_iCapacity;
    };
    // The need includes the terminating zero, and the capacity is 16 times the units less 12. A
    // need of 5 makes 17 bytes with the header, so it takes 2 units and gets 20; a need of 20
    // still fits them.
    const Band kaxBands[] = {{1, 4, 4}, {5, 20, 20}, {21, 36, 36}, {37, 52, 52}, {53, 68, 68}};
    for (const Band& krBand : kaxBands) {
        for (int32_t n = krBand.m_iFirst; n <= krBand.m_iLast; ++n) {
            EXPECT_EQ(YStr::CapacityFor(n), krBand.m_iCapacity) << "need " << n;
            const YStr kxStr(std::string(static_cast<size_t>(n - 1), 'q').c_str());
            // A need of 1 is the empty text, which has no buffer to look at.
            if (n > 1) {
                EXPECT_EQ(kxStr.GetStrBuffer()->m_iCapacity, krBand.m_iCapacity) << "need " << n;
            }
        }
    }
}

// Building from a single char takes capacity 20, although the character and its zero would fit the
// 4 bytes of one unit.
TEST_F(StrBufferTest, OneCharacterStringTakesTwoUnits)
{
    const YStr kxChar('x');
    EXPECT_EQ(BytesInUse(), 32);
    EXPECT_EQ(BlocksInUse(), 1);
    EXPECT_EQ(kxChar.GetStrBuffer()->m_iCapacity, 20);
    EXPECT_STREQ(kxChar.c_str(), "x");
    EXPECT_EQ(kxChar.GetLength(), 1);
}

TEST_F(StrBufferTest, CopiesCostNoMemoryAndLastReleaseFreesBuffer)
{
    {
        const YStr kxA("shared text");
        const YStr kxB(kxA);
        YStr xC;
        xC = kxB;
        EXPECT_EQ(BlocksInUse(), 1);
        // Eleven characters, the zero and the header make 24 bytes, rounded up to two units; the
        // two further strings add nothing.
        EXPECT_EQ(BytesInUse(), 32);
        EXPECT_EQ(kxA.GetStrBuffer()->m_iRefCount, 3);
    }
    EXPECT_EQ(BytesInUse(), 0);
    EXPECT_EQ(BlocksInUse(), 0);
}

TEST_F(StrBufferTest, GrowingInPlaceMovesCountersInWholeUnits)
{
    YStr xStr;
    for (int i = 0; i < 100; ++i) {
        xStr += static_cast<char>('a' + i % 26);
        // One block throughout: a regrown buffer replaces the old one and does not stand beside
        // it.
        ASSERT_EQ(BlocksInUse(), 1);
        ASSERT_EQ(BytesInUse() % 16, 0);
        ASSERT_EQ(BytesInUse(), UnitsOf(xStr) * 16) << "after " << i + 1 << " characters";
    }
    EXPECT_EQ(xStr.GetLength(), 100);
    // Empty gives the buffer back at once and leaves the null string, not a zero-length one.
    xStr.Empty();
    EXPECT_EQ(xStr.GetStrBuffer(), nullptr);
    EXPECT_EQ(BytesInUse(), 0);
}

TEST_F(StrBufferTest, NullAndEmptyTextAreTheNullString)
{
    const YStr kxFromEmpty("");
    const YStr kxFromNull(static_cast<const char*>(nullptr));
    for (const YStr* pkStr : {&kxFromEmpty, &kxFromNull}) {
        EXPECT_EQ(pkStr->GetStrBuffer(), nullptr);
        EXPECT_EQ(pkStr->GetLength(), 0);
        EXPECT_TRUE(pkStr->IsEmpty());
        EXPECT_STREQ(pkStr->c_str(), "");
        // A string without a buffer and one with an empty buffer are equal. The temporary is gone
        // at the end of the statement, so it does not disturb the byte count below.
        EXPECT_TRUE(*pkStr == YStr("hello").Mid(0, 0));
    }
    EXPECT_EQ(BytesInUse(), 0);
}

// ---- copy on write and the cached length ----

using StrCopyOnWriteTest = StrTest;

TEST_F(StrCopyOnWriteTest, ChangingACopyLeavesTheSourceAlone)
{
    const YStr kxSource("hello");
    YStr xCopy = kxSource;
    EXPECT_EQ(xCopy.GetStrBuffer(), kxSource.GetStrBuffer());
    EXPECT_EQ(kxSource.GetStrBuffer()->m_iRefCount, 2);

    // Writing to a shared buffer first gives the copy its own; the source's count drops back to 1.
    xCopy.SetAt(0, 'X');
    EXPECT_STREQ(kxSource.c_str(), "hello");
    EXPECT_STREQ(xCopy.c_str(), "Xello");
    EXPECT_NE(xCopy.GetStrBuffer(), kxSource.GetStrBuffer());
    EXPECT_EQ(kxSource.GetStrBuffer()->m_iRefCount, 1);
    EXPECT_EQ(xCopy.GetStrBuffer()->m_iRefCount, 1);
}

TEST_F(StrCopyOnWriteTest, EveryChangingOperationUnsharesFirst)
{
    struct Change
    {
        const char* m_pkName;
        std::function<void(YStr&)> m_fnApply;
    };
    // Each change has to alter "  Abc,abc  ", or the check that the copy differs would fail.
    // Remove('b'), for example, leaves "  Ac,ac  ".
    const Change kaxChanges[] = {
        {"SetAt", [](YStr& s) { s.SetAt(2, 'X'); }},
        {"+= YStr", [](YStr& s) { s += YStr("zz"); }},
        {"+= char", [](YStr& s) { s += 'z'; }},
        {"Append", [](YStr& s) { s.Append("zz"); }},
        {"Insert char", [](YStr& s) { s.Insert(0, 'z'); }},
        {"Insert text", [](YStr& s) { s.Insert(1, "zz"); }},
        {"Delete", [](YStr& s) { s.Delete(0, 3); }},
        {"Remove", [](YStr& s) { s.Remove('b'); }},
        {"Replace char", [](YStr& s) { s.Replace('a', 'q'); }},
        {"Replace text", [](YStr& s) { s.Replace("bc", "Q"); }},
        {"TrimLeft", [](YStr& s) { s.TrimLeft(); }},
        {"TrimRight char", [](YStr& s) { s.TrimRight(' '); }},
        {"TrimLeft set", [](YStr& s) { s.TrimLeft(" A"); }},
        {"MakeLower", [](YStr& s) { s.MakeLower(); }},
        {"MakeUpper", [](YStr& s) { s.MakeUpper(); }},
        {"Format", [](YStr& s) { s.Format("%d", 42); }},
        {"GetBuffer", [](YStr& s) { std::strcpy(s.GetBuffer(3), "xyz"); }},
        {"ToLower of the copy", [](YStr& s) { s = s.ToLower(); }},
    };
    for (const Change& krChange : kaxChanges) {
        const YStr kxSource("  Abc,abc  ");
        // Noted before the copy is made: afterwards the source must still have this very buffer,
        // with the copy's reference gone.
        const YStrBuffer* pkBuf = kxSource.GetStrBuffer();
        YStr xCopy = kxSource;
        krChange.m_fnApply(xCopy);
        EXPECT_STREQ(kxSource.c_str(), "  Abc,abc  ") << krChange.m_pkName;
        EXPECT_EQ(kxSource.GetStrBuffer(), pkBuf) << krChange.m_pkName;
        EXPECT_EQ(pkBuf->m_iRefCount, 1) << krChange.m_pkName;
        EXPECT_STRNE(xCopy.c_str(), "  Abc,abc  ") << krChange.m_pkName;
        ExpectConsistent(xCopy);
    }
}

// An operation that finds nothing to change must not unshare, which would cost a buffer for no
// gain. Delete(7, 1) starts past the end of the five characters and so just reports the length 5.
TEST_F(StrCopyOnWriteTest, OperationsWithNothingToDoKeepTheBufferShared)
{
    const YStr kxSource("abcab");
    YStr xCopy = kxSource;
    EXPECT_EQ(xCopy.Replace("zz", "y"), 0);
    EXPECT_EQ(xCopy.Replace('z', 'y'), 0);
    EXPECT_EQ(xCopy.Remove('z'), 0);
    EXPECT_EQ(xCopy.Delete(7, 1), 5);
    xCopy.TrimLeft();
    xCopy.TrimRight("xyz");
    xCopy.SetAt(9, 'q');
    EXPECT_EQ(xCopy.GetStrBuffer(), kxSource.GetStrBuffer());
    EXPECT_EQ(kxSource.GetStrBuffer()->m_iRefCount, 2);
}

TEST_F(StrCopyOnWriteTest, CachedLengthIsUnknownUntilAsked)
{
    YStr xStr;
    // The caller writes straight into the buffer, so the string cannot know the length and marks
    // it -1. The field is read before GetLength here, because that call fills it in.
    std::strcpy(xStr.GetBuffer(10), "abc");
    EXPECT_EQ(xStr.GetStrBuffer()->m_iLength, -1);
    EXPECT_EQ(xStr.GetLength(), 3);
    EXPECT_EQ(xStr.GetStrBuffer()->m_iLength, 3);

    xStr.SetAt(1, '\0');  // a zero shortens the string
    EXPECT_EQ(xStr.GetStrBuffer()->m_iLength, -1);
    EXPECT_EQ(xStr.GetLength(), 1);
    EXPECT_STREQ(xStr.c_str(), "a");
}

TEST_F(StrCopyOnWriteTest, LengthWithoutZeroIsCapacityLessOneAndTextStaysTerminated)
{
    YStr xStr;
    char* pText = xStr.GetBuffer(2);
    const int32_t iCapacity = xStr.GetStrBuffer()->m_iCapacity;
    ASSERT_EQ(iCapacity, 4);
    // Overwrites the whole capacity, including the place of the terminating zero. GetLength must
    // then stop at the end of the buffer and report 3 of the 4 bytes, and the text must still end
    // within the buffer.
    std::memset(pText, 'x', static_cast<size_t>(iCapacity));
    EXPECT_EQ(xStr.GetLength(), iCapacity - 1);
    EXPECT_STREQ(xStr.c_str(), "xxx");
}

TEST_F(StrCopyOnWriteTest, ShrinkingABufferKeepsItsTextTerminated)
{
    const YStr kxLong("a text longer than four bytes");
    YStr xShared = kxLong;
    xShared.GetBuffer(1);  // fresh buffer of capacity 4 holding a cut copy
    // Capacity 4 has room for three characters and the zero, so the cut has to write a new zero
    // after "a t". The second half takes the other road, a buffer that is not shared.
    EXPECT_STREQ(xShared.c_str(), "a t");
    EXPECT_EQ(xShared.GetLength(), 3);

    YStr xOwn("another long text of many bytes");
    xOwn.GetBuffer(1);  // own buffer shrunk in place
    EXPECT_STREQ(xOwn.c_str(), "ano");
    EXPECT_EQ(xOwn.GetLength(), 3);
    EXPECT_STREQ(kxLong.c_str(), "a text longer than four bytes");
}

TEST_F(StrCopyOnWriteTest, AppendingAnUncomputedLengthKeepsItUncomputed)
{
    YStr xStr;
    std::strcpy(xStr.GetBuffer(8), "ab");
    // Counting up from the -1 marker would give 0, a wrong length that looks valid, so it has to
    // stay -1.
    xStr += 'c';
    EXPECT_EQ(xStr.GetStrBuffer()->m_iLength, -1);
    EXPECT_STREQ(xStr.c_str(), "abc");
    xStr += 'd';
    EXPECT_EQ(xStr.GetLength(), 4);
    // Once GetLength has stored 4, an append can keep the cache right by adding 1.
    xStr += 'e';
    EXPECT_EQ(xStr.GetStrBuffer()->m_iLength, 5);
}

// ---- operations whose argument is the string's own text ----

using StrSelfReferenceTest = StrTest;

TEST_F(StrSelfReferenceTest, OwnTextAsArgumentSurvivesItsBufferMoving)
{
    YStr xStr("0123456789abcdefghi");  // 19 characters: a full 2-unit buffer
    // The 19 characters and the zero fill the capacity of 20, so the append must move the buffer.
    // The argument points into the old one and would dangle if that were released before the copy.
    xStr.Append(xStr.c_str());
    EXPECT_STREQ(xStr.c_str(), "0123456789abcdefghi0123456789abcdefghi");

    YStr xSelf("abc");
    xSelf += xSelf;
    EXPECT_STREQ(xSelf.c_str(), "abcabc");

    YStr xIns("0123456789abcdefghi");
    // The inserted text is the string's own tail, "abcdefghi", which the insertion itself shifts
    // as well as moves.
    xIns.Insert(0, xIns.c_str() + 10);
    EXPECT_STREQ(xIns.c_str(), "abcdefghi0123456789abcdefghi");

    YStr xRep("abab");
    // Search text "ab" and replacement "abab" both lie in the string being rewritten; two matches
    // of two characters become four each.
    EXPECT_EQ(xRep.Replace(xRep.c_str() + 2, xRep.c_str()), 2);
    EXPECT_STREQ(xRep.c_str(), "abababab");

    YStr xFmt("abc");
    // The output must be complete before the old text goes, because both arguments read it. Seven
    // characters are written, and the result counts the zero as well.
    EXPECT_EQ(xFmt.Format("%s-%s", xFmt.c_str(), xFmt.c_str()), 8);
    EXPECT_STREQ(xFmt.c_str(), "abc-abc");
}

// ---- substrings ----

enum class Kind
{
    // Null means no buffer at all and ZeroLength a buffer without characters; c_str gives "" for
    // both, so the table has to name which one it wants.
    Null,
    ZeroLength,
    Text
};

// One row of the substring table. The expected text is compared for Kind::Text; for the other
// kinds the buffer and length decide.
struct SubstringCase
{
    const char* m_pkName;
    const char* m_pkSource;  // nullptr: the null string
    std::function<YStr(const YStr&)> m_fnMake;
    Kind m_eKind;
    const char* m_pkExpected;
};

// Built on StrTest, so each row is also checked for returned memory.
class StrSubstringTest : public StrTest, public testing::WithParamInterface<SubstringCase>
{};

TEST_P(StrSubstringTest, GivesPiecesOrNullAsTabled)
{
    const SubstringCase& krCase = GetParam();
    // A nullptr source gives the null string, which lets one table cover both kinds of source.
    const YStr kxSource(krCase.m_pkSource);
    const YStr kxPiece = krCase.m_fnMake(kxSource);
    switch (krCase.m_eKind) {
    case Kind::Null:
        EXPECT_EQ(kxPiece.GetStrBuffer(), nullptr);
        break;
    case Kind::ZeroLength:
        // Comparing text could not tell this from the null string, so the buffer itself is checked
        // first.
        ASSERT_NE(kxPiece.GetStrBuffer(), nullptr);
        EXPECT_EQ(kxPiece.GetLength(), 0);
        break;
    case Kind::Text:
        EXPECT_STREQ(kxPiece.c_str(), krCase.m_pkExpected);
        break;
    }
    ExpectConsistent(kxPiece);
    // Cutting a piece must leave the source as it was.
    EXPECT_STREQ(kxSource.c_str(), krCase.m_pkSource ? krCase.m_pkSource : "");
}

// Mid with a count gives zero length for a negative start, while Mid to the end treats that start
// as 0. A start at the end gives zero length and one past it null, as does a negative count. Left
// is cut at the length, but Right asked for too much gives nothing rather than the whole text.
// INT32_MAX and INT32_MIN are there because start plus count, or length minus count, would
// overflow.
const SubstringCase kaxSubstringCases[] = {
    {"MidNegativeStartIsZeroLength", "hello", [](const YStr& s) { return s.Mid(-1, 5); }, Kind::ZeroLength, ""},
    {"MidStartPastEndIsNull", "hello", [](const YStr& s) { return s.Mid(6, 1); }, Kind::Null, ""},
    {"MidStartAtEndIsZeroLength", "hello", [](const YStr& s) { return s.Mid(5, 1); }, Kind::ZeroLength, ""},
    {"MidCountPastEndIsCut", "hello", [](const YStr& s) { return s.Mid(2, 100); }, Kind::Text, "llo"},
    {"MidHugeCountIsCut", "hello", [](const YStr& s) { return s.Mid(2, INT32_MAX); }, Kind::Text, "llo"},
    {"MidNegativeCountIsNull", "hello", [](const YStr& s) { return s.Mid(1, -1); }, Kind::Null, ""},
    {"MidZeroCountIsZeroLength", "hello", [](const YStr& s) { return s.Mid(0, 0); }, Kind::ZeroLength, ""},
    {"MidOfNullIsNull", nullptr, [](const YStr& s) { return s.Mid(-1, 5); }, Kind::Null, ""},
    {"MidToEndNegativeStartIsWhole", "abc", [](const YStr& s) { return s.Mid(-3); }, Kind::Text, "abc"},
    {"MidToEndFromEndIsZeroLength", "abc", [](const YStr& s) { return s.Mid(3); }, Kind::ZeroLength, ""},
    {"MidToEndPastEndIsNull", "abc", [](const YStr& s) { return s.Mid(4); }, Kind::Null, ""},
    {"LeftIsCutAtLength", "abc", [](const YStr& s) { return s.Left(10); }, Kind::Text, "abc"},
    {"Left", "abc", [](const YStr& s) { return s.Left(2); }, Kind::Text, "ab"},
    {"Right", "abc", [](const YStr& s) { return s.Right(2); }, Kind::Text, "bc"},
    {"RightLongerThanStringIsEmpty", "abc", [](const YStr& s) { return s.Right(10); }, Kind::ZeroLength, ""},
    {"RightNegativeIsNull", "abc", [](const YStr& s) { return s.Right(-1); }, Kind::Null, ""},
    {"RightMostNegativeIsNull", "abc", [](const YStr& s) { return s.Right(INT32_MIN); }, Kind::Null, ""},
    {"SpanIncluding", "abcab", [](const YStr& s) { return s.SpanIncluding("ba"); }, Kind::Text, "ab"},
    {"SpanIncludingNoneIsZeroLength", "abc", [](const YStr& s) { return s.SpanIncluding("x"); }, Kind::ZeroLength, ""},
    {"SpanExcluding", "key=val", [](const YStr& s) { return s.SpanExcluding("=:"); }, Kind::Text, "key"},
    {"SpanExcludingOfNullIsNull", nullptr, [](const YStr& s) { return s.SpanExcluding("="); }, Kind::Null, ""},
    {"ToLower", "AbC\xE4", [](const YStr& s) { return s.ToLower(); }, Kind::Text, "abc\xE4"},
    {"ConcatBoth", "ab", [](const YStr& s) { return s + YStr("cd"); }, Kind::Text, "abcd"},
    {"ConcatText", "ab", [](const YStr& s) { return s + "cd"; }, Kind::Text, "abcd"},
    {"TextConcat", "cd", [](const YStr& s) { return "ab" + s; }, Kind::Text, "abcd"},
    {"NullConcatEmptyTextIsNull", nullptr, [](const YStr& s) { return s + ""; }, Kind::Null, ""},
};

// GoogleTest needs names that are unique and made of letters and digits, hence the run-together
// case names.
INSTANTIATE_TEST_SUITE_P(Table, StrSubstringTest, testing::ValuesIn(kaxSubstringCases),
                         [](const testing::TestParamInfo<SubstringCase>& p_krInfo) {
                             return std::string(p_krInfo.param.m_pkName);
                         });

TEST_F(StrTest, ConcatenationWithAnEmptySideSharesTheOtherBuffer)
{
    const YStr kxText("abc");
    const YStr kxNull;
    // An empty side, null or zero length, must cost no new buffer: the result is another reference
    // to the text.
    EXPECT_EQ((kxText + kxNull).GetStrBuffer(), kxText.GetStrBuffer());
    EXPECT_EQ((ZeroLength() + kxText).GetStrBuffer(), kxText.GetStrBuffer());
}

// ---- search ----

struct SearchCase
{
    const char* m_pkName;
    const char* m_pkSource;
    // Returns int32_t so that GetAt rows, with the character cast, fit the same table as the index
    // searches.
    std::function<int32_t(const YStr&)> m_fnFind;
    int32_t m_iExpected;
};

// Takes the leak checks from StrTest; the rows supply the searches.
class StrSearchTest : public StrTest, public testing::WithParamInterface<SearchCase>
{};

TEST_P(StrSearchTest, FindsIndexOrMinusOne)
{
    const YStr kxSource(GetParam().m_pkSource);
    EXPECT_EQ(GetParam().m_fnFind(kxSource), GetParam().m_iExpected);
}

// Find can reach the terminator, so '\0' in "abc" is at 3, yet a search for 'c' starting at 3
// finds nothing. FindRevFrom takes a count of leading characters, not an index: with 3 it sees
// "abc" of "abca" and answers 0, with 99 it sees the whole text and answers 3. The null string
// gives -1 even for the empty text.
const SearchCase kaxSearchCases[] = {
    {"ZeroCharacterFindsTerminator", "abc", [](const YStr& s) { return s.Find('\0', 0); }, 3},
    {"EmptyTextIsFoundAtStart", "abc", [](const YStr& s) { return s.Find("", 1); }, 1},
    {"StartAtLengthFindsNothing", "abc", [](const YStr& s) { return s.Find('c', 3); }, -1},
    {"CharFromStart", "abcabc", [](const YStr& s) { return s.Find('b', 2); }, 4},
    {"TextFromStart", "abcab", [](const YStr& s) { return s.Find("ab", 1); }, 3},
    {"TextMissing", "abcab", [](const YStr& s) { return s.Find("ba"); }, -1},
    {"NegativeStartCountsAsZero", "abc", [](const YStr& s) { return s.Find('a', -5); }, 0},
    {"FindInNull", nullptr, [](const YStr& s) { return s.Find(""); }, -1},
    {"FindOneOf", "a;b,c", [](const YStr& s) { return s.FindOneOf(",;"); }, 1},
    {"FindOneOfFromStart", "a;b,c", [](const YStr& s) { return s.FindOneOf(",;", 2); }, 3},
    {"FindOneOfPastEnd", "a;b,c", [](const YStr& s) { return s.FindOneOf(",;", 5); }, -1},
    {"FindOneOfInNull", nullptr, [](const YStr& s) { return s.FindOneOf(",;"); }, -1},
    {"FindRevLast", "abca", [](const YStr& s) { return s.FindRev('a'); }, 3},
    {"FindRevMissing", "abca", [](const YStr& s) { return s.FindRev('z'); }, -1},
    {"FindRevInNull", nullptr, [](const YStr& s) { return s.FindRev('a'); }, -1},
    {"FindRevFromWithinPrefix", "abca", [](const YStr& s) { return s.FindRevFrom('a', 3); }, 0},
    {"FindRevFromCountPastEnd", "abca", [](const YStr& s) { return s.FindRevFrom('a', 99); }, 3},
    {"FindRevFromInNull", nullptr, [](const YStr& s) { return s.FindRevFrom('a', 1); }, -1},
    {"GetAtInside", "abc", [](const YStr& s) { return static_cast<int32_t>(s.GetAt(2)); }, 'c'},
    {"GetAtOutside", "abc", [](const YStr& s) { return static_cast<int32_t>(s.GetAt(3)) + s.GetAt(-1); }, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, StrSearchTest, testing::ValuesIn(kaxSearchCases),
                         [](const testing::TestParamInfo<SearchCase>& p_krInfo) {
                             return std::string(p_krInfo.param.m_pkName);
                         });

// ---- changes in place ----

struct ChangeCase
{
    const char* m_pkName;
    const char* m_pkSource;
    // Gives what the operation returned, or through LengthAfter the new length for one that
    // returns nothing.
    std::function<int32_t(YStr&)> m_fnChange;
    const char* m_pkExpected;
    int32_t m_iResult;
};

class StrChangeTest : public StrTest, public testing::WithParamInterface<ChangeCase>
{};

TEST_P(StrChangeTest, ChangesTextAndReturnsAsTabled)
{
    const ChangeCase& krCase = GetParam();
    YStr xStr(krCase.m_pkSource);
    // The change has to run before the text is checked, and its result is part of the check: a new
    // length for some operations, a count of matches for others.
    EXPECT_EQ(krCase.m_fnChange(xStr), krCase.m_iResult);
    EXPECT_STREQ(xStr.c_str(), krCase.m_pkExpected);
    // Measured against the expected text, so a cached length left over from before the change
    // would fail.
    EXPECT_EQ(xStr.GetLength(), static_cast<int32_t>(std::strlen(krCase.m_pkExpected)));
    ExpectConsistent(xStr);
}

// Lets operations without a result share the table, by reporting the length they leave.
int32_t LengthAfter(YStr& p_rxStr, const std::function<void(YStr&)>& p_fnChange)
{
    p_fnChange(p_rxStr);
    return p_rxStr.GetLength();
}

// Delete and Insert return the resulting length, except that inserting empty or null text returns
// 0; Replace and Remove return how many matches they handled. Delete(-2, 2) on "hello" starts at 0
// and still takes two characters, leaving "llo". Replace goes on after a match, so "aa" occurs
// once in "aaa". Replacing 'n' by zero in "banana" counts 2, although the text now ends after
// "ba".
const ChangeCase kaxChangeCases[] = {
    {"DeleteInside", "hello", [](YStr& s) { return s.Delete(1, 2); }, "hlo", 3},
    {"DeletePastEndDoesNothing", "hello", [](YStr& s) { return s.Delete(7, 1); }, "hello", 5},
    {"DeleteNegativeIndexCountsFromZero", "hello", [](YStr& s) { return s.Delete(-2, 2); }, "llo", 3},
    {"DeleteCountIsCut", "hello", [](YStr& s) { return s.Delete(3, 100); }, "hel", 3},
    {"DeleteHugeCountIsCut", "hello", [](YStr& s) { return s.Delete(1, INT32_MAX); }, "h", 1},
    {"DeleteNegativeCountDoesNothing", "hello", [](YStr& s) { return s.Delete(1, -1); }, "hello", 5},
    {"DeleteInNull", nullptr, [](YStr& s) { return s.Delete(0, 1); }, "", 0},
    {"InsertCharIndexClampedHigh", "ab", [](YStr& s) { return s.Insert(99, 'x'); }, "abx", 3},
    {"InsertCharIndexClampedLow", "ab", [](YStr& s) { return s.Insert(-5, 'x'); }, "xab", 3},
    {"InsertCharIntoNull", nullptr, [](YStr& s) { return s.Insert(0, 'x'); }, "x", 1},
    {"InsertZeroCharDoesNothing", "ab", [](YStr& s) { return s.Insert(1, '\0'); }, "ab", 2},
    {"InsertText", "ab", [](YStr& s) { return s.Insert(1, "XY"); }, "aXYb", 4},
    {"InsertEmptyTextReturnsZero", "ab", [](YStr& s) { return s.Insert(1, ""); }, "ab", 0},
    {"InsertNullTextReturnsZero", "ab", [](YStr& s) { return s.Insert(1, static_cast<const char*>(nullptr)); }, "ab",
     0},
    {"ReplaceGrowing", "abcab", [](YStr& s) { return s.Replace("ab", "xyz"); }, "xyzcxyz", 2},
    {"ReplaceWithoutOverlap", "aaa", [](YStr& s) { return s.Replace("aa", "b"); }, "ba", 1},
    {"ReplaceByNothing", "xabcyabc", [](YStr& s) { return s.Replace("abc", ""); }, "xy", 2},
    {"ReplaceEmptySearchEnds", "abc", [](YStr& s) { return s.Replace("", "x"); }, "abc", 0},
    {"ReplaceMissing", "abc", [](YStr& s) { return s.Replace("q", "z"); }, "abc", 0},
    {"ReplaceInNull", nullptr, [](YStr& s) { return s.Replace("a", "b"); }, "", 0},
    {"ReplaceChar", "banana", [](YStr& s) { return s.Replace('a', 'o'); }, "bonono", 3},
    {"ReplaceCharBySameChar", "banana", [](YStr& s) { return s.Replace('a', 'a'); }, "banana", 0},
    {"ReplaceCharByZeroCuts", "banana", [](YStr& s) { return s.Replace('n', '\0'); }, "ba", 2},
    {"Remove", "banana", [](YStr& s) { return s.Remove('a'); }, "bnn", 3},
    {"RemoveInNull", nullptr, [](YStr& s) { return s.Remove('a'); }, "", 0},
    {"TrimRightCharToEmpty", "xxx", [](YStr& s) { return LengthAfter(s, [](YStr& t) { t.TrimRight('x'); }); }, "", 0},
    {"TrimLeftWhiteSpace", " \ta ", [](YStr& s) { return LengthAfter(s, [](YStr& t) { t.TrimLeft(); }); }, "a ", 2},
    {"TrimRightWhiteSpace", " a \r\n\v\f", [](YStr& s) { return LengthAfter(s, [](YStr& t) { t.TrimRight(); }); }, " a",
     2},
    {"TrimAllWhiteSpace", " \t ", [](YStr& s) { return LengthAfter(s, [](YStr& t) { t.TrimLeft(); }); }, "", 0},
    {"TrimLeftChar", "xxaxb", [](YStr& s) { return LengthAfter(s, [](YStr& t) { t.TrimLeft('x'); }); }, "axb", 3},
    {"TrimLeftSet", "xyxaby", [](YStr& s) { return LengthAfter(s, [](YStr& t) { t.TrimLeft("yx"); }); }, "aby", 3},
    {"TrimRightSet", "xyxaby", [](YStr& s) { return LengthAfter(s, [](YStr& t) { t.TrimRight("yx"); }); }, "xyxab", 5},
    {"TrimNull", nullptr,
     [](YStr& s) {
         return LengthAfter(s, [](YStr& t) {
             t.TrimLeft();
             t.TrimRight("x");
         });
     },
     "", 0},
    {"SetAtZeroShortens", "abc", [](YStr& s) { return LengthAfter(s, [](YStr& t) { t.SetAt(1, '\0'); }); }, "a", 1},
    {"SetAtOutsideDoesNothing", "abc",
     [](YStr& s) {
         return LengthAfter(s, [](YStr& t) {
             t.SetAt(3, 'x');
             t.SetAt(-1, 'x');
         });
     },
     "abc", 3},
    {"AppendCharToNull", nullptr, [](YStr& s) { return LengthAfter(s, [](YStr& t) { t += 'x'; }); }, "x", 1},
    {"AppendZeroCharDoesNothing", "ab", [](YStr& s) { return LengthAfter(s, [](YStr& t) { t += '\0'; }); }, "ab", 2},
    {"AppendText", "ab", [](YStr& s) { return LengthAfter(s, [](YStr& t) { t.Append("cd"); }); }, "abcd", 4},
    {"AppendString", "ab", [](YStr& s) { return LengthAfter(s, [](YStr& t) { t += YStr("cd"); }); }, "abcd", 4},
    {"MakeUpperKeepsHighBytes", "a\xE4z", [](YStr& s) { return LengthAfter(s, [](YStr& t) { t.MakeUpper(); }); },
     "A\xE4Z", 3},
    {"MakeLower", "AbC", [](YStr& s) { return LengthAfter(s, [](YStr& t) { t.MakeLower(); }); }, "abc", 3},
};

// The names must stay unique within this table, since they become the names of the tests.
INSTANTIATE_TEST_SUITE_P(Table, StrChangeTest, testing::ValuesIn(kaxChangeCases),
                         [](const testing::TestParamInfo<ChangeCase>& p_krInfo) {
                             return std::string(p_krInfo.param.m_pkName);
                         });

TEST_F(StrTest, AppendingToNullAdoptsTheOtherBuffer)
{
    const YStr kxOther("abc");
    YStr xNull;
    // With nothing of its own to keep, the string takes a reference to the other buffer instead of
    // copying three characters.
    xNull += kxOther;
    EXPECT_EQ(xNull.GetStrBuffer(), kxOther.GetStrBuffer());
    YStr xStill;
    xStill.Append(nullptr);
    EXPECT_EQ(xStill.GetStrBuffer(), nullptr);
}

// ---- comparisons ----

struct CompareCase
{
    const char* m_pkA;  // nullptr: the null string
    const char* m_pkB;  // nullptr: a null text
    // Compare must give exactly -1, 0 or 1; for the version that ignores case the sign alone is
    // fixed.
    int32_t m_iCompare;
    int32_t m_iNoCaseSign;
};

TEST_F(StrTest, CompareGivesMinusOneZeroOrOneWithNullAsEmpty)
{
    // "abc" against "ABD" shows the two orders part: by byte 'a' (97) is above 'A' (65), but with
    // case ignored 'c' is below 'd'. The byte 0xE4 counts as 228 and sorts after 'a'; as a signed
    // value it would sort before it.
    const CompareCase kaxCases[] = {
        {nullptr, nullptr, 0, 0}, {nullptr, "", 0, 0},    {nullptr, "abc", -1, -1}, {"abc", nullptr, 1, 1},
        {"abc", "abc", 0, 0},     {"abc", "abd", -1, -1}, {"abz", "abc", 1, 1},     {"a", "z", -1, -1},
        {"abc", "abcd", -1, -1},  {"\xE4", "a", 1, 1},  // unsigned byte order
        {"ABC", "abc", -1, 0},    {"abc", "ABD", 1, -1},
    };
    for (const CompareCase& krCase : kaxCases) {
        const YStr kxA(krCase.m_pkA);
        const char* pkB = krCase.m_pkB ? krCase.m_pkB : "(null)";
        // Compare gets the row's own pointer, null included; pkB is there for the message.
        EXPECT_EQ(kxA.Compare(krCase.m_pkB), krCase.m_iCompare) << kxA.c_str() << " vs " << pkB;
        const int32_t iNoCase = kxA.CompareNoCase(krCase.m_pkB);
        // Reduces the result to -1, 0 or 1, so a larger difference passes as well.
        EXPECT_EQ((iNoCase > 0) - (iNoCase < 0), krCase.m_iNoCaseSign) << kxA.c_str() << " vs " << pkB;
    }
    EXPECT_EQ(ZeroLength().Compare(nullptr), 0);
    EXPECT_EQ(ZeroLength().Compare(""), 0);
}

// With a count of 3, "abcd" and "abcx" are equal; the fourth character decides once the count
// reaches it. The null string still sorts before text, and text after a null pointer.
TEST_F(StrTest, CountedComparesLookAtThePrefixOnly)
{
    const YStr kxStr("abcd");
    EXPECT_EQ(kxStr.Compare("abcx", 3), 0);
    EXPECT_LT(kxStr.Compare("abcx", 4), 0);
    EXPECT_EQ(kxStr.CompareNoCase("ABCX", 3), 0);
    EXPECT_GT(kxStr.CompareNoCase("ABCA", 4), 0);
    EXPECT_EQ(YStr().Compare("abc", 2), -1);
    EXPECT_EQ(kxStr.Compare(nullptr, 2), 1);
}

TEST_F(StrTest, EqualityAndOrderTreatNullAsEmpty)
{
    const YStr kxNull;
    const YStr kxAbc("abc");
    const YStr kxOtherAbc("abc");
    EXPECT_TRUE(kxNull == ZeroLength());
    EXPECT_TRUE(kxNull == "");
    EXPECT_TRUE(kxAbc == kxOtherAbc);
    // Makes sure the equality above was found by comparing characters and not by a shared pointer.
    EXPECT_NE(kxAbc.GetStrBuffer(), kxOtherAbc.GetStrBuffer());
    EXPECT_TRUE(kxAbc != YStr("abd"));
    // A prefix is not equal: the lengths differ although the first two characters match.
    EXPECT_TRUE(kxAbc != YStr("ab"));
    EXPECT_TRUE(kxAbc != kxNull);
    EXPECT_TRUE(kxAbc == "abc");
    EXPECT_TRUE(kxAbc != "abd");
    EXPECT_TRUE(kxNull < kxAbc);
    EXPECT_TRUE(kxAbc <= kxOtherAbc);
    EXPECT_TRUE(kxAbc >= kxOtherAbc);
    EXPECT_FALSE(kxAbc < kxOtherAbc);
    // Uses the unsigned byte order of Compare: 228 against 97.
    EXPECT_TRUE(YStr::IsGreater(YStr("\xE4"), YStr("a")));
    EXPECT_FALSE(YStr::IsGreater(kxAbc, kxOtherAbc));
}

// ---- hashing ----

TEST_F(StrTest, HashIsNineFoldSumOfSignedBytes)
{
    // Each step multiplies by 9 and adds the next byte: 97 * 9 + 98 = 971.
    EXPECT_EQ(YStr("ab").Hash(), 971u);
    // The byte counts as signed here, 228 - 256 = -28, unlike in the comparisons. Hashing it as
    // unsigned would change the value of any text with high bytes.
    EXPECT_EQ(YStr("\xE4").Hash(), static_cast<uint32_t>(-28));
    EXPECT_EQ(YStr("a\xE4").Hash(), static_cast<uint32_t>(9 * 97 - 28));
    EXPECT_EQ(YStr().Hash(), 0u);
    EXPECT_EQ(ZeroLength().Hash(), 0u);
    // Wraps in 32 bits: 9^11 alone exceeds 2^31.
    const YStr kxLong("zzzzzzzzzzzz");
    uint32_t iExpected = 0;
    for (int i = 0; i < 12; ++i) {
        // 122 is 'z'. The unsigned arithmetic wraps by definition, so this loop follows the
        // expected overflow step by step.
        iExpected = iExpected * 9u + 122u;
    }
    EXPECT_EQ(kxLong.Hash(), iExpected);
}

// ---- formatting ----

using StrFormatTest = StrTest;

TEST_F(StrFormatTest, FormatWritesTextAndReturnsLengthPlusOne)
{
    YStr xStr("old");
    // Returns 4 for the three characters of "7-x", as the terminating zero is counted; GetLength
    // below gives 3.
    EXPECT_EQ(xStr.Format("%d-%s", 7, "x"), 4);
    EXPECT_STREQ(xStr.c_str(), "7-x");
    EXPECT_EQ(xStr.GetLength(), 3);
    EXPECT_STREQ(YStr::Create("%03d|%s", 5, "ab").c_str(), "005|ab");
    // Empty output leaves no buffer, the same as building from "".
    EXPECT_EQ(YStr::Create("%s", "").GetStrBuffer(), nullptr);
}

TEST_F(StrFormatTest, OutputAtAndPastTheBufferIsCutAt4095)
{
    // The sizes stand on both sides of the limit: 4094 and 4095 are kept whole, while 4096, 4097
    // and 10000 are all cut to 4095 characters, which with the zero make 4096 bytes.
    for (const size_t iSize : {4094u, 4095u, 4096u, 4097u, 10000u}) {
        const std::string sLong(iSize, 'w');
        const size_t iKept = iSize < 4095u ? iSize : 4095u;

        YStr xStr;
        EXPECT_EQ(xStr.Format("%s", sLong.c_str()), static_cast<int32_t>(iKept) + 1) << iSize;
        EXPECT_EQ(static_cast<size_t>(xStr.GetLength()), iKept) << iSize;
        EXPECT_EQ(std::string(xStr.c_str()), sLong.substr(0, iKept)) << iSize;
        ExpectConsistent(xStr);

        // Create has to cut at the same place as Format.
        const YStr kxCreated = YStr::Create("%s", sLong.c_str());
        EXPECT_EQ(static_cast<size_t>(kxCreated.GetLength()), iKept) << iSize;
        EXPECT_EQ(std::string(kxCreated.c_str()), sLong.substr(0, iKept)) << iSize;
    }
}

TEST_F(StrFormatTest, FormatOfACopyLeavesTheSourceAlone)
{
    const YStr kxSource("source");
    YStr xCopy = kxSource;
    // The argument points into the buffer shared with the source, so the text must be formatted
    // before the copy lets go of it, and the result must not be written there.
    xCopy.Format("%s!", xCopy.c_str());
    EXPECT_STREQ(xCopy.c_str(), "source!");
    EXPECT_STREQ(kxSource.c_str(), "source");
}

// ---- splitting ----

struct SplitCase
{
    const char* m_pkSource;
    const char* m_pkSeparators;
    bool m_bSkipEmpty;
    std::vector<std::string> m_vsExpected;
};

TEST_F(StrTest, SplitKeepsInnerEmptyPiecesButNoEmptyLastPiece)
{
    // An empty piece at the start or between separators is kept unless skipped, but one after the
    // last separator is dropped: ",," has three pieces and gives two. Each character of the
    // separator text separates on its own, and an empty or null separator text splits into single
    // characters.
    const SplitCase kaxCases[] = {
        {"a,b,", ",", false, {"a", "b"}},
        {"", ",", false, {}},
        {"abc", "", false, {"a", "b", "c"}},
        {"abc", nullptr, true, {"a", "b", "c"}},
        {",a", ",", false, {"", "a"}},
        {",a", ",", true, {"a"}},
        {"a,,b", ",", false, {"a", "", "b"}},
        {"a,,b", ",", true, {"a", "b"}},
        {",,", ",", false, {"", ""}},
        {",,", ",", true, {}},
        {"a;b,c", ";,", false, {"a", "b", "c"}},
        {"abc", ",", false, {"abc"}},
    };
    for (const SplitCase& krCase : kaxCases) {
        const YStr kxSource(krCase.m_pkSource);
        StrList xList;
        // Left in the target on purpose: Split must replace what the array held and not add to it.
        xList.AddEntry(YStr("stale"));
        kxSource.Split(xList, krCase.m_pkSeparators, krCase.m_bSkipEmpty);
        EXPECT_EQ(xList.Texts(), krCase.m_vsExpected) << "'" << krCase.m_pkSource << "' skip " << krCase.m_bSkipEmpty;
        EXPECT_STREQ(kxSource.c_str(), krCase.m_pkSource);
    }
}

// Split into characters, the pieces have the two-unit size of a string built from one char; a
// string built from the text "x" would take one unit.
TEST_F(StrTest, SplitIntoCharactersGivesTwoUnitPieces)
{
    StrList xList;
    YStr("xy").Split(xList, "", false);
    ASSERT_EQ(xList.m_vxItems.size(), 2u);
    for (const YStr& krPiece : xList.m_vxItems) {
        EXPECT_EQ(UnitsOf(krPiece), 2);
        EXPECT_EQ(krPiece.GetLength(), 1);
    }
}

TEST_F(StrTest, SplitOfAStringHeldInTheTargetArray)
{
    StrList xList;
    xList.AddEntry(YStr("a,b,c"));
    // The source is an element of the array that Split clears and refills, so its text has to
    // outlive that element.
    xList.m_vxItems[0].Split(xList, ",", false);
    EXPECT_EQ(xList.Texts(), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace

// Appending a million pieces grows the buffer a logarithmic number of
// times: growth by fixed steps copies the whole text on every step where
// realloc copies (the Windows heap), which makes building a string
// quadratic there.
TEST_F(StrBufferTest, AppendingPiecesRegrowsLogarithmicallyOften)
{
    // The regrowth counter runs on through the whole program, so the test takes the difference.
    const int32_t iBefore = YStrMemCounters::ms_iRegrowths;
    YStr xStr;
    for (int32_t i = 0; i < 1000000; ++i) {
        // Half a million pieces of 6 characters and as many of 1 make the 3,500,000 checked below.
        xStr.Append(i % 2 == 0 ? "abcdef" : "x");
    }
    ASSERT_EQ(xStr.GetLength(), 3500000);
    // Leaves room for different growth factors: doubling from 16 bytes takes about 18 steps and
    // growing by a quarter about 55, whereas fixed 16-byte steps would take over 200,000.
    EXPECT_LT(YStrMemCounters::ms_iRegrowths - iBefore, 80);
    // Spare room counts as used memory: the counters follow the capacity, not the text length.
    EXPECT_EQ(BytesInUse(), UnitsOf(xStr) * 16);
    // Shorter text in a large buffer keeps its room until it needs less
    // than half of it.
    const int32_t iUnits = UnitsOf(xStr);
    // Leaves 3,499,000 characters, nearly the full size, so the append that follows must keep the
    // buffer. The units are read after an append, the step at which the size is decided anew.
    xStr.Delete(0, 1000);
    xStr += 'y';
    EXPECT_EQ(UnitsOf(xStr), iUnits);
    xStr.Delete(0, 3000000);
    // About 499,000 characters remain, far below half the room, so this append moves the text to a
    // smaller buffer.
    xStr += 'z';
    EXPECT_LT(UnitsOf(xStr), iUnits / 2);
    // The two appended marks must still end the text, which shows that the shrinking kept its
    // tail.
    EXPECT_EQ(xStr.Right(2), YStr("yz"));
}
