#pragma once
// The terrain renderer's services over the drawn blocks that need no
// device: ray picking, the grid and sea-floor meshes, the wave sea level
// and the water vertex.
#include "veskCore/veskGeometry.h"
#include "veskGfx/landscape/veskScapeBlocks.h"

#include <cstdint>
#include <vector>

namespace Vesk {

class CTerrain;

// Vertex format 7.
struct SScapeGridVertex
{
    float m_fX, m_fY, m_fZ;
    uint32_t m_iColor;
};
static_assert(sizeof(SScapeGridVertex) == 16, "a grid vertex is 16 bytes");

// Vertex format 9.
struct SScapeFloorVertex
{
    float m_fX, m_fY, m_fZ;
    float m_fNX, m_fNY, m_fNZ;
    uint32_t m_iColor;
};
static_assert(sizeof(SScapeFloorVertex) == 28, "a sea-floor vertex is 28 bytes");

// What the water renderer draws.
struct SScapeWaterVertex
{
    float m_fX, m_fY, m_fZ;
    uint32_t m_iColor;
    float m_fU, m_fV;
    uint32_t m_iSpare;
};
static_assert(sizeof(SScapeWaterVertex) == 28, "a water vertex is 28 bytes");

constexpr uint32_t kiScapeGridColor = 0xFF7F7F7Fu;
constexpr int32_t kiScapeFloorVertices = 100;
constexpr int32_t kiScapeFloorIndices = 486;

// Every hit of the ray on the surface of the visible blocks in front of its
// origin, nearest first; returns their number. A zero direction hits
// nothing.
int32_t ScapeIntersectRayAll(const CTerrain& p_krTerrain, const std::vector<CVisibleBlock>& p_krvxVisible,
                             const CRay& p_krRay, std::vector<Vec3>& po_rvxHits);

// Squares per block side of a grid mode; 0 when the grid is off.
int32_t ScapeGridSquares(int32_t p_iMode);
// (n + 1)^2 vertices and 8 n^2 line indices of block (x, y), the indices
// counted from p_iBase.
void BuildScapeGridBlock(const CTerrain& p_krTerrain, int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iSquares,
                         uint32_t p_iColor, SScapeGridVertex* po_pxVertices, uint16_t* po_piIndices, int32_t p_iBase);

// The 10 x 10 plane three map sizes wide; false (nothing written) for a map
// without size.
bool BuildScapeSeaFloor(int32_t p_iWidthBlocks, int32_t p_iHeightBlocks, uint32_t p_iColor,
                        SScapeFloorVertex* po_pxVertices, uint16_t* po_piIndices);

// The water surface at (x, y) over ground p_fGround (-16: the terrain's
// height there); the plain sea level far outside the map or for a position
// that is not finite.
float ScapeWaveSeaLevel(const CTerrain& p_krTerrain, float p_fSeaLevel, float p_fX, float p_fY, float p_fGround);

SScapeWaterVertex MakeScapeWaterVertex(const Vec3& p_krvPoint, const Vec3& p_krvEye, uint32_t p_iColor,
                                       float p_fSeaLevel);

}  // namespace Vesk
