// Simple shadows: quads that the frame's drawn objects and the shown
// trees cast on the ground, thrown away from the sun, where shadow maps do
// not cover them.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjDebris.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "yem/yFourCC.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cmath>

namespace {

// This scales the squared view depth, so as a plain distance the limit is 0.9 of the depth: with a
// depth of 100, corners count up to 90 away.
constexpr float kfSimpleShadowFarShare = 0.81f;
constexpr float kfSimpleShadowStretch = 0.3f;
constexpr float kfSimpleShadowMinHeight = 2.0f;
constexpr float kfSimpleShadowTreeLift = 0.2f;
constexpr float kfSimpleShadowTreeHalf = 4.0f;
// The root of this, about 3.16, is the height used for trees, matching the root that objects get
// from their box edge.
constexpr float kfSimpleShadowTreeHeightSq = 10.0f;
// Trees past this index of their cell are dropped beyond the third tree
// LOD distance.
constexpr int32_t kiSimpleShadowNearTrees = 14;

float SimpleShadowDistSq(const Vec3& p_krvA, const Vec3& p_krvB)
{
    const float fX = p_krvA.x - p_krvB.x;
    const float fY = p_krvA.y - p_krvB.y;
    const float fZ = p_krvA.z - p_krvB.z;
    return fX * fX + fY * fY + fZ * fZ;
}

// Away from the sun on the ground; zero when the sun stands straight up or
// there is no sky.
Vec3 SimpleShadowSun(cln::IObjRenderEnv& p_rxEnv)
{
    Vec3 vSun;
    if (!p_rxEnv.GetSunDirection(vSun)) {
        return Vec3(0.0f, 0.0f, 0.0f);
    }
    const float fLength = std::sqrt(vSun.x * vSun.x + vSun.y * vSun.y);
    // The negated test also catches a length that is not a number. The zero vector returned here
    // makes every shift in SimpleShadowStretch zero, so the quad stays under its caster.
    if (!(fLength > 0.0f) || !std::isfinite(fLength)) {
        return Vec3(0.0f, 0.0f, 0.0f);
    }
    // Only the ground part is normalised: a sun at (3, 4, 5) has a ground length of 5 and gives
    // (-0.6, -0.8, 0).
    return Vec3(-vSun.x / fLength, -vSun.y / fLength, 0.0f);
}

// Each corner moves away from the centre along the sun, by how far it
// already lies that way.
void SimpleShadowStretch(Vec3 (&p_ravCorners)[4], const Vec3& p_krvSun, float p_fHeight)
{
    Vec3 vCentre(0.0f, 0.0f, 0.0f);
    for (const Vec3& krvCorner : p_ravCorners) {
        vCentre.x += krvCorner.x * 0.25f;
        vCentre.y += krvCorner.y * 0.25f;
        vCentre.z += krvCorner.z * 0.25f;
    }
    for (Vec3& rvCorner : p_ravCorners) {
        const float fAlong = (rvCorner.x - vCentre.x) * p_krvSun.x + (rvCorner.y - vCentre.y) * p_krvSun.y +
                             (rvCorner.z - vCentre.z) * p_krvSun.z;
        // Corners on the sun's side have a negative fAlong and stay put, so the quad grows only
        // away from the sun. With the sun vector (1, 0, 0), a height of 3.16 and a corner 4 beyond
        // the centre, the shift is 4 * 3.16 * 0.3, about 3.8.
        const float fShift = std::max(0.0f, fAlong) * p_fHeight * kfSimpleShadowStretch;
        rvCorner.x += p_krvSun.x * fShift;
        rvCorner.y += p_krvSun.y * fShift;
        rvCorner.z += p_krvSun.z * fShift;
    }
}

}  // namespace

bool CObjMgr::SimpleShadowsWanted()
{
    // The setup is read again on each call and kept in members, so this question also refreshes
    // the object manager's shadow state.
    m_xShadow = cln::ObjRenderEnv().GetShadowSetup();
    m_xSettings.m_bSimpleShadows = m_xShadow.m_bExists && m_xShadow.m_iComplexity == 1 && !m_xShadow.m_bEnable;
    // Quads are wanted in two cases: complexity 1 with the shadow maps off, or shadow maps that
    // are on but leave some object types out.
    return m_xSettings.m_bSimpleShadows || (m_xShadow.m_bEnable && !m_xShadow.m_bAllObjShadows);
}

// The list holds bare object pointers, so every way out empties it and none is carried into the
// next call. The wanted test stands first so that the settings are refreshed even when the list is
// empty.
void CObjMgr::RenderSimpleShadows()
{
    if (!SimpleShadowsWanted() || m_vpxSimpleShadows.empty()) {
        m_vpxSimpleShadows.clear();
        return;
    }
    if (m_pxDebris == nullptr) {
        if (!m_bDebrisAbsentLogged) {
            m_bDebrisAbsentLogged = true;
            ZEM::LogPrint(cln::kpkObjMgrChannel, kiLogInfo, "The debris renderer is absent: no simple shadows");
        }
        m_vpxSimpleShadows.clear();
        return;
    }
    cln::IObjRenderEnv& rxEnv = cln::ObjRenderEnv();
    const float fDepth = rxEnv.GetViewDepth();
    const float fFarSq = kfSimpleShadowFarShare * fDepth * fDepth;
    const Vec3 vEye = rxEnv.GetCameraEye();
    const Vec3 vSun = SimpleShadowSun(rxEnv);
    for (CObj* pxObj : m_vpxSimpleShadows) {
        const Vesk::COBox xBox = pxObj->GetOBox();
        const Vec3& krvUp = xBox.m_avEdge[2];
        const float fEdge = std::sqrt(krvUp.x * krvUp.x + krvUp.y * krvUp.y + krvUp.z * krvUp.z);
        // An edge of 8 gives the root of 4, which is 2 and just passes the size test below; an
        // edge of 6 gives about 1.73 and fails it.
        const float fHeight = std::sqrt(std::max(0.5f * fEdge, kfSimpleShadowMinHeight));
        Vec3 avCorners[4];
        bool bNear = false;
        for (int32_t k = 0; k < 4; ++k) {
            avCorners[k] = xBox.GetCorner(k);
            // One corner within range is enough to keep the whole quad.
            bNear = bNear || SimpleShadowDistSq(avCorners[k], vEye) <= fFarSq;
        }
        const uint32_t dwType = pxObj->GetType();
        const bool bAlways = dwType == FourCCCode("CHTR") || dwType == FourCCCode("ANML");
        // The two types named above skip the size test but not the range test. The negated
        // comparison also drops a height that is not a number.
        if (!bNear || (!bAlways && !(fHeight >= kfSimpleShadowMinHeight))) {
            continue;
        }
        SimpleShadowStretch(avCorners, vSun, fHeight);
        m_pxDebris->AddShadowQuad(avCorners);
    }
    RenderTreeShadows(rxEnv, vEye, vSun);
    // Object and tree quads are gathered first and flushed together, so this has to follow
    // RenderTreeShadows.
    m_pxDebris->FlushShadowQuads();
    m_vpxSimpleShadows.clear();
}

// Uses m_pxDebris unchecked; RenderSimpleShadows has already returned if it is null.
void CObjMgr::RenderTreeShadows(cln::IObjRenderEnv& p_rxEnv, const Vec3& p_krvEye, const Vec3& p_krvSun)
{
    float fTreeLod2 = 0.0f;
    m_vxShadowTrees.clear();
    if (!p_rxEnv.GetShadowTrees(m_vxShadowTrees, fTreeLod2)) {
        return;
    }
    const float fHeight = std::sqrt(kfSimpleShadowTreeHeightSq);
    for (const cln::TObjShadowTree& krTree : m_vxShadowTrees) {
        if (krTree.m_iState != 2 && krTree.m_iState != 3) {
            continue;
        }
        // The lift keeps the quad 0.2 above the tree's own position, and the distance below is
        // measured from the lifted point.
        const Vec3 vPos(krTree.m_vPos.x, krTree.m_vPos.y, krTree.m_vPos.z + kfSimpleShadowTreeLift);
        // Not "<=": a distance that is not a number is dropped too.
        if (krTree.m_iIndex > kiSimpleShadowNearTrees &&
            !(SimpleShadowDistSq(vPos, p_krvEye) <= fTreeLod2 * fTreeLod2)) {
            continue;
        }
        const float fH = kfSimpleShadowTreeHalf;
        Vec3 avCorners[4] = {Vec3(vPos.x - fH, vPos.y - fH, vPos.z), Vec3(vPos.x + fH, vPos.y - fH, vPos.z),
                             Vec3(vPos.x - fH, vPos.y + fH, vPos.z), Vec3(vPos.x + fH, vPos.y + fH, vPos.z)};
        SimpleShadowStretch(avCorners, p_krvSun, fHeight);
        m_pxDebris->AddShadowQuad(avCorners);
    }
}
