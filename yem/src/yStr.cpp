/*
 * Implements a reference-counted string whose copies share one buffer until one of them is
 * changed. A null buffer stands for the empty string, and a stored length of -1 means that the
 * text must be measured when next asked for. Methods that write first obtain a buffer of their
 * own, through MakeWritable when the size may change and MakeUnique when it does not grow, and
 * then store the new length or -1. Blocks come from counted allocation functions in units of 16
 * bytes.
 */
#include "yem/yStr.h"

#include "yMemCopy.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <new>
#include <stdexcept>

// Bytes and blocks are live totals that fall again when memory is freed; the regrowths just add
// up, shrinking included.
int32_t YStrMemCounters::ms_iBytes = 0;
int32_t YStrMemCounters::ms_iBlocks = 0;
int32_t YStrMemCounters::ms_iRegrowths = 0;

namespace {

// Capacity is a whole number of units less the header, so the size of a block can be worked out
// again from its capacity.
const int32_t kiUnitBytes = 16;
const int32_t kiHeaderBytes = static_cast<int32_t>(sizeof(YStrBuffer));
// Largest need whose block size still fits a signed 32-bit byte count.
const int64_t kiMaxNeed = 0x7FFFFFFF - kiUnitBytes - kiHeaderBytes;
const int32_t kiFormatBytes = 4096;
// From this capacity on a growing buffer takes half as much again, so
// appending piece by piece costs amortised constant time even where realloc
// copies (the Windows heap); smaller ones grow to the exact need.
const int32_t kiStrGeometricFrom = 256;

// Gives c_str() something to return when there is no buffer.
const char kacEmptyText[1] = {0};

// A need computed in 64 bits; larger strings than the header can describe
// are refused rather than wrapped.
int32_t NeedOf(int64_t p_iNeed)
{
    // Checks the upper limit only; a negative need passes through and is raised to 1 in UnitsFor.
    if (p_iNeed > kiMaxNeed) {
        throw std::length_error("YStr too long");
    }
    return static_cast<int32_t>(p_iNeed);
}

// The need a buffer of that capacity is resized for: large ones keep their
// room while at least half is needed, and grow geometrically.
int32_t GrownNeed(int32_t p_iCapacity, int32_t p_iNeed)
{
    // With a capacity of 400, a need of 401 gives 600, a need of 250 keeps 400, and a need of 200
    // shrinks to 200.
    if (p_iCapacity < kiStrGeometricFrom || p_iNeed <= p_iCapacity / 2) {
        return p_iNeed;
    }
    if (p_iNeed <= p_iCapacity) {
        return p_iCapacity;
    }
    // The sum is formed in 64 bits, because half as much again can pass the 32-bit range before it
    // is capped.
    return static_cast<int32_t>(
        std::min<int64_t>(std::max<int64_t>(p_iNeed, p_iCapacity + p_iCapacity / 2LL), kiMaxNeed));
}

// Reverses the capacity calculation, so that freeing subtracts the same number of units that
// allocating added.
int32_t UnitsOfCapacity(int32_t p_iCapacity)
{
    return (p_iCapacity + kiHeaderBytes) / kiUnitBytes;
}

int32_t TextLen(const char* p_pkText)
{
    return p_pkText ? NeedOf(static_cast<int64_t>(std::strlen(p_pkText))) : 0;
}

bool InSet(char p_cChar, const char* p_pkSet)
{
    // strchr also finds the terminator, so without the first test a zero would belong to every
    // set.
    return p_cChar != 0 && std::strchr(p_pkSet, p_cChar) != nullptr;
}

bool IsWhite(char p_cChar)
{
    // Going through unsigned char keeps bytes above 127 from turning into negative arguments.
    return std::iswspace(static_cast<wint_t>(static_cast<unsigned char>(p_cChar))) != 0;
}

int32_t Sign(int p_iValue)
{
    return (p_iValue > 0) - (p_iValue < 0);
}

int32_t FoldCase(char p_cChar)
{
    return std::tolower(static_cast<unsigned char>(p_cChar));
}

// Case-blind comparison of at most p_iCount characters.
int32_t CompareFolded(const char* p_pkA, const char* p_pkB, int64_t p_iCount)
{
    for (int64_t i = 0; i < p_iCount; ++i) {
        const int32_t iDiff = FoldCase(p_pkA[i]) - FoldCase(p_pkB[i]);
        // A zero in A with no difference means that both texts end here. If B ends first, the
        // difference is not 0, so neither text is read past its end.
        if (iDiff != 0 || p_pkA[i] == 0) {
            return iDiff;
        }
    }
    return 0;
}

// Formats into the stack buffer; returns the length, or -1 when the output
// was cut at the buffer's end.
int32_t FormatBounded(char (&po_racBuf)[kiFormatBytes], const char* p_pkFormat, va_list p_xArgs)
{
    if (p_pkFormat == nullptr) {
        po_racBuf[0] = 0;
        return 0;
    }
    const int iWritten = std::vsnprintf(po_racBuf, sizeof po_racBuf, p_pkFormat, p_xArgs);
    // Some C runtimes leave a cut text unterminated.
    po_racBuf[kiFormatBytes - 1] = 0;
    if (iWritten >= 0 && iWritten < kiFormatBytes) {
        // Measured again because a formatted zero character ends the text before the count that
        // vsnprintf returned.
        return StrNLen(po_racBuf, iWritten);
    }
    // Covers a formatting error as well as a cut text; callers that need the length then measure
    // the buffer.
    return -1;
}

// Length rule for an uncomputed length. Keeps the text terminated even when
// a caller of GetBuffer filled the whole capacity.
int32_t MeasureText(YStrBuffer* p_pxBuf)
{
    // One byte of the capacity is kept for the terminator.
    const int32_t iMax = p_pxBuf->m_iCapacity - 1;
    const int32_t iLen = StrNLen(p_pxBuf->Text(), iMax);
    if (iLen == iMax) {
        p_pxBuf->Text()[iMax] = 0;
    }
    return iLen;
}

int32_t Clamp(int32_t p_iValue, int32_t p_iLow, int32_t p_iHigh)
{
    return p_iValue < p_iLow ? p_iLow : (p_iValue > p_iHigh ? p_iHigh : p_iValue);
}

template <class TPred>
int32_t LeadingRun(const char* p_pkText, int32_t p_iLen, TPred p_xPred)
{
    // The result runs from 0 to p_iLen, the latter when every character matches, so the callers
    // can cut a text down to nothing.
    int32_t i = 0;
    while (i < p_iLen && p_xPred(p_pkText[i])) {
        ++i;
    }
    return i;
}

template <class TPred>
int32_t TrailingRun(const char* p_pkText, int32_t p_iLen, TPred p_xPred)
{
    int32_t i = 0;
    while (i < p_iLen && p_xPred(p_pkText[p_iLen - 1 - i])) {
        ++i;
    }
    return i;
}

// Matches from the left without overlap; p_pkOld is not empty.
int32_t CountMatches(const char* p_pkText, int32_t p_iLen, const char* p_pkOld, int32_t p_iOldLen)
{
    int32_t iCount = 0;
    const char* pkFrom = p_pkText;
    // The search resumes behind the hit: "aa" is found twice in "aaaa", at 0 and 2. Replace walks
    // the text in the same way and relies on this count.
    while (pkFrom < p_pkText + p_iLen) {
        const char* pkHit = std::strstr(pkFrom, p_pkOld);
        if (pkHit == nullptr) {
            break;
        }
        ++iCount;
        pkFrom = pkHit + p_iOldLen;
    }
    return iCount;
}

}  // namespace

// ---- string memory ----

void* YStrMemAlloc(int32_t p_iUnits)
{
    void* pBlock = std::malloc(static_cast<size_t>(p_iUnits) * kiUnitBytes);
    if (pBlock == nullptr) {
        throw std::bad_alloc();
    }
    // The counters change only after the allocation has succeeded.
    YStrMemCounters::ms_iBytes += p_iUnits * kiUnitBytes;
    YStrMemCounters::ms_iBlocks += 1;
    return pBlock;
}

// p_iUnits must be the block's present size, or the byte total drifts.
void YStrMemFree(void* p_pBlock, int32_t p_iUnits)
{
    if (p_pBlock == nullptr) {
        return;
    }
    std::free(p_pBlock);
    YStrMemCounters::ms_iBytes -= p_iUnits * kiUnitBytes;
    YStrMemCounters::ms_iBlocks -= 1;
}

void* YStrMemRealloc(void* p_pBlock, int32_t p_iOldUnits, int32_t p_iNewUnits)
{
    if (p_pBlock == nullptr) {
        return YStrMemAlloc(p_iNewUnits);
    }
    void* pMoved = std::realloc(p_pBlock, static_cast<size_t>(p_iNewUnits) * kiUnitBytes);
    if (pMoved == nullptr) {
        throw std::bad_alloc();  // the old block is still intact and owned
    }
    // The difference is negative for a shrinking block. The number of blocks stays the same.
    YStrMemCounters::ms_iBytes += (p_iNewUnits - p_iOldUnits) * kiUnitBytes;
    YStrMemCounters::ms_iRegrowths += 1;
    return pMoved;
}

// ---- buffers ----

int32_t YStr::UnitsFor(int32_t p_iNeed)
{
    // At least one byte is needed, for the terminator. The sum is rounded up to whole units: need
    // and header of 33 bytes together take 3 units, or 48 bytes.
    const int64_t iNeed = p_iNeed < 1 ? 1 : NeedOf(p_iNeed);
    return static_cast<int32_t>((iNeed + kiHeaderBytes + kiUnitBytes - 1) / kiUnitBytes);
}

int32_t YStr::CapacityFor(int32_t p_iNeed)
{
    return UnitsFor(p_iNeed) * kiUnitBytes - kiHeaderBytes;
}

YStrBuffer* YStr::NewBuffer(int32_t p_iNeed)
{
    const int32_t iUnits = UnitsFor(p_iNeed);
    YStrBuffer* pxBuf = static_cast<YStrBuffer*>(YStrMemAlloc(iUnits));
    // The count starts at 0, and whoever takes the buffer must set it to 1. The text is empty but
    // not yet measured.
    pxBuf->m_iRefCount = 0;
    pxBuf->m_iCapacity = iUnits * kiUnitBytes - kiHeaderBytes;
    pxBuf->m_iLength = -1;
    pxBuf->Text()[0] = 0;
    return pxBuf;
}

void YStr::FreeBuffer(YStrBuffer* p_pxBuf)
{
    if (p_pxBuf != nullptr) {
        YStrMemFree(p_pxBuf, UnitsOfCapacity(p_pxBuf->m_iCapacity));
    }
}

void YStr::ReleaseBuffer(YStrBuffer* p_pxBuf)
{
    // The last holder to let go frees the block.
    if (p_pxBuf != nullptr && --p_pxBuf->m_iRefCount <= 0) {
        FreeBuffer(p_pxBuf);
    }
}

// Requires that no other string shares the buffer, since the block may move and other holders
// would keep the old address. The caller must go on with the returned pointer.
YStrBuffer* YStr::ReallocBuffer(YStrBuffer* p_pxBuf, int32_t p_iNeed, bool p_bExact)
{
    if (p_pxBuf == nullptr) {
        return NewBuffer(p_iNeed);
    }
    const int32_t iOldCapacity = p_pxBuf->m_iCapacity;
    const int32_t iNewUnits = UnitsFor(p_bExact ? p_iNeed : GrownNeed(iOldCapacity, p_iNeed));
    const int32_t iNewCapacity = iNewUnits * kiUnitBytes - kiHeaderBytes;
    // Small changes often stay within the same units and then cost no heap call.
    if (iNewCapacity == iOldCapacity) {
        return p_pxBuf;
    }
    p_pxBuf = static_cast<YStrBuffer*>(YStrMemRealloc(p_pxBuf, UnitsOfCapacity(iOldCapacity), iNewUnits));
    // Reached only if the reallocation did not throw, so after a failure the old block still
    // matches its header.
    p_pxBuf->m_iCapacity = iNewCapacity;
    if (iNewCapacity < iOldCapacity) {
        // A shrunk buffer must stay terminated and its length within it.
        p_pxBuf->Text()[iNewCapacity - 1] = 0;
        if (p_pxBuf->m_iLength > iNewCapacity - 1) {
            p_pxBuf->m_iLength = iNewCapacity - 1;
        }
    }
    return p_pxBuf;
}

// Returns a buffer with one holder and room for p_iNeed bytes, terminator included. The caller's
// reference to the old buffer is used up, so the result has to replace m_pxBuf at once.
YStrBuffer* YStr::MakeWritable(YStrBuffer* p_pxBuf, int32_t p_iNeed, bool p_bExact)
{
    if (p_pxBuf == nullptr) {
        YStrBuffer* pxNew = NewBuffer(p_iNeed);
        pxNew->m_iRefCount = 1;
        return pxNew;
    }
    // A sole owner is resized in place; a shared buffer is left as it is and copied below.
    if (p_pxBuf->m_iRefCount < 2) {
        return ReallocBuffer(p_pxBuf, p_iNeed, p_bExact);
    }
    YStrBuffer* pxNew = NewBuffer(p_iNeed);
    // Copies by capacity rather than by length, because the length may not have been measured yet.
    const int32_t iCopy = pxNew->m_iCapacity < p_pxBuf->m_iCapacity ? pxNew->m_iCapacity : p_pxBuf->m_iCapacity;
    std::memcpy(pxNew->Text(), p_pxBuf->Text(), static_cast<size_t>(iCopy));
    pxNew->Text()[pxNew->m_iCapacity - 1] = 0;  // a cut copy stays terminated
    pxNew->m_iRefCount = 1;
    // An unmeasured length of -1 is below the limit and is carried over unchanged.
    pxNew->m_iLength = p_pxBuf->m_iLength < pxNew->m_iCapacity - 1 ? p_pxBuf->m_iLength : pxNew->m_iCapacity - 1;
    // Done last, so that a failed allocation leaves the old buffer and its count untouched.
    ReleaseBuffer(p_pxBuf);
    return pxNew;
}

// For changes that do not lengthen the text. The copy gets the same capacity, and null stays null,
// so callers have to rule out a missing buffer before they write.
YStrBuffer* YStr::MakeUnique(YStrBuffer* p_pxBuf)
{
    if (p_pxBuf == nullptr || p_pxBuf->m_iRefCount < 2) {
        return p_pxBuf;
    }
    YStrBuffer* pxNew = NewBuffer(p_pxBuf->m_iCapacity);
    std::memcpy(pxNew->Text(), p_pxBuf->Text(), static_cast<size_t>(p_pxBuf->m_iCapacity));
    pxNew->m_iLength = p_pxBuf->m_iLength;
    pxNew->m_iRefCount = 1;
    ReleaseBuffer(p_pxBuf);
    return pxNew;
}

// Overwrites m_pxBuf without releasing it, so it is meant for a string that has no buffer yet.
void YStr::AllocBuffer(int32_t p_iNeed)
{
    m_pxBuf = NewBuffer(p_iNeed);
    m_pxBuf->m_iRefCount = 1;
}

char* YStr::GetBuffer(int32_t p_iCount)
{
    // Two bytes more than asked for leave room for the terminator.
    m_pxBuf = MakeWritable(m_pxBuf, NeedOf(static_cast<int64_t>(p_iCount) + 2), true);
    // The caller is about to write through the pointer, so the length is left open and the next
    // GetLength counts up to the first zero.
    m_pxBuf->m_iLength = -1;
    return Text();
}

// ---- construction ----

YStr::YStr(const char* p_pkText)
{
    // Null and empty text allocate nothing.
    const int32_t iLen = TextLen(p_pkText);
    if (iLen > 0) {
        *this = FromChars(p_pkText, iLen);
    }
}

YStr::YStr(char p_cChar)
{
    AllocBuffer(2 * kiUnitBytes - kiHeaderBytes);
    Text()[0] = p_cChar;
    Text()[1] = 0;
    // A zero character gives an empty string that nevertheless owns a buffer.
    m_pxBuf->m_iLength = p_cChar != 0 ? 1 : 0;
}

YStr::YStr(const YStr& p_krOther) : m_pxBuf(p_krOther.m_pxBuf)
{
    if (m_pxBuf != nullptr) {
        // Copying costs one count; the text is duplicated when one of the holders changes it.
        ++m_pxBuf->m_iRefCount;
    }
}

YStr::YStr(YStr&& p_rxOther) noexcept : m_pxBuf(p_rxOther.m_pxBuf)
{
    p_rxOther.m_pxBuf = nullptr;
}

YStr::~YStr()
{
    ReleaseBuffer(m_pxBuf);
}

YStr& YStr::operator=(const YStr& p_krOther)
{
    YStrBuffer* pxOld = m_pxBuf;
    m_pxBuf = p_krOther.m_pxBuf;
    if (m_pxBuf != nullptr) {
        // The new buffer is counted before the old one is released. In a self-assignment the count
        // goes from 1 to 2 and back, instead of reaching 0 and freeing the text.
        ++m_pxBuf->m_iRefCount;
    }
    ReleaseBuffer(pxOld);
    return *this;
}

YStr& YStr::operator=(YStr&& p_rxOther) noexcept
{
    // Without this test a self-move would release the buffer and then go on using it.
    if (this != &p_rxOther) {
        ReleaseBuffer(m_pxBuf);
        m_pxBuf = p_rxOther.m_pxBuf;
        p_rxOther.m_pxBuf = nullptr;
    }
    return *this;
}

YStr& YStr::operator=(const char* p_pkText)
{
    // The new string is complete before the old buffer is released, so p_pkText may point into
    // this string's own text.
    return *this = YStr(p_pkText);
}

void YStr::Empty()
{
    ReleaseBuffer(m_pxBuf);
    m_pxBuf = nullptr;
}

// The length is left to be measured, so a zero among the bytes ends the string there. FromChars
// keeps the given count instead.
YStr YStr::OfChars(const char* p_pkText, size_t p_iCount)
{
    YStr sText;
    if (p_iCount > 0) {
        char* pcText = sText.GetBuffer(static_cast<int32_t>(p_iCount));
        std::memcpy(pcText, p_pkText, p_iCount);
        pcText[p_iCount] = 0;
    }
    return sText;
}

YStr YStr::FromChars(const char* p_pkText, int64_t p_iCount)
{
    return Concat(p_pkText, p_iCount, nullptr, 0);
}

YStr YStr::Concat(const char* p_pkA, int64_t p_iLenA, const char* p_pkB, int64_t p_iLenB)
{
    const int32_t iLen = NeedOf(p_iLenA + p_iLenB);
    YStr xResult;
    // The result has its own buffer even when both parts are empty.
    xResult.AllocBuffer(NeedOf(iLen + 1LL));
    if (p_iLenA > 0) {
        std::memcpy(xResult.Text(), p_pkA, static_cast<size_t>(p_iLenA));
    }
    if (p_iLenB > 0) {
        std::memcpy(xResult.Text() + p_iLenA, p_pkB, static_cast<size_t>(p_iLenB));
    }
    xResult.Text()[iLen] = 0;
    // The length is known from the parts and is stored without measuring.
    xResult.m_pxBuf->m_iLength = iLen;
    return xResult;
}

// ---- formatting ----

YStr YStr::Create(const char* p_pkFormat, ...)
{
    char acBuf[kiFormatBytes];
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    // Longer output is cut to 4095 characters; the constructor below measures whatever is in the
    // buffer.
    FormatBounded(acBuf, p_pkFormat, xArgs);
    va_end(xArgs);
    return YStr(acBuf);
}

int32_t YStr::Format(const char* p_pkFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    const int32_t iResult = FormatV(p_pkFormat, xArgs);
    va_end(xArgs);
    return iResult;
}

// Returns the length plus one for the terminator, so "abc" gives 4.
int32_t YStr::FormatV(const char* p_pkFormat, va_list p_xArgs)
{
    // Formatted first, so the arguments may be this string's own text.
    char acBuf[kiFormatBytes];
    const int32_t iKnown = FormatBounded(acBuf, p_pkFormat, p_xArgs);
    const int32_t iLen = iKnown >= 0 ? iKnown : StrNLen(acBuf, kiFormatBytes - 1);
    m_pxBuf = MakeWritable(m_pxBuf, iLen + 3);
    std::memcpy(Text(), acBuf, static_cast<size_t>(iLen) + 1);
    // After cut or failed output the length is left to be measured later.
    m_pxBuf->m_iLength = iKnown >= 0 ? iLen : -1;
    return iLen + 1;
}

// ---- queries ----

int32_t YStr::GetLength() const
{
    if (m_pxBuf == nullptr) {
        return 0;
    }
    if (m_pxBuf->m_iLength < 0) {
        // Stored in the shared buffer although the method is const, so the other strings on this
        // buffer need not measure again.
        m_pxBuf->m_iLength = MeasureText(m_pxBuf);
    }
    return m_pxBuf->m_iLength;
}

char YStr::GetAt(int32_t p_iIndex) const
{
    // An index outside the text gives 0 rather than an error.
    return p_iIndex >= 0 && p_iIndex < GetLength() ? Text()[p_iIndex] : 0;
}

const char* YStr::c_str() const
{
    return m_pxBuf != nullptr ? Text() : kacEmptyText;
}

uint32_t YStr::Hash() const
{
    uint32_t iHash = 0;
    for (const char* pkChar = c_str(); *pkChar != 0; ++pkChar) {
        // The cast makes bytes above 127 count as negative whatever the sign of plain char, so the
        // hash agrees across platforms. For "ab" it is 9 * 97 + 98 = 971, and overflow wraps.
        iHash = 9 * iHash + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*pkChar)));
    }
    return iHash;
}

// ---- comparisons ----

int32_t YStr::Compare(const char* p_pkText) const
{
    if (m_pxBuf == nullptr) {
        return p_pkText == nullptr || *p_pkText == 0 ? 0 : -1;
    }
    if (p_pkText == nullptr) {
        return GetLength() > 0 ? 1 : 0;
    }
    return Sign(std::strcmp(Text(), p_pkText));
}

int32_t YStr::Compare(const char* p_pkText, int32_t p_iCount) const
{
    if (m_pxBuf == nullptr || p_pkText == nullptr) {
        return Compare(p_pkText);
    }
    // Here just the sign of the result has a meaning, as strncmp does not promise its size.
    return p_iCount > 0 ? std::strncmp(Text(), p_pkText, static_cast<size_t>(p_iCount)) : 0;
}

int32_t YStr::CompareNoCase(const char* p_pkText) const
{
    if (m_pxBuf == nullptr || p_pkText == nullptr) {
        return Compare(p_pkText);
    }
    // The huge count leaves the terminator as the limit.
    return CompareFolded(Text(), p_pkText, INT64_MAX);
}

int32_t YStr::CompareNoCase(const char* p_pkText, int32_t p_iCount) const
{
    if (m_pxBuf == nullptr || p_pkText == nullptr) {
        return Compare(p_pkText);
    }
    return CompareFolded(Text(), p_pkText, p_iCount);
}

// Compares lengths first and then bytes, so zeros inside the text take part, unlike in Compare,
// which stops at the first one. Strings sharing a buffer are equal without looking.
bool YStr::operator==(const YStr& p_krOther) const
{
    const int32_t iLen = GetLength();
    if (iLen != p_krOther.GetLength()) {
        return false;
    }
    if (iLen == 0 || m_pxBuf == p_krOther.m_pxBuf) {
        return true;
    }
    return std::memcmp(Text(), p_krOther.Text(), static_cast<size_t>(iLen)) == 0;
}

bool YStr::IsGreater(const YStr& p_krA, const YStr& p_krB)
{
    return p_krA.Compare(p_krB.c_str()) > 0;
}

// ---- search ----

int32_t YStr::Find(char p_cChar, int32_t p_iStart) const
{
    const int32_t iLen = GetLength();
    const int32_t iStart = p_iStart < 0 ? 0 : p_iStart;
    if (m_pxBuf == nullptr || iStart >= iLen) {
        return -1;
    }
    // strchr also matches the terminator, so searching for a zero finds the end of the text.
    const char* pkHit = std::strchr(Text() + iStart, p_cChar);
    return pkHit != nullptr ? static_cast<int32_t>(pkHit - Text()) : -1;
}

int32_t YStr::Find(const char* p_pkText, int32_t p_iStart) const
{
    const int32_t iLen = GetLength();
    const int32_t iStart = p_iStart < 0 ? 0 : p_iStart;
    if (m_pxBuf == nullptr || iStart >= iLen) {
        return -1;
    }
    // Null or empty search text matches right at the start position: 2 for a start of 2 in "abcd".
    const char* pkHit = std::strstr(Text() + iStart, p_pkText != nullptr ? p_pkText : "");
    return pkHit != nullptr ? static_cast<int32_t>(pkHit - Text()) : -1;
}

int32_t YStr::FindOneOf(const char* p_pkSet) const
{
    return m_pxBuf != nullptr ? FindOneOf(p_pkSet, 0) : -1;
}

int32_t YStr::FindOneOf(const char* p_pkSet, int32_t p_iStart) const
{
    const int32_t iLen = GetLength();
    const int32_t iStart = p_iStart < 0 ? 0 : p_iStart;
    if (m_pxBuf == nullptr || p_pkSet == nullptr || iStart >= iLen) {
        return -1;
    }
    const char* pkHit = std::strpbrk(Text() + iStart, p_pkSet);
    return pkHit != nullptr ? static_cast<int32_t>(pkHit - Text()) : -1;
}

int32_t YStr::FindRev(char p_cChar) const
{
    if (GetLength() == 0) {
        return -1;
    }
    const char* pkHit = std::strrchr(Text(), p_cChar);
    return pkHit != nullptr ? static_cast<int32_t>(pkHit - Text()) : -1;
}

// Searches backwards through the first p_iCount characters: 'a' in "abcabc" with a count of 3 is
// found at 0, not at 3.
int32_t YStr::FindRevFrom(char p_cChar, int32_t p_iCount) const
{
    const int32_t iLen = GetLength();
    const int32_t iEnd = p_iCount < iLen ? p_iCount : iLen;
    for (int32_t i = iEnd - 1; i >= 0; --i) {
        if (Text()[i] == p_cChar) {
            return i;
        }
    }
    return -1;
}

// ---- substrings ----

YStr YStr::Mid(int32_t p_iStart, int32_t p_iCount) const
{
    if (m_pxBuf == nullptr) {
        return YStr();
    }
    // A negative start gives an empty string here, whereas the version without a count begins at
    // 0.
    if (p_iStart < 0) {
        return FromChars(kacEmptyText, 0);
    }
    const int64_t iRest = static_cast<int64_t>(GetLength()) - p_iStart;
    // Cuts the count to what is left: start 3 and count 10 in "hello" give "lo". A start behind
    // the end makes it negative and is caught below.
    const int64_t iCount = p_iCount < iRest ? p_iCount : iRest;
    if (iCount < 0) {
        return YStr();
    }
    return FromChars(Text() + p_iStart, iCount);
}

YStr YStr::Mid(int32_t p_iStart) const
{
    const int32_t iStart = p_iStart < 0 ? 0 : p_iStart;
    if (m_pxBuf == nullptr || iStart > GetLength()) {
        return YStr();
    }
    return FromChars(Text() + iStart, GetLength() - iStart);
}

YStr YStr::Right(int32_t p_iCount) const
{
    if (p_iCount < 0) {
        return YStr();  // starts beyond the end
    }
    // A count above the length makes the start negative, and Mid then returns an empty string:
    // five from the right of "abc" give nothing, not "abc".
    return Mid(GetLength() - p_iCount, p_iCount);
}

YStr YStr::SpanIncluding(const char* p_pkSet) const
{
    if (m_pxBuf == nullptr) {
        return YStr();
    }
    const size_t iRun = p_pkSet != nullptr ? std::strspn(Text(), p_pkSet) : 0;
    return Mid(0, static_cast<int32_t>(iRun));
}

YStr YStr::SpanExcluding(const char* p_pkSet) const
{
    if (m_pxBuf == nullptr) {
        return YStr();
    }
    // With no set nothing is excluded and the whole text is returned, while SpanIncluding returns
    // an empty one.
    const size_t iRun = p_pkSet != nullptr ? std::strcspn(Text(), p_pkSet) : std::strlen(Text());
    return Mid(0, static_cast<int32_t>(iRun));
}

YStr YStr::ToLower() const
{
    // The copy shares the buffer until MakeLower detaches it, so this string keeps its case.
    YStr xCopy(*this);
    xCopy.MakeLower();
    return xCopy;
}

YStr operator+(const YStr& p_krA, const YStr& p_krB)
{
    // With one side empty the other is returned as a sharing copy, without building new text.
    if (p_krB.IsEmpty()) {
        return p_krA;
    }
    if (p_krA.IsEmpty()) {
        return p_krB;
    }
    return YStr::Concat(p_krA.Text(), p_krA.GetLength(), p_krB.Text(), p_krB.GetLength());
}

YStr operator+(const YStr& p_krA, const char* p_pkB)
{
    if (p_krA.IsEmpty()) {
        return YStr(p_pkB);
    }
    return YStr::Concat(p_krA.Text(), p_krA.GetLength(), p_pkB, TextLen(p_pkB));
}

YStr operator+(const char* p_pkA, const YStr& p_krB)
{
    if (p_krB.IsEmpty()) {
        return YStr(p_pkA);
    }
    return YStr::Concat(p_pkA, TextLen(p_pkA), p_krB.Text(), p_krB.GetLength());
}

// ---- changes in place ----

bool YStr::PointsInto(const char* p_pkText) const
{
    if (m_pxBuf == nullptr || p_pkText == nullptr) {
        return false;
    }
    // Compared as integers, since ordering pointers to unrelated objects is not defined. The whole
    // capacity counts, not just the text, because any part of the block may move.
    const uintptr_t iAt = reinterpret_cast<uintptr_t>(p_pkText);
    const uintptr_t iBegin = reinterpret_cast<uintptr_t>(Text());
    return iAt >= iBegin && iAt < iBegin + static_cast<uintptr_t>(m_pxBuf->m_iCapacity);
}

// The added text must not lie in a buffer this call may move or free.
void YStr::AppendChars(const char* p_pkText, int64_t p_iCount)
{
    // The length must be taken before MakeWritable, as it marks where the new text goes.
    const int32_t iLen = GetLength();
    const int32_t iNewLen = NeedOf(iLen + p_iCount);
    m_pxBuf = MakeWritable(m_pxBuf, NeedOf(iNewLen + 1LL));
    if (p_iCount > 0) {
        std::memcpy(Text() + iLen, p_pkText, static_cast<size_t>(p_iCount));
    }
    Text()[iNewLen] = 0;
    m_pxBuf->m_iLength = iNewLen;
}

void YStr::SetAt(int32_t p_iIndex, char p_cChar)
{
    if (p_iIndex < 0 || p_iIndex >= GetLength()) {
        return;
    }
    // Detached after the index check, so a refused write does not cost a copy.
    m_pxBuf = MakeUnique(m_pxBuf);
    Text()[p_iIndex] = p_cChar;
    // The character may be a zero, which would shorten the text, so the length is left open.
    m_pxBuf->m_iLength = -1;
}

YStr& YStr::operator+=(const YStr& p_krOther)
{
    if (m_pxBuf == nullptr) {
        // With nothing to append to, the other string's buffer is shared.
        return *this = p_krOther;
    }
    if (p_krOther.m_pxBuf != nullptr) {
        // Held so that appending a string to itself reads a live buffer.
        const YStr kxAdded(p_krOther);
        AppendChars(kxAdded.Text(), kxAdded.GetLength());
    }
    return *this;
}

YStr& YStr::operator+=(char p_cChar)
{
    // A zero would end the text where it stands, so it is ignored.
    if (p_cChar == 0) {
        return *this;
    }
    const int32_t iCached = m_pxBuf != nullptr ? m_pxBuf->m_iLength : 0;
    const int32_t iLen = iCached < 0 ? MeasureText(m_pxBuf) : iCached;
    m_pxBuf = MakeWritable(m_pxBuf, NeedOf(iLen + 2LL));
    Text()[iLen] = p_cChar;
    Text()[iLen + 1] = 0;
    // A length that was unknown before stays unknown; otherwise the stored one moves on by one.
    m_pxBuf->m_iLength = iCached < 0 ? -1 : iLen + 1;
    return *this;
}

void YStr::Append(const char* p_pkText)
{
    if (m_pxBuf == nullptr) {
        *this = YStr(p_pkText);
        return;
    }
    // Text out of this string's own buffer: keep that buffer alive meanwhile.
    const YStr kxKeep(PointsInto(p_pkText) ? *this : YStr());
    // While kxKeep holds the old buffer, MakeWritable sees a second holder and builds a new one,
    // so p_pkText stays readable.
    AppendChars(p_pkText, TextLen(p_pkText));
}

int32_t YStr::Insert(int32_t p_iIndex, char p_cChar)
{
    if (p_cChar == 0) {
        return GetLength();  // a zero would cut the text behind the cached length
    }
    const int32_t iLen = GetLength();
    // Positions outside the text are moved to the nearer end, so index 9 in "abc" appends.
    const int32_t iAt = Clamp(p_iIndex, 0, iLen);
    m_pxBuf = MakeWritable(m_pxBuf, NeedOf(iLen + 3LL));
    // The extra byte takes the terminator along.
    std::memmove(Text() + iAt + 1, Text() + iAt, static_cast<size_t>(iLen - iAt) + 1);
    Text()[iAt] = p_cChar;
    m_pxBuf->m_iLength = iLen + 1;
    return iLen + 1;
}

int32_t YStr::Insert(int32_t p_iIndex, const char* p_pkText)
{
    const int32_t iAdd = TextLen(p_pkText);
    if (iAdd == 0) {
        // Returns 0 when there is nothing to insert, not the unchanged length.
        return 0;
    }
    // The second reference makes MakeWritable copy, so the memmove below cannot shift text that is
    // still to be inserted.
    const YStr kxKeep(PointsInto(p_pkText) ? *this : YStr());
    const int32_t iLen = GetLength();
    const int32_t iAt = Clamp(p_iIndex, 0, iLen);
    const int32_t iNewLen = NeedOf(static_cast<int64_t>(iLen) + iAdd);
    m_pxBuf = MakeWritable(m_pxBuf, NeedOf(iNewLen + 1LL));
    // Inserting "ho" at 1 in "cat" moves "at" and its terminator from 1 to 3 and fills the gap,
    // which gives "choat".
    std::memmove(Text() + iAt + iAdd, Text() + iAt, static_cast<size_t>(iLen - iAt) + 1);
    std::memcpy(Text() + iAt, p_pkText, static_cast<size_t>(iAdd));
    m_pxBuf->m_iLength = iNewLen;
    return iNewLen;
}

int32_t YStr::Delete(int32_t p_iIndex, int32_t p_iCount)
{
    if (m_pxBuf == nullptr) {
        return 0;
    }
    const int32_t iLen = GetLength();
    const int32_t iAt = p_iIndex < 0 ? 0 : p_iIndex;
    // Compares with the rest instead of adding index and count, which could overflow. Deleting 3
    // at index 2 of "abcdef" moves "f" and the terminator down and leaves "abf".
    const int32_t iCount = iAt < iLen && p_iCount > iLen - iAt ? iLen - iAt : p_iCount;
    if (iCount > 0 && iAt < iLen) {
        m_pxBuf = MakeUnique(m_pxBuf);
        std::memmove(Text() + iAt, Text() + iAt + iCount, static_cast<size_t>(iLen - iAt - iCount) + 1);
        m_pxBuf->m_iLength = iLen - iCount;
    }
    return GetLength();
}

int32_t YStr::Remove(char p_cChar)
{
    const int32_t iLen = GetLength();
    // Counting first means that a shared buffer is not copied when there is nothing to remove.
    const int32_t iCount = iLen > 0 ? static_cast<int32_t>(std::count(Text(), Text() + iLen, p_cChar)) : 0;
    if (iCount == 0) {
        return 0;
    }
    m_pxBuf = MakeUnique(m_pxBuf);
    *std::remove(Text(), Text() + iLen, p_cChar) = 0;
    m_pxBuf->m_iLength = iLen - iCount;
    return iCount;
}

int32_t YStr::Replace(char p_cOld, char p_cNew)
{
    const int32_t iLen = GetLength();
    if (iLen == 0 || p_cOld == p_cNew) {
        return 0;
    }
    const int32_t iCount = static_cast<int32_t>(std::count(Text(), Text() + iLen, p_cOld));
    if (iCount == 0) {
        return 0;
    }
    m_pxBuf = MakeUnique(m_pxBuf);
    std::replace(Text(), Text() + iLen, p_cOld, p_cNew);
    if (p_cNew == 0) {
        m_pxBuf->m_iLength = -1;  // the text now ends at the first replacement
    }
    return iCount;
}

int32_t YStr::Replace(const char* p_pkOld, const char* p_pkNew)
{
    // An empty search text would match forever without advancing.
    const int32_t iOldLen = TextLen(p_pkOld);
    const int32_t iLen = GetLength();
    if (iOldLen == 0 || iLen == 0) {
        return 0;
    }
    // The first pass counts the matches, so the buffer is sized once and pOut stays valid
    // throughout the second.
    const int32_t iCount = CountMatches(Text(), iLen, p_pkOld, iOldLen);
    if (iCount == 0) {
        return 0;
    }
    // The held reference forces a fresh buffer and keeps the source text,
    // which the arguments may point into, alive until the rebuild is done.
    const YStr kxHeld(*this);
    const char* pkNew = p_pkNew != nullptr ? p_pkNew : kacEmptyText;
    const int32_t iNewLen = TextLen(pkNew);
    // Five characters with two matches, each growing from 1 to 3, need 5 + 2 * 2 = 9.
    const int32_t iTotal = NeedOf(iLen + static_cast<int64_t>(iCount) * (iNewLen - iOldLen));
    m_pxBuf = MakeWritable(m_pxBuf, NeedOf(iTotal + 1LL));
    char* pOut = Text();
    const char* pkIn = kxHeld.Text();
    // Repeats the search of CountMatches on the held text, so strstr finds a hit in each of the
    // iCount rounds.
    for (int32_t i = 0; i < iCount; ++i) {
        const char* pkHit = std::strstr(pkIn, p_pkOld);
        pOut = std::copy(pkIn, pkHit, pOut);
        pOut = std::copy(pkNew, pkNew + iNewLen, pOut);
        pkIn = pkHit + iOldLen;
    }
    // Copies the text behind the last match together with its terminator.
    std::strcpy(pOut, pkIn);
    m_pxBuf->m_iLength = iTotal;
    return iCount;
}

void YStr::CutLeft(int32_t p_iCount)
{
    // Leaves early so that trimming a text with nothing to trim does not detach a shared buffer.
    // It also covers the missing buffer, for which the trim methods count 0.
    if (p_iCount <= 0) {
        return;
    }
    const int32_t iLen = GetLength();
    m_pxBuf = MakeUnique(m_pxBuf);
    // p_iCount must not exceed the length, which LeadingRun ensures for the trim methods.
    std::memmove(Text(), Text() + p_iCount, static_cast<size_t>(iLen - p_iCount) + 1);
    m_pxBuf->m_iLength = iLen - p_iCount;
}

void YStr::CutRight(int32_t p_iCount)
{
    if (p_iCount <= 0) {
        return;
    }
    const int32_t iLen = GetLength();
    m_pxBuf = MakeUnique(m_pxBuf);
    Text()[iLen - p_iCount] = 0;
    m_pxBuf->m_iLength = iLen - p_iCount;
}

void YStr::TrimLeft()
{
    CutLeft(LeadingRun(c_str(), GetLength(), IsWhite));
}

void YStr::TrimRight()
{
    CutRight(TrailingRun(c_str(), GetLength(), IsWhite));
}

void YStr::TrimLeft(char p_cChar)
{
    CutLeft(LeadingRun(c_str(), GetLength(), [p_cChar](char p_cTest) { return p_cTest == p_cChar; }));
}

void YStr::TrimRight(char p_cChar)
{
    CutRight(TrailingRun(c_str(), GetLength(), [p_cChar](char p_cTest) { return p_cTest == p_cChar; }));
}

void YStr::TrimLeft(const char* p_pkSet)
{
    // A null set trims nothing.
    if (p_pkSet != nullptr) {
        CutLeft(LeadingRun(c_str(), GetLength(), [p_pkSet](char p_cTest) { return InSet(p_cTest, p_pkSet); }));
    }
}

void YStr::TrimRight(const char* p_pkSet)
{
    if (p_pkSet != nullptr) {
        CutRight(TrailingRun(c_str(), GetLength(), [p_pkSet](char p_cTest) { return InSet(p_cTest, p_pkSet); }));
    }
}

void YStr::MakeLower()
{
    if (m_pxBuf == nullptr) {
        return;
    }
    // Measured before detaching, so the copy takes over the known length; changing case does not
    // alter it.
    const int32_t iLen = GetLength();
    m_pxBuf = MakeUnique(m_pxBuf);
    for (int32_t i = 0; i < iLen; ++i) {
        Text()[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(Text()[i])));
    }
}

void YStr::MakeUpper()
{
    if (m_pxBuf == nullptr) {
        return;
    }
    const int32_t iLen = GetLength();
    m_pxBuf = MakeUnique(m_pxBuf);
    for (int32_t i = 0; i < iLen; ++i) {
        Text()[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(Text()[i])));
    }
}

// ---- splitting ----

void YStr::SplitTo(AddFunc p_pfAdd, void* p_pArray, const char* p_pkSeparators, bool p_bSkipEmpty) const
{
    const int32_t iLen = GetLength();
    // Without separators the text is split into single characters.
    if (p_pkSeparators == nullptr || *p_pkSeparators == 0) {
        for (int32_t i = 0; i < iLen; ++i) {
            p_pfAdd(p_pArray, YStr(Text()[i]));
        }
        return;
    }
    int32_t iStart = 0;
    for (int32_t i = 0; i < iLen; ++i) {
        if (!InSet(Text()[i], p_pkSeparators)) {
            continue;
        }
        // For "a,,b," split at commas the pieces are "a", an empty one and "b"; with p_bSkipEmpty
        // they are "a" and "b".
        if (i > iStart || !p_bSkipEmpty) {
            p_pfAdd(p_pArray, Mid(iStart, i - iStart));
        }
        iStart = i + 1;
    }
    // The rest; a separator at the very end gives no empty last piece.
    if (iStart == 0 && iLen > 0) {
        // No separator was found, so the whole string is passed on, sharing its buffer.
        p_pfAdd(p_pArray, *this);
    } else if (iStart > 0 && iStart < iLen) {
        p_pfAdd(p_pArray, Mid(iStart));
    }
}

int32_t YTextToInt32(const char* p_pkText)
{
    const long long iValue = p_pkText != nullptr ? std::strtoll(p_pkText, nullptr, 10) : 0;
    // Values beyond 32 bits stop at the limit: "3000000000" gives 2147483647. Null, or text that
    // does not begin with a number, gives 0.
    return static_cast<int32_t>(std::clamp<long long>(iValue, INT32_MIN, INT32_MAX));
}
