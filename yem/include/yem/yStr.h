#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // MinGW: the printf flavour that vsnprintf follows

#if defined(__MINGW32__)
#define YSTR_PRINTF_FORMAT(p_iFormat, p_iFirst) __attribute__((format(__MINGW_PRINTF_FORMAT, p_iFormat, p_iFirst)))
#elif defined(__GNUC__)
#define YSTR_PRINTF_FORMAT(p_iFormat, p_iFirst) __attribute__((format(printf, p_iFormat, p_iFirst)))
#else
#define YSTR_PRINTF_FORMAT(p_iFormat, p_iFirst)
#endif

class YArc;

// Process-wide use of string memory. Changed without locking: strings belong
// to the main thread.
struct YStrMemCounters
{
    static int32_t ms_iBytes;
    static int32_t ms_iBlocks;
    // Buffers grown in place (moved by realloc or not).
    static int32_t ms_iRegrowths;
};

// String memory comes in units of 16 bytes.
void* YStrMemAlloc(int32_t p_iUnits);
void YStrMemFree(void* p_pBlock, int32_t p_iUnits);
void* YStrMemRealloc(void* p_pBlock, int32_t p_iOldUnits, int32_t p_iNewUnits);

// Heap block of a string: this header, then the characters at byte 12.
struct YStrBuffer
{
    int32_t m_iRefCount;
    int32_t m_iCapacity;  // character bytes, terminating zero included
    int32_t m_iLength;    // -1 until computed

    char* Text() { return reinterpret_cast<char*>(this + 1); }
    const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
};
static_assert(sizeof(YStrBuffer) == 12, "characters must start at byte 12");

// Reference-counted, copy-on-write 8-bit string. The null string and a
// zero-length buffer behave alike.
class YStr
{
public:
    // Buffer sizes; p_iNeed counts the terminating zero.
    static int32_t UnitsFor(int32_t p_iNeed);
    static int32_t CapacityFor(int32_t p_iNeed);

    // Buffer operations.
    static YStrBuffer* NewBuffer(int32_t p_iNeed);
    static void FreeBuffer(YStrBuffer* p_pxBuf);
    static void ReleaseBuffer(YStrBuffer* p_pxBuf);
    // Appends grow large buffers geometrically; p_bExact (GetBuffer) sizes
    // the buffer to the need as asked.
    static YStrBuffer* ReallocBuffer(YStrBuffer* p_pxBuf, int32_t p_iNeed, bool p_bExact = false);
    static YStrBuffer* MakeWritable(YStrBuffer* p_pxBuf, int32_t p_iNeed, bool p_bExact = false);
    static YStrBuffer* MakeUnique(YStrBuffer* p_pxBuf);
    void AllocBuffer(int32_t p_iNeed);
    char* GetBuffer(int32_t p_iCount);
    const YStrBuffer* GetStrBuffer() const { return m_pxBuf; }

    YStr() = default;
    YStr(const char* p_pkText);
    explicit YStr(char p_cChar);
    YStr(const YStr& p_krOther);
    YStr(YStr&& p_rxOther) noexcept;
    ~YStr();
    YStr& operator=(const YStr& p_krOther);
    YStr& operator=(YStr&& p_rxOther) noexcept;
    YStr& operator=(const char* p_pkText);
    void Empty();

    static YStr Create(const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(1, 2);
    // The first p_iCount characters of p_pkText, in a buffer of exactly
    // that size (none for an empty text).
    static YStr OfChars(const char* p_pkText, size_t p_iCount);
    int32_t Format(const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(2, 3);
    int32_t FormatV(const char* p_pkFormat, va_list p_xArgs);

    int32_t GetLength() const;
    bool IsEmpty() const { return GetLength() == 0; }
    char GetAt(int32_t p_iIndex) const;
    const char* c_str() const;
    uint32_t Hash() const;

    int32_t Compare(const char* p_pkText) const;
    int32_t Compare(const char* p_pkText, int32_t p_iCount) const;
    int32_t CompareNoCase(const char* p_pkText) const;
    int32_t CompareNoCase(const char* p_pkText, int32_t p_iCount) const;
    bool operator==(const YStr& p_krOther) const;
    bool operator!=(const YStr& p_krOther) const { return !(*this == p_krOther); }
    bool operator==(const char* p_pkText) const { return Compare(p_pkText) == 0; }
    bool operator!=(const char* p_pkText) const { return Compare(p_pkText) != 0; }
    bool operator<(const YStr& p_krOther) const { return Compare(p_krOther.c_str()) < 0; }
    bool operator<=(const YStr& p_krOther) const { return Compare(p_krOther.c_str()) < 1; }
    bool operator>=(const YStr& p_krOther) const { return Compare(p_krOther.c_str()) >= 0; }
    static bool IsGreater(const YStr& p_krA, const YStr& p_krB);

    // Archive form (yArc.h).
    void DoYArc(YArc& p_rxArc);

    int32_t Find(char p_cChar, int32_t p_iStart = 0) const;
    int32_t Find(const char* p_pkText, int32_t p_iStart = 0) const;
    int32_t FindOneOf(const char* p_pkSet) const;
    int32_t FindOneOf(const char* p_pkSet, int32_t p_iStart) const;
    int32_t FindRev(char p_cChar) const;
    int32_t FindRevFrom(char p_cChar, int32_t p_iCount) const;

    YStr Mid(int32_t p_iStart, int32_t p_iCount) const;
    YStr Mid(int32_t p_iStart) const;
    YStr Left(int32_t p_iCount) const { return Mid(0, p_iCount); }
    YStr Right(int32_t p_iCount) const;
    YStr SpanIncluding(const char* p_pkSet) const;
    YStr SpanExcluding(const char* p_pkSet) const;
    YStr ToLower() const;

    void SetAt(int32_t p_iIndex, char p_cChar);
    YStr& operator+=(const YStr& p_krOther);
    YStr& operator+=(char p_cChar);
    void Append(const char* p_pkText);
    int32_t Insert(int32_t p_iIndex, char p_cChar);
    int32_t Insert(int32_t p_iIndex, const char* p_pkText);
    int32_t Delete(int32_t p_iIndex, int32_t p_iCount = 1);
    int32_t Remove(char p_cChar);
    int32_t Replace(char p_cOld, char p_cNew);
    int32_t Replace(const char* p_pkOld, const char* p_pkNew);
    void TrimLeft();
    void TrimRight();
    void TrimLeft(char p_cChar);
    void TrimRight(char p_cChar);
    void TrimLeft(const char* p_pkSet);
    void TrimRight(const char* p_pkSet);
    void MakeLower();
    void MakeUpper();

    // Empties the array (SetArraySize(0)) and adds the pieces (AddEntry).
    template <class TArray>
    void Split(TArray& po_rxArray, const char* p_pkSeparators, bool p_bSkipEmpty) const
    {
        // The source may itself be an entry of the array.
        const YStr kxSource(*this);
        po_rxArray.SetArraySize(0);
        kxSource.SplitTo(&AddTo<TArray>, &po_rxArray, p_pkSeparators, p_bSkipEmpty);
    }

    friend YStr operator+(const YStr& p_krA, const YStr& p_krB);
    friend YStr operator+(const YStr& p_krA, const char* p_pkB);
    friend YStr operator+(const char* p_pkA, const YStr& p_krB);

private:
    using AddFunc = void (*)(void* p_pArray, const YStr& p_krPiece);

    template <class TArray>
    static void AddTo(void* p_pArray, const YStr& p_krPiece)
    {
        static_cast<TArray*>(p_pArray)->AddEntry(p_krPiece);
    }

    static YStr FromChars(const char* p_pkText, int64_t p_iCount);
    static YStr Concat(const char* p_pkA, int64_t p_iLenA, const char* p_pkB, int64_t p_iLenB);
    char* Text() const { return m_pxBuf->Text(); }
    bool PointsInto(const char* p_pkText) const;
    void AppendChars(const char* p_pkText, int64_t p_iCount);
    void CutLeft(int32_t p_iCount);
    void CutRight(int32_t p_iCount);
    void SplitTo(AddFunc p_pfAdd, void* p_pArray, const char* p_pkSeparators, bool p_bSkipEmpty) const;

    YStrBuffer* m_pxBuf = nullptr;
};

static_assert(sizeof(YStr) == sizeof(void*), "a string is one pointer");

// atoi's reading of decimal text, with out-of-range values held at the int32
// limits instead of atoi's undefined overflow; null reads as 0.
int32_t YTextToInt32(const char* p_pkText);
