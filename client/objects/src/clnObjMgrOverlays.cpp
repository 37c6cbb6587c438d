// The position marker and the object passes of the modes.
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"
#include "zem/zemGfxMgrBase.h"

void CObjMgr::SetPosiotionMarker(const YStr& p_krsGfx, const Vec3& p_krvPos, float p_fRadiusRngMark)
{
    m_sMarkerGfx = p_krsGfx;
    m_vMarkerPos = p_krvPos;
    int32_t iSet = -1;
    int32_t iEntry = -1;
    ZEM::CGfxMgrBase* pxGfx = m_rxServices.GetGfxMgr();
    const bool bFound = !p_krsGfx.IsEmpty() && pxGfx != nullptr && pxGfx->FindGraphicSetEntry(p_krsGfx, iSet, iEntry);
    const int32_t iId =
        bFound ? static_cast<int32_t>(static_cast<uint32_t>(iSet) << 16 | static_cast<uint32_t>(iEntry)) : -1;
    m_xOverlays.SetPositionMarker(iId, p_krvPos, p_fRadiusRngMark);
    if (!bFound) {
        m_sMarkerGfx.Empty();
    }
}

void CObjMgr::ClearPosiotionMarker()
{
    m_sMarkerGfx.Empty();
    m_xOverlays.ClearPosiotionMarker();
}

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
    RenderSigns();
    if (m_xSettings.m_bShowHeroGlows) {
        m_xOverlays.DrawGroundMarkers(m_vxGroundMarkers);
    }
}

void CObjMgr::RenderEditorObjectPass1()
{
    m_pxPlaceChecker->RenderPlacementGrid();
    m_xOverlays.DrawLineConnections();
}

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
