/*
 * Starts a screen fade in or out when the item starts, by handing its length, start time and
 * direction to the fade filter in one call. Moving or resizing the item places its window again,
 * and changing the direction marks the sequence dirty. The direction is archived after the base
 * record and edited through a single property row.
 */
#include "clnSeq/clnItemFading.h"

#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqFilters.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSequence.h"
#include "yem/yArc.h"

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxFadingWindow = {
    "Fading", "Fading", 0xff003471, 0xff003471, true, 8, 8, true,
};
// clang-format on

}  // namespace

CItemFading::CItemFading()
{
    CSeqGlobalItem::SetLength(kfDefaultLength, false);
}

const SeqItemWindowDesc& CItemFading::WindowDesc()
{
    return kxFadingWindow;
}

const SeqItemWindowDesc& CItemFading::GetWindowDesc() const
{
    return WindowDesc();
}

std::unique_ptr<CItemPropCtrl> CItemFading::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlFading>(p_pxWindow, *this);
}

void CItemFading::Start(CSequence& p_rxSequence)
{
    cln::ISeqScreenFilters* pxFilters = cln::SeqScreenFilters();
    // The filter set and the fade within it can each be absent, and in either case the item does
    // nothing.
    CFXSeqFilterFade* pxFade = pxFilters != nullptr ? pxFilters->GetFade() : nullptr;
    if (pxFade == nullptr) {
        return;
    }
    // The fade is timed from the item's planned start, not from the moment of this call. A
    // sequence started at 100.0 with the item at 2.5 gives 102.5, so a late call does not shift
    // the fade.
    const double fFrom = p_rxSequence.GetStartTime() + static_cast<double>(GetStart());
    if (GetFadeOut()) {
        pxFade->FadeOut(GetLength(), fFrom, nullptr, false);
    } else {
        pxFade->FadeIn(GetLength(), fFrom, nullptr, false);
    }
}

void CItemFading::SetStart(float p_fStart, bool p_bClamp)
{
    CSeqGlobalItem::SetStart(p_fStart, p_bClamp);
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
    }
}

void CItemFading::SetLength(float p_fLength, bool p_bClamp)
{
    // An unchanged length returns early, before the base class and the window are touched.
    if (p_fLength == GetLength()) {
        return;
    }
    CSeqGlobalItem::SetLength(p_fLength, p_bClamp);
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
    }
}

void CItemFading::SetFadeOut(bool p_bOut)
{
    // Kept as 0 or 1 in the same member that DoYArc archives.
    m_iFadeOut = p_bOut ? 1 : 0;
    if (CSequence* pxSequence = GetSequence()) {
        pxSequence->MarkDirty();
    }
}

void CItemFading::DoYArc(YArc& p_rxArc)
{
    CSeqGlobalItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, m_iFadeOut);
}

PropRowDesc CItemPropCtrlFading::GetKindRow(int32_t p_iRow)
{
    (void)p_iRow;
    PropRowDesc xRow;
    xRow.m_iKind = kiPropText;
    xRow.m_sLabel = "Type:";
    xRow.m_sChoices = "FadeIn\tFadeOut";
    xRow.m_sValue = m_rxFading.GetFadeOut() ? "FadeOut" : "FadeIn";
    return xRow;
}

bool CItemPropCtrlFading::SetKindRow(int32_t p_iRow, const YStr& p_krText)
{
    (void)p_iRow;
    // Only the exact text "FadeIn" selects fading in; anything else selects fading out.
    m_rxFading.SetFadeOut(!(p_krText == YStr("FadeIn")));
    return true;
}
