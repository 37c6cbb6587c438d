/*
 * Drives one actor through its sequence: puts its object at the start placement, lays out its
 * animations and paths, and starts, updates and ends its items frame by frame. RebuildAnims fills
 * the tracks ahead of time, while Step runs playback. The two playback calls share
 * m_iCurrentFrame, where -1 means not yet started: ResetToStart comes before Step, so that a move
 * back in time places the object anew. The position and rotation helpers give the state left by
 * earlier items, or else the start placement.
 */
#include "clnSeq/clnActor.h"
#include "clnSeq/clnActorFace.h"
#include "clnSeq/clnItemFaceExpr.h"
#include "clnSeq/clnItemFlags.h"
#include "clnSeq/clnItemLink.h"
#include "clnSeq/clnSeqElement.h"
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSequence.h"
#include "veskLogic/veskAnimCtrl.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemVisPath.h"

#include <algorithm>

namespace {

constexpr int32_t kiSeqAnimOnce = 1;
constexpr int32_t kiSeqAnimLoop = 3;

}  // namespace

void CActor::RebuildAtStart()
{
    RebuildAnims(m_pxSequence->GetStartTime());
}

void CActor::ApplyStand(int32_t p_iStand, int32_t p_iFrames, int32_t p_iMode, double p_fEnd)
{
    if (Vesk::CAnimCtrl* pxCtrl = GetAnimCtrl()) {
        pxCtrl->AddBaseAnim(p_iStand, 0, p_iFrames, p_iMode, p_fEnd, static_cast<float>(cln::kiSeqFramesPerSecond));
    }
}

// Lays the tracks out in list order: just a stand loop when no item animates, otherwise a stand in
// each gap and a stand loop at the end. With base 10 and animated items at 2 to 5 and 6 to 8, a
// stand runs until 12, the first item follows, a stand runs until 16, then come the second item
// and the loop.
void CActor::RebuildAnims(double p_fBase)
{
    if (!m_bAnimsEnabled || !IsValid()) {
        return;
    }
    const int32_t iStand = FindAnim(YStr("standanim"));
    const int32_t iFrames = GetAnimFrames(iStand);
    cln::SeqActorObj().ClearFaceTracks(m_xObj);
    if (Vesk::CAnimCtrl* pxCtrl = GetAnimCtrl()) {
        pxCtrl->ClearBlendTracks();
        pxCtrl->ClearBaseAnims();
        pxCtrl->SetStartTime(p_fBase);
    }
    if (ZEM::CVisPathList* pxPaths = GetPathList()) {
        pxPaths->Clear();
    }
    const bool bAnimItems =
        std::any_of(m_vpxItems.begin(), m_vpxItems.end(), [](const std::unique_ptr<CSeqItem>& p_krp) {
            return (p_krp->GetTrackMask() & cln::kdwSeqTrackAnim) != 0;
        });
    if (!bAnimItems && iStand != -1) {
        ApplyStand(iStand, iFrames, kiSeqAnimLoop, -1.0);
    }
    float fCursor = 0.0f;
    for (const std::unique_ptr<CSeqItem>& krpxItem : m_vpxItems) {
        if ((krpxItem->GetTrackMask() & cln::kdwSeqTrackAnim) != 0) {
            // The gap is measured from the end of the previous animated item, so the list has to
            // be in order of start time.
            if (fCursor < krpxItem->GetStart()) {
                ApplyStand(iStand, iFrames, kiSeqAnimOnce, p_fBase + krpxItem->GetStart());
            }
            fCursor = krpxItem->GetStart() + krpxItem->GetLength();
        }
        krpxItem->ApplyToActor(p_fBase);
    }
    if (bAnimItems && iStand != -1) {
        ApplyStand(iStand, iFrames, kiSeqAnimLoop, -1.0);
    }
    cln::SeqActorObj().PoseAt(m_xObj, p_fBase);
    CalcFaceAnims();
}

void CActor::CalcFaceAnims()
{
    const int32_t iFace = FindAnim(YStr("faceanim"));
    if (iFace == -1) {
        return;
    }
    Vesk::CAnimCtrl* pxCtrl = GetAnimCtrl();
    if (pxCtrl == nullptr) {
        YLogHook::Log(cln::kpkSeqActorChannel, kiLogError, "CalcFaceAnims() failed. animinfo is null");
        return;
    }
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    Vesk::IFaceAnimSet* pxTracks = rxObjs.GetFaceTracks(m_xObj);
    if (pxTracks == nullptr) {
        return;
    }
    const Vesk::CGFXAnimBinding* pkRecord = rxObjs.GetAnimRecord(m_xObj, iFace);
    Vesk::CFaceAnimBuilder& rxBuilder = m_pxFace->GetBuilder();
    rxBuilder.BuildExpressions(*pxCtrl, *pxTracks, pkRecord);
    rxBuilder.BuildRandoms(*pxCtrl, *pxTracks, pkRecord);
}

// p_fTime is on the same clock as the sequence start, while item times are relative to it. Both
// ends count and the first item in the list wins: with base 10 and items at 0 to 2 and 2 to 4,
// time 12 gives the first.
int32_t CActor::GetExpressionAt(double p_fTime) const
{
    const double fBase = m_pxSequence->GetStartTime();
    for (const std::unique_ptr<CSeqItem>& krpxItem : m_vpxItems) {
        if (krpxItem->GetKind() != SeqItemKind::FaceExpr) {
            continue;
        }
        const double fStart = fBase + krpxItem->GetStart();
        if (fStart <= p_fTime && p_fTime <= fStart + krpxItem->GetLength()) {
            return static_cast<const CItemFaceExpr&>(*krpxItem).GetExpression();
        }
    }
    return CItemFaceExpr::kiNormal;
}

void CActor::ResetToStart(double p_fTime)
{
    // Going back has to reset to -1, because Step runs no items when its target is at or below the
    // current frame.
    if (cln::SeqFrameD(p_fTime) < m_iCurrentFrame) {
        m_iCurrentFrame = -1;
    }
    if (m_iCurrentFrame == -1 && IsValid()) {
        PlaceAtStart();
    }
}

void CActor::PlaceAtStart()
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    DeleteCreated();
    cln::SeqObjPlace xPlace;
    xPlace.m_vPos = GetStartPos();
    xPlace.m_xRot = GetStartRot();
    xPlace.m_fScale = m_xPlacement.m_fScale;
    xPlace.m_iOwner = m_xPlacement.m_iOwner;
    rxObjs.SetPlace(m_xObj, xPlace);
    rxObjs.SetVisible(m_xObj, static_cast<uint8_t>(m_xPlacement.m_dwVisible));
    // The held flag is added only to the value passed on, whereas the character bit below is also
    // kept in the stored placement.
    rxObjs.SetFlags(m_xObj, m_xPlacement.m_dwFlags | kdwHeldFlag);
    rxObjs.ReleaseGfxParts(m_xObj);
    if (m_dwObjType == kdwCharacterType) {
        m_xPlacement.m_dwFlags2 |= kdwCharacterFlag2;
    }
    rxObjs.SetFlags2(m_xObj, m_xPlacement.m_dwFlags2);
    std::vector<CClntHndl> vxCreated;
    cln::SeqCreateLinkedObjects(m_xObj, m_xPlacement.m_vxEntries, vxCreated, false);
    for (const CClntHndl xCreated : vxCreated) {
        if (std::find(m_vxCreated.begin(), m_vxCreated.end(), xCreated) == m_vxCreated.end()) {
            m_vxCreated.push_back(xCreated);
        }
    }
    rxObjs.Unlink(m_xObj);
}

// p_fTime counts from the sequence start, since its frame is compared directly with the items'
// start frames.
void CActor::Step(double p_fTime)
{
    const int32_t iTarget = cln::SeqFrameD(p_fTime);
    if (m_iCurrentFrame == -1 && IsValid()) {
        m_pxFlags->Start(*m_pxSequence);
        m_pxLink->Start(*m_pxSequence);
        cln::SeqActorObj().SetScale(m_xObj, m_xPlacement.m_fScale);
        cln::SeqActorObj().SetOwner(m_xObj, m_xPlacement.m_iOwner);
        for (const std::unique_ptr<CSeqItem>& krpxItem : m_vpxItems) {
            krpxItem->Reset();
        }
    }
    if (m_iCurrentFrame < iTarget) {
        int32_t iFrame = cln::SeqNextBusyFrame(m_vpxItems, m_iCurrentFrame + 1, iTarget);
        while (iFrame <= iTarget) {
            const int32_t iNext = StepFrame(iFrame, p_fTime, iTarget);
            // Needed to leave the loop, because at the target StepFrame returns the target again.
            // Below the target the returned frame is at least one higher.
            if (iFrame == iTarget) {
                break;
            }
            iFrame = iNext;
        }
    }
    m_iCurrentFrame = iTarget;
}

// Runs one frame of the items and returns the next frame to visit, no later than the target. For
// an item on frames 10 to 20, frame 10 calls Start and Update, 11 to 19 call Update, and 20 calls
// End; an item that starts and ends on frame 10 gets Start and Update only. Update receives the
// time of the whole step, not of the frame being caught up.
int32_t CActor::StepFrame(int32_t p_iFrame, double p_fTime, int32_t p_iTarget)
{
    int32_t iNext = p_iTarget;
    for (size_t i = 0; i < m_vpxItems.size(); ++i) {
        CSeqItem& rxItem = *m_vpxItems[i];
        const int32_t iStart = cln::SeqFrameF(rxItem.GetStart());
        const int32_t iEnd = cln::SeqFrameF(rxItem.GetStart() + rxItem.GetLength());
        if (iEnd > p_iFrame) {
            // A running item asks for the very next frame, a later one for its start: an item on
            // 10 to 20 gives 10 at frame 4 and 13 at frame 12.
            iNext = std::min(iNext, std::max(iStart, p_iFrame + 1));
        }
        if (p_iFrame < iStart || p_iFrame > iEnd) {
            continue;
        }
        if (p_iFrame - 1 < iStart) {
            rxItem.Start(*m_pxSequence);
            rxItem.Update(*m_pxSequence, static_cast<float>(p_fTime));
        } else if (p_iFrame + 1 <= iEnd) {
            rxItem.Update(*m_pxSequence, static_cast<float>(p_fTime));
        } else {
            rxItem.End(*m_pxSequence);
        }
    }
    return iNext;
}

// False when the base object does not exist or has no such link; the outputs must not be used
// then.
bool CActor::StartLinkPoint(Vec3& po_rvPos, Quat& po_rxRot) const
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    const CClntHndl xRef = m_pxSequence->GetBasePosHandle();
    if (!rxObjs.Exists(xRef)) {
        return false;
    }
    const int32_t iLink = rxObjs.GetLinkID(xRef, m_xPlacement.m_dwStartLink);
    uint32_t dwCode = 0;
    return iLink >= 0 && rxObjs.GetLinkLocal(xRef, iLink, po_rvPos, po_rxRot, dwCode);
}

Vec3 CActor::GetStartPos() const
{
    Vec3 vLink;
    Quat xLink;
    if (!StartLinkPoint(vLink, xLink)) {
        return m_xPlacement.m_vPos;
    }
    const Vec3 vRef = cln::SeqActorObj().GetPlace(m_pxSequence->GetBasePosHandle()).m_vPos;
    // The link is an offset added per axis: a base at (10, 0, 5) and a link at (1, 2, 0) give (11,
    // 2, 5).
    return Vec3(vLink.x + vRef.x, vLink.y + vRef.y, vLink.z + vRef.z);
}

Quat CActor::GetStartRot() const
{
    Vec3 vLink;
    Quat xQ2;
    if (!StartLinkPoint(vLink, xQ2)) {
        return m_xPlacement.m_xRot;
    }
    // xQ1 is the base object, xQ2 the link. The terms below are the Hamilton product xQ2 * xQ1;
    // swapping the operands would flip the sign of the cross terms.
    const Quat xQ1 = cln::SeqActorObj().GetPlace(m_pxSequence->GetBasePosHandle()).m_xRot;
    // Stored sequences were made with this order of the product.
    return Quat(xQ1.w * xQ2.x + xQ2.w * xQ1.x + xQ1.z * xQ2.y - xQ2.z * xQ1.y,
                xQ1.w * xQ2.y + xQ2.w * xQ1.y + xQ2.z * xQ1.x - xQ1.z * xQ2.x,
                xQ1.w * xQ2.z + xQ2.w * xQ1.z + xQ1.y * xQ2.x - xQ2.y * xQ1.x,
                xQ1.w * xQ2.w - xQ1.x * xQ2.x - xQ1.y * xQ2.y - xQ1.z * xQ2.z);
}

// Searches backwards for the nearest move item that can give an end position, passing over those
// that cannot. GetRotBefore searches on its own, so position and rotation may come from different
// items.
Vec3 CActor::GetPosBefore(const CSeqItem& p_krItem) const
{
    for (int32_t i = FindItem(p_krItem) - 1; i >= 0; --i) {
        Vec3 vPos;
        const CSeqItem& krItem = *m_vpxItems[static_cast<size_t>(i)];
        if ((krItem.GetTrackMask() & cln::kdwSeqTrackMove) != 0 && krItem.GetEndPos(vPos)) {
            return vPos;
        }
    }
    return GetStartPos();
}

Quat CActor::GetRotBefore(const CSeqItem& p_krItem) const
{
    for (int32_t i = FindItem(p_krItem) - 1; i >= 0; --i) {
        Quat xRot;
        const CSeqItem& krItem = *m_vpxItems[static_cast<size_t>(i)];
        if ((krItem.GetTrackMask() & cln::kdwSeqTrackMove) != 0 && krItem.GetEndRot(xRot)) {
            return xRot;
        }
    }
    return GetStartRot();
}

int32_t CActor::FindAnim(const YStr& p_krName) const
{
    return cln::SeqActorObj().FindAnim(m_xObj, p_krName);
}

int32_t CActor::GetAnimFrames(int32_t p_iIndex) const
{
    return cln::SeqActorObj().GetAnimFrames(m_xObj, p_iIndex);
}

Vesk::CAnimCtrl* CActor::GetAnimCtrl()
{
    return cln::SeqActorObj().GetAnimCtrl(m_xObj);
}

ZEM::CVisPathList* CActor::GetPathList()
{
    return cln::SeqActorObj().GetPathList(m_xObj);
}
