// The two quad writers of the bill clouds. Both draw a quad's size, colour
// and tile from the particle's random state in one fixed order, so both
// layouts of a cloud look alike.
#include "veskGfx/objrender/veskBillCloudStream.h"

#include "veskGfx/veskObjRecords.h"
#include "veskGfx/veskObjShading.h"

#include <algorithm>
#include <cstring>

namespace Vesk {

namespace {

// One over the square root of two, which turns a half diagonal into a half side.
constexpr float kfBillK = 0.70710677f;
// A fraction of one tile, cut from each edge so that the texture coordinates stay inside the tile.
constexpr float kfBillInset = 0.0125f;

// What both writers draw, in drawing order.
struct SBillQuadLook
{
    float m_fSize = 0.0f;  // size plus jitter
    // Rows over columns of the tile sheet; it stretches the width and leaves the height alone.
    float m_fAspect = 1.0f;
    // In 1/256 steps for the screen writer, so 256 leaves the lit colour unchanged.
    int32_t m_iBright = 0;
    int32_t m_aiJitter[3] = {};
    float m_afU[2] = {};  // left, right
    float m_afV[2] = {};  // top, bottom
};

// Steps the quad's random state and returns bits 16 to 30, a value from 0 to 32767. The product is
// formed unsigned because signed overflow is undefined. From state 0 the new state is 2531011 and
// the result 38.
int32_t BillDraw(SBillQuadParams& p_rxQuad)
{
    p_rxQuad.m_iRandom = static_cast<int32_t>(static_cast<uint32_t>(p_rxQuad.m_iRandom) * 214013u + 2531011u);
    return static_cast<int32_t>((static_cast<uint32_t>(p_rxQuad.m_iRandom) >> 16) & 0x7FFFu);
}

// Tile counts past 2^15 would only overflow.
int32_t BillTiles(uint8_t p_iLog2)
{
    return 1 << std::min<int32_t>(p_iLog2, 15);
}

// Picks a tile and turns it into texture coordinates within the atlas rectangle, given as left,
// top, width and height.
void BillTileRect(const SBillShading& p_krS, SBillQuadParams& p_rxQuad, const float p_afAtlas[4],
                  SBillQuadLook& p_rxLook)
{
    const int32_t iCols = BillTiles(p_krS.m_iTileColsLog2);
    const int32_t iRows = BillTiles(p_krS.m_iTileRowsLog2);
    // The added one makes the random range inclusive and keeps the divisor off zero: with 3, the
    // draw adds 0 to 3 to the base tile. With 0 a draw is still spent.
    int32_t n = BillDraw(p_rxQuad) % (p_krS.m_iTileRandom + 1) + p_krS.m_iBaseTile;
    const int32_t iUsed = p_krS.m_iTileColsUsed;
    // When a sheet uses just its leading columns, the number is spread over full rows. With 4
    // columns and 3 used, tile 4 becomes 1 * 4 + 1 = 5, the second tile of the second row, and
    // column 3 is passed over.
    if (iUsed != 0 && iUsed < iCols) {
        n = (n / iUsed) * iCols + n % iUsed;
    }
    // Added after the remapping, so the offset counts tiles of the full sheet, unused columns
    // included.
    n += p_krS.m_iTileOffset;
    const auto fCol = static_cast<float>(n % iCols), fRow = static_cast<float>(n / iCols);
    const auto fCols = static_cast<float>(iCols), fRows = static_cast<float>(iRows);
    // For column 1 of 4 this gives 1.0125 / 4 = 0.253125 to 1.9875 / 4 = 0.496875.
    const float afU[2] = {(fCol + kfBillInset) / fCols, (fCol + 1.0f - kfBillInset) / fCols};
    const float afV[2] = {(fRow + kfBillInset) / fRows, (fRow + 1.0f - kfBillInset) / fRows};
    for (int32_t i = 0; i < 2; ++i) {
        p_rxLook.m_afU[i] = p_afAtlas[0] + afU[i] * p_afAtlas[2];
        p_rxLook.m_afV[i] = p_afAtlas[1] + afV[i] * p_afAtlas[3];
    }
}

// Draws in the order size, brightness, three colour channels, tile. A jitter of zero skips its
// draw, which also avoids a modulo by zero but shifts the later draws. Reordering the steps would
// change the look of existing clouds.
SBillQuadLook BillDrawLook(const SBillShading& p_krS, SBillQuadParams& p_rxQuad, const float p_afAtlas[4])
{
    SBillQuadLook xLook;
    const int32_t iSizeJitter = p_krS.m_iSizeJitter;
    // The jitter is a percentage that only enlarges: with size 2, jitter 20 and a remainder of 15
    // the quad grows by 0.3.
    const float fJitter =
        iSizeJitter != 0 ? static_cast<float>(BillDraw(p_rxQuad) % iSizeJitter) * 0.01f * p_krS.m_fQuadSize : 0.0f;
    xLook.m_fSize = p_krS.m_fQuadSize + fJitter;
    const int32_t iCols = BillTiles(p_krS.m_iTileColsLog2);
    const int32_t iRows = BillTiles(p_krS.m_iTileRowsLog2);
    xLook.m_fAspect = iCols == iRows ? 1.0f : static_cast<float>(iRows) / static_cast<float>(iCols);
    const int32_t iBright = p_krS.m_iBrightJitter;
    // The jitter is centred by adding half of it first. With jitter 40, base 256 and shade 0 the
    // brightness lies between 237 and 276.
    xLook.m_iBright = iBright != 0
                          ? iBright / 2 + p_krS.m_iBaseBright - BillDraw(p_rxQuad) % iBright - p_rxQuad.m_iShade
                          : p_krS.m_iBaseBright - p_rxQuad.m_iShade;
    const int32_t iColour = p_krS.m_iColorJitter;
    for (int32_t& riJitter : xLook.m_aiJitter) {
        // A jitter of 10 gives -5 to 4, drawn separately for each channel.
        riJitter = iColour != 0 ? BillDraw(p_rxQuad) % iColour - iColour / 2 : 0;
    }
    BillTileRect(p_krS, p_rxQuad, p_afAtlas, xLook);
    return xLook;
}

// The byte 127 has to be tested for, since BillAnchor would turn it into a shift of 1/255 of the
// extent instead of zero.
bool BillCentred(const SBillShading& p_krS)
{
    return p_krS.m_iVAnchor == 0x7F && p_krS.m_iHAnchor == 0x7F;
}

// Maps anchor 0 to plus the extent and 255 to minus the extent.
float BillAnchor(uint8_t p_iAnchor, float p_fExtent)
{
    return (1.0f - 2.0f * static_cast<float>(p_iAnchor) / 255.0f) * p_fExtent;
}

// Clamps before packing, so that a channel out of range cannot spill into its neighbours when
// shifted.
uint32_t BillByte(int32_t p_iValue)
{
    return static_cast<uint32_t>(std::clamp(p_iValue, 0, 255));
}

// Two triangles that share the diagonal between corners 1 and 2. From first vertex 8 the indices
// are 8, 9, 10, 9, 11, 10.
void BillIndices(uint16_t*& p_rpiIndices, int32_t p_iFirst)
{
    static constexpr uint16_t kaiOrder[6] = {0, 1, 2, 1, 3, 2};
    for (const uint16_t iStep : kaiOrder) {
        *p_rpiIndices++ = static_cast<uint16_t>(static_cast<uint32_t>(p_iFirst) + iStep);
    }
}

// Copies bytes instead of storing through a typed pointer, so the output needs no alignment, and
// moves the caller's cursor past the value.
template <class T>
void BillPut(uint8_t*& p_rpcOut, const T& p_krValue)
{
    std::memcpy(p_rpcOut, &p_krValue, sizeof p_krValue);
    p_rpcOut += sizeof p_krValue;
}

// A Taylor series up to the ninth power, without range reduction, so it holds for small angles.
// The builder's sway stays within about 0.2, or below 1 with the quarter turn of pi/4 added.
float BillSin(float h)
{
    const float h2 = h * h;
    return h - 0.1666666f * h * h2 + 0.008333f * h * h2 * h2 - 0.00019841f * h * h2 * h2 * h2 +
           2.75573e-6f * h * h2 * h2 * h2 * h2;
}

float BillCos(float h)
{
    const float h2 = h * h;
    return 1.0f - 0.5f * h2 + 0.041667f * h2 * h2 - 0.00138889f * h2 * h2 * h2 + 0.0000248016f * h2 * h2 * h2 * h2;
}

// Corner offsets in pixels: top left, top right, bottom left, bottom right.
void BillScreenCorners(const SBillShading& p_krS, float p_fEx, float p_fEy, float p_fAspect, float p_fAngle,
                       float po_afX[4], float po_afY[4])
{
    if (BillCentred(p_krS)) {
        // Turning by pi/4 more lets one sine and cosine give all four corners. With angle 0,
        // aspect 1 and both extents 10, S and C are about 7.07 and the top left corner is (-7.07,
        // -7.07).
        const float a = p_fAngle + 0.78539819f;
        const float S = p_fEx * BillSin(a), C = p_fEy * BillCos(a), e = (p_fAspect - 1.0f) * 0.5f;
        const float fSC = (S + C) * e, fDiff = (S - C) * e;
        const float afX[4] = {-S - fSC, C + fSC, -C - fSC, S + fSC};
        const float afY[4] = {-C + fDiff, -S - fDiff, S + fDiff, C - fDiff};
        std::copy(afX, afX + 4, po_afX);
        std::copy(afY, afY + 4, po_afY);
        return;
    }
    const float fPu = BillAnchor(p_krS.m_iHAnchor, p_fEy), fPv = BillAnchor(p_krS.m_iVAnchor, p_fEx);
    // The anchor shift goes in before the rotation, so the quad turns about its anchor. The
    // negated angle makes it turn the same way as the centred branch.
    const float afU[4] = {fPu - p_fEx, fPu + p_fEy, fPu - p_fEy, fPu + p_fEx};
    const float afV[4] = {fPv - p_fEy, fPv - p_fEx, fPv + p_fEx, fPv + p_fEy};
    const float h = -p_fAngle, fCos = BillCos(h), fSin = BillSin(h);
    for (int32_t i = 0; i < 4; ++i) {
        const float u = afU[i] * p_fAspect;
        po_afX[i] = kfBillK * (u * fCos - afV[i] * fSin);
        po_afY[i] = kfBillK * (afV[i] * fCos + u * fSin);
    }
}

}  // namespace

// Writes four 44-byte vertices that share the particle's position and differ in corner offset and
// texture coordinates. Nothing is projected here, so no quad is rejected and the result is true.
bool WriteBillCloudQuadWorld(const SBillShading& p_krShading, uint8_t*& p_rpcVertices, uint16_t*& p_rpiIndices,
                             const Vec3& p_krvPos, SBillQuadParams& p_rxQuad, float p_fMinusSpeed, float p_fMinusPhase,
                             const float p_afAtlas[4])
{
    const SBillQuadLook xLook = BillDrawLook(p_krShading, p_rxQuad, p_afAtlas);
    // A quarter of the size: size 4 gives 1, and centred corner offsets of about 0.707.
    const float h = xLook.m_fSize * 0.25f;
    const bool bCentred = BillCentred(p_krShading);
    const float fQu = bCentred ? 0.0f : BillAnchor(p_krShading.m_iHAnchor, h);
    const float fQv = bCentred ? 0.0f : BillAnchor(p_krShading.m_iVAnchor, h);
    const float afX[2] = {(fQu - h) * kfBillK * xLook.m_fAspect, (fQu + h) * kfBillK * xLook.m_fAspect};
    // Y points up in this layout, so the top row is positive and the anchor is subtracted,
    // opposite to the screen writer.
    const float afY[2] = {(h - fQv) * kfBillK, (-h - fQv) * kfBillK};
    // Signed values are halved and moved to 128 to fit a byte, with brightness on top. A jitter of
    // 0 becomes 128, and a brightness of 256 reaches 256 and is clamped to 255.
    const uint32_t iColour =
        BillByte((xLook.m_iBright >> 1) + 128) << 24 | BillByte((xLook.m_aiJitter[0] >> 1) + 128) << 16 |
        BillByte((xLook.m_aiJitter[1] >> 1) + 128) << 8 | BillByte((xLook.m_aiJitter[2] >> 1) + 128);
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t iCol = i & 1, iRow = i >> 1;
        const float afHead[6] = {p_krvPos.x, p_krvPos.y, p_krvPos.z, afX[iCol], afY[iRow], 0.0f};
        const float afTail[4] = {xLook.m_afU[iCol], xLook.m_afV[iRow], p_fMinusSpeed, p_fMinusPhase};
        BillPut(p_rpcVertices, afHead);
        BillPut(p_rpcVertices, iColour);
        BillPut(p_rpcVertices, afTail);
    }
    BillIndices(p_rpiIndices, p_rxQuad.m_iFirstVertex);
    return true;
}

bool WriteBillCloudQuadScreen(const SBillShading& p_krShading, const SBillCloudView& p_krView, uint8_t*& p_rpcVertices,
                              uint16_t*& p_rpiIndices, const Vec3& p_krvPos, const CShadingRecord& p_krRecord,
                              SBillQuadParams& p_rxQuad, const float p_afAtlas[4])
{
    const float* m = p_krView.m_xWorldToScreen.m;
    const float w = p_krvPos.x * m[3] + p_krvPos.y * m[7] + p_krvPos.z * m[11] + m[15];
    // Rejects points at or behind the eye plane before anything is drawn or written, so the
    // cursors and the random state stay as they were. The negated test catches a NaN as well.
    if (!(w >= 1e-10f)) {
        return false;
    }
    const float fX = (p_krvPos.x * m[0] + p_krvPos.y * m[4] + p_krvPos.z * m[8] + m[12]) / w;
    const float fY = (p_krvPos.x * m[1] + p_krvPos.y * m[5] + p_krvPos.z * m[9] + m[13]) / w;
    const float fZ = (p_krvPos.x * m[2] + p_krvPos.y * m[6] + p_krvPos.z * m[10] + m[14]) / w;
    const SBillQuadLook xLook = BillDrawLook(p_krShading, p_rxQuad, p_afAtlas);
    // Size shrinks with distance: size 2 at w 10 on a 1280 by 720 view gives 32 and 24 pixels. The
    // two factors make the extents equal at a 4:3 view.
    const float fEx = xLook.m_fSize / w * (p_krView.m_fWidth * 0.125f);
    const float fEy = xLook.m_fSize / w * (p_krView.m_fHeight * 0.16666667f);
    float afX[4], afY[4];
    BillScreenCorners(p_krShading, fEx, fEy, xLook.m_fAspect, p_rxQuad.m_fAngle, afX, afY);
    uint32_t iLit = 0xFF000000u;
    for (int32_t c = 0; c < 3; ++c) {
        // Brightness scales the combined light and not the extra term: brightness 128 with light
        // 200 gives 100, then extra and jitter are added.
        const int32_t iChannel =
            ((xLook.m_iBright * p_krRecord.m_aiCombined[c]) >> 8) + p_krRecord.m_aiExtra[c] + xLook.m_aiJitter[c];
        iLit |= BillByte(iChannel) << (16 - 8 * c);
    }
    const float fRhw = 1.0f / fZ;
    for (int32_t i = 0; i < 4; ++i) {
        BillPut(p_rpcVertices, fX + afX[i]);
        BillPut(p_rpcVertices, fY + afY[i]);
        BillPut(p_rpcVertices, fZ);
        BillPut(p_rpcVertices, fRhw);
        BillPut(p_rpcVertices, iLit);
        BillPut(p_rpcVertices, p_krRecord.m_iFade);
        BillPut(p_rpcVertices, xLook.m_afU[i & 1]);
        BillPut(p_rpcVertices, xLook.m_afV[i >> 1]);
    }
    BillIndices(p_rpiIndices, p_rxQuad.m_iFirstVertex);
    return true;
}

}  // namespace Vesk
