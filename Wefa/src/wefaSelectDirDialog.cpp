// The directory selection dialog: its layout, the OK button enabled by a
// selection, and its two events.
#include "wefa/wefaSelectDirDialog.h"

#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

namespace Weve {

namespace {
// One row per box: which box it goes into, how it shares the space there, and the name that
// windows or further boxes use to reach it.
struct SSddBox
{
    const char* m_pkParent;
    int32_t m_iStyle;
    float m_fScale;
    const char* m_pkName;
};
// clang-format off
constexpr SSddBox kaxSddBoxes[] = {
    {"main",   BT_Fill,  1.0f,  "tree"},
    {"main",   BT_Fixed, 25.0f, "bottom"},
    {"bottom", BT_Fill,  1.0f,  "freespace"},
    {"bottom", BT_Fixed, 60.0f, "cancel"},
    {"bottom", BT_Fixed, 60.0f, "ok"},
};
// clang-format on
constexpr int32_t kiSddLayoutVertical = 1;
// Used for both width and height, so the dialog opens square; it stays sizable.
constexpr int32_t kiSddSize = 300;

// Runs a script callback and reports through po_rbRan whether a handler existed. A failing script
// shows its error and still counts as run, so the caller's native fallback is skipped;
// kiScriptNoMethod is what leaves the flag false.
void SddCall(const CCallbackMember& p_krCallback, const SScriptArgs& p_krArgs, bool& po_rbRan)
{
    const int32_t iAnswer = p_krCallback.Call(p_krArgs);
    if (iAnswer == kiScriptFailed) {
        CWindowMgr::Get().ShowScriptError();
    }
    po_rbRan = iAnswer != kiScriptNoMethod;
}
}  // namespace

CSelectDirDialog::CSelectDirDialog()
{
    auto* pxOk = new CButton();
    pxOk->SetCaption("OK");
    // OK starts disabled because nothing is selected yet; DispatchMessage enables it once the tree
    // reports a non-empty path.
    pxOk->SetDisabled(true);
    // The dialog keeps window handles instead of pointers, and the getters look the window up
    // again on each use.
    m_iOk = pxOk->GetHandle();
    auto* pxCancel = new CButton();
    pxCancel->SetCaption("Cancel");
    m_iCancel = pxCancel->GetHandle();
    auto* pxTree = new CDirTree();
    pxTree->SetShowOnlyDir(true);
    m_iTree = pxTree->GetHandle();
    auto* pxLayout = new CBoxLayout("main", kiSddLayoutVertical);
    pxLayout->SetCellPadding(4, 2);
    // A parent box must be listed before its children: "bottom" is added in the second row and
    // then holds the last three.
    for (const SSddBox& krBox : kaxSddBoxes) {
        pxLayout->AddBox(krBox.m_pkParent, krBox.m_iStyle, krBox.m_fScale, krBox.m_pkName);
    }
    SetLayoutMgr(pxLayout);
    AddChildWithLayout(m_iTree, "tree", "tree");
    AddChildWithLayout(m_iOk, "ok", "ok");
    AddChildWithLayout(m_iCancel, "cancel", "cancel");
    SetStyle(WS_Caption | WS_CloseButton | WS_Border);
    SetText("select directory");
    SetSize(kiSddSize, kiSddSize);
    SetSizable(true);
}

CSelectDirDialog::~CSelectDirDialog()
{
    m_xOnOK.Clear();
    m_xOnCancel.Clear();
}

void CSelectDirDialog::AttachScriptObject(CWindowScriptObject* p_pxObject)
{
    CFrameWindow::AttachScriptObject(p_pxObject);
    m_xOnOK.BindSlot(p_pxObject, kiSlotOnOK);
    m_xOnCancel.BindSlot(p_pxObject, kiSlotOnCancel);
}

bool CSelectDirDialog::SetBasePath(const YStr& p_krPath)
{
    CDirTree* pxTree = GetTree();
    return pxTree != nullptr && pxTree->SetBasePath(p_krPath);
}

// The result can be null, when the lookup finds nothing or a window of another type, so callers
// test it before use.
CDirTree* CSelectDirDialog::GetTree() const
{
    return dynamic_cast<CDirTree*>(CWindowMgr::Get().GetWindow(m_iTree));
}

CButton* CSelectDirDialog::GetOkButton() const
{
    return dynamic_cast<CButton*>(CWindowMgr::Get().GetWindow(m_iOk));
}

CButton* CSelectDirDialog::GetCancelButton() const
{
    return dynamic_cast<CButton*>(CWindowMgr::Get().GetWindow(m_iCancel));
}

// The path is read from the tree first and goes to the script handler or, if there is none, to
// OnOK. Without a tree the path is empty.
void CSelectDirDialog::FireOnOK()
{
    const CDirTree* pkTree = GetTree();
    SScriptArgs xArgs;
    xArgs.m_sText = pkTree != nullptr ? pkTree->GetSelectedItemPath() : YStr();
    bool bRan = false;
    SddCall(m_xOnOK, xArgs, bRan);
    if (!bRan) {
        OnOK(xArgs.m_sText);
    }
}

void CSelectDirDialog::FireOnCancel()
{
    bool bRan = false;
    SddCall(m_xOnCancel, SScriptArgs(), bRan);
    if (!bRan) {
        OnCancel();
    }
}

// A null message gets a default class and sender 0, and the test for a non-zero sender keeps it
// from matching a button handle.
bool CSelectDirDialog::DispatchMessage(const CEvtPointer& p_krMsg)
{
    const CEvtClass xId = p_krMsg ? p_krMsg->GetClass() : CEvtClass();
    const uint32_t iSender = p_krMsg ? WefaSender(p_krMsg) : 0;
    if (xId == UIMsg::sBtnClik && iSender != 0 && (iSender == m_iOk || iSender == m_iCancel)) {
        if (iSender == m_iOk) {
            FireOnOK();
        } else {
            FireOnCancel();
        }
        // Destroy comes after the handlers because FireOnOK still needs the tree to read the
        // selection.
        Destroy();
        return true;
    }
    if (xId == UIMsg::sTreeSel) {
        // The base class handles the selection first and its result is dropped. Tree and button
        // are looked up afterwards, so the state it leaves behind is what decides about OK.
        CFrameWindow::DispatchMessage(p_krMsg);
        const CDirTree* pkTree = GetTree();
        CButton* pxOk = GetOkButton();
        if (iSender == m_iTree && pkTree != nullptr && pxOk != nullptr) {
            pxOk->SetDisabled(pkTree->GetSelectedItemPath().IsEmpty());
        }
        return true;
    }
    return CFrameWindow::DispatchMessage(p_krMsg);
}

}  // namespace Weve
