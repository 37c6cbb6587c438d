/*
 * Connects the sound, light and particle windows to their items' marker objects by forwarding to
 * m_pxPart. The light window also passes attributes through its part and rebuilds its text from
 * the part's label whenever one is accepted.
 */
#include "clnSeq/clnItemCtrlMarkers.h"

CItemCtrl* CItemCtrlOf<CItemSound>::NewOfKind() const
{
    return new CItemCtrlOf<CItemSound>();
}

CObj* CItemCtrlOf<CItemSound>::GetMarkerObj() const
{
    return m_pxPart->GetMarker().GetObj();
}

CItemCtrlOf<CItemLight>::CItemCtrlOf()
{
    SetText(m_pxPart->GetLabel());
}

CItemCtrl* CItemCtrlOf<CItemLight>::NewOfKind() const
{
    return new CItemCtrlOf<CItemLight>();
}

// The base class makes the copy, then the light type is read from this window and set on the copy.
Weve::CTrackElement* CItemCtrlOf<CItemLight>::Copy() const
{
    Weve::CTrackElement* pxCopy = CItemCtrl::Copy();
    YStr sType;
    (void)GetAttrib(YStr("light_type"), sType);
    (void)pxCopy->SetAttrib(YStr("light_type"), sType);
    return pxCopy;
}

bool CItemCtrlOf<CItemLight>::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    // The part is offered the key first, and only a key it declines goes to the base class. An
    // accepted key can change the label, so the text is set again.
    if (!m_pxPart->SetAttrib(p_krKey, p_krValue)) {
        return CItemCtrl::SetAttrib(p_krKey, p_krValue);
    }
    SetText(m_pxPart->GetLabel());
    return true;
}

bool CItemCtrlOf<CItemLight>::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    return m_pxPart->GetAttrib(p_krKey, po_rsValue) || CItemCtrl::GetAttrib(p_krKey, po_rsValue);
}

CObj* CItemCtrlOf<CItemLight>::GetMarkerObj() const
{
    return m_pxPart->GetMarker().GetObj();
}

CItemCtrl* CItemCtrlOf<CItemParticle>::NewOfKind() const
{
    return new CItemCtrlOf<CItemParticle>();
}

CObj* CItemCtrlOf<CItemParticle>::GetMarkerObj() const
{
    // This part hands out its marker by pointer, and null means there is no marker and so no
    // object.
    const cln::CSeqMarker* pkMarker = m_pxPart->GetMarker();
    return pkMarker != nullptr ? pkMarker->GetObj() : nullptr;
}

void CItemCtrlOf<CItemParticle>::UpdateMarker()
{
    if (CItemParticle* pxParticle = GetItem()) {
        m_pxPart->UpdateMarker(*pxParticle);
    }
}

void CItemCtrlOf<CItemParticle>::ObjectRotated()
{
    if (CItemParticle* pxParticle = GetItem()) {
        m_pxPart->ObjectRotated(*pxParticle);
    }
}
