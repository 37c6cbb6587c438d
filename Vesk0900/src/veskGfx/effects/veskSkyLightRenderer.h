#pragma once
// The sky renderer that lights the scene: each frame, before the light
// renderer sets up its lights, it gives it the sky's ambient colour and the
// sun light (colours from the sky colour table, direction from the sky
// manager's sun). It draws no sky dome, sprites or clouds.
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskSkyModules.h"
#include "veskGfx/effects/veskSkyMgr.h"

#include "yem/yVec.h"

namespace Vesk {

// The direction the sun light travels for the sky manager's sun direction:
// the sun direction negated, its z held below -0.3 so the light always
// comes from above, normalised.
Vec3 SkySunLightDirection(const Vec3& p_krvSun);

class CSkyLightRenderer : public CSkyRenderer
{
public:
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    void PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;

    // The scene ambient colour and the sun light from the sky; nothing
    // unless the light renderer has started.
    static void LightFromSky(CSkyMgr& p_rxSky, CLightRenderer& p_rxLights);

private:
    CModuleRef<CSkyMgr> m_xSky;
    CModuleRef<CLightRenderer> m_xLights;
};

}  // namespace Vesk
