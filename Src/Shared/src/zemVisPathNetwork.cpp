/*
 * Carries a whole path through an archive: flags, then a bit block with start time and position
 * keys, then the rotation keys as plain records. Reading is the main use; writing a path that is
 * not empty logs an error that points to CPartUpdate, whose output has the same layout. DoNetBody
 * runs the same calls in both directions, so their order is the format and must match CPartUpdate.
 */
#include "zemVisPathKeys.h"
#include "zemVisPathNet.h"

#include "zem/zemLog.h"
#include "zem/zemVisPath.h"

#include "yem/yArc.h"
#include "yem/yLog.h"

#include <cmath>

namespace ZEM {

namespace {

// Sea level when no height provider is there.
constexpr float kfVisNetDefaultSeaLevel = 16.0f;
constexpr float kfVisNetMaxStep = 24.5f;

float VisNetSendReductionValue = 0.0f;

}  // namespace

void CVisualisationPath::SetSendReduction(float p_fValue)
{
    // One value shared by all paths, kept between 0 and 1; NaN fails the comparison and becomes 0.
    VisNetSendReductionValue = p_fValue > 0.0f ? std::fmin(p_fValue, 1.0f) : 0.0f;
}

float CVisualisationPath::GetSendReduction()
{
    return VisNetSendReductionValue;
}

// Inserts midpoints into the path itself until neighbouring keys are close enough in x and y for a
// difference key, or kiMaxNetKeys is reached. After an insertion i stays put, so the first half is
// tested again: a step of 60 is cut to 30, then to 15. The step to the last key is left alone
// because that key is sent in full.
void CVisualisationPath::SplitLongSegments(int32_t p_iFirst, int32_t& p_riCount)
{
    for (int32_t i = 1; i < p_riCount - 1 && p_riCount < kiMaxNetKeys;) {
        const int32_t iKey = p_iFirst + i;
        if (iKey <= 0 || iKey >= m_vxPosKeys.NumEntries()) {
            ++i;
            continue;
        }
        const PosKey xBefore = m_vxPosKeys[iKey - 1];
        const PosKey xAfter = m_vxPosKeys[iKey];
        if (!(std::fabs(xAfter.m_vPos.x - xBefore.m_vPos.x) > kfVisNetMaxStep ||
              std::fabs(xAfter.m_vPos.y - xBefore.m_vPos.y) > kfVisNetMaxStep)) {
            ++i;
            continue;
        }
        PosKey xMid;
        xMid.m_iTicks = static_cast<uint16_t>(xBefore.m_iTicks + (xAfter.m_iTicks - xBefore.m_iTicks) / 2);
        xMid.m_vPos = Vec3((xBefore.m_vPos.x + xAfter.m_vPos.x) / 2.0f, (xBefore.m_vPos.y + xAfter.m_vPos.y) / 2.0f,
                           (xBefore.m_vPos.z + xAfter.m_vPos.z) / 2.0f);
        m_vxPosKeys[m_vxPosKeys.InsertEntry(iKey)] = xMid;
        ++p_riCount;
    }
    InvalidateCaches();
}

void CVisualisationPath::DoYArcNetwork(YArc& p_rxArc, const IVisPathHeights* p_pkHeights, double p_fReference)
{
    const bool bWriting = p_rxArc.Writing();
    // Reading fills a separate path, so an archive that breaks off leaves this one as it was.
    CVisualisationPath xRead;
    CVisualisationPath& rxPath = bWriting ? *this : xRead;
    CFixPacker xPacker(p_rxArc, __FILE__);
    int32_t iFlags = static_cast<int32_t>(rxPath.m_dwFlags);
    xPacker.Int(iFlags, VPFNUMBITSUSED, 0, __LINE__, "(int&)m_dwFlags", "VPFNUMBITSUSED");
    rxPath.m_dwFlags = static_cast<uint32_t>(iFlags);
    bool bHasRK = false;
    if ((rxPath.m_dwFlags & VPF_EMPTY) == 0) {
        if (bWriting) {
            LogPrint(kpkVisPathChannel, kiLogError,
                     "Don't use CVisualisationPath::DoYArcNetwork for writing, use "
                     "CVisualisationPath::CPartUpdate::DoYArcNetwork instead!!!");
        }
        bHasRK = rxPath.DoNetBody(xPacker, bWriting, p_pkHeights, p_fReference);
    }
    // The rotation keys bypass the packer, so the bit block has to be finished before they follow.
    xPacker.Flush();
    if (bHasRK) {
        rxPath.DoNetRotKeys(p_rxArc, bWriting);
    }
    if (bWriting) {
        return;
    }
    if (!p_rxArc.IsOpen()) {
        LogPrint(kpkVisPathChannel, kiLogWarn, "vis path: network form cut short, path kept");
        return;
    }
    xRead.CalcEndTime();
    xRead.InvalidateCaches();
    *this = xRead;
}

bool CVisualisationPath::DoNetBody(CFixPacker& p_rxPacker, bool p_bWriting, const IVisPathHeights* p_pkHeights,
                                   double p_fReference)
{
    int32_t iCount = m_vxPosKeys.NumEntries();
    if (p_bWriting && !IsTimed()) {
        SplitLongSegments(0, iCount);
    }
    int32_t iDiff = VisNetToInt(static_cast<float>(m_fStart - p_fReference) / 0.01f, true);
    p_rxPacker.Int(iDiff, 16, -32767, __LINE__, "iDiff");
    // Both sides end up with the start rounded to hundredths: a start of 101.234 against a
    // reference of 100 is sent as 123 and becomes 101.23.
    m_fStart = p_fReference + iDiff * 0.01;
    // Only timed paths send a duration; for the others CalcEndTime runs after reading.
    if (IsTimed()) {
        int32_t iDuration = VisNetToInt(static_cast<float>(m_fEnd - m_fStart) / 0.01f, true);
        p_rxPacker.Int(iDuration, 16, 0, __LINE__, "iDiff");
        m_fEnd = m_fStart + iDuration * 0.01;
    }
    p_rxPacker.Int(iCount, 7, 0, __LINE__, "iNumPK");
    bool bHasRK = m_vxRotKeys.NumEntries() > 0;
    p_rxPacker.Bool(bHasRK, __LINE__, "bHasRK");
    if (!p_bWriting) {
        m_vxPosKeys.SetArraySize(iCount);
    }
    const bool bSendZ = VisNetSendsZ(m_dwFlags);
    const uint16_t iBase = iCount > 0 ? m_vxPosKeys[0].m_iTicks : 0;
    Vec3 vReference;
    for (int32_t i = 0; i < iCount; ++i) {
        // Both sides derive this from the count, so it is not sent. The keys of a timed path are
        // parameters rather than neighbouring points, so differences would not suit them.
        const bool bFull = IsTimed() || i == 0 || i == iCount - 1;
        if (p_bWriting) {
            WriteVisNetKey(p_rxPacker, m_vxPosKeys[i], iBase, bFull, bSendZ, vReference);
        } else {
            ReadVisNetKey(p_rxPacker, m_vxPosKeys[i], bFull, bSendZ, vReference);
            // Only the key is adjusted, not vReference, which must stay in step with the writer's.
            ApplyNetHeights(m_vxPosKeys[i].m_vPos, p_pkHeights);
        }
    }
    return bHasRK;
}

void CVisualisationPath::ApplyNetHeights(Vec3& p_rvPos, const IVisPathHeights* p_pkHeights) const
{
    if ((m_dwFlags & VPF_ON_GROUND) != 0 && p_pkHeights != nullptr) {
        p_rvPos.z = p_pkHeights->GetGroundHeight(p_rvPos.x, p_rvPos.y);
    }
    if ((m_dwFlags & VPF_ABOVE_SEA) != 0) {
        const float fSea = p_pkHeights != nullptr ? p_pkHeights->GetSeaLevel() : kfVisNetDefaultSeaLevel;
        // Runs after the ground height, so ground at 12 under a sea at 16 gives 16.
        p_rvPos.z = std::fmax(p_rvPos.z, fSea);
    }
}

void CVisualisationPath::DoNetRotKeys(YArc& p_rxArc, bool p_bWriting)
{
    if (!p_bWriting) {
        // The result can be ignored: a failure leaves the archive closed, and DoYArcNetwork checks
        // that before it takes the path over.
        DoVisPathKeys(p_rxArc, m_vxRotKeys, true);
        return;
    }
    // The ticks are changed for sending, so this works on a copy.
    DynArray<RotKey> vxSent = m_vxRotKeys;
    const uint16_t iBase = vxSent[0].m_iTicks;
    for (RotKey& rxKey : vxSent) {
        rxKey.m_iTicks = static_cast<uint16_t>(rxKey.m_iTicks - iBase);
    }
    DoVisPathKeys(p_rxArc, vxSent, false);
}

}  // namespace ZEM
