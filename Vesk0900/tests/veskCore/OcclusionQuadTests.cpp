/*
 * Checks the corner positions, texture coordinates and colours of the two full-screen occlusion
 * quads, and how a group's colour is picked from a table or falls back to the fill colour.
 */
#include "veskCore/veskOcclusionQuads.h"

#include <gtest/gtest.h>

using namespace Vesk;

namespace {

TEST(OcclusionQuadTest, MaskQuadTilesEverySixtyFourPixels)
{
    COccVertex axQuad[4];
    // 640 / 64 is 10 and 480 / 64 is 7.5; the half pixel shift takes 0.5 / 64 = 0.0078125 off
    // each.
    OccMaskQuad(640.0f, 480.0f, axQuad);
    EXPECT_EQ(axQuad[1].m_fU, 9.9921875f);
    EXPECT_EQ(axQuad[0].m_fV, 7.4921875f);
    // Columns are x, y, u, v; the corners run bottom left, bottom right, top right, top left.
    const float afCorners[4][4] = {{-0.5f, 479.5f, 0, 7.4921875f},
                                   {639.5f, 479.5f, 9.9921875f, 7.4921875f},
                                   {639.5f, -0.5f, 9.9921875f, 0},
                                   {-0.5f, -0.5f, 0, 0}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(axQuad[i].m_fX, afCorners[i][0]) << i;
        EXPECT_EQ(axQuad[i].m_fY, afCorners[i][1]) << i;
        EXPECT_EQ(axQuad[i].m_fU, afCorners[i][2]) << i;
        EXPECT_EQ(axQuad[i].m_fV, afCorners[i][3]) << i;
        EXPECT_EQ(axQuad[i].m_fZ, 1.0f);
        EXPECT_EQ(axQuad[i].m_fRhw, 1.0f);
        EXPECT_EQ(axQuad[i].m_iColour, 0xFFFFFFFFu);
    }
}

TEST(OcclusionQuadTest, GroupColoursTakeRowThreeAtAlphaAF)
{
    uint32_t aiTable[40];
    for (uint32_t i = 0; i < 40; ++i) {
        // Every entry is distinct, and its alpha is never 0xAF, so a copied alpha would show.
        aiTable[i] = 0x11000000u * (i % 8) + i * 0x010203u;
    }
    // Row 3 of 8 columns: 3 * 8 + 2 = 26.
    EXPECT_EQ(OccGroupColour(aiTable, 2, 0x6FFFFFFFu), 0xAF000000u | (26u * 0x010203u));
    EXPECT_EQ(OccGroupColour(aiTable, 7, 0x6FFFFFFFu), 0xAF000000u | (31u * 0x010203u));
    // No table: the fill colour's red, green and blue.
    EXPECT_EQ(OccGroupColour(nullptr, 2, 0x6F123456u), 0xAF123456u);
    // Group 8 is past the last column, so the table is not read.
    EXPECT_EQ(OccGroupColour(aiTable, 8, 0x6F123456u), 0xAF123456u);
    COccVertex axFill[4];
    OccFillQuad(640.0f, 480.0f, 0xAF123456u, axFill);
    // Unlike the mask quad, this one has no half pixel shift.
    EXPECT_EQ(axFill[0].m_fY, 480.0f);
    EXPECT_EQ(axFill[1].m_fX, 640.0f);
    EXPECT_EQ(axFill[1].m_fU, 1.0f);
    EXPECT_EQ(axFill[3].m_iColour, 0xAF123456u);
}

}  // namespace
