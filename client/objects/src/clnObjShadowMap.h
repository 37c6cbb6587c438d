#pragma once
// The shadow-map pass's choices that stand on their own: which types cast,
// which terrain blocks hold the casters under a receiver polygon, and how
// far a candidate lies from the camera's upright plane.
#include "clnObjects/clnObjRenderIf.h"
#include "veskGfx/landscape/win/veskScapeShadowMaps.h"
#include "yem/yRect.h"

#include <cstdint>

namespace cln {

constexpr float kfShadowBlockSize = 32.0f;

// The pass's debug switches, kept for the program's life and registered
// with the tweak hub ("ShadowTweaks", "DebugHelper") on the pass's first
// call.
struct TShadowMapTweaks
{
    bool m_bSkip = false;
    bool m_bInvertClipping = false;
    bool m_bClipping = true;
};
TShadowMapTweaks& ShadowMapTweaks();

// Without "AllObjShadows" only "BLDG" and "DCCO", with "BigObjShadows"
// also "ANML" and "VHCL".
bool ShadowMapTypeCasts(uint32_t p_dwType, bool p_bAllObjShadows, bool p_bBigObjShadows);
// The blocks (inclusive) covering the polygon, the reference point and the
// eye, one more on each side, held to the map's own blocks; false for an
// empty map.
bool ShadowCasterBlocks(const Vesk::TShadowMapRecord& p_krRecord, const Vec3& p_krvEye, int32_t p_iMapWidth,
                        int32_t p_iMapHeight, YRct& po_rxBlocks);
// The squared distance from the plane through the eye (at the look-at
// height), standing upright across the horizontal view direction.
float ShadowPlaneDistSq(const TObjCameraFrame& p_krCamera, const Vec3& p_krvPoint);

}  // namespace cln
