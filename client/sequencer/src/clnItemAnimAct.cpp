/*
 * Plays one animation of an actor as part of a sequence, split into an optional start, a looped
 * middle and an optional end. Resolve turns the stored name into an index, a frame count and loop
 * points, PartTimes turns these into seconds, and from those OnAttached sets the item's length and
 * ApplyToActor queues frame ranges on the actor's animation controller. The setters change the
 * name, loop count or parts and then run OnAttached, so the length follows each edit. The property
 * rows at the end work through the same setters.
 */
#include "clnSeq/clnItemAnimAct.h"

#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemAnim.h"
#include "clnSeq/clnSequence.h"
#include "veskLogic/veskAnimCtrl.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxSeqAnimActWindow = {"AnimAct", "AnimAct", 0xFF5C5696, 0xF27366F2, false, 3, 12, false};
// clang-format on

constexpr float kfSeqFps = static_cast<float>(cln::kiSeqFramesPerSecond);
constexpr int32_t kiSeqPlayOnce = 1;
constexpr int32_t kiSeqPlayLoop = 3;

}  // namespace

const SeqItemWindowDesc& CItemAnimAct::WindowDesc()
{
    return kxSeqAnimActWindow;
}

const SeqItemWindowDesc& CItemAnimAct::GetWindowDesc() const
{
    return WindowDesc();
}

std::unique_ptr<CItemPropCtrl> CItemAnimAct::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlAnimAct>(p_pxWindow, *this);
}

// The derived values are cleared before the lookup, so an item without an actor keeps nothing from
// an earlier one. They depend on the actor as well as the name and go stale when either changes.
void CItemAnimAct::Resolve()
{
    m_iAnimIndex = -1;
    m_xPhases = cln::SeqAnimPhases();
    m_iAnimFrames = -1;
    CActor* pxActor = GetActor();
    if (pxActor == nullptr) {
        return;
    }
    m_iAnimIndex = pxActor->FindAnim(m_sAnim);
    m_iAnimFrames = pxActor->GetAnimFrames(m_iAnimIndex);
    if (m_iAnimIndex == -1 || !cln::SeqActorObj().GetAnimPhases(pxActor->GetObjHandle(), m_iAnimIndex, m_xPhases)) {
        m_xPhases = cln::SeqAnimPhases();
        return;
    }
    // Such a record would give the controller a negative frame count.
    if (m_xPhases.m_iLoopStart < 0 || m_xPhases.m_iLoopEnd <= m_xPhases.m_iLoopStart ||
        m_xPhases.m_iLoopEnd > m_iAnimFrames) {
        // Both points are dropped together, while the index and frame count stay usable. With 30
        // frames, a loop from 10 to 30 is kept, but 10 to 31 or 10 to 10 is not.
        m_xPhases.m_iLoopStart = -1;
        m_xPhases.m_iLoopEnd = -1;
    }
}

// A new name also resets the item to one loop with both outer parts on, so a caller that wants
// other values must set them afterwards.
void CItemAnimAct::SetAnim(const YStr& p_krName)
{
    m_sAnim = p_krName;
    m_iLoops = 1;
    m_dwParts = kdwStartPart | kdwEndPart;
    Resolve();
    OnAttached();
}

// The count is not limited here. With loop points, 0 leaves out the middle and plays just the
// outer parts.
void CItemAnimAct::SetLoops(int32_t p_iLoops)
{
    m_iLoops = p_iLoops;
    OnAttached();
    if (CSequence* pxSequence = GetSequence()) {
        pxSequence->MarkDirty();
    }
}

// p_dwPart is a bit mask, and bits outside it keep their state.
void CItemAnimAct::SetPart(uint32_t p_dwPart, bool p_bOn)
{
    m_dwParts = p_bOn ? (m_dwParts | p_dwPart) : (m_dwParts & ~p_dwPart);
    OnAttached();
    if (CSequence* pxSequence = GetSequence()) {
        pxSequence->MarkDirty();
    }
}

// The base class takes the actor first because SetAnim resolves the name through GetActor. A name
// the new actor knows is left alone together with its loops and parts; a fallback name resets
// them.
void CItemAnimAct::SetActor(CActor* p_pxActor, bool p_bAnnounce)
{
    CSeqItem::SetActor(p_pxActor, p_bAnnounce);
    if (p_pxActor != nullptr && p_pxActor->FindAnim(m_sAnim) == -1) {
        SetAnim(cln::SeqFallbackAnim(*p_pxActor, m_sAnim));
    }
}

// Without loop points the whole animation is what repeats, so all its time counts as loop time.
// With 60 frames, loop points 10 and 40 and 3 loops, the parts last 10, 90 and 20 frames, each
// divided by the frame rate.
void CItemAnimAct::PartTimes(float& po_rfStart, float& po_rfLoop, float& po_rfEnd) const
{
    const float fFrames = static_cast<float>(m_iAnimFrames);
    const float fLoops = static_cast<float>(m_iLoops);
    if (!HasLoopPart()) {
        po_rfStart = 0.0f;
        po_rfLoop = fFrames / kfSeqFps * fLoops;
        po_rfEnd = 0.0f;
        return;
    }
    const float fS = static_cast<float>(m_xPhases.m_iLoopStart);
    const float fE = static_cast<float>(m_xPhases.m_iLoopEnd);
    // A part that is switched off gets exactly 0, which ApplyToActor relies on to skip it.
    po_rfStart = (m_dwParts & kdwStartPart) != 0 ? fS / kfSeqFps : 0.0f;
    po_rfLoop = (fE - fS) / kfSeqFps * fLoops;
    po_rfEnd = (m_dwParts & kdwEndPart) != 0 ? (fFrames - fE) / kfSeqFps : 0.0f;
}

// An unresolved name is logged and leaves the length as it was; the base class is not notified
// either.
void CItemAnimAct::OnAttached()
{
    Resolve();
    if (m_iAnimIndex == -1) {
        YLogHook::Log(kpkChannel, kiLogWarn, "Invalid anim");
        return;
    }
    float fStart = 0.0f;
    float fLoop = 0.0f;
    float fEnd = 0.0f;
    PartTimes(fStart, fLoop, fEnd);
    SetLength(fStart + (fLoop + fEnd), false);
    CSeqItem::OnAttached();
}

// Parts are added in playing order, each with the absolute time at which it ends. For an item that
// begins at 10 s with parts of 1, 3 and 2 s, these times are 11, 14 and 16.
void CItemAnimAct::ApplyToActor(double p_fSequenceStart)
{
    Vesk::CAnimCtrl* pxCtrl = GetActor() != nullptr ? GetActor()->GetAnimCtrl() : nullptr;
    if (m_iAnimIndex == -1 || pxCtrl == nullptr) {
        return;
    }
    const double fT = p_fSequenceStart + static_cast<double>(GetStart());
    float fStart = 0.0f;
    float fLoop = 0.0f;
    float fEnd = 0.0f;
    PartTimes(fStart, fLoop, fEnd);
    if (!HasLoopPart()) {
        pxCtrl->AddBaseAnim(m_iAnimIndex, 0, m_iAnimFrames - 1, kiSeqPlayLoop, fT + static_cast<double>(fLoop),
                            kfSeqFps);
        return;
    }
    const int32_t iS = m_xPhases.m_iLoopStart;
    const int32_t iE = m_xPhases.m_iLoopEnd;
    if (fStart > 0.0f) {
        pxCtrl->AddBaseAnim(m_iAnimIndex, 0, iS, kiSeqPlayOnce, fT + static_cast<double>(fStart), kfSeqFps);
    }
    if (m_iLoops != 0) {
        pxCtrl->AddBaseAnim(m_iAnimIndex, iS, iE - iS, kiSeqPlayLoop, fT + static_cast<double>(fStart + fLoop),
                            kfSeqFps);
    }
    if (fEnd > 0.0f) {
        pxCtrl->AddBaseAnim(m_iAnimIndex, iE, m_iAnimFrames - iE, kiSeqPlayOnce,
                            fT + static_cast<double>(fStart + fLoop + fEnd), kfSeqFps);
    }
}

void CItemAnimAct::DoYArc(YArc& p_rxArc)
{
    CSeqItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, m_sAnim);
    ::DoYArc(p_rxArc, m_iLoops);
    ::DoYArc(p_rxArc, m_dwParts);
    // The index, frame count and loop points are not archived, so they are rebuilt from the name.
    Resolve();
}

PropRowDesc CItemPropCtrlAnimAct::GetKindRow(int32_t p_iRow)
{
    PropRowDesc xRow;
    switch (p_iRow) {
    case 0: {
        int32_t iCount = 0;
        xRow.m_sChoices = cln::SeqAnimChoices(m_rxAct.GetActor(), iCount);
        xRow.m_sValue = m_rxAct.GetAnimName();
        xRow.m_bEnabled = iCount > 1;
        break;
    }
    case 1:
        xRow.m_iKind = kiPropInt;
        xRow.m_sLabel = "num loops:";
        xRow.m_sChoices = YStr::Create("%d\t%d\t%d", 0, 100, 1);
        xRow.m_sValue = YStr::Create("%d", m_rxAct.GetLoops());
        break;
    case 2:
    case 3: {
        const uint32_t dwPart = p_iRow == 2 ? CItemAnimAct::kdwStartPart : CItemAnimAct::kdwEndPart;
        xRow.m_iKind = kiPropCheck;
        xRow.m_sLabel = p_iRow == 2 ? "start part:" : "end part:";
        // A check row carries its state in m_sChoices, and SetKindRow expects the same words back.
        xRow.m_sChoices = (m_rxAct.GetParts() & dwPart) != 0 ? "true" : "false";
        break;
    }
    default:
        break;
    }
    return xRow;
}

bool CItemPropCtrlAnimAct::SetKindRow(int32_t p_iRow, const YStr& p_krText)
{
    switch (p_iRow) {
    case 0:
        m_rxAct.SetAnim(p_krText);
        return true;
    case 1:
        m_rxAct.SetLoops(cln::PropTextInt(p_krText));
        return true;
    case 2:
        m_rxAct.SetPart(CItemAnimAct::kdwStartPart, p_krText == "true");
        return true;
    case 3:
        m_rxAct.SetPart(CItemAnimAct::kdwEndPart, p_krText == "true");
        return true;
    default:
        return false;
    }
}
