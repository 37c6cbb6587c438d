/*
 * Changes what hangs on the links of an actor's object when a sequence item starts: each entry
 * either links another actor's object or a named graphic, or empties the link. The entries sit in
 * m_vxEntries, which SetLink edits by link code, DoYArc stores and Start walks in order. A target
 * is plain text, tried first as the GUID of an actor in the sequence and then as a graphic name.
 * ConvertTargets turns actor names into GUID text, the form Start looks for.
 */
#include "clnSeq/clnItemLink.h"

#include "clnSeq/clnActor.h"
#include "clnSeq/clnSeqActorObj.h"
#include "clnSeq/clnSequence.h"
#include "yem/yArc.h"

#include <algorithm>

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxSeqLinkWindow = {"Link", "Link", 0xff199192, 0xff2db8b9, false, 11, 12, false};
// clang-format on

void SeqDoYArcLinkEntry(YArc& p_rxArc, SeqLinkEntry& p_rxEntry)
{
    ::DoYArc(p_rxArc, p_rxEntry.m_iMode);
    ::DoYArc(p_rxArc, p_rxEntry.m_dwCode);
    ::DoYArc(p_rxArc, p_rxEntry.m_sTarget);
}

// The actor of the sequence whose GUID text is the target.
CActor* SeqLinkTargetActor(const CSequence& p_krSequence, const YStr& p_krTarget)
{
    for (int32_t i = 0; i < p_krSequence.NumActors(); ++i) {
        CActor* pxActor = p_krSequence.GetActor(i);
        if (pxActor->GetGuid().ToString() == p_krTarget) {
            return pxActor;
        }
    }
    return nullptr;
}

}  // namespace

const SeqItemWindowDesc& CItemLink::WindowDesc()
{
    return kxSeqLinkWindow;
}

const SeqItemWindowDesc& CItemLink::GetWindowDesc() const
{
    return WindowDesc();
}

void CItemLink::Start(CSequence& p_rxSequence)
{
    for (const SeqLinkEntry& krEntry : m_vxEntries) {
        StartEntry(p_rxSequence, krEntry);
    }
}

void CItemLink::StartEntry(CSequence& p_rxSequence, const SeqLinkEntry& p_krEntry) const
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    const CActor* pkActor = GetActor();
    const CClntHndl xObj = pkActor != nullptr ? pkActor->GetObjHandle() : CClntHndl();
    // A missing actor, a missing object and an unknown link code all end in a negative index, so
    // the one test below drops the entry.
    const int32_t iLink = rxObjs.Exists(xObj) ? rxObjs.GetLinkID(xObj, p_krEntry.m_dwCode) : -1;
    if (iLink < 0) {
        return;
    }
    if (p_krEntry.m_iMode == SeqLinkEntry::kiLink) {
        const CActor* pkTarget = SeqLinkTargetActor(p_rxSequence, p_krEntry.m_sTarget);
        // A target that leads to no existing object is taken as a graphic name, and an empty one
        // leaves the link as it is.
        if (pkTarget != nullptr && rxObjs.Exists(pkTarget->GetObjHandle())) {
            rxObjs.LinkTo(xObj, iLink, pkTarget->GetObjHandle());
        } else if (!p_krEntry.m_sTarget.IsEmpty()) {
            rxObjs.LinkGfx(xObj, iLink, p_krEntry.m_sTarget);
        }
        return;
    }
    if (p_krEntry.m_iMode != SeqLinkEntry::kiClear) {
        return;
    }
    bool bFirst = true;
    for (const cln::SeqObjChild& krChild : rxObjs.GetChildren(xObj)) {
        if (krChild.m_iLinkIndex != iLink) {
            continue;
        }
        // Only the first child on this link is hidden. AddHiddenObj hands its handle to the
        // sequence before the child is unlinked.
        if (m_bHideUnlinked && bFirst) {
            rxObjs.SetVisible(krChild.m_xHandle, 0);
            p_rxSequence.AddHiddenObj(krChild.m_xHandle);
        }
        bFirst = false;
        rxObjs.Unlink(krChild.m_xHandle);
    }
    // Attached graphics are listed apart from child objects, so clearing needs this second pass.
    // It works on a local list, written back only if an entry was removed.
    std::vector<cln::TObjAttachedGfx> vxAttached = rxObjs.GetAttachments(xObj);
    const size_t iBefore = vxAttached.size();
    std::erase_if(vxAttached, [iLink](const cln::TObjAttachedGfx& p_krGfx) { return p_krGfx.m_iLinkIndex == iLink; });
    if (vxAttached.size() != iBefore) {
        rxObjs.SetAttachments(xObj, vxAttached);
    }
}

void CItemLink::ConvertTargets()
{
    const CSequence* pkSequence = GetSequence();
    if (pkSequence == nullptr) {
        return;
    }
    for (SeqLinkEntry& rxEntry : m_vxEntries) {
        // A target that matches no actor name, such as a graphic name, stays unchanged.
        if (const CActor* pkActor = pkSequence->GetActorByName(rxEntry.m_sTarget)) {
            rxEntry.m_sTarget = pkActor->GetGuid().ToString();
        }
    }
}

// Keeps at most one entry per code. "NoChange" erases the entry, "Clear" stores an empty target,
// and other text becomes the link target. Code 5 set to "Clear" and then "NoChange" ends with no
// entry, so Start leaves that link alone.
void CItemLink::SetLink(uint32_t p_dwCode, const YStr& p_krText)
{
    auto xAt = std::find_if(m_vxEntries.begin(), m_vxEntries.end(),
                            [p_dwCode](const SeqLinkEntry& p_krEntry) { return p_krEntry.m_dwCode == p_dwCode; });
    if (p_krText == YStr("NoChange")) {
        if (xAt != m_vxEntries.end()) {
            m_vxEntries.erase(xAt);
        }
        return;
    }
    if (xAt == m_vxEntries.end()) {
        m_vxEntries.push_back({SeqLinkEntry::kiClear, p_dwCode, YStr()});
        // push_back may move the storage, which makes the old iterator invalid, so it is taken
        // anew.
        xAt = m_vxEntries.end() - 1;
    }
    if (p_krText == YStr("Clear")) {
        xAt->m_iMode = SeqLinkEntry::kiClear;
        xAt->m_sTarget = YStr();
    } else {
        xAt->m_iMode = SeqLinkEntry::kiLink;
        xAt->m_sTarget = p_krText;
    }
}

void CItemLink::DoYArc(YArc& p_rxArc)
{
    CSeqItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    uint32_t iCount = static_cast<uint32_t>(m_vxEntries.size());
    ::DoYArc(p_rxArc, iCount);
    if (!p_rxArc.Reading()) {
        for (SeqLinkEntry& rxEntry : m_vxEntries) {
            SeqDoYArcLinkEntry(p_rxArc, rxEntry);
        }
        return;
    }
    std::vector<SeqLinkEntry> vxRead;
    // The count comes from the archive, so the list grows entry by entry and stops as soon as the
    // archive no longer reports reading.
    for (uint32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        vxRead.emplace_back();
        SeqDoYArcLinkEntry(p_rxArc, vxRead.back());
    }
    // The entries are replaced only after a complete read; otherwise the item keeps those it had.
    if (p_rxArc.Reading()) {
        m_vxEntries = std::move(vxRead);
    }
}
