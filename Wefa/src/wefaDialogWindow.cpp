/*
 * Turns key messages into button clicks: space or Return clicks the OK button and Escape the
 * Cancel button, while other messages, and keys whose handle is 0 or names no CBasicButton, go on
 * to CWindow.
 */
#include "wefa/wefaDialogWindow.h"

#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

namespace Weve {

bool CDialogWindow::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg || (!p_krMsg->HasTag(UIMsg::sCharKey) && !p_krMsg->HasTag(UIMsg::sCtrlKey))) {
        return CWindow::DispatchMessage(p_krMsg);
    }
    const int32_t iKey = WefaWordA(p_krMsg);
    CWindowHandle iButton = 0;
    if (iKey == CBasicButton::kiSpaceKey || iKey == kiReturnKey) {
        iButton = m_iOkButton;
    } else if (iKey == kiEscapeKey) {
        iButton = m_iCancelButton;
    }
    auto* pxButton = iButton != 0 ? dynamic_cast<CBasicButton*>(CWindowMgr::Get().GetWindow(iButton)) : nullptr;
    if (pxButton == nullptr) {
        return CWindow::DispatchMessage(p_krMsg);
    }
    pxButton->DoOnClick();
    return true;
}

}  // namespace Weve
