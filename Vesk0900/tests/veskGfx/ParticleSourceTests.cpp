// The particle source base and the two fixed kinds: parameters, the
// generators, the quaternion rotation, ageing, fading and frames.
#include "ParticleFixtures.h"

#include "testing/tlLogCapture.h"
#include "veskGfx/objects/veskParticleSource.h"
#include "veskGfx/veskParticleMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace Vesk;
using parttest::CPartComponent;
using parttest::F;

namespace {

// The sources belong to the manager, so the pointers from Make are borrowed and go with the
// fixture. The frame state behind ParticleFrame() is reached through a free function and would
// outlive a test: some tests zero its limit or live count, hence the reset in SetUp.
class ParticleSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parttest::ResetParticleFrame();
        m_xIdentity.SetIdentity();
    }

    // A refused allocation fails the EXPECT but does not stop the test, so the callers check the
    // returned pointer with ASSERT_NE before using it.
    CParticleSource* Make(const CPartComponent& p_krComponent)
    {
        const int32_t iHandle = m_xMgr.AllocHandle();
        EXPECT_TRUE(m_xMgr.AllocComponentSource(iHandle, p_krComponent.Record(), 0, m_xIdentity));
        return m_xMgr.GetSource(iHandle);
    }

    static int32_t Visible(const CParticleSource& p_krSource)
    {
        int32_t iCount = 0;
        for (int32_t i = 0; i < p_krSource.NumParticles(); ++i) {
            iCount += (p_krSource.Particle(i).m_iFlags & CParticle::kiAlive) != 0 ? 1 : 0;
        }
        return iCount;
    }

    CParticleMgr m_xMgr;
    Mat4 m_xIdentity;
};

}  // namespace

TEST_F(ParticleSourceTest, GeneratorsFollowTheirRecurrenceAndTheUniformStaysInItsRange)
{
    SeedParticleRandom(1, 1);
    // 1 × 214013 + 2531011 = 2745024: bits 16..30 give 41.
    EXPECT_EQ(ParticleRandInt(), 41);
    // ParticleRandInt has already been drawn from, yet this still gives the value 41: the draw
    // above must not have moved on what ParticleRand01 reads.
    EXPECT_FLOAT_EQ(ParticleRand01(), 41.0f / 32768.0f);
    // The bounds start at the wrong ends, so the first draw replaces both. A spread above 0.9
    // rules out a generator that stays in range by hardly moving.
    float fMin = 1.0f, fMax = 0.0f;
    for (int32_t i = 0; i < 2000; ++i) {
        const float fU = ParticleUniform();
        fMin = std::min(fMin, fU);
        fMax = std::max(fMax, fU);
    }
    EXPECT_GE(fMin, 0.0f);
    EXPECT_LT(fMax, 1.0f);
    EXPECT_GT(fMax - fMin, 0.9f);
    // Halves go to even, the ends and NaN stay in a byte.
    EXPECT_EQ(ParticleNearestByte(127.5f), 128);
    // This is the case that tells rounding to even from rounding up: 126.5 would give 127 if
    // halves went up, while 127.5 gives 128 either way.
    EXPECT_EQ(ParticleNearestByte(126.5f), 126);
    EXPECT_EQ(ParticleNearestByte(-3.0f), 0);
    EXPECT_EQ(ParticleNearestByte(300.0f), 255);
    EXPECT_EQ(ParticleNearestByte(std::nanf("")), 0);
}

TEST_F(ParticleSourceTest, TheQuaternionRotationTurnsAsTheOrientationSays)
{
    // A quarter turn about z: x goes to y.
    const float fH = std::sqrt(0.5f);
    const Vec3 v = ParticleRotate(Quat(0.0f, 0.0f, fH, fH), Vec3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    // The size of y alone is compared, so a turn in either sense passes.
    EXPECT_NEAR(std::fabs(v.y), 1.0f, 1e-6f);
    // A default quaternion is the identity and must hand the vector back exactly, hence no
    // tolerance.
    const Vec3 w = ParticleRotate(Quat(), Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(w.x, 1.0f);
    EXPECT_EQ(w.y, 2.0f);
    EXPECT_EQ(w.z, 3.0f);
}

TEST_F(ParticleSourceTest, ParametersBeyondTheListReadAsMinusOne)
{
    const CPartComponent xComponent(0, 2, Vec3(), Vec3(1.0f, 0.0f, 1.0f), {F(0.5f), 7});
    CParticleSource* pxSource = Make(xComponent);
    ASSERT_NE(pxSource, nullptr);
    EXPECT_EQ(pxSource->GetParamF(0), 0.5f);
    EXPECT_EQ(pxSource->GetParamI(1), 7);
    // Index 2 is one past the two parameters and -1 lies before them. The float getter must give
    // the number -1.0, not the bits of the integer -1, which would read as NaN.
    EXPECT_EQ(pxSource->GetParamF(2), -1.0f);
    EXPECT_EQ(pxSource->GetParamI(2), -1);
    EXPECT_EQ(pxSource->GetParamI(-1), -1);
    // The cast rests on kind 0 making a drift source; kind 1 makes a spray.
    auto& rxDrift = static_cast<CParticleSourceDrift&>(*pxSource);
    EXPECT_EQ(rxDrift.m_fLifetime, 2.5f);
    EXPECT_EQ(rxDrift.m_fGravity, -0.3f);
    EXPECT_EQ(rxDrift.m_fSpin, 1.0f);
    EXPECT_FLOAT_EQ(rxDrift.m_fFadeIn, 0.5f);
}

TEST_F(ParticleSourceTest, DriftShowsNothingAtFirstThenEveryParticleWithinOneLifetime)
{
    const CPartComponent xComponent(0, 16, Vec3(), Vec3(1.0f, 0.0f, 1.0f), {F(0.5f)});
    CParticleSource* pxSource = Make(xComponent);
    ASSERT_NE(pxSource, nullptr);
    EXPECT_EQ(Visible(*pxSource), 0);
    // Collecting indices counts a slot once however many steps it is alive in, and keeps it after
    // it dies. The 50 steps of 0.05 s add up to 2.5 s, the drift lifetime.
    std::set<int32_t> xSeen;
    for (int32_t iStep = 0; iStep < 50; ++iStep) {
        // The live count is cleared by hand before the step, so that particles counted in one step
        // do not use up the budget of the next.
        ParticleFrame().m_iLive = 0;
        pxSource->Update(0.05f);
        for (int32_t i = 0; i < pxSource->NumParticles(); ++i) {
            if ((pxSource->Particle(i).m_iFlags & CParticle::kiAlive) != 0) {
                xSeen.insert(i);
            }
        }
    }
    EXPECT_EQ(xSeen.size(), 16u);
}

TEST_F(ParticleSourceTest, DriftFadesInThenOut)
{
    const CPartComponent xComponent(0, 1, Vec3(), Vec3(1.0f, 0.0f, 1.0f), {F(0.5f)});
    CParticleSource* pxSource = Make(xComponent);
    ASSERT_NE(pxSource, nullptr);
    CParticle& rxP = pxSource->Particle(0);
    struct SCase
    {
        float m_fAge;
        uint32_t m_iColour;
    };
    // Fade-in 0.5 s of 2.5 s: 0.25 s is 127.5, even 128; then out over 2 s.
    const SCase axCases[] = {{0.0f, 0u}, {0.25f, 0x80808080u}, {0.5f, 0xFFFFFFFFu}, {1.5f, 0x80808080u}};
    for (const SCase& krCase : axCases) {
        // The age is written straight into the particle and stepped by zero seconds, so the colour
        // is worked out for exactly this age. At 1.5 s, one of the two fade-out seconds is gone:
        // 127.5 again, hence 0x80 in the four bytes.
        rxP.m_fAge = krCase.m_fAge;
        EXPECT_TRUE(pxSource->Step(0, 0.0f));
        EXPECT_EQ(rxP.m_iColour, krCase.m_iColour) << krCase.m_fAge;
        EXPECT_EQ(rxP.m_iBaseColour, 0u);
    }
    // 2.4 + 0.2 = 2.6 runs 0.1 s past the lifetime: the age wraps to 0.1 and Step returns false.
    // The alive flag is set first so that its clearing shows.
    rxP.m_fAge = 2.4f;
    rxP.m_iFlags = CParticle::kiAlive;
    EXPECT_FALSE(pxSource->Step(0, 0.2f));
    EXPECT_NEAR(rxP.m_fAge, 0.1f, 1e-5f);
    EXPECT_EQ(rxP.m_iFlags & CParticle::kiAlive, 0u);
}

TEST_F(ParticleSourceTest, SprayRunsItsFramesDownToTheFirstAtMidLifeAndBackUp)
{
    const CPartComponent xComponent(1, 1, Vec3(), Vec3(1.0f, 0.0f, 3.0f), {F(1.0f), F(3.0f)},
                                    {parttest::Variant(0, 2, 2, 4, 15)});
    CParticleSource* pxSource = Make(xComponent);
    ASSERT_NE(pxSource, nullptr);
    const auto& krSpray = static_cast<const CParticleSourceSpray&>(*pxSource);
    // The ages below are chosen against this lifetime, 0.75 being its middle, so a different value
    // ends the test here.
    ASSERT_FLOAT_EQ(krSpray.m_fLifetime, 1.5f);
    CParticle& rxP = pxSource->Particle(0);
    struct SCase
    {
        float m_fAge;
        int32_t m_iFrame;
        float m_fSize;
    };
    // Mid-life shows the first frame, 4, at the largest size. Near the end of life the frame is 15
    // above it, just after birth 16 above it, both at size 0.5. The ages stop short of 0 and 1.5
    // to stay inside one life.
    const SCase axCases[] = {{0.75f, 4, 1.5f}, {1.4999f, 4 + 15, 0.5f}, {0.0001f, 4 + 16, 0.5f}};
    for (const SCase& krCase : axCases) {
        rxP.m_fAge = krCase.m_fAge;
        EXPECT_TRUE(pxSource->Step(0, 0.0f));
        EXPECT_EQ(rxP.m_iFrame, krCase.m_iFrame) << krCase.m_fAge;
        EXPECT_NEAR(rxP.m_fSize, krCase.m_fSize, 1e-3f) << krCase.m_fAge;
    }
}

TEST_F(ParticleSourceTest, WithoutAFrameCountDriftPicksAmongFourAndSprayAmongSixteen)
{
    // 255 as the last argument stands for no frame count. With 64 particles, a missing frame among
    // four is very unlikely: about 4 × 0.75^64 if the picks are even.
    const CPartComponent xDrift(0, 64, Vec3(), Vec3(1.0f, 0.0f, 1.0f), {F(0.5f)}, {parttest::Variant(0, 2, 2, 3, 255)});
    CParticleSource* pxDrift = Make(xDrift);
    ASSERT_NE(pxDrift, nullptr);
    std::set<int32_t> xFrames;
    for (int32_t i = 0; i < pxDrift->NumParticles(); ++i) {
        xFrames.insert(pxDrift->Particle(i).m_iFrame);
    }
    EXPECT_EQ(xFrames, (std::set<int32_t>{3, 4, 5, 6}));

    const CPartComponent xSpray(1, 1, Vec3(), Vec3(1.0f, 0.0f, 3.0f), {F(1.0f)}, {parttest::Variant(0, 2, 2, 3, 255)});
    CParticleSource* pxSpray = Make(xSpray);
    ASSERT_NE(pxSpray, nullptr);
    // Close to the end of life the spray shows its highest frame, so 3 + 15 proves sixteen frames
    // counted from 3.
    pxSpray->Particle(0).m_fAge = 1.4999f;
    pxSpray->Step(0, 0.0f);
    EXPECT_EQ(pxSpray->Particle(0).m_iFrame, 3 + 15);
}

TEST_F(ParticleSourceTest, EmittersBelowTheGroundKeepTheirSlotsDead)
{
    for (uint32_t iKind : {0u, 1u}) {
        const CPartComponent xComponent(iKind, 8, Vec3(0.0f, 0.0f, -0.5f), Vec3(1.0f, 0.0f, 3.0f), {F(0.5f)});
        CParticleSource* pxSource = Make(xComponent);
        ASSERT_NE(pxSource, nullptr);
        // 60 steps of 0.1 s make 6 s, more than two drift lifetimes, so the slots come up for
        // emission again and must still stay dead.
        for (int32_t iStep = 0; iStep < 60; ++iStep) {
            ParticleFrame().m_iLive = 0;
            EXPECT_EQ(pxSource->Update(0.1f), 0) << iKind << " " << iStep;
            EXPECT_EQ(Visible(*pxSource), 0);
        }
    }
}

TEST_F(ParticleSourceTest, NoParticlesUpdateToNothingAndTheBudgetStopsReEmission)
{
    const CPartComponent xEmpty(0, 0, Vec3(), Vec3(1.0f, 0.0f, 1.0f), {F(0.5f)});
    CParticleSource* pxEmpty = Make(xEmpty);
    ASSERT_NE(pxEmpty, nullptr);
    EXPECT_EQ(pxEmpty->Update(0.1f), 0);

    const CPartComponent xComponent(0, 16, Vec3(), Vec3(1.0f, 0.0f, 1.0f), {F(0.5f)});
    CParticleSource* pxSource = Make(xComponent);
    ASSERT_NE(pxSource, nullptr);
    // The limit is lowered after the source is made, so it is the updates that meet an exhausted
    // budget.
    ParticleFrame().m_iLimit = 0;
    for (int32_t iStep = 0; iStep < 60; ++iStep) {
        EXPECT_EQ(pxSource->Update(0.1f), 0);
    }
}

TEST_F(ParticleSourceTest, SprayTakesUnusableRiseSpeedsAsThreeAndCapsItsFrameCount)
{
    for (const float fRise : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
        // A new capture for each speed makes the count of one below mean one message per source,
        // although the source has two particles.
        tltest::CLogCapture xLog;
        const CPartComponent xComponent(1, 2, Vec3(), Vec3(1.0f, 0.0f, 3.0f), {F(1.0f), F(fRise)});
        CParticleSource* pxSource = Make(xComponent);
        ASSERT_NE(pxSource, nullptr);
        EXPECT_EQ(static_cast<CParticleSourceSpray*>(pxSource)->m_fRise, 3.0f);
        EXPECT_FLOAT_EQ(static_cast<CParticleSourceSpray*>(pxSource)->m_fLifetime, 1.5f);
        EXPECT_EQ(tltest::CLogCapture::Texts(CParticleMgr::kpkChannel).size(), 1u);
    }
    // 200 frames act as 128: one frame per step of e.
    const CPartComponent xMany(1, 1, Vec3(), Vec3(1.0f, 0.0f, 3.0f), {F(1.0f)}, {parttest::Variant(0, 4, 4, 0, 199)});
    CParticleSource* pxMany = Make(xMany);
    ASSERT_NE(pxMany, nullptr);
    // The last argument 199 gives 200 frames from frame 0. Near the end of life the highest frame
    // shows, which is 127 under the cap and not 199.
    pxMany->Particle(0).m_fAge = 1.4999f;
    pxMany->Step(0, 0.0f);
    EXPECT_EQ(pxMany->Particle(0).m_iFrame, 127);
}
