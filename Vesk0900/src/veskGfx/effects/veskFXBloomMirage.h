#pragma once
// The two modules that build filter chains and drive them every frame:
// bloom adds a blurred copy of the screen, tinted by the sky's bloom colour;
// mirage shimmers the screen around the heat sources of the frame. Both
// read the one shared screen capture.
#include "veskCore/veskModule.h"
#include "veskGfx/effects/veskFXPostEffects.h"

#include <vector>

namespace Vesk {

class CSkyMgr;
class CVeskConfig;

class FXBlooming : public CModule
{
    VESK_MODULE_ID("Vesk::FXBlooming", "FXBLOOM")

public:
    static constexpr const char* kpkChannel = "VeskGfx.FXBlooming";
    static constexpr const char* kpkSection = "Rendering/FXBlooming";
    static constexpr int32_t kiDefaultRange = 12;
    static constexpr int32_t kiDefaultSize = 512;

    FXBlooming();
    ~FXBlooming() override;

    int32_t GetKind() const override { return MK_WorldData; }
    const char* GetName() const override { return "fx blooming"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    void OnBeginFrame(CUpdateContext& p_rxCtx) override;

    // Without a configuration: off, range 12, boost 1.0.
    void Configure(const CVeskConfig* p_pkConfig, CFXPostEffects& p_rxChain);
    void BuildChain(CFXPostEffects& p_rxChain);
    void SetActive(bool p_bOn);
    // The sky's raw bloom factor stands as the strength until the next frame.
    void SetBlurValues(int32_t p_iRange);

    bool IsEnabled() const { return m_bEnabled; }
    int32_t GetBlurRange() const { return m_iRange; }
    float GetBlurBoost() const { return m_fBoost; }
    CFXTextureFilterCapture* GetCapture() const { return m_xCapture.Get(); }
    CFXTextureFilterSubSampler* GetBlur(bool p_bVertical) const;
    CFXRenderFilterTextureQuad* GetOverlay() const { return m_xOverlay.Get(); }

private:
    float SkyBloomFactor() const;

    YRefPtr<CFXTextureFilterCapture> m_xCapture;
    YRefPtr<CFXTextureFilterSubSampler> m_xBlurH;
    YRefPtr<CFXTextureFilterSubSampler> m_xBlurV;
    YRefPtr<CFXRenderFilterTextureQuad> m_xOverlay;
    CModuleRef<CSkyMgr> m_xSky;
    bool m_bEnabled = false;
    int32_t m_iRange = kiDefaultRange;
    float m_fBoost = 1.0f;
};

class FXMirage : public CModule
{
    VESK_MODULE_ID("Vesk::FXMirage", "FXBLOOM")

public:
    static constexpr const char* kpkChannel = "VeskGfx.FXMirage";
    static constexpr const char* kpkSection = "Rendering/FXMirage";
    static constexpr const char* kpkNeedsScape = "Vesk::FXMirage needs Vesk::CScapeRenderer";

    FXMirage();
    ~FXMirage() override;

    int32_t GetKind() const override { return MK_WorldData; }
    const char* GetName() const override { return "fx mirage"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    void OnBeginFrame(CUpdateContext& p_rxCtx) override;

    // Without a configuration: off, no debug.
    void Configure(const CVeskConfig* p_pkConfig, CFXPostEffects& p_rxChain);
    void BuildChain(CFXPostEffects& p_rxChain);
    // For this frame only.
    bool AddSource(const Vec3& p_krvPos, float p_fHeight, int32_t p_iValue);

    bool IsEnabled() const { return m_bEnabled; }
    CFXTextureFilterCapture* GetCapture() const { return m_xCapture.Get(); }
    CFXRenderFilterMirage* GetFilter() const { return m_xFilter.Get(); }
    int32_t NumSources() const { return static_cast<int32_t>(m_vpkSources.size()); }

private:
    void DropSources();

    YRefPtr<CFXTextureFilterCapture> m_xCapture;
    YRefPtr<CFXRenderFilterMirage> m_xFilter;
    CModule* m_pxScape = nullptr;
    bool m_bEnabled = false;
    std::vector<const SMirageSourceRecord*> m_vpkSources;
};

}  // namespace Vesk
