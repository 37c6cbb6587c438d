/*
 * Checks the bounded string length and the fast memory copy over many sizes and alignments. For
 * the copy, a fixture holds one source and one larger target buffer; each trial refills the target
 * with a guard value, copies, then checks the returned pointer, the content and the guard bytes on
 * both sides. A trial reports its fault as text, so the calling test can stop at the first failure
 * and name the size and offsets.
 */
#include "yMemCopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(StrNLen, CountsUpToTheTerminatorOrTheMaximum)
{
    struct Case
    {
        const char* pkText;
        int32_t iMax;
        int32_t iExpected;
    };
    // A null text and a maximum of zero or below must all count as length 0.
    const Case vxCases[] = {
        {"abc", 10, 3}, {"abc", 2, 2}, {"abc", 3, 3}, {"", 5, 0}, {"abc", 0, 0}, {"abc", -1, 0}, {nullptr, 4, 0},
    };
    for (const Case& krCase : vxCases) {
        EXPECT_EQ(krCase.iExpected, StrNLen(krCase.pkText, krCase.iMax))
            << (krCase.pkText ? krCase.pkText : "(null)") << " max " << krCase.iMax;
    }
}

TEST(StrNLen, StopsAtTheMaximumInUnterminatedText)
{
    // No terminator anywhere: reading past the maximum would be caught by
    // the sanitizer build.
    std::vector<char> vcText(100, 'x');
    EXPECT_EQ(100, StrNLen(vcText.data(), 100));
    EXPECT_EQ(37, StrNLen(vcText.data() + 5, 37));
}

// Copies into a guarded target at chosen alignments and compares with the
// source byte by byte.
class FastMemCopyTest : public testing::Test
{
protected:
    static constexpr size_t kiMaxSize = 300000;
    static constexpr size_t kiGuard = 64;
    static constexpr unsigned char kiGuardByte = 0xAA;

    // Aligning can skip 15 bytes and the tests add offsets up to 15, so 64 spare bytes are enough.
    // The target also needs a guard on each side: 64 + 30 + 300000 + 64 = 300158 of its 300192
    // bytes.
    FastMemCopyTest() : m_vcSourceStore(kiMaxSize + 64), m_vcTargetStore(kiMaxSize + 64 + 2 * kiGuard)
    {
        // Pseudo-random bytes that never equal the guard, so a byte left
        // unwritten always shows.
        uint32_t iSeed = 12345;
        // The fixed seed gives the same bytes in each run, so a failure can be repeated.
        for (unsigned char& rcByte : m_vcSourceStore) {
            iSeed = iSeed * 1103515245u + 12345u;
            rcByte = static_cast<unsigned char>(iSeed >> 16);
            if (rcByte == kiGuardByte) {
                rcByte = 0x55;
            }
        }
    }

    static unsigned char* Aligned16(std::vector<unsigned char>& p_rvcStore, size_t p_iExtra)
    {
        // The extra is added before rounding up, so at least that many bytes lie in front of the
        // result. An address ending in 3 moves up to the next one ending in 0.
        uintptr_t iAddr = reinterpret_cast<uintptr_t>(p_rvcStore.data()) + p_iExtra;
        return reinterpret_cast<unsigned char*>((iAddr + 15) & ~uintptr_t(15));
    }

    // Returns an empty text on success, else where it went wrong.
    std::string CopyAndCheck(size_t p_iSize, size_t p_iSrcOffset, size_t p_iDstOffset)
    {
        const unsigned char* pkSrc = Aligned16(m_vcSourceStore, 0) + p_iSrcOffset;
        unsigned char* pDst = Aligned16(m_vcTargetStore, kiGuard) + p_iDstOffset;
        // Refilling guards and content each time removes what the previous copy left behind.
        std::memset(pDst - kiGuard, kiGuardByte, p_iSize + 2 * kiGuard);
        void* pResult = FastMemCopy(pDst, pkSrc, p_iSize);
        std::string sWhere = "size " + std::to_string(p_iSize) + " src+" + std::to_string(p_iSrcOffset) + " dst+" +
                             std::to_string(p_iDstOffset) + ": ";
        if (pResult != pDst) {
            return sWhere + "wrong result pointer";
        }
        if (std::memcmp(pDst, pkSrc, p_iSize) != 0) {
            return sWhere + "content differs";
        }
        for (size_t i = 0; i < kiGuard; ++i) {
            // The index is made signed first, since an unsigned one would wrap instead of reaching
            // in front of pDst.
            if (pDst[-1 - static_cast<ptrdiff_t>(i)] != kiGuardByte || pDst[p_iSize + i] != kiGuardByte) {
                return sWhere + "guard byte overwritten";
            }
        }
        return std::string();
    }

    std::vector<unsigned char> m_vcSourceStore;
    std::vector<unsigned char> m_vcTargetStore;
};

TEST_F(FastMemCopyTest, SmallCountsMatchAByteCopyAtEveryAlignment)
{
    for (size_t iSize = 0; iSize <= 300; ++iSize) {
        for (size_t iSrc = 0; iSrc < 16; ++iSrc) {
            for (size_t iDst = 0; iDst < 16; ++iDst) {
                std::string sFault = CopyAndCheck(iSize, iSrc, iDst);
                ASSERT_TRUE(sFault.empty()) << sFault;
            }
        }
    }
}

TEST_F(FastMemCopyTest, LargeCountsMatchAByteCopyAcrossEveryPathBoundary)
{
    // Boundaries of the size paths (32 KB, 64 KB, 197 KB and its 8 KB
    // portions), each with its neighbours, plus a stride that walks the whole
    // range with varying tails.
    std::vector<size_t> viSizes;
    // The largest odd size is 197 KB plus three whole 8 KB portions and a tail of 17 bytes.
    const size_t viBoundaries[] = {
        32768, 32769, 65536, 65537, 197 * 1024, 197 * 1024 + 8192, 197 * 1024 + 3 * 8192 + 17, kiMaxSize,
    };
    for (size_t iBoundary : viBoundaries) {
        for (size_t iDelta : {0, 1, 2, 63, 64, 65}) {
            viSizes.push_back(iBoundary - iDelta);
            if (iBoundary + iDelta <= kiMaxSize) {
                viSizes.push_back(iBoundary + iDelta);
            }
        }
    }
    // The stride is odd, so the 38 sizes all leave different remainders modulo 64.
    for (size_t iSize = 301; iSize < kiMaxSize; iSize += 7919) {
        viSizes.push_back(iSize);
    }
    // The 16 pairs cover aligned, equally shifted and differently shifted buffers.
    const size_t viOffsets[] = {0, 1, 6, 11};
    for (size_t iSize : viSizes) {
        for (size_t iSrc : viOffsets) {
            for (size_t iDst : viOffsets) {
                std::string sFault = CopyAndCheck(iSize, iSrc, iDst);
                ASSERT_TRUE(sFault.empty()) << sFault;
            }
        }
    }
}

}  // namespace
