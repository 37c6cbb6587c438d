// The particle renderer: start-up, the queue and its limit, the sorted
// slots, and the quads: tiles, colours, fog, party colours, the water line
// and flat particles.
#include "ParticleFixtures.h"

#include "testing/tlLogCapture.h"
#include "veskGfx/objects/veskParticleParam.h"
#include "veskGfx/veskGFXObjMgr.h"
#include "veskGfx/veskParticleMgr.h"
#include "veskGfx/veskParticleRenderer.h"

#include "yem/yPropDB.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vesk;
using parttest::CPartComponent;
using parttest::F;

namespace {

// Filled by a hook that is a plain function and has no fixture to write to. A test clears it
// before use, as it keeps its lines from one test to the next.
std::vector<std::string> g_vsPartStartup;

void PartRecordStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    g_vsPartStartup.push_back(p_pkText);
}

// Plays the graphics side for the renderer with fixed answers and records what it is asked: sort
// depths, material slots, section names and flushes. Tests change its public fields between calls
// to steer the next draw.
class CPartRecordingDevice : public IParticleRenderDevice
{
public:
    uint32_t Bind(int32_t, CModule*) override { return m_iBound; }
    void Unbind() override {}
    bool IsRenderMgrStarted() const override { return true; }
    int32_t RegisterSortedList(void*, SortedJobCallback, int32_t p_iCapacity) override
    {
        m_iCapacity = p_iCapacity;
        // An arbitrary list number, which the tests expect back from GetSortedList.
        return 3;
    }
    int32_t InsertSorted(int32_t, float p_fDepth) override
    {
        m_vfDepths.push_back(p_fDepth);
        // Without a script the slots count up from 0 in the order of insertion. With m_viSlots
        // filled, each call takes the front entry, which lets a test return slots out of order or
        // past the limit.
        const int32_t iSlot = m_viSlots.empty() ? static_cast<int32_t>(m_vfDepths.size()) - 1 : m_viSlots.front();
        if (!m_viSlots.empty()) {
            m_viSlots.erase(m_viSlots.begin());
        }
        return iSlot;
    }
    void Flush() override { ++m_iFlushes; }
    void BeginSection(const char* p_pkName) override { m_vsSections.push_back(p_pkName); }
    void EndSection() override {}
    void SetDefaultMaterial() override {}
    int32_t ResolveMaterial(const SMaterialList&, uint32_t p_iSlot) override
    {
        m_viSlotsAsked.push_back(p_iSlot);
        // The answer is the same for each slot, so the recorded slot number is what shows which
        // material the renderer wanted.
        return m_iMaterial;
    }
    uint32_t GetMaterialFlags(int32_t) const override { return m_iFlags; }
    const float* GetUVTransform(int32_t) const override { return m_afUV; }
    const uint32_t* GetPartyColors() const override { return m_aiParty; }
    bool GetAmbient(uint32_t& po_riFirst, uint32_t& po_riSecond) const override
    {
        // The colours are written even when the result is false, so a caller has to go by the
        // result and not by the values.
        po_riFirst = 0xFF204080u;
        po_riSecond = 0xFF402010u;
        return m_bLight;
    }
    bool GetFog(float&, float&) const override { return false; }
    bool GetViewport(float& po_rfW, float& po_rfH) const override
    {
        po_rfW = 240.0f;
        po_rfH = 180.0f;
        return true;
    }
    bool GetCamera(Vec3& po_rvEye, Mat4& po_rxScreen) const override
    {
        // With the eye at the origin and an identity matrix, world x and y are screen x and y, so
        // expected corners can be worked out by hand.
        po_rvEye = Vec3();
        po_rxScreen.SetIdentity();
        return true;
    }

    uint32_t m_iBound = 15;
    int32_t m_iCapacity = -1;
    std::vector<float> m_vfDepths;
    std::vector<int32_t> m_viSlots;
    std::vector<uint32_t> m_viSlotsAsked;
    std::vector<std::string> m_vsSections;
    int32_t m_iFlushes = 0;
    int32_t m_iMaterial = 7;
    uint32_t m_iFlags = 0;
    // Offset u, offset v, scale u, scale v: this default leaves texture coordinates unchanged.
    float m_afUV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // Eight colours for each of eight groups; colour 2 of group 1 is at 2 + 8 * 1 = 10.
    uint32_t m_aiParty[64] = {};
    bool m_bLight = false;
};

struct SPartJob
{
    int32_t m_iMaterial;
    std::vector<SParticleVertex> m_vxVertices;
    std::vector<uint16_t> m_viIndices;
};

// Gives the renderer plain vectors to write to in place of graphics buffers. One object holds one
// job: another BeginJob replaces what the last one wrote, so the tests make a new object for a
// draw whose vertices they check.
class CPartRecordingJobs : public IParticleJobs
{
public:
    bool BeginJob(int32_t p_iMaterial, uint32_t p_iVerts, uint32_t p_iIndices, SParticleVertex*& po_rpVertices,
                  uint16_t*& po_rpiIndices, int32_t& po_riBase) override
    {
        m_vxVertices.assign(p_iVerts, SParticleVertex{});
        // A filler that no expected index list contains, so an index the renderer left unwritten
        // shows up in the comparison.
        m_viIndices.assign(p_iIndices, 0xCDCD);
        po_rpVertices = m_vxVertices.data();
        po_rpiIndices = m_viIndices.data();
        // Not zero, so the renderer has to add the base to its indices: the first quad starts at
        // 10.
        po_riBase = 10;
        m_iMaterial = p_iMaterial;
        return true;
    }
    void Commit(uint32_t p_iUnusedVerts, uint32_t p_iUnusedIndices) override
    {
        // The renderer asks for room for the most it may write and returns the rest here, so what
        // remains is exactly what was written. The unused counts must not exceed the job's size,
        // or the unsigned subtraction wraps round.
        m_vxVertices.resize(m_vxVertices.size() - p_iUnusedVerts);
        m_viIndices.resize(m_viIndices.size() - p_iUnusedIndices);
        ++m_iCommits;
    }

    int32_t m_iMaterial = -1;
    std::vector<SParticleVertex> m_vxVertices;
    std::vector<uint16_t> m_viIndices;
    int32_t m_iCommits = 0;
};

// Holds the modules, the device and the sources for two kinds of test: through the renderer with
// its queue and sorted slots, after StartRenderer, or straight through RenderParticleSource with a
// hand-made SParticleDraw.
class ParticleRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parttest::ResetParticleFrame();
        m_xIdentity.SetIdentity();
    }

    // One static particle at the emitter (x, y, z) in a texture of
    // 2^columns x 2^rows tiles.
    CParticleSource* MakeSource(const Vec3& p_krvPos, uint8_t p_iColumns = 2, uint8_t p_iRows = 2,
                                uint8_t p_iSubGrid = 0, uint32_t p_iFlags = ParticleFlag::kStatic)
    {
        // CPartComponent cannot be copied, so the vector holds pointers; a record also keeps its
        // address when later sources make the vector grow.
        m_vpxComponents.push_back(std::make_unique<CPartComponent>(
            3, 1, p_krvPos, Vec3(0.0f, -2.0f, 0.0f), std::vector<uint32_t>{F(1.0f), F(10.0f), 0, 0, 0, 0, p_iFlags},
            std::vector<SVariant>{parttest::Variant(4, p_iColumns, p_iRows, 0, 15, p_iSubGrid)}));
        const int32_t iHandle = m_xMgr.AllocHandle();
        EXPECT_TRUE(m_xMgr.AllocComponentSource(iHandle, m_vpxComponents.back()->Record(), 0, m_xIdentity));
        CParticleSource* pxSource = m_xMgr.GetSource(iHandle);
        // Overwrites what emission set up, so the random generators have no part in the expected
        // positions and colours.
        CParticle& rxP = pxSource->Particle(0);
        rxP.m_iFlags = CParticle::kiAlive;
        rxP.m_vPos = p_krvPos;
        rxP.m_fSize = 1.0f;
        rxP.m_fRotation = 0.0f;
        rxP.m_iColour = 0xFF808080u;
        rxP.m_iBaseColour = 0xFF000000u;
        rxP.m_iFrame = 0;
        // Has to agree with the alive flag above: a source with a count of 0 is refused before its
        // particles are looked at.
        pxSource->m_iAlive = 1;
        m_iLastHandle = iHandle;
        return pxSource;
    }

    // Neutral settings: an identity world and screen matrix and the same viewport as the device. A
    // test changes just the values it is about.
    SParticleDraw Draw() const
    {
        SParticleDraw xDraw;
        xDraw.m_iMaterial = 9;
        xDraw.m_xWorld = m_xIdentity;
        xDraw.m_fViewWidth = 240.0f;
        xDraw.m_fViewHeight = 180.0f;
        xDraw.m_xScreen.SetIdentity();
        return xDraw;
    }

    void StartRenderer(CModuleMgr& p_rxMgr)
    {
        p_rxMgr.AddModule(&m_xObjMgr, true);
        p_rxMgr.AddModule(&m_xMgr, true);
        p_rxMgr.SetPassCount(1);
        p_rxMgr.AddModuleToPass(0, &m_xRenderer, true);
        // Modules and device go in before OnInit, since the renderer looks for what it needs there
        // and reports each module it cannot find.
        m_xRenderer.SetDevice(&m_xDevice);
        CDefaultModuleParam xParam(&p_rxMgr, 0);
        m_xRenderer.OnInit(&xParam);
        m_xRenderer.OnPostInit(&xParam);
    }

    CGFXObjMgr m_xObjMgr;
    CParticleMgr m_xMgr;
    CParticleRenderer m_xRenderer;
    CPartRecordingDevice m_xDevice;
    Mat4 m_xIdentity;
    std::vector<std::unique_ptr<CPartComponent>> m_vpxComponents;
    int32_t m_iLastHandle = -1;
    SMaterialList m_xMaterials{};
};

}  // namespace

TEST_F(ParticleRendererTest, StartUpReportsTheSixRequiredModulesInOrder)
{
    CModuleMgr xMgr;
    xMgr.SetPassCount(1);
    xMgr.AddModuleToPass(0, &m_xRenderer, true);
    g_vsPartStartup.clear();
    // The hook is shared by the whole process, so the old one is put back right after OnInit and
    // before any check can fail.
    const CModuleMgr::StartupErrorHook pfOld = CModuleMgr::SetStartupErrorHook(&PartRecordStartup);
    CDefaultModuleParam xParam(&xMgr, 0);
    m_xRenderer.OnInit(&xParam);
    CModuleMgr::SetStartupErrorHook(pfOld);
    const std::vector<std::string> vsExpected = {
        "Vesk::CParticleRenderer needs Vesk::CDirectGraphics",   "Vesk::CParticleRenderer needs Vesk::CRenderMgr",
        "Vesk::CParticleRenderer needs Vesk::CMaterialRenderer", "Vesk::CParticleRenderer needs Vesk::CMaterialMgr",
        "Vesk::CParticleRenderer needs Vesk::CGFXObjMgr",        "Vesk::CParticleRenderer needs Vesk::CParticleMgr"};
    EXPECT_EQ(g_vsPartStartup, vsExpected);
    // Missing modules are reported but do not stop the start; the renderer simply has no sorted
    // list.
    EXPECT_EQ(m_xRenderer.GetState(), CModule::kiStarted);
    EXPECT_EQ(m_xRenderer.GetSortedList(), -1);
}

TEST_F(ParticleRendererTest, TheSourceLimitIsReadWithinTheQueuesSize)
{
    CModuleMgr xMgr;
    StartRenderer(xMgr);
    EXPECT_EQ(m_xRenderer.GetSortedList(), 3);
    EXPECT_EQ(m_xDevice.m_iCapacity, 512);
    // The limit is held between 0 and the queue's 512 places: 600 becomes 512, -5 becomes 0, and
    // 40 passes unchanged.
    for (const auto& krCase : {std::make_pair(600, 512), std::make_pair(-5, 0), std::make_pair(40, 40)}) {
        CPropDB xDB;
        ASSERT_TRUE(
            xDB.LoadFromString(("Root { ParticleSourcesPerFrameLimit = " + std::to_string(krCase.first) + " }").c_str())
                .IsOk());
        m_xRenderer.ReadConfig(xDB.GetRoot());
        EXPECT_EQ(m_xRenderer.GetLimit(), krCase.second) << krCase.first;
        // The limit is also copied to the frame values, and the two must not drift apart.
        EXPECT_EQ(ParticleFrame().m_iSourceLimit, krCase.second);
    }
    // Registered once.
    EXPECT_EQ(m_xDevice.m_iCapacity, 512);
}

TEST_F(ParticleRendererTest, TheQueueRefusesPastTheLimitAndSortedSlotsPastItAreDropped)
{
    CModuleMgr xMgr;
    StartRenderer(xMgr);
    CPropDB xDB;
    ASSERT_TRUE(xDB.LoadFromString("Root { ParticleSourcesPerFrameLimit = 2 }").IsOk());
    m_xRenderer.ReadConfig(xDB.GetRoot());
    MakeSource(Vec3(3.0f, 4.0f, 0.0f));
    const Vec3 vCamera;
    // The same call with 1 as the fifth argument is accepted below. Neither refused call takes a
    // place in the queue, or the second accepted one would already be over the limit of 2.
    EXPECT_FALSE(m_xRenderer.RenderSource(m_iLastHandle, m_xIdentity, vCamera, 1.0f, 0, &m_xMaterials, -1, 0));
    EXPECT_FALSE(m_xRenderer.RenderSource(-1, m_xIdentity, vCamera, 1.0f, 1, &m_xMaterials, -1, 0));
    EXPECT_TRUE(m_xRenderer.RenderSource(m_iLastHandle, m_xIdentity, vCamera, 1.0f, 1, &m_xMaterials, -1, 0));
    // The same source may be queued twice; the queue counts requests and not distinct sources.
    EXPECT_TRUE(m_xRenderer.RenderSource(m_iLastHandle, m_xIdentity, vCamera, 1.0f, 1, &m_xMaterials, -1, 0));
    EXPECT_FALSE(m_xRenderer.RenderSource(m_iLastHandle, m_xIdentity, vCamera, 1.0f, 1, &m_xMaterials, -1, 0));
    // With a limit of 2 the valid slots are 0 and 1. The first request gets 2, which is dropped
    // with a log line, and the second lands in slot 1.
    m_xDevice.m_viSlots = {2, 1};
    tltest::CLogCapture xLog;
    CUpdateContext xCtx;
    CRenderContext xRCtx;
    m_xRenderer.PresentPass(xCtx, xRCtx);
    // The sort depth is the squared distance to the camera: 3 * 3 + 4 * 4 = 25. Both requests are
    // inserted, so the dropped one has a depth too.
    EXPECT_EQ(m_xDevice.m_vfDepths, (std::vector<float>{25.0f, 25.0f}));
    EXPECT_EQ(tltest::CLogCapture::Texts(CParticleRenderer::kpkChannel),
              (std::vector<std::string>{"SourceRender: internal error!"}));
    EXPECT_NE(m_xRenderer.Slot(1).m_pxSource, nullptr);
    // The queue is emptied by the pass, dropped requests included, so the next frame starts with
    // the full limit.
    EXPECT_EQ(m_xRenderer.GetQueueCount(), 0);
    EXPECT_EQ(m_xDevice.m_iFlushes, 1);
    // A slot above the limit draws nothing.
    CPartRecordingJobs xJobs;
    m_xRenderer.DrawSorted(3, xJobs);
    EXPECT_EQ(tltest::CLogCapture::Texts(CParticleRenderer::kpkChannel),
              (std::vector<std::string>{"SourceRender: internal error!", "DoRenderSortedSrc: internal error!"}));
    EXPECT_EQ(xJobs.m_iCommits, 0);
}

TEST_F(ParticleRendererTest, SortedSlotsDrawWithTheVariantsMaterialAndThePartyColour)
{
    CModuleMgr xMgr;
    StartRenderer(xMgr);
    MakeSource(Vec3(3.0f, 4.0f, 0.5f));
    ASSERT_TRUE(m_xRenderer.RenderSource(m_iLastHandle, m_xIdentity, Vec3(), 1.0f, 1, &m_xMaterials, 2, 1));
    CUpdateContext xCtx;
    CRenderContext xRCtx;
    m_xRenderer.PresentPass(xCtx, xRCtx);
    m_xDevice.m_iFlags = 0x1000;
    // Pure red for colour 2 of group 1, matching the last two arguments of RenderSource above.
    m_xDevice.m_aiParty[2 + 8 * 1] = 0x00FF0000u;
    CPartRecordingJobs xJobs;
    m_xRenderer.DrawSorted(0, xJobs);
    // The slot is 4, the material number in the variant that MakeSource builds.
    EXPECT_EQ(m_xDevice.m_viSlotsAsked, (std::vector<uint32_t>{4}));
    EXPECT_EQ(m_xDevice.m_vsSections, (std::vector<std::string>{"Particles"}));
    // The material number stays in the low bits, the party index 2 + 8 * 1 = 10 goes in from bit
    // 25, and bit 24 is set with it. Jobs with the same material but different party colours so
    // get different keys.
    EXPECT_EQ(xJobs.m_iMaterial, 7 | (10 << 25) | 0x1000000);
    ASSERT_EQ(xJobs.m_vxVertices.size(), 4u);
    // The grey particle keeps its red, and the party colour takes green and blue to 0.
    EXPECT_EQ(xJobs.m_vxVertices[0].m_iDiffuse, 0xFE7E0000u);

    // Unlit materials (bit 31) and no material at all.
    m_xDevice.m_iFlags = 0;
    m_xDevice.m_iMaterial = static_cast<int32_t>(0x80000007u);
    CPartRecordingJobs xUnlit;
    m_xRenderer.DrawSorted(0, xUnlit);
    // Bit 31 is taken off before the job begins, and with no party flag the key is the bare
    // material number.
    EXPECT_EQ(xUnlit.m_iMaterial, 7);
    EXPECT_EQ(xUnlit.m_vxVertices[0].m_iDiffuse, 0x003E3E3Eu);
    // -1 has bit 31 set as well but means that there is no material. It has to be told apart from
    // the unlit case, and no job may be committed for it.
    m_xDevice.m_iMaterial = -1;
    CPartRecordingJobs xNone;
    m_xRenderer.DrawSorted(0, xNone);
    EXPECT_EQ(xNone.m_iCommits, 0);
}

TEST_F(ParticleRendererTest, TilesMapFramesToTextureCornersWithTheirInsets)
{
    struct SCase
    {
        uint8_t m_iSubGrid;
        int32_t m_iFrame;
        float m_fU;
        float m_fV;
    };
    // 4 x 4 tiles; with a sub-grid of 2 frames 0..3 are tiles 0, 1, 4, 5.
    const SCase axCases[] = {{0, 5, 0.25f, 0.25f}, {0, 0, 0.0f, 0.0f},  {2, 0, 0.0f, 0.0f},
                             {2, 1, 0.25f, 0.0f},  {2, 2, 0.0f, 0.25f}, {2, 3, 0.25f, 0.25f}};
    for (const SCase& krCase : axCases) {
        // The sub-grid is part of the variant, so each case needs a source of its own.
        CParticleSource* pxSource = MakeSource(Vec3(100.0f, 100.0f, 0.5f), 2, 2, krCase.m_iSubGrid);
        pxSource->Particle(0).m_iFrame = krCase.m_iFrame;
        CPartRecordingJobs xJobs;
        ASSERT_TRUE(RenderParticleSource(*pxSource, Draw(), xJobs));
        ASSERT_EQ(xJobs.m_vxVertices.size(), 4u);
        // Each tile is drawn in by 0.0125 of its width on every side, here 0.003125, which keeps
        // filtering from picking up the neighbouring tile. Corner 0 moves in by adding it and
        // corner 3 by subtracting it.
        const float fIn = 0.25f * 0.0125f;
        EXPECT_FLOAT_EQ(xJobs.m_vxVertices[0].m_fU, krCase.m_fU + fIn) << krCase.m_iFrame;
        EXPECT_FLOAT_EQ(xJobs.m_vxVertices[0].m_fV, krCase.m_fV + fIn) << krCase.m_iFrame;
        EXPECT_FLOAT_EQ(xJobs.m_vxVertices[3].m_fU, krCase.m_fU + 0.25f - fIn);
        EXPECT_FLOAT_EQ(xJobs.m_vxVertices[3].m_fV, krCase.m_fV + 0.25f - fIn);
    }
    // Corner 0 of frame 5 is 0.253125 before the material's transform.
    CParticleSource* pxSource = MakeSource(Vec3(100.0f, 100.0f, 0.5f));
    // Frame 5 in rows of four is column 1, row 1, so both coordinates start at 0.25 and the inset
    // makes them 0.253125.
    pxSource->Particle(0).m_iFrame = 5;
    SParticleDraw xDraw = Draw();
    const float afUV[4] = {0.5f, 0.25f, 0.5f, 2.0f};
    std::copy(afUV, afUV + 4, xDraw.m_afUV);
    CPartRecordingJobs xJobs;
    ASSERT_TRUE(RenderParticleSource(*pxSource, xDraw, xJobs));
    // The scale is applied before the offset; the other order would give a different result for
    // both coordinates.
    EXPECT_FLOAT_EQ(xJobs.m_vxVertices[0].m_fU, 0.253125f * 0.5f + 0.5f);
    EXPECT_FLOAT_EQ(xJobs.m_vxVertices[0].m_fV, 0.253125f * 2.0f + 0.25f);
}

TEST_F(ParticleRendererTest, ColoursAreLitFoggedAndTinted)
{
    struct SCase
    {
        float m_fLight;
        uint32_t m_iAmbient;
        uint32_t m_iParty;
        float m_fFogStart;
        float m_fFogEnd;
        uint32_t m_iDiffuse;
    };
    // The particle is 150 units from the eye.
    const SCase axCases[] = {
        {1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, 100000.0f, 200000.0f, 0xFE7E7E7Eu},
        {-1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, 100000.0f, 200000.0f, 0x003E3E3Eu},
        {1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, 100.0f, 300.0f, 0xBE5E5E5Eu},
        {1.0f, 0xFFFFFFFFu, 0xFF00FF00u, 100000.0f, 200000.0f, 0xFE007E00u},
        {0.0f, 0xFF808080u, 0xFFFFFFFFu, 100000.0f, 200000.0f, 0xFE1F1F1Fu},
    };
    // In the fog row 150 lies a quarter of the way from 100 to 300, so three quarters remain: 0xFE
    // becomes 0xBE and 0x7E becomes 0x5E. A light of -1 gives the unlit colour with alpha 0. A
    // light of 0 takes the ambient colour, and half grey ambient halves 0x3E to 0x1F.
    for (const SCase& krCase : axCases) {
        CParticleSource* pxSource = MakeSource(Vec3(90.0f, 120.0f, 0.5f));
        SParticleDraw xDraw = Draw();
        // At the particle's own height, so the distance is exactly that of the 90, 120, 150
        // triangle.
        xDraw.m_vEye = Vec3(0.0f, 0.0f, 0.5f);
        xDraw.m_fLight = krCase.m_fLight;
        xDraw.m_iAmbient = krCase.m_iAmbient;
        xDraw.m_iPartyColour = krCase.m_iParty;
        xDraw.m_fFogStart = krCase.m_fFogStart;
        xDraw.m_fFogEnd = krCase.m_fFogEnd;
        CPartRecordingJobs xJobs;
        ASSERT_TRUE(RenderParticleSource(*pxSource, xDraw, xJobs));
        ASSERT_EQ(xJobs.m_vxVertices.size(), 4u);
        EXPECT_EQ(xJobs.m_vxVertices[0].m_iDiffuse, krCase.m_iDiffuse) << std::hex << krCase.m_iDiffuse;
        EXPECT_EQ(xJobs.m_vxVertices[0].m_iSpecular, 0xFF000000u);
    }
    // Beyond the fog's end nothing is written, but the source counts as drawn.
    CParticleSource* pxSource = MakeSource(Vec3(90.0f, 120.0f, 0.5f));
    SParticleDraw xDraw = Draw();
    xDraw.m_fFogStart = 10.0f;
    // The end equals the particle's distance, so the end itself already counts as beyond the fog.
    xDraw.m_fFogEnd = 150.0f;
    CPartRecordingJobs xJobs;
    const int32_t iDrawn = ParticleFrame().m_iSourcesDrawn;
    // The result is still true: it says that the source was handled, not that it left any
    // vertices.
    ASSERT_TRUE(RenderParticleSource(*pxSource, xDraw, xJobs));
    EXPECT_TRUE(xJobs.m_vxVertices.empty());
    EXPECT_TRUE(xJobs.m_viIndices.empty());
    EXPECT_EQ(ParticleFrame().m_iSourcesDrawn, iDrawn + 1);
}

TEST_F(ParticleRendererTest, BillboardsAreSquaresOfTheViewportEighthsWithIndexedCorners)
{
    CParticleSource* pxSource = MakeSource(Vec3(100.0f, 100.0f, 0.5f));
    CPartRecordingJobs xJobs;
    ASSERT_TRUE(RenderParticleSource(*pxSource, Draw(), xJobs));
    ASSERT_EQ(xJobs.m_vxVertices.size(), 4u);
    // W = 240 / 8, H = 180 / 6: corners 30 × 0.707107 from the centre.
    const float fA = 30.0f * 0.707107f;
    // The corners run top left, top right, bottom left, bottom right, in rows and not round the
    // outline.
    const float afX[4] = {100.0f - fA, 100.0f + fA, 100.0f - fA, 100.0f + fA};
    const float afY[4] = {100.0f - fA, 100.0f - fA, 100.0f + fA, 100.0f + fA};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(xJobs.m_vxVertices[i].m_fX, afX[i], 1e-3f) << i;
        EXPECT_NEAR(xJobs.m_vxVertices[i].m_fY, afY[i], 1e-3f) << i;
        EXPECT_EQ(xJobs.m_vxVertices[i].m_fZ, 0.5f);
        EXPECT_EQ(xJobs.m_vxVertices[i].m_fRhw, 2.0f);
    }
    // Two triangles, 0-1-2 and 1-3-2, offset by the base of 10. Both turn the same way, so neither
    // would be lost to culling.
    EXPECT_EQ(xJobs.m_viIndices, (std::vector<uint16_t>{10, 11, 12, 11, 13, 12}));
    // A pivot at the top-left corner: the quad hangs off the point.
    pxSource->m_iPivotX = 0;
    pxSource->m_iPivotY = 0;
    float aafCorners[4][2];
    // About the centre each corner would be 7.07 away along each axis. With pivot 0, 0 the first
    // corner sits on the point itself and the last one a full 14.14 from it.
    ParticleCorners(0.0f, 10.0f, 10.0f, 1.0f, 0, 0, aafCorners);
    EXPECT_NEAR(aafCorners[0][0], 0.0f, 1e-4f);
    EXPECT_NEAR(aafCorners[0][1], 0.0f, 1e-4f);
    EXPECT_NEAR(aafCorners[3][0], 14.14214f, 1e-3f);
    EXPECT_NEAR(aafCorners[3][1], 14.14214f, 1e-3f);
}

TEST_F(ParticleRendererTest, TheWaterLineCutsQuadsIntoFansAndDropsWhatLiesWhollyBelow)
{
    const SClipVertex axSquare[4] = {{0.0f, 0.0f, 0.5f, 0.0f, 0.0f},
                                     {10.0f, 0.0f, 0.5f, 1.0f, 0.0f},
                                     {0.0f, 10.0f, 0.5f, 0.0f, 1.0f},
                                     {10.0f, 10.0f, 0.5f, 1.0f, 1.0f}};
    const SClipVertex axDiamond[4] = {{5.0f, 0.0f, 0.5f, 0.0f, 0.0f},
                                      {10.0f, 5.0f, 0.5f, 1.0f, 0.0f},
                                      {0.0f, 5.0f, 0.5f, 0.0f, 1.0f},
                                      {5.0f, 10.0f, 0.5f, 1.0f, 1.0f}};
    struct SCase
    {
        const SClipVertex* m_pkQuad;
        float m_fLine;
        int32_t m_iCount;
        float m_fArea;
    };
    // Screen y grows downwards, so what lies above the line has the smaller y and is kept. The
    // diamond has an area of 50: a line at 7 cuts off a tip of height 3 and width 6, which is 9,
    // and leaves 41 with five corners. A line at 3 keeps just such a tip. At 0 the square merely
    // touches the line and is dropped.
    const SCase axCases[] = {{axSquare, 20.0f, 4, 100.0f}, {axSquare, 5.0f, 4, 50.0f},  {axSquare, 0.0f, 0, 0.0f},
                             {axSquare, -1.0f, 0, 0.0f},   {axDiamond, 7.0f, 5, 41.0f}, {axDiamond, 3.0f, 3, 9.0f}};
    for (const SCase& krCase : axCases) {
        // Cutting a four-cornered shape with one line leaves at most five corners.
        SClipVertex axOut[5];
        const int32_t iCount = ClipQuadAtWaterLine(krCase.m_fLine, krCase.m_pkQuad, axOut);
        ASSERT_EQ(iCount, krCase.m_iCount) << krCase.m_fLine;
        float fArea = 0.0f;
        for (int32_t i = 0; i < iCount; ++i) {
            EXPECT_LE(axOut[i].m_fY, krCase.m_fLine);
            const SClipVertex& krB = axOut[(i + 1) % iCount];
            // The sum for the area of a polygon is right only if the corners follow the outline.
            // Even the uncut square must therefore be reordered: in row order its sum would be 0
            // and not 100.
            fArea += axOut[i].m_fX * krB.m_fY - krB.m_fX * axOut[i].m_fY;
        }
        EXPECT_NEAR(std::fabs(fArea) / 2.0f, krCase.m_fArea, 1e-3f) << krCase.m_fLine;
    }
    // Through the expansion: a billboard half under the water becomes a fan.
    CParticleSource* pxSource = MakeSource(Vec3(100.0f, 100.0f, 0.5f));
    SParticleDraw xDraw = Draw();
    // Just above the particle's height of 0.5, so the water line runs through the middle of the
    // billboard.
    xDraw.m_fWaterLevel = 0.6f;
    // Screen y of (x, y, 0.6) through the identity is y itself: the line is 100.
    CPartRecordingJobs xJobs;
    ASSERT_TRUE(RenderParticleSource(*pxSource, xDraw, xJobs));
    ASSERT_EQ(xJobs.m_vxVertices.size(), 4u);
    for (const SParticleVertex& krV : xJobs.m_vxVertices) {
        EXPECT_LE(krV.m_fY, 100.0f + 1e-4f);
    }
    // A clipped quad is a fan around its first corner, 0-1-2 and 0-2-3, unlike the 0-1-2 and 1-3-2
    // of an uncut one, because its corners follow the outline.
    EXPECT_EQ(xJobs.m_viIndices, (std::vector<uint16_t>{10, 11, 12, 10, 12, 13}));
    // With clipping off the same water level has no effect, and the lower corners reach past the
    // line again.
    xDraw.m_bWaterClip = false;
    CPartRecordingJobs xUnclipped;
    ASSERT_TRUE(RenderParticleSource(*pxSource, xDraw, xUnclipped));
    EXPECT_EQ(xUnclipped.m_vxVertices.size(), 4u);
    EXPECT_GT(xUnclipped.m_vxVertices[3].m_fY, 100.0f);
}

TEST_F(ParticleRendererTest, FlatParticlesLieInTheGroundPlaneAndNotAtOrBelowTheWater)
{
    CParticleSource* pxSource =
        MakeSource(Vec3(100.0f, 100.0f, 2.0f), 2, 2, 0, ParticleFlag::kStatic | ParticleFlag::kWorldPlane);
    pxSource->Particle(0).m_fSize = 8.0f;
    SParticleDraw xDraw = Draw();
    CPartRecordingJobs xJobs;
    ASSERT_TRUE(RenderParticleSource(*pxSource, xDraw, xJobs));
    ASSERT_EQ(xJobs.m_vxVertices.size(), 4u);
    // s = 8 × 0.125: corners 0.707107 away along both axes, depth the height.
    EXPECT_NEAR(xJobs.m_vxVertices[0].m_fX, 100.0f - 0.707107f, 1e-4f);
    EXPECT_NEAR(xJobs.m_vxVertices[3].m_fY, 100.0f + 0.707107f, 1e-4f);
    EXPECT_EQ(xJobs.m_vxVertices[2].m_fZ, 2.0f);
    // The particle lies at height 2. A level of exactly 2 already hides it, and a flat particle is
    // dropped whole instead of being cut.
    for (const float fLevel : {2.0f, 3.0f}) {
        xDraw.m_fWaterLevel = fLevel;
        CPartRecordingJobs xUnder;
        ASSERT_TRUE(RenderParticleSource(*pxSource, xDraw, xUnder));
        EXPECT_TRUE(xUnder.m_vxVertices.empty()) << fLevel;
    }
    // Particles behind the eye, dead or without size draw nothing.
    CParticleSource* pxBehind = MakeSource(Vec3(100.0f, 100.0f, 0.5f));
    xDraw = Draw();
    // Turns w to -1 for each point, which puts the particle behind the eye.
    xDraw.m_xScreen.m[15] = -1.0f;
    CPartRecordingJobs xBehind;
    ASSERT_TRUE(RenderParticleSource(*pxBehind, xDraw, xBehind));
    EXPECT_TRUE(xBehind.m_vxVertices.empty());
    pxBehind->Particle(0).m_fSize = 0.00001f;
    CPartRecordingJobs xTiny;
    // A fresh Draw() brings back the normal matrix, so the tiny size alone is what keeps the
    // particle from being drawn.
    ASSERT_TRUE(RenderParticleSource(*pxBehind, Draw(), xTiny));
    EXPECT_TRUE(xTiny.m_vxVertices.empty());
    pxBehind->m_iAlive = 0;
    // A source with no living particles is the one case here that returns false; the others return
    // true and write nothing.
    EXPECT_FALSE(RenderParticleSource(*pxBehind, Draw(), xTiny));
}
