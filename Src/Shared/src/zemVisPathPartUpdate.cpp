/*
 * Sends the part of a path that matters for a span of time. Init selects the position and rotation
 * keys around the span and widens the start and end to cover them; DoYArcNetwork then writes
 * flags, start time, position keys and rotation keys in the layout that
 * CVisualisationPath::DoYArcNetwork reads. The selection is held as indices into m_rxVP, so keys
 * inserted or removed in between shift what it means. Sending may itself insert keys into that
 * path.
 */
#include "zemVisPathKeys.h"
#include "zemVisPathMath.h"
#include "zemVisPathNet.h"

#include "zem/zemLog.h"
#include "zem/zemVisPath.h"

#include "yem/yArc.h"
#include "yem/yLog.h"

#include <algorithm>
#include <cmath>

namespace ZEM {

namespace {

CVisualisationPath::CPartUpdate::TooManyKeysFunc PartUpdateTooManyKeysHook = nullptr;

constexpr int32_t kiPartUpdateMaxDiff = 30000;

// The hundredths of a second, or 0 with the warning when beyond 5 minutes.
int32_t PartUpdateHundredths(double p_fSeconds, bool p_bRound)
{
    const int32_t iDiff = VisNetToInt(static_cast<float>(p_fSeconds) / 0.01f, p_bRound);
    if (iDiff > kiPartUpdateMaxDiff || iDiff < -kiPartUpdateMaxDiff) {
        LogPrint(kpkVisPathChannel, kiLogWarn, "CPartUpdate::DoYArcNetwork timediff too large!!! (>5m)");
        return 0;
    }
    return iDiff;
}

}  // namespace

CVisualisationPath::CPartUpdate::TooManyKeysFunc
CVisualisationPath::CPartUpdate::SetTooManyKeysHook(TooManyKeysFunc p_pfHook)
{
    // Returns the previous hook so that a caller can put it back later.
    const TooManyKeysFunc pfBefore = PartUpdateTooManyKeysHook;
    PartUpdateTooManyKeysHook = p_pfHook;
    return pfBefore;
}

void CVisualisationPath::CPartUpdate::Widen(double p_fFirst, double p_fLast)
{
    m_fStart = std::min(m_fStart, p_fFirst);
    m_fEnd = std::max(m_fEnd, p_fLast);
}

void CVisualisationPath::CPartUpdate::Init(double p_fFrom, double p_fTo)
{
    // Start and end are deliberately swapped, so that Widen can pull them apart with min and max.
    // For a span of 10 to 12 and keys from 9 to 13, the start becomes min(12, 9) = 9 and the end
    // max(10, 13) = 13.
    m_fStart = p_fTo;
    m_fEnd = p_fFrom;
    if (m_rxVP.IsTimed()) {
        m_iFirstPosKey = 0;
        m_iNumPosKeys = 3;
        m_fStart = m_rxVP.m_fStart;
        m_fEnd = m_rxVP.m_fEnd;
        return;
    }
    SelectPosKeys(p_fFrom, p_fTo);
    SelectRotKeys(p_fFrom, p_fTo);
}

// Takes the keys from the one that opens the segment 0.2 seconds before p_fFrom to the one that
// closes the segment at p_fTo. With keys at 0, 1, 2, 3 and 4 seconds and a span of 2.1 to 2.5,
// time 1.9 lies in segment 2 and 2.5 in segment 3, so keys 1 to 3 are chosen.
void CVisualisationPath::CPartUpdate::SelectPosKeys(double p_fFrom, double p_fTo)
{
    const int32_t iKeys = m_rxVP.NumPosKeys();
    if (iKeys == 0) {
        return;
    }
    int32_t iFirst = 0;
    int32_t iLast = 0;
    if (iKeys >= 2) {
        if (p_fFrom - 0.2 > m_rxVP.m_fStart) {
            iFirst = m_rxVP.FindPosSegment(p_fFrom - 0.2);
            // The keys have already run out by then, so no position key is selected.
            if (iFirst < 0) {
                return;
            }
            iFirst = std::max(iFirst - 1, 0);
        }
        const int32_t iAt = p_fTo > m_rxVP.m_fEnd ? -1 : m_rxVP.FindPosSegment(p_fTo);
        // Without a segment for p_fTo, everything up to the last key is taken.
        iLast = iAt < 0 ? iKeys - 1 : iAt;
    }
    int32_t iCount = iLast - iFirst + 1;
    if (iCount > kiMaxNetKeys) {
        LogPrint(kpkVisPathChannel, kiLogWarn, "CVisualisationPath::CPartUpdate::Init() too much keys  (1)");
        if (PartUpdateTooManyKeysHook != nullptr) {
            PartUpdateTooManyKeysHook();
        }
        // The earliest keys are kept and the later ones left out.
        iCount = kiMaxNetKeys;
    }
    if (iCount < 1) {
        return;
    }
    m_iFirstPosKey = iFirst;
    m_iNumPosKeys = iCount;
    Widen(m_rxVP.PosKeyTime(iFirst), m_rxVP.PosKeyTime(iFirst + iCount - 1));
}

// Works like SelectPosKeys, but without an upper limit on the number of keys.
void CVisualisationPath::CPartUpdate::SelectRotKeys(double p_fFrom, double p_fTo)
{
    const int32_t iKeys = m_rxVP.NumRotKeys();
    if (iKeys == 0) {
        return;
    }
    int32_t iFirst = 0;
    if (p_fFrom - 0.2 > m_rxVP.m_fStart) {
        iFirst = m_rxVP.FindRotSegment(p_fFrom - 0.2);
        if (iFirst < 0) {
            return;
        }
        iFirst = std::max(iFirst - 1, 0);
    }
    const int32_t iAt = p_fTo > m_rxVP.m_fEnd ? -1 : m_rxVP.FindRotSegment(p_fTo);
    const int32_t iLast = iAt < 0 ? iKeys - 1 : iAt;
    if (iLast < iFirst) {
        return;
    }
    m_iFirstRotKey = iFirst;
    m_iNumRotKeys = iLast - iFirst + 1;
    Widen(m_rxVP.RotKeyTime(iFirst), m_rxVP.RotKeyTime(iLast));
}

void CVisualisationPath::CPartUpdate::DoYArcNetwork(YArc& p_rxArc, double p_fReference)
{
    CFixPacker xPacker(p_rxArc, __FILE__);
    int32_t iFlags = static_cast<int32_t>(m_rxVP.m_dwFlags);
    xPacker.Int(iFlags, VPFNUMBITSUSED, 0, __LINE__, "(int&)m_rxVP.m_dwFlags", "VPFNUMBITSUSED");
    if ((m_rxVP.m_dwFlags & VPF_EMPTY) != 0) {
        xPacker.Flush();
        return;
    }
    // A selection beyond the keys there are is cut to them.
    m_iFirstPosKey = std::clamp(m_iFirstPosKey, 0, m_rxVP.NumPosKeys());
    // Depends on the first index, which must therefore be clamped before it.
    m_iNumPosKeys = std::clamp(m_iNumPosKeys, 0, m_rxVP.NumPosKeys() - m_iFirstPosKey);
    m_iFirstRotKey = std::clamp(m_iFirstRotKey, 0, m_rxVP.NumRotKeys());
    m_iNumRotKeys = std::clamp(m_iNumRotKeys, 0, m_rxVP.NumRotKeys() - m_iFirstRotKey);

    const bool bKeyPath = !m_rxVP.IsTimed();
    const bool bThin = GetSendReduction() > 0.1f && bKeyPath;
    bool bDrop = false;
    if (bKeyPath && !bThin && m_iNumPosKeys > 2) {
        const int32_t iLast = m_iFirstPosKey + m_iNumPosKeys - 1;
        // A second last key within 0.4 units (0.4 squared is 0.16) of the last adds little and is
        // left out. Finding this before the split is fine, since SplitLongSegments never inserts
        // between the last two keys.
        bDrop = VpDistSq(m_rxVP.m_vxPosKeys[iLast].m_vPos, m_rxVP.m_vxPosKeys[iLast - 1].m_vPos) < 0.16f;
    }
    if (bKeyPath) {
        // The count is passed by reference and grows with each inserted key.
        m_rxVP.SplitLongSegments(m_iFirstPosKey, m_iNumPosKeys);
    }
    int32_t iDiff = PartUpdateHundredths(m_fStart - p_fReference, true);
    xPacker.Int(iDiff, 16, -32767, __LINE__, "iDiff");
    m_fStart = p_fReference + iDiff * 0.01;
    if (!bKeyPath) {
        // Measured from the rounded start, because the reader adds the duration to that one.
        int32_t iDuration = PartUpdateHundredths(m_fEnd - m_fStart, false);
        xPacker.Int(iDuration, 16, 0, __LINE__, "iDiff");
    }
    WriteKeys(xPacker, bThin, bDrop);
    xPacker.Flush();
    if (m_iNumRotKeys > 0) {
        WriteRotKeys(p_rxArc);
    }
}

void CVisualisationPath::CPartUpdate::WriteKeys(CFixPacker& p_rxPacker, bool p_bThin, bool p_bDropSecondLast)
{
    // The selected indices that go out, in order.
    DynArray<int32_t> viSent;
    const int32_t iCount = m_iNumPosKeys;
    // Thinning jumps straight from the first key to the last. Of 5 keys it sends 0 and 4, while
    // dropping the second last sends 0, 1, 2 and 4. A single key keeps the step at 1, as a step of
    // 0 would never end the loop.
    const int32_t iStep = p_bThin && iCount >= 2 ? iCount - 1 : 1;
    for (int32_t i = 0; i < iCount; i += iStep) {
        if (!(p_bDropSecondLast && i == iCount - 2)) {
            viSent.AddEntry(i);
        }
    }
    int32_t iNumPK = viSent.NumEntries();
    p_rxPacker.Int(iNumPK, 7, 0, __LINE__, "iNumPK");
    bool bHasRK = m_iNumRotKeys > 0;
    p_rxPacker.Bool(bHasRK, __LINE__, "bHasRK");
    const bool bSendZ = VisNetSendsZ(m_rxVP.m_dwFlags);
    const int32_t iFirst = m_iFirstPosKey;
    const uint16_t iBase = iCount > 0 ? m_rxVP.m_vxPosKeys[iFirst].m_iTicks : 0;
    Vec3 vReference;
    for (int32_t j = 0; j < iNumPK; ++j) {
        // Counted by place in the sent list, not in the selection, because the reader knows only
        // the sent count and applies the same rule to it.
        const bool bFull = m_rxVP.IsTimed() || j == 0 || j == iNumPK - 1;
        WriteVisNetKey(p_rxPacker, m_rxVP.m_vxPosKeys[iFirst + viSent[j]], iBase, bFull, bSendZ, vReference);
    }
}

void CVisualisationPath::CPartUpdate::WriteRotKeys(YArc& p_rxArc)
{
    DynArray<RotKey> vxSent;
    for (int32_t i = 0; i < m_iNumRotKeys; ++i) {
        vxSent.AddEntry(m_rxVP.m_vxRotKeys[m_iFirstRotKey + i]);
    }
    // Needs at least one selected rotation key, which DoYArcNetwork checks before the call.
    const uint16_t iBase = vxSent[0].m_iTicks;
    for (RotKey& rxKey : vxSent) {
        rxKey.m_iTicks = static_cast<uint16_t>(rxKey.m_iTicks - iBase);
    }
    DoVisPathKeys(p_rxArc, vxSent, false);
}

}  // namespace ZEM
