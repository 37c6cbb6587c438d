#pragma once
// The arena of loaded object descriptions: first-fit ranges over one block of
// memory that its owner hands in (the registry's mapping; heap memory in
// tests). Memory is not cleared on allocation.
#include "veskGfx/veskSelfRel.h"

#include "yem/yRangeAlloc.h"

#include <cstdint>
#include <new>
#include <vector>

namespace Vesk {

class CObjArena
{
public:
    struct SRange
    {
        int32_t m_iStart;
        int32_t m_iSize;
        bool m_bUsed;
        bool operator==(const SRange&) const = default;
    };

    // False for a null block or a size beyond 31 bits.
    bool Init(uint8_t* p_pBlock, uint64_t p_iBytes);
    // Takes a free range out of use for good (the part of a window not yet
    // committed). False unless it lies inside one free range.
    bool MarkUsed(uint64_t p_iOffset, uint64_t p_iBytes);
    uint8_t* GetBase() const { return m_pBase; }
    // Blocks handed out and not yet returned.
    int32_t LiveBlocks() const { return m_iLive; }
    int32_t GetSize() const { return m_iSize; }

    // Null when nothing fits or the size is 0 or beyond 31 bits; never
    // hands out the allocator's -1.
    uint8_t* Alloc(uint64_t p_iBytes);
    // Null and 0 bytes are nothing; a range outside the block or not
    // allocated is refused with a log line.
    void Free(const void* p_pkData, uint64_t p_iBytes);
    bool Contains(const void* p_pkData, uint64_t p_iBytes) const;

    // The allocator's ranges, for checks that a release returned everything.
    std::vector<SRange> Ranges() const;

    // Array helpers over the block. Alloc fails (false, array left empty)
    // when the arena has no room.
    bool AllocArray(SRelArray& p_rxArray, int32_t p_iCount, int32_t p_iElemBytes);
    // Returns the block (count x element bytes); the elements' own data
    // must be released first.
    void FreeArray(SRelArray& p_rxArray, int32_t p_iElemBytes);
    void FreeRef(SRelRef& p_rxRef, uint64_t p_iBytes);

    // Resize: releases the current elements (p_fnRelease on each), returns
    // their block, then makes p_iCount elements with T's empty value. False,
    // the array empty, when the arena has no room.
    template <class T, class FRelease>
    bool ResizeArray(SRelArray& p_rxArray, int32_t p_iCount, FRelease p_fnRelease)
    {
        FreeArrayOf<T>(p_rxArray, p_fnRelease);
        if (!AllocArray(p_rxArray, p_iCount, static_cast<int32_t>(sizeof(T)))) {
            return false;
        }
        for (int32_t i = 0; i < p_rxArray.m_iCount; ++i) {
            new (p_rxArray.At<T>(i)) T();
        }
        return true;
    }
    template <class T, class FRelease>
    void FreeArrayOf(SRelArray& p_rxArray, FRelease p_fnRelease)
    {
        for (int32_t i = 0; i < p_rxArray.m_iCount && !p_rxArray.m_xFirst.IsNone(); ++i) {
            p_fnRelease(*this, *p_rxArray.At<T>(i));
        }
        FreeArray(p_rxArray, static_cast<int32_t>(sizeof(T)));
    }

private:
    uint8_t* m_pBase = nullptr;
    int32_t m_iSize = 0;
    int32_t m_iLive = 0;
    YRangeAlloc m_xAlloc;
};

// Self-relative strings: a block laid out as the base library's string
// (reference count, capacity word, cached length or -1, characters and a
// terminator) in 16-byte units.
struct SObjStr
{
    // Block bytes for a text of p_iLength characters.
    static int32_t BlockBytes(int32_t p_iLength);
    // Stores a new block holding the text with count 1; an empty text stores
    // none. False (field none) when the arena is full.
    static bool Store(CObjArena& p_rxArena, SRelRef& p_rxField, const char* p_pkText, int32_t p_iLength);
    // Adds one to the count of the field's block and points p_rxTo at it.
    static void Copy(SRelRef& p_rxTo, const SRelRef& p_krFrom);
    // Subtracts one; the block returns to the arena at zero. The field
    // becomes none.
    static void Release(CObjArena& p_rxArena, SRelRef& p_rxField);
    // The characters (empty for none).
    static const char* Text(const SRelRef& p_krField);
    // Counts and caches the length where it is -1.
    static int32_t Length(const SRelRef& p_krField);
    static int32_t Capacity(const SRelRef& p_krField);
};

}  // namespace Vesk
