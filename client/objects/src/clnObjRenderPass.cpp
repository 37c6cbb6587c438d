// The drawing half of the frame render: ghosts, the five object
// sub-passes with their day and night look and simple shadows, and the
// heat-haze points of the mirage effect.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "yem/yFourCC.h"

#include "clnObjects/clnGhost.h"
#include "veskCore/veskGeometry.h"

#include <algorithm>
#include <cmath>

using Vesk::operator-;

namespace {

// The two look bits exclude each other: RenderEntry sets one and clears the other.
constexpr uint32_t kdwObjPassDayLook = 0x100000;
constexpr uint32_t kdwObjPassNightLook = 0x20000;
constexpr int32_t kiObjPassSeeThrough = 0x8000;
constexpr int32_t kiObjPassNoCloth = 0x80000;
constexpr uint32_t kdwObjPassNoSimpleShadow = 0x80;
constexpr float kfObjPassMirageNear = 20.0f;
// How far ahead the sub-pass fetches its objects.
constexpr int32_t kiObjPassAhead = 6;

// What the sub-passes do by type: drawn as a dynamic mesh, may get a
// simple shadow, loses it with big-object shadows, takes the day and
// night look.
constexpr uint32_t kdwObjPassDynamic = 0x1;
constexpr uint32_t kdwObjPassShadowKind = 0x2;
constexpr uint32_t kdwObjPassBig = 0x4;
constexpr uint32_t kdwObjPassDayNight = 0x8;

// Turns the type into bits once per entry, which RenderEntry and AddSimpleShadow then test. HERO
// gives 0x3 and ANML 0x7. An unlisted type gives 0: it is still drawn, but not as dynamic and
// without a simple shadow.
uint32_t ObjPassTypeBits(uint32_t p_dwType)
{
    switch (p_dwType) {
    case FourCCCode("ANML"):
    case FourCCCode("VHCL"):
        return kdwObjPassDynamic | kdwObjPassShadowKind | kdwObjPassBig;
    case FourCCCode("CHTR"):
    case FourCCCode("HERO"):
    case FourCCCode("SHIP"):
        return kdwObjPassDynamic | kdwObjPassShadowKind;
    case FourCCCode("BLDG"):
    case FourCCCode("VGTN"):
    case FourCCCode("STON"):
    case FourCCCode("TREE"):
    case FourCCCode("FOOD"):
    case FourCCCode("WOOD"):
        return kdwObjPassShadowKind;
    case FourCCCode("DECO"):
    case FourCCCode("DCCO"):
        return kdwObjPassDayNight;
    default:
        return 0;
    }
}

float ObjPassDistance(const Vec3& p_krvA, const Vec3& p_krvB)
{
    const Vec3 vD = p_krvA - p_krvB;
    return std::sqrt(vD.x * vD.x + vD.y * vD.y + vD.z * vD.z);
}

// A coloured ghost put aside until the others are drawn. The pointer is borrowed from m_vpxGhosts,
// so that list must not change while these entries are in use.
struct TObjPassGhost
{
    cln::IObjGhost* m_pxGhost;
    uint32_t m_dwColor;
    float m_fDist;
    int32_t m_iLod;
};

}  // namespace

// Uncoloured ghosts are drawn at once, coloured ones afterwards from near to far under their own
// lighting. Ghosts need a valid player whose bit is set; unlike for objects, there is no rule for
// a missing player.
void CObjMgr::RenderGhosts(const Vec3& p_krvEye, int32_t p_iPlayer)
{
    cln::IObjRenderEnv& rxEnv = cln::ObjRenderEnv();
    std::vector<TObjPassGhost> vxColored;
    for (const std::unique_ptr<CGhost>& krGhost : m_vpxGhosts) {
        cln::IObjGhost* pxGhost = krGhost.get();
        const bool bSeen =
            p_iPlayer >= 0 && p_iPlayer < CObj::kiPlayers && ((pxGhost->GetVisibleMask() >> p_iPlayer) & 1) != 0;
        if (!bSeen) {
            continue;
        }
        const float fDist = ObjPassDistance(pxGhost->GetPos(), p_krvEye);
        CObj* pxObj = pxGhost->GetObj();
        int32_t iLod = pxObj != nullptr ? GetLODLevel(pxObj, fDist) : 4;
        // A ghost is not dropped for its distance: without an object, or when the object's level
        // is negative, it is drawn at level 4.
        iLod = iLod < 0 ? 4 : iLod;
        if (pxGhost->IsColored()) {
            vxColored.push_back({pxGhost, pxGhost->GetColor(), fDist, iLod});
        } else {
            pxGhost->Draw(iLod);
        }
    }
    if (vxColored.empty()) {
        return;
    }
    std::sort(vxColored.begin(), vxColored.end(),
              [](const TObjPassGhost& p_krA, const TObjPassGhost& p_krB) { return p_krA.m_fDist < p_krB.m_fDist; });
    // What was queued before is flushed first, so that the ghost lighting does not reach it.
    rxEnv.FlushRenderMgr();
    bool bFirst = true;
    uint32_t dwColor = 0;
    for (const TObjPassGhost& krGhost : vxColored) {
        // Lighting changes only when the colour differs from the ghost before, with a flush in
        // between. bFirst is needed because dwColor starts at 0, and a first ghost of that colour
        // would otherwise get no lighting.
        if (bFirst || krGhost.m_dwColor != dwColor) {
            if (!bFirst) {
                rxEnv.FlushRenderMgr();
            }
            rxEnv.SetGhostLighting(true, krGhost.m_dwColor);
            dwColor = krGhost.m_dwColor;
            bFirst = false;
        }
        krGhost.m_pxGhost->Draw(krGhost.m_iLod);
    }
    // The last colour's ghosts must be flushed while their lighting is still on; only then is it
    // switched off.
    rxEnv.FlushRenderMgr();
    rxEnv.SetGhostLighting(false, 0);
}

// Draws one run of the sorted list inside its own display pass and batch. SortRenderList must have
// run in this frame, since it sets the bounds read here.
void CObjMgr::RenderSubPass(int32_t p_iPass, double p_fTime, bool p_bEditor, bool p_bSequence, bool p_bDay)
{
    cln::IObjRenderEnv& rxEnv = cln::ObjRenderEnv();
    cln::IObjDisplayPasses* pxPasses = rxEnv.GetDisplayPasses();
    if (pxPasses != nullptr) {
        // Display passes are counted from 1, sub-passes from 0, so they run from 1 to 5.
        pxPasses->BeginPass(p_iPass + 1, "Render ObjMgr");
    }
    if (m_pxObjRenderer != nullptr) {
        m_pxObjRenderer->BeginBatch();
    }
    // The trees belong to sub-pass 3 and go ahead of its objects.
    if (p_iPass == 3) {
        rxEnv.RenderTrees();
        rxEnv.PreCacheMaterials(false);
    }
    // The list is sorted: the sub-pass is one run of it.
    const int32_t iEnd = m_aiSubPassStart[p_iPass + 1];
    for (int32_t i = m_aiSubPassStart[p_iPass]; i < iEnd; ++i) {
        if (i + kiObjPassAhead < iEnd) {
            m_vxRenderList[static_cast<size_t>(i + kiObjPassAhead)].m_pxObj->PrefetchForRender();
        }
        // Fetched in two steps: the object six entries ahead, its graphics three ahead, by which
        // time the object itself has been requested. Both tests stop at the end of this run.
        if (i + kiObjPassAhead / 2 < iEnd) {
            m_vxRenderList[static_cast<size_t>(i + kiObjPassAhead / 2)].m_pxObj->PrefetchGfxForRender();
        }
        RenderEntry(m_vxRenderList[static_cast<size_t>(i)], p_fTime, p_bEditor, p_bSequence, p_bDay);
    }
    // Done in the last sub-pass only, so flights move once a frame, and ahead of the flushes.
    if (p_iPass == 4) {
        m_xProjectiles.UpdateFlights();
    }
    if (m_pxObjRenderer != nullptr) {
        m_pxObjRenderer->FlushBatch();
    }
    // The queue is emptied before EndPass, so that what this sub-pass queued is drawn inside its
    // display pass.
    rxEnv.FlushRenderMgr();
    if (pxPasses != nullptr) {
        pxPasses->EndPass();
    }
}

// Sets the look, prepares the object for drawing and, if that succeeds, notes its shadow and level
// of detail.
void CObjMgr::RenderEntry(const TRenderEntry& p_krEntry, double p_fTime, bool p_bEditor, bool p_bSequence, bool p_bDay)
{
    CObj& rxObj = *p_krEntry.m_pxObj;
    const uint32_t dwType = rxObj.GetType();
    const uint32_t dwBits = ObjPassTypeBits(dwType);
    if ((dwBits & kdwObjPassDayNight) != 0 || (p_bEditor && dwType == FourCCCode("BLDG") && !p_bSequence)) {
        const uint32_t dwMask = rxObj.GetRndInvMask();
        // Only the two look bits change. By day a mask of 0x20000 becomes 0x120000 and then
        // 0x100000; by night it goes the other way.
        const uint32_t dwLook = p_bDay ? (dwMask | kdwObjPassDayLook) & ~kdwObjPassNightLook
                                       : (dwMask | kdwObjPassNightLook) & ~kdwObjPassDayLook;
        rxObj.SetRndInvMask(dwLook);
    }
    const bool bCharacter = (dwBits & kdwObjPassDynamic) != 0;
    const bool bSeeThrough = rxObj.HasState(CObj::kdwStateBuffInvisible) || rxObj.GetIcedFlag() || m_bFXTest;
    cln::TObjPrepareArgs xArgs;
    xArgs.m_fTime = p_fTime;
    xArgs.m_iRenderMode = p_krEntry.m_iLod;
    xArgs.m_iPassValue = 1;
    xArgs.m_bDynamic = bCharacter;
    xArgs.m_byCategory = 255;
    xArgs.m_iChildPassValue = 0;
    // The two flags are independent: a see-through object in a frame without cloth gets 0x88000.
    xArgs.m_iRenderFlags = (bSeeThrough ? kiObjPassSeeThrough : 0) | (m_bFrameNoCloth ? kiObjPassNoCloth : 0);
    xArgs.m_pkFrame = &m_xFrame;
    // With culling off the object's own flag is overridden just for this draw. The old value is
    // put back below whether or not the object was drawn.
    const bool bWasNoCulling = rxObj.IsNoCulling();
    if (m_xSettings.m_bNoCulling) {
        rxObj.SetNoCullingQuiet(true);
    }
    // False without a renderer or when the object declines. The shadow list and the last level
    // then stay as they were.
    const bool bDrawn = m_pxObjRenderer != nullptr && rxObj.PrepareRender(*m_pxObjRenderer, xArgs);
    if (bDrawn) {
        // Without simple shadows or a shadow map no object joins the list.
        if (m_xSettings.m_bSimpleShadows || m_xShadow.m_bEnable) {
            AddSimpleShadow(rxObj, dwBits);
        }
        rxObj.SetLastLod(p_krEntry.m_iLod);
    }
    if (m_xSettings.m_bNoCulling) {
        rxObj.SetNoCullingQuiet(bWasNoCulling);
    }
}

// With simple shadows on, every type of the shadow kind joins. Otherwise the shadow map must be on
// without covering all objects, and buildings stay out: a CHTR joins there, a BLDG does not.
void CObjMgr::AddSimpleShadow(CObj& p_rxObj, uint32_t p_dwTypeBits)
{
    const uint32_t dwType = p_rxObj.GetType();
    if ((p_rxObj.GetFlags() & kdwObjPassNoSimpleShadow) != 0) {
        return;
    }
    const bool bListed = (p_dwTypeBits & kdwObjPassShadowKind) != 0;
    bool bJoin = m_xSettings.m_bSimpleShadows
                     ? bListed
                     : m_xShadow.m_bEnable && !m_xShadow.m_bAllObjShadows && bListed && dwType != FourCCCode("BLDG");
    // Applied last, so it overrules both cases above: animals and vehicles leave the list when big
    // objects have real shadows.
    if (m_xShadow.m_bBigObjShadows && (p_dwTypeBits & kdwObjPassBig) != 0) {
        bJoin = false;
    }
    if (bJoin) {
        m_vpxSimpleShadows.push_back(&p_rxObj);
    }
}

// Passes heat sources of kind 1 on to the mirage effect, with a strength that falls as the camera
// moves away.
void CObjMgr::FeedMirage(const Vec3& p_krvEye)
{
    if (m_pxObjRenderer == nullptr) {
        return;
    }
    cln::IObjRenderEnv& rxEnv = cln::ObjRenderEnv();
    for (const cln::TObjHeatSource& krSource : m_pxObjRenderer->GetHeatSources()) {
        if (krSource.m_iKind != 1) {
            continue;
        }
        // The lower limit of 20 keeps the strength at 1 or less and rules out a division by zero
        // when the camera is at the source.
        const float fR = std::max(ObjPassDistance(krSource.m_vPos, p_krvEye), kfObjPassMirageNear);
        // At distance 20 the strength is 1, at 30 it is about 0.33, and at 40 it reaches 0. The
        // test below therefore drops sources from about 39.6 on.
        const float fS = 2.0f * (kfObjPassMirageNear / fR) - 1.0f;
        if (fS > 0.01f) {
            // The point is raised with its strength: by 1.05 at full strength, by about 0.35 at
            // distance 30.
            rxEnv.AddMiragePoint(Vec3(krSource.m_vPos.x, krSource.m_vPos.y, krSource.m_vPos.z + 1.05f * fS), fS);
        }
    }
}
