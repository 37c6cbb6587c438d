// The forest renderer's per-tree work on a flat terrain at height 20: levels
// of detail by distance, model draws through a recording object renderer,
// the shadow pass, and the billboards written into a memory stream.
#include "veskCore/veskCamParams.h"
#include "veskCore/veskCamera.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskProjection.h"
#include "veskCore/veskVertexFormats.h"
#include "veskGfx/landscape/veskForestDraw.h"
#include "veskGfx/landscape/veskScapeBlocks.h"
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/veskTerrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace Vesk;

namespace {

// Keeps the stream's vertices and indices in plain vectors, so tests can read what was written
// without a graphics device. The vectors are never resized, which keeps pointers into them valid,
// and flushing does not erase their contents.
class CForestMemBackend : public IVStreamBackend
{
public:
    bool HasVertexBuffer() const override { return true; }
    bool HasIndexBuffer() const override { return true; }
    void* LockVertices(uint32_t p_iOffset, uint32_t, bool) override
    {
        // The offset is in bytes and so is the vector; a null result plays a lock that the device
        // refused.
        return m_bRefuse ? nullptr : m_vcVertices.data() + p_iOffset;
    }
    uint16_t* LockIndices(uint32_t p_iOffset, uint32_t, bool) override
    {
        // This offset is in bytes too, but the elements are 16 bits wide, hence the halving.
        return m_bRefuse ? nullptr : m_viIndices.data() + p_iOffset / 2;
    }
    bool UnlockVertices() override { return true; }
    bool UnlockIndices() override { return true; }
    int32_t Draw(CDXGVStream&) override { return 1; }
    void Attach(CDXGVStream&) override {}
    void Detach(CDXGVStream&) override {}

    // Room for 1024 vertices of 36 bytes; with the 2048 indices below this matches the sizes the
    // rig passes to its stream.
    std::vector<uint8_t> m_vcVertices = std::vector<uint8_t>(36 * 1024);
    std::vector<uint16_t> m_viIndices = std::vector<uint16_t>(2048);
    bool m_bRefuse = false;
};

struct SForestDrawCall
{
    int32_t m_iModel;
    int32_t m_iLevel;
    uint32_t m_iPassWords;
    Mat4 m_xMatrix;
    uint32_t m_iKey;
    float m_fWeight;
};

// Stands in for the object renderer. Mode and pass words are set before a draw, so DrawModel
// copies their current values into each record; reading them afterwards would show only the
// restored state.
class CForestModelRecorder : public IForestModels
{
public:
    void SetRenderMode(int32_t p_iLevel) override { m_iLevel = p_iLevel; }
    uint32_t GetPassWords() const override { return m_iPassWords; }
    void SetPassWords(uint32_t p_iWords) override { m_iPassWords = p_iWords; }
    void DrawModel(int32_t p_iModel, const Mat4& p_krxMatrix, SForestGfxRecord&, float p_fWeight, uint32_t p_iKey,
                   float) override
    {
        m_vxCalls.push_back({p_iModel, m_iLevel, m_iPassWords, p_krxMatrix, p_iKey, p_fWeight});
    }
    bool GetModelBox(int32_t, COBox& po_rxBox) const override
    {
        po_rxBox = m_xBox;
        return true;
    }

    int32_t m_iLevel = -1;
    // A start value other than zero shows both that the shadow pass adds its bit to the existing
    // words and that the old words come back.
    uint32_t m_iPassWords = 0x11u;
    COBox m_xBox = COBox(-1, -1, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2);
    std::vector<SForestDrawCall> m_vxCalls;
};

CCameraView ForestView(const Vec3& p_krvEye, const Vec3& p_krvAt, const Vec3& p_krvUp)
{
    CCameraParams xCamera;
    xCamera.SetLookAt(p_krvEye, p_krvAt, p_krvUp);
    xCamera.m_fFov = 1.0f;
    xCamera.m_fAspect = 1.0f;
    xCamera.m_fZNear = 0.1f;
    // The far plane lies well beyond the largest test distance of 121, so clipping there cannot be
    // why a tree is missing.
    xCamera.m_fZFar = 5000.0f;
    Mat4 xView;
    Mat4 xProjection;
    xCamera.GetMatrices(xView, xProjection);
    CCameraView xResult;
    xResult.SetEye(p_krvEye, p_krvAt);
    xResult.Update(MatIdentity(), xView, xProjection, CViewportArea{0.0f, 0.0f, 256.0f, 256.0f, 0.0f, 1.0f}, 0.0f);
    return xResult;
}

// A 4 x 4-block map at the given height with one forest cell (1, 1) that
// holds only the chosen entry; the camera looks straight down on it from
// the given height above, so the distance is exact.
struct CForestDrawRig
{
    explicit CForestDrawRig(float p_fGround = 20.0f)
    {
        // Blocks are 32 units wide, so 128 units a side match the 4 x 4 forest grid.
        m_xTerrain.InitMap(128, 128, p_fGround);
        m_xForest.Resize(4, 4);
        m_xForest.AddCell(1, 1);
        // State 0 means no tree, so clearing the 32 bytes leaves the cell empty until Place fills
        // an entry.
        std::memset(m_xForest.GetCell(1, 1)->m_aiBytes, 0, 32);
        m_pxStream = new CDXGVStream(std::make_unique<CForestMemBackend>(), kVF_PNDUV1, 4, 1024, 2048, 1, "Forest",
                                     "CrossHatch (Init)");
        m_xWriter.SetStream(m_pxStream.Get());
        for (int32_t i = 0; i < CForestDraw::kiTreeKinds; ++i) {
            // Trees count from 100 and bushes from 200, so a recorded model number tells both the
            // table and the kind.
            m_xDraw.m_axTrees[i].m_iModel = 100 + i;
        }
        for (int32_t i = 0; i < CForestDraw::kiBushKinds; ++i) {
            m_xDraw.m_axBushes[i].m_iModel = 200 + i;
        }
    }
    Vec3 Place(int32_t p_iEntry, int32_t p_iState)
    {
        // The state sits in the top three bits and the low five hold 10: state 2 gives 74. Entry n
        // is stored at byte n + 1, so 32 bytes hold entries 0 to 30.
        m_xForest.GetCell(1, 1)->m_aiBytes[1 + p_iEntry] = static_cast<uint8_t>((p_iState << 5) | 10);
        const SForestPattern& krPattern = m_xForest.GetPattern(1, 1);
        const float fX = 32.0f + krPattern.m_afX[p_iEntry];
        const float fY = 32.0f + krPattern.m_afY[p_iEntry];
        // The position is worked out from the pattern offset and the ground, and does not depend
        // on the state. A test can therefore change the state of an entry and keep using the
        // earlier position.
        return Vec3(fX, fY, m_xTerrain.GetHeight(fX, fY, false));
    }
    // Draws the cell from p_fDistance straight above the tree.
    void DrawFrom(const Vec3& p_krvTree, float p_fDistance, bool p_bShadow, bool p_bNormalCasters = false)
    {
        // The view runs along z, so up has to be another axis; y is used to keep the camera basis
        // valid.
        m_xView = ForestView(p_krvTree + Vec3(0, 0, p_fDistance), p_krvTree, Vec3(0, 1, 0));
        CForestDraw::SFrame xFrame;
        // The frame only borrows pointers to the rig's members and is rebuilt for each call.
        xFrame.m_pkView = &m_xView;
        xFrame.m_pkTerrain = &m_xTerrain;
        xFrame.m_pkForest = &m_xForest;
        xFrame.m_pxModels = &m_xModels;
        xFrame.m_pxWriter = &m_xWriter;
        xFrame.m_bShadowPass = p_bShadow;
        xFrame.m_bNormalCasters = p_bNormalCasters;
        m_xDraw.DrawCell(xFrame, 1, 1);
    }
    uint32_t PatternWord(int32_t p_iEntry) const { return m_xForest.GetPattern(1, 1).m_aiWord[p_iEntry]; }

    CTerrain m_xTerrain;
    CForestMgr m_xForest;
    CForestDraw m_xDraw;
    CForestModelRecorder m_xModels;
    // Declared before the writer, so the writer is destroyed first, while its stream still exists.
    YRefPtr<CDXGVStream> m_pxStream;
    CVStreamWriter m_xWriter;
    CCameraView m_xView;
};

const SForestVertex* ForestVertices(CVStreamWriter& p_rxWriter)
{
    // The cast holds because the rig gives its stream this backend. The result points to the first
    // vertex of the buffer, not to the start of the latest tree.
    auto* pxBackend = static_cast<CForestMemBackend*>(p_rxWriter.GetStream()->GetBackend());
    return reinterpret_cast<const SForestVertex*>(pxBackend->m_vcVertices.data());
}

const uint16_t* ForestIndices(CVStreamWriter& p_rxWriter)
{
    return static_cast<CForestMemBackend*>(p_rxWriter.GetStream()->GetBackend())->m_viIndices.data();
}

}  // namespace

TEST(ForestDraw, TreesTakeTheirLevelByDistance)
{
    // Expected result at one distance. Without shadows, 25 gives level 1, 30 gives level 2, 110 a
    // fake tree and 121 nothing. In the shadow pass a tree at 110 is drawn as a level 4 model
    // instead of a billboard.
    struct SCase
    {
        float m_fDistance;
        bool m_bShadow;
        int32_t m_iLevel;  // -1: fake tree, -2: nothing
        bool m_bNormalCasters = false;
    };
    // The shadow module may ask for the casters in their normal mode.
    const SCase kaxCases[] = {{30.0f, false, 2},   {25.0f, false, 1},       {0.5f, false, 1},
                              {110.0f, false, -1}, {121.0f, false, -2},     {110.0f, true, 4},
                              {30.0f, true, 2},    {110.0f, true, 4, true}, {30.0f, false, 2, true}};
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(testing::Message() << krCase.m_fDistance << (krCase.m_bShadow ? " shadow" : "")
                                        << (krCase.m_bNormalCasters ? " normal casters" : ""));
        // Each case gets a new rig, so recorded calls and vertex counts start from zero.
        CForestDrawRig xRig;
        const Vec3 vTree = xRig.Place(6, 2);
        xRig.DrawFrom(vTree, krCase.m_fDistance, krCase.m_bShadow, krCase.m_bNormalCasters);
        // The writer has to give its lock back before the stream's count of written vertices is
        // read.
        xRig.m_xWriter.Unlock();
        const uint32_t iWritten = xRig.m_pxStream->GetWrittenVertices();
        // A fading fake tree has three views of four vertices each.
        EXPECT_EQ(iWritten, krCase.m_iLevel == -1 ? 12u : 0u);
        ASSERT_EQ(xRig.m_xModels.m_vxCalls.size(), krCase.m_iLevel >= 0 ? 1u : 0u);
        EXPECT_EQ(xRig.m_xModels.m_iPassWords, 0x11u);  // restored
        if (krCase.m_iLevel < 0) {
            continue;
        }
        const SForestDrawCall& krCall = xRig.m_xModels.m_vxCalls[0];
        EXPECT_EQ(krCall.m_iLevel, krCase.m_iLevel);
        // The shadow pass adds bit 0x80000 to the words already set, 0x11 becoming 0x80011, unless
        // normal casters are asked for.
        EXPECT_EQ(krCall.m_iPassWords, krCase.m_bShadow && !krCase.m_bNormalCasters ? 0x80011u : 0x11u);
        EXPECT_EQ(krCall.m_fWeight, 1.0f);
        // Kind and rotation come from the entry's pattern word.
        const uint32_t iWord = xRig.PatternWord(6);
        // For example, a word of 43 gives 43 >> 1 = 21, and 21 % 5 = 1, so model 101. The rotation
        // below reads bits 4 to 6 of the same word, here 2.
        EXPECT_EQ(krCall.m_iModel, 100 + static_cast<int32_t>(((iWord >> 1) & 0x3FFFFFFFu) % 5));
        // There are eight rotations. The step is slightly less than a quarter of pi, and the exact
        // value would differ by about 0.00016 after seven steps, more than the 1e-5 tolerance
        // allows.
        const float fAngle = static_cast<float>((iWord >> 4) & 7u) * -0.785375f;
        EXPECT_NEAR(krCall.m_xMatrix.At(0, 0), std::cos(fAngle), 1e-5f);
        EXPECT_NEAR(krCall.m_xMatrix.At(0, 1), std::sin(fAngle), 1e-5f);
        // Row 3 of the matrix holds the position, with z taken from the ground height.
        EXPECT_EQ(krCall.m_xMatrix.At(3, 0), vTree.x);
        EXPECT_EQ(krCall.m_xMatrix.At(3, 2), 20.0f);
        // The key is built from whole coordinates, so they are rounded to the nearest unit rather
        // than cut.
        EXPECT_EQ(krCall.m_iKey, CForestDraw::InstanceKey(static_cast<int32_t>(std::lround(vTree.x)),
                                                          static_cast<int32_t>(std::lround(vTree.y)), 6));
    }
}

TEST(ForestDraw, KindsWithoutModelsAndBushes)
{
    // No model for the kind: a fake tree near by, nothing for state 1.
    CForestDrawRig xRig;
    for (SForestKind& rxKind : xRig.m_xDraw.m_axTrees) {
        rxKind.m_iModel = -1;
    }
    const Vec3 vTree = xRig.Place(2, 3);
    // At 30 units this would be a level 2 model; with model -1 the billboard takes its place.
    xRig.DrawFrom(vTree, 30.0f, false);
    EXPECT_TRUE(xRig.m_xModels.m_vxCalls.empty());
    xRig.m_xWriter.Unlock();
    EXPECT_EQ(xRig.m_pxStream->GetWrittenVertices(), 12u);
    // The flush sets the written count back to 0; otherwise the 12 vertices of the first tree
    // would still be counted in the next check.
    xRig.m_pxStream->Flush();
    xRig.Place(2, 1);
    xRig.DrawFrom(vTree, 30.0f, false);
    xRig.m_xWriter.Unlock();
    EXPECT_EQ(xRig.m_pxStream->GetWrittenVertices(), 0u);

    // Bushes only up to level 2; their kind is the word's low 3 bits.
    for (const float fDistance : {60.0f, 40.0f}) {
        CForestDrawRig xBushes;
        // Entry 20 draws from the bush table, whereas entries 2, 4 and 6 in the other tests are
        // trees.
        const Vec3 vBush = xBushes.Place(20, 2);
        xBushes.DrawFrom(vBush, fDistance, false);
        ASSERT_EQ(xBushes.m_xModels.m_vxCalls.size(), fDistance < 50.0f ? 1u : 0u) << fDistance;
        if (fDistance < 50.0f) {
            // Bush kinds use the bits directly without a remainder: a word of 43 gives 43 & 7 = 3,
            // so model 203.
            EXPECT_EQ(xBushes.m_xModels.m_vxCalls[0].m_iModel,
                      200 + static_cast<int32_t>(xBushes.PatternWord(20) & 7u));
            EXPECT_EQ(xBushes.m_xModels.m_vxCalls[0].m_iLevel, 2);
        }
    }
}

TEST(ForestDraw, NothingOnLowGroundOrOutOfView)
{
    // Ground at exactly 16 already counts as too low, while the rig's usual 20 does not. Both
    // distances are tried because 30 would give a model and 110 a billboard.
    CForestDrawRig xLow(16.0f);
    const Vec3 vLow = xLow.Place(4, 2);
    xLow.DrawFrom(vLow, 30.0f, false);
    xLow.DrawFrom(vLow, 110.0f, false);
    xLow.m_xWriter.Unlock();
    EXPECT_TRUE(xLow.m_xModels.m_vxCalls.empty());
    EXPECT_EQ(xLow.m_pxStream->GetWrittenVertices(), 0u);

    // The model's box, moved to the tree, is tested once the record holds one.
    CForestDrawRig xRig;
    const Vec3 vTree = xRig.Place(4, 2);
    // The kind of entry 4 depends on its pattern word, so all five records are marked; whichever
    // one is used, the box test then runs.
    xRig.m_xDraw.m_axRecords[0].m_bHasModel = true;
    xRig.m_xDraw.m_axRecords[1].m_bHasModel = true;
    xRig.m_xDraw.m_axRecords[2].m_bHasModel = true;
    xRig.m_xDraw.m_axRecords[3].m_bHasModel = true;
    xRig.m_xDraw.m_axRecords[4].m_bHasModel = true;
    // The distance of 30 would normally give a model, so the box moved 500 units aside is what
    // keeps it from being drawn.
    xRig.m_xModels.m_xBox = COBox(500, 500, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2);
    xRig.DrawFrom(vTree, 30.0f, false);
    EXPECT_TRUE(xRig.m_xModels.m_vxCalls.empty());
}

// The simple shadows' trees: every standing entry of the cells under the
// shown blocks, blocks without a cell or outside the grid give none.
TEST(ForestDraw, ShownBlocksGiveTheirStandingTrees)
{
    CForestDrawRig xRig;
    const Vec3 vFirst = xRig.Place(2, 1);
    const Vec3 vSecond = xRig.Place(20, 3);
    // State 0 is not a standing tree, so entry 7 must be missing from the result.
    xRig.Place(7, 0);
    ASSERT_TRUE(xRig.m_xForest.AddCell(2, 0));
    std::memset(xRig.m_xForest.GetCell(2, 0)->m_aiBytes, 0, 32);
    std::vector<CVisibleBlock> vxBlocks(4);
    // In order: the cell with the trees, a block without a cell, a cell with no trees, and a block
    // outside the 4 x 4 grid on both axes.
    const int16_t kaiBlocks[4][2] = {{1, 1}, {0, 0}, {2, 0}, {9, -3}};
    for (size_t i = 0; i < vxBlocks.size(); ++i) {
        vxBlocks[i] = CVisibleBlock();
        vxBlocks[i].m_iX = kaiBlocks[i][0];
        vxBlocks[i].m_iY = kaiBlocks[i][1];
    }
    std::vector<SForestShownTree> vxTrees;
    CForestDraw::CollectShownTrees(xRig.m_xTerrain, xRig.m_xForest, vxBlocks, vxTrees);
    ASSERT_EQ(vxTrees.size(), 2u);
    // Results follow the entry order within a cell, so entry 2 comes before entry 20.
    EXPECT_EQ(vxTrees[0].m_iEntry, 2);
    EXPECT_EQ(vxTrees[0].m_iState, 1);
    EXPECT_EQ(vxTrees[0].m_vPos.x, vFirst.x);
    EXPECT_EQ(vxTrees[0].m_vPos.y, vFirst.y);
    EXPECT_EQ(vxTrees[0].m_vPos.z, vFirst.z);
    EXPECT_EQ(vxTrees[1].m_iEntry, 20);
    EXPECT_EQ(vxTrees[1].m_iState, 3);
    EXPECT_EQ(vxTrees[1].m_vPos.z, vSecond.z);
}

TEST(ForestDraw, InstanceKeyIsUnsigned)
{
    struct SCase
    {
        int32_t m_iX, m_iY, m_iEntry;
        uint32_t m_iKey;
    };
    // The key packs y in 12 bits, x in the next 12 and the entry in 7, then doubles that and adds
    // 1. It is thus odd and never 0: (1, 2, 3) gives 4098 * 128 + 3 = 524547, then 1049095. The
    // last case needs bit 31, where signed arithmetic would overflow.
    const SCase kaxCases[] = {{0, 0, 0, 1u},
                              {1, 2, 3, (((2u | (1u << 12)) << 7) | 3u) * 2u + 1u},
                              {4095, 4095, 30, (((4095u | (4095u << 12)) << 7) | 30u) * 2u + 1u},
                              {4095, 7, 127, 0xFFF007FFu}};
    for (const SCase& krCase : kaxCases) {
        EXPECT_EQ(CForestDraw::InstanceKey(krCase.m_iX, krCase.m_iY, krCase.m_iEntry), krCase.m_iKey);
    }
}

TEST(ForestDraw, FadingBillboards)
{
    CForestDrawRig xRig;
    const Vec3 vPos(40.0f, 40.0f, 20.0f);
    // Each kind owns three images in a row, two side views and a top view, starting at kind * 3.
    const int32_t iKind = 3;  // images 9, 10, 11
    const SForestKind& krKind = xRig.m_xDraw.m_axTrees[iKind];

    // Looking level along +x: the side views span y, the top view is absent.
    ASSERT_TRUE(xRig.m_xDraw.AddFakeTree(xRig.m_xWriter, false, iKind, vPos, Vec3(50, 0, 0), 5.0f, 5.0f));
    ASSERT_EQ(xRig.m_xWriter.GetVerticesUsed(), 12u);
    ASSERT_EQ(xRig.m_xWriter.GetIndicesUsed(), 18u);
    const SForestVertex* pkV = ForestVertices(xRig.m_xWriter);
    // The sizes scale by 5 * 0.15 = 0.75 for the width and 5 * 0.2 = 1 for the height.
    const float fHalf = krKind.m_fWidth * 5.0f * 0.15f * 0.5f;
    EXPECT_FLOAT_EQ(std::fabs(pkV[1].m_fY - pkV[0].m_fY), 2.0f * fHalf);
    EXPECT_FLOAT_EQ(pkV[2].m_fZ - pkV[0].m_fZ, krKind.m_fHeight * 5.0f * 0.2f);
    // The first side view fades by the x part and the second by the y part of a vector across the
    // view. Looking along x, that vector lies along y, so the first view vanishes and the second
    // is opaque.
    EXPECT_EQ(pkV[0].m_iColor >> 24, 0u);    // |v.x| = 0
    EXPECT_EQ(pkV[4].m_iColor >> 24, 255u);  // |v.y| = 1
    EXPECT_EQ(pkV[0].m_iColor & 0xFFFFFFu, 0xFFFFFFu);
    // Image 9 at column 1, row 2; image 10 at column 2; image 11 on top.
    EXPECT_FLOAT_EQ(pkV[0].m_fU, 0.25f);
    // Image 9 is 2 * 4 + 1 in a 4 x 4 texture, so row 2 runs from 0.5 to 0.75. Vertex 0 is at the
    // foot and takes the larger value, vertex 3 at the top the smaller one.
    EXPECT_FLOAT_EQ(pkV[0].m_fV, 0.75f);
    EXPECT_FLOAT_EQ(pkV[3].m_fU, 0.5f);
    EXPECT_FLOAT_EQ(pkV[3].m_fV, 0.5f);
    EXPECT_FLOAT_EQ(pkV[4].m_fU, 0.5f);
    EXPECT_FLOAT_EQ(pkV[8].m_fU, 0.75f);
    // The top view still takes its four vertices, but they share one x and y, so it covers no
    // area.
    for (int32_t i = 8; i < 12; ++i) {
        EXPECT_EQ(pkV[i].m_fX, vPos.x);
        EXPECT_EQ(pkV[i].m_fY, vPos.y);
    }
    // Each view repeats the pattern 1, 3, 0, 3, 2, 0, with 4 added for every view before it.
    const uint16_t kaiExpected[18] = {1, 3, 0, 3, 2, 0, 5, 7, 4, 7, 6, 4, 9, 11, 8, 11, 10, 8};
    EXPECT_EQ(std::memcmp(ForestIndices(xRig.m_xWriter), kaiExpected, sizeof(kaiExpected)), 0);

    // Straight down: side views of no width, the top view at full size,
    // indices counted from where this tree's vertices start.
    ASSERT_TRUE(xRig.m_xDraw.AddFakeTree(xRig.m_xWriter, false, iKind, vPos, Vec3(0, 0, -50), 5.0f, 5.0f));
    // Nothing was flushed in between, so the second tree follows the 12 vertices of the first.
    const SForestVertex* pkDown = ForestVertices(xRig.m_xWriter) + 12;
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(pkDown[i].m_fX, vPos.x);
        EXPECT_EQ(pkDown[i].m_fY, vPos.y);
    }
    EXPECT_FLOAT_EQ(pkDown[9].m_fX - pkDown[8].m_fX, krKind.m_fWidth * 5.0f * 0.15f);
    EXPECT_FLOAT_EQ(pkDown[10].m_fY - pkDown[8].m_fY, krKind.m_fDepth * 5.0f * 0.15f);
    // The top view lies flat at 0.66 of the kind's height above the ground, not at the tip.
    EXPECT_FLOAT_EQ(pkDown[8].m_fZ, vPos.z + 0.66f * krKind.m_fHeight);
    EXPECT_EQ(ForestIndices(xRig.m_xWriter)[18], 13);

    // State 1 adds nothing; neither does a refused lock.
    EXPECT_FALSE(xRig.m_xDraw.AddFakeTree(xRig.m_xWriter, true, iKind, vPos, Vec3(50, 0, 0), 5.0f, 5.0f));
    EXPECT_EQ(xRig.m_xWriter.UnlockAndFlush(), 1);
    // Refusing starts after the flush, when the writer holds no lock and the next tree has to ask
    // for one. The failed call must leave the vertex count at 0.
    static_cast<CForestMemBackend*>(xRig.m_pxStream->GetBackend())->m_bRefuse = true;
    EXPECT_FALSE(xRig.m_xDraw.AddFakeTree(xRig.m_xWriter, false, iKind, vPos, Vec3(50, 0, 0), 5.0f, 5.0f));
    EXPECT_EQ(xRig.m_xWriter.GetVerticesUsed(), 0u);
}

TEST(ForestDraw, PlainBillboardsPickOneViewByPosition)
{
    // One position and the side image it should choose. The sums are 2035960, which is even and
    // gives image 0, and 2051628.5, which must round up to the odd 2051629 for image 1. Rounding
    // halves to even would give 2051628 and the wrong image.
    struct SCase
    {
        Vec3 m_vPos;
        int32_t m_iImage;
    };
    // 40 x 31337 + 40 x 19562 is even; 40.5 x 31337 ends in .5 and rounds odd.
    const SCase kaxCases[] = {{Vec3(40.0f, 40.0f, 20.0f), 0}, {Vec3(40.5f, 40.0f, 20.0f), 1}};
    for (const SCase& krCase : kaxCases) {
        CForestDrawRig xRig;
        // Without fading, one side view and the top view are written, hence 8 vertices and 12
        // indices instead of 12 and 18.
        xRig.m_xDraw.m_xSettings.m_bFadeBillboards = false;
        ASSERT_TRUE(xRig.m_xDraw.AddFakeTree(xRig.m_xWriter, false, 0, krCase.m_vPos, Vec3(50, 0, 0), 5.0f, 5.0f));
        xRig.m_xWriter.Unlock();
        EXPECT_EQ(xRig.m_pxStream->GetWrittenVertices(), 8u);
        EXPECT_EQ(xRig.m_pxStream->GetWrittenIndices(), 12u);
        const SForestVertex* pkV = ForestVertices(xRig.m_xWriter);
        // Kind 0 starts at image 0, so the two side images begin at 0 and 0.25 across the texture.
        EXPECT_FLOAT_EQ(pkV[0].m_fU, 0.25f * static_cast<float>(krCase.m_iImage));
        // Plain billboards stay fully opaque white whatever the view direction.
        EXPECT_EQ(pkV[0].m_iColor, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(pkV[4].m_fU, 0.5f);  // the top view, image 2
        const uint16_t kaiExpected[12] = {1, 3, 0, 3, 2, 0, 5, 7, 4, 7, 6, 4};
        EXPECT_EQ(std::memcmp(ForestIndices(xRig.m_xWriter), kaiExpected, sizeof(kaiExpected)), 0);
    }
}
