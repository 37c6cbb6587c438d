#pragma once
// A plain window with default buttons: SPACE or RETURN clicks the OK
// button, ESC the cancel button. Both are kept by handle (0 for none), so
// a deleted button simply lets the key through.
#include "wefa/wefaButton.h"
#include "wefa/wefaWindow.h"

namespace Weve {

class CDialogWindow : public CWindow, public IDefaultButtonHost
{
public:
    static constexpr int32_t kiReturnKey = 260;
    static constexpr int32_t kiEscapeKey = 266;

    void SetDefaultOkButton(CWindowHandle p_iButton) override { m_iOkButton = p_iButton; }
    void SetDefaultCancelButton(CWindowHandle p_iButton) override { m_iCancelButton = p_iButton; }
    CWindowHandle GetDefaultOkButton() const { return m_iOkButton; }
    CWindowHandle GetDefaultCancelButton() const { return m_iCancelButton; }
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    YStr GetClassDescription() const override { return "CDialogWindow"; }

private:
    CWindowHandle m_iOkButton = 0;
    CWindowHandle m_iCancelButton = 0;
};

}  // namespace Weve
