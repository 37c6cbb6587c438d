/*
 * Keeps a list of time and value keys and evaluates the curve through them. Adding a key or
 * reading a track sorts the list, because Evaluate walks it in time order to find the two keys
 * around a time. It passes their indices to Interpolate, which blends them according to m_iMode
 * and may also look one key further out on each side.
 */
#include "veskCore/veskKeyTrack.h"

#include "yem/DynArrayArc.h"
#include "yem/yArc.h"
#include "yem/yVec.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

// Keys at one time have no slope between them; dividing would give NaN and
// spoil the value even where the tangent's weight is zero.
float Slope(float p_fRise, float p_fRun)
{
    return p_fRun != 0.0f ? p_fRise / p_fRun : 0.0f;
}

}  // namespace

void CTrackKey::DoYArc(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, m_fTime);
    ::DoYArc(p_rxArc, m_fValue);
}

void CKeyTrack::AddKey(float p_fTime, float p_fValue)
{
    CTrackKey xKey;
    xKey.m_fTime = p_fTime;
    xKey.m_fValue = p_fValue;
    m_vxKeys.AddEntry(xKey);
    // The sort is stable, so a key added at a time already present lands behind the older ones.
    SortByTime();
}

void CKeyTrack::SortByTime()
{
    // NaN times go last, so the order stays strict for the sort.
    std::stable_sort(m_vxKeys.begin(), m_vxKeys.end(), [](const CTrackKey& p_krA, const CTrackKey& p_krB) {
        return !std::isnan(p_krA.m_fTime) && (std::isnan(p_krB.m_fTime) || p_krA.m_fTime < p_krB.m_fTime);
    });
}

void CKeyTrack::OffsetTimes(float p_fDelta)
{
    // One finite delta for all keys cannot swap two of them, so no new sort is needed.
    for (CTrackKey& rxKey : m_vxKeys) {
        rxKey.m_fTime += p_fDelta;
    }
}

float CKeyTrack::Evaluate(float p_fTime) const
{
    const int32_t iCount = m_vxKeys.NumEntries();
    if (iCount == 0) {
        return 0.0f;
    }
    int32_t iAfter = 0;
    // Stops at the first key at or after the time; the negated test makes a NaN time run to the
    // end. With keys at 0, 10 and 20, time 12 gives the pair 1 and 2, time -5 gives 0 and 0, and
    // time 25 gives 2 and 2, so the end values are held outside the track.
    while (iAfter < iCount && !(p_fTime <= m_vxKeys[iAfter].m_fTime)) {
        ++iAfter;
    }
    const int32_t iBefore = std::clamp(iAfter - 1, 0, iCount - 1);
    return Interpolate(iBefore, std::clamp(iAfter, 0, iCount - 1), p_fTime);
}

float CKeyTrack::Interpolate(int32_t p_iBefore, int32_t p_iAfter, float p_fTime) const
{
    const int32_t iLast = m_vxKeys.NumEntries() - 1;
    const CTrackKey& krB = m_vxKeys[p_iBefore];
    const CTrackKey& krC = m_vxKeys[p_iAfter];
    // At the ends of the track the outer neighbour falls back to the inner key itself.
    const CTrackKey& krA = m_vxKeys[std::clamp(p_iBefore - 1, 0, iLast)];
    const CTrackKey& krD = m_vxKeys[std::clamp(p_iAfter + 1, 0, iLast)];
    const float fB = krB.m_fValue;
    const float fC = krC.m_fValue;
    const float fSpan = krC.m_fTime - krB.m_fTime;
    // A zero span, as when both indices are the same key, would divide by zero; 1 selects the
    // later key's value.
    const float fL = fSpan == 0.0f ? 1.0f : (p_fTime - krB.m_fTime) / fSpan;
    const float fL2 = fL * fL;
    const float fL3 = fL2 * fL;
    const float fH00 = 2.0f * fL3 - 3.0f * fL2 + 1.0f;
    const float fH01 = 3.0f * fL2 - 2.0f * fL3;
    const float fH10 = fL3 - 2.0f * fL2 + fL;
    const float fH11 = fL3 - fL2;
    switch (m_iMode) {
    case kiLinear:
        return (1.0f - fL) * fB + fL * fC;
    case kiCosine:
        return fB + (1.0f - std::cos(fL * kfMathPi)) * 0.5f * (fC - fB);
    case kiCubic: {
        const float fP = (krD.m_fValue - fC) - (krA.m_fValue - fB);
        return fP * fL3 + ((krA.m_fValue - fB) - fP) * fL2 + (fC - krA.m_fValue) * fL + fB;
    }
    case kiClampedHermite: {
        const float fLo = std::min({krA.m_fValue, fB, fC, krD.m_fValue});
        const float fHi = std::max({krA.m_fValue, fB, fC, krD.m_fValue});
        // The end tangent is limited so that C plus the tangent stays within the four values: with
        // A = 0, B = 0, C = 10, D = 12 and a span of 2, the slope 5 would reach 15, is cut to 12
        // and leaves 2.
        const float fTE = std::clamp(fC + Slope(fC - fB, fSpan), fLo, fHi) - fC;
        return fH00 * fB + fH01 * fC + fH11 * fTE;
    }
    case kiHermite: {
        // An inner key takes its slope across both neighbours; the first and last keys use the
        // segment's own slope.
        const float fTS = p_iBefore >= 1 ? Slope(fC - krA.m_fValue, krC.m_fTime - krA.m_fTime) : Slope(fC - fB, fSpan);
        const float fTE =
            p_iAfter < iLast ? Slope(krD.m_fValue - fB, krD.m_fTime - krB.m_fTime) : Slope(fC - fB, fSpan);
        return fH00 * fB + fH01 * fC + fH10 * fTS + fH11 * fTE;
    }
    default:
        return 0.0f;
    }
}

void CKeyTrack::DoYArc(YArc& p_rxArc)
{
    if (!p_rxArc.Reading()) {
        ::DoYArc(p_rxArc, m_iMode);
        ::DoYArc(p_rxArc, m_vxKeys);
        return;
    }
    // Reads into locals first, so an archive that is no longer open afterwards leaves the track as
    // it was. Mode and keys must be read in the order they are written.
    int32_t iMode = 0;
    DynArray<CTrackKey> vxKeys;
    ::DoYArc(p_rxArc, iMode);
    ::DoYArc(p_rxArc, vxKeys);
    if (!p_rxArc.IsOpen()) {
        return;
    }
    m_iMode = iMode;
    m_vxKeys = vxKeys;
    // Evaluation searches in time order; a stored track is kept that way.
    SortByTime();
}

}  // namespace Vesk
