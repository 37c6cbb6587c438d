/*
 * Plays a video through the host for the duration of a sequence item. Start switches video on and
 * begins the file, and both a regular end and an early stop switch it off through OnStop. Changes
 * to start or length pass through the base class and then update the item's bar and the editor,
 * where these exist.
 */
#include "clnSeq/clnItemBink.h"

#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSequence.h"
#include "yem/yArc.h"
#include "yem/yIOPath.h"

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxBinkWindow = {
    "Bink", "Bink", 0xff960b0f, 0xffc81118, true, 21, 12, false,
};
// clang-format on

}  // namespace

// The editor is refreshed when an item goes away, but a sequence may run without one, so both
// pointers are tested.
CItemBink::~CItemBink()
{
    const CSequence* pkSequence = GetSequence();
    if (pkSequence != nullptr && pkSequence->GetEditor() != nullptr) {
        pkSequence->GetEditor()->Refresh();
    }
}

const SeqItemWindowDesc& CItemBink::WindowDesc()
{
    return kxBinkWindow;
}

const SeqItemWindowDesc& CItemBink::GetWindowDesc() const
{
    return WindowDesc();
}

std::unique_ptr<CItemPropCtrl> CItemBink::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlBink>(p_pxWindow, *this);
}

void CItemBink::Start(CSequence& p_rxSequence)
{
    (void)p_rxSequence;
    cln::ISeqHost& rxHost = cln::ISeqHost::Get();
    rxHost.SetVideoActive(true);
    rxHost.PlayVideoFile(YStr::Create("Video/%s", m_sFile.c_str()), false);
}

void CItemBink::End(CSequence& p_rxSequence)
{
    OnStop(p_rxSequence);
}

void CItemBink::OnStop(CSequence& p_rxSequence)
{
    (void)p_rxSequence;
    cln::ISeqHost::Get().SetVideoActive(false);
}

void CItemBink::SetStart(float p_fStart, bool p_bClamp)
{
    const float fOld = GetStart();
    CSeqGlobalItem::SetStart(p_fStart, p_bClamp);
    // The comparison uses the value the base class settled on, not the one requested. A request
    // that ends up at the old start causes no redraw.
    if (GetStart() != fOld) {
        AfterChange();
    }
}

void CItemBink::SetLength(float p_fLength, bool p_bClamp)
{
    const float fOld = GetLength();
    CSeqGlobalItem::SetLength(p_fLength, p_bClamp);
    if (GetLength() != fOld) {
        AfterChange();
    }
}

void CItemBink::AfterChange() const
{
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
        GetCtrl()->RedrawTrack();
    }
    const CSequence* pkSequence = GetSequence();
    if (pkSequence != nullptr && pkSequence->GetEditor() != nullptr) {
        pkSequence->GetEditor()->Refresh();
    }
}

void CItemBink::SetFile(const YStr& p_krPath)
{
    // Just the file part is kept because Start adds the folder itself: intro.bik is played as
    // Video/intro.bik.
    m_sFile = CIOPath(p_krPath.c_str()).FilePart();
    m_bChosen = true;
    if (GetCtrl() != nullptr) {
        GetCtrl()->Refresh();
    }
}

YStr CItemBink::GetBarText() const
{
    // The bar shows the general label until SetFile has been called.
    return m_bChosen ? m_sFile : YStr(kxBinkWindow.m_pkLabel);
}

void CItemBink::DoYArc(YArc& p_rxArc)
{
    CSeqGlobalItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, m_sFile);
}

// There is a single row, so the index is ignored. For a file row, m_sChoices holds the folder and
// m_sValue the filter's label and pattern.
PropRowDesc CItemPropCtrlBink::GetKindRow(int32_t p_iRow)
{
    (void)p_iRow;
    PropRowDesc xRow;
    xRow.m_iKind = kiPropFile;
    xRow.m_sChoices = cln::ISeqHost::Get().GetDataRoot() + "/Data";
    xRow.m_sValue = "Bink Files,*.bik";
    return xRow;
}

bool CItemPropCtrlBink::SetKindRow(int32_t p_iRow, const YStr& p_krText)
{
    (void)p_iRow;
    m_rxBink.SetFile(p_krText);
    return true;
}
