#pragma once
// COcclusionRenderer: at the end of a pass, shows objects hidden behind
// others through the stencil marks the material renderer left: a tiled mask
// texture for the high mark, translucent fills for mark C and the eight
// group marks while the highlight switch is on.
#include "veskCore/veskModule.h"
#include "veskCore/veskOcclusionQuads.h"

#include "yem/yRefPtr.h"

#include <cstdint>

namespace Vesk {

class CDirectGraphics;
class CDXGVStream;
class CMaterialMgr;
class CMaterialRenderer;

class COcclusionRenderer : public CModule
{
    VESK_MODULE_ID("Vesk::COcclusionRenderer", "OCCRND")

public:
    static constexpr const char* kpkLogChannel = "VeskGfx.OcclusionRenderer";
    static constexpr const char* kpkMaskTexture = "Misc\\HiddenFXMask.tga";
    static constexpr uint32_t kiDefaultFill = 0x6FFFFFFFu;

    COcclusionRenderer();
    ~COcclusionRenderer() override;

    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "OcclusionRenderer"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    void PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    bool TestCooperativeLevel() override { return true; }

    void InitResources();
    void PresentMarks();
    CDXGVStream* GetScreenStream() const { return m_xStream.Get(); }
    int32_t GetMaskMaterial() const { return m_iMaskMaterial; }

    uint32_t m_iFillColour = kiDefaultFill;
    // Written by the client's script function and the cut-scene player.
    bool m_bHighlight = false;

private:
    void DrawQuad(const COccVertex (&p_kraxQuad)[4]);
    void DrawFill(CMaterialRenderer& p_rxRenderer, uint32_t p_iColour);

    CModuleRef<CMaterialRenderer> m_xRenderer;
    CModuleRef<CMaterialMgr> m_xMaterials;
    CModuleRef<CDirectGraphics> m_xDevice;
    int32_t m_iMaskMaterial = -1;
    YRefPtr<CDXGVStream> m_xStream;
};

}  // namespace Vesk
