// The terrain renderer's platform-free parts: list capacities, cell and
// block geometry, cache drops and the visibility walk.
#include "veskCore/veskCamParams.h"
#include "veskCore/veskCamera.h"
#include "veskCore/veskProjection.h"
#include "veskGfx/landscape/veskScapeBlocks.h"
#include "veskGfx/landscape/veskScapeWalk.h"
#include "veskGfx/veskTerrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

using namespace Vesk;

namespace {

// Pages by tile word: every word on one page, or a fixed page per class.
class CScapePagesStandIn : public IScapePages
{
public:
    int32_t GetScapePageCount() const override { return m_iPages; }
    // A negative m_iFixedPage splits the words by their lowest bit: word 6 lands on page 0, word 7
    // on page 1. Zero or more sends every word to that page.
    int32_t GetScapeTilePage(uint16_t p_iWord) const override { return m_iFixedPage >= 0 ? m_iFixedPage : p_iWord & 1; }
    void GetScapeTileRect(uint16_t, float (&po_rafRect)[4]) const override
    {
        po_rafRect[0] = 0.25f;
        po_rafRect[1] = 0.5f;
        po_rafRect[2] = 0.5f;
        po_rafRect[3] = 0.75f;
    }

    int32_t m_iPages = 1;
    int32_t m_iFixedPage = 0;
};

// A camera over a 200 x 100 viewport.
class CScapeViewRig
{
public:
    void Look(const Vec3& p_krvEye, const Vec3& p_krvAt)
    {
        CCameraParams xCamera;
        xCamera.SetLookAt(p_krvEye, p_krvAt, Vec3(0, 0, 1));
        xCamera.m_fFov = 1.0f;
        xCamera.m_fAspect = 2.0f;
        xCamera.m_fZNear = 1.0f;
        xCamera.m_fZFar = 5000.0f;
        Mat4 xView;
        Mat4 xProjection;
        xCamera.GetMatrices(xView, xProjection);
        m_xView.SetEye(p_krvEye, p_krvAt);
        m_xView.Update(MatIdentity(), xView, xProjection, CViewportArea{0.0f, 0.0f, 200.0f, 100.0f, 0.0f, 1.0f}, 0.0f);
    }

    CCameraView m_xView;
};

class ScapeWalkTest : public ::testing::Test
{
protected:
    // Makes a square map of p_iBlocks blocks a side, 32 units each, at one height. The store gets
    // its page count here once, so changing m_iPages later affects only what the walk asks of
    // m_xPages.
    void MakeMap(int32_t p_iBlocks, float p_fHeight)
    {
        ASSERT_TRUE(m_xTerrain.InitMap(32 * p_iBlocks, 32 * p_iBlocks, p_fHeight));
        m_xStore.Reset(p_iBlocks, p_iBlocks);
        m_xStore.SetPageCount(m_xPages.m_iPages);
        m_xWalk.SetFarDistance(1000.0f, p_iBlocks, p_iBlocks);
        m_xIn.m_pkView = &m_xRig.m_xView;
        m_xIn.m_fFarDistance = 1000.0f;
    }
    bool Walk() { return m_xWalk.Update(m_xTerrain, m_xPages, m_xStore, m_xIn); }

    CTerrain m_xTerrain;
    CScapePagesStandIn m_xPages;
    CScapeBlockStore m_xStore;
    CScapeVisibility m_xWalk;
    CScapeViewRig m_xRig;
    SScapeWalkInput m_xIn;
};

}  // namespace

TEST(ScapeCapacity, EstimateAndBoundedLists)
{
    // The first three results fit pi * (d / 32 + 1)^2 + 10, cut to a whole number: 1000 gives pi *
    // 32.25^2 + 10 = 3277.4, 0 gives 13.1 and -32 leaves just the 10. A huge distance stops at the
    // cap, while NaN and infinity give -1, which is no usable count.
    EXPECT_EQ(EstimateVisibleBlocks(1000.0f), 3277);
    EXPECT_EQ(EstimateVisibleBlocks(0.0f), 13);
    EXPECT_EQ(EstimateVisibleBlocks(-32.0f), 10);
    EXPECT_EQ(EstimateVisibleBlocks(1.0e30f), kiMaxVisibleEstimate);
    EXPECT_EQ(EstimateVisibleBlocks(std::numeric_limits<float>::quiet_NaN()), -1);
    EXPECT_EQ(EstimateVisibleBlocks(std::numeric_limits<float>::infinity()), -1);

    CScapeVisibility xWalk;
    EXPECT_EQ(xWalk.GetCapacity(), 16);
    xWalk.SetFarDistance(1000.0f, 128, 128);
    EXPECT_EQ(xWalk.GetCapacity(), 3277);
    xWalk.SetFarDistance(1.0e30f, 8, 4);
    EXPECT_EQ(xWalk.GetCapacity(), 32);
    // The bound is a grid 128 blocks larger than the map each way, less the map itself: 136 * 132
    // - 32 = 17920.
    EXPECT_LE(xWalk.GetOutsideCapacity(), (8 + 128) * (4 + 128) - 32);
    xWalk.SetFarDistance(std::numeric_limits<float>::quiet_NaN(), 8, 4);
    EXPECT_EQ(xWalk.GetCapacity(), 32);
}

TEST(ScapeBuildCell, SeamsEdgesIndicesAndPageCoordinates)
{
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(64, 64, 20.0f));
    xTerrain.SetSampleHeight(1, 0, 0, 3, 33.0f);
    xTerrain.SetSampleHeight(0, 1, 4, 0, 41.0f);
    CScapePagesStandIn xPages;
    CScapeBlockStore xStore;
    xStore.Reset(2, 2);
    xStore.SetPageCount(1);

    // Last column of block (0, 0): x = 2 of row j = 1 is sample 0 of block (1, 0).
    xStore.BuildCell(xTerrain, xPages, 0, 0, 7, 1);
    const CScapePageScratch& krScratch = xStore.GetScratch(0);
    ASSERT_EQ(krScratch.m_iVertices, 9);
    // Vertex k is column k % 3 of row k / 3. Cell (7, 1) starts at (28, 4) and its vertices lie 2
    // units apart, so vertex 5 is at (32, 6), which is sample row 6 / 2 = 3 of block (1, 0).
    EXPECT_FLOAT_EQ(krScratch.m_vxVertices[5].m_fX, 32.0f);
    EXPECT_FLOAT_EQ(krScratch.m_vxVertices[5].m_fY, 6.0f);
    EXPECT_FLOAT_EQ(krScratch.m_vxVertices[5].m_fZ, 33.0f);
    EXPECT_FLOAT_EQ(krScratch.m_vxVertices[4].m_fZ, 20.0f);
    // Last row: y = 2 takes row 0 of block (0, 1).
    xStore.BuildCell(xTerrain, xPages, 0, 0, 2, 7);
    // Cells are appended to the page's scratch, so the second begins at vertex 9. Its vertex 6 is
    // the left one of the bottom row, at x = 2 * 4 = 8, which is sample column 4.
    EXPECT_FLOAT_EQ(krScratch.m_vxVertices[9 + 6].m_fZ, 41.0f);

    // East and south edges of the map: height 0, normal up.
    xStore.BuildCell(xTerrain, xPages, 1, 1, 7, 7);
    const SScapeVertex* pkCell = &krScratch.m_vxVertices[18];
    // Vertices 2, 5 and 8 lie on x = 64 and 6, 7 and 8 on y = 64, where there is no next block to
    // read from.
    for (int32_t k : {2, 5, 6, 7, 8}) {
        EXPECT_FLOAT_EQ(pkCell[k].m_fZ, 0.0f) << k;
        EXPECT_FLOAT_EQ(pkCell[k].m_fNZ, 1.0f) << k;
        EXPECT_FLOAT_EQ(pkCell[k].m_fNX, 0.0f) << k;
    }
    EXPECT_FLOAT_EQ(pkCell[0].m_fZ, 20.0f);

    // Index pattern of the first cell, relative to the block's first vertex.
    const uint16_t aiExpected[24] = {0, 1, 3, 3, 1, 4, 1, 2, 4, 4, 2, 5, 3, 4, 6, 6, 4, 7, 4, 5, 7, 7, 5, 8};
    // Four quads of two triangles make 24 indices, each quad split from its upper right to its
    // lower left corner, as in 0, 1, 3 and 3, 1, 4. Index 24 opens the second cell, moved on by
    // the first cell's 9 vertices.
    for (int32_t k = 0; k < 24; ++k) {
        EXPECT_EQ(krScratch.m_viIndices[k], aiExpected[k]) << k;
    }
    EXPECT_EQ(krScratch.m_viIndices[24], 9);
    // Page u and v across the cell, colour white.
    EXPECT_FLOAT_EQ(krScratch.m_vxVertices[4].m_fU, 0.375f);
    EXPECT_FLOAT_EQ(krScratch.m_vxVertices[4].m_fV, 0.625f);
    EXPECT_FLOAT_EQ(krScratch.m_vxVertices[8].m_fU, 0.5f);
    EXPECT_EQ(krScratch.m_vxVertices[8].m_iColor, 0xFFFFFFFFu);
}

TEST(ScapeBuildCell, FlatSlopeCoordinatesRunEvenlyAcrossTheBlock)
{
    // Two blocks each way: the slope record of block (0, 0) then sees no
    // edge of the map.
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(64, 64, 20.0f));
    CScapePagesStandIn xPages;
    CScapeBlockStore xStore;
    xStore.Reset(2, 2);
    xStore.SetPageCount(1);
    ASSERT_TRUE(xStore.BuildBlock(xTerrain, xPages, 0, 0));
    const CScapeBlockSlot& krSlot = xStore.GetCache(0, 0)->GetSlot(0);
    // A block has 8 x 8 cells that share no vertices, which gives 576 vertices and 1536 indices.
    // All of them are in slot 0 because every word is on page 0 here.
    ASSERT_EQ(krSlot.m_iVertices, 64 * 9);
    ASSERT_EQ(krSlot.m_iIndices, 64 * 24);
    for (int32_t k = 0; k < krSlot.m_iVertices; ++k) {
        const SScapeVertex& krV = krSlot.m_pxVertices[k];
        // 0..4 across the block's 32 units, within a byte's rounding.
        EXPECT_NEAR(krV.m_fS, krV.m_fX / 8.0f, 0.02f) << k;
        // One byte step over 0..4 is 4 / 255, about 0.016, which the tolerance of 0.02 just
        // covers.
        EXPECT_NEAR(krV.m_fT, krV.m_fY / 8.0f, 0.02f) << k;
    }
}

TEST(ScapeBuildBlock, PagesPastTheCacheSlotsAreSkippedAndBytesCounted)
{
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(32, 32, 20.0f));
    CScapePagesStandIn xPages;
    // Page 16 exists here, but the cache's slots end at 15, so the store cuts its count to 16 and
    // leaves out cells on that page. The block still counts as built although it holds no
    // geometry.
    xPages.m_iPages = 17;
    xPages.m_iFixedPage = 16;
    CScapeBlockStore xStore;
    xStore.Reset(1, 1);
    xStore.SetPageCount(17);
    EXPECT_EQ(xStore.GetPageCount(), 16);
    // The byte count is not tied to one store, so the test compares differences and not totals.
    const int64_t iBefore = GetScapeGeometryBytes();
    ASSERT_TRUE(xStore.BuildBlock(xTerrain, xPages, 0, 0));
    EXPECT_TRUE(xStore.IsBuilt(0, 0));
    for (int32_t iPage = 0; iPage < CScapeBlockCache::kiPageSlots; ++iPage) {
        EXPECT_EQ(xStore.GetCache(0, 0)->GetSlot(iPage).m_iVertices, 0) << iPage;
    }
    EXPECT_EQ(GetScapeGeometryBytes(), iBefore);

    xPages.m_iFixedPage = -1;  // odd words on page 1
    int32_t iHooked = 0;
    // Set after the first build, so the count covers the second one alone. That build runs on a
    // block already marked as built, without a drop first.
    xStore.SetBuiltHook([&iHooked](int32_t, int32_t) { ++iHooked; });
    ASSERT_TRUE(xStore.BuildBlock(xTerrain, xPages, 0, 0));
    EXPECT_EQ(iHooked, 1);
    const CScapeBlockCache& krCache = *xStore.GetCache(0, 0);
    const int32_t iVertices = krCache.GetSlot(0).m_iVertices + krCache.GetSlot(1).m_iVertices;
    EXPECT_EQ(iVertices, 64 * 9);
    // A vertex takes 44 bytes and an index 2: 44 * 576 + 2 * 1536 = 28416.
    EXPECT_EQ(GetScapeGeometryBytes() - iBefore, 44 * 64 * 9 + 2 * 64 * 24);
    xStore.DropAll();
    EXPECT_EQ(GetScapeGeometryBytes(), iBefore);
    EXPECT_FALSE(xStore.BuildBlock(xTerrain, xPages, 1, 0));
}

TEST(ScapeBlockStore, ARectangleChangeDropsTheBlocksBeforeIt)
{
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(256, 256, 20.0f));
    CScapePagesStandIn xPages;
    CScapeBlockStore xStore;
    xStore.Reset(8, 8);
    xStore.SetPageCount(1);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            ASSERT_TRUE(xStore.BuildBlock(xTerrain, xPages, x, y));
        }
    }
    YRectList xRects;
    // Right and bottom are exclusive, so this names block (5, 5) alone. Column 4 and row 4 go too,
    // because a block's last column and row of vertices are read from the next block.
    xRects.AddRect(5, 5, 6, 6);
    xStore.DropChanged(xRects);
    const std::set<std::pair<int32_t, int32_t>> xExpected = {{4, 4}, {5, 4}, {4, 5}, {5, 5}};
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            EXPECT_EQ(xStore.IsBuilt(x, y), xExpected.count({x, y}) == 0) << x << "," << y;
        }
    }
    // A rectangle at the map's edge stays inside the caches.
    YRectList xEdge;
    // With the block before it included, the rectangle spans -1..8 each way and has to be cut to
    // 0..7.
    xEdge.AddRect(0, 0, 9, 9);
    xStore.DropChanged(xEdge);
    EXPECT_FALSE(xStore.IsBuilt(7, 7));
}

TEST_F(ScapeWalkTest, APanWithinTheBlockKeepsTheListsAndBuildsNothing)
{
    MakeMap(16, 20.0f);
    m_xRig.Look(Vec3(100, 100, 150), Vec3(260, 260, 20));
    EXPECT_TRUE(Walk());
    EXPECT_FALSE(m_xWalk.GetInMap().empty());
    EXPECT_GT(m_xStore.GetBuiltCount(), 0);
    // x = 100 and x = 110 both lie in block 3, and the target moves by the same 10, so the
    // direction is unchanged too. The x = 140 further down is in block 4.
    m_xRig.Look(Vec3(110, 100, 150), Vec3(270, 260, 20));
    EXPECT_FALSE(Walk());
    EXPECT_EQ(m_xStore.GetBuiltCount(), 0);
    // The terrain's changed flag repeats the walk.
    m_xTerrain.SetChanged(true);
    EXPECT_TRUE(Walk());
    // The walk clears the flag itself; left set, it would repeat the walk on the next call.
    EXPECT_FALSE(m_xTerrain.IsChanged());
    // A move to another camera block repeats it too.
    m_xRig.Look(Vec3(140, 100, 150), Vec3(300, 260, 20));
    EXPECT_TRUE(Walk());
}

TEST_F(ScapeWalkTest, WalkOrderAndRecordsFollowTheView)
{
    MakeMap(16, 20.0f);
    m_xRig.Look(Vec3(100, 100, 150), Vec3(260, 260, 20));
    ASSERT_TRUE(Walk());
    const auto& krList = m_xWalk.GetInMap();
    ASSERT_GT(krList.size(), 4u);
    // Looking towards +x +y: rows from the top, near ones first.
    EXPECT_LE(krList.front().m_iY, krList.back().m_iY);
    for (const CVisibleBlock& krRecord : krList) {
        // The distance is counted in blocks along both axes from the camera's block, 100 / 32 = 3
        // each way: block (6, 4) has 3 + 1 = 4.
        EXPECT_EQ(krRecord.m_iDistance, std::abs(krRecord.m_iX - 3) + std::abs(krRecord.m_iY - 3));
        EXPECT_EQ(krRecord.m_iTouchesWater, 0);
        EXPECT_FLOAT_EQ(krRecord.m_afCullBox[0], krRecord.m_afRangeBox[0] - 16.0f);
        EXPECT_FLOAT_EQ(krRecord.m_afCullBox[3], 64.0f);
        EXPECT_TRUE(m_xStore.IsBuilt(krRecord.m_iX, krRecord.m_iY));
    }
    EXPECT_FALSE(m_xWalk.IsWaterInView());
    const YRct& krVis = m_xWalk.GetVisibleRect();
    EXPECT_LE(krVis.left, 3);
    EXPECT_EQ(krVis.right, 15);
}

TEST_F(ScapeWalkTest, NoScapeCullingListsEveryBlockWithinRange)
{
    MakeMap(8, 20.0f);
    // Looking away from the map.
    m_xRig.Look(Vec3(-50, -50, 100), Vec3(-200, -200, 20));
    m_xIn.m_bNoCulling = true;
    ASSERT_TRUE(Walk());
    // The far corner is about 433 units away on the ground, well inside the far distance of 1000,
    // so all 8 * 8 blocks are within range.
    ASSERT_EQ(m_xWalk.GetInMap().size(), 64u);
    for (const CVisibleBlock& krRecord : m_xWalk.GetInMap()) {
        EXPECT_EQ(krRecord.m_iWithinRange, 1);
    }
    m_xIn.m_bNoCulling = false;
    m_xTerrain.SetChanged(true);
    ASSERT_TRUE(Walk());
    EXPECT_TRUE(m_xWalk.GetInMap().empty());
}

TEST_F(ScapeWalkTest, BlocksBelowTheSeaTouchWaterAndGetRaisedBoxes)
{
    MakeMap(8, 10.0f);
    // A stepped map: the east half above the sea, one block just below 16.5.
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 4; x < 8; ++x) {
            m_xTerrain.AddBlockHeight(x, y, 20.0f);
        }
    }
    // 10 + 6.2 = 16.2 lies between two limits: the sea level of 16, which decides whether a block
    // touches water, and 16.5, up to which the boxes are raised.
    m_xTerrain.AddBlockHeight(1, 1, 6.2f);
    m_xTerrain.ResetBlockHeightCaches();
    m_xIn.m_bNoCulling = true;
    m_xRig.Look(Vec3(128, 128, 300), Vec3(129, 129, 0));
    ASSERT_TRUE(Walk());
    EXPECT_TRUE(m_xWalk.IsWaterInView());
    int32_t iWater = 0;
    for (const CVisibleBlock& krRecord : m_xWalk.GetInMap()) {
        const bool bWest = krRecord.m_iX < 4;
        // Block (1, 1) lies at 16.2: above the sea, below sea level + 0.5.
        const bool bAboveSea = krRecord.m_iX == 1 && krRecord.m_iY == 1;
        EXPECT_EQ(krRecord.m_iTouchesWater, bWest && !bAboveSea ? 1 : 0) << krRecord.m_iX;
        iWater += krRecord.m_iTouchesWater;
        if (bWest) {
            // Raised to sea level + 0.5, plus 2 for the range box.
            EXPECT_NEAR(krRecord.m_afRangeBox[2] + krRecord.m_afRangeBox[5], 18.5f, 1e-3f);
        }
    }
    EXPECT_EQ(iWater, 31);
    const YRct& krWater = m_xWalk.GetWaterRect();
    EXPECT_EQ(krWater.left, 0);
    EXPECT_EQ(krWater.right, 3);
    EXPECT_EQ(krWater.bottom, 7);
}

TEST_F(ScapeWalkTest, WithoutPagesNothingIsWalked)
{
    MakeMap(4, 20.0f);
    // Changed after MakeMap, so the store still has a page count of 1 and the walk must stop on
    // what m_xPages reports.
    m_xPages.m_iPages = 0;
    m_xRig.Look(Vec3(64, 64, 100), Vec3(65, 65, 0));
    EXPECT_FALSE(Walk());
    EXPECT_TRUE(m_xWalk.GetInMap().empty());
    EXPECT_EQ(m_xStore.GetBuiltCount(), 0);
}

TEST_F(ScapeWalkTest, AHugeFarDistanceStaysBounded)
{
    MakeMap(4, 20.0f);
    // Replaces the 1000 from MakeMap in the capacities as well as in the input, which must agree.
    // The map itself then limits the first list to 4 * 4 = 16 blocks.
    m_xWalk.SetFarDistance(1.0e30f, 4, 4);
    m_xIn.m_fFarDistance = 1.0e30f;
    m_xIn.m_fFogEnd = 1.0e30f;
    m_xRig.Look(Vec3(64, 64, 100), Vec3(300, 300, 0));
    ASSERT_TRUE(Walk());
    EXPECT_LE(m_xWalk.GetInMap().size(), 16u);
    EXPECT_LE(static_cast<int32_t>(m_xWalk.GetOutside().size()), m_xWalk.GetOutsideCapacity());
    for (const CVisibleBlock& krRecord : m_xWalk.GetOutside()) {
        EXPECT_EQ(krRecord.m_iTouchesWater, 1);
        EXPECT_TRUE(krRecord.m_iX < 0 || krRecord.m_iY < 0 || krRecord.m_iX >= 4 || krRecord.m_iY >= 4);
    }
}
