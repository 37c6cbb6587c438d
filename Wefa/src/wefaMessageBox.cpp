// The message box: buttons by button set, the result of a click, layout
// and the icon by style.
#include "wefa/wefaMessageBox.h"

#include "wefa/wefaLocalizer.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <algorithm>

namespace Weve {

namespace {
// Captions and results are parallel arrays indexed by button. The captions end at the first null,
// and the first table row also lends its caption to styles that match no row.
struct SMbButtonSet
{
    int32_t m_iStyle;
    const char* m_apkKeys[CMessageBox::kiMaxButtons];
    int32_t m_aiResults[CMessageBox::kiMaxButtons];
};
// clang-format off
constexpr SMbButtonSet kaxMbButtonSets[] = {
    {CMessageBox::SMB_OK,                {"OK", nullptr, nullptr},     {CMessageBox::SID_OK, 0, 0}},
    {CMessageBox::SMB_OKCANCEL,          {"OK", "Cancel", nullptr},    {CMessageBox::SID_OK, CMessageBox::SID_CANCEL, 0}},
    {CMessageBox::SMB_YESNO,             {"Yes", "No", nullptr},       {CMessageBox::SID_YES, CMessageBox::SID_NO, 0}},
    {CMessageBox::SMB_RETRYCANCEL,       {"Retry", "Cancel", nullptr}, {CMessageBox::SID_RETRY, CMessageBox::SID_CANCEL, 0}},
    {CMessageBox::SMB_RETRYIGNORECANCEL, {"Retry", "Cancel", "Ignore"},
                                         {CMessageBox::SID_RETRY, CMessageBox::SID_CANCEL, CMessageBox::SID_IGNORE}},
};
// clang-format on
constexpr int32_t kiMbButtonSetMask = ~0x7F;
// Layout uses this twice: the text is centred vertically in a strip of this height, and the same
// amount is added below the icon and text area to hold the button row.
constexpr int32_t kiMbTextArea = 35;
constexpr int32_t kiMbMinWidth = 250;
// One button's width plus a gap of 10; Layout's + 10 depends on that difference.
constexpr int32_t kiMbButtonStep = 90;
constexpr int32_t kiMbButtonWidth = 80;
constexpr int32_t kiMbButtonHeight = 25;

// The button set of a style; none, a combination or another value gives
// one "OK" button whose click is an error.
const SMbButtonSet* MbButtonSet(int32_t p_iStyle)
{
    for (const SMbButtonSet& krSet : kaxMbButtonSets) {
        // The low seven bits are dropped and the rest must equal a row's style as a whole; one
        // matching bit is not enough.
        if ((p_iStyle & kiMbButtonSetMask) == krSet.m_iStyle) {
            return &krSet;
        }
    }
    return nullptr;
}
}  // namespace

CMessageBox::CMessageBox(const YStr& p_krCaption, const YStr& p_krText, int32_t p_iStyle)
{
    Build(p_krCaption, p_krText, p_iStyle);
}

CMessageBox::CMessageBox(void* p_pxData, const YStr& p_krCaption, const YStr& p_krText, int32_t p_iStyle)
    : m_pxData(p_pxData)
{
    Build(p_krCaption, p_krText, p_iStyle);
}

// Shared by both constructors. It makes the box modal, creates the text and the buttons, and
// registers the box as a top-level window in front. The controls are remembered by handle and
// looked up again on use.
void CMessageBox::Build(const YStr& p_krCaption, const YStr& p_krText, int32_t p_iStyle)
{
    CWindowMgr& rxMgr = CWindowMgr::Get();
    rxMgr.SetModal(this);
    // Stored because clicks and the icon choice read it long after construction.
    m_iBoxStyle = p_iStyle;
    auto* pxText = new CStaticCtrlEx(YPnt(0, 0), p_krText, CStaticCtrlEx::TAH_Center, CStaticCtrlEx::TAV_Center);
    pxText->SetWefaAlpha(false);
    pxText->SetWordWrap(false);
    m_iText = pxText->GetHandle();
    const SMbButtonSet* pkSet = MbButtonSet(p_iStyle);
    // With no matching set the first row supplies the captions, while ResultOf still finds no set
    // and reports SID_ERROR.
    const char* const* apkKeys = pkSet != nullptr ? pkSet->m_apkKeys : kaxMbButtonSets[0].m_apkKeys;
    AddChild(pxText);
    // The slots are filled from the front without gaps, which NumButtons relies on when it stops
    // at the first 0.
    for (int32_t i = 0; i < kiMaxButtons && apkKeys[i] != nullptr; ++i) {
        auto* pxButton = new CButton();
        pxButton->SetCaption(CLocalizer::Get().Translate(apkKeys[i]));
        m_aiButtons[i] = pxButton->GetHandle();
        AddChild(pxButton);
    }
    rxMgr.AddTopLevelWindow(GetHandle());
    rxMgr.BringWindowToTop(GetHandle(), true);
    SetText(p_krCaption);
    SetStyle(WS_Caption | WS_Border);
    SetAlwaysOnTop(true);
    // The style changed the frame widths the size was laid out with.
    Layout();
}

CMessageBox::~CMessageBox()
{
    // Ends the modal state that Build began.
    CWindowMgr::Get().ReleaseModal(this);
    m_xIcon.Release();
    m_xCallBack.Clear();
}

// The box is returned without waiting for an answer. The result arrives on a click, through
// OnResult and GetLastResult.
CMessageBox* CMessageBox::MsgBox(const YStr& p_krCaption, const YStr& p_krText)
{
    return new CMessageBox(p_krCaption, p_krText, SMB_OK | SMB_ICONINFO);
}

// The value is held by the window manager, so it can still be read after the box is gone, until a
// click in another box replaces it.
int32_t CMessageBox::GetLastResult()
{
    return CWindowMgr::Get().GetMessageBoxResult();
}

// Maps a button's position to its result: for SMB_YESNO, index 1 gives SID_NO. An unmatched style
// or an index out of range gives SID_ERROR, while a slot of the set that has no caption gives 0.
int32_t CMessageBox::ResultOf(int32_t p_iStyle, int32_t p_iButton)
{
    const SMbButtonSet* pkSet = MbButtonSet(p_iStyle);
    return pkSet != nullptr && p_iButton >= 0 && p_iButton < kiMaxButtons ? pkSet->m_aiResults[p_iButton] : SID_ERROR;
}

CStaticCtrlEx* CMessageBox::GetTextCtrl() const
{
    return static_cast<CStaticCtrlEx*>(CWindowMgr::Get().GetWindow(m_iText));
}

CButton* CMessageBox::GetButton(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= kiMaxButtons) {
        return nullptr;
    }
    return static_cast<CButton*>(CWindowMgr::Get().GetWindow(m_aiButtons[p_iIndex]));
}

// Counts up to the first empty slot, so it gives the number of buttons Build created, whether or
// not their windows still exist.
int32_t CMessageBox::NumButtons() const
{
    int32_t iCount = 0;
    while (iCount < kiMaxButtons && m_aiButtons[iCount] != 0) {
        ++iCount;
    }
    return iCount;
}

void CMessageBox::AttachScriptObject(CWindowScriptObject* p_pxObject)
{
    CFrameWindow::AttachScriptObject(p_pxObject);
    m_xCallBack.Bind(p_pxObject, "CallBack");
}

void CMessageBox::OnResultNative(int32_t p_iResult)
{
    if (m_fnNative) {
        m_fnNative(m_pxData, p_iResult);
    }
}

// A bound script callback takes the place of the native handler. If the script fails, the error is
// shown and the native handler still does not run.
void CMessageBox::OnResult(int32_t p_iResult)
{
    if (!m_xCallBack.IsBound()) {
        OnResultNative(p_iResult);
        return;
    }
    SScriptArgs xArgs;
    xArgs.m_iValue = p_iResult;
    if (m_xCallBack.Call(xArgs) == kiScriptFailed) {
        CWindowMgr::Get().ShowScriptError();
    }
}

bool CMessageBox::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (p_krMsg && p_krMsg->GetClass() == UIMsg::sBtnClik) {
        const uint32_t iSender = WefaSender(p_krMsg);
        int32_t iResult = SID_ERROR;
        for (int32_t i = 0; i < kiMaxButtons; ++i) {
            // The test for 0 keeps an unfilled slot from matching a message whose sender is 0.
            if (m_aiButtons[i] != 0 && m_aiButtons[i] == iSender) {
                iResult = ResultOf(m_iBoxStyle, i);
            }
        }
        // Stored before OnResult so that a handler calling GetLastResult already sees this click.
        // Destroy comes after the handler, which still uses the box's members. A click from a
        // sender that is none of the buttons is reported as SID_ERROR and closes the box too.
        CWindowMgr::Get().SetMessageBoxResult(iResult);
        OnResult(iResult);
        Destroy();
    }
    return CFrameWindow::DispatchMessage(p_krMsg);
}

bool CMessageBox::UpdateVisualization()
{
    CFrameWindow::UpdateVisualization();
    // Dropped first, so that without a device or skin the box shows no icon instead of keeping the
    // previous one.
    m_xIcon.Release();
    const CVisualization* pkSkin =
        GetDevice() != nullptr ? CVisualizationMgr::Get().GetVisualization(GetDevice(), GetVisualizationId()) : nullptr;
    if (pkSkin != nullptr) {
        const int32_t iIcon = m_iBoxStyle & kiIconMask;
        // The masked bits are compared as a whole value; whatever matches none of the three gets
        // the information image.
        const int32_t iImage = iIcon == SMB_ICONQUESTION      ? MBI_Question
                               : iIcon == SMB_ICONEXCLAMATION ? MBI_Exclamation
                               : iIcon == SMB_ICONWARNING     ? MBI_Warning
                                                              : MBI_Info;
        m_xIcon = pkSkin->GetMessageBoxImage(iImage);
    }
    Layout();
    return true;
}

void CMessageBox::Layout()
{
    CStaticCtrlEx* pxText = GetTextCtrl();
    if (pxText == nullptr) {
        return;
    }
    const int32_t iTextWidth = pxText->GetAutoSizeWidth();
    const int32_t iTextHeight = pxText->GetAutoSizeHeight();
    pxText->SetSize(iTextWidth, iTextHeight);
    const int32_t iButtons = NumButtons();
    const int32_t iHeight = std::max(iTextHeight, kiIconArea);
    // The widest of the button row, the icon beside the text, and the minimum. Three buttons need
    // 270 and so exceed the minimum of 250.
    const int32_t iWidth = std::max({kiMbButtonStep * iButtons, kiIconArea + iTextWidth, kiMbMinWidth});
    const YRct xFrame = GetFrameSize();
    SetSize(iWidth + xFrame.left + xFrame.right, iHeight + kiMbTextArea + xFrame.top + xFrame.bottom);
    // The text is centred in the box but never starts left of the icon area. A text 20 high sits
    // at y 7.
    pxText->SetPos(std::max((iWidth - iTextWidth) / 2, kiIconArea), (kiMbTextArea - iTextHeight) / 2);
    // The + 10 takes off the gap behind the last button so that both margins match. Two buttons in
    // a width of 250 start at 40 and 130 and end at 210, leaving 40 on each side.
    const int32_t iFirst = (iWidth - kiMbButtonStep * iButtons + 10) / 2;
    for (int32_t i = 0; i < iButtons; ++i) {
        if (CButton* pxButton = GetButton(i); pxButton != nullptr) {
            pxButton->SetSize(kiMbButtonWidth, kiMbButtonHeight);
            pxButton->SetPos(iFirst + i * kiMbButtonStep, iHeight);
        }
    }
    // Centring uses the box's own size, so it must follow SetSize. Without a parent the position
    // is left unchanged.
    if (const CWindow* pkParent = GetParentWindow(); pkParent != nullptr) {
        SetPos((pkParent->GetWidth() - GetWidth()) / 2, (pkParent->GetHeight() - GetHeight()) / 2);
    }
}

void CMessageBox::Paint(CPaintContext& p_rxContext)
{
    CFrameWindow::Paint(p_rxContext);
    const CBitmap* pkIcon = m_xIcon.Get();
    if (pkIcon == nullptr) {
        return;
    }
    // The frame's left and top are added here, unlike the child positions in Layout. The icon is
    // centred in a square of kiIconArea.
    const YRct xFrame = GetFrameSize();
    p_rxContext.DrawBitmapAt(
        YPnt(xFrame.left + (kiIconArea - pkIcon->GetWidth()) / 2, xFrame.top + (kiIconArea - pkIcon->GetHeight()) / 2),
        *pkIcon, true);
}

}  // namespace Weve
