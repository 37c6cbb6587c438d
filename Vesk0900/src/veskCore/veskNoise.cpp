/*
 * Builds a square, tiling plane of noise values from 0 to 1. An integer hash gives lattice values,
 * which are smoothed, interpolated and summed over octaves. The plane then scales the sums and
 * blurs them three times. Since this is costly, Generate first tries a cached file for the current
 * parameters and writes one after computing.
 */
#include "veskCore/veskNoise.h"

#include "veskCore/veskTempFileCache.h"
#include "yem/yFileOpen.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

const char* const kpkCacheName = "PerlinPlane";
constexpr int32_t kiSmoothPasses = 3;
// Masking wraps an index correctly only while kiSize is a power of two.
constexpr int32_t kiMask = CPerlinPlane::kiSize - 1;

// Lattice coordinates wrap as 32-bit two's-complement numbers do.
double Lattice(uint32_t p_iX, uint32_t p_iY)
{
    // Both coordinates fold into one number: (2, 1) gives 59. Points such as (57, 0) and (0, 1)
    // therefore share a value.
    return NoiseLattice(static_cast<int32_t>(p_iX + 57u * p_iY));
}

// The lattice cell of a coordinate, wrapped to 32 bits; 0 where no integer
// part exists.
int32_t CellOf(float p_fValue)
{
    const float fCell = std::trunc(p_fValue);
    // Casting a float outside the int64 range is undefined; the limit lies just below 2^63. The
    // negated test catches NaN as well.
    if (!(std::fabs(fCell) < 9.2e18f)) {
        return 0;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(fCell)));
}

float FractionOf(float p_fValue)
{
    const float fFraction = p_fValue - std::trunc(p_fValue);
    // Infinity minus infinity is NaN, which would spread through the interpolation.
    return std::isfinite(fFraction) ? fFraction : 0.0f;
}

}  // namespace

// Unsigned arithmetic wraps where signed would be undefined. The hash has 31 bits, so dividing by
// 2^30 and subtracting from 1 gives values above -1 and up to 1. Input 0 hashes to 1376312589 and
// yields about -0.28.
double NoiseLattice(int32_t p_iN)
{
    uint32_t iN = static_cast<uint32_t>(p_iN);
    iN = (iN << 13) ^ iN;
    const uint32_t iHash = (iN * (iN * iN * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
    return 1.0 - static_cast<double>(iHash) / 1073741824.0;
}

float NoiseHash2D(int32_t p_iX, int32_t p_iY)
{
    const uint32_t iX = static_cast<uint32_t>(p_iX);
    const uint32_t iY = static_cast<uint32_t>(p_iY);
    const double fCorners =
        Lattice(iX - 1, iY - 1) + Lattice(iX + 1, iY - 1) + Lattice(iX - 1, iY + 1) + Lattice(iX + 1, iY + 1);
    const double fSides = Lattice(iX - 1, iY) + Lattice(iX + 1, iY) + Lattice(iX, iY - 1) + Lattice(iX, iY + 1);
    // The weights sum to 4/16 + 4/8 + 1/4 = 1, so the smoothed value keeps the lattice range.
    return static_cast<float>(fCorners / 16.0 + fSides / 8.0 + Lattice(iX, iY) / 4.0);
}

float InterpolatedNoise2D(float p_fX, float p_fY)
{
    const int32_t iX = CellOf(p_fX);
    const int32_t iY = CellOf(p_fY);
    const float fX = FractionOf(p_fX);
    const float fY = FractionOf(p_fY);
    const int32_t iX1 = static_cast<int32_t>(static_cast<uint32_t>(iX) + 1u);
    const int32_t iY1 = static_cast<int32_t>(static_cast<uint32_t>(iY) + 1u);
    // Linear blend along x: a fraction of 0.25 takes three quarters of the left point and one
    // quarter of the right. The two rows are then blended along y.
    const float fTop = (1.0f - fX) * NoiseHash2D(iX, iY) + fX * NoiseHash2D(iX1, iY);
    const float fBottom = (1.0f - fX) * NoiseHash2D(iX, iY1) + fX * NoiseHash2D(iX1, iY1);
    return (1.0f - fY) * fTop + fY * fBottom;
}

// With three octaves and persistence 0.5 the amplitudes are 1, 0.5 and 0.25, so the sum can reach
// 1.75 in size. It is not normalised here; Compute does that. No octaves give 0.
float PerlinNoise2D(float p_fX, float p_fY, int32_t p_iOctaves, float p_fPersistence)
{
    float fTotal = 0.0f;
    float fFrequency = 1.0f;
    float fAmplitude = 1.0f;
    for (int32_t i = 0; i < p_iOctaves; ++i) {
        fTotal += InterpolatedNoise2D(p_fX * fFrequency, p_fY * fFrequency) * fAmplitude;
        fFrequency *= 2.0f;
        fAmplitude *= p_fPersistence;
    }
    return fTotal;
}

void CPerlinPlane::SetParams(const CNoiseParams& p_krParams)
{
    const bool bSame =
        p_krParams.m_iOctaves == m_xParams.m_iOctaves && p_krParams.m_fPersistence == m_xParams.m_fPersistence;
    // Stored before Generate, which reads the parameters from the member. Values equal to the
    // current ones generate nothing.
    m_xParams = p_krParams;
    if (!bSame) {
        Generate();
    }
}

// Any index is valid, as both wrap: row -1 is the last row. Smooth relies on this at the borders.
float CPerlinPlane::GetValue(int32_t p_iRow, int32_t p_iColumn) const
{
    return m_vfPlane[static_cast<size_t>(p_iRow & kiMask) * kiSize + static_cast<size_t>(p_iColumn & kiMask)];
}

void CPerlinPlane::Generate()
{
    Generate(CTempFileCache::Get());
}

void CPerlinPlane::Generate(const CTempFileCache& p_krCache)
{
    if (ReadCache(p_krCache)) {
        return;
    }
    Compute();
    for (int32_t i = 0; i < kiSmoothPasses; ++i) {
        Smooth();
    }
    WriteCache(p_krCache);
}

// Must pass the same name and parameter bytes as WriteCache, or a written plane would not be found
// again.
bool CPerlinPlane::ReadCache(const CTempFileCache& p_krCache)
{
    FILE* pxFile = p_krCache.OpenRead(kpkCacheName, &m_xParams, sizeof m_xParams);
    if (pxFile == nullptr) {
        return false;
    }
    // A short file would leave part of the plane stale; it is made anew.
    std::vector<float> vfPlane(kiCells);
    const size_t iRead = std::fread(vfPlane.data(), sizeof(float), kiCells, pxFile);
    yfclose(pxFile);
    if (iRead != static_cast<size_t>(kiCells)) {
        return false;
    }
    // Swapped in only after a full read, so a failed one leaves the plane as it was.
    m_vfPlane.swap(vfPlane);
    return true;
}

void CPerlinPlane::WriteCache(const CTempFileCache& p_krCache) const
{
    FILE* pxFile = p_krCache.OpenWrite(kpkCacheName, &m_xParams, sizeof m_xParams);
    // A cache that cannot be opened is no error; the plane in memory is complete and only the next
    // start has to compute again.
    if (pxFile != nullptr) {
        std::fwrite(m_vfPlane.data(), sizeof(float), kiCells, pxFile);
        yfclose(pxFile);
    }
}

void CPerlinPlane::Compute()
{
    const int32_t iOctaves = std::clamp(m_xParams.m_iOctaves, 0, kiMaxOctaves);
    // Both bounds start at 0, so the range always includes 0. Values between 0.2 and 0.8 are
    // divided by 0.8, and the lowest becomes 0.25.
    float fMin = 0.0f;
    float fMax = 0.0f;
    for (int32_t i = 0; i < kiSize; ++i) {
        for (int32_t j = 0; j < kiSize; ++j) {
            // 128 cells span one lattice step of the first octave: column 0 lies at 2.0, column
            // 128 at 3.0. Coordinates stay positive, where truncation equals rounding down.
            const float fValue =
                PerlinNoise2D(static_cast<float>(j) / 128.0f + 2.0f, static_cast<float>(i) / 128.0f + 2.0f, iOctaves,
                              m_xParams.m_fPersistence);
            m_vfPlane[static_cast<size_t>(i) * kiSize + j] = fValue;
            fMin = std::min(fMin, fValue);
            fMax = std::max(fMax, fValue);
        }
    }
    // A flat plane has no range to scale by.
    const float fRange = fMax - fMin;
    for (float& rfValue : m_vfPlane) {
        rfValue = fRange > 0.0f ? (rfValue - fMin) / fRange : 0.0f;
    }
}

void CPerlinPlane::Smooth()
{
    // In place: neighbours above and to the left are already smoothed.
    for (int32_t i = 0; i < kiSize; ++i) {
        for (int32_t j = 0; j < kiSize; ++j) {
            const float fEdges = GetValue(i - 1, j) + GetValue(i + 1, j) + GetValue(i, j - 1) + GetValue(i, j + 1);
            const float fCorners =
                GetValue(i - 1, j - 1) + GetValue(i - 1, j + 1) + GetValue(i + 1, j - 1) + GetValue(i + 1, j + 1);
            // The weights 4 + 4 * 3 + 4 * 2 make 24, so a flat area keeps its value and results
            // stay within 0 and 1. At row 0 the row above is the last one, not yet smoothed in
            // this pass.
            m_vfPlane[static_cast<size_t>(i) * kiSize + j] =
                (4.0f * GetValue(i, j) + 3.0f * fEdges + 2.0f * fCorners) / 24.0f;
        }
    }
}

}  // namespace Vesk
