#include "veskGfx/landscape/veskPassabilityCells.h"
#include "veskGfx/veskTerrain.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Vesk;

namespace {

std::vector<uint32_t> Colours(const SPassabilityBlock& p_krBlock)
{
    std::vector<uint32_t> viOut;
    for (size_t i = 0; i < p_krBlock.m_vxVertices.size(); i += 4) {
        viOut.push_back(p_krBlock.m_vxVertices[i].m_iColour);
    }
    return viOut;
}

// Block (1, 1) of a 3 x 3 map lies away from the map's edge, where the
// samples around a point would reach outside.
TEST(PassabilityCells, FlatAndOutsideBlocks)
{
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(96, 96, 20.0f));
    struct SCase
    {
        const char* m_pkWhat;
        int32_t m_iBlockY;
        uint32_t m_iColour;
        int32_t m_iPassable;
    };
    const SCase axCases[] = {
        {"flat ground at 20", 1, SPassabilityBlock::kiPassableColour, 256},
        {"outside the map", 5, SPassabilityBlock::kiBlockedColour, 0},
    };
    for (const SCase& rxCase : axCases) {
        SCOPED_TRACE(rxCase.m_pkWhat);
        SPassabilityBlock xBlock;
        BuildPassabilityBlock(&xTerrain, 1, rxCase.m_iBlockY, 2.0f, xBlock);
        EXPECT_EQ(Colours(xBlock), std::vector<uint32_t>(256, rxCase.m_iColour));
        EXPECT_EQ(xBlock.m_iPassable, rxCase.m_iPassable);
        EXPECT_EQ(xBlock.m_iBlocked, 256 - rxCase.m_iPassable);
        EXPECT_EQ(xBlock.m_viIndices.size(), 256u * 6u);
    }
}

TEST(PassabilityCells, QuadsPassableFirstAroundTheirCells)
{
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(96, 96, 20.0f));
    // Cell class 4 over the block's first cell row (x 32..64, y 32..36): of
    // the samples at y 33 and 35 only the first reads it, two units on, and
    // of those the last (x 63) reads the next block's cell.
    const std::vector<uint8_t> viRow(8, 4);
    xTerrain.SetCellClasses(48.0f, 34.0f + 2.0f, viRow.data(), 8, 1);
    SPassabilityBlock xBlock;
    BuildPassabilityBlock(&xTerrain, 1, 1, 2.0f, xBlock);
    EXPECT_EQ(xBlock.m_iBlocked, 15);
    EXPECT_EQ(xBlock.m_iPassable, 241);
    // Sampling order: rows, then columns.
    EXPECT_EQ(xBlock.m_viFlags[0], 0);
    EXPECT_EQ(xBlock.m_viFlags[14], 0);
    EXPECT_EQ(xBlock.m_viFlags[15], 1);
    EXPECT_EQ(xBlock.m_viFlags[16], 1);
    std::vector<uint32_t> viExpected(241, SPassabilityBlock::kiPassableColour);
    viExpected.resize(256, SPassabilityBlock::kiBlockedColour);
    EXPECT_EQ(Colours(xBlock), viExpected);
    // The first passable quad sits around (63, 33), lifted half a unit, its
    // corners (-,-), (+,-), (-,+), (+,+).
    const float fHalf = 2.0f / 6.0f;
    const float afX[4] = {63 - fHalf, 63 + fHalf, 63 - fHalf, 63 + fHalf};
    const float afY[4] = {33 - fHalf, 33 - fHalf, 33 + fHalf, 33 + fHalf};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(xBlock.m_vxVertices[i].m_fX, afX[i]);
        EXPECT_FLOAT_EQ(xBlock.m_vxVertices[i].m_fY, afY[i]);
        EXPECT_FLOAT_EQ(xBlock.m_vxVertices[i].m_fZ, 20.5f);
    }
    EXPECT_EQ(std::vector<uint16_t>(xBlock.m_viIndices.begin() + 6, xBlock.m_viIndices.begin() + 12),
              (std::vector<uint16_t>{4, 5, 6, 6, 5, 7}));
}

}  // namespace
