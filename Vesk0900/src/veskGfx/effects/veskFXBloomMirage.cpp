/*
 * Sets up two post effects, bloom and mirage, that both take their picture from the capture filter
 * of one shared chain. Configure creates and wires an effect's filters, and BuildChain then adds
 * them to the chain, so it has an effect only after Configure. At the start of each frame bloom
 * takes its colour and strength from the sky, while mirage discards the sources gathered since the
 * last one. Each effect registers itself with the capture filter as a user while it is enabled.
 */
#include "veskGfx/effects/veskFXBloomMirage.h"

#include "veskCore/veskConfig.h"
#include "veskGfx/effects/veskSkyMgr.h"

#include <algorithm>

namespace Vesk {

namespace {

constexpr float kfStrengthPerBoost = 0.003f;

}  // namespace

FXBlooming::FXBlooming() = default;

FXBlooming::~FXBlooming() = default;

void FXBlooming::OnInit(CModuleParam* p_pxParam)
{
    m_xSky.BindRequired(p_pxParam != nullptr ? p_pxParam->m_iRow : -1, this, ClassName());
    SetState(kiStarted);
}

// Only the link to the sky is dropped; the filters stay until Configure replaces them or the
// object dies.
void FXBlooming::OnDone()
{
    SetState(0);
    m_xSky = CModuleRef<CSkyMgr>();
}

// A null configuration leaves the effect off but still builds all filters with default values, so
// SetActive can turn it on later.
void FXBlooming::Configure(const CVeskConfig* p_pkConfig, CFXPostEffects& p_rxChain)
{
    const bool bHave = p_pkConfig != nullptr;
    const bool bEnabled = bHave && CVeskConfig::GetBool(kpkSection, "Enabled", true);
    const int32_t iRange = bHave ? CVeskConfig::GetInt(kpkSection, "BlurRange", kiDefaultRange) : kiDefaultRange;
    m_iRange = std::clamp(iRange, 0, kiMaxBlurRange);
    m_fBoost = bHave ? static_cast<float>(CVeskConfig::GetFloat(kpkSection, "BlurBoost", 1.0)) : 1.0f;
    // A starting value: a boost of 2 gives 0.006. OnBeginFrame replaces it once the effect is on
    // and the sky has started.
    const float fStrength = m_fBoost * kfStrengthPerBoost;
    m_xCapture = p_rxChain.GetCaptureFilter();
    m_xBlurH = new CFXTextureFilterSubSampler(BK_Horizontal);
    m_xBlurV = new CFXTextureFilterSubSampler(BK_Vertical);
    m_xOverlay = new CFXRenderFilterTextureQuad();
    const int32_t iSize = bHave ? CVeskConfig::GetInt(kpkSection, "TextureSize", kiDefaultSize) : kiDefaultSize;
    for (CFXTextureFilterSubSampler* pxBlur : {m_xBlurH.Get(), m_xBlurV.Get()}) {
        pxBlur->SetSize(iSize);
        pxBlur->SetBlurRange(iRange, fStrength);
    }
    // Wires capture to horizontal blur, horizontal to vertical, and vertical to the overlay, which
    // adds the result to the picture.
    m_xBlurH->SetTexture(0, m_xCapture.Get());
    m_xBlurV->SetTexture(0, m_xBlurH.Get());
    m_xOverlay->SetTexture(0, m_xBlurV.Get());
    m_xOverlay->SetAdditive(true);
    // Comes last because it passes the enabled state on to the capture and the filters made above.
    SetActive(bEnabled);
}

void FXBlooming::BuildChain(CFXPostEffects& p_rxChain)
{
    // Configure creates the three filters together, so testing one covers them all. The horizontal
    // blur is added first because the vertical one takes its output as input.
    if (m_xBlurH.Get() == nullptr) {
        return;
    }
    p_rxChain.AddTextureFilter(m_xBlurH.Get());
    p_rxChain.AddTextureFilter(m_xBlurV.Get());
    p_rxChain.AddRenderFilter(m_xOverlay.Get());
}

// The null tests let this be called before Configure. The capture filter is shared, so this effect
// only signs itself on or off there and does not disable it.
void FXBlooming::SetActive(bool p_bOn)
{
    m_bEnabled = p_bOn;
    if (m_xCapture.Get() != nullptr) {
        m_xCapture->SetUsedBy(this, p_bOn);
    }
    for (CFXTextureFilterSubSampler* pxBlur : {m_xBlurH.Get(), m_xBlurV.Get()}) {
        if (pxBlur != nullptr) {
            pxBlur->SetEnabled(p_bOn);
        }
    }
    if (m_xOverlay.Get() != nullptr) {
        m_xOverlay->SetEnabled(p_bOn);
    }
}

// Takes the red byte of the ARGB colour as 0..1: 0xff804020 gives 0x80, which is 128 / 255 or
// about 0.5. Without a started sky the factor is 0.
float FXBlooming::SkyBloomFactor() const
{
    return m_xSky.IsStarted() ? float((m_xSky->GetRowColor(CSkyMgr::kiRowBloomFactor) >> 16) & 0xff) / 255.0f : 0.0f;
}

void FXBlooming::OnBeginFrame(CUpdateContext& /*p_rxCtx*/)
{
    // When the sky is not started, the filters keep the colour and strength they were last given.
    if (!m_bEnabled || !m_xSky.IsStarted() || m_xBlurH.Get() == nullptr) {
        return;
    }
    m_xOverlay->SetTextureFactor(m_xSky->GetRowColor(CSkyMgr::kiRowBloomBlend));
    const float fStrength = BloomStrength(SkyBloomFactor(), m_fBoost, m_iRange);
    m_xBlurH->SetBlurRange(m_iRange, fStrength);
    m_xBlurV->SetBlurRange(m_iRange, fStrength);
}

void FXBlooming::SetBlurValues(int32_t p_iRange)
{
    m_iRange = std::clamp(p_iRange, 0, kiMaxBlurRange);
    if (m_xBlurH.Get() == nullptr) {
        return;
    }
    const float fFactor = SkyBloomFactor();
    m_xBlurH->SetBlurRange(p_iRange, fFactor);
    m_xBlurV->SetBlurRange(p_iRange, fFactor);
}

CFXTextureFilterSubSampler* FXBlooming::GetBlur(bool p_bVertical) const
{
    return p_bVertical ? m_xBlurV.Get() : m_xBlurH.Get();
}

FXMirage::FXMirage() = default;

FXMirage::~FXMirage() = default;

void FXMirage::OnInit(CModuleParam* p_pxParam)
{
    // The landscape renderer is a Windows module: found by its id alone.
    static const CEvtClass s_xScapeId("SCAPERND");
    m_pxScape = GetMgr() != nullptr
                    ? GetMgr()->FindModuleByID(s_xScapeId, p_pxParam != nullptr ? p_pxParam->m_iRow : -1)
                    : nullptr;
    // A missing landscape renderer is only reported; the module still counts as started.
    if (m_pxScape == nullptr) {
        CModuleMgr::ReportStartupText(kpkNeedsScape);
    }
    SetState(kiStarted);
}

void FXMirage::OnDone()
{
    SetState(0);
    // Done here so that the filter does not keep sources after the module has stopped.
    DropSources();
    m_pxScape = nullptr;
}

// A null configuration gives a filter that is built but disabled, with debug off.
void FXMirage::Configure(const CVeskConfig* p_pkConfig, CFXPostEffects& p_rxChain)
{
    const bool bHave = p_pkConfig != nullptr;
    m_bEnabled = bHave && CVeskConfig::GetBool(kpkSection, "Enabled", true);
    const bool bDebug = bHave && CVeskConfig::GetBool(kpkSection, "Debug", false);
    m_xCapture = p_rxChain.GetCaptureFilter();
    m_xFilter = new CFXRenderFilterMirage();
    m_xFilter->SetTexture(0, m_xCapture.Get());
    m_xFilter->SetDebug(bDebug);
    m_xFilter->SetEnabled(m_bEnabled);
    m_xCapture->SetUsedBy(this, m_bEnabled);
}

void FXMirage::BuildChain(CFXPostEffects& p_rxChain)
{
    if (m_xFilter.Get() != nullptr) {
        p_rxChain.AddRenderFilter(m_xFilter.Get());
    }
}

// The filter owns the record, and m_vpkSources keeps a bare pointer just to name it for removal.
// Before Configure there is no filter, so the source is dropped, yet the result is still true.
bool FXMirage::AddSource(const Vec3& p_krvPos, float p_fHeight, int32_t p_iValue)
{
    if (m_xFilter.Get() == nullptr) {
        return true;
    }
    auto pxRecord = std::make_unique<SMirageSourceRecord>(SMirageSourceRecord{p_krvPos, p_fHeight, p_iValue});
    // The pointer must be taken before the move below, which leaves pxRecord empty.
    m_vpkSources.push_back(pxRecord.get());
    m_xFilter->AddSource(std::move(pxRecord));
    return true;
}

// A source therefore lasts until the next frame begins and has to be added again for each frame
// that should show it.
void FXMirage::OnBeginFrame(CUpdateContext& /*p_rxCtx*/)
{
    // Also while off: sources keep coming and would pile up otherwise.
    DropSources();
}

void FXMirage::DropSources()
{
    if (m_xFilter.Get() != nullptr) {
        for (const SMirageSourceRecord* pkSource : m_vpkSources) {
            m_xFilter->RemoveSource(pkSource);
        }
    }
    // Cleared even without a filter, so that no pointer outlives the record it names.
    m_vpkSources.clear();
}

}  // namespace Vesk
