/*
 * Answers what a path looks like at a given time: position, direction, rotation and distance left.
 * A key path turns the time into a key index through FindSegment and blends the two keys around it
 * by SegmentFraction, while ballistic and arc paths compute the position from three parameter
 * keys. Rotation comes from the rotation keys or, with VPF_TURN_WITH_MOTION, from two GetPos
 * samples that DirectionWindow picks. The getters update the segment caches and moving-key
 * indices, which hold only as long as the keys and the start time stay the same.
 */
#include "zemVisPathMath.h"

#include "zem/zemVisPath.h"

#include <algorithm>
#include <cmath>

namespace ZEM {

// Segment i runs from key i-1 to key i and includes its end but not its start; segment 0 covers
// the path start up to key 0. With keys 1, 3 and 6 seconds after the start, 0.5 gives 0, 3 gives
// 1, 3.1 gives 2 and 7 gives -1. No keys, or a time before the start, also give -1. Keys must be
// in time order, as the search walks on from the cached segment.
template <class K>
int32_t CVisualisationPath::FindSegment(const DynArray<K>& p_krKeys, SSegCache& p_rxCache, double p_fTime) const
{
    const int32_t iCount = p_krKeys.NumEntries();
    if (iCount == 0 || p_fTime < m_fStart) {
        return -1;
    }
    // An index outside the array means the cache is unset or the array has shrunk, so begin again
    // at segment 0.
    if (p_rxCache.m_iIndex < 0 || p_rxCache.m_iIndex >= iCount) {
        p_rxCache = {0, m_fStart + p_krKeys[0].GetTime(), m_fStart};
    }
    // A time at the cached start belongs to the segment before (segments
    // are open at their start), as a search from the first key finds.
    if (p_rxCache.m_fStart >= p_fTime && p_rxCache.m_iIndex > 0) {
        // Moving back: one key at a time.
        while (p_rxCache.m_iIndex > 1) {
            const int32_t i = --p_rxCache.m_iIndex;
            p_rxCache.m_fEnd = m_fStart + p_krKeys[i].GetTime();
            p_rxCache.m_fStart = m_fStart + p_krKeys[i - 1].GetTime();
            if (p_fTime > p_rxCache.m_fStart) {
                return i;
            }
        }
        p_rxCache = {0, m_fStart + p_krKeys[0].GetTime(), m_fStart};
        return 0;
    }
    if (p_fTime <= p_rxCache.m_fEnd) {
        return p_rxCache.m_iIndex;
    }
    if (p_fTime == m_fStart) {
        return 0;
    }
    double fSegStart = p_rxCache.m_fStart;
    // A segment of no length cannot match: with keys at 1, 2, 2 and 4 seconds, the time 3 passes
    // index 2 and gives 3.
    for (int32_t i = p_rxCache.m_iIndex; i < iCount; ++i) {
        if (i > p_rxCache.m_iIndex) {
            fSegStart = m_fStart + p_krKeys[i - 1].GetTime();
        }
        const double fSegEnd = m_fStart + p_krKeys[i].GetTime();
        if (p_fTime > fSegStart && p_fTime <= fSegEnd) {
            p_rxCache = {i, fSegEnd, fSegStart};
            return i;
        }
    }
    return -1;
}

int32_t CVisualisationPath::FindPosSegment(double p_fTime)
{
    return FindSegment(m_vxPosKeys, m_xPosCache, p_fTime);
}

int32_t CVisualisationPath::FindRotSegment(double p_fTime)
{
    return FindSegment(m_vxRotKeys, m_xRotCache, p_fTime);
}

// Needs an index of at least 1, since the key before it is read. Between keys at 1 and 3 seconds,
// the time 1.5 gives 0.25.
template <class K>
float CVisualisationPath::SegmentFraction(const DynArray<K>& p_krKeys, int32_t p_iIndex, double p_fTime) const
{
    const double fSegStart = m_fStart + p_krKeys[p_iIndex - 1].GetTime();
    const double fSegEnd = m_fStart + p_krKeys[p_iIndex].GetTime();
    const float fLength = static_cast<float>(fSegEnd - fSegStart);
    // A segment of no length stands for its key.
    if (!(fLength > 0.0f)) {
        return 1.0f;
    }
    return static_cast<float>(p_fTime - fSegStart) / fLength;
}

bool CVisualisationPath::GetPos(double p_fTime, Vec3& po_rvPos)
{
    if (m_vxPosKeys.NumEntries() == 0) {
        return false;
    }
    if ((m_dwFlags & VPF_BALLISTIC) != 0 && m_vxPosKeys.NumEntries() >= 3) {
        if (p_fTime < m_fStart) {
            return false;
        }
        // Key 0 is the start position, key 1 the velocity and the x of key 2 the downward
        // acceleration. Time stops at m_fEnd, so later calls keep giving the end point.
        const float fDt = static_cast<float>(std::min(p_fTime, m_fEnd) - m_fStart);
        po_rvPos = VpAdd(m_vxPosKeys[0].m_vPos, VpScale(m_vxPosKeys[1].m_vPos, fDt));
        po_rvPos.z -= m_vxPosKeys[2].m_vPos.x * fDt * fDt / 2.0f;
        return true;
    }
    if ((m_dwFlags & VPF_ARC) != 0 && m_vxPosKeys.NumEntries() >= 3) {
        if (p_fTime < m_fStart) {
            return false;
        }
        const double fDuration = m_fEnd - m_fStart;
        // Keys 0 and 1 are the end points and the x of key 2 is the peak height: halfway, sin(pi /
        // 2) = 1 adds all of it, and at either end nothing is added.
        const float fF = fDuration > 0.0 ? static_cast<float>((p_fTime - m_fStart) / fDuration) : 0.0f;
        po_rvPos = VpLerp(m_vxPosKeys[0].m_vPos, m_vxPosKeys[1].m_vPos, fF);
        po_rvPos.z += std::sin(fF * kfMathPi) * m_vxPosKeys[2].m_vPos.x;
        return true;
    }
    if (IsTimed()) {
        return false;  // a timed path without its three parameter keys
    }
    const int32_t i = FindPosSegment(p_fTime);
    if (i < 0) {
        return false;
    }
    if (i == 0) {
        po_rvPos = m_vxPosKeys[0].m_vPos;
        return true;
    }
    po_rvPos = VpLerp(m_vxPosKeys[i - 1].m_vPos, m_vxPosKeys[i].m_vPos, SegmentFraction(m_vxPosKeys, i, p_fTime));
    return true;
}

// Finds the first and last key more than about 0.03 units (the root of 0.001) away from the key
// before, so that standing still at either end of the path does not blur the direction. A
// non-negative m_iFirstMoving marks the result as known.
void CVisualisationPath::ComputeMovingKeys()
{
    if (m_iFirstMoving >= 0) {
        return;
    }
    for (int32_t i = 1; i < m_vxPosKeys.NumEntries(); ++i) {
        if (VpDistSq(m_vxPosKeys[i].m_vPos, m_vxPosKeys[i - 1].m_vPos) > 0.001f) {
            if (m_iFirstMoving < 0) {
                m_iFirstMoving = i;
            }
            m_iLastMoving = i;
        }
    }
}

// Picks two times whose positions give the direction, kept within the part of the path that moves.
// With a window of 0.3 and movement from 0 to 10 seconds, time 5 starts with 4.85 and 5.0, and
// time 10 with 9.75 and 9.9; a key path may then shift one of them.
bool CVisualisationPath::DirectionWindow(double p_fTime, float p_fWindow, double& po_rfA, double& po_rfB)
{
    const double fHalf = std::max(p_fWindow, 0.1f) / 2.0;
    ComputeMovingKeys();
    const int32_t iCount = m_vxPosKeys.NumEntries();
    const double fLo = m_iFirstMoving > 0 ? PosKeyTime(m_iFirstMoving - 1) : m_fStart;
    double fHi = m_fEnd;
    if (m_iLastMoving > 0 && m_iLastMoving < iCount && PosKeyTime(m_iLastMoving) < m_fEnd) {
        fHi = PosKeyTime(m_iLastMoving);
    }
    if (fHi <= fLo) {
        fHi = m_fEnd;
    }
    // The lower bound is applied last, so it wins when the movement lasts less than 0.25 seconds.
    po_rfA = std::max(std::min(p_fTime - fHalf, fHi - 0.25), fLo);
    po_rfB = std::min(po_rfA + fHalf, fHi - 0.001);
    if (IsTimed()) {
        return true;
    }
    const int32_t i = FindPosSegment(po_rfA);
    if (i != FindPosSegment(po_rfB)) {
        return true;
    }
    if (i != iCount - 1) {
        if (i + 1 < iCount) {
            po_rfB = PosKeyTime(i + 1) + 0.001;
        }
    } else if (i >= 2) {
        po_rfA = PosKeyTime(i - 1);
    }
    return true;
}

// The result is a plain difference of positions, not normalised and possibly zero, which is why
// RotFromDirection tests its size.
bool CVisualisationPath::GetDirection(double p_fTime, float p_fWindow, Vec3& po_rvDir)
{
    if ((m_dwFlags & VPF_TURN_WITH_MOTION) == 0 || m_vxPosKeys.NumEntries() < 2 || p_fTime > m_fEnd) {
        return false;
    }
    double fA = 0.0;
    double fB = 0.0;
    DirectionWindow(p_fTime, p_fWindow, fA, fB);
    Vec3 vA;
    Vec3 vB;
    if (!GetPos(fA, vA) || !GetPos(fB, vB)) {
        return false;
    }
    po_rvDir = VpSub(vB, vA);
    return true;
}

bool CVisualisationPath::RotFromDirection(double p_fTime, float p_fWindow, Quat& po_rxRot)
{
    Vec3 vDir;
    if (!GetDirection(p_fTime, p_fWindow, vDir)) {
        return false;
    }
    if ((m_dwFlags & VPF_FULL_ROTATION) != 0) {
        if (VpDot(vDir, vDir) < 0.0001f) {
            return false;
        }
        po_rxRot.FromDir(vDir);
        return true;
    }
    // Movement of less than 0.01 units in the plane gives no heading, even if the path climbs
    // straight up.
    if (vDir.x * vDir.x + vDir.y * vDir.y < 0.0001f) {
        return false;
    }
    po_rxRot.FromXYDir(vDir.x, vDir.y);
    return true;
}

bool CVisualisationPath::GetRot(double p_fTime, float p_fWindow, Quat& po_rxRot)
{
    if ((m_dwFlags & VPF_TURN_WITH_MOTION) != 0) {
        return RotFromDirection(p_fTime, p_fWindow, po_rxRot);
    }
    const int32_t i = FindRotSegment(p_fTime);
    if (i < 0) {
        return false;
    }
    po_rxRot = m_vxRotKeys[i == 0 ? 0 : i - 1].m_xRot;
    if (i > 0) {
        po_rxRot.Slerp(m_vxRotKeys[i].m_xRot, SegmentFraction(m_vxRotKeys, i, p_fTime));
    }
    return true;
}

bool CVisualisationPath::GetLastPos(Vec3& po_rvPos)
{
    if (IsTimed()) {
        return GetPos(m_fEnd, po_rvPos);
    }
    if (m_vxPosKeys.NumEntries() == 0) {
        return false;
    }
    po_rvPos = m_vxPosKeys[m_vxPosKeys.NumEntries() - 1].m_vPos;
    return true;
}

bool CVisualisationPath::GetLastRot(float p_fWindow, Quat& po_rxRot)
{
    if ((m_dwFlags & VPF_TURN_WITH_MOTION) == 0) {
        if (m_vxRotKeys.NumEntries() == 0) {
            return false;
        }
        po_rxRot = m_vxRotKeys[m_vxRotKeys.NumEntries() - 1].m_xRot;
        return true;
    }
    return m_vxPosKeys.NumEntries() >= 2 && RotFromDirection(m_fEnd, p_fWindow, po_rxRot);
}

// Both indices are clamped to the array. A range without a pair of keys gives 0; no keys or a
// timed path gives -1.
float CVisualisationPath::GetLength(int32_t p_iFirst, int32_t p_iLast) const
{
    if (m_vxPosKeys.NumEntries() == 0 || IsTimed()) {
        return -1.0f;
    }
    const int32_t iFirst = std::max(p_iFirst, 0);
    const int32_t iLast = std::min(p_iLast, m_vxPosKeys.NumEntries() - 1);
    float fLength = 0.0f;
    for (int32_t i = iFirst + 1; i <= iLast; ++i) {
        fLength += std::sqrt(VpDistSq(m_vxPosKeys[i].m_vPos, m_vxPosKeys[i - 1].m_vPos));
    }
    return fLength;
}

float CVisualisationPath::GetRemainingLength(double p_fTime)
{
    const int32_t iLast = m_vxPosKeys.NumEntries() - 1;
    if (iLast < 0 || IsTimed()) {
        return -1.0f;
    }
    const int32_t i = FindPosSegment(p_fTime);
    if (i < 0) {
        return -1.0f;
    }
    if (i == 0) {
        return GetLength(0, iLast);
    }
    const float fDone = SegmentFraction(m_vxPosKeys, i, p_fTime);
    // The whole segments ahead plus the rest of this one: halfway through 4 units with 6 more to
    // follow gives 6 + 0.5 * 4 = 8.
    return GetLength(i, iLast) + (1.0f - fDone) * GetLength(i - 1, i);
}

float CVisualisationPath::GetAverageSpeed() const
{
    if (m_vxPosKeys.NumEntries() < 2 || IsTimed()) {
        return 0.0f;
    }
    const double fDuration = m_fEnd - m_fStart;
    if (!(fDuration > 0.0)) {
        return 0.0f;
    }
    float fSquares = 0.0f;
    for (int32_t i = 1; i < m_vxPosKeys.NumEntries(); ++i) {
        fSquares += VpDistSq(m_vxPosKeys[i].m_vPos, m_vxPosKeys[i - 1].m_vPos);
    }
    return static_cast<float>(std::sqrt(fSquares) / fDuration);
}

}  // namespace ZEM
