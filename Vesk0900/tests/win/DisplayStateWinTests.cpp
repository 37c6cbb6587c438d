#include "TextureMgrRig.h"
#include "veskCore/veskFrameStats.h"
#include "veskCore/veskGfxObjRenderer.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskDisplayStateMgr.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Stands in for the object renderer: bone tables per skeleton, and the
// labels it is given.
class CDsmObjStandIn : public CGFXObjRenderer
{
public:
    void OnInit(CModuleParam*) override { SetState(kiStarted); }
    void GetBoneMatrices(int32_t p_iSkeleton, int32_t& po_riCount, const float*& po_rpkMatrices) override
    {
        auto it = m_xBones.find(p_iSkeleton);
        // A bone takes 12 floats, so 24 floats give a count of 2. An unknown skeleton gives a
        // count of 0 and a null pointer.
        po_riCount = it != m_xBones.end() ? int32_t(it->second.size() / 12) : 0;
        po_rpkMatrices = it != m_xBones.end() ? it->second.data() : nullptr;
        // Replaces the count but not the data, so a test can claim more bones than the array
        // holds. Only known skeletons are affected.
        if (it != m_xBones.end() && m_iClaimedBones > 0) {
            po_riCount = m_iClaimedBones;
        }
    }
    const char* GetCurrentLabel() const override { return m_sLabel.c_str(); }
    // Null becomes an empty label, since a std::string can't be built from a null pointer.
    void SetCurrentLabel(const char* p_pkLabel) override { m_sLabel = p_pkLabel != nullptr ? p_pkLabel : ""; }

    std::map<int32_t, std::vector<float>> m_xBones;
    int32_t m_iClaimedBones = 0;
    std::string m_sLabel;
};

// Global because the startup hook is a plain function with nowhere to pass an object; the test
// clears it before use.
std::vector<std::string> g_vsDsmStartup;

void DsmRecordStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    g_vsDsmStartup.push_back(p_pkText);
}

class DisplayStateWinTest : public ::testing::Test
{
protected:
    // Brings up the modules in order of need: the rig's device, the materials, the two renderers,
    // and last the display state manager, whose OnInit reports any of them it can't find. Returns
    // false without a device, and the tests must then stop, as m_pxDevice is null.
    bool Start()
    {
        m_pxDevice = m_xRig.Start() ? m_xRig.m_pxDevice : nullptr;
        if (m_pxDevice == nullptr) {
            return false;
        }
        CModuleMgr& rxMgr = m_xRig.m_xRig.Mgr();
        rxMgr.AddModule(&m_xMaterials, true);
        m_xMaterials.OnInit(nullptr);
        rxMgr.SetPassCount(1);
        CDefaultModuleParam xParam(&rxMgr, 0);
        rxMgr.AddModuleToPass(0, &m_xRenderer, true);
        m_xRenderer.OnInit(&xParam);
        rxMgr.AddModuleToPass(0, &m_xObjects, true);
        m_xObjects.OnInit(&xParam);
        rxMgr.AddModuleToPass(0, &m_xDsm, true);
        m_xDsm.OnInit(&xParam);
        return true;
    }
    void TearDown() override
    {
        // Gives back the heaps and then unbinds the shaders while the device still exists, as the
        // rig is only destroyed after this. m_pxDevice is null when Start failed or was never
        // called.
        m_xDsm.FreeAll();
        if (m_pxDevice != nullptr) {
            m_pxDevice->ClearVertexShader();
            m_pxDevice->ClearPixelShader();
        }
    }
    // A new instance of the format with a buffer of a triangle.
    int32_t Instance(int32_t p_iFormat, uintptr_t p_iObject, int32_t p_iMaterial = -1, int32_t p_iIndices = 3)
    {
        CMeshInstanceDesc xDesc;
        // The object number together with 0x100 and the format makes the key that LookupInstance
        // is later asked for, so a test passes a different number for each instance it wants.
        xDesc.m_aiKey[0] = p_iObject;
        xDesc.m_aiKey[1] = 0x100;
        xDesc.m_iFormat = p_iFormat;
        const int32_t iIndex = m_xDsm.AddMeshInstance(xDesc);
        // Marks the instance as used in this frame, or the next frame end would remove it.
        m_xDsm.TouchInstance(iIndex);
        CVertexHeapAlloc* pxAlloc = m_xDsm.GetInstanceBuffer(iIndex, 3, p_iIndices, p_iMaterial);
        // Null when no heap takes the format or the mesh is too large. The index is returned all
        // the same, so callers check HasInstanceBuffer.
        if (pxAlloc != nullptr) {
            void* pV = nullptr;
            uint16_t* piI = nullptr;
            if (pxAlloc->Lock(pV, piI)) {
                for (int32_t i = 0; i < p_iIndices; ++i) {
                    // Many meshes share a page, so indices count from the mesh's first vertex in
                    // it: with a first vertex of 6 they run 6, 7, 8. The remainder keeps longer
                    // lists within the three vertices.
                    piI[i] = uint16_t(pxAlloc->m_iFirstVertex + i % 3);
                }
                pxAlloc->Unlock();
            }
        }
        return iIndex;
    }
    // The counter keeps running, so tests compare its value before and after a step.
    uint32_t Draws() { return m_pxDevice->GetFrameStats().GetWord(CFrameStats::kiDrawCalls); }
    void EndFrame()
    {
        CUpdateContext xCtx;
        m_xDsm.OnEndFrame(xCtx);
    }

    // Declared before the rig, whose shutdown ends them while the device exists.
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xRenderer;
    CDsmObjStandIn m_xObjects;
    CDisplayStateMgr m_xDsm;
    vesktest::CTextureMgrRig m_xRig;
    CDXGDevice* m_pxDevice = nullptr;
};

}  // namespace

TEST(DisplayStateStartTest, MissingModulesAreReported)
{
    g_vsDsmStartup.clear();
    // The old hook is kept and put back right after OnInit, so later startup errors don't end up
    // in this test's list.
    CModuleMgr::StartupErrorHook pfOld = CModuleMgr::SetStartupErrorHook(&DsmRecordStartup);
    CModuleMgr xMgr;
    xMgr.SetPassCount(1);
    CDisplayStateMgr xDsm;
    xMgr.AddModuleToPass(0, &xDsm, true);
    CDefaultModuleParam xParam(&xMgr, 0);
    xDsm.OnInit(&xParam);
    CModuleMgr::SetStartupErrorHook(pfOld);
    const std::vector<std::string> vsWant = {"Vesk::CDisplayStateMgr needs Vesk::CDirectGraphics",
                                             "Vesk::CDisplayStateMgr needs Vesk::CMaterialRenderer",
                                             "Vesk::CDisplayStateMgr needs Vesk::CGfxObjRenderer"};
    // Compares the order as well as the texts: device first, then material renderer, then object
    // renderer.
    EXPECT_EQ(g_vsDsmStartup, vsWant);
    // Without a device nothing is allocated or drawn.
    CMeshInstanceDesc xDesc;
    // The instance entry itself can be made without a device; only its buffer can't.
    const int32_t iIndex = xDsm.AddMeshInstance(xDesc);
    EXPECT_EQ(xDsm.GetInstanceBuffer(iIndex, 3, 3, -1), nullptr);
    xDsm.BeginPass(1, "RenderPass 0");
    xDsm.QueueDraw(iIndex, nullptr, -1, 0, 0, -1, nullptr);
    xDsm.EndPass();
    EXPECT_EQ(xDsm.GetID(), CEvtClass("DSPLYSTT"));
}

TEST_F(DisplayStateWinTest, InstancesGoToTheHeapOfTheirFormat)
{
    ASSERT_TRUE(Start());
    const int32_t iAdditive = m_xMaterials.FindOrAddMaterial(-1, -1, 0x4, 0);
    const int32_t iPlain = m_xMaterials.FindOrAddMaterial(-1, -1, 0x0, 0);
    struct SCase
    {
        int32_t m_iFormat;
        int32_t m_iMaterial;
        int32_t m_iHeap;
    };
    // The format alone picks the heap for the first three rows. kVF_PNDUV2 is listed twice because
    // its material decides: heap 2 for the plain one, heap 4 for the additive one.
    const SCase axCases[] = {{kVF_PNUV1, iPlain, 0},
                             {kVF_PNUV3, iPlain, 1},
                             {kVF_PNM4DUV2, iPlain, 3},
                             {kVF_PNDUV2, iPlain, 2},
                             {kVF_PNDUV2, iAdditive, 4}};
    for (size_t i = 0; i < sizeof(axCases) / sizeof(axCases[0]); ++i) {
        const SCase& rkCase = axCases[i];
        // Heaps fill up over the loop, heap by heap, so the check is for one more allocation than
        // before rather than for a fixed number.
        const int32_t iBefore = m_xDsm.GetHeap(rkCase.m_iHeap).Heap().NumAllocs();
        const int32_t iIndex = Instance(rkCase.m_iFormat, 0x1000 + i, rkCase.m_iMaterial);
        EXPECT_TRUE(m_xDsm.HasInstanceBuffer(iIndex)) << i;
        EXPECT_EQ(m_xDsm.GetHeap(rkCase.m_iHeap).Heap().NumAllocs(), iBefore + 1) << i;
    }
    // With the switch off, the additive material no longer leads to heap 4 and the instance joins
    // the plain ones in heap 2.
    m_xDsm.m_bAdditiveBillcloudPass = false;
    const int32_t iOff = Instance(kVF_PNDUV2, 0x2000, iAdditive);
    EXPECT_EQ(m_xDsm.Instances().Get(iOff)->m_pxBuffer->m_pxPage->GetHeap(), &m_xDsm.GetHeap(2).Heap());
    // No heap for other formats, and none for bad indices.
    const int32_t iOther = Instance(kVF_PD, 0x3000);
    EXPECT_FALSE(m_xDsm.HasInstanceBuffer(iOther));
    EXPECT_EQ(m_xDsm.GetInstanceBuffer(-1, 3, 3, -1), nullptr);
    EXPECT_EQ(m_xDsm.GetInstanceBuffer(100000, 3, 3, -1), nullptr);
    // Slots are handed out downwards: the one below is still free.
    EXPECT_EQ(m_xDsm.GetInstanceBuffer(iOther - 1, 3, 3, -1), nullptr);
}

TEST_F(DisplayStateWinTest, HeapFourIsDrawnByFlushHeapAndAtTheEndOfPassesZeroAndSixOnly)
{
    ASSERT_TRUE(Start());
    const int32_t iAdditive = m_xMaterials.FindOrAddMaterial(-1, -1, 0x4, 0);
    const int32_t iIndex = Instance(kVF_PNDUV2, 0x1000, iAdditive);
    ASSERT_TRUE(m_xDsm.HasInstanceBuffer(iIndex));
    CVertexHeap& rxHeap4 = m_xDsm.GetHeap(4).Heap();
    for (int32_t iPass = 0; iPass < 8; ++iPass) {
        m_xDsm.BeginPass(iPass, "pass");
        // Submitting only queues, in all eight passes alike; what differs is whether EndPass draws
        // the queue.
        m_xDsm.SubmitInstance(iIndex, iAdditive, 0, 0, nullptr);
        EXPECT_EQ(rxHeap4.NumQueued(), 1) << iPass;
        const uint32_t iBefore = Draws();
        m_xDsm.EndPass();
        const bool bDrawn = iPass == 0 || iPass == 6;
        EXPECT_EQ(Draws() - iBefore, bDrawn ? 1u : 0u) << iPass;
        if (!bDrawn) {
            const uint32_t iFlushBefore = Draws();
            // The draw that EndPass left alone must still be waiting in the heap, and an explicit
            // flush gets it out.
            m_xDsm.FlushHeap(4);
            EXPECT_EQ(Draws() - iFlushBefore, 1u) << iPass;
        }
        // The next pass expects exactly one queued draw again, so nothing of this one may stay
        // behind.
        rxHeap4.NewFrame();
    }
}

TEST_F(DisplayStateWinTest, FrameEndRemovesUntouchedInstancesAndResetEmptiesEverything)
{
    ASSERT_TRUE(Start());
    const int32_t iKept = Instance(kVF_PNUV1, 0x1000);
    const int32_t iGone = Instance(kVF_PNUV1, 0x2000);
    // Both instances were touched when they were made, so both survive this first frame end. Only
    // iKept is touched before the second one, which removes the other.
    EndFrame();
    m_xDsm.TouchInstance(iKept);
    EndFrame();
    EXPECT_EQ(m_xDsm.LookupInstance(kVF_PNUV1, 0x2000, 0x100, 0, 0), -1);
    EXPECT_EQ(m_xDsm.LookupInstance(kVF_PNUV1, 0x1000, 0x100, 0, 0), iKept);
    // Only the kept instance still holds heap room.
    EXPECT_EQ(m_xDsm.GetHeap(0).Heap().NumAllocs(), 1);
    EXPECT_FALSE(m_xDsm.HasInstanceBuffer(iGone));

    Instance(kVF_PNUV1, 0x3000);
    // The reset is a request carried out at the frame end, which also clears the flag. Unlike the
    // removal of single instances, it gives up the heap's pages too.
    m_xDsm.m_bReset = true;
    EndFrame();
    EXPECT_FALSE(m_xDsm.m_bReset);
    EXPECT_EQ(m_xDsm.Instances().NumInUse(), 0);
    EXPECT_EQ(m_xDsm.GetHeap(0).Heap().NumPages(), 0);
    // Usable again at once.
    EXPECT_TRUE(m_xDsm.HasInstanceBuffer(Instance(kVF_PNUV1, 0x4000)));

    // A device reset forgets every instance: each is rebuilt afterwards.
    m_xDsm.OnResetReleaseRessources();
    EXPECT_EQ(m_xDsm.LookupInstance(kVF_PNUV1, 0x4000, 0x100, 0, 0), -1);
    // Must follow the release before buffers are asked for again. The same key then gets a new
    // instance.
    m_xDsm.OnResetRecreateRessources();
    EXPECT_TRUE(m_xDsm.HasInstanceBuffer(Instance(kVF_PNUV1, 0x4000)));
}

TEST_F(DisplayStateWinTest, DumpSwitchGivesOneDumpAndAllAreOffAfter)
{
    ASSERT_TRUE(Start());
    const int32_t iIndex = Instance(kVF_PNUV1, 0x1000);
    const int32_t iSkinnedA = Instance(kVF_PNUV1, 0x2000);
    const int32_t iSkinnedB = Instance(kVF_PNUV1, 0x3000);
    // Twelve floats make one bone for each of the two skeletons.
    m_xObjects.m_xBones[1] = std::vector<float>(12, 0.0f);
    m_xObjects.m_xBones[2] = std::vector<float>(12, 0.0f);
    const float afPos[3] = {0.0f, 0.0f, 0.0f};
    tltest::CLogCapture xLog;
    // Two switches are on at once, yet the runs below are expected only once and both switches
    // must be off afterwards.
    m_xDsm.m_abDumpMeshStats[2] = true;
    m_xDsm.m_abDumpMeshStats[5] = true;
    m_xDsm.BeginPass(3, "RenderPass 2");
    m_xDsm.QueueDraw(iIndex, nullptr, -1, 0, 0, -1, nullptr);
    // The two skinned draws differ only in mesh and skeleton, so they form one chunk of two runs.
    // The draw above has skeleton -1 and counts as static.
    m_xDsm.QueueDraw(iSkinnedA, nullptr, -1, 0, 0, 1, afPos);
    m_xDsm.QueueDraw(iSkinnedB, nullptr, -1, 0, 0, 2, afPos);
    EXPECT_EQ(m_xDsm.NumQueued(), 3);
    m_xDsm.EndPass();
    EXPECT_EQ(m_xDsm.NumQueued(), 0);
    for (bool bOn : m_xDsm.m_abDumpMeshStats) {
        EXPECT_FALSE(bOn);
    }
    // Both runs of the one chunk, numbered within it.
    std::vector<std::string> vsRuns;
    for (const std::string& krText : tltest::CLogCapture::Texts(YLogHook::kpkDebugger)) {
        // A search that may only start at position 0 is a test for the prefix.
        if (krText.rfind("FlushDIPChunk:", 0) == 0) {
            // The first 35 characters end with the triangle count; what follows isn't compared.
            vsRuns.push_back(krText.substr(0, 35));
        }
    }
    const std::vector<std::string> vsWant = {"FlushDIPChunk:   0 of   2: tri    1", "FlushDIPChunk:   1 of   2: tri    1"};
    EXPECT_EQ(vsRuns, vsWant);
    EXPECT_TRUE(tltest::CLogCapture::Has("StaticDrawCnt:   1, SkeletonDrawCnt:  2"));

    // Off again: the next pass prints nothing.
    tltest::CLogCapture::Clear();
    m_xDsm.BeginPass(3, "RenderPass 2");
    m_xDsm.QueueDraw(iSkinnedA, nullptr, -1, 0, 0, 1, afPos);
    m_xDsm.EndPass();
    EXPECT_TRUE(tltest::CLogCapture::Texts(YLogHook::kpkDebugger).empty());
}

TEST_F(DisplayStateWinTest, FrameStartPublishesTheSkinningSwitchAndFillsTheMemorySinks)
{
    ASSERT_TRUE(Start());
    const auto xFrame = [this]() {
        CUpdateContext xCtx;
        // The switch and the wanted sink counts are only read here, so a change to them has no
        // effect until the next call of xFrame.
        m_xDsm.OnBeginFrame(xCtx);
        m_xDsm.EndPass();
    };
    // The device has shader model 3: the switch is published as it is.
    m_xDsm.m_bDynamicMeshShader = false;
    xFrame();
    EXPECT_FALSE(m_xObjects.IsDynamicMeshShader());
    m_xDsm.m_bDynamicMeshShader = true;
    xFrame();
    EXPECT_TRUE(m_xObjects.IsDynamicMeshShader());

    CVideoMemSink& rxSink = m_xDsm.m_xVideoMemSink;
    rxSink.m_iWantedTextures = 3;
    rxSink.m_iWantedBuffers = 2;
    xFrame();
    EXPECT_EQ(rxSink.NumTextures(), 3);
    EXPECT_EQ(rxSink.NumBuffers(), 2);
    // The sink shrinks as well as grows, and a negative wish counts as zero.
    rxSink.m_iWantedTextures = 1;
    rxSink.m_iWantedBuffers = -4;
    xFrame();
    EXPECT_EQ(rxSink.NumTextures(), 1);
    EXPECT_EQ(rxSink.NumBuffers(), 0);
    // A device reset lets go of them; the next frame makes them again.
    m_xDsm.OnResetReleaseRessources();
    EXPECT_EQ(rxSink.NumTextures(), 0);
    m_xDsm.OnResetRecreateRessources();
    xFrame();
    // The wanted count outlives the reset, which is why one texture comes back without being asked
    // for again.
    EXPECT_EQ(rxSink.NumTextures(), 1);
}

TEST_F(DisplayStateWinTest, HostileSubmissionsAreSkipped)
{
    ASSERT_TRUE(Start());
    tltest::CLogCapture xLog;
    const int32_t iNoBuffer = Instance(kVF_PD, 0x1000);
    m_xDsm.BeginPass(1, "RenderPass 0");
    // Three kinds of bad index: an instance without a buffer, a negative index and one far beyond
    // the table. None may reach the queue.
    m_xDsm.QueueDraw(iNoBuffer, nullptr, -1, 0, 0, -1, nullptr);
    m_xDsm.QueueDraw(-5, nullptr, -1, 0, 0, -1, nullptr);
    m_xDsm.QueueDraw(1 << 20, nullptr, -1, 0, 0, -1, nullptr);
    m_xDsm.SubmitInstance(1 << 20, -1, 0, 0, nullptr);
    EXPECT_EQ(m_xDsm.NumQueued(), 0);
    // A mesh larger than a page gets no buffer.
    const int32_t iHuge = Instance(kVF_PNUV1, 0x2000, -1, 200000);
    EXPECT_FALSE(m_xDsm.HasInstanceBuffer(iHuge));
    // A skeleton claiming more bones than the vertex constants hold is skipped.
    const int32_t iSkinned = Instance(kVF_PNUV1, 0x3000);
    m_xObjects.m_xBones[4] = std::vector<float>(12, 1.0f);
    // The array holds 12 floats, one bone. The claimed count must be refused before any matrix is
    // copied, or the copy would run far past the array.
    m_xObjects.m_iClaimedBones = 100000;
    const float afPos[3] = {1.0f, 2.0f, 3.0f};
    m_xDsm.QueueDraw(iSkinned, nullptr, -1, 0, 0, 4, afPos);
    const uint32_t iBefore = Draws();
    m_xDsm.EndPass();
    EXPECT_EQ(Draws(), iBefore);
    EXPECT_EQ(m_xDsm.GetCounts().m_iSkinned, 0);
    EXPECT_FALSE(tltest::CLogCapture::Texts(CDisplayStateMgr::kpkLogChannel).empty());
    // The same instance and skeleton with the true count is drawn, so it was the count alone that
    // had it skipped.
    m_xObjects.m_iClaimedBones = 0;
    m_xDsm.BeginPass(1, "RenderPass 0");
    m_xDsm.QueueDraw(iSkinned, nullptr, -1, 0, 0, 4, afPos);
    m_xDsm.EndPass();
    EXPECT_EQ(m_xDsm.GetCounts().m_iSkinned, 1);
}
