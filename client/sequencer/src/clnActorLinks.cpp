/*
 * Finds which actors of a sequence are linked to each other and undoes those links, and also
 * builds the actor's list of named link points. Link entries live in two places, the actor's
 * embedded link item and the link items in its list, and one walker visits both. A target is text
 * matched against actor names and GUIDs, so reporting and removal both look in two directions:
 * from this actor's entries outwards, and from the other actors' entries back to this one.
 */
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemLink.h"
#include "clnSeq/clnSeqActorObj.h"
#include "clnSeq/clnSeqLinkNames.h"
#include "clnSeq/clnSequence.h"

namespace {

// The mode-2 entries of the actor's embedded item (frame -1) or its link
// items, with the frame of their item.
template <class F>
void SeqForEachLink(CActor& p_rxActor, F p_fnVisit)
{
    for (SeqLinkEntry& rxEntry : p_rxActor.GetLinkItem().UseEntries()) {
        if (rxEntry.m_iMode == SeqLinkEntry::kiLink) {
            p_fnVisit(rxEntry, -1);
        }
    }
    for (int32_t i = 0; i < p_rxActor.NumItems(); ++i) {
        CSeqItem* pxItem = p_rxActor.GetItem(i);
        if (pxItem->GetKind() != SeqItemKind::Link) {
            continue;
        }
        for (SeqLinkEntry& rxEntry : static_cast<CItemLink*>(pxItem)->UseEntries()) {
            if (rxEntry.m_iMode == SeqLinkEntry::kiLink) {
                p_fnVisit(rxEntry, pxItem->GetStartFrame());
            }
        }
    }
}

// The actor of the sequence the target names.
CActor* SeqLinkedActor(const CSequence& p_krSequence, const YStr& p_krTarget)
{
    // The first match in actor order wins, so of two actors with the same name only the earlier is
    // found by it.
    for (int32_t i = 0; i < p_krSequence.NumActors(); ++i) {
        if (p_krSequence.GetActor(i)->IsLinkTarget(p_krTarget)) {
            return p_krSequence.GetActor(i);
        }
    }
    return nullptr;
}

}  // namespace

void CActor::BuildLinkNames()
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    // Cleared before the validity check, so an actor with no object ends up with an empty list and
    // not an old one.
    m_vxLinkNames.clear();
    if (!IsValid()) {
        return;
    }
    const uint32_t dwClass = rxObjs.GetGfxClass(m_xObj);
    const cln::CSeqLinkNames& krNames = cln::CSeqLinkNames::Shared();
    for (int32_t i = 0; i < rxObjs.GetNumLinks(m_xObj); ++i) {
        Vec3 vPos;
        Quat xRot;
        uint32_t dwCode = 0;
        if (!rxObjs.GetLinkLocal(m_xObj, i, vPos, xRot, dwCode)) {
            continue;
        }
        const YStr sName = krNames.GetName(dwClass, dwCode);
        if (!sName.IsEmpty()) {
            m_vxLinkNames.push_back({dwCode, sName});
        }
    }
}

bool CActor::IsLinkTarget(const YStr& p_krTarget) const
{
    // The empty check matters: without it an entry with no target would match an actor that has no
    // name.
    return !p_krTarget.IsEmpty() && (p_krTarget == m_sName || p_krTarget == m_xObjGuid.ToString());
}

bool CActor::HasLinkReference(std::vector<YStr>& po_rvsOutput) const
{
    po_rvsOutput.clear();
    // The walker needs a mutable actor; the visitors below take entries as const, so they change
    // none of them.
    CActor& rxSelf = const_cast<CActor&>(*this);
    SeqForEachLink(rxSelf, [&](const SeqLinkEntry& p_krEntry, int32_t p_iFrame) {
        const CActor* pkOther = SeqLinkedActor(*m_pxSequence, p_krEntry.m_sTarget);
        if (pkOther == nullptr) {
            return;
        }
        po_rvsOutput.push_back(
            p_iFrame < 0
                ? YStr::Create("actor '%s' used in base Link Property of this Actor", pkOther->GetName().c_str())
                : YStr::Create("actor '%s' used in LinkItem at frame %d", pkOther->GetName().c_str(), p_iFrame));
    });
    for (int32_t i = 0; i < m_pxSequence->NumActors(); ++i) {
        CActor& rxOther = *m_pxSequence->GetActor(i);
        if (&rxOther == this) {
            continue;
        }
        SeqForEachLink(rxOther, [&](const SeqLinkEntry& p_krEntry, int32_t p_iFrame) {
            if (!IsLinkTarget(p_krEntry.m_sTarget)) {
                return;
            }
            po_rvsOutput.push_back(
                p_iFrame < 0
                    ? YStr::Create("current actor used in base Link Property of Actor '%s'", rxOther.GetName().c_str())
                    : YStr::Create("current actor used in LinkItem of actor '%s' at frame %d",
                                   rxOther.GetName().c_str(), p_iFrame));
        });
    }
    return !po_rvsOutput.empty();
}

// This actor's own entries are left as they are; only the objects of the actors they name are
// restored. Entries of other actors that name this one are emptied.
void CActor::RemoveLinkReferences()
{
    SeqForEachLink(*this, [&](const SeqLinkEntry& p_krEntry, int32_t) {
        if (CActor* pxOther = SeqLinkedActor(*m_pxSequence, p_krEntry.m_sTarget)) {
            pxOther->RestoreObject(false);
            m_pxSequence->MarkDirty();
        }
    });
    for (int32_t i = 0; i < m_pxSequence->NumActors(); ++i) {
        CActor& rxOther = *m_pxSequence->GetActor(i);
        if (&rxOther == this) {
            continue;
        }
        SeqForEachLink(rxOther, [&](SeqLinkEntry& p_rxEntry, int32_t p_iFrame) {
            if (!IsLinkTarget(p_rxEntry.m_sTarget)) {
                return;
            }
            p_rxEntry.m_iMode = 0;
            p_rxEntry.m_sTarget = YStr();
            // A frame of -1 marks the embedded item, and only then is the other actor's object
            // restored; an entry in a link item is just emptied.
            if (p_iFrame < 0) {
                rxOther.RestoreObject(false);
            }
            m_pxSequence->MarkDirty();
        });
    }
}
