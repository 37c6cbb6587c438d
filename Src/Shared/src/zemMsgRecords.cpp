/*
 * Moves spirits, sequence settings and object link lists through an archive. One routine per
 * record serves both directions, so the order of its calls is the stored layout, and a change to
 * it breaks data written before. The link list is the strict one: it uses packed integers, checks
 * what it reads and drops the archive on bad data, leaving the current list as it was.
 */
#include "zem/zemMsgRecords.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zemPackedIntArc.h"

namespace ZEM {

namespace {

constexpr const char* kpkMsgRecordChannel = "Zem.Shared.Records";

// Packs generation, slot and kind, then a value only if there is one. The lowest bit of the kind
// word says whether a value follows: kind 3 with value 10 is sent as 7 and 10, kind 3 without a
// value as 6 alone.
bool MsgRecordDoLink(CPackedIntArc& p_rxPacked, CObjLink& p_rxLink)
{
    uint32_t dwGeneration = p_rxLink.GetGeneration();
    uint32_t dwSlot = p_rxLink.GetSlot();
    const bool kbHasValue = p_rxLink.m_iValue != -1;
    uint32_t dwKind = static_cast<uint32_t>(p_rxLink.m_iKind) * 2u + (kbHasValue ? 1u : 0u);
    if (!p_rxPacked.DoUInt(dwGeneration, 0) || !p_rxPacked.DoUInt(dwSlot, 0) || !p_rxPacked.DoUInt(dwKind, 0)) {
        return false;
    }
    // A packed integer can exceed 16 bits. Without this check a large slot would spill into the
    // generation when both are joined into the target.
    if (dwGeneration > 0xFFFFu || dwSlot > 0xFFFFu) {
        return false;
    }
    uint32_t dwValue = kbHasValue ? static_cast<uint32_t>(p_rxLink.m_iValue) : 0u;
    // Tests the bit in dwKind and not kbHasValue, because on reading dwKind now holds the incoming
    // word while kbHasValue describes the link before it.
    if ((dwKind & 1u) != 0 && !p_rxPacked.DoUInt(dwValue, 0)) {
        return false;
    }
    p_rxLink.m_dwTarget = (dwGeneration << 16) | dwSlot;
    p_rxLink.m_iKind = static_cast<int32_t>(dwKind >> 1);
    p_rxLink.m_iValue = (dwKind & 1u) != 0 ? static_cast<int32_t>(dwValue) : -1;
    return true;
}

// A value of -1 means none and may be sent; lower values and negative kinds do not fit the
// unsigned packing.
bool MsgRecordLinkWritable(const CObjLink& p_krLink)
{
    return p_krLink.m_iKind >= 0 && p_krLink.m_iValue >= -1;
}

}  // namespace

void CSpiritBase::DoYArc(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, m_iHandle);
    ::DoYArc(p_rxArc, m_sDescription);
    ::DoYArc(p_rxArc, m_vPos.x);
    ::DoYArc(p_rxArc, m_vPos.y);
    ::DoYArc(p_rxArc, m_vPos.z);
    ::DoYArc(p_rxArc, m_iOwner);
    ::DoYArc(p_rxArc, m_fRadius);
    ::DoYArc(p_rxArc, m_iStamp);
    ::DoYArc(p_rxArc, m_iRessurectionValue);
}

void CSequenceInfo::DoYArc(YArc& p_rxArc)
{
    // Writing uses the current version without touching the member; reading keeps the version
    // found in the data.
    int32_t iVersion = p_rxArc.Writing() ? kiVersion : m_iVersion;
    ::DoYArc(p_rxArc, iVersion);
    if (p_rxArc.Reading()) {
        m_iVersion = iVersion;
    }
    // The first flag restores the camera; the third switches the reveal
    // circle of the four values after it.
    ::DoYArc(p_rxArc, m_sSeqFile);
    ::DoYArc(p_rxArc, m_bSnapCameraBack);
    ::DoYArc(p_rxArc, m_sCameraData);
    ::DoYArc(p_rxArc, m_bSnapActorsBack);
    ::DoYArc(p_rxArc, m_bDisableFOW);
    ::DoYArc(p_rxArc, m_vFOWPos.x);
    ::DoYArc(p_rxArc, m_vFOWPos.y);
    ::DoYArc(p_rxArc, m_vFOWPos.z);
    ::DoYArc(p_rxArc, m_fFOWRadius);
    // Version 0 data ends before these two fields, so reading it leaves them at their present
    // values.
    if (iVersion >= 1) {
        ::DoYArc(p_rxArc, m_bQuitAfterSequence);
        ::DoYArc(p_rxArc, m_sQuitReason);
    }
}

bool CObjLinkList::Add(const CObjLink& p_krLink)
{
    // Keeps the list within the limit that DoYArc enforces, so a list built through here can be
    // sent.
    if (m_vxLinks.NumEntries() >= kiMaxLinks) {
        return false;
    }
    m_vxLinks.AddEntry(p_krLink);
    return true;
}

void CObjLinkList::DoYArc(YArc& p_rxArc)
{
    CPackedIntArc xPacked(p_rxArc);
    if (p_rxArc.Writing()) {
        // The whole list is checked before the count goes out, so an unsendable link does not
        // leave a half-written list behind.
        for (const CObjLink& krLink : m_vxLinks) {
            if (!MsgRecordLinkWritable(krLink)) {
                LogPrint(kpkMsgRecordChannel, kiLogError, "link of kind %d with value %d cannot be sent",
                         krLink.m_iKind, krLink.m_iValue);
                p_rxArc.Drop();
                return;
            }
        }
    }
    uint32_t dwCount = static_cast<uint32_t>(m_vxLinks.NumEntries());
    if (!xPacked.DoUInt(dwCount, 0)) {
        p_rxArc.Drop();
        return;
    }
    // Checked before entries are created, so a damaged count cannot make the list allocate far
    // beyond the limit.
    if (dwCount > static_cast<uint32_t>(kiMaxLinks)) {
        LogPrint(kpkMsgRecordChannel, kiLogError, "link list of %u entries refused (at most %d)", dwCount, kiMaxLinks);
        p_rxArc.Drop();
        return;
    }
    // Links pass through a local list because MsgRecordDoLink also stores into the link it is
    // given. On reading, the member is replaced only after the last link has arrived.
    DynArray<CObjLink> vxLinks;
    if (p_rxArc.Writing()) {
        vxLinks = m_vxLinks;
    } else {
        vxLinks.NewEntries(static_cast<int32_t>(dwCount));
    }
    for (CObjLink& rxLink : vxLinks) {
        if (!MsgRecordDoLink(xPacked, rxLink) || !p_rxArc.IsOpen()) {
            LogPrint(kpkMsgRecordChannel, kiLogError, "damaged link list");
            p_rxArc.Drop();
            return;
        }
    }
    if (p_rxArc.Reading()) {
        m_vxLinks = vxLinks;
    }
}

}  // namespace ZEM
