// The terrain's height field, normals, cell classes and render caches.
#include "veskCore/veskNoise.h"
#include "veskCore/veskTempFileCache.h"
#include "veskGfx/veskTerrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using Vesk::CTerrain;

namespace {

// 2 x 3 blocks whose samples all differ: h = 0.5 (global column) + 0.25
// (global row) / 8 + 1, exact in 1/128 steps.
void FillRamp(CTerrain& p_rxTerrain)
{
    // The map has to exist before its samples can be set.
    ASSERT_TRUE(p_rxTerrain.InitMap(64, 96, 0.0f));
    for (int32_t iBY = 0; iBY < 3; ++iBY) {
        for (int32_t iBX = 0; iBX < 2; ++iBX) {
            for (int32_t iR = 0; iR < 16; ++iR) {
                for (int32_t iC = 0; iC < 16; ++iC) {
                    // A column adds 64/128 and a row 4/128, so storing loses nothing. The last
                    // sample, column 31 and row 47, is 15.5 + 1.46875 + 1 = 17.96875, stored as
                    // 2300.
                    const float fH = 0.5f * static_cast<float>(iBX * 16 + iC) +
                                     0.25f * static_cast<float>(iBY * 16 + iR) / 8.0f + 1.0f;
                    p_rxTerrain.SetSampleHeight(iBX, iBY, iC, iR, fH);
                }
            }
        }
    }
}

// A one-block patch whose heights of 50 and more lie far above the ramp's, so a result shows at
// once whether it came from the patch or the map. Its tile word 0 stands for class 0.
class CFixedPatch : public Vesk::ITerrainPatch
{
public:
    int32_t GetWidthBlocks() const override { return 1; }
    int32_t GetHeightBlocks() const override { return 1; }
    float GetSampleHeight(int32_t, int32_t, int32_t p_iColumn, int32_t) const override
    {
        return 50.0f + static_cast<float>(p_iColumn);
    }
    uint16_t GetTile(int32_t, int32_t, int32_t, int32_t) const override { return 0; }
};

// Variation words by class; all other classes have none.
class CFakePages : public Vesk::ITerrainTilePages
{
public:
    bool TilePagesReady() const override { return true; }
    // The position is ignored, so a test controls the word of class 1 everywhere through m_iWord.
    uint32_t GetVariationWord(int32_t p_iClass, int32_t, int32_t) const override { return p_iClass == 1 ? m_iWord : 0; }
    uint32_t m_iWord = 0;
};

void SetCell(CTerrain& p_rxTerrain, int32_t p_iCellX, int32_t p_iCellY, uint8_t p_iClass)
{
    // A 1 x 1 grid centred on the cell's middle writes just that cell.
    p_rxTerrain.SetCellClasses(static_cast<float>(4 * p_iCellX + 2), static_cast<float>(4 * p_iCellY + 2), &p_iClass, 1,
                               1);
}

}  // namespace

TEST(Terrain, InitMapFillsSamplesCellsAndRefusesBadSizes)
{
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(64, 96, 10.0f));
    EXPECT_EQ(2, xTerrain.GetWidthBlocks());
    EXPECT_EQ(3, xTerrain.GetHeightBlocks());
    ASSERT_EQ(1536u, xTerrain.GetSamples().size());
    for (uint16_t iSample : xTerrain.GetSamples()) {
        // Heights are stored in steps of 1/128: 10 x 128 = 1280.
        ASSERT_EQ(1280, iSample);
    }
    // Cells are 4 units wide, so there are 16 x 24 of them.
    ASSERT_EQ(384u, xTerrain.GetCellBytes().size());
    for (uint8_t iCell : xTerrain.GetCellBytes()) {
        ASSERT_EQ(0, iCell);
    }
    // The loops stop short of the last samples at x = 62 and y = 94, because beyond these the
    // interpolation would read values from outside the row or the map.
    for (float fX = 0.0f; fX < 62.0f; fX += 3.7f) {
        for (float fY = 0.0f; fY < 94.0f; fY += 5.3f) {
            ASSERT_FLOAT_EQ(10.0f, xTerrain.GetHeight(fX, fY, false)) << fX << "," << fY;
        }
    }
    // Sizes must be positive multiples of 32 and at most 128 blocks; each bad value is tried as
    // width and as height.
    for (int32_t iSize : {0, 16, 31, 33, 129 * 32, -64}) {
        EXPECT_FALSE(xTerrain.InitMap(iSize, 64, 1.0f)) << iSize;
        EXPECT_FALSE(xTerrain.InitMap(64, iSize, 1.0f)) << iSize;
    }
    EXPECT_EQ(2, xTerrain.GetWidthBlocks()) << "a refused size keeps the map";
    EXPECT_TRUE(xTerrain.InitMap(128 * 32, 32, 1.0f));
}

// Samples lie block after block, at block x 256 + row x 16 + column, and only the final index is
// checked against the array. A column outside the map therefore lands on some other sample: x = 64
// on a map two blocks wide is block 2, the first block of the next row. An index before the start
// or past the end reads 2.0.
TEST(Terrain, GetHeightReadsTheFlatIndex)
{
    CTerrain xTerrain;
    FillRamp(xTerrain);
    auto fnS = [&](int32_t p_iBX, int32_t p_iBY, int32_t p_iC, int32_t p_iR) {
        return xTerrain.GetSampleHeight(p_iBX, p_iBY, p_iC, p_iR);
    };
    struct CCase
    {
        const char* m_pkWhat;
        float m_fX, m_fY;
        float m_fExpected;
    };
    // The coordinate is truncated towards zero and then made even. So -0.5 becomes 0 with a
    // fraction of -0.25, and -3 becomes -4 with a fraction of 0.5, which is column -2. On row 3
    // that is index 48 - 2 = 46, row 2, column 14 of the same block.
    const CCase axCases[] = {
        {"exact at a sample", 4.0f, 6.0f, fnS(0, 0, 2, 3)},
        {"mean at x + 1", 5.0f, 6.0f, 0.5f * (fnS(0, 0, 2, 3) + fnS(0, 0, 3, 3))},
        {"-0.5 extrapolates with fx = -0.25", -0.5f, 6.0f,
         fnS(0, 0, 0, 3) - 0.25f * (fnS(0, 0, 1, 3) - fnS(0, 0, 0, 3))},
        {"-3 on the first sample row reads 2.0 below index 0", -3.0f, 0.0f, 2.0f},
        {"-3 further down reads the previous row's samples", -3.0f, 6.0f, 0.5f * (fnS(0, 0, 14, 2) + fnS(0, 0, 15, 2))},
        {"east edge wraps to the next block row", 63.0f, 4.0f, 0.5f * (fnS(1, 0, 15, 2) + fnS(0, 1, 0, 2))},
        {"east edge of the last block row reads 2.0", 63.0f, 68.0f, 0.5f * (fnS(1, 2, 15, 2) + 2.0f)},
        {"south edge reads 2.0 below", 4.0f, 95.0f, 0.5f * (fnS(0, 2, 2, 15) + 2.0f)},
        {"far outside", -1.0e9f, 1.0f, 2.0f},
        {"not a number", NAN, 1.0f, 2.0f},
    };
    for (const CCase& krCase : axCases) {
        EXPECT_FLOAT_EQ(krCase.m_fExpected, xTerrain.GetHeight(krCase.m_fX, krCase.m_fY, false)) << krCase.m_pkWhat;
    }
    EXPECT_FLOAT_EQ(2.0f, CTerrain().GetHeight(1.0f, 1.0f, false)) << "no map";
}

TEST(Terrain, OverridePatchCountsOnlyWithUsePatch)
{
    CTerrain xTerrain;
    FillRamp(xTerrain);
    uint8_t iClass = 4;
    // This class lies inside the area the patch will cover, so that the two class queries below
    // give different answers.
    xTerrain.SetCellClasses(42.0f, 38.0f, &iClass, 1, 1);
    CFixedPatch xPatch;
    xTerrain.SetOverridePatch(&xPatch, 1, 1);
    // x = 41 is column 4 of block 1, so the patch gives 50 + 4; interpolating towards column 5
    // would give 54.5.
    EXPECT_FLOAT_EQ(54.0f, xTerrain.GetHeight(41.0f, 37.0f, true)) << "patch sample, no interpolation";
    EXPECT_FLOAT_EQ(xTerrain.GetSampleHeight(1, 0, 4, 0) + 0.0f, xTerrain.GetHeight(40.0f, 0.0f, true)) << "outside";
    EXPECT_NE(54.0f, xTerrain.GetHeight(41.0f, 37.0f, false));
    EXPECT_EQ(0, xTerrain.GetCellClass(42.0f, 38.0f, true));
    EXPECT_EQ(4, xTerrain.GetCellClass(42.0f, 38.0f, false));
}

TEST(Terrain, CellClassesPredominanceClampAndInvalidation)
{
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(64, 64, 1.0f));
    uint8_t aiGrid[64];
    for (int32_t i = 0; i < 64; ++i) {
        aiGrid[i] = i % 2 == 0 ? 5 : 1;
    }
    // The 8 x 8 grid of 4-unit cells spans 32 units around (48, 16), which is exactly block (1,
    // 0).
    ASSERT_TRUE(xTerrain.SetCellClasses(48.0f, 16.0f, aiGrid, 8, 8));
    EXPECT_EQ(1, xTerrain.GetPredominantClass(1, 0)) << "a 32/32 tie goes to the lower class";
    EXPECT_EQ(0, xTerrain.GetPredominantClass(0, 0));
    // Block 2 is outside the map and counts as class 2.
    EXPECT_EQ(2, xTerrain.GetPredominantClass(2, 0));

    // Reading the tile now puts its word into the cache, so the later read can show that the edit
    // dropped it.
    const uint16_t iBefore = xTerrain.GetTile(0, 1, 2, 2);
    EXPECT_EQ(0xC000, iBefore);
    YRct xDropped;
    // Empties the list so that it holds just the next edit.
    while (xTerrain.GetDirtyRects().Pop(xDropped)) {
    }
    uint8_t iNine = 9;
    // The point falls into cell (2, 10), which is cell (2, 2) of block (0, 1), the tile read
    // before.
    xTerrain.SetCellClasses(10.0f, 42.0f, &iNine, 1, 1);
    EXPECT_EQ(7, xTerrain.GetCellClass(10.0f, 42.0f, false)) << "9 is stored as 7";
    EXPECT_EQ(0xC000 | 7, xTerrain.GetTile(0, 1, 2, 2)) << "the tile word was recomputed";
    ASSERT_EQ(1, xTerrain.GetDirtyRects().NumRects());
    int32_t iPos = 0;
    YRct xRect;
    xTerrain.GetDirtyRects().BeginIter(iPos);
    ASSERT_TRUE(xTerrain.GetDirtyRects().Next(iPos, xRect));
    EXPECT_EQ(YRct(8, 40, 12, 44), xRect);

    uint8_t aiRead[4] = {};
    // A grid of two cells centred on x = 10 starts at x = 6, so it reads cells 1 and 2, and only
    // the second was set.
    xTerrain.GetCellClasses(10.0f, 42.0f, aiRead, 2, 1);
    EXPECT_EQ(0, aiRead[0]);
    EXPECT_EQ(7, aiRead[1]);
    xTerrain.GetCellClasses(-100.0f, 42.0f, aiRead, 2, 2);
    EXPECT_EQ(2, aiRead[3]) << "outside reads class 2";
}

// The packed word keeps a magnitude and a sign bit per component, with 1023 steps for x and y and
// 511 for z. The allowed error is one such step.
TEST(Terrain, NormalPackingRoundTrips)
{
    const Vec3 avCases[] = {{0.0f, 0.0f, 1.0f}, {0.6f, -0.8f, 0.0f}, {-0.5f, 0.5f, 0.70710678f}, {0.0f, -1.0f, 0.0f}};
    for (const Vec3& krvIn : avCases) {
        const Vec3 vOut = CTerrain::UnpackNormal(CTerrain::PackNormal(krvIn));
        EXPECT_NEAR(krvIn.x, vOut.x, 1.0f / 1023.0f);
        EXPECT_NEAR(krvIn.y, vOut.y, 1.0f / 1023.0f);
        EXPECT_NEAR(krvIn.z, vOut.z, 1.0f / 511.0f);
    }
    const uint32_t iUp = CTerrain::PackNormal(Vec3(0.0f, 0.0f, 1.0f));
    // Bits 31 and 20 are the signs of x and y. They are set for zero, so unpacking gives -0.0,
    // which still compares equal to 0.0.
    EXPECT_EQ(0x80100000u | 511u, iUp) << "zero components keep their sign bits";
    EXPECT_TRUE(std::signbit(CTerrain::UnpackNormal(iUp).x));
    // The mask holds the three sign bits, all of which are clear for positive components.
    EXPECT_EQ(0u, CTerrain::PackNormal(Vec3(0.5f, 0.5f, 0.5f)) & 0x80100200u);
}

TEST(Terrain, FlatMapNormalsPointUpEverywhere)
{
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(64, 96, 7.0f));
    xTerrain.UpdateNormals(nullptr);
    for (int32_t iY = 0; iY < 96; iY += 2) {
        for (int32_t iX = 0; iX < 64; iX += 2) {
            const Vec3 vN = xTerrain.GetNormal(iX, iY);
            ASSERT_FLOAT_EQ(1.0f, vN.z) << iX << "," << iY;
            ASSERT_EQ(0.0f, vN.x);
            ASSERT_EQ(0.0f, vN.y);
        }
    }
    // A slope to the east tilts the normal west; the map's rows beyond stay.
    for (int32_t iC = 0; iC < 16; ++iC) {
        // Row 4 is world y = 8. It rises one unit per sample, so at x = 10 the summed normal is
        // (-8, 0, 16) and its x about -0.45 after scaling to length one.
        xTerrain.SetSampleHeight(0, 0, iC, 4, 7.0f + static_cast<float>(iC));
    }
    // The rectangle reaches far past the 64 x 96 map on purpose; the update has to stay within it.
    xTerrain.UpdateNormalsRect(0, 0, 200, 200);
    EXPECT_LT(xTerrain.GetNormal(10, 8).x, -0.3f);
    EXPECT_FLOAT_EQ(1.0f, xTerrain.GetNormal(0, 94).z);
}

TEST(Terrain, BlockBoundsAndBox)
{
    CTerrain xTerrain;
    FillRamp(xTerrain);
    // The ramp grows with both column and row, so a block's lowest sample is its first and its
    // highest is its last.
    EXPECT_FLOAT_EQ(xTerrain.GetSampleHeight(1, 2, 0, 0), xTerrain.GetBlockMinHeight(1, 2));
    EXPECT_FLOAT_EQ(xTerrain.GetSampleHeight(1, 2, 15, 15), xTerrain.GetBlockMaxHeight(1, 2));
    // A block outside the map has bounds of 0, and its box below has no height.
    EXPECT_EQ(0.0f, xTerrain.GetBlockMinHeight(0, 3));
    Vec3 vOrigin, vSize;
    xTerrain.GetBlockBox(1, 2, vOrigin, vSize);
    EXPECT_EQ(32.0f, vOrigin.x);
    EXPECT_EQ(64.0f, vOrigin.y);
    EXPECT_FLOAT_EQ(xTerrain.GetBlockMaxHeight(1, 2) - xTerrain.GetBlockMinHeight(1, 2), vSize.z);
    xTerrain.GetBlockBox(2, 0, vOrigin, vSize);
    EXPECT_EQ(0.0f, vSize.z);
}

TEST(TerrainCaches, TileWordsWithoutPagesAreTransitions)
{
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(64, 64, 1.0f));
    // Cell (3, 2) is the far corner of tile (2, 1), whose word carries that corner's class from
    // bit 9 on: 0xC000 with 3 << 9 is 0xC600.
    SetCell(xTerrain, 3, 2, 3);
    EXPECT_EQ(0xC000, xTerrain.GetTile(0, 0, 0, 0)) << "four equal classes, variant 0";
    EXPECT_EQ(0xC000 | (3 << 9), xTerrain.GetTile(0, 0, 2, 1)) << "k3 of (c + 1, r + 1)";
}

// A tile of n x n cells needs (n + 1) x (n + 1) equal corners. From (4, 4) the large tile reaches
// corner 8 and the middle one corner 6, so one odd cell at (8, 8) and then at (6, 6) rules them
// out in turn. The words are 0x8841, 0x4841 and 0x0841.
TEST(TerrainCaches, TileSizeNeedsEveryCornerOfTheTile)
{
    struct CCase
    {
        const char* m_pkWhat;
        int32_t m_iOddX, m_iOddY;  // a cell of class 3, or -1
        uint16_t m_iKind;
    };
    const CCase axCases[] = {
        {"all 25 corners equal: 4 x 4", -1, -1, 0x8000},
        {"a corner of the 4 x 4 differs: 2 x 2", 8, 8, 0x4000},
        {"a corner of the 2 x 2 differs too: single", 6, 6, 0x0000},
    };
    for (const CCase& krCase : axCases) {
        CTerrain xTerrain;
        ASSERT_TRUE(xTerrain.InitMap(64, 64, 1.0f));
        for (int32_t iY = 0; iY < 16; ++iY) {
            for (int32_t iX = 0; iX < 16; ++iX) {
                SetCell(xTerrain, iX, iY, 1);
            }
        }
        if (krCase.m_iOddX >= 0) {
            SetCell(xTerrain, krCase.m_iOddX, krCase.m_iOddY, 3);
        }
        CFakePages xPages;
        // The word permits both larger sizes, so the choice rests on the corners alone.
        xPages.m_iWord = 0xC0000000u;  // 4 x 4 and 2 x 2, offsets 0
        xTerrain.SetTilePages(&xPages);
        EXPECT_EQ(krCase.m_iKind | 1 | (4 << 4) | (4 << 9), xTerrain.GetTile(0, 0, 4, 4)) << krCase.m_pkWhat;
    }
}

TEST(TerrainCaches, TransitionVariantFromTheVariationWord)
{
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(64, 64, 1.0f));
    SetCell(xTerrain, 0, 0, 1);
    CFakePages xPages;
    xPages.m_iWord = 0x5;  // 5 ^ 1 ^ 0 = 4 -> 0
    xTerrain.SetTilePages(&xPages);
    EXPECT_EQ(0xC000 | 1, xTerrain.GetTile(0, 0, 0, 0));
    xPages.m_iWord = 0x6;
    // The tile word is already cached and the terrain cannot notice that the pages now answer
    // differently, so the caches have to be reset before the new variant shows up.
    xTerrain.InitCaches();
    EXPECT_EQ(0xC000 | 1 | (3 << 12), xTerrain.GetTile(0, 0, 0, 0)) << "6 ^ 1 ^ 0 = 7 -> 3";
}

// The weight is 0 without a class 2 corner; one, two and three such corners give 128, 160 and 192
// here, so 96 plus 32 for each.
TEST(TerrainCaches, Class2Weights)
{
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(64, 64, 1.0f));
    for (int32_t iX = 0; iX < 2; ++iX) {
        for (int32_t iY = 0; iY < 2; ++iY) {
            SetCell(xTerrain, 4 + iX, 4 + iY, 2);
        }
    }
    // Turns one of the four class 2 cells into another class, leaving three around tile (4, 4).
    SetCell(xTerrain, 5, 5, 6);
    EXPECT_EQ(192, xTerrain.GetClass2Weight(0, 0, 4, 4)) << "three class-2 corners";
    EXPECT_EQ(0, xTerrain.GetClass2Weight(0, 0, 0, 0));
    EXPECT_EQ(160, xTerrain.GetClass2Weight(0, 1, 3, 7)) << "corners below the last block row count as class 2";
    // Of this tile's corners, only cell (5, 4) is of class 2.
    EXPECT_EQ(128, xTerrain.GetClass2Weight(0, 0, 5, 3));
}

// A record starts with one byte, followed by five groups of three bytes for the rows and then
// three runs of five for the columns, 31 bytes in all. Flat ground gives the middle values 63, 127
// and 191, whether the slope coordinates are on or off.
TEST(TerrainCaches, SlopeTexCoords)
{
    for (bool bOn : {true, false}) {
        CTerrain xTerrain;
        ASSERT_TRUE(xTerrain.InitMap(64, 64, 3.0f));
        xTerrain.SetSlopeTexCoordsOn(bOn);
        const uint8_t* pkiRecord = xTerrain.GetSlopeTexCoords(0, 0);
        ASSERT_NE(nullptr, pkiRecord);
        EXPECT_EQ(0, pkiRecord[0]);
        for (int32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(63, pkiRecord[1 + 3 * i]);
            EXPECT_EQ(127, pkiRecord[2 + 3 * i]);
            EXPECT_EQ(191, pkiRecord[3 + 3 * i]);
            EXPECT_EQ(63, pkiRecord[16 + i]);
            EXPECT_EQ(127, pkiRecord[21 + i]);
            EXPECT_EQ(191, pkiRecord[26 + i]);
        }
    }
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(64, 64, 8.0f));
    // Lowering only the corner sample makes one steep step along row 0 and one down column 0, and
    // leaves the other rows flat.
    xTerrain.SetSampleHeight(0, 0, 0, 0, 0.0f);
    const uint8_t* pkiRecord = xTerrain.GetSlopeTexCoords(0, 0);
    ASSERT_NE(nullptr, pkiRecord);
    EXPECT_EQ(81, pkiRecord[1]) << "an 8-unit rise, then flat";
    EXPECT_EQ(81, pkiRecord[16]) << "the same down column 0";
    EXPECT_EQ(63, pkiRecord[4]) << "row 1 is flat";
    // The map is two blocks high, so 2 and -1 are both outside and give no record.
    EXPECT_EQ(nullptr, xTerrain.GetSlopeTexCoords(0, 2));
    EXPECT_EQ(nullptr, xTerrain.GetSlopeTexCoords(0, -1));
}

namespace {

// 3 x 2 blocks of unrelated heights, bit 15 set on some samples.
void FillScrambled(CTerrain& p_rxTerrain)
{
    ASSERT_TRUE(p_rxTerrain.InitMap(96, 64, 0.0f));
    for (int32_t iBY = 0; iBY < 2; ++iBY) {
        for (int32_t iBX = 0; iBX < 3; ++iBX) {
            for (int32_t i = 0; i < 256; ++i) {
                // The multiplier throws neighbouring samples far apart: the first heights are 0,
                // 79.19, 158.38, 237.57 and 66.63. The largest possible, 250.12, stays below 256,
                // where the 15 bits of a stored height end.
                const int32_t iSeed = ((iBY * 3 + iBX) * 256 + i) * 7919;
                p_rxTerrain.SetSampleHeight(iBX, iBY, i % 16, i / 16, static_cast<float>(iSeed % 25013) / 100.0f);
            }
        }
    }
}

// The height query written out from the flat-index reads, for comparison.
float TerrainReferenceHeight(const CTerrain& p_krTerrain, float p_fX, float p_fY)
{
    // Truncates and then clears bit 0, as the terrain does: -1.75 becomes -1 and then -2, with a
    // fraction of 0.125. Sample coordinates here are world units, so + 2 is the next sample.
    const int32_t iEX = static_cast<int32_t>(p_fX) & ~1;
    const int32_t iEY = static_cast<int32_t>(p_fY) & ~1;
    const float fH00 = p_krTerrain.GetHeightAtSample(iEX, iEY);
    const float fH10 = p_krTerrain.GetHeightAtSample(iEX + 2, iEY);
    const float fH01 = p_krTerrain.GetHeightAtSample(iEX, iEY + 2);
    const float fH11 = p_krTerrain.GetHeightAtSample(iEX + 2, iEY + 2);
    const float fFX = (p_fX - static_cast<float>(iEX)) / 2.0f;
    const float fFY = (p_fY - static_cast<float>(iEY)) / 2.0f;
    // Interpolates along x on both rows and then along y. The caller compares for exact equality,
    // so a different order of these operations could fail by a rounding step.
    const float fTop = fH00 + fFX * (fH10 - fH00);
    return fTop + fFY * (fH01 + fFX * (fH11 - fH01) - fTop);
}

}  // namespace

// Every point of the map, block seams and edges included, against the
// written-out query: the inline path must read the same four samples.
TEST(Terrain, HeightQueryAgreesWithTheFlatIndexAcrossBlockSeams)
{
    CTerrain xTerrain;
    FillScrambled(xTerrain);
    // Starts before the first sample and ends past the last one on both axes. Steps of 0.75 are
    // exact in binary, so the coordinates gather no error.
    for (float fY = -1.75f; fY < 66.0f; fY += 0.75f) {
        for (float fX = -1.75f; fX < 98.0f; fX += 0.75f) {
            ASSERT_EQ(TerrainReferenceHeight(xTerrain, fX, fY), xTerrain.GetHeight(fX, fY, false)) << fX << "," << fY;
        }
    }
}

// The normals of the whole map and of a rectangle across the block seams
// against the edge-vector sum written out per sample.
TEST(Terrain, NormalUpdateMatchesTheEdgeVectorSum)
{
    CTerrain xTerrain;
    FillScrambled(xTerrain);
    // Neighbours are clamped to the last samples at 94 and 62. At a border the neighbour is then
    // the sample itself, its edge vector is zero and the two products using it vanish; in the
    // corner (0, 0) only the one of right and down remains.
    const auto xExpected = [&xTerrain](int32_t p_iX, int32_t p_iY) {
        const int32_t iXL = std::max(p_iX - 2, 0);
        const int32_t iXR = std::min(p_iX + 2, 94);
        const int32_t iYU = std::max(p_iY - 2, 0);
        const int32_t iYD = std::min(p_iY + 2, 62);
        const float fH0 = xTerrain.GetHeightAtSample(p_iX, p_iY);
        const Vec3 vR(static_cast<float>(iXR - p_iX), 0.0f, xTerrain.GetHeightAtSample(iXR, p_iY) - fH0);
        const Vec3 vD(0.0f, static_cast<float>(iYD - p_iY), xTerrain.GetHeightAtSample(p_iX, iYD) - fH0);
        const Vec3 vL(static_cast<float>(iXL - p_iX), 0.0f, xTerrain.GetHeightAtSample(iXL, p_iY) - fH0);
        const Vec3 vU(0.0f, static_cast<float>(iYU - p_iY), xTerrain.GetHeightAtSample(p_iX, iYU) - fH0);
        const auto xCross = [](const Vec3& a, const Vec3& b) {
            return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
        };
        // The order of the factors matters: on flat ground each product points up with z = 4, and
        // a swapped pair would cancel another one.
        const Vec3 avTerms[4] = {xCross(vL, vU), xCross(vD, vL), xCross(vU, vR), xCross(vR, vD)};
        Vec3 vSum(0.0f, 0.0f, 0.0f);
        for (const Vec3& krTerm : avTerms) {
            vSum = Vec3(vSum.x + krTerm.x, vSum.y + krTerm.y, vSum.z + krTerm.z);
        }
        return vSum.Normalize();
    };
    const auto xCheck = [&](int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom) {
        for (int32_t iY = p_iTop; iY < p_iBottom; iY += 2) {
            for (int32_t iX = p_iLeft; iX < p_iRight; iX += 2) {
                // The expected normal goes through the packing too, so both sides carry the same
                // loss of precision.
                const Vec3 vWant = CTerrain::UnpackNormal(CTerrain::PackNormal(xExpected(iX, iY)));
                const Vec3 vGot = xTerrain.GetNormal(iX, iY);
                // The sum may round differently from the written-out one by
                // one step of the packing.
                ASSERT_NEAR(vWant.x, vGot.x, 1.5f / 1023.0f) << iX << "," << iY;
                ASSERT_NEAR(vWant.y, vGot.y, 1.5f / 1023.0f) << iX << "," << iY;
                ASSERT_NEAR(vWant.z, vGot.z, 1.5f / 511.0f) << iX << "," << iY;
            }
        }
    };
    xTerrain.UpdateNormals(nullptr);
    xCheck(0, 0, 96, 64);

    // A rectangle across the seams (odd bounds lose bit 0) rewrites only
    // its own samples.
    for (int32_t i = 0; i < 16; ++i) {
        // Raises the bottom row of block (1, 0) and lowers the east column of block (1, 1), on
        // both sides of the seam at y = 32.
        xTerrain.SetSampleHeight(1, 0, i, 15, 200.0f);
        xTerrain.SetSampleHeight(1, 1, 15, i, 3.0f);
    }
    // Taken after the heights changed but before the update, so this is still the old normal.
    const Vec3 vBefore = xTerrain.GetNormal(62, 34);
    // The bounds become 26, 24, 60 and 40, with right and bottom excluded, so x = 62 is not
    // rewritten.
    xTerrain.UpdateNormalsRect(27, 25, 61, 41);
    xCheck(26, 24, 60, 40);
    EXPECT_EQ(vBefore.x, xTerrain.GetNormal(62, 34).x);
    // Without this check an unchanged normal at (62, 34) would prove nothing, since its correct
    // value might have stayed the same.
    EXPECT_GT(std::fabs(vBefore.x - xExpected(62, 34).x), 0.01f) << "the sample east of the rectangle did change";
}

namespace {

// A plane of these parameters computed afresh, without any cache file.
std::vector<float> TerrainFreshPlane(int32_t p_iOctaves, float p_fPersistence)
{
    Vesk::CPerlinPlane xPlane;
    Vesk::CNoiseParams xParams;
    xParams.m_iOctaves = p_iOctaves;
    xParams.m_fPersistence = p_fPersistence;
    xPlane.SetParams(xParams);
    xPlane.Generate(Vesk::CTempFileCache(YStr()));
    return std::vector<float>(xPlane.GetPlane(), xPlane.GetPlane() + Vesk::CPerlinPlane::kiCells);
}

// Copies the table, so the result stays as it was when the parameters change later. The class must
// be 0 to 7, as the terrain gives a null plane for others.
std::vector<float> TerrainPlaneOf(CTerrain& p_rxTerrain, int32_t p_iClass)
{
    const float* pkfPlane = p_rxTerrain.GetClassNoisePlane(p_iClass);
    return std::vector<float>(pkfPlane, pkfPlane + Vesk::CPerlinPlane::kiCells);
}

}  // namespace

TEST(Terrain, ClassNoisePlanesFollowTheirParameters)
{
    CTerrain xTerrain;
    Vesk::STerrainNoiseParams axParams[8];
    xTerrain.GetAllClassNoiseParams(axParams);
    for (const Vesk::STerrainNoiseParams& krParams : axParams) {
        EXPECT_EQ(6, krParams.m_iOctaves);
        EXPECT_EQ(1.2f, krParams.m_fPersistence);
        EXPECT_EQ(0.0075f, krParams.m_fScaleX);
        EXPECT_EQ(0.0075f, krParams.m_fScaleY);
    }
    Vesk::STerrainNoiseParams xOne;
    EXPECT_FALSE(xTerrain.GetClassNoiseParams(8, xOne));
    EXPECT_EQ(nullptr, xTerrain.GetClassNoisePlane(-1));
    EXPECT_EQ(nullptr, xTerrain.GetClassNoisePlane(8));

    const std::vector<float> vfDefault = TerrainFreshPlane(6, 1.2f);
    // The comparison is exact: equal octaves and persistence must give the same table value for
    // value.
    EXPECT_EQ(vfDefault, TerrainPlaneOf(xTerrain, 0));

    // New scales keep the table; a new persistence makes it again; the
    // plane's own start values (1 octave, 1.0) still give a table.
    axParams[3].m_fScaleX = 0.5f;
    axParams[4].m_fPersistence = 0.5f;
    axParams[5].m_iOctaves = 1;
    axParams[5].m_fPersistence = 1.0f;
    // Sets all eight classes at once, so the array read above, with its defaults for the untouched
    // classes, has to be passed back complete.
    xTerrain.SetClassNoiseParams(axParams);
    ASSERT_TRUE(xTerrain.GetClassNoiseParams(3, xOne));
    EXPECT_EQ(0.5f, xOne.m_fScaleX);
    EXPECT_EQ(vfDefault, TerrainPlaneOf(xTerrain, 0));
    // Class 3 differs only in its scale, which does not enter the table.
    EXPECT_EQ(vfDefault, TerrainPlaneOf(xTerrain, 3));
    EXPECT_EQ(TerrainFreshPlane(6, 0.5f), TerrainPlaneOf(xTerrain, 4));
    EXPECT_EQ(TerrainFreshPlane(1, 1.0f), TerrainPlaneOf(xTerrain, 5));
    // Shows that this table is not all zeros, so the equality above cannot come from two planes
    // that were never filled.
    EXPECT_NE(TerrainFreshPlane(1, 1.0f), std::vector<float>(Vesk::CPerlinPlane::kiCells, 0.0f));
}
