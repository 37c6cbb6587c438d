/*
 * Checks the noise functions, the cached noise plane and the sine wave table against results
 * worked out separately. The integer hash is held against a 64-bit reference, while interpolation
 * and octaves are rebuilt from the library's own lower-level calls, so they rest on the hash
 * tests. The plane tests work in a temporary folder, where they count cache files or plant a bad
 * one. The wave tests copy a seeded generator before it is used, so that the copy predicts the
 * same draws.
 */
#include "VeskTestSupport.h"
#include "veskCore/veskNoise.h"
#include "veskCore/veskTempFileCache.h"
#include "veskCore/veskWave.h"
#include "yem/yRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

using namespace Vesk;

namespace {

// The published hash, worked in 64-bit unsigned numbers and reduced to 32
// bits by hand, with the addition form of the constant.
double ReferenceLattice(int64_t p_iN)
{
    const uint64_t kiMask32 = 0xFFFFFFFFull;
    const uint64_t iN = static_cast<uint64_t>(p_iN) & kiMask32;
    const uint64_t iM = ((iN << 13) & kiMask32) ^ iN;
    // The product may pass 64 bits, but unsigned wrapping keeps the low 32 bits right, and the
    // mask keeps just those.
    const uint64_t iInner = (iM * iM * 15731ull + 789221ull) & kiMask32;
    const uint64_t iHash = (iM * iInner + 1376312589ull) & 0x7FFFFFFFull;
    // The 31-bit hash maps to 1.0 down to just above -1.0. For input 0, iM is 0 and the hash is
    // 1376312589, which gives about -0.2818.
    return 1.0 - static_cast<double>(iHash) / 1073741824.0;
}

double ReferenceAt(int64_t p_iX, int64_t p_iY)
{
    // Rows lie 57 apart, so (57, 0) and (0, 1) share a value. In 64 bits the sum cannot overflow,
    // even at the 32-bit limits; the lattice then reduces it.
    return ReferenceLattice(p_iX + 57 * p_iY);
}

double ReferenceSmooth(int64_t p_iX, int64_t p_iY)
{
    double fCorners = 0.0;
    double fSides = 0.0;
    for (int64_t iDy = -1; iDy <= 1; ++iDy) {
        for (int64_t iDx = -1; iDx <= 1; ++iDx) {
            const double fValue = ReferenceAt(p_iX + iDx, p_iY + iDy);
            if (iDx != 0 && iDy != 0) {
                fCorners += fValue;
            } else if (iDx != 0 || iDy != 0) {
                fSides += fValue;
            }
        }
    }
    // Four corners at 1/16, four sides at 1/8 and the centre at 1/4 add up to 1, so smoothing
    // keeps the range of the lattice.
    return fCorners / 16.0 + fSides / 8.0 + ReferenceAt(p_iX, p_iY) / 4.0;
}

}  // namespace

TEST(NoiseTest, LatticeHashMatchesTheWrappingReference)
{
    for (int32_t iN : {0, 1, -1, 57, 12345, -98765, 65536, INT_MAX, INT_MIN, 0x12345678}) {
        const double fValue = NoiseLattice(iN);
        EXPECT_DOUBLE_EQ(ReferenceLattice(iN), fValue) << iN;
        EXPECT_LE(-1.0, fValue);
        EXPECT_GE(1.0, fValue);
    }
}

TEST(NoiseTest, SmoothedHashMatchesTheReferenceAlsoAtTheIntegerEdges)
{
    struct CPoint
    {
        int32_t m_iX;
        int32_t m_iY;
    };
    // The last two points have neighbours outside 32 bits, such as INT_MAX + 1, so the tested
    // function has to wrap where the reference simply counts on.
    const CPoint vxPoints[] = {{0, 0}, {-3, 7}, {100, -250}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}};
    for (const CPoint& krPoint : vxPoints) {
        EXPECT_NEAR(ReferenceSmooth(krPoint.m_iX, krPoint.m_iY), NoiseHash2D(krPoint.m_iX, krPoint.m_iY), 1e-6)
            << krPoint.m_iX << "," << krPoint.m_iY;
    }
}

TEST(NoiseTest, InterpolationIsBilinearOverTheCellTowardZero)
{
    // At whole coordinates both fractions are zero, so a single corner of the cell remains.
    EXPECT_FLOAT_EQ(NoiseHash2D(3, 4), InterpolatedNoise2D(3.0f, 4.0f));
    const float fHalf = 0.5f * NoiseHash2D(3, 4) + 0.5f * NoiseHash2D(4, 4);
    EXPECT_FLOAT_EQ(fHalf, InterpolatedNoise2D(3.5f, 4.0f));
    // With fractions 0.5 and 0.25 the row at y = 4 weighs 0.75 and the row at y = 5 weighs 0.25,
    // each split evenly over x.
    const float fQuarter = 0.75f * (0.5f * NoiseHash2D(3, 4) + 0.5f * NoiseHash2D(4, 4)) +
                           0.25f * (0.5f * NoiseHash2D(3, 5) + 0.5f * NoiseHash2D(4, 5));
    EXPECT_NEAR(fQuarter, InterpolatedNoise2D(3.5f, 4.25f), 1e-6f);
    // Negative coordinates keep the cell of their integer part toward zero.
    const float fNegative = 1.5f * NoiseHash2D(-1, 0) - 0.5f * NoiseHash2D(0, 0);
    // -1.5 truncates to cell -1 with fraction -0.5, giving weights 1.5 and -0.5. Rounding down
    // would instead blend cells -2 and -1 and fail here.
    EXPECT_NEAR(fNegative, InterpolatedNoise2D(-1.5f, 0.0f), 1e-6f);
    // No integer part at all: a finite value, no undefined conversion.
    EXPECT_TRUE(std::isfinite(InterpolatedNoise2D(1e30f, std::numeric_limits<float>::infinity())));
}

TEST(NoiseTest, OctavesDoubleTheFrequencyAndScaleByPersistence)
{
    // Three octaves sample at 1, 2 and 4 times the position, weighted 1, 0.5 and 0.25.
    const float fExpected = InterpolatedNoise2D(2.25f, 2.5f) + 0.5f * InterpolatedNoise2D(4.5f, 5.0f) +
                            0.25f * InterpolatedNoise2D(9.0f, 10.0f);
    EXPECT_NEAR(fExpected, PerlinNoise2D(2.25f, 2.5f, 3, 0.5f), 1e-6f);
    EXPECT_EQ(0.0f, PerlinNoise2D(2.25f, 2.5f, 0, 0.5f));
}

namespace {

// The fixture is built anew for each test, so the temporary folder starts out empty and file
// counts need no baseline.
class PerlinPlaneTest : public ::testing::Test
{
protected:
    CTempFileCache Cache() const { return CTempFileCache(YStr(m_xDir.Path().string().c_str())); }

    int32_t CacheFileCount() const
    {
        // This name must match the one the plane caches under, which the short file test also
        // passes to GetPath. A missing folder counts as zero files, because iterating over it
        // would throw.
        const std::filesystem::path xFolder = m_xDir / "PerlinPlane";
        if (!std::filesystem::exists(xFolder)) {
            return 0;
        }
        return static_cast<int32_t>(
            std::distance(std::filesystem::directory_iterator(xFolder), std::filesystem::directory_iterator()));
    }

    vesktest::CTempDir m_xDir{"vesk_noise_"};
};

// Fields not set here keep their defaults. They matter all the same, since the bytes of the whole
// struct serve as the cache key.
CNoiseParams Params(int32_t p_iOctaves, float p_fPersistence, float p_fExtra)
{
    CNoiseParams xParams;
    xParams.m_iOctaves = p_iOctaves;
    xParams.m_fPersistence = p_fPersistence;
    xParams.m_fExtraA = p_fExtra;
    return xParams;
}

}  // namespace

TEST_F(PerlinPlaneTest, GeneratedPlaneIsScaledSmoothedAndCached)
{
    const CTempFileCache xCache = Cache();
    CPerlinPlane xPlane;
    EXPECT_EQ(0.0f, xPlane.GetValue(10, 10));
    xPlane.SetParams(Params(3, 0.5f, 1.0f));
    xPlane.Generate(xCache);
    // Starting from the opposite ends of 0..1 means a value outside that range cannot be hidden by
    // the starting values.
    float fMin = 1.0f;
    float fMax = 0.0f;
    for (int32_t i = 0; i < CPerlinPlane::kiCells; ++i) {
        fMin = std::min(fMin, xPlane.GetPlane()[i]);
        fMax = std::max(fMax, xPlane.GetPlane()[i]);
    }
    EXPECT_LE(0.0f, fMin);
    EXPECT_GE(1.0f, fMax);
    // Rules out a constant plane, which would pass the two range checks.
    EXPECT_LT(fMin, fMax);
    EXPECT_EQ(1, CacheFileCount());

    // A second plane with the same key reads the file.
    CPerlinPlane xCached;
    xCached.SetParams(Params(3, 0.5f, 1.0f));
    xCached.Generate(xCache);
    // Compared byte for byte, so the trip through the file may not lose any precision.
    EXPECT_EQ(0, std::memcmp(xPlane.GetPlane(), xCached.GetPlane(), sizeof(float) * CPerlinPlane::kiCells));
}

TEST_F(PerlinPlaneTest, ExtraParametersSplitTheCacheButNotTheValues)
{
    const CTempFileCache xCache = Cache();
    CPerlinPlane xFirst;
    xFirst.SetParams(Params(2, 0.7f, 1.0f));
    xFirst.Generate(xCache);
    CPerlinPlane xSecond;
    xSecond.SetParams(Params(2, 0.7f, 3.0f));
    xSecond.Generate(xCache);
    EXPECT_EQ(2, CacheFileCount());
    // Only the extra parameter differs, 1 against 3: it changes the key and thus the file, but
    // takes no part in the noise.
    EXPECT_EQ(0, std::memcmp(xFirst.GetPlane(), xSecond.GetPlane(), sizeof(float) * CPerlinPlane::kiCells));
}

TEST_F(PerlinPlaneTest, ShortCacheFileIsMadeAnew)
{
    const CTempFileCache xCache = Cache();
    const CNoiseParams xParams = Params(1, 1.0f, 1.0f);
    CPerlinPlane xReference;
    // The other extra value is harmless to the comparison, as the values do not depend on it.
    xReference.SetParams(Params(1, 1.0f, 5.0f));
    xReference.Generate(CTempFileCache(YStr()));

    // Same name and same parameter bytes as the plane uses, so the junk lies exactly where
    // Generate will look.
    const YStr sPath = xCache.GetPath("PerlinPlane", &xParams, sizeof xParams);
    ASSERT_FALSE(sPath.IsEmpty());
    {
        // The block closes the stream, so the junk is on disk before Generate reads it.
        std::ofstream xOut(sPath.c_str(), std::ios::binary);
        // 9.0 lies outside the plane's 0..1 range, so any junk taken over would show in the
        // comparison.
        const float vfJunk[4] = {9.0f, 9.0f, 9.0f, 9.0f};
        xOut.write(reinterpret_cast<const char*>(vfJunk), sizeof vfJunk);
    }
    CPerlinPlane xPlane;
    xPlane.SetParams(xParams);
    xPlane.Generate(xCache);
    EXPECT_EQ(0, std::memcmp(xReference.GetPlane(), xPlane.GetPlane(), sizeof(float) * CPerlinPlane::kiCells));
    // The full size shows that the short file was replaced, not just passed over.
    EXPECT_EQ(static_cast<uintmax_t>(sizeof(float) * CPerlinPlane::kiCells), std::filesystem::file_size(sPath.c_str()));
}

TEST(WaveTableTest, FrequenciesComeFromTwoDrawsInTheFloatMantissa)
{
    YRandom xRandom;
    xRandom.Seed(99);
    YRandom xCopy = xRandom;
    const uint32_t iFirst = xCopy.Rand();
    const uint32_t iSecond = xCopy.Rand();
    // The exponent bits stay those of 1.0, so the float lies in [1, 2) and subtracting 1 gives [0,
    // 1). Bits 8 to 14 mix both draws. Two zero draws leave all mantissa bits set, the largest
    // result, just below 1.
    const uint32_t iBits = 0x3FFFFFFFu ^ ((iSecond & 0x7FFFu) << 8) ^ (iFirst & 0x7FFFu);
    EXPECT_EQ(std::bit_cast<float>(iBits) - 1.0f, RandomUnit(xRandom));
    for (int32_t i = 0; i < 1000; ++i) {
        const float fUnit = RandomUnit(xRandom);
        ASSERT_LE(0.0f, fUnit);
        ASSERT_GT(1.0f, fUnit);
    }
}

TEST(WaveTableTest, ValuesFollowGameTimeAndStandStillWithoutIt)
{
    YRandom xRandom;
    xRandom.Seed(7);
    YRandom xCopy = xRandom;
    float vfFrequencies[CWaveTable::kiWaves * CWaveTable::kiSinesPerWave];
    for (float& rfFrequency : vfFrequencies) {
        // The frequencies must be drawn in table order, wave by wave and sine by sine, or the copy
        // falls out of step with Init.
        rfFrequency = -3.0f + RandomUnit(xCopy) * 6.0f;
    }
    CWaveTable xTable;
    xTable.Init(xRandom, -3.0f, 3.0f);
    // The first update only sets the starting time, so the wave time is 0 and every sine is 0.
    xTable.Update(5000000);
    EXPECT_EQ(0.0f, *xTable.GetValue(4));

    xTable.Update(6500000);
    // 6500000 - 5000000 is 1500000 units of game time, or 1.5 in wave time.
    EXPECT_FLOAT_EQ(1.5f, xTable.GetWaveTime());
    for (int32_t iWave : {0, 13, 31}) {
        float fSum = 0.0f;
        for (int32_t k = 0; k < CWaveTable::kiSinesPerWave; ++k) {
            fSum += std::sin(1.5f * vfFrequencies[iWave * CWaveTable::kiSinesPerWave + k]);
        }
        EXPECT_NEAR(0.2f * fSum, *xTable.GetValue(iWave), 1e-5f) << iWave;
        EXPECT_LE(std::fabs(*xTable.GetValue(iWave)), 1.0f);
    }
    const float fBefore = *xTable.GetValue(13);
    xTable.Update(6500000);
    EXPECT_EQ(fBefore, *xTable.GetValue(13));

    // Any index wraps into the table.
    EXPECT_EQ(xTable.GetValue(31), xTable.GetValue(-1));
    // Pointers are compared, so these must be the same entries and not merely equal values.
    // Indices wrap modulo 32: 33 gives 1, -1 gives 31, and INT_MIN, a multiple of 32, gives 0.
    EXPECT_EQ(xTable.GetValue(1), xTable.GetValue(33));
    EXPECT_EQ(xTable.GetValue(0), xTable.GetValue(INT_MIN));
}
