// The later steps of PrepareRender: overlay weights, the draw, pick tests,
// info icons, attached graphics and linked children.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjRenderIf.h"
#include "clnObjects/clnObjSupport.h"
#include "yem/yFourCC.h"

#include <algorithm>
#include <cmath>

namespace {

// Goes into the renderer's m_dwMask1. PrepareDraw and PrepareAttached set it, while
// PreparePickTests clears it for kinds other than Wall and Bldg.
constexpr uint32_t kdwObjPartsNoSelVolumes = 0x40000;
// The same number as the two constants below, but for another word: this one is a bit of
// m_dwMask1, the next one is asked of the descriptor and set in m_dwMask0, and kdwObjPartsIconA is
// read from the object's m_dwFlags. They can't stand in for each other.
constexpr uint32_t kdwObjPartsPrecise = 0x80000;
constexpr uint32_t kdwObjPartsComponentFlag = 0x80000;
constexpr uint32_t kdwObjPartsIconA = 0x80000;
constexpr uint32_t kdwObjPartsIconB = 0x100000;
constexpr uint8_t kbyObjPartsTowed = 0x2;
constexpr float kfObjPartsActive = 0.01f;
constexpr double kfObjPartsFps = 25.0;

// The index of the first blend part of the track id; -1 when none.
int32_t ObjPartsFindTrack(const std::vector<cln::TObjBlendPart>& p_krvxParts, int32_t p_iTrack)
{
    for (size_t i = 0; i < p_krvxParts.size(); ++i) {
        if (p_krvxParts[i].m_iTrackId == p_iTrack) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Keeps weight and active flag in step. The comparison is strict, so a weight of exactly 0.01 is
// stored but leaves the part inactive.
void ObjPartsSetWeight(cln::TObjBlendPart& p_rxPart, float p_fWeight)
{
    p_rxPart.m_fWeight = p_fWeight;
    p_rxPart.m_bActive = p_fWeight > kfObjPartsActive;
}

// Null covers a missing manager or descriptor source, a negative id and a descriptor that is not
// loaded yet, so callers need one check and can try again on a later frame.
const cln::IObjDesc* ObjPartsLoadedDesc(int32_t p_iGfxID)
{
    CObjMgr* pxMgr = CObjMgr::Get();
    const cln::IObjDescSource* pkDescs = pxMgr != nullptr ? pxMgr->GetServices().GetObjDescs() : nullptr;
    const cln::IObjDesc* pkDesc = pkDescs != nullptr && p_iGfxID >= 0 ? pkDescs->GetDesc(p_iGfxID) : nullptr;
    return pkDesc != nullptr && pkDesc->IsLoaded() ? pkDesc : nullptr;
}

// The looping frame (mode 3) of an animation running since the start;
// 0 without frames or with a time that is not a number.
int32_t ObjPartsLoopFrame(double p_fElapsed, int32_t p_iFrames)
{
    // At 25 frames a second, 2.5 s gives frame 62; with 20 frames that wraps to 2. A start later
    // than the current time works too: -0.1 s floors to -3, and -3 wraps to 17.
    const double fFrame = std::floor(p_fElapsed * kfObjPartsFps);
    if (p_iFrames <= 0 || !std::isfinite(fFrame)) {
        return 0;
    }
    // Wraps while still a double, so a very long running time can't overflow the int32_t cast.
    const double fWrapped = std::fmod(fFrame, double(p_iFrames));
    return static_cast<int32_t>(fWrapped < 0.0 ? fWrapped + p_iFrames : fWrapped);
}

// The rotation of a pose matrix whose rows are the turned, maybe scaled,
// axes.
Quat ObjPartsPoseRot(const Mat4& p_krxPose)
{
    Mat4 xColumns;
    for (int32_t i = 0; i < 3; ++i) {
        // Dividing each row by its length takes the scale out: a row (0, 2, 0) becomes (0, 1, 0).
        // A row of length zero stays zero instead of dividing by zero.
        const float fLen = std::sqrt(p_krxPose.At(i, 0) * p_krxPose.At(i, 0) + p_krxPose.At(i, 1) * p_krxPose.At(i, 1) +
                                     p_krxPose.At(i, 2) * p_krxPose.At(i, 2));
        const float fInv = fLen > 0.0f ? 1.0f / fLen : 0.0f;
        for (int32_t j = 0; j < 3; ++j) {
            // The indices are swapped on purpose: pose rows become columns in the matrix handed to
            // FromMat4. Without the swap the quaternion would describe the inverse turn.
            xColumns.At(j, i) = p_krxPose.At(i, j) * fInv;
        }
    }
    xColumns.At(3, 3) = 1.0f;
    Quat xRot;
    xRot.FromMat4(xColumns);
    return xRot;
}

}  // namespace

// Sets blend weights from two sources, the sway of the parent's first ride and this object's own
// turn lean. Without a graphics instance or blend parts both are skipped, but UpdateGrowth still
// runs.
void CObj::PrepareOverlays()
{
    cln::CObjGfxInstance* pxInst = m_pxGfxInstance.get();
    std::vector<cln::TObjBlendPart>* pvxParts =
        pxInst != nullptr && !pxInst->m_vxBlendParts.empty() ? &pxInst->m_vxBlendParts : nullptr;
    const int32_t iRide = pvxParts != nullptr ? ObjPartsFindTrack(*pvxParts, 43) : -1;
    // The four parts from track 43 on are addressed by position, not by their own track ids, so
    // the whole run has to fit in the list before one of them is written.
    if (m_pxLink != nullptr && m_bRideSim && iRide >= 0 && iRide + 3 < static_cast<int32_t>(pvxParts->size())) {
        const CObj* pkParent = CClntHndl(m_pxLink->m_iParent).GetObj();
        const cln::CObjLinkTable* pkTable = pkParent != nullptr ? pkParent->GetLinkTable() : nullptr;
        if (pkTable != nullptr && !pkTable->m_vxRides.empty()) {
            const Vec3& krvD = pkTable->m_vxRides.front().m_vSway;
            const float fX = std::clamp(krvD.x, -1.0f, 1.0f);
            const float fY = std::clamp(krvD.y, -1.0f, 1.0f);
            const float fZ = std::clamp(krvD.z, -1.0f, 1.0f);
            // The parts stand for +x, -x, +z and +y in that order; negative y and z move nothing.
            // A sway of (-0.5, 0.2, 3) is clamped to (-0.5, 0.2, 1) and gives the weights 0, 0.5,
            // 1 and 0.2.
            const float afWeights[4] = {std::max(fX, 0.0f), std::max(-fX, 0.0f), std::max(fZ, 0.0f),
                                        std::max(fY, 0.0f)};
            for (int32_t i = 0; i < 4; ++i) {
                ObjPartsSetWeight((*pvxParts)[static_cast<size_t>(iRide + i)], afWeights[i]);
            }
        }
    }
    UpdateGrowth();
    const int32_t iTurn = pvxParts != nullptr ? ObjPartsFindTrack(*pvxParts, 42) : -1;
    // The lowest float marks a lean that is not set, and the weights then stay as they were.
    // Otherwise the sign picks the part: -0.4 gives the track 42 part 0.4 and the part after it 0.
    if (m_fTurnLean != -3.4028235e38f && iTurn >= 0) {
        ObjPartsSetWeight((*pvxParts)[static_cast<size_t>(iTurn)], std::max(-m_fTurnLean, 0.0f));
        if (iTurn + 1 < static_cast<int32_t>(pvxParts->size())) {
            ObjPartsSetWeight((*pvxParts)[static_cast<size_t>(iTurn + 1)], std::max(m_fTurnLean, 0.0f));
        }
    }
}

// Draws the object once. An object prepared as a linked child, with a renderer that has no shading
// of its own, is drawn with changed state masks that are undone afterwards; otherwise the call
// goes out with the state it came with.
void CObj::PrepareDraw(cln::IObjRenderer& p_rxRenderer, cln::TObjDrawCall& p_rxCall, const cln::IObjDesc& p_krDesc,
                       cln::IObjRenderEnv& p_rxEnv, bool p_bReflectionClip)
{
    const bool bShadedChild = m_bParentShading && !p_rxRenderer.m_bOwnShading;
    const Vec3 vPos = GetPos();
    // lround has no defined result for a position that is not finite, so such an object skips the
    // height lookup.
    if (!m_bParentShading && p_bReflectionClip && std::isfinite(vPos.x) && std::isfinite(vPos.y)) {
        ZEM::CAABox xBox;
        xBox.FromOBox(GetRenderOBox());
        const float fLow = xBox.m_vOrigin.z;
        const float fHigh = xBox.m_vOrigin.z + xBox.m_vSize.z;
        float fMin = 0.0f;
        // The clip needs a box reaching below 24 and above 16.1 over a block whose lowest ground
        // is under 20. Blocks are 32 units apart and rounded to the nearest: x = 80 gives 2.5 and
        // so block 3. fMin is compared only after the lookup has succeeded.
        p_rxCall.m_bWaterClip = fLow < 24.0f && fHigh > 16.1f &&
                                p_rxEnv.GetBlockMinHeight(static_cast<int32_t>(std::lround(vPos.x / 32.0f)),
                                                          static_cast<int32_t>(std::lround(vPos.y / 32.0f)), fMin) &&
                                fMin < 20.0f;
    }
    if (!bShadedChild) {
        p_rxRenderer.RenderComponent(p_rxCall);
        // The flag belongs to this draw alone; a later use of the same call must not inherit it.
        p_rxCall.m_bWaterClip = false;
        return;
    }
    cln::TObjRenderState& rxState = p_rxRenderer.State();
    const cln::TObjRenderState xSaved = p_rxCall.m_xState;
    if (p_krDesc.GetKindCode() != FourCCCode("Wall")) {
        rxState.m_dwMask1 |= kdwObjPartsNoSelVolumes;
    }
    if (p_krDesc.HasComponentFlag(kdwObjPartsComponentFlag)) {
        rxState.m_dwMask0 |= kdwObjPartsComponentFlag;
        rxState.m_dwMask1 = (rxState.m_dwMask1 & ~kdwObjPartsPrecise) | kdwObjPartsNoSelVolumes;
    }
    p_rxCall.m_xState = rxState;
    p_rxRenderer.RenderComponent(p_rxCall);
    // Renderer and call both leave with the state the call came in with, so the child masks don't
    // reach the next draw.
    rxState = xSaved;
    p_rxCall.m_xState = xSaved;
    p_rxCall.m_bWaterClip = false;
}

// Does the hit test and the drag box entry under a temporary selection mask. The mask is put back
// at the single exit, so an early return added in between would leak it into later draws.
void CObj::PreparePickTests(cln::IObjRenderer& p_rxRenderer, const cln::IObjDesc& p_krDesc, bool p_bEditor)
{
    const uint32_t dwKind = p_krDesc.GetKindCode();
    const bool bPrecise = dwKind == FourCCCode("Wall") || dwKind == FourCCCode("Bldg");
    uint32_t& rdwMask = p_rxRenderer.State().m_dwMask1;
    const uint32_t dwSaved = rdwMask;
    if (!bPrecise) {
        rdwMask = (rdwMask & ~kdwObjPartsNoSelVolumes) | kdwObjPartsPrecise;
    }
    if (p_rxRenderer.IsInHitTestList(*this)) {
        p_rxRenderer.SetHitResult(*this, p_rxRenderer.HitTestMesh(*this, bPrecise));
    }
    CObjMgr* pxMgr = CObjMgr::Get();
    // The editor may drag objects that are not selectable in play; the pick itself must still hit.
    if ((p_bEditor || IsSelectable()) && pxMgr != nullptr && cln::ObjRenderEnv().HitsActivePick(*this)) {
        pxMgr->GetDragboxList().AddEntry(m_xHandle);
    }
    rdwMask = dwSaved;
}

void CObj::PrepareIcons(const Vec3& p_krvPos)
{
    CObjMgr* pxMgr = CObjMgr::Get();
    if (pxMgr == nullptr) {
        return;
    }
    const uint32_t adwBits[2] = {kdwObjPartsIconA, kdwObjPartsIconB};
    // Icons sit above the object's position by the height of its local box.
    const Vec3 vAt(p_krvPos.x, p_krvPos.y, p_krvPos.z + m_vLocalBoxSize.z);
    for (int32_t i = 0; i < 2; ++i) {
        if ((m_dwFlags & adwBits[i]) != 0) {
            // The former handle goes in and the returned one is kept, so the slot follows whatever
            // icon the manager now uses; -1 means none is held.
            m_aiIcons[i] = pxMgr->ShowInfoIcon(i, m_aiIcons[i], vAt);
        } else if (m_aiIcons[i] >= 0) {
            pxMgr->HideInfoIcon(m_aiIcons[i]);
            m_aiIcons[i] = -1;
        }
    }
}

// Setting each slot to -1 makes a second call do nothing.
void CObj::ReturnInfoIcons(CObjMgr& p_rxMgr)
{
    for (int32_t& riIcon : m_aiIcons) {
        if (riIcon >= 0) {
            p_rxMgr.HideInfoIcon(riIcon);
            riIcon = -1;
        }
    }
}

void CObj::PrepareAttached(cln::IObjRenderer& p_rxRenderer, const cln::TObjDrawCall& p_krBase,
                           const cln::TObjPrepareArgs& p_krArgs)
{
    if (m_pxAttached == nullptr) {
        return;
    }
    // The animation states read below live in the link table, so graphics can't stay attached
    // without one.
    if (m_pxLinkTable == nullptr) {
        ReleaseAttachedGraphics();
        return;
    }
    const bool bKeepAll = m_dwType == FourCCCode("CHTR");
    const bool bKeepBldg = m_dwType == FourCCCode("BLDG");
    cln::TObjRenderState& rxState = p_rxRenderer.State();
    const std::vector<cln::TObjAttachedGfx>& krvxTable = *m_pxAttached;
    for (size_t i = 0; i < krvxTable.size(); ++i) {
        const cln::TObjAttachedGfx& krEntry = krvxTable[i];
        const cln::IObjDesc* pkDesc = ObjPartsLoadedDesc(krEntry.m_iGfxID);
        if (pkDesc == nullptr) {
            continue;
        }
        // Cleared for each entry, since the masks of the entry before would otherwise carry over.
        rxState.m_dwMask0 = 0;
        rxState.m_dwMask1 = 0;
        p_rxRenderer.SetRenderMode(p_krArgs.m_iRenderMode);
        // A CHTR object passes its own masks to whatever is attached, a BLDG object only to
        // graphics of kind Bldg. Other graphics get the fixed selection bits.
        if (bKeepAll || (bKeepBldg && pkDesc->GetKindCode() == FourCCCode("Bldg"))) {
            rxState.m_dwMask0 = p_krBase.m_xState.m_dwMask0;
            rxState.m_dwMask1 = p_krBase.m_xState.m_dwMask1;
        } else {
            rxState.m_dwMask1 = kdwObjPartsPrecise | kdwObjPartsNoSelVolumes;
        }
        cln::TObjDrawCall xCall = p_krBase;
        // An entry at the origin keeps the transform copied from the base call. An entry whose
        // link has no pose is left out of this frame, before its animation clock can start.
        if (krEntry.m_iLinkIndex != cln::TObjAttachedGfx::kiAtOrigin &&
            !p_rxRenderer.GetLinkPose(*this, krEntry.m_iLinkIndex, xCall.m_xTransform)) {
            continue;
        }
        xCall.m_pkDesc = pkDesc;
        xCall.m_iGfxID = krEntry.m_iGfxID;
        xCall.m_iAttached = static_cast<int32_t>(i);
        xCall.m_iFrame = 0;
        for (cln::TObjLinkAnimState& rxAnim : m_pxLinkTable->m_vxAnims) {
            if (rxAnim.m_dwLinkId == krEntry.m_dwLinkId && rxAnim.m_iAnimIndex >= 0) {
                // -1.0 marks an animation not yet started. The first frame that draws it stamps
                // the time, so it begins at frame 0.
                if (rxAnim.m_fStart == -1.0) {
                    rxAnim.m_fStart = p_krArgs.m_fTime;
                }
                xCall.m_iFrame = ObjPartsLoopFrame(p_krArgs.m_fTime - rxAnim.m_fStart, rxAnim.m_iFrames);
                break;
            }
        }
        xCall.m_xState = rxState;
        p_rxRenderer.RenderComponent(xCall);
    }
}

// Places each visible child on its link and prepares it at once. This needs m_xRenderTransform to
// be current, since children without a link index are placed by it.
void CObj::PrepareChildren(cln::IObjRenderer& p_rxRenderer, const cln::TObjPrepareArgs& p_krArgs)
{
    if (m_pxLinkTable == nullptr) {
        return;
    }
    // A copy: a child's preparation may not change the list, but a
    // script called from it might.
    const std::vector<CClntHndl> vxChildren = m_vxChildren;
    for (const CClntHndl xChild : vxChildren) {
        CObj* pxChild = xChild.GetObj();
        if (pxChild == nullptr || pxChild->m_pxLink == nullptr || pxChild->m_byVisibleMask == 0 ||
            !pxChild->HasState(kdwStateSEQVisible)) {
            continue;
        }
        const cln::CObjLinkRecord& krRecord = *pxChild->m_pxLink;
        const bool bTowed = (krRecord.m_byFlags & kbyObjPartsTowed) != 0;
        Mat4 xPlace = m_xRenderTransform;
        if (krRecord.m_iLinkIndex != -1 && !p_rxRenderer.GetLinkPose(*this, krRecord.m_iLinkIndex, xPlace)) {
            continue;
        }
        if (bTowed) {
            TowFollow(*this, *pxChild, xPlace);
        } else {
            // Without a link the parent's quaternion is used directly; a link pose is a matrix
            // that may be scaled, so its rotation has to be extracted.
            const Quat xRot = krRecord.m_iLinkIndex == -1 ? m_qRot : ObjPartsPoseRot(xPlace);
            pxChild->SetRot(xRot.x, xRot.y, xRot.z, xRot.w);
            pxChild->SetPos(xPlace.At(3, 0), xPlace.At(3, 1), xPlace.At(3, 2));
        }
        const Vec3& krvOffset = krRecord.m_vOffset;
        if (!(krvOffset.x == 0.0f && krvOffset.y == 0.0f && krvOffset.z == 0.0f)) {
            // Has to follow the placement above: the offset is turned by the child's new rotation
            // and added to its new position.
            pxChild->MoveBy(cln::ObjQuatTurn(pxChild->GetRot(), krvOffset));
        }
        // Set only around this call. PrepareDraw reads it to leave out the water clip and to
        // choose the child masks.
        pxChild->m_bParentShading = true;
        (void)pxChild->PrepareRender(p_rxRenderer, p_krArgs);
        pxChild->m_bParentShading = false;
    }
}
