/*
 * Edits a finished path: removes, cuts, shifts, scales and joins keys. Ticks count from m_fStart,
 * so a method that moves the start either means to move the whole path, like ShiftStart, or
 * corrects the ticks to match, like NormaliseStart and CutBefore. Caches are dropped after the
 * change, and several methods end with CalcEndTime.
 */
#include "zem/zemVisPath.h"

#include <algorithm>

namespace ZEM {

void CVisualisationPath::RemovePosKeys(int32_t p_iIndex, int32_t p_iCount)
{
    // Both values are clamped to what exists: with 5 keys, index 3 and count 10 remove the last 2,
    // and a negative count removes none.
    const int32_t iFirst = std::clamp(p_iIndex, 0, m_vxPosKeys.NumEntries());
    const int32_t iCount = std::clamp(p_iCount, 0, m_vxPosKeys.NumEntries() - iFirst);
    m_vxPosKeys.DeleteEntries(iFirst, iCount);
    InvalidateCaches();
}

void CVisualisationPath::KeepLastPosKeys(int32_t p_iCount)
{
    // One key more than the count stays, as three segments need four keys: with 10 keys and a
    // count of 3, 6 go and 4 stay. A count of 0 or less keeps one.
    const int32_t iRemove = m_vxPosKeys.NumEntries() - (std::max(p_iCount, 0) + 1);
    if (iRemove > 0) {
        m_vxPosKeys.DeleteEntries(0, iRemove);
    }
    InvalidateCaches();
    CalcEndTime();
}

void CVisualisationPath::TruncateAfterPosKey(int32_t p_iIndex)
{
    // Index 2 keeps three keys; -1 or less removes them all.
    const int32_t iKeep = std::clamp(p_iIndex + 1, 0, m_vxPosKeys.NumEntries());
    m_vxPosKeys.SetArraySize(iKeep);
    InvalidateCaches();
    CalcEndTime();
}

void CVisualisationPath::ShiftStart(double p_fSeconds)
{
    m_fStart += p_fSeconds;
    InvalidateCaches();
    CalcEndTime();
}

void CVisualisationPath::ScaleTimes(float p_fFactor)
{
    for (PosKey& rxKey : m_vxPosKeys) {
        // Back to seconds and into ticks again, with the fraction cut off: tick 75 at factor 0.5
        // is 0.75 s and becomes 37. The start stays where it is.
        rxKey.m_iTicks = TimeToTicks(p_fFactor * rxKey.m_iTicks / 50.0f);
    }
    for (RotKey& rxKey : m_vxRotKeys) {
        rxKey.m_iTicks = TimeToTicks(p_fFactor * rxKey.m_iTicks / 50.0f);
    }
    InvalidateCaches();
    CalcEndTime();
}

// Moves the start to the earliest key without changing when any key happens. With start 10 and
// first keys at ticks 100 and 150, the start becomes 12 and those keys 0 and 50.
void CVisualisationPath::NormaliseStart()
{
    if (IsTimed() || (m_vxPosKeys.NumEntries() == 0 && m_vxRotKeys.NumEntries() == 0)) {
        return;
    }
    uint16_t iEarliest = 0xFFFF;
    if (m_vxPosKeys.NumEntries() > 0) {
        iEarliest = m_vxPosKeys[0].m_iTicks;
    }
    if (m_vxRotKeys.NumEntries() > 0) {
        iEarliest = std::min(iEarliest, m_vxRotKeys[0].m_iTicks);
    }
    m_fStart += iEarliest / 50.0;
    for (PosKey& rxKey : m_vxPosKeys) {
        rxKey.m_iTicks = static_cast<uint16_t>(rxKey.m_iTicks - iEarliest);
    }
    for (RotKey& rxKey : m_vxRotKeys) {
        rxKey.m_iTicks = static_cast<uint16_t>(rxKey.m_iTicks - iEarliest);
    }
    InvalidateCaches();
}

void CVisualisationPath::Normalise()
{
    NormaliseStart();
    CalcEndTime();
}

template <class K>
void CVisualisationPath::CutKeysBefore(DynArray<K>& p_rxKeys, double p_fTime, uint16_t p_iTicks)
{
    int32_t iGone = 0;
    // Compares absolute times by way of m_fStart, so CutBefore may change the start only after
    // both lists are done.
    while (iGone < p_rxKeys.NumEntries() && m_fStart + p_rxKeys[iGone].GetTime() < p_fTime) {
        ++iGone;
    }
    p_rxKeys.DeleteEntries(0, iGone);
    for (K& rxKey : p_rxKeys) {
        // With start 10 and a cut at 12, p_iTicks is 100: a key at 120 becomes 20 and still means
        // 12.4 s. The floor of 0 keeps the unsigned value from wrapping.
        rxKey.m_iTicks = static_cast<uint16_t>(rxKey.m_iTicks > p_iTicks ? rxKey.m_iTicks - p_iTicks : 0);
    }
}

void CVisualisationPath::CutBefore(double p_fTime)
{
    if (p_fTime < m_fStart) {
        Clear();
        return;
    }
    const uint16_t iTicks = TimeToTicks(p_fTime - m_fStart);
    // Less than one tick past the start, such as 0.01 s, leaves the path as it is.
    if (iTicks < 1) {
        return;
    }
    CutKeysBefore(m_vxPosKeys, p_fTime, iTicks);
    CutKeysBefore(m_vxRotKeys, p_fTime, iTicks);
    m_fStart = p_fTime;
    InvalidateCaches();
}

void CVisualisationPath::CutAfter(double p_fTime)
{
    if (p_fTime > m_fEnd) {
        Clear();
        return;
    }
    const int32_t iPos = FindPosSegment(p_fTime);
    if (iPos >= 0) {
        Vec3 vPos;
        // When the key at iPos lies beyond the cut, the position at the cut replaces it, so the
        // path ends at p_fTime. GetPos has to run while the old key is still there.
        if (p_fTime < PosKeyTime(iPos) && GetPos(p_fTime, vPos)) {
            m_vxPosKeys[iPos] = {TimeToTicks(p_fTime - m_fStart), vPos};
        }
        m_vxPosKeys.SetArraySize(iPos + 1);
    }
    const int32_t iRot = FindRotSegment(p_fTime);
    if (iRot >= 0) {
        Quat xRot;
        if (p_fTime < RotKeyTime(iRot) && GetRot(p_fTime, 0.3f, xRot)) {
            m_vxRotKeys[iRot] = {TimeToTicks(p_fTime - m_fStart), xRot};
        }
        m_vxRotKeys.SetArraySize(iRot + 1);
    }
    m_fEnd = p_fTime;
    InvalidateCaches();
}

void CVisualisationPath::Append(const CVisualisationPath& p_krLater)
{
    // With no start of its own, or the same start, this path is simply replaced by the later one.
    if (m_fStart == kfInvalidGameTime || m_fStart == p_krLater.m_fStart) {
        *this = p_krLater;
        return;
    }
    m_dwFlags = p_krLater.m_dwFlags;
    for (int32_t i = 0; i < p_krLater.NumPosKeys(); ++i) {
        // Only keys past the present end are taken: with an end of 20, keys at 18 and 20 are
        // skipped and one at 22 is added. AddPosKey turns its absolute time into ticks from this
        // path's start.
        if (p_krLater.PosKeyTime(i) > m_fEnd) {
            AddPosKey(p_krLater.GetPosKey(i).m_vPos, p_krLater.PosKeyTime(i));
        }
    }
    for (int32_t i = 0; i < p_krLater.NumRotKeys(); ++i) {
        if (p_krLater.RotKeyTime(i) > m_fEnd) {
            AddRotKey(p_krLater.GetRotKey(i).m_xRot, p_krLater.RotKeyTime(i));
        }
    }
    // Set after both loops, which compare against the old end.
    m_fEnd = p_krLater.m_fEnd;
    InvalidateCaches();
}

}  // namespace ZEM
