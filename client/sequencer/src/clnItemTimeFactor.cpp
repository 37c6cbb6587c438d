/*
 * Runs the time manager's clock at another rate while a sequence item is active: Start sets the
 * item's factor and End sets 1.0. The property row shows the factor and writes it back through
 * SetFactor, which marks the sequence as changed. A new start or length also has the item's editor
 * control replaced, if there is one.
 */
#include "clnSeq/clnItemTimeFactor.h"

#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSequence.h"
#include "yem/yArc.h"
#include "zem/zemTimeMgrBase.h"

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxTimeFactorWindow = {
    "TimeFactor", "TimeFactor", 0xff004a80, 0xff004a80, true, 9, 8, true,
};
// clang-format on

void SeqSetClockRate(double p_fRate)
{
    if (ZEM::CTimeMgrBase* pxTime = cln::SeqTimeMgr()) {
        (void)pxTime->SetRate(p_fRate);
    }
}

}  // namespace

CItemTimeFactor::CItemTimeFactor()
{
    // Calls the base directly, past this class's own SetLength, which would also look for an
    // editor control.
    CSeqGlobalItem::SetLength(kfDefaultLength, false);
}

const SeqItemWindowDesc& CItemTimeFactor::WindowDesc()
{
    return kxTimeFactorWindow;
}

const SeqItemWindowDesc& CItemTimeFactor::GetWindowDesc() const
{
    return WindowDesc();
}

std::unique_ptr<CItemPropCtrl> CItemTimeFactor::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlTimeFactor>(p_pxWindow, *this);
}

void CItemTimeFactor::Start(CSequence& p_rxSequence)
{
    (void)p_rxSequence;
    SeqSetClockRate(m_fFactor);
}

void CItemTimeFactor::End(CSequence& p_rxSequence)
{
    (void)p_rxSequence;
    // The rate goes to a fixed 1.0, not to whatever it was before Start.
    SeqSetClockRate(1.0);
}

void CItemTimeFactor::SetStart(float p_fStart, bool p_bClamp)
{
    CSeqGlobalItem::SetStart(p_fStart, p_bClamp);
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
    }
}

void CItemTimeFactor::SetLength(float p_fLength, bool p_bClamp)
{
    // An unchanged length returns early, so the control isn't replaced for nothing.
    if (p_fLength == GetLength()) {
        return;
    }
    CSeqGlobalItem::SetLength(p_fLength, p_bClamp);
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
    }
}

void CItemTimeFactor::SetFactor(float p_fFactor)
{
    m_fFactor = p_fFactor;
    if (CSequence* pxSequence = GetSequence()) {
        pxSequence->MarkDirty();
    }
}

void CItemTimeFactor::DoYArc(YArc& p_rxArc)
{
    CSeqGlobalItem::DoYArc(p_rxArc);
    // Holds the current version when saving; when loading, the archive's value takes its place.
    // The order of the fields must stay the same in both directions.
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, m_fFactor);
}

PropRowDesc CItemPropCtrlTimeFactor::GetKindRow(int32_t p_iRow)
{
    (void)p_iRow;
    PropRowDesc xRow;
    xRow.m_iKind = kiPropReal;
    xRow.m_sLabel = "Time Factor: ";
    xRow.m_sChoices = YStr::Create("%.2f\t%.2f\t%.2f", 0.1, 25.0, 0.05);
    xRow.m_sValue = YStr::Create("%.2f", static_cast<double>(m_rxTimeFactor.GetFactor()));
    return xRow;
}

bool CItemPropCtrlTimeFactor::SetKindRow(int32_t p_iRow, const YStr& p_krText)
{
    (void)p_iRow;
    m_rxTimeFactor.SetFactor(static_cast<float>(cln::PropTextReal(p_krText)));
    return true;
}
