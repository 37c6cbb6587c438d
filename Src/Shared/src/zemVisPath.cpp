/*
 * Holds a movement path as position and rotation keys whose times are 16-bit ticks, 50 to the
 * second, counted from the path's start. Keys come in through the Add and Insert methods, which
 * turn absolute times into ticks and keep them from running backwards; CalcEndTime then derives
 * the end from the last keys. Ballistic and arc paths use the position list differently, as three
 * entries of parameters. Edits drop the cached lookups through InvalidateCaches, so a new method
 * that changes keys or the start must do so too.
 */
#include "zem/zemLog.h"
#include "zem/zemVisPath.h"

#include "yem/yArc.h"

#include <cmath>
#include <limits>

namespace ZEM {

CVisualisationPath::CVisualisationPath()
{
    Clear();
}

uint16_t CVisualisationPath::TimeToTicks(double p_fSeconds)
{
    const float fTicks = static_cast<float>(p_fSeconds) * 50.0f;
    int32_t iTicks = 0;
    // Converting a float outside int32 is undefined: clamp it first.
    if (fTicks >= 2147483648.0f) {
        iTicks = std::numeric_limits<int32_t>::max();
    } else if (fTicks <= -2147483648.0f) {
        iTicks = std::numeric_limits<int32_t>::min();
    } else if (std::isfinite(fTicks)) {
        iTicks = static_cast<int32_t>(fTicks);
    }
    return static_cast<uint16_t>(static_cast<uint32_t>(iTicks) & 0xFFFFu);
}

void CVisualisationPath::InvalidateCaches()
{
    m_xPosCache = SSegCache();
    m_xRotCache = SSegCache();
    m_iFirstMoving = -1;
    m_iLastMoving = -1;
}

void CVisualisationPath::Clear()
{
    // The invalid start also tells InsertPosKey, InsertRotKey and Append that the path has no time
    // base yet.
    m_fStart = kfInvalidGameTime;
    m_fEnd = kfInvalidGameTime;
    m_vxPosKeys.Clear();
    m_vxRotKeys.Clear();
    m_dwFlags = VPF_EMPTY;
    InvalidateCaches();
}

void CVisualisationPath::Reset(double p_fStart, bool p_bClearKeys)
{
    if (p_bClearKeys) {
        Clear();
    }
    // Keys that were kept hold ticks relative to the start, so this moves them all in time without
    // touching them.
    m_fStart = p_fStart;
    m_dwFlags &= ~VPF_EMPTY;
    InvalidateCaches();
}

void CVisualisationPath::ClearPosKeys()
{
    m_vxPosKeys.Clear();
    InvalidateCaches();
}

void CVisualisationPath::ClearRotKeys()
{
    m_vxRotKeys.Clear();
    InvalidateCaches();
}

void CVisualisationPath::SetBallistic(double p_fStart, double p_fEnd, const Vec3& p_krvPos, const Vec3& p_krvVelocity,
                                      float p_fGravity, float p_fExtra, bool p_bTurnWithMotion)
{
    // Has to come first, since Clear sets the flags to VPF_EMPTY; the assignment below replaces
    // that.
    Clear();
    m_dwFlags = VPF_BALLISTIC | (p_bTurnWithMotion ? VPF_TURN_WITH_MOTION : 0u);
    m_fStart = p_fStart;
    m_fEnd = p_fEnd;
    // Parameters, not keys in time, hence the ticks of 0: the position, the velocity, then gravity
    // and the extra value packed into x and y.
    m_vxPosKeys.AddEntry({0, p_krvPos});
    m_vxPosKeys.AddEntry({0, p_krvVelocity});
    m_vxPosKeys.AddEntry({0, Vec3(p_fGravity, p_fExtra, 0.0f)});
}

void CVisualisationPath::SetArc(double p_fStart, double p_fEnd, const Vec3& p_krvFrom, const Vec3& p_krvTo,
                                float p_fHeight)
{
    Clear();
    m_dwFlags = VPF_ARC | VPF_TURN_WITH_MOTION;
    m_fStart = p_fStart;
    m_fEnd = p_fEnd;
    // Start point, end point, and the height in x of the third entry.
    m_vxPosKeys.AddEntry({0, p_krvFrom});
    m_vxPosKeys.AddEntry({0, p_krvTo});
    m_vxPosKeys.AddEntry({0, Vec3(p_fHeight, 0.0f, 0.0f)});
}

uint16_t CVisualisationPath::TicksAfter(uint16_t p_iPrevious, double p_fTime) const
{
    const uint16_t iTicks = TimeToTicks(p_fTime - m_fStart);
    // A time before the previous key is pulled up to it. With start 10 and a previous key at tick
    // 100, time 11 gives 50 and is stored as 100.
    return iTicks < p_iPrevious ? p_iPrevious : iTicks;
}

void CVisualisationPath::AddPosKey(const Vec3& p_krvPos, double p_fTime)
{
    InsertPosKey(m_vxPosKeys.NumEntries(), p_krvPos, p_fTime);
}

void CVisualisationPath::AddRotKey(const Quat& p_krxRot, double p_fTime)
{
    InsertRotKey(m_vxRotKeys.NumEntries(), p_krxRot, p_fTime);
}

void CVisualisationPath::InsertPosKey(int32_t p_iIndex, const Vec3& p_krvPos, double p_fTime)
{
    if (p_iIndex < 0 || p_iIndex > m_vxPosKeys.NumEntries()) {
        return;
    }
    // The first key of a path without a start sets the start, so that key gets tick 0. This must
    // precede TicksAfter, which subtracts m_fStart.
    if (m_vxPosKeys.NumEntries() == 0 && m_vxRotKeys.NumEntries() == 0 && m_fStart == kfInvalidGameTime) {
        m_fStart = p_fTime;
    }
    const uint16_t iPrevious = p_iIndex > 0 ? m_vxPosKeys[p_iIndex - 1].m_iTicks : 0;
    const int32_t iAt = m_vxPosKeys.InsertEntry(p_iIndex);
    m_vxPosKeys[iAt] = {TicksAfter(iPrevious, p_fTime), p_krvPos};
    InvalidateCaches();
}

void CVisualisationPath::InsertRotKey(int32_t p_iIndex, const Quat& p_krxRot, double p_fTime)
{
    if (p_iIndex < 0 || p_iIndex > m_vxRotKeys.NumEntries()) {
        return;
    }
    // Both lists share one start, so a rotation key sets it only if no position key is there
    // either.
    if (m_vxPosKeys.NumEntries() == 0 && m_vxRotKeys.NumEntries() == 0 && m_fStart == kfInvalidGameTime) {
        m_fStart = p_fTime;
    }
    const uint16_t iPrevious = p_iIndex > 0 ? m_vxRotKeys[p_iIndex - 1].m_iTicks : 0;
    const int32_t iAt = m_vxRotKeys.InsertEntry(p_iIndex);
    m_vxRotKeys[iAt] = {TicksAfter(iPrevious, p_fTime), p_krxRot};
    InvalidateCaches();
}

void CVisualisationPath::RepeatLastRotKey(double p_fTime)
{
    const int32_t iCount = m_vxRotKeys.NumEntries();
    if (iCount == 0) {
        return;
    }
    // A copy, as adding an entry may move the array's storage. Repeating the rotation holds it
    // still up to p_fTime.
    RotKey xKey = m_vxRotKeys[iCount - 1];
    xKey.m_iTicks = TimeToTicks(p_fTime - m_fStart);
    m_vxRotKeys.AddEntry(xKey);
    InvalidateCaches();
}

// Looks only at the last key of each list, relying on keys in time order. Last keys at 2 s and 3 s
// give start + 3; without keys the end equals the start. A timed path keeps the end it was given.
void CVisualisationPath::CalcEndTime()
{
    if (IsTimed()) {
        return;
    }
    double fLast = 0.0;
    if (m_vxPosKeys.NumEntries() > 0) {
        fLast = m_vxPosKeys[m_vxPosKeys.NumEntries() - 1].GetTime();
    }
    if (m_vxRotKeys.NumEntries() > 0) {
        fLast = std::fmax(fLast, m_vxRotKeys[m_vxRotKeys.NumEntries() - 1].GetTime());
    }
    m_fEnd = m_fStart + fLast;
}

void CVisualisationPath::Dump(bool p_bEnabled) const
{
    if (!p_bEnabled) {
        return;
    }
    DumpPrint("Vispath Dump\n");
    DumpPrint("Path: %d keys, Start %f End %f\n", m_vxPosKeys.NumEntries(), m_fStart, m_fEnd);
    for (int32_t i = 0; i < m_vxPosKeys.NumEntries(); ++i) {
        const Vec3& krvPos = m_vxPosKeys[i].m_vPos;
        // The first key is compared with itself, so its printed step is 0 0 0.
        const Vec3 vPrev = i > 0 ? m_vxPosKeys[i - 1].m_vPos : krvPos;
        DumpPrint("PosKey %3d : %-4d  @ %f %f %f (%f %f %f)\n", i, m_vxPosKeys[i].m_iTicks, krvPos.x, krvPos.y,
                  krvPos.z, krvPos.x - vPrev.x, krvPos.y - vPrev.y, krvPos.z - vPrev.z);
    }
}

void CVisualisationPath::Print() const
{
    DumpPrint("StartTime=%s", YStr::Create("%f", m_fStart).c_str());
    DumpPrint("EndTime=%s", YStr::Create("%f", m_fEnd).c_str());
    for (int32_t i = 0; i < m_vxPosKeys.NumEntries(); ++i) {
        DumpPrint("%d Pos=%s Time=%s", i, m_vxPosKeys[i].m_vPos.ToYStr().c_str(),
                  YStr::Create("%f", m_vxPosKeys[i].GetTime()).c_str());
    }
    for (int32_t i = 0; i < m_vxRotKeys.NumEntries(); ++i) {
        DumpPrint("%d Rot=%s Time=%s", i, m_vxRotKeys[i].m_xRot.ToString().c_str(),
                  YStr::Create("%f", m_vxRotKeys[i].GetTime()).c_str());
    }
}

}  // namespace ZEM
