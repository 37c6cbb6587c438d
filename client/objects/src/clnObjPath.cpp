// Movement of a client object along the server's paths: merging a received
// path (with a transition path into one that starts later), smoothing of
// turns, the turn layers, and the per-frame step with its turn lean.
#include "clnObjAnim.h"
#include "clnObjUpdate.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjAnimFields.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Paths with either flag are followed as received: MergePath gives them no transition path, no
// rotation blend and no turn layers.
constexpr uint32_t kdwObjPathSpecial = ZEM::VPF_BALLISTIC | ZEM::VPF_ARC;
constexpr uint8_t kbyObjPathTowed = 0x2;

// The yaw of the turn from p_krxFrom to p_krxTo.
float ObjPathTurn(const Quat& p_krxFrom, const Quat& p_krxTo)
{
    // For unit quaternions the conjugate is the inverse, so the product is the rotation that leads
    // from the first to the second.
    const Quat xRel = Quat(-p_krxFrom.x, -p_krxFrom.y, -p_krxFrom.z, p_krxFrom.w) * p_krxTo;
    return cln::ObjAnimYaw(xRel.x, xRel.y, xRel.z, xRel.w);
}

bool ObjPathFinite(const ZEM::CVisualisationPath& p_krPath)
{
    if (!std::isfinite(p_krPath.GetStartTime())) {
        return false;
    }
    for (int32_t i = 0; i < p_krPath.NumPosKeys(); ++i) {
        const Vec3& krvPos = p_krPath.GetPosKey(i).m_vPos;
        if (!std::isfinite(krvPos.x) || !std::isfinite(krvPos.y) || !std::isfinite(krvPos.z)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The result tells whether the arc is still open, not whether a path was taken over. A path with
// bad keys has been read completely, so it is dropped with a warning, the old path stays and the
// result is true.
bool CObj::ReceivePath(YArc& p_rxArc, double p_fTimeBase)
{
    ZEM::CVisualisationPath xPath;
    xPath.DoYArcNetwork(p_rxArc, cln::ObjUpdateServices().GetTerrainHeights(), p_fTimeBase);
    if (!p_rxArc.IsOpen()) {
        return false;
    }
    if (!ObjPathFinite(xPath)) {
        ZEM::LogPrint(cln::kpkObjChannel, kiLogWarn, "ReceivePath: '%s' got a path with keys that are no numbers",
                      m_sName.c_str());
        return true;
    }
    MergePath(xPath);
    return true;
}

// Takes over a received path in one of three ways: a path that starts later gets a transition path
// in front, a running one may get a short rotation blend, and a special one is merged as it is. It
// leaves one or two entries, the received path in the last.
void CObj::MergePath(const ZEM::CVisualisationPath& p_krPath)
{
    const double fNow = cln::ObjUpdateServices().GetGameTime();
    ZEM::CVisualisationPath xReceived = p_krPath;
    m_fRotBlendTime = 0.3f;
    const float fSpeed = xReceived.GetAverageSpeed();
    // The time is half the box length divided by 3.5 and by the speed, kept within 0.2 to 4. A
    // length of 14 at speed 2 gives 7 / 3.5 / 2 = 1.0; a length of 70 at speed 1 gives 10 and is
    // cut to 4. The speed test above keeps the divisor away from zero.
    if (fSpeed > 0.1f && (xReceived.GetFlags() & ZEM::VPF_TURN_WITH_MOTION) != 0) {
        // Large and slow objects turn slowly.
        m_fRotBlendTime = std::clamp(m_vLocalBoxSize.y / 2.0f / 3.5f / fSpeed, 0.2f, 4.0f);
    }
    const bool bSpecial = (xReceived.GetFlags() & kdwObjPathSpecial) != 0;
    const double fGap = fNow - xReceived.GetStartTime();
    Quat xStartRot;
    // A negative gap means that the path starts in the future: at time 100 a start of 102 gives -2
    // and a transition path. Starts no more than 0.1 ahead, or 10 and more ahead, get none. GetRot
    // comes last and also fills xStartRot, which the transition path needs.
    const bool bBridge = fGap > -10.0 && fGap < -0.1 && !bSpecial &&
                         xReceived.GetRot(xReceived.GetStartTime(), m_fRotBlendTime, xStartRot);
    const int32_t iEntries = bBridge ? 2 : 1;
    if (m_xPaths.NumEntries() > iEntries) {
        m_xPaths.DeleteEntries(iEntries, m_xPaths.NumEntries() - iEntries);
    }
    (void)m_xPaths.NewEntries(iEntries - m_xPaths.NumEntries());
    ZEM::CVisualisationPath& rxTarget = m_xPaths[iEntries - 1];
    // Read before the merge, so the blend depends on the flags of the path followed so far as well
    // as on those of the new one.
    const bool bSmooth = (rxTarget.GetFlags() & kdwObjPathSpecial) == 0 && !bSpecial;
    m_fRotBlendStartTime = -1.0;
    if (bBridge) {
        // The old keys must go, as the transition path now covers the time up to the new start.
        rxTarget.Clear();
    }
    bool bMerged = false;
    rxTarget.MergeUpdate(fNow, xReceived, bMerged);
    if (bBridge) {
        ZEM::CVisualisationPath& rxLead = m_xPaths[0];
        // The transition path leads from the present position and rotation to those at the start
        // of the received path. Its end time is worked out after the keys are in.
        rxLead.Reset(fNow, true);
        rxLead.AddRotKey(m_qRot, fNow);
        rxLead.AddRotKey(xStartRot, xReceived.GetStartTime());
        rxLead.AddPosKey(GetPos(), fNow);
        Vec3 vStart;
        if (rxTarget.GetPos(rxTarget.GetStartTime(), vStart)) {
            rxLead.AddPosKey(vStart, xReceived.GetStartTime());
        }
        rxLead.CalcEndTime();
    } else if (bSmooth) {
        Quat xTo;
        if (rxTarget.GetRot(fNow, m_fRotBlendTime, xTo)) {
            const float fTurn = std::fabs(ObjPathTurn(m_qRot, xTo));
            // Turns between 0.01 and a quarter of pi (45 degrees) are blended by FollowPath.
            // Smaller and larger ones take effect at once.
            if (fTurn > 0.01f && fTurn < 0.7853982f) {
                m_xRotBlendFrom = m_qRot;
                m_fRotBlendStartTime = fNow;
            }
        }
    }
    if ((rxTarget.GetFlags() & kdwObjPathSpecial) == 0) {
        UpdateTurnLayers();
    }
}

// Prepares the animation tracks for leaning into turns. A lean of -FLT_MAX means that there are no
// turn layers, and StepTurnLean then does nothing.
void CObj::UpdateTurnLayers()
{
    const cln::TObjAnimSettings& krSettings = cln::ObjAnimSettings();
    if (krSettings.m_bWalkPathSmoothing && m_xPaths.NumEntries() > 0) {
        ZEM::CVisualisationPath& rxLast = m_xPaths[m_xPaths.NumEntries() - 1];
        // The second pass rounds the path as the first one left it.
        rxLast.RoundCorners();
        rxLast.RoundCorners();
    }
    cln::CObjGfxInstance* pxInst = m_iGfxID >= 0 ? AnimInstance(false) : nullptr;
    const int32_t iFirst = pxInst != nullptr ? cln::ObjAnimField(*m_pkGfxEntry, cln::TObjAnimFields::kiTurnFirst) : -1;
    const int32_t iSecond =
        pxInst != nullptr ? cln::ObjAnimField(*m_pkGfxEntry, cln::TObjAnimFields::kiTurnSecond) : -1;
    if (!krSettings.m_bWalkPathTurnLayers || iFirst == -1 || iSecond == -1) {
        m_fTurnLean = -FLT_MAX;
        return;
    }
    BindBaseAnim(iFirst);
    // This runs for each merged path, so the tracks are added only if none is there yet; otherwise
    // they would pile up.
    if (pxInst->m_xCtrl.FindBlendTrack(cln::TObjAnimTracks::kiTurn) < 0 &&
        (AddOverlayTrack(cln::TObjAnimTracks::kiTurn, iSecond, 0, 5, 0.0f) < 0 ||
         AddOverlayTrack(cln::TObjAnimTracks::kiTurn, iFirst, 0, 5, 0.0f) < 0)) {
        m_fTurnLean = -FLT_MAX;
        return;
    }
    // A lean already under way is kept, so a new path does not make the object snap upright.
    if (m_fTurnLean == -FLT_MAX) {
        m_fTurnLean = 0.0f;
    }
}

// Replaces all paths at once, without the transition, blend and turn layers that MergePath sets
// up.
void CObj::SetPath(const ZEM::CVisualisationPath& p_krPath)
{
    m_xPaths.Clear();
    m_xPaths.AddEntry(p_krPath);
}

void CObj::FollowPath(double p_fTime)
{
    // While suspended, nothing is changed, not even the moved state or m_fLastPathTime.
    if (HasState(kdwStatePathSuspended)) {
        return;
    }
    SetState(kdwStatePathMoved, false);
    const int32_t iEntry = m_xPaths.FindPathAt(p_fTime);
    if (iEntry < 0) {
        UpdateLinkedChildren();
        return;
    }
    ZEM::CVisualisationPath& rxPath = m_xPaths[iEntry];
    // Before the start of the path neither branch runs and the object keeps its place. After the
    // end it is held at the last keys.
    if (p_fTime >= rxPath.GetStartTime() && p_fTime < rxPath.GetEndTime()) {
        ApplyPathStep(rxPath, p_fTime, true);
    } else if (p_fTime >= rxPath.GetEndTime()) {
        ApplyPathStep(rxPath, p_fTime, false);
    }
    // Must follow ApplyPathStep, which has just written the path's rotation into m_qRot as the
    // target. With a blend time of 0.4, a step 0.1 after the start uses the factor 0.25. Times
    // before the start count as 0.
    if (m_fRotBlendStartTime != -1.0) {
        const double fIn = p_fTime - m_fRotBlendStartTime;
        if (fIn > m_fRotBlendTime) {
            m_fRotBlendStartTime = -1.0;
        } else {
            Quat xRot = m_xRotBlendFrom;
            xRot.Slerp(m_qRot, static_cast<float>(std::max(fIn, 0.0) / m_fRotBlendTime));
            m_qRot = xRot;
        }
    }
    // Needs the time of the previous step, so m_fLastPathTime is updated after it.
    StepTurnLean(rxPath, p_fTime);
    UpdateLinkedChildren();
    m_fLastPathTime = p_fTime;
}

// Looks for a position and a rotation separately: first at the given time, then at the path's end,
// and, if the path has no such keys, in the earlier paths. If nothing is found, the old value
// stays.
void CObj::ApplyPathStep(ZEM::CVisualisationPath& p_rxPath, double p_fTime, bool p_bInside)
{
    const bool bEarlier = m_xPaths.NumEntries() > 1;
    Vec3 vPos;
    bool bPos = false;
    if (p_rxPath.NumPosKeys() > 0) {
        bPos = (p_bInside && p_rxPath.GetPos(p_fTime, vPos)) || p_rxPath.GetLastPos(vPos);
    } else if (bEarlier) {
        bPos = m_xPaths.GetLastPosUpTo(&p_rxPath, vPos);
    }
    if (bPos) {
        // The base class's SetPos is called directly, so the grid entry is updated here, and only
        // for an object that has a handle.
        ZEM::CObjBase::SetPos(vPos.x, vPos.y, vPos.z);
        if (CObjMgr* pxMgr = CObjMgr::Get(); pxMgr != nullptr && m_xHandle.AsInt() != CClntHndl::kiNone) {
            pxMgr->MoveObjInGrid(*this);
        }
    }
    Quat xRot;
    bool bRot = false;
    // A path that turns with its motion yields a rotation even without rotation keys.
    if (p_rxPath.NumRotKeys() > 0 || (p_rxPath.GetFlags() & ZEM::VPF_TURN_WITH_MOTION) != 0) {
        bRot = (p_bInside && p_rxPath.GetRot(p_fTime, m_fRotBlendTime, xRot)) ||
               p_rxPath.GetLastRot(m_fRotBlendTime, xRot);
    } else if (bEarlier) {
        bRot = m_xPaths.GetLastRotUpTo(&p_rxPath, xRot);
    }
    if (bRot) {
        m_qRot = xRot;
    }
    // FollowPath cleared this state before, so it is set only while the time lies within the path
    // and not when the object rests at its end.
    if (p_bInside) {
        SetState(kdwStatePathMoved, true);
    }
}

void CObj::StepTurnLean(ZEM::CVisualisationPath& p_rxPath, double p_fTime)
{
    // A long pause counts as 0.2 at most, so the lean cannot jump. The negated test below also
    // stops on NaN.
    const float fDt = std::min(static_cast<float>(p_fTime - m_fLastPathTime), 0.2f);
    if (m_fTurnLean == -FLT_MAX || !(fDt > 0.0f)) {
        return;
    }
    const float fBefore = m_fTurnLean;
    // Without a turn the lean falls back towards 0 at 0.5 per unit of time, and the limits keep it
    // from passing 0.
    float fLean = fBefore > 0.0f ? std::max(fBefore - 0.5f * fDt, 0.0f) : std::min(fBefore + 0.5f * fDt, 0.0f);
    Quat xAhead;
    // Only paths without rotation keys lean. The turn is measured 0.1 ahead, so the factor 10
    // below makes a rate of it.
    if (p_rxPath.NumRotKeys() == 0 && p_rxPath.GetRot(p_fTime + 0.1, m_fRotBlendTime, xAhead)) {
        const float fTurn = std::clamp(ObjPathTurn(m_qRot, xAhead), -1.0f, 1.0f);
        if (std::fabs(fTurn) > 0.0001f) {
            // With a time step of 0.1 a turn of 0.05 adds 0.05, while a turn of 0.2 would add 0.2
            // and is cut to 0.11.
            fLean += std::clamp(fTurn * fDt * 10.0f, -fDt * 1.1f, fDt * 1.1f);
        }
    }
    // Relaxing and turning together may not move the lean faster either.
    m_fTurnLean = std::clamp(std::clamp(fLean, fBefore - fDt * 1.1f, fBefore + fDt * 1.1f), -1.0f, 1.0f);
}

void CObj::UpdateLinkedChildren()
{
    if (m_vxChildren.empty()) {
        return;
    }
    const Vec3 vPos = GetPos();
    // Loops over a copy, so the children's SetRot and SetPos may lead to changes in m_vxChildren
    // without upsetting the loop.
    for (const CClntHndl xChild : std::vector<CClntHndl>(m_vxChildren)) {
        CObj* pxChild = xChild.GetObj();
        // Children that no longer resolve, have no link or carry the towed flag are left where
        // they are; the others take exactly this object's position and rotation.
        if (pxChild == nullptr || pxChild->m_pxLink == nullptr ||
            (pxChild->m_pxLink->m_byFlags & kbyObjPathTowed) != 0) {
            continue;
        }
        pxChild->SetRot(m_qRot.x, m_qRot.y, m_qRot.z, m_qRot.w);
        pxChild->SetPos(vPos.x, vPos.y, vPos.z);
    }
}
