/*
 * Moves event lists through an archive in a packed form and removes expired events. An event is
 * stored as its ID and its start as an offset from a base time, in steps of 1/25 second. The
 * reader adds the offset to its own base, so starts keep their distance from it. Durations are not
 * part of the form. A list that cannot be read whole is discarded and the archive dropped.
 */
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zem/zemObjBase.h"
#include "zemPackedIntArc.h"

#include <cmath>

namespace ZEM {

namespace {

// One unit is 40 milliseconds. A start of 12.5 with base 10 gives 62.5, is cut to 62 and comes
// back as 12.48.
constexpr double kfUnitsPerSecond = 25.0;
constexpr double kfMostUnits = CPackedIntArc::kiSignedLimit - 1;

// IDs that are negative or too large for a packed integer cannot be sent; WriteEvents leaves such
// events out and sends the others.
bool Writable(const CObjBase::TSCEvent& p_krEvent)
{
    return p_krEvent.m_iEventID >= 0 && static_cast<uint32_t>(p_krEvent.m_iEventID) < CPackedIntArc::kdwLimit;
}

// Offsets beyond the packed range (about 124 days) or undefined ones are
// held at what the form can carry instead of breaking the list.
int32_t OffsetUnits(double p_fStart, double p_fBase)
{
    double fUnits = (p_fStart - p_fBase) * kfUnitsPerSecond;
    // Handled before the clamp, since fmin and fmax return the other operand for an undefined
    // value and would give a limit instead of 0. Converting it to an integer directly would be
    // undefined.
    if (std::isnan(fUnits)) {
        fUnits = 0.0;
    }
    fUnits = std::fmax(-kfMostUnits, std::fmin(kfMostUnits, fUnits));
    return static_cast<int32_t>(fUnits);
}

bool WriteEvents(YArc& p_rxArc, const CObjBase::TSCEventList& p_krList, double p_fBase)
{
    CPackedIntArc xPacked(p_rxArc);
    // The count goes first, so the events to be sent are counted in a pass of their own. Both
    // passes must use the same test, or the reader would expect a different number of events than
    // follow.
    uint32_t dwCount = 0;
    for (const CObjBase::TSCEvent& krEvent : p_krList) {
        dwCount += Writable(krEvent) ? 1 : 0;
    }
    bool bOk = xPacked.DoUInt(dwCount, 0);
    for (const CObjBase::TSCEvent& krEvent : p_krList) {
        // After a failed write the remaining events are passed over and the function returns
        // false.
        if (!bOk || !Writable(krEvent)) {
            continue;
        }
        uint32_t dwID = static_cast<uint32_t>(krEvent.m_iEventID);
        int32_t iUnits = OffsetUnits(krEvent.m_fStartTime, p_fBase);
        bOk = xPacked.DoUInt(dwID, 0) && xPacked.DoSInt(iUnits);
    }
    return bOk && p_rxArc.IsOpen();
}

// Every event takes at least two bytes, so a damaged count ends with the
// data instead of growing the list beyond it.
bool ReadEvents(YArc& p_rxArc, CObjBase::TSCEventList& po_rxList, double p_fBase)
{
    CPackedIntArc xPacked(p_rxArc);
    uint32_t dwCount = 0;
    if (!xPacked.DoUInt(dwCount, 0)) {
        return false;
    }
    // Events are collected here and handed over only when the last one has been read, so a failure
    // leaves the caller's list unchanged.
    CObjBase::TSCEventList xRead;
    for (uint32_t i = 0; i < dwCount; ++i) {
        uint32_t dwID = 0;
        int32_t iUnits = 0;
        if (!xPacked.DoUInt(dwID, 0) || !xPacked.DoSInt(iUnits)) {
            return false;
        }
        CObjBase::TSCEvent xEvent;
        xEvent.m_iEventID = static_cast<int32_t>(dwID);
        xEvent.m_fStartTime = p_fBase + iUnits / kfUnitsPerSecond;
        // The form carries no duration, so RemoveExpiredEvents drops a received event once its
        // start lies before the given time.
        xEvent.m_fDuration = 0.0;
        xRead.AddEntry(xEvent);
    }
    po_rxList = xRead;
    return true;
}

}  // namespace

bool CObjBase::DoYArcEvents(YArc& p_rxArc, TSCEventList& p_rxList, double p_fBaseTime)
{
    if (p_rxArc.Writing()) {
        return WriteEvents(p_rxArc, p_rxList, p_fBaseTime);
    }
    // An archive that neither writes nor reads leaves the list alone and counts as failure.
    if (!p_rxArc.Reading()) {
        return false;
    }
    if (!ReadEvents(p_rxArc, p_rxList, p_fBaseTime)) {
        LogPrint(kpkObjBaseChannel, kiLogWarn, "DoYArcEvents: event list cut short, dropped");
        p_rxArc.Drop();
        return false;
    }
    return true;
}

void CObjBase::RemoveExpiredEvents(TSCEventList& p_rxList, double p_fTime)
{
    // Runs from the end so that deleting an entry does not shift those still to be checked. An
    // event that ends exactly at the given time stays.
    for (int32_t i = p_rxList.NumEntries() - 1; i >= 0; --i) {
        if (p_rxList[i].m_fStartTime + p_rxList[i].m_fDuration < p_fTime) {
            p_rxList.DeleteEntry(i);
        }
    }
}

}  // namespace ZEM
