#pragma once
// The water planes of one terrain block, written into memory the caller
// locked: the shader-water grid, the fixed-function quad and the grid of
// the reflection overlay. Vertex layouts are those of the stream formats.
#include "yem/yMat.h"
#include "yem/yVec.h"

#include <cstdint>

namespace Vesk {

class CTerrain;
struct CVisibleBlock;

// Format 12: position, colour (red byte: depth factor), clip position.
struct SWaterShaderVertex
{
    float m_fX, m_fY, m_fZ;
    uint32_t m_iColor;
    float m_afClip[4];
};
static_assert(sizeof(SWaterShaderVertex) == 32, "a shader-water vertex is 32 bytes");

// Format 27: position, normal, colour, sky-map and water coordinates.
struct SWaterSimpleVertex
{
    float m_fX, m_fY, m_fZ;
    float m_fNX, m_fNY, m_fNZ;
    uint32_t m_iColor;
    float m_afSky[3];
    float m_afWater[3];
};
static_assert(sizeof(SWaterSimpleVertex) == 52, "a fixed-function water vertex is 52 bytes");

// Format 10: position, colour, screen coordinates.
struct SWaterReflectVertex
{
    float m_fX, m_fY, m_fZ;
    uint32_t m_iColor;
    float m_fU, m_fV;
};
static_assert(sizeof(SWaterReflectVertex) == 24, "a reflection vertex is 24 bytes");

constexpr int32_t kiWaterGridVertices = 81;
constexpr int32_t kiWaterGridIndices = 384;

struct SWaterShaderTile
{
    float m_fSeaLevel;
    float m_fDepthScale;
    Mat4 m_xViewProj;  // row vectors: clip = (x, y, z, 1) x VP
};

struct SWaterSimpleTile
{
    float m_fSeaLevel;
    int32_t m_iMinAlpha;
    int32_t m_iMaxSurfaceAlpha;
    uint32_t m_iSkyColor;  // only red, green and blue are taken
    Vec3 m_vEye;
    double m_fTime;  // game time in seconds
    float m_fTimeFactor;
    float m_fTextureScale;
    bool m_bPerturb;
};

// Maps a world point to screen pixels.
using WaterProjectFn = Vec3 (*)(const Vec3& p_krvPoint, const void* p_pkUser);

void BuildWaterShaderTile(const CTerrain& p_krTerrain, int32_t p_iBlockX, int32_t p_iBlockY,
                          const SWaterShaderTile& p_krTile, uint16_t p_iBase, SWaterShaderVertex* po_pxVertices,
                          uint16_t* po_piIndices);
void BuildWaterSimpleTile(const CTerrain& p_krTerrain, int32_t p_iBlockX, int32_t p_iBlockY,
                          const SWaterSimpleTile& p_krTile, uint16_t p_iBase, SWaterSimpleVertex* po_pxVertices,
                          uint16_t* po_piIndices);
// Screen coordinates are the projected pixels over the back-buffer size.
void BuildWaterReflectTile(int32_t p_iBlockX, int32_t p_iBlockY, float p_fSeaLevel, WaterProjectFn p_pfProject,
                           const void* p_pkUser, float p_fWidth, float p_fHeight, uint16_t p_iBase,
                           SWaterReflectVertex* po_pxVertices, uint16_t* po_piIndices);
// Whether a visible block gets water: an in-map record needs its touches-
// water and within-range bytes, an outside record only touches-water.
bool WaterBlockWanted(const CVisibleBlock& p_krBlock, bool p_bInMap);
// The alpha of a fixed-function corner over ground p_fGround.
uint32_t WaterCornerAlpha(float p_fSeaLevel, float p_fGround, int32_t p_iMinAlpha, int32_t p_iMaxSurfaceAlpha);

}  // namespace Vesk
