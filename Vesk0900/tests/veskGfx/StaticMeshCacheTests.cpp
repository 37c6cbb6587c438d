/*
 * Drives a vertex cache the way a frame loop would, with Lookup calls inside a frame and
 * AgeEntries at its end, and checks when a combination of key, matrix and byte length earns a
 * buffer. The expected numbers follow one score rule: the first lookup gives 2, a further one adds
 * 2, an ageing takes 1, and the buffer is granted at 10. Lookup returns false when it has just
 * granted a buffer as well as when it has none, so the tests also read the buffer pointer, the
 * entry count and the byte total.
 */
#include "veskGfx/objrender/veskStaticMeshCache.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Vesk;

namespace {

const float kafCacheIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Distinct keys without real records: only the address is compared.
const void* CacheKey(int32_t p_iIndex)
{
    // Static storage gives a key the same address in every call. Indices must stay below 2000; the
    // largest used here is 1500.
    static char s_acKeys[2000];
    return s_acKeys + p_iIndex;
}

TEST(StaticMeshCacheTest, ShortLengthsAreNeverCachedAndMatricesCompareBitForBit)
{
    CStaticMeshVertexCache xCache;
    // A non-null start value, so the null check below proves that Lookup overwrote it.
    uint8_t* pcBuffer = reinterpret_cast<uint8_t*>(1);
    EXPECT_FALSE(xCache.Lookup(CacheKey(0), kafCacheIdentity, 999, pcBuffer));
    EXPECT_EQ(pcBuffer, nullptr);
    EXPECT_EQ(xCache.GetEntryCount(), 0);
    EXPECT_FALSE(xCache.Lookup(CacheKey(0), kafCacheIdentity, 1000, pcBuffer));
    EXPECT_EQ(xCache.GetEntryCount(), 1);
    float afNegZero[16];
    std::memcpy(afNegZero, kafCacheIdentity, sizeof afNegZero);
    afNegZero[1] = -0.0f;
    // -0.0f == 0.0f holds, so a float comparison would find the first entry again. The differing
    // sign bit has to make a second one.
    EXPECT_FALSE(xCache.Lookup(CacheKey(0), afNegZero, 1000, pcBuffer));
    EXPECT_EQ(xCache.GetEntryCount(), 2);
    EXPECT_FALSE(xCache.Lookup(CacheKey(0), afNegZero, 1000, pcBuffer));
    EXPECT_EQ(xCache.GetEntryCount(), 2);
    EXPECT_EQ(xCache.GetScore(1), 4);
}

TEST(StaticMeshCacheTest, OncePerFrameIsGrantedInFrameNineAndServedFromFrameTen)
{
    CStaticMeshVertexCache xCache;
    for (int32_t iFrame = 1; iFrame <= 11; ++iFrame) {
        uint8_t* pcBuffer = nullptr;
        const bool bHit = xCache.Lookup(CacheKey(3), kafCacheIdentity, 2048, pcBuffer);
        EXPECT_EQ(bHit, iFrame >= 10) << iFrame;
        // Frame 8 ends at score 8, so the lookup in frame 9 reaches 10. It hands out the buffer
        // but returns false, because the caller still has to fill it.
        EXPECT_EQ(pcBuffer != nullptr, iFrame >= 9) << iFrame;
        EXPECT_EQ(xCache.GetTotalBytes(), iFrame >= 9 ? 2048 : 0) << iFrame;
        xCache.AgeEntries();
    }
    // No longer looked up: gone after score + 1 frame ends.
    const int32_t iScore = xCache.GetScore(0);
    // An ageing that brings the score to 0 keeps the entry and the next one removes it, hence <=
    // and not <.
    for (int32_t i = 0; i <= iScore; ++i) {
        EXPECT_EQ(xCache.GetEntryCount(), 1);
        xCache.AgeEntries();
    }
    EXPECT_EQ(xCache.GetEntryCount(), 0);
    EXPECT_EQ(xCache.GetTotalBytes(), 0);
}

TEST(StaticMeshCacheTest, TwoLookupsInOneFrameReachTheGrantSoonerAndItStillReturnsFalse)
{
    CStaticMeshVertexCache xCache;
    uint8_t* pcBuffer = nullptr;
    // 2, 4 | aged 3 | 5, 7 | aged 6 | 8, 10: granted on the lookup that reaches 10.
    const bool kabGranted[] = {false, false, false, false, false, true};
    int32_t iLookup = 0;
    for (int32_t iFrame = 0; iFrame < 3; ++iFrame) {
        for (int32_t i = 0; i < 2; ++i, ++iLookup) {
            EXPECT_FALSE(xCache.Lookup(CacheKey(1), kafCacheIdentity, 1000, pcBuffer));
            EXPECT_EQ(pcBuffer != nullptr, kabGranted[iLookup]) << iLookup;
        }
        xCache.AgeEntries();
    }
    EXPECT_TRUE(xCache.Lookup(CacheKey(1), kafCacheIdentity, 1000, pcBuffer));
    // Another length for the same combination is neither served nor granted.
    EXPECT_FALSE(xCache.Lookup(CacheKey(1), kafCacheIdentity, 1032, pcBuffer));
    EXPECT_EQ(pcBuffer, nullptr);
}

TEST(StaticMeshCacheTest, EntryAndByteLimitsStopOnlyNewEntries)
{
    CStaticMeshVertexCache xCache;
    uint8_t* pcBuffer = nullptr;
    for (int32_t i = 0; i < CStaticMeshVertexCache::kiMaxEntries; ++i) {
        xCache.Lookup(CacheKey(i), kafCacheIdentity, 1000, pcBuffer);
    }
    // A refused entry and a new one both return false, so only the unchanged count shows the
    // refusal.
    EXPECT_FALSE(xCache.Lookup(CacheKey(1500), kafCacheIdentity, 1000, pcBuffer));
    EXPECT_EQ(xCache.GetEntryCount(), 1500);
    // Keep entry 0 alive, let the rest age out, then the refused one fits.
    for (int32_t iFrame = 0; iFrame < 3; ++iFrame) {
        xCache.Lookup(CacheKey(0), kafCacheIdentity, 1000, pcBuffer);
        xCache.AgeEntries();
    }
    // The others stood at 2 and went 1, 0, removed over the three ageings.
    EXPECT_EQ(xCache.GetEntryCount(), 1);
    EXPECT_FALSE(xCache.Lookup(CacheKey(1500), kafCacheIdentity, 1000, pcBuffer));
    EXPECT_EQ(xCache.GetEntryCount(), 2);
    xCache.Clear();

    // Two buffers of exactly 1 MiB: a total of 2,097,152 still accepts a new
    // entry; one byte more does not.
    for (int32_t iKey = 0; iKey < 3; ++iKey) {
        const int32_t iBytes = iKey < 2 ? 0x100000 : 1;
        // Nine frames are just enough for a grant, and key 0 just survives key 1's nine: it falls
        // from 9 to 0 but is not yet removed. Key 2 has a length of 1 and skips the loop.
        for (int32_t iFrame = 0; iFrame < 9 && iBytes > 1; ++iFrame) {
            xCache.Lookup(CacheKey(iKey), kafCacheIdentity, iBytes, pcBuffer);
            xCache.AgeEntries();
        }
    }
    ASSERT_EQ(xCache.GetTotalBytes(), 0x200000);
    EXPECT_FALSE(xCache.Lookup(CacheKey(5), kafCacheIdentity, 1000, pcBuffer));
    EXPECT_EQ(xCache.GetEntryCount(), 3);
    for (int32_t iFrame = 0; iFrame < 9; ++iFrame) {
        xCache.Lookup(CacheKey(5), kafCacheIdentity, 1000, pcBuffer);
        // Key 0 enters this loop at score 0, so this lookup must come before the ageing that would
        // drop it and its 1 MiB.
        xCache.Lookup(CacheKey(0), kafCacheIdentity, 0x100000, pcBuffer);
        xCache.Lookup(CacheKey(1), kafCacheIdentity, 0x100000, pcBuffer);
        xCache.AgeEntries();
    }
    EXPECT_EQ(xCache.GetTotalBytes(), 0x200000 + 1000);  // granted past the limit
    EXPECT_FALSE(xCache.Lookup(CacheKey(6), kafCacheIdentity, 1000, pcBuffer));
    EXPECT_EQ(xCache.GetEntryCount(), 3);
}

TEST(StaticMeshCacheTest, AgeingRemovesEveryExpiredEntryAndKeepsTheOrder)
{
    CStaticMeshVertexCache xCache;
    uint8_t* pcBuffer = nullptr;
    for (int32_t i = 0; i < 6; ++i) {
        xCache.Lookup(CacheKey(i), kafCacheIdentity, 1000, pcBuffer);
    }
    // Keys 1 and 4 get two more lookups; the others expire together.
    for (int32_t iFrame = 0; iFrame < 3; ++iFrame) {
        xCache.AgeEntries();
        xCache.Lookup(CacheKey(1), kafCacheIdentity, 1000, pcBuffer);
        xCache.Lookup(CacheKey(4), kafCacheIdentity, 1000, pcBuffer);
    }
    xCache.AgeEntries();
    // The survivors move from slots 1 and 4 to slots 0 and 1 without changing places.
    ASSERT_EQ(xCache.GetEntryCount(), 2);
    EXPECT_EQ(xCache.GetKey(0), CacheKey(1));
    EXPECT_EQ(xCache.GetKey(1), CacheKey(4));
}

}  // namespace
