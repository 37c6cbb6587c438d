/*
 * Turns tile words, distances and plant inputs into the numbers and quads that grass is drawn
 * from. A cell's tile word becomes four corner flags, which then decide whether a point is dropped
 * and how much grass weighs there. Distance gives the two fades of a cell, and an alpha reaches
 * the blade and flower vertices through GrassColour. Apart from the flowers' table of turns,
 * nothing is kept between calls, so results depend on the arguments and the random sources passed
 * in.
 */
#include "veskGfx/landscape/veskGrassGeometry.h"

#include "veskCore/veskGeometry.h"
#include "veskGfx/landscape/veskScapeTextureTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vesk {

namespace {

// A float in [1, 2) whose mantissa is all ones with 15 bits of R, shifted
// by 8, inverted.
float GrassScatterUnit(uint32_t p_iR)
{
    // R = 0 gives 0x3FFFFFFF, just under 2, and R = 0x7FFF gives 0x3F8000FF, just over 1. The low
    // 8 mantissa bits stay set, so neither end is reached exactly.
    const uint32_t iBits = 0x3F800000u | (0x7FFFFFu ^ ((p_iR & 0x7FFFu) << 8));
    float fValue = 0.0f;
    std::memcpy(&fValue, &iBits, sizeof fValue);
    return fValue;
}

// Later tests override earlier ones.
uint8_t GrassScatterCorner(float p_fX, float p_fY)
{
    // Coordinates in [0, 8) become [0, 2), so 1 - q can be negative and one point can pass several
    // tests. (6, 1) gives 1.5 and 0.25, which pass for corners 1 and 3, and 3 stays. A point that
    // passes none, such as (2, 2), keeps 0.
    const float fQX = p_fX / 4.0f;
    const float fQY = p_fY / 4.0f;
    uint8_t iCorner = 0;
    if (fQX + fQY < 0.5f) {
        iCorner = 0;
    }
    if ((1.0f - fQX) + fQY < 0.5f) {
        iCorner = 1;
    }
    if ((1.0f - fQY) + fQX < 0.5f) {
        iCorner = 2;
    }
    if ((1.0f - fQY) + (1.0f - fQX) < 0.5f) {
        iCorner = 3;
    }
    return iCorner;
}

SGrassVertex GrassVertex(const Vec3& p_krvPos, const Vec3& p_krvNormal, uint32_t p_iColour, float p_fU, float p_fV)
{
    SGrassVertex xVertex;
    xVertex.m_vPos = p_krvPos;
    xVertex.m_vNormal = p_krvNormal;
    xVertex.m_iColour = p_iColour;
    xVertex.m_fU = p_fU;
    xVertex.m_fV = p_fV;
    return xVertex;
}

// cos and sin of 0.1 f for the sixteen flower variants, made once: two
// library calls per flower cost more than the rest of its quads.
struct SGrassFlowerTurns
{
    float m_afCos[16];
    float m_afSin[16];

    SGrassFlowerTurns()
    {
        for (int32_t f = 0; f < 16; ++f) {
            m_afCos[f] = std::cos(0.1f * static_cast<float>(f));
            m_afSin[f] = std::sin(0.1f * static_cast<float>(f));
        }
    }
};

// The sum is cut to 16 bits, so p_iFirst plus the largest order entry must not exceed 65535.
void GrassIndices(uint16_t* po_piIndices, const int32_t* p_pkiOrder, int32_t p_iCount, uint16_t p_iFirst)
{
    for (int32_t i = 0; i < p_iCount; ++i) {
        po_piIndices[i] = static_cast<uint16_t>(p_iFirst + p_pkiOrder[i]);
    }
}

}  // namespace

void BuildGrassScatter(YRandom& p_rxRandom, int (*p_pfRand)(), SGrassScatter* po_pxTable)
{
    for (int32_t i = 0; i < 256; ++i) {
        SGrassScatter& rxEntry = po_pxTable[i];
        // x is drawn before y; swapping them changes the table for the same generator state.
        rxEntry.m_fX = (GrassScatterUnit(p_rxRandom.Rand()) - 1.0f) * 8.0f;
        rxEntry.m_fY = (GrassScatterUnit(p_rxRandom.Rand()) - 1.0f) * 8.0f;
        // The cast to unsigned keeps the type in 0-105 even for a negative random number.
        rxEntry.m_iType = static_cast<uint8_t>(static_cast<uint32_t>(p_pfRand()) % 106u);
        rxEntry.m_fSize = std::fmod(13.1f * rxEntry.m_fX + 7.2f * rxEntry.m_fY, 1.0f) + 1.0f;
        rxEntry.m_iCorner = GrassScatterCorner(rxEntry.m_fX, rxEntry.m_fY);
    }
}

float GrassFade(float p_fValue, float p_fNear, float p_fFar)
{
    // The negated test also sends NaN limits here and keeps a zero range out of the division
    // below.
    if (!(p_fFar > p_fNear)) {
        return p_fValue <= p_fNear ? 1.0f : 0.0f;
    }
    return std::clamp(1.0f - (p_fValue - p_fNear) / (p_fFar - p_fNear), 0.0f, 1.0f);
}

void GrassCellFades(float p_fS, float p_fUmbra, float p_fPenUmbra, float& po_rfV, float& po_rfW)
{
    // The second fade ends after a fifth of the range. With 90 and 120 it ends at 96, so a cell at
    // 93 gets V = 0.9 but W = 0.5.
    const float fF = p_fUmbra + (p_fPenUmbra - p_fUmbra) * 0.2f;
    po_rfV = GrassFade(p_fS, p_fUmbra, p_fPenUmbra);
    po_rfW = GrassFade(p_fS, p_fUmbra, fF);
}

void GrassCornerFlags(uint16_t p_iTileWord, int32_t po_aiFlags[4])
{
    int32_t aiClasses[4];
    TileWordCorners(p_iTileWord, aiClasses);
    for (int32_t i = 0; i < 4; ++i) {
        // Corner class 2 is the one that counts as grass.
        po_aiFlags[i] = aiClasses[i] == 2 ? 255 : 0;
    }
}

bool GrassCornerDrops(const int32_t p_kaiFlags[4], float p_fQX, float p_fQY)
{
    // The triangles have legs of half a cell and the tests are strict: with corner 0 bare, (0.2,
    // 0.2) is dropped while (0.25, 0.25) stays.
    return (p_kaiFlags[0] == 0 && p_fQX + p_fQY < 0.5f) || (p_kaiFlags[1] == 0 && (1.0f - p_fQX) + p_fQY < 0.5f) ||
           (p_kaiFlags[2] == 0 && (1.0f - p_fQY) + p_fQX < 0.5f) ||
           (p_kaiFlags[3] == 0 && (1.0f - p_fQX) + (1.0f - p_fQY) < 0.5f);
}

int32_t GrassWeight(const int32_t p_kaiFlags[4], float p_fQX, float p_fQY)
{
    // Each step truncates towards zero, so the order of the steps matters. Flags 0, 255, 255, 255
    // at (0.5, 0.5) give 127 on top and 255 below, then 127 + 64 = 191.
    const int32_t iTop =
        p_kaiFlags[0] + static_cast<int32_t>(static_cast<float>(p_kaiFlags[1] - p_kaiFlags[0]) * p_fQX);
    const int32_t iBottom =
        p_kaiFlags[2] + static_cast<int32_t>(static_cast<float>(p_kaiFlags[3] - p_kaiFlags[2]) * p_fQX);
    return iTop + static_cast<int32_t>(static_cast<float>(iBottom - iTop) * p_fQY);
}

int32_t GrassFlowerEntry(int32_t p_iCellX, int32_t p_iCellY, int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iK,
                         int32_t p_iCount)
{
    if (p_iCount <= 0) {
        return 0;
    }
    // Summed in 64 bits so that large block coordinates do not overflow.
    const int64_t iSum = 14 * static_cast<int64_t>(p_iCellX) + 20 * static_cast<int64_t>(p_iCellY) +
                         24 * static_cast<int64_t>(p_iBlockX) + 56 * static_cast<int64_t>(p_iBlockY) +
                         23 * static_cast<int64_t>(p_iK);
    // The second modulo lifts negative sums into range: -24 among 10 entries gives -4, then 6.
    return static_cast<int32_t>(((iSum % p_iCount) + p_iCount) % p_iCount);
}

void GrassSortFarToNear(std::vector<SGrassCell*>& p_rvpxCells)
{
    // Distances are compared as whole thousandths; cells that tie keep the order they came in.
    std::stable_sort(p_rvpxCells.begin(), p_rvpxCells.end(), [](const SGrassCell* p_pkA, const SGrassCell* p_pkB) {
        return static_cast<int64_t>(1000.0f * p_pkA->m_fS) > static_cast<int64_t>(1000.0f * p_pkB->m_fS);
    });
}

uint32_t GrassColour(float p_fAlpha)
{
    // Clamping comes first, as converting a negative or too large float to an integer is
    // undefined. An alpha of 0.5 gives 127, so 0x7FFFFFFF.
    const uint32_t iAlpha = static_cast<uint32_t>(std::clamp(p_fAlpha, 0.0f, 1.0f) * 255.0f);
    return (iAlpha << 24) | 0xFFFFFFu;
}

void BuildGrassBlade(const SGrassBladeInput& p_krIn, SGrassVertex* po_pxVertices, uint16_t* po_piIndices,
                     uint16_t p_iFirst)
{
    const uint32_t iColour = GrassColour(p_krIn.m_fAlpha);
    const float fVX = p_krIn.m_vSide.x;
    const float fVY = p_krIn.m_vSide.y;
    // The top edge is the bottom edge plus this vector: x and y lean it along the side vector, z
    // carries the blade's height.
    const Vec3 vSway(p_krIn.m_fSwayScale * 0.1f * p_krIn.m_fSway * fVX,
                     p_krIn.m_fSwayScale * 0.1f * p_krIn.m_fSway * fVY, p_krIn.m_vSide.z);
    // Variants 0-7 pick a tile of a 2 x 4 sheet, bit 0 the column and the rest the row. Variant 5
    // spans U 0.5005-0.9955 and V 0.5005-0.7495, slightly inside its tile.
    const float fUL = static_cast<float>(p_krIn.m_iVariant & 1) * 0.5f + 0.0005f;
    const float fUR = fUL + 0.495f;
    const float fVT = static_cast<float>(p_krIn.m_iVariant >> 1) * 0.25f + 0.0005f;
    const float fVB = fVT + 0.249f;
    const Vec3 vLeft(p_krIn.m_vPos.x - fVX / 2.0f, p_krIn.m_vPos.y - fVY / 2.0f, p_krIn.m_vPos.z);
    const Vec3 vRight(p_krIn.m_vPos.x + fVX / 2.0f, p_krIn.m_vPos.y + fVY / 2.0f, p_krIn.m_vPos.z);
    po_pxVertices[0] = GrassVertex(vLeft, p_krIn.m_vNormal, iColour, fUL, fVB);
    po_pxVertices[1] = GrassVertex(vLeft + vSway, p_krIn.m_vNormal, iColour, fUL, fVT);
    po_pxVertices[2] = GrassVertex(vRight + vSway, p_krIn.m_vNormal, iColour, fUR, fVT);
    po_pxVertices[3] = GrassVertex(vRight, p_krIn.m_vNormal, iColour, fUR, fVB);
    static constexpr int32_t kaiOrder[6] = {0, 1, 2, 0, 2, 3};
    GrassIndices(po_piIndices, kaiOrder, 6, p_iFirst);
}

void BuildGrassFlower(const SGrassFlowerInput& p_krIn, SGrassVertex* po_pxVertices, uint16_t* po_piIndices,
                      uint16_t p_iFirst)
{
    const uint32_t iColour = GrassColour(p_krIn.m_fAlpha);
    const int32_t iF = p_krIn.m_iVariant;
    // The low two bits set the size as well as the texture column: at scale 8, variant 3 is 3 *
    // 0.8 + 1.2 = 3.6 wide.
    const float fL = static_cast<float>(iF & 3) * p_krIn.m_fFlowerScale * 0.1f + 1.2f;
    const float fW = fL / 2.0f;
    const float fH = fL * p_krIn.m_fHeightScale;
    static const SGrassFlowerTurns s_xTurns;
    // Variants outside the table are computed directly, so it is not read out of bounds.
    const bool bTabled = iF >= 0 && iF < 16;
    const float fR = 0.1f * static_cast<float>(iF);
    const float fCos = bTabled ? s_xTurns.m_afCos[iF] : std::cos(fR);
    const float fSin = bTabled ? s_xTurns.m_afSin[iF] : std::sin(fR);
    const auto xRot = [&](float p_fX, float p_fY) {
        return Vec3(p_fX * fCos + p_fY * fSin, p_fY * fCos - p_fX * fSin, 0.0f);
    };
    // Columns are 0.25 wide and rows 0.125 high: variant 6 covers U 0.5-0.75 and V 0.125-0.25.
    const float fUC = static_cast<float>(iF & 3) * 0.25f;
    const float fVC = static_cast<float>(iF / 4) * 0.125f;
    const Vec3 vTop = xRot(0.2f * p_krIn.m_fSway, 0.0f) + Vec3(0.0f, 0.0f, fH);
    // Feet 0-1 and 2-3 span two upright quads that cross at the flower's position; each shows one
    // half of the texture column.
    const Vec3 avFoot[4] = {xRot(-fW, 0.0f), xRot(fW, 0.0f), xRot(0.0f, -fW), xRot(0.0f, fW)};
    const float afU[4] = {fUC, fUC + 0.125f, fUC + 0.125f, fUC + 0.25f};
    for (int32_t i = 0; i < 4; ++i) {
        po_pxVertices[i] = GrassVertex(p_krIn.m_vPos + avFoot[i], p_krIn.m_vNormal, iColour, afU[i], fVC + 0.125f);
        po_pxVertices[i + 4] = GrassVertex(p_krIn.m_vPos + avFoot[i] + vTop, p_krIn.m_vNormal, iColour, afU[i], fVC);
    }
    static constexpr int32_t kaiOrder[12] = {0, 4, 5, 0, 5, 1, 2, 6, 7, 2, 7, 3};
    GrassIndices(po_piIndices, kaiOrder, 12, p_iFirst);
}

}  // namespace Vesk
