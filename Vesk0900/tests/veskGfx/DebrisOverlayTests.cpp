// The debris renderer's ground overlays, floating icons, screen pieces and
// brush previews, written into capture streams over a terrain that is flat
// above the floor, flat below 16, or absent.
#include "MeshStreamFixtures.h"
#include "veskCore/veskBox.h"
#include "veskCore/veskSelection.h"
#include "veskGfx/landscape/veskScapeTextureTable.h"
#include "veskGfx/objects/veskBrushPreviews.h"
#include "veskGfx/objects/veskDebrisGround.h"
#include "veskGfx/objects/veskDebrisVertex.h"
#include "veskGfx/objects/veskFloatIcons.h"
#include "veskGfx/objects/veskGroundOverlays.h"
#include "veskGfx/objects/veskScreenOverlays.h"
#include "veskGfx/veskTerrain.h"
#include "veskGfx/veskTerrainBrush.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace Vesk;

namespace {

// The world stream of the debris renderer over capture buffers.
struct SOverlayStream : meshfix::SCaptureStream
{
    SOverlayStream(uint32_t p_iVertices = 4002, uint32_t p_iIndices = 12000)
        : SCaptureStream(kVF_PDUV1, p_iVertices, p_iIndices)
    {
        m_xWriter.SetNoFlush(true);
    }
    uint32_t Used() const { return m_xWriter.GetVerticesUsed(); }
    const SDebrisVertex& V(int32_t p_iIndex) const { return *reinterpret_cast<const SDebrisVertex*>(Vertex(p_iIndex)); }
    uint16_t I(int32_t p_iIndex) const { return m_xBuffers.m_viIndices[static_cast<size_t>(p_iIndex)]; }
};

// Terrains at 10 (under the floor of 16) and at 30.
struct SOverlayTerrains
{
    CTerrain m_xLow;
    CTerrain m_xHigh;
    SOverlayTerrains()
    {
        m_xLow.InitMap(256, 256, 10.0f);
        m_xHigh.InitMap(256, 256, 30.0f);
    }
};

COBox OverlayBox(const Vec3& p_krvOrigin, const Vec3& p_krvEdge1, const Vec3& p_krvEdge2)
{
    COBox xBox;
    xBox.m_vOrigin = p_krvOrigin;
    xBox.m_avEdge[0] = p_krvEdge1;
    xBox.m_avEdge[1] = p_krvEdge2;
    xBox.m_avEdge[2] = Vec3(0, 0, 1);
    return xBox;
}

}  // namespace

TEST(DebrisRegionFrame, EdgesRoundToTwiceTheUnitAroundTheSameCentre)
{
    SRegionFrameLayout xL;
    ASSERT_TRUE(RegionFrameLayout(OverlayBox(Vec3(10, 20, 5), Vec3(3.2f, 0, 0), Vec3(0, 8, 0)), 1, xL));
    EXPECT_EQ(xL.m_iK1, 2);
    EXPECT_EQ(xL.m_iK2, 4);
    EXPECT_NEAR(xL.m_avCorner[0].x, 9.6f, 1e-5f);
    EXPECT_NEAR(xL.m_avCorner[0].y, 20.0f, 1e-5f);
    EXPECT_NEAR(xL.m_avCorner[3].x, 13.6f, 1e-5f);
    EXPECT_NEAR(xL.m_avCorner[3].y, 28.0f, 1e-5f);
    // An absurd box stops at the cap; one that is not finite, or a unit
    // below 1, lays out nothing.
    ASSERT_TRUE(RegionFrameLayout(OverlayBox(Vec3(0, 0, 0), Vec3(1e9f, 0, 0), Vec3(0, 1, 0)), 1, xL));
    EXPECT_EQ(xL.m_iK1, kiMaxFrameSegments);
    EXPECT_FALSE(RegionFrameLayout(
        OverlayBox(Vec3(std::numeric_limits<float>::quiet_NaN(), 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)), 1, xL));
    EXPECT_FALSE(RegionFrameLayout(OverlayBox(Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(0, 4, 0)), 0, xL));
}

TEST(DebrisRegionFrame, CornerPatchesAlwaysStripsOnlyAlongLongEnoughEdges)
{
    SOverlayTerrains xT;
    // N = 4: the 3-unit edge gets no strip, the 8-unit edge one segment.
    const COBox xBox = OverlayBox(Vec3(50, 50, 5), Vec3(3, 0, 0), Vec3(0, 8, 0));
    struct SCase
    {
        const CTerrain* m_pkTerrain;
        float m_fZ;
    };
    for (const SCase& krC : {SCase{&xT.m_xLow, 16.25f}, SCase{&xT.m_xHigh, 30.1f}, SCase{nullptr, 5.0f}}) {
        SOverlayStream xS;
        ASSERT_TRUE(WriteRegionFrame(xS.m_xWriter, xBox, true, 1, 4, CDebrisGround(krC.m_pkTerrain, 16.0f)));
        // Four patches of 2 x 2 points, two strips of 5 x 2.
        ASSERT_EQ(xS.Used(), 4u * 4u + 2u * 10u);
        for (uint32_t i = 0; i < xS.Used(); ++i) {
            EXPECT_FLOAT_EQ(xS.V(int32_t(i)).m_fZ, krC.m_fZ) << i;
            EXPECT_EQ(xS.V(int32_t(i)).m_iColour, 0xFFFFFFFFu);
        }
    }
    // Corner 0's patch grows outward from the re-centred corner (-1.5 on x:
    // the edge of 3 became 0); its texture runs from (0.5, Vb) to (0, Vb - 0.5).
    SOverlayStream xS;
    ASSERT_TRUE(WriteRegionFrame(xS.m_xWriter, xBox, false, 1, 4, CDebrisGround(nullptr, 16.0f)));
    EXPECT_FLOAT_EQ(xS.V(0).m_fX, 51.5f);
    EXPECT_FLOAT_EQ(xS.V(0).m_fY, 50.0f);
    EXPECT_FLOAT_EQ(xS.V(3).m_fX, 49.5f);
    EXPECT_FLOAT_EQ(xS.V(3).m_fY, 48.0f);
    EXPECT_FLOAT_EQ(xS.V(0).m_fU, 0.5f);
    EXPECT_FLOAT_EQ(xS.V(0).m_fV, 0.5f);
    EXPECT_FLOAT_EQ(xS.V(3).m_fU, 0.0f);
    EXPECT_FLOAT_EQ(xS.V(3).m_fV, 0.0f);
    const uint16_t kaiCell[6] = {0, 1, 2, 2, 1, 3};
    for (int32_t n = 0; n < 6; ++n) {
        EXPECT_EQ(xS.I(n), kaiCell[n]);
    }
}

TEST(DebrisRegionFrame, ARegionsFrameIsATwoUnitBandAroundItsRoundedRectangle)
{
    // As a sub-region passes it: its rectangle 300 high, narrow, C = N = 1.
    // 16 stays, 6.2 becomes 6 around the same centre: 8 and 3 segments.
    COBox xBox = OverlayBox(Vec3(40, 50, 0), Vec3(16, 0, 0), Vec3(0, 6.2f, 0));
    xBox.m_avEdge[2] = Vec3(0, 0, 300);
    SOverlayStream xS;
    ASSERT_TRUE(WriteRegionFrame(xS.m_xWriter, xBox, false, 1, 1, CDebrisGround(nullptr, 16.0f)));
    ASSERT_EQ(xS.Used(), 4u * 4u + 2u * (8u + 3u) * 4u);
    const float fX0 = 40.0f;
    const float fX1 = 56.0f;
    const float fY0 = 50.1f;
    const float fY1 = 56.1f;
    float afMin[2] = {1e9f, 1e9f};
    float afMax[2] = {-1e9f, -1e9f};
    for (uint32_t i = 0; i < xS.Used(); ++i) {
        const SDebrisVertex& krV = xS.V(int32_t(i));
        const float fOutX = std::max(fX0 - krV.m_fX, krV.m_fX - fX1);
        const float fOutY = std::max(fY0 - krV.m_fY, krV.m_fY - fY1);
        // On the rectangle's outline or outside it, never more than 2 away.
        EXPECT_GE(std::max(fOutX, fOutY), -1e-4f) << i;
        EXPECT_LE(std::max(fOutX, fOutY), 2.0f + 1e-4f) << i;
        EXPECT_FLOAT_EQ(krV.m_fZ, 0.0f) << "the box's own height without terrain";
        afMin[0] = std::min(afMin[0], krV.m_fX);
        afMin[1] = std::min(afMin[1], krV.m_fY);
        afMax[0] = std::max(afMax[0], krV.m_fX);
        afMax[1] = std::max(afMax[1], krV.m_fY);
    }
    EXPECT_NEAR(afMin[0], fX0 - 2.0f, 1e-4f);
    EXPECT_NEAR(afMax[0], fX1 + 2.0f, 1e-4f);
    EXPECT_NEAR(afMin[1], fY0 - 2.0f, 1e-4f);
    EXPECT_NEAR(afMax[1], fY1 + 2.0f, 1e-4f);
}

TEST(DebrisRegionFrame, AFailedCornerLockEndsTheFrame)
{
    // 71 x 71 corner points exceed the stream; the strips would fit.
    SOverlayStream xS;
    EXPECT_FALSE(WriteRegionFrame(xS.m_xWriter, OverlayBox(Vec3(50, 50, 5), Vec3(40, 0, 0), Vec3(0, 40, 0)), false, 70,
                                  1, CDebrisGround(nullptr, 16.0f)));
    EXPECT_EQ(xS.Used(), 0u);
    EXPECT_FALSE(WriteRegionFrame(xS.m_xWriter, OverlayBox(Vec3(50, 50, 5), Vec3(4, 0, 0), Vec3(0, 4, 0)), false, 0, 1,
                                  CDebrisGround(nullptr, 16.0f)));
}

TEST(DebrisFormationArrow, DashesStartBehindTheTipBySpacing)
{
    SOverlayTerrains xT;
    struct SCase
    {
        float m_fSpacing;
        float m_afDash[5];
        float m_fSide;
    };
    const SCase kaxCases[] = {{1.0f, {2, 3, 4, 5, 6}, 3.1622777f},
                              {25.0f, {2, 11, 20, 29, 38}, 15.811388f},
                              {100.0f, {2, 11, 20, 29, 38}, 15.811388f}};
    for (const SCase& krC : kaxCases) {
        SOverlayStream xS;
        ASSERT_TRUE(WriteFormationArrow(xS.m_xWriter, Vec3(100, 100, 40), Vec3(1, 0, 0), krC.m_fSpacing,
                                        CDebrisGround(&xT.m_xLow, 16.0f)));
        ASSERT_EQ(xS.Used(), 27u);
        // Direction (1, 0): the side axis p is (0, -1); the bar reaches S
        // to either side, the head's tip is the origin.
        EXPECT_NEAR(xS.V(2).m_fY, 100.0f - krC.m_fSide, 1e-4f);
        EXPECT_NEAR(xS.V(0).m_fY, 100.0f + krC.m_fSide, 1e-4f);
        EXPECT_FLOAT_EQ(xS.V(4).m_fX, 100.0f);
        for (int32_t i = 0; i < 5; ++i) {
            EXPECT_NEAR(xS.V(7 + 4 * i).m_fX, 100.0f - krC.m_afDash[i], 1e-4f) << i;
            EXPECT_NEAR(xS.V(8 + 4 * i).m_fX, 100.0f - krC.m_afDash[i] - 1.0f, 1e-4f) << i;
        }
        for (int32_t i = 0; i < 27; ++i) {
            EXPECT_FLOAT_EQ(xS.V(i).m_fZ, 17.0f) << "terrain 10.2 lies under the arrow's floor";
            EXPECT_EQ(xS.V(i).m_iColour, 0xAF005F00u);
        }
        EXPECT_EQ(xS.I(6), 4u);
        EXPECT_EQ(xS.I(38), 26u);
    }
    SOverlayStream xHigh;
    ASSERT_TRUE(WriteFormationArrow(xHigh.m_xWriter, Vec3(100, 100, 40), Vec3(0, 1, 0), 1.0f,
                                    CDebrisGround(&xT.m_xHigh, 16.0f)));
    EXPECT_FLOAT_EQ(xHigh.V(0).m_fZ, 30.2f);
    // Without a started terrain the origin's height holds.
    SOverlayStream xFlat;
    ASSERT_TRUE(
        WriteFormationArrow(xFlat.m_xWriter, Vec3(100, 100, 40), Vec3(0, 1, 0), 1.0f, CDebrisGround(nullptr, 16.0f)));
    EXPECT_FLOAT_EQ(xFlat.V(5).m_fZ, 40.0f);
    EXPECT_FALSE(WriteFormationArrow(xFlat.m_xWriter, Vec3(100, 100, 40), Vec3(0, 1, 0),
                                     std::numeric_limits<float>::infinity(), CDebrisGround(nullptr, 16.0f)));
}

TEST(DebrisColorGrid, CellsInOrderAboveTheFloorOfSixteen)
{
    SOverlayTerrains xT;
    const uint32_t kaiColours[6] = {1, 2, 3, 4, 5, 6};
    SColorGrid xGrid;
    xGrid.m_vOrigin = Vec3(40, 40, 7);
    xGrid.m_pkiColours = kaiColours;
    xGrid.m_iColumns = 3;
    xGrid.m_iRows = 2;
    xGrid.m_vColumnStep = Vec3(4, 0, 0);
    xGrid.m_vRowStep = Vec3(0, 4, 0);
    xGrid.m_fCellWidth = 3.0f;
    xGrid.m_fCellHeight = 3.0f;
    struct SCase
    {
        const CTerrain* m_pkTerrain;
        float m_fZ;
    };
    for (const SCase& krC : {SCase{&xT.m_xLow, 16.5f}, SCase{&xT.m_xHigh, 30.5f}, SCase{nullptr, 7.0f}}) {
        SOverlayStream xS;
        WriteColorGrid(xS.m_xWriter, xGrid, CDebrisGround(krC.m_pkTerrain, 16.0f));
        ASSERT_EQ(xS.Used(), 24u);
        for (int32_t i = 0; i < 24; ++i) {
            EXPECT_FLOAT_EQ(xS.V(i).m_fZ, krC.m_fZ);
            EXPECT_EQ(xS.V(i).m_iColour, kaiColours[i / 4]);
        }
    }
    SOverlayStream xS;
    WriteColorGrid(xS.m_xWriter, xGrid, CDebrisGround(nullptr, 16.0f));
    // Cell 5 (row 1, column 2) from (48, 44) to (51, 47).
    EXPECT_FLOAT_EQ(xS.V(20).m_fX, 48.0f);
    EXPECT_FLOAT_EQ(xS.V(20).m_fY, 44.0f);
    EXPECT_FLOAT_EQ(xS.V(23).m_fX, 51.0f);
    EXPECT_FLOAT_EQ(xS.V(23).m_fY, 47.0f);
    EXPECT_FLOAT_EQ(xS.V(23).m_fU, 1.0f);
    xGrid.m_pkiColours = nullptr;
    SOverlayStream xNone;
    WriteColorGrid(xNone.m_xWriter, xGrid, CDebrisGround(nullptr, 16.0f));
    EXPECT_EQ(xNone.Used(), 0u);
}

TEST(DebrisGroundRibbon, CellsLiftAndDistanceAlpha)
{
    // Corners under 10 apart: one cell. The far edge is 4 higher: the
    // forward pass lifts the near corner to the middle of its diagonal.
    SOverlayStream xS;
    const Vec3 avCorner[4] = {Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(0, 4, 4), Vec3(4, 4, 4)};
    ASSERT_TRUE(WriteGroundRibbon(xS.m_xWriter, avCorner, Vec3(2, -58, 0), CDebrisGround(nullptr, 16.0f)));
    ASSERT_EQ(xS.Used(), 4u);
    EXPECT_FLOAT_EQ(xS.V(0).m_fZ, 2.0f);
    EXPECT_FLOAT_EQ(xS.V(1).m_fZ, 0.0f);
    EXPECT_FLOAT_EQ(xS.V(3).m_fZ, 4.0f);
    EXPECT_FLOAT_EQ(xS.V(3).m_fU, 0.625f);
    EXPECT_FLOAT_EQ(xS.V(3).m_fV, 0.25f);
    const uint16_t kaiCell[6] = {0, 1, 2, 1, 3, 2};
    for (int32_t n = 0; n < 6; ++n) {
        EXPECT_EQ(xS.I(n), kaiCell[n]);
    }
    EXPECT_EQ(GroundRibbonCells(Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(30, 0, 0), Vec3(0, 24, 0)), 6);
    EXPECT_EQ(GroundRibbonCells(Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 900, 0), Vec3(0, 900, 0)), 10);
    EXPECT_EQ(GroundRibbonColour(60.0f), 127u << 24);
    EXPECT_EQ(GroundRibbonColour(150.0f), 0u);
    EXPECT_EQ(GroundRibbonColour(0.0f), 70u << 24);
    // On a terrain the points lie 0.3 above it, with no floor.
    SOverlayTerrains xT;
    SOverlayStream xLow;
    ASSERT_TRUE(WriteGroundRibbon(xLow.m_xWriter, avCorner, Vec3(), CDebrisGround(&xT.m_xLow, 16.0f)));
    EXPECT_FLOAT_EQ(xLow.V(2).m_fZ, 10.3f);
}

TEST(DebrisFloatIcons, ExpiryColoursAndTheTwoKinds)
{
    CFloatIconList xList;
    SFloatIcon* pxTimed = xList.Add(10, 0, 5, 2.0f, 10.0f);
    pxTimed->m_viIcons = {0};
    pxTimed->m_bAdditive = false;
    SFloatIcon* pxEmpty = xList.Add(0, 10, 5, 1.0f, 10.0f);
    pxEmpty->m_bAdditive = false;
    pxEmpty->m_fRise = 2.0f;
    SFloatIcon* pxForever = xList.Add(0, 0, 5, 1000.0f, 10.0f);
    pxForever->m_viIcons = {1, 2};
    const Vec3 vEye(0, -50, 5);
    // At 11.0 the empty record has risen 2 units and draws nothing.
    SOverlayStream xBlend;
    xList.DrawPass(xBlend.m_xWriter, false, vEye, 11.0f);
    EXPECT_EQ(xBlend.Used(), 4u);
    EXPECT_FLOAT_EQ(pxEmpty->m_afPos[2], 7.0f);
    EXPECT_FLOAT_EQ(pxForever->m_fLastUpdate, 10.0f) << "the additive pass animates the additive ones";
    SOverlayStream xAdd;
    xList.DrawPass(xAdd.m_xWriter, true, vEye, 11.0f);
    EXPECT_EQ(xAdd.Used(), 8u);
    // Drawn up to and including 12.0, gone at the first pass after.
    SOverlayStream xAt12;
    xList.DrawPass(xAt12.m_xWriter, false, vEye, 12.0f);
    EXPECT_EQ(xAt12.Used(), 4u);
    EXPECT_EQ(xList.IndexOf(pxTimed), pxTimed);
    SOverlayStream xLater;
    xList.DrawPass(xLater.m_xWriter, false, vEye, 12.01f);
    EXPECT_EQ(xLater.Used(), 0u);
    EXPECT_EQ(xList.IndexOf(pxTimed), nullptr);
    EXPECT_EQ(xList.IndexOf(pxEmpty), nullptr);
    EXPECT_EQ(xList.Count(), 1u);
    // Unlimited: never expires; far past its end every channel is held.
    xList.DrawPass(xAdd.m_xWriter, true, vEye, 50000.0f);
    EXPECT_EQ(xList.IndexOf(pxForever), pxForever);
    pxForever->m_aiColour[0] = 0x00000000u;
    pxForever->m_aiColour[1] = 0x80808080u;
    pxForever->m_aiColour[2] = 0xFF00FF00u;
    EXPECT_EQ(FloatIconColour(*pxForever, 0.0f), 0x00000000u);
    EXPECT_EQ(FloatIconColour(*pxForever, 0.5f), 0x80808080u);
    EXPECT_EQ(FloatIconColour(*pxForever, 1.0f), 0xFE00FE00u);
    EXPECT_EQ(FloatIconColour(*pxForever, 40.0f), 0xFF00FF00u);
    // A pointer the list does not hold is left alone.
    SFloatIcon xStranger;
    xList.Remove(&xStranger);
    EXPECT_EQ(xList.Count(), 1u);
    xList.Remove(pxForever);
    EXPECT_EQ(xList.Count(), 0u);
}

TEST(DebrisFloatIcons, RowLayoutAtlasCellsAndDrift)
{
    CFloatIconList xList;
    SFloatIcon* pxIcon = xList.Add(0, 0, 10, 1000.0f, 0.0f);
    pxIcon->m_viIcons = {12, 63};
    pxIcon->m_fSpacing = 0.5f;
    pxIcon->m_fSizeGrowth = 0.5f;
    pxIcon->m_fRise = 1.0f;
    // Seen from -y the row runs along -x; two seconds of drift at once.
    SOverlayStream xS;
    xList.DrawPass(xS.m_xWriter, true, Vec3(0, -20, 10), 2.0f);
    EXPECT_FLOAT_EQ(pxIcon->m_fWidth, 2.0f);
    EXPECT_FLOAT_EQ(pxIcon->m_fSpacing, 1.5f);
    EXPECT_FLOAT_EQ(pxIcon->m_afPos[2], 12.0f);
    ASSERT_EQ(xS.Used(), 8u);
    // Width 2, gap 3: the row is 7 wide around x = 0.
    EXPECT_FLOAT_EQ(xS.V(0).m_fX, 3.5f);
    EXPECT_FLOAT_EQ(xS.V(1).m_fX, 1.5f);
    EXPECT_FLOAT_EQ(xS.V(4).m_fX, -1.5f);
    EXPECT_FLOAT_EQ(xS.V(3).m_fZ, 14.0f);
    // Icon 12: u 0.5..0.6211, v 0.1289..0.2461.
    EXPECT_FLOAT_EQ(xS.V(0).m_fU, 0.5f);
    EXPECT_NEAR(xS.V(1).m_fU, 0.6211f, 1e-4f);
    EXPECT_NEAR(xS.V(0).m_fV, 0.2461f, 1e-4f);
    EXPECT_NEAR(xS.V(2).m_fV, 0.1289f, 1e-4f);
    EXPECT_NEAR(xS.V(7).m_fU, 0.9961f, 1e-4f);
    const uint16_t kaiQuad[6] = {4, 5, 7, 4, 7, 6};
    for (int32_t n = 0; n < 6; ++n) {
        EXPECT_EQ(xS.I(6 + n), kaiQuad[n]);
    }
    // Scale mode 1 grows with the eye distance (20 units: x 0.4).
    pxIcon->m_iScaleMode = 1;
    SOverlayStream xFar;
    xList.DrawPass(xFar.m_xWriter, true, Vec3(0, -20, 12), 2.0f);
    EXPECT_NEAR(xFar.V(0).m_fX - xFar.V(1).m_fX, 0.8f, 1e-5f);
}

TEST(DebrisScreenOverlays, QuadOffsetsAndDragBoxOutline)
{
    const float afRect[5] = {100, 50, 20, 80, 0.001f};
    const float afUV[4][2] = {{0.1f, 0.2f}, {0.3f, 0.2f}, {0.1f, 0.4f}, {0.3f, 0.4f}};
    SScreenQuadVertex axQuad[4];
    ASSERT_TRUE(ScreenQuadVertices(afRect, afUV, axQuad));
    // x1 < x0 keeps its order: the quad is mirrored, not swapped.
    EXPECT_FLOAT_EQ(axQuad[0].m_fX, 100.49f);
    EXPECT_FLOAT_EQ(axQuad[1].m_fX, 20.49f);
    EXPECT_FLOAT_EQ(axQuad[2].m_fY, 80.49f);
    EXPECT_FLOAT_EQ(axQuad[3].m_fU, 0.3f + 0.0019140625f);
    EXPECT_FLOAT_EQ(axQuad[3].m_fV, 0.4f + 0.0019140625f);
    EXPECT_FLOAT_EQ(axQuad[0].m_fRhw, 1000.0f);
    EXPECT_EQ(axQuad[0].m_iDiffuse, 0xFFFFFFFFu);
    EXPECT_EQ(axQuad[0].m_iSpecular, 0xFF000000u);
    for (const float fZ : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        const float afBad[5] = {0, 0, 1, 1, fZ};
        EXPECT_FALSE(ScreenQuadVertices(afBad, afUV, axQuad)) << fZ;
    }

    // Corners in either order give the same outline at whole pixels.
    const auto xOutline = [](const YPnt& p_krA, const YPnt& p_krB) {
        CDragBox xBox;
        xBox.DragBegin(p_krA);
        xBox.DragUpdate(p_krB);
        meshfix::SCaptureStream xS(kVF_TPRD, 300, 600);
        EXPECT_TRUE(WriteDragBoxOutline(xS.m_xWriter, xBox, 0xFFFF0000u));
        std::vector<SScreenLineVertex> vxV(4);
        std::memcpy(vxV.data(), xS.Vertex(0), 4 * sizeof(SScreenLineVertex));
        EXPECT_EQ(xS.m_xWriter.GetIndicesUsed(), 8u);
        return vxV;
    };
    const std::vector<SScreenLineVertex> vxA = xOutline(YPnt(10, 20), YPnt(60, 90));
    const std::vector<SScreenLineVertex> vxB = xOutline(YPnt(60, 90), YPnt(10, 20));
    const float kafX[4] = {10, 60, 60, 10};
    const float kafY[4] = {20, 20, 90, 90};
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(vxA[k].m_fX, kafX[k]);
        EXPECT_EQ(vxA[k].m_fY, kafY[k]);
        EXPECT_EQ(vxB[k].m_fX, kafX[k]);
        EXPECT_EQ(vxB[k].m_fY, kafY[k]);
        EXPECT_EQ(vxA[k].m_fZ, 0.5f);
        EXPECT_EQ(vxA[k].m_fRhw, 2.0f);
        EXPECT_EQ(vxA[k].m_iColour, 0xFFFF0000u);
    }
    // A box of no size still gives its (degenerate) lines.
    const std::vector<SScreenLineVertex> vxDot = xOutline(YPnt(5, 5), YPnt(5, 5));
    EXPECT_EQ(vxDot[2].m_fX, 5.0f);
}

TEST(DebrisBrushPreviews, HeightBrushRowsChunksAndAlpha)
{
    const float afPos[3] = {100, 100, 33};
    struct SCase
    {
        int32_t m_iWidth;
        int32_t m_iHeight;
        uint32_t m_iVertices;
    };
    // Height 1 or width 1: nothing; 2001 wide: one chunk of 2001 columns,
    // its second chunk of one column locks nothing.
    const SCase kaxCases[] = {{4, 1, 0}, {1, 4, 0}, {3, 3, 12}, {2001, 2, 4002}};
    for (const SCase& krC : kaxCases) {
        CTerrainBrush xBrush(krC.m_iWidth, krC.m_iHeight);
        SOverlayStream xS;
        WriteHeightBrush(xS.m_xWriter, afPos, xBrush, 0x80102030u, CDebrisGround(nullptr, 16.0f));
        EXPECT_EQ(xS.Used(), krC.m_iVertices) << krC.m_iWidth << " x " << krC.m_iHeight;
    }
    CTerrainBrush xBrush(3, 2);
    xBrush.SetStrength(2.0f);
    xBrush.SetValue(1, 0, 1.0f);
    xBrush.SetValue(2, 1, 2.0f);
    SOverlayTerrains xT;
    SOverlayStream xS;
    WriteHeightBrush(xS.m_xWriter, afPos, xBrush, 0x80102030u, CDebrisGround(&xT.m_xHigh, 16.0f));
    ASSERT_EQ(xS.Used(), 6u);
    // Origin: half the sample counts back from the centre; samples 2 apart.
    EXPECT_FLOAT_EQ(xS.V(0).m_fX, 98.5f);
    EXPECT_FLOAT_EQ(xS.V(0).m_fY, 99.0f);
    EXPECT_FLOAT_EQ(xS.V(5).m_fX, 102.5f);
    EXPECT_FLOAT_EQ(xS.V(5).m_fY, 101.0f);
    EXPECT_FLOAT_EQ(xS.V(0).m_fZ, 30.0f);
    EXPECT_EQ(xS.V(1).m_iColour, 0x40102030u);
    EXPECT_EQ(xS.V(5).m_iColour, 0x80102030u);
    EXPECT_EQ(xS.V(0).m_iColour, 0x00102030u);
    const uint16_t kaiRow[12] = {0, 1, 3, 3, 1, 4, 1, 2, 4, 4, 2, 5};
    for (int32_t n = 0; n < 12; ++n) {
        EXPECT_EQ(xS.I(n), kaiRow[n]);
    }
    EXPECT_EQ(HeightBrushAlpha(255, 1.0f, 0.0f), 0u);
    EXPECT_EQ(HeightBrushAlpha(200, 3.0f, 2.0f), 300u & 0xFFu);
}

TEST(DebrisBrushPreviews, MaterialBrushCellsMirrorTheFirstCellsTexture)
{
    const float afPos[3] = {100, 100, 33};
    SBrushTexRect xRect;
    xRect.m_afRect[0] = 0.25f;
    xRect.m_afRect[1] = 0.5f;
    xRect.m_afRect[2] = 0.375f;
    xRect.m_afRect[3] = 0.625f;
    // One cell: one quad from the rectangle's end corner to its start.
    CTerrainBrush xOne(1, 1);
    SOverlayStream xS;
    WriteMaterialBrush(xS.m_xWriter, afPos, xOne, 0x40, xRect, CDebrisGround(nullptr, 16.0f));
    ASSERT_EQ(xS.Used(), 4u);
    EXPECT_FLOAT_EQ(xS.V(0).m_fX, 99.75f);
    EXPECT_FLOAT_EQ(xS.V(3).m_fX, 100.25f);
    EXPECT_FLOAT_EQ(xS.V(0).m_fU, 0.375f);
    EXPECT_FLOAT_EQ(xS.V(0).m_fV, 0.625f);
    EXPECT_FLOAT_EQ(xS.V(3).m_fU, 0.25f);
    EXPECT_FLOAT_EQ(xS.V(3).m_fV, 0.5f);
    EXPECT_EQ(xS.V(0).m_iColour, 0x40FFFFFFu);
    EXPECT_FLOAT_EQ(xS.V(0).m_fZ, 33.0f);
    // Cells of other materials are drawn with the first cell's.
    CTerrainBrush xMixed(2, 2);
    xMixed.SetByte(0, 0, 5);
    xMixed.SetByte(1, 0, 2);
    xMixed.SetByte(1, 1, 7);
    EXPECT_EQ(MaterialBrushKey(xMixed), MakeTileWordCorners(5, 5, 5, 5, 0));
    EXPECT_EQ(MaterialBrushKey(xMixed), 0xC000u | 5u | (5u << 3) | (5u << 6) | (5u << 9));
}
