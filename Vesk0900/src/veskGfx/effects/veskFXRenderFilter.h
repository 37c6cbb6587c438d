#pragma once
// Screen render filters: drawn into the current render target at the end of
// a chain's present pass, from the outputs of texture filters. The texture
// quad lays a texture over a rectangle (the bloom overlay); the mirage
// shimmers the captured screen around heat sources.
#include "veskGfx/effects/veskFXTextureFilter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {

class CFXRenderFilter : public YRefCounted
{
public:
    static constexpr int32_t kiInputs = 8;

    ~CFXRenderFilter() override = default;

    virtual void Init() { InitRsc(); }
    virtual void Done();
    virtual void OnResetRelease() { ReleaseRsc(); }
    virtual void OnResetRecreate() { InitRsc(); }
    virtual void Render() {}
    virtual void EndFrame() {}
    virtual bool IsEnabled() const { return m_bEnabled; }
    virtual void ReleaseRsc() {}
    virtual void InitRsc() {}

    void SetTexture(int32_t p_iInput, CFXTextureFilter* p_pxFilter);
    CFXTextureFilter* GetInput(int32_t p_iInput) const;
    void SetOwner(CFXPostEffects* p_pxOwner) { m_pxOwner = p_pxOwner; }
    CFXPostEffects* GetOwner() const { return m_pxOwner; }
    void SetEnabled(bool p_bOn) { m_bEnabled = p_bOn; }

protected:
    CFXRenderFilter() = default;
    CPostFxDevice* Device() const;
    // Input n's output this frame, null when none.
    CDXGTexture* InputTexture(int32_t p_iInput) const;

private:
    CFXPostEffects* m_pxOwner = nullptr;
    YRefPtr<CFXTextureFilter> m_axInputs[kiInputs];
    bool m_bEnabled = true;
};

class CFXRenderFilterTextureQuad : public CFXRenderFilter
{
public:
    void Render() override;
    void ReleaseRsc() override { m_pxQuad.reset(); }
    void InitRsc() override;
    virtual void SetTextureFactor(uint32_t p_iColour) { m_iFactor = p_iColour; }

    // An empty rectangle covers the whole render target.
    void SetRect(const SScreenRect& p_krRect) { m_xRect = p_krRect; }
    void SetTexCoords(float p_fLeftU, float p_fRightU, float p_fTopV, float p_fBottomV);
    // The bloom's states: the texture times the factor added to the screen.
    void SetAdditive(bool p_bOn) { m_bAdditive = p_bOn; }
    uint32_t GetTextureFactor() const { return m_iFactor; }
    bool HasQuad() const { return m_pxQuad != nullptr; }

private:
    SScreenRect m_xRect = {0, 0, 0, 0};
    float m_afUV[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    uint32_t m_iFactor = 0xffffffffu;
    bool m_bAdditive = false;
    std::unique_ptr<CPostFxQuads> m_pxQuad;
};

// A full-screen quad through the stencil mask: the fog-of-war overlay over
// the marked pixels.
class CFXRenderFilterStencilOverdraw : public CFXRenderFilter
{
public:
    void Render() override;
    void ReleaseRsc() override { m_pxQuad.reset(); }
    void InitRsc() override;

    void SetColour(uint32_t p_iColour) { m_iColour = p_iColour; }
    void SetOwnStates(bool p_bOn) { m_bOwnStates = p_bOn; }
    void SetMaterialFlags(uint64_t p_iFlags) { m_iMaterialFlags = p_iFlags; }
    // Null: the material renderer's own list.
    void SetStateList(const CRenderStateList* p_pkStates) { m_pkStates = p_pkStates; }
    uint32_t GetColour() const { return m_iColour; }
    uint64_t GetMaterialFlags() const { return m_iMaterialFlags; }
    const CRenderStateList* GetStateList() const { return m_pkStates; }
    bool HasQuad() const { return m_pxQuad != nullptr; }

private:
    uint32_t m_iColour = 0xffffffffu;
    bool m_bOwnStates = false;
    uint64_t m_iMaterialFlags = 0;
    const CRenderStateList* m_pkStates = nullptr;
    std::unique_ptr<CPostFxQuads> m_pxQuad;
};

// A tint over the screen, modulated by slowly moving noise.
class CFXRenderFilterFogOverlay : public CFXRenderFilter
{
public:
    static constexpr uint32_t kiDefaultTint = 0x00101010u;

    void Render() override;
    void ReleaseRsc() override { m_pxGrid.reset(); }
    void InitRsc() override;

    // Its alpha is the tint's strength.
    void SetColour(uint32_t p_iTint) { m_iTint = p_iTint; }
    uint32_t GetColour() const { return m_iTint; }
    void SetStateDescription(const CRenderStateList* p_pkStates) { m_pkExtraStates = p_pkStates; }
    const SFogGridSize& GetGridSize() const { return m_xSize; }
    const std::vector<float>& GetValues() const { return m_vfValues; }
    const std::vector<int32_t>& GetPhases() const { return m_viPhases; }
    const std::vector<SScreenVertex>& GetVertices() const { return m_vxVertices; }
    bool HasGrid() const { return m_pxGrid != nullptr; }

private:
    void Update();

    uint32_t m_iTint = kiDefaultTint;
    const CRenderStateList* m_pkExtraStates = nullptr;
    SFogGridSize m_xSize = {0, 0};
    std::vector<float> m_vfValues;
    std::vector<int32_t> m_viPhases;
    std::vector<SScreenVertex> m_vxVertices;
    std::unique_ptr<CPostFxQuads> m_pxGrid;
};

// A heat source of one frame; the value is not used by the filter.
struct SMirageSourceRecord
{
    Vec3 m_vPos;
    float m_fHeight;
    int32_t m_iValue;
};

class CFXRenderFilterMirage : public CFXRenderFilter
{
public:
    void Render() override;
    void ReleaseRsc() override;
    void InitRsc() override;

    // The filter owns the records it is given.
    void AddSource(std::unique_ptr<SMirageSourceRecord> p_pxSource);
    void RemoveSource(const SMirageSourceRecord* p_pkSource);
    int32_t NumSources() const { return static_cast<int32_t>(m_vxSources.size()); }
    void SetDebug(bool p_bOn) { m_bDebug = p_bOn; }
    bool IsDebug() const { return m_bDebug; }

private:
    // False when the stream took no more.
    bool DrawSource(CPostFxDevice& p_rxDevice, const SMirageSourceRecord& p_krSource, const Vec3& p_krvEye,
                    float p_fWidth, float p_fHeight, float p_fSeconds);

    std::vector<std::unique_ptr<SMirageSourceRecord>> m_vxSources;
    uint32_t m_iColour = 0xffffffffu;
    bool m_bStream = false;
    bool m_bDebug = false;
};

}  // namespace Vesk
