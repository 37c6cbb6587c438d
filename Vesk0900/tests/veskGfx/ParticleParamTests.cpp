// The parametric particle source: bursts, spacing with carry, frame
// animation, fading, short parameter lists, stepped rotation and motion
// direction.
#include "ParticleFixtures.h"

#include "veskGfx/objects/veskParticleParam.h"
#include "veskGfx/veskParticleMgr.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

using namespace Vesk;
using parttest::CPartComponent;
using parttest::F;

namespace {

// Parameter words 0..28: size 1, lifetime, flags and the rest 0 except the
// animation speed (1), the white base colour, the attraction damping (1)
// and the alpha (255).
std::vector<uint32_t> ParamWords(float p_fLifetime, uint32_t p_iFlags, int32_t p_iCount = 29)
{
    // The count has to be at least 27, because word 26 is written whatever the size.
    std::vector<uint32_t> viWords(static_cast<size_t>(p_iCount), 0u);
    viWords[0] = F(1.0f);
    viWords[1] = F(p_fLifetime);
    viWords[6] = p_iFlags;
    viWords[9] = F(1.0f);
    viWords[18] = viWords[19] = viWords[20] = 255u;
    viWords[24] = F(1.0f);
    viWords[26] = 255u;
    return viWords;
}

// Runs sources directly rather than through the manager's clock: Make attaches a component, and
// Update or Step then advances it by an exact time.
class ParticleParamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parttest::ResetParticleFrame();
        m_xIdentity.SetIdentity();
    }

    CParticleSourceParam* Make(const CPartComponent& p_krComponent)
    {
        m_iHandle = m_xMgr.AllocHandle();
        EXPECT_TRUE(m_xMgr.AllocComponentSource(m_iHandle, p_krComponent.Record(), 0, m_xIdentity));
        // The cast is right for kind 3, the kind each test here builds. A failed attach gives
        // null, so the callers assert on the result before using it.
        return static_cast<CParticleSourceParam*>(m_xMgr.GetSource(m_iHandle));
    }

    int32_t Update(CParticleSource& p_rxSource, float p_fDt)
    {
        // The live count is shared by the whole frame. Clearing it makes each call stand for a
        // frame of its own, so earlier steps do not use up the budget.
        ParticleFrame().m_iLive = 0;
        return p_rxSource.Update(p_fDt);
    }

    CParticleMgr m_xMgr;
    Mat4 m_xIdentity;
    int32_t m_iHandle = -1;
};

}  // namespace

TEST_F(ParticleParamTest, BurstsEmitAtOnceThenWhenTheTimerReachesTheInterval)
{
    std::vector<uint32_t> viWords = ParamWords(0.5f, ParticleFlag::kAgeZero);
    viWords[15] = F(2.0f);
    const CPartComponent xComponent(3, 4, Vec3(), Vec3(1.0f, -2.0f, 1.0f), viWords);
    CParticleSourceParam* pxSource = Make(xComponent);
    ASSERT_NE(pxSource, nullptr);
    // Steps of 0.25 s against a lifetime of 0.5 s: the burst is alive for two updates and gone at
    // the third. The interval of 2 s is reached after eight more steps, at index 8. All the times
    // are exact in binary, so no rounding shifts a step.
    const int32_t aiExpected[] = {4, 4, 0, 0, 0, 0, 0, 0, 4, 4, 0, 0};
    for (int32_t iStep = 0; iStep < 12; ++iStep) {
        EXPECT_EQ(Update(*pxSource, 0.25f), aiExpected[iStep]) << iStep;
    }
}

TEST_F(ParticleParamTest, SpacingEmitsOneParticlePerStretchOfTheEmittersPathAndCarriesTheRest)
{
    std::vector<uint32_t> viWords = ParamWords(10.0f, ParticleFlag::kAgeZero);
    viWords[27] = F(4.0f);
    const CPartComponent xComponent(3, 8, Vec3(), Vec3(1.0f, -2.0f, 1.0f), viWords);
    CParticleSourceParam* pxSource = Make(xComponent);
    ASSERT_NE(pxSource, nullptr);
    // Word 27 is a density: 4 particles per unit of path make a spacing of 1 / 4.
    EXPECT_EQ(pxSource->m_fSpacing, 0.25f);
    // Spacing emission depends on movement, so an emitter at rest makes nothing however much time
    // passes.
    EXPECT_EQ(Update(*pxSource, 0.1f), 0);
    m_xMgr.SetSourceTransform(m_iHandle, Vec3(), parttest::Translation(1.1f, 0.0f, 0.0f));
    // A path of 1.1 holds four stretches of 0.25 and leaves 0.1 for the next move.
    EXPECT_EQ(Update(*pxSource, 0.1f), 4);
    EXPECT_NEAR(pxSource->m_fSpacingCarry, 0.1f, 1e-5f);
    // Update uses up the displacement. If it stayed, the next update would emit along the same
    // path again.
    EXPECT_EQ(pxSource->m_vDisplacement.x, 0.0f);
    m_xMgr.SetSourceTransform(m_iHandle, Vec3(), parttest::Translation(1.1f, 0.0f, 0.0f));
    // No new move and no new particle; the four are still alive within their 10 s.
    EXPECT_EQ(Update(*pxSource, 0.1f), 4);
    // 0.1 carried and 0.2 moved make one more.
    m_xMgr.SetSourceTransform(m_iHandle, Vec3(), parttest::Translation(1.3f, 0.0f, 0.0f));
    EXPECT_EQ(Update(*pxSource, 0.1f), 5);
}

TEST_F(ParticleParamTest, FrameAnimationModesRunThroughTheVariantsFrames)
{
    struct SCase
    {
        uint32_t m_iFlags;
        float m_fSpeed;
        float m_fAge;
        int32_t m_iFrame;
    };
    // 8 frames from 3, lifetime 2 s.
    const SCase axCases[] = {
        {ParticleFlag::kLoop, 1.0f, 0.0f, 3},
        {ParticleFlag::kLoop, 1.0f, 0.24f, 3},
        {ParticleFlag::kLoop, 1.0f, 0.25f, 4},
        {ParticleFlag::kLoop, 1.0f, 1.99f, 10},
        {ParticleFlag::kLoop, 2.0f, 1.25f, 5},
        {ParticleFlag::kReverseLoop, 1.0f, 0.0f, 10},
        {ParticleFlag::kReverseLoop, 1.0f, 1.99f, 3},
        {ParticleFlag::kPingPong, 2.0f, 0.0f, 3},
        {ParticleFlag::kPingPong, 2.0f, 0.9f, 10},
        {ParticleFlag::kPingPong, 2.0f, 1.0f, 10},
        {ParticleFlag::kPingPong, 2.0f, 1.9f, 3},
        {ParticleFlag::kReversePingPong, 2.0f, 0.0f, 10},
        {ParticleFlag::kReversePingPong, 2.0f, 1.0f, 3},
        {ParticleFlag::kReversePingPong, 2.0f, 1.9f, 10},
    };
    // At speed 1 a frame lasts 2 / 8 = 0.25 s, so age 1.99 is step 7 and frame 3 + 7 = 10. At
    // speed 2 age 1.25 is step 10, which wraps to 2 and gives frame 5. Ping-pong turns at step 8
    // and shows frame 10 twice, at 0.9 s and 1.0 s, before it runs back to 3.
    for (const SCase& krCase : axCases) {
        std::vector<uint32_t> viWords = ParamWords(2.0f, krCase.m_iFlags);
        viWords[9] = F(krCase.m_fSpeed);
        const CPartComponent xComponent(3, 1, Vec3(), Vec3(1.0f, -2.0f, 1.0f), viWords,
                                        {parttest::Variant(0, 2, 2, 3, 7)});
        CParticleSourceParam* pxSource = Make(xComponent);
        ASSERT_NE(pxSource, nullptr);
        pxSource->Particle(0).m_fAge = krCase.m_fAge;
        // A step of zero time works out the frame for exactly the age set above.
        ASSERT_TRUE(pxSource->Step(0, 0.0f));
        EXPECT_EQ(pxSource->Particle(0).m_iFrame, krCase.m_iFrame)
            << std::hex << krCase.m_iFlags << std::dec << " " << krCase.m_fSpeed << " " << krCase.m_fAge;
    }
}

TEST_F(ParticleParamTest, WithoutALifetimeEveryAnimationModeKeepsTheFirstFrame)
{
    // With a lifetime of 0 there is no span to divide the age by. Even the reversed modes, which
    // otherwise begin at frame 10, stay on frame 3, and the age does not advance.
    for (const uint32_t iFlags :
         {ParticleFlag::kLoop, ParticleFlag::kReverseLoop, ParticleFlag::kPingPong, ParticleFlag::kReversePingPong}) {
        const CPartComponent xComponent(3, 1, Vec3(), Vec3(1.0f, -2.0f, 1.0f), ParamWords(0.0f, iFlags),
                                        {parttest::Variant(0, 2, 2, 3, 7)});
        CParticleSourceParam* pxSource = Make(xComponent);
        ASSERT_NE(pxSource, nullptr);
        for (int32_t iStep = 0; iStep < 4; ++iStep) {
            Update(*pxSource, 0.5f);
            EXPECT_EQ(pxSource->Particle(0).m_iFrame, 3) << std::hex << iFlags;
            EXPECT_EQ(pxSource->Particle(0).m_fAge, 0.0f);
        }
    }
}

TEST_F(ParticleParamTest, FadeInAndOutOverAQuarterOfTheLifeEach)
{
    struct SCase
    {
        uint32_t m_iFlags;
        float m_fAge;
        uint32_t m_iColour;
    };
    const SCase axCases[] = {
        {ParticleFlag::kFadeAll, 0.0f, 0x00000000u},    {ParticleFlag::kFadeAll, 0.5f, 0x7F7F7F7Fu},
        {ParticleFlag::kFadeAll, 1.0f, 0xFEFEFEFEu},    {ParticleFlag::kFadeAll, 2.0f, 0xFEFEFEFEu},
        {ParticleFlag::kFadeAll, 3.5f, 0x7F7F7F7Fu},    {ParticleFlag::kFadeAlpha, 0.5f, 0x7FFFFFFFu},
        {ParticleFlag::kFadeAlpha, 3.99f, 0x02FFFFFFu}, {0, 0.5f, 0xFF7F7F7Fu},
    };
    for (const SCase& krCase : axCases) {
        std::vector<uint32_t> viWords = ParamWords(4.0f, krCase.m_iFlags);
        // Fractions of the lifetime: 0.25 of 4 s makes each fade one second long, so 0.5 s and 3.5
        // s are both half way.
        viWords[7] = F(0.25f);
        viWords[8] = F(0.25f);
        const CPartComponent xComponent(3, 1, Vec3(), Vec3(1.0f, -2.0f, 1.0f), viWords);
        CParticleSourceParam* pxSource = Make(xComponent);
        ASSERT_NE(pxSource, nullptr);
        pxSource->Particle(0).m_fAge = krCase.m_fAge;
        ASSERT_TRUE(pxSource->Step(0, 0.0f));
        // Full strength comes out as 0xFE and half as 0x7F. kFadeAlpha leaves the colour channels
        // at 0xFF, while no flag at all fades the colour and keeps alpha at 0xFF.
        EXPECT_EQ(pxSource->Particle(0).m_iColour, krCase.m_iColour)
            << std::hex << krCase.m_iFlags << " " << krCase.m_fAge;
    }
}

TEST_F(ParticleParamTest, ShortParameterListsGiveMinusOneValuesAndEveryFlagBit)
{
    // Two words, so all from index 2 on are absent. An absent word reads as -1, which as a flag
    // word is all bits set.
    const CPartComponent xComponent(3, 4, Vec3(), Vec3(1.0f, -2.0f, 1.0f), {F(2.0f), F(3.0f)});
    CParticleSourceParam* pxSource = Make(xComponent);
    ASSERT_NE(pxSource, nullptr);
    EXPECT_EQ(pxSource->m_fSize, 2.0f);
    EXPECT_EQ(pxSource->m_fLifetime, 3.0f);
    EXPECT_EQ(pxSource->m_fRotationParam, -1.0f);
    EXPECT_EQ(pxSource->m_fGravity, -1.0f);
    EXPECT_EQ(pxSource->m_fSizeVariation, -1.0f);
    EXPECT_EQ(pxSource->m_fDrag, -1.0f);
    EXPECT_EQ(pxSource->m_iFlagWord, 0xFFFFFFFFu);
    // The animation speed does not follow the -1 rule: it falls back to 1, so animation runs
    // forward at its normal rate.
    EXPECT_EQ(pxSource->m_fAnimSpeed, 1.0f);
    EXPECT_EQ(pxSource->m_iBaseColour, 0xFFFFFFFFu);
    EXPECT_TRUE(pxSource->m_bWorldSpace && pxSource->m_bStatic && pxSource->m_bBelowBase);
    // Every mode at once still steps to finite values.
    for (int32_t iStep = 0; iStep < 8; ++iStep) {
        // Eight steps make 3.2 s, longer than the lifetime of 3 s, so the run goes past the end of
        // a particle's life.
        Update(*pxSource, 0.4f);
    }
    for (int32_t i = 0; i < pxSource->NumParticles(); ++i) {
        const CParticle& krP = pxSource->Particle(i);
        EXPECT_TRUE(std::isfinite(krP.m_vPos.x) && std::isfinite(krP.m_vPos.z) && std::isfinite(krP.m_fSize)) << i;
    }
}

TEST_F(ParticleParamTest, SteppedRotationStartsEachEmissionFurtherOnAndSpinsByItsSign)
{
    for (const float fStep : {30.0f, -30.0f}) {
        std::vector<uint32_t> viWords = ParamWords(10.0f, 0);
        viWords[2] = F(1.0f);
        viWords[21] = F(fStep);
        const CPartComponent xComponent(3, 3, Vec3(), Vec3(1.0f, -2.0f, 1.0f), viWords);
        CParticleSourceParam* pxSource = Make(xComponent);
        ASSERT_NE(pxSource, nullptr);
        const float fSign = fStep > 0.0f ? 1.0f : -1.0f;
        // The first particle starts at angle zero, which cannot show a direction. The smallest
        // normal float with the step's sign stands in for it, so the spin still knows which way to
        // turn.
        EXPECT_EQ(pxSource->Particle(0).m_fRotation, fSign * FLT_MIN);
        // The step is in degrees and the rotation in radians: 30 degrees are 0.523599, and the
        // third particle has twice that.
        EXPECT_NEAR(pxSource->Particle(1).m_fRotation, fSign * 0.523599f, 1e-5f);
        EXPECT_NEAR(pxSource->Particle(2).m_fRotation, fSign * 1.047198f, 1e-5f);
        for (int32_t i = 0; i < 3; ++i) {
            // Attaching may leave any age here since kAgeZero is not set; zero puts the particle
            // at the start of its life before the step.
            pxSource->Particle(i).m_fAge = 0.0f;
            const float fBefore = pxSource->Particle(i).m_fRotation;
            ASSERT_TRUE(pxSource->Step(i, 0.1f));
            EXPECT_NEAR(pxSource->Particle(i).m_fRotation - fBefore, fSign * 0.1f, 1e-5f) << fStep << " " << i;
        }
    }
}

TEST_F(ParticleParamTest, TheRotationFollowsTheMotionInTheWorldPlane)
{
    // Turned a quarter about y, the cone's upward speed points along -x.
    std::vector<uint32_t> viWords = ParamWords(10.0f, ParticleFlag::kFollowMotion | ParticleFlag::kWorldPlane);
    const CPartComponent xComponent(3, 1, Vec3(), Vec3(0.0f, -2.0f, 1.0f), viWords);
    CParticleSourceParam* pxSource = Make(xComponent);
    ASSERT_NE(pxSource, nullptr);
    const float fH = std::sqrt(0.5f);
    // A quarter turn as a quaternion takes the sine and cosine of half the angle, 45 degrees, and
    // both are the square root of 0.5.
    pxSource->m_xOrientation = Quat(0.0f, fH, 0.0f, fH);
    // The particle was first emitted while the source was being attached, before the orientation
    // was set, so it has to be emitted again to take the turn into account.
    pxSource->Emit(0, false);
    EXPECT_NEAR(pxSource->Particle(0).m_fRotation, 1.5707963f, 1e-5f);
}
