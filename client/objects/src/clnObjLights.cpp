// The light objects ("LGHT") as the light renderer's lights of the frame.
// Their attributes come from the server and are checked here.
#include "clnObjLights.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "veskCore/veskCamera.h"
#include "veskCore/veskLightRenderer.h"
#include "zem/zemAttribs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Lights with a shorter range are left out by ObjLightRange() and never reach the renderer.
constexpr float kfObjLightMinRange = 0.1f;

// The range is written even when the answer is false, so callers may use it only after true. The
// finite test also keeps infinity out, which the comparison alone would let through.
bool ObjLightRange(ZEM::CAttribs& p_rxAttribs, float& po_rfRange)
{
    po_rfRange = p_rxAttribs.GetValueFloat(YStr("range"));
    return std::isfinite(po_rfRange) && po_rfRange >= kfObjLightMinRange;
}

// Turns NaN and infinity into 0 for the attenuation and cone values; negative values pass
// unchanged.
float ObjLightFloat(ZEM::CAttribs& p_rxAttribs, const char* p_pkKey)
{
    const float fValue = p_rxAttribs.GetValueFloat(YStr(p_pkKey));
    return std::isfinite(fValue) ? fValue : 0.0f;
}

uint32_t ObjLightColor(ZEM::CAttribs& p_rxAttribs, const char* p_pkKey)
{
    return cln::ParseLightColor(p_rxAttribs.GetValue(YStr(p_pkKey)).c_str());
}

// The reach box (the local box grown by the range on every side) must lie
// in view and within the view depth.
bool ObjLightInReach(const CObj& p_krObj, float p_fRange, cln::IObjRenderEnv& p_rxEnv)
{
    const Vesk::CCameraView* pkView = p_rxEnv.GetCameraView();
    // Without a camera view nothing counts as in reach, so point and spot lights are skipped while
    // directional ones are still added.
    if (pkView == nullptr) {
        return false;
    }
    const Vec3 vPos = p_krObj.GetPos();
    const Vec3& krvOrigin = p_krObj.GetBoxOrigin();
    const Vec3& krvSize = p_krObj.GetSize();
    // The box is given as a corner and a size. The corner moves out by one range, so the size must
    // grow by two: size 2 with range 10 becomes 22. Only the position is applied to the local box,
    // not the rotation.
    const Vesk::CAABox xReach(
        Vec3(krvOrigin.x + vPos.x - p_fRange, krvOrigin.y + vPos.y - p_fRange, krvOrigin.z + vPos.z - p_fRange),
        Vec3(krvSize.x + 2.0f * p_fRange, krvSize.y + 2.0f * p_fRange, krvSize.z + 2.0f * p_fRange));
    const float fDepth = p_rxEnv.GetViewDepth();
    const float fDistance = pkView->GetViewDistance(xReach, fDepth);
    return fDistance >= 0.0f && fDistance <= fDepth;
}

}  // namespace

namespace cln {

uint32_t ParseLightColor(const char* p_pkText)
{
    int iRed = 0;
    int iGreen = 0;
    int iBlue = 0;
    // Fewer than three numbers, as in "255 0", give white rather than a partly read colour.
    if (p_pkText == nullptr || std::sscanf(p_pkText, "%d %d %d", &iRed, &iGreen, &iBlue) != 3) {
        return 0xFFFFFFFFu;
    }
    // Clamping keeps a component from spilling into its neighbour's bits: "300 -5 16" becomes 255,
    // 0, 16 and thus 0xFFFF0010.
    const auto Clamp = [](int p_iValue) { return static_cast<uint32_t>(std::clamp(p_iValue, 0, 255)); };
    return 0xFF000000u | Clamp(iRed) << 16 | Clamp(iGreen) << 8 | Clamp(iBlue);
}

ELightKind LightKindOf(const YStr& p_krType)
{
    if (p_krType == "pos") {
        return ELightKind::Point;
    }
    if (p_krType == "dir") {
        return ELightKind::Directional;
    }
    return p_krType == "spot" ? ELightKind::Spot : ELightKind::None;
}

Vec3 LightDirection(const Quat& p_krxRot, float p_fLength)
{
    // VecRotateU turns by the conjugate: conjugating first turns by the
    // rotation itself.
    Vec3 vDir(p_fLength, 0.0f, 0.0f);
    Quat(-p_krxRot.x, -p_krxRot.y, -p_krxRot.z, p_krxRot.w).VecRotateU(vDir);
    return vDir;
}

}  // namespace cln

// False comes only from a refusal by the renderer's add calls. A light skipped for its kind, range
// or reach returns true, so that UpdateLights() goes on to the next one. The object must have
// attributes, since they are dereferenced unchecked; UpdateLights() sees to that.
bool CObjMgr::AddObjLight(Vesk::CLightRenderer& p_rxLights, CObj& p_rxObj, cln::IObjRenderEnv& p_rxEnv)
{
    ZEM::CAttribs& rxAttribs = *p_rxObj.GetAttribs();
    const cln::ELightKind eKind = cln::LightKindOf(rxAttribs.GetValue(YStr("type")));
    const uint32_t dwDiffuse = ObjLightColor(rxAttribs, "diffuse");
    const uint32_t dwSpecular = ObjLightColor(rxAttribs, "specular");
    float fRange = 0.0f;
    switch (eKind) {
    case cln::ELightKind::Point:
        // The range check must come first, because it fills fRange for the reach box.
        if (!ObjLightRange(rxAttribs, fRange) || !ObjLightInReach(p_rxObj, fRange, p_rxEnv)) {
            return true;
        }
        return p_rxLights.AddClusteredLight(p_rxObj.GetPos(), fRange, ObjLightColor(rxAttribs, "ambient"), dwDiffuse,
                                            dwSpecular, ObjLightFloat(rxAttribs, "attenuation_const"),
                                            ObjLightFloat(rxAttribs, "attenuation_linear"),
                                            ObjLightFloat(rxAttribs, "attenuation_squared"));
    case cln::ELightKind::Directional:
        // No range or reach test here: the light has a direction but no position, so the camera's
        // place does not matter.
        return p_rxLights.AddDirectionalLight(cln::LightDirection(p_rxObj.GetRot(), 1.0f), dwDiffuse, dwSpecular);
    case cln::ELightKind::Spot:
        if (!ObjLightRange(rxAttribs, fRange) || !ObjLightInReach(p_rxObj, fRange, p_rxEnv)) {
            return true;
        }
        return p_rxLights.AddSpotLight(p_rxObj.GetPos(), cln::LightDirection(p_rxObj.GetRot(), 1.0f), fRange, dwDiffuse,
                                       dwSpecular, ObjLightFloat(rxAttribs, "attenuation_const"),
                                       ObjLightFloat(rxAttribs, "attenuation_linear"),
                                       ObjLightFloat(rxAttribs, "attenuation_squared"),
                                       ObjLightFloat(rxAttribs, "inner_cone"), ObjLightFloat(rxAttribs, "outer_cone"));
    case cln::ELightKind::None:
        break;
    }
    return true;
}

void CObjMgr::UpdateLights()
{
    if (m_pxLightRenderer == nullptr) {
        return;
    }
    // The list is filled anew on each call, so lights that were hidden or moved since the last one
    // leave nothing behind.
    m_pxLightRenderer->ClearLights();
    cln::IObjRenderEnv& rxEnv = cln::ObjRenderEnv();
    // When the renderer runs full, the order of m_vpxLights decides which lights are kept.
    for (CObj* pxObj : m_vpxLights) {
        if (pxObj->GetVisibleMask() == 0 || pxObj->GetAttribs() == nullptr) {
            continue;
        }
        // A full list ends the walk for this frame.
        if (!AddObjLight(*m_pxLightRenderer, *pxObj, rxEnv)) {
            return;
        }
    }
}
