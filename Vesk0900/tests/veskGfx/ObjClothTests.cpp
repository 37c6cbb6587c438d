// Cloth components of drawn objects: the step clock, reset on a move, pose
// driving, the shadow pass, refused geometry and the two-sided mesh.
#include "ObjDescTestSupport.h"
#include "ObjRendererSupport.h"

#include "testing/tlLogCapture.h"
#include "veskCore/veskGeometry.h"
#include "veskCore/veskRenderSwitches.h"
#include "veskGfx/objects/veskObjCloth.h"
#include "veskGfx/objects/veskObjRenderPass.h"
#include "veskGfx/objrender/veskClothDecode.h"
#include "veskGfx/objrender/veskClothMesh.h"
#include "veskGfx/veskGFXObjRenderer.h"
#include "veskGfx/veskGfxInstance.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Vesk;
using namespace tltest;
using objrtest::CRecordingObjDevice;

namespace {

// A start time in microseconds, 250 steps of 40,000 from zero. A first draw here is past the
// 20-step backlog, so it restarts with one step and leaves the last step time exactly at this
// value. It is also large enough for the case that goes 100,000 back to stay positive.
constexpr int64_t kiClothT0 = 10000000;

SObjChunk ClothTestBox()
{
    return {"GObb", 1, CObjPayloadBytes().F32(-1).F32(-2).F32(-3).F32(2).F32(4).F32(6).Bytes()};
}

// One object with one cloth component, loaded by the product's loader.
class ClothComponentTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The switches and the pose table are shared by the whole process, so they are put back
        // here. Otherwise one test's settings and bone matrices would reach the next.
        RenderSwitches() = m_xSwitches;
        ObjPoses().clear();
    }

    // A quad of four vertices (two triangles), or three triangles' worth
    // when p_iTriangles is 1 (vertex 3 then has no triangle). Vertices 2
    // and 3 are free unless p_bAllPinned.
    void Load(uint32_t p_iType, uint32_t p_iFormat, uint32_t p_iTriangles = 2, uint32_t p_iSubs = 1,
              bool p_bAllPinned = false)
    {
        SObjGeomSpec xGeom;
        xGeom.m_iVertices = 4;
        xGeom.m_iTriangles = p_iTriangles;
        xGeom.m_iSubs = p_iSubs;
        std::vector<SObjChunk> vxChunks = {{"GOco", 6, ObjClothPayload(p_iType, 6, p_iFormat, xGeom)}, ClothTestBox()};
        // A skinned cloth needs a skeleton, which goes in front of it. That shifts the cloth from
        // component 0 to component 1, hence the choice of m_iComponent below.
        if (p_iType != ObjType::kCloth) {
            vxChunks.insert(vxChunks.begin(), SObjChunk{"GOco", 6, ObjSkeletonPayload(1, 1)});
        }
        ASSERT_TRUE(m_xBench.LoadObject(ObjFileBytes(1, 0, "", vxChunks)));
        // The name appears in the refusal message that
        // RefusedGeometryAndMissingInstanceDrawNothing compares word for word.
        ASSERT_TRUE(SObjStr::Store(m_xBench.Arena(), m_xBench.Entry().m_xName, "banner", 6));
        m_iComponent = p_iType == ObjType::kCloth ? 0 : 1;
        const SClothTail* pkTail = ObjClothTail(Object().Component(m_iComponent), p_iType);
        ASSERT_NE(pkTail, nullptr);
        // This points into the loaded object, so a test that replaces m_xBench must call Load
        // again before it uses Sub() or Target().
        m_pkGeom = pkTail->m_xGeom.As<SGeomBlock>();
        // Both record kinds share the first 8 bytes. A skinned record adds 8 more for bone indices
        // and weights, which SkinnedDecodingBlendsBonesAndSkipsThoseOutsideThePose fills in.
        m_iStride = p_iType == ObjType::kClothSkinned ? 16 : 8;
        // Bit 0 of byte 5 pins a vertex, and clearing it frees the vertex. With stride 8 this
        // changes bytes 21 and 29 of the records. It has to happen before the first draw, which
        // sets up the simulation from them. With several subs the records stay as built.
        if (!p_bAllPinned && p_iSubs == 1) {
            auto* pcRecords = const_cast<uint8_t*>(Sub().m_xVertices.Get());
            for (int32_t i = 2; i < 4; ++i) {
                pcRecords[i * m_iStride + 5] &= 0xFE;
            }
        }
        ObjPoses().resize(Object().m_iSkeletonSlots);
    }
    const CGeneralObject& Object() { return m_xBench.Entry(); }
    const SClothSub& Sub() { return *m_pkGeom->m_xSubs.At<SClothSub>(0); }

    SClothCall Call(float p_fX = 0.0f)
    {
        SClothCall xCall;
        xCall.m_pkObject = &Object();
        xCall.m_iComponent = m_iComponent;
        xCall.m_pxInstance = &m_xInstance;
        // Identity with the translation in elements 12 to 14, so p_fX moves the cloth along x.
        // Target() builds the same matrix, which is what makes its result comparable with a draw
        // made by this call.
        const float afWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, p_fX, 0, 0, 1};
        std::memcpy(xCall.m_afMatrix, afWorld, sizeof afWorld);
        xCall.m_pvbEvaluated = &m_vbEvaluated;
        return xCall;
    }
    // Steps taken by one draw.
    int32_t Draw(int64_t p_iNow, float p_fX = 0.0f)
    {
        // The cloth state does not exist until a draw has created it, so -1 stands for "no counter
        // yet". A caller that wants a real step count must draw once beforehand. A counter going
        // from 3 to 8 then gives 5.
        const int32_t iBefore = m_xInstance.m_pxCloth != nullptr ? Sim().GetStepCounter() : -1;
        EXPECT_TRUE(m_xRenderer.RenderClothAt(Call(p_fX), false, p_iNow));
        return iBefore == -1 ? (Sim().IsInitialised() ? -1 : 0) : Sim().GetStepCounter() - iBefore;
    }
    // Valid after a draw that was accepted, since that draw creates m_pxCloth. State() has the
    // same condition.
    CClothSim& Sim() { return m_xInstance.m_pxCloth->m_vxSims[0]; }
    SClothComponentState& State() { return m_xInstance.m_pxCloth->m_vxStates[0]; }
    // Decodes the stored vertices straight into the world at offset p_fX, without the simulation.
    // This is the place pinned vertices must be at, and the reference for how far free ones trail.
    std::vector<Vec3> Target(float p_fX)
    {
        std::vector<Vec3> vvOut(4);
        const float afMin[3] = {m_pkGeom->m_vMin.x, m_pkGeom->m_vMin.y, m_pkGeom->m_vMin.z};
        const float afMax[3] = {m_pkGeom->m_vMax.x, m_pkGeom->m_vMax.y, m_pkGeom->m_vMax.z};
        const float afWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, p_fX, 0, 0, 1};
        DecodeClothVertices(Sub(), m_iStride, vvOut.data(), afMin, afMax, afWorld);
        return vvOut;
    }

    // Copied when the fixture is constructed, before SetUp and the test body can change a switch,
    // so TearDown restores the state from before the test.
    CRenderSwitches m_xSwitches = RenderSwitches();
    objtest::CLoadBench m_xBench;
    CRecordingObjDevice m_xDevice;
    CGFXObjRenderer m_xRenderer;
    CGfxInstance m_xInstance;
    std::vector<bool> m_vbEvaluated = std::vector<bool>(4, false);
    const SGeomBlock* m_pkGeom = nullptr;
    int32_t m_iComponent = 0;
    int32_t m_iStride = 8;

    void SetUp() override { m_xRenderer.SetDevice(&m_xDevice); }
};

TEST_F(ClothComponentTest, TheClockStepsEvery40msAtMostFiveAndRestartsOnABacklog)
{
    Load(ObjType::kCloth, 0);
    // A first draw past 20 steps restarts with one step at the current time.
    m_xRenderer.RenderClothAt(Call(), false, 840000);
    ASSERT_TRUE(Sim().IsInitialised());
    EXPECT_EQ(State().m_iLastStep, 840000);
    struct SCase
    {
        const char* m_pkName;
        int64_t m_iDelta;
        int32_t m_iSteps;
        int64_t m_iLastStep;  // relative to T0
    };
    // Time left over is kept: at 79,999 one step runs and the last step time is 40,000, so 39,999
    // still counts towards the next draw. At 800,000 the cap of five steps would reach just
    // 200,000, so the time jumps to now and the other 15 steps are dropped. Going back 100,000
    // counts by its size, 2.5 intervals cut to two steps, and the time is again set to now.
    const SCase axCases[] = {
        {"39,999 us: no step, copy-out only", 39999, 0, 0},
        {"40,000 us: one step, exactly 40 ms on", 40000, 1, 40000},
        {"79,999 us: one step", 79999, 1, 40000},
        {"20 steps due: five, the time jumps to now", 20 * 40000, 5, 20 * 40000},
        {"21 steps due: restart with one step", 21 * 40000, 1, 21 * 40000},
        {"100 ms back: two steps, the time set to now", -100000, 2, -100000},
    };
    for (const SCase& krCase : axCases) {
        // Each case starts from a restart at T0.
        m_xRenderer.RenderClothAt(Call(), false, kiClothT0);
        // The first draw may step or do nothing, depending on where the previous case left the
        // clock. Repeating the same time forces a restart, which pins the last step time to T0
        // whatever came before.
        m_xRenderer.RenderClothAt(Call(), false, kiClothT0);
        ASSERT_EQ(State().m_iLastStep, kiClothT0) << krCase.m_pkName;
        EXPECT_EQ(Draw(kiClothT0 + krCase.m_iDelta), krCase.m_iSteps) << krCase.m_pkName;
        EXPECT_EQ(State().m_iLastStep, kiClothT0 + krCase.m_iLastStep) << krCase.m_pkName;
    }
    // The same time twice (a paused clock) restarts.
    m_xRenderer.RenderClothAt(Call(), false, kiClothT0 + 5);
    EXPECT_EQ(Draw(kiClothT0 + 5), 1);
    EXPECT_EQ(State().m_iLastStep, kiClothT0 + 5);
}

TEST_F(ClothComponentTest, AFirstDrawBeforeTheBacklogRunsItsStepsAndInitialises)
{
    Load(ObjType::kCloth, 0);
    // 800,000 is exactly 20 steps from zero, the largest backlog that does not restart. The
    // ordinary stepping path must therefore set up the simulation too, not just the restart path.
    m_xRenderer.RenderClothAt(Call(), false, 800000);
    EXPECT_TRUE(Sim().IsInitialised());
    EXPECT_EQ(State().m_iLastStep, 800000);
    EXPECT_EQ(State().m_iLastSeen, 800000);
}

TEST_F(ClothComponentTest, AMoveBeyondTheResetDistanceResetsOnTheFirstStep)
{
    for (const float fMove : {3.0f, 1.5f}) {
        // A new instance drops the cloth state of the previous distance, so each move is measured
        // from a freshly started simulation.
        m_xInstance = CGfxInstance();
        Load(ObjType::kCloth, 0);
        m_xRenderer.RenderClothAt(Call(), false, kiClothT0);
        // 80,000 later makes two steps due, well below the restart backlog. Any jump to the new
        // place therefore comes from the distance moved and not from the clock.
        m_xRenderer.RenderClothAt(Call(fMove), false, kiClothT0 + 80000);
        const std::vector<Vec3> vvTarget = Target(fMove);
        // A free vertex: near its new target only after a reset.
        const float fLag = Length(State().m_vvPositions[3] - vvTarget[3]);
        // The reset distance lies between the two moves, and 2.0 merely tells them apart. After a
        // move of 3.0 the free vertex is put at the target and has two steps at most to drift.
        // After 1.5 it still has to be pulled along and trails clearly.
        if (fMove > 2.0f) {
            EXPECT_LT(fLag, 0.1f) << fMove;
        } else {
            EXPECT_GT(fLag, 0.3f) << fMove;
        }
        EXPECT_EQ(State().m_vLastPos.x, fMove);
        // Pinned vertices follow the target either way.
        EXPECT_NEAR(Length(State().m_vvPositions[0] - vvTarget[0]), 0.0f, 1e-5f);
    }
}

TEST_F(ClothComponentTest, TheShadowPassDrawsTheTargetPoseWithoutStepping)
{
    Load(ObjType::kCloth, 0);
    m_xRenderer.RenderClothAt(Call(), false, kiClothT0);
    const int32_t iCounter = Sim().GetStepCounter();
    m_xRenderer.m_bShadowPass = true;
    // In a normal pass this call would trigger both mechanisms: 200,000 is five steps, and 4.0 is
    // beyond the reset distance. An unchanged counter and step time show that the shadow pass
    // leaves the clock alone.
    m_xRenderer.RenderClothAt(Call(4.0f), false, kiClothT0 + 200000);
    m_xRenderer.m_bShadowPass = false;
    EXPECT_EQ(Sim().GetStepCounter(), iCounter);
    EXPECT_EQ(State().m_iLastStep, kiClothT0);
    const std::vector<Vec3> vvTarget = Target(4.0f);
    // Free vertices 2 and 3 must match as well, so the shadow pass overwrites the stored positions
    // with the target pose.
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(Length(State().m_vvPositions[size_t(i)] - vvTarget[size_t(i)]), 0.0f, 1e-5f) << i;
    }
    ASSERT_EQ(m_xDevice.m_vxStreams.size(), 2u);
    // The second draw's vertices follow the first's eight.
    const uint8_t* pkFirst = m_xDevice.m_xPNUV1.Vertex(8);
    EXPECT_FLOAT_EQ(meshfix::ReadFloat(pkFirst, 0), vvTarget[0].x);
}

TEST_F(ClothComponentTest, RefusedGeometryAndMissingInstanceDrawNothing)
{
    {
        // Two subs are refused before any cloth state is created, so the instance stays without
        // it. The inner scope ends this log capture before the second one starts.
        Load(ObjType::kCloth, 0, 2, 2);
        CLogCapture xLog;
        EXPECT_FALSE(m_xRenderer.RenderClothAt(Call(), false, kiClothT0));
        EXPECT_EQ(CLogCapture::Texts(CGFXObjRenderer::kpkChannel),
                  std::vector<std::string>{"Cloth Component 0 in Object: banner has 2 chunks (should be 1)!\n"});
        EXPECT_EQ(m_xInstance.m_pxCloth, nullptr);
    }
    m_xBench = objtest::CLoadBench();
    Load(ObjType::kCloth, 0);
    CLogCapture xLog;
    SClothCall xCall = Call();
    // Without an instance there is nowhere to keep the simulation. This is refused silently,
    // unlike the wrong chunk count. The stream check below covers both refusals, as the device is
    // not cleared in between.
    xCall.m_pxInstance = nullptr;
    EXPECT_FALSE(m_xRenderer.RenderClothAt(xCall, false, kiClothT0));
    EXPECT_TRUE(CLogCapture::Lines().empty());
    EXPECT_TRUE(m_xDevice.m_vxStreams.empty());
}

TEST_F(ClothComponentTest, PoseDrivingFillsThePoseAndOnlyDrawsWithout0x80)
{
    struct SCase
    {
        uint32_t m_iFormat;
        bool m_bPose;
        size_t m_iStreams;
    };
    // Bit 0x40 turns pose driving on and bit 0x80 turns drawing off, so 0xC0 fills the pose and
    // opens no stream. Where drawing is on, the two draws below open one stream each.
    for (const SCase& krCase : {SCase{0x40, true, 2}, SCase{0xC0, true, 0}, SCase{0x80, false, 2}}) {
        m_xBench = objtest::CLoadBench();
        m_xInstance = CGfxInstance();
        m_xDevice.m_vxStreams.clear();
        m_vbEvaluated.assign(4, false);
        // Vertex 3 belongs to no triangle: its matrix stays as it was.
        Load(ObjType::kCloth, krCase.m_iFormat, 1, 1, true);
        // Makes slot 0 exist for the case without a pose, which still needs a place to show that
        // nothing was written. The reference below is taken after this, because resizing may move
        // the elements.
        ObjPoses().resize(2);
        const int32_t iSlot = krCase.m_bPose ? Object().m_iSkeletonSlots - 1 : 0;
        SObjPose& rxPose = ObjPoses()[size_t(iSlot)];
        // Four matrices of 16 floats, one for each vertex, filled with a value that an identity
        // matrix does not contain. Any element still at 7 was not written.
        rxPose.m_vfBones.assign(4 * 16, 7.0f);
        m_xRenderer.RenderClothAt(Call(5.0f), false, kiClothT0);
        m_xRenderer.RenderClothAt(Call(5.0f), false, kiClothT0 + 40000);
        EXPECT_EQ(m_xDevice.m_vxStreams.size(), krCase.m_iStreams) << krCase.m_iFormat;
        EXPECT_EQ(m_vbEvaluated[0], krCase.m_bPose) << krCase.m_iFormat;
        if (!krCase.m_bPose) {
            EXPECT_EQ(rxPose.m_vfBones[0], 7.0f);
            continue;
        }
        // At rest and pinned, a translated cloth's matrices are the identity:
        // the anchor takes the translation out again.
        for (int32_t i = 0; i < 3; ++i) {
            for (int32_t k = 0; k < 16; ++k) {
                // Elements 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, the indices divisible
                // by 5.
                EXPECT_NEAR(rxPose.m_vfBones[size_t(i * 16 + k)], (k % 5 == 0) ? 1.0f : 0.0f, 1e-4f)
                    << krCase.m_iFormat << " vertex " << i << " element " << k;
            }
        }
        for (int32_t k = 0; k < 16; ++k) {
            EXPECT_EQ(rxPose.m_vfBones[size_t(3 * 16 + k)], 7.0f) << k;
        }
    }
}

TEST_F(ClothComponentTest, TheMeshHasMirroredBackFacesWithNegatedNormals)
{
    Load(ObjType::kCloth, 0);
    meshfix::SCaptureStream xStream(0, 64, 64);
    const std::vector<Vec3> vvPos = Target(0.0f);
    CClothSim xSim;
    // Before initialisation every normal is (1, 1, 1).
    ASSERT_TRUE(WriteClothMesh(Sub(), 8, xStream.m_xWriter, vvPos.data(), xSim));
    // A vertex holds its position at byte 0, the normal at 12 and the texture coordinates at 24.
    // Back faces follow the four front vertices, so vertex 5 is the back of vertex 1, and byte 20
    // is the z of its normal.
    EXPECT_EQ(meshfix::ReadFloat(xStream.Vertex(1), 12), 1.0f);
    EXPECT_EQ(meshfix::ReadFloat(xStream.Vertex(5), 20), -1.0f);
    meshfix::SCaptureStream xInit(0, 64, 64);
    // Init gets its own copy to work on, so vvPos stays the untouched reference for the positions
    // and normals checked below.
    std::vector<Vec3> vvSim = vvPos;
    ASSERT_TRUE(xSim.Init(Sub(), 8, vvSim.data(), 4));
    ASSERT_TRUE(WriteClothMesh(Sub(), 8, xInit.m_xWriter, vvPos.data(), xSim));
    // The writer's triangles are (0, 1, 2) and (3, 0, 1).
    const std::vector<uint16_t> viExpected = {0, 1, 2, 3, 0, 1, 4, 6, 5, 7, 5, 4};
    EXPECT_EQ(std::vector<uint16_t>(xInit.m_xBuffers.m_viIndices.begin(), xInit.m_xBuffers.m_viIndices.begin() + 12),
              viExpected);
    const Vec3 vN0 = Cross(vvPos[0] - vvPos[1], vvPos[0] - vvPos[2]);
    const Vec3 vN1 = Cross(vvPos[3] - vvPos[0], vvPos[3] - vvPos[1]);
    // Vertices 0 and 1 belong to both triangles, 2 to the first and 3 to the second. The cross
    // products are summed before normalising, so a larger triangle counts for more.
    const Vec3 avNormal[4] = {Normalized(vN0 + vN1), Normalized(vN0 + vN1), Normalized(vN0), Normalized(vN1)};
    const uint8_t* pkRecords = Sub().m_xVertices.Get();
    for (int32_t i = 0; i < 4; ++i) {
        const uint8_t* pkFront = xInit.Vertex(i);
        const uint8_t* pkBack = xInit.Vertex(4 + i);
        for (int32_t k = 0; k < 3; ++k) {
            const float fPos = (&vvPos[size_t(i)].x)[k];
            const float fNormal = (&avNormal[i].x)[k];
            EXPECT_EQ(meshfix::ReadFloat(pkFront, 4 * k), fPos);
            EXPECT_EQ(meshfix::ReadFloat(pkBack, 4 * k), fPos);
            EXPECT_NEAR(meshfix::ReadFloat(pkFront, 12 + 4 * k), fNormal, 1e-5f) << i;
            EXPECT_NEAR(meshfix::ReadFloat(pkBack, 12 + 4 * k), -fNormal, 1e-5f) << i;
        }
        const float fU = float(pkRecords[8 * i + 6]) / 255.0f;
        // V is flipped: a stored byte of 0 gives 1 and 255 gives 0. U is checked on the front and
        // V on the back, since both sides take them from the same record.
        const float fV = 1.0f - float(pkRecords[8 * i + 7]) / 255.0f;
        EXPECT_EQ(meshfix::ReadFloat(pkFront, 24), fU);
        EXPECT_EQ(meshfix::ReadFloat(pkBack, 28), fV);
    }
}

TEST_F(ClothComponentTest, SkinnedDecodingBlendsBonesAndSkipsThoseOutsideThePose)
{
    Load(ObjType::kClothSkinned, 0);
    auto* pcRecords = const_cast<uint8_t*>(Sub().m_xVertices.Get());
    // Vertex 0: bone 1 at full weight; vertex 1: bones 0 and 1 halved;
    // vertex 2: no influences; vertex 3: a bone past the pose only.
    const uint8_t aiBones[4][8] = {{1, 0xFF, 0, 0, 255, 0, 0, 0},
                                   {0, 1, 0xFF, 0, 128, 127, 0, 0},
                                   {0xFF, 0, 0, 0, 0, 0, 0, 0},
                                   {9, 0xFF, 0, 0, 255, 0, 0, 0}};
    for (int32_t i = 0; i < 4; ++i) {
        std::memcpy(pcRecords + 16 * i + 8, aiBones[i], 8);
    }
    // Bone 0 the identity, bone 1 moves by (0, 0, 10).
    std::vector<float> vfBones = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0,  1,
                                  1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
    const float afM[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const float afMin[3] = {m_pkGeom->m_vMin.x, m_pkGeom->m_vMin.y, m_pkGeom->m_vMin.z};
    const float afMax[3] = {m_pkGeom->m_vMax.x, m_pkGeom->m_vMax.y, m_pkGeom->m_vMax.z};
    Vec3 avRigid[4], avSkinned[4];
    DecodeClothVertices(Sub(), 16, avRigid, afMin, afMax, afM);
    // The last argument is the number of bones in the pose. Index 9 of vertex 3 is outside those 2
    // and must be skipped, not read past the 32 floats.
    DecodeClothVerticesSkinned(Sub(), avSkinned, afMin, afMax, afM, vfBones.data(), 2);
    const Vec3 vMove(1, 2, 3);
    // Bone 1 adds its z offset in proportion to its weight: the full 10 for vertex 0, and 10 * 127
    // / 255, about 4.98, for vertex 1. Vertices 2 and 3 share one form, because a vertex whose
    // bones are all skipped is treated like one with no influences.
    const Vec3 avExpected[4] = {avRigid[0] + Vec3(0, 0, 10) + vMove,
                                avRigid[1] * (255.0f / 255.0f) + Vec3(0, 0, 10 * 127.0f / 255.0f) + vMove,
                                avRigid[2] + vMove, avRigid[3] + vMove};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(avSkinned[i].x, avExpected[i].x, 1e-4f) << i;
        EXPECT_NEAR(avSkinned[i].y, avExpected[i].y, 1e-4f) << i;
        EXPECT_NEAR(avSkinned[i].z, avExpected[i].z, 1e-4f) << i;
    }
}

}  // namespace
