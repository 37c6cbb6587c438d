#pragma once
// The grass renderer's frame-independent parts: the stone scatter table,
// the corner rule of a cell's grass, the distance and height fades and the
// quads of one blade and one flower. The module draws what these build.
#include "yem/yRandom.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace Vesk {

struct SGrassScatter
{
    float m_fX = 0.0f;  // [0, 8)
    float m_fY = 0.0f;
    uint8_t m_iType = 0;    // a number mod 106
    uint8_t m_iCorner = 0;  // 0-3
    uint8_t m_aiPad[2] = {};
    float m_fSize = 1.0f;  // [1, 2)
};
static_assert(sizeof(SGrassScatter) == 16, "a scatter entry is 16 bytes");

// Vertex format 1.
struct SGrassVertex
{
    Vec3 m_vPos;
    Vec3 m_vNormal;
    uint32_t m_iColour = 0;
    float m_fU = 0.0f;
    float m_fV = 0.0f;
};
static_assert(sizeof(SGrassVertex) == 36, "a grass vertex is 36 bytes");

struct SGrassCell
{
    int32_t m_iBlockX = 0;
    int32_t m_iBlockY = 0;
    int32_t m_iCellX = 0;
    int32_t m_iCellY = 0;
    float m_fV = 0.0f;  // blade fade
    float m_fW = 0.0f;  // flower and stone fade
    float m_fS = 0.0f;  // horizontal distance from the eye
    Vec3 m_vNormal;
};
static_assert(sizeof(SGrassCell) == 40, "a grass cell is 40 bytes");

// 256 entries; x and y from the shared generator, the type from p_pfRand
// (the runtime's rand in the product).
void BuildGrassScatter(YRandom& p_rxRandom, int (*p_pfRand)(), SGrassScatter* po_pxTable);

// 1 from the near value on, falling to 0 at the far one; with no room
// between them, 1 up to the near value and 0 beyond.
float GrassFade(float p_fValue, float p_fNear, float p_fFar);

// V and W of a cell at horizontal distance S.
void GrassCellFades(float p_fS, float p_fUmbra, float p_fPenUmbra, float& po_rfV, float& po_rfW);

// Flags 255 (grass) or 0 of the corners (0, 0), (1, 0), (0, 1), (1, 1) from
// the cell's tile word.
void GrassCornerFlags(uint16_t p_iTileWord, int32_t po_aiFlags[4]);
// Whether a point at fractions (qx, qy) of the cell lies in the triangle of
// a corner without grass.
bool GrassCornerDrops(const int32_t p_kaiFlags[4], float p_fQX, float p_fQY);
// The flags interpolated with truncation at each step, 0-255.
int32_t GrassWeight(const int32_t p_kaiFlags[4], float p_fQX, float p_fQY);

// The pattern entry of a cell's flower k among n entries.
int32_t GrassFlowerEntry(int32_t p_iCellX, int32_t p_iCellY, int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iK,
                         int32_t p_iCount);

// Far to near by trunc(1000 S).
void GrassSortFarToNear(std::vector<SGrassCell*>& p_rvpxCells);

// (trunc(a x 255) << 24) | 0xFFFFFF.
uint32_t GrassColour(float p_fAlpha);

struct SGrassBladeInput
{
    Vec3 m_vPos;
    Vec3 m_vNormal;
    Vec3 m_vSide;  // (side x, side y, height)
    int32_t m_iVariant = 0;
    float m_fSway = 0.0f;
    float m_fAlpha = 1.0f;
    float m_fSwayScale = 4.0f;  // GrassHScale
};

// 4 vertices, 6 indices from p_iFirst.
void BuildGrassBlade(const SGrassBladeInput& p_krIn, SGrassVertex* po_pxVertices, uint16_t* po_piIndices,
                     uint16_t p_iFirst);

struct SGrassFlowerInput
{
    Vec3 m_vPos;
    Vec3 m_vNormal;
    int32_t m_iVariant = 0;
    float m_fSway = 0.0f;
    float m_fAlpha = 1.0f;
    float m_fFlowerScale = 8.0f;
    float m_fHeightScale = 1.0f;  // the height fade with distance scaling, else 1
};

// 8 vertices, 12 indices from p_iFirst.
void BuildGrassFlower(const SGrassFlowerInput& p_krIn, SGrassVertex* po_pxVertices, uint16_t* po_piIndices,
                      uint16_t p_iFirst);

}  // namespace Vesk
