// The above-water meshes of the water reflection: which blocks get one,
// the clipped surface they hold, their instance keys and vertex layout.
#include "veskGfx/landscape/veskScapeReflection.h"
#include "veskGfx/veskTerrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// An 8 x 4-block map at height 10: block column 1 rises along x from 10 to
// 30, columns 2 to 6 stand at 30, column 7 at 10 again, so that column 6
// ends in a cliff at its edge.
void ReflTerrain(CTerrain& po_rxTerrain)
{
    ASSERT_TRUE(po_rxTerrain.InitMap(8 * 32, 4 * 32, 10.0f));
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t j = 0; j < 16; ++j) {
            for (int32_t i = 0; i < 16; ++i) {
                po_rxTerrain.SetSampleHeight(1, y, i, j, 10.0f + static_cast<float>(i) * 20.0f / 15.0f);
                for (int32_t x = 2; x <= 6; ++x) {
                    po_rxTerrain.SetSampleHeight(x, y, i, j, 30.0f);
                }
            }
        }
    }
    po_rxTerrain.ResetBlockHeightCaches();
}

// The mesh's area seen from above.
float ReflArea(const CAboveWaterMesh& p_krMesh)
{
    float fArea = 0.0f;
    for (size_t i = 0; i + 2 < p_krMesh.m_viIndices.size(); i += 3) {
        const Vec3& a = p_krMesh.m_vxPoints[p_krMesh.m_viIndices[i]];
        const Vec3& b = p_krMesh.m_vxPoints[p_krMesh.m_viIndices[i + 1]];
        const Vec3& c = p_krMesh.m_vxPoints[p_krMesh.m_viIndices[i + 2]];
        fArea += 0.5f * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    }
    return fArea;
}

}  // namespace

TEST(ScapeReflection, BlocksNearTheWaterLineGetMeshes)
{
    CTerrain xTerrain;
    ReflTerrain(xTerrain);
    CAboveWaterMeshes xMeshes;
    xMeshes.Build(xTerrain);
    // Column 0 lies below 16, column 1 crosses it, column 2 lies above next
    // to it, columns 3 and 4 lie above with no crossing neighbour; column
    // 6's last quads fall from 30 to the 10 of column 7 (a drawn surface
    // that crosses 16 though its own samples do not), and 5 is next to it.
    const bool abWanted[8] = {false, true, true, false, false, true, true, false};
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            const CAboveWaterMesh* pkMesh = xMeshes.Get(x, y);
            ASSERT_NE(pkMesh, nullptr);
            EXPECT_EQ(pkMesh->m_bPresent, abWanted[x]) << x << "," << y;
            EXPECT_EQ(pkMesh->m_vxPoints.empty(), !abWanted[x]) << x << "," << y;
        }
    }
    EXPECT_EQ(xMeshes.NumPresent(), 16);
    EXPECT_EQ(xMeshes.Get(8, 0), nullptr);
    EXPECT_EQ(xMeshes.Get(0, -1), nullptr);
    xMeshes.Clear();
    EXPECT_TRUE(xMeshes.IsEmpty());
    EXPECT_EQ(xMeshes.Get(1, 1), nullptr);
    // No map: nothing to build.
    CTerrain xEmpty;
    xMeshes.Build(xEmpty);
    EXPECT_TRUE(xMeshes.IsEmpty());
}

TEST(ScapeReflection, MeshesHoldTheSurfaceAbove16)
{
    CTerrain xTerrain;
    ReflTerrain(xTerrain);
    CAboveWaterMeshes xMeshes;
    xMeshes.Build(xTerrain);
    // The plateau block whole, half a unit down; the ramp from where its
    // height less 0.5 reaches 16 (x = 41.75) to its end, the cliff block up
    // to where its last quads fall through 16.5 (x = 223.35), each within
    // a band of the smallest pieces along the water line.
    struct SCase
    {
        int32_t m_iX;
        float m_fArea;
        float m_fTolerance;
    };
    for (const SCase& krCase : {SCase{2, 1024.0f, 0.01f}, SCase{1, (64.0f - 41.75f) * 32.0f, 24.0f},
                                SCase{6, (223.35f - 192.0f) * 32.0f, 24.0f}}) {
        SCOPED_TRACE(krCase.m_iX);
        const CAboveWaterMesh& krMesh = *xMeshes.Get(krCase.m_iX, 1);
        ASSERT_EQ(krMesh.m_viIndices.size() % 3, 0u);
        EXPECT_NEAR(ReflArea(krMesh), krCase.m_fArea, krCase.m_fTolerance);
        const float fX0 = 32.0f * static_cast<float>(krCase.m_iX);
        for (const Vec3& krvPoint : krMesh.m_vxPoints) {
            EXPECT_GE(krvPoint.z, kfScapeReflectionLevel);
            EXPECT_LE(krvPoint.z, 29.5f + 1e-4f);
            EXPECT_TRUE(krvPoint.x >= fX0 && krvPoint.x <= fX0 + 32.0f && krvPoint.y >= 32.0f && krvPoint.y <= 64.0f)
                << krvPoint.x << "," << krvPoint.y;
        }
        for (uint16_t iIndex : krMesh.m_viIndices) {
            ASSERT_LT(iIndex, krMesh.m_vxPoints.size());
        }
        // Shared points are merged: no two lie closer than the merge distance.
        for (size_t i = 0; i < krMesh.m_vxPoints.size(); ++i) {
            for (size_t k = i + 1; k < krMesh.m_vxPoints.size(); ++k) {
                ASSERT_GE(LengthSq(krMesh.m_vxPoints[i] - krMesh.m_vxPoints[k]), 0.1f) << i << " " << k;
            }
        }
    }
    // The plateau's 8 x 8 squares share their corners.
    EXPECT_EQ(xMeshes.Get(2, 1)->m_vxPoints.size(), 81u);
    EXPECT_EQ(xMeshes.Get(2, 1)->m_viIndices.size(), 384u);
}

TEST(ScapeReflection, AnEditBuildsTheReachedMeshesAsANewBuildWould)
{
    CTerrain xTerrain;
    ReflTerrain(xTerrain);
    CAboveWaterMeshes xMeshes;
    xMeshes.Build(xTerrain);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            xMeshes.Get(x, y)->m_bRefill = false;
        }
    }
    // Block (4, 1) sinks to 10: a hole in the plateau.
    xTerrain.AddBlockHeight(4, 1, -20.0f);
    xTerrain.ResetBlockHeightCaches();
    YRectList xRects;
    xRects.AddRect(4, 1, 5, 2);
    xMeshes.RebuildChanged(xTerrain, xRects);
    CAboveWaterMeshes xFresh;
    xFresh.Build(xTerrain);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const CAboveWaterMesh& krSeen = *xMeshes.Get(x, y);
            const CAboveWaterMesh& krWanted = *xFresh.Get(x, y);
            EXPECT_EQ(krSeen.m_bPresent, krWanted.m_bPresent);
            EXPECT_EQ(krSeen.m_viIndices, krWanted.m_viIndices);
            ASSERT_EQ(krSeen.m_vxPoints.size(), krWanted.m_vxPoints.size());
            for (size_t i = 0; i < krSeen.m_vxPoints.size(); ++i) {
                EXPECT_EQ(LengthSq(krSeen.m_vxPoints[i] - krWanted.m_vxPoints[i]), 0.0f);
            }
            // Only rebuilt meshes ask for their instances to be refilled.
            const bool bReached = x >= 2 && x <= 5 && y <= 2;
            EXPECT_EQ(krSeen.m_bRefill, bReached && krSeen.m_bPresent);
        }
    }
    EXPECT_TRUE(xMeshes.Get(3, 1)->m_bPresent);
    // A map of another size is built anew on next use.
    ASSERT_TRUE(xTerrain.InitMap(64, 64, 20.0f));
    xMeshes.RebuildChanged(xTerrain, xRects);
    EXPECT_TRUE(xMeshes.IsEmpty());
}

TEST(ScapeReflection, TheClipperKeepsWhatLiesAbove)
{
    struct SCase
    {
        const char* m_pkName;
        Vec3 m_avTriangle[3];
        int32_t m_iDepth;
        size_t m_iPoints;
        size_t m_iIndices;
    };
    const SCase axCases[] = {
        {"below", {Vec3(0, 0, 15), Vec3(4, 0, 15), Vec3(0, 4, 15.9f)}, 0, 0, 0},
        {"above", {Vec3(0, 0, 16), Vec3(4, 0, 17), Vec3(0, 4, 20)}, 0, 3, 3},
        // Small enough to keep whole, the low corner lifted onto 16.
        {"small crossing", {Vec3(0, 0, 15.9f), Vec3(0.3f, 0, 16.1f), Vec3(0, 0.3f, 16.1f)}, 0, 3, 3},
        {"too deep", {Vec3(0, 0, 10), Vec3(4, 0, 20), Vec3(0, 4, 20)}, 14, 3, 3},
    };
    CAboveWaterBuilder xBuilder;
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkName);
        xBuilder.Clear();
        xBuilder.Clip(krCase.m_avTriangle[0], krCase.m_avTriangle[1], krCase.m_avTriangle[2], krCase.m_iDepth);
        EXPECT_EQ(xBuilder.Points().size(), krCase.m_iPoints);
        EXPECT_EQ(xBuilder.Indices().size(), krCase.m_iIndices);
        for (const Vec3& krvPoint : xBuilder.Points()) {
            EXPECT_GE(krvPoint.z, 16.0f);
        }
    }
    // A large crossing triangle is split: more than one piece, each above
    // or at the line.
    xBuilder.Clear();
    xBuilder.Clip(Vec3(0, 0, 10), Vec3(4, 0, 20), Vec3(0, 4, 20), 0);
    EXPECT_GT(xBuilder.Indices().size(), 3u);
    // Points within the merge distance are one.
    xBuilder.Clear();
    xBuilder.Emit(Vec3(0, 0, 20), Vec3(1, 0, 20), Vec3(0, 1, 20));
    xBuilder.Emit(Vec3(1.5f, 0, 20), Vec3(0.1f, 0.1f, 20), Vec3(1, 1, 20));
    EXPECT_EQ(xBuilder.Points().size(), 5u);
    EXPECT_EQ(xBuilder.Indices(), (std::vector<uint16_t>{0, 1, 2, 3, 0, 4}));
}

TEST(ScapeReflection, MoreThan16BitsOfPointsOverflow)
{
    CAboveWaterBuilder xBuilder;
    for (int32_t i = 0; i < kiScapeReflectionMaxPoints / 3; ++i) {
        const float fX = static_cast<float>(i);
        xBuilder.Emit(Vec3(fX, 0, 20), Vec3(fX, 1, 20), Vec3(fX, 2, 20));
    }
    EXPECT_FALSE(xBuilder.IsOverflowed());
    EXPECT_EQ(static_cast<int32_t>(xBuilder.Points().size()), kiScapeReflectionMaxPoints);
    xBuilder.Emit(Vec3(0, 5, 20), Vec3(0, 6, 20), Vec3(0, 7, 20));
    EXPECT_TRUE(xBuilder.IsOverflowed());
    EXPECT_EQ(static_cast<int32_t>(xBuilder.Indices().size()), kiScapeReflectionMaxPoints);
    xBuilder.Clear();
    EXPECT_FALSE(xBuilder.IsOverflowed());
}

TEST(ScapeReflection, KeysAndTheVisibleRectangle)
{
    EXPECT_EQ(ScapeReflectionKey(0, 0), 0xFFu);
    EXPECT_EQ(ScapeReflectionKey(1, 2), 0x1002FFu);
    EXPECT_EQ(ScapeReflectionKey(127, 5), 0x7F005FFu);
    struct SCase
    {
        YRct m_xRect;
        bool m_bDrawn;
    };
    const SCase axCases[] = {
        {YRct(0, 0, 2, 4), false},                              // 3 x 5 blocks
        {YRct(3, 3, 7, 7), true},                               // 5 x 5
        {YRct(0, 0, 16, 0), false}, {YRct(7, 7, 0, 0), false},  // inverted: nothing in view
        {YRct(7, 0, 0, 7), false},
    };
    for (const SCase& krCase : axCases) {
        EXPECT_EQ(ScapeReflectionRectLargeEnough(krCase.m_xRect), krCase.m_bDrawn)
            << krCase.m_xRect.left << "," << krCase.m_xRect.top << " " << krCase.m_xRect.right << ","
            << krCase.m_xRect.bottom;
    }
}

TEST(ScapeReflection, VerticesAreWrittenAsPositionNormalAndUV)
{
    CAboveWaterMesh xMesh;
    xMesh.m_bPresent = true;
    xMesh.m_vxPoints = {Vec3(1, 2, 16), Vec3(3, 4, 17), Vec3(5, 6, 18)};
    xMesh.m_viIndices = {0, 2, 1};
    // A guard word after each array catches writes past them.
    const float kfGuard = -12345.0f;
    std::vector<float> vfVertices(3 * 8 + 1, kfGuard);
    std::vector<uint16_t> viIndices(3 + 1, 0xBEEF);
    ASSERT_TRUE(WriteAboveWaterMesh(xMesh, vfVertices.data(), viIndices.data(), 100));
    const std::vector<float> vfWanted = {1, 2, 16, 0, 0, 1,  0, 1, 3, 4, 17, 0,      0,
                                         1, 0, 1,  5, 6, 18, 0, 0, 1, 0, 1,  kfGuard};
    EXPECT_EQ(vfVertices, vfWanted);
    EXPECT_EQ(viIndices, (std::vector<uint16_t>{100, 102, 101, 0xBEEF}));
    // Indices that would pass 16 bits are refused before anything is written.
    std::vector<uint16_t> viUntouched(4, 7);
    EXPECT_FALSE(WriteAboveWaterMesh(xMesh, vfVertices.data(), viUntouched.data(), 65534));
    EXPECT_FALSE(WriteAboveWaterMesh(xMesh, vfVertices.data(), viUntouched.data(), -1));
    EXPECT_EQ(viUntouched, (std::vector<uint16_t>(4, 7)));
    EXPECT_TRUE(WriteAboveWaterMesh(xMesh, vfVertices.data(), viIndices.data(), 65533));
}
