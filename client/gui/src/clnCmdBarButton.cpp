/*
 * A command bar button without a frame that can show a hot key text in a child label. It keeps the
 * label's handle rather than a pointer, so each use looks the window up again.
 */
#include "clnGui/clnCmdBarButton.h"

#include "wefa/wefaWindowMgr.h"

namespace cln {

CCmdBarButton::CCmdBarButton()
{
    SetFrame(false);
}

// The label goes with the button's children.
CCmdBarButton::~CCmdBarButton() = default;

Weve::CStaticCtrl* CCmdBarButton::GetHotKeyLabel() const
{
    // The cast gives null for a window of another type, so callers must test the result.
    return dynamic_cast<Weve::CStaticCtrl*>(Weve::CWindowMgr::Get().GetWindow(m_iHotKey));
}

void CCmdBarButton::HideHotKey()
{
    if (Weve::CStaticCtrl* pxLabel = GetHotKeyLabel()) {
        pxLabel->Destroy();
    }
    m_iHotKey = 0;
}

void CCmdBarButton::ShowHotKey(const YStr& p_krText)
{
    HideHotKey();
    auto* pxLabel = new Weve::CStaticCtrl(YPnt(kiLabelPos, kiLabelPos), p_krText, Weve::CStaticCtrl::TA_Left);
    pxLabel->SetSize(kiLabelWidth, kiLabelHeight);
    pxLabel->SetTextColor(YColor(0xFFFFFFFFu));
    pxLabel->SetAlwaysOnTop(true);
    AddChild(pxLabel);
    m_iHotKey = pxLabel->GetHandle();
}

}  // namespace cln
