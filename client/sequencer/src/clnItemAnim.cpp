/*
 * A sequence item that plays a range of frames from one of its actor's animations, with the
 * property rows to edit it. The animation is stored by name; Resolve turns the name into an index
 * and a frame count for the current actor. Choosing a new animation resets the range and the
 * item's length, while the other edits change one value and then notify the actor and the
 * sequence. ApplyToActor finally hands index, range, mode and end time to the animation
 * controller.
 */
#include "clnSeq/clnItemAnim.h"

#include "clnSeq/clnActor.h"
#include "clnSeq/clnSequence.h"
#include "veskLogic/veskAnimCtrl.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstdint>

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxSeqAnimWindow = {"Anim", "Anim", 0xFF567696, 0xFF66ACF2, true, 2, 12, false};
// clang-format on

constexpr const char* kapkSeqAnimModes[] = {"Still", "Forward", "Backward", "ForwardLoop", "BackwardLoop", "PingPong"};

// Frames from start to end inclusive, in 64 bits (both come from files);
// 0 when the end lies before the start or the count does not fit.
int32_t ItemAnimFrames(int32_t p_iStart, int32_t p_iEnd)
{
    // Both ends count: 10 to 19 gives 10 frames, and 5 to 4 gives 0.
    const int64_t iFrames = static_cast<int64_t>(p_iEnd) - p_iStart + 1;
    return iFrames > 0 && iFrames <= INT32_MAX ? static_cast<int32_t>(iFrames) : 0;
}

}  // namespace

namespace cln {

// The search starts at 1 because 0, "Still", is also the answer for unknown text.
int32_t SeqAnimModeOf(const YStr& p_krText)
{
    for (int32_t i = 1; i < 6; ++i) {
        if (p_krText == YStr(kapkSeqAnimModes[i])) {
            return i;
        }
    }
    return 0;
}

// The mode can come straight from a file, so numbers outside 0 to 5 get an empty name instead of
// reading past the table.
const char* SeqAnimModeName(int32_t p_iMode)
{
    return p_iMode >= 0 && p_iMode < 6 ? kapkSeqAnimModes[p_iMode] : "";
}

// Joins the names with tabs, as the property rows expect their choices, and counts them on the
// way. Without an actor the count is 0.
YStr SeqAnimChoices(const CActor* p_pkActor, int32_t& po_riCount)
{
    po_riCount = 0;
    if (p_pkActor == nullptr) {
        return YStr();
    }
    YStr sChoices;
    for (const YStr& krName : SeqActorObj().GetAnimNames(p_pkActor->GetObjHandle())) {
        if (po_riCount > 0) {
            sChoices += '\t';
        }
        sChoices += krName;
        ++po_riCount;
    }
    return sChoices;
}

// Tries the wanted name, then "standanim", then the first animation the object has. The result is
// empty only when the object has none.
YStr SeqFallbackAnim(const CActor& p_krActor, const YStr& p_krName)
{
    if (p_krActor.FindAnim(p_krName) != -1) {
        return p_krName;
    }
    if (p_krActor.FindAnim(YStr("standanim")) != -1) {
        return YStr("standanim");
    }
    const std::vector<YStr> vsNames = SeqActorObj().GetAnimNames(p_krActor.GetObjHandle());
    return vsNames.empty() ? YStr() : vsNames.front();
}

}  // namespace cln

const SeqItemWindowDesc& CItemAnim::WindowDesc()
{
    return kxSeqAnimWindow;
}

const SeqItemWindowDesc& CItemAnim::GetWindowDesc() const
{
    return WindowDesc();
}

std::unique_ptr<CItemPropCtrl> CItemAnim::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlAnim>(p_pxWindow, *this);
}

// Index and count hold for the current actor only, so this has to run again when the actor or the
// name changes.
void CItemAnim::Resolve()
{
    m_iAnimIndex = GetActor() != nullptr ? GetActor()->FindAnim(m_sAnim) : -1;
    m_iAnimFrames = GetActor() != nullptr ? GetActor()->GetAnimFrames(m_iAnimIndex) : 0;
    // An unknown animation counts no frames (the seam answers -1).
    m_iAnimFrames = m_iAnimFrames > 0 ? m_iAnimFrames : 0;
}

void CItemAnim::SetAnim(const YStr& p_krName)
{
    // Choosing the same name again keeps a start and end frame the user has set; TakeAnim would
    // reset them.
    if (p_krName == m_sAnim) {
        return;
    }
    TakeAnim(p_krName);
}

// Takes over the name and sets the range to the whole animation. Resolve must come first, since
// end frame and length are worked out from its frame count.
void CItemAnim::TakeAnim(const YStr& p_krName)
{
    m_bNew = false;
    m_sAnim = p_krName;
    Resolve();
    m_iStartFrame = 0;
    // Without frames this gives -1, a range ItemAnimFrames counts as 0 and ApplyToActor turns
    // away.
    m_iEndFrame = m_iAnimFrames - 1;
    SetLength(static_cast<float>(m_iAnimFrames) / static_cast<float>(cln::kiSeqFramesPerSecond), false);
    OnAttached();
    MarkEditorDirty();
}

void CItemAnim::AfterEdit()
{
    if (GetActor() != nullptr) {
        GetActor()->OnItemChanged(*this);
    }
    if (CSequence* pxSequence = GetSequence()) {
        pxSequence->MarkDirty();
    }
}

void CItemAnim::SetMode(int32_t p_iMode)
{
    m_iMode = p_iMode;
    AfterEdit();
}

void CItemAnim::SetStartFrame(int32_t p_iFrame)
{
    m_iStartFrame = p_iFrame;
    AfterEdit();
}

void CItemAnim::SetEndFrame(int32_t p_iFrame)
{
    m_iEndFrame = p_iFrame;
    AfterEdit();
}

// The base class goes first so that TakeAnim resolves against the new actor. An animation this
// actor lacks is replaced by a fallback, which also resets the frame range.
void CItemAnim::SetActor(CActor* p_pxActor, bool p_bAnnounce)
{
    CSeqItem::SetActor(p_pxActor, p_bAnnounce);
    if (p_pxActor == nullptr) {
        return;
    }
    const YStr sName = cln::SeqFallbackAnim(*p_pxActor, m_sAnim);
    // A new item plays its whole animation, also when it keeps the name.
    if (m_bNew || !(sName == m_sAnim)) {
        TakeAnim(sName);
    }
}

void CItemAnim::OnAttached()
{
    CSeqItem::OnAttached();
    // A second attempt for an animation not found so far. The length comes from the stored range,
    // not from the animation, so it holds even if the name stays unknown.
    if (m_iAnimIndex == -1) {
        Resolve();
        const int32_t iFrames = ItemAnimFrames(m_iStartFrame, m_iEndFrame);
        SetLength(static_cast<float>(iFrames) / static_cast<float>(cln::kiSeqFramesPerSecond), false);
    }
}

void CItemAnim::ApplyToActor(double p_fSequenceStart)
{
    const int32_t iFrames = ItemAnimFrames(m_iStartFrame, m_iEndFrame);
    // Fewer than one frame would hand the controller a negative count.
    if (m_iAnimIndex == -1 || iFrames < 1) {
        YLogHook::Log(kpkChannel, kiLogWarn, "invalid anim");
        return;
    }
    Vesk::CAnimCtrl* pxCtrl = GetActor() != nullptr ? GetActor()->GetAnimCtrl() : nullptr;
    if (pxCtrl == nullptr) {
        return;
    }
    // The item's start counts from the start of the sequence. With a sequence start of 100, an
    // item start of 2 and a length of 3, the controller is given 105 as the end time.
    const float fEnd = GetStart() + GetLength();
    pxCtrl->AddBaseAnim(m_iAnimIndex, m_iStartFrame, iFrames, m_iMode, p_fSequenceStart + static_cast<double>(fEnd),
                        static_cast<float>(cln::kiSeqFramesPerSecond));
}

void CItemAnim::DoYArc(YArc& p_rxArc)
{
    CSeqItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, m_sAnim);
    ::DoYArc(p_rxArc, m_iMode);
    ::DoYArc(p_rxArc, m_iStartFrame);
    ::DoYArc(p_rxArc, m_iEndFrame);
    if (p_rxArc.Reading()) {
        // An item read from a file keeps its stored range when SetActor runs later, as long as the
        // actor knows the animation.
        m_bNew = false;
        Resolve();
    }
}

PropRowDesc CItemPropCtrlAnim::GetKindRow(int32_t p_iRow)
{
    PropRowDesc xRow;
    // Lowest value, highest value and step: a count of 50 gives 0, 49 and 1.
    const YStr sRange = YStr::Create("%d\t%d\t%d", 0, m_rxAnim.GetAnimFrameCount() - 1, 1);
    switch (p_iRow) {
    case 0: {
        int32_t iCount = 0;
        xRow.m_sChoices = cln::SeqAnimChoices(m_rxAnim.GetActor(), iCount);
        xRow.m_sValue = m_rxAnim.GetAnimName();
        // With a single animation there is nothing to choose.
        xRow.m_bEnabled = iCount > 1;
        break;
    }
    case 1:
        // The order differs from kapkSeqAnimModes without harm, because SeqAnimModeOf matches the
        // text and not the position.
        xRow.m_sChoices = "Forward\tForwardLoop\tBackward\tBackwardLoop\tPingPong\tStill";
        xRow.m_sValue = cln::SeqAnimModeName(m_rxAnim.GetMode());
        break;
    case 2:
    case 3:
        xRow.m_iKind = kiPropInt;
        xRow.m_sLabel = p_iRow == 2 ? "start frame:" : "end frame:";
        xRow.m_sChoices = sRange;
        xRow.m_sValue = YStr::Create("%d", p_iRow == 2 ? m_rxAnim.GetStartFrameOfAnim() : m_rxAnim.GetEndFrameOfAnim());
        break;
    default:
        break;
    }
    return xRow;
}

// Answers true only for the animation, the one edit here that also resets the values shown in the
// frame rows.
bool CItemPropCtrlAnim::SetKindRow(int32_t p_iRow, const YStr& p_krText)
{
    switch (p_iRow) {
    case 0:
        m_rxAnim.SetAnim(p_krText);
        return true;
    case 1:
        m_rxAnim.SetMode(cln::SeqAnimModeOf(p_krText));
        return false;
    case 2:
        m_rxAnim.SetStartFrame(cln::PropTextInt(p_krText));
        return false;
    case 3:
        m_rxAnim.SetEndFrame(cln::PropTextInt(p_krText));
        return false;
    default:
        return false;
    }
}
