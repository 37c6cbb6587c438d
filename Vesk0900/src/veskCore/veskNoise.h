#pragma once
// Value noise after the widely published integer-hash smooth-noise scheme,
// with octaves, and the 256 x 256 noise plane that is cached in a temporary
// file keyed by its parameters.
#include <cstdint>
#include <vector>

namespace Vesk {

class CTempFileCache;

// The plane's parameters, also its cache key (all 16 bytes).
struct CNoiseParams
{
    int32_t m_iOctaves = 1;
    float m_fPersistence = 1.0f;
    // Not used by the generation, but part of the key and of copies.
    float m_fExtraA = 1.0f;
    float m_fExtraB = 1.0f;
};

static_assert(sizeof(CNoiseParams) == 16, "the cache key is the parameters' 16 bytes");

// The lattice hash: 1 - (32-bit hash of n, 31 bits) / 2^30, in -1..1.
double NoiseLattice(int32_t p_iN);
// The lattice point smoothed with its eight neighbours (n = x + 57 y).
float NoiseHash2D(int32_t p_iX, int32_t p_iY);
// Bilinear between the four surrounding lattice points.
float InterpolatedNoise2D(float p_fX, float p_fY);
// Octaves at doubling frequency, each weighted by persistence^octave.
float PerlinNoise2D(float p_fX, float p_fY, int32_t p_iOctaves, float p_fPersistence);

class CPerlinPlane
{
public:
    static constexpr int32_t kiSize = 256;
    static constexpr int32_t kiCells = kiSize * kiSize;
    // More octaves add nothing a float can show, and cost time.
    static constexpr int32_t kiMaxOctaves = 32;

    CPerlinPlane() : m_vfPlane(kiCells, 0.0f) {}

    // Copies the parameters; generates when octaves or persistence changed.
    void SetParams(const CNoiseParams& p_krParams);
    const CNoiseParams& GetParams() const { return m_xParams; }

    // From the cache file when it holds a whole plane, else computed: noise
    // scaled to 0..1, smoothed three times (the plane tiles), then written
    // to the cache.
    void Generate(const CTempFileCache& p_krCache);
    // With the process's cache.
    void Generate();

    // Row-major, kiSize x kiSize.
    const float* GetPlane() const { return m_vfPlane.data(); }
    float GetValue(int32_t p_iRow, int32_t p_iColumn) const;

private:
    bool ReadCache(const CTempFileCache& p_krCache);
    void WriteCache(const CTempFileCache& p_krCache) const;
    void Compute();
    void Smooth();

    CNoiseParams m_xParams;
    std::vector<float> m_vfPlane;
};

}  // namespace Vesk
