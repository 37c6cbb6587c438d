#pragma once
// CCulling: once per render pass, the rectangle of map cells the camera
// sees. The landscape-type renderers draw only the cells inside it.
#include "veskCore/veskCullingRect.h"
#include "veskCore/veskModule.h"

#include "yem/yRect.h"
#include "yem/yVec.h"

namespace Vesk {

class CDirectGraphics;

class CCulling : public CModule
{
    VESK_MODULE_ID("Vesk::CCulling", "CULLING")

public:
    CCulling();

    int32_t GetKind() const override { return MK_WorldData; }
    const char* GetName() const override { return "Culling"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    void OnPreRender(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;

    const YRct& GetVisibleRect() const { return m_xResult.m_xRect; }
    const Vec3& GetCornerPoint(int32_t p_iIndex) const { return m_xResult.m_avCornerPoints[p_iIndex & 3]; }
    float GetViewDistance() const { return m_xResult.m_fViewDistance; }

private:
    void ResetFields();

    CModuleRef<CDirectGraphics> m_xDevice;
    CCullInput m_xInput;
    CCullResult m_xResult;
};

}  // namespace Vesk
