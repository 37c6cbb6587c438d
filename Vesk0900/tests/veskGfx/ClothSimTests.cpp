/*
 * Checks the cloth simulation step by step: constraint building, forces, collision, constraint
 * solving, whole steps and the settings behind them. CClothSubFixture packs a sub-mesh into one
 * byte buffer that Init and Step read, and the tests then set particles directly or compare them
 * with values worked out by hand. A slow reference search gives the constraint list that the
 * faster build has to match, in order and bit for bit. Settings and the random generator belong to
 * the process, so ClothSimTest saves and restores the settings around each test. A new simulation
 * draws its counter and frequency offset at random, so tests that depend on the wind measure it,
 * fix the offset or set the amplitude to 0.
 */
#include "veskCore/veskGeometry.h"
#include "veskGfx/objrender/veskClothSim.h"
#include "veskGfx/veskFOWLandscape.h"
#include "veskGfx/veskObjRecords.h"
#include "yem/yEvtSource.h"
#include "yem/yRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace Vesk;

namespace {

using ClothTris = std::vector<std::array<uint16_t, 3>>;

// A cloth sub-mesh with its records and triangle lists in one buffer.
class CClothSubFixture
{
public:
    // The buffer holds the sub-mesh head, the vertex records, one byte of shift, the first
    // triangle list and then the second. The shift takes the 16-bit indices off the records'
    // alignment, so a reader has to cope with unaligned ones. The four extra bytes in the size
    // cover it.
    CClothSubFixture(uint32_t p_iVertices, int32_t p_iRecordBytes, const ClothTris& p_krTris,
                     const ClothTris& p_krSecond = {}, const std::vector<int32_t>& p_krPinned = {})
        : m_vcBytes(sizeof(SClothSub) + p_iVertices * p_iRecordBytes + 6 * (p_krTris.size() + p_krSecond.size()) + 4)
    {
        uint8_t* pcRecords = m_vcBytes.data() + sizeof(SClothSub);
        for (const int32_t iPinned : p_krPinned) {
            // Byte 5 of a record marks a pinned vertex; the rest of the record stays zero.
            pcRecords[iPinned * p_iRecordBytes + 5] = 1;
        }
        uint8_t* pcTris = pcRecords + p_iVertices * p_iRecordBytes + 1;
        uint8_t* pcSecond = pcTris + 6 * p_krTris.size();
        // An empty vector may return a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!p_krTris.empty()) {
            std::memcpy(pcTris, p_krTris.data(), 6 * p_krTris.size());
        }
        if (!p_krSecond.empty()) {
            std::memcpy(pcSecond, p_krSecond.data(), 6 * p_krSecond.size());
        }
        SClothSub& rxSub = Sub();
        // Each triangle count is stored twice, in the sub-mesh and in its list, and the two are
        // kept equal here.
        rxSub.m_iVertexCount = p_iVertices;
        rxSub.m_iTriangleCount = static_cast<uint32_t>(p_krTris.size());
        rxSub.m_iSecondCount = static_cast<uint32_t>(p_krSecond.size());
        rxSub.m_iStride = static_cast<uint32_t>(p_iRecordBytes);
        rxSub.m_xVertices.Set(pcRecords);
        rxSub.m_xTriangles.m_xFirst.Set(pcTris);
        rxSub.m_xTriangles.m_iCount = static_cast<int32_t>(p_krTris.size());
        rxSub.m_xSecondTriangles.m_xFirst.Set(pcSecond);
        rxSub.m_xSecondTriangles.m_iCount = static_cast<int32_t>(p_krSecond.size());
    }

    SClothSub& Sub() { return *reinterpret_cast<SClothSub*>(m_vcBytes.data()); }

private:
    std::vector<uint8_t> m_vcBytes;
};

// Ground at 0 for x < 5 and at 1 from there on; every query is kept.
class CClothStepGround : public IFOWTerrain
{
public:
    int32_t GetBlocksX() const override { return 1; }
    int32_t GetBlocksY() const override { return 1; }
    float GetGroundHeight(float p_fX, float p_fY) const override
    {
        // Recorded from a const method, hence the mutable list. A test can then prove that no
        // height was asked for, not just that nothing moved.
        m_vxQueries.emplace_back(p_fX, p_fY, 0.0f);
        return p_fX < 5.0f ? 0.0f : 1.0f;
    }
    CEvtSource& GetTerrainEvents() override { return m_xEvents; }

    mutable std::vector<Vec3> m_vxQueries;

private:
    CEvtSource m_xEvents;
};

// The settings are the process's: each test starts from the defaults and
// leaves them as it found them.
class ClothSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_xSaved = CClothSim::Settings();
        CClothSim::Settings() = SClothSettings();
    }
    void TearDown() override { CClothSim::Settings() = m_xSaved; }

    SClothSettings m_xSaved;
};

// The searches as the simulation's description gives them: quadratic, the
// reference for the edge-indexed build.
void ClothReferenceAdd(std::vector<SClothConstraint>& p_rvxOut, const std::vector<Vec3>& p_krvPos, int32_t p_iA,
                       int32_t p_iB, float p_fK)
{
    // Ordering the pair makes (a, b) and (b, a) one constraint. The first entry wins with its
    // stiffness: a pair already stored as an edge at 0.3 is not added again as a bend at 0.5. A
    // vertex paired with itself is kept, with rest length 0.
    const int32_t iLo = std::min(p_iA, p_iB), iHi = std::max(p_iA, p_iB);
    for (const SClothConstraint& krC : p_rvxOut) {
        if (krC.m_iFirst == iLo && krC.m_iSecond == iHi) {
            return;
        }
    }
    p_rvxOut.push_back({iLo, iHi, p_fK, LengthSq(p_krvPos[p_iA] - p_krvPos[p_iB])});
}

void ClothReferenceBuild(std::vector<SClothConstraint>& p_rvxOut, const ClothTris& p_krTris, bool p_bBends,
                         const std::vector<Vec3>& p_krvPos)
{
    // The order of the output counts, since the lists are compared index by index: for each
    // triangle the edges ab, ac and bc, then its bends in the order of the other triangles.
    for (const auto& krT : p_krTris) {
        const int32_t a = krT[0], b = krT[1], c = krT[2];
        ClothReferenceAdd(p_rvxOut, p_krvPos, a, b, 0.3f);
        ClothReferenceAdd(p_rvxOut, p_krvPos, a, c, 0.3f);
        ClothReferenceAdd(p_rvxOut, p_krvPos, b, c, 0.3f);
        if (!p_bBends) {
            continue;
        }
        for (const auto& krO : p_krTris) {
            auto fnIn = [&krO](int32_t v) { return v == krO[0] || v == krO[1] || v == krO[2]; };
            const bool bA = fnIn(a), bB = fnIn(b), bC = fnIn(c);
            // Exactly two shared corners mean a common edge. An ordinary triangle meets itself
            // with three and is skipped, so the inner loop needs no index test.
            if (int32_t(bA) + int32_t(bB) + int32_t(bC) != 2) {
                continue;
            }
            // d is the corner off the shared edge and s0, s1 are its ends. For {0, 1, 2} against
            // {1, 3, 2} only b and c are shared, so d = 0, s0 = 1 and s1 = 2, and the loop below
            // finds e = 3: the bend 0 to 3.
            const int32_t d = (bA && bB) ? c : ((bA && bC) ? b : a);
            const int32_t s0 = (bA && bB) ? a : ((bA && bC) ? a : b);
            const int32_t s1 = (bA && bB) ? b : c;
            // e stays 0 when the other triangle has no corner off the shared edge, as {1, 2, 2}
            // has none. Random meshes can contain such triangles, and the simulation's build has
            // to give the same pair for them.
            int32_t e = 0;
            for (const int32_t v : krO) {
                if (v != s0 && v != s1) {
                    e = v;
                    break;
                }
            }
            ClothReferenceAdd(p_rvxOut, p_krvPos, d, e, 0.5f);
        }
    }
}

void ClothExpectSameConstraints(const std::vector<SClothConstraint>& p_krvxA,
                                const std::vector<SClothConstraint>& p_krvxB)
{
    // A fatal check, because the loop indexes both lists by the size of the first.
    ASSERT_EQ(p_krvxA.size(), p_krvxB.size());
    for (size_t i = 0; i < p_krvxA.size(); ++i) {
        EXPECT_EQ(p_krvxA[i].m_iFirst, p_krvxB[i].m_iFirst) << i;
        EXPECT_EQ(p_krvxA[i].m_iSecond, p_krvxB[i].m_iSecond) << i;
        EXPECT_EQ(p_krvxA[i].m_fStiffness, p_krvxB[i].m_fStiffness) << i;
        EXPECT_EQ(p_krvxA[i].m_fRestSq, p_krvxB[i].m_fRestSq) << i;
    }
}

ClothTris ClothGrid(int32_t p_iSide)
{
    ClothTris vxTris;
    for (int32_t y = 0; y + 1 < p_iSide; ++y) {
        for (int32_t x = 0; x + 1 < p_iSide; ++x) {
            // Each cell is cut into two triangles along the same diagonal. A side of 2 gives {0,
            // 1, 2} and {1, 3, 2}, the pair that several tests write out by hand.
            const auto i = static_cast<uint16_t>(y * p_iSide + x);
            const auto iSide = static_cast<uint16_t>(p_iSide);
            vxTris.push_back({i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + iSide)});
            vxTris.push_back(
                {static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + iSide + 1), static_cast<uint16_t>(i + iSide)});
        }
    }
    return vxTris;
}

std::vector<Vec3> ClothGridPositions(int32_t p_iSide)
{
    std::vector<Vec3> vvPos;
    for (int32_t i = 0; i < p_iSide * p_iSide; ++i) {
        // Spacing differs in x and y, and z cycles through 10, 11 and 12, so that edges get
        // different rest lengths. A side of 2 puts the corners at heights 10, 11, 12 and 10.
        vvPos.emplace_back(float(i % p_iSide), float(i / p_iSide) * 1.5f, 10.0f + float(i % 3));
    }
    return vvPos;
}

TEST_F(ClothSimTest, EdgeIndexedInitGivesTheQuadraticSearchesListExactly)
{
    struct SMesh
    {
        const char* m_pkName;
        uint32_t m_iVertices;
        ClothTris m_xTris;
        ClothTris m_xSecond;
    };
    std::vector<SMesh> vxMeshes;
    // The second list mostly repeats pairs: 0-17 and 17-34 are already bends of the grid, 5-6 and
    // 6-7 already edges. Only 0-34 and 5-7 are new, so the test also covers duplicates across the
    // two lists.
    vxMeshes.push_back({"grid 16 x 16", 256, ClothGrid(16), {{0, 17, 34}, {5, 6, 7}}});
    // A fixed seed, and a generator whose sequence the standard defines, give the same meshes on
    // each run, so a failure can be repeated.
    std::mt19937 xGen(7);
    for (int32_t m = 0; m < 6; ++m) {
        // Small vertex counts so triangles repeat edges and corners.
        const uint32_t iVertices = 4 + 3 * static_cast<uint32_t>(m);
        ClothTris vxTris, vxSecond;
        for (int32_t t = 0; t < 40; ++t) {
            vxTris.push_back({static_cast<uint16_t>(xGen() % iVertices), static_cast<uint16_t>(xGen() % iVertices),
                              static_cast<uint16_t>(xGen() % iVertices)});
        }
        for (int32_t t = 0; t < 5; ++t) {
            vxSecond.push_back({static_cast<uint16_t>(xGen() % iVertices), static_cast<uint16_t>(xGen() % iVertices),
                                static_cast<uint16_t>(xGen() % iVertices)});
        }
        vxMeshes.push_back({"random", iVertices, vxTris, vxSecond});
    }
    for (const SMesh& krMesh : vxMeshes) {
        SCOPED_TRACE(krMesh.m_pkName);
        std::vector<Vec3> vvPos = ClothGridPositions(16);
        vvPos.resize(krMesh.m_iVertices);
        // Both record sizes have to give the same list, so a stride mixed up with the position of
        // the triangles would show.
        for (const int32_t iRecordBytes : {8, 16}) {
            CClothSubFixture xFix(krMesh.m_iVertices, iRecordBytes, krMesh.m_xTris, krMesh.m_xSecond);
            CClothSim xSim;
            ASSERT_TRUE(xSim.Init(xFix.Sub(), iRecordBytes, vvPos.data(), int32_t(vvPos.size())));
            std::vector<SClothConstraint> vxExpected;
            // Both calls add to one list, so pairs from the first mesh suppress equal ones from
            // the second. Only the first list gets bends.
            ClothReferenceBuild(vxExpected, krMesh.m_xTris, true, vvPos);
            ClothReferenceBuild(vxExpected, krMesh.m_xSecond, false, vvPos);
            ClothExpectSameConstraints(xSim.GetConstraints(), vxExpected);
        }
    }
}

TEST_F(ClothSimTest, TrianglesSharingAnEdgeGiveOneBendWhicheverComesFirst)
{
    const std::vector<Vec3> vvPos = ClothGridPositions(2);
    // Both orders are tried because the first triangle finds the bend and the second finds it
    // again from the other side, as 3 to 0. Sorting the pair makes these one: five edges and one
    // bend give the six constraints.
    for (const ClothTris& krTris : {ClothTris{{0, 1, 2}, {1, 3, 2}}, ClothTris{{1, 3, 2}, {0, 1, 2}}}) {
        CClothSubFixture xFix(4, 8, krTris);
        CClothSim xSim;
        ASSERT_TRUE(xSim.Init(xFix.Sub(), 8, vvPos.data(), 4));
        std::vector<SClothConstraint> vxBends;
        for (const SClothConstraint& krC : xSim.GetConstraints()) {
            if (krC.m_fStiffness == 0.5f) {
                vxBends.push_back(krC);
            }
        }
        ASSERT_EQ(vxBends.size(), 1u);
        EXPECT_EQ(vxBends[0].m_iFirst, 0);
        EXPECT_EQ(vxBends[0].m_iSecond, 3);
        EXPECT_EQ(xSim.GetConstraints().size(), 6u);
    }
    // A triangle alone is paired with itself only: no bend.
    CClothSubFixture xOne(3, 8, {{0, 1, 2}});
    CClothSim xSim;
    ASSERT_TRUE(xSim.Init(xOne.Sub(), 8, vvPos.data(), 3));
    EXPECT_EQ(xSim.GetConstraints().size(), 3u);
    // Vertex 1 belongs to triangle 0 only. Vertex 3 lies past the three vertices and has to give
    // an empty list.
    const SClothTriangleList xList = xSim.GetAdjacentTriangles(1);
    EXPECT_EQ(std::vector<int32_t>(xList.begin(), xList.end()), std::vector<int32_t>{0});
    EXPECT_TRUE(xSim.GetAdjacentTriangles(3).empty());
}

TEST_F(ClothSimTest, PinnedParticlesEndEveryStepAtTheirTargetsAndCopyOutLeavesThem)
{
    for (const int32_t iRecordBytes : {8, 16}) {
        SCOPED_TRACE(iRecordBytes);
        CClothSubFixture xFix(4, iRecordBytes, {{0, 1, 2}, {1, 3, 2}}, {}, {0, 1});
        std::vector<Vec3> vvPos = ClothGridPositions(2);
        CClothSim xSim;
        SClothStepInput xIn;
        for (int32_t s = 0; s < 5; ++s) {
            // The array is both input and output: a pinned corner reads its target from it, and
            // the free corners get their new positions written back. Only the pinned entries are
            // set anew each round, and the target is copied before Step can touch the array.
            vvPos[0] = Vec3(0.25f * float(s), 0.0f, 10.0f);
            vvPos[1] = Vec3(1.0f + 0.25f * float(s), 0.0f, 11.0f);
            const Vec3 vTarget0 = vvPos[0];
            ASSERT_TRUE(xSim.Step(xFix.Sub(), iRecordBytes, vvPos.data(), 4, xIn));
            EXPECT_EQ(xSim.GetParticles()[0].m_vPos.x, vTarget0.x);
            EXPECT_EQ(xSim.GetParticles()[0].m_vPos.z, vTarget0.z);
            EXPECT_EQ(vvPos[0].x, vTarget0.x);
        }
        EXPECT_EQ(xSim.GetParticles()[0].m_iPinned, 1);
        EXPECT_EQ(xSim.GetParticles()[2].m_iPinned, 0);
        // -7 lies far from the cloth, so an entry that still holds it was not written by CopyOut.
        std::vector<Vec3> vvOut(4, Vec3(-7.0f, -7.0f, -7.0f));
        xSim.CopyOut(vvOut.data(), 4);
        EXPECT_EQ(vvOut[0].x, -7.0f);
        EXPECT_EQ(vvOut[1].y, -7.0f);
        EXPECT_EQ(vvOut[2].x, xSim.GetParticles()[2].m_vPos.x);
        EXPECT_EQ(vvOut[3].z, xSim.GetParticles()[3].m_vPos.z);
        // Gravity pulled the free corners down.
        EXPECT_LT(vvOut[3].z, 11.0f);
    }
}

TEST_F(ClothSimTest, AConstraintMovesFreeEndsByItsCorrectionAndSkipsCoincidingOnes)
{
    // (0, 0, 1): one constraint between 0 and 1, rest length 1, and one of
    // vertex 0 with itself.
    struct SCase
    {
        uint8_t m_iPinA, m_iPinB;
        float m_fAx, m_fBx;
    };
    // Stretched to 2: f = (4 - 1) / 4 = 0.75, times k 0.3 = 0.225 of d.
    const SCase axCases[] = {
        {1, 1, 0.0f, 2.0f},
        {1, 0, 0.0f, 2.0f - 2.0f * 0.225f},
        {0, 1, 2.0f * 0.225f, 2.0f},
        {0, 0, 0.225f, 2.0f - 0.225f},
    };
    const std::vector<Vec3> vvRest = {Vec3(0.0f, 0.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f)};
    for (const SCase& krCase : axCases) {
        CClothSubFixture xFix(2, 8, {{0, 0, 1}});
        CClothSim xSim;
        ASSERT_TRUE(xSim.Init(xFix.Sub(), 8, vvRest.data(), 2));
        // Corners {0, 0, 1} give the pairs 0-0, 0-1 and 0-1 again, so two constraints remain. The
        // first has length 0, and solving it must not disturb the second.
        ASSERT_EQ(xSim.GetConstraints().size(), 2u);
        auto& rvxP = xSim.Particles();
        // The pins are set on the particles after Init, so one sub-mesh without pinned records
        // serves all four cases.
        rvxP[0].m_iPinned = krCase.m_iPinA;
        rvxP[1].m_iPinned = krCase.m_iPinB;
        rvxP[1].m_vPos = Vec3(2.0f, 0.0f, 0.0f);
        xSim.SatisfyConstraints();
        EXPECT_FLOAT_EQ(rvxP[0].m_vPos.x, krCase.m_fAx);
        EXPECT_FLOAT_EQ(rvxP[1].m_vPos.x, krCase.m_fBx);
        EXPECT_EQ(rvxP[0].m_vPos.y, 0.0f);
    }
    // Both particles on one spot: no direction, nothing moves, all finite.
    const std::vector<Vec3> vvSame = {Vec3(1.0f, 1.0f, 1.0f), Vec3(1.0f, 1.0f, 1.0f)};
    // Here the rest length is 0 as well. The correction divides by the squared length, so without
    // a skip the positions would turn into NaN and fail the comparisons with 1.
    CClothSubFixture xFix(2, 8, {{0, 1, 1}});
    CClothSim xSim;
    ASSERT_TRUE(xSim.Init(xFix.Sub(), 8, vvSame.data(), 2));
    xSim.Particles()[1].m_vPos = Vec3(1.0f, 1.0f, 1.0f);
    xSim.SatisfyConstraints();
    EXPECT_EQ(xSim.GetParticles()[0].m_vPos.x, 1.0f);
    EXPECT_EQ(xSim.GetParticles()[1].m_vPos.x, 1.0f);
}

TEST_F(ClothSimTest, ForcesSkipPinnedParticlesAndContactKeepsOnlyTheCallersForce)
{
    // One triangle covers the three states: particle 0 is free, 1 is put in contact below, and 2
    // is pinned by its record.
    CClothSubFixture xFix(3, 8, {{0, 1, 2}}, {}, {2});
    const std::vector<Vec3> vvPos = ClothGridPositions(2);
    CClothSim xSim;
    xSim.SetFrequencyOffset(0.0f);
    ASSERT_TRUE(xSim.Init(xFix.Sub(), 8, vvPos.data(), 3));
    xSim.Particles()[1].m_iContact = 1;
    const Vec3 vForce(0.5f, -0.25f, 2.0f);
    xSim.ApplyForces(vForce);
    // Read after ApplyForces and still the wind that was used, because the counter moves on in
    // Step and not here.
    const Vec3 vWind = xSim.Wind();
    const auto& krvxP = xSim.GetParticles();
    EXPECT_FLOAT_EQ(krvxP[0].m_vAccel.x, vWind.x + 0.5f);
    EXPECT_FLOAT_EQ(krvxP[0].m_vAccel.y, vWind.y - 0.25f);
    // Gravity is 3.0 * -0.001 = -0.003, so the free particle gets 1.997 where the one in contact
    // gets the plain 2.0.
    EXPECT_FLOAT_EQ(krvxP[0].m_vAccel.z, -0.003f + 2.0f);
    EXPECT_EQ(krvxP[1].m_vAccel.x, 0.5f);
    EXPECT_EQ(krvxP[1].m_vAccel.y, -0.25f);
    EXPECT_EQ(krvxP[1].m_vAccel.z, 2.0f);
    EXPECT_EQ(krvxP[2].m_vAccel.z, 0.0f);
}

TEST_F(ClothSimTest, TerrainTouchesAtItsHeightAndWaterOnlyBelowItsPlane)
{
    CClothStepGround xGround;
    SClothSettings& rxSet = CClothSim::Settings();
    rxSet.m_pkTerrain = &xGround;
    rxSet.m_fWaterLevel = -5.0f;
    // Worked out from the settings, so the expected plane follows their default offset.
    const float fPlane = rxSet.m_fWaterOffset + rxSet.m_fWaterLevel;
    CClothSubFixture xFix(1, 8, {});
    const std::vector<Vec3> vvPos = {Vec3()};
    struct SCase
    {
        const char* m_pkName;
        Vec3 m_vPos;
        bool m_bScape;
        bool m_bWater;
        float m_fZ;
        float m_fPrevZ;
        uint8_t m_iContact;
    };
    // Ground counts as touched at its height plus the 0.1 offset, equality included, and sets the
    // contact mark: beyond x = 5 that height is 1 + 0.1 = 1.1. Water acts strictly below its plane
    // and leaves the mark at 0. Both move the previous height along with the position, so the push
    // adds no speed.
    const SCase axCases[] = {
        {"on the low ground plus offset", Vec3(1.0f, 0.0f, 0.1f), true, true, 0.1f, 0.1f, 1},
        {"just above it", Vec3(1.0f, 0.0f, 0.1001f), true, true, 0.1001f, 7.0f, 0},
        {"beyond the step", Vec3(6.0f, 0.0f, 0.5f), true, true, 1.1f, 1.1f, 1},
        {"at the water plane", Vec3(1.0f, 0.0f, fPlane), false, true, fPlane, 7.0f, 0},
        {"below it", Vec3(1.0f, 0.0f, -6.0f), false, true, fPlane, fPlane, 0},
        {"below it, no water this call", Vec3(1.0f, 0.0f, -6.0f), false, false, -6.0f, 7.0f, 0},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CClothSim xSim;
        ASSERT_TRUE(xSim.Init(xFix.Sub(), 8, vvPos.data(), 1));
        SClothParticle& rxP = xSim.Particles()[0];
        rxP.m_vPos = krCase.m_vPos;
        // The previous height 7 is a marker: it survives only when no collision rewrote it.
        rxP.m_vPrev = Vec3(0.0f, 0.0f, 7.0f);
        // The water plane needs the terrain switch too: test it in its own
        // rows with the ground sunk below the water.
        rxSet.m_bScapeActive = true;
        if (!krCase.m_bScape) {
            // An offset of -100 puts the ground at -100, well under the particle at -6, so only
            // the water can act.
            rxSet.m_fScapeOffset = -100.0f;
        }
        xSim.Collide(nullptr, 0, krCase.m_bWater);
        // Put back before the checks, since the settings are shared and the next row needs the
        // usual offset.
        rxSet.m_fScapeOffset = 0.1f;
        EXPECT_FLOAT_EQ(rxP.m_vPos.z, krCase.m_fZ);
        EXPECT_FLOAT_EQ(rxP.m_vPrev.z, krCase.m_fPrevZ);
        EXPECT_EQ(rxP.m_iContact, krCase.m_iContact);
    }
    // Terrain switch off: neither ground nor water, and no query.
    rxSet.m_bScapeActive = false;
    // Emptied because the rows above have asked for heights; the last check is about this one
    // call.
    xGround.m_vxQueries.clear();
    CClothSim xSim;
    ASSERT_TRUE(xSim.Init(xFix.Sub(), 8, vvPos.data(), 1));
    xSim.Particles()[0].m_vPos = Vec3(1.0f, 0.0f, -6.0f);
    xSim.Collide(nullptr, 0, true);
    EXPECT_EQ(xSim.GetParticles()[0].m_vPos.z, -6.0f);
    EXPECT_TRUE(xGround.m_vxQueries.empty());
}

TEST_F(ClothSimTest, ContactHoldsUntilTheParticleRisesMoreThanATenthAbove)
{
    CClothStepGround xGround;
    CClothSim::Settings().m_pkTerrain = &xGround;
    CClothSubFixture xFix(1, 8, {});
    const std::vector<Vec3> vvPos = {Vec3()};
    CClothSim xSim;
    ASSERT_TRUE(xSim.Init(xFix.Sub(), 8, vvPos.data(), 1));
    SClothParticle& rxP = xSim.Particles()[0];
    rxP.m_iContact = 1;
    // The contact height is 0.1. At 0.19 the particle is 0.09 above it, so the contact holds and
    // pulls it down to 0.1.
    rxP.m_vPos = Vec3(1.0f, 0.0f, 0.19f);
    xSim.Collide(nullptr, 0, true);
    EXPECT_EQ(rxP.m_iContact, 1);
    EXPECT_FLOAT_EQ(rxP.m_vPos.z, 0.1f);
    // At 0.25 it is 0.15 above, more than a tenth, so the contact ends and the height is left
    // alone. The mark still set by the first call is what this step starts from.
    rxP.m_vPos = Vec3(1.0f, 0.0f, 0.25f);
    xSim.Collide(nullptr, 0, true);
    EXPECT_EQ(rxP.m_iContact, 0);
    EXPECT_FLOAT_EQ(rxP.m_vPos.z, 0.25f);
}

TEST_F(ClothSimTest, SpheresAndCylindersPushOutOnlyWhatIsStrictlyInside)
{
    CClothSubFixture xFix(1, 8, {});
    const std::vector<Vec3> vvPos = {Vec3()};
    SClothCollider xSphere;
    xSphere.m_vCentre = Vec3(0.0f, 0.0f, 0.0f);
    xSphere.m_fRadius = 2.0f;
    // The sphere test uses the stored square, so it has to match the radius. The cylinder's is set
    // to 0 below to show that it is not read there.
    xSphere.m_fRadiusSq = 4.0f;
    SClothCollider xCylinder = xSphere;
    xCylinder.m_iKind = SClothCollider::kiCylinder;
    xCylinder.m_fRadiusSq = 0.0f;  // cylinders square the radius themselves
    SClothCollider xOther = xSphere;
    // Kind 1 is neither sphere nor cylinder and must leave the particle where it is.
    xOther.m_iKind = 1;
    struct SCase
    {
        const char* m_pkName;
        const SClothCollider* m_pkCollider;
        Vec3 m_vIn;
        Vec3 m_vOut;
    };
    // A point inside moves straight out to the surface: (0, 0, 1) goes to (0, 0, 2). The cylinder
    // stands along z, so only x and y count and z = 5 is kept. At the sphere's centre there is no
    // direction to push in, and the point stays.
    const SCase axCases[] = {
        {"sphere surface", &xSphere, Vec3(0.0f, 2.0f, 0.0f), Vec3(0.0f, 2.0f, 0.0f)},
        {"inside sphere", &xSphere, Vec3(0.0f, 0.0f, 1.0f), Vec3(0.0f, 0.0f, 2.0f)},
        {"sphere centre", &xSphere, Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f)},
        {"inside cylinder", &xCylinder, Vec3(1.0f, 0.0f, 5.0f), Vec3(2.0f, 0.0f, 5.0f)},
        {"cylinder surface", &xCylinder, Vec3(0.0f, -2.0f, 9.0f), Vec3(0.0f, -2.0f, 9.0f)},
        {"other kind", &xOther, Vec3(0.0f, 0.0f, 1.0f), Vec3(0.0f, 0.0f, 1.0f)},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CClothSim xSim;
        ASSERT_TRUE(xSim.Init(xFix.Sub(), 8, vvPos.data(), 1));
        xSim.Particles()[0].m_vPos = krCase.m_vIn;
        xSim.Particles()[0].m_vPrev = Vec3(3.0f, 3.0f, 3.0f);
        xSim.Collide(krCase.m_pkCollider, 1, true);
        EXPECT_FLOAT_EQ(xSim.GetParticles()[0].m_vPos.x, krCase.m_vOut.x);
        EXPECT_FLOAT_EQ(xSim.GetParticles()[0].m_vPos.y, krCase.m_vOut.y);
        EXPECT_FLOAT_EQ(xSim.GetParticles()[0].m_vPos.z, krCase.m_vOut.z);
        // Unlike the ground, a collider leaves the previous position alone.
        EXPECT_EQ(xSim.GetParticles()[0].m_vPrev.x, 3.0f);
    }
}

TEST_F(ClothSimTest, StepsInitialiseResetAndRefuseWhatTheyCannotUse)
{
    CClothSubFixture xFix(4, 16, {{0, 1, 2}, {1, 3, 2}});
    std::vector<Vec3> vvPos = ClothGridPositions(2);
    const std::vector<Vec3> vvStart = vvPos;
    // Without wind two steps from rest agree whatever their step counters.
    CClothSim::Settings().m_fWindAmp = 0.0f;
    CClothSim xSim;
    SClothStepInput xIn;
    xIn.m_bReset = true;
    // A reset step on a fresh state initialises it.
    const int32_t iCounter = xSim.GetStepCounter();
    ASSERT_TRUE(xSim.Step(xFix.Sub(), 16, vvPos.data(), 4, xIn));
    EXPECT_TRUE(xSim.IsInitialised());
    EXPECT_EQ(xSim.GetStepCounter(), iCounter + 1);
    EXPECT_EQ(xSim.GetConstraints().size(), 6u);
    // Fewer positions than vertices: nothing moves.
    std::vector<Vec3> vvBefore = vvPos;
    // Three positions for four vertices are refused before the counter moves on.
    EXPECT_FALSE(xSim.Step(xFix.Sub(), 16, vvPos.data(), 3, SClothStepInput()));
    EXPECT_EQ(xSim.GetStepCounter(), iCounter + 1);
    // A target that is not finite: refused, drawn as given, and the next
    // good step starts from the frame's positions.
    vvPos[2].x = std::numeric_limits<float>::quiet_NaN();
    // The NaN stays in the caller's array, which shows that a refused step writes nothing back.
    EXPECT_FALSE(xSim.Step(xFix.Sub(), 16, vvPos.data(), 4, SClothStepInput()));
    EXPECT_TRUE(std::isnan(vvPos[2].x));
    vvPos = vvStart;
    ASSERT_TRUE(xSim.Step(xFix.Sub(), 16, vvPos.data(), 4, SClothStepInput()));
    for (const SClothParticle& krP : xSim.GetParticles()) {
        EXPECT_TRUE(std::isfinite(krP.m_vPos.x) && std::isfinite(krP.m_vPos.z));
    }
    // One step from rest moves a free particle by gravity over three
    // sub-steps only (no stretch yet); a reset from any state gives that again.
    const float fAfterOne = vvPos[3].z;
    EXPECT_LT(fAfterOne, vvStart[3].z);
    // Four more steps take the particles away from rest, so that a later return to the one-step
    // height can only come from a restart.
    for (int32_t s = 0; s < 4; ++s) {
        vvPos = vvStart;
        xSim.Step(xFix.Sub(), 16, vvPos.data(), 4, SClothStepInput());
    }
    vvPos = vvStart;
    // The infinite force acts along x and no reset is asked for. The step still has to succeed
    // with finite positions and the height of a first step from rest, so it must start over by
    // itself.
    xIn.m_vForce = Vec3(std::numeric_limits<float>::infinity(), 0.0f, 0.0f);
    xIn.m_bReset = false;
    ASSERT_TRUE(xSim.Step(xFix.Sub(), 16, vvPos.data(), 4, xIn));
    for (const Vec3& krv : vvPos) {
        EXPECT_TRUE(std::isfinite(krv.x));
    }
    EXPECT_FLOAT_EQ(xSim.GetParticles()[3].m_vPos.z, fAfterOne);
}

TEST_F(ClothSimTest, FaceNormalsAreTwiceTheAreaAndRunOverTheListsCount)
{
    CClothSubFixture xFix(3, 8, {{0, 1, 2}});
    const std::vector<Vec3> vvPos = {Vec3(0.0f, 0.0f, 0.0f), Vec3(2.0f, 0.0f, 0.0f), Vec3(0.0f, 3.0f, 0.0f)};
    CClothSim xSim;
    ASSERT_TRUE(xSim.Init(xFix.Sub(), 8, vvPos.data(), 3));
    // The normal keeps its length: the triangle has area 3 and gives 6. One triangle in the list
    // gives one normal.
    xSim.ComputeFaceNormals(vvPos.data(), 3, xFix.Sub());
    ASSERT_EQ(xSim.GetFaceNormals().size(), 1u);
    // (P0 - P1) x (P0 - P2) = (-2, 0, 0) x (0, -3, 0) = (0, 0, 6).
    EXPECT_EQ(xSim.GetFaceNormals()[0].z, 6.0f);
    EXPECT_EQ(xSim.GetFaceNormals()[0].x, 0.0f);
}

TEST_F(ClothSimTest, ConstructionDrawsCounterThenOffsetFromTheSharedGenerator)
{
    g_xRandom.Seed(1234);
    // A second generator with the same seed foretells the draws. The counter takes the first and
    // the offset the second, so swapping the two draws in the constructor would fail here.
    YRandom xSame;
    xSame.Seed(1234);
    const uint32_t iCounter = xSame.Rand() & 0xFFFFu;
    const uint32_t iOffset = xSame.Rand() & 0xFFFFu;
    CClothSim xSim;
    EXPECT_EQ(xSim.GetStepCounter(), static_cast<int32_t>(iCounter));
    // The 16-bit draw maps to the range from -1 up to 1 and is scaled by 0.0004: a draw of 49152
    // gives 0.5 * 0.0004 = 0.0002.
    EXPECT_FLOAT_EQ(xSim.GetFrequencyOffset(), (float(iOffset) / 32768.0f - 1.0f) * 0.004f * 0.1f);
    EXPECT_LE(std::fabs(xSim.GetFrequencyOffset()), 0.0004f);
    EXPECT_FALSE(xSim.IsInitialised());
}

TEST_F(ClothSimTest, DefaultWindTurnsOnePointFourFourDegreesPerStep)
{
    CPropDB::CNode xCloth(YStr("ClothSim"));
    // An empty node makes every setting take its default.
    CClothSim::ReadConfigFrom(&xCloth, nullptr, nullptr);
    CClothSubFixture xFix(1, 8, {});
    std::vector<Vec3> vvPos = {Vec3(0.0f, 0.0f, 50.0f)};
    CClothSim xSim;
    // The random offset would change the turning rate, so it is removed before the angle is
    // measured.
    xSim.SetFrequencyOffset(0.0f);
    const Vec3 vA = xSim.Wind();
    xSim.Step(xFix.Sub(), 8, vvPos.data(), 1, SClothStepInput());
    const Vec3 vB = xSim.Wind();
    const double fA = std::atan2(double(vA.x), double(vA.y)), fB = std::atan2(double(vB.x), double(vB.y));
    double fTurn = (fB - fA) * 180.0 / 3.14159265358979;
    // The counter starts at random, so the two angles may lie on either side of 180 degrees. From
    // 179.5 to -179.06 the difference is -358.56, and adding 360 gives 1.44, which is the
    // frequency 0.004 times 360.
    fTurn = fTurn < -180.0 ? fTurn + 360.0 : fTurn;
    EXPECT_NEAR(fTurn, 1.44, 1e-4);
    EXPECT_NEAR(std::hypot(double(vB.x), double(vB.y)), 0.00035, 1e-9);
}

TEST_F(ClothSimTest, SettingsAreScaledWrittenBackAndSwitchedByTheRenderer)
{
    CPropDB::CNode xCloth(YStr("ClothSim"));
    CPropDB::CNode xSea(YStr("ScapeSeaRenderer"));
    CClothStepGround xGround;
    CClothSim::ReadConfigFrom(&xCloth, &xSea, &xGround);
    // A reference to the live settings, so the checks after each later call see the new values
    // without fetching them again.
    const SClothSettings& krSet = CClothSim::Settings();
    // The expected values repeat the scaling as float products, so exact comparison works where a
    // rounded decimal might not.
    EXPECT_EQ(krSet.m_fWindAmp, 0.35f * 0.001f);
    EXPECT_EQ(krSet.m_fWindFreq, 0.1f * 0.04f);
    EXPECT_EQ(krSet.m_fGravity, 3.0f * -0.001f);
    EXPECT_EQ(krSet.m_fDamping, 22.0f * -0.001f);
    EXPECT_EQ(krSet.m_fStiffness1, 0.3f);
    EXPECT_EQ(krSet.m_fStiffness2, 0.5f);
    EXPECT_EQ(krSet.m_fWaterOffset, 0.2f);
    EXPECT_EQ(krSet.m_fScapeOffset, 0.1f);
    EXPECT_EQ(krSet.m_pkTerrain, &xGround);
    for (const char* pkKey : {"WindAmp", "WindFreq", "Gravity", "Damping", "Stiffness1", "Stiffness2", "WaterCollision",
                              "WaterCollisionOffset", "ScapeCollision", "ScapeCollisionOffset"}) {
        // The nodes started empty, so a key found now was written by the read itself, with its
        // default.
        EXPECT_NE(xCloth.Find(YStr(pkKey)), nullptr) << pkKey;
    }
    EXPECT_NE(xSea.Find(YStr("WaveOffset")), nullptr);

    // The sea renderer's wave height lifts the water plane, never lowers it;
    // switches keep a configured and an active copy.
    CPropDB::CNode xCloth2(YStr("ClothSim"));
    xCloth2.SetValueI(YStr("ScapeCollision"), 0);
    // The larger of the two heights wins: 0.5 against a wave offset of 1.2 gives 1.2, and against
    // 0.3 it stays at 0.5.
    xCloth2.SetValueR(YStr("WaterCollisionOffset"), 0.5);
    CPropDB::CNode xHighSea(YStr("ScapeSeaRenderer"));
    xHighSea.SetValueR(YStr("WaveOffset"), 1.2);
    CClothSim::ReadConfigFrom(&xCloth2, &xHighSea, nullptr);
    EXPECT_EQ(krSet.m_fWaterOffset, 1.2f);
    xHighSea.SetValueR(YStr("WaveOffset"), 0.3);
    CClothSim::ReadConfigFrom(&xCloth2, &xHighSea, nullptr);
    EXPECT_EQ(krSet.m_fWaterOffset, 0.5f);
    EXPECT_TRUE(krSet.m_bWaterActive);
    EXPECT_FALSE(krSet.m_bScapeActive);
    CClothSim::EnableCollision(false);
    EXPECT_FALSE(krSet.m_bWaterActive);
    EXPECT_FALSE(krSet.m_bScapeActive);
    EXPECT_TRUE(krSet.m_bWaterConfigured);
    // Switching on restores what was configured rather than setting both: water comes back, while
    // the ground, configured as 0, stays off.
    CClothSim::EnableCollision(true);
    EXPECT_TRUE(krSet.m_bWaterActive);
    EXPECT_FALSE(krSet.m_bScapeActive);
    EXPECT_EQ(CClothSim::SetWaterOffset(16.0f), 16.0f);
    // SetWaterOffset changes the water level and not m_fWaterOffset; the collision plane is the
    // sum of the two.
    EXPECT_EQ(krSet.m_fWaterLevel, 16.0f);
}

}  // namespace
