/*
 * Tests the render manager's pool of vertex streams on a real device: how the configured number
 * turns into streams, how a job is written, drawn and counted, and how the pool comes through a
 * device reset. The pass row decides whether there is a pool at all, as row 0 gets one and row 1
 * stays empty. The fixture runs the startup in the order the manager needs, with OnInit before
 * ReadConfig and Init last. The sorted lists are tested as a registry only, without drawing them.
 */
#include "TextureMgrRig.h"
#include "veskCore/veskFrameStats.h"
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
    bool Start(int32_t p_iRow, int32_t p_iNumStreams)
    {
        // Without a device the rest is left undone and false is returned, so tests must assert the
        // result before they touch m_pxDevice.
        m_pxDevice = m_xRig.Start() ? m_xRig.m_pxDevice : nullptr;
        if (m_pxDevice == nullptr) {
            return false;
        }
        CModuleMgr& rxMgr = m_xRig.m_xRig.Mgr();
        rxMgr.AddModule(&m_xMaterials, true);
        m_xMaterials.OnInit(nullptr);
        rxMgr.SetPassCount(2);
        rxMgr.AddModuleToPass(p_iRow, &m_xRenderer, true);
        // Both modules get the same row, because the manager looks for its material renderer when
        // it starts.
        CDefaultModuleParam xParam(&rxMgr, p_iRow);
        m_xRenderer.OnInit(&xParam);
        rxMgr.AddModuleToPass(p_iRow, &m_xRenderMgr, true);
        m_xRenderMgr.OnInit(&xParam);
        CPropDB::CNode xNode;
        xNode.AddValue("NumStreams", p_iNumStreams);
        xNode.AddValue("NumVertsPerStream", 300);
        m_xRenderMgr.ReadConfig(&xNode);
        // The pool is built from the configuration just read, so this has to come after
        // ReadConfig.
        m_xRenderMgr.Init();
        return true;
    }

    // Declared before the rig, whose shutdown ends them while the device exists.
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xRenderer;
    CRenderMgr m_xRenderMgr;
    vesktest::CTextureMgrRig m_xRig;
    CDXGDevice* m_pxDevice = nullptr;
};

}  // namespace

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
    CModuleMgr::SetStartupErrorHook(pfOld);
    const std::vector<std::string> vsWant = {"Vesk::CRenderMgr needs Vesk::CDirectGraphics",
                                             "Vesk::CRenderMgr needs Vesk::CMaterialRenderer"};
    // The device is reported before the material renderer, and the order counts.
    EXPECT_EQ(g_vsRenderMgrStartup, vsWant);
    EXPECT_NE(xRenderMgr.GetState(), CModule::kiStarted);
    // With no streams the search gives null, and the flush below has to cope with an empty pool.
    EXPECT_EQ(xRenderMgr.FindStream(kVF_PNUV1, 4, 3, 3, 1, 0, 0), nullptr);
    xRenderMgr.Flush(false);
    EXPECT_EQ(xRenderMgr.GetID(), CEvtClass("RENDRMGR"));
    EXPECT_EQ(xRenderMgr.GetKind(), 4);
}

TEST_F(RenderMgrWinTest, TenStreamsGiveFifteenNamedDeviceStreams)
{
    ASSERT_TRUE(Start(0, 10));
    // The ten streams asked for are raised to fifteen.
    EXPECT_EQ(m_xRenderMgr.GetConfig().m_iNumStreams, 15);
    EXPECT_EQ(m_xRenderMgr.GetState(), CModule::kiStarted);
    CRenderStreamPool& rxPool = m_xRenderMgr.GetPool();
    ASSERT_EQ(rxPool.NumSlots(), 15);
    // Composition gives the format of each slot in slot order, so slot i is compared with entry i.
    const std::vector<int32_t> viFormats = CRenderStreamPool::Composition(15);
    for (int32_t i = 0; i < 15; ++i) {
        const CDXGVStream* pkStream = rxPool.Slot(i).m_xStream.Get();
        ASSERT_NE(pkStream, nullptr) << i;
        EXPECT_EQ(pkStream->GetFormat(), viFormats[size_t(i)]);
        EXPECT_EQ(pkStream->GetName(),
                  YStr::Create("Vesk::CRenderMgr::Init: %s", CRenderStreamPool::StreamName(viFormats[size_t(i)])));
        EXPECT_EQ(pkStream->GetVertexCapacity(), 300u);
        // Three indices for each vertex: 3 * 300 = 900.
        EXPECT_EQ(pkStream->GetIndexCapacity(), 900u);
    }
    // Real buffers: a job written and drawn, statistics published.
    void* pV = nullptr;
    uint16_t* piI = nullptr;
    int32_t iBase = 0;
    CRenderJobStream* pxJobs = m_xRenderMgr.GetJobStream();
    // BeginJob hands out the places to write to, here for three vertices and three indices. The
    // job counts once Commit is called, and Flush sends it to the device.
    ASSERT_TRUE(pxJobs->BeginJob(kVF_PNUV1, 4, -1, 0, 0, 3, 3, pV, piI, iBase));
    piI[0] = 0;
    piI[1] = 1;
    piI[2] = 2;
    pxJobs->Commit(0, 0);
    pxJobs->Flush();
    CUpdateContext xCtx;
    CRenderContext xRCtx;
    // The figures of the job above reach the device's frame statistics through this call, so it
    // has to come before they are read.
    m_xRenderMgr.OnPreRender(xCtx, xRCtx);
    EXPECT_EQ(m_pxDevice->GetFrameStats().GetWord(CFrameStats::kiRenderMgrStats), 1u);
    EXPECT_EQ(m_pxDevice->GetFrameStats().GetWord(CFrameStats::kiRenderMgrStats + 1), 3u);
    // A device reset drops every stream and builds the pool again.
    m_xRenderMgr.OnResetReleaseRessources();
    // The slots stay and only their streams are dropped, so the reference to the pool holds across
    // the reset.
    EXPECT_EQ(rxPool.Slot(0).m_xStream.Get(), nullptr);
    m_xRenderMgr.OnResetRecreateRessources();
    EXPECT_NE(rxPool.Slot(0).m_xStream.Get(), nullptr);
}

TEST_F(RenderMgrWinTest, PassRowOneHasAnEmptyPoolAndPublishesZeroStatistics)
{
    // Row 1 gets no streams although 30 are asked for, and still counts as started.
    ASSERT_TRUE(Start(1, 30));
    EXPECT_EQ(m_xRenderMgr.GetState(), CModule::kiStarted);
    EXPECT_EQ(m_xRenderMgr.GetPool().NumSlots(), 0);
    EXPECT_EQ(m_xRenderMgr.GetObjectStream(kVF_PNUV1, 4, 3, 3, 1, 0, 0), nullptr);
    // Any value but zero will do: it shows that OnPreRender writes the zeros, and that they
    // weren't just there before.
    m_pxDevice->GetFrameStats().SetWord(CFrameStats::kiRenderMgrStats, 7);
    CUpdateContext xCtx;
    CRenderContext xRCtx;
    m_xRenderMgr.OnPreRender(xCtx, xRCtx);
    m_xRenderMgr.PresentPass(xCtx, xRCtx);
    m_xRenderMgr.Flush(false);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_pxDevice->GetFrameStats().GetWord(CFrameStats::kiRenderMgrStats + i), 0u);
    }
}

TEST_F(RenderMgrWinTest, RegisteringAListTwiceKeepsOneAndBoundsItsCapacity)
{
    ASSERT_TRUE(Start(0, 30));
    // Only the address matters, as the owner's identity in the registry.
    static int s_iOwner = 0;
    // A lambda without captures turns into a plain function pointer, so the calls below all pass
    // the same function.
    auto pfDraw = [](void*, int32_t, CRenderJobStream*) {};
    const int32_t iList = m_xRenderMgr.RegisterSortedList(&s_iOwner, pfDraw, 4);
    // The same owner and function find the first list again. The new capacity replaces the 4, but
    // 9000 is cut to the maximum.
    EXPECT_EQ(m_xRenderMgr.RegisterSortedList(&s_iOwner, pfDraw, 9000), iList);
    EXPECT_EQ(m_xRenderMgr.GetSortedList(iList)->GetCapacity(), CSortedJobList::kiMaxPairs);
    // AddSortedList doesn't look for an existing pair: the same owner and function get a second
    // list, at the next index.
    EXPECT_EQ(m_xRenderMgr.AddSortedList(&s_iOwner, pfDraw, 2), iList + 1);
    EXPECT_EQ(m_xRenderMgr.GetSortedList(iList + 2), nullptr);
    EXPECT_EQ(m_xRenderMgr.GetSortedList(-1), nullptr);
}
