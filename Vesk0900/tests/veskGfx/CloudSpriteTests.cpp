/*
 * Checks the cloud sprite list against a stub host rather than a live renderer. The host supplies
 * the layer, the view, a simple perspective projection and one capture stream. Gather turns the
 * layer's clouds into entries with a depth, Sort orders them, and Render or DrawSprite writes
 * quads of four vertices and six indices into the stream. Sort and Render are fed entries by hand,
 * so neither needs Gather first. Vertices pile up in a host's stream, so the numbers a test reads
 * depend on what it drew before.
 */
#include "veskGfx/objrender/veskCloudLayer.h"
#include "veskGfx/objrender/veskCloudSprites.h"

#include "MeshStreamFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Vesk;

namespace {

// Looks along +x from the origin: a point (x, y, z) lands at
// (400 + 100 y / x, 300 - 100 z / x) with the depth x / 1000.
class CSpriteTestHost : public ICloudSpriteHost
{
public:
    CCloudLayer* GetSpriteLayer() override { return m_pxLayer; }
    uint32_t GetSpriteCloudColour() const override { return m_iColour; }
    void GetSpriteView(float& po_rfWidth, float& po_rfHeight, Vec3& po_rvEye, Vec3& po_rvTarget) const override
    {
        po_rfWidth = m_fWidth;
        po_rfHeight = 600.0f;
        po_rvEye = Vec3(0.0f, 0.0f, 0.0f);
        po_rvTarget = Vec3(10.0f, 0.0f, 0.0f);
    }
    Vec3 ProjectSpritePoint(const Vec3& p_krvWorld) const override
    {
        return Vec3(400.0f + 100.0f * p_krvWorld.y / p_krvWorld.x, 300.0f - 100.0f * p_krvWorld.z / p_krvWorld.x,
                    p_krvWorld.x / 1000.0f);
    }
    // Notes each material asked for, in order, then hands out the same stream whatever the
    // material, so sprites of different materials land in one run of vertices.
    CDXGVStream* FindSpriteStream(int32_t p_iMaterial) override
    {
        m_viMaterials.push_back(p_iMaterial);
        return m_xStream.m_xStream.Get();
    }
    CFrameStats* GetSpriteStats() override { return nullptr; }

    CCloudLayer* m_pxLayer = nullptr;
    uint32_t m_iColour = 0xFF204060u;
    float m_fWidth = 800.0f;
    meshfix::SCaptureStream m_xStream{CCloudSpriteList::kiVertexFormat, 64, 96};
    std::vector<int32_t> m_viMaterials;
};

// The index counts over all sprites drawn into this host so far: the second sprite starts at 4.
SCloudVertex SpriteVertex(const CSpriteTestHost& p_krHost, int32_t p_iIndex)
{
    SCloudVertex xVertex;
    std::memcpy(&xVertex, p_krHost.m_xStream.Vertex(p_iIndex), sizeof(xVertex));
    return xVertex;
}

// One bank at (0, 0, 0) whose clouds stand at world (2.5 x, 2.5 y, 2.5 z).
struct SSpriteScene
{
    CCloudLayer m_xLayer;
    CSpriteTestHost m_xHost;
    // The list is given the host's address and the host the layer's, so a scene must stay where it
    // was built; a copy would still point into the old one.
    CCloudSpriteList m_xList{&m_xHost};

    explicit SSpriteScene(const std::vector<SCloud>& p_krvxClouds)
    {
        m_xLayer.Init(nullptr);
        m_xLayer.Banks().emplace_back();
        m_xLayer.Banks().back().m_vxClouds = p_krvxClouds;
        m_xHost.m_pxLayer = &m_xLayer;
    }
};

SCloud SpriteCloud(float p_fX, float p_fY, float p_fSize, int32_t p_iState = SCloud::kiAlive)
{
    SCloud xCloud;
    xCloud.m_fX = p_fX;
    xCloud.m_fY = p_fY;
    xCloud.m_fSize = p_fSize;
    xCloud.m_iState = p_iState;
    xCloud.m_iMaterial = 3;
    xCloud.m_fAlpha = 0.5f;
    return xCloud;
}

}  // namespace

TEST(CloudSpriteListTest, GatherCullsBehindTheEyeAndOffTheViewport)
{
    // World x = 2.5 x cell; screen x = 400 + 100 y / x.
    SSpriteScene xScene({
        SpriteCloud(-4.0f, 0.0f, 35.0f),                     // behind
        SpriteCloud(0.02f, 0.0f, 35.0f),                     // 0.05 ahead: under 0.1
        SpriteCloud(4.0f, 0.0f, 35.0f),                      // centre
        SpriteCloud(4.0f, -18.0f, 35.0f),                    // screen x -50: its square ends at -15
        SpriteCloud(4.0f, -15.5f, 35.0f),                    // screen x 12.5: its square still reaches in
        SpriteCloud(8.0f, 0.0f, 35.0f, SCloud::kiFadedOut),  // fading clouds count too
    });
    xScene.m_xList.Gather();
    const std::vector<SCloudSprite>& krvxSprites = xScene.m_xList.GetEntries();
    ASSERT_EQ(krvxSprites.size(), 3u);
    // Entries keep the order of the clouds: the third, fifth and sixth pass. The fifth, at world
    // (10, -38.75), projects to 400 - 387.5 = 12.5. The sixth, at world x 20, has the depth 20 /
    // 1000 = 0.02.
    EXPECT_FLOAT_EQ(krvxSprites[0].m_fDepth, 0.01f);
    EXPECT_FLOAT_EQ(krvxSprites[2].m_fDepth, 0.02f);
    for (const SCloudSprite& krSprite : krvxSprites) {
        EXPECT_FLOAT_EQ(krSprite.m_fSize, 35.0f);
        EXPECT_EQ(krSprite.m_iMaterial, 3);
    }

    xScene.m_xHost.m_fWidth = 1600.0f;
    xScene.m_xList.Gather();
    ASSERT_FALSE(xScene.m_xList.GetEntries().empty());
    // The size follows the viewport width: 35 x 1600 / 800 = 70. Gather also has to replace the
    // old entries, since appending would leave 35 at index 0.
    EXPECT_FLOAT_EQ(xScene.m_xList.GetEntries()[0].m_fSize, 70.0f);

    // Without a layer the last frame's sprites stay.
    xScene.m_xHost.m_pxLayer = nullptr;
    xScene.m_xList.Gather();
    EXPECT_FALSE(xScene.m_xList.GetEntries().empty());
}

TEST(CloudSpriteListTest, SortOrdersByDepthAndKeepsEveryEntry)
{
    const std::vector<std::vector<float>> avvfCases = {
        {8.0f, 5.0f, 2.0f},
        {1.0f, 5.0f, 2.0f},
        {3.0f, 3.0f, 3.0f, 1.0f},
        {9.0f, 5.0f, 1.0f, 7.0f, 3.0f},
        {},
        {4.0f},
        {5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.0f, -1.0f, 2.0f, 2.0f, 7.0f, 0.5f, 6.0f}};
    for (const std::vector<float>& krvfDepths : avvfCases) {
        CCloudSpriteList xList(nullptr);
        for (size_t i = 0; i < krvfDepths.size(); ++i) {
            // The material slot carries the entry's original index, so entries of equal depth can
            // still be told apart after the sort.
            xList.Entries().push_back({0.0f, 0.0f, krvfDepths[i], 0.0f, 0.0f, 0.0f, static_cast<int32_t>(i)});
        }
        // Both bounds are inclusive, so an empty list passes 0 and -1, and Sort must accept that.
        xList.Sort(0, static_cast<int32_t>(krvfDepths.size()) - 1);
        std::vector<float> vfExpected = krvfDepths;
        std::sort(vfExpected.begin(), vfExpected.end());
        std::vector<int32_t> viSeen;
        ASSERT_EQ(xList.GetEntries().size(), vfExpected.size());
        for (size_t i = 0; i < vfExpected.size(); ++i) {
            EXPECT_EQ(xList.GetEntries()[i].m_fDepth, vfExpected[i]) << i;
            viSeen.push_back(xList.GetEntries()[i].m_iMaterial);
        }
        std::sort(viSeen.begin(), viSeen.end());
        for (size_t i = 0; i < viSeen.size(); ++i) {
            EXPECT_EQ(viSeen[i], static_cast<int32_t>(i)) << "an entry was lost or doubled";
        }
    }
}

TEST(CloudSpriteListTest, RenderShadesNearSpritesGreyAndFarOnesInTheCloudColour)
{
    CSpriteTestHost xHost;
    CCloudSpriteList xList(&xHost);
    xList.Entries().push_back({100.0f, 100.0f, 0.7f, 20.0f, 0.0f, 1.0f, 5});
    // The limit lies between these two depths: 0.7 is still shaded as near, 0.71 as far.
    xList.Entries().push_back({100.0f, 100.0f, 0.71f, 20.0f, 0.0f, 1.0f, 6});
    xList.Render();
    EXPECT_EQ(xHost.m_viMaterials, (std::vector<int32_t>{5, 6}));
    // Angle 0: vertex 0 lies above the centre (shade 255), 3 below (30), 1
    // and 2 beside it (157); each channel is the mean with the shade.
    const uint32_t aiNear[4] = {0xFFD7D7D7u, 0xFFA6A6A6u, 0xFFA6A6A6u, 0xFF666666u};
    // Halves are cut off: the far top vertex gets (255 + 0x20) / 2 = 143 = 0x8F in red. The near
    // row fits a fixed grey of 175: (255 + 175) / 2 = 215 = 0xD7.
    const uint32_t aiFar[4] = {0xFF8F9FAFu, 0xFF5E6E7Eu, 0xFF5E6E7Eu, 0xFF1F2F3Fu};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(SpriteVertex(xHost, i).m_iDiffuse, aiNear[i]) << i;
        EXPECT_EQ(SpriteVertex(xHost, 4 + i).m_iDiffuse, aiFar[i]) << i;
    }
    EXPECT_EQ(xHost.m_xStream.m_xStream->GetWrittenIndices(), 12u);
}

TEST(CloudSpriteListTest, DrawSpriteAlphaCornersAndIndices)
{
    const struct
    {
        float m_fAlpha;
        bool m_bDrawn;
        uint32_t m_iA;
    } axCases[] = {{0.0f, true, 0}, {-0.01f, false, 0}, {1.5f, true, 255}, {0.5f, true, 127}};
    // A fresh host per case keeps the quad at vertex 0. Alpha 0 still writes a quad while the
    // negative one writes none; 0.5 gives 127.5, cut to 127, and 1.5 is held at 255.
    for (const auto& krCase : axCases) {
        CSpriteTestHost xHost;
        CCloudSpriteList xList(&xHost);
        xList.DrawSprite(2, 10.0f, 10.0f, 0.5f, 35.0f, 0.0f, krCase.m_fAlpha, 0xFFFFFFFFu);
        EXPECT_EQ(xHost.m_xStream.m_xStream->GetWrittenVertices(), krCase.m_bDrawn ? 4u : 0u) << krCase.m_fAlpha;
        if (krCase.m_bDrawn) {
            EXPECT_EQ(SpriteVertex(xHost, 0).m_iDiffuse >> 24, krCase.m_iA) << krCase.m_fAlpha;
        }
    }

    CSpriteTestHost xHost;
    CCloudSpriteList xList(&xHost);
    // This sprite moves the one under test to vertices 4 to 7 and indices 6 to 11, so a missing
    // base offset would show.
    xList.DrawSprite(2, 0.0f, 0.0f, 0.5f, 10.0f, 0.0f, 1.0f, 0xFFFFFFFFu);
    xList.DrawSprite(2, 400.0f, 300.0f, 0.25f, 35.0f, 0.3f, 1.0f, 0xFFFFFFFFu);
    const float aafUV[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int32_t i = 0; i < 4; ++i) {
        const SCloudVertex xVertex = SpriteVertex(xHost, 4 + i);
        // The size is the distance from centre to corner, not half a side, so at angle 0 the quad
        // stands on a corner.
        EXPECT_NEAR(std::hypot(xVertex.m_fX - 400.0f, xVertex.m_fY - 300.0f), 35.0f, 1e-3f) << i;
        EXPECT_FLOAT_EQ(xVertex.m_fZ, 0.25f);
        EXPECT_FLOAT_EQ(xVertex.m_fRhw, 4.0f);
        EXPECT_EQ(xVertex.m_iSpecular, 0xFFFFFFFFu);
        EXPECT_EQ(xVertex.m_fU, aafUV[i][0]);
        EXPECT_EQ(xVertex.m_fV, aafUV[i][1]);
    }
    // Vertex 0 at (-s, -c), 3 at (+s, +c).
    EXPECT_NEAR(SpriteVertex(xHost, 4).m_fX, 400.0f - std::sin(0.3f) * 35.0f, 1e-3f);
    EXPECT_NEAR(SpriteVertex(xHost, 7).m_fY, 300.0f + std::cos(0.3f) * 35.0f, 1e-3f);
    const std::vector<uint16_t> viIndices(xHost.m_xStream.m_xBuffers.m_viIndices.begin() + 6,
                                          xHost.m_xStream.m_xBuffers.m_viIndices.begin() + 12);
    // Relative to the base these are 0, 3, 2 and 0, 1, 3: two triangles sharing the diagonal from
    // vertex 0 to vertex 3.
    EXPECT_EQ(viIndices, (std::vector<uint16_t>{4, 7, 6, 4, 5, 7}));
}
