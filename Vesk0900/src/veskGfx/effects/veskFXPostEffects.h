#pragma once
// A post-effect chain: texture filters, then render filters, run in the
// chain's present pass. Every chain of the process is listed, so that a
// filter is found by its tag in any of them; the screen capture is shared
// that way.
#include "veskCore/veskModule.h"
#include "veskGfx/effects/veskFXRenderFilter.h"
#include "veskGfx/effects/veskFXTextureFilter.h"
#include "veskGfx/landscape/win/veskWaterScreenFilters.h"

#include <memory>
#include <vector>

namespace Vesk {

// The water renderer reaches the capture and the reflection through the
// water's face.
class CFXPostEffects : public CModule, public IWaterScreenFilters
{
    VESK_MODULE_ID("Vesk::CFXPostEffects", "FXPOSTFX")

public:
    static constexpr const char* kpkChannel = "VeskGfx.FXPostEffects";
    static constexpr int32_t kiUiPassRow = 2;

    explicit CFXPostEffects(std::unique_ptr<CPostFxDevice> p_pxDevice = nullptr);
    ~CFXPostEffects() override;

    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "FX FXPostEffects"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* /*p_pxNode*/) override { return true; }
    void PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;

    CFXTextureFilter* AddTextureFilter(CFXTextureFilter* p_pxFilter);
    CFXRenderFilter* AddRenderFilter(CFXRenderFilter* p_pxFilter);
    // This chain first, then every other one.
    CFXTextureFilter* FindTextureFilter(uint32_t p_iTag);
    // The one capture of the process, made here when none exists yet.
    CFXTextureFilterCapture* GetCaptureFilter();

    CDXGBaseTexture* CaptureBackBuffer() override;
    bool HoldReflectionFilter() override;
    void ReleaseReflectionFilter() override;
    CDXGBaseTexture* GetReflectionTexture() override;

    int32_t NumTextureFilters() const { return static_cast<int32_t>(m_vxTextureFilters.size()); }
    int32_t NumRenderFilters() const { return static_cast<int32_t>(m_vxRenderFilters.size()); }
    CFXTextureFilter* GetTextureFilter(int32_t p_iIndex) const;
    CFXRenderFilter* GetRenderFilter(int32_t p_iIndex) const;
    CPostFxDevice& Device() { return *m_pxDevice; }

private:
    CFXTextureFilter* FindOwnTextureFilter(uint32_t p_iTag) const;

    std::unique_ptr<CPostFxDevice> m_pxDevice;
    std::vector<YRefPtr<CFXTextureFilter>> m_vxTextureFilters;
    std::vector<YRefPtr<CFXRenderFilter>> m_vxRenderFilters;
    YRefPtr<CFXTextureFilter> m_xHeldReflection;
};

}  // namespace Vesk
