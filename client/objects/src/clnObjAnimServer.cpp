// The server's animation queues, the per-frame animation step with its
// frame events and sounds, and Animate.
#include "clnObjAnim.h"
#include "clnObjUpdate.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjAnimFields.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "yem/yFourCC.h"
#include "yem/yLog.h"
#include "yem/yRandom.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The same object always walks at the same speed: two steps of the C
// library's linear generator from server handle x graphic id.
float ObjAnimWalkFps(int32_t p_iSrvHandle, int32_t p_iGfxID)
{
    // The product is taken unsigned, so a large one wraps around in a defined way.
    const uint32_t iSeed = static_cast<uint32_t>(p_iSrvHandle) * static_cast<uint32_t>(p_iGfxID);
    // Each step keeps 15 bits, and the first result seeds the second step. A product of 0 gives
    // 38, then 162, and so a speed of about 24.01; the full range is 24 to 26.
    const uint32_t iW = ((iSeed * 214013u + 2531011u) >> 16) & 0x7fffu;
    const uint32_t iV = ((iW * 214013u + 2531011u) >> 16) & 0x7fffu;
    return 24.0f + 2.0f * static_cast<float>(iV) / 32767.0f;
}

bool ObjAnimIsLocomotion(const ZEM::CGfxSetEntry& p_krEntry, int32_t p_iAnim)
{
    for (const ZEM::CGfxSetFrame& krFrame : p_krEntry.m_axFrames) {
        for (int32_t i = cln::TObjAnimFields::kiLocomotion; i < cln::TObjAnimFields::kiLocomotionEnd; ++i) {
            // -1 marks a field without an animation and must not match.
            if (krFrame.m_aiValues[i] != -1 && krFrame.m_aiValues[i] == p_iAnim) {
                return true;
            }
        }
    }
    return false;
}

// Every entry names an animation of the entry and the description, with
// frames, starting inside it.
bool ObjAnimQueueValid(const Vesk::CAnimCtrl& p_krCtrl, const ZEM::CGfxSetEntry& p_krEntry,
                       const cln::IObjDesc* p_pkDesc)
{
    const DynArray<Vesk::CAnimCtrl::CBaseAnim>& krvxQueue = p_krCtrl.GetBaseAnims();
    // One bad entry fails the whole queue, while an empty queue passes.
    for (int32_t i = 0; i < krvxQueue.NumEntries(); ++i) {
        const Vesk::CAnimCtrl::CBaseAnim& krEntry = krvxQueue[i];
        const int32_t iFrames = cln::ObjAnimFrames(p_pkDesc, krEntry.m_iAnimIndex);
        if (iFrames == 0 || krEntry.m_iAnimIndex >= static_cast<int32_t>(p_krEntry.m_axParts.size()) ||
            krEntry.m_iFrameCount <= 0 || krEntry.m_iStartFrame < 0 || krEntry.m_iStartFrame >= iFrames) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Checks the received controller, adjusts speeds on a copy, and then installs it at once or stores
// it until its start time. A queue that fails the check leaves the running animation as it is.
void CObj::ApplyServerAnim(const Vesk::CAnimCtrl& p_krCtrl)
{
    cln::CObjGfxInstance* pxInst = AnimInstance(true);
    if (pxInst == nullptr) {
        return;
    }
    if (!ObjAnimQueueValid(p_krCtrl, *m_pkGfxEntry, GetObjDesc())) {
        ZEM::LogPrint(cln::kpkObjChannel, kiLogWarn, "ApplyServerAnim: '%s' got an animation it does not have",
                      m_sName.c_str());
        return;
    }
    Vesk::CAnimCtrl xCtrl = p_krCtrl;
    DynArray<Vesk::CAnimCtrl::CBaseAnim>& rvxQueue = xCtrl.GetBaseAnims();
    // A single loop at about 25 frames a second gets a random factor from 0.9 to 1.1, so 22.5 to
    // 27.5, and objects given the same loop do not stay in step.
    if (rvxQueue.NumEntries() == 1 && rvxQueue[0].m_eAnimMode == Vesk::kiAnimLoop &&
        (m_pkGfxEntry->m_axParts[static_cast<size_t>(rvxQueue[0].m_iAnimIndex)].m_iValueA & 1) != 0 &&
        std::fabs(rvxQueue[0].m_fSpeed - 25.0f) < 0.1f) {
        rvxQueue[0].m_fSpeed *= 0.9f + 0.2f * g_xRandom.RandF();
    }
    for (int32_t i = 0; i < rvxQueue.NumEntries(); ++i) {
        // Runs after the random factor, so a walking animation ends up with the object's fixed
        // speed whatever was set before.
        if (ObjAnimIsLocomotion(*m_pkGfxEntry, rvxQueue[i].m_iAnimIndex)) {
            rvxQueue[i].m_fSpeed = ObjAnimWalkFps(m_iSrvHandle, m_iGfxID);
        }
    }
    // Repairs a corrupted overlay list too.
    PruneBlendTracks(pxInst->m_xCtrl.GetStartTime() - xCtrl.GetStartTime());
    const double fNow = cln::ObjUpdateServices().GetGameTime();
    // A waiting time that has run out is dropped here, so the new controller is not queued behind
    // one that was due already.
    if (pxInst->m_fPendingTime != -1.0 && fNow >= pxInst->m_fPendingTime) {
        pxInst->m_fPendingTime = -1.0;
    }
    // -1 means that nothing waits. Otherwise the newer controller takes the place of the waiting
    // one, and the time already set stays.
    if (pxInst->m_fPendingTime != -1.0) {
        pxInst->m_xPending = xCtrl;
    } else if (xCtrl.GetStartTime() > fNow) {
        // It starts in the future, so it is stored, and AnimateInstance installs it once game time
        // reaches the start.
        pxInst->m_xPending = xCtrl;
        pxInst->m_bPending = true;
        pxInst->m_fPendingTime = xCtrl.GetStartTime();
    } else {
        InstallCtrl(*pxInst, xCtrl);
    }
    // A SHIP without crew gets its state pose again, held at the last frame.
    if (m_dwType == CFourCC("SHIP").GetValue() && HasState(kdwStateNoCrew)) {
        SetStateLayer(true, true);
    }
}

// Takes over the base queue and start time of a controller while keeping the overlay tracks of the
// instance. It works on a copy because the swap changes both sides.
void CObj::InstallCtrl(cln::CObjGfxInstance& p_rxInst, const Vesk::CAnimCtrl& p_krCtrl)
{
    // The client's overlays stay in the instance; the received tracks
    // stay with the received controller.
    Vesk::CAnimCtrl xNew = p_krCtrl;
    xNew.SwapBlendTracks(p_rxInst.m_xCtrl);
    p_rxInst.m_xCtrl = xNew;
    const DynArray<Vesk::CAnimCtrl::CBaseAnim>& krvxQueue = p_rxInst.m_xCtrl.GetBaseAnims();
    if (m_iGfxID >= 0 && krvxQueue.NumEntries() > 0) {
        p_rxInst.m_iBaseAnim = krvxQueue[0].m_iAnimIndex;
    }
    // With both at -1 the next step sees a new entry and raises its frame events from the start
    // frame on.
    p_rxInst.m_iFrame = -1;
    p_rxInst.m_iBaseIndex = -1;
}

// Brings the animation to p_fTime: installs a waiting controller, finds the frame, raises events,
// moves the build fade and plays sounds. Returns the frame, or -1 without an instance or a running
// entry.
int32_t CObj::AnimateInstance(double p_fTime)
{
    cln::CObjGfxInstance* pxInst = AnimInstance(false);
    if (pxInst == nullptr) {
        return -1;
    }
    // A second call for the same time changes nothing, so events and sounds are not raised twice.
    if (p_fTime == pxInst->m_fLastStep) {
        return pxInst->m_iFrame;
    }
    cln::IObjServices& rxServices = cln::ObjUpdateServices();
    // Done before the evaluation, so a controller that is due already gives the frame of this
    // step.
    if (pxInst->m_fPendingTime != -1.0 && rxServices.GetGameTime() >= pxInst->m_fPendingTime) {
        pxInst->m_fPendingTime = -1.0;
        if (pxInst->m_bPending) {
            InstallCtrl(*pxInst, pxInst->m_xPending);
        }
        pxInst->m_xPending = Vesk::CAnimCtrl();
        pxInst->m_bPending = false;
    }
    const cln::IObjDesc* pkDesc = GetObjDesc();
    // The overlays' weights are the renderer's: no results are asked for,
    // and the empty array is made once.
    static DynArray<Vesk::CBlendResult> s_vxNoResults;
    int32_t iAnim = -1;
    int32_t iFrame = -1;
    int32_t iEntry = -1;
    if (!pxInst->m_xCtrl.Evaluate(pkDesc != nullptr ? pkDesc->NumAnims() : 0, iAnim, s_vxNoResults, iFrame,
                                  p_fTime + 0.001, iEntry)) {
        iFrame = -1;
        iEntry = -1;
    }
    if (iEntry >= 0 && iAnim >= 0 && (iFrame != pxInst->m_iFrame || iEntry != pxInst->m_iBaseIndex)) {
        // For a new entry the range begins one frame before its start, so the start frame lies
        // inside it. A start at 0 gives -1.
        const int32_t iFrom = iEntry != pxInst->m_iBaseIndex ? pxInst->m_xCtrl.GetBaseAnims()[iEntry].m_iStartFrame - 1
                                                             : pxInst->m_iFrame;
        if (CObjMgr* pxMgr = CObjMgr::Get()) {
            pxMgr->TriggerAnimEvents(*this, iAnim, iFrom, iFrame);
        }
    }
    pxInst->m_iFrame = iFrame;
    pxInst->m_iBaseIndex = iEntry;
    if (pxInst->m_bBuildBlend) {
        // The fade takes half a second: 0.2 s after the rebuild the weight is 0.4.
        const float fWeight = static_cast<float>(std::clamp((p_fTime - pxInst->m_fBuildStart) / 0.5, 0.0, 1.0));
        for (cln::TObjBuildBlendElem& rxElem : pxInst->m_vxBuildElems) {
            rxElem.m_fWeight = fWeight;
        }
        // Once the finished stage has faded in, the blend is dropped. This clears m_vxBuildElems,
        // so it must stay outside the loop over them.
        if (fWeight >= 1.0f && GetConstructLevel() == kiFinishedConstructLevel) {
            ReleaseGfxParts();
        }
    }
    if (rxServices.AreAnimSoundsOn() && rxServices.IsGameClockRunning()) {
        PlayFrameSounds(*pxInst, p_fTime);
    }
    // Set last, because PlayFrameSounds needs the time of the previous step as its lower bound.
    pxInst->m_fLastStep = p_fTime;
    return iFrame;
}

void CObj::Animate(double p_fTime, int32_t p_iMode)
{
    (void)p_iMode;
    // Released graphics are bound again and this step ends there. If the entry cannot be found the
    // flag stays set, and the next call tries again.
    if ((m_dwFlags & kdwFlagGfxReleased) != 0) {
        SetGraphicSetEntry(m_iGfxSet, m_iGfxEntry);
        return;
    }
    (void)AnimateInstance(p_fTime);
    const Vec3 vPos = GetPos();
    // Loops over a copy, so a child's step may change m_vxChildren. Handles are resolved one by
    // one, and a child that is gone is skipped.
    for (const CClntHndl xChild : std::vector<CClntHndl>(m_vxChildren)) {
        if (CObj* pxChild = xChild.GetObj(); pxChild != nullptr) {
            // The position is set before the child's own step, because that step hands it on to
            // the child's children.
            pxChild->SetPos(vPos.x, vPos.y, vPos.z);
            pxChild->Animate(p_fTime, p_iMode);
        }
    }
}

// Steps this object alone: children are not moved, and released graphics are not bound again.
void CObj::AnimateAt(double p_fTime)
{
    (void)AnimateInstance(p_fTime);
}

// Collects the sounds whose frames were passed since the last step and plays one of them, picked
// at random.
void CObj::PlayFrameSounds(cln::CObjGfxInstance& p_rxInst, double p_fTime)
{
    cln::IObjServices& rxServices = cln::ObjUpdateServices();
    const cln::IObjDescSource* pkDescs = rxServices.GetObjDescs();
    const std::vector<ZEM::CGfxSoundDef>* pkvxSounds = pkDescs != nullptr ? pkDescs->GetSetSounds(m_iGfxSet) : nullptr;
    if (pkvxSounds == nullptr) {
        return;
    }
    const Vesk::CAnimCtrl& krCtrl = p_rxInst.m_xCtrl;
    const DynArray<Vesk::CAnimCtrl::CBaseAnim>& krvxQueue = krCtrl.GetBaseAnims();
    const int32_t iSounds = static_cast<int32_t>(pkvxSounds->size());
    std::vector<int32_t> viFound;
    for (int32_t i = 0; i < krvxQueue.NumEntries(); ++i) {
        const Vesk::CAnimCtrl::CBaseAnim& krEntry = krvxQueue[i];
        // Leaves out entries that ended before the last step or have not begun by p_fTime.
        if (krEntry.m_iAnimIndex < 0 || krEntry.m_iAnimIndex >= static_cast<int32_t>(m_pkGfxEntry->m_axParts.size()) ||
            (!krEntry.IsOpenEnded() && krEntry.m_fEndTime < p_rxInst.m_fLastStep) ||
            krCtrl.GetBaseAnimStart(i) > p_fTime) {
            continue;
        }
        const DynArray<int32_t>& krviEvents =
            m_pkGfxEntry->m_axParts[static_cast<size_t>(krEntry.m_iAnimIndex)].m_aiValues;
        // A negative frame means the entry was not running at that time. For a start at 0 and 20
        // frames the bounds then become -1 and 20, so its first and last frames are still covered.
        int32_t iFrom = krCtrl.GetBaseAnimFrame(i, p_rxInst.m_fLastStep);
        int32_t iTo = krCtrl.GetBaseAnimFrame(i, p_fTime);
        iFrom = iFrom < 0 ? krEntry.m_iStartFrame - 1 : iFrom;
        iTo = iTo < 0 ? krEntry.m_iStartFrame + krEntry.m_iFrameCount : iTo;
        const int32_t iFrames = cln::ObjAnimFrames(GetObjDesc(), krEntry.m_iAnimIndex);
        // Events are stored in pairs of frame and sound index; a single value left at the end is
        // ignored.
        for (int32_t k = 0; k + 1 < krviEvents.NumEntries(); k += 2) {
            const int32_t iFrame = krviEvents[k];
            const int32_t iSound = krviEvents[k + 1];
            // The frame of the last step is left out and the new one counted. Going from 4 to 7
            // covers 5, 6 and 7; going back from 7 to 4 covers 6, 5 and 4.
            const bool bBetween = iTo >= iFrom ? (iFrame > iFrom && iFrame <= iTo) : (iFrame >= iTo && iFrame < iFrom);
            if (bBetween && iFrame >= 0 && iFrame < iFrames && iSound >= 0 && iSound < iSounds) {
                viFound.push_back(iSound);
            }
        }
    }
    if (viFound.empty()) {
        return;
    }
    // viFound is not empty here, so the remainder is defined. A sound found twice is twice as
    // likely to be picked.
    const ZEM::CGfxSoundDef& krSound =
        (*pkvxSounds)[static_cast<size_t>(viFound[g_xRandom.Rand() % static_cast<uint32_t>(viFound.size())])];
    if (!krSound.m_sFile.IsEmpty()) {
        rxServices.PlayAnimSound(*this, krSound, GetPos());
    }
}
