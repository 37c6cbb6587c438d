// The level editor's light helpers: each light object's reach and
// direction as debug shapes in its colour.
#include "clnObjLights.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "zem/zemAttribs.h"

#include <cmath>

namespace {

// A directional light has no range to show, so its line gets this fixed length in world units.
constexpr float kfLightHelperDirLength = 32.0f;

// A value that is not finite becomes 0, so no NaN or infinity reaches the debug shapes.
float LightHelperFloat(ZEM::CAttribs& p_rxAttribs, const char* p_pkKey)
{
    const float fValue = p_rxAttribs.GetValueFloat(YStr(p_pkKey));
    return std::isfinite(fValue) ? fValue : 0.0f;
}

}  // namespace

void CObjMgr::RenderLightHelpers()
{
    if (!ShowLightHelpers()) {
        return;
    }
    cln::IObjRenderEnv& rxEnv = cln::ObjRenderEnv();
    for (CObj* pxObj : m_vpxLights) {
        ZEM::CAttribs* pxAttribs = pxObj->GetAttribs();
        // The attributes are dereferenced below, so objects without them must be skipped here,
        // along with hidden ones.
        if (pxObj->GetType() != kdwTypeLight || pxObj->GetVisibleMask() == 0 || pxAttribs == nullptr) {
            continue;
        }
        const uint32_t dwColor = cln::ParseLightColor(pxAttribs->GetValue(YStr("diffuse")).c_str());
        // Taken without the minimum that AddObjLight() demands, so a light too short to be
        // rendered still gets its helper.
        const float fRange = LightHelperFloat(*pxAttribs, "range");
        const Vec3 vPos = pxObj->GetPos();
        switch (cln::LightKindOf(pxAttribs->GetValue(YStr("type")))) {
        case cln::ELightKind::Point:
            rxEnv.DrawDebugCircle(vPos, fRange, dwColor);
            break;
        case cln::ELightKind::Directional: {
            const Vec3 vDir = cln::LightDirection(pxObj->GetRot(), kfLightHelperDirLength);
            rxEnv.DrawDebugLine(vPos, Vec3(vPos.x + vDir.x, vPos.y + vDir.y, vPos.z + vDir.z), dwColor);
            break;
        }
        case cln::ELightKind::Spot:
            // The cone takes the object's rotation itself, whereas the line above needs a
            // direction vector.
            rxEnv.DrawDebugCone(vPos, pxObj->GetRot(), LightHelperFloat(*pxAttribs, "outer_cone"), fRange, dwColor);
            break;
        case cln::ELightKind::None:
            break;
        }
    }
}
