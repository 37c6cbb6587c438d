// Shore classification: the block shortcuts, the perimeter crossings, lakes,
// coast segments and the shore direction.
#include "ShoreFixtures.h"
#include "veskGfx/landscape/veskShoreSquare.h"
#include "veskGfx/veskScapeShoreMap.h"

#include <gtest/gtest.h>

#include <cmath>

using Vesk::CScapeShoreMap;
using Vesk::CSegment;
using Vesk::CTerrain;

TEST(ScapeShoreMap, BlockShortcutsSkipThePerimeter)
{
    // Block 0 at 20 and block 2 at 20 around block 1 at 5: the perimeters of
    // all three cross the sea level through their neighbours' samples.
    CTerrain xTerrain;
    shoretest::ShapeTerrain(xTerrain, 3, 1,
                            [](float p_fX, float) { return p_fX >= 32.0f && p_fX < 64.0f ? 5.0f : 20.0f; });
    const CScapeShoreMap& krMap = xTerrain.GetShoreMap();
    EXPECT_EQ(Vesk::kSC_Dry, krMap.GetBlockType(0, 0));
    EXPECT_EQ(Vesk::kSC_Sea, krMap.GetBlockType(1, 0));
    // A unit direction stays within -1..1, so -10 marks a block that has no shore direction.
    EXPECT_EQ(-10.0f, krMap.GetBlockAt(0, 0)->m_fDirX);
    EXPECT_EQ(1000000.0f, krMap.GetBlockAt(1, 0)->m_fDistance);
    EXPECT_EQ(Vesk::kSC_Dry, krMap.GetBlockType(2, 0));
    EXPECT_EQ(-1, krMap.GetBlockType(3, 0));
    EXPECT_EQ(-1, krMap.GetBlockType(0, -1));
}

TEST(ScapeShoreMap, RampBlockGivesTheSegmentBetweenItsCrossings)
{
    struct SCase
    {
        // The limit between gentle and steep lies between 0.79 and 0.81, so those two cases hold
        // it from both sides.
        float m_fSlope;
        int32_t m_iClass;
    };
    // The first crossing's step m equals the slope per unit, the step length.
    const SCase axCases[] = {{0.5f, Vesk::kSC_CoastGentle},
                             {0.79f, Vesk::kSC_CoastGentle},
                             {0.81f, Vesk::kSC_CoastSteep},
                             {1.5f, Vesk::kSC_CoastSteep}};
    for (const SCase& krCase : axCases) {
        CTerrain xTerrain;
        shoretest::ShapeRamp(xTerrain, krCase.m_fSlope);
        const CScapeShoreMap& krMap = xTerrain.GetShoreMap();
        EXPECT_EQ(Vesk::kSC_Sea, krMap.GetBlockType(1, 0)) << krCase.m_fSlope;
        EXPECT_EQ(Vesk::kSC_Dry, krMap.GetBlockType(3, 0)) << krCase.m_fSlope;
        const Vesk::SShoreBlock* pkBlock = krMap.GetBlockAt(2, 0);
        ASSERT_NE(nullptr, pkBlock);
        EXPECT_EQ(krCase.m_iClass, pkBlock->m_iClass) << krCase.m_fSlope;
        // Up the south edge the first land sample is x = 81; back along the
        // north edge the last crossing is the first water sample, x = 80.
        EXPECT_EQ(81.0f, pkBlock->m_xSegment.m_vOrigin.x);
        EXPECT_EQ(32.0f, pkBlock->m_xSegment.m_vOrigin.y);
        EXPECT_EQ(16.0f, pkBlock->m_xSegment.m_vOrigin.z);
        // The direction runs from the first crossing to the last and is not normalised: (80 - 81,
        // 0 - 32) = (-1, -32).
        EXPECT_EQ(-1.0f, pkBlock->m_xSegment.m_vDir.x);
        EXPECT_EQ(-32.0f, pkBlock->m_xSegment.m_vDir.y);
        const float fLength = std::sqrt(1025.0f);
        // The shore direction is the segment turned by a quarter and scaled to length 1: (-1, -32)
        // becomes (32, -1) / sqrt(1025), about (0.9995, -0.031). It points up the ramp, towards
        // land.
        EXPECT_FLOAT_EQ(32.0f / fLength, pkBlock->m_fDirX);
        EXPECT_FLOAT_EQ(-1.0f / fLength, pkBlock->m_fDirY);
        EXPECT_EQ(0.0f, pkBlock->m_fDistance);
    }
}

TEST(ScapeShoreMap, OnlyCoastBlocksGetSubCells)
{
    CTerrain xTerrain;
    shoretest::ShapeRamp(xTerrain, 0.5f);
    const CScapeShoreMap& krMap = xTerrain.GetShoreMap();
    for (int32_t iX = 0; iX < 4; ++iX) {
        EXPECT_EQ(iX == 2, krMap.GetBlockAt(iX, 1)->m_pxSubCells != nullptr) << iX;
    }
    const Vesk::CShoreSubCells& krCells = *krMap.GetBlockAt(2, 0)->m_pxSubCells;
    for (int32_t iRow = 0; iRow < 8; ++iRow) {
        // A sub-cell is 32 / 8 = 4 units wide and block 2 starts at x = 64, so column 3 covers
        // 76..80, column 4 covers 80..84 with the waterline, and column 5 is land.
        EXPECT_EQ(Vesk::kSC_Sea, krCells.m_aiClass[iRow * 8 + 3]);
        EXPECT_EQ(Vesk::kSC_CoastGentle, krCells.m_aiClass[iRow * 8 + 4]);
        EXPECT_EQ(Vesk::kSC_Dry, krCells.m_aiClass[iRow * 8 + 5]);
        EXPECT_EQ(-10.0f, krCells.m_afDirX[iRow * 8 + 5]) << "set only for coast sub-cells";
    }
}

TEST(ScapeShoreMap, ShortSegmentWithThreeCrossingsEndsAtTheOneBeforeTheLast)
{
    struct SCase
    {
        float m_fStep;
        int32_t m_iCrossings;
        Vec3 m_vStart;
        Vec3 m_vDir;
    };
    const Vec3 vFirst(10.0f, 0.0f, 16.0f);
    const Vec3 vLast(10.5f, 0.0f, 16.0f);
    // Becomes the segment's far end when there are three or more crossings and the first and last
    // lie close together. They are 0.5 apart here: short against a step of 1, but not against
    // 0.25, where the last case keeps the plain segment.
    const Vec3 vBefore(20.0f, 5.0f, 16.0f);
    // m > 0: from the first crossing; m < 0: from the last.
    const SCase axCases[] = {
        {1.0f, 2, vFirst, Vec3(0.5f, 0.0f, 0.0f)},
        {1.0f, 3, vFirst, Vec3(10.0f, 5.0f, 0.0f)},
        {-1.0f, 4, vLast, Vec3(9.5f, 5.0f, 0.0f)},
        {0.25f, 3, vFirst, Vec3(0.5f, 0.0f, 0.0f)},
    };
    for (const SCase& krCase : axCases) {
        // The sign of m_fStep only picks the sign of the slope; its size is passed as the step
        // length. With the negative slope the third case starts at vLast and runs to vBefore: 20 -
        // 10.5 = 9.5.
        const float fSlope = krCase.m_fStep < 0.0f ? -0.1f : 0.1f;
        const Vesk::SShoreSquare xOut = Vesk::ShoreSquareFromCrossings(vFirst, fSlope, vLast, vBefore,
                                                                       krCase.m_iCrossings, std::fabs(krCase.m_fStep));
        EXPECT_EQ(krCase.m_vStart.x, xOut.m_xSegment.m_vOrigin.x) << krCase.m_iCrossings;
        EXPECT_EQ(krCase.m_vDir.x, xOut.m_xSegment.m_vDir.x) << krCase.m_iCrossings;
        EXPECT_EQ(krCase.m_vDir.y, xOut.m_xSegment.m_vDir.y) << krCase.m_iCrossings;
    }
    // All crossings are one point, so the length is 0 and dividing by it would give NaN.
    const Vesk::SShoreSquare xFlat = Vesk::ShoreSquareFromCrossings(vFirst, 0.1f, vFirst, vFirst, 2, 1.0f);
    EXPECT_EQ(0.0f, xFlat.m_fDirX) << "a segment of no length has direction (0, 0)";
    EXPECT_EQ(0.0f, xFlat.m_fDirY);
}

TEST(ScapeShoreMap, EnclosedSmallWaterBecomesLake)
{
    struct SCase
    {
        const char* m_pkFile;
        // The pond at the edge has the same 100 sub-cells as the small one yet holds no lake, so
        // size alone does not decide. The large one, 64 * 64 = 4096, is enclosed but too big.
        int32_t m_iLakeSubCells;
        int32_t m_iWaterSubCells;
    };
    // A pond of 10 x 10 sub-cells: inside the land, against the west edge,
    // and one of 64 x 64.
    const SCase axCases[] = {
        {"shore_lake_small.ter", 100, 100}, {"shore_edge.ter", 0, 100}, {"shore_lake_large.ter", 0, 4096}};
    for (const SCase& krCase : axCases) {
        CTerrain xTerrain;
        ASSERT_TRUE(shoretest::LoadShoreTerrain(xTerrain, krCase.m_pkFile)) << krCase.m_pkFile;
        const CScapeShoreMap& krMap = xTerrain.GetShoreMap();
        int32_t iLake = 0;
        int32_t iWater = 0;
        // Runs over sub-cells, 8 to a block each way: iX = 13 is column 5 of block 1. A block
        // without sub-cells lends its own class to all 64 of its places.
        for (int32_t iY = 0; iY < 8 * krMap.GetHeight(); ++iY) {
            for (int32_t iX = 0; iX < 8 * krMap.GetWidth(); ++iX) {
                const Vesk::SShoreBlock* pkBlock = krMap.GetBlockAt(iX / 8, iY / 8);
                const int32_t iClass =
                    pkBlock->m_pxSubCells ? pkBlock->m_pxSubCells->m_aiClass[(iY % 8) * 8 + iX % 8] : pkBlock->m_iClass;
                iLake += iClass == Vesk::kSC_Lake || iClass == Vesk::kSC_LakeCoast ? 1 : 0;
                iWater += iClass != Vesk::kSC_Dry ? 1 : 0;
            }
        }
        EXPECT_EQ(krCase.m_iLakeSubCells, iLake) << krCase.m_pkFile;
        EXPECT_EQ(krCase.m_iWaterSubCells, iWater) << krCase.m_pkFile;
    }
    CTerrain xTerrain;
    ASSERT_TRUE(shoretest::LoadShoreTerrain(xTerrain, "shore_lake_small.ter"));
    // Block numbers run row by row, 4 to a row: 5, 6, 9 and 10 are (1, 1), (2, 1), (1, 2) and (2,
    // 2).
    for (int32_t iBlock : {5, 6, 9, 10}) {
        EXPECT_EQ(Vesk::kSC_LakeCoast, xTerrain.GetShoreMap().GetBlockType(iBlock % 4, iBlock / 4)) << iBlock;
    }
    EXPECT_EQ(Vesk::kSC_Dry, xTerrain.GetShoreMap().GetBlockType(0, 0));
}

TEST(ScapeShoreMap, FindShoreSegmentTakesTheNearestGentleSegment)
{
    CTerrain xTerrain;
    shoretest::ShapeRamp(xTerrain, 0.5f);
    const CScapeShoreMap& krMap = xTerrain.GetShoreMap();
    const Vesk::CShoreSubCells& krCells = *krMap.GetBlockAt(2, 0)->m_pxSubCells;
    CSegment xSegment;
    // Starts outside 0..1, so the range checks below show that the call wrote it.
    float fParam = -1.0f;
    ASSERT_TRUE(krMap.FindShoreSegment(78.0f, 18.0f, xSegment, fParam));
    EXPECT_EQ(krCells.m_axSegment[4 * 8 + 4].m_vOrigin.y, xSegment.m_vOrigin.y) << "row 4 holds y = 18";
    EXPECT_GE(fParam, 0.0f);
    EXPECT_LE(fParam, 1.0f);
    // On the line between rows 3 and 4 row 4's end (80.25, 16) lies nearer
    // than row 3's start (80.375, 16).
    ASSERT_TRUE(krMap.FindShoreSegment(78.0f, 16.0f, xSegment, fParam));
    EXPECT_EQ(krCells.m_axSegment[4 * 8 + 4].m_vOrigin.y, xSegment.m_vOrigin.y);
    // Row 4's end is 80.25 - 78 = 2.25 away and row 3's start 2.375; a parameter of 1 is the
    // segment's end.
    EXPECT_EQ(1.0f, fParam);
    EXPECT_FALSE(krMap.FindShoreSegment(-40.0f, 5.0f, xSegment, fParam));
    EXPECT_FALSE(krMap.FindShoreSegment(5.0f, 64.0f, xSegment, fParam));
    // Turning a NaN into an integer is undefined in C++, so it has to be refused before a cell
    // index is made from it.
    EXPECT_FALSE(krMap.FindShoreSegment(std::nanf(""), 5.0f, xSegment, fParam));
    EXPECT_FALSE(krMap.FindShoreSegment(10.0f, 10.0f, xSegment, fParam)) << "open sea";

    CTerrain xSteep;
    shoretest::ShapeRamp(xSteep, 1.5f);
    // Makes sure there is a coast here, so that the refusal below comes from its steepness.
    ASSERT_EQ(Vesk::kSC_CoastSteep, xSteep.GetShoreMap().GetBlockType(2, 0));
    EXPECT_FALSE(xSteep.GetShoreMap().FindShoreSegment(80.0f, 16.0f, xSegment, fParam)) << "steep coasts never serve";
}

TEST(ScapeShoreMap, ShoreDirOfTheRampFixtureIsTheCoastNormal)
{
    CTerrain xTerrain;
    ASSERT_TRUE(shoretest::LoadShoreTerrain(xTerrain, "shore_ramp.ter"));
    const CScapeShoreMap& krMap = xTerrain.GetShoreMap();
    float fX = 0.0f;
    float fY = 0.0f;
    ASSERT_TRUE(krMap.GetShoreDir(81.0f, 40.0f, fX, fY));
    EXPECT_NEAR(1.0f, fX, 0.01f);
    EXPECT_NEAR(0.0f, fY, 0.05f);
    // Row 4 of column 3 is open water: the block's direction.
    ASSERT_TRUE(krMap.GetShoreDir(78.0f, 40.0f, fX, fY));
    EXPECT_EQ(krMap.GetBlockAt(2, 1)->m_fDirX, fX);
    // x = 10, 120 and 200 fall in block columns 0, 3 and 6. A point there gets no direction at
    // all, while open water inside a coast block still gets the block's.
    EXPECT_FALSE(krMap.GetShoreDir(10.0f, 10.0f, fX, fY));
    EXPECT_FALSE(krMap.GetShoreDir(120.0f, 10.0f, fX, fY));
    EXPECT_FALSE(krMap.GetShoreDir(200.0f, 10.0f, fX, fY));
    int32_t iBX = 0;
    int32_t iBY = 0;
    int32_t iC = 0;
    int32_t iR = 0;
    // The index counts sub-cells within the block, row * 8 + column. Block (2, 1) starts at (64,
    // 32), so the column is 16.5 / 4 = 4 and the row 20 / 4 = 5, which gives 44.
    EXPECT_EQ(5 * 8 + 4, krMap.GetCellIndex(80.5f, 52.0f, iBX, iBY, iC, iR));
    EXPECT_EQ(2, iBX);
    EXPECT_EQ(1, iBY);
}
