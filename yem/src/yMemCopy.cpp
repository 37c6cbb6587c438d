#include "yMemCopy.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

int32_t StrNLen(const char* p_pkText, int32_t p_iMax)
{
    if (p_pkText == nullptr || p_iMax <= 0) {
        return 0;
    }
    // memchr stops at the first match, so it never reads past the terminator
    // of a string shorter than the maximum, and it scans wide words.
    const void* pkZero = std::memchr(p_pkText, 0, static_cast<size_t>(p_iMax));
    if (pkZero == nullptr) {
        return p_iMax;
    }
    return static_cast<int32_t>(static_cast<const char*>(pkZero) - p_pkText);
}

#ifdef __SSE2__
namespace {

const size_t kiSmallCopy = 64;             // below: one plain copy
const size_t kiStreamFrom = 64 * 1024;     // from here: stores bypass the cache
const size_t kiPrefetchFrom = 197 * 1024;  // from here: portions read ahead
const size_t kiPortion = 8 * 1024;
const size_t kiCopyBlock = 64;

// Copies 64-byte blocks through the cache; the target is 16-byte aligned.
void CopyBlocksCached(char* p_pTarget, const char* p_pkSource, size_t p_iBlocks)
{
    for (size_t i = 0; i < p_iBlocks; ++i) {
        const __m128i* pkSrc = reinterpret_cast<const __m128i*>(p_pkSource);
        __m128i* pDst = reinterpret_cast<__m128i*>(p_pTarget);
        __m128i x0 = _mm_loadu_si128(pkSrc + 0);
        __m128i x1 = _mm_loadu_si128(pkSrc + 1);
        __m128i x2 = _mm_loadu_si128(pkSrc + 2);
        __m128i x3 = _mm_loadu_si128(pkSrc + 3);
        _mm_store_si128(pDst + 0, x0);
        _mm_store_si128(pDst + 1, x1);
        _mm_store_si128(pDst + 2, x2);
        _mm_store_si128(pDst + 3, x3);
        p_pTarget += kiCopyBlock;
        p_pkSource += kiCopyBlock;
    }
}

// Same, with non-temporal stores that keep big copies out of the cache.
void CopyBlocksStreamed(char* p_pTarget, const char* p_pkSource, size_t p_iBlocks)
{
    for (size_t i = 0; i < p_iBlocks; ++i) {
        const __m128i* pkSrc = reinterpret_cast<const __m128i*>(p_pkSource);
        __m128i* pDst = reinterpret_cast<__m128i*>(p_pTarget);
        __m128i x0 = _mm_loadu_si128(pkSrc + 0);
        __m128i x1 = _mm_loadu_si128(pkSrc + 1);
        __m128i x2 = _mm_loadu_si128(pkSrc + 2);
        __m128i x3 = _mm_loadu_si128(pkSrc + 3);
        _mm_stream_si128(pDst + 0, x0);
        _mm_stream_si128(pDst + 1, x1);
        _mm_stream_si128(pDst + 2, x2);
        _mm_stream_si128(pDst + 3, x3);
        p_pTarget += kiCopyBlock;
        p_pkSource += kiCopyBlock;
    }
}

// Very large copies: each portion's source is pulled into the cache first,
// so the streaming loop does not wait on memory line by line.
void CopyBlocksPrefetched(char* p_pTarget, const char* p_pkSource, size_t p_iBlocks)
{
    const size_t iPortionBlocks = kiPortion / kiCopyBlock;
    while (p_iBlocks > 0) {
        size_t iBlocks = p_iBlocks < iPortionBlocks ? p_iBlocks : iPortionBlocks;
        for (size_t i = 0; i < iBlocks; ++i) {
            _mm_prefetch(p_pkSource + i * kiCopyBlock, _MM_HINT_NTA);
        }
        CopyBlocksStreamed(p_pTarget, p_pkSource, iBlocks);
        p_pTarget += iBlocks * kiCopyBlock;
        p_pkSource += iBlocks * kiCopyBlock;
        p_iBlocks -= iBlocks;
    }
}

}  // namespace

void* FastMemCopy(void* p_pTarget, const void* p_pkSource, size_t p_iCount)
{
    if (p_iCount < kiSmallCopy) {
        if (p_iCount > 0) {
            std::memcpy(p_pTarget, p_pkSource, p_iCount);
        }
        return p_pTarget;
    }
    char* pDst = static_cast<char*>(p_pTarget);
    const char* pkSrc = static_cast<const char*>(p_pkSource);

    // Head bytes bring the target to 16-byte alignment for the block stores.
    size_t iHead = (16 - (reinterpret_cast<uintptr_t>(pDst) & 15)) & 15;
    std::memcpy(pDst, pkSrc, iHead);
    pDst += iHead;
    pkSrc += iHead;
    size_t iRest = p_iCount - iHead;
    size_t iBlocks = iRest / kiCopyBlock;

    if (p_iCount < kiStreamFrom) {
        CopyBlocksCached(pDst, pkSrc, iBlocks);
    } else if (p_iCount < kiPrefetchFrom) {
        CopyBlocksStreamed(pDst, pkSrc, iBlocks);
    } else {
        CopyBlocksPrefetched(pDst, pkSrc, iBlocks);
    }
    size_t iDone = iBlocks * kiCopyBlock;
    std::memcpy(pDst + iDone, pkSrc + iDone, iRest - iDone);
    // Streamed stores must be visible before anyone reads the target.
    _mm_sfence();
    return p_pTarget;
}

#else

void* FastMemCopy(void* p_pTarget, const void* p_pkSource, size_t p_iCount)
{
    if (p_iCount > 0) {
        std::memcpy(p_pTarget, p_pkSource, p_iCount);
    }
    return p_pTarget;
}

#endif
