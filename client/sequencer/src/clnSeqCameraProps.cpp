/*
 * Presents a sequence camera as numbered rows of text for a property editor and writes edited text
 * back to the camera. GetProperty fills a descriptor for one row and SetProperty applies text to
 * the same row number, so both rely on the row constants below. The rows after the start link
 * carry content only for an imported camera, and that state is asked anew on each call.
 */
#include "clnObjects/clnObj.h"
#include "clnSeq/clnSeqCamera.h"
#include "clnSeq/clnSequence.h"
#include "yem/yFourCC.h"

namespace {

// Row numbers run without gaps because GetNumProperties gives a count: 2 covers rows 0 and 1, 5
// covers rows 0 to 4.
constexpr int32_t kiSeqCamRowName = 0;
constexpr int32_t kiSeqCamRowLink = 1;
constexpr int32_t kiSeqCamRowWorldPos = 2;
constexpr int32_t kiSeqCamRowTranslatePos = 3;
constexpr int32_t kiSeqCamRowTranslate = 4;

}  // namespace

int32_t CSeqCameraPropCtrl::GetNumProperties()
{
    return m_rxCamera.IsImported() ? 5 : 2;
}

// Builds a tab-separated choice list with "None" first, then one id for each readable link of the
// sequence's base object. Without a sequence or base object only "None" remains. It also stays the
// value when the camera's start link matches no listed id.
PropRowDesc CSeqCameraPropCtrl::LinkRow() const
{
    PropRowDesc xRow;
    xRow.m_sLabel = "StartPos Link";
    xRow.m_sChoices = "None";
    xRow.m_sValue = "None";
    const CSequence* pkSequence = m_rxCamera.GetSequence();
    const CObj* pkBase = pkSequence != nullptr ? pkSequence->GetBasePosObj() : nullptr;
    const int32_t iLinks = pkBase != nullptr ? pkBase->GetNumLinks() : 0;
    for (int32_t i = 0; i < iLinks; ++i) {
        Vec3 vPos;
        Quat xRot;
        uint32_t dwId = 0;
        if (!pkBase->GetLinkLocal(i, vPos, xRot, dwId)) {
            continue;
        }
        const YStr sId = FourCCToYStr(CFourCC(dwId));
        xRow.m_sChoices = xRow.m_sChoices + "\t" + sId;
        if (dwId == m_rxCamera.GetStartLink()) {
            xRow.m_sValue = sId;
        }
    }
    return xRow;
}

PropRowDesc CSeqCameraPropCtrl::GetProperty(int32_t p_iRow)
{
    PropRowDesc xRow;
    const bool bImported = m_rxCamera.IsImported();
    switch (p_iRow) {
    case kiSeqCamRowName:
        xRow.m_sLabel = "Name";
        xRow.m_sChoices = m_rxCamera.GetName();
        xRow.m_bEnabled = false;
        return xRow;
    case kiSeqCamRowLink:
        return LinkRow();
    case kiSeqCamRowWorldPos:
        if (bImported) {
            xRow.m_sLabel = "world pos";
            xRow.m_sChoices = m_rxCamera.GetWorldPos().ToYStr();
            xRow.m_bEnabled = false;
        }
        return xRow;
    case kiSeqCamRowTranslatePos:
        if (bImported) {
            xRow.m_iKind = kiPropVector;
            xRow.m_sLabel = "translate pos";
            xRow.m_sChoices = m_rxCamera.UseTranslateVec().ToYStr();
        }
        return xRow;
    case kiSeqCamRowTranslate:
        if (bImported) {
            xRow.m_iKind = kiPropButton;
            xRow.m_sLabel = "Translate";
        }
        return xRow;
    default:
        return xRow;
    }
}

bool CSeqCameraPropCtrl::SetProperty(int32_t p_iRow, const YStr& p_krText)
{
    const bool bImported = m_rxCamera.IsImported();
    if (p_iRow == kiSeqCamRowLink) {
        // "None" gives a code no link point has.
        m_rxCamera.SetStartLink(CFourCC(p_krText).GetValue());
        return false;
    }
    if (p_iRow == kiSeqCamRowTranslatePos && bImported) {
        (void)m_rxCamera.UseTranslateVec().FromYStr(p_krText);
        return true;
    }
    if (p_iRow == kiSeqCamRowTranslate && bImported) {
        m_rxCamera.TranslatePath(m_rxCamera.UseTranslateVec());
        // Reset once the path has moved; otherwise a second press would apply the same shift
        // again.
        m_rxCamera.UseTranslateVec() = Vec3();
        return true;
    }
    return false;
}
