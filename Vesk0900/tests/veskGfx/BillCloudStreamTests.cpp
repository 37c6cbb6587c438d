/*
 * Checks the vertex and index streams built for bill-cloud particles by reading the raw bytes
 * back. CBillFixture lays a component record and its packed particles into one buffer,
 * BillCloudTest::Build runs the builder into a fresh capture stream, and the tests read fields at
 * fixed byte offsets. World-space and screen-space streams have different layouts, so an offset is
 * valid for one kind only. The game clock and the seeding switch are shared by the whole process,
 * so tests move the clock relative to its current time and the test class resets the switch.
 */
#include "MeshStreamFixtures.h"

#include "veskCore/veskClock.h"
#include "veskCore/veskDebugShapes.h"
#include "veskGfx/objrender/veskBillCloudStream.h"
#include "veskGfx/objrender/veskSkeletonPose.h"
#include "veskGfx/veskObjRecords.h"
#include "veskGfx/veskObjShading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace Vesk;
using meshfix::ReadFloat;
using meshfix::ReadWord;
using meshfix::SCaptureStream;

namespace {

// A bill-cloud component with its particle records behind it. The block's
// box maps code k to about k world units.
class CBillFixture
{
public:
    // The component record starts at byte 0 and the particles at byte 1024. That leaves 3072
    // bytes, enough for 614 plain records or 236 skinned ones, and a test has to stay within that.
    // The buffer starts zeroed, so the particle count and the box minimum begin at 0.
    explicit CBillFixture(bool p_bSkinned) : m_bSkinned(p_bSkinned), m_vcBytes(4096)
    {
        Head().m_iType = p_bSkinned ? ObjType::kBillCloudSkinned : ObjType::kBillCloud;
        SBillShading& rxS = S();
        rxS.m_fQuadSize = 20.0f;
        rxS.m_iVAnchor = rxS.m_iHAnchor = 0x7F;
        rxS.m_iBaseBright = 100;
        rxS.m_iShadeStrength = 0;
        rxS.m_iTileColsUsed = 0;
        // 8191 is the highest 13-bit code, so a box from 0 to 8191 makes one code step about one
        // unit.
        Block().m_vMax = SPVec3{8191.0f, 8191.0f, 8191.0f};
        Block().m_iStride = Stride();
        Block().m_xParticles.Set(m_vcBytes.data() + 1024);
    }

    SCompHead& Head() { return *reinterpret_cast<SCompHead*>(m_vcBytes.data()); }
    // The shading is reached through the plain record for both kinds, which relies on both having
    // it at the same place. The block has no such shared place, so Block picks the type.
    SBillShading& S() { return reinterpret_cast<SBillCloudRec*>(m_vcBytes.data())->m_xShading; }
    SBillBlock& Block()
    {
        return m_bSkinned ? reinterpret_cast<SBillCloudSkinnedRec*>(m_vcBytes.data())->m_xBlock
                          : reinterpret_cast<SBillCloudRec*>(m_vcBytes.data())->m_xBlock;
    }
    // Five bytes of packed position; a skinned record adds four bone indices and four weights.
    uint32_t Stride() const { return m_bSkinned ? 13 : 5; }
    const uint8_t* Record() const { return m_vcBytes.data(); }

    void Add(uint32_t p_iX, uint32_t p_iY, uint32_t p_iZ, const uint8_t (&p_kaiBones)[4] = {0xFF, 0xFF, 0xFF, 0xFF},
             const uint8_t (&p_kaiWeights)[4] = {})
    {
        // Three 13-bit codes take 39 bits and so fit in the five bytes copied below. A code above
        // 8191 would spill into the next axis. For example (1, 100, 1) packs to 1 + 819200 +
        // 67108864 = 67928065.
        const uint64_t iWord = uint64_t(p_iX) | uint64_t(p_iY) << 13 | uint64_t(p_iZ) << 26;
        uint8_t* pcRec = m_vcBytes.data() + 1024 + Block().m_iCount * Stride();
        std::memcpy(pcRec, &iWord, 5);
        if (m_bSkinned) {
            std::memcpy(pcRec + 5, p_kaiBones, 4);
            std::memcpy(pcRec + 9, p_kaiWeights, 4);
        }
        ++Block().m_iCount;
    }

private:
    bool m_bSkinned;
    std::vector<uint8_t> m_vcBytes;
};

// Depth along +y: x goes right and z up from the centre (128, 128),
// 100 pixels per unit at depth 1; depth y / 1000.
SBillCloudView BillTestView()
{
    SBillCloudView xView;
    xView.m_fWidth = 256.0f;
    xView.m_fHeight = 192.0f;
    float* m = xView.m_xWorldToScreen.m;
    // The centre 128 is multiplied by y because w is y, and the divide by w turns it back into a
    // constant. A point (5, 200, 0) gives x = (500 + 25600) / 200 = 130.5, and a point with y = 0
    // has no projection.
    m[0] = 100.0f;
    m[4] = 128.0f;
    m[5] = 128.0f;
    m[9] = -100.0f;
    m[6] = 0.001f;
    m[7] = 1.0f;
    return xView;
}

class BillCloudTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_xIdentity.SetIdentity();
        m_xView = BillTestView();
        for (int32_t c = 0; c < 3; ++c) {
            // 256 is a gain of one; the shade test sets 512 to double a channel.
            m_xShading.m_aiCombined[c] = 256;
        }
        m_xShading.m_iFade = 0x12345678u;
        m_xShading.m_iBillSeed = 77;
        // Reset here and again in TearDown, so a test that stops early cannot leave seeding off
        // for the next one.
        BillCloudTweaks().m_bDisableSeeding = false;
    }
    void TearDown() override { BillCloudTweaks().m_bDisableSeeding = false; }

    // One call into a fresh capture stream.
    std::unique_ptr<SCaptureStream> Build(CBillFixture& p_rxFix, bool p_bWorld,
                                          EBillCloudMember p_eMember = EBillCloudMember::kFirstVersion,
                                          const SSkeletonPose* p_pkPose = nullptr, const Vec3* p_pkOrigin = nullptr)
    {
        auto pxStream = std::make_unique<SCaptureStream>(p_bWorld ? 2 : 20, 256, 512);
        SBillCloudArgs xArgs;
        // The arguments only point at the fixture, the view and the shading, so a change a test
        // makes between two Build calls shows up in the next stream.
        xArgs.m_pkComponent = p_rxFix.Record();
        xArgs.m_pkView = &m_xView;
        xArgs.m_pxWriter = &pxStream->m_xWriter;
        xArgs.m_pkObject = &m_xIdentity;
        xArgs.m_pkComponentMatrix = &m_xIdentity;
        xArgs.m_pkShading = &m_xShading;
        xArgs.m_pkPose = p_pkPose;
        xArgs.m_pkPoseOrigin = p_pkOrigin;
        xArgs.m_bWorldSpace = p_bWorld;
        xArgs.m_pkAtlas = m_afAtlas;
        BuildBillCloudStream(p_eMember, xArgs);
        return pxStream;
    }

    // The looks of the first n quads of a world-space stream: everything
    // but the position.
    static std::vector<uint8_t> Looks(const SCaptureStream& p_krStream, int32_t p_iQuads)
    {
        std::vector<uint8_t> vcOut;
        for (int32_t v = 0; v < 4 * p_iQuads; ++v) {
            const uint8_t* pkV = p_krStream.Vertex(v);
            // A world vertex has its position in bytes 0 to 11. The 32 bytes kept hold the corner
            // offset, the colour word, the texture coordinates and the two values from byte 36 on.
            vcOut.insert(vcOut.end(), pkV + 12, pkV + 44);
        }
        return vcOut;
    }

    // Moves the game clock to the start of the given 1024 us unit.
    static void ClockToUnit(uint32_t p_iUnit)
    {
        const int64_t iTarget = int64_t(p_iUnit) << 10;
        // Advance takes a step, not a time, so the distance from now is passed. This lands exactly
        // only while the clock's scale is 1, which the seed test asserts first.
        GetGameClock().Advance(iTarget - GetGameTimeUs());
        ASSERT_EQ(uint32_t(GetGameTimeUs() >> 10), p_iUnit);
    }

    Mat4 m_xIdentity;
    SBillCloudView m_xView;
    CShadingRecord m_xShading;
    float m_afAtlas[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};

// Nothing to draw comes in two forms: a count of 0, and a count of 1 whose particle pointer is
// cleared. Both have to return before the vertex buffer is locked.
TEST_F(BillCloudTest, AnEmptyBlockOrOneWithoutRecordsLocksNothing)
{
    CBillFixture xFix(false);
    auto pxStream = Build(xFix, true);
    EXPECT_EQ(pxStream->m_xBuffers.m_iVertexLocks, 0);
    EXPECT_FALSE(pxStream->m_xWriter.IsLocked());
    xFix.Add(1, 100, 1);
    xFix.Block().m_xParticles.SetNone();
    pxStream = Build(xFix, false);
    EXPECT_EQ(pxStream->m_xBuffers.m_iVertexLocks, 0);
}

TEST_F(BillCloudTest, SeedsFollowQuadSeedReseedPeriodAndTheSeedingSwitch)
{
    ASSERT_EQ(GetGameClock().GetScale(), 1.0);
    CBillFixture xFix(false);
    SBillShading& rxS = xFix.S();
    // Size, brightness, colour and tile all vary at random here, so that a changed seed shows in
    // the bytes that Looks compares.
    rxS.m_iSizeJitter = 50;
    rxS.m_iBrightJitter = 40;
    rxS.m_iColorJitter = 30;
    rxS.m_iTileRandom = 7;
    rxS.m_iTileColsLog2 = rxS.m_iTileRowsLog2 = 2;
    for (uint32_t i = 0; i < 6; ++i) {
        xFix.Add(10 * i, 100, 5);
    }
    // Rounds down to a multiple of 2000 and adds 4000, so the test starts on a period boundary
    // that lies ahead: unit 5300 gives 8000. The period of 2.0 is counted as 2000 clock units,
    // hence the checks at 1999 and 2000.
    const uint32_t iUnit = uint32_t(GetGameTimeUs() >> 10) / 2000 * 2000 + 4000;
    rxS.m_fReseedPeriod = 2.0f;
    ClockToUnit(iUnit);
    const std::vector<uint8_t> vcA = Looks(*Build(xFix, true), 6);
    ClockToUnit(iUnit + 1999);
    EXPECT_EQ(Looks(*Build(xFix, true), 6), vcA) << "same period";
    ClockToUnit(iUnit + 2000);
    const std::vector<uint8_t> vcB = Looks(*Build(xFix, true), 6);
    EXPECT_NE(vcB, vcA) << "next period";
    m_xShading.m_iBillSeed = 78;
    EXPECT_NE(Looks(*Build(xFix, true), 6), vcB) << "another quad seed";

    rxS.m_fReseedPeriod = 0.0f;
    const std::vector<uint8_t> vcC = Looks(*Build(xFix, true), 6);
    ClockToUnit(iUnit + 6001);
    EXPECT_EQ(Looks(*Build(xFix, true), 6), vcC) << "period 0 never reseeds";

    // Seeding off: every object and every frame draws alike.
    BillCloudTweaks().m_bDisableSeeding = true;
    // The period is switched on again so that the clock move below would cross several periods;
    // only the switch keeps the looks equal.
    rxS.m_fReseedPeriod = 2.0f;
    const std::vector<uint8_t> vcD = Looks(*Build(xFix, true), 6);
    m_xShading.m_iBillSeed = 9999;
    ClockToUnit(iUnit + 9000);
    EXPECT_EQ(Looks(*Build(xFix, true), 6), vcD);
    // The seed 0 as the builder steps it: the first particle's r.
    const uint32_t iFirst = (0u * 214013u + 2531011u) >> 16 & 0x7FFF;
    // With seed 0, iFirst is 2531011 >> 16 = 38, so the expected value is -38 / 32768, about
    // -0.00116.
    EXPECT_FLOAT_EQ(ReadFloat(Build(xFix, true)->Vertex(0), 40), -float(iFirst) / 32768.0f);
}

TEST_F(BillCloudTest, NoSwayGivesNegativeZerosAndUnturnedScreenQuads)
{
    CBillFixture xFix(false);
    xFix.S().m_iBillFlags = 1;
    xFix.S().m_iVAnchor = 0x7F;
    xFix.S().m_iHAnchor = 0x80;  // not the centred rule
    xFix.Add(0, 100, 0);
    const auto pxWorld = Build(xFix, true);
    for (int32_t v = 0; v < 4; ++v) {
        // The raw word is compared because -0.0f == 0.0f holds for floats, and a positive zero
        // would pass unnoticed.
        EXPECT_EQ(ReadWord(pxWorld->Vertex(v), 36), 0x80000000u) << v;
        EXPECT_EQ(ReadWord(pxWorld->Vertex(v), 40), 0x80000000u) << v;
    }
    const auto pxScreen = Build(xFix, false);
    // Unturned: top corners share y, left corners share x.
    EXPECT_EQ(ReadFloat(pxScreen->Vertex(0), 4), ReadFloat(pxScreen->Vertex(1), 4));
    // Corners run top left, top right, bottom left, bottom right, so 0 and 3 are opposite each
    // other. Other tests take the mean of those two as the quad's centre.
    EXPECT_EQ(ReadFloat(pxScreen->Vertex(0), 0), ReadFloat(pxScreen->Vertex(2), 0));
    // Swaying: the quad turns.
    xFix.S().m_iBillFlags = 0;
    GetGameClock().Advance(3000000);
    const auto pxTurned = Build(xFix, false);
    EXPECT_NE(ReadFloat(pxTurned->Vertex(0), 4), ReadFloat(pxTurned->Vertex(1), 4));
}

TEST_F(BillCloudTest, AnchorsPlaceTheQuadAroundOrUnderTheParticle)
{
    CBillFixture xFix(false);
    xFix.S().m_iBillFlags = 1;
    xFix.Add(0, 100, 0);
    // World corners: centred exactly, then hanging from the particle.
    auto pxWorld = Build(xFix, true);
    EXPECT_EQ(ReadFloat(pxWorld->Vertex(0), 12), -ReadFloat(pxWorld->Vertex(1), 12));
    EXPECT_EQ(ReadFloat(pxWorld->Vertex(0), 16), -ReadFloat(pxWorld->Vertex(2), 16));
    // With a quad size of 20 the half height is 20 * 0.25 * 0.7071, about 3.54 units.
    EXPECT_FLOAT_EQ(ReadFloat(pxWorld->Vertex(0), 16), 20.0f * 0.25f * 0.70710677f);
    EXPECT_EQ(ReadFloat(pxWorld->Vertex(0), 20), 0.0f);
    auto pxScreen = Build(xFix, false);
    // Projects the position found in the world stream rather than the code put in, so the small
    // error of unpacking the code does not enter the comparison.
    const float fX = 128.0f + 100.0f * ReadFloat(pxWorld->Vertex(0), 0) / ReadFloat(pxWorld->Vertex(0), 4);
    EXPECT_NEAR((ReadFloat(pxScreen->Vertex(0), 0) + ReadFloat(pxScreen->Vertex(3), 0)) * 0.5f, fX, 1e-4f);
    EXPECT_NEAR((ReadFloat(pxScreen->Vertex(0), 4) + ReadFloat(pxScreen->Vertex(3), 4)) * 0.5f, 128.0f, 1e-4f);

    xFix.S().m_iVAnchor = 0;
    pxWorld = Build(xFix, true);
    // Anchor 0 puts the top edge on the particle: the top offset is 0 and the bottom one negative.
    // On screen y grows downwards, so the same quad has its lower corners at a larger y.
    EXPECT_EQ(ReadFloat(pxWorld->Vertex(0), 16), 0.0f);
    EXPECT_LT(ReadFloat(pxWorld->Vertex(2), 16), 0.0f);
    pxScreen = Build(xFix, false);
    // A 4:3 viewport: the top edge lies on the particle, the quad below.
    EXPECT_NEAR(ReadFloat(pxScreen->Vertex(0), 4), 128.0f, 1e-4f);
    EXPECT_GT(ReadFloat(pxScreen->Vertex(2), 4), 128.0f);
}

TEST_F(BillCloudTest, TilesGiveAspectRowsColumnsAndAtlasCoordinates)
{
    struct SCase
    {
        uint8_t m_iTile;
        uint8_t m_iColsUsed;
        int32_t m_iCol;
        int32_t m_iRow;
    };
    // 4 columns, 2 rows.
    const SCase axCases[] = {{5, 0, 1, 1}, {0, 3, 0, 0}, {2, 3, 2, 0}, {3, 3, 0, 1}, {5, 3, 2, 1}, {4, 3, 1, 1}};
    m_afAtlas[0] = 0.5f;
    m_afAtlas[1] = 0.25f;
    m_afAtlas[2] = 0.5f;
    m_afAtlas[3] = 0.5f;
    for (const SCase& krCase : axCases) {
        CBillFixture xFix(false);
        xFix.S().m_iTileColsLog2 = 2;
        xFix.S().m_iTileRowsLog2 = 1;
        xFix.S().m_iBaseTile = krCase.m_iTile;
        xFix.S().m_iTileColsUsed = krCase.m_iColsUsed;
        xFix.Add(0, 100, 0);
        const auto pxWorld = Build(xFix, true);
        // Edges are drawn in by 0.0125 of a tile. For column 2 the left edge is 2.0125 / 4 =
        // 0.503125, and the atlas offset and scale of 0.5 turn it into 0.7515625.
        const float fLeft = (float(krCase.m_iCol) + 0.0125f) / 4.0f;
        const float fBottom = (float(krCase.m_iRow) + 1.0f - 0.0125f) / 2.0f;
        EXPECT_FLOAT_EQ(ReadFloat(pxWorld->Vertex(0), 28), 0.5f + fLeft * 0.5f) << int(krCase.m_iTile);
        EXPECT_FLOAT_EQ(ReadFloat(pxWorld->Vertex(3), 32), 0.25f + fBottom * 0.5f) << int(krCase.m_iTile);
        // Aspect 0.5: half as wide as high.
        EXPECT_FLOAT_EQ(ReadFloat(pxWorld->Vertex(1), 12) * 2.0f, ReadFloat(pxWorld->Vertex(0), 16));
    }
}

TEST_F(BillCloudTest, ShadeSetsBrightnessAndTheLitColour)
{
    CBillFixture xFix(false);
    xFix.S().m_iBillFlags = 1;
    xFix.S().m_iBaseBright = 100;
    // The world stream keeps the brightness in the colour's top byte as half of it plus 128: 125
    // gives 62 + 128 = 190.
    xFix.Add(0, 100, 0);
    // Strength 0: shade -25, brightness 125.
    EXPECT_EQ(ReadWord(Build(xFix, true)->Vertex(0), 24), ((125u >> 1) + 128u) << 24 | 0x808080u);
    // Red gets a gain of 512 / 256 and becomes 250, green gets 10 added and becomes 135, and blue
    // stays at 125 as the control.
    m_xShading.m_aiCombined[0] = 512;
    m_xShading.m_aiExtra[1] = 10;
    const auto pxScreen = Build(xFix, false);
    EXPECT_EQ(ReadWord(pxScreen->Vertex(0), 16), 0xFF000000u | 250u << 16 | 135u << 8 | 125u);
    EXPECT_EQ(ReadWord(pxScreen->Vertex(3), 20), 0x12345678u);
    // Full strength far from the volume: shade 358, brightness clamped at 0.
    xFix.S().m_iShadeStrength = 255;
    xFix.Block().m_vMax = SPVec3{0.01f, 0.01f, 0.01f};
    xFix.Add(8191, 8191, 8191);
    // Only the low byte, blue, is read: green still carries the extra 10 from above and would not
    // reach 0.
    EXPECT_EQ(ReadWord(Build(xFix, false)->Vertex(0), 16) & 0xFF, 0u);
}

TEST_F(BillCloudTest, SkinnedParticlesBlendBonesFromThePoseOrigin)
{
    CBillFixture xFix(true);
    xFix.S().m_iBillFlags = 1;
    // Without a bone nothing is added to the origin, so the codes 3, 100, 7 drop out and the
    // comparisons below can be exact. The second particle has the full weight 255 on bone 2, so
    // its x is 40 + 3 + 1 = 44.
    xFix.Add(3, 100, 7);                                   // no bone: on the origin
    xFix.Add(3, 100, 7, {2, 0xFF, 0, 0}, {255, 0, 0, 0});  // bone 2 shifts by (1, 2, 3)
    auto pxPose = std::make_unique<SSkeletonPose>();
    for (Mat4& rxM : pxPose->m_axSkin) {
        rxM.SetIdentity();
    }
    pxPose->m_axSkin[2].m[12] = 1.0f;
    pxPose->m_axSkin[2].m[13] = 2.0f;
    pxPose->m_axSkin[2].m[14] = 3.0f;
    const Vec3 vOrigin(40.0f, 50.0f, 60.0f);
    const auto pxWorld = Build(xFix, true, EBillCloudMember::kSkinned, pxPose.get(), &vOrigin);
    EXPECT_EQ(ReadFloat(pxWorld->Vertex(0), 0), 40.0f);
    EXPECT_EQ(ReadFloat(pxWorld->Vertex(0), 4), 50.0f);
    EXPECT_EQ(ReadFloat(pxWorld->Vertex(0), 8), 60.0f);
    EXPECT_NEAR(ReadFloat(pxWorld->Vertex(4), 0), 40.0f + 3.0f + 1.0f, 0.01f);
    EXPECT_NEAR(ReadFloat(pxWorld->Vertex(4), 4), 50.0f + 100.0f + 2.0f, 0.01f);
    // The stored-pose member ignores bones and origin.
    const auto pxStored = Build(xFix, true, EBillCloudMember::kStoredPose, pxPose.get(), &vOrigin);
    EXPECT_NEAR(ReadFloat(pxStored->Vertex(0), 4), 100.0f, 0.01f);
    EXPECT_NEAR(ReadFloat(pxStored->Vertex(4), 0), 3.0f, 0.01f);
}

TEST_F(BillCloudTest, ParticlesBehindTheCameraHandTheirRoomBack)
{
    CBillFixture xFix(false);
    xFix.Add(0, 100, 0);
    xFix.Add(0, 0, 0);  // on the camera plane
    xFix.Add(5, 200, 0);
    auto pxStream = Build(xFix, false);
    EXPECT_EQ(pxStream->m_xWriter.GetVerticesUsed(), 8u);
    EXPECT_EQ(pxStream->m_xWriter.GetIndicesUsed(), 12u);
    const std::vector<uint16_t> viFirst(pxStream->m_xBuffers.m_viIndices.begin(),
                                        pxStream->m_xBuffers.m_viIndices.begin() + 12);
    // The second quad starts at vertex 4, so the skipped particle leaves no gap in the vertices or
    // the indices. Its place is taken by the third particle, which projects to x = 130.5, right of
    // the first one at 128.
    EXPECT_EQ(viFirst, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}));
    // Quad 2 is the third particle's.
    EXPECT_GT(ReadFloat(pxStream->Vertex(4), 0), 128.0f);

    // With no particle in front of the camera the whole reservation is returned, and both counts
    // end at 0.
    CBillFixture xBehind(false);
    xBehind.Add(0, 0, 0);
    xBehind.Add(0, 0, 9);
    pxStream = Build(xBehind, false);
    EXPECT_EQ(pxStream->m_xWriter.GetVerticesUsed(), 0u);
    EXPECT_EQ(pxStream->m_xWriter.GetIndicesUsed(), 0u);
}

}  // namespace
