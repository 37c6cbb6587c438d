#pragma once
// The sky renderer's state lists, made from the material manager's
// built-in lists: the dome's, built once at start-up, and the closing one
// its frame ends with.
#include "veskCore/veskMaterialPresets.h"
#include "veskCore/veskRenderStateList.h"

namespace Vesk {

// Depth tested but not written, no blending, alpha test, fog, culling or
// specular, stage 2 off; stage 0 modulates texture and specular, stage 1
// blends the current colour toward the diffuse by the current alpha.
void SkyDomeStates(const CMaterialPresets& p_krPresets, CRenderStateList& po_rxList);

// The fog the light and fog pass left: on when it switched the fog on,
// else off (the dome pass turned it off).
const CRenderStateList& SkyClosingStates(const CMaterialPresets& p_krPresets, bool p_bFogOn);

}  // namespace Vesk
