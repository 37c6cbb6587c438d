// The object shadow-map pass: the casters near the camera or under the
// shadow map's receiver polygon, clipped to the light's frustum, drawn
// into shadow map 0 in the shadow render mode.
#include "clnObjShadowMap.h"

#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "veskCore/veskCamera.h"
#include "veskGfx/landscape/win/veskScapeShadowMaps.h"
#include "yem/yFourCC.h"
#include "yem/yTweakHub.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int32_t kiShadowMapPass = 6;
constexpr int32_t kiShadowMapRenderMode = 4;
constexpr int32_t kiShadowMapNoCloth = 0x80000;
// Marks a slot that has not been asked for yet. RenderShadowMap treats every negative slot as
// none.
constexpr int32_t kiShadowMapNoSlot = -3;

// The hub entries of the pass's switches, made on first use: the skip
// switch as the pass begins, the clipping pair before the casters.
struct TShadowMapTweakVars
{
    // Null means that the entry is not registered yet; the functions below test for that on each
    // call.
    std::unique_ptr<YTweakBool> m_pxSkip;
    std::unique_ptr<YTweakBool> m_pxInvert;
    std::unique_ptr<YTweakBool> m_pxClip;
};

TShadowMapTweakVars& ShadowMapTweakVars()
{
    static TShadowMapTweakVars s_xVars;
    return s_xVars;
}

bool ShadowMapSkip()
{
    // Fetched before the entries, so that the flags they point to exist first and outlive them at
    // program exit.
    cln::TShadowMapTweaks& rxTweaks = cln::ShadowMapTweaks();
    TShadowMapTweakVars& rxVars = ShadowMapTweakVars();
    if (rxVars.m_pxSkip == nullptr) {
        rxVars.m_pxSkip = std::make_unique<YTweakBool>("ShadowTweaks", "SkipRenderShadowMap", &rxTweaks.m_bSkip);
    }
    // Reads the flag itself, whose address the hub entry was given, so a change made through that
    // pointer counts at once.
    return rxTweaks.m_bSkip;
}

const cln::TShadowMapTweaks& ShadowMapClipping()
{
    cln::TShadowMapTweaks& rxTweaks = cln::ShadowMapTweaks();
    TShadowMapTweakVars& rxVars = ShadowMapTweakVars();
    // One test serves both entries, because the pair is only ever created together.
    if (rxVars.m_pxInvert == nullptr) {
        rxVars.m_pxInvert =
            std::make_unique<YTweakBool>("DebugHelper", "s_bInvertLightClipping", &rxTweaks.m_bInvertClipping);
        rxVars.m_pxClip = std::make_unique<YTweakBool>("DebugHelper", "s_bDoLightClipping", &rxTweaks.m_bClipping);
    }
    return rxTweaks;
}

int32_t BlockOf(float p_fCoord)
{
    // Truncated towards zero; kept inside int range for any input.
    const float fBlock = std::trunc(p_fCoord / cln::kfShadowBlockSize);
    // Clamping lets a NaN through, and converting one to an integer is undefined, so it is sorted
    // out first.
    if (std::isnan(fBlock)) {
        return 0;
    }
    // The limit also leaves room for the - 1 and + 1 that ShadowCasterBlocks applies to the
    // result.
    return static_cast<int32_t>(std::clamp(fBlock, -1.0e9f, 1.0e9f));
}

// Decides the dynamic flag in DrawShadowCaster, not whether an object casts; that is up to
// ShadowMapTypeCasts, whose list is different.
bool ShadowMapCharacter(uint32_t p_dwType)
{
    return p_dwType == FourCCCode("ANML") || p_dwType == FourCCCode("CHTR") || p_dwType == FourCCCode("HERO") ||
           p_dwType == FourCCCode("VHCL") || p_dwType == FourCCCode("SHIP");
}

}  // namespace

namespace cln {

TShadowMapTweaks& ShadowMapTweaks()
{
    static TShadowMapTweaks s_xTweaks;
    return s_xTweaks;
}

bool ShadowMapTypeCasts(uint32_t p_dwType, bool p_bAllObjShadows, bool p_bBigObjShadows)
{
    // Buildings' type BLDG and DCCO cast whatever the settings. ANML and VHCL need one of the two
    // switches, and any other type, such as HERO or SHIP, needs p_bAllObjShadows.
    if (p_bAllObjShadows || p_dwType == FourCCCode("BLDG") || p_dwType == FourCCCode("DCCO")) {
        return true;
    }
    return p_bBigObjShadows && (p_dwType == FourCCCode("ANML") || p_dwType == FourCCCode("VHCL"));
}

bool ShadowCasterBlocks(const Vesk::TShadowMapRecord& p_krRecord, const Vec3& p_krvEye, int32_t p_iMapWidth,
                        int32_t p_iMapHeight, YRct& po_rxBlocks)
{
    // Without blocks the upper bound below would be -1, under the lower bound 0, which std::clamp
    // does not allow.
    if (p_iMapWidth <= 0 || p_iMapHeight <= 0) {
        return false;
    }
    // The range starts as the eye's own block and Cover only ever widens it, so the eye's block is
    // part of it before the margin and the map limits apply.
    int32_t iLeft = BlockOf(p_krvEye.x);
    int32_t iTop = BlockOf(p_krvEye.y);
    int32_t iRight = iLeft;
    int32_t iBottom = iTop;
    const auto Cover = [&](float p_fX, float p_fY) {
        iLeft = std::min(iLeft, BlockOf(p_fX));
        iRight = std::max(iRight, BlockOf(p_fX));
        iTop = std::min(iTop, BlockOf(p_fY));
        iBottom = std::max(iBottom, BlockOf(p_fY));
    };
    Cover(p_krRecord.m_fRefX, p_krRecord.m_fRefY);
    for (int32_t i = 0; i < p_krRecord.m_iPoints; ++i) {
        Cover(p_krRecord.m_pkvPoints[i].x, p_krRecord.m_pkvPoints[i].y);
    }
    // One block of margin is added on each side, then the range is held to the map, both ends
    // included. If the covered columns are 3 to 7 on a map 8 wide, left becomes 2 and right stays
    // 7, as 8 is off the map.
    po_rxBlocks.left = std::clamp(iLeft - 1, 0, p_iMapWidth - 1);
    po_rxBlocks.top = std::clamp(iTop - 1, 0, p_iMapHeight - 1);
    po_rxBlocks.right = std::clamp(iRight + 1, 0, p_iMapWidth - 1);
    po_rxBlocks.bottom = std::clamp(iBottom + 1, 0, p_iMapHeight - 1);
    return true;
}

float ShadowPlaneDistSq(const TObjCameraFrame& p_krCamera, const Vec3& p_krvPoint)
{
    // The point takes its x and y from the eye but its height from the look-at point.
    const Vec3 vA(p_krCamera.m_vEye.x, p_krCamera.m_vEye.y, p_krCamera.m_vLookAt.z);
    float fDirX = p_krCamera.m_vLookAt.x - p_krCamera.m_vEye.x;
    float fDirY = p_krCamera.m_vLookAt.y - p_krCamera.m_vEye.y;
    const float fDirLength = std::sqrt(fDirX * fDirX + fDirY * fDirY);
    // A camera looking straight down has no horizontal direction. Zero is used instead of dividing
    // by zero, which leads to a zero normal and the early return below.
    fDirX = fDirLength > 0.0f ? fDirX / fDirLength : 0.0f;
    fDirY = fDirLength > 0.0f ? fDirY / fDirLength : 0.0f;
    const Vec3& krvUp = p_krCamera.m_vUp;
    // The plane through A, A + up and A + dir x up: its normal is
    // up x (dir x up).
    const Vec3 vSide(fDirY * krvUp.z, -fDirX * krvUp.z, fDirX * krvUp.y - fDirY * krvUp.x);
    const Vec3 vNormal(krvUp.y * vSide.z - krvUp.z * vSide.y, krvUp.z * vSide.x - krvUp.x * vSide.z,
                       krvUp.x * vSide.y - krvUp.y * vSide.x);
    const float fNormalSq = vNormal.x * vNormal.x + vNormal.y * vNormal.y + vNormal.z * vNormal.z;
    // A plane without a normal keeps every candidate in range.
    if (!(fNormalSq > 0.0f) || !std::isfinite(fNormalSq)) {
        return 0.0f;
    }
    const float fDot =
        (p_krvPoint.x - vA.x) * vNormal.x + (p_krvPoint.y - vA.y) * vNormal.y + (p_krvPoint.z - vA.z) * vNormal.z;
    // The result is a squared distance, so callers compare it with a squared range. With the eye
    // at (0, 0, 10), the look-at point at (0, 10, 0) and up along z, the normal is (0, 1, 0) and
    // the point (3, 4, 0) gives 16: only the depth along the view counts, not the 3 sideways.
    return fDot * fDot / fNormalSq;
}

}  // namespace cln

int32_t CObjMgr::ShadowMapSlot(Vesk::IScapeShadowMaps& p_rxMaps)
{
    // Fetched once for the program's life, as the slot never moves.
    static int32_t s_iSlot = kiShadowMapNoSlot;
    // The first answer is kept for all later calls, whichever p_rxMaps they pass. A negative
    // answer is kept too, unless it equals the marker, in which case the next call asks again.
    if (s_iSlot == kiShadowMapNoSlot) {
        s_iSlot = p_rxMaps.GetShadowMapSlot(0, -1);
    }
    return s_iSlot;
}

void CObjMgr::CollectShadowCasters(const Vesk::TShadowMapRecord& p_krRecord, float p_fMaxDistance)
{
    cln::IObjRenderEnv& rxEnv = cln::ObjRenderEnv();
    // Emptied before anything can return, so that a failed lookup leaves no casters from the
    // previous pass.
    m_vpxShadowCasters.clear();
    ZEM::CPosGridList xFound;
    // An empty entry takes index 0, which is why both loops over the results start at 1.
    xFound.NewEntry();
    // Without a receiver polygon the whole grid is searched and the distance to the camera plane
    // decides; with one, only the blocks it touches are searched.
    if (p_krRecord.m_iPoints < 1 || p_krRecord.m_pkvPoints == nullptr) {
        m_xGrid.QueryAll(xFound);
        const cln::TObjCameraFrame xCamera = rxEnv.GetCameraFrame();
        const float fRange = std::min(p_fMaxDistance, GetLodOff());
        for (int32_t i = 1; i < xFound.NumEntries(); ++i) {
            CObj* pxObj = static_cast<CObj*>(xFound[i]);
            // The state and link tests belong to this branch alone; the polygon branch does not
            // make them, and ShadowCasterPasses does not make them up later.
            if (pxObj != nullptr && pxObj->HasState(CObj::kdwStateSEQVisible) && pxObj->GetLinkRecord() == nullptr &&
                cln::ShadowPlaneDistSq(xCamera, pxObj->GetPos()) <= fRange * fRange) {
                m_vpxShadowCasters.push_back(pxObj);
            }
        }
        return;
    }
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    YRct xBlocks;
    if (!m_rxServices.GetTerrainBlocks(iWidth, iHeight) ||
        !cln::ShadowCasterBlocks(p_krRecord, rxEnv.GetCameraEye(), iWidth, iHeight, xBlocks)) {
        return;
    }
    // Both end blocks are included, hence the + 1: blocks 2 to 4 are three block sizes wide. The
    // second vector is a size and not a corner, so the z range runs from -1.0e6 to 1.0e6.
    const float fSize = cln::kfShadowBlockSize;
    // Shortened so that an object on the far edge belongs to the next block.
    const Vesk::CAABox xArea(Vec3(xBlocks.left * fSize, xBlocks.top * fSize, -1.0e6f),
                             Vec3((xBlocks.right - xBlocks.left + 1) * fSize - 0.1f,
                                  (xBlocks.bottom - xBlocks.top + 1) * fSize - 0.1f, 2.0e6f));
    m_xGrid.QueryBox(xArea, xFound);
    for (int32_t i = 1; i < xFound.NumEntries(); ++i) {
        CObj* pxObj = static_cast<CObj*>(xFound[i]);
        // Narrows the result to objects whose position lies in the area, and keeps each one once
        // so that a repeated entry is not drawn twice. The search is linear, so the cost grows
        // with the square of the number of casters.
        if (pxObj != nullptr && xArea.Contains2D(pxObj->GetPos()) &&
            std::find(m_vpxShadowCasters.begin(), m_vpxShadowCasters.end(), pxObj) == m_vpxShadowCasters.end()) {
            m_vpxShadowCasters.push_back(pxObj);
        }
    }
}

bool CObjMgr::ShadowCasterPasses(const CObj& p_krObj, const Vesk::TShadowMapRecord& p_krRecord,
                                 const Vesk::TShadowSettings& p_krSettings, const Vec3& p_krvEye, int32_t p_iPlayer)
{
    const cln::TShadowMapTweaks& krClip = ShadowMapClipping();
    if (krClip.m_bClipping && !m_xSettings.m_bNoCulling && p_krRecord.m_pkLightFrustum != nullptr) {
        const bool bInside = p_krRecord.m_pkLightFrustum->TestOBoxVisible(p_krObj.GetOBox(), -1.0f) > -1.0f;
        // Without inversion an object outside the frustum is dropped, as false equals false; with
        // inversion the ones inside are dropped instead.
        if (bInside == krClip.m_bInvertClipping) {
            return false;
        }
    }
    const Vec3 vPos = p_krObj.GetPos();
    const float fX = vPos.x - p_krvEye.x;
    const float fY = vPos.y - p_krvEye.y;
    const float fZ = vPos.z - p_krvEye.z;
    // An offset of (3, 4, 0) passes a maximum of 5, since 25 <= 25. The negated form also rejects
    // a position that is NaN, which a plain "greater than" would let through.
    if (!(fX * fX + fY * fY + fZ * fZ <= p_krSettings.m_fMaxDistance * p_krSettings.m_fMaxDistance)) {
        return false;
    }
    if (!p_krObj.HasState(CObj::kdwStateFOWVisible) || p_krObj.HasState(CObj::kdwStatePlainVegetation) ||
        (p_krObj.GetFlags() & ZEM::CObjBase::kdwDisableShadowCast) != 0) {
        return false;
    }
    const uint8_t byMask = p_krObj.GetVisibleMask();
    // A negative player accepts an object that any player sees. Otherwise the player's own bit
    // must be set: player 2 needs the 4 in the mask. Numbers from kiPlayers up see nothing.
    const bool bVisible = p_iPlayer < 0 ? byMask != 0 : p_iPlayer < CObj::kiPlayers && ((byMask >> p_iPlayer) & 1) != 0;
    return bVisible &&
           cln::ShadowMapTypeCasts(p_krObj.GetType(), p_krSettings.m_bAllObjShadows, p_krSettings.m_bBigObjShadows);
}

void CObjMgr::DrawShadowCaster(CObj& p_rxObj, Vesk::IScapeShadowMaps& p_rxMaps, int32_t p_iSlot, double p_fTime,
                               bool p_bNoCloth)
{
    // Saved so that the object leaves with the setting it came with. Culling is off only while the
    // object is prepared for the light's view.
    const bool bWasNoCulling = p_rxObj.IsNoCulling();
    p_rxObj.SetNoCullingQuiet(true);
    // Set around this one object, whereas m_bShadowPass spans the whole of RenderShadowMap; it
    // must be reset before normal rendering.
    m_pxObjRenderer->m_bInShadowPass = true;
    p_rxMaps.ApplyLightCamera(p_iSlot);
    cln::TObjPrepareArgs xArgs;
    xArgs.m_fTime = p_fTime;
    xArgs.m_iRenderMode = kiShadowMapRenderMode;
    xArgs.m_iPassValue = 1;
    xArgs.m_bDynamic = ShadowMapCharacter(p_rxObj.GetType());
    xArgs.m_byCategory = 255;
    xArgs.m_iChildPassValue = 0;
    xArgs.m_iRenderFlags = p_bNoCloth ? kiShadowMapNoCloth : 0;
    xArgs.m_pkFrame = &m_xFrame;
    p_rxObj.PrepareRender(*m_pxObjRenderer, xArgs);
    m_pxObjRenderer->m_bInShadowPass = false;
    p_rxObj.SetNoCullingQuiet(bWasNoCulling);
}

void CObjMgr::RenderShadowMap()
{
    cln::IObjRenderEnv& rxEnv = cln::ObjRenderEnv();
    Vesk::IScapeShadowMaps* pxMaps = rxEnv.GetShadowMaps();
    if (pxMaps == nullptr || m_pxObjRenderer == nullptr) {
        return;
    }
    // Work that is already queued goes out now, before the shadow map becomes the target.
    rxEnv.FlushRenderMgr();
    const int32_t iSlot = ShadowMapSlot(*pxMaps);
    Vesk::TShadowMapRecord xRecord;
    if (iSlot < 0 || !pxMaps->GetShadowMap(iSlot, xRecord)) {
        return;
    }
    const Vesk::TShadowSettings xSettings = pxMaps->GetShadowSettings();
    // Collected before the map is begun, so the early returns up to here have nothing to undo.
    CollectShadowCasters(xRecord, xSettings.m_fMaxDistance);
    if (!pxMaps->BeginShadowMapRender(iSlot, 0.0f)) {
        return;
    }
    // From here on the function must run to its end, because the flag, the skip state, the display
    // pass and the begun map are all closed at the bottom.
    m_pxObjRenderer->m_bShadowPass = true;
    // The switch does not leave the pass. Everything still runs, with drawing suppressed until the
    // reset at the end.
    if (ShadowMapSkip()) {
        rxEnv.SetSkipDraw(true);
    }
    cln::IObjDisplayPasses* pxPasses = rxEnv.GetDisplayPasses();
    if (pxPasses != nullptr) {
        pxPasses->BeginPass(kiShadowMapPass, "RenderShadowTex ObjMgr");
    }
    m_pxObjRenderer->BeginBatch();
    // Advanced here and again after the pass, so that a stamp taken during it matches neither
    // earlier nor later work.
    ++cln::ObjPrepareStamp();
    rxEnv.RenderShadowTrees();
    rxEnv.PreCacheMaterials(true);
    // Called only to register the clipping switches, so they appear in the hub even when there is
    // no caster to test.
    ShadowMapClipping();
    const Vec3 vEye = rxEnv.GetCameraEye();
    const cln::IModeView* pkMode = GetMode();
    const bool bEditor = pkMode != nullptr && pkMode->GetModeKind() == cln::IModeView::kiKindLevelEditor;
    // The level editor looks as player 0. Without a mode the value is -1, for which
    // ShadowCasterPasses accepts any player's visibility bit.
    const int32_t iPlayer = bEditor ? 0 : (pkMode != nullptr ? pkMode->GetLocalPlayerID() : -1);
    const double fTime = m_rxServices.GetGameTime();
    // An automatic sequence keeps its cloth even when cloth collisions are off.
    const bool bNoCloth = m_bClothCollisionsOff && !rxEnv.IsAutoSequence();
    for (CObj* pxObj : m_vpxShadowCasters) {
        if (ShadowCasterPasses(*pxObj, xRecord, xSettings, vEye, iPlayer)) {
            DrawShadowCaster(*pxObj, *pxMaps, iSlot, fTime, bNoCloth);
        }
    }
    // The batch goes first and the render manager after it, then the debris, all before
    // EndShadowMapRender while the shadow map is still being rendered.
    m_pxObjRenderer->FlushBatch();
    rxEnv.FlushRenderMgr();
    rxEnv.FlushDebris();
    if (pxPasses != nullptr) {
        pxPasses->EndPass();
    }
    pxMaps->EndShadowMapRender();
    ++cln::ObjPrepareStamp();
    m_pxObjRenderer->m_bShadowPass = false;
    rxEnv.SetSkipDraw(false);
}
