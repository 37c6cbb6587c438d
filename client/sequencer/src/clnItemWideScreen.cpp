/*
 * Moves the wide screen bars in or out as a sequence item begins. Start hands the item's length
 * and absolute start time to the screen filter, which does the rest, so nothing has to be done
 * here at the end. The property row switches between the two directions through SetType, which
 * marks the sequence as changed.
 */
#include "clnSeq/clnItemWideScreen.h"

#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqFilters.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSequence.h"
#include "yem/yArc.h"

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxWideScreenWindow = {
    "WideScreen", "WideScreen", 0xFF0054A6, 0xFF0054A6, true, 10, 8, true,
};
// clang-format on

constexpr const char* kpkBarsIn = "16:9 In";

}  // namespace

CItemWideScreen::CItemWideScreen()
{
    // The base version is enough here: a new item's control needn't be replaced, which is what
    // this class's own SetLength adds.
    CSeqGlobalItem::SetLength(kfDefaultLength, false);
}

const SeqItemWindowDesc& CItemWideScreen::WindowDesc()
{
    return kxWideScreenWindow;
}

const SeqItemWindowDesc& CItemWideScreen::GetWindowDesc() const
{
    return WindowDesc();
}

std::unique_ptr<CItemPropCtrl> CItemWideScreen::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlWideScreen>(p_pxWindow, *this);
}

void CItemWideScreen::Start(CSequence& p_rxSequence)
{
    cln::ISeqScreenFilters* pxFilters = cln::SeqScreenFilters();
    CFXSeqFilterWideScreen* pxBars = pxFilters != nullptr ? pxFilters->GetWideScreen() : nullptr;
    // Without screen filters, or without a wide screen filter among them, the item has no effect.
    if (pxBars == nullptr) {
        return;
    }
    // The item's start counts from that of the sequence: a sequence at 10.0 and an item at 2.5
    // give 12.5. A type other than the two below starts nothing.
    const double fFrom = p_rxSequence.GetStartTime() + static_cast<double>(GetStart());
    if (m_iType == kiBarsIn) {
        pxBars->StartIn(GetLength(), fFrom);
    } else if (m_iType == kiBarsOut) {
        pxBars->StartOut(GetLength(), fFrom);
    }
}

void CItemWideScreen::SetStart(float p_fStart, bool p_bClamp)
{
    CSeqGlobalItem::SetStart(p_fStart, p_bClamp);
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
    }
}

void CItemWideScreen::SetLength(float p_fLength, bool p_bClamp)
{
    // Compares with the stored length, so asking for the same value again leaves the control
    // alone.
    if (p_fLength == GetLength()) {
        return;
    }
    CSeqGlobalItem::SetLength(p_fLength, p_bClamp);
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
    }
}

void CItemWideScreen::SetType(int32_t p_iType)
{
    m_iType = p_iType;
    // An item that isn't part of a sequence has nothing to mark as changed.
    if (CSequence* pxSequence = GetSequence()) {
        pxSequence->MarkDirty();
    }
}

void CItemWideScreen::DoYArc(YArc& p_rxArc)
{
    CSeqGlobalItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, m_iType);
}

PropRowDesc CItemPropCtrlWideScreen::GetKindRow(int32_t p_iRow)
{
    (void)p_iRow;
    PropRowDesc xRow;
    xRow.m_iKind = kiPropText;
    xRow.m_sLabel = "Type:";
    xRow.m_sChoices = "16:9 In\t16:9 Out";
    // Types other than kiBarsIn are shown as "16:9 Out". SetKindRow mirrors this: text other than
    // "16:9 In" selects kiBarsOut.
    xRow.m_sValue = m_rxWideScreen.GetType() == CItemWideScreen::kiBarsIn ? kpkBarsIn : "16:9 Out";
    return xRow;
}

bool CItemPropCtrlWideScreen::SetKindRow(int32_t p_iRow, const YStr& p_krText)
{
    (void)p_iRow;
    m_rxWideScreen.SetType(p_krText == YStr(kpkBarsIn) ? CItemWideScreen::kiBarsIn : CItemWideScreen::kiBarsOut);
    return true;
}
