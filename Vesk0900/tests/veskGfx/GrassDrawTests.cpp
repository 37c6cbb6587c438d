// The grass renderer's frame on a flat class-2 map with the forest's
// pattern table: fades, the cells in view, blades, flowers and stones
// written into a memory stream.
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskGeometry.h"
#include "veskCore/veskVertexFormats.h"
#include "veskGfx/landscape/veskGrassDraw.h"
#include "veskGfx/landscape/veskScapeBlocks.h"
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/veskTerrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Vesk;

namespace {

constexpr uint32_t kiGrassTestVertices = 8192;
constexpr uint32_t kiGrassTestIndices = 12288;

class CGrassMemBackend : public IVStreamBackend
{
public:
    bool HasVertexBuffer() const override { return true; }
    bool HasIndexBuffer() const override { return true; }
    void* LockVertices(uint32_t p_iOffset, uint32_t, bool) override { return m_vcVertices.data() + p_iOffset; }
    uint16_t* LockIndices(uint32_t p_iOffset, uint32_t, bool) override { return m_viIndices.data() + p_iOffset / 2; }
    bool UnlockVertices() override { return true; }
    bool UnlockIndices() override { return true; }
    int32_t Draw(CDXGVStream&) override { return 1; }
    void Attach(CDXGVStream&) override {}
    void Detach(CDXGVStream&) override {}

    std::vector<uint8_t> m_vcVertices = std::vector<uint8_t>(sizeof(SGrassVertex) * kiGrassTestVertices);
    std::vector<uint16_t> m_viIndices = std::vector<uint16_t>(kiGrassTestIndices);
};

class CGrassRecordingHooks : public IGrassFrameHooks
{
public:
    bool IsBoxVisible(const CAABox& p_krBox) override
    {
        m_vxTested.push_back(p_krBox);
        return m_bVisible;
    }
    void DrawBox(const CAABox&) override { ++m_iBoxes; }
    void DrawLine(const Vec3&, const Vec3&) override { ++m_iLines; }

    std::vector<CAABox> m_vxTested;
    bool m_bVisible = true;
    int32_t m_iBoxes = 0;
    int32_t m_iLines = 0;
};

CVisibleBlock GrassRecord(int32_t p_iX, int32_t p_iY, bool p_bInRange = true)
{
    CVisibleBlock xBlock = {};
    xBlock.m_iX = static_cast<int16_t>(p_iX);
    xBlock.m_iY = static_cast<int16_t>(p_iY);
    xBlock.m_iWithinRange = p_bInRange ? 1 : 0;
    return xBlock;
}

// A 4 x 4-block map at height 20, every cell of class 2, the forest's
// patterns, a stream in memory and the process switches at their initial
// values.
class GrassDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GrassSwitches() = SGrassSwitches();
        ASSERT_TRUE(m_xTerrain.InitMap(128, 128, 20.0f));
        const std::vector<uint8_t> viGrass(32 * 32, 2);
        m_xTerrain.SetCellClasses(64.0f, 64.0f, viGrass.data(), 32, 32);
        m_pxBackend = new CGrassMemBackend();
        m_xStream =
            YRefPtr<CDXGVStream>(new CDXGVStream(std::unique_ptr<IVStreamBackend>(m_pxBackend), kVF_PNDUV1, 4,
                                                 kiGrassTestVertices, kiGrassTestIndices, 1, "Test", "Grass (Init)"));
        m_xWriter.SetStream(m_xStream.Get());
    }
    void TearDown() override { GrassSwitches() = SGrassSwitches(); }

    void SetClass(int32_t p_iCellX, int32_t p_iCellY, uint8_t p_iClass)
    {
        m_xTerrain.SetCellClasses(4.0f * static_cast<float>(p_iCellX) + 2.0f,
                                  4.0f * static_cast<float>(p_iCellY) + 2.0f, &p_iClass, 1, 1);
    }

    // Eye at the corner of block (1, 1) with pen-umbra 3: only its cell
    // (0, 0) lies in range, at S = 0.
    void OneCellFrame(float p_fAbove = 10.0f)
    {
        m_xDraw.m_xSettings.m_fUmbraDistance = 1.0f;
        m_xDraw.m_xSettings.m_fPenUmbraDistance = 3.0f;
        Frame(Vec3(32.0f, 32.0f, 20.0f + p_fAbove), {GrassRecord(1, 1)});
        ASSERT_EQ(m_xDraw.GetSortedCells().size(), 1u);
    }

    void Frame(const Vec3& p_krvEye, const std::vector<CVisibleBlock>& p_krvxBlocks)
    {
        SGrassFrameInput xIn;
        xIn.m_vEye = p_krvEye;
        xIn.m_vLookAt = p_krvEye + Vec3(0.0f, 50.0f, -10.0f);
        xIn.m_fWaterHeight = 16.0f;
        ASSERT_TRUE(m_xDraw.BeginFrame(m_xTerrain, xIn));
        m_xDraw.BuildVisibleCells(m_xTerrain, p_krvxBlocks, &m_xHooks);
    }

    // What one render call wrote.
    template <typename F>
    std::vector<SGrassVertex> Written(F&& p_xRender)
    {
        p_xRender();
        const uint32_t iUsed = m_xWriter.GetVerticesUsed();
        m_xWriter.Unlock();
        const auto* pkVertices = reinterpret_cast<const SGrassVertex*>(m_pxBackend->m_vcVertices.data());
        std::vector<SGrassVertex> vxOut(pkVertices, pkVertices + iUsed);
        m_xStream->MarkDrawn();
        return vxOut;
    }
    std::vector<SGrassVertex> Blades()
    {
        return Written([this] { m_xDraw.RenderBlades(m_xTerrain, m_xForest, m_xWriter); });
    }
    std::vector<SGrassVertex> Flowers()
    {
        return Written([this] { m_xDraw.RenderFlowers(m_xTerrain, m_xForest, m_xWriter); });
    }
    std::vector<SGrassVertex> Stones()
    {
        return Written([this] { m_xDraw.RenderStones(m_xTerrain, m_xWriter); });
    }

    const SForestPattern& Pattern(int32_t p_iBlockX, int32_t p_iBlockY) const
    {
        return m_xForest.GetPattern(8 * p_iBlockX, 8 * p_iBlockY);
    }

    CTerrain m_xTerrain;
    CForestMgr m_xForest;
    CGrassDraw m_xDraw;
    CGrassRecordingHooks m_xHooks;
    CGrassMemBackend* m_pxBackend = nullptr;
    YRefPtr<CDXGVStream> m_xStream;
    CVStreamWriter m_xWriter;
};

}  // namespace

TEST_F(GrassDrawTest, TheEyesHeightAboveTheGroundFadesTheGrass)
{
    struct SCase
    {
        float m_fAbove;
        bool m_bDrawn;
        float m_fFade;
    };
    const SCase axCases[] = {
        {61.0f, false, 0.0f}, {20.0f, true, 1.0f}, {5.0f, true, 1.0f}, {40.0f, true, 0.5f}, {57.0f, false, 0.0f}};
    for (const SCase& krCase : axCases) {
        SGrassFrameInput xIn;
        xIn.m_vEye = Vec3(64.0f, 64.0f, 20.0f + krCase.m_fAbove);
        xIn.m_vLookAt = Vec3(64.0f, 100.0f, 20.0f);
        EXPECT_EQ(m_xDraw.BeginFrame(m_xTerrain, xIn), krCase.m_bDrawn) << krCase.m_fAbove;
        if (krCase.m_bDrawn) {
            EXPECT_FLOAT_EQ(m_xDraw.GetHeightFade(), krCase.m_fFade) << krCase.m_fAbove;
        }
    }
    // Looking along +y the blades lie across: side (-2, 0, 0).
    EXPECT_FLOAT_EQ(m_xDraw.GetSide().x, -2.0f);
    EXPECT_FLOAT_EQ(m_xDraw.GetSide().y, 0.0f);
    // Straight down there is no horizontal direction, and still no NaN.
    SGrassFrameInput xDown;
    xDown.m_vEye = Vec3(64.0f, 64.0f, 30.0f);
    xDown.m_vLookAt = Vec3(64.0f, 64.0f, 0.0f);
    ASSERT_TRUE(m_xDraw.BeginFrame(m_xTerrain, xDown));
    EXPECT_FALSE(std::isnan(m_xDraw.GetSide().x) || std::isnan(m_xDraw.GetSide().y));
    EXPECT_FLOAT_EQ(std::hypot(m_xDraw.GetSide().x, m_xDraw.GetSide().y), 2.0f);
}

TEST_F(GrassDrawTest, ACellAt105HasBladesButNoFlowersOrStones)
{
    // The eye 105 west of block (0, 0)'s corner: that cell is at S = 105.
    GrassSwitches().m_bRenderStone = true;
    Frame(Vec3(-105.0f, 0.0f, 12.0f), {GrassRecord(0, 0)});
    const SGrassCell* pkFirst = nullptr;
    for (const SGrassCell& krCell : m_xDraw.GetCells()) {
        if (krCell.m_iCellX == 0 && krCell.m_iCellY == 0) {
            pkFirst = &krCell;
        }
        EXPECT_EQ(krCell.m_fW, 0.0f);
    }
    ASSERT_NE(pkFirst, nullptr);
    EXPECT_FLOAT_EQ(pkFirst->m_fS, 105.0f);
    EXPECT_FLOAT_EQ(pkFirst->m_fV, 0.5f);
    EXPECT_FALSE(Blades().empty());
    EXPECT_TRUE(Flowers().empty());
    EXPECT_TRUE(Stones().empty());
}

TEST_F(GrassDrawTest, CellsAreCulledSortedFarToNearAndSkippedOutOfRange)
{
    // A block whose record is not within range adds nothing.
    Frame(Vec3(64.0f, 64.0f, 30.0f), {GrassRecord(1, 1), GrassRecord(2, 1), GrassRecord(3, 3, false)});
    const std::vector<SGrassCell*>& krvpxSorted = m_xDraw.GetSortedCells();
    ASSERT_EQ(krvpxSorted.size(), 128u);
    for (size_t i = 1; i < krvpxSorted.size(); ++i) {
        // Ordered by trunc(1000 S): within a thousandth any order.
        EXPECT_GE(static_cast<int32_t>(1000.0f * krvpxSorted[i - 1]->m_fS),
                  static_cast<int32_t>(1000.0f * krvpxSorted[i]->m_fS))
            << i;
    }
    for (const SGrassCell& krCell : m_xDraw.GetCells()) {
        EXPECT_NE(krCell.m_iBlockY, 3);
    }
    // Each tested box spans its cell and 2 above the higher sample.
    ASSERT_FALSE(m_xHooks.m_vxTested.empty());
    EXPECT_FLOAT_EQ(m_xHooks.m_vxTested[0].m_vOrigin.x, 32.0f);
    EXPECT_FLOAT_EQ(m_xHooks.m_vxTested[0].m_vOrigin.z, 20.0f);
    EXPECT_FLOAT_EQ(m_xHooks.m_vxTested[0].m_vSize.z, 2.0f);
    EXPECT_EQ(m_xHooks.m_iBoxes, 0);

    // Cells outside the view are dropped unless culling is off; the debug
    // switches draw a box per tested cell and a normal per kept one.
    m_xHooks.m_bVisible = false;
    Frame(Vec3(64.0f, 64.0f, 30.0f), {GrassRecord(1, 1)});
    EXPECT_TRUE(m_xDraw.GetCells().empty());
    GrassSwitches().m_bCulling = false;
    GrassSwitches().m_bRenderDebugVolumes = true;
    GrassSwitches().m_bRenderNormals = true;
    Frame(Vec3(64.0f, 64.0f, 30.0f), {GrassRecord(1, 1)});
    EXPECT_EQ(m_xDraw.GetCells().size(), 64u);
    EXPECT_EQ(m_xHooks.m_iBoxes, 64);
    EXPECT_EQ(m_xHooks.m_iLines, 64);

    // Cells without any class-2 corner are skipped.
    const std::vector<uint8_t> viRock(9 * 9, 1);
    m_xTerrain.SetCellClasses(50.0f, 50.0f, viRock.data(), 9, 9);
    // Class edits keep the computed weights until the caches start over.
    m_xTerrain.InitCaches();
    Frame(Vec3(64.0f, 64.0f, 30.0f), {GrassRecord(1, 1)});
    EXPECT_TRUE(m_xDraw.GetCells().empty());
}

TEST_F(GrassDrawTest, EqualUmbraDistancesGiveNoNaN)
{
    m_xDraw.m_xSettings.m_fUmbraDistance = 20.0f;
    m_xDraw.m_xSettings.m_fPenUmbraDistance = 20.0f;
    Frame(Vec3(32.0f, 32.0f, 30.0f), {GrassRecord(1, 1)});
    ASSERT_FALSE(m_xDraw.GetCells().empty());
    for (const SGrassCell& krCell : m_xDraw.GetCells()) {
        EXPECT_EQ(krCell.m_fV, 1.0f);
        EXPECT_EQ(krCell.m_fW, 1.0f);
        EXPECT_LE(krCell.m_fS, 20.0f);
    }
    for (const SGrassVertex& krVertex : Blades()) {
        EXPECT_FALSE(std::isnan(krVertex.m_vPos.z));
    }
}

TEST_F(GrassDrawTest, BladeSkipThinsTheBladesAndTheWaterAndCornersDropThem)
{
    const int32_t iCount = Pattern(1, 1).m_iCount;
    ASSERT_EQ(iCount, 31);
    OneCellFrame();
    EXPECT_EQ(Blades().size(), 4u * 16u);
    m_xDraw.m_xSettings.m_iBladeSkip = 0;
    EXPECT_EQ(Blades().size(), 4u * 31u);
    m_xDraw.m_xSettings.m_iBladeSkip = 2;

    // Samples below the water along the cell's west side take the blades
    // whose ground lies below the water height.
    for (int32_t j = 0; j < 3; ++j) {
        m_xTerrain.SetSampleHeight(1, 1, 0, j, 4.0f);
        m_xTerrain.SetSampleHeight(1, 1, 1, j, 4.0f);
    }
    int32_t iDry = 0;
    for (int32_t k = 0; k < iCount; k += 2) {
        const float fX = 32.0f + Pattern(1, 1).m_afX[k] / 8.0f;
        const float fY = 32.0f + Pattern(1, 1).m_afY[k] / 8.0f;
        iDry += m_xTerrain.GetHeight(fX, fY, false) < 16.0f ? 0 : 1;
    }
    ASSERT_GT(iDry, 0);
    ASSERT_LT(iDry, 16);
    OneCellFrame();
    EXPECT_EQ(Blades().size(), 4u * static_cast<size_t>(iDry));
    for (int32_t j = 0; j < 3; ++j) {
        m_xTerrain.SetSampleHeight(1, 1, 0, j, 20.0f);
        m_xTerrain.SetSampleHeight(1, 1, 1, j, 20.0f);
    }

    // One corner of another class: that corner's triangle loses its blades.
    SetClass(8, 8, 1);
    OneCellFrame();
    const std::vector<SGrassVertex> vxBlades = Blades();
    int32_t iOutside = 0;
    for (int32_t k = 0; k < iCount; k += 2) {
        iOutside += (Pattern(1, 1).m_afX[k] + Pattern(1, 1).m_afY[k]) / 32.0f < 0.5f ? 0 : 1;
    }
    ASSERT_LT(iOutside, 16);
    ASSERT_EQ(vxBlades.size(), 4u * static_cast<size_t>(iOutside));
    for (size_t i = 0; i < vxBlades.size(); i += 4) {
        const float fQX = ((vxBlades[i].m_vPos.x + vxBlades[i + 3].m_vPos.x) / 2.0f - 32.0f) / 4.0f;
        const float fQY = ((vxBlades[i].m_vPos.y + vxBlades[i + 3].m_vPos.y) / 2.0f - 32.0f) / 4.0f;
        EXPECT_GE(fQX + fQY, 0.5f - 1e-5f) << i;
        // The top is G x 2 / 255 above the foot, G the corners' weight.
        const int32_t aiFlags[4] = {0, 255, 255, 255};
        EXPECT_NEAR(vxBlades[i + 1].m_vPos.z - vxBlades[i].m_vPos.z,
                    static_cast<float>(GrassWeight(aiFlags, fQX, fQY)) * 2.0f / 255.0f, 1e-4f)
            << i;
    }
}

TEST_F(GrassDrawTest, AlphaFollowsTheFadesOnlyWithDistanceAlpha)
{
    // 40 above: height fade 0.5; the one cell has V = W = 1.
    OneCellFrame(40.0f);
    for (const auto& krvxWritten : {Blades(), Flowers()}) {
        ASSERT_FALSE(krvxWritten.empty());
        for (const SGrassVertex& krVertex : krvxWritten) {
            EXPECT_EQ(krVertex.m_iColour, 0x7FFFFFFFu);
        }
    }
    GrassSwitches().m_bDistanceAlpha = false;
    GrassSwitches().m_bRenderStone = true;
    for (const auto& krvxWritten : {Blades(), Flowers(), Stones()}) {
        ASSERT_FALSE(krvxWritten.empty());
        for (const SGrassVertex& krVertex : krvxWritten) {
            EXPECT_EQ(krVertex.m_iColour, 0xFFFFFFFFu);
        }
    }
}

TEST_F(GrassDrawTest, ACellHasAtMostThreeFlowersAtTheFormulasEntries)
{
    OneCellFrame();
    const std::vector<SGrassVertex> vxFlowers = Flowers();
    ASSERT_EQ(vxFlowers.size(), 3u * 8u);
    const SForestPattern& krPattern = Pattern(1, 1);
    for (int32_t f = 0; f < 3; ++f) {
        const int32_t k = krPattern.m_iCount - 3 + f;
        const int32_t iEntry = (14 * 0 + 20 * 0 + 24 * 1 + 56 * 1 + 23 * k) % krPattern.m_iCount;
        const SGrassVertex* pkFoot = vxFlowers.data() + 8 * f;
        // Feet 0 and 1 lie either side of the flower's point.
        EXPECT_NEAR((pkFoot[0].m_vPos.x + pkFoot[1].m_vPos.x) / 2.0f, 32.0f + krPattern.m_afX[iEntry] / 8.0f, 1e-4f);
        EXPECT_NEAR((pkFoot[0].m_vPos.y + pkFoot[1].m_vPos.y) / 2.0f, 32.0f + krPattern.m_afY[iEntry] / 8.0f, 1e-4f);
        // The picture of variant entry mod 16.
        EXPECT_FLOAT_EQ(pkFoot[4].m_fV, static_cast<float>((iEntry % 16) / 4) * 0.125f);
    }
}

TEST_F(GrassDrawTest, StonesFollowTheScatterTableAndGiveBackWhatTheWaterTakes)
{
    GrassSwitches().m_bRenderStone = true;
    GrassSwitches().m_iStoneCnt = 8;
    OneCellFrame();
    const std::vector<SGrassVertex> vxStones = Stones();
    ASSERT_EQ(vxStones.size(), 24u);
    // Block (1, 1), cell (0, 0): scatter entries from 41 + 67 on.
    const SGrassScatter& krE = m_xDraw.GetScatter(108);
    const float fF = 2.0f * 0.12f * krE.m_fSize;
    EXPECT_NEAR(vxStones[2].m_vPos.x, 32.0f + krE.m_fX, 1e-4f);
    EXPECT_NEAR(vxStones[2].m_vPos.z, 20.0f + fF, 1e-4f);
    // Dirt of class 2 in the lower half: row 2 / 16 + 0.5.
    EXPECT_FLOAT_EQ(vxStones[1].m_fV, 2.0f / 16.0f + 0.5f);
    EXPECT_FLOAT_EQ(vxStones[0].m_fU, static_cast<float>((krE.m_iType % 32) / 2) / 16.0f);

    // All under water: nothing written and nothing left reserved.
    for (int32_t j = 0; j < 16; ++j) {
        for (int32_t i = 0; i < 16; ++i) {
            m_xTerrain.SetSampleHeight(1, 1, i, j, 4.0f);
        }
    }
    OneCellFrame(26.0f);
    EXPECT_TRUE(Stones().empty());
    // A dirt scale of 0.4 or less draws no stones at all.
    m_xTerrain.SetSampleHeight(1, 1, 0, 0, 20.0f);
    m_xDraw.m_xSettings.m_fDirtScale = 0.4f;
    EXPECT_TRUE(Stones().empty());
}
