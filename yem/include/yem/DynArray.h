#pragma once
// The base library's growable array: two fields (data, count), storage always
// the count rounded up to the chunk, no storage while empty. Indices are the
// caller's responsibility; safearray.h adds the tested form.
//
// Entries are relocated bytewise when storage moves, so an element type must
// not hold a pointer into itself.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <type_traits>

class YArc;

// Heap policies. Realloc(nullptr, n) allocates, Realloc(p, n) resizes keeping
// the bytes, Free(p) releases; a null result means failure.

// The library heap: the process's general heap, shared with string memory.
struct YLibHeap
{
    static void* Realloc(void* p_pBlock, size_t p_iBytes) { return std::realloc(p_pBlock, p_iBytes); }
    static void Free(void* p_pBlock) { std::free(p_pBlock); }
};

// The standard heap (malloc, realloc, free), named by the instances that the
// library's tables put there.
struct YStdHeap
{
    static void* Realloc(void* p_pBlock, size_t p_iBytes) { return std::realloc(p_pBlock, p_iBytes); }
    static void Free(void* p_pBlock) { std::free(p_pBlock); }
};

// Order of the sorted operations: negative, zero or positive. The element's
// own ordering through std::less, so pointers compare by address (unsigned)
// and integers by their signedness. Specialise for other orders (key/value
// pairs by key).
template <class T>
struct DynArrayOrder
{
    static int Compare(const T& p_krA, const T& p_krB)
    {
        std::less<T> xLess;
        if (xLess(p_krA, p_krB)) {
            return -1;
        }
        return xLess(p_krB, p_krA) ? 1 : 0;
    }
};

// Equality of FindEntry: plain values by all their bytes, classes by ==.
template <class T>
struct DynArrayEqual
{
    static bool Equal(const T& p_krA, const T& p_krB)
    {
        if constexpr (!std::is_scalar_v<T> && requires(const T& x) { x == x; }) {
            return p_krA == p_krB;
        } else {
            static_assert(std::is_trivially_copyable_v<T>, "FindEntry needs == for class elements");
            return std::memcmp(&p_krA, &p_krB, sizeof(T)) == 0;
        }
    }
};

template <class T, int32_t CHUNK = 16, class HEAP = YLibHeap>
class DynArray
{
    static_assert(CHUNK > 0 && (CHUNK & (CHUNK - 1)) == 0, "the chunk must be a power of two");

public:
    DynArray() = default;
    DynArray(const DynArray& p_krOther) { AppendCopies(p_krOther); }
    DynArray(DynArray&& p_rrOther) noexcept : m_pxData(p_rrOther.m_pxData), m_iCount(p_rrOther.m_iCount)
    {
        p_rrOther.m_pxData = nullptr;
        p_rrOther.m_iCount = 0;
    }
    ~DynArray() { Clear(); }

    // Resizes to the other's count, then assigns entry by entry.
    int32_t operator=(const DynArray& p_krOther)
    {
        if (this != &p_krOther) {
            SetArraySize(p_krOther.m_iCount);
            for (int32_t i = 0; i < m_iCount; ++i) {
                m_pxData[i] = p_krOther.m_pxData[i];
            }
        }
        return m_iCount;
    }

    int32_t NumEntries() const { return m_iCount; }
    T* GetData() { return m_pxData; }
    const T* GetData() const { return m_pxData; }

    T& operator[](int32_t p_iIndex) { return m_pxData[p_iIndex]; }
    const T& operator[](int32_t p_iIndex) const { return m_pxData[p_iIndex]; }
    T& ElementAt(int32_t p_iIndex) { return m_pxData[p_iIndex]; }
    const T& ElementAt(int32_t p_iIndex) const { return m_pxData[p_iIndex]; }

    T* begin() { return m_pxData; }
    T* end() { return m_pxData + m_iCount; }
    const T* begin() const { return m_pxData; }
    const T* end() const { return m_pxData + m_iCount; }

    // Appends p_iNum entries by default construction (plain values stay
    // uninitialised); returns the last new entry, null when none was added.
    T* NewEntries(int32_t p_iNum)
    {
        if (p_iNum <= 0) {
            return nullptr;
        }
        int32_t iFirst = Grow(p_iNum);
        // Pointer steps: an index loop lets GCC assume counts past the
        // address space on 32-bit targets and warn.
        for (T *pxEntry = m_pxData + iFirst, *pxEnd = m_pxData + m_iCount; pxEntry != pxEnd; ++pxEntry) {
            new (static_cast<void*>(pxEntry)) T;
        }
        return m_pxData + m_iCount - 1;
    }

    // Appends one entry, zeroed (plain values) or constructed; returns its index.
    int32_t NewEntry()
    {
        int32_t iIndex = Grow(1);
        new (static_cast<void*>(m_pxData + iIndex)) T();
        return iIndex;
    }

    // Appends a copy of p_krValue, which may be an entry of this array.
    int32_t AddEntry(const T& p_krValue)
    {
        int32_t iSelf = IndexOfAddress(&p_krValue);
        int32_t iIndex = Grow(1);
        const T& krSource = iSelf >= 0 ? m_pxData[iSelf] : p_krValue;
        new (static_cast<void*>(m_pxData + iIndex)) T(krSource);
        return iIndex;
    }

    // Opens a zeroed or constructed entry at p_iIndex (0..count); returns it.
    int32_t InsertEntry(int32_t p_iIndex)
    {
        new (static_cast<void*>(OpenSlot(p_iIndex))) T();
        return p_iIndex;
    }

    void DeleteEntry(int32_t p_iIndex) { DeleteEntries(p_iIndex, 1); }

    // Removes p_iNum entries at p_iIndex, keeping the order of the rest.
    void DeleteEntries(int32_t p_iIndex, int32_t p_iNum)
    {
        if (p_iNum <= 0) {
            return;
        }
        for (int32_t i = p_iIndex; i < p_iIndex + p_iNum; ++i) {
            m_pxData[i].~T();
        }
        int32_t iTail = m_iCount - p_iIndex - p_iNum;
        if (iTail > 0) {
            std::memmove(static_cast<void*>(m_pxData + p_iIndex), m_pxData + p_iIndex + p_iNum,
                         static_cast<size_t>(iTail) * sizeof(T));
        }
        Resize(m_iCount - p_iNum);
    }

    // Unsorted delete: the last entry moves into the hole.
    void DeleteEntryUS(int32_t p_iIndex)
    {
        m_pxData[p_iIndex].~T();
        int32_t iLast = m_iCount - 1;
        if (p_iIndex != iLast) {
            std::memcpy(static_cast<void*>(m_pxData + p_iIndex), m_pxData + iLast, sizeof(T));
        }
        Resize(iLast);
    }

    // Destroys the last p_iNum entries, the last one first.
    void RemoveLastEntries(int32_t p_iNum)
    {
        if (p_iNum > m_iCount) {
            p_iNum = m_iCount;
        }
        if (p_iNum <= 0) {
            return;
        }
        int32_t iNewCount = m_iCount - p_iNum;
        for (T *pxEntry = m_pxData + m_iCount, *pxStop = m_pxData + iNewCount; pxEntry != pxStop;) {
            (--pxEntry)->~T();
        }
        Resize(iNewCount);
    }

    int32_t SetArraySize(int32_t p_iNum)
    {
        if (p_iNum < 0) {
            p_iNum = 0;
        }
        if (p_iNum > m_iCount) {
            NewEntries(p_iNum - m_iCount);
        } else if (p_iNum < m_iCount) {
            RemoveLastEntries(m_iCount - p_iNum);
        }
        return m_iCount;
    }

    void Clear() { SetArraySize(0); }

    // Archive form; defined in DynArrayArc.h.
    void DoYArc(YArc& p_rxArc);

    // Drops the old storage without destroying entries and makes p_iNum
    // zero-filled entries: plain values only.
    void Allocate(int32_t p_iNum)
    {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                      "Allocate is for plain values");
        if (m_pxData != nullptr) {
            HEAP::Free(m_pxData);
        }
        m_pxData = nullptr;
        m_iCount = 0;
        if (p_iNum > 0) {
            Resize(p_iNum);
            std::memset(static_cast<void*>(m_pxData), 0, static_cast<size_t>(p_iNum) * sizeof(T));
        }
    }

    // First index whose entry equals p_krValue, -1 when none.
    int32_t FindEntry(const T& p_krValue) const
    {
        for (int32_t i = 0; i < m_iCount; ++i) {
            if (DynArrayEqual<T>::Equal(m_pxData[i], p_krValue)) {
                return i;
            }
        }
        return -1;
    }

    int32_t AddUniqueValue(const T& p_krValue)
    {
        int32_t iIndex = FindEntry(p_krValue);
        if (iIndex < 0) {
            return AddEntry(p_krValue);
        }
        m_pxData[iIndex] = p_krValue;
        return iIndex;
    }

    // Unsorted removal of the first equal entry.
    bool RemoveValue(const T& p_krValue)
    {
        int32_t iIndex = FindEntry(p_krValue);
        if (iIndex < 0) {
            return false;
        }
        DeleteEntryUS(iIndex);
        return true;
    }

    // Index of an entry equal to p_krKey in a sorted array, -1 when absent.
    int32_t BinarySearch(const T& p_krKey) const { return BinarySearch(p_krKey, &DynArrayOrder<T>::Compare); }

    // The same with p_xCompare(entry, key) returning negative, zero or positive.
    template <class K, class CMP>
    int32_t BinarySearch(const K& p_krKey, CMP p_xCompare) const
    {
        int32_t iPos;
        return Search(p_krKey, p_xCompare, iPos);
    }

    // Where p_krKey belongs: an equal entry's index, else the first greater.
    template <class K, class CMP>
    int32_t SortedPosition(const K& p_krKey, CMP p_xCompare) const
    {
        int32_t iPos;
        int32_t iFound = Search(p_krKey, p_xCompare, iPos);
        return iFound >= 0 ? iFound : iPos;
    }

    // Inserts a copy at the sorted position, before the equal entry that the
    // search meets; returns the index. p_krValue may be an entry of this array.
    int32_t BinaryInsert(const T& p_krValue)
    {
        int32_t iSelf = IndexOfAddress(&p_krValue);
        int32_t iPos = SortedPosition(p_krValue, &DynArrayOrder<T>::Compare);
        T* pxSlot = OpenSlot(iPos);
        if (iSelf >= iPos) {
            ++iSelf;
        }
        new (static_cast<void*>(pxSlot)) T(iSelf >= 0 ? m_pxData[iSelf] : p_krValue);
        return iPos;
    }

    // Sorts entries p_iFirst..p_iLast (both included) in ascending order.
    void QSort(int32_t p_iFirst, int32_t p_iLast)
    {
        QSort(p_iFirst, p_iLast,
              [](const T& p_krA, const T& p_krB) { return DynArrayOrder<T>::Compare(p_krA, p_krB) < 0; });
    }

    // The same with a strict less-than predicate.
    template <class LESS>
    void QSort(int32_t p_iFirst, int32_t p_iLast, LESS p_xLess)
    {
        if (p_iFirst < 0) {
            p_iFirst = 0;
        }
        if (p_iLast >= m_iCount) {
            p_iLast = m_iCount - 1;
        }
        SortRange(p_iFirst, p_iLast, p_xLess);
    }

private:
    // The room for a count: whole chunks, and beyond 64 chunks steps of an
    // eighth of the count's power of two, so appending one at a time moves
    // the block a logarithmic number of times even where realloc copies.
    // A function of the count alone: no capacity is stored.
    static int64_t Rounded(int64_t p_iCount)
    {
        int64_t iStep = CHUNK;
        if (p_iCount > CHUNK * 64) {
            iStep = int64_t(1) << (std::bit_width(static_cast<uint64_t>(p_iCount)) - 4);
        }
        return (p_iCount + iStep - 1) & ~(iStep - 1);
    }

    // Moves the count to p_iNew, reallocating when the rounded size changes.
    // Entries are neither constructed nor destroyed here.
    void Resize(int32_t p_iNew)
    {
        int64_t iOldCap = Rounded(m_iCount);
        int64_t iNewCap = Rounded(p_iNew);
        if (iOldCap != iNewCap) {
            Reallocate(iOldCap, iNewCap);
        }
        m_iCount = p_iNew;
    }

    void Reallocate(int64_t p_iOldCap, int64_t p_iNewCap)
    {
        if (p_iNewCap == 0) {
            HEAP::Free(m_pxData);
            m_pxData = nullptr;
            return;
        }
        if (static_cast<uint64_t>(p_iNewCap) > SIZE_MAX / sizeof(T)) {
            throw std::bad_alloc();
        }
        void* pBlock = HEAP::Realloc(m_pxData, static_cast<size_t>(p_iNewCap) * sizeof(T));
        if (pBlock == nullptr) {
            // A failed shrink leaves the larger block, which still serves.
            if (p_iNewCap < p_iOldCap) {
                return;
            }
            throw std::bad_alloc();
        }
        m_pxData = static_cast<T*>(pBlock);
    }

    // Adds p_iNum unconstructed entries at the end; returns the first.
    int32_t Grow(int32_t p_iNum)
    {
        if (p_iNum > INT32_MAX - m_iCount) {
            throw std::length_error("DynArray count");
        }
        int32_t iFirst = m_iCount;
        Resize(m_iCount + p_iNum);
        return iFirst;
    }

    // Grows by one and moves the entries from p_iIndex up; the slot at
    // p_iIndex is left unconstructed.
    T* OpenSlot(int32_t p_iIndex)
    {
        Grow(1);
        int32_t iTail = m_iCount - 1 - p_iIndex;
        if (iTail > 0) {
            std::memmove(static_cast<void*>(m_pxData + p_iIndex + 1), m_pxData + p_iIndex,
                         static_cast<size_t>(iTail) * sizeof(T));
        }
        return m_pxData + p_iIndex;
    }

    // Index of the entry at p_pkEntry, -1 when it lies outside this array.
    int32_t IndexOfAddress(const T* p_pkEntry) const
    {
        std::less<const T*> xLess;
        if (m_pxData == nullptr || xLess(p_pkEntry, m_pxData) || !xLess(p_pkEntry, m_pxData + m_iCount)) {
            return -1;
        }
        return static_cast<int32_t>(p_pkEntry - m_pxData);
    }

    // Binary search; returns the equal entry met or -1, with the lower bound
    // in po_riPos.
    template <class K, class CMP>
    int32_t Search(const K& p_krKey, CMP p_xCompare, int32_t& po_riPos) const
    {
        int32_t iLo = 0;
        int32_t iHi = m_iCount - 1;
        while (iLo <= iHi) {
            int32_t iMid = iLo + (iHi - iLo) / 2;
            int iOrder = p_xCompare(m_pxData[iMid], p_krKey);
            if (iOrder == 0) {
                po_riPos = iMid;
                return iMid;
            }
            if (iOrder < 0) {
                iLo = iMid + 1;
            } else {
                iHi = iMid - 1;
            }
        }
        po_riPos = iLo;
        return -1;
    }

    void SwapEntries(int32_t p_iA, int32_t p_iB)
    {
        alignas(T) unsigned char vcTemp[sizeof(T)];
        std::memcpy(vcTemp, static_cast<void*>(m_pxData + p_iA), sizeof(T));
        std::memcpy(static_cast<void*>(m_pxData + p_iA), m_pxData + p_iB, sizeof(T));
        std::memcpy(static_cast<void*>(m_pxData + p_iB), vcTemp, sizeof(T));
    }

    // Quicksort with the middle entry as pivot. The smaller side recurses and
    // the larger one loops, so the stack stays logarithmic on any input.
    template <class LESS>
    void SortRange(int32_t p_iLo, int32_t p_iHi, LESS& p_rxLess)
    {
        while (p_iLo < p_iHi) {
            if (p_iHi - p_iLo == 1) {
                if (p_rxLess(m_pxData[p_iHi], m_pxData[p_iLo])) {
                    SwapEntries(p_iLo, p_iHi);
                }
                return;
            }
            int32_t iPivot = Partition(p_iLo, p_iHi, p_rxLess);
            if (iPivot - p_iLo < p_iHi - iPivot) {
                SortRange(p_iLo, iPivot - 1, p_rxLess);
                p_iLo = iPivot + 1;
            } else {
                SortRange(iPivot + 1, p_iHi, p_rxLess);
                p_iHi = iPivot - 1;
            }
        }
    }

    // Both scans stop at entries equal to the pivot, which keeps runs of
    // equal entries balanced. Returns the pivot's final index.
    template <class LESS>
    int32_t Partition(int32_t p_iLo, int32_t p_iHi, LESS& p_rxLess)
    {
        SwapEntries(p_iLo + (p_iHi - p_iLo) / 2, p_iHi);
        const T& krPivot = m_pxData[p_iHi];
        int32_t i = p_iLo;
        int32_t j = p_iHi - 1;
        for (;;) {
            while (p_rxLess(m_pxData[i], krPivot)) {
                ++i;
            }
            while (j > p_iLo && p_rxLess(krPivot, m_pxData[j])) {
                --j;
            }
            if (i >= j) {
                break;
            }
            SwapEntries(i, j);
            ++i;
            --j;
        }
        SwapEntries(i, p_iHi);
        return i;
    }

    void AppendCopies(const DynArray& p_krOther)
    {
        if (p_krOther.m_iCount == 0) {
            return;
        }
        Reallocate(0, Rounded(p_krOther.m_iCount));
        for (int32_t i = 0; i < p_krOther.m_iCount; ++i) {
            new (static_cast<void*>(m_pxData + i)) T(p_krOther.m_pxData[i]);
            m_iCount = i + 1;
        }
    }

    T* m_pxData = nullptr;
    int32_t m_iCount = 0;
};
