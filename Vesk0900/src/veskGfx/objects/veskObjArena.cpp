/*
 * Hands out byte ranges of one block supplied by the caller and links data through offsets
 * measured from the reference's own address. Init must bind the block first; a range allocator
 * then tracks offsets, and Alloc and Free translate between those and pointers. The array and
 * reference helpers build on the same pair. No size is kept with a pointer, so whoever frees must
 * pass the byte count.
 */
#include "veskGfx/veskObjArena.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstring>

namespace Vesk {

// The offset counts from this reference: one at 0x1000 pointing to 0x1040 stores 64. Copying the
// bare number to another address would therefore make it point elsewhere.
bool SRelRef::Set(const void* p_pkTarget)
{
    if (p_pkTarget == nullptr) {
        SetNone();
        return true;
    }
    // The difference in 64 bits: on x86_64 two addresses can lie further
    // apart than a stored offset reaches.
    const int64_t iDiff = static_cast<int64_t>(reinterpret_cast<uintptr_t>(p_pkTarget)) -
                          static_cast<int64_t>(reinterpret_cast<uintptr_t>(this));
    if (iDiff <= INT32_MIN || iDiff > INT32_MAX) {
        YLogHook::Log(kpkObjDescChannel, kiLogError, "self-relative reference out of reach (%lld bytes), stored none",
                      static_cast<long long>(iDiff));
        SetNone();
        return false;
    }
    m_iRel = static_cast<int32_t>(iDiff);
    return true;
}

// State is cleared first, so a null or oversized block leaves an arena from which Alloc returns
// null. The size limit comes from the signed 32-bit offsets.
bool CObjArena::Init(uint8_t* p_pBlock, uint64_t p_iBytes)
{
    m_pBase = nullptr;
    m_iSize = 0;
    m_iLive = 0;
    m_xAlloc.Clear();
    if (p_pBlock == nullptr || p_iBytes > static_cast<uint64_t>(INT32_MAX)) {
        return false;
    }
    m_pBase = p_pBlock;
    m_iSize = static_cast<int32_t>(p_iBytes);
    return m_xAlloc.Init(m_iSize);
}

bool CObjArena::MarkUsed(uint64_t p_iOffset, uint64_t p_iBytes)
{
    // Subtracting from the size avoids a sum that could wrap. In a block of 100 bytes, offset 90
    // takes 10 bytes but not 11.
    if (p_iOffset > static_cast<uint64_t>(m_iSize) || p_iBytes > static_cast<uint64_t>(m_iSize) - p_iOffset) {
        return false;
    }
    return m_xAlloc.SetRange(static_cast<int32_t>(p_iOffset), static_cast<int32_t>(p_iBytes), true);
}

uint8_t* CObjArena::Alloc(uint64_t p_iBytes)
{
    if (m_pBase == nullptr || p_iBytes == 0 || p_iBytes > static_cast<uint64_t>(INT32_MAX)) {
        return nullptr;
    }
    const int32_t iStart = m_xAlloc.Alloc(static_cast<int32_t>(p_iBytes), YRangeAlloc::kiFirstFit);
    if (iStart < 0) {
        return nullptr;
    }
    ++m_iLive;
    return m_pBase + iStart;
}

bool CObjArena::Contains(const void* p_pkData, uint64_t p_iBytes) const
{
    const auto* pkData = static_cast<const uint8_t*>(p_pkData);
    if (m_pBase == nullptr || pkData < m_pBase || pkData >= m_pBase + m_iSize) {
        return false;
    }
    // Compares with the room left after the pointer; a pointer to the block's end was already
    // rejected, even for zero bytes.
    return p_iBytes <= static_cast<uint64_t>(m_pBase + m_iSize - pkData);
}

void CObjArena::Free(const void* p_pkData, uint64_t p_iBytes)
{
    // Null and zero sizes pass silently, which lets AllocArray's failure path call this without a
    // test.
    if (p_pkData == nullptr || p_iBytes == 0) {
        return;
    }
    if (!Contains(p_pkData, p_iBytes) ||
        !m_xAlloc.Free(static_cast<int32_t>(static_cast<const uint8_t*>(p_pkData) - m_pBase),
                       static_cast<int32_t>(p_iBytes))) {
        YLogHook::Log(kpkObjDescChannel, kiLogError, "arena free of %llu bytes refused: not an allocated range",
                      static_cast<unsigned long long>(p_iBytes));
        return;
    }
    --m_iLive;
}

std::vector<CObjArena::SRange> CObjArena::Ranges() const
{
    std::vector<SRange> vOut;
    for (int32_t i = 0; i < m_xAlloc.NumEntries(); ++i) {
        const auto* pkEntry = m_xAlloc.GetEntry(i);
        vOut.push_back({pkEntry->m_iStart, pkEntry->m_iSize, pkEntry->m_bUsed});
    }
    return vOut;
}

// The array is emptied first and gets its count only after success, so a failure never leaves a
// count without data. Zero elements succeed, a negative count fails. The elements are not
// initialised here.
bool CObjArena::AllocArray(SRelArray& p_rxArray, int32_t p_iCount, int32_t p_iElemBytes)
{
    p_rxArray.SetEmpty();
    if (p_iCount <= 0) {
        return p_iCount == 0;
    }
    uint8_t* pData = Alloc(static_cast<uint64_t>(p_iCount) * static_cast<uint64_t>(p_iElemBytes));
    if (pData == nullptr || !p_rxArray.m_xFirst.Set(pData)) {
        // Returns the range when the allocation worked but the reference could not reach it.
        Free(pData, static_cast<uint64_t>(p_iCount) * static_cast<uint64_t>(p_iElemBytes));
        return false;
    }
    p_rxArray.m_iCount = p_iCount;
    return true;
}

// The byte count is worked out again from the element size, which must equal the one used for
// allocating.
void CObjArena::FreeArray(SRelArray& p_rxArray, int32_t p_iElemBytes)
{
    if (!p_rxArray.m_xFirst.IsNone() && p_rxArray.m_iCount > 0) {
        Free(p_rxArray.m_xFirst.Get(), static_cast<uint64_t>(p_rxArray.m_iCount) * static_cast<uint64_t>(p_iElemBytes));
    }
    p_rxArray.SetEmpty();
}

// The reference is cleared even if the free was refused.
void CObjArena::FreeRef(SRelRef& p_rxRef, uint64_t p_iBytes)
{
    Free(p_rxRef.Get(), p_iBytes);
    p_rxRef.SetNone();
}

}  // namespace Vesk
