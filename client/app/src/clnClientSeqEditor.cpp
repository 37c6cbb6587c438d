// The client mode's side of the level editor's sequence editor: selected
// objects handed to its track control, its selected item window fed by the
// desktop.
#include "clnApp/clnClientMode.h"
#include "clnApp/clnDesktop.h"
#include "clnSeq/clnSeqTrackCtrl.h"

bool CClient::HandToSeqEditor(CObj& p_rxObj, bool p_bRotated)
{
    if (GetModeKind() != kiKindLevelEditor || m_pxSeqTrackCtrl == nullptr) {
        return false;
    }
    return p_bRotated ? m_pxSeqTrackCtrl->OnObjectRotated(p_rxObj) : m_pxSeqTrackCtrl->OnObjectMoved(p_rxObj);
}

void CClient::SetSeqEdItemCtrl(ZEM::IDesktopSeqEdItemCtrl* p_pxWindow)
{
    if (m_pxDesktop != nullptr) {
        m_pxDesktop->SetSeqEdItemCtrl(p_pxWindow);
    }
}
