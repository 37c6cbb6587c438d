// The client's own overlay tracks: hit reactions, state poses, flags,
// growth, the build-stage blend and ride leaning.
#include "clnObjAnim.h"
#include "clnObjUpdate.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjAnimFields.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjServices.h"
#include "yem/yFourCC.h"
#include "yem/yRandom.h"
#include "zem/zemAttribs.h"
#include "zem/zemGfxMgrBase.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Seconds per animation frame, which is 25 frames a second. Hit settings are counted in frames, so
// 3 frames in mean 0.12 s.
constexpr double kfObjOverlayFrame = 0.04;
// A growth part whose weight is not above this is switched off.
constexpr float kfObjOverlayActive = 0.01f;

// The mask constants (a, b, c) of a build-stage blend by description kind.
void ObjOverlayBuildMasks(uint32_t p_dwKind, uint32_t (&po_radwMasks)[3])
{
    struct TKindMasks
    {
        const char* m_pkKind;
        uint32_t m_adwMasks[3];
    };
    // clang-format off
    static constexpr TKindMasks kaxKinds[] = {
        {"Bldg", {64, 32, 384}},
        {"Wall", {524288, 262144, 1610612736}},
        {"Fiel", {1024, 512, 6144}},
    };
    // clang-format on
    po_radwMasks[0] = po_radwMasks[1] = po_radwMasks[2] = 0;
    // A kind that is not in the table leaves the three masks at zero, as set above.
    for (const TKindMasks& krKind : kaxKinds) {
        if (CFourCC(krKind.m_pkKind).GetValue() == p_dwKind) {
            std::copy(std::begin(krKind.m_adwMasks), std::end(krKind.m_adwMasks), po_radwMasks);
        }
    }
}

}  // namespace

// Lays one still frame of a hit animation over the base animation and lets its weight rise and
// fall again through three keys. p_fHitTime is in game time and may lie in the past, so a late
// message joins the reaction midway.
void CObj::HitReaction(int32_t p_iDirection, double p_fHitTime)
{
    const cln::TObjAnimSettings& krSettings = cln::ObjAnimSettings();
    const double fAge = cln::ObjUpdateServices().GetGameTime() - p_fHitTime;
    const double fTotal = (krSettings.m_iHitFramesIn + krSettings.m_iHitFramesOut) * kfObjOverlayFrame;
    cln::CObjGfxInstance* pxInst = AnimInstance(false);
    // With 3 frames in and 5 out the reaction lasts 0.32 s, so a hit that is 0.28 s old or older
    // has too little left to show. Odd directions are refused here because the slot table below
    // has only -1 for them.
    if (fAge >= fTotal - kfObjOverlayFrame || pxInst == nullptr || m_pkGfxEntry->m_axFrames.empty() ||
        p_iDirection < 0 || p_iDirection > 6 || (p_iDirection & 1) != 0) {
        return;
    }
    // Turns the even directions 0, 2, 4 and 6 into the offsets 0, 1, 3 and 2 from the first field
    // of the chosen hit set. Direction 4 thus reads field iSet + 3.
    static constexpr int32_t kaiSlotOfDirection[7] = {0, -1, 1, -1, 3, -1, 2};
    const int32_t iSet = krSettings.m_bHitUseB ? cln::TObjAnimFields::kiHitB : cln::TObjAnimFields::kiHitA;
    const int32_t iAnim = cln::ObjAnimField(*m_pkGfxEntry, iSet + kaiSlotOfDirection[p_iDirection]);
    const int32_t iFrames = cln::ObjAnimFrames(GetObjDesc(), iAnim);
    if (iFrames == 0) {
        return;
    }
    BindBaseAnim(iAnim);
    Vesk::CAnimCtrl& rxCtrl = pxInst->m_xCtrl;
    // Blending wins when both settings are on; the object space variant counts only without it.
    const int32_t iFlags = krSettings.m_bHitBlend ? 3 : (krSettings.m_bHitAddObjSpace ? 5 : 1);
    int32_t iTrack = rxCtrl.FindBlendTrack(cln::TObjAnimTracks::kiHit);
    // A reaction still running when the new hit lands is kept and the new one dropped. Track ends
    // are relative to the controller's start, so the start is added before comparing with game
    // time.
    if (iTrack >= 0 && rxCtrl.GetStartTime() + rxCtrl.GetBlendTrackEnd(iTrack) > p_fHitTime) {
        return;
    }
    if (iTrack >= 0) {
        rxCtrl.ResetBlendTrack(iTrack);
        // The track index also addresses m_vxBlendParts, so both lists must keep the same order.
        // The part needs the new animation because this hit may come from another direction than
        // the last.
        pxInst->m_vxBlendParts[static_cast<size_t>(iTrack)].m_iAnimIndex = iAnim;
    } else {
        iTrack = AddOverlayTrack(cln::TObjAnimTracks::kiHit, iAnim, 0, iFlags, 0.0f);
    }
    // iFrames is not zero here, so the remainder is defined. Start and end get the same frame,
    // which makes the reaction a still pose picked at random.
    const int32_t iFrame = static_cast<int32_t>(g_xRandom.Rand() % static_cast<uint32_t>(iFrames));
    Vesk::CAnimCtrl::CBlendTrack& rxTrack = *rxCtrl.GetBlendTrack(iTrack);
    rxTrack.m_iStartFrame = iFrame;
    rxTrack.m_iEndFrame = iFrame;
    rxTrack.m_iMapMode = Vesk::kiAnimFirstFrame;
    // Keys count from the controller's start. With a start of 100, a hit at 102 and 3 frames in
    // and 5 out, they stand at 2.0, 2.12 and 2.32, with the full hit weight at the middle one.
    const double fRel = p_fHitTime - rxCtrl.GetStartTime();
    rxCtrl.AddBlendKey(iTrack, static_cast<float>(fRel), 0.0f);
    rxCtrl.AddBlendKey(iTrack, static_cast<float>(fRel + krSettings.m_iHitFramesIn * kfObjOverlayFrame),
                       krSettings.m_fHitWeight);
    rxCtrl.AddBlendKey(iTrack, static_cast<float>(fRel + fTotal), 0.0f);
}

// Replaces the state track with the on or the off animation. With p_bHold the last frame is shown
// at once; without it the animation plays through and stays at its end.
void CObj::SetStateLayer(bool p_bOn, bool p_bHold)
{
    cln::CObjGfxInstance* pxInst = AnimInstance(false);
    if (pxInst == nullptr) {
        return;
    }
    Vesk::CAnimCtrl& rxCtrl = pxInst->m_xCtrl;
    // The old track goes before the checks, so an entry without usable state animations ends up
    // with no state track.
    RemoveOverlayTrack(rxCtrl.FindBlendTrack(cln::TObjAnimTracks::kiState));
    const int32_t iOn = cln::ObjAnimField(*m_pkGfxEntry, cln::TObjAnimFields::kiStateOn);
    const int32_t iOff = cln::ObjAnimField(*m_pkGfxEntry, cln::TObjAnimFields::kiStateOff);
    const int32_t iAnim = p_bOn ? iOn : iOff;
    const int32_t iFrames = cln::ObjAnimFrames(GetObjDesc(), iAnim);
    // Both animations must be named, although one call uses just one of them.
    if (iOn == -1 || iOff == -1 || iFrames == 0) {
        return;
    }
    BindBaseAnim(iAnim);
    const int32_t iTrack = AddOverlayTrack(cln::TObjAnimTracks::kiState, iAnim, 1, 1, 1.0f);
    rxCtrl.ResetBlendTrack(iTrack);
    Vesk::CAnimCtrl::CBlendTrack& rxTrack = *rxCtrl.GetBlendTrack(iTrack);
    // For 20 frames, holding gives the range 19 to 19 and playing gives 0 to 19.
    rxTrack.m_iMapMode = p_bHold ? Vesk::kiAnimFirstFrame : Vesk::kiAnimClamp;
    rxTrack.m_iStartFrame = p_bHold ? iFrames - 1 : 0;
    rxTrack.m_iEndFrame = iFrames - 1;
    const double fNow = cln::ObjUpdateServices().GetGameTime();
    // Two keys of equal weight, the second at the largest float, keep the pose at full weight
    // until the track is removed.
    rxCtrl.AddBlendKey(iTrack, static_cast<float>(fNow - rxCtrl.GetStartTime()), 1.0f);
    rxCtrl.AddBlendKey(iTrack, FLT_MAX, 1.0f);
    cln::TObjBlendPart& rxPart = pxInst->m_vxBlendParts[static_cast<size_t>(iTrack)];
    rxPart.m_fWeight = 1.0f;
    rxPart.m_bActive = true;
}

// Moves a DOFL object between its "down" animation, bound as base, and its "up" animation, laid
// over it. Weight 0 is fully down and 1 fully up; the attributes give the direction and the end
// time of the move.
void CObj::UpdateFlap()
{
    cln::CObjGfxInstance* pxInst = AnimInstance(false);
    if (m_dwType != CFourCC("DOFL").GetValue() || pxInst == nullptr || m_pxAttribs == nullptr) {
        return;
    }
    const double fNow = cln::ObjUpdateServices().GetGameTime();
    // An end time already past is raised to now, so the second key never lies before the first.
    const double fEnd = std::max(m_pxAttribs->GetValueGameTime(YStr("endtime")).GetSeconds(), fNow);
    const float fTarget = m_pxAttribs->GetValue(YStr("updown_dir")) == YStr("up") ? 1.0f : 0.0f;
    const int32_t iDown = cln::ObjAnimFind(*m_pkGfxEntry, YStr("down"));
    const int32_t iUp = cln::ObjAnimFind(*m_pkGfxEntry, YStr("up"));
    if (iDown < 0 || iUp < 0) {
        return;
    }
    BindBaseAnim(iDown);
    Vesk::CAnimCtrl& rxCtrl = pxInst->m_xCtrl;
    int32_t iTrack = rxCtrl.FindBlendTrack(cln::TObjAnimTracks::kiFlap);
    if (iTrack < 0) {
        iTrack = AddOverlayTrack(cln::TObjAnimTracks::kiFlap, iUp, 0, 1, 0.9f);
        if (iTrack < 0) {
            return;
        }
        rxCtrl.ResetBlendTrack(iTrack);
    }
    // Three keys are what an earlier call leaves behind, so a move reversed halfway starts from
    // the weight it has reached. This must be read before the start time changes, because the old
    // keys count from the old start. A new track starts at 0.
    const float fStartWeight =
        rxCtrl.GetBlendKeyCount(iTrack) == 3
            ? rxCtrl.EvalBlendTrackWeight(iTrack, static_cast<float>(fNow - rxCtrl.GetStartTime()))
            : 0.0f;
    // The start moves to now, so the new keys count from 0. At time 50 with an end at 52, weight
    // 0.25 and direction up, the keys are 0.25 at 0, 1 at 2, and 1 from there on.
    rxCtrl.SetStartTime(fNow);
    rxCtrl.ResetBlendTrack(iTrack);
    rxCtrl.AddBlendKey(iTrack, 0.0f, fStartWeight);
    rxCtrl.AddBlendKey(iTrack, static_cast<float>(fEnd - fNow), fTarget);
    rxCtrl.AddBlendKey(iTrack, FLT_MAX, fTarget);
}

// Weighs the growth overlay by the share of growing still to come: 1 at birth, falling to 0 when
// grown, at which point the track is removed.
void CObj::UpdateGrowth()
{
    cln::CObjGfxInstance* pxInst = AnimInstance(false);
    const bool bKind = m_dwType == CFourCC("FOOD").GetValue() || m_dwType == CFourCC("ANTD").GetValue() ||
                       m_dwType == CFourCC("ANML").GetValue();
    if (!bKind || pxInst == nullptr || m_pxAttribs == nullptr) {
        return;
    }
    const int32_t iAnim = cln::ObjAnimField(*m_pkGfxEntry, cln::TObjAnimFields::kiGrowth);
    const double fBirth = m_pxAttribs->GetValueFloat(YStr("birth_time"));
    if (iAnim == -1 || fBirth == 0.0) {
        return;
    }
    const double fDeath = m_pxAttribs->GetValueFloat(YStr("die_time"));
    const double fDuration = m_pxAttribs->GetValueFloat(YStr("growup_duration"));
    double fVirtual = 0.0;
    double fDayLength = 0.0;
    // Without the virtual clock there is no current time to measure against, so the method goes on
    // only when die_time can serve as the reference.
    if (!cln::ObjUpdateServices().GetVirtualClock(fVirtual, fDayLength) && fDeath <= 0.0) {
        return;
    }
    // A time of death freezes the growth at the stage reached then.
    const double fReference = fDeath > 0.0 ? fDeath : fVirtual;
    // The duration is counted in days. With a day of 1200 and a duration of 2 the span is 2400; an
    // object born 600 ago has 1 - 600 / 2400 = 0.75 left.
    const double fSpan = fDayLength * fDuration;
    // A growth time that is no span at all counts as grown.
    const double fRemaining = fSpan > 0.0 && std::isfinite(fSpan) ? 1.0 - (fReference - fBirth) / fSpan : 0.0;
    Vesk::CAnimCtrl& rxCtrl = pxInst->m_xCtrl;
    int32_t iTrack = rxCtrl.FindBlendTrack(cln::TObjAnimTracks::kiGrowth);
    // Written as a negation so that a NaN also counts as grown.
    if (!(fRemaining >= 0.01)) {
        // Clearing the state can change the tracks, so the growth track is looked up again below
        // instead of using iTrack.
        if (!OverlaysConsistent()) {
            ClearAnimState();
        }
        RemoveOverlayTrack(rxCtrl.FindBlendTrack(cln::TObjAnimTracks::kiGrowth));
        return;
    }
    if (iTrack < 0) {
        iTrack = AddOverlayTrack(cln::TObjAnimTracks::kiGrowth, iAnim, 1, 1, 0.9f);
        if (iTrack < 0) {
            return;
        }
        Vesk::CAnimCtrl::CBlendTrack& rxTrack = *rxCtrl.GetBlendTrack(iTrack);
        // The overlay is a still pose: frame 1 only.
        rxTrack.m_iStartFrame = 1;
        rxTrack.m_iEndFrame = 1;
        rxCtrl.ResetBlendTrack(iTrack);
    }
    // The part list may be shorter than the controller's track list, so the index is checked
    // before use.
    if (iTrack < static_cast<int32_t>(pxInst->m_vxBlendParts.size())) {
        cln::TObjBlendPart& rxPart = pxInst->m_vxBlendParts[static_cast<size_t>(iTrack)];
        // A reference time before the birth gives more than 1 and is capped.
        rxPart.m_fWeight = static_cast<float>(std::min(fRemaining, 1.0));
        rxPart.m_bActive = rxPart.m_fWeight > kfObjOverlayActive;
    }
}

// Keeps the blend between the construction stages up to date. p_dwOldFlags holds the flags from
// before the change and serves to find out whether the stage moved.
void CObj::UpdateBuildBlend(uint32_t p_dwOldFlags)
{
    if (m_dwType != CFourCC("BLDG").GetValue() && m_dwType != CFourCC("TRRT").GetValue()) {
        return;
    }
    cln::CObjGfxInstance* pxInst = AnimInstance(true);
    const cln::IObjDesc* pkDesc = GetObjDesc();
    if (pxInst == nullptr || pkDesc == nullptr) {
        return;
    }
    const int32_t iLevel = GetConstructLevel();
    const double fCurrent = m_pxAttribs != nullptr ? m_pxAttribs->GetValueInt(YStr("CurProcess")) : 0;
    // CurProcess runs over four stages of 25 each. A value of 60 at level 2 gives 2.4 - 2 = 0.4 of
    // the current stage; values outside the stage are clamped.
    const float fProgress = static_cast<float>(std::clamp(fCurrent / 100.0 * 4.0 - iLevel, 0.0, 1.0));
    // The first call sets up the parts and builds the elements in any case; later calls rebuild
    // only on a new level, so the fade does not restart with every progress update.
    if (!pxInst->m_bBuildBlend) {
        pxInst->m_bBuildBlend = true;
        pxInst->m_viBuildParts.assign(static_cast<size_t>(std::max(pkDesc->NumParts(), 0)), 0);
        RebuildBuildBlend(*pxInst, *pkDesc, iLevel);
    } else {
        // The level follows from m_dwFlags, so the old flags are put in for one call. The current
        // ones must be back before anything else reads them.
        const uint32_t dwNow = m_dwFlags;
        m_dwFlags = p_dwOldFlags;
        const int32_t iOldLevel = GetConstructLevel();
        m_dwFlags = dwNow;
        if (iOldLevel != iLevel) {
            RebuildBuildBlend(*pxInst, *pkDesc, iLevel);
        }
    }
    for (cln::TObjBuildBlendElem& rxElem : pxInst->m_vxBuildElems) {
        rxElem.m_fProgress = fProgress;
    }
}

// Makes up to two blend elements around a level: one from the level before to this one, and one
// from this level to the next. Level 0 has only the second, the finished level only the first.
void CObj::RebuildBuildBlend(cln::CObjGfxInstance& p_rxInst, const cln::IObjDesc& p_krDesc, int32_t p_iLevel)
{
    cln::IObjServices& rxServices = cln::ObjUpdateServices();
    std::vector<uint32_t> avdwMasks[3];
    // Fills the part masks of the previous, the current and the next level, in that order. A level
    // outside the range leaves its mask empty.
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t iLevel = p_iLevel - 1 + i;
        if (iLevel >= 0 && iLevel <= kiFinishedConstructLevel) {
            rxServices.GetConstructionPartMask(*this, iLevel, avdwMasks[i]);
        }
    }
    uint32_t adwKind[3] = {};
    ObjOverlayBuildMasks(p_krDesc.GetKindCode(), adwKind);
    p_rxInst.m_vxBuildElems.clear();
    if (p_iLevel > 0) {
        cln::TObjBuildBlendElem xIn;
        xIn.m_vdwFrom = avdwMasks[0];
        xIn.m_vdwTo = avdwMasks[1];
        xIn.m_adwMasks[0] = adwKind[2];
        xIn.m_adwMasks[2] = adwKind[0];
        xIn.m_bOn = true;
        p_rxInst.m_vxBuildElems.push_back(xIn);
    }
    if (p_iLevel < kiFinishedConstructLevel) {
        cln::TObjBuildBlendElem xOut;
        xOut.m_vdwFrom = avdwMasks[1];
        xOut.m_vdwTo = avdwMasks[2];
        xOut.m_adwMasks[0] = adwKind[2];
        xOut.m_adwMasks[1] = adwKind[1];
        p_rxInst.m_vxBuildElems.push_back(xOut);
    }
    // Restarts the half-second fade that AnimateInstance computes from this time.
    p_rxInst.m_fBuildStart = rxServices.GetGameTime();
}

// Sets up leaning for an object linked to a parent, and takes it down once the link is gone. The
// overlay tracks live in this object's instance, the simulation in the parent's link table.
void CObj::UpdateRideSim()
{
    cln::CObjGfxInstance* pxInst = AnimInstance(false);
    if (m_pxLink == nullptr) {
        if (m_bRideSim && pxInst != nullptr) {
            const int32_t iFirst = pxInst->m_xCtrl.FindBlendTrack(cln::TObjAnimTracks::kiRide);
            // Removes the same index four times. This counts on the ride tracks standing next to
            // each other and on later ones moving down when one goes.
            for (int32_t i = 0; i < 4 && iFirst >= 0; ++i) {
                RemoveOverlayTrack(iFirst);
            }
        }
        m_bRideSim = false;
        return;
    }
    const CObj* pkParent = CClntHndl(m_pxLink->m_iParent).GetObj();
    const int32_t iRide = m_pkGfxEntry != nullptr ? cln::ObjAnimField(*m_pkGfxEntry, cln::TObjAnimFields::kiRide) : -1;
    // m_bRideSim marks a finished setup, so repeated calls do nothing until the link has been
    // dropped.
    if (m_bRideSim || (m_pxLink->m_byFlags & 1) == 0 || m_pxLink->m_iLinkIndex == -1 || pxInst == nullptr ||
        iRide == -1 || pkParent == nullptr || pkParent->m_pxLinkTable == nullptr) {
        return;
    }
    // Tracks left by a prune would pile up: the four are made anew.
    for (int32_t i = pxInst->m_xCtrl.FindBlendTrack(cln::TObjAnimTracks::kiRide); i >= 0;
         i = pxInst->m_xCtrl.FindBlendTrack(cln::TObjAnimTracks::kiRide)) {
        RemoveOverlayTrack(i);
    }
    BindBaseAnim(iRide);
    // Each track is one still frame, 1 to 4 of the ride animation. If a track cannot be added,
    // m_bRideSim stays false and a later call starts over, clearing the leftovers first.
    for (int32_t k = 1; k <= 4; ++k) {
        const int32_t iTrack = AddOverlayTrack(cln::TObjAnimTracks::kiRide, iRide, k, 1, 0.0f);
        if (iTrack < 0) {
            return;
        }
        pxInst->m_xCtrl.GetBlendTrack(iTrack)->m_iStartFrame = k;
        pxInst->m_xCtrl.GetBlendTrack(iTrack)->m_iEndFrame = k;
    }
    const cln::TObjAnimSettings& krSettings = cln::ObjAnimSettings();
    cln::CObjLinkTable& rxTable = *CClntHndl(m_pxLink->m_iParent).GetObj()->m_pxLinkTable;
    rxTable.m_vxRides.assign(1, Vesk::CRideSim());
    rxTable.m_vxRides.front().Init(krSettings.m_vRideMassCenter, krSettings.m_fRideDamping, Vec3(10.0f, 10.0f, 12.0f));
    const int32_t iPoint = m_pxLink->m_iLinkIndex;
    if (iPoint >= 0 && iPoint < cln::CObjLinkTable::kiLinkPoints) {
        const uint8_t bySlot = rxTable.SlotFor(iPoint);
        // The list only grows, and new places get -1 for no spring. With two entries and slot 5 it
        // grows to six, and the last one then points to ride 0, the only one just made.
        rxTable.m_viSlotSprings.resize(std::max<size_t>(rxTable.m_viSlotSprings.size(), bySlot + 1u), -1);
        rxTable.m_viSlotSprings[bySlot] = 0;
    }
    m_bRideSim = true;
}
