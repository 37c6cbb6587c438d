/*
 * Runs one chain of screen effects: in the present pass the texture filters fill their targets,
 * then the render filters draw to the screen from them. OnInit binds the device and starts the
 * filters, OnDone undoes that in reverse, and the two reset methods drop and rebuild device
 * resources while the lists stay as they are. Chains register themselves in one process-wide list,
 * through which a filter tagged in one chain can be found from another. Outside Windows a device
 * that makes and draws nothing takes the place of a real one.
 */
#include "veskGfx/effects/veskFXPostEffects.h"

#include "veskCore/veskConfig.h"

#include <algorithm>

namespace Vesk {

namespace {

// Every chain of the process, in order of construction.
std::vector<CFXPostEffects*>& Chains()
{
    // Built on first use, so a chain constructed during static initialisation still finds a ready
    // list. The pointers are bare: constructor and destructor alone keep them valid.
    static std::vector<CFXPostEffects*> s_vpxChains;
    return s_vpxChains;
}

// Set while one chain asks the others, so that they do not ask on.
bool g_bSearching = false;

}  // namespace

// A null device is replaced by the platform's own, as the methods below use m_pxDevice without
// testing it.
CFXPostEffects::CFXPostEffects(std::unique_ptr<CPostFxDevice> p_pxDevice)
    : m_pxDevice(p_pxDevice != nullptr ? std::move(p_pxDevice) : CPostFxDevice::Create())
{
    Chains().push_back(this);
}

CFXPostEffects::~CFXPostEffects()
{
    // Leaves the list before anything is torn down, so that another chain's search cannot reach a
    // half-destroyed one.
    std::erase(Chains(), this);
    m_xHeldReflection = nullptr;
    // Filters outliving the chain (held elsewhere) must not reach its device.
    for (YRefPtr<CFXTextureFilter>& rxFilter : m_vxTextureFilters) {
        rxFilter->SetOwner(nullptr);
    }
    for (YRefPtr<CFXRenderFilter>& rxFilter : m_vxRenderFilters) {
        rxFilter->SetOwner(nullptr);
    }
}

// Without a parameter the row is -1, which counts as an ordinary pass and not the UI pass. The
// device is bound before the filters start because their Init builds resources through it. The
// started state comes last: settings made on a blur filter during Init are then only stored, not
// built twice.
void CFXPostEffects::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_pxDevice->Bind(this, iRow, iRow == kiUiPassRow);
    for (YRefPtr<CFXTextureFilter>& rxFilter : m_vxTextureFilters) {
        rxFilter->Init();
    }
    for (YRefPtr<CFXRenderFilter>& rxFilter : m_vxRenderFilters) {
        rxFilter->Init();
    }
    SetState(kiStarted);
}

// Filters finish in reverse order while their owner is still set, since releasing a resource may
// need the device (the mirage's stream does). Only then are the owners cleared, the references
// dropped and the device unbound.
void CFXPostEffects::OnDone()
{
    for (auto it = m_vxRenderFilters.rbegin(); it != m_vxRenderFilters.rend(); ++it) {
        (*it)->Done();
    }
    for (auto it = m_vxTextureFilters.rbegin(); it != m_vxTextureFilters.rend(); ++it) {
        (*it)->Done();
    }
    for (YRefPtr<CFXTextureFilter>& rxFilter : m_vxTextureFilters) {
        rxFilter->SetOwner(nullptr);
    }
    for (YRefPtr<CFXRenderFilter>& rxFilter : m_vxRenderFilters) {
        rxFilter->SetOwner(nullptr);
    }
    m_vxRenderFilters.clear();
    m_vxTextureFilters.clear();
    SetState(0);
    m_pxDevice->Unbind();
}

// Filters run in the order they were added, and a disabled one is skipped for that frame only.
void CFXPostEffects::PresentPass(CUpdateContext& /*p_rxCtx*/, CRenderContext& /*p_rxRCtx*/)
{
    m_pxDevice->OpenSection("Effects");
    for (YRefPtr<CFXTextureFilter>& rxFilter : m_vxTextureFilters) {
        if (rxFilter->IsEnabled()) {
            rxFilter->Apply();
        }
    }
    for (YRefPtr<CFXRenderFilter>& rxFilter : m_vxRenderFilters) {
        if (rxFilter->IsEnabled()) {
            rxFilter->Render();
        }
    }
    // Frame ends wait until every render filter has drawn, because they move targets on that those
    // filters read. Disabled filters get the call too: CaptureBackBuffer can have used a capture
    // that is switched off.
    for (YRefPtr<CFXTextureFilter>& rxFilter : m_vxTextureFilters) {
        rxFilter->EndFrame();
    }
    for (YRefPtr<CFXRenderFilter>& rxFilter : m_vxRenderFilters) {
        rxFilter->EndFrame();
    }
    m_pxDevice->CloseSection();
}

// Releases resources only. Filters, inputs and owners survive, so OnResetRecreateRessources can
// rebuild from the same settings.
void CFXPostEffects::OnResetReleaseRessources()
{
    for (YRefPtr<CFXTextureFilter>& rxFilter : m_vxTextureFilters) {
        rxFilter->OnResetRelease();
    }
    for (YRefPtr<CFXRenderFilter>& rxFilter : m_vxRenderFilters) {
        rxFilter->OnResetRelease();
    }
}

void CFXPostEffects::OnResetRecreateRessources()
{
    for (YRefPtr<CFXTextureFilter>& rxFilter : m_vxTextureFilters) {
        rxFilter->OnResetRecreate();
    }
    for (YRefPtr<CFXRenderFilter>& rxFilter : m_vxRenderFilters) {
        rxFilter->OnResetRecreate();
    }
}

// The chain keeps a reference, and null is handed back without being stored. Init is not called
// here: OnInit reaches only the filters added before it.
CFXTextureFilter* CFXPostEffects::AddTextureFilter(CFXTextureFilter* p_pxFilter)
{
    if (p_pxFilter != nullptr) {
        m_vxTextureFilters.emplace_back(p_pxFilter);
        p_pxFilter->SetOwner(this);
    }
    return p_pxFilter;
}

CFXRenderFilter* CFXPostEffects::AddRenderFilter(CFXRenderFilter* p_pxFilter)
{
    if (p_pxFilter != nullptr) {
        m_vxRenderFilters.emplace_back(p_pxFilter);
        p_pxFilter->SetOwner(this);
    }
    return p_pxFilter;
}

// With several filters of one tag, the one added first wins.
CFXTextureFilter* CFXPostEffects::FindOwnTextureFilter(uint32_t p_iTag) const
{
    for (const YRefPtr<CFXTextureFilter>& krxFilter : m_vxTextureFilters) {
        if (krxFilter->GetTag() == p_iTag) {
            return krxFilter.Get();
        }
    }
    return nullptr;
}

// The flag keeps the search one level deep. With chains A, B and C, a search from A asks B, which
// looks only at its own filters and returns; without the flag B would ask A again and the calls
// would never end. Null means that no chain has the tag.
CFXTextureFilter* CFXPostEffects::FindTextureFilter(uint32_t p_iTag)
{
    CFXTextureFilter* pxFound = FindOwnTextureFilter(p_iTag);
    if (pxFound != nullptr || g_bSearching) {
        return pxFound;
    }
    g_bSearching = true;
    for (CFXPostEffects* pxChain : Chains()) {
        if (pxChain != this) {
            pxFound = pxChain->FindTextureFilter(p_iTag);
            if (pxFound != nullptr) {
                break;
            }
        }
    }
    // Must be cleared on the failed path as well, or later searches would stay inside their own
    // chain.
    g_bSearching = false;
    return pxFound;
}

// A new capture goes into this chain, and later calls from any chain find it there by its tag.
CFXTextureFilterCapture* CFXPostEffects::GetCaptureFilter()
{
    auto* pxCapture = dynamic_cast<CFXTextureFilterCapture*>(FindTextureFilter(kiTagCapture));
    if (pxCapture == nullptr) {
        pxCapture = new CFXTextureFilterCapture();
        pxCapture->SetSize(CVeskConfig::GetInt("Rendering", "CaptureSize", CFXTextureFilterCapture::kiDefaultSize));
        AddTextureFilter(pxCapture);
    }
    return pxCapture;
}

// Copies the screen at once, outside the present pass. The capture may belong to another chain, in
// which case Apply copies through that chain's device. A capture without a target gives null
// before Apply is tried, which spares the error log.
CDXGBaseTexture* CFXPostEffects::CaptureBackBuffer()
{
    CFXTextureFilterCapture* pxCapture = GetCaptureFilter();
    if (pxCapture->GetTarget() == nullptr) {
        return nullptr;
    }
    pxCapture->Apply();
    return pxCapture->IsCaptured() ? m_pxDevice->AsBaseTexture(pxCapture->GetTarget()->GetWrite()) : nullptr;
}

// Looks the filter up once and keeps it alive until released, so GetReflectionTexture needs no
// search. When none exists the former hold is dropped too and the result is false.
bool CFXPostEffects::HoldReflectionFilter()
{
    m_xHeldReflection = FindTextureFilter(kiTagWaterReflect);
    return m_xHeldReflection.Get() != nullptr;
}

void CFXPostEffects::ReleaseReflectionFilter()
{
    m_xHeldReflection = nullptr;
}

// Null while nothing is held or the held filter has no target.
CDXGBaseTexture* CFXPostEffects::GetReflectionTexture()
{
    // The write target: the chain's frame end has already moved the read
    // side on when the water is drawn.
    CPostFxTarget* pxTarget = m_xHeldReflection.Get() != nullptr ? m_xHeldReflection->GetTarget() : nullptr;
    return pxTarget != nullptr ? m_pxDevice->AsBaseTexture(pxTarget->GetWrite()) : nullptr;
}

CFXTextureFilter* CFXPostEffects::GetTextureFilter(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumTextureFilters() ? m_vxTextureFilters[size_t(p_iIndex)].Get() : nullptr;
}

CFXRenderFilter* CFXPostEffects::GetRenderFilter(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumRenderFilters() ? m_vxRenderFilters[size_t(p_iIndex)].Get() : nullptr;
}

#if !defined(_WIN32)
namespace {

// Without a device: the links are reported missing and nothing is made.
class CPostFxNoDevice : public CPostFxDevice
{
public:
    // A UI pass chain reports four missing links, any other chain six.
    void Bind(CModule* /*p_pxOwner*/, int32_t /*p_iRow*/, bool p_bUiPass) override
    {
        for (const char* pkText : {kpkNeedsDevice, kpkNeedsMaterials, kpkNeedsMaterialRenderer, kpkNeedsTextures}) {
            CModuleMgr::ReportStartupText(pkText);
        }
        if (!p_bUiPass) {
            CModuleMgr::ReportStartupText(kpkNeedsDisplayStates);
            CModuleMgr::ReportStartupText(kpkNeedsRenderMgr);
        }
    }
    void Unbind() override {}
    CSkyMgr* GetSky() const override { return nullptr; }
    CSkyRenderer* GetSkyRenderer() const override { return nullptr; }
    // False makes the quad, overdraw and fog filters leave InitRsc before they build geometry, and
    // their Render then finds nothing to draw.
    bool GetTargetSize(int32_t&, int32_t&) const override { return false; }
    void OpenSection(const char*) override {}
    void CloseSection() override {}
    std::unique_ptr<CPostFxTarget> CreateTarget(int32_t) override { return nullptr; }
    bool CopyBackBuffer(CPostFxTarget&) override { return false; }
    std::unique_ptr<CPostFxQuads> CreateBlurQuads(const std::vector<SScreenVertex>&,
                                                  const std::vector<uint16_t>&) override
    {
        return nullptr;
    }
    void DrawBlur(CPostFxTarget&, CDXGTexture*, CPostFxQuads&) override {}
    std::unique_ptr<CPostFxQuads> CreateTextureQuad(const SScreenVertexUV (&)[4]) override { return nullptr; }
    void DrawTextureQuad(CPostFxQuads&, CDXGTexture*, uint32_t, bool) override {}
    std::unique_ptr<CPostFxQuads> CreateScreenQuads(const char*, const char*, const std::vector<SScreenVertex>&,
                                                    const std::vector<uint16_t>&) override
    {
        return nullptr;
    }
    bool DrawOverdraw(CPostFxQuads&, const CRenderStateList*, uint64_t, CDXGTexture*, bool) override { return false; }
    void DrawFogOverlay(CPostFxQuads&, CDXGTexture*, const CRenderStateList*) override {}
    bool GetEye(Vec3&) const override { return false; }
    Vec3 ProjectToScreen(const Vec3&) const override { return Vec3(); }
    float GetGameSeconds() const override { return 0.0f; }
    bool CreateMirageStream() override { return false; }
    void ReleaseMirageStream() override {}
    bool BeginMirage(CDXGTexture*) override { return false; }
    bool DrawMirageGrid(const SScreenVertex (&)[kiMirageVertices]) override { return false; }
    void EndMirage() override {}
    bool CreateReflectStream() override { return false; }
    void ReleaseReflectStream() override {}
    bool IsNewWater() const override { return false; }
    bool BeginReflection(CPostFxTarget&, uint32_t) override { return false; }
    void ApplyReflectStates() override {}
    bool AddReflectTriangle(const SReflectVertex (&)[3]) override { return false; }
    void FlushReflectStream() override {}
    void SubmitReflectJobs(const CScratchBufferPool&) override {}
    void EndReflection() override {}
    void FlushRenderMgr() override {}
    void DrawDebugTexture(CDXGTexture*) override {}
    CDXGBaseTexture* AsBaseTexture(CDXGTexture*) const override { return nullptr; }
};

}  // namespace

// Never null, which the chain's constructor relies on.
std::unique_ptr<CPostFxDevice> CPostFxDevice::Create()
{
    return std::make_unique<CPostFxNoDevice>();
}
#endif

}  // namespace Vesk
