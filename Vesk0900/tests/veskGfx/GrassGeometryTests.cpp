// The grass renderer's scatter table, corner rule, fades and quads.
#include "veskGfx/landscape/veskGrassGeometry.h"
#include "veskGfx/landscape/veskScapeTextureTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Vesk;

namespace {

// Call counter behind GrassCountingRand. It lives as long as the process, so a test has to set it
// back to 0 before building a table.
int g_iGrassRand = 0;

// Returns 0, 7, 14 and so on, so that a skipped or repeated call in the table builder shifts the
// types of the entries after it.
int GrassCountingRand()
{
    return g_iGrassRand++ * 7;
}

}  // namespace

// Recomputes the 256 entries from a second generator with the same seed and compares them field by
// field.
TEST(GrassGeometry, ScatterTableIsFixedBySeeds)
{
    YRandom xRandom;
    xRandom.Seed(1234);
    g_iGrassRand = 0;
    std::vector<SGrassScatter> vxTable(256);
    BuildGrassScatter(xRandom, &GrassCountingRand, vxTable.data());
    // xSame must draw in step with the builder: x first, then y, two draws per entry. An extra
    // draw inside the builder's loop would put the later entries out of step.
    YRandom xSame;
    xSame.Seed(1234);
    for (int32_t i = 0; i < 256; ++i) {
        const SGrassScatter& krEntry = vxTable[static_cast<size_t>(i)];
        // Mantissa all ones with the 15 bits inverted: (2 - 2^-23 ...) - 1.
        const uint32_t iRX = xSame.Rand();
        const uint32_t iRY = xSame.Rand();
        // A draw whose low 15 bits are 0 gives just under 8, and one with all 15 set gives 255 /
        // 2^20, about 0.0002. The position therefore stays above 0 and below 8.
        const float fX = static_cast<float>(0x7FFFFF ^ ((iRX & 0x7FFF) << 8)) / 8388608.0f * 8.0f;
        const float fY = static_cast<float>(0x7FFFFF ^ ((iRY & 0x7FFF) << 8)) / 8388608.0f * 8.0f;
        ASSERT_FLOAT_EQ(fX, krEntry.m_fX) << i;
        ASSERT_FLOAT_EQ(fY, krEntry.m_fY) << i;
        // One call of the counting source per entry: entry 16 gets 112 % 106 = 6.
        EXPECT_EQ((i * 7) % 106, krEntry.m_iType);
        EXPECT_GE(krEntry.m_fSize, 1.0f);
        EXPECT_LT(krEntry.m_fSize, 2.0f);
        // The corner tests in order, later ones winning.
        const float fQX = krEntry.m_fX / 4.0f;
        const float fQY = krEntry.m_fY / 4.0f;
        // Corner 0 is what remains when no test holds. Positions reach 8, so the quotients reach 2
        // and several tests can hold at once: (1.9, 0.2) passes the tests for 1 and 3 and ends as
        // 3.
        int32_t iCorner = 0;
        iCorner = (1.0f - fQX) + fQY < 0.5f ? 1 : iCorner;
        iCorner = (1.0f - fQY) + fQX < 0.5f ? 2 : iCorner;
        iCorner = (1.0f - fQY) + (1.0f - fQX) < 0.5f ? 3 : iCorner;
        EXPECT_EQ(iCorner, krEntry.m_iCorner) << i;
    }
}

TEST(GrassGeometry, FadesOfHeightAndDistance)
{
    // Height: umbra 20, pen-umbra 60.
    EXPECT_EQ(1.0f, GrassFade(20.0f, 20.0f, 60.0f));
    EXPECT_EQ(1.0f, GrassFade(5.0f, 20.0f, 60.0f));
    // Linear between the two distances: (60 - 40) / (60 - 20) = 0.5.
    EXPECT_FLOAT_EQ(0.5f, GrassFade(40.0f, 20.0f, 60.0f));
    EXPECT_EQ(0.0f, GrassFade(61.0f, 20.0f, 60.0f));
    // A cell at 105 of umbra 90 and pen-umbra 120: F = 96.
    float fV = 0.0f;
    float fW = 0.0f;
    // V is (120 - 105) / (120 - 90) = 0.5, while W has already run out because 105 lies beyond F.
    GrassCellFades(105.0f, 90.0f, 120.0f, fV, fW);
    EXPECT_FLOAT_EQ(0.5f, fV);
    EXPECT_EQ(0.0f, fW);
    // Equal or inverted distances give no NaN: 1 up to the first, 0 beyond.
    for (const float fFar : {90.0f, 80.0f}) {
        // A plain ramp would divide by 0 for the equal pair and by -10 for the inverted one, so
        // both must act as a hard step at 90.
        GrassCellFades(89.0f, 90.0f, fFar, fV, fW);
        EXPECT_EQ(1.0f, fV);
        EXPECT_EQ(1.0f, fW);
        GrassCellFades(91.0f, 90.0f, fFar, fV, fW);
        EXPECT_EQ(0.0f, fV);
        EXPECT_EQ(0.0f, fW);
    }
}

TEST(GrassGeometry, CornerRuleAndWeight)
{
    int32_t aiFlags[4];
    GrassCornerFlags(MakeTileWordCorners(2, 2, 2, 2, 0), aiFlags);
    EXPECT_EQ((std::vector<int32_t>{255, 255, 255, 255}), std::vector<int32_t>(aiFlags, aiFlags + 4));
    EXPECT_FALSE(GrassCornerDrops(aiFlags, 0.1f, 0.1f));
    // Only corner 0 has another class, so its flag is 0 and blades close to it go: 0.2 + 0.2 is
    // below 0.5, while 0.3 + 0.3 and 0.9 + 0.05 are not.
    GrassCornerFlags(MakeTileWordCorners(1, 2, 2, 2, 0), aiFlags);
    EXPECT_EQ(0, aiFlags[0]);
    EXPECT_TRUE(GrassCornerDrops(aiFlags, 0.2f, 0.2f));
    EXPECT_FALSE(GrassCornerDrops(aiFlags, 0.3f, 0.3f));
    EXPECT_FALSE(GrassCornerDrops(aiFlags, 0.9f, 0.05f));
    // A plain class word: all four corners that class.
    GrassCornerFlags(2, aiFlags);
    EXPECT_EQ(255, aiFlags[3]);

    // (255, 0, 255, 0): top = bottom = 255 + trunc(-255 qx).
    const int32_t aiSplit[4] = {255, 0, 255, 0};
    // Truncation goes towards zero: at 0.25 the step is -63.75, cut to -63, which leaves 192 and
    // not 191. Both rows are alike, so the 0.7 has no influence.
    const std::pair<float, int32_t> axCases[] = {{0.0f, 255}, {0.5f, 128}, {0.25f, 192}, {0.99f, 3}};
    for (const auto& krCase : axCases) {
        EXPECT_EQ(krCase.second, GrassWeight(aiSplit, krCase.first, 0.7f)) << krCase.first;
    }
    // Truncation at the last step too: (0, 0, 255, 255) at qy 0.5.
    const int32_t aiRows[4] = {0, 0, 255, 255};
    // 255 x 0.5 = 127.5 is cut to 127; rounding would give 128.
    EXPECT_EQ(127, GrassWeight(aiRows, 0.3f, 0.5f));
}

TEST(GrassGeometry, FlowerEntriesAndOrder)
{
    // Cell (1, 2) of block (3, 0), n = 31: the last three k.
    for (int32_t k = 28; k < 31; ++k) {
        // The sum is 126 + 23k, so k = 28, 29 and 30 pick entries 26, 18 and 10.
        EXPECT_EQ((14 + 40 + 72 + 23 * k) % 31, GrassFlowerEntry(1, 2, 3, 0, k, 31));
    }
    // An empty pattern must give 0 instead of a remainder by zero.
    EXPECT_EQ(0, GrassFlowerEntry(1, 2, 3, 0, 0, 0));
    // The sum is negative here, and the C++ remainder would be negative too, which is no valid
    // array index.
    EXPECT_GE(GrassFlowerEntry(-5, 0, -9, 0, 0, 7), 0);

    // Sized up front, because the sort works on pointers into this vector and growing it would
    // leave them dangling.
    std::vector<SGrassCell> vxCells(4);
    const float afS[4] = {10.0f, 50.5f, 50.0f, 30.0f};
    std::vector<SGrassCell*> vpxSorted;
    for (int32_t i = 0; i < 4; ++i) {
        vxCells[static_cast<size_t>(i)].m_fS = afS[i];
        vpxSorted.push_back(&vxCells[static_cast<size_t>(i)]);
    }
    // 50.5 and 50.0 share their whole part, so a sort key cut to whole units could leave them in
    // the wrong order.
    GrassSortFarToNear(vpxSorted);
    EXPECT_EQ(50.5f, vpxSorted[0]->m_fS);
    EXPECT_EQ(50.0f, vpxSorted[1]->m_fS);
    EXPECT_EQ(10.0f, vpxSorted[3]->m_fS);
}

TEST(GrassGeometry, BladeOfVariantFiveAndFlowerOfSix)
{
    SGrassBladeInput xBlade;
    xBlade.m_vPos = Vec3(10.0f, 20.0f, 5.0f);
    xBlade.m_vNormal = Vec3(0.0f, 0.0f, 1.0f);
    // x and y hold the blade's full width, centred on the position, and z its height: the feet lie
    // at x = 9 and 11, the top at z = 6.5.
    xBlade.m_vSide = Vec3(2.0f, 0.0f, 1.5f);
    xBlade.m_iVariant = 5;
    xBlade.m_fSway = 0.5f;
    xBlade.m_fAlpha = 1.0f;
    SGrassVertex axVertices[8];
    uint16_t aiIndices[12];
    BuildGrassBlade(xBlade, axVertices, aiIndices, 100);
    // Sway offset 4 x 0.1 x 0.5 x (2, 0) = (0.4, 0).
    // clang-format off
    const float afBlade[4][5] = {
        {9.0f,  20.0f, 5.0f, 0.5005f, 0.7495f},
        {9.4f,  20.0f, 6.5f, 0.5005f, 0.5005f},
        {11.4f, 20.0f, 6.5f, 0.9955f, 0.5005f},
        {11.0f, 20.0f, 5.0f, 0.9955f, 0.7495f},
    };
    // clang-format on
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(afBlade[i][0], axVertices[i].m_vPos.x) << i;
        EXPECT_FLOAT_EQ(afBlade[i][1], axVertices[i].m_vPos.y) << i;
        EXPECT_FLOAT_EQ(afBlade[i][2], axVertices[i].m_vPos.z) << i;
        EXPECT_FLOAT_EQ(afBlade[i][3], axVertices[i].m_fU) << i;
        EXPECT_FLOAT_EQ(afBlade[i][4], axVertices[i].m_fV) << i;
        EXPECT_EQ(0xFFFFFFFFu, axVertices[i].m_iColour);
    }
    // One quad of two triangles, shifted by the base index 100. The other six index slots are for
    // the flower.
    EXPECT_EQ((std::vector<uint16_t>{100, 101, 102, 100, 102, 103}), std::vector<uint16_t>(aiIndices, aiIndices + 6));
    xBlade.m_fAlpha = 0.5f;
    BuildGrassBlade(xBlade, axVertices, aiIndices, 0);
    // 0.5 x 255 = 127.5 is cut to 0x7F in the top byte; the colour below it stays white.
    EXPECT_EQ(0x7FFFFFFFu, axVertices[0].m_iColour);

    // f = 6: L = 2 x 8 x 0.1 + 1.2 = 2.8, w = 1.4, r = 0.6, cell (0.5, 0.125).
    SGrassFlowerInput xFlower;
    xFlower.m_vPos = Vec3(10.0f, 20.0f, 5.0f);
    xFlower.m_iVariant = 6;
    xFlower.m_fSway = 1.0f;
    BuildGrassFlower(xFlower, axVertices, aiIndices, 8);
    const float fC = std::cos(0.6f);
    const float fS = std::sin(0.6f);
    // Two quads crossing at right angles: feet 0 and 1 are (-w, 0) and (w, 0) turned by r, feet 2
    // and 3 are (0, -w) and (0, w).
    const float afFootX[4] = {-1.4f * fC, 1.4f * fC, -1.4f * fS, 1.4f * fS};
    const float afFootY[4] = {1.4f * fS, -1.4f * fS, -1.4f * fC, 1.4f * fC};
    // Each quad shows its own half of the picture, which is 0.25 wide.
    const float afU[4] = {0.5f, 0.625f, 0.625f, 0.75f};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(10.0f + afFootX[i], axVertices[i].m_vPos.x, 1e-5f) << i;
        EXPECT_NEAR(20.0f + afFootY[i], axVertices[i].m_vPos.y, 1e-5f) << i;
        EXPECT_FLOAT_EQ(5.0f, axVertices[i].m_vPos.z);
        EXPECT_FLOAT_EQ(afU[i], axVertices[i].m_fU);
        EXPECT_FLOAT_EQ(0.25f, axVertices[i].m_fV);
        // The top: + rot(0.2, 0) + (0, 0, 2.8).
        EXPECT_NEAR(axVertices[i].m_vPos.x + 0.2f * fC, axVertices[i + 4].m_vPos.x, 1e-5f) << i;
        EXPECT_NEAR(axVertices[i].m_vPos.y - 0.2f * fS, axVertices[i + 4].m_vPos.y, 1e-5f) << i;
        EXPECT_FLOAT_EQ(7.8f, axVertices[i + 4].m_vPos.z);
        EXPECT_FLOAT_EQ(afU[i], axVertices[i + 4].m_fU);
        EXPECT_FLOAT_EQ(0.125f, axVertices[i + 4].m_fV);
    }
    // Tops are numbered four above their feet, so with base 8 the quads are 8, 12, 13, 9 and 10,
    // 14, 15, 11.
    EXPECT_EQ((std::vector<uint16_t>{8, 12, 13, 8, 13, 9, 10, 14, 15, 10, 15, 11}),
              std::vector<uint16_t>(aiIndices, aiIndices + 12));
}
