#pragma once
// The application's post-effect set-up: mirage and bloom configured on the
// first chain, the shared capture sized for the second, and the fog-of-war
// filters of the first chain, through the stencil or as a haze.
#include "veskCore/veskRenderStateList.h"
#include "veskGfx/effects/veskFXBloomMirage.h"
#include "veskGfx/effects/veskFXWaterReflect.h"
#include "veskGfx/veskPostFxSetup.h"

namespace Vesk {

inline constexpr uint64_t kiOverdrawFirstMode = 0x100;
inline constexpr uint64_t kiOverdrawLayerMode = 0x102;

// The stencil records are the material renderer's, one per fog layer; a
// layer beyond them gets none.
void SetUpPostEffects(const SPostFxSetup& p_krSetup, const CVeskConfig* p_pkConfig, CFXPostEffects& p_rxFirst,
                      CFXPostEffects& p_rxSecond, FXMirage& p_rxMirage, FXBlooming& p_rxBloom,
                      const CRenderStateList* p_pkStencilRecords, int32_t p_iStencilRecords);

// Switches the chain's fog-of-war filters (stencil overdraws and hazes) on
// or off and leaves the others; answers how many it switched.
int32_t SetFogFiltersEnabled(CFXPostEffects& p_rxChain, bool p_bOn);

// The pool switched on and the water reflection ('WRFL', 512) added to the
// second chain; "WaterSkyReflect" and "WaterReflectDebug" of "Rendering"
// set its sky and debug flags.
CFXWaterReflect* AddWaterReflection(CFXPostEffects& p_rxSecond, CScratchBufferPool& p_rxPool);

}  // namespace Vesk
