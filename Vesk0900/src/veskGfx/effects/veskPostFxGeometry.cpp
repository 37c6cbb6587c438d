/*
 * Computes the vertices, indices, weights and colours the screen effects draw with; it makes no
 * device calls and keeps no state between calls. Blur taps become shifted quads, a fog value grid
 * is smoothed and then turned into tinted vertices, mirage sources become wobbling grids, and
 * world triangles are mirrored below the water. Positions are mostly screen pixels with a ready
 * depth and reciprocal w. Callers size the fixed arrays and pass matching grid sizes and value
 * lists.
 */
#include "veskGfx/effects/veskPostFxGeometry.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

constexpr float kfQuadZ = 0.005f;
// The reciprocal of the depth above: 1 / 0.005 = 200.
constexpr float kfQuadRhw = 200.0f;

uint32_t WeightOf(float p_fWeight)
{
    // Truncates before clamping: 92.77 becomes 92, and 300 becomes 255.
    return uint32_t(std::clamp(int32_t(p_fWeight), 0, 255));
}

// Weights fall linearly from the centre to 0 at the rim. Radius 2 with strength 0.08 gives a peak
// of 92.77 and 13 taps: 92 in the centre, 46 at distance 1, 27 on the diagonals and 0 at distance
// 2. The rim taps are still emitted, so the tap count depends on the radius alone and a buffer can
// be refilled when just the strength changes.
void DiscTaps(int32_t p_iRadius, float p_fStrength, std::vector<SBlurTap>& po_rvTaps)
{
    const float fPeak = 1.5f * p_fStrength * 3.02f * 256.0f;
    for (int32_t iDY = -p_iRadius; iDY <= p_iRadius; ++iDY) {
        for (int32_t iDX = -p_iRadius; iDX <= p_iRadius; ++iDX) {
            if (iDX * iDX + iDY * iDY > p_iRadius * p_iRadius) {
                continue;
            }
            // A radius of 0 leaves the centre tap alone at full weight.
            const float fRatio = p_iRadius > 0 ? std::sqrt(float(iDX * iDX + iDY * iDY)) / float(p_iRadius) : 0.0f;
            const uint32_t iW = WeightOf((1.0f - fRatio) * fPeak);
            // The multiplication copies the weight into all four bytes: 92 (0x5c) becomes
            // 0x5c5c5c5c.
            po_rvTaps.push_back({iDX, iDY, iW * 0x01010101u});
        }
    }
}

void LineTaps(bool p_bVertical, int32_t p_iRadius, float p_fStrength, std::vector<SBlurTap>& po_rvTaps)
{
    // The radius is halved again here. Radius 4 gives offsets -2, -1, 0 and 1; with strength
    // 0.005, fD is 0.72 and the weights are 0, 91, 183 and 91. For radius 0 or 1 the half is 0, so
    // the loop never runs, its division by iHalf is not reached and the list stays empty.
    const int32_t iHalf = p_iRadius / 2;
    const float fD = p_fStrength * 720.0f / float(2 * iHalf + 1);
    for (int32_t i = -iHalf; i < iHalf; ++i) {
        const uint32_t iW = WeightOf(float(iHalf - std::abs(i)) / float(iHalf) * fD * 255.0f);
        // Unlike the disc, alpha stays full and the weight goes into the three colour bytes.
        const uint32_t iColour = 0xff000000u | (iW * 0x00010101u);
        po_rvTaps.push_back(p_bVertical ? SBlurTap{0, i, iColour} : SBlurTap{i, 0, iColour});
    }
}

}  // namespace

int32_t BlurRadiusOf(int32_t p_iKind, int32_t p_iRange)
{
    // A range of 8 is a disc of radius 8, but radius 4 for the two line kinds.
    return p_iKind == BK_Disc ? p_iRange : p_iRange / 2;
}

// A negative radius or an unknown kind yields an empty list, which FillBlurQuads turns into empty
// buffers.
std::vector<SBlurTap> BlurTaps(int32_t p_iKind, int32_t p_iRadius, float p_fStrength)
{
    std::vector<SBlurTap> vxTaps;
    if (p_iRadius < 0) {
        return vxTaps;
    }
    if (p_iKind == BK_Disc) {
        DiscTaps(p_iRadius, p_fStrength, vxTaps);
    } else if (p_iKind == BK_Horizontal || p_iKind == BK_Vertical) {
        LineTaps(p_iKind == BK_Vertical, p_iRadius, p_fStrength, vxTaps);
    }
    return vxTaps;
}

void FillBlurQuads(const std::vector<SBlurTap>& p_krvTaps, int32_t p_iSize, std::vector<SScreenVertex>& po_rvVertices,
                   std::vector<uint16_t>& po_rvIndices)
{
    po_rvVertices.resize(p_krvTaps.size() * 4);
    po_rvIndices.resize(p_krvTaps.size() * 6);
    const float fSize = float(p_iSize);
    for (size_t i = 0; i < p_krvTaps.size(); ++i) {
        const SBlurTap& krTap = p_krvTaps[i];
        // Each quad covers the whole target, moved by the tap's offset in pixels, while its
        // texture coordinates stay 0 to 1. Adding the quads therefore sums shifted copies of the
        // input.
        const float fX0 = float(krTap.m_iDX);
        const float fY0 = float(krTap.m_iDY);
        SScreenVertex* pxQuad = &po_rvVertices[i * 4];
        pxQuad[0] = {fX0, fY0, kfQuadZ, kfQuadRhw, krTap.m_iColour, 0.0f, 0.0f};
        pxQuad[1] = {fX0 + fSize, fY0, kfQuadZ, kfQuadRhw, krTap.m_iColour, 1.0f, 0.0f};
        pxQuad[2] = {fX0, fY0 + fSize, kfQuadZ, kfQuadRhw, krTap.m_iColour, 0.0f, 1.0f};
        pxQuad[3] = {fX0 + fSize, fY0 + fSize, kfQuadZ, kfQuadRhw, krTap.m_iColour, 1.0f, 1.0f};
        // 16-bit indices allow 16384 taps. A disc of radius 64 has about 12900, so it still fits.
        const uint16_t iB = uint16_t(i * 4);
        const uint16_t aiQuad[6] = {
            iB, uint16_t(iB + 1), uint16_t(iB + 2), uint16_t(iB + 1), uint16_t(iB + 3), uint16_t(iB + 2)};
        std::copy(aiQuad, aiQuad + 6, po_rvIndices.begin() + std::ptrdiff_t(i * 6));
    }
}

SScreenRect ScreenQuadRect(const SScreenRect& p_krRect, int32_t p_iWidth, int32_t p_iHeight)
{
    // An empty or inverted rectangle stands for the whole screen.
    if (p_krRect.m_iRight > p_krRect.m_iLeft && p_krRect.m_iBottom > p_krRect.m_iTop) {
        return p_krRect;
    }
    return {0, 0, p_iWidth, p_iHeight};
}

void FillTextureQuad(const SScreenRect& p_krRect, float p_fLeftU, float p_fRightU, float p_fTopV, float p_fBottomV,
                     SScreenVertexUV (&po_raxVertices)[4])
{
    const float fL = float(p_krRect.m_iLeft);
    const float fT = float(p_krRect.m_iTop);
    const float fR = float(p_krRect.m_iRight);
    const float fB = float(p_krRect.m_iBottom);
    // Row order: top left, top right, bottom left, bottom right. FillOverdrawQuad instead walks
    // around the edge from the bottom left, so the two cannot share an index list.
    po_raxVertices[0] = {fL, fT, kfQuadZ, kfQuadRhw, p_fLeftU, p_fTopV};
    po_raxVertices[1] = {fR, fT, kfQuadZ, kfQuadRhw, p_fRightU, p_fTopV};
    po_raxVertices[2] = {fL, fB, kfQuadZ, kfQuadRhw, p_fLeftU, p_fBottomV};
    po_raxVertices[3] = {fR, fB, kfQuadZ, kfQuadRhw, p_fRightU, p_fBottomV};
}

void FillOverdrawQuad(int32_t p_iWidth, int32_t p_iHeight, uint32_t p_iColour, SScreenVertex (&po_raxVertices)[4])
{
    const float fW = float(p_iWidth);
    const float fH = float(p_iHeight);
    po_raxVertices[0] = {0.0f, fH, 1.0f, 1.0f, p_iColour, 0.0f, 1.0f};
    po_raxVertices[1] = {fW, fH, 1.0f, 1.0f, p_iColour, 1.0f, 1.0f};
    po_raxVertices[2] = {fW, 0.0f, 1.0f, 1.0f, p_iColour, 1.0f, 0.0f};
    po_raxVertices[3] = {0.0f, 0.0f, 1.0f, 1.0f, p_iColour, 0.0f, 0.0f};
}

SFogGridSize FogGridSize(int32_t p_iWidth, int32_t p_iHeight)
{
    // Rounds up to whole 64-pixel cells and adds the closing line of points: 1024 x 768 gives 17 x
    // 13. At 800 wide there are 14 columns, the last at 832, past the screen's edge. A size of 0
    // or less gives one point, which FillFogGrid refuses.
    return {(std::max(p_iWidth, 0) + 63) / 64 + 1, (std::max(p_iHeight, 0) + 63) / 64 + 1};
}

std::vector<uint16_t> FogGridIndices(const SFogGridSize& p_krSize)
{
    std::vector<uint16_t> viIndices;
    const int32_t iCols = p_krSize.m_iColumns;
    // 65536 points is the limit because the highest 16-bit index is 65535. Larger grids return no
    // indices.
    if (iCols * p_krSize.m_iRows > 65536) {
        return viIndices;
    }
    viIndices.reserve(size_t(6 * (iCols - 1) * (p_krSize.m_iRows - 1)));
    for (int32_t j = 0; j + 1 < p_krSize.m_iRows; ++j) {
        for (int32_t k = 0; k + 1 < iCols; ++k) {
            const int32_t iB = k + iCols * j;
            // Both triangles share the diagonal from top left to bottom right but wind in opposite
            // directions, so the draw needs culling off.
            const int32_t aiCell[6] = {iB, iB + iCols + 1, iB + 1, iB, iB + iCols + 1, iB + iCols};
            for (int32_t iIndex : aiCell) {
                viIndices.push_back(uint16_t(iIndex));
            }
        }
    }
    return viIndices;
}

void SmoothFogGrid(const SFogGridSize& p_krSize, std::vector<float>& p_rvValues)
{
    const int32_t iCols = p_krSize.m_iColumns;
    if (p_rvValues.size() < size_t(iCols * p_krSize.m_iRows)) {
        return;
    }
    // Each pass averages an inner point with its four neighbours in place, so the upper and left
    // ones already hold this pass's values. A lone 1.0 inside a 3 x 3 grid of zeros falls to 0.2,
    // 0.04 and 0.008. Border points are read but never changed, which also keeps the neighbour
    // offsets inside the list.
    for (int32_t iPass = 0; iPass < 3; ++iPass) {
        for (int32_t i = 1; i + 1 < p_krSize.m_iRows; ++i) {
            for (int32_t j = 1; j + 1 < iCols; ++j) {
                float* pfV = &p_rvValues[size_t(i * iCols + j)];
                *pfV = 0.2f * (pfV[-iCols] + pfV[iCols] + pfV[-1] + pfV[1] + *pfV);
            }
        }
    }
}

void FillFogGrid(const SFogGridSize& p_krSize, const std::vector<float>& p_krvValues, uint32_t p_iTint,
                 std::vector<SScreenVertex>& po_rvVertices)
{
    const int32_t iCols = p_krSize.m_iColumns;
    const int32_t iRows = p_krSize.m_iRows;
    po_rvVertices.resize(size_t(std::max(iCols * iRows, 0)));
    // At least two columns and rows are needed, as the texture coordinates divide by one less than
    // each count. On failure the caller gets an empty list.
    if (iCols < 2 || iRows < 2 || p_krvValues.size() < po_rvVertices.size()) {
        po_rvVertices.clear();
        return;
    }
    for (int32_t i = 0; i < iRows; ++i) {
        for (int32_t j = 0; j < iCols; ++j) {
            const size_t iAt = size_t(i * iCols + j);
            // The fourth value is the reciprocal of the 0.95 depth. Texture coordinates reach 1 at
            // the grid's last point, which may lie beyond the screen.
            po_rvVertices[iAt] = {64.0f * float(j),
                                  64.0f * float(i),
                                  0.95f,
                                  1.0526316f,
                                  FogOverlayColour(p_iTint, p_krvValues[iAt]),
                                  float(j) / float(iCols - 1),
                                  float(i) / float(iRows - 1)};
        }
    }
}

uint32_t FogOverlayColour(uint32_t p_iTint, float p_fValue)
{
    // The tint's alpha blends from white to the tint, so alpha 0 gives 255 per channel and leaves
    // a multiplied screen unchanged. The fog value darkens the tint to half at most: with full
    // alpha, a channel of 128 stays 128 at value 0, becomes 96 at 0.25 and 64 from 0.5 up. The
    // result's top byte stays 0.
    const float fM = float(p_iTint >> 24) / 255.0f;
    const float fK = 1.0f - 0.5f * std::clamp(2.0f * p_fValue, 0.0f, 1.0f);
    uint32_t iColour = 0;
    for (int32_t iShift = 0; iShift < 24; iShift += 8) {
        const float fChannel = float((p_iTint >> iShift) & 0xff);
        const uint32_t iC = uint32_t(std::clamp(int32_t((1.0f - fM) * 255.0f + fM * fK * fChannel), 0, 255));
        iColour |= iC << iShift;
    }
    return iColour;
}

float MirageFade(float p_fDist)
{
    return p_fDist < 5.0f ? 5.0f - 2.0f * p_fDist : 1.0f;
}

bool MirageTopOnScreen(float p_fTopX, float p_fTopY, float p_fWidth, float p_fHeight)
{
    // The margin of 500 pixels keeps a source whose top is just off screen: a width of 1024
    // accepts -500 to 1524.
    return p_fTopX >= -500.0f && p_fTopX <= p_fWidth + 500.0f && p_fTopY >= -500.0f && p_fTopY <= p_fHeight + 500.0f;
}

float MirageStep(const SMirageSource& p_krSource)
{
    // The grid reaches four steps each way, so a quarter of the source's screen height covers all
    // of it: 100 pixels give steps of 25. The minimum of 4 also keeps the step from being 0, since
    // FillMirageGrid divides by it.
    return std::max(0.25f * std::fabs(p_krSource.m_fTopY - p_krSource.m_fScreenY), 4.0f);
}

void FillMirageGrid(const SMirageSource& p_krSource, float p_fSeconds, float p_fWidth, float p_fHeight,
                    uint32_t p_iColour, SScreenVertex (&po_raxVertices)[kiMirageVertices])
{
    const float fStep = MirageStep(p_krSource);
    // Two slightly different speeds, 8.856 and 9 radians a second, make the waves drift against
    // each other.
    const float fA1 = p_fSeconds * 7.2f * 1.23f;
    const float fA2 = p_fSeconds * 7.2f * 1.25f;
    const float fAmp = p_krSource.m_fHeight + 2.0f;
    const float fRhw = p_krSource.m_fScreenZ != 0.0f ? 1.0f / p_krSource.m_fScreenZ : 1.0f;
    int32_t iVertex = 0;
    for (int32_t m = -4; m <= 4; ++m) {
        for (int32_t j = -4; j <= 4; ++j) {
            const float fX = p_krSource.m_fScreenX + float(j) * fStep;
            const float fY = p_krSource.m_fScreenY + float(m) * fStep;
            const float fDist = std::sqrt(float(j * j + m * m)) * fStep;
            // fW grows from 0 in the centre to 1, and the wobble shrinks with it. With a fade of 1
            // or more the outer points do not move, so the grid's border samples the screen
            // exactly where it stands and shows no seam.
            const float fW = std::clamp(fDist / (4.0f * fStep) * p_krSource.m_fFade, 0.0f, 1.0f);
            const float fS = 0.1f * fAmp * (1.0f - fW);
            const float fYArg = 2.0f * float(m + 5) + 4.2f * float(j + 5) + fA2;
            const float fOArg = float(m + 5) + fA1;
            // The plain screen position plus two waves. A source height of 8 makes fS 1 in the
            // centre, so u shifts by at most 0.015, about 15 pixels on a screen 1024 wide. Width
            // and height must not be 0.
            const float fU = fX / p_fWidth + fS * (0.005f * std::cos(0.12f * fYArg + 1.12f * fOArg) +
                                                   0.01f * std::cos(0.1f * fYArg + fOArg));
            const float fV = fY / p_fHeight + fS * (0.006f * std::sin(0.15f * fOArg + 1.3f * fYArg) +
                                                    0.01f * std::sin(0.1f * fOArg + fYArg));
            po_raxVertices[iVertex++] = {fX, fY, p_krSource.m_fScreenZ, fRhw, p_iColour, fU, fV};
        }
    }
}

void FillMirageIndices(uint16_t p_iBase, uint16_t (&po_raiIndices)[kiMirageIndices])
{
    int32_t iOut = 0;
    for (int32_t r = 0; r < 8; ++r) {
        for (int32_t k = 0; k < 8; ++k) {
            // Rows are 9 points long, matching the order FillMirageGrid writes. Base 0 starts with
            // 0, 9, 1 and 1, 9, 10. The last point is base + 80, so the base may be at most 65455
            // before the 16-bit index wraps.
            const int32_t iV = p_iBase + 9 * r + k;
            const int32_t aiCell[6] = {iV, iV + 9, iV + 1, iV + 1, iV + 9, iV + 10};
            for (int32_t iIndex : aiCell) {
                po_raiIndices[iOut++] = uint16_t(iIndex);
            }
        }
    }
}

float BloomStrength(float p_fFactor, float p_fBoost, int32_t p_iRange)
{
    // Guards the division by the squared range. With factor and boost 1, range 4 gives 0.03125 and
    // range 8 a quarter of that, as a disc's tap count grows with the square of its radius.
    if (p_iRange <= 0) {
        return 0.0f;
    }
    return p_fFactor * p_fBoost * 2.0f / (4.0f * float(p_iRange) * float(p_iRange));
}

// The comparisons are strict, so a triangle that merely touches an edge from outside is left out.
// One corner above and one below pass the test even with no corner inside the band.
bool ReflectTriangleCrossesBand(const float (&p_krafZ)[3])
{
    const bool bBelowTop = p_krafZ[0] < kfReflectHigh || p_krafZ[1] < kfReflectHigh || p_krafZ[2] < kfReflectHigh;
    const bool bAboveWater = p_krafZ[0] > kfReflectLow || p_krafZ[1] > kfReflectLow || p_krafZ[2] > kfReflectLow;
    return bBelowTop && bAboveWater;
}

uint32_t ReflectColour(uint32_t p_iC0, uint32_t p_iC1, float p_fZ)
{
    const float fZ = std::clamp(p_fZ, kfReflectLow, kfReflectHigh);
    // The factor 0.0625 is 1/16: a height of 16 above the low edge gives the full 255.
    const int32_t iT = std::clamp(int32_t((fZ - kfReflectLow) * 0.0625f * 255.0f), 0, 255);
    uint32_t iColour = 0;
    for (int32_t iShift = 0; iShift < 32; iShift += 8) {
        const int32_t iC0 = int32_t((p_iC0 >> iShift) & 0xff);
        const int32_t iC1 = int32_t((p_iC1 >> iShift) & 0xff);
        // An arithmetic shift: a falling channel rounds down.
        const int32_t iC = iC0 + ((iT * (iC1 - iC0)) >> 8);
        iColour |= uint32_t(iC & 0xff) << iShift;
    }
    return iColour;
}

// Expects nine floats, x, y and z per corner. When the triangle misses the band it returns false
// and leaves both outputs untouched.
bool ReflectTriangle(const float* p_pkPositions, uint32_t p_iC0, uint32_t p_iC1, uint16_t p_iBase,
                     SReflectVertex (&po_raxVertices)[3], uint16_t (&po_raiIndices)[3])
{
    const float afZ[3] = {p_pkPositions[2], p_pkPositions[5], p_pkPositions[8]};
    if (!ReflectTriangleCrossesBand(afZ)) {
        return false;
    }
    for (int32_t i = 0; i < 3; ++i) {
        // Heights are clamped while x and y stay, so a corner outside the band is flattened onto
        // its edge rather than cut. The mirror then puts a point 3 above the low edge 3 below it.
        const float fZ = std::clamp(afZ[i], kfReflectLow, kfReflectHigh);
        po_raxVertices[i] = {p_pkPositions[i * 3], p_pkPositions[i * 3 + 1], 2.0f * kfReflectLow - fZ,
                             ReflectColour(p_iC0, p_iC1, fZ)};
    }
    po_raiIndices[0] = p_iBase;
    // Mirroring reverses the winding, so the last two corners are swapped to restore it.
    po_raiIndices[1] = uint16_t(p_iBase + 2);
    po_raiIndices[2] = uint16_t(p_iBase + 1);
    return true;
}

}  // namespace Vesk
