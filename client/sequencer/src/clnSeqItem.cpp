/*
 * Ties a sequence item to its actor and keeps edits of its start and length consistent. An edit is
 * checked, optionally clamped against other items of the actor that share a track bit, stored in
 * the base class and then announced to the actor and the item's control. An item without an actor
 * can still be edited, but nothing limits it then.
 */
#include "clnSeq/clnActor.h"
#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqElement.h"
#include "clnSeq/clnSeqHost.h"

CObj* CSeqItem::GetActorObj() const
{
    return m_pxActor != nullptr ? m_pxActor->GetObj() : nullptr;
}

CSequence* CSeqItem::GetSequence() const
{
    return m_pxActor != nullptr ? m_pxActor->GetSequence() : nullptr;
}

void CSeqItem::SetActor(CActor* p_pxActor, bool p_bAnnounce)
{
    // Stored before the announcement because OnAttached reads m_pxActor. Passing null detaches the
    // item without any notice.
    m_pxActor = p_pxActor;
    if (m_pxActor != nullptr && p_bAnnounce) {
        OnAttached();
    }
}

void CSeqItem::TakeServerMotion(const CMsgBlock& p_krBlock)
{
    (void)p_krBlock;
    static bool s_bLogged = false;
    cln::SeqLogAbsent(s_bLogged, "motion items taking the game server's answers");
}

void CSeqItem::OnAttached()
{
    if (m_pxActor != nullptr) {
        m_pxActor->NotifyNextPositionItem(*this);
    }
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
    }
}

void CSeqItem::SetStart(float p_fStart, bool p_bClamp)
{
    if (!cln::SeqStartOk(p_fStart, "item start")) {
        return;
    }
    // Clamping has to come before the base class stores the value: ClampStart compares the wish
    // with the old start to learn the direction of the move.
    const float fStart = p_bClamp ? ClampStart(p_fStart) : p_fStart;
    CSeqTrackElement::SetStart(fStart, p_bClamp);
    AfterChange();
    if (GetCtrl() != nullptr && GetCtrl()->GetEditor() != nullptr) {
        GetCtrl()->GetEditor()->RedrawRuler();
    }
}

void CSeqItem::SetLength(float p_fLength, bool p_bClamp)
{
    if (!cln::SeqLengthOk(p_fLength, "item length")) {
        return;
    }
    CSeqTrackElement::SetLength(p_bClamp ? ClampLength(p_fLength) : p_fLength, p_bClamp);
    AfterChange();
}

void CSeqItem::AfterChange()
{
    if (m_pxActor != nullptr) {
        m_pxActor->OnItemChanged(*this);
    }
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
    }
}

// Only the side the item moves towards is searched, by position in the actor's list. Moving from 5
// to 2 with an earlier item ending at 3 gives 3. Moving an item of length 2 from 1 to 4 with a
// later one starting at 5 gives 5 - 2 = 3.
float CSeqItem::ClampStart(float p_fStart) const
{
    if (m_pxActor == nullptr) {
        return p_fStart;
    }
    const int32_t iSelf = m_pxActor->FindItem(*this);
    const uint32_t dwMask = GetTrackMask();
    if (iSelf < 0) {
        return p_fStart;
    }
    if (p_fStart < GetStart()) {
        const int32_t iFrame = cln::SeqFrameF(p_fStart);
        for (int32_t i = iSelf - 1; i >= 0; --i) {
            const CSeqItem& krOther = *m_pxActor->GetItem(i);
            // Items collide only when their masks share a bit. Comparing whole frames with a
            // strict sign lets two items touch on the same frame.
            if ((krOther.GetTrackMask() & dwMask) != 0 && krOther.GetEndFrame() > iFrame) {
                return krOther.GetEnd();
            }
        }
        return p_fStart;
    }
    const int32_t iEndFrame = cln::SeqFrameF(p_fStart + GetLength());
    for (int32_t i = iSelf + 1; i < m_pxActor->NumItems(); ++i) {
        const CSeqItem& krOther = *m_pxActor->GetItem(i);
        if ((krOther.GetTrackMask() & dwMask) != 0 && krOther.GetStartFrame() < iEndFrame) {
            return krOther.GetStart() - GetLength();
        }
    }
    return p_fStart;
}

// Cuts the length at the start of the first later item in the way: start 2, wished length 5 and a
// neighbour starting at 4 give 2. An item its actor does not list keeps the wished length.
float CSeqItem::ClampLength(float p_fLength) const
{
    const int32_t iSelf = m_pxActor != nullptr ? m_pxActor->FindItem(*this) : -1;
    if (iSelf < 0) {
        return p_fLength;
    }
    const int32_t iEndFrame = cln::SeqFrameF(GetStart() + p_fLength);
    for (int32_t i = iSelf + 1; i < m_pxActor->NumItems(); ++i) {
        const CSeqItem& krOther = *m_pxActor->GetItem(i);
        if ((krOther.GetTrackMask() & GetTrackMask()) != 0 && krOther.GetStartFrame() < iEndFrame) {
            return krOther.GetStart() - GetStart();
        }
    }
    return p_fLength;
}
