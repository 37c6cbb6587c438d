/*
 * Pins the numbers that the screen-space effect helpers compute on the CPU: blur taps and quads,
 * fog grid, mirage grid, bloom strength and reflected triangles. A blur goes from a range through
 * BlurRadiusOf to BlurTaps, and FillBlurQuads turns such taps into vertices and 16-bit indices.
 * The fog and mirage tests likewise check sizes or steps first, then the buffers built from them.
 * The tests share no state and need no graphics device, so they can run in any order. Packed
 * colours and indices are compared exactly, so a change of rounding in a helper shows up here.
 */
#include "veskGfx/effects/veskPostFxGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

using namespace Vesk;

// The first letter sits in the highest byte, so the hex digits read in the same order as the
// letters.
TEST(PostFxGeometry, TagsAreTheLettersAsBigEndianWords)
{
    EXPECT_EQ(kiTagCapture, 0x43415054u);
    EXPECT_EQ(kiTagWaterReflect, 0x5752464Cu);
}

// Range 12 gives six taps at offsets -3 to 2. The weight climbs by 26 per step to 78 at offset 0
// and falls again, so the tap at -3 weighs 0 but is still emitted.
TEST(PostFxGeometry, LineBlurTapsFollowTheTent)
{
    struct SCase
    {
        int32_t m_iKind;
        bool m_bVertical;
    };
    for (const SCase& krCase : {SCase{BK_Horizontal, false}, SCase{BK_Vertical, true}}) {
        const std::vector<SBlurTap> vxTaps = BlurTaps(krCase.m_iKind, BlurRadiusOf(krCase.m_iKind, 12), 0.003f);
        ASSERT_EQ(vxTaps.size(), 6u);
        const uint32_t aiWeights[6] = {0, 26, 52, 78, 52, 26};
        for (int32_t i = 0; i < 6; ++i) {
            const SBlurTap& krTap = vxTaps[size_t(i)];
            EXPECT_EQ(krCase.m_bVertical ? krTap.m_iDY : krTap.m_iDX, i - 3);
            EXPECT_EQ(krCase.m_bVertical ? krTap.m_iDX : krTap.m_iDY, 0);
            // Line taps carry the weight as grey and keep alpha at 0xff, unlike disc taps, which
            // put it in alpha too.
            EXPECT_EQ(krTap.m_iColour, 0xff000000u | aiWeights[i] * 0x010101u) << i;
        }
    }
}

TEST(PostFxGeometry, DiscBlurTapsFallWithDistance)
{
    // Radius 2 takes the offsets with dx² + dy² <= 4: the centre, four at distance 1, four
    // diagonals and four at distance 2, 13 in all.
    const std::vector<SBlurTap> vxTaps = BlurTaps(BK_Disc, BlurRadiusOf(BK_Disc, 2), 0.08f);
    ASSERT_EQ(vxTaps.size(), 13u);
    std::map<std::pair<int32_t, int32_t>, uint32_t> xByOffset;
    for (const SBlurTap& krTap : vxTaps) {
        xByOffset[{krTap.m_iDX, krTap.m_iDY}] = krTap.m_iColour;
    }
    // Weight in all four channels.
    EXPECT_EQ(xByOffset[std::make_pair(0, 0)], 92u * 0x01010101u);
    for (auto [iX, iY] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        EXPECT_EQ(xByOffset[std::make_pair(iX, iY)], 46u * 0x01010101u);
    }
    // The weight falls linearly to the rim: a diagonal is 1.414 away, and 92 x (1 - 1.414 / 2) is
    // about 27.
    for (auto [iX, iY] : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}) {
        EXPECT_EQ(xByOffset[std::make_pair(iX, iY)], 27u * 0x01010101u);
    }
    for (auto [iX, iY] : {std::pair{2, 0}, {-2, 0}, {0, 2}, {0, -2}}) {
        EXPECT_EQ(xByOffset[std::make_pair(iX, iY)], 0u);
    }
    // Rows of dy, each from left to right.
    EXPECT_EQ(vxTaps.front().m_iDY, -2);
    EXPECT_EQ(vxTaps.back().m_iDY, 2);
}

TEST(PostFxGeometry, BlurEdgeCases)
{
    EXPECT_TRUE(BlurTaps(BK_None, 12, 0.003f).empty());
    // A line blur of range below 4 has no taps; a huge strength saturates.
    EXPECT_TRUE(BlurTaps(BK_Horizontal, BlurRadiusOf(BK_Horizontal, 3), 0.003f).empty());
    // The radius is passed directly here. The peak clamps to 0xff, while the first tap stays black
    // because its tent factor is 0 whatever the strength.
    const std::vector<SBlurTap> vxStrong = BlurTaps(BK_Horizontal, 6, 100.0f);
    ASSERT_EQ(vxStrong.size(), 6u);
    EXPECT_EQ(vxStrong[0].m_iColour, 0xff000000u);
    EXPECT_EQ(vxStrong[3].m_iColour, 0xffffffffu);
    // An odd radius fills only whole pairs: every quad drawn is a written one.
    EXPECT_EQ(BlurTaps(BK_Vertical, BlurRadiusOf(BK_Vertical, 10), 0.003f).size(), 4u);
    // The largest disc still fits 16-bit indices.
    EXPECT_LE(BlurTaps(BK_Disc, kiMaxBlurRange, 0.003f).size() * 4, 65536u);
    // Radius 0 still yields the centre tap at full weight, so the falloff must not divide by the
    // radius here.
    const std::vector<SBlurTap> vxCentre = BlurTaps(BK_Disc, 0, 0.08f);
    ASSERT_EQ(vxCentre.size(), 1u);
    EXPECT_EQ(vxCentre[0].m_iColour, 92u * 0x01010101u);
}

TEST(PostFxGeometry, BlurQuadsCoverTheSourceShifted)
{
    const std::vector<SBlurTap> vxTaps = {{-3, 0, 0xff1a1a1a}, {2, 1, 0xff343434}};
    std::vector<SScreenVertex> vxVertices;
    std::vector<uint16_t> viIndices;
    FillBlurQuads(vxTaps, 64, vxVertices, viIndices);
    ASSERT_EQ(vxVertices.size(), 8u);
    ASSERT_EQ(viIndices.size(), 12u);
    // Vertex 7 is the bottom right corner of the second quad: the tap's shift (2, 1) plus the size
    // 64 gives (66, 65). The rhw of 200 is 1 / 0.005, the reciprocal of z.
    const SScreenVertex& krLast = vxVertices[7];
    EXPECT_FLOAT_EQ(vxVertices[4].m_fX, 2.0f);
    EXPECT_FLOAT_EQ(vxVertices[4].m_fY, 1.0f);
    EXPECT_FLOAT_EQ(krLast.m_fX, 66.0f);
    EXPECT_FLOAT_EQ(krLast.m_fY, 65.0f);
    EXPECT_FLOAT_EQ(krLast.m_fU, 1.0f);
    EXPECT_FLOAT_EQ(krLast.m_fV, 1.0f);
    EXPECT_FLOAT_EQ(krLast.m_fZ, 0.005f);
    EXPECT_FLOAT_EQ(krLast.m_fRhw, 200.0f);
    EXPECT_EQ(krLast.m_iColour, 0xff343434u);
    // The second quad's indices start at 4, since each tap owns four vertices; its two triangles
    // share the edge 5-6.
    const std::vector<uint16_t> viSecond(viIndices.begin() + 6, viIndices.end());
    EXPECT_EQ(viSecond, (std::vector<uint16_t>{4, 5, 6, 5, 7, 6}));
}

TEST(PostFxGeometry, TextureQuadRectangle)
{
    struct SCase
    {
        SScreenRect m_xGiven;
        SScreenRect m_xWanted;
    };
    // A rectangle whose right or bottom does not lie beyond its left or top falls back to the
    // whole screen; a proper one passes unchanged.
    const SCase axCases[] = {
        {{0, 0, 0, 0}, {0, 0, 640, 480}},
        {{10, 10, 5, 50}, {0, 0, 640, 480}},
        {{10, 60, 50, 50}, {0, 0, 640, 480}},
        {{10, 20, 30, 40}, {10, 20, 30, 40}},
    };
    for (const SCase& krCase : axCases) {
        const SScreenRect xRect = ScreenQuadRect(krCase.m_xGiven, 640, 480);
        EXPECT_EQ(xRect.m_iLeft, krCase.m_xWanted.m_iLeft);
        EXPECT_EQ(xRect.m_iTop, krCase.m_xWanted.m_iTop);
        EXPECT_EQ(xRect.m_iRight, krCase.m_xWanted.m_iRight);
        EXPECT_EQ(xRect.m_iBottom, krCase.m_xWanted.m_iBottom);
    }
    SScreenVertexUV axQuad[4];
    // The texture arguments run left u, right u, top v, bottom v. Corner 1 takes the right edge
    // and corner 2 the bottom one.
    FillTextureQuad({10, 20, 30, 40}, 0.25f, 0.75f, 0.0f, 1.0f, axQuad);
    EXPECT_FLOAT_EQ(axQuad[1].m_fX, 30.0f);
    EXPECT_FLOAT_EQ(axQuad[1].m_fU, 0.75f);
    EXPECT_FLOAT_EQ(axQuad[2].m_fY, 40.0f);
    EXPECT_FLOAT_EQ(axQuad[2].m_fV, 1.0f);
}

TEST(PostFxGeometry, FogGridSizesAndIndices)
{
    // Points lie 64 pixels apart with one more to close the far edge: 1024 / 64 + 1 = 17 and 768 /
    // 64 + 1 = 13. A partial cell counts as a whole one, so width 1025 needs 18 columns.
    const SFogGridSize xSize = FogGridSize(1024, 768);
    EXPECT_EQ(xSize.m_iColumns, 17);
    EXPECT_EQ(xSize.m_iRows, 13);
    const std::vector<uint16_t> viIndices = FogGridIndices(xSize);
    // 16 x 12 cells with six indices each. Both triangles of a cell share the diagonal from its
    // top left to its bottom right point, here 0 to 18.
    ASSERT_EQ(viIndices.size(), 1152u);
    EXPECT_EQ(std::vector<uint16_t>(viIndices.begin(), viIndices.begin() + 6),
              (std::vector<uint16_t>{0, 18, 1, 0, 18, 17}));
    EXPECT_EQ(viIndices.back(), 13 * 17 - 2);
    EXPECT_EQ(FogGridSize(1025, 1).m_iColumns, 18);
    EXPECT_EQ(FogGridSize(1025, 1).m_iRows, 2);
}

TEST(PostFxGeometry, FogSmoothingLeavesTheBorder)
{
    // In a 4 x 3 grid only cells 5 and 6 are off the border, so they alone may change.
    const SFogGridSize xSize{4, 3};
    std::vector<float> vfValues(12, 0.0f);
    vfValues[5] = 1.0f;
    SmoothFogGrid(xSize, vfValues);
    for (int32_t i : {0, 1, 2, 3, 4, 7, 8, 9, 10, 11}) {
        EXPECT_EQ(vfValues[size_t(i)], 0.0f) << i;
    }
    // In place and in row order: cell 6 sees the already smoothed cell 5.
    float fA = 1.0f;
    float fB = 0.0f;
    // Three passes, each taking a fifth of the sum; the border neighbours add 0. Pass one gives
    // 0.2 and 0.04, pass two 0.048 and 0.0176, pass three 0.01312 and 0.006144.
    for (int32_t i = 0; i < 3; ++i) {
        fA = 0.2f * (fB + fA);
        fB = 0.2f * (fA + fB);
    }
    EXPECT_FLOAT_EQ(vfValues[5], fA);
    EXPECT_FLOAT_EQ(vfValues[6], fB);
}

TEST(PostFxGeometry, FogOverlayColours)
{
    struct SCase
    {
        uint32_t m_iTint;
        float m_fValue;
        uint32_t m_iWanted;
    };
    const SCase axCases[] = {
        {0x00101010, 0.7f, 0x00ffffff},  // no strength: white, the screen kept
        {0xff804020, 0.0f, 0x00804020},  // full strength, value 0: the tint
        {0xff804020, 1.0f, 0x00402010},  // value at or above 0.5 halves it
        {0xff804020, -3.0f, 0x00804020},
    };
    // The tint's top byte is the strength and does not reach the result, whose alpha is 0. A
    // negative value acts like 0.
    for (const SCase& krCase : axCases) {
        EXPECT_EQ(FogOverlayColour(krCase.m_iTint, krCase.m_fValue), krCase.m_iWanted);
    }
}

TEST(PostFxGeometry, MirageFadeAndScreenTest)
{
    struct SCase
    {
        float m_fDist;
        float m_fFade;
    };
    // The four nearer distances lie on 5 - 2 x distance, and the result is not clamped: 1.0 gives
    // 3 and 3.0 gives -1. Distance 6 follows another rule, as that line would give -7.
    for (const SCase& krCase : {SCase{6.0f, 1.0f}, {3.0f, -1.0f}, {2.0f, 1.0f}, {1.0f, 3.0f}, {2.5f, 0.0f}}) {
        EXPECT_FLOAT_EQ(MirageFade(krCase.m_fDist), krCase.m_fFade) << krCase.m_fDist;
    }
    // The screen is widened by 500 pixels on each side, limits included: x may run from -500 to
    // 1300, y from -500 to 1100.
    EXPECT_FALSE(MirageTopOnScreen(-600.0f, 300.0f, 800.0f, 600.0f));
    EXPECT_TRUE(MirageTopOnScreen(-500.0f, 300.0f, 800.0f, 600.0f));
    EXPECT_FALSE(MirageTopOnScreen(100.0f, 1101.0f, 800.0f, 600.0f));
    EXPECT_TRUE(MirageTopOnScreen(1300.0f, -500.0f, 800.0f, 600.0f));
}

TEST(PostFxGeometry, MirageGridShimmersInsideOnly)
{
    const SMirageSource xSource{400.0f, 300.0f, 0.5f, 200.0f, 10.0f, 1.0f};
    // The step is a quarter of the height between source and top, (300 - 200) / 4 = 25. A height
    // of 1 would give 0.25, so the minimum of 4 applies.
    EXPECT_FLOAT_EQ(MirageStep(xSource), 25.0f);
    EXPECT_FLOAT_EQ(MirageStep({400.0f, 300.0f, 0.5f, 299.0f, 10.0f, 1.0f}), 4.0f);
    SScreenVertex axGrid[kiMirageVertices];
    FillMirageGrid(xSource, 1.5f, 800.0f, 600.0f, 0xffffffff, axGrid);
    // The grid is 9 x 9 points centred on the source: point 0 lies four steps left and up, point
    // 40 is the centre.
    EXPECT_FLOAT_EQ(axGrid[0].m_fX, 300.0f);
    EXPECT_FLOAT_EQ(axGrid[0].m_fY, 200.0f);
    EXPECT_FLOAT_EQ(axGrid[40].m_fX, 400.0f);
    EXPECT_FLOAT_EQ(axGrid[40].m_fRhw, 2.0f);
    int32_t iShifted = 0;
    for (int32_t i = 0; i < kiMirageVertices; ++i) {
        const SScreenVertex& krV = axGrid[i];
        const float fDist = std::hypot(krV.m_fX - 400.0f, krV.m_fY - 300.0f);
        // An undisturbed point samples the screen at its own position, so any difference from x /
        // width and y / height is shimmer.
        const bool bMoved =
            std::fabs(krV.m_fU - krV.m_fX / 800.0f) > 1e-6f || std::fabs(krV.m_fV - krV.m_fY / 600.0f) > 1e-6f;
        if (fDist >= 100.0f) {
            EXPECT_FALSE(bMoved) << i;
        }
        iShifted += bMoved ? 1 : 0;
    }
    // 45 grid points lie strictly within the radius of 100. The wave may leave some of them near
    // zero, hence a lower bound rather than an exact count.
    EXPECT_GT(iShifted, 20);
    uint16_t aiIndices[kiMirageIndices];
    // Base 81 places a second grid right after the first one's 81 vertices; index 90 is the point
    // one row below 81.
    FillMirageIndices(81, aiIndices);
    EXPECT_EQ(aiIndices[0], 81);
    EXPECT_EQ(aiIndices[1], 90);
    EXPECT_EQ(aiIndices[5], 91);
    EXPECT_EQ(aiIndices[kiMirageIndices - 1], 81 + 80);
}

TEST(PostFxGeometry, BloomStrength)
{
    // The divisor is twice the square of the range: 2 x 12 x 12 = 288. Range 0 must give 0 instead
    // of a division by zero.
    EXPECT_FLOAT_EQ(BloomStrength(0.5f, 1.0f, 12), 0.5f / 288.0f);
    EXPECT_FLOAT_EQ(BloomStrength(1.0f, 2.0f, 1), 1.0f);
    EXPECT_EQ(BloomStrength(1.0f, 1.0f, 0), 0.0f);
}

TEST(PostFxGeometry, ReflectionBand)
{
    SReflectVertex axOut[3] = {};
    uint16_t aiOut[3] = {};
    // The band is open at both ends: a triangle whose highest z is exactly 16, or whose lowest is
    // exactly 32, is rejected.
    const float afBelow[9] = {0, 0, 1, 1, 0, 15.9f, 0, 1, 16};
    const float afAbove[9] = {0, 0, 32, 1, 0, 40, 0, 1, 33};
    EXPECT_FALSE(ReflectTriangle(afBelow, 0, 0xffffffff, 0, axOut, aiOut));
    EXPECT_FALSE(ReflectTriangle(afAbove, 0, 0xffffffff, 0, axOut, aiOut));
    // A rejected triangle leaves the output alone; writing the second one would have put a nonzero
    // colour here.
    EXPECT_EQ(axOut[0].m_iColour, 0u);

    const float afCrossing[9] = {1, 2, 10, 3, 4, 24, 5, 6, 40};
    ASSERT_TRUE(ReflectTriangle(afCrossing, 0x00000000, 0x10ff0080, 7, axOut, aiOut));
    // Each z is clamped to 16..32 and mirrored as 32 - z, so 10, 24 and 40 become 16, 8 and 0,
    // while x and y are kept.
    EXPECT_FLOAT_EQ(axOut[0].m_fZ, 16.0f);
    EXPECT_FLOAT_EQ(axOut[1].m_fZ, 8.0f);
    EXPECT_FLOAT_EQ(axOut[2].m_fZ, 0.0f);
    EXPECT_FLOAT_EQ(axOut[1].m_fX, 3.0f);
    EXPECT_FLOAT_EQ(axOut[1].m_fY, 4.0f);
    // The last two indices are swapped because mirroring in z reverses the winding.
    EXPECT_EQ(aiOut[0], 7);
    EXPECT_EQ(aiOut[1], 9);
    EXPECT_EQ(aiOut[2], 8);
    // Water line c0; t = 127 halfway; top t = 255, one short of c1.
    EXPECT_EQ(axOut[0].m_iColour, 0x00000000u);
    EXPECT_EQ(axOut[1].m_iColour, 0x077e003fu);
    EXPECT_EQ(axOut[2].m_iColour, 0x0ffe007fu);
    // A falling channel rounds down: 255 + floor(127 x -255 / 256) = 128.
    EXPECT_EQ(ReflectColour(0xff, 0x00, 24.0f), 0x80u);
    // Above the band t stays at 255. Rounding down takes 255 x -255 / 256 to -255, so a falling
    // channel does reach its end value.
    EXPECT_EQ(ReflectColour(0xff, 0x00, 40.0f), 0x00u);
}
