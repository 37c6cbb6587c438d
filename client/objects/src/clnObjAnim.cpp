// The script's animation operations of a client object, its queries, and
// the overlay tracks that outlive a change of the base animation.
#include "clnObjAnim.h"

#include "clnObjUpdate.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjAnimFields.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjServices.h"
#include "veskCore/veskConfig.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemLog.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace cln {

namespace {

// Without a configuration the defaults of the structure stand; the fallbacks given here repeat the
// same values.
TObjAnimSettings ObjAnimReadSettings()
{
    TObjAnimSettings xSettings;
    YConfig* pxConfig = Vesk::CVeskConfig::GetConfig();
    if (pxConfig == nullptr) {
        return xSettings;
    }
    xSettings.m_iHitFramesIn = pxConfig->GetSetI("Client/HitReaction/FramesBlendIn", 4);
    xSettings.m_iHitFramesOut = pxConfig->GetSetI("Client/HitReaction/FramesBlendOut", 7);
    xSettings.m_bHitUseB = pxConfig->GetSetB("Client/HitReaction/UseB", false);
    xSettings.m_bHitAddObjSpace = pxConfig->GetSetB("Client/HitReaction/AddObjSpace", false);
    xSettings.m_bHitBlend = pxConfig->GetSetB("Client/HitReaction/Blend", true);
    xSettings.m_fHitWeight = pxConfig->GetSetF("Client/HitReaction/Weight", 0.3f);
    const YStr sMass = pxConfig->GetSetS("Client/RideSim/MassCenter", "[0 0 1]");
    Vec3 vMass(0.0f, 0.0f, 1.0f);
    // The vector is taken only if all three numbers parse. "[0 0.5]" yields two, so the partly
    // filled vMass is dropped and the default centre stays.
    if (std::sscanf(sMass.c_str(), "[%f %f %f]", &vMass.x, &vMass.y, &vMass.z) == 3) {
        xSettings.m_vRideMassCenter = vMass;
    }
    xSettings.m_fRideDamping = pxConfig->GetSetF("Client/RideSim/Damping", 0.4f);
    xSettings.m_bWalkPathSmoothing = pxConfig->GetSetB("Client/WalkPathSmoothing", true);
    xSettings.m_bWalkPathTurnLayers = pxConfig->GetSetB("Client/WalkPathTurnLayerAnims", true);
    return xSettings;
}

}  // namespace

TObjAnimSettings& ObjAnimSettingsForTest()
{
    // Filled on the first call and kept for the rest of the run, so a configuration that becomes
    // available later is not read.
    static TObjAnimSettings s_xSettings = ObjAnimReadSettings();
    return s_xSettings;
}

const TObjAnimSettings& ObjAnimSettings()
{
    return ObjAnimSettingsForTest();
}

// The first match wins if a name occurs twice. The index is used as the description's animation
// index too, so records and animations must be in the same order.
int32_t ObjAnimFind(const ZEM::CGfxSetEntry& p_krEntry, const YStr& p_krsName)
{
    for (size_t i = 0; i < p_krEntry.m_axParts.size(); ++i) {
        if (p_krEntry.m_axParts[i].m_sName == p_krsName) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Callers use 0 as the sign that an animation can't be played, which covers a missing description,
// a bad index such as the -1 of ObjAnimFind, and a negative count.
int32_t ObjAnimFrames(const IObjDesc* p_pkDesc, int32_t p_iAnim)
{
    if (p_pkDesc == nullptr || p_iAnim < 0 || p_iAnim >= p_pkDesc->NumAnims()) {
        return 0;
    }
    const int32_t iFrames = p_pkDesc->GetAnimFrames(p_iAnim);
    return iFrames > 0 ? iFrames : 0;
}

int32_t ObjAnimField(const ZEM::CGfxSetEntry& p_krEntry, int32_t p_iField)
{
    if (p_krEntry.m_axFrames.empty() || p_iField < 0 || p_iField >= ZEM::CGfxSetFrame::kiValues) {
        return -1;
    }
    return p_krEntry.m_axFrames.front().m_aiValues[p_iField];
}

float ObjAnimYaw(float p_fX, float p_fY, float p_fZ, float p_fW)
{
    // A quarter turn about z, (0, 0, 0.707, 0.707), gives atan2(1, 0), about 1.571 radians.
    return std::atan2(2.0f * (p_fW * p_fZ + p_fX * p_fY), 1.0f - 2.0f * (p_fY * p_fY + p_fZ * p_fZ));
}

}  // namespace cln

// A result other than null guarantees that m_pkGfxEntry is set, which lets the callers dereference
// it. With p_bCreate false, an instance that doesn't exist yet is not made.
cln::CObjGfxInstance* CObj::AnimInstance(bool p_bCreate)
{
    if (m_pkGfxEntry == nullptr || m_iGfxID == -1) {
        return nullptr;
    }
    if (p_bCreate) {
        CreateGfxInstance();
    }
    return m_pxGfxInstance.get();
}

// Adds a blend part and a control track as a pair: entry i of one list belongs to entry i of the
// other, and the returned index serves for both. It never creates the instance, and returns -1
// without one or for an animation that has no frames.
int32_t CObj::AddOverlayTrack(int32_t p_iTrackId, int32_t p_iAnim, int32_t p_iBindA, int32_t p_iBindFlags,
                              float p_fBindC)
{
    cln::CObjGfxInstance* pxInst = m_pxGfxInstance.get();
    if (pxInst == nullptr || cln::ObjAnimFrames(GetObjDesc(), p_iAnim) == 0) {
        return -1;
    }
    cln::TObjBlendPart xPart;
    xPart.m_iTrackId = p_iTrackId;
    xPart.m_iAnimIndex = p_iAnim;
    xPart.m_iBindA = p_iBindA;
    xPart.m_iBindFlags = p_iBindFlags;
    xPart.m_fBindC = p_fBindC;
    pxInst->m_vxBlendParts.push_back(xPart);
    const int32_t iTrack = pxInst->m_xCtrl.AddBlendTrack(p_iTrackId);
    Vesk::CAnimCtrl::CBlendTrack& rxTrack = *pxInst->m_xCtrl.GetBlendTrack(iTrack);
    rxTrack.m_fSpeed = static_cast<float>(cln::kfObjAnimFps);
    // The track starts out holding frame 0; callers set their own mode and frames afterwards.
    rxTrack.m_iMapMode = Vesk::kiAnimFirstFrame;
    rxTrack.m_iStartFrame = 0;
    rxTrack.m_iEndFrame = 0;
    return iTrack;
}

// Takes the same index out of both lists to keep them paired. An index of -1 is ignored, so the
// result of a failed search can be passed in directly.
void CObj::RemoveOverlayTrack(int32_t p_iIndex)
{
    cln::CObjGfxInstance* pxInst = m_pxGfxInstance.get();
    if (pxInst == nullptr || p_iIndex < 0 || p_iIndex >= static_cast<int32_t>(pxInst->m_vxBlendParts.size())) {
        return;
    }
    pxInst->m_xCtrl.RemoveBlendTrack(p_iIndex);
    pxInst->m_vxBlendParts.erase(pxInst->m_vxBlendParts.begin() + p_iIndex);
}

// Only the first playable animation is bound; once m_iBaseAnim is set, later calls leave it alone.
void CObj::BindBaseAnim(int32_t p_iAnim)
{
    cln::CObjGfxInstance* pxInst = m_pxGfxInstance.get();
    if (pxInst != nullptr && pxInst->m_iBaseAnim == -1 && cln::ObjAnimFrames(GetObjDesc(), p_iAnim) > 0) {
        pxInst->m_iBaseAnim = p_iAnim;
    }
}

// Compares the lengths only. An object without an instance has no overlays and counts as
// consistent.
bool CObj::OverlaysConsistent() const
{
    const cln::CObjGfxInstance* pkInst = m_pxGfxInstance.get();
    return pkInst == nullptr ||
           pkInst->m_xCtrl.GetBlendTrackCount() == static_cast<int32_t>(pkInst->m_vxBlendParts.size());
}

void CObj::ClearAnimState()
{
    if (m_pxGfxInstance != nullptr) {
        m_pxGfxInstance->m_vxBlendParts.clear();
        m_pxGfxInstance->m_xCtrl.ClearBlendTracks();
    }
    m_bRideSim = false;
    m_fTurnLean = -FLT_MAX;
}

// Drops overlays that have run out and shifts the others to a new start time. The offset is the
// old start minus the new one: going from 10 to 12 gives -2, so a key at 3 s becomes 1 s and still
// falls at time 13. It must therefore run before the start time is changed.
void CObj::PruneBlendTracks(double p_fOffset)
{
    cln::CObjGfxInstance* pxInst = AnimInstance(false);
    if (pxInst == nullptr) {
        return;
    }
    // If the lists have lost their pairing, an index no longer names the same overlay in both, so
    // everything is cleared instead of removing single tracks.
    if (!OverlaysConsistent()) {
        ZEM::LogPrint(cln::kpkObjChannel, kiLogWarn, "Overlay Anims corrupted!");
        ClearAnimState();
        return;
    }
    Vesk::CAnimCtrl& rxCtrl = pxInst->m_xCtrl;
    const double fNow = cln::ObjUpdateServices().GetGameTime();
    const double fStart = rxCtrl.GetStartTime();
    // Runs backwards because a removal shifts the tracks behind it, which have already been
    // visited.
    for (int32_t i = rxCtrl.GetBlendTrackCount() - 1; i >= 0; --i) {
        const int32_t iId = rxCtrl.GetBlendTrackID(i);
        bool bKeep = iId == cln::TObjAnimTracks::kiTurn || iId == cln::TObjAnimTracks::kiRide ||
                     iId == cln::TObjAnimTracks::kiGrowth;
        if (iId == cln::TObjAnimTracks::kiState || iId == cln::TObjAnimTracks::kiHit ||
            iId >= cln::TObjAnimTracks::kiScript) {
            // Track times are relative to the start time. Besides its own end, a track is limited
            // to 60 seconds from its beginning: with a start of 10, a track from 1 to 100 goes at
            // 71, not 110.
            bKeep = fNow < fStart + rxCtrl.GetBlendTrackEnd(i) && fNow < fStart + rxCtrl.GetBlendTrackStart(i) + 60.0;
        }
        if (!bKeep) {
            RemoveOverlayTrack(i);
        }
    }
    for (int32_t i = 0; i < rxCtrl.GetBlendTrackCount(); ++i) {
        rxCtrl.OffsetBlendTrack(i, static_cast<float>(p_fOffset));
    }
    m_bRideSim = false;
}

void CObj::SetAnim(const YStr& p_krsName, int32_t p_iMode, int32_t p_iStartFrame)
{
    cln::CObjGfxInstance* pxInst = AnimInstance(true);
    if (pxInst == nullptr) {
        return;
    }
    const double fNow = cln::ObjUpdateServices().GetGameTime();
    // Needs the old start time, which SetStartTime below replaces.
    PruneBlendTracks(pxInst->m_xCtrl.GetStartTime() - fNow);
    const int32_t iAnim = cln::ObjAnimFind(*m_pkGfxEntry, p_krsName);
    const int32_t iFrames = cln::ObjAnimFrames(GetObjDesc(), iAnim);
    if (iFrames == 0 || p_iStartFrame < -1 || p_iStartFrame >= iFrames) {
        return;
    }
    Vesk::CAnimCtrl& rxCtrl = pxInst->m_xCtrl;
    rxCtrl.ClearBaseAnims();
    rxCtrl.SetStartTime(fNow);
    // A start frame of -1 means the last one, so an animation of 20 frames starts at frame 19.
    rxCtrl.AddBaseAnim(iAnim, p_iStartFrame == -1 ? iFrames - 1 : p_iStartFrame, iFrames, p_iMode, -1.0,
                       static_cast<float>(cln::kfObjAnimFps));
}

void CObj::SetSLEAnim(const YStr& p_krsName, int32_t p_iLoops, bool p_bStart, bool p_bEnd)
{
    double fLength = 0.0;
    SetSLEAnim(p_krsName, p_iLoops, p_bStart, p_bEnd, fLength);
}

// Queues start, loop and end sections of one animation and returns their total length in seconds.
// With 50 frames, a loop section of 10 to 29, two loops and both ends, the start takes 10 frames
// (0.4 s), the loops 40 (1.6 s) and the end 21 (0.84 s), 2.84 s in all. A refused animation
// reports 0.
void CObj::SetSLEAnim(const YStr& p_krsName, int32_t p_iLoops, bool p_bStart, bool p_bEnd, double& po_rfLength)
{
    po_rfLength = 0.0;
    cln::CObjGfxInstance* pxInst = AnimInstance(true);
    if (pxInst == nullptr) {
        return;
    }
    const double fNow = cln::ObjUpdateServices().GetGameTime();
    PruneBlendTracks(pxInst->m_xCtrl.GetStartTime() - fNow);
    const cln::IObjDesc* pkDesc = GetObjDesc();
    const int32_t iAnim = cln::ObjAnimFind(*m_pkGfxEntry, p_krsName);
    const int32_t iFrames = cln::ObjAnimFrames(pkDesc, iAnim);
    int32_t iFirst = -1;
    int32_t iLast = -1;
    // A section outside the animation counts as none.
    if (iFrames == 0 || !pkDesc->GetAnimLoop(iAnim, iFirst, iLast) || iFirst < 0 || iLast < iFirst ||
        iLast >= iFrames) {
        return;
    }
    Vesk::CAnimCtrl& rxCtrl = pxInst->m_xCtrl;
    rxCtrl.ClearBaseAnims();
    rxCtrl.SetStartTime(fNow);
    const float kfFps = static_cast<float>(cln::kfObjAnimFps);
    const int32_t iLoopFrames = iLast - iFirst + 1;
    // The tail begins on the last loop frame itself, hence 21 frames and not 20 in the example; it
    // is at least 1, since iLast is below iFrames.
    const int32_t iTail = iFrames - iLast;
    double fEnd = fNow;
    if (p_bStart && iFirst > 0) {
        fEnd = fNow + iFirst / cln::kfObjAnimFps;
        rxCtrl.AddBaseAnim(iAnim, 0, iFirst, Vesk::kiAnimClamp, fEnd, kfFps);
    }
    if (p_iLoops != 0) {
        fEnd += p_iLoops * iLoopFrames / cln::kfObjAnimFps;
        rxCtrl.AddBaseAnim(iAnim, iFirst, iLoopFrames, Vesk::kiAnimLoop, fEnd, kfFps);
        // With no end section to follow, the last loop frame is held. This entry adds nothing to
        // the reported length.
        if (!p_bEnd) {
            rxCtrl.AddBaseAnim(iAnim, iLast, 1, Vesk::kiAnimFirstFrame, -1.0, kfFps);
        }
    }
    if (p_bEnd && iTail > 0) {
        fEnd += iTail / cln::kfObjAnimFps;
        rxCtrl.AddBaseAnim(iAnim, iLast, iTail, Vesk::kiAnimClamp, fEnd, kfFps);
    }
    DynArray<Vesk::CAnimCtrl::CBaseAnim>& rvxQueue = rxCtrl.GetBaseAnims();
    if (rvxQueue.NumEntries() > 0) {
        // The length is taken from fEnd before the last entry loses its end time, so the caller
        // still gets the planned duration. With an empty queue it stays 0.
        po_rfLength = fEnd - fNow;
        rvxQueue[rvxQueue.NumEntries() - 1].m_fEndTime = -1.0;
    }
}

// Replaces the script overlay of the same unique ID with one built from the description's keys.
// The old track is removed before the checks, so a refused description still ends the earlier
// blend.
void CObj::SetBlendAnim(const CBlendAnimDesc& p_krDesc)
{
    cln::CObjGfxInstance* pxInst = AnimInstance(true);
    if (pxInst == nullptr) {
        return;
    }
    Vesk::CAnimCtrl& rxCtrl = pxInst->m_xCtrl;
    // The offset moves script IDs of 0 and up into the range that PruneBlendTracks treats as
    // script tracks.
    const int32_t iId = p_krDesc.m_iUniqueID + cln::TObjAnimTracks::kiScript;
    RemoveOverlayTrack(rxCtrl.FindBlendTrack(iId));
    const int32_t iAnim = cln::ObjAnimFind(*m_pkGfxEntry, p_krDesc.m_sAnim);
    const int32_t iFrames = cln::ObjAnimFrames(GetObjDesc(), iAnim);
    // Frames outside the animation are refused like an unknown name.
    if (p_krDesc.NumKeys() == 0 || iFrames == 0 || p_krDesc.m_iStartFrame < 0 || p_krDesc.m_iStartFrame >= iFrames ||
        p_krDesc.m_iEndFrame < 0 || p_krDesc.m_iEndFrame >= iFrames) {
        return;
    }
    BindBaseAnim(iAnim);
    const int32_t iTrack = AddOverlayTrack(iId, iAnim, 1, 1, 1.0f);
    if (iTrack < 0) {
        return;
    }
    rxCtrl.ResetBlendTrack(iTrack);
    Vesk::CAnimCtrl::CBlendTrack& rxTrack = *rxCtrl.GetBlendTrack(iTrack);
    rxTrack.m_iMapMode = static_cast<int32_t>(p_krDesc.m_dwAnimMode);
    rxTrack.m_iStartFrame = p_krDesc.m_iStartFrame;
    rxTrack.m_iEndFrame = p_krDesc.m_iEndFrame;
    for (int32_t i = 0; i < p_krDesc.NumKeys(); ++i) {
        const CBlendAnimDesc::CKey& krKey = p_krDesc.GetKey(i);
        // Key times come in as absolute game time and are stored relative to the start time: a key
        // at 12.5 with a start of 10 becomes 2.5. PruneBlendTracks shifts them when the start time
        // moves.
        rxCtrl.AddBlendKey(iTrack, static_cast<float>(krKey.m_xTime.GetSeconds() - rxCtrl.GetStartTime()),
                           krKey.m_fWeight);
    }
    // The track index is valid for the part list too, because AddOverlayTrack appends to both.
    pxInst->m_vxBlendParts[static_cast<size_t>(iTrack)].m_bActive = true;
}
