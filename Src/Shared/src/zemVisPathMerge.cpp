/*
 * Changes a path that is already running: MergeUpdate joins a newly received path to it, and
 * RetimeToArrive spreads the remaining keys so that the end is reached at a given time. Key times
 * are ticks relative to m_fStart, so keys from another path have to be shifted before they fit,
 * and the caches are invalidated after the keys change.
 */
#include "zemVisPathMath.h"

#include "zem/zemVisPath.h"

namespace ZEM {

// With keys at 0 to 4 seconds, now at 2.5 and a received start of 3.2, keys 0 and 1 go from the
// front and 4 from the back, leaving 2 and 3. The key before now is needed to interpolate the
// current state.
template <class K>
void CVisualisationPath::PruneForMerge(DynArray<K>& p_rxKeys, double p_fNow, double p_fReceivedStart)
{
    // The key just before now stays; those before it go.
    int32_t iLastBefore = -1;
    while (iLastBefore + 1 < p_rxKeys.NumEntries() && m_fStart + p_rxKeys[iLastBefore + 1].GetTime() < p_fNow) {
        ++iLastBefore;
    }
    if (iLastBefore > 0) {
        p_rxKeys.DeleteEntries(0, iLastBefore);
    }
    // From the first key at or after both now and the received start on,
    // the received path takes over.
    for (int32_t i = 0; i < p_rxKeys.NumEntries(); ++i) {
        const double fTime = m_fStart + p_rxKeys[i].GetTime();
        if (fTime >= p_fNow && fTime >= p_fReceivedStart) {
            p_rxKeys.SetArraySize(i);
            break;
        }
    }
}

// Turns on from the present rotation and still finishes at the received time: with now at 9.5 and
// the received second key at 11, that key lands 1.5 seconds after the new start. The rotation must
// be read before the assignment overwrites this path. The caller has checked that there are two
// rotation keys.
bool CVisualisationPath::MergeTurnInPlace(double p_fNow, const CVisualisationPath& p_krReceived)
{
    Quat xNow;
    if (!GetRot(p_fNow, 0.3f, xNow) && !GetLastRot(0.3f, xNow)) {
        return false;
    }
    *this = p_krReceived;
    m_fStart = p_fNow;
    m_vxRotKeys[0] = {0, xNow};
    m_vxRotKeys[1].m_iTicks = TimeToTicks(p_krReceived.RotKeyTime(1) - p_fNow);
    InvalidateCaches();
    return true;
}

void CVisualisationPath::MergeUpdate(double p_fNow, const CVisualisationPath& p_krReceived, bool& po_rbMerged)
{
    po_rbMerged = false;
    const double fReceivedStart = p_krReceived.m_fStart;
    // In these cases the two paths cannot be joined, so the received one replaces this one and
    // po_rbMerged stays false.
    if (m_fStart < 0.0 || fReceivedStart < m_fStart || p_fNow > fReceivedStart || p_fNow > m_fEnd ||
        p_krReceived.IsTimed() || ((m_dwFlags ^ p_krReceived.m_dwFlags) & VPF_TURN_WITH_MOTION) != 0) {
        *this = p_krReceived;
        return;
    }
    m_dwFlags = p_krReceived.m_dwFlags;
    if ((p_krReceived.m_dwFlags & VPF_TURN_WITH_MOTION) == 0 && p_krReceived.NumPosKeys() <= 1 &&
        p_krReceived.NumRotKeys() == 2 && MergeTurnInPlace(p_fNow, p_krReceived)) {
        po_rbMerged = true;
        return;
    }
    PruneForMerge(m_vxPosKeys, p_fNow, fReceivedStart);
    PruneForMerge(m_vxRotKeys, p_fNow, fReceivedStart);
    const uint16_t iOffset = TimeToTicks(fReceivedStart - m_fStart);
    // Pruning left only keys before the received start, so appending keeps the time order. A path
    // starting 2 seconds after this one has 2 seconds of ticks added to each key.
    for (PosKey xKey : p_krReceived.m_vxPosKeys) {
        xKey.m_iTicks = static_cast<uint16_t>(xKey.m_iTicks + iOffset);
        m_vxPosKeys.AddEntry(xKey);
    }
    for (RotKey xKey : p_krReceived.m_vxRotKeys) {
        xKey.m_iTicks = static_cast<uint16_t>(xKey.m_iTicks + iOffset);
        m_vxRotKeys.AddEntry(xKey);
    }
    InvalidateCaches();
    NormaliseStart();
    CalcEndTime();
    po_rbMerged = true;
}

bool CVisualisationPath::RetimeToArrive(double p_fFrom, double p_fArrival)
{
    if (IsTimed() || m_vxPosKeys.NumEntries() == 0) {
        return false;
    }
    int32_t i = FindPosSegment(p_fFrom);
    if (i < 0) {
        return false;
    }
    if (i > 0) {
        const double fSegStart = PosKeyTime(i - 1);
        const double fSegEnd = PosKeyTime(i);
        Vec3 vPos;
        // Well inside a segment, a new key marks the starting point; within 0.1 seconds of either
        // end the nearer key serves instead.
        if (p_fFrom - fSegStart > 0.1 && fSegEnd - p_fFrom > 0.1 && GetPos(p_fFrom, vPos)) {
            m_vxPosKeys[m_vxPosKeys.InsertEntry(i)] = {TimeToTicks(p_fFrom - m_fStart), vPos};
            InvalidateCaches();
        } else if (p_fFrom - fSegStart < fSegEnd - p_fFrom) {
            --i;
        }
    }
    const double fDuration = p_fArrival - PosKeyTime(i);
    const int32_t iLast = m_vxPosKeys.NumEntries() - 1;
    const float fLength = GetLength(i, iLast);
    // Nothing to travel, or no time to do it in: no speed to retime with.
    if (!(fDuration >= 0.01) || !(fLength > 0.0f)) {
        return false;
    }
    const double fSpeed = fLength / fDuration;
    for (int32_t j = i + 1; j <= iLast; ++j) {
        const double fStep = std::sqrt(VpDistSq(m_vxPosKeys[j].m_vPos, m_vxPosKeys[j - 1].m_vPos)) / fSpeed;
        // Each time builds on the key before, which is already retimed, so the loop must run
        // upwards. For 20 units in 5 seconds the speed is 4, and a key 8 units further on comes 2
        // seconds later.
        m_vxPosKeys[j].m_iTicks = TimeToTicks(m_vxPosKeys[j - 1].GetTime() + fStep);
    }
    InvalidateCaches();
    CalcEndTime();
    return true;
}

}  // namespace ZEM
