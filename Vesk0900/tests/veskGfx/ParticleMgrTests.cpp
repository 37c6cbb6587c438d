// The particle manager: handles and their epochs, the retired kinds, the
// live-particle budget, distance emission, the time step, the water level
// and the source transform.
#include "ParticleFixtures.h"

#include "testing/tlLogCapture.h"
#include "veskGfx/objects/veskParticleParam.h"
#include "veskGfx/veskGfxInstance.h"
#include "veskGfx/veskParticleMgr.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

using namespace Vesk;
using parttest::CPartComponent;
using parttest::F;

namespace {

// Fake time in microseconds. The manager takes its clock as a plain function pointer, so the value
// has to live outside the fixture, and SetUp resets it for each test.
int64_t s_iPartMgrNowUs = 0;

int64_t PartMgrTestClock()
{
    return s_iPartMgrNowUs;
}

class ParticleMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parttest::ResetParticleFrame();
        // One second rather than zero: the velocity test measures its first move from a zero time
        // stamp and expects that gap to be too long to give a velocity.
        s_iPartMgrNowUs = 1000000;
        m_xMgr.SetClock(&PartMgrTestClock);
        m_xIdentity.SetIdentity();
    }

    // A kind-3 source of 4 particles: lifetime 100 s, no flags.
    int32_t NewParamSource()
    {
        // A source takes two steps: the handle reserves a slot, then the component is attached to
        // it. Between the two, or after a failed attach, GetSource gives null for the handle.
        const int32_t iHandle = m_xMgr.AllocHandle();
        EXPECT_TRUE(m_xMgr.AllocComponentSource(iHandle, m_xParam.Record(), 0, m_xIdentity));
        return iHandle;
    }

    CParticleMgr m_xMgr;
    Mat4 m_xIdentity;
    // Seven words reach just as far as the flag word at index 6. A shorter list would turn on
    // every flag bit, as the parameter tests show.
    CPartComponent m_xParam{3, 4, Vec3(), Vec3(1.0f, -2.0f, 1.0f), {F(1.0f), F(100.0f), 0, 0, 0, 0, 0}};
};

// A module with nothing but a kind, a name and an id; the water level test needs no more than its
// presence in the context's module list.
class CSeaModule : public CModule
{
public:
    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "ScapeSeaRenderer"; }
    const CEvtClass& GetID() const override
    {
        static const CEvtClass s_xId("SEATEST");
        return s_xId;
    }
};

}  // namespace

TEST_F(ParticleMgrTest, HandlesOfAnEarlierEpochAreRefusedEvenWhenTheirSlotIsReused)
{
    // A handle holds the epoch in its high 16 bits and the slot in its low 16. Slot 0 in epoch 0
    // is 0; after RemoveAllSources the same slot in epoch 1 is 65536.
    const int32_t iOld = NewParamSource();
    EXPECT_EQ(iOld, 0);
    ASSERT_NE(m_xMgr.GetSource(iOld), nullptr);
    m_xMgr.RemoveAllSources();
    EXPECT_EQ(m_xMgr.GetSource(iOld), nullptr);
    const int32_t iNew = NewParamSource();
    EXPECT_EQ(iNew, 1 << 16);
    EXPECT_EQ(m_xMgr.GetSource(iOld), nullptr);
    // Both calls get the stale handle, whose slot now belongs to iNew. If the epoch were not
    // compared, the new source would be freed or its emitter moved to x = 5.
    m_xMgr.FreeSource(iOld);
    m_xMgr.SetSourceTransform(iOld, Vec3(5.0f, 5.0f, 5.0f), m_xIdentity);
    ASSERT_NE(m_xMgr.GetSource(iNew), nullptr);
    EXPECT_EQ(m_xMgr.GetSource(iNew)->m_vEmitter.x, 0.0f);
    EXPECT_EQ(m_xMgr.GetSource(-1), nullptr);
}

TEST_F(ParticleMgrTest, FreeSlotsAreReusedLastInFirstOutAndASecondFreeChangesNothing)
{
    const int32_t aiHandles[3] = {NewParamSource(), NewParamSource(), NewParamSource()};
    m_xMgr.FreeSource(aiHandles[0]);
    m_xMgr.FreeSource(aiHandles[2]);
    // A second free must not put slot 2 on the free list again. The list holds 0 and 2, so the
    // handles come back as 2, then 0, and then the new slot 3; a duplicate entry would hand out
    // one slot twice.
    m_xMgr.FreeSource(aiHandles[2]);
    EXPECT_EQ(m_xMgr.GetSource(aiHandles[2]), nullptr);
    EXPECT_NE(m_xMgr.GetSource(aiHandles[1]), nullptr);
    EXPECT_EQ(m_xMgr.AllocHandle(), 2);
    EXPECT_EQ(m_xMgr.AllocHandle(), 0);
    EXPECT_EQ(m_xMgr.AllocHandle(), 3);
    EXPECT_EQ(m_xMgr.NumSlots(), 4);
}

TEST_F(ParticleMgrTest, RetiredAndUnknownKindsLogTheirLinesAndKeepTheSlotAllocatedAndEmpty)
{
    struct SCase
    {
        uint32_t m_iKind;
        // Null for a kind that gets the general line alone.
        const char* m_pkRetired;
    };
    const SCase axCases[] = {
        {2, "CParticleMgr - ParticleSource Water was deleted (TaVo, 14.4.2003)"},
        {20, "CParticleMgr - ParticleSource Sparkle was deleted (TaVo, 14.4.2003)"},
        {21, "CParticleMgr - ParticleSource WaterGlitter was deleted (TaVo, 14.4.2003)"},
        {7, nullptr},
    };
    for (const SCase& krCase : axCases) {
        // Made anew in each round, so the exact comparison below sees the lines of one case.
        tltest::CLogCapture xLog;
        const CPartComponent xComponent(krCase.m_iKind, 4, Vec3(), Vec3(1.0f, 0.0f, 1.0f), {F(1.0f)});
        const int32_t iHandle = m_xMgr.AllocHandle();
        EXPECT_FALSE(m_xMgr.AllocComponentSource(iHandle, xComponent.Record(), 0, m_xIdentity));
        std::vector<std::string> vsExpected;
        if (krCase.m_pkRetired != nullptr) {
            vsExpected.push_back(krCase.m_pkRetired);
        }
        vsExpected.push_back("CParticleMgr::AllocSource(int): unsupported particlesource type!");
        EXPECT_EQ(tltest::CLogCapture::Texts(CParticleMgr::kpkChannel), vsExpected) << krCase.m_iKind;
        EXPECT_EQ(m_xMgr.GetSource(iHandle), nullptr);
        // Still allocated: the next handle is a new slot.
        EXPECT_NE(m_xMgr.AllocHandle(), iHandle);
    }
}

TEST_F(ParticleMgrTest, ComponentsThatCannotMakeASourceLeaveTheSlotEmpty)
{
    const CPartComponent xWrongType(3, 4, Vec3(), Vec3(), {F(1.0f)}, {parttest::Variant(0, 0, 0, 0, 0)},
                                    ObjType::kBillCloud);
    const CPartComponent xNoVariant(3, 4, Vec3(), Vec3(), {F(1.0f)}, {});
    // One particle over the maximum of 65536, which gives the 65537 in the expected line.
    const CPartComponent xTooMany(3, CParticleMgr::kiMaxParticles + 1, Vec3(), Vec3(), {F(1.0f)});
    struct SCase
    {
        const uint8_t* m_pkRecord;
        int32_t m_iVariant;
        const char* m_pkLine;
    };
    // The third row uses a good component but asks for variant 1 when it has just variant 0, so
    // the index is checked against the count and not merely for an empty list.
    const SCase axCases[] = {
        {xWrongType.Record(), 0, "Illegal ParticleSource Component Type!!!\n"},
        {xNoVariant.Record(), 0, "CParticleMgr::AllocSource: the component has no variant 0"},
        {m_xParam.Record(), 1, "CParticleMgr::AllocSource: the component has no variant 1"},
        {xTooMany.Record(), 0, "CParticleMgr::AllocSource: 65537 particles refused"},
    };
    for (const SCase& krCase : axCases) {
        tltest::CLogCapture xLog;
        const int32_t iHandle = m_xMgr.AllocHandle();
        EXPECT_FALSE(m_xMgr.AllocComponentSource(iHandle, krCase.m_pkRecord, krCase.m_iVariant, m_xIdentity));
        EXPECT_TRUE(tltest::CLogCapture::Has(krCase.m_pkLine)) << krCase.m_pkLine;
        EXPECT_EQ(m_xMgr.GetSource(iHandle), nullptr);
    }
    // Both stored forms attach.
    const CPartComponent xSkinned(3, 4, Vec3(), Vec3(), {F(1.0f)}, {parttest::Variant(0, 0, 0, 0, 0)},
                                  ObjType::kParticleSourceSkinned);
    const int32_t iHandle = m_xMgr.AllocHandle();
    EXPECT_TRUE(m_xMgr.AllocComponentSource(iHandle, xSkinned.Record(), 0, m_xIdentity));
    // Reading a parameter back shows that the skinned record's own tail was used, since its arrays
    // are linked from there and not from the plain record's tail.
    EXPECT_EQ(m_xMgr.GetSource(iHandle)->GetParamF(0), 1.0f);
}

TEST_F(ParticleMgrTest, SlotsEndAt65535AndNoHandleIsMinusOneAtTheLastEpoch)
{
    // Each call raises the epoch by one, so 65535 calls go from 0 to 0xFFFF, the highest that fits
    // the handle.
    for (int32_t i = 0; i < 0xFFFF; ++i) {
        m_xMgr.RemoveAllSources();
    }
    EXPECT_EQ(m_xMgr.GetEpoch(), 0xFFFF);
    int32_t iLast = -1;
    for (int32_t i = 0; i < CParticleMgr::kiMaxSlots; ++i) {
        iLast = m_xMgr.AllocHandle();
        ASSERT_NE(iLast, -1) << i;
    }
    // Slot 65534 in epoch 0xFFFF is 0xFFFFFFFE. One slot more would make 0xFFFFFFFF, which is -1
    // and means failure, so the slots have to end at 65535.
    EXPECT_EQ(static_cast<uint32_t>(iLast), 0xFFFFFFFEu);
    tltest::CLogCapture xLog;
    EXPECT_EQ(m_xMgr.AllocHandle(), -1);
    EXPECT_EQ(tltest::CLogCapture::Texts(CParticleMgr::kpkChannel).size(), 1u);
    // Epochs compare in their low 16 bits.
    m_xMgr.RemoveAllSources();
    EXPECT_EQ(m_xMgr.AllocHandle(), 0);
}

TEST_F(ParticleMgrTest, EmissionScaleFollowsThePreviousLiveCount)
{
    // One slot must exist, because UpdateSources returns false while the manager has none.
    m_xMgr.AllocHandle();
    ParticleFrame().m_iLimit = 5000;
    struct SCase
    {
        int32_t m_iPrevious;
        float m_fScale;
    };
    // With a limit of 5000 the scale is 1 up to 3750, three quarters of it, and then falls in a
    // straight line to 0: (5000 - 4375) / 1250 = 0.5. Counts over the limit stay at 0 and do not
    // go negative.
    const SCase axCases[] = {{0, 1.0f}, {2000, 1.0f}, {3750, 1.0f}, {4375, 0.5f}, {5000, 0.0f}, {9000, 0.0f}};
    m_xMgr.UpdateSources();
    for (const SCase& krCase : axCases) {
        // Stands for the count the last frame left behind; UpdateSources moves it to m_iPrevLive
        // before it works out the scale.
        ParticleFrame().m_iLive = krCase.m_iPrevious;
        s_iPartMgrNowUs += 40000;
        EXPECT_TRUE(m_xMgr.UpdateSources());
        EXPECT_EQ(ParticleFrame().m_iPrevLive, krCase.m_iPrevious);
        EXPECT_FLOAT_EQ(ParticleFrame().m_fEmitScale, krCase.m_fScale) << krCase.m_iPrevious;
    }
}

TEST_F(ParticleMgrTest, EmissionFallsOffWithTheCameraDistance)
{
    struct SCase
    {
        float m_fDistance;
        int32_t m_iMax;
        int32_t m_iCount;
    };
    const SCase axCases[] = {{0.0f, 10, 10}, {120.0f, 10, 10}, {170.0f, 10, 7}, {220.0f, 10, 2},
                             {220.0f, 1, 1}, {221.0f, 10, 0},  {5.0f, 0, 0}};
    // Set off from the origin, so a distance measured from the origin instead of the camera would
    // give wrong counts.
    ParticleFrame().m_vCamera = Vec3(0.0f, 10.0f, 0.0f);
    for (const SCase& krCase : axCases) {
        EXPECT_EQ(GetParticleEmitCount(Vec3(0.0f, 10.0f + krCase.m_fDistance, 0.0f), krCase.m_iMax), krCase.m_iCount)
            << krCase.m_fDistance << " " << krCase.m_iMax;
    }
    // The frame's scale applies on top of the distance: at 170 units 7 particles become 4.
    ParticleFrame().m_fEmitScale = 0.5f;
    EXPECT_EQ(GetParticleEmitCount(Vec3(0.0f, 10.0f + 170.0f, 0.0f), 10), 4);
}

TEST_F(ParticleMgrTest, LongStepsRunAsOneSecondAndStepsUnderAMillisecondAreSkipped)
{
    EXPECT_FALSE(m_xMgr.UpdateSources());
    const int32_t iHandle = NewParamSource();
    CParticle& rxParticle = m_xMgr.GetSource(iHandle)->Particle(0);
    rxParticle.m_fAge = 0.0f;
    // The clock has not moved since the call above, so this update ages nothing and the cases
    // start from a settled time.
    EXPECT_TRUE(m_xMgr.UpdateSources());
    struct SCase
    {
        int64_t m_iStepUs;
        float m_fAged;
    };
    // The order matters. The skipped 999 microseconds are dropped, not saved up: if they were
    // carried, the last row would age by about 0.002 and miss its tolerance.
    const SCase axCases[] = {{2500000, 1.0f}, {500000, 0.5f}, {999, 0.0f}, {1000, 0.001f}};
    for (const SCase& krCase : axCases) {
        const float fAge = rxParticle.m_fAge;
        s_iPartMgrNowUs += krCase.m_iStepUs;
        m_xMgr.UpdateSources();
        EXPECT_NEAR(rxParticle.m_fAge - fAge, krCase.m_fAged, 1e-4f) << krCase.m_iStepUs;
    }
}

TEST_F(ParticleMgrTest, TheWaterLevelComesFromTheSeaRenderer)
{
    CUpdateContext xCtx;
    CRenderContext xRCtx;
    xRCtx.m_fSeaLevel = 12.5f;
    m_xMgr.OnPreRender(xCtx, xRCtx);
    // Without a sea renderer in the list the context's 12.5 is ignored, and the lowest float puts
    // the water under everything.
    EXPECT_EQ(m_xMgr.GetWaterLevel(), -FLT_MAX);
    CSeaModule xSea;
    xRCtx.m_xModules.Add(&xSea, true);
    m_xMgr.OnPreRender(xCtx, xRCtx);
    EXPECT_EQ(m_xMgr.GetWaterLevel(), 12.5f);
}

TEST_F(ParticleMgrTest, TheTransformGivesTheFrameDisplacementInTheSourceFrame)
{
    const int32_t iHandle = NewParamSource();
    CParticleSource& rxSource = *m_xMgr.GetSource(iHandle);
    // Turned a quarter about z and moved: old point (1, 0, 0), new (0, 3, 0)
    // + (0, 1, 0) in world space; the move (-1, 4, 0) seen from the new frame.
    Mat4 xWorld;
    xWorld.SetIdentity();
    xWorld.m[0] = 0.0f;
    xWorld.m[1] = 1.0f;
    xWorld.m[4] = -1.0f;
    xWorld.m[5] = 0.0f;
    xWorld.m[13] = 3.0f;
    m_xMgr.SetSourceTransform(iHandle, Vec3(1.0f, 0.0f, 0.0f), m_xIdentity);
    m_xMgr.SetSourceTransform(iHandle, Vec3(1.0f, 0.0f, 0.0f), xWorld);
    // The new frame's x axis is (0, 1, 0) and its y axis (-1, 0, 0) in world space. Projecting the
    // move (-1, 4, 0) on them gives 4 and 1.
    EXPECT_NEAR(rxSource.m_vDisplacement.x, 4.0f, 1e-5f);
    EXPECT_NEAR(rxSource.m_vDisplacement.y, 1.0f, 1e-5f);
    EXPECT_NEAR(rxSource.m_vDisplacement.z, 0.0f, 1e-5f);
    EXPECT_EQ(rxSource.m_vEmitter.x, 1.0f);
    EXPECT_EQ(rxSource.m_xWorld.m[13], 3.0f);

    // The below-base rule: no displacement while either position is under 0.
    rxSource.m_iFlagWord = ParticleFlag::kBelowBase;
    m_xMgr.SetSourceTransform(iHandle, Vec3(5.0f, 0.0f, -1.0f), m_xIdentity);
    EXPECT_EQ(rxSource.m_vDisplacement.x, 0.0f);
    EXPECT_EQ(rxSource.m_vDisplacement.y, 0.0f);
}

TEST_F(ParticleMgrTest, WorldVelocityIsMeasuredOnTheGameClockAndBlended)
{
    const int32_t iHandle = NewParamSource();
    CParticleSource& rxSource = *m_xMgr.GetSource(iHandle);
    rxSource.m_iFlagWord = ParticleFlag::kWorldSpace;
    struct SCase
    {
        int64_t m_iStepUs;
        float m_fMoveX;
        float m_fVelocity;
    };
    // The first measurement is long since the zero time stamp: no velocity.
    // 40 ms: G = 0.5, half of 10 / 0.04 over the old 0. 0.5 ms: the plain move.
    const SCase axCases[] = {{0, 1.0f, 0.0f},         {40000, 10.0f, 125.0f}, {40000, 10.0f, 187.5f},
                             {100000, 20.0f, 200.0f}, {500, 3.0f, 3.0f},      {600000, 1.0f, 0.0f}};
    float fX = 0.0f;
    for (const SCase& krCase : axCases) {
        s_iPartMgrNowUs += krCase.m_iStepUs;
        // Transforms are absolute, so the moves are summed; passing the move itself would measure
        // the wrong distance.
        fX += krCase.m_fMoveX;
        m_xMgr.SetSourceTransform(iHandle, Vec3(), parttest::Translation(fX, 0.0f, 0.0f));
        // In the third row 10 / 0.04 = 250 is blended half and half with 125 and gives 187.5. At
        // 100 ms the new value 20 / 0.1 = 200 replaces the old one fully, and after 600 ms the gap
        // is too long and the velocity drops to 0.
        EXPECT_NEAR(rxSource.m_vObjVelocity.x, krCase.m_fVelocity, 1e-3f) << krCase.m_iStepUs;
    }
}

TEST_F(ParticleMgrTest, AnInstancesParticleCacheFreesItsSourcesThroughTheManagerInTheList)
{
    const int32_t aiHandles[2] = {NewParamSource(), NewParamSource()};
    CGfxParticleCache xCache;
    // The -1 in the middle is an instance's entry without a source; the release has to pass over
    // it and still reach the handle behind it.
    xCache.m_viHandles = {aiHandles[0], -1, aiHandles[1]};
    CModuleList xModules;
    xModules.Add(&m_xMgr, true);
    xCache.ReleaseResources(xModules);
    EXPECT_TRUE(xCache.m_viHandles.empty());
    EXPECT_EQ(m_xMgr.GetSource(aiHandles[0]), nullptr);
    EXPECT_EQ(m_xMgr.GetSource(aiHandles[1]), nullptr);
    // The sources are freed in list order, so the second one's slot was freed last and is handed
    // out first.
    EXPECT_EQ(m_xMgr.AllocHandle(), aiHandles[1]);
}
