/*
 * Runs post-effect chains, with their capture, blur, overlay, fog, mirage and water reflection
 * filters, against a recording device instead of a graphics card. A chain owns its recorder; a
 * test usually adds filters, starts the chain with OnInit, presents frames and compares what was
 * recorded. Device and recording filters write into the one list behind Calls(), so the order
 * between them can be checked, and tests clear it after start-up to drop the binding and creation
 * entries. Chains find one another's texture filters by tag, so a chain still alive in a test can
 * change what another one finds or creates.
 */
#include "VeskTestSupport.h"
#include "veskCore/veskScratchBufferPool.h"
#include "veskGfx/effects/veskFXBloomMirage.h"
#include "veskGfx/effects/veskFXPostEffects.h"
#include "veskGfx/effects/veskFXWaterReflect.h"
#include "veskGfx/effects/veskPostFxChains.h"
#include "veskGfx/effects/veskSkyMgr.h"

#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// One list for the whole program, made at the first call and returned by reference so that callers
// can append or clear. It outlives each test, so SetUp must empty it.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_vsCalls;
    return s_vsCalls;
}

// Swallows start-up errors. It is installed for the length of a test, and TearDown puts the former
// hook back.
void PostFxIgnoreStartup(const char*, int32_t, const char*, int32_t, const char*) {}

// Passes an object's address off as a texture. The result may be compared with null or with
// another pointer but must not be dereferenced, since no texture lies behind it.
CDXGTexture* FakeTexture(const void* p_pkWho)
{
    return reinterpret_cast<CDXGTexture*>(const_cast<void*>(p_pkWho));
}

// A target whose texture is its own address, so equal textures mean the same target. It starts out
// as written: GetRead gives a texture until Advance is called, and a test about an unwritten
// target has to end a frame first. GetWrite does not depend on that state.
class CRecTarget : public CPostFxTarget
{
public:
    CDXGTexture* GetWrite() override { return FakeTexture(this); }
    CDXGTexture* GetRead() override { return m_bWritten ? FakeTexture(this) : nullptr; }
    void MarkWritten() override { m_bWritten = true; }
    void Advance() override { m_bWritten = false; }

    bool m_bWritten = true;
};

// Keeps the vertices for inspection. The refill count tells an update in place from a rebuild,
// which makes a new object with a count of zero.
class CRecQuads : public CPostFxQuads
{
public:
    explicit CRecQuads(std::vector<SScreenVertex> p_vxVertices) : m_vxVertices(std::move(p_vxVertices)) {}
    bool Refill(const std::vector<SScreenVertex>& p_krvVertices) override
    {
        m_vxVertices = p_krvVertices;
        ++m_iRefills;
        return true;
    }

    std::vector<SScreenVertex> m_vxVertices;
    int32_t m_iRefills = 0;
};

// Records what reaches the device over a 1024 x 768 target.
class CPostFxRecorder : public CPostFxDevice
{
public:
    void Bind(CModule*, int32_t, bool p_bUiPass) override { Calls().push_back(p_bUiPass ? "bind ui" : "bind"); }
    void Unbind() override {}
    CSkyMgr* GetSky() const override { return nullptr; }
    CSkyRenderer* GetSkyRenderer() const override { return nullptr; }
    // The fixed size behind the expected numbers below, such as the far corner (1024, 768) and the
    // fog grid of 17 by 13 points.
    bool GetTargetSize(int32_t& po_riWidth, int32_t& po_riHeight) const override
    {
        po_riWidth = 1024;
        po_riHeight = 768;
        return true;
    }
    void OpenSection(const char*) override {}
    void CloseSection() override {}
    std::unique_ptr<CPostFxTarget> CreateTarget(int32_t p_iSize) override
    {
        m_viTargetSizes.push_back(p_iSize);
        return std::make_unique<CRecTarget>();
    }
    // The call is recorded before the result is chosen, so a failed copy still shows up in the
    // list.
    bool CopyBackBuffer(CPostFxTarget&) override
    {
        Calls().push_back("copy");
        return m_bCopyWorks;
    }
    std::unique_ptr<CPostFxQuads> CreateBlurQuads(const std::vector<SScreenVertex>& p_krvVertices,
                                                  const std::vector<uint16_t>&) override
    {
        ++m_iBlurBuffers;
        return std::make_unique<CRecQuads>(p_krvVertices);
    }
    void DrawBlur(CPostFxTarget&, CDXGTexture*, CPostFxQuads&) override { Calls().push_back("blur"); }
    std::unique_ptr<CPostFxQuads> CreateTextureQuad(const SScreenVertexUV (&p_krQuad)[4]) override
    {
        std::copy(p_krQuad, p_krQuad + 4, m_axQuad);
        return std::make_unique<CRecQuads>(std::vector<SScreenVertex>());
    }
    // Builds the entry from what was passed: "quad" for no input, "quad textured additive" for an
    // input drawn additively. The factor is kept apart for the tests that check it.
    void DrawTextureQuad(CPostFxQuads&, CDXGTexture* p_pxInput, uint32_t p_iFactor, bool p_bAdditive) override
    {
        Calls().push_back(std::string("quad") + (p_pxInput != nullptr ? " textured" : "") +
                          (p_bAdditive ? " additive" : ""));
        m_iFactor = p_iFactor;
    }
    // Serves the stencil overdraw as well as the fog overlay. The vertices and indices of the
    // latest creation replace the earlier ones, so a test that reads them adds a single filter of
    // this sort.
    std::unique_ptr<CPostFxQuads> CreateScreenQuads(const char* p_pkName, const char*,
                                                    const std::vector<SScreenVertex>& p_krvVertices,
                                                    const std::vector<uint16_t>& p_krvIndices) override
    {
        Calls().push_back(std::string("create ") + p_pkName);
        m_vxScreenVertices = p_krvVertices;
        m_viScreenIndices = p_krvIndices;
        return std::make_unique<CRecQuads>(p_krvVertices);
    }
    bool DrawOverdraw(CPostFxQuads&, const CRenderStateList* p_pkStates, uint64_t p_iFlags, CDXGTexture*, bool) override
    {
        Calls().push_back(p_pkStates != nullptr ? "overdraw own list" : "overdraw");
        m_iFlags = p_iFlags;
        return true;
    }
    void DrawFogOverlay(CPostFxQuads&, CDXGTexture* p_pxInput, const CRenderStateList*) override
    {
        Calls().push_back(p_pxInput != nullptr ? "fog textured" : "fog");
    }
    bool GetEye(Vec3& po_rvEye) const override
    {
        po_rvEye = Vec3();
        return true;
    }
    // Screen x is world x; y falls with height.
    Vec3 ProjectToScreen(const Vec3& p_krvWorld) const override
    {
        // A point one unit up lands at y 390. Leaving x unscaled lets a test recognise a mirage
        // source by its world x.
        return Vec3(p_krvWorld.x, 400.0f - 10.0f * p_krvWorld.z, 0.5f);
    }
    float GetGameSeconds() const override { return 2.0f; }
    bool CreateMirageStream() override { return true; }
    void ReleaseMirageStream() override {}
    bool BeginMirage(CDXGTexture*) override { return true; }
    bool DrawMirageGrid(const SScreenVertex (&p_krGrid)[kiMirageVertices]) override
    {
        // One vertex is kept per grid drawn, so the length of the list is the number of grids.
        // Vertex 40 sits at the source's own x: a source at x 6 is recorded as 6.
        m_vfGridX.push_back(p_krGrid[40].m_fX);
        return true;
    }
    void EndMirage() override {}
    bool CreateReflectStream() override
    {
        Calls().push_back("reflect stream");
        return m_bStreamWorks;
    }
    void ReleaseReflectStream() override { Calls().push_back("reflect release"); }
    bool IsNewWater() const override { return m_bNewWater; }
    bool BeginReflection(CPostFxTarget&, uint32_t p_iClear) override
    {
        // The clear colour is written in decimal, so white, 0xffffffff, appears as 4294967295 in
        // the expected lists.
        Calls().push_back("reflect begin " + std::to_string(p_iClear));
        return true;
    }
    void ApplyReflectStates() override { Calls().push_back("reflect states"); }
    bool AddReflectTriangle(const SReflectVertex (&p_krTriangle)[3]) override
    {
        m_vxReflected.insert(m_vxReflected.end(), p_krTriangle, p_krTriangle + 3);
        return true;
    }
    void FlushReflectStream() override { Calls().push_back("reflect flush"); }
    void SubmitReflectJobs(const CScratchBufferPool& p_krPool) override
    {
        // The two counts are taken at this moment, static jobs first, because the reflection
        // empties both lists after submitting them.
        Calls().push_back("reflect jobs " + std::to_string(p_krPool.m_vxStatic.size()) + " " +
                          std::to_string(p_krPool.m_vxDynamic.size()));
    }
    void EndReflection() override { Calls().push_back("reflect end"); }
    void FlushRenderMgr() override {}
    void DrawDebugTexture(CDXGTexture*) override { Calls().push_back("reflect debug"); }
    CDXGBaseTexture* AsBaseTexture(CDXGTexture* p_pxTexture) const override
    {
        return reinterpret_cast<CDXGBaseTexture*>(p_pxTexture);
    }

    bool m_bCopyWorks = true;
    bool m_bStreamWorks = true;
    bool m_bNewWater = false;
    std::vector<SReflectVertex> m_vxReflected;
    std::vector<int32_t> m_viTargetSizes;
    int32_t m_iBlurBuffers = 0;
    SScreenVertexUV m_axQuad[4] = {};
    uint32_t m_iFactor = 0;
    std::vector<float> m_vfGridX;
    std::vector<SScreenVertex> m_vxScreenVertices;
    std::vector<uint16_t> m_viScreenIndices;
    uint64_t m_iFlags = 0;
};

// Carries a row number to OnInit. It reports the ID of the post-effect chain, so that the chain
// can recognise the parameter as meant for it.
class CRowParam : public CModuleParam
{
public:
    explicit CRowParam(int32_t p_iRow) : CModuleParam(nullptr, p_iRow) {}
    CEvtClass GetID() const override { return CFXPostEffects::ModuleID(); }
};

// Stands in for a texture filter and notes when the chain calls it. Apply and EndFrame replace the
// base behaviour, while Done still passes on to the base class after its entry is made.
class CRecTextureFilter : public CFXTextureFilter
{
public:
    explicit CRecTextureFilter(const char* p_pkName) : m_sName(p_pkName) {}
    void Apply() override { Calls().push_back("apply " + m_sName); }
    void EndFrame() override { Calls().push_back("end " + m_sName); }
    void Done() override
    {
        Calls().push_back("done " + m_sName);
        CFXTextureFilter::Done();
    }

    std::string m_sName;
};

class CRecRenderFilter : public CFXRenderFilter
{
public:
    explicit CRecRenderFilter(const char* p_pkName) : m_sName(p_pkName) {}
    void Render() override { Calls().push_back("render " + m_sName); }
    void EndFrame() override { Calls().push_back("end " + m_sName); }
    void Done() override
    {
        Calls().push_back("done " + m_sName);
        CFXRenderFilter::Done();
    }

    std::string m_sName;
};

// Holds the contexts for a frame and keeps start-up errors quiet. SetUp saves the hook that it
// replaces; without putting it back, later tests in the same program would run with the silent
// one.
class PostEffectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Calls().clear();
        m_pfBefore = CModuleMgr::SetStartupErrorHook(&PostFxIgnoreStartup);
    }
    void TearDown() override { CModuleMgr::SetStartupErrorHook(m_pfBefore); }

    // The raw pointer must be taken before the move, which leaves pxDevice empty. It stays valid
    // as long as the chain that now owns the recorder.
    std::unique_ptr<CFXPostEffects> MakeChain(CPostFxRecorder** po_ppxDevice = nullptr)
    {
        auto pxDevice = std::make_unique<CPostFxRecorder>();
        if (po_ppxDevice != nullptr) {
            *po_ppxDevice = pxDevice.get();
        }
        return std::make_unique<CFXPostEffects>(std::move(pxDevice));
    }
    void Frame(CFXPostEffects& p_rxChain) { p_rxChain.PresentPass(m_xCtx, m_xRCtx); }

    vesktest::CEngineConfig m_xConfig{"postfx"};
    CModuleMgr::StartupErrorHook m_pfBefore = nullptr;
    CUpdateContext m_xCtx;
    CRenderContext m_xRCtx;
};

}  // namespace

TEST_F(PostEffectsTest, ChainsShareOneCaptureFoundByTag)
{
    auto pxFirst = MakeChain();
    auto pxSecond = MakeChain();
    CFXTextureFilterCapture* pxCapture = pxFirst->GetCaptureFilter();
    EXPECT_EQ(pxCapture->GetTag(), kiTagCapture);
    // The first request created the filter in the first chain. The second chain finds it there by
    // tag and adds none of its own, hence the counts of 1 and 0.
    EXPECT_EQ(pxSecond->GetCaptureFilter(), pxCapture);
    EXPECT_EQ(pxFirst->NumTextureFilters(), 1);
    EXPECT_EQ(pxSecond->NumTextureFilters(), 0);
    EXPECT_EQ(pxSecond->FindTextureFilter(kiTagWaterReflect), nullptr);
    // A chain gone is no longer searched.
    pxFirst.reset();
    // The capture went with the chain that owned it, so pxCapture must not be used from here on.
    EXPECT_EQ(pxSecond->FindTextureFilter(kiTagCapture), nullptr);
}

TEST_F(PostEffectsTest, PresentPassSkipsDisabledFiltersButEndsEveryFrame)
{
    auto pxChain = MakeChain();
    // The chain takes over the filters, so the test never deletes them. Adding returns the filter,
    // which lets SetEnabled follow directly.
    pxChain->AddTextureFilter(new CRecTextureFilter("t1"));
    pxChain->AddTextureFilter(new CRecTextureFilter("t2"))->SetEnabled(false);
    pxChain->AddRenderFilter(new CRecRenderFilter("r1"))->SetEnabled(false);
    pxChain->AddRenderFilter(new CRecRenderFilter("r2"));
    CRowParam xParam(0);
    pxChain->OnInit(&xParam);
    Calls().clear();
    Frame(*pxChain);
    // Texture filters run before render filters, and the frame ends come after both groups. The
    // switched-off t2 and r1 do no work but still get their EndFrame, so state left from an
    // earlier frame does not linger in them.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"apply t1", "render r2", "end t1", "end t2", "end r1", "end r2"}));
    Calls().clear();
    pxChain->OnDone();
    // Shutting down runs backwards: render filters before texture filters, the last one added
    // first. A filter is thus done before those added ahead of it, whose output it may read.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"done r2", "done r1", "done t2", "done t1"}));
    EXPECT_EQ(pxChain->NumTextureFilters(), 0);
    EXPECT_EQ(pxChain->NumRenderFilters(), 0);
}

TEST_F(PostEffectsTest, ChainInTheUiPassBindsNoSceneManagers)
{
    auto pxChain = MakeChain();
    // The row number alone selects the user interface pass: OnInit turns it into the flag that
    // Bind receives. SetUp left the list empty, so the comparison also shows that start-up made no
    // other recorded call.
    CRowParam xParam(CFXPostEffects::kiUiPassRow);
    pxChain->OnInit(&xParam);
    EXPECT_EQ(Calls(), std::vector<std::string>{"bind ui"});
    EXPECT_EQ(pxChain->GetState(), CModule::kiStarted);
}

TEST_F(PostEffectsTest, CaptureCopiesOrLogsAndLeavesTheOutputUnwritten)
{
    CPostFxRecorder* pxDevice = nullptr;
    auto pxChain = MakeChain(&pxDevice);
    CFXTextureFilterCapture* pxCapture = pxChain->GetCaptureFilter();
    pxChain->OnInit(nullptr);
    ASSERT_NE(pxCapture->GetTarget(), nullptr);
    pxChain->GetCaptureFilter()->EndFrame();
    EXPECT_EQ(pxCapture->GetOutputTexture(), nullptr);

    // A failed copy logs and leaves the target unmarked: the output stays null and the capture
    // does not count as taken, so a reader of the output gets nothing instead of stale pixels.
    pxDevice->m_bCopyWorks = false;
    tltest::CLogCapture xLog;
    pxCapture->Apply();
    EXPECT_TRUE(tltest::CLogCapture::Has("capture screen failed"));
    EXPECT_EQ(pxCapture->GetOutputTexture(), nullptr);
    EXPECT_FALSE(pxCapture->IsCaptured());

    pxDevice->m_bCopyWorks = true;
    pxCapture->Apply();
    EXPECT_NE(pxCapture->GetOutputTexture(), nullptr);
    EXPECT_TRUE(pxCapture->IsCaptured());
    // The frame end takes back both results of the successful copy, so the next frame has to
    // capture again.
    pxCapture->EndFrame();
    EXPECT_FALSE(pxCapture->IsCaptured());
    EXPECT_EQ(pxCapture->GetOutputTexture(), nullptr);
}

TEST_F(PostEffectsTest, SettingsSizesStayWithinTheTargetLimits)
{
    // The setting has to be in place before the filter is made and started. 1 << 20 is 1048576,
    // far above the upper limit of 4096.
    CVeskConfig::SetInt("Rendering", "CaptureSize", 1 << 20);
    CPostFxRecorder* pxDevice = nullptr;
    auto pxChain = MakeChain(&pxDevice);
    tltest::CLogCapture xLog;
    pxChain->GetCaptureFilter();
    pxChain->OnInit(nullptr);
    EXPECT_EQ(pxDevice->m_viTargetSizes, std::vector<int32_t>{4096});
    EXPECT_TRUE(tltest::CLogCapture::Has("filter size 1048576 used as 4096"));
    CFXTextureFilterSubSampler xBlur(BK_Horizontal);
    // The lower limit applies without a chain: a negative size becomes 16 at once in SetSize.
    xBlur.SetSize(-5);
    EXPECT_EQ(xBlur.GetSize(), 16);
}

TEST_F(PostEffectsTest, BlurRangeStoresRefillsOrRebuilds)
{
    CPostFxRecorder* pxDevice = nullptr;
    auto pxChain = MakeChain(&pxDevice);
    auto* pxBlur = static_cast<CFXTextureFilterSubSampler*>(
        pxChain->AddTextureFilter(new CFXTextureFilterSubSampler(BK_Horizontal)));
    pxBlur->SetSize(64);
    // Before the start the values are merely stored, so no buffer exists yet; OnInit then builds
    // one from them.
    pxBlur->SetBlurRange(12, 0.003f);
    EXPECT_EQ(pxDevice->m_iBlurBuffers, 0);
    pxChain->OnInit(nullptr);
    ASSERT_EQ(pxDevice->m_iBlurBuffers, 1);
    auto* pxQuads = static_cast<CRecQuads*>(pxBlur->GetBlurQuads());
    // Two vertices per unit of range: 12 gives 24, and the range of 16 further down gives 32.
    ASSERT_EQ(pxQuads->m_vxVertices.size(), 24u);
    EXPECT_EQ(pxQuads->m_vxVertices[12].m_iColour, 0xff4e4e4eu);

    // The three outcomes in turn: unchanged values do nothing, a new strength at the same range
    // refills the buffer in place, and a new range needs another vertex count and therefore a new
    // buffer. Twice the strength about doubles the grey at vertex 12, from 0x4e (78) to 0x9d
    // (157).
    pxBlur->SetBlurRange(12, 0.003f);
    EXPECT_EQ(pxDevice->m_iBlurBuffers, 1);
    EXPECT_EQ(pxQuads->m_iRefills, 0);
    pxBlur->SetBlurRange(12, 0.006f);
    EXPECT_EQ(pxBlur->GetBlurQuads(), pxQuads);
    EXPECT_EQ(pxQuads->m_iRefills, 1);
    EXPECT_EQ(pxQuads->m_vxVertices[12].m_iColour, 0xff9d9d9du);
    pxBlur->SetBlurRange(16, 0.006f);
    EXPECT_EQ(pxDevice->m_iBlurBuffers, 2);
    // The quads are asked for anew, because pxQuads pointed at the buffer that the new range
    // replaced.
    EXPECT_EQ(static_cast<CRecQuads*>(pxBlur->GetBlurQuads())->m_vxVertices.size(), 32u);

    tltest::CLogCapture xLog;
    // The range is capped at 64 and the change logged; a caller reading GetBlurRange gets the
    // capped value and not its own 500.
    pxBlur->SetBlurRange(500, 0.006f);
    EXPECT_EQ(pxBlur->GetBlurRange(), kiMaxBlurRange);
    EXPECT_TRUE(tltest::CLogCapture::Has("blur range 500 used as 64"));
}

TEST_F(PostEffectsTest, BlurDrawsOnlyOverAWrittenInput)
{
    auto pxChain = MakeChain();
    CFXTextureFilterCapture* pxCapture = pxChain->GetCaptureFilter();
    auto* pxBlur = static_cast<CFXTextureFilterSubSampler*>(
        pxChain->AddTextureFilter(new CFXTextureFilterSubSampler(BK_Vertical)));
    pxBlur->SetTexture(0, pxCapture);
    pxBlur->SetBlurRange(12, 0.003f);
    // Has the same input and range as the other blur but the kind BK_None, so it must never draw.
    auto* pxNone =
        static_cast<CFXTextureFilterSubSampler*>(pxChain->AddTextureFilter(new CFXTextureFilterSubSampler(BK_None)));
    pxNone->SetTexture(0, pxCapture);
    pxNone->SetBlurRange(12, 0.003f);
    pxChain->OnInit(nullptr);
    pxCapture->SetEnabled(false);
    Frame(*pxChain);
    Calls().clear();
    Frame(*pxChain);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(pxBlur->GetOutputTexture(), nullptr);
    pxCapture->SetEnabled(true);
    Frame(*pxChain);
    // The copy comes first because the capture was added to the chain before the blurs. One "blur"
    // for two blur filters shows that BK_None stayed out.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"copy", "blur"}));
}

TEST_F(PostEffectsTest, TextureQuadCoversTheTargetForAnEmptyRectangle)
{
    CPostFxRecorder* pxDevice = nullptr;
    auto pxChain = MakeChain(&pxDevice);
    auto* pxQuad = new CFXRenderFilterTextureQuad();
    // The left edge, 10, lies right of the right edge, 5, so the rectangle is empty and the quad
    // falls back to the whole target: corner 0 at x 0 and corner 3 at (1024, 768).
    pxQuad->SetRect({10, 10, 5, 50});
    pxChain->AddRenderFilter(pxQuad);
    pxChain->OnInit(nullptr);
    EXPECT_FLOAT_EQ(pxDevice->m_axQuad[3].m_fX, 1024.0f);
    EXPECT_FLOAT_EQ(pxDevice->m_axQuad[3].m_fY, 768.0f);
    EXPECT_FLOAT_EQ(pxDevice->m_axQuad[0].m_fX, 0.0f);
    Frame(*pxChain);
    // No input was set, hence the plain entry without "textured". The factor defaults to white,
    // which leaves colours unchanged.
    EXPECT_EQ(Calls().back(), "quad");
    EXPECT_EQ(pxDevice->m_iFactor, 0xffffffffu);
}

TEST_F(PostEffectsTest, StencilOverdrawCoversTheViewport)
{
    CPostFxRecorder* pxDevice = nullptr;
    auto pxChain = MakeChain(&pxDevice);
    auto* pxOverdraw = new CFXRenderFilterStencilOverdraw();
    // The colour goes into the vertices, which OnInit creates, so it is set before the start. The
    // material flags are passed along with the draw.
    pxOverdraw->SetColour(0x80102030u);
    pxOverdraw->SetMaterialFlags(0x102);
    pxChain->AddRenderFilter(pxOverdraw);
    pxChain->OnInit(nullptr);
    ASSERT_EQ(pxDevice->m_vxScreenVertices.size(), 4u);
    const SScreenVertex& krCorner = pxDevice->m_vxScreenVertices[1];
    EXPECT_FLOAT_EQ(krCorner.m_fX, 1024.0f);
    EXPECT_FLOAT_EQ(krCorner.m_fY, 768.0f);
    EXPECT_FLOAT_EQ(krCorner.m_fZ, 1.0f);
    EXPECT_FLOAT_EQ(krCorner.m_fRhw, 1.0f);
    EXPECT_EQ(krCorner.m_iColour, 0x80102030u);
    // Two triangles share the diagonal between corners 0 and 2. Corner 1 is the far one, at (1024,
    // 768).
    EXPECT_EQ(pxDevice->m_viScreenIndices, (std::vector<uint16_t>{0, 2, 1, 0, 3, 2}));
    Frame(*pxChain);
    // The entry without "own list" means that no state list was passed, as none was set on the
    // filter.
    EXPECT_EQ(Calls().back(), "overdraw");
    EXPECT_EQ(pxDevice->m_iFlags, 0x102u);
}

TEST_F(PostEffectsTest, FogOverlayGridFollowsTheViewportAndResetsTheSameWay)
{
    CPostFxRecorder* pxDevice = nullptr;
    auto pxChain = MakeChain(&pxDevice);
    auto* pxFog = new CFXRenderFilterFogOverlay();
    pxFog->SetColour(0x00204060u);
    pxChain->AddRenderFilter(pxFog);
    pxChain->OnInit(nullptr);
    ASSERT_TRUE(pxFog->HasGrid());
    // One point every 64 pixels plus the closing edge: 1024 / 64 + 1 = 17 and 768 / 64 + 1 = 13.
    // The 16 × 12 cells take six indices each, which makes the 1152 below.
    EXPECT_EQ(pxFog->GetGridSize().m_iColumns, 17);
    EXPECT_EQ(pxFog->GetGridSize().m_iRows, 13);
    EXPECT_EQ(pxDevice->m_vxScreenVertices.size(), 17u * 13u);
    EXPECT_EQ(pxDevice->m_viScreenIndices.size(), 1152u);
    // A copy and not a reference, so it survives the release of the grid and can be compared with
    // the phases made afterwards.
    const std::vector<int32_t> viPhases = pxFog->GetPhases();
    // Points 0 and 16 are the two ends of the first row, and both must have phase zero.
    EXPECT_EQ(viPhases[0], 0);
    EXPECT_EQ(viPhases[16], 0);
    EXPECT_TRUE(std::all_of(viPhases.begin(), viPhases.end(), [](int32_t p_iPhase) { return p_iPhase < 0x8000; }));
    // No tint strength: every vertex white, the screen kept.
    for (const SScreenVertex& krVertex : pxFog->GetVertices()) {
        // The top byte of the colour set above is zero, which is the tint strength, so 0x204060
        // leaves no trace in the vertices.
        EXPECT_EQ(krVertex.m_iColour, 0x00ffffffu);
    }
    const SScreenVertex& krLast = pxFog->GetVertices().back();
    EXPECT_FLOAT_EQ(krLast.m_fX, 1024.0f);
    EXPECT_FLOAT_EQ(krLast.m_fY, 768.0f);
    EXPECT_FLOAT_EQ(krLast.m_fU, 1.0f);
    Frame(*pxChain);
    EXPECT_EQ(Calls().back(), "fog");
    // The generator is reseeded at every reset: the same phases again.
    pxChain->OnResetReleaseRessources();
    EXPECT_FALSE(pxFog->HasGrid());
    pxChain->OnResetRecreateRessources();
    EXPECT_EQ(pxFog->GetPhases(), viPhases);
}

namespace {

// A bloom and a mirage over one chain, the sky manager started with a
// table whose bloom blend is 0xff203040 and bloom factor red 0x80.
class BloomMirageTest : public PostEffectsTest
{
protected:
    void SetUp() override
    {
        PostEffectsTest::SetUp();
        m_pxChain = MakeChain(&m_pxDevice);
        // The pass has to exist before Start adds the bloom and the mirage to pass 0.
        m_xMgr.SetPassCount(1);
    }
    void TearDown() override
    {
        // The manager shuts down while the modules and the chain, all members of this fixture,
        // still exist.
        m_xMgr.Shutdown();
        PostEffectsTest::TearDown();
    }
    // The sky starts with the other modules, and its table is filled by hand afterwards: eleven
    // rows of one colour, two of them replaced. The chain is started last, so filters must have
    // been added before this call. A failed ASSERT in here leaves Start but not the calling test.
    void Start()
    {
        ASSERT_TRUE(m_xMgr.AddModule(&m_xSky, true));
        ASSERT_TRUE(m_xMgr.AddModuleToPass(0, &m_xBloom, true));
        ASSERT_TRUE(m_xMgr.AddModuleToPass(0, &m_xMirage, true));
        m_xMgr.AddParam(new CSkyMgrParam(false));
        m_xMgr.StartModules();
        std::vector<std::vector<uint32_t>>& rvvRows = m_xSky.ColorTable().Rows();
        rvvRows.assign(11, {0xff000000u});
        rvvRows[CSkyMgr::kiRowBloomBlend] = {0xff203040u};
        rvvRows[CSkyMgr::kiRowBloomFactor] = {0xff800000u};
        m_pxChain->OnInit(nullptr);
    }
    void Configure()
    {
        m_xMirage.Configure(&m_xVeskConfig, *m_pxChain);
        m_xBloom.Configure(&m_xVeskConfig, *m_pxChain);
    }

    CVeskConfig m_xVeskConfig;
    CModuleMgr m_xMgr;
    CSkyMgr m_xSky;
    FXBlooming m_xBloom;
    FXMirage m_xMirage;
    CPostFxRecorder* m_pxDevice = nullptr;
    std::unique_ptr<CFXPostEffects> m_pxChain;
};

}  // namespace

TEST_F(BloomMirageTest, ConfigureBuildsTheBloomChain)
{
    Configure();
    m_xMirage.BuildChain(*m_pxChain);
    m_xBloom.BuildChain(*m_pxChain);
    // Capture and two blurs: mirage and bloom share one capture, so it counts once. Since filters
    // are applied in chain order, each of these reads one that has already run: capture, then
    // GetBlur(false), then GetBlur(true).
    ASSERT_EQ(m_pxChain->NumTextureFilters(), 3);
    EXPECT_EQ(m_pxChain->GetTextureFilter(0), m_xBloom.GetCapture());
    EXPECT_EQ(m_xMirage.GetCapture(), m_xBloom.GetCapture());
    EXPECT_EQ(m_pxChain->GetTextureFilter(1), m_xBloom.GetBlur(false));
    EXPECT_EQ(m_pxChain->GetTextureFilter(2), m_xBloom.GetBlur(true));
    EXPECT_EQ(m_xBloom.GetBlur(true)->GetInput(0), m_xBloom.GetBlur(false));
    EXPECT_EQ(m_xBloom.GetBlur(false)->GetInput(0), m_xBloom.GetCapture());
    EXPECT_EQ(m_pxChain->GetRenderFilter(0), m_xMirage.GetFilter());
    EXPECT_EQ(m_pxChain->GetRenderFilter(1), m_xBloom.GetOverlay());
    EXPECT_EQ(m_xBloom.GetBlur(false)->GetSize(), 512);
    EXPECT_FLOAT_EQ(m_xBloom.GetBlur(false)->GetBlurStrength(), 0.003f);

    Start();
    Frame(*m_pxChain);
    // The bloom overlay is the last render filter and therefore the last call. "textured" shows
    // that the blurs had a written input all the way from the capture.
    EXPECT_EQ(Calls().back(), "quad textured additive");
}

TEST_F(BloomMirageTest, WithoutAConfigurationBothStayOff)
{
    // A null configuration is allowed: both effects stay off, and the shared capture exists but is
    // disabled because neither asks for it. The blur range still gets its default of 12.
    m_xBloom.Configure(nullptr, *m_pxChain);
    m_xMirage.Configure(nullptr, *m_pxChain);
    EXPECT_FALSE(m_xBloom.IsEnabled());
    EXPECT_FALSE(m_xMirage.IsEnabled());
    EXPECT_FALSE(m_xBloom.GetCapture()->IsEnabled());
    EXPECT_EQ(m_xBloom.GetBlurRange(), 12);
}

TEST_F(BloomMirageTest, BloomStrengthFollowsTheSkyEachFrame)
{
    Configure();
    m_xBloom.BuildChain(*m_pxChain);
    Start();
    m_xBloom.OnBeginFrame(m_xCtx);
    // The red byte 0x80 of the bloom factor row, as a fraction: about 0.502. At the default range
    // of 12 the strength is this divided by 288, about 0.00174.
    const float fFactor = 128.0f / 255.0f;
    EXPECT_FLOAT_EQ(m_xBloom.GetBlur(false)->GetBlurStrength(), fFactor / 288.0f);
    EXPECT_FLOAT_EQ(m_xBloom.GetBlur(true)->GetBlurStrength(), fFactor / 288.0f);
    EXPECT_EQ(m_xBloom.GetOverlay()->GetTextureFactor(), 0xff203040u);

    // Sets the new range and puts the bare factor in as the strength. The next OnBeginFrame
    // replaces it with the strength worked out for range 20.
    m_xBloom.SetBlurValues(20);
    EXPECT_EQ(m_xBloom.GetBlur(false)->GetBlurRange(), 20);
    EXPECT_FLOAT_EQ(m_xBloom.GetBlur(false)->GetBlurStrength(), fFactor);
    m_xBloom.OnBeginFrame(m_xCtx);
    EXPECT_FLOAT_EQ(m_xBloom.GetBlur(false)->GetBlurStrength(), BloomStrength(fFactor, 1.0f, 20));

    m_xBloom.SetActive(false);
    EXPECT_FALSE(m_xBloom.GetOverlay()->IsEnabled());
    EXPECT_FALSE(m_xBloom.GetBlur(true)->IsEnabled());
}

TEST_F(BloomMirageTest, CaptureRunsWhileEitherUserWantsIt)
{
    struct SCase
    {
        bool m_bBloom;
        bool m_bMirage;
    };
    // The first entry names its type so that the compiler can deduce the list; the braces after it
    // follow suit.
    for (const SCase& krCase : {SCase{true, true}, {false, true}, {true, false}, {false, false}}) {
        CVeskConfig::SetInt(FXBlooming::kpkSection, "Enabled", krCase.m_bBloom ? 1 : 0);
        CVeskConfig::SetInt(FXMirage::kpkSection, "Enabled", krCase.m_bMirage ? 1 : 0);
        auto pxChain = MakeChain();
        FXBlooming xBloom;
        FXMirage xMirage;
        xMirage.Configure(&m_xVeskConfig, *pxChain);
        xBloom.Configure(&m_xVeskConfig, *pxChain);
        EXPECT_EQ(xBloom.GetCapture()->IsEnabled(), krCase.m_bBloom || krCase.m_bMirage)
            << krCase.m_bBloom << krCase.m_bMirage;
        // The bloom is flipped and the mirage left alone. From bloom on and mirage off the capture
        // goes off, as no user is left; with the mirage on, it must keep running whatever the
        // bloom does.
        xBloom.SetActive(!krCase.m_bBloom);
        EXPECT_EQ(xBloom.GetCapture()->IsEnabled(), !krCase.m_bBloom || krCase.m_bMirage);
    }
}

TEST_F(BloomMirageTest, MirageSourcesLastOneFrameAndFadeNearTheEye)
{
    CVeskConfig::SetInt(FXMirage::kpkSection, "Enabled", 1);
    Configure();
    m_xMirage.BuildChain(*m_pxChain);
    Start();
    // Eye at the origin: 6 units draws, 3 is skipped, 2 and 1 draw; a top
    // 600 px left of the screen is skipped.
    m_xMirage.AddSource(Vec3(6.0f, 0.0f, 0.0f), 2.0f, 0);
    m_xMirage.AddSource(Vec3(3.0f, 0.0f, 0.0f), 2.0f, 0);
    m_xMirage.AddSource(Vec3(0.0f, 2.0f, 0.0f), 2.0f, 0);
    m_xMirage.AddSource(Vec3(0.0f, 0.0f, 1.0f), 2.0f, 0);
    m_xMirage.AddSource(Vec3(-600.0f, 0.0f, 0.0f), 2.0f, 0);
    // AddSource keeps all five, including those that will not be drawn; the skipping happens while
    // the frame is presented.
    EXPECT_EQ(m_xMirage.GetFilter()->NumSources(), 5);
    Frame(*m_pxChain);
    // In the order of adding: the source at x 6, then those at (0, 2, 0) and (0, 0, 1), which both
    // have x 0.
    EXPECT_EQ(m_pxDevice->m_vfGridX, (std::vector<float>{6.0f, 0.0f, 0.0f}));
    // The start of the next frame empties the list, not the drawing. Callers therefore add their
    // sources again every frame, after OnBeginFrame.
    m_xMirage.OnBeginFrame(m_xCtx);
    EXPECT_EQ(m_xMirage.GetFilter()->NumSources(), 0);
    EXPECT_EQ(m_xMirage.NumSources(), 0);
    // Switched off, sources still go at the frame's start.
    m_xMirage.GetFilter()->SetEnabled(false);
    m_xMirage.AddSource(Vec3(6.0f, 0.0f, 0.0f), 2.0f, 0);
    m_xMirage.OnBeginFrame(m_xCtx);
    EXPECT_EQ(m_xMirage.GetFilter()->NumSources(), 0);
}

TEST_F(PostEffectsTest, ApplicationSetUpPicksTheFogFilters)
{
    struct SCase
    {
        bool m_bBloom;
        int32_t m_iType;
        int32_t m_iTextureFilters;
        int32_t m_iRenderFilters;
        bool m_bOverdraw;
    };
    // Capture, mirage always on; bloom adds two blurs, the overlay and the
    // soft copy; type 0 adds one fog filter per layer.
    const SCase axCases[] = {
        {true, 0, 4, 2 + 3, true},
        {true, 1, 4, 2, false},
        {false, 0, 1, 1 + 3, false},
        {false, 1, 1, 1, false},
    };
    // Two state records for three fog layers, so the third layer has none to use and gets a null
    // list below.
    CRenderStateList axRecords[2];
    for (const SCase& krCase : axCases) {
        CVeskConfig::SetInt(FXBlooming::kpkSection, "Enabled", krCase.m_bBloom ? 1 : 0);
        CVeskConfig::SetInt("Rendering", "CaptureSize", 256);
        auto pxFirst = MakeChain();
        auto pxSecond = MakeChain();
        FXMirage xMirage;
        FXBlooming xBloom;
        CVeskConfig xConfig;
        SPostFxSetup xSetup;
        xSetup.m_iRendererType = krCase.m_iType;
        xSetup.m_iFogColour = 0x00a0b0c0u;
        xSetup.m_viLayerAlphas = {255, 170, 85};
        SetUpPostEffects(xSetup, &xConfig, *pxFirst, *pxSecond, xMirage, xBloom, axRecords, 2);
        SCOPED_TRACE(testing::Message() << krCase.m_bBloom << " type " << krCase.m_iType);
        EXPECT_EQ(pxFirst->NumTextureFilters(), krCase.m_iTextureFilters);
        EXPECT_EQ(pxFirst->NumRenderFilters(), krCase.m_iRenderFilters);
        // The second chain adds nothing and reaches the capture that the first one owns, so the
        // first chain must outlive that use.
        EXPECT_EQ(pxSecond->NumTextureFilters(), 0);
        EXPECT_EQ(pxSecond->GetCaptureFilter(), xMirage.GetCapture());
        EXPECT_EQ(xMirage.GetCapture()->GetSize(), 256);
        EXPECT_EQ(pxFirst->GetRenderFilter(0), xMirage.GetFilter());
        if (krCase.m_bBloom) {
            auto* pxSoft = dynamic_cast<CFXTextureFilterSubSampler*>(pxFirst->GetTextureFilter(3));
            ASSERT_NE(pxSoft, nullptr);
            EXPECT_EQ(pxSoft->GetKind(), BK_Disc);
            EXPECT_EQ(pxSoft->GetSize(), 128);
            EXPECT_EQ(pxSoft->GetBlurRange(), 2);
            EXPECT_FLOAT_EQ(pxSoft->GetBlurStrength(), 0.08f);
            EXPECT_EQ(pxSoft->GetInput(0), xBloom.GetCapture());
        }
        // The fog-of-war player's switch reaches the fog filters only.
        const bool bMirageOn = pxFirst->GetRenderFilter(0)->IsEnabled();
        // Returns how many filters it switched: three with type 0, one per layer, and none
        // otherwise.
        EXPECT_EQ(SetFogFiltersEnabled(*pxFirst, false), krCase.m_iType == 0 ? 3 : 0);
        for (int32_t i = 1; i < pxFirst->NumRenderFilters(); ++i) {
            const CFXRenderFilter* pkFilter = pxFirst->GetRenderFilter(i);
            // A filter counts as fog by its class, since either of two kinds may be in use.
            // Everything else after the mirage, namely the bloom overlay, has to stay enabled.
            const bool bFog = dynamic_cast<const CFXRenderFilterStencilOverdraw*>(pkFilter) != nullptr ||
                              dynamic_cast<const CFXRenderFilterFogOverlay*>(pkFilter) != nullptr;
            EXPECT_EQ(pkFilter->IsEnabled(), !bFog) << i;
        }
        EXPECT_EQ(pxFirst->GetRenderFilter(0)->IsEnabled(), bMirageOn);
        SetFogFiltersEnabled(*pxFirst, true);
        if (krCase.m_iType != 0) {
            continue;
        }
        // The fog filters come last: with bloom they start at 5 - 3 = 2, behind the mirage and the
        // overlay, and without it at 4 - 3 = 1.
        const int32_t iFirstFog = krCase.m_iRenderFilters - 3;
        // The layer alpha goes into the top byte over the fog colour: 255 is 0xff, 170 is 0xaa and
        // 85 is 0x55.
        const uint32_t aiColours[3] = {0xffa0b0c0u, 0xaaa0b0c0u, 0x55a0b0c0u};
        const CRenderStateList* apkRecords[3] = {&axRecords[0], &axRecords[1], nullptr};
        for (int32_t i = 0; i < 3; ++i) {
            CFXRenderFilter* pxFilter = pxFirst->GetRenderFilter(iFirstFog + i);
            if (krCase.m_bOverdraw) {
                auto* pxOverdraw = dynamic_cast<CFXRenderFilterStencilOverdraw*>(pxFilter);
                ASSERT_NE(pxOverdraw, nullptr);
                EXPECT_EQ(pxOverdraw->GetColour(), aiColours[i]);
                EXPECT_EQ(pxOverdraw->GetMaterialFlags(), i == 0 ? 0x100u : 0x102u);
                EXPECT_EQ(pxOverdraw->GetStateList(), apkRecords[i]);
                // With bloom on, the overdraw reads the soft copy, texture filter 3. Without bloom
                // that filter does not exist, and the fog overlay is used instead.
                EXPECT_EQ(pxOverdraw->GetInput(0), pxFirst->GetTextureFilter(3));
            } else {
                auto* pxFog = dynamic_cast<CFXRenderFilterFogOverlay*>(pxFilter);
                ASSERT_NE(pxFog, nullptr);
                EXPECT_EQ(pxFog->GetColour(), aiColours[i]);
            }
        }
    }
}

namespace {

// A started chain with one reflection filter over a pool that the tests fill. The chain owns the
// filter, so m_pxReflect is valid until the chain is reset.
class WaterReflectTest : public PostEffectsTest
{
protected:
    void SetUp() override
    {
        PostEffectsTest::SetUp();
        m_pxChain = MakeChain(&m_pxDevice);
        m_xPool.m_bEnabled = true;
        m_pxReflect = new CFXWaterReflect();
        m_pxReflect->SetTag(kiTagWaterReflect);
        m_pxReflect->SetPool(&m_xPool);
        m_pxChain->AddTextureFilter(m_pxReflect);
        m_pxChain->OnInit(nullptr);
        // Drops the start-up entries, among them the creation of the stream, so the tests see just
        // their own frames.
        Calls().clear();
    }
    void TearDown() override
    {
        // Members go in reverse order of declaration, which would destroy the pool before the
        // chain whose filter points to it. Resetting the chain here keeps that pointer valid to
        // the end.
        m_pxChain.reset();
        PostEffectsTest::TearDown();
    }

    // One record of four triangles: wholly under the band, wholly over it,
    // crossing it, and one with an index past the record.
    void AddGeometry()
    {
        SScratchRecord* pxRecord = m_xPool.Acquire(7, 12);
        ASSERT_NE(pxRecord, nullptr);
        pxRecord->m_vfPositions = {0, 0, 10, 1, 0, 12, 0, 1, 15,  // under
                                   0, 0, 40, 1, 0, 33,            // over, with the next
                                   5, 6, 8,  7, 8, 40};           // crossing: 8, 40 and 12
        // The positions hold vertices 0 to 6. Heights per triangle: 10, 12, 15 lie under the band
        // of 16 to 32; 40, 33, 40 over it; 8, 40, 12 cross it. The last triangle names vertex 7,
        // which does not exist, and must be dropped without being read.
        pxRecord->m_viIndices = {0, 1, 2, 3, 4, 3, 5, 6, 1, 0, 1, 7};
    }

    CPostFxRecorder* m_pxDevice = nullptr;
    std::unique_ptr<CFXPostEffects> m_pxChain;
    CScratchBufferPool m_xPool;
    CFXWaterReflect* m_pxReflect = nullptr;
};

}  // namespace

TEST_F(WaterReflectTest, NothingToReflectClearsTheTargetWhiteOnce)
{
    Frame(*m_pxChain);
    Frame(*m_pxChain);
    // Two frames but one clear: once the target is white and nothing new has come, the second
    // frame leaves it alone.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"reflect begin 4294967295", "reflect end"}));
    EXPECT_TRUE(m_pxReflect->IsCleared());
    // A drawn frame, then nothing again: white once more.
    m_xPool.m_vxStatic.push_back({3, -1, -1, 0, 0});
    Frame(*m_pxChain);
    EXPECT_FALSE(m_pxReflect->IsCleared());
    Calls().clear();
    Frame(*m_pxChain);
    Frame(*m_pxChain);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"reflect begin 4294967295", "reflect end"}));
}

TEST_F(WaterReflectTest, CrossingTrianglesAreMirroredAndTheJobsSubmittedOnce)
{
    AddGeometry();
    m_xPool.m_vxStatic.push_back({3, -1, -1, 0, 0});
    m_xPool.m_vxDynamic.push_back({});
    m_pxReflect->SetDebug(true);
    Frame(*m_pxChain);
    // The mirrored geometry is flushed before the pool's jobs are submitted, all between begin and
    // end. The debug view is drawn after the reflection has ended.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"reflect begin 4294967295", "reflect states", "reflect flush",
                                                 "reflect jobs 1 1", "reflect end", "reflect debug"}));
    // Only the crossing triangle, clamped into 16..32 and mirrored at 16;
    // without new water both colours are white.
    ASSERT_EQ(m_pxDevice->m_vxReflected.size(), 3u);
    // Heights are clamped first and then mirrored as 32 - z: 8 becomes 16 and stays 16, 40 becomes
    // 32 and then 0, 12 becomes 16 and stays 16. The x values are those of vertices 5, 6 and 1,
    // unchanged.
    const float afZ[3] = {16.0f, 0.0f, 16.0f};
    const float afX[3] = {5.0f, 7.0f, 1.0f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(m_pxDevice->m_vxReflected[i].m_fZ, afZ[i]);
        EXPECT_FLOAT_EQ(m_pxDevice->m_vxReflected[i].m_fX, afX[i]);
        EXPECT_EQ(m_pxDevice->m_vxReflected[i].m_iColour, 0xffffffffu);
    }
    // Both job lists are emptied after submission; otherwise the next frame would draw the same
    // jobs again.
    EXPECT_TRUE(m_xPool.m_vxStatic.empty());
    EXPECT_TRUE(m_xPool.m_vxDynamic.empty());
    // The geometry stays with the pool until its frame end.
    EXPECT_EQ(m_xPool.GetRecordCount(), 1);
    EXPECT_NE(m_pxReflect->GetTarget()->GetWrite(), nullptr);
}

TEST_F(WaterReflectTest, SwitchedOffPartsAndMissingPiecesDrawNothing)
{
    AddGeometry();
    m_pxReflect->SetDrawGeometry(false);
    m_pxReflect->SetDrawJobs(false);
    m_pxDevice->m_bNewWater = true;
    Frame(*m_pxChain);
    // With both parts off, the pass is still opened, cleared and closed because the pool has
    // geometry, but neither a flush nor a submission takes place.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"reflect begin 4294967295", "reflect states", "reflect end"}));
    EXPECT_TRUE(m_pxDevice->m_vxReflected.empty());

    Calls().clear();
    // Without a pool the filter does not even clear its target.
    m_pxReflect->SetPool(nullptr);
    Frame(*m_pxChain);
    EXPECT_TRUE(Calls().empty());
    // A stream the device refused: nothing either.
    m_pxReflect->SetPool(&m_xPool);
    m_pxDevice->m_bStreamWorks = false;
    // The device is asked for the stream when resources are made, so its refusal takes effect
    // through a release and a recreation.
    m_pxChain->OnResetReleaseRessources();
    m_pxChain->OnResetRecreateRessources();
    Calls().clear();
    Frame(*m_pxChain);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(WaterReflectTest, DeviceResetRemakesTheStreamAndClearsAgain)
{
    Frame(*m_pxChain);
    m_pxChain->OnResetReleaseRessources();
    // The reset drops the target. The new one has unknown content, so the remembered clear no
    // longer counts and the next frame must clear once more, as the last two entries below show.
    EXPECT_EQ(m_pxReflect->GetTarget(), nullptr);
    m_pxChain->OnResetRecreateRessources();
    EXPECT_NE(m_pxReflect->GetTarget(), nullptr);
    Frame(*m_pxChain);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"reflect begin 4294967295", "reflect end", "reflect release",
                                                 "reflect stream", "reflect begin 4294967295", "reflect end"}));
}

TEST_F(WaterReflectTest, TheWaterFindsTheReflectionAndTheCaptureThroughItsFace)
{
    auto pxOther = MakeChain();
    IWaterScreenFilters& rxFilters = *pxOther;
    // This chain has no reflection filter itself; it finds the one in the fixture's chain by its
    // tag.
    EXPECT_TRUE(rxFilters.HoldReflectionFilter());
    // The write target: the chain's frame end has passed when the water draws.
    Frame(*m_pxChain);
    EXPECT_EQ(rxFilters.GetReflectionTexture(),
              reinterpret_cast<CDXGBaseTexture*>(m_pxReflect->GetTarget()->GetWrite()));
    rxFilters.ReleaseReflectionFilter();
    EXPECT_EQ(rxFilters.GetReflectionTexture(), nullptr);

    // The capture made for the water has no target until its chain starts.
    EXPECT_EQ(rxFilters.CaptureBackBuffer(), nullptr);
    CFXTextureFilterCapture* pxCapture = pxOther->GetCaptureFilter();
    // Initialising the filter directly gives it a target without starting the whole chain. From
    // then on CaptureBackBuffer copies at once, outside any presented frame.
    pxCapture->Init();
    Calls().clear();
    EXPECT_EQ(rxFilters.CaptureBackBuffer(), reinterpret_cast<CDXGBaseTexture*>(pxCapture->GetTarget()->GetWrite()));
    EXPECT_EQ(Calls(), std::vector<std::string>{"copy"});

    auto pxLone = std::make_unique<CFXPostEffects>(std::make_unique<CPostFxRecorder>());
    // Takes the one reflection filter away, so holding must fail for the new chain. The reset in
    // TearDown then finds an empty pointer, which is harmless.
    m_pxChain.reset();
    EXPECT_FALSE(static_cast<IWaterScreenFilters&>(*pxLone).HoldReflectionFilter());
}

TEST_F(PostEffectsTest, ApplicationAddsTheWaterReflectionToTheSecondChain)
{
    for (const bool bOn : {false, true}) {
        // The settings are written before AddWaterReflection, which passes them on to the filter
        // it makes. Running off and then on shows that they are followed both ways.
        CVeskConfig::SetInt("Rendering", "WaterSkyReflect", bOn ? 1 : 0);
        CVeskConfig::SetInt("Rendering", "WaterReflectDebug", bOn ? 1 : 0);
        auto pxSecond = MakeChain();
        CScratchBufferPool xPool;
        CFXWaterReflect* pxReflect = AddWaterReflection(*pxSecond, xPool);
        EXPECT_TRUE(xPool.m_bEnabled);
        // Adding the reflection also switches the pool on, so a record can be acquired without the
        // caller enabling it.
        EXPECT_NE(xPool.Acquire(3, 3), nullptr);
        ASSERT_EQ(pxSecond->NumTextureFilters(), 1);
        EXPECT_EQ(pxSecond->GetTextureFilter(0), pxReflect);
        EXPECT_EQ(pxReflect->GetTag(), 0x5752464Cu);
        EXPECT_EQ(pxReflect->GetSize(), 512);
        EXPECT_EQ(pxReflect->IsSkyReflect(), bOn);
        EXPECT_EQ(pxReflect->IsDebug(), bOn);
        EXPECT_EQ(pxSecond->FindTextureFilter(kiTagWaterReflect), pxReflect);
    }
}
