// The terrain renderer's block side: the level editor's override patch in
// the cell geometry, the walk's quick row bounds against the plain box test,
// the visible rectangle handed to the terrain and the grass renderer link.
#include "testing/tlLogCapture.h"
#include "veskCore/veskBox.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskCamera.h"
#include "veskCore/veskProjection.h"
#include "veskGfx/landscape/veskScapeBlocks.h"
#include "veskGfx/landscape/veskScapeWalk.h"
#include "veskGfx/veskTerrain.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace Vesk;

namespace {

constexpr uint16_t kiBlockSidePatchWord = 0x1235;

// Page 1 for the patch's word, page 0 for every other.
class CBlockSidePages : public IScapePages
{
public:
    int32_t GetScapePageCount() const override { return 2; }
    int32_t GetScapeTilePage(uint16_t p_iWord) const override { return p_iWord == kiBlockSidePatchWord ? 1 : 0; }
    void GetScapeTileRect(uint16_t, float (&po_rafRect)[4]) const override
    {
        po_rafRect[0] = 0.0f;
        po_rafRect[1] = 0.0f;
        po_rafRect[2] = 1.0f;
        po_rafRect[3] = 1.0f;
    }
};

// One block of a template: heights 50 + column, one tile word.
class CBlockSidePatch : public ITerrainPatch
{
public:
    int32_t GetWidthBlocks() const override { return 1; }
    int32_t GetHeightBlocks() const override { return 1; }
    float GetSampleHeight(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iColumn, int32_t) const override
    {
        return p_iBlockX == 0 && p_iBlockY == 0 ? 50.0f + static_cast<float>(p_iColumn) : 2.0f;
    }
    uint16_t GetTile(int32_t, int32_t, int32_t, int32_t) const override { return kiBlockSidePatchWord; }
};

CCameraView BlockSideView(const Vec3& p_krvEye, const Vec3& p_krvAt)
{
    CCameraParams xCamera;
    xCamera.SetLookAt(p_krvEye, p_krvAt, Vec3(0, 0, 1));
    xCamera.m_fFov = 1.0f;
    xCamera.m_fAspect = 4.0f / 3.0f;
    xCamera.m_fZNear = 1.0f;
    xCamera.m_fZFar = 5000.0f;
    Mat4 xView;
    Mat4 xProjection;
    xCamera.GetMatrices(xView, xProjection);
    CCameraView xResult;
    xResult.SetEye(p_krvEye, p_krvAt);
    xResult.Update(MatIdentity(), xView, xProjection, CViewportArea{0.0f, 0.0f, 320.0f, 240.0f, 0.0f, 1.0f}, 0.0f);
    return xResult;
}

// The plain test of every block: the culling box the walk describes.
std::set<std::pair<int32_t, int32_t>> BlockSideBruteForce(const CTerrain& p_krTerrain, const CCameraView& p_krView,
                                                          float p_fFar, float p_fSea)
{
    std::set<std::pair<int32_t, int32_t>> xResult;
    for (int32_t y = 0; y < p_krTerrain.GetHeightBlocks(); ++y) {
        for (int32_t x = 0; x < p_krTerrain.GetWidthBlocks(); ++x) {
            Vec3 vOrigin;
            Vec3 vSize;
            p_krTerrain.GetBlockBox(x, y, vOrigin, vSize);
            if (vOrigin.z <= p_fSea + 0.5f) {
                vSize.z = std::max(vOrigin.z + vSize.z, p_fSea + 0.5f) - vOrigin.z;
            }
            const CAABox xBox(Vec3(vOrigin.x - 16.0f, vOrigin.y - 16.0f, vOrigin.z),
                              Vec3(vSize.x + 32.0f, vSize.y + 32.0f, vSize.z + 20.0f));
            if (p_krView.GetViewDistance(xBox, p_fFar + p_krView.GetEye().z) >= 0.0f) {
                xResult.insert({x, y});
            }
        }
    }
    return xResult;
}

class CBlockSideGrass : public CModule, public IScapeBlockBuilt
{
    VESK_MODULE_ID("Vesk::CBlockSideGrass", "BSGRASS")

public:
    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "GrassRenderer"; }
    void OnBlockBuilt(int32_t p_iBlockX, int32_t p_iBlockY) override { m_vxBuilt.emplace_back(p_iBlockX, p_iBlockY); }
    void Start() { SetState(kiStarted); }

    std::vector<std::pair<int32_t, int32_t>> m_vxBuilt;
};

}  // namespace

TEST(ScapeBlockSide, TheOverridePatchReplacesTilesAndHeightsWhereItLies)
{
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(96, 64, 20.0f));
    CBlockSidePages xPages;
    CBlockSidePatch xPatch;
    CScapeBlockStore xStore;
    xStore.Reset(3, 2);
    xStore.SetPageCount(2);
    xTerrain.SetOverridePatch(&xPatch, 1, 0);

    // Inside: the patch's tile picks page 1, its heights stand, normals up.
    xStore.BuildCell(xTerrain, xPages, 1, 0, 0, 0);
    const CScapePageScratch& krPatched = xStore.GetScratch(1);
    ASSERT_EQ(krPatched.m_iVertices, 9);
    EXPECT_EQ(xStore.GetScratch(0).m_iVertices, 0);
    for (int32_t k = 0; k < 9; ++k) {
        EXPECT_FLOAT_EQ(krPatched.m_vxVertices[k].m_fZ, 50.0f + static_cast<float>(k % 3)) << k;
        EXPECT_FLOAT_EQ(krPatched.m_vxVertices[k].m_fNZ, 1.0f);
    }

    // Block (0, 0)'s last column keeps the terrain's tile; its seam samples
    // belong to block (1, 0) and so come from the patch.
    xStore.BuildCell(xTerrain, xPages, 0, 0, 7, 0);
    const CScapePageScratch& krSeam = xStore.GetScratch(0);
    ASSERT_EQ(krSeam.m_iVertices, 9);
    EXPECT_FLOAT_EQ(krSeam.m_vxVertices[0].m_fZ, 20.0f);
    EXPECT_FLOAT_EQ(krSeam.m_vxVertices[1].m_fZ, 20.0f);
    EXPECT_FLOAT_EQ(krSeam.m_vxVertices[2].m_fZ, 50.0f);

    // A block next to the patch, and the patch's own block once cleared.
    ASSERT_TRUE(xStore.BuildBlock(xTerrain, xPages, 2, 1));
    EXPECT_EQ(xStore.GetCache(2, 1)->GetSlot(1).m_iVertices, 0);
    xTerrain.SetOverridePatch(nullptr, 0, 0);
    ASSERT_TRUE(xStore.BuildBlock(xTerrain, xPages, 1, 0));
    EXPECT_EQ(xStore.GetCache(1, 0)->GetSlot(1).m_iVertices, 0);
    EXPECT_FLOAT_EQ(xStore.GetCache(1, 0)->GetSlot(0).m_pxVertices[0].m_fZ, 20.0f);
}

// The walk skips the blocks of a row that no view can reach; the blocks it
// lists must still be exactly those the plain box test passes.
TEST(ScapeBlockSide, TheWalkListsExactlyTheBlocksThePlainTestPasses)
{
    constexpr int32_t kiBlocks = 24;
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(32 * kiBlocks, 32 * kiBlocks, 10.0f));
    // Steps from below the sea to a high ridge, so height bounds matter.
    for (int32_t y = 0; y < kiBlocks; ++y) {
        for (int32_t x = 0; x < kiBlocks; ++x) {
            xTerrain.AddBlockHeight(x, y, static_cast<float>((x * 37 + y * 11) % 9) * 8.0f + (x == 12 ? 170.0f : 0.0f));
        }
    }
    xTerrain.ResetBlockHeightCaches();
    CBlockSidePages xPages;
    struct SCase
    {
        Vec3 m_vEye;
        Vec3 m_vAt;
        float m_fFar;
    };
    const SCase axCases[] = {
        {Vec3(384, 384, 600), Vec3(390, 400, 0), 1000.0f},   // straight down
        {Vec3(40, 60, 60), Vec3(700, 200, 30), 1000.0f},     // low, along +x: outer loop x
        {Vec3(700, 720, 120), Vec3(300, 200, 20), 300.0f},   // towards -x -y, near far limit
        {Vec3(-200, 380, 150), Vec3(300, 380, 0), 400.0f},   // from outside the map
        {Vec3(380, 900, 40), Vec3(380, 100, 120), 1000.0f},  // looking up along -y
        {Vec3(300, 300, 30), Vec3(310, 302, 25), 120.0f},    // close and short
        {Vec3(384, 384, 80), Vec3(384, 384, 900), 1000.0f},  // at the sky
        {Vec3(300, 300, 30), Vec3(310, 302, 25), -500.0f},   // no depth left: only boxes holding the eye
    };
    for (const SCase& krCase : axCases) {
        const CCameraView xView = BlockSideView(krCase.m_vEye, krCase.m_vAt);
        CScapeBlockStore xStore;
        xStore.Reset(kiBlocks, kiBlocks);
        xStore.SetPageCount(2);
        CScapeVisibility xWalk;
        xWalk.SetCapacity(kiBlocks * kiBlocks, 64);
        SScapeWalkInput xIn;
        xIn.m_pkView = &xView;
        xIn.m_fFarDistance = krCase.m_fFar;
        xTerrain.SetChanged(true);
        ASSERT_TRUE(xWalk.Update(xTerrain, xPages, xStore, xIn));

        std::set<std::pair<int32_t, int32_t>> xListed;
        for (const CVisibleBlock& krRecord : xWalk.GetInMap()) {
            xListed.insert({krRecord.m_iX, krRecord.m_iY});
        }
        EXPECT_EQ(xListed.size(), xWalk.GetInMap().size());
        EXPECT_EQ(xListed, BlockSideBruteForce(xTerrain, xView, krCase.m_fFar, 16.0f))
            << krCase.m_vEye.x << "," << krCase.m_vEye.y << "," << krCase.m_vEye.z;
        EXPECT_EQ(xWalk.GetExamined(), kiBlocks * kiBlocks);

        // The terrain gets the visible rectangle in units.
        const YRct& krBlocks = xWalk.GetVisibleRect();
        const YRct& krUnits = xTerrain.GetVisibleRect();
        EXPECT_EQ(krUnits.left, 32 * krBlocks.left);
        EXPECT_EQ(krUnits.top, 32 * krBlocks.top);
        EXPECT_EQ(krUnits.right, 32 * krBlocks.right);
        EXPECT_EQ(krUnits.bottom, 32 * krBlocks.bottom);
    }
}

TEST(ScapeBlockSide, BuiltBlocksGoToAStartedGrassRendererOnly)
{
    tltest::CLogCapture xLog;
    CScapeGrassLink xLink;
    CBlockSideGrass xGrass;
    // No manager, then a manager without the module: skipped, logged once.
    EXPECT_FALSE(xLink.Notify(nullptr, 1, 2));
    CModuleMgr xMgr;
    EXPECT_FALSE(xLink.Notify(&xMgr, 1, 2));
    EXPECT_EQ(tltest::CLogCapture::Texts(CTerrain::kpkLogChannel).size(), 1u);

    xMgr.SetPassCount(1);
    ASSERT_TRUE(xMgr.AddModuleToPass(0, &xGrass, true));
    EXPECT_FALSE(xLink.Notify(&xMgr, 3, 4));
    xGrass.Start();
    EXPECT_TRUE(xLink.Notify(&xMgr, 5, 6));
    EXPECT_TRUE(xLink.Notify(&xMgr, 7, 0));
    EXPECT_EQ(xGrass.m_vxBuilt, (std::vector<std::pair<int32_t, int32_t>>{{5, 6}, {7, 0}}));
    EXPECT_EQ(tltest::CLogCapture::Texts(CTerrain::kpkLogChannel).size(), 1u);
}
