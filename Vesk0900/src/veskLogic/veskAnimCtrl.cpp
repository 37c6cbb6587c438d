/*
 * Works out which animation frame to show at a given time, from two sources. Base entries play one
 * after another, each starting where the one before it ends, and EvaluateBase finds the entry for
 * a time and maps that time to a frame. Blend tracks pair a frame range with a weight curve, and
 * EvalBlendTrack gives frame and weight together. Both go through AnimMapTimeToFrame. The time
 * span of the tracks is worked out on demand by GetBlendRange and kept until ResetRange drops it,
 * so methods that change keys have to call that.
 */
#include "veskLogic/veskAnimCtrl.h"

#include "veskCore/veskClock.h"
#include "yem/DynArrayArc.h"
#include "yem/yArc.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

namespace Vesk {

namespace {

constexpr float kfTimeBias = 0.0001f;

// Atomic, so controllers created on different threads still get different serials.
std::atomic<uint32_t> g_iNextSerial{1};

// The frame of a mapped value: truncated, kept in 0..count - 1. Clamped as
// a float, so values beyond an int (or NaN) cannot break the conversion.
int32_t FrameOf(float p_fValue, int32_t p_iFrameCount)
{
    if (!(p_fValue > 0.0f)) {
        return 0;
    }
    if (p_fValue >= static_cast<float>(p_iFrameCount - 1)) {
        return p_iFrameCount - 1;
    }
    return static_cast<int32_t>(p_fValue);
}

// Takes the time in frames and gives a position for FrameOf to truncate. With 10 frames and a p_fT
// of 12.5, loop gives 2.5, reverse loop 7.5, ping-pong 7.5 as its second pass runs backwards,
// clamp 10 and reverse -2.5; FrameOf turns the last two into 9 and 0.
float MapValue(int32_t p_iMode, float p_fT, float p_fCount)
{
    const float fRest = std::fmod(p_fT, p_fCount);
    switch (p_iMode) {
    case kiAnimFirstFrame:
        return 0.0f;
    case kiAnimClamp:
        return std::min(p_fT, p_fCount);
    case kiAnimReverse:
        return p_fCount - p_fT;
    case kiAnimLoop:
        return fRest;
    case kiAnimReverseLoop:
        return p_fCount - fRest;
    case kiAnimPingPong:
        // The parity of the passes, taken without converting to an int.
        return std::fmod(std::trunc(p_fT / p_fCount), 2.0f) == 0.0f ? fRest : p_fCount - fRest;
    default:
        // An unknown mode passes the time through, and FrameOf then holds it at the last frame, as
        // with clamp.
        return p_fT;
    }
}

}  // namespace

int32_t AnimMapTimeToFrame(int32_t p_iMode, float p_fElapsed, int32_t p_iFrameCount, float p_fSpeed)
{
    if (p_iFrameCount <= 1) {
        return 0;
    }
    const float fT = (p_fElapsed + kfTimeBias) * p_fSpeed;
    return FrameOf(MapValue(p_iMode, fT, static_cast<float>(p_iFrameCount)), p_iFrameCount);
}

void CAnimCtrl::CBlendTrack::DoYArc(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, m_sName);
    ::DoYArc(p_rxArc, m_iID);
    ::DoYArc(p_rxArc, m_iStartFrame);
    ::DoYArc(p_rxArc, m_iEndFrame);
    ::DoYArc(p_rxArc, m_fSpeed);
    m_xWeightCurve.DoYArc(p_rxArc);
}

CAnimCtrl::CAnimCtrl() : m_iSerial(g_iNextSerial.fetch_add(1))
{
    ResetRange();
}

void CAnimCtrl::ResetRange()
{
    // FLT_MAX in m_fRangeStart marks the range as not worked out; GetBlendRange tests only that
    // one.
    m_fRangeStart = FLT_MAX;
    m_fRangeEnd = FLT_MAX;
}

// Returns the number of entries, one more than the new entry's index. Entries have to be added in
// order of end time, since FindBaseAnim takes the first match and each start is the previous end.
int32_t CAnimCtrl::AddBaseAnim(int32_t p_iAnimIndex, int32_t p_iStartFrame, int32_t p_iFrameCount, int32_t p_iMode,
                               double p_fEndTime, float p_fSpeed)
{
    CBaseAnim xEntry;
    xEntry.m_iAnimIndex = p_iAnimIndex;
    xEntry.m_eAnimMode = p_iMode;
    xEntry.m_fEndTime = p_fEndTime;
    xEntry.m_iStartFrame = p_iStartFrame;
    xEntry.m_iFrameCount = p_iFrameCount;
    xEntry.m_fSpeed = p_fSpeed;
    m_vxBaseAnims.AddEntry(xEntry);
    return m_vxBaseAnims.NumEntries();
}

// An end time belongs to its own entry: with ends at 2.0 and 5.0, 2.0 gives entry 0, 2.1 gives 1
// and 6.0 gives -1. An open-ended entry hides those after it.
int32_t CAnimCtrl::FindBaseAnim(double p_fTime) const
{
    for (int32_t i = 0; i < m_vxBaseAnims.NumEntries(); ++i) {
        const CBaseAnim& krEntry = m_vxBaseAnims[i];
        if (krEntry.IsOpenEnded() || krEntry.m_fEndTime >= p_fTime) {
            return i;
        }
    }
    return -1;
}

double CAnimCtrl::GetBaseAnimStart(int32_t p_iEntry) const
{
    if (p_iEntry < 1) {
        return m_fStartTime;
    }
    // An index equal to the count is allowed and gives the end of the last entry, where another
    // would start.
    return p_iEntry <= m_vxBaseAnims.NumEntries() ? m_vxBaseAnims[p_iEntry - 1].m_fEndTime : -1.0;
}

int32_t CAnimCtrl::GetBaseAnimFrame(int32_t p_iEntry, double p_fTime) const
{
    if (p_iEntry < 0 || p_iEntry >= m_vxBaseAnims.NumEntries()) {
        return -1;
    }
    const CBaseAnim& krEntry = m_vxBaseAnims[p_iEntry];
    const double fStart = GetBaseAnimStart(p_iEntry);
    if ((!krEntry.IsOpenEnded() && p_fTime > krEntry.m_fEndTime) || p_fTime < fStart) {
        return -1;
    }
    // Subtracted in double first, so that only the difference is rounded to float and a large
    // clock value costs no precision.
    return AnimMapTimeToFrame(krEntry.m_eAnimMode, static_cast<float>(p_fTime - fStart), krEntry.m_iFrameCount,
                              krEntry.m_fSpeed) +
           krEntry.m_iStartFrame;
}

double CAnimCtrl::GetLastBaseAnimEnd() const
{
    const int32_t iCount = m_vxBaseAnims.NumEntries();
    return iCount > 0 ? m_vxBaseAnims[iCount - 1].m_fEndTime : -1.0;
}

// po_riEntry is written in every case and the frame once an entry is found; po_riBaseAnim is set
// only on success. An animation index of -1 passes and reaches the caller with a return of true.
bool CAnimCtrl::EvaluateBase(int32_t p_iSetCount, int32_t& po_riBaseAnim, int32_t& po_riFrame, double p_fTime,
                             int32_t& po_riEntry) const
{
    po_riEntry = FindBaseAnim(p_fTime);
    if (po_riEntry == -1) {
        return false;
    }
    const CBaseAnim& krEntry = m_vxBaseAnims[po_riEntry];
    const double fStart = GetBaseAnimStart(po_riEntry);
    po_riFrame = AnimMapTimeToFrame(krEntry.m_eAnimMode, static_cast<float>(p_fTime - fStart), krEntry.m_iFrameCount,
                                    krEntry.m_fSpeed) +
                 krEntry.m_iStartFrame;
    // Below -1 names no animation either, and would index before the set.
    if (krEntry.m_iAnimIndex >= p_iSetCount || krEntry.m_iAnimIndex < -1) {
        return false;
    }
    po_riBaseAnim = krEntry.m_iAnimIndex;
    return true;
}

int32_t CAnimCtrl::AddBlendTrack(int32_t p_iID)
{
    const int32_t iIndex = m_vxBlendTracks.NewEntry();
    CBlendTrack& rxTrack = m_vxBlendTracks[iIndex];
    // The serial keeps tracks with the same index in different controllers apart.
    rxTrack.m_sName = YStr::Create("Slot_%08x%08x%08x", static_cast<uint32_t>(iIndex), m_iSerial,
                                   static_cast<uint32_t>(GetGameTimeMsInt()));
    rxTrack.m_iID = p_iID;
    return iIndex;
}

void CAnimCtrl::RemoveBlendTrack(int32_t p_iIndex)
{
    if (GetBlendTrack(p_iIndex) != nullptr) {
        m_vxBlendTracks.DeleteEntry(p_iIndex);
        ResetRange();
    }
}

void CAnimCtrl::SwapBlendTracks(CAnimCtrl& p_rxOther)
{
    DynArray<CBlendTrack> vxMine = m_vxBlendTracks;
    m_vxBlendTracks = p_rxOther.m_vxBlendTracks;
    p_rxOther.m_vxBlendTracks = vxMine;
    ResetRange();
    p_rxOther.ResetRange();
}

void CAnimCtrl::ClearBlendTracks()
{
    m_vxBlendTracks.Clear();
    ResetRange();
}

int32_t CAnimCtrl::FindBlendTrack(int32_t p_iID) const
{
    for (int32_t i = 0; i < m_vxBlendTracks.NumEntries(); ++i) {
        if (m_vxBlendTracks[i].m_iID == p_iID) {
            return i;
        }
    }
    return -1;
}

// Key edits made through this pointer leave the cached range as it was, unlike those made through
// AddBlendKey.
CAnimCtrl::CBlendTrack* CAnimCtrl::GetBlendTrack(int32_t p_iIndex)
{
    return p_iIndex >= 0 && p_iIndex < m_vxBlendTracks.NumEntries() ? &m_vxBlendTracks[p_iIndex] : nullptr;
}

const CAnimCtrl::CBlendTrack* CAnimCtrl::GetBlendTrack(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < m_vxBlendTracks.NumEntries() ? &m_vxBlendTracks[p_iIndex] : nullptr;
}

int32_t CAnimCtrl::GetBlendTrackID(int32_t p_iIndex) const
{
    const CBlendTrack* pkTrack = GetBlendTrack(p_iIndex);
    return pkTrack != nullptr ? pkTrack->m_iID : -1;
}

void CAnimCtrl::AddBlendKey(int32_t p_iIndex, float p_fTime, float p_fWeight)
{
    if (CBlendTrack* pxTrack = GetBlendTrack(p_iIndex)) {
        pxTrack->m_xWeightCurve.AddKey(p_fTime, p_fWeight);
        ResetRange();
    }
}

void CAnimCtrl::ResetBlendTrack(int32_t p_iIndex)
{
    if (CBlendTrack* pxTrack = GetBlendTrack(p_iIndex)) {
        pxTrack->m_xWeightCurve.Clear();
        ResetRange();
    }
}

void CAnimCtrl::OffsetBlendTrack(int32_t p_iIndex, float p_fDelta)
{
    if (CBlendTrack* pxTrack = GetBlendTrack(p_iIndex)) {
        pxTrack->m_xWeightCurve.OffsetTimes(p_fDelta);
        ResetRange();
    }
}

float CAnimCtrl::GetBlendTrackStart(int32_t p_iIndex) const
{
    const CBlendTrack* pkTrack = GetBlendTrack(p_iIndex);
    if (pkTrack == nullptr || pkTrack->m_xWeightCurve.GetKeyCount() == 0) {
        return 0.0f;
    }
    // Relies on the curve holding its keys in time order, as GetBlendTrackEnd does with the last
    // key.
    return pkTrack->m_xWeightCurve.GetKey(0).m_fTime;
}

float CAnimCtrl::GetBlendTrackEnd(int32_t p_iIndex) const
{
    const CBlendTrack* pkTrack = GetBlendTrack(p_iIndex);
    if (pkTrack == nullptr || pkTrack->m_xWeightCurve.GetKeyCount() == 0) {
        return 0.0f;
    }
    return pkTrack->m_xWeightCurve.GetKey(pkTrack->m_xWeightCurve.GetKeyCount() - 1).m_fTime;
}

int32_t CAnimCtrl::GetBlendKeyCount(int32_t p_iIndex) const
{
    const CBlendTrack* pkTrack = GetBlendTrack(p_iIndex);
    return pkTrack != nullptr ? pkTrack->m_xWeightCurve.GetKeyCount() : 0;
}

float CAnimCtrl::EvalBlendTrackWeight(int32_t p_iIndex, float p_fTime) const
{
    const CBlendTrack* pkTrack = GetBlendTrack(p_iIndex);
    return pkTrack != nullptr ? pkTrack->m_xWeightCurve.Evaluate(p_fTime) : 0.0f;
}

CBlendResult CAnimCtrl::EvalBlendTrack(int32_t p_iIndex, float p_fTime) const
{
    CBlendResult xResult;
    // A count of 0 also covers a bad index, so the direct access below stays in bounds.
    if (GetBlendKeyCount(p_iIndex) == 0) {
        return xResult;
    }
    const float fFirst = GetBlendTrackStart(p_iIndex);
    if (p_fTime < fFirst || p_fTime > GetBlendTrackEnd(p_iIndex)) {
        return xResult;
    }
    const CBlendTrack& krTrack = m_vxBlendTracks[p_iIndex];
    const float fWeight = krTrack.m_xWeightCurve.Evaluate(p_fTime);
    // Negated so that a NaN weight is refused too.
    if (!(fWeight > kfMinWeight)) {
        return xResult;
    }
    xResult.m_iFlags = CBlendResult::kiActive;
    xResult.m_fWeight = fWeight;
    // Both end frames are included, hence the + 1: frames 10 to 19 make 10. In loop mode at speed
    // 30, 0.2 s after the first key maps to 6 and gives frame 16.
    xResult.m_iFrame =
        krTrack.m_iStartFrame + AnimMapTimeToFrame(krTrack.m_iMapMode, p_fTime - fFirst,
                                                   krTrack.m_iEndFrame - krTrack.m_iStartFrame + 1, krTrack.m_fSpeed);
    return xResult;
}

void CAnimCtrl::GetBlendRange(float& po_rfStart, float& po_rfEnd)
{
    if (m_fRangeStart == FLT_MAX) {
        bool bAny = false;
        m_fRangeStart = 0.0f;
        m_fRangeEnd = 0.0f;
        for (int32_t i = 0; i < GetBlendTrackCount(); ++i) {
            if (GetBlendKeyCount(i) == 0) {
                continue;
            }
            // The first track with keys sets the range, so the initial 0 does not enter the
            // minimum. Tracks over 1 to 4 and 3 to 9 give 1 to 9; with no keys at all the range is
            // 0 to 0.
            m_fRangeStart = bAny ? std::min(m_fRangeStart, GetBlendTrackStart(i)) : GetBlendTrackStart(i);
            m_fRangeEnd = bAny ? std::max(m_fRangeEnd, GetBlendTrackEnd(i)) : GetBlendTrackEnd(i);
            bAny = true;
        }
    }
    po_rfStart = m_fRangeStart;
    po_rfEnd = m_fRangeEnd;
}

void CAnimCtrl::DoYArc(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, m_vxBlendTracks);
    // Also after a damaged read: the tracks may have changed before it.
    ResetRange();
}

}  // namespace Vesk
