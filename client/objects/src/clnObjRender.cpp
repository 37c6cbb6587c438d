// CObjMgr::Render: the manager's frame render. It lists the objects of
// the visible terrain blocks with their level of detail and sub-pass,
// draws ghosts and the world objects in five display-state passes, and
// collects ground markers, simple shadows, the hovered objects and the
// heat-haze points.
#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskRenderSwitches.h"
#include "yem/yConfig.h"
#include "zem/zemLog.h"
#include "yem/yTweakHub.h"

#include <algorithm>
#include <memory>

namespace {

// A state bit that lives within one frame: CollectCandidates sets it on the objects it takes, and
// StepUndrawn clears it again.
constexpr uint32_t kdwObjRenderWalkMark = 0x80000;
constexpr int32_t kiObjRenderSubPasses = 5;
// How far ahead the list walks fetch objects: they lie scattered in memory.
constexpr size_t kiObjRenderAhead = 6;

// The switches and tweaks the frame render makes on its first call.
struct TObjRenderStatics
{
    bool m_bClothCollisionsOff = true;
    bool m_bDumpRenderList = false;
    bool m_bShowAllRegions = false;
    bool m_bFXTest = false;
    bool m_bRendererAbsentLogged = false;
    std::vector<std::unique_ptr<YTweakVar>> m_vpxTweaks;
};

// The tweak list doubles as the first-call flag: while it is empty the configuration is read and
// the tweaks are made. The tweaks get the addresses of the fields in the static, so that struct
// must stay where it is. Without a configuration the defaults above hold.
TObjRenderStatics& ObjRenderStatics()
{
    static TObjRenderStatics s_xStatics;
    if (s_xStatics.m_vpxTweaks.empty()) {
        YConfig* pxConfig = Vesk::CVeskConfig::GetConfig();
        if (pxConfig != nullptr) {
            s_xStatics.m_bClothCollisionsOff = pxConfig->GetSetB("Vesk/Config/ClothSim/bDisableAllCollisions", true);
            s_xStatics.m_bShowAllRegions = pxConfig->GetSetB("Client/ShowAllRegions", false);
        }
        auto& rvpxT = s_xStatics.m_vpxTweaks;
        rvpxT.push_back(
            std::make_unique<YTweakBool>("ObjMgr", "s_bDisableClothCollision", &s_xStatics.m_bClothCollisionsOff));
        rvpxT.push_back(std::make_unique<YTweakBool>("ObjMgr", "bDumpRenderList", &s_xStatics.m_bDumpRenderList));
        rvpxT.push_back(std::make_unique<YTweakBool>("DebugHelper", "ShowAllRegions", &s_xStatics.m_bShowAllRegions));
        rvpxT.push_back(std::make_unique<YTweakBool>("FXTest", "enable", &s_xStatics.m_bFXTest));
    }
    return s_xStatics;
}

}  // namespace

// The order matters: the frame values come before ghosts and listing, which read them; StepUndrawn
// follows CollectCandidates, whose marks it clears; and SortRenderList precedes the sub-passes,
// which draw the runs it lays out.
void CObjMgr::Render()
{
    cln::IObjRenderEnv& rxEnv = cln::ObjRenderEnv();
    if (Vesk::RenderSwitches().m_bDumpStreamedMeshes) {
        ZEM::LogPrint(cln::kpkObjMgrChannel, kiLogInfo, "----- CObjMgr::Render -----");
    }
    if (rxEnv.IsVideoActive() || !m_bEnabled) {
        return;
    }
    TObjRenderStatics& rxStatics = ObjRenderStatics();
    if (m_pxObjRenderer == nullptr && !rxStatics.m_bRendererAbsentLogged) {
        rxStatics.m_bRendererAbsentLogged = true;
        ZEM::LogPrint(cln::kpkObjMgrChannel, kiLogInfo,
                      "The object renderer is absent: objects are listed but not drawn");
    }
    m_bClothCollisionsOff = rxStatics.m_bClothCollisionsOff;
    m_bFXTest = rxStatics.m_bFXTest;
    // The member and the tweak can both ask for a dump. SortRenderList clears both after printing,
    // so one request gives one frame of output.
    m_bDumpRenderList = m_bDumpRenderList || rxStatics.m_bDumpRenderList;
    m_xFrame = cln::ObjFrameValues(rxEnv);
    m_bFrameNoCloth = m_bClothCollisionsOff && !rxEnv.IsAutoSequence();
    rxEnv.CollectForestCells();
    if (m_pxDisplayPasses != nullptr) {
        m_pxDisplayPasses->Bind(m_xModule);
    }
    // Holds plain pointers to objects, so it is rebuilt from nothing in each rendered frame;
    // AddSimpleShadow fills it while the sub-passes draw.
    m_vpxSimpleShadows.clear();
    const double fTime = m_rxServices.GetGameTime();
    const Vec3 vEye = rxEnv.GetCameraEye();
    const bool bDay = rxEnv.IsVirtualDay();
    m_vxGroundMarkers.clear();
    const cln::IModeView* pkMode = GetMode();
    const bool bEditor = pkMode != nullptr && pkMode->GetModeKind() == cln::IModeView::kiKindLevelEditor;
    // The editor looks through the eyes of player 0. Without a mode the value is -1: ListCandidate
    // then accepts an object visible to at least one player, while RenderGhosts draws no ghost.
    const int32_t iPlayer = bEditor ? 0 : (pkMode != nullptr ? pkMode->GetLocalPlayerID() : -1);
    const bool bSequence = rxEnv.IsSequenceRunning();
    if (rxStatics.m_bShowAllRegions) {
        rxEnv.ShowAllRegions();
    }
    // The bias is changed for this render alone and put back in the last line. A return added
    // between the two would leave the changed bias behind.
    const float fSavedBias = rxEnv.GetMipBias();
    rxEnv.SetMipBias(m_xSettings.m_fMipMapBias);
    BeginLodFrame();
    const cln::TLodBorders& krxBorders = m_xDetailCtrl.GetBorders();
    const float afTreeLods[4] = {krxBorders[0], krxBorders[1], krxBorders[2], krxBorders[3]};
    rxEnv.SetForestLODs(afTreeLods, rxEnv.GetViewDepth());
    if (bEditor) {
        RenderPositionMarker();
    }
    RenderGhosts(vEye, iPlayer);
    CollectCandidates(m_vpxCandidates);
    StepUndrawn(m_vpxCandidates, iPlayer, fTime);
    if (rxEnv.IsVideoCovering()) {
        // Emptied only after StepUndrawn has run, which works from the marks and has to clear them
        // even when a video covers the picture and nothing gets listed.
        m_vpxCandidates.clear();
    }
    m_vxRenderList.clear();
    for (size_t i = 0; i < m_vpxCandidates.size(); ++i) {
        if (i + kiObjRenderAhead < m_vpxCandidates.size()) {
            m_vpxCandidates[i + kiObjRenderAhead]->PrefetchForList();
        }
        CObj& rxObj = *m_vpxCandidates[i];
        if (m_bDumpRenderList) {
            ZEM::LogPrint(cln::kpkObjMgrChannel, kiLogInfo, "axObjs[%d] = %s, %08x m_dwClntObjFlags",
                          static_cast<int>(i), rxObj.GetName().c_str(), static_cast<unsigned>(rxObj.GetState()));
        }
        ListCandidate(rxObj, vEye, iPlayer, bEditor, fTime);
    }
    SortRenderList();
    EndLodFrame();
    m_xShadow = rxEnv.GetShadowSetup();
    // Simple shadows apply at complexity 1 with the shadow map off, so this flag and m_bEnable are
    // not true together. AddSimpleShadow relies on the flag during the sub-passes, hence it is set
    // before them.
    m_xSettings.m_bSimpleShadows = m_xShadow.m_bExists && m_xShadow.m_iComplexity == 1 && !m_xShadow.m_bEnable;
    if (m_xShadow.m_bExists && m_xShadow.m_bEnable) {
        RenderShadowMap();
    }
    rxEnv.FlushDebris();
    CollectHitList(m_vxRenderList);
    MarkDragBoxObjs(m_vxRenderList);
    // Kept in a variable because it guards both the begin and the end of shadow receiving, which
    // have to match. The sub-passes and the scenery are drawn between them.
    const bool bReceive = m_xShadow.m_bExists && (m_xShadow.m_bObjShadowed || m_xShadow.m_iComplexity >= 2);
    if (bReceive) {
        rxEnv.BeginShadowReceive();
    }
    // Advanced with or without a shadow renderer: otherwise every object
    // would keep the stamp of the frame before and never be drawn again.
    ++cln::ObjPrepareStamp();
    rxEnv.SetDefaultMaterial();
    for (int32_t iPass = 0; iPass < kiObjRenderSubPasses; ++iPass) {
        RenderSubPass(iPass, fTime, bEditor, bSequence, bDay);
    }
    rxEnv.RenderScenery();
    if (bReceive) {
        rxEnv.EndShadowReceive();
    }
    // Stepped once more, so that the stamp the sub-passes drew with is no longer the current one
    // after them.
    ++cln::ObjPrepareStamp();
    ChooseHover();
    rxEnv.FlushRenderMgr();
    rxEnv.SetDefaultMaterial();
    FeedMirage(vEye);
    rxEnv.SetMipBias(fSavedBias);
}

void CObjMgr::RenderPositionMarker()
{
    int32_t iGfxID = -1;
    Vec3 vPos;
    if (m_pxObjRenderer == nullptr || !m_xOverlays.GetPositionMarker(iGfxID, vPos)) {
        return;
    }
    m_pxObjRenderer->State().m_dwMask0 = 0;
    m_pxObjRenderer->State().m_dwMask1 = 0;
    Mat4 xAt;
    xAt.SetIdentity();
    // The position goes into the fourth row of the matrix. The rest stays identity, so the marker
    // is neither turned nor scaled.
    xAt.At(3, 0) = vPos.x;
    xAt.At(3, 1) = vPos.y;
    xAt.At(3, 2) = vPos.z;
    m_pxObjRenderer->RenderObject(iGfxID, xAt);
}

// With culling off the whole object list is taken; otherwise the position grid is asked for the
// objects of each shown block. Both ways mark what they take, and StepUndrawn has to clear the
// marks before the next call, or the grid walk would pass over those objects.
void CObjMgr::CollectCandidates(std::vector<CObj*>& po_rvpxCandidates)
{
    po_rvpxCandidates.clear();
    if (m_xSettings.m_bNoCulling) {
        for (CObj* pxObj : m_vpxObjects) {
            pxObj->SetState(kdwObjRenderWalkMark, true);
            po_rvpxCandidates.push_back(pxObj);
        }
        return;
    }
    m_vxBlockBoxes.clear();
    m_rxServices.GetShownBlockBoxes(m_vxBlockBoxes);
    // The first entry stays: a list emptied to nothing frees its block, and
    // the heap is slow under Wine, so it is only cut back to that entry.
    ZEM::CPosGridList xFound;
    xFound.NewEntry();
    // The box is a copy, so shortening it leaves m_vxBlockBoxes as it was delivered.
    for (Vesk::CAABox xBox : m_vxBlockBoxes) {
        // Shortened so that an object on an edge shared by two blocks is
        // found in one of them only.
        xBox.m_vSize.x -= 0.1f;
        xBox.m_vSize.y -= 0.1f;
        // Cuts the list back to its placeholder: with five entries, four are removed. The loop
        // below therefore starts at 1, as entry 0 is no object.
        xFound.RemoveLastEntries(xFound.NumEntries() - 1);
        m_xGrid.QueryBox(xBox, xFound);
        for (int32_t i = 1; i < xFound.NumEntries(); ++i) {
            CObj* pxObj = static_cast<CObj*>(xFound[i]);
            // The mark keeps an object from being listed twice if several queries return it. The
            // position is tested against the shortened box as well, so a find lying outside it is
            // left to another block.
            if (!pxObj->HasState(kdwObjRenderWalkMark) && xBox.Contains2D(pxObj->GetPos())) {
                pxObj->SetState(kdwObjRenderWalkMark, true);
                po_rvpxCandidates.push_back(pxObj);
            }
        }
    }
}

// Moves objects that are not candidates along their paths, so they keep travelling while out of
// view. Candidates only lose their mark here; ListCandidate moves them. When invisible objects are
// shown, an unmarked object moves only if the player's bit is set in its mask: for player 2 and
// mask 0x04, (0x04 >> 2) & 1 is 1.
void CObjMgr::StepUndrawn(const std::vector<CObj*>& p_krvpxCandidates, int32_t p_iPlayer, double p_fTime)
{
    (void)p_krvpxCandidates;
    const bool bShowInvisible = m_xFrame.m_bShowInvisible;
    for (CObj* pxObj : m_vpxObjects) {
        if (pxObj->HasState(kdwObjRenderWalkMark)) {
            pxObj->SetState(kdwObjRenderWalkMark, false);
        } else if (!bShowInvisible || (p_iPlayer >= 0 && p_iPlayer < CObj::kiPlayers &&
                                       ((pxObj->GetVisibleMask() >> p_iPlayer) & 1) != 0)) {
            pxObj->FollowPath(p_fTime);
        }
    }
}

// A counting sort. For sub-passes 0, 2, 2, 4 the counts, shifted by one, are 0 1 0 2 0 1 and their
// running sum is 0 1 1 3 3 4: sub-pass 2 fills entries 1 and 2, and sub-pass 4 fills entry 3. An
// empty sub-pass has equal start and end.
void CObjMgr::SortRenderList()
{
    // One bucket per sub-pass; the order within a sub-pass is free.
    int32_t aiStart[kiObjRenderSubPasses + 1] = {};
    for (const TRenderEntry& krEntry : m_vxRenderList) {
        ++aiStart[krEntry.m_iSubPass + 1];
    }
    for (int32_t i = 1; i <= kiObjRenderSubPasses; ++i) {
        aiStart[i] += aiStart[i - 1];
    }
    // Saved before the next loop, which uses aiStart as write positions and moves them on.
    // RenderSubPass needs the untouched starts.
    std::copy(aiStart, aiStart + kiObjRenderSubPasses + 1, m_aiSubPassStart);
    m_vxSortScratch.resize(m_vxRenderList.size());
    for (const TRenderEntry& krEntry : m_vxRenderList) {
        m_vxSortScratch[static_cast<size_t>(aiStart[krEntry.m_iSubPass]++)] = krEntry;
    }
    // The swap hands the old list over as the scratch of the next frame, so both buffers are
    // reused.
    m_vxRenderList.swap(m_vxSortScratch);
    if (m_bDumpRenderList) {
        for (size_t i = 0; i < m_vxRenderList.size(); ++i) {
            ZEM::LogPrint(cln::kpkObjMgrChannel, kiLogInfo, "axRenderList[%d]: %s", static_cast<int>(i),
                          m_vxRenderList[i].m_pxObj->GetName().c_str());
        }
        m_bDumpRenderList = false;
        ObjRenderStatics().m_bDumpRenderList = false;
    }
}
