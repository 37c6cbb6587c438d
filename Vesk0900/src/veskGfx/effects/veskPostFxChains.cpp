/*
 * Assembles the filter chains from the settings. Mirage and bloom are configured before they are
 * asked whether they are enabled, then build onto the first chain. Renderer type 0 also gets one
 * fog filter per layer alpha: a stencil overdraw reading a blurred capture when bloom runs, a haze
 * otherwise. SetFogFiltersEnabled later finds those filters by type, and AddWaterReflection
 * extends the second chain.
 */
#include "veskGfx/effects/veskPostFxChains.h"

#include "veskCore/veskConfig.h"
#include "veskCore/veskScratchBufferPool.h"

namespace Vesk {

namespace {

uint32_t LayerColour(const SPostFxSetup& p_krSetup, size_t p_iLayer)
{
    // The alpha wraps instead of saturating: 300 becomes 44. The fog colour's own top byte is
    // dropped, so alpha 128 with 0xff102030 gives 0x80102030.
    const uint32_t iAlpha = uint32_t(p_krSetup.m_viLayerAlphas[p_iLayer]) & 0xffu;
    return (iAlpha << 24) | (p_krSetup.m_iFogColour & 0x00ffffffu);
}

const CRenderStateList* Record(const CRenderStateList* p_pkRecords, int32_t p_iCount, size_t p_iLayer)
{
    // The result points into the caller's array, which is not copied here.
    return p_pkRecords != nullptr && p_iLayer < size_t(p_iCount) ? &p_pkRecords[p_iLayer] : nullptr;
}

void AddOverdraws(const SPostFxSetup& p_krSetup, CFXPostEffects& p_rxChain, CFXTextureFilter* p_pxInput,
                  const CRenderStateList* p_pkRecords, int32_t p_iCount)
{
    for (size_t i = 0; i < p_krSetup.m_viLayerAlphas.size(); ++i) {
        auto* pxFilter = new CFXRenderFilterStencilOverdraw();
        pxFilter->SetColour(LayerColour(p_krSetup, i));
        // The first layer has a mode of its own; the layers after it share the other.
        pxFilter->SetMaterialFlags(i == 0 ? kiOverdrawFirstMode : kiOverdrawLayerMode);
        pxFilter->SetStateList(Record(p_pkRecords, p_iCount, i));
        pxFilter->SetTexture(0, p_pxInput);
        pxFilter->SetEnabled(p_krSetup.m_bFogVisible);
        p_rxChain.AddRenderFilter(pxFilter);
    }
}

void AddFogOverlays(const SPostFxSetup& p_krSetup, CFXPostEffects& p_rxChain, const CRenderStateList* p_pkRecords,
                    int32_t p_iCount)
{
    for (size_t i = 0; i < p_krSetup.m_viLayerAlphas.size(); ++i) {
        auto* pxFilter = new CFXRenderFilterFogOverlay();
        pxFilter->SetColour(LayerColour(p_krSetup, i));
        pxFilter->SetStateDescription(Record(p_pkRecords, p_iCount, i));
        pxFilter->SetEnabled(p_krSetup.m_bFogVisible);
        p_rxChain.AddRenderFilter(pxFilter);
    }
}

}  // namespace

void SetUpPostEffects(const SPostFxSetup& p_krSetup, const CVeskConfig* p_pkConfig, CFXPostEffects& p_rxFirst,
                      CFXPostEffects& p_rxSecond, FXMirage& p_rxMirage, FXBlooming& p_rxBloom,
                      const CRenderStateList* p_pkStencilRecords, int32_t p_iStencilRecords)
{
    p_rxMirage.Configure(p_pkConfig, p_rxFirst);
    p_rxBloom.Configure(p_pkConfig, p_rxFirst);
    p_rxSecond.GetCaptureFilter()->SetSize(
        CVeskConfig::GetInt("Rendering", "CaptureSize", CFXTextureFilterCapture::kiDefaultSize));
    if (p_rxMirage.IsEnabled()) {
        p_rxMirage.BuildChain(p_rxFirst);
    }
    const bool bStencil = p_krSetup.m_iRendererType == 0;
    if (!p_rxBloom.IsEnabled()) {
        if (bStencil) {
            AddFogOverlays(p_krSetup, p_rxFirst, p_pkStencilRecords, p_iStencilRecords);
        }
        // Without bloom no blurred texture is made, which is why this branch uses the haze.
        return;
    }
    // The local reference keeps the filter alive while it is handed to the chain and to each
    // overdraw as input 0.
    YRefPtr<CFXTextureFilterSubSampler> xSoft = new CFXTextureFilterSubSampler(BK_Disc);
    xSoft->SetSize(128);
    xSoft->SetBlurRange(2, 0.08f);
    xSoft->SetTexture(0, p_rxBloom.GetCapture());
    p_rxBloom.BuildChain(p_rxFirst);
    p_rxFirst.AddTextureFilter(xSoft.Get());
    if (bStencil) {
        AddOverdraws(p_krSetup, p_rxFirst, xSoft.Get(), p_pkStencilRecords, p_iStencilRecords);
    }
}

int32_t SetFogFiltersEnabled(CFXPostEffects& p_rxChain, bool p_bOn)
{
    int32_t iCount = 0;
    for (int32_t i = 0; i < p_rxChain.NumRenderFilters(); ++i) {
        CFXRenderFilter* pxFilter = p_rxChain.GetRenderFilter(i);
        // The count includes filters already in the wanted state. A null entry fails both casts
        // and is skipped.
        if (dynamic_cast<CFXRenderFilterStencilOverdraw*>(pxFilter) != nullptr ||
            dynamic_cast<CFXRenderFilterFogOverlay*>(pxFilter) != nullptr) {
            pxFilter->SetEnabled(p_bOn);
            ++iCount;
        }
    }
    return iCount;
}

CFXWaterReflect* AddWaterReflection(CFXPostEffects& p_rxSecond, CScratchBufferPool& p_rxPool)
{
    p_rxPool.m_bEnabled = true;
    auto* pxReflect = new CFXWaterReflect();
    pxReflect->SetSkyReflect(CVeskConfig::GetBool("Rendering", "WaterSkyReflect", false));
    pxReflect->SetTag(kiTagWaterReflect);
    // Set before the filter is added, because InitRsc creates the target at the size held then.
    pxReflect->SetSize(CFXWaterReflect::kiDefaultSize);
    // Kept as a plain pointer: the pool has to outlive the filter or be replaced through SetPool.
    pxReflect->SetPool(&p_rxPool);
    pxReflect->SetDebug(CVeskConfig::QueryBool("Rendering", "WaterReflectDebug", false));
    return static_cast<CFXWaterReflect*>(p_rxSecond.AddTextureFilter(pxReflect));
}

}  // namespace Vesk
