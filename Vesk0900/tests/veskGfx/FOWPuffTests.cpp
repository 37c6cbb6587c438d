/*
 * Takes the fog puff field from its small static helpers up to finished quads. BuildSamples has to
 * run with block counts and a height function before Build gathers anything. Build then combines
 * those samples with the fade grid, the drawn-tile records, the eye and the view range into a cell
 * list and a puff list. BuildQuads turns the puff list into four vertices per puff for a camera,
 * using the same per-frame values and quad writer that the brightness test calls directly.
 */
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/effects/veskFOWPuffs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace Vesk;

namespace {

float PuffFlat(float, float)
{
    return 0.0f;
}

// Drawn-tile records of 56 bytes with column and row at bytes 2 and 4.
std::vector<uint8_t> PuffTiles(const std::vector<std::pair<int16_t, int16_t>>& p_krTiles)
{
    // The 0xEE filler makes a read at a wrong offset visible: two such bytes form -4370 as
    // int16_t, a tile far outside the small grids used here.
    std::vector<uint8_t> viOut(p_krTiles.size() * CFOWPuffField::kiTileRecordBytes, 0xEE);
    for (size_t i = 0; i < p_krTiles.size(); ++i) {
        std::memcpy(&viOut[i * CFOWPuffField::kiTileRecordBytes + 2], &p_krTiles[i].first, 2);
        std::memcpy(&viOut[i * CFOWPuffField::kiTileRecordBytes + 4], &p_krTiles[i].second, 2);
    }
    return viOut;
}

// A map of 4 x 4 cells with every fade byte set.
void PuffMap(CFOWMap& p_rxMap, uint8_t p_iFade)
{
    // A fatal assertion in a helper returns from the helper only, so the calling test would still
    // go on after a failed Init.
    ASSERT_TRUE(p_rxMap.Init(4, 4));
    p_rxMap.FadeGrid().assign(16, p_iFade);
}

TEST(FOWPuffs, DistanceFactorFadesWithViewRange)
{
    EXPECT_EQ(CFOWPuffField::DistanceFactor(200.0f, 500.0f), 1.0f);
    EXPECT_NEAR(CFOWPuffField::DistanceFactor(380.0f, 500.0f), 0.06f, 1e-4f);
    // The factor is not clamped at zero, so a caller must expect negative values beyond the
    // fade-out distance.
    EXPECT_LT(CFOWPuffField::DistanceFactor(390.0f, 500.0f), 0.0f);
}

TEST(FOWPuffs, CornerValuesFromTheFadeGrid)
{
    CFOWMap xMap;
    // A map without Init reads like a fully clear one: 127/128 is also what a fade byte of 255
    // gives, while 128 gives 0.
    EXPECT_NEAR(CFOWPuffField::CornerValue(xMap, 0, 0), 127.0f / 128.0f, 1e-6f);
    PuffMap(xMap, 128);
    // Byte 1 belongs to column 1 of row 0; the grid is stored row by row.
    xMap.FadeGrid()[1] = 255;
    EXPECT_EQ(CFOWPuffField::CornerValue(xMap, 0, 0), 0.0f);
    EXPECT_NEAR(CFOWPuffField::CornerValue(xMap, 1, 0), 0.992f, 1e-3f);
    // Columns 0 to 3 exist, so 4 and -1 lie just outside on either side and must give 0.
    EXPECT_EQ(CFOWPuffField::CornerValue(xMap, 4, 0), 0.0f);
    EXPECT_EQ(CFOWPuffField::CornerValue(xMap, -1, 2), 0.0f);
}

TEST(FOWPuffs, FlatnessFromTheGroundAround)
{
    EXPECT_EQ(CFOWPuffField::MakeSample(50.0f, 50.0f, &PuffFlat).m_fFlatness, 1.0f);
    EXPECT_EQ(CFOWPuffField::MakeSample(50.0f, 50.0f, &PuffFlat).m_fHeight, 16.0f);
    // The ground jumps more than one unit beyond the sample point, so flatness 0 shows that
    // heights farther out than that are looked at too.
    const auto Step = [](float p_fX, float) { return p_fX > 51.0f ? 10.0f : 0.0f; };
    EXPECT_EQ(CFOWPuffField::MakeSample(50.0f, 50.0f, Step).m_fFlatness, 0.0f);
    const auto High = [](float, float) { return 40.0f; };
    // Ground at 40 keeps its height, while ground at 0 was lifted to 16 above.
    EXPECT_EQ(CFOWPuffField::MakeSample(8.0f, 8.0f, High).m_fHeight, 40.0f);
}

TEST(FOWPuffs, PuffsFollowFogDistanceAndTheGrid)
{
    CFOWMap xMap;
    PuffMap(xMap, 0);
    CFOWPuffField xField;
    const std::vector<uint8_t> viTile = PuffTiles({{0, 0}});
    // Before the first map load nothing is gathered.
    xField.Build(xMap, viTile.data(), 1, Vec3(100, 100, 50), 500.0f);
    EXPECT_TRUE(xField.GetPuffs().empty());

    ASSERT_TRUE(xField.BuildSamples(2, 2, &PuffFlat));
    EXPECT_EQ(xField.GetGridWidth(), 4);
    xField.Build(xMap, viTile.data(), 1, Vec3(-200, 0, 50), 500.0f);
    // Two blocks a side make four cells a side, so tile (0, 0) covers columns 0 and 1 of rows 0
    // and 1: indices 0, 1, 4 and 5. With 16 samples in each cell that makes the 64 puffs below.
    EXPECT_EQ(xField.GetCells(), std::vector<int32_t>({0, 1, 4, 5}));
    // Full fog on flat ground near the eye: every sample of every cell.
    ASSERT_EQ(xField.GetPuffs().size(), 64u);
    EXPECT_EQ(xField.GetPuffs()[0].m_fDensity, 1.0f);
    EXPECT_EQ(xField.GetPuffs()[0].m_fZ, 16.0f);

    // Cell (0, 0)'s corner 380 units away still gives thin puffs, 390 none.
    xField.Build(xMap, PuffTiles({{0, 0}}).data(), 1, Vec3(-380, 0, 50), 500.0f);
    ASSERT_FALSE(xField.GetPuffs().empty());
    // Fog and flatness are both full here, so the density is the bare distance factor for 380 of
    // 500.
    EXPECT_NEAR(xField.GetPuffs()[0].m_fDensity, 0.06f, 1e-3f);
    // The temporary tile vector lives until the end of this statement, so its pointer stays valid
    // during Build.
    xField.Build(xMap, PuffTiles({{0, 0}}).data(), 1, Vec3(-390, 0, 50), 500.0f);
    for (const SFOWPuff& rxPuff : xField.GetPuffs()) {
        EXPECT_GT(rxPuff.m_fX, 0.0f);  // only cells farther along x remain, none at column 0
    }

    // Clear corners and an unset grid give nothing.
    xMap.FadeGrid().assign(16, 255);
    // Tile, eye and range match the call that gave 64 puffs, so the fade bytes alone empty the
    // list. It also shows that Build replaces the former puffs instead of adding to them.
    xField.Build(xMap, viTile.data(), 1, Vec3(-200, 0, 50), 500.0f);
    EXPECT_TRUE(xField.GetPuffs().empty());
    CFOWMap xUnset;
    xField.Build(xUnset, viTile.data(), 1, Vec3(-200, 0, 50), 500.0f);
    EXPECT_TRUE(xField.GetPuffs().empty());
}

TEST(FOWPuffs, TilesOutsideTheGridAndShortFadeGridsAreSafe)
{
    CFOWMap xMap;
    PuffMap(xMap, 0);
    CFOWPuffField xField;
    ASSERT_TRUE(xField.BuildSamples(2, 2, &PuffFlat));
    // The grid has tiles 0 and 1 on each axis. The last pair holds the int16_t limits, which would
    // overflow if doubled to cells in 16 bits.
    xField.Build(xMap, PuffTiles({{-1, 0}, {2, 0}, {0, 7}, {32767, -32768}}).data(), 4, Vec3(0, 0, 50), 500.0f);
    EXPECT_TRUE(xField.GetCells().empty());
    // A whole-grid record made the map larger than its fade grid.
    ASSERT_TRUE(xMap.Resize(1, 64, 64));
    xField.Build(xMap, PuffTiles({{1, 1}}).data(), 1, Vec3(0, 0, 50), 500.0f);
    EXPECT_EQ(xField.GetCells().size(), 4u);
    // Two cells per block make 65536 x 65536 cells, or 2^32, one more than a 32-bit count can
    // hold. The refused build also drops the samples of the earlier good one.
    EXPECT_FALSE(xField.BuildSamples(1 << 15, 1 << 15, &PuffFlat));
    EXPECT_FALSE(xField.HasSamples());
}

// The brightness waves against the library sine, over positions and times
// that reach far from zero and below it.
TEST(FOWPuffs, BrightnessFollowsTheTwoSineWaves)
{
    const SFOWCamera xCamera{Vec3(0, -100, 100), Vec3(0, 0, 0), Vec3(0, 1, 1)};
    for (double fTime : {0.0, 12.5, 3600.0, 86400.0 * 3}) {
        SFOWQuadFrame xFrame;
        ASSERT_TRUE(CFOWPuffField::MakeQuadFrame(xCamera, fTime, 0xFFFFFFFFu, xFrame));
        const float fW = static_cast<float>(fTime * 0.02);
        for (float fPos : {-3000.0f, -17.5f, 0.0f, 33.0f, 8191.0f}) {
            const SFOWPuff xPuff{fPos, fPos * 0.5f + 3.0f, 20.0f, 1.0f, 0x12345u};
            SFOWPuffVertex axQuad[4];
            CFOWPuffField::WriteQuad(xPuff, xFrame, axQuad);
            // The low six bits of the random word choose one of 64 drifts: 0x12345 & 63 is 5.
            const Vec3& rvDrift = xFrame.m_avDrift[xPuff.m_iRandom & 63];
            const double fX = double{xPuff.m_fX} + rvDrift.x;
            const double fY = double{xPuff.m_fY} + rvDrift.y;
            const double fS1 = std::sin((fX + 1.9 * fW) * 0.07 + (fY + 1.79 * fW) * 0.13 + 1.7 * fW);
            const double fS2 = std::sin((fX + 2.1 * fW) * 0.11 + (fY + 1.89 * fW) * 0.095 + 2.1 * fW);
            // The sum of two sines lies in -2..2, so this maps it to 205..255. The tolerance of
            // 1.01 leaves room for cutting to a whole byte and for a slightly inexact sine.
            const double fK = ((fS1 + fS2) * 0.25 + 0.5) * 50.0 + 205.0;
            EXPECT_NEAR(static_cast<double>(axQuad[0].m_iDiffuse & 0xFF), fK, 1.01) << fTime << " " << fPos;
            EXPECT_EQ(axQuad[0].m_iDiffuse >> 24, 150u);
        }
    }
}

TEST(FOWPuffs, QuadsFaceTheCameraAndStopOnADegenerateBasis)
{
    CFOWMap xMap;
    PuffMap(xMap, 0);
    CFOWPuffField xField;
    ASSERT_TRUE(xField.BuildSamples(2, 2, &PuffFlat));
    xField.Build(xMap, PuffTiles({{0, 0}}).data(), 1, Vec3(-100, 0, 50), 500.0f);
    ASSERT_FALSE(xField.GetPuffs().empty());
    std::vector<SFOWPuffVertex> vxVertices;
    std::vector<uint32_t> viIndices;
    const SFOWCamera xCamera{Vec3(0, -100, 100), Vec3(0, 0, 0), Vec3(0, 1, 1)};
    // The colour splits into alpha 128, red 255, green 128 and blue 64, so each channel scales
    // differently in the checks below.
    ASSERT_TRUE(xField.BuildQuads(xCamera, 0.0, 0x80FF8040u, vxVertices, viIndices));
    ASSERT_EQ(vxVertices.size(), xField.GetPuffs().size() * 4);
    EXPECT_EQ(std::vector<uint32_t>(viIndices.begin(), viIndices.begin() + 6),
              std::vector<uint32_t>({0, 1, 3, 0, 3, 2}));
    const SFOWPuff& rxPuff = xField.GetPuffs()[0];
    const SFOWPuffVertex* pkQuad = vxVertices.data();
    // Width 12 along the right vector, height 8 along up, texture cell by the random word.
    EXPECT_NEAR(std::hypot(pkQuad[1].m_fX - pkQuad[0].m_fX, pkQuad[1].m_fY - pkQuad[0].m_fY), 12.0f, 1e-3f);
    // This camera looks within the y-z plane, so up has no x part and these two axes hold the
    // whole height.
    EXPECT_NEAR(std::hypot(pkQuad[2].m_fY - pkQuad[0].m_fY, pkQuad[2].m_fZ - pkQuad[0].m_fZ), 8.0f, 1e-3f);
    // Bits 0 and 1 choose the column and bits 2 and 3 the row of a 4 x 4 texture, each cell 0.25
    // wide.
    EXPECT_EQ(pkQuad[0].m_fU, static_cast<float>(rxPuff.m_iRandom & 3) * 0.25f);
    EXPECT_EQ(pkQuad[2].m_fV, static_cast<float>((rxPuff.m_iRandom >> 2) & 3) * 0.25f);
    EXPECT_EQ(pkQuad[0].m_iSpecular, 0xFFFFFFFFu);
    // Alpha is cut, not rounded: at density 1 it is 150 * 128 / 255 = 75.3, stored as 75.
    EXPECT_EQ(pkQuad[0].m_iDiffuse >> 24, static_cast<uint32_t>(150.0f * rxPuff.m_fDensity * (128.0f / 255.0f)));
    // Brightness 205..255 times each colour channel.
    EXPECT_GE(pkQuad[0].m_iDiffuse & 0xFF, 205u * 0x40 / 255);
    // For blue 64 the range is 205 * 64 / 255 = 51 up to 64.
    EXPECT_LE(pkQuad[0].m_iDiffuse & 0xFF, 0x40u);
    EXPECT_GE((pkQuad[0].m_iDiffuse >> 16) & 0xFF, 205u);

    // Looking straight down with up along the same axis leaves no right vector. BuildQuads must
    // then return false and also clear the vertices of the earlier call.
    const SFOWCamera xParallel{Vec3(0, 0, 100), Vec3(0, 0, 0), Vec3(0, 0, 1)};
    EXPECT_FALSE(xField.BuildQuads(xParallel, 0.0, 0xFFFFFFFFu, vxVertices, viIndices));
    EXPECT_TRUE(vxVertices.empty());
}

}  // namespace
