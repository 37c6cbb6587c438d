// The stencil fog of war's lids and near cap.
#include "veskGfx/effects/veskFOWLids.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Vesk;

namespace {

constexpr int32_t kiLidGrid = 8;

std::vector<uint8_t> LidFade(uint8_t p_iValue)
{
    return std::vector<uint8_t>(kiLidGrid * kiLidGrid, p_iValue);
}

float LidGround(float, float)
{
    return 0.0f;
}

SFOWLidParams LidParams(float p_fLayerOffset)
{
    SFOWLidParams xParams;
    xParams.m_fLidOffset = 10.0f;
    xParams.m_fLayerOffset = p_fLayerOffset;
    xParams.m_fWaterLevel = -1000.0f;
    xParams.m_iLastColumn = kiLidGrid - 1;
    xParams.m_iLastRow = kiLidGrid - 1;
    return xParams;
}

}  // namespace

TEST(FOWLids, CornerValuesFromTheNineNeighbours)
{
    struct SCase
    {
        uint8_t m_iFade;
        int32_t m_iWidth;
        float m_fValue;
    };
    // 255 counts 127, four of them 508: clear. Below 128 counts 0: fogged.
    // Width and height both 0: every cell counts 127.
    const SCase axCases[] = {{255, kiLidGrid, 0.0f},
                             {127, kiLidGrid, 1.0f},
                             {0, kiLidGrid, 1.0f},
                             {192, kiLidGrid, 1.0f - 4.0f * 64.0f / 508.0f},
                             {0, 0, 0.0f}};
    for (const SCase& krCase : axCases) {
        const std::vector<uint8_t> viFade = LidFade(krCase.m_iFade);
        const SFOWFadeView xView{viFade.data(), krCase.m_iWidth, krCase.m_iWidth};
        float afCorners[4];
        xView.CornerValues(3, 4, afCorners);
        for (const float fCorner : afCorners) {
            EXPECT_NEAR(fCorner, krCase.m_fValue, 1e-6f) << int(krCase.m_iFade) << " width " << krCase.m_iWidth;
        }
    }
    // Cells outside the grid count 0, so a seen map's corners by the
    // border come out half fogged: two of the four cells are outside.
    const std::vector<uint8_t> viSeen = LidFade(255);
    const SFOWFadeView xSeen{viSeen.data(), kiLidGrid, kiLidGrid};
    float afEdge[4];
    xSeen.CornerValues(0, 3, afEdge);
    EXPECT_NEAR(afEdge[0], 0.5f, 1e-6f);
    EXPECT_NEAR(afEdge[1], 0.0f, 1e-6f);
}

TEST(FOWLids, LidHeightsFollowOffsetLayerWaterAndBorder)
{
    struct SCase
    {
        const char* m_pkName;
        int32_t m_iM, m_iL;
        float m_fLayerOffset;
        float m_fGround;
        float m_fWater;
        float m_fCentreZ;
    };
    // All corners fogged: 4 x 10 above the ground, plus the layer's raise
    // (three layers over 10.0: 0, 3.33, 6.67); ground under the water
    // counts at the water level.
    const SCase axCases[] = {{"layer 0", 3, 3, 0.0f, 0.0f, -1000.0f, 40.0f},
                             {"layer 1 of 3", 3, 3, 10.0f / 3.0f, 0.0f, -1000.0f, 40.0f + 10.0f / 3.0f},
                             {"layer 2 of 3", 3, 3, 20.0f / 3.0f, 0.0f, -1000.0f, 40.0f + 20.0f / 3.0f},
                             {"hill", 3, 3, 0.0f, 25.0f, -1000.0f, 65.0f},
                             {"under water", 3, 3, 0.0f, -30.0f, 5.0f, 45.0f}};
    const float afFogged[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (const SCase& krCase : axCases) {
        SFOWLidParams xParams = LidParams(krCase.m_fLayerOffset);
        xParams.m_fWaterLevel = krCase.m_fWater;
        const float fGround = krCase.m_fGround;
        Vec3 avQuads[4][4];
        FOWCellLid(
            krCase.m_iM, krCase.m_iL, afFogged, xParams, [fGround](float, float) { return fGround; }, avQuads);
        for (const auto& kravQuad : avQuads) {
            for (const Vec3& krvVertex : kravQuad) {
                EXPECT_NEAR(krvVertex.z, krCase.m_fCentreZ, 1e-4f) << krCase.m_pkName;
            }
        }
    }
}

TEST(FOWLids, QuadsComeInTheLidOrderAndBorderCornersSinkToTheLayerOffset)
{
    const float afFogged[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Vec3 avQuads[4][4];
    // Cell (0, 2): its low-x corners lie on the map's border.
    FOWCellLid(0, 2, afFogged, LidParams(2.0f), LidGround, avQuads);
    // Quad 0 runs (x0, ym), (xm, ym), (xm, y1), (x0, y1).
    EXPECT_EQ(avQuads[0][0].x, 0.0f);
    EXPECT_EQ(avQuads[0][0].y, 40.0f);
    EXPECT_EQ(avQuads[0][2].x, 8.0f);
    EXPECT_EQ(avQuads[0][2].y, 48.0f);
    EXPECT_EQ(avQuads[2][0].y, 32.0f);
    EXPECT_EQ(avQuads[3][1].x, 16.0f);
    // x0 corners value 0: the layer's offset only; the midpoint on x0 the
    // mean of two zeros; xm points half way; x1 corners full.
    EXPECT_NEAR(avQuads[2][0].z, 2.0f, 1e-4f);
    EXPECT_NEAR(avQuads[0][0].z, 2.0f, 1e-4f);
    EXPECT_NEAR(avQuads[2][1].z, 2.0f + 0.5f * 40.0f, 1e-4f);
    EXPECT_NEAR(avQuads[3][1].z, 42.0f, 1e-4f);
    // The last column's high corners end at the border too.
    FOWCellLid(kiLidGrid - 1, 2, afFogged, LidParams(0.0f), LidGround, avQuads);
    EXPECT_NEAR(avQuads[3][1].z, 0.0f, 1e-4f);
    EXPECT_NEAR(avQuads[2][0].z, 40.0f, 1e-4f);
}

TEST(FOWLids, FullCapWhenAllCornersLieUnderTheLidAndNothingCrosses)
{
    // A horizontal near rectangle at z 10 under a flat lid at z 40.
    const Vec3 avRect[4] = {Vec3(1, 1, 10), Vec3(7, 1, 10), Vec3(7, 7, 10), Vec3(1, 7, 10)};
    const Vec3 avLid[4] = {Vec3(0, 0, 40), Vec3(8, 0, 40), Vec3(8, 8, 40), Vec3(0, 8, 40)};
    CFOWNearCap xCap;
    xCap.Begin(avRect);
    xCap.TestQuad(avLid);
    xCap.Finish();
    EXPECT_EQ(xCap.GetCornerMask(), 0xF);
    EXPECT_TRUE(xCap.IsNeeded());
    EXPECT_TRUE(xCap.IsFull());
    std::vector<Vec3> vvVertices;
    std::vector<uint16_t> viIndices;
    xCap.Build(vvVertices, viIndices);
    ASSERT_EQ(vvVertices.size(), 4u);
    EXPECT_EQ(viIndices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));

    // Above the lid: no corner inside, no cap.
    const Vec3 avHigh[4] = {Vec3(1, 1, 50), Vec3(7, 1, 50), Vec3(7, 7, 50), Vec3(1, 7, 50)};
    xCap.Begin(avHigh);
    xCap.TestQuad(avLid);
    xCap.Finish();
    EXPECT_EQ(xCap.GetCornerMask(), 0);
    EXPECT_FALSE(xCap.IsNeeded());
    xCap.Build(vvVertices, viIndices);
    EXPECT_TRUE(vvVertices.empty());
}

TEST(FOWLids, CrossingsAreOrderedByHWithEndQuadsOnTheTopEdge)
{
    // An upright near rectangle in the plane y = 0: x 0..10, z 20 at the top.
    const Vec3 avRect[4] = {Vec3(0, 0, 20), Vec3(10, 0, 20), Vec3(10, 0, 0), Vec3(0, 0, 0)};
    struct SCase
    {
        const char* m_pkName;
        float m_fZLowX, m_fZHighX;
        bool m_bFront, m_bBack;
    };
    // The lid quad spans x 2..6 across y = 0; where it reaches z 20 its
    // crossing lies on the top edge.
    const SCase axCases[] = {{"flat", 10.0f, 10.0f, false, false},
                             {"high at x 2", 20.0f, 10.0f, true, false},
                             {"high at x 6", 10.0f, 20.0f, false, true}};
    for (const SCase& krCase : axCases) {
        const Vec3 avLid[4] = {Vec3(2, -4, krCase.m_fZLowX), Vec3(6, -4, krCase.m_fZHighX),
                               Vec3(6, 4, krCase.m_fZHighX), Vec3(2, 4, krCase.m_fZLowX)};
        CFOWNearCap xCap;
        xCap.Begin(avRect);
        xCap.TestQuad(avLid);
        xCap.Finish();
        ASSERT_TRUE(xCap.IsNeeded()) << krCase.m_pkName;
        EXPECT_FALSE(xCap.IsFull());
        std::vector<Vec3> vvVertices;
        std::vector<uint16_t> viIndices;
        xCap.Build(vvVertices, viIndices);
        const size_t iQuads = xCap.GetPoints().size() - 1 + (krCase.m_bFront ? 1 : 0) + (krCase.m_bBack ? 1 : 0);
        ASSERT_EQ(vvVertices.size(), 4 * iQuads) << krCase.m_pkName;
        ASSERT_EQ(viIndices.size(), 6 * iQuads);
        EXPECT_EQ(std::vector<uint16_t>(viIndices.begin(), viIndices.begin() + 6),
                  (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
        // Points by h ascending, each with its foot on the bottom edge.
        const size_t iFirstPair = krCase.m_bFront ? 4 : 0;
        float fLastH = -1.0f;
        for (size_t i = iFirstPair; i + 4 <= vvVertices.size() - (krCase.m_bBack ? 4 : 0); i += 4) {
            EXPECT_GE(vvVertices[i].x, fLastH);
            fLastH = vvVertices[i].x;
            EXPECT_EQ(vvVertices[i + 1].z, 0.0f);
            EXPECT_NEAR(vvVertices[i + 1].x, vvVertices[i].x, 1e-4f);
            EXPECT_LE(vvVertices[i].x, vvVertices[i + 2].x);
        }
        if (krCase.m_bFront) {
            EXPECT_NEAR(vvVertices[0].x, 0.0f, 1e-5f);
            EXPECT_NEAR(vvVertices[1].z, 0.0f, 1e-5f);
            EXPECT_NEAR(vvVertices[2].x, 2.0f, 1e-4f);
            EXPECT_NEAR(vvVertices[2].z, 20.0f, 1e-4f);
        }
        if (krCase.m_bBack) {
            const size_t iLast = vvVertices.size() - 4;
            EXPECT_NEAR(vvVertices[iLast].x, 6.0f, 1e-4f);
            EXPECT_NEAR(vvVertices[iLast + 2].x, 10.0f, 1e-5f);
            EXPECT_NEAR(vvVertices[iLast + 3].z, 0.0f, 1e-5f);
        }
        if (!krCase.m_bFront && !krCase.m_bBack) {
            EXPECT_NEAR(vvVertices.front().x, 2.0f, 1e-4f);
            EXPECT_NEAR(vvVertices.back().x, 6.0f, 1e-4f);
        }
    }
}
