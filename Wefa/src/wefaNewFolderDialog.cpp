// The new-folder dialog: its box layout, and RETURN, "OK" and "Abbrechen".
#include "wefa/wefaNewFolderDialog.h"

#include "wefa/wefaStaticCtrl.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

namespace Weve {

namespace {
// One box of the layout tree: the box it divides, its share of that box, and its own name. A
// parent comes before the boxes that name it, and the shares within one parent add up to 1, as
// 0.15, 0.65 and 0.2 do.
struct SNfdBox
{
    const char* m_pkParent;
    float m_fScale;
    const char* m_pkName;
};
// clang-format off
constexpr SNfdBox kaxNfdBoxes[] = {
    {"main", 0.5f,  "top"}, {"main", 0.5f, "bottom"},
    {"top",    0.15f, "tl"}, {"top",    0.65f, "tm"}, {"top",    0.2f, "tr"},
    {"bottom", 0.15f, "bl"}, {"bottom", 0.65f, "bm"}, {"bottom", 0.2f, "br"},
};
// clang-format on
constexpr int32_t kiNfdLayoutVertical = 1;
}  // namespace

// Each half is truncated on its own: a width of 100 in a parent of 301 gives 150 - 50 = 100. A
// window larger than its parent gets a negative position, and one without a parent is not moved.
void CentreInParent(CWindow& p_rxWindow)
{
    if (const CWindow* pkParent = p_rxWindow.GetParentWindow(); pkParent != nullptr) {
        p_rxWindow.SetPos(pkParent->GetWidth() / 2 - p_rxWindow.GetWidth() / 2,
                          pkParent->GetHeight() / 2 - p_rxWindow.GetHeight() / 2);
    }
}

CNewFolderDialog::CNewFolderDialog(CWindowHandle p_iOwner) : m_iOwner(p_iOwner)
{
    auto* pxLayout = new CBoxLayout("main", kiNfdLayoutVertical);
    pxLayout->SetCellPadding(4, 2);
    for (const SNfdBox& krBox : kaxNfdBoxes) {
        pxLayout->AddBox(krBox.m_pkParent, BT_Prop, krBox.m_fScale, krBox.m_pkName);
    }
    // The layout has to be in place before the controls are added, since AddChildWithLayout names
    // its boxes. "OK" goes to the right of the top row; label, name and cancel button fill the
    // bottom row.
    SetLayoutMgr(pxLayout);
    auto* pxOk = new CButton();
    pxOk->SetCaption("OK");
    m_iOk = pxOk->GetHandle();
    auto* pxLabel = new CStaticCtrl(YPnt(0, 0), "Name: ", CStaticCtrl::TA_Right);
    auto* pxName = new CEdit(YPnt(0, 0), YStr(), false);
    m_iName = pxName->GetHandle();
    auto* pxCancel = new CButton();
    pxCancel->SetCaption("Abbrechen");
    m_iCancel = pxCancel->GetHandle();
    AddChildWithLayout(m_iOk, "tr", "ok");
    AddChildWithLayout(pxLabel->GetHandle(), "bl", "label");
    AddChildWithLayout(m_iName, "bm", "name");
    AddChildWithLayout(m_iCancel, "br", "cancel");
    SetStyle(WS_Border | WS_CloseButton | WS_Caption);
    SetText("Neuer Ordner");
    SetSize(kiWidth, kiHeight);
    SetSizable(false);
}

CNewFolderDialog::~CNewFolderDialog() = default;

// Looked up by handle on each call; null if the window is gone or is not an edit control.
CEdit* CNewFolderDialog::GetNameEdit() const
{
    return dynamic_cast<CEdit*>(CWindowMgr::Get().GetWindow(m_iName));
}

CButton* CNewFolderDialog::GetOkButton() const
{
    return dynamic_cast<CButton*>(CWindowMgr::Get().GetWindow(m_iOk));
}

CButton* CNewFolderDialog::GetCancelButton() const
{
    return dynamic_cast<CButton*>(CWindowMgr::Get().GetWindow(m_iCancel));
}

// An owner that is gone or cannot make folders keeps the dialog open.
void CNewFolderDialog::AskOwner()
{
    // The owner is held as a window handle and asked for the INewFolderOwner interface at run
    // time, so any window class that implements it can own the dialog.
    auto* pxOwner = dynamic_cast<INewFolderOwner*>(CWindowMgr::Get().GetWindow(m_iOwner));
    const CEdit* pkName = GetNameEdit();
    if (pxOwner != nullptr && pkName != nullptr && pxOwner->CreateNewDir(pkName->GetText())) {
        Destroy();
    }
}

bool CNewFolderDialog::DispatchMessage(const CEvtPointer& p_krMsg)
{
    // A null message becomes an empty class with sender 0, matches neither case below and goes on
    // to the base class.
    const CEvtClass xId = p_krMsg ? p_krMsg->GetClass() : CEvtClass();
    const uint32_t iSender = p_krMsg ? WefaSender(p_krMsg) : 0;
    // The name field's update message does the same as a click on "OK". The sender must not be 0,
    // so a message without a sender cannot match an unset handle.
    if ((xId == UIMsg::sBtnClik && iSender == m_iOk && iSender != 0) ||
        (xId == UIMsg::sEditUpd && iSender == m_iName && iSender != 0)) {
        AskOwner();
        return true;
    }
    if (xId == UIMsg::sBtnClik && iSender == m_iCancel && iSender != 0) {
        Destroy();
        return true;
    }
    return CFrameWindow::DispatchMessage(p_krMsg);
}

bool CNewFolderDialog::UpdateVisualization()
{
    // Repeated at every visualization update, so the dialog returns to the centre of its parent
    // then.
    CentreInParent(*this);
    return CFrameWindow::UpdateVisualization();
}

}  // namespace Weve
