/*
 * Runs the render manager on a device and checks its stream pool, its job stream and its
 * depth-sorted lists through counters, recorded callbacks and pixels. Start brings up the modules
 * in dependency order and then configures and initialises the render manager, whose pool depends
 * on the pass row and the configured stream count. Jobs reach the screen in two ways: a test
 * writes them into the job stream itself, or inserts a distance into a sorted list, whose owner is
 * called back during the flush to write the job. CRenderMgrQuadOwner records those callbacks, so
 * order and render state can be checked afterwards.
 */
#include "TextureMgrRig.h"
#include "veskCore/veskFrameStats.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskRenderState.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Global because the startup hook is a plain function without a context argument. It keeps its
// contents between runs, so the test clears it first.
std::vector<std::string> g_vsRenderMgrStartup;

void RenderMgrRecordStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    g_vsRenderMgrStartup.push_back(p_pkText);
}

// Device, texture and material managers global; the material renderer and
// the render manager in pass group 0 (or 1).
class RenderMgrWinTest : public ::testing::Test
{
protected:
    // m_bLights has to be set before this call. The renderer is added ahead of the render manager,
    // which reports an error on OnInit when it cannot find one.
    bool Start(int32_t p_iRow, int32_t p_iNumStreams)
    {
        m_pxDevice = m_xRig.Start() ? m_xRig.m_pxDevice : nullptr;
        if (m_pxDevice == nullptr) {
            return false;
        }
        CModuleMgr& rxMgr = m_xRig.m_xRig.Mgr();
        rxMgr.AddModule(&m_xMaterials, true);
        m_xMaterials.OnInit(nullptr);
        // Two rows, so that p_iRow may be 0 or 1.
        rxMgr.SetPassCount(2);
        rxMgr.AddModuleToPass(p_iRow, &m_xRenderer, true);
        CDefaultModuleParam xParam(&rxMgr, p_iRow);
        m_xRenderer.OnInit(&xParam);
        if (m_bLights) {
            rxMgr.AddModuleToPass(p_iRow, &m_xLights, true);
            m_xLights.OnInit(&xParam);
        }
        rxMgr.AddModuleToPass(p_iRow, &m_xRenderMgr, true);
        m_xRenderMgr.OnInit(&xParam);
        CPropDB::CNode xNode;
        xNode.AddValue("NumStreams", p_iNumStreams);
        xNode.AddValue("NumVertsPerStream", 300);
        // The configuration is read before Init because Init builds the streams from it.
        m_xRenderMgr.ReadConfig(&xNode);
        m_xRenderMgr.Init();
        return true;
    }

    // A single-colour texture's material, opaque.
    int32_t ColourMaterial(const char* p_pkName, uint32_t p_iColour)
    {
        if (!m_xRig.File(p_pkName, vesktest::MakeTopLeftTga(8, 8, p_iColour))) {
            return -1;
        }
        const int32_t iTexture = m_xRig.m_xTextures.LoadTexture(p_pkName, kFK_A8R8G8B8, false, 1, 1);
        // -1 covers both a file that could not be written and a texture that did not load, so
        // callers check for a value of at least 0.
        return iTexture < 0 ? -1 : m_xMaterials.FindOrAddMaterial(iTexture, -1, 0, 0);
    }

    uint32_t Pixel(int32_t p_iX, int32_t p_iY) { return m_xRig.m_xRig.ReadPixel(p_iX, p_iY) & 0xFFFFFFu; }

    // Declared before the rig, whose shutdown ends them while the device exists.
    bool m_bLights = false;
    CLightRenderer m_xLights;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xRenderer;
    CRenderMgr m_xRenderMgr;
    vesktest::CTextureMgrRig m_xRig;
    CDXGDevice* m_pxDevice = nullptr;
};

// A screen rectangle of VF_TPRDSUV1 written as one job.
struct CRenderMgrScreenVertex
{
    float m_fX, m_fY, m_fZ, m_fRhw;
    uint32_t m_iDiffuse, m_iSpecular;
    float m_fU, m_fV;
};

// The rectangle is left, top, right, bottom. Returns false without writing anything when the
// stream refuses the job.
bool RenderMgrScreenJob(CRenderJobStream* p_pxJobs, int32_t p_iMaterial, const float (&p_krafRect)[4],
                        uint32_t p_iColour)
{
    void* pV = nullptr;
    uint16_t* piI = nullptr;
    int32_t iBase = 0;
    if (!p_pxJobs->BeginJob(kVF_TPRDSUV1, 4, p_iMaterial, 0, 0, 4, 6, pV, piI, iBase)) {
        return false;
    }
    auto* pxV = static_cast<CRenderMgrScreenVertex*>(pV);
    for (int32_t i = 0; i < 4; ++i) {
        // Bit 0 of i picks left or right and bit 1 top or bottom: i = 2 reads elements 0 and 3,
        // the bottom-left corner.
        pxV[i] = {p_krafRect[(i & 1) * 2],
                  p_krafRect[1 + (i >> 1) * 2],
                  0.5f,
                  1.0f,
                  p_iColour,
                  0,
                  float(i & 1),
                  float(i >> 1)};
    }
    // Two triangles that share the edge from corner 1 to corner 2 and are both wound clockwise on
    // screen.
    const uint16_t aiQuad[6] = {0, 1, 2, 2, 1, 3};
    for (int32_t i = 0; i < 6; ++i) {
        // A job may start in the middle of a shared vertex buffer, so its indices are offset by
        // the base that BeginJob returned.
        piI[i] = uint16_t(iBase + aiQuad[i]);
    }
    return p_pxJobs->Commit(0, 0);
}

// A sorted list's owner: each job is a coloured rectangle over the view.
struct CRenderMgrQuadOwner
{
    // The default of -1 is used as it is by the fog test, which looks at the recorded state and
    // not at pixels.
    int32_t m_iMaterial = -1;
    std::vector<uint32_t> m_viColours;
    std::vector<int32_t> m_viDrawn;
    CDXGDevice* m_pxDevice = nullptr;
    std::vector<uint32_t> m_viFogSeen;

    // The callback of the sorted list. p_iJob is the index that Insert returned and selects the
    // colour, so m_viColours needs an entry for every inserted job, and m_pxDevice must be set
    // before a flush.
    static void Draw(void* p_pOwner, int32_t p_iJob, CRenderJobStream* p_pxJobs)
    {
        auto* pxOwner = static_cast<CRenderMgrQuadOwner*>(p_pOwner);
        pxOwner->m_viDrawn.push_back(p_iJob);
        uint32_t iFog = 0;
        // Read before the job is written, so the record shows the state the flush had prepared.
        pxOwner->m_pxDevice->GetStateCache().GetRenderState(RS_FOGENABLE, iFog);
        pxOwner->m_viFogSeen.push_back(iFog);
        // Covers pixels 0 to 63 in both directions, with the half-pixel shift Direct3D 9 needs.
        const float afRect[4] = {-0.5f, -0.5f, 63.5f, 63.5f};
        RenderMgrScreenJob(p_pxJobs, pxOwner->m_iMaterial, afRect, pxOwner->m_viColours[size_t(p_iJob)]);
    }
};

}  // namespace

// Needs no device: the manager holds nothing but the render manager. Both missing modules must be
// reported, so OnInit may not stop at the first one.
TEST(RenderMgrStartTest, MissingModulesAreReportedAndThePoolStaysEmpty)
{
    g_vsRenderMgrStartup.clear();
    CModuleMgr::StartupErrorHook pfOld = CModuleMgr::SetStartupErrorHook(&RenderMgrRecordStartup);
    CModuleMgr xMgr;
    xMgr.SetPassCount(1);
    CRenderMgr xRenderMgr;
    xMgr.AddModuleToPass(0, &xRenderMgr, true);
    CDefaultModuleParam xParam(&xMgr, 0);
    xRenderMgr.OnInit(&xParam);
    // The old hook goes back before the first check, so later tests do not report into this list.
    CModuleMgr::SetStartupErrorHook(pfOld);
    const std::vector<std::string> vsWant = {"Vesk::CRenderMgr needs Vesk::CDirectGraphics",
                                             "Vesk::CRenderMgr needs Vesk::CMaterialRenderer"};
    EXPECT_EQ(g_vsRenderMgrStartup, vsWant);
    EXPECT_NE(xRenderMgr.GetState(), CModule::kiStarted);
    // After a failed start the lookup must give null and Flush must cope with having no streams.
    EXPECT_EQ(xRenderMgr.FindStream(kVF_PNUV1, 4, 3, 3, 1, 0, 0), nullptr);
    xRenderMgr.Flush(false);
    EXPECT_EQ(xRenderMgr.GetID(), CEvtClass("RENDRMGR"));
    EXPECT_EQ(xRenderMgr.GetKind(), 4);
}

// The configured 10 is raised to 15. Every slot is then compared with the composition for 15, so
// format, name and size are checked slot by slot.
TEST_F(RenderMgrWinTest, TenStreamsGiveFifteenNamedDeviceStreams)
{
    ASSERT_TRUE(Start(0, 10));
    EXPECT_EQ(m_xRenderMgr.GetConfig().m_iNumStreams, 15);
    EXPECT_EQ(m_xRenderMgr.GetState(), CModule::kiStarted);
    CRenderStreamPool& rxPool = m_xRenderMgr.GetPool();
    ASSERT_EQ(rxPool.NumSlots(), 15);
    const std::vector<int32_t> viFormats = CRenderStreamPool::Composition(15);
    for (int32_t i = 0; i < 15; ++i) {
        const CDXGVStream* pkStream = rxPool.Slot(i).m_xStream.Get();
        ASSERT_NE(pkStream, nullptr) << i;
        EXPECT_EQ(pkStream->GetFormat(), viFormats[size_t(i)]);
        EXPECT_EQ(pkStream->GetName(),
                  YStr::Create("Vesk::CRenderMgr::Init: %s", CRenderStreamPool::StreamName(viFormats[size_t(i)])));
        EXPECT_EQ(pkStream->GetVertexCapacity(), 300u);
        // Three indices per vertex: 3 * 300 = 900.
        EXPECT_EQ(pkStream->GetIndexCapacity(), 900u);
    }
    // Real buffers: a job written and drawn, statistics published.
    void* pV = nullptr;
    uint16_t* piI = nullptr;
    int32_t iBase = 0;
    CRenderJobStream* pxJobs = m_xRenderMgr.GetJobStream();
    ASSERT_TRUE(pxJobs->BeginJob(kVF_PNUV1, 4, -1, 0, 0, 3, 3, pV, piI, iBase));
    piI[0] = 0;
    piI[1] = 1;
    piI[2] = 2;
    pxJobs->Commit(0, 0);
    pxJobs->Flush();
    CUpdateContext xCtx;
    CRenderContext xRCtx;
    // The counters reach the frame statistics here, so they are read after this call. The job had
    // three vertices and three indices.
    m_xRenderMgr.OnPreRender(xCtx, xRCtx);
    EXPECT_EQ(m_pxDevice->GetFrameStats().GetWord(CFrameStats::kiRenderMgrStats), 1u);
    EXPECT_EQ(m_pxDevice->GetFrameStats().GetWord(CFrameStats::kiRenderMgrStats + 1), 3u);
    // A device reset drops every stream and builds the pool again.
    m_xRenderMgr.OnResetReleaseRessources();
    EXPECT_EQ(rxPool.Slot(0).m_xStream.Get(), nullptr);
    m_xRenderMgr.OnResetRecreateRessources();
    EXPECT_NE(rxPool.Slot(0).m_xStream.Get(), nullptr);
}

// Asks for 30 streams but starts in row 1, where the pool stays empty and the manager still counts
// as started.
TEST_F(RenderMgrWinTest, PassRowOneHasAnEmptyPoolAndPublishesZeroStatistics)
{
    ASSERT_TRUE(Start(1, 30));
    EXPECT_EQ(m_xRenderMgr.GetState(), CModule::kiStarted);
    EXPECT_EQ(m_xRenderMgr.GetPool().NumSlots(), 0);
    EXPECT_EQ(m_xRenderMgr.GetObjectStream(kVF_PNUV1, 4, 3, 3, 1, 0, 0), nullptr);
    // A stale value, so that a zero afterwards proves OnPreRender wrote it.
    m_pxDevice->GetFrameStats().SetWord(CFrameStats::kiRenderMgrStats, 7);
    CUpdateContext xCtx;
    CRenderContext xRCtx;
    m_xRenderMgr.OnPreRender(xCtx, xRCtx);
    // Neither call may depend on a stream being there.
    m_xRenderMgr.PresentPass(xCtx, xRCtx);
    m_xRenderMgr.Flush(false);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_pxDevice->GetFrameStats().GetWord(CFrameStats::kiRenderMgrStats + i), 0u);
    }
}

TEST_F(RenderMgrWinTest, RegisteringAListTwiceKeepsOneAndBoundsItsCapacity)
{
    ASSERT_TRUE(Start(0, 30));
    // Just its address matters: owner and draw function together identify a list.
    static int s_iOwner = 0;
    auto pfDraw = [](void*, int32_t, CRenderJobStream*) {};
    const int32_t iList = m_xRenderMgr.RegisterSortedList(&s_iOwner, pfDraw, 4);
    // Registering the same pair again returns the old index but applies the new capacity, and 9000
    // is cut down to kiMaxPairs.
    EXPECT_EQ(m_xRenderMgr.RegisterSortedList(&s_iOwner, pfDraw, 9000), iList);
    EXPECT_EQ(m_xRenderMgr.GetSortedList(iList)->GetCapacity(), CSortedJobList::kiMaxPairs);
    // AddSortedList does not look for an existing entry, so the same pair gets a second list at
    // the next index.
    EXPECT_EQ(m_xRenderMgr.AddSortedList(&s_iOwner, pfDraw, 2), iList + 1);
    EXPECT_EQ(m_xRenderMgr.GetSortedList(iList + 2), nullptr);
    EXPECT_EQ(m_xRenderMgr.GetSortedList(-1), nullptr);
}

// Blending depends on order, so the result is checked twice: by the recorded callbacks and by the
// pixels.
TEST_F(RenderMgrWinTest, TranslucentJobsInsertedNearFirstAreDrawnFarFirst)
{
    ASSERT_TRUE(Start(0, 30));
    CRenderMgrQuadOwner xOwner;
    xOwner.m_pxDevice = m_pxDevice;
    xOwner.m_iMaterial = m_xMaterials.FindOrAddMaterial(-1, -1, 0x2, 0);
    const int32_t iList = m_xRenderMgr.RegisterSortedList(&xOwner, &CRenderMgrQuadOwner::Draw, 8);
    CSortedJobList* pxList = m_xRenderMgr.GetSortedList(iList);
    // Half-transparent green near, half-transparent red far.
    xOwner.m_viColours.resize(2);
    xOwner.m_viColours[size_t(pxList->Insert(2.0f))] = 0x8000FF00u;
    xOwner.m_viColours[size_t(pxList->Insert(9.0f))] = 0x80FF0000u;
    m_pxDevice->BeginScene(true);
    m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, false, 0);
    m_xRenderMgr.Flush(false);
    m_pxDevice->EndScene();
    // Job 1 has distance 9 and comes before job 0 with distance 2, the reverse of the insertion
    // order.
    EXPECT_EQ(xOwner.m_viDrawn, (std::vector<int32_t>{1, 0}));
    // Red then green over it: about (63, 128, 0); the other order gives
    // about (128, 63, 0).
    for (const int32_t iAt : {8, 32, 56}) {
        const uint32_t iPixel = Pixel(iAt, iAt);
        const int32_t iRed = int32_t(iPixel >> 16 & 0xFF), iGreen = int32_t(iPixel >> 8 & 0xFF);
        EXPECT_NEAR(iRed, 64, 8) << std::hex << iPixel;
        EXPECT_NEAR(iGreen, 128, 8) << std::hex << iPixel;
        EXPECT_EQ(iPixel & 0xFF, 0u) << std::hex << iPixel;
    }
}

// The second red strip comes after the blue job, so the materials alternate. The rectangles do not
// overlap, so the picture is the same in whatever order the jobs are drawn.
TEST_F(RenderMgrWinTest, JobsOfTwoMaterialsShowBothColours)
{
    ASSERT_TRUE(Start(0, 30));
    const int32_t iRed = ColourMaterial("red.tga", 0xFFFF0000u);
    const int32_t iBlue = ColourMaterial("blue.tga", 0xFF0000FFu);
    ASSERT_GE(iRed, 0);
    ASSERT_GE(iBlue, 0);
    CRenderJobStream* pxJobs = m_xRenderMgr.GetJobStream();
    m_pxDevice->BeginScene(true);
    m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, false, 0);
    pxJobs->Reset();
    // Left half red in two jobs, right half blue, then one more red strip.
    const float afLeftTop[4] = {-0.5f, -0.5f, 31.5f, 31.5f}, afLeftBottom[4] = {-0.5f, 31.5f, 31.5f, 63.5f};
    const float afRight[4] = {31.5f, -0.5f, 55.5f, 63.5f}, afStrip[4] = {55.5f, -0.5f, 63.5f, 63.5f};
    // White vertex colours leave the texture's colour unchanged, so the exact comparisons below
    // hold.
    ASSERT_TRUE(RenderMgrScreenJob(pxJobs, iRed, afLeftTop, 0xFFFFFFFFu));
    ASSERT_TRUE(RenderMgrScreenJob(pxJobs, iRed, afLeftBottom, 0xFFFFFFFFu));
    ASSERT_TRUE(RenderMgrScreenJob(pxJobs, iBlue, afRight, 0xFFFFFFFFu));
    ASSERT_TRUE(RenderMgrScreenJob(pxJobs, iRed, afStrip, 0xFFFFFFFFu));
    pxJobs->Flush();
    m_xRenderMgr.Flush(true);
    m_pxDevice->EndScene();
    // Rows 28 and 36 lie on either side of the seam between the two left jobs; columns 52 and 60
    // enclose the edge at 56.
    for (const int32_t iY : {4, 28, 36, 60}) {
        EXPECT_EQ(Pixel(4, iY), 0xFF0000u) << iY;
        EXPECT_EQ(Pixel(28, iY), 0xFF0000u) << iY;
        EXPECT_EQ(Pixel(36, iY), 0x0000FFu) << iY;
        EXPECT_EQ(Pixel(52, iY), 0x0000FFu) << iY;
        EXPECT_EQ(Pixel(60, iY), 0xFF0000u) << iY;
    }
}

// The owner notes the fog state when it is called, which is the moment the flush must already have
// set it.
TEST_F(RenderMgrWinTest, FogIsSwitchedOnBeforeTheMergeWhenTheLightsHaveIt)
{
    // Set before Start, which adds the light renderer only when this is true.
    m_bLights = true;
    ASSERT_TRUE(Start(0, 30));
    ASSERT_EQ(m_xLights.GetState(), CModule::kiStarted);
    CRenderMgrQuadOwner xOwner;
    xOwner.m_pxDevice = m_pxDevice;
    xOwner.m_viColours = {0xFFFFFFFFu};
    const int32_t iList = m_xRenderMgr.RegisterSortedList(&xOwner, &CRenderMgrQuadOwner::Draw, 4);
    for (const bool bFog : {true, false}) {
        m_xLights.m_xFog.m_bEnabled = bFog;
        // Reset on every round, so a 1 seen by the owner can come only from the flush.
        m_pxDevice->GetStateCache().SetRenderState(RS_FOGENABLE, 0);
        // Index 0 in the second round too shows that the flush emptied the list; m_viColours has
        // no entry beyond it.
        ASSERT_EQ(m_xRenderMgr.GetSortedList(iList)->Insert(1.0f), 0);
        m_pxDevice->BeginScene(true);
        m_xRenderMgr.FlushSortedJobs();
        m_pxDevice->EndScene();
        ASSERT_EQ(xOwner.m_viFogSeen.size(), 1u);
        EXPECT_EQ(xOwner.m_viFogSeen[0], bFog ? 1u : 0u) << bFog;
        // Emptied so that the size check proves one callback per round.
        xOwner.m_viFogSeen.clear();
    }
}
