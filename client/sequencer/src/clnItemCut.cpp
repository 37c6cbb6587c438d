/*
 * Makes playback jump over a stretch of time: when the item starts, its length is added to both
 * the sequence's time offset and the game clock. Moving or resizing the item places its window
 * again and refreshes the editor, and destroying it refreshes the editor too.
 */
#include "clnSeq/clnItemCut.h"

#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSequence.h"
#include "veskLogic/veskGameTimeSync.h"
#include "yem/yArc.h"
#include "zem/zemTimeMgrBase.h"

#include <cmath>

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxCutWindow = {
    "Cut", "Cut", 0xff960b0f, 0xffc81118, true, 6, 12, false,
};
// clang-format on

}  // namespace

CItemCut::~CItemCut()
{
    RefreshEditor();
}

const SeqItemWindowDesc& CItemCut::WindowDesc()
{
    return kxCutWindow;
}

const SeqItemWindowDesc& CItemCut::GetWindowDesc() const
{
    return WindowDesc();
}

void CItemCut::Start(CSequence& p_rxSequence)
{
    // With a length of 1.5, an offset of 2.0 becomes 3.5 and a clock at 10.0 moves to 11.5. Both
    // move by the same amount, so they stay in step.
    const float fLength = GetLength();
    // NaN would pass the comparison with zero, so finiteness is tested on its own. A negative
    // length would turn the clock back.
    if (!std::isfinite(fLength) || fLength <= 0.0f) {
        return;
    }
    if (p_rxSequence.GetEditor() != nullptr && p_rxSequence.GetEditor()->IsEditMode()) {
        return;
    }
    if (p_rxSequence.GetGlobalItems().GetStepFlag()) {
        return;
    }
    p_rxSequence.SetTimeOffset(p_rxSequence.GetTimeOffset() + fLength);
    if (ZEM::CTimeMgrBase* pxTime = cln::SeqTimeMgr()) {
        pxTime->SetTime(pxTime->GetTime() + fLength);
    }
    // Comes after the clock change, so that the update runs against the new time.
    if (Vesk::CGameTimeSync* pxSync = cln::ISeqHost::Get().GetTimeSync()) {
        pxSync->Update();
    }
}

void CItemCut::SetStart(float p_fStart, bool p_bClamp)
{
    const float fOld = GetStart();
    CSeqGlobalItem::SetStart(p_fStart, p_bClamp);
    // Compares the value the base class stored, not the argument, because clamping can leave the
    // start where it was.
    if (GetStart() != fOld) {
        AfterChange();
    }
}

void CItemCut::SetLength(float p_fLength, bool p_bClamp)
{
    const float fOld = GetLength();
    CSeqGlobalItem::SetLength(p_fLength, p_bClamp);
    if (GetLength() != fOld) {
        AfterChange();
    }
}

void CItemCut::AfterChange() const
{
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
        GetCtrl()->RedrawTrack();
    }
    RefreshEditor();
}

void CItemCut::RefreshEditor() const
{
    const CSequence* pkSequence = GetSequence();
    if (pkSequence != nullptr && pkSequence->GetEditor() != nullptr) {
        pkSequence->GetEditor()->Refresh();
    }
}

void CItemCut::DoYArc(YArc& p_rxArc)
{
    CSeqGlobalItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
}
