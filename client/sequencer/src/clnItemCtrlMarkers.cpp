#include "clnSeq/clnItemCtrlMarkers.h"

CItemCtrlOf<CItemSound>::CItemCtrlOf()
    : CItemCtrl(CItemSound::WindowDesc()), m_pxPart(std::make_unique<cln::CSeqSoundMarker>())
{
}

CItemCtrl* CItemCtrlOf<CItemSound>::NewOfKind() const
{
    return new CItemCtrlOf<CItemSound>();
}

CObj* CItemCtrlOf<CItemSound>::GetMarkerObj() const
{
    return m_pxPart->GetMarker().GetObj();
}

CItemSound* CItemCtrlOf<CItemSound>::GetSound() const
{
    return dynamic_cast<CItemSound*>(GetElement());
}

void CItemCtrlOf<CItemSound>::Select()
{
    if (CItemSound* pxSound = GetSound()) {
        m_pxPart->Select(*pxSound);
    }
}

void CItemCtrlOf<CItemSound>::Deselect()
{
    m_pxPart->Deselect();
}

void CItemCtrlOf<CItemSound>::ObjectMoved()
{
    if (CItemSound* pxSound = GetSound()) {
        m_pxPart->ObjectMoved(*pxSound);
    }
}

CItemCtrlOf<CItemLight>::CItemCtrlOf()
    : CItemCtrl(CItemLight::WindowDesc()), m_pxPart(std::make_unique<cln::CSeqLightMarker>())
{
    SetText(m_pxPart->GetLabel());
}

CItemCtrl* CItemCtrlOf<CItemLight>::NewOfKind() const
{
    return new CItemCtrlOf<CItemLight>();
}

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

CItemLight* CItemCtrlOf<CItemLight>::GetLight() const
{
    return dynamic_cast<CItemLight*>(GetElement());
}

void CItemCtrlOf<CItemLight>::Select()
{
    if (CItemLight* pxLight = GetLight()) {
        m_pxPart->Select(*pxLight);
    }
}

void CItemCtrlOf<CItemLight>::Deselect()
{
    m_pxPart->Deselect();
}

void CItemCtrlOf<CItemLight>::ObjectMoved()
{
    if (CItemLight* pxLight = GetLight()) {
        m_pxPart->ObjectMoved(*pxLight);
    }
}

CItemCtrlOf<CItemParticle>::CItemCtrlOf()
    : CItemCtrl(CItemParticle::WindowDesc()), m_pxPart(std::make_unique<cln::CSeqParticleMarker>())
{
}

CItemCtrl* CItemCtrlOf<CItemParticle>::NewOfKind() const
{
    return new CItemCtrlOf<CItemParticle>();
}

CObj* CItemCtrlOf<CItemParticle>::GetMarkerObj() const
{
    const cln::CSeqMarker* pkMarker = m_pxPart->GetMarker();
    return pkMarker != nullptr ? pkMarker->GetObj() : nullptr;
}

CItemParticle* CItemCtrlOf<CItemParticle>::GetParticle() const
{
    return dynamic_cast<CItemParticle*>(GetElement());
}

void CItemCtrlOf<CItemParticle>::Select()
{
    if (CItemParticle* pxParticle = GetParticle()) {
        m_pxPart->Select(*pxParticle);
    }
}

void CItemCtrlOf<CItemParticle>::Deselect()
{
    m_pxPart->Deselect();
}

void CItemCtrlOf<CItemParticle>::UpdateMarker()
{
    if (CItemParticle* pxParticle = GetParticle()) {
        m_pxPart->UpdateMarker(*pxParticle);
    }
}

void CItemCtrlOf<CItemParticle>::ObjectMoved()
{
    if (CItemParticle* pxParticle = GetParticle()) {
        m_pxPart->ObjectMoved(*pxParticle);
    }
}

void CItemCtrlOf<CItemParticle>::ObjectRotated()
{
    if (CItemParticle* pxParticle = GetParticle()) {
        m_pxPart->ObjectRotated(*pxParticle);
    }
}
