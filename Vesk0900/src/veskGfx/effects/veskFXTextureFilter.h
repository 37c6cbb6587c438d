#pragma once
// Screen texture filters: small render objects that produce one texture a
// frame, read by other filters of any chain and by the render filters. The
// capture copies the back buffer; the sub-sampler blurs another filter's
// output with pre-weighted, shifted quads added together.
#include "veskGfx/effects/veskPostFxDevice.h"

#include "yem/yRefPtr.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {

class CFXPostEffects;

class CFXTextureFilter : public YRefCounted
{
public:
    static constexpr const char* kpkChannel = "VeskGfx.FXTextureFilters";
    static constexpr int32_t kiInputs = 8;
    static constexpr int32_t kiMinSize = 16;
    static constexpr int32_t kiMaxSize = 4096;

    ~CFXTextureFilter() override = default;

    // Lent: what consumers sample this frame, null until written.
    virtual CDXGTexture* GetOutputTexture();
    virtual void Init() {}
    virtual void Done();
    virtual void OnResetRelease() {}
    virtual void OnResetRecreate() {}
    virtual void Apply() {}
    virtual void EndFrame();
    virtual bool IsEnabled() const { return m_bEnabled; }

    void SetTexture(int32_t p_iInput, CFXTextureFilter* p_pxFilter);
    CFXTextureFilter* GetInput(int32_t p_iInput) const;
    void SetOwner(CFXPostEffects* p_pxOwner) { m_pxOwner = p_pxOwner; }
    CFXPostEffects* GetOwner() const { return m_pxOwner; }
    void SetEnabled(bool p_bOn) { m_bEnabled = p_bOn; }
    uint32_t GetTag() const { return m_iTag; }
    void SetTag(uint32_t p_iTag) { m_iTag = p_iTag; }
    // Render-target edges come from settings: kept within 16..4096 with a
    // log line.
    void SetSize(int32_t p_iSize);
    int32_t GetSize() const { return m_iSize; }
    CPostFxTarget* GetTarget() const { return m_pxTarget.get(); }

protected:
    CFXTextureFilter() = default;
    // The owner's device, null without an owner.
    CPostFxDevice* Device() const;
    bool IsOwnerStarted() const;
    // Creates the target of the filter's size; nothing without a device.
    void CreateTarget();
    void ReleaseTarget() { m_pxTarget.reset(); }

private:
    uint32_t m_iTag = 0;
    CFXPostEffects* m_pxOwner = nullptr;
    YRefPtr<CFXTextureFilter> m_axInputs[kiInputs];
    std::unique_ptr<CPostFxTarget> m_pxTarget;
    bool m_bEnabled = true;
    int32_t m_iSize = 32;
};

class CFXTextureFilterCapture : public CFXTextureFilter
{
public:
    static constexpr int32_t kiDefaultSize = 512;

    CFXTextureFilterCapture();

    void Init() override { InitRsc(); }
    void Done() override;
    void OnResetRelease() override { ReleaseRsc(); }
    void OnResetRecreate() override { InitRsc(); }
    void Apply() override;
    void EndFrame() override;

    void InitRsc();
    void ReleaseRsc() { ReleaseTarget(); }
    bool IsCaptured() const { return m_bCaptured; }
    // The capture is shared: it runs while any of its users wants it.
    void SetUsedBy(const void* p_pkUser, bool p_bOn);

private:
    bool m_bCaptured = false;
    std::vector<const void*> m_vpkUsers;
};

class CFXTextureFilterSubSampler : public CFXTextureFilter
{
public:
    explicit CFXTextureFilterSubSampler(int32_t p_iKind) : m_iKind(p_iKind) {}

    void Init() override { InitRsc(); }
    void Done() override;
    void OnResetRelease() override { ReleaseRsc(); }
    void OnResetRecreate() override { InitRsc(); }
    void Apply() override;

    void InitRsc();
    void ReleaseRsc();
    // Before the chain starts only stores; then keeps, refills in place or
    // rebuilds the buffer as the values changed. Ranges stay within 0..64.
    void SetBlurRange(int32_t p_iRange, float p_fStrength);
    void CreateBlurVB(int32_t p_iSize, int32_t p_iRange, float p_fStrength);

    int32_t GetKind() const { return m_iKind; }
    int32_t GetBlurRange() const { return m_iRange; }
    float GetBlurStrength() const { return m_fStrength; }
    CPostFxQuads* GetBlurQuads() const { return m_pxQuads.get(); }

private:
    int32_t m_iKind;
    int32_t m_iRange = 0;
    float m_fStrength = 0.0f;
    // The radius argument the buffer was built with, for refills.
    int32_t m_iBuiltRadius = 0;
    std::unique_ptr<CPostFxQuads> m_pxQuads;
};

}  // namespace Vesk
