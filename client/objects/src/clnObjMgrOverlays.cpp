// The position marker and the object passes of the modes.
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemLog.h"

#include <cmath>

// Places the marker and its ring. Input that is not finite is logged and leaves the previous
// marker in place. An empty or unknown graphic name still sets the position and ring, with -1 as
// the graphic's id.
void CObjMgr::SetPosiotionMarker(const YStr& p_krsGfx, const Vec3& p_krvPos, float p_fRadiusRngMark)
{
    // An infinite ring or a marker nowhere would reach the renderers.
    if (!std::isfinite(p_krvPos.x) || !std::isfinite(p_krvPos.y) || !std::isfinite(p_krvPos.z) ||
        !std::isfinite(p_fRadiusRngMark)) {
        ZEM::LogPrint(cln::kpkObjMgrChannel, kiLogWarn, "SetPosiotionMarker: a position or radius that is no number");
        return;
    }
    m_sMarkerGfx = p_krsGfx;
    m_vMarkerPos = p_krvPos;
    int32_t iSet = -1;
    int32_t iEntry = -1;
    ZEM::CGfxMgrBase* pxGfx = m_rxServices.GetGfxMgr();
    const bool bFound = !p_krsGfx.IsEmpty() && pxGfx != nullptr && pxGfx->FindGraphicSetEntry(p_krsGfx, iSet, iEntry);
    // Packs the set above the entry, as RenderSigns unpacks it: set 3 and entry 10 give
    // 0x0003000A. The entry must fit 16 bits, or it would alter the set.
    const int32_t iId =
        bFound ? static_cast<int32_t>(static_cast<uint32_t>(iSet) << 16 | static_cast<uint32_t>(iEntry)) : -1;
    m_xOverlays.SetPositionMarker(iId, p_krvPos, p_fRadiusRngMark);
    // The name is cleared last because ForgetMarkerGfx passes m_sMarkerGfx itself as p_krsGfx;
    // emptying it earlier would lose the name before the lookup.
    if (!bFound) {
        m_sMarkerGfx.Empty();
    }
}

void CObjMgr::ClearPosiotionMarker()
{
    m_sMarkerGfx.Empty();
    m_xOverlays.ClearPosiotionMarker();
}

// Resolves the stored graphic name again, for when the marker's set and entry indices may no
// longer hold. Does nothing when no marker is set.
void CObjMgr::ForgetMarkerGfx()
{
    int32_t iId = -1;
    Vec3 vPos;
    if (!m_xOverlays.GetPositionMarker(iId, vPos)) {
        return;
    }
    // The ring stays as it is; only the entry is looked up again.
    const cln::CRangeMarker* pkRing = m_xOverlays.GetPositionRing();
    SetPosiotionMarker(m_sMarkerGfx, m_vMarkerPos, pkRing != nullptr ? pkRing->m_fRange : 0.0f);
}

namespace {

struct TObjInfoIconLook
{
    int32_t m_iIcon;
    uint32_t m_dwColor1;
    uint32_t m_dwColor2;
};

// Indexed by p_iKind, so a new kind needs a row here and a wider range check in ShowInfoIcon.
constexpr TObjInfoIconLook kaxObjInfoIcons[2] = {{13, 0xFFFF0000u, 0xFFFF7F7Fu}, {12, 0xFF0000FFu, 0xFF7F7FFFu}};

}  // namespace

// Moves the icon with this serial, or creates one if it is gone, and returns the serial the caller
// must keep for the next call. An unknown kind changes nothing and gives the old serial back. The
// kind matters just at creation: asking for kind 1 with the serial of a live kind 0 icon moves it
// but keeps its look.
int32_t CObjMgr::ShowInfoIcon(int32_t p_iKind, int32_t p_iSerial, const Vec3& p_krvPos)
{
    if (p_iKind < 0 || p_iKind > 1) {
        return p_iSerial;
    }
    // A script may have deleted every icon since the last pass.
    cln::CInfoIcon* pxIcon = m_xOverlays.FindInfoIcon(p_iSerial);
    if (pxIcon == nullptr) {
        const TObjInfoIconLook& krLook = kaxObjInfoIcons[p_iKind];
        pxIcon = m_xOverlays.CreateInfoIcon();
        pxIcon->AddIcon(krLook.m_iIcon);
        pxIcon->SetSize(2.0f, 2.0f);
        pxIcon->SetColor1(krLook.m_dwColor1);
        pxIcon->SetColor2(krLook.m_dwColor2);
        pxIcon->SetColor3(0);
        pxIcon->SetAdditive(false);
    }
    pxIcon->SetPos(p_krvPos);
    return pxIcon->GetSerial();
}

// A serial that no longer has an icon is ignored, so hiding twice does no harm.
void CObjMgr::HideInfoIcon(int32_t p_iSerial)
{
    cln::CInfoIcon* pxIcon = m_xOverlays.FindInfoIcon(p_iSerial);
    if (pxIcon == nullptr) {
        return;
    }
    pxIcon->SetTimeToLive(0.0f);
    pxIcon->Clear();
    m_xOverlays.DeleteInfoIcon(pxIcon);
}

void CObjMgr::RenderGameObjectPass()
{
    cln::IObjRenderEnv& rxEnv = cln::ObjRenderEnv();
    m_pxPlaceChecker->RenderPlacementGrid();
    RenderSimpleShadows();
    m_xOverlays.DrawLineConnections();
    m_xOverlays.DrawRangeMarkers();
    m_xOverlays.DrawInfoIcons(rxEnv.AreEffectsSuspended());
    m_xOverlays.DrawInfoTexts();
    RenderObjNames();
    if (m_xSettings.m_bShowRegionNames) {
        rxEnv.DrawRegionNames();
    }
    // Stands outside the settings checks because it also empties the sign queues, which would
    // otherwise keep growing.
    RenderSigns();
    if (m_xSettings.m_bShowHeroGlows) {
        m_xOverlays.DrawGroundMarkers(m_vxGroundMarkers);
    }
}

// First of two editor passes. It draws the grid, connections and cameras, and unlike the game pass
// no simple shadows; RenderEditorObjectPass2 adds the markers, icons and texts.
void CObjMgr::RenderEditorObjectPass1()
{
    m_pxPlaceChecker->RenderPlacementGrid();
    m_xOverlays.DrawLineConnections();
    RenderEditorCameras();
}

// Follows the later part of the game pass, but ends with the waypoint path in place of the ground
// markers. The sign queues are emptied here and not in the first pass.
void CObjMgr::RenderEditorObjectPass2()
{
    cln::IObjRenderEnv& rxEnv = cln::ObjRenderEnv();
    m_xOverlays.DrawRangeMarkers();
    m_xOverlays.DrawInfoIcons(rxEnv.AreEffectsSuspended());
    m_xOverlays.DrawInfoTexts();
    RenderObjNames();
    if (m_xSettings.m_bShowRegionNames) {
        rxEnv.DrawRegionNames();
    }
    RenderSigns();
    m_xOverlays.DrawWaypointPath();
}
