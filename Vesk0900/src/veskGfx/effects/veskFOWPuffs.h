#pragma once
// The fog-of-war renderer 2's field of puffs: small camera-facing quads on
// the landscape wherever the fade grid is not clear, thinning out on steep
// ground and with distance from the eye. Everything here is free of the
// device so that the field is built and checked without one.
#include "yem/yVec.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Vesk {

class CFOWMap;

// One sample of the ground: 16 per cell in rows of 4, 4 units apart.
struct SFOWSample
{
    float m_fFlatness;  // 0..1
    float m_fHeight;    // at least 16
};

struct SFOWPuff
{
    float m_fX;
    float m_fY;
    float m_fZ;
    float m_fDensity;  // above 0.05, at most 1
    uint32_t m_iRandom;
};

// "VF_PDSUV1": position, diffuse, specular, one texture coordinate pair.
struct SFOWPuffVertex
{
    float m_fX;
    float m_fY;
    float m_fZ;
    uint32_t m_iDiffuse;
    uint32_t m_iSpecular;
    float m_fU;
    float m_fV;
};
static_assert(sizeof(SFOWPuffVertex) == 28, "VF_PDSUV1 vertices are 28 bytes");

struct SFOWCamera
{
    Vec3 m_vEye;
    Vec3 m_vLookAt;
    Vec3 m_vUp;
};

// What every quad of one pass shares: the camera basis, the drift table,
// the time terms of the brightness waves and the colour.
struct SFOWQuadFrame
{
    Vec3 m_vRight;
    Vec3 m_vUp;
    Vec3 m_avDrift[64];
    float m_fPhase1;     // time term of the first wave
    float m_fPhase2;     // and of the second
    float m_afColor[4];  // alpha, red, green, blue, 0..1
};

class CFOWPuffField
{
public:
    // A cell is 16 units; a terrain block 32 (2 x 2 cells).
    static constexpr float kfCell = 16.0f;
    static constexpr float kfMinDensity = 0.05f;
    // The record of a drawn terrain tile: column and row as int16 at bytes 2 and 4.
    static constexpr size_t kiTileRecordBytes = 56;

    using HeightFunc = std::function<float(float p_fX, float p_fY)>;

    // Grid of 2 x the block counts; false (and no samples) for counts that
    // are not positive or too large.
    bool BuildSamples(int32_t p_iBlocksX, int32_t p_iBlocksY, const HeightFunc& p_krHeight);
    static SFOWSample MakeSample(float p_fX, float p_fY, const HeightFunc& p_krHeight);
    void Clear();
    bool HasSamples() const { return !m_vxSamples.empty(); }
    int32_t GetGridWidth() const { return m_iGridWidth; }
    int32_t GetGridHeight() const { return m_iGridHeight; }
    const SFOWSample& GetSample(int32_t p_iCell, int32_t p_iSample) const
    {
        return m_vxSamples[static_cast<size_t>(p_iCell) * 16 + static_cast<size_t>(p_iSample)];
    }

    // (fade - 128) / 128, at least 0; 0 outside the fade grid, 1-ish (255)
    // everywhere while the map has no grid.
    static float CornerValue(const CFOWMap& p_krMap, int32_t p_iX, int32_t p_iY);
    // The distance factor C for a cell corner at distance d, or a negative
    // value for a cell to skip.
    static float DistanceFactor(float p_fDistance, float p_fViewRange);

    // Gathers the cells of the drawn tiles (records of kiTileRecordBytes) and
    // rebuilds the puffs. Nothing before the samples exist.
    void Build(const CFOWMap& p_krMap, const uint8_t* p_pkTiles, int32_t p_iTiles, const Vec3& p_krEye,
               float p_fViewRange);
    const std::vector<int32_t>& GetCells() const { return m_viCells; }
    const std::vector<SFOWPuff>& GetPuffs() const { return m_vxPuffs; }

    // The half-width and height vectors of a puff, or false when the camera
    // basis is degenerate (up nearly parallel to the view).
    static bool CameraBasis(const SFOWCamera& p_krCamera, Vec3& po_rvRight, Vec3& po_rvUp);
    // Four vertices and six indices per puff (triangles 0 1 3 and 0 3 2),
    // for colour ARGB at game time in seconds. False and empty for a
    // degenerate camera or no puffs.
    bool BuildQuads(const SFOWCamera& p_krCamera, double p_fTimeSec, uint32_t p_iColor,
                    std::vector<SFOWPuffVertex>& po_rvxVertices, std::vector<uint32_t>& po_rviIndices) const;
    // The shared terms of a pass; false for a degenerate camera.
    static bool MakeQuadFrame(const SFOWCamera& p_krCamera, double p_fTimeSec, uint32_t p_iColor,
                              SFOWQuadFrame& po_rxFrame);
    // Writes one puff's quad into four vertices.
    static void WriteQuad(const SFOWPuff& p_krPuff, const SFOWQuadFrame& p_krFrame, SFOWPuffVertex* po_pxVertices);
    // The 64 drift offsets at w = game seconds x 0.02.
    static void MakeDrift(float p_fW, Vec3* po_pvDrift);
    // The process-wide table of 256 random words.
    static const uint32_t* RandomTable();

private:
    void AddCellPuffs(const float* p_pkCorners, int32_t p_iColumn, int32_t p_iRow, const Vec3& p_krEye,
                      float p_fViewRange);

    int32_t m_iGridWidth = -1;
    int32_t m_iGridHeight = -1;
    std::vector<SFOWSample> m_vxSamples;
    std::vector<float> m_vfCorners;
    std::vector<int32_t> m_viCells;
    std::vector<SFOWPuff> m_vxPuffs;
};

}  // namespace Vesk
