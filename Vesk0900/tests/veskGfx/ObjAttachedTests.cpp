// The attached kinds of the per-object pass: view lighting and shading,
// particle sources, link points, ride sway and shading-volume frames.
#include "ObjDescTestSupport.h"
#include "ObjRendererSupport.h"

#include "testing/tlLogCapture.h"
#include "veskCore/veskClock.h"
#include "veskCore/veskGeometry.h"
#include "veskCore/veskRenderSwitches.h"
#include "veskGfx/objects/veskObjRenderPass.h"
#include "veskGfx/veskGFXObjRenderer.h"
#include "veskGfx/veskGfxInstance.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjLighting.h"
#include "veskGfx/objects/veskSpeedLine.h"
#include "veskGfx/veskObjRecords.h"
#include "veskGfx/veskParticleMgr.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using namespace Vesk;
using namespace tltest;
using objrtest::CRecordingObjDevice;

namespace {

// Translation sits in elements 12 to 14, which is why the tests move an object by setting
// afWorld[12].
constexpr float kafAttIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

SObjChunk AttBox()
{
    return {"GObb", 1, CObjPayloadBytes().F32(-1).F32(-2).F32(-3).F32(2).F32(4).F32(6).Bytes()};
}

// Serves a camera and a light state that the test sets directly. The number of camera requests
// shows how often the view lighting was worked out; it is mutable because GetCamera is const.
class CRecordingLight : public IObjLightSource
{
public:
    bool GetCamera(SObjCamera& po_rxCamera) const override
    {
        ++m_iCameraCalls;
        po_rxCamera = m_xCamera;
        return true;
    }
    SObjLightState GetLightState() const override { return m_xState; }

    SObjCamera m_xCamera;
    SObjLightState m_xState;
    mutable int32_t m_iCameraCalls = 0;
};

class CStartedParticleMgr : public CParticleMgr
{
public:
    CStartedParticleMgr() { SetState(kiStarted); }
};

// Keeps the record pointers as they are passed, so a test can check which record of the instance
// each point went to, and copies the positions because the caller's array need not outlive the
// call.
class CRecordingSpeedLines : public IObjSpeedLines
{
public:
    void AddSpeedLinePoint(CSpeedLine* p_pxLine, const float* p_pkfPos) override
    {
        m_vpxLines.push_back(p_pxLine);
        m_vvPoints.emplace_back(p_pkfPos[0], p_pkfPos[1], p_pkfPos[2]);
    }
    std::vector<CSpeedLine*> m_vpxLines;
    std::vector<Vec3> m_vvPoints;
};

// Hears the particle sources the pass draws.
class CListeningRenderer : public CGFXObjRenderer
{
public:
    void OnParticleSource(const char* p_pkName, const float* p_pkPos) override
    {
        // Name, then x and z rounded to whole numbers: a source at (1, 2, 3) is heard as "smoke 1
        // 3". The y value is left out.
        m_vsHeard.push_back(std::string(p_pkName) + " " + std::to_string(int(std::lround(p_pkPos[0]))) + " " +
                            std::to_string(int(std::lround(p_pkPos[2]))));
    }
    std::vector<std::string> m_vsHeard;
};

// Joins a renderer to a recording device, light and particle manager, with one loaded object and
// one instance. A test loads chunks, prepares the instance, calls Render, and then reads what the
// device, the instance or the recorders hold.
class ObjAttachedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_xRenderer.SetDevice(&m_xDevice);
        m_xRenderer.SetLightSource(&m_xLight);
        m_xRenderer.SetParticleModules(&m_xParticles, nullptr);
        m_xLight.m_xCamera = {Vec3(0.0f, -10.0f, 0.0f), Vec3(), Vec3(0.0f, 0.0f, 1.0f)};
    }
    void TearDown() override
    {
        // Poses, render switches and the helper flag are shared by the whole process, so they are
        // put back for the next test.
        ObjPoses().clear();
        RenderSwitches() = m_xSwitches;
        CGFXObjRenderer::ShowHelperVolumes() = false;
    }
    // Initialised when the fixture is constructed, before the test body can change a switch, so
    // TearDown restores the earlier values.
    CRenderSwitches m_xSwitches = RenderSwitches();

    void Load(const std::vector<SObjChunk>& p_krvxChunks)
    {
        // The bounding box chunk is added last, so the component indexes are the positions in the
        // caller's list. A failed assertion leaves this helper but not the calling test.
        std::vector<SObjChunk> vxChunks = p_krvxChunks;
        vxChunks.push_back(AttBox());
        ASSERT_TRUE(m_xBench.LoadObject(ObjFileBytes(1, 0, "", vxChunks)));
    }
    void Render(const float p_afWorld[16], float p_fShading = 1.0f, bool p_bCacheable = false,
                const SObjAnimState* p_pkAnim = nullptr, int32_t p_iAnimTime = 0)
    {
        m_xRenderer.RenderComponent(m_xBench.Entry(), p_pkAnim, p_iAnimTime, p_afWorld, 10.0f, &m_xInstance, p_fShading,
                                    false, false, false, this, p_bCacheable, false, 0, 0);
    }
    // The debug drawer's lines that start with one of the words.
    std::vector<std::string> Drawn(std::initializer_list<const char*> p_xWords) const
    {
        std::vector<std::string> vsOut;
        for (const std::string& krLine : m_xDevice.m_xDebugDraw.m_vsDrawn) {
            for (const char* pkWord : p_xWords) {
                // Finding the word at position 0 is a prefix test. The added space keeps "line"
                // from matching a longer word that begins with it.
                if (krLine.rfind(std::string(pkWord) + " ", 0) == 0) {
                    vsOut.push_back(krLine);
                }
            }
        }
        return vsOut;
    }

    // The device, light and particle manager come before the renderer, which is given their
    // addresses, so they are destroyed after it.
    objtest::CLoadBench m_xBench;
    CRecordingObjDevice m_xDevice;
    CRecordingLight m_xLight;
    CStartedParticleMgr m_xParticles;
    CListeningRenderer m_xRenderer;
    CGfxInstance m_xInstance;
};

TEST_F(ObjAttachedTest, ViewLightingGivesCornerFactorsOncePerFrame)
{
    m_xLight.m_xState.m_bStarted = true;
    m_xLight.m_xState.m_bSunOn = true;
    struct SCase
    {
        const char* m_pkName;
        Vec3 m_vSun;  // the direction the light travels
        float m_fF0;
        float m_fCorner;
    };
    // About 0.686. The factors are minus the product of view vector and sun direction: V = (0, -1,
    // 0) and a sun travelling along (0, 1, 0) give 1 at the centre.
    const float fCorner = 1.0f / std::sqrt(2.125f);
    // V points from the target to the eye: (0, -1, 0).
    for (const SCase& krCase : {SCase{"sun behind the camera", Vec3(0.0f, 1.0f, 0.0f), 1.0f, fCorner},
                                SCase{"sun facing the camera", Vec3(0.0f, -1.0f, 0.0f), -1.0f, -fCorner}}) {
        m_xLight.m_xState.m_vSunDirection = krCase.m_vSun;
        m_xRenderer.UpdateViewLighting();
        const float* pkF = m_xRenderer.GetCornerLightFactors();
        EXPECT_NEAR(pkF[0], krCase.m_fF0, 1e-6f) << krCase.m_pkName;
        for (int32_t k = 1; k < 5; ++k) {
            EXPECT_NEAR(pkF[k], krCase.m_fCorner, 1e-4f) << krCase.m_pkName << " corner " << k;
        }
        EXPECT_NEAR(m_xRenderer.GetViewVector()[1], -1.0f, 1e-6f);
    }
    // Through the pass: once per frame, again after the pre-render reset.
    Load({{"GOco", 6, ObjMeshPayload(0, 6, 0, {})}});
    CUpdateContext xCtx;
    CRenderContext xRCtx;
    m_xRenderer.OnPreRender(xCtx, xRCtx);
    // The direct UpdateViewLighting calls above also asked for the camera, so the count restarts
    // here. Two renders then share one request, and the next OnPreRender makes the following
    // render ask again.
    m_xLight.m_iCameraCalls = 0;
    Render(kafAttIdentity);
    Render(kafAttIdentity);
    EXPECT_EQ(m_xLight.m_iCameraCalls, 1);
    m_xRenderer.OnPreRender(xCtx, xRCtx);
    Render(kafAttIdentity);
    EXPECT_EQ(m_xLight.m_iCameraCalls, 2);
}

TEST_F(ObjAttachedTest, ObjectShadingFadesAndCombinesTheLightRenderersColours)
{
    m_xLight.m_xState.m_bStarted = true;
    m_xLight.m_xState.m_bSunOn = true;
    // Length 2 on purpose: the record must hold the unit vector, so its y is expected to be 1.
    m_xLight.m_xState.m_vSunDirection = Vec3(0.0f, 2.0f, 0.0f);
    m_xRenderer.UpdateViewLighting();
    // Shading byte 0: fully visible, nothing else read.
    m_xLight.m_xState.m_bDistanceFade = true;
    m_xLight.m_xState.m_afFade[0] = 10.0f;
    m_xLight.m_xState.m_afFade[1] = 20.0f;
    // Distance 30 is beyond the fade end of 20, yet the top byte stays at 255, because shading
    // byte 0 skips the fade.
    m_xRenderer.SetupObjectShading(0, 30.0f, 1.0f);
    EXPECT_EQ(m_xRenderer.GetShadingRecord().m_iFade, 0xFF000000u);
    EXPECT_NEAR(m_xRenderer.GetShadingRecord().m_vLightDir.y, 1.0f, 1e-6f);
    // Half way through the fade range, lit: base ambient plus the sun.
    m_xLight.m_xState.m_bLighting = true;
    m_xLight.m_xState.m_iAmbient = 0x102030;
    m_xLight.m_xState.m_iSun = 0x204060;
    m_xRenderer.SetupObjectShading(1, 15.0f, 0.5f);
    // A reference to the renderer's own record, so the checks after the next SetupObjectShading
    // see the new values through it.
    const CShadingRecord& krRecord = m_xRenderer.GetShadingRecord();
    // Distance 15 lies half way from 10 to 20, and half of 255 rounds to 128. The sun colour is
    // scaled by the shading of 0.5: 0x10 + 0x20 / 2 is 32 for the first colour and 0x30 + 0x60 / 2
    // is 96 for the last.
    EXPECT_EQ(krRecord.m_iFade >> 24, 128u);
    EXPECT_EQ(krRecord.m_aiCombined[0], 0x10 + 16);
    EXPECT_EQ(krRecord.m_aiCombined[2], 0x30 + 48);
    // Without a light renderer: white, fade kept as it was.
    m_xRenderer.SetLightSource(nullptr);
    m_xRenderer.SetupObjectShading(1, 15.0f, 0.5f);
    EXPECT_EQ(krRecord.m_aiCombined[1], 255);
    EXPECT_EQ(krRecord.m_vLightDir.x, 0.0f);
}

TEST_F(ObjAttachedTest, AParticleSourceIsCreatedOnceAndThenOnlyMoved)
{
    Load({{"GOco", 6, ObjMeshPayload(0, 6, 0, {})},
          {"GOco", 6, ObjParticlePayload(ObjType::kParticleSource, 6, 1, 7, "smoke", 1.0f, 2.0f, 3.0f)}});
    float afWorld[16];
    std::memcpy(afWorld, kafAttIdentity, sizeof afWorld);
    afWorld[12] = 5.0f;
    Render(afWorld);
    ASSERT_NE(m_xInstance.m_pxParticles, nullptr);
    // The mesh gets no entry; the handle list has one place for the one particle source.
    ASSERT_EQ(m_xInstance.m_pxParticles->m_viHandles.size(), 1u);
    const int32_t iHandle = m_xInstance.m_pxParticles->m_viHandles[0];
    EXPECT_NE(iHandle, -1);
    EXPECT_EQ(m_xParticles.NumSlots(), 1);
    afWorld[12] = 6.0f;
    Render(afWorld);
    // The object has moved by one, but handle and slot count stay, so the existing source was
    // moved and no second one was created.
    EXPECT_EQ(m_xInstance.m_pxParticles->m_viHandles[0], iHandle);
    EXPECT_EQ(m_xParticles.NumSlots(), 1);
    // The emitter position in the component's frame, every frame.
    EXPECT_EQ(m_xRenderer.m_vsHeard, (std::vector<std::string>{"smoke 1 3", "smoke 1 3"}));
    // Not allowed for this object: nothing more.
    m_xRenderer.m_bParticlesAllowed = false;
    // The renderer's flag stops the source before the callback, so the count stays at the two
    // earlier frames.
    Render(afWorld);
    EXPECT_EQ(m_xRenderer.m_vsHeard.size(), 2u);
}

TEST_F(ObjAttachedTest, LinksPastTheSixteenthAndUnmappedRecordsAreNotEvaluated)
{
    std::vector<SObjChunk> vxChunks = {{"GOco", 6, ObjMeshPayload(0, 6, 0, {})}};
    for (int32_t i = 0; i < 17; ++i) {
        vxChunks.push_back({"GOco", 6, ObjSmallPayload(ObjType::kLink, 6)});
    }
    Load(vxChunks);
    // The mesh is component 0, so the links start at 1; the low half of the range word holds that
    // index.
    ASSERT_EQ(m_xBench.Entry().m_iLinkRange & 0xFFFFu, 1u);
    m_xInstance.m_vxLinks.resize(17);
    // Maps link d to record d, which makes the record number in the later check the link number as
    // well.
    for (int32_t d = 0; d < CGfxInstance::kiLinkMap; ++d) {
        m_xInstance.m_aiLinkMap[d] = uint8_t(d);
    }
    // With 17 records, 200 is out of range. The link must be skipped without indexing the vector,
    // and record 3 stays unevaluated because no other link maps to it.
    m_xInstance.m_aiLinkMap[3] = 200;  // a record the instance does not have
    float afWorld[16];
    std::memcpy(afWorld, kafAttIdentity, sizeof afWorld);
    afWorld[12] = 10.0f;
    Render(afWorld);
    for (int32_t r = 0; r < 17; ++r) {
        const bool bExpected = r < 16 && r != 3;
        EXPECT_EQ(m_xInstance.m_vxLinks[size_t(r)].m_iEvaluated != 0, bExpected) << r;
    }
    // The writer's link sits at (1, 2, 3) unturned: the frame is W moved there.
    EXPECT_FLOAT_EQ(m_xInstance.m_vxLinks[0].m_afFrame[12], 11.0f);
    EXPECT_FLOAT_EQ(m_xInstance.m_vxLinks[0].m_afFrame[14], 3.0f);
    EXPECT_FLOAT_EQ(m_xInstance.m_vxLinks[0].m_afFrame[0], 1.0f);
    // The seventeenth link has no place in the map, so its record keeps the zero frame it was
    // created with.
    EXPECT_FLOAT_EQ(m_xInstance.m_vxLinks[16].m_afFrame[12], 0.0f);
}

TEST_F(ObjAttachedTest, ARideSwayLinkAdvancesItsRideSimulation)
{
    ObjBytes viLink = ObjSmallPayload(ObjType::kLinkSkinned, 6);
    // The last two words hold bone numbers and weights, one byte per bone from the low end: bone 0
    // with weight 255. The 0xFF bytes are past any bone of this pose and end the list.
    const uint32_t aiBones[3] = {0, 0xFFFFFF00u, 255};
    std::memcpy(viLink.data() + viLink.size() - 12, aiBones, 12);
    Load({{"GOco", 6, ObjSkeletonPayload(1, 1)}, {"GOco", 6, viLink}});
    // The chain the pass follows: link 0 maps to record 0, whose m_iRide picks ride simulation 0.
    // All three must be set for the sway to run.
    m_xInstance.m_vxLinks.resize(1);
    m_xInstance.m_aiLinkMap[0] = 0;
    m_xInstance.m_vxLinks[0].m_iRide = 0;
    m_xInstance.m_vxRides.resize(1);
    m_xInstance.m_vxRides[0].Init(Vec3(0.0f, 0.0f, 1.0f), 0.5f, Vec3(1.0f, 1.0f, 1.0f));
    // Moves the shared game clock on, so that a matching m_iLastUs points to a step made by this
    // render and not to the time of Init.
    GetGameClock().Advance(1000);
    Render(kafAttIdentity);
    EXPECT_EQ(m_xInstance.m_vxLinks[0].m_iEvaluated, 1);
    EXPECT_EQ(m_xInstance.m_vxRides[0].m_iLastUs, GetGameTimeUs());
}

TEST_F(ObjAttachedTest, LinkMarkersShowTheLinksAndTheirRideSwayWithTheHelperSwitch)
{
    ObjBytes viSkinned = ObjSmallPayload(ObjType::kLinkSkinned, 6);
    const uint32_t aiBones[3] = {0, 0xFFFFFF00u, 255};
    std::memcpy(viSkinned.data() + viSkinned.size() - 12, aiBones, 12);
    Load({{"GOco", 6, ObjSkeletonPayload(1, 1)},
          {"GOco", 6, ObjSmallPayload(ObjType::kLink, 6)},
          {"GOco", 6, ObjSmallPayload(ObjType::kLink, 6)},
          {"GOco", 6, viSkinned}});
    // The first plain link and the skinned one have records; the second
    // plain link has none. The skinned link rides with a sway of (0.5, 0, 0),
    // kept because its ride simulation is not active.
    m_xInstance.m_vxLinks.resize(2);
    // The map is indexed by the link's number among the links and not by component. The skinned
    // link is the third, so it is entry 2 and uses record 1.
    m_xInstance.m_aiLinkMap[0] = 0;
    m_xInstance.m_aiLinkMap[1] = CGfxInstance::kiNoLink;
    m_xInstance.m_aiLinkMap[2] = 1;
    m_xInstance.m_vxLinks[1].m_iRide = 0;
    m_xInstance.m_vxRides.resize(1);
    m_xInstance.m_vxRides[0].m_vSway = Vec3(0.5f, 0.0f, 0.0f);
    m_xDevice.m_bDebugDraw = true;
    float afWorld[16];
    std::memcpy(afWorld, kafAttIdentity, sizeof afWorld);
    afWorld[12] = 10.0f;
    Render(afWorld);
    // Debug drawing on the device is not enough: with the helper switch off, the same scene draws
    // no circles or lines.
    EXPECT_TRUE(Drawn({"circle", "line"}).empty());
    CGFXObjRenderer::ShowHelperVolumes() = true;
    Render(afWorld);
    // Every link sits at (1, 2, 3) moved by W.
    EXPECT_EQ(Drawn({"circle", "line"}),
              (std::vector<std::string>{"circle 11 2 3 0.2 FF8080FF", "circle 11 2 3 0.2 FF8080FF",
                                        "circle 11 2 3 0.2 FF8080FF", "circle 11.5 2 3 0.2 FFFFFF00",
                                        "line 11 2 3 11.5 2 3 FFFFFF00"}));
}

// The centre of the shading volume's debug circle: where the line towards
// the lit side starts.
Vec3 AttVolumeCentre(const std::vector<std::string>& p_krvsGradients)
{
    // The start value is far from any expected centre, so a missing gradient line fails the
    // comparisons that follow.
    Vec3 vCentre(-1e9f, -1e9f, -1e9f);
    if (!p_krvsGradients.empty()) {
        // The last gradient drawn counts, and its first three numbers are the start point.
        std::sscanf(p_krvsGradients.back().c_str(), "gradient %f %f %f", &vCentre.x, &vCentre.y, &vCentre.z);
    }
    return vCentre;
}

TEST_F(ObjAttachedTest, ABillCloudTakesItsSkinnedVolumesFrameOnlyWhenThatSkeletonWasEvaluated)
{
    ObjBytes viVolume = ObjSmallPayload(ObjType::kShadingVolumeSkinned, 6);
    const uint32_t aiBones[3] = {0, 0xFFFFFF00u, 255};
    std::memcpy(viVolume.data() + viVolume.size() - 12, aiBones, 12);
    Load({{"GOco", 6, ObjSkeletonPayload(1, 1)},
          {"GOco", 6, viVolume},
          {"GOco", 6, ObjBillPayload(ObjType::kBillCloud, 5, 0, 3)}});
    // Component 2 is the bill cloud. The loaded record is changed in place to tie it to the
    // shading volume.
    reinterpret_cast<SBillCloudRec*>(m_xBench.Entry().Component(2))->m_xShading.m_iVolume = 1;
    // A frame left from an earlier evaluation, far off.
    m_xInstance.m_pxShadingFrames.reset(new CGfxFrameCache());
    // One frame, the same number as the object's shading volumes. With another count the pass
    // would build a new cache and the old frame would be gone.
    m_xInstance.m_pxShadingFrames->m_vxFrames.assign(1, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1});
    CGFXObjRenderer::ShowHelperVolumes() = true;
    m_xDevice.m_bDebugDraw = true;
    float afWorld[16];
    std::memcpy(afWorld, kafAttIdentity, sizeof afWorld);
    afWorld[12] = 5.0f;
    // No animation: the volume's centre (1, 2, 3) under W, not the old frame.
    Render(afWorld);
    // The volume's (1, 2, 3) moved by 5 gives (6, 2, 3). Using the old frame would have put x at
    // 101.
    const Vec3 vUnevaluated = AttVolumeCentre(Drawn({"gradient"}));
    EXPECT_NEAR(vUnevaluated.x, 6.0f, 1e-4f);
    EXPECT_NEAR(vUnevaluated.y, 2.0f, 1e-4f);
    EXPECT_NEAR(vUnevaluated.z, 3.0f, 1e-4f);
    EXPECT_EQ(m_xInstance.m_pxShadingFrames->m_vxFrames[0][12], 100.0f);
    // Evaluated at key 1: the frame the pass has just blended.
    SObjAnimState xState;
    xState.m_pkBinding = objtest::AnimBinding(m_xBench.Arena(), 0, objtest::TurningAnim(m_xBench.Arena(), 5), 5);
    ASSERT_NE(xState.m_pkBinding, nullptr);
    // The lines of the first render are removed, so the centre read next can only come from the
    // evaluated one.
    m_xDevice.m_xDebugDraw.m_vsDrawn.clear();
    Render(afWorld, 1.0f, false, &xState, 1);
    const std::array<float, 16>& krFrame = m_xInstance.m_pxShadingFrames->m_vxFrames[0];
    ASSERT_NE(krFrame[12], 100.0f);
    const Vec3 vEvaluated = AttVolumeCentre(Drawn({"gradient"}));
    const float afEvaluated[3] = {vEvaluated.x, vEvaluated.y, vEvaluated.z};
    for (int32_t i = 0; i < 3; ++i) {
        // The point (1, 2, 3) as a row vector times the frame: rows start at elements 0, 4 and 8,
        // and the translation at 12 is added once.
        const float fExpected = 1.0f * krFrame[size_t(i)] + 2.0f * krFrame[size_t(4 + i)] +
                                3.0f * krFrame[size_t(8 + i)] + krFrame[size_t(12 + i)];
        EXPECT_NEAR(afEvaluated[i], fExpected, 1e-3f) << i;
    }
    // The centre must also differ from the unanimated (6, 2); otherwise a pass that ignores the
    // blended frame could go unnoticed.
    EXPECT_GT(std::fabs(vEvaluated.x - 6.0f) + std::fabs(vEvaluated.y - 2.0f), 0.01f);
}

TEST_F(ObjAttachedTest, AnUnevaluatedShadingVolumeFrameKeepsItsValue)
{
    ObjBytes viVolume = ObjSmallPayload(ObjType::kShadingVolumeSkinned, 6);
    const uint32_t aiBones[3] = {0, 0xFFFFFF00u, 255};
    std::memcpy(viVolume.data() + viVolume.size() - 12, aiBones, 12);
    Load({{"GOco", 6, ObjSkeletonPayload(1, 1)}, {"GOco", 6, viVolume}});
    ASSERT_EQ(+m_xBench.Entry().m_iShadingVolumes, 1u);
    // A cache of another count is made anew with the object's count; the
    // skeleton has no animation, so it is not evaluated and the entry keeps
    // its value.
    m_xInstance.m_pxShadingFrames.reset(new CGfxFrameCache());
    // Three frames for an object with one shading volume: the counts differ, so the render below
    // has to replace the cache.
    m_xInstance.m_pxShadingFrames->m_vxFrames.resize(3);
    Render(kafAttIdentity);
    ASSERT_EQ(m_xInstance.m_pxShadingFrames->m_vxFrames.size(), 1u);
    // A mark that no evaluation would leave. It survives the second render because the count now
    // fits and the skeleton is not evaluated.
    m_xInstance.m_pxShadingFrames->m_vxFrames[0][0] = 9.0f;
    Render(kafAttIdentity);
    EXPECT_EQ(m_xInstance.m_pxShadingFrames->m_vxFrames[0][0], 9.0f);
}

TEST_F(ObjAttachedTest, BillCloudsCacheOnlyWithVSBillboardsAndSeedFromTheMatrix)
{
    Load({{"GOco", 6, ObjBillPayload(ObjType::kBillCloud, 5, 0, 3)}});
    const float afWorld[16] = {1.5f, 0.25f, 0, 0, -0.25f, 1.5f, 0, 0, 0, 0, 2, 0, 7, 8, 9, 1};
    uint32_t aiWords[16];
    std::memcpy(aiWords, afWorld, sizeof aiWords);
    // The seed joins the bit patterns of the rotation and of the x and y translation; element 14,
    // the z translation, is not part of it. Here the two 1.5 cancel, 0.25 and -0.25 leave the sign
    // bit, and with 2, 7 and 8 the result is 0xC1E00000.
    const uint32_t iSeed = aiWords[0] ^ aiWords[1] ^ aiWords[2] ^ aiWords[4] ^ aiWords[5] ^ aiWords[6] ^ aiWords[8] ^
                           aiWords[9] ^ aiWords[10] ^ aiWords[12] ^ aiWords[13];
    struct SCase
    {
        bool m_bShader;
        int32_t m_iFormat;
        uint32_t m_iKeyHi;
        size_t m_iInstances;
        int32_t m_iBuffers;
    };
    // The case without the shader comes first because instances and buffers are counted over both.
    // The switch stays on after the loop, as the last part needs it.
    for (const SCase& krCase : {SCase{false, 20, 0, 0, 0}, SCase{true, 2, 0x400, 1, 1}}) {
        RenderSwitches().m_bBillCloudShader = krCase.m_bShader;
        m_xDevice.m_vxStreams.clear();
        Render(afWorld, 1.0f, true);
        ASSERT_EQ(m_xDevice.m_vxStreams.size(), 1u) << krCase.m_bShader;
        EXPECT_EQ(m_xDevice.m_vxStreams[0].m_iFormat, krCase.m_iFormat) << krCase.m_bShader;
        EXPECT_EQ(m_xDevice.m_vxStreams[0].m_iKeyHi, krCase.m_iKeyHi) << krCase.m_bShader;
        // A cached cloud gets its buffer at once, without waiting frames.
        EXPECT_EQ(m_xDevice.m_vxInstances.size(), krCase.m_iInstances) << krCase.m_bShader;
        EXPECT_EQ(m_xDevice.m_iBuffersMade, krCase.m_iBuffers) << krCase.m_bShader;
        EXPECT_EQ(m_xRenderer.GetShadingRecord().m_iBillSeed, iSeed);
    }
    // Unmoved in the next frame: submitted again, nothing streamed.
    ++m_xDevice.m_iFrame;
    m_xDevice.m_vxStreams.clear();
    Render(afWorld, 1.0f, true);
    EXPECT_TRUE(m_xDevice.m_vxStreams.empty());
    EXPECT_EQ(m_xDevice.m_viSubmitted.size(), 2u);
}

TEST_F(ObjAttachedTest, SpeedLinesFillTheirRecordsOnceAndAddAPointPerFrame)
{
    Load({{"GOco", 6, ObjMeshPayload(0, 6, 0, {})},
          {"GOco", 6, ObjSmallPayload(ObjType::kSpeedLine, 6)},
          {"GOco", 6, ObjSmallPayload(ObjType::kSpeedLine, 6)}});
    ASSERT_EQ(+m_xBench.Entry().m_iSpeedLines, 2u);
    CRecordingSpeedLines xLines;
    m_xRenderer.SetSpeedLines(&xLines);
    float afWorld[16];
    std::memcpy(afWorld, kafAttIdentity, sizeof afWorld);
    afWorld[12] = 3.0f;
    Render(afWorld);
    afWorld[12] = 4.0f;
    Render(afWorld);
    ASSERT_NE(m_xInstance.m_pxSpeedLines, nullptr);
    std::vector<CSpeedLine>& rvxLines = m_xInstance.m_pxSpeedLines->m_vxLines;
    ASSERT_EQ(rvxLines.size(), 2u);
    // The k-th speed line of a call uses record k.
    EXPECT_EQ(xLines.m_vpxLines, (std::vector<CSpeedLine*>{&rvxLines[0], &rvxLines[1], &rvxLines[0], &rvxLines[1]}));
    // Point 2 is the first of the second frame, so it carries the new x of 4.
    EXPECT_EQ(xLines.m_vvPoints[2].x, 4.0f);
    // Filled from the component: its two words and the variant's bytes.
    EXPECT_EQ(rvxLines[1].m_fLifeTime, 0.0f);
    EXPECT_EQ(rvxLines[1].m_iMaterial, -1);
    EXPECT_EQ(rvxLines[1].m_iAtlasColumns, 2);
    EXPECT_EQ(rvxLines[1].m_iAtlasSpan, 5);
    // Neither in the shadow pass nor when the object may not have them.
    m_xRenderer.m_bShadowPass = true;
    Render(afWorld);
    // Switched back so that the last render is held back by m_bSpeedLinesAllowed alone.
    m_xRenderer.m_bShadowPass = false;
    m_xRenderer.m_bSpeedLinesAllowed = false;
    Render(afWorld);
    EXPECT_EQ(xLines.m_vpxLines.size(), 4u);
}

TEST(ObjBlendFrameByQuat, RotationsScaleByWeightAndTranslationsAdd)
{
    // Bone 0 turns 90 degrees about z and sits at (2, 0, 0); bone 1 is the
    // identity at (0, 4, 0).
    SObjPose xPose;
    // Sixteen floats for each bone, row by row, with the translation in the last row.
    xPose.m_vfBones = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 4, 0, 1};
    xPose.m_iBones = 2;
    struct SCase
    {
        const char* m_pkName;
        uint32_t m_iIndices;
        uint32_t m_iWeights;
        float m_fAngle;  // degrees about z
        float m_afMove[3];
    };
    // Weights are bytes over 255 and are not normalised. Two weights of 128 give 0.50196 each, so
    // the half case turns by 90 x 0.50196 = 45.18 degrees and moves by 2 x 0.50196 and 4 x
    // 0.50196. In the last case bone 9 is not among the two bones, so bone 0 stands alone.
    const SCase axCases[] = {
        {"one bone at full weight", 0xFFFFFF00u, 0xFFu, 90.0f, {2, 0, 0}},
        {"half and half", 0xFFFF0100u, 0x8080u, 45.0f * 128.0f / 127.5f, {1.00392f, 2.00784f, 0}},
        {"a bone past the pose ends the list", 0xFFFF0900u, 0xFFFFu, 90.0f, {2, 0, 0}},
    };
    for (const SCase& krCase : axCases) {
        float afFrame[16];
        BlendFrameByQuat(krCase.m_iIndices, krCase.m_iWeights, xPose, afFrame);
        const float fRad = krCase.m_fAngle * 3.14159265f / 180.0f;
        // The first row of a turn about z is (cos, sin, 0), so these two elements fix the angle
        // and its direction.
        EXPECT_NEAR(afFrame[0], std::cos(fRad), 1e-3f) << krCase.m_pkName;
        EXPECT_NEAR(afFrame[1], std::sin(fRad), 1e-3f) << krCase.m_pkName;
        EXPECT_NEAR(afFrame[10], 1.0f, 1e-5f) << krCase.m_pkName;
        EXPECT_EQ(afFrame[15], 1.0f) << krCase.m_pkName;
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(afFrame[12 + i], krCase.m_afMove[i], 1e-4f) << krCase.m_pkName << " " << i;
        }
    }
}

}  // namespace
