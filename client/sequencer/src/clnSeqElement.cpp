/*
 * Holds the start, length, track id and guid of a timeline element and keeps the editor window
 * that shows it in step. Window and element point at each other, so attaching, replacing and
 * destroying must each cut the old link. Changed times mark the edited sequence dirty through the
 * window's editor, and a global item tells its owner as well. One record routine serves both
 * reading and writing.
 */
#include "clnSeq/clnSeqElement.h"

#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSequence.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cmath>

CSeqTrackElement::CSeqTrackElement() : m_xGuid(cln::SeqNewGuid()) {}

CSeqTrackElement::~CSeqTrackElement()
{
    // The window keeps a pointer back to this element, which would dangle if it were not cleared
    // here.
    if (m_pxWindow != nullptr) {
        m_pxWindow->SetElement(nullptr);
    }
}

// Passing null only detaches. The old window is cleared and refreshed first, so it does not go on
// showing an element it has lost.
void CSeqTrackElement::SetCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    if (m_pxWindow != nullptr) {
        m_pxWindow->SetElement(nullptr);
        m_pxWindow->Refresh();
    }
    m_pxWindow = p_pxWindow;
    if (m_pxWindow != nullptr) {
        m_pxWindow->SetElement(this);
        m_pxWindow->Refresh();
    }
}

// A refused or unchanged start returns before anything is marked dirty. A negative start that
// passes the check becomes 0, so -0.5 on an element already at 0 changes nothing.
void CSeqTrackElement::SetStart(float p_fStart, bool p_bClamp)
{
    (void)p_bClamp;
    if (!cln::SeqStartOk(p_fStart, "element start")) {
        return;
    }
    const float fStart = p_fStart < 0.0f ? 0.0f : p_fStart;
    if (fStart == m_fStart) {
        return;
    }
    m_fStart = fStart;
    if (m_pxWindow != nullptr && m_pxWindow->GetEditor() != nullptr) {
        m_pxWindow->GetEditor()->RefreshRulerKeys();
    }
    MarkEditorDirty();
}

void CSeqTrackElement::SetLength(float p_fLength, bool p_bClamp)
{
    (void)p_bClamp;
    if (!cln::SeqLengthOk(p_fLength, "element length") || p_fLength == m_fLength) {
        return;
    }
    m_fLength = p_fLength;
    MarkEditorDirty();
}

// Does nothing when window, editor or sequence is absent, so an element can also be changed
// without an editor.
void CSeqTrackElement::MarkEditorDirty() const
{
    cln::ISeqEditor* pxEditor = m_pxWindow != nullptr ? m_pxWindow->GetEditor() : nullptr;
    if (pxEditor != nullptr && pxEditor->GetSequence() != nullptr) {
        pxEditor->GetSequence()->MarkDirty();
    }
}

std::unique_ptr<CItemPropCtrl> CSeqTrackElement::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrl>(p_pxWindow, *this);
}

std::unique_ptr<CPropCtrl> CSeqTrackElement::NewKeyPropCtrl()
{
    return nullptr;
}

void CSeqTrackElement::GetKeys(std::vector<SeqKeyEntry>& po_rvxKeys, CPropCtrl* p_pxKeyCtrl) const
{
    (void)po_rvxKeys;
    (void)p_pxKeyCtrl;
}

void CSeqTrackElement::DoYArc(YArc& p_rxArc)
{
    // The locals begin with the present values: writing sends them out, while reading copies them
    // to the members only after the checks pass.
    uint32_t iVersion = kiElementVersion;
    uint8_t aiGuid[CGuid::kiBytes];
    float fStart = m_fStart;
    float fLength = m_fLength;
    uint32_t dwTrackId = m_dwTrackId;
    for (int32_t i = 0; i < CGuid::kiBytes; ++i) {
        aiGuid[i] = m_xGuid.GetBytes()[i];
    }
    ::DoYArc(p_rxArc, iVersion);
    p_rxArc.DoData(aiGuid, CGuid::kiBytes);
    ::DoYArc(p_rxArc, fStart);
    ::DoYArc(p_rxArc, fLength);
    // Version 0 records carry no track id; the element then keeps the one it has.
    if (iVersion > 0) {
        ::DoYArc(p_rxArc, dwTrackId);
    }
    if (!p_rxArc.Reading()) {
        return;
    }
    if (!cln::SeqStartOk(fStart, "element record start") || !cln::SeqLengthOk(fLength, "element record length")) {
        p_rxArc.Drop();
        return;
    }
    m_xGuid.SetBytes(aiGuid);
    m_fStart = fStart < 0.0f ? 0.0f : fStart;
    m_fLength = fLength;
    m_dwTrackId = dwTrackId;
}

CSeqGlobalItem::~CSeqGlobalItem()
{
    // This runs before the base destructor, so the owner is told while the element part still
    // exists.
    if (m_pxOwner != nullptr) {
        m_pxOwner->Forget(*this);
    }
}

void CSeqGlobalItem::SetStart(float p_fStart, bool p_bClamp)
{
    const float fOld = GetStart();
    CSeqTrackElement::SetStart(p_fStart, p_bClamp);
    // Compared after the base call because the base may refuse or clamp the value; the owner hears
    // only of real changes.
    if (GetStart() != fOld && m_pxOwner != nullptr) {
        m_pxOwner->OnItemChanged(*this);
    }
}

void CSeqGlobalItem::SetLength(float p_fLength, bool p_bClamp)
{
    const float fOld = GetLength();
    CSeqTrackElement::SetLength(p_fLength, p_bClamp);
    if (GetLength() != fOld && m_pxOwner != nullptr) {
        m_pxOwner->OnItemChanged(*this);
    }
}

CSequence* CSeqGlobalItem::GetSequence() const
{
    return m_pxOwner != nullptr ? m_pxOwner->GetSequence() : nullptr;
}
