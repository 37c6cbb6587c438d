#pragma once
// What the terrain renderer asks of the shadow module ("SHADOW"): the light
// camera, caster boxes and landscape map of one shadow-map slot, and the
// receiving of the map while the pages are drawn; the forest asks whether
// objects cast shadows. The shadow module of the
// world-effects subsystem offers this face; a "SHADOW" module without it is
// skipped by the terrain renderer with a log line. The object manager's
// shadow-map pass reads the settings and slot records below.
#include "veskCore/veskBox.h"
#include "yem/yMat.h"
#include "yem/yVec.h"

#include <cstdint>

namespace Vesk {

class CCameraView;

// A shadow-map slot's record: the receiver polygon, the reference point
// and the light's frustum (null while the slot has none).
struct TShadowMapRecord
{
    int32_t m_iPoints = 0;
    const Vec3* m_pkvPoints = nullptr;
    float m_fRefX = 0.0f;
    float m_fRefY = 0.0f;
    const CCameraView* m_pkLightFrustum = nullptr;
};

// The settings the object passes read.
struct TShadowSettings
{
    float m_fMaxDistance = 0.0f;
    bool m_bAllObjShadows = false;
    bool m_bBigObjShadows = false;
    bool m_bObjShadowed = false;
    int32_t m_iComplexity = 0;
};

class IScapeShadowMaps
{
public:
    static constexpr int32_t kiModeCasterBoxes4 = 4;

    virtual ~IScapeShadowMaps() = default;

    // Setting "Enable".
    virtual bool IsShadowEnabled() const = 0;
    // The mode word; 4 makes caster boxes 4 units high.
    virtual int32_t GetShadowMode() const = 0;
    // Whether the landscape is drawn into the map.
    virtual bool WantsLandscapeInMap() const = 0;
    // Whether objects (the forest's trees too) are drawn into the map; a
    // module that does not say draws none.
    virtual bool WantsObjectShadows() const { return false; }
    // Whether casters are drawn into the map in their normal mode rather
    // than the object renderer's caster mode; a module that does not say
    // takes the caster mode.
    virtual bool WantsNormalCasters() const { return false; }
    // The slot of shadow map p_iMap, made on first use; -2 for none.
    virtual int32_t GetShadowMapSlot(int32_t p_iMap, int32_t p_iParam) = 0;
    // The two light vectors kept in the slot.
    virtual void GetLightVectors(int32_t p_iSlot, Vec3 (&po_ravLight)[2]) const = 0;
    virtual void SetLightCamera(int32_t p_iSlot, const Vec3 (&p_kravLight)[2], const Mat4& p_krxView,
                                const Mat4& p_krxProjection) = 0;
    virtual void BeginCasters(int32_t p_iSlot) = 0;
    virtual void AddCasterBox(const CAABox& p_krBox, int32_t p_iSlot) = 0;
    virtual void EndCasters(int32_t p_iSlot) = 0;
    virtual void ComputeLightFrustum(int32_t p_iSlot) = 0;
    // The next depth pass starts from a cleared map; without it the pass
    // draws over the last frame's casters.
    virtual void RequestUpdate(int32_t p_iSlot, int32_t p_iUnused)
    {
        (void)p_iSlot;
        (void)p_iUnused;
    }
    // False when the map cannot be drawn into now.
    virtual bool BeginShadowMapRender(int32_t p_iSlot, float p_fDepthBias) = 0;
    virtual void EndShadowMapRender() = 0;
    // Renders the slot's shadow on the landscape before the pages.
    virtual void RenderLandscapeShadow(int32_t p_iSlot) = 0;
    // Mode 1: the map on stage 2 for the whole page pass; mode 2: the map
    // bound for a second draw of each page.
    virtual void BeginShadowReceive(int32_t p_iMode, int32_t p_iSlot) = 0;
    virtual void EndShadowReceive() = 0;

    // "MaxDistance", "AllObjShadows", "BigObjShadows", "ObjShadowed",
    // "Complexity"; a module that does not say has them all off.
    virtual TShadowSettings GetShadowSettings() const { return TShadowSettings(); }
    // False while the slot has no record.
    virtual bool GetShadowMap(int32_t p_iSlot, TShadowMapRecord& po_rxRecord) const
    {
        (void)p_iSlot;
        (void)po_rxRecord;
        return false;
    }
    // Puts the slot's light camera on the device for the next draws.
    virtual void ApplyLightCamera(int32_t p_iSlot) { (void)p_iSlot; }
};

}  // namespace Vesk
