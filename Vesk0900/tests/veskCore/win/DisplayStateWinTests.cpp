/*
 * Tests CDisplayStateMgr, which keeps mesh instances, gives them room in one of several vertex
 * heaps and draws them between BeginPass and EndPass. The fixture's Start must run first: it
 * brings up the texture rig, the materials, the renderer and an object renderer that supplies
 * bones, and the manager last. A test then adds an instance, touches it, fills its buffer and
 * hands it over by SubmitInstance or QueueDraw. Results are judged by queue lengths, draw call
 * counts, log lines or pixels read around projected world points.
 */
#include "TextureMgrRig.h"
#include "veskCore/veskFrameStats.h"
#include "veskCore/veskGfxObjRenderer.h"
#include "veskCore/veskScratchBufferPool.h"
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

// The object renderer with bone tables of the test's own per skeleton.
class CDsmObjStandIn : public CGFXObjRendererBase
{
public:
    void OnInit(CModuleParam*) override { SetState(kiStarted); }
    // A bone is 12 floats, three rows of four, so a vector of 12 gives a count of 1. An unknown
    // skeleton gives 0 and null. A positive m_iClaimedBones replaces the count of a known skeleton
    // but not its data, so the count can then exceed what the pointer covers.
    void GetSkeleton(int32_t p_iSkeleton, int32_t& po_riCount, const float*& po_rpkMatrices) override
    {
        auto it = m_xBones.find(p_iSkeleton);
        po_riCount = it != m_xBones.end() ? int32_t(it->second.size() / 12) : 0;
        po_rpkMatrices = it != m_xBones.end() ? it->second.data() : nullptr;
        if (it != m_xBones.end() && m_iClaimedBones > 0) {
            po_riCount = m_iClaimedBones;
        }
    }

    std::map<int32_t, std::vector<float>> m_xBones;
    // 0 reports the true number of bones.
    int32_t m_iClaimedBones = 0;
};

// Global because the start-up hook is a plain function pointer and carries no object to store
// into. The test empties it before use.
std::vector<std::string> g_vsDsmStartup;

void DsmRecordStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    g_vsDsmStartup.push_back(p_pkText);
}

class DisplayStateWinTest : public ::testing::Test
{
protected:
    bool Start()
    {
        // A failed start leaves m_pxDevice null, which TearDown relies on to know whether there
        // are shaders to unbind.
        m_pxDevice = m_xRig.Start() ? m_xRig.m_pxDevice : nullptr;
        if (m_pxDevice == nullptr) {
            return false;
        }
        CModuleMgr& rxMgr = m_xRig.m_xRig.Mgr();
        rxMgr.AddModule(&m_xMaterials, true);
        m_xMaterials.OnInit(nullptr);
        // The pass count has to be set before modules are added to pass 0. The manager comes last,
        // since its OnInit looks for the device, the material renderer and the object renderer and
        // reports those it cannot find.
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
        // TearDown runs before the members are destroyed, so the heaps are freed and the shaders
        // unbound while the device still exists.
        m_xDsm.FreeAll();
        if (m_pxDevice != nullptr) {
            m_pxDevice->ClearVertexShader();
            m_pxDevice->ClearPixelShader();
        }
    }
    // A new instance of the format with a buffer of a triangle.
    int32_t Instance(int32_t p_iFormat, uintptr_t p_iObject, int32_t p_iMaterial = -1, int32_t p_iIndices = 3)
    {
        // The object and the format tell instances apart here, the second key being fixed at
        // 0x100, which lookups must repeat. The index is returned even when no buffer was given,
        // so callers check HasInstanceBuffer. The vertices themselves are not written: these
        // instances serve for counting draws, not for looking at pixels.
        CMeshInstanceDesc xDesc;
        xDesc.m_aiKey[0] = p_iObject;
        xDesc.m_aiKey[1] = 0x100;
        xDesc.m_iFormat = p_iFormat;
        const int32_t iIndex = m_xDsm.AddMeshInstance(xDesc);
        // Marks the instance as used in this frame; OnEndFrame removes those that were not
        // touched.
        m_xDsm.TouchInstance(iIndex);
        CVertexHeapAlloc* pxAlloc = m_xDsm.GetInstanceBuffer(iIndex, 3, p_iIndices, p_iMaterial);
        if (pxAlloc != nullptr) {
            void* pV = nullptr;
            uint16_t* piI = nullptr;
            if (pxAlloc->Lock(pV, piI)) {
                for (int32_t i = 0; i < p_iIndices; ++i) {
                    // The indices count from the start of the page, which other instances share,
                    // so the allocation's first vertex is added. The pattern repeats 0, 1, 2 for
                    // any number of indices.
                    piI[i] = uint16_t(pxAlloc->m_iFirstVertex + i % 3);
                }
                pxAlloc->Unlock();
            }
        }
        return iIndex;
    }
    // The counter goes on counting, so tests compare two readings instead of expecting an absolute
    // number.
    uint32_t Draws() { return m_pxDevice->GetFrameStats().GetWord(CFrameStats::kiDrawCalls); }
    void EndFrame()
    {
        CUpdateContext xCtx;
        m_xDsm.OnEndFrame(xCtx);
    }

    // A quad of 2 x 2 around p_krvCentre in the plane x = 0, facing -x,
    // written through the instance's heap allocation; false when it has none.
    template <class VERTEX>
    bool QuadInstance(int32_t p_iIndex, int32_t p_iMaterial, const Vec3& p_krvCentre, VERTEX p_xVertex)
    {
        // Four corners and two triangles. The instance must exist already, and the material is
        // passed because it can decide which heap is used.
        CVertexHeapAlloc* pxAlloc = m_xDsm.GetInstanceBuffer(p_iIndex, 4, 6, p_iMaterial);
        void* pV = nullptr;
        uint16_t* piI = nullptr;
        if (pxAlloc == nullptr || !pxAlloc->Lock(pV, piI)) {
            return false;
        }
        auto* pxV = static_cast<VERTEX*>(pV);
        for (int32_t i = 0; i < 4; ++i) {
            // The caller's vertex supplies everything but the position, which is overwritten here.
            // Bit 0 of i picks the side in y and bit 1 the side in z: corner 1 is at y + 1, z - 1
            // and corner 2 at y - 1, z + 1.
            pxV[i] = p_xVertex;
            pxV[i].m_afPos[0] = p_krvCentre.x;
            pxV[i].m_afPos[1] = p_krvCentre.y + ((i & 1) != 0 ? 1.0f : -1.0f);
            pxV[i].m_afPos[2] = p_krvCentre.z + ((i & 2) != 0 ? 1.0f : -1.0f);
        }
        // Clockwise as seen from -x.
        const uint16_t aiQuad[6] = {0, 2, 1, 1, 2, 3};
        // The two triangles share the edge between corners 1 and 2. As the page is shared, each
        // index is shifted by the first vertex of this allocation.
        for (int32_t i = 0; i < 6; ++i) {
            piI[i] = uint16_t(pxAlloc->m_iFirstVertex + aiQuad[i]);
        }
        pxAlloc->Unlock();
        return true;
    }
    int32_t NewInstance(int32_t p_iFormat, uintptr_t p_iObject)
    {
        // Leaves the second key at its default and asks for no buffer; QuadInstance does that
        // later, or the test wants an instance without one.
        CMeshInstanceDesc xDesc;
        xDesc.m_aiKey[0] = p_iObject;
        xDesc.m_iFormat = p_iFormat;
        const int32_t iIndex = m_xDsm.AddMeshInstance(xDesc);
        m_xDsm.TouchInstance(iIndex);
        return iIndex;
    }
    // The camera on the origin from -x, up +z; the target cleared.
    void BeginPicture()
    {
        // Leaves the scene open: the caller draws its passes and then calls EndScene before
        // reading pixels. The black target is what LitAround counts as unlit.
        CCameraParams xCamera;
        xCamera.SetLookAt(Vec3(-10, 0, 0), Vec3(0, 0, 0), Vec3(0, 0, 1));
        m_pxDevice->ApplyCamera(xCamera);
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, false, 0);
    }
    // Pixels that are not black within 3 pixels of a world point's image.
    int32_t LitAround(const Vec3& p_krvWorld)
    {
        // Looks at a square of 7 x 7 pixels, so 49 means fully covered and 0 means nothing was
        // drawn there. The camera must have been applied, as the projection depends on it.
        const Vec3 vAt = m_pxDevice->ProjectPoint(p_krvWorld);
        int32_t iLit = 0;
        for (int32_t y = int32_t(vAt.y) - 3; y <= int32_t(vAt.y) + 3; ++y) {
            for (int32_t x = int32_t(vAt.x) - 3; x <= int32_t(vAt.x) + 3; ++x) {
                iLit += (m_xRig.m_xRig.ReadPixel(x, y) & 0xFFFFFFu) != 0 ? 1 : 0;
            }
        }
        return iLit;
    }
    // Writes an 8 x 8 image, loads it and makes a material of it with the given low flags. Returns
    // -1 when the file or the texture fails, so callers assert a result of at least 0.
    int32_t TextureMaterial(const char* p_pkName, uint32_t p_iColour, uint32_t p_iFlagsLo)
    {
        if (!m_xRig.File(p_pkName, vesktest::MakeTopLeftTga(8, 8, p_iColour))) {
            return -1;
        }
        const int32_t iTexture = m_xRig.m_xTextures.LoadTexture(p_pkName, kFK_A8R8G8B8, false, 1, 1);
        return iTexture < 0 ? -1 : m_xMaterials.FindOrAddMaterial(iTexture, -1, p_iFlagsLo, 0);
    }

    // Declared before the rig, whose shutdown ends them while the device exists.
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xRenderer;
    CDsmObjStandIn m_xObjects;
    CDisplayStateMgr m_xDsm;
    // Members are destroyed in reverse order, so the rig goes before the modules above it. Moving
    // it up would destroy those modules first.
    vesktest::CTextureMgrRig m_xRig;
    CDXGDevice* m_pxDevice = nullptr;
};

// VF_PNUV1.
struct CDsmStaticVertex
{
    // The order and types of the fields are the byte layout in the heap: 12 + 12 + 8 = 32 bytes.
    float m_afPos[3];
    float m_afNormal[3];
    float m_afUV[2];
};

// VF_PNM4UV1UVW1: three blend weights, four bone index bytes.
struct CDsmSkinnedVertex
{
    float m_afPos[3];
    float m_afWeights[3];
    uint8_t m_aiBones[4];
    float m_afNormal[3];
    uint32_t m_iColour;
    float m_afUV[2];
    float m_afUVW[3];
};
// 12 + 12 + 4 + 12 + 4 + 8 + 12 = 64. A field added or padded would shift each following vertex in
// the locked page.
static_assert(sizeof(CDsmSkinnedVertex) == 64, "the heap's vertex size");

}  // namespace

TEST(DisplayStateStartTest, MissingModulesAreReported)
{
    g_vsDsmStartup.clear();
    // The hook is shared by all managers, so the old one is kept and put back right after OnInit.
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
                                             "Vesk::CDisplayStateMgr needs Vesk::CGFXObjRenderer"};
    // Compares order as well as text: the missing modules must be reported in this sequence.
    EXPECT_EQ(g_vsDsmStartup, vsWant);
    // Without a device nothing is allocated or drawn.
    CMeshInstanceDesc xDesc;
    // An instance can be added without a device; it is the buffer that is refused. The pass calls
    // after it must simply get through.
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
    // The format picks the heap, and for kVF_PNDUV2 the material does too: with flag 0x4 it goes
    // to heap 4, otherwise to heap 2.
    const SCase axCases[] = {{kVF_PNUV1, iPlain, 0},
                             {kVF_PNUV3, iPlain, 1},
                             {kVF_PNM4DUV2, iPlain, 3},
                             {kVF_PNDUV2, iPlain, 2},
                             {kVF_PNDUV2, iAdditive, 4}};
    for (size_t i = 0; i < sizeof(axCases) / sizeof(axCases[0]); ++i) {
        const SCase& rkCase = axCases[i];
        const int32_t iBefore = m_xDsm.GetHeap(rkCase.m_iHeap).Heap().NumAllocs();
        // The changing object key makes each case a new instance, so exactly one allocation is
        // added to the expected heap.
        const int32_t iIndex = Instance(rkCase.m_iFormat, 0x1000 + i, rkCase.m_iMaterial);
        EXPECT_TRUE(m_xDsm.HasInstanceBuffer(iIndex)) << i;
        EXPECT_EQ(m_xDsm.GetHeap(rkCase.m_iHeap).Heap().NumAllocs(), iBefore + 1) << i;
    }
    m_xDsm.m_bAdditiveBillcloudPass = false;
    const int32_t iOff = Instance(kVF_PNDUV2, 0x2000, iAdditive);
    // With the switch off, the same format and material that went to heap 4 above end up in heap
    // 2.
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
        m_xDsm.SubmitInstance(iIndex, iAdditive, 0, 0, nullptr);
        EXPECT_EQ(rxHeap4.NumQueued(), 1) << iPass;
        // Read after submitting, so the difference covers EndPass alone and shows that
        // SubmitInstance only queued the instance.
        const uint32_t iBefore = Draws();
        m_xDsm.EndPass();
        const bool bDrawn = iPass == 0 || iPass == 6;
        EXPECT_EQ(Draws() - iBefore, bDrawn ? 1u : 0u) << iPass;
        if (!bDrawn) {
            const uint32_t iFlushBefore = Draws();
            // In the other passes the entry stays queued past EndPass, and an explicit flush still
            // draws it once.
            m_xDsm.FlushHeap(4);
            EXPECT_EQ(Draws() - iFlushBefore, 1u) << iPass;
        }
        // Empties what is left of the queue, as the next round expects exactly one entry.
        rxHeap4.NewFrame();
    }
}

TEST_F(DisplayStateWinTest, FrameEndRemovesUntouchedInstancesAndResetEmptiesEverything)
{
    ASSERT_TRUE(Start());
    const int32_t iKept = Instance(kVF_PNUV1, 0x1000);
    const int32_t iGone = Instance(kVF_PNUV1, 0x2000);
    EndFrame();
    // Instance touched both, so both outlive the first frame end. In the second frame just this
    // one is touched, and the other is removed at its end.
    m_xDsm.TouchInstance(iKept);
    EndFrame();
    EXPECT_EQ(m_xDsm.LookupInstance(kVF_PNUV1, 0x2000, 0x100, 0, 0), -1);
    EXPECT_EQ(m_xDsm.LookupInstance(kVF_PNUV1, 0x1000, 0x100, 0, 0), iKept);
    // Only the kept instance still holds heap room.
    EXPECT_EQ(m_xDsm.GetHeap(0).Heap().NumAllocs(), 1);
    EXPECT_FALSE(m_xDsm.HasInstanceBuffer(iGone));

    Instance(kVF_PNUV1, 0x3000);
    // Works once: the frame end carries out the reset and clears the flag again. Even the instance
    // added a moment ago goes, together with the heap's pages.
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
    // Pairs with the release call before it; new instances are made after both have run.
    m_xDsm.OnResetRecreateRessources();
    EXPECT_TRUE(m_xDsm.HasInstanceBuffer(Instance(kVF_PNUV1, 0x4000)));
}

TEST_F(DisplayStateWinTest, DumpSwitchGivesOneDumpAndAllAreOffAfter)
{
    ASSERT_TRUE(Start());
    const int32_t iIndex = Instance(kVF_PNUV1, 0x1000);
    const int32_t iSkinnedA = Instance(kVF_PNUV1, 0x2000);
    const int32_t iSkinnedB = Instance(kVF_PNUV1, 0x3000);
    // Twelve floats are one bone. The skeletons 1 and 2 differ, so the two skinned records cannot
    // share a bone table.
    m_xObjects.m_xBones[1] = std::vector<float>(12, 0.0f);
    m_xObjects.m_xBones[2] = std::vector<float>(12, 0.0f);
    const float afPos[3] = {0.0f, 0.0f, 0.0f};
    tltest::CLogCapture xLog;
    // Two switches are set, yet one pass prints a single dump and turns off all of them.
    m_xDsm.m_abDumpMeshStats[2] = true;
    m_xDsm.m_abDumpMeshStats[5] = true;
    m_xDsm.BeginPass(3, "RenderPass 2");
    m_xDsm.QueueDraw(iIndex, nullptr, -1, 0, 0, -1, nullptr);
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
        if (krText.rfind("FlushDIPChunk:", 0) == 0) {
            // The first 35 characters end with the triangle count, as in "FlushDIPChunk:   0 of
            // 2: tri    1". Whatever follows in the line is not compared.
            vsRuns.push_back(krText.substr(0, 35));
        }
    }
    const std::vector<std::string> vsWant = {"FlushDIPChunk:   0 of   2: tri    1",
                                             "FlushDIPChunk:   1 of   2: tri    1"};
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
        // OnBeginFrame leaves a pass open, so it is closed here before the next frame begins.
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
    // The wanted numbers take effect at the start of a frame and work both ways: 3 textures are
    // created first, and later cut down to 1. A negative wish counts as 0 and is written back as
    // 0.
    xFrame();
    EXPECT_EQ(rxSink.NumTextures(), 3);
    EXPECT_EQ(rxSink.NumBuffers(), 2);
    rxSink.m_iWantedTextures = 1;
    rxSink.m_iWantedBuffers = -4;
    xFrame();
    EXPECT_EQ(rxSink.NumTextures(), 1);
    EXPECT_EQ(rxSink.NumBuffers(), 0);
    EXPECT_EQ(rxSink.m_iWantedBuffers, 0);
    // A device reset lets go of them; the next frame makes them again.
    m_xDsm.OnResetReleaseRessources();
    // The release drops the textures but not the wanted number, which is still 1. That is why the
    // next frame makes one again.
    EXPECT_EQ(rxSink.NumTextures(), 0);
    m_xDsm.OnResetRecreateRessources();
    xFrame();
    EXPECT_EQ(rxSink.NumTextures(), 1);
}

TEST_F(DisplayStateWinTest, HostileSubmissionsAreSkipped)
{
    ASSERT_TRUE(Start());
    tltest::CLogCapture xLog;
    const int32_t iNoBuffer = Instance(kVF_PD, 0x1000);
    m_xDsm.BeginPass(1, "RenderPass 0");
    // Three kinds of bad record: an instance without a buffer, a negative index and one far beyond
    // the table. None of them may reach the queue.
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
    // The table holds one bone, 12 floats. The count must be refused before any matrix is read,
    // since 100000 bones would run far past the data.
    m_xObjects.m_iClaimedBones = 100000;
    const float afPos[3] = {1.0f, 2.0f, 3.0f};
    m_xDsm.QueueDraw(iSkinned, nullptr, -1, 0, 0, 4, afPos);
    const uint32_t iBefore = Draws();
    m_xDsm.EndPass();
    EXPECT_EQ(Draws(), iBefore);
    EXPECT_EQ(m_xDsm.GetCounts().m_iSkinned, 0);
    EXPECT_FALSE(tltest::CLogCapture::Texts(CDisplayStateMgr::kpkLogChannel).empty());
    // The same record with the true count is drawn, so it was the claimed number alone that caused
    // the refusal.
    m_xObjects.m_iClaimedBones = 0;
    m_xDsm.BeginPass(1, "RenderPass 0");
    m_xDsm.QueueDraw(iSkinned, nullptr, -1, 0, 0, 4, afPos);
    m_xDsm.EndPass();
    EXPECT_EQ(m_xDsm.GetCounts().m_iSkinned, 1);
}

TEST_F(DisplayStateWinTest, StaticInstanceAppearsAtItsWorldPosition)
{
    ASSERT_TRUE(Start());
    // Additive: unlit, the texture's colour on black.
    const int32_t iRed = TextureMaterial("red.tga", 0xFFFF0000u, 0x4);
    ASSERT_GE(iRed, 0);
    const Vec3 vAt(0.0f, 2.5f, 1.5f);
    // Heap-0 and heap-3 instances; heap 0 keeps indices in memory only
    // (and a heap flush copies them to the start of the page buffer: a
    // filler takes the first indices), heap 3 also in its page buffer.
    const int32_t iFiller = NewInstance(kVF_PNUV1, 0x3000);
    // Far away from the points looked at. It occupies the start of the heap, so the next instance
    // has offsets other than 0 and a draw that ignored them would show the wrong quad.
    ASSERT_TRUE(QuadInstance(iFiller, iRed, Vec3(0, 50, 50), CDsmStaticVertex{{}, {-1, 0, 0}, {0.5f, 0.5f}}));
    const int32_t iHeap0 = NewInstance(kVF_PNUV1, 0x1000);
    ASSERT_TRUE(QuadInstance(iHeap0, iRed, vAt, CDsmStaticVertex{{}, {-1, 0, 0}, {0.5f, 0.5f}}));
    const int32_t iHeap3 = NewInstance(kVF_PNM4DUV2, 0x2000);
    ASSERT_TRUE(QuadInstance(
        iHeap3, iRed, vAt, CDsmSkinnedVertex{{}, {1, 0, 0}, {0, 0, 0, 0}, {-1, 0, 0}, 0xFFFFFFFFu, {0.5f, 0.5f}, {}}));
    // QueueDraw takes a world matrix and SubmitInstance does not; with the identity both must give
    // the same picture. The four cases send each heap's instance both ways.
    const float afIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const struct
    {
        int32_t m_iIndex;
        bool m_bRecord;
    } axCases[] = {{iHeap0, false}, {iHeap0, true}, {iHeap3, true}, {iHeap3, false}};
    for (const auto& krCase : axCases) {
        const int32_t iCase = int32_t(&krCase - axCases);
        BeginPicture();
        m_xDsm.BeginPass(1, "RenderPass 0");
        if (krCase.m_bRecord) {
            m_xDsm.QueueDraw(krCase.m_iIndex, afIdentity, iRed, 0, 0, -1, nullptr);
        } else {
            m_xDsm.SubmitInstance(krCase.m_iIndex, iRed, 0, 0, nullptr);
        }
        m_xDsm.EndPass();
        m_pxDevice->EndScene();
        const Vec3 vImage = m_pxDevice->ProjectPoint(vAt);
        EXPECT_EQ(LitAround(vAt), 49) << iCase;
        EXPECT_EQ(m_xRig.m_xRig.ReadPixel(int32_t(vImage.x), int32_t(vImage.y)) & 0xFFFFFFu, 0xFF0000u) << iCase;
        // The origin and the mirrored point must stay black. A quad drawn without its position, or
        // with its axes flipped, would light one of them.
        EXPECT_EQ(LitAround(Vec3(0, 0, 0)), 0) << iCase;
        EXPECT_EQ(LitAround(Vec3(0, -2.5f, -1.5f)), 0) << iCase;
    }
}

TEST_F(DisplayStateWinTest, SkinnedRecordsLandWhereTheirSkeletonsMoveThem)
{
    ASSERT_TRUE(Start());
    // The skinned shader's material: one bone per vertex, at the origin.
    const int32_t iSkin = TextureMaterial("white.tga", 0xFFFFFFFFu, 0x10000);
    ASSERT_GE(iSkin, 0);
    // The full weight is on bone 0, so the quad follows that bone completely. Both quads lie at
    // the origin, and only their skeletons can separate them.
    const CDsmSkinnedVertex xVertex{{}, {1, 0, 0}, {0, 0, 0, 0}, {-1, 0, 0}, 0xFFFFFFFFu, {0.5f, 0.5f}, {0, 0, 0}};
    const int32_t iFirst = NewInstance(kVF_PNM4DUV2, 0x1000);
    const int32_t iSecond = NewInstance(kVF_PNM4DUV2, 0x2000);
    ASSERT_TRUE(QuadInstance(iFirst, iSkin, Vec3(0, 0, 0), xVertex));
    ASSERT_TRUE(QuadInstance(iSecond, iSkin, Vec3(0, 0, 0), xVertex));
    // Bone 0 of skeleton 1 moves up and right, of skeleton 2 down and left.
    const Vec3 avMoves[2] = {Vec3(0.0f, 2.5f, 1.5f), Vec3(0.0f, -2.5f, -1.5f)};
    for (int32_t i = 0; i < 2; ++i) {
        const Vec3& krv = avMoves[i];
        // Three rows of four, with the move in the fourth column: for skeleton 1 the rows end in
        // 0, 2.5 and 1.5, which takes the origin to (0, 2.5, 1.5).
        m_xObjects.m_xBones[i + 1] = {1, 0, 0, krv.x, 0, 1, 0, krv.y, 0, 0, 1, krv.z};
    }
    BeginPicture();
    // No light renderer: full ambient, no lights.
    const float afAmbient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const int32_t aiNoLights[4] = {0, 0, 0, 0};
    m_pxDevice->SetVertexShaderConstantF(7, afAmbient, 1);
    m_pxDevice->SetVertexShaderConstantI(4, aiNoLights, 1);
    m_xDsm.BeginPass(1, "RenderPass 0");
    const float afPos[3] = {0.0f, 0.0f, 0.0f};
    m_xDsm.QueueDraw(iFirst, nullptr, iSkin, 0, 0, 1, afPos);
    m_xDsm.QueueDraw(iSecond, nullptr, iSkin, 0, 0, 2, afPos);
    m_xDsm.EndPass();
    m_pxDevice->EndScene();
    EXPECT_EQ(m_xDsm.GetCounts().m_iSkinned, 2);
    EXPECT_EQ(LitAround(avMoves[0]), 49);
    EXPECT_EQ(LitAround(avMoves[1]), 49);
    // Nothing is left at the origin, so neither record was drawn without its bones, and the first
    // two checks show that neither used the other's.
    EXPECT_EQ(LitAround(Vec3(0, 0, 0)), 0);
}

TEST_F(DisplayStateWinTest, CollectedSubmissionsBecomeThePoolsEntriesAndDrawNothing)
{
    ASSERT_TRUE(Start());
    const int32_t iAdditive = m_xMaterials.FindOrAddMaterial(-1, -1, 0x4, 0);
    const int32_t iIndex = Instance(kVF_PNDUV2, 0x1000, iAdditive);
    const int32_t iBare = NewInstance(kVF_PNUV1, 0x2000);
    ASSERT_TRUE(m_xDsm.HasInstanceBuffer(iIndex));
    CVertexHeap& rxHeap4 = m_xDsm.GetHeap(4).Heap();
    CScratchBufferPool xPool;
    // Inside the frame's open pass 0, as the scene pass runs it.
    m_xDsm.BeginPass(0, "OnBeginFrame");
    // Until EndCollect, submissions go into this pool instead of a heap's queue. The pass that was
    // open stays open.
    m_xDsm.BeginCollect(&xPool);
    m_xDsm.SubmitInstance(iIndex, -1, 0, 0, nullptr);
    m_xDsm.SubmitInstance(iIndex, 7, 0x11, 0x22, nullptr);
    // No buffer, or no instance: nothing to reflect.
    m_xDsm.SubmitInstance(iBare, -1, 0, 0, nullptr);
    m_xDsm.SubmitInstance(100000, -1, 0, 0, nullptr);
    m_xDsm.EndCollect();
    EXPECT_EQ(rxHeap4.NumQueued(), 0);
    EXPECT_TRUE(m_xDsm.IsPassOpen());
    EXPECT_EQ(m_xDsm.GetPass(), 0);
    // The two valid submissions are kept in order, each with its own material and keys, though
    // they name the same instance. The size is asserted because the lines below index into the
    // vector.
    ASSERT_EQ(xPool.m_vxStatic.size(), 2u);
    EXPECT_EQ(xPool.m_vxStatic[0].m_iInstance, iIndex);
    EXPECT_EQ(xPool.m_vxStatic[0].m_iMaterial, -1);
    EXPECT_EQ(xPool.m_vxStatic[1].m_iMaterial, 7);
    EXPECT_EQ(xPool.m_vxStatic[1].m_iKeyLo, 0x11u);
    EXPECT_EQ(xPool.m_vxStatic[1].m_iKeyHi, 0x22u);
    const uint32_t iBefore = Draws();
    // Ending pass 0 draws whatever is queued in heap 4, so an unchanged count shows that the
    // collected submissions did not get there.
    m_xDsm.EndPass();
    EXPECT_EQ(Draws(), iBefore);
    // After the collection submissions are drawn again.
    m_xDsm.BeginPass(0, "OnBeginFrame");
    m_xDsm.SubmitInstance(iIndex, iAdditive, 0, 0, nullptr);
    EXPECT_EQ(rxHeap4.NumQueued(), 1);
    m_xDsm.EndPass();
    // The pool has not grown: submissions made after EndCollect no longer reach it.
    EXPECT_EQ(xPool.m_vxStatic.size(), 2u);
}
