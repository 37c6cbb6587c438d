// The drop list's entries, shown text, attributes, layout and look; its
// input and the pop-up are in wefaDropListInput.cpp.
#include "wefa/wefaDropList.h"

#include "wefa/wefaPaintContext.h"
#include "wefa/wefaSpinCtrl.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "wefaControlAttrib.h"

#include <algorithm>

namespace Weve {

namespace {
constexpr int32_t kiDropListCursorArrow = 1;
}  // namespace

CDropList::CDropList()
{
    Build();
}

CDropList::CDropList(const YPnt& p_krPos)
{
    Build();
    SetPos(p_krPos);
}

// Shared by both constructors. The edit field gives up its own frame and tab stop because the drop
// list carries both for the whole control. It starts read-only, which makes a press on it open the
// list instead of editing.
void CDropList::Build()
{
    m_xEdit.SetFrame(false);
    m_xEdit.SetTabStop(false);
    m_xEdit.SetReadOnly(true);
    m_xEdit.SetCursor(kiDropListCursorArrow);
    AddChild(m_xEdit.GetHandle(), YStr());
    AddChild(m_xButton.GetHandle(), YStr());
    SetTabStop(true);
    SetFrame(true);
    SetCursor(kiDropListCursorArrow);
}

// The button and the edit field are members, so they are taken out of the child list here, before
// their own destructors run.
CDropList::~CDropList()
{
    RemoveChild(m_xButton.GetHandle());
    RemoveChild(m_xEdit.GetHandle());
}

void CDropList::AttachScriptObject(CWindowScriptObject* p_pxObject)
{
    CWindow::AttachScriptObject(p_pxObject);
    m_xOnChange.BindSlot(p_pxObject, kiSlotOnChange);
    m_xOnShowList.BindSlot(p_pxObject, kiSlotOnShowList);
}

bool CDropList::FireOnChange()
{
    return FireControlEvent(*this, UIMsg::sDLChn, m_xOnChange, [this] { return OnChange(); });
}

// A script handler's answer decides the result; OnShowList runs only when the script has no such
// method.
bool CDropList::FireOnShowList()
{
    m_xButton.PlayClick();
    const int32_t iAnswer = CallControlCallback(m_xOnShowList);
    return iAnswer == kiScriptNoMethod ? OnShowList() : iAnswer == kiScriptTrue;
}

int32_t CDropList::AddItem(const YStr& p_krText, CItemData* p_pxData, const CBitmapPtr& p_krBitmap)
{
    const int32_t iIndex = m_xPopup.AddItem(p_krText, p_pxData, p_krBitmap);
    // The first entry put into an empty list is selected at once, so the edit field shows it
    // without a separate call to Select.
    if (m_xPopup.NumItems() == 1) {
        Select(0);
    }
    RelayoutPopup();
    return iIndex;
}

// Moves the pop-up's selection and copies the entry's text and picture to the edit field. While
// m_bUpdating is set, OnEditChanged does not search the entries or rewrite the text, which would
// interfere with the selection being made. The index returned is the pop-up's answer, which need
// not be the one asked for.
int32_t CDropList::Select(int32_t p_iIndex)
{
    m_bUpdating = true;
    const int32_t iSelected = m_xPopup.Select(p_iIndex);
    m_xEdit.SetText(m_xPopup.GetSelectedItemAsString());
    const CList::SItem* pkItem = m_xPopup.GetItemRecord(iSelected);
    // Without a record for the index the picture is emptied, so that of the previous entry does
    // not stay behind.
    m_xEdit.SetBitmap(pkItem != nullptr ? pkItem->m_axBitmaps[CList::IB_Normal] : CBitmapPtr());
    m_bUpdating = false;
    return iSelected;
}

// Keeps the selection on the same entry where it can. With entry 2 selected, deleting 0 moves the
// selection to 1, which is the same entry after the shift; deleting 3 leaves it at 2; deleting 2
// itself selects 1. The return value is the number of entries left.
int32_t CDropList::DeleteItem(int32_t p_iIndex)
{
    const int32_t iBefore = m_xPopup.GetSelectedItem();
    // Tested before the removal, since the count drops afterwards and the last index would then
    // seem out of range.
    const bool bRemoved = p_iIndex >= 0 && p_iIndex < m_xPopup.NumItems();
    m_xPopup.DeleteItem(p_iIndex);
    int32_t iNew = iBefore;
    if (bRemoved && p_iIndex == iBefore) {
        iNew = std::max(iBefore - 1, 0);
        if (m_xPopup.NumItems() < iNew) {
            iNew = -1;
        }
    } else if (bRemoved && p_iIndex < iBefore) {
        --iNew;
    }
    Select(iNew);
    RelayoutPopup();
    return m_xPopup.NumItems();
}

// A text equal to an entry selects that entry, picture included. Other text is taken only when
// free text is allowed and is otherwise dropped without notice.
void CDropList::SetText(const YStr& p_krText)
{
    const int32_t iEntry = m_xPopup.FindItem(p_krText);
    if (iEntry >= 0) {
        Select(iEntry);
    } else if (m_bAllowAnyText) {
        m_xEdit.SetText(p_krText);
    }
}

void CDropList::Clear()
{
    m_xPopup.Clear();
    m_xEdit.SetText(YStr());
    m_xEdit.SetBitmap(CBitmapPtr());
    RelayoutPopup();
}

void CDropList::QSort()
{
    m_xPopup.QSort();
    InvalidateWindow();
}

void CDropList::SetAllowAnyText(bool p_bAllow)
{
    if (p_bAllow == m_bAllowAnyText) {
        return;
    }
    m_bAllowAnyText = p_bAllow;
    m_xEdit.SetReadOnly(!p_bAllow);
    // With free text switched off the field must show an entry again, so the first one replaces
    // text that belongs to none.
    if (!p_bAllow && m_xPopup.GetSelectedItem() < 0) {
        Select(0);
    }
}

void CDropList::ShowButton(bool p_bShown)
{
    m_xButton.SetShown(p_bShown);
    // Lays the children out again, so the edit field takes over the width of a hidden button or
    // gives it back.
    OnResize();
    InvalidateWindow();
}

void CDropList::RelayoutPopup()
{
    m_xPopup.InvalidateContent();
}

bool CDropList::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey == "caption") {
        SetText(p_krValue);
    } else if (p_krKey == "sound") {
        m_xButton.SetSound(p_krValue);
    } else if (p_krKey == "soundfail") {
        m_xButton.SetSoundFailed(p_krValue);
    } else if (p_krKey == "showbutton") {
        // Only the drawing: the edit field keeps its width until the next resize.
        m_xButton.SetShown(ControlAttribBool(p_krValue));
        InvalidateWindow();
    } else {
        return CWindow::SetAttrib(p_krKey, p_krValue);
    }
    return true;
}

bool CDropList::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey == "caption") {
        po_rsValue = m_xEdit.GetText();
        return true;
    }
    if (p_krKey == "showbutton") {
        po_rsValue = m_xButton.IsShown() ? "1" : "0";
        return true;
    }
    return CWindow::GetAttrib(p_krKey, po_rsValue);
}

// The pop-up is a top-level window of its own, so its activity has to be counted in separately.
bool CDropList::GetActive() const
{
    return CWindow::GetActive() || m_xPopup.GetActive();
}

bool CDropList::OnActivate()
{
    CWindowMgr::Get().BringWindowToTop(m_xEdit.GetHandle(), true);
    return true;
}

// Splits the inside of the frame between the edit field and the button. With an inner area of 100
// by 20 the button is 3 * 20 / 4 = 15 wide, the edit field gets the other 85, and the button
// starts at x 85. Sizes stop at 0 when the frame is larger than the window.
bool CDropList::OnResize()
{
    const YRct xInsets = GetFrameSize();
    const int32_t iHeight = std::max(GetHeight() - xInsets.top - xInsets.bottom, 0);
    m_xButton.SetSize(3 * iHeight / 4, iHeight);
    const int32_t iButton = m_xButton.IsShown() ? m_xButton.GetWidth() : 0;
    // Exactly this size, whatever the edit field's own limits say.
    m_xEdit.SetMinSize(YPnt(0, 0));
    m_xEdit.SetMaxSize(YPnt(-1, -1));
    m_xEdit.SetSize(std::max(GetWidth() - xInsets.left - xInsets.right - iButton, 0), iHeight);
    m_xEdit.SetPos(0, 0);
    m_xButton.SetPos(m_xEdit.GetWidth(), 0);
    return true;
}

// Derives the size from the font: a font height of 16 gives 1.2 * 16 = 19 after truncation, and a
// button 3 * 19 / 4 = 14 wide. The edit field keeps its width but is at least 100, and the frame
// is added around both.
void CDropList::AutoSize(bool)
{
    const CVisualization* pkSkin = CVisualizationMgr::Get().GetVisualization(GetDevice(), GetVisualizationId());
    const CFont* pkFont = pkSkin != nullptr ? pkSkin->GetFont(FONT_Normal) : nullptr;
    const int32_t iEdit = static_cast<int32_t>(1.2 * ControlFontHeight(pkFont));
    m_xEdit.SetMinSize(YPnt(0, 0));
    m_xEdit.SetMaxSize(YPnt(-1, -1));
    m_xEdit.SetSize(std::max(m_xEdit.GetWidth(), 100), iEdit);
    m_xButton.SetSize(3 * iEdit / 4, iEdit);
    const YRct xInsets = GetFrameSize();
    SetSize(3 * iEdit / 4 + xInsets.left + xInsets.right + m_xEdit.GetWidth(), xInsets.top + xInsets.bottom + iEdit);
}

bool CDropList::UpdateVisualization()
{
    CWindow::UpdateVisualization();
    CDevAbstraction* pxDevice = GetDevice();
    const CVisualization* pkSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    if (pkSkin != nullptr) {
        const YRct xInsets = pkSkin->GetFrameInsets(FT_TextBox);
        SetFrameSize(xInsets.left, xInsets.top, xInsets.right, xInsets.bottom);
        const int32_t* pkMetrics = pkSkin->GetMetrics();
        const int32_t iInsets = xInsets.top + xInsets.bottom;
        // The skin's height limits are meant for the edit field, so the frame's top and bottom are
        // added to get those of the whole control.
        SetMinSize(YPnt(pkMetrics[VM_EditMinWidth], iInsets + pkMetrics[VM_EditMinHeight]));
        // A negative maximum means no limit and must stay -1: with insets of 4 in all, adding them
        // would turn it into a limit of 3.
        SetMaxSize(YPnt(pkMetrics[VM_EditMaxWidth],
                        pkMetrics[VM_EditMaxHeight] < 0 ? -1 : iInsets + pkMetrics[VM_EditMaxHeight]));
        // Build adds only the edit field and the button as children, so the pop-up has to be moved
        // to a new device explicitly.
        if (m_xPopup.GetDevice() != pxDevice) {
            CWindowMgr::Get().MoveSubtreeToDevice(&m_xPopup, pxDevice);
        }
    }
    // The frame may have changed even if the window's size did not, so the children are placed
    // again.
    OnResize();
    return true;
}

void CDropList::Paint(CPaintContext& p_rxContext)
{
    PaintTextBoxFrame(*this, p_rxContext);
}

CDropListButton::CDropListButton()
{
    SetSound(CButton::kpkClickSound);
    SetSoundFailed(CButton::kpkFailSound);
}

void CDropListButton::Paint(CPaintContext& p_rxContext)
{
    if (!m_bShown) {
        return;
    }
    const CVisualization* pkSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pkSkin != nullptr) {
        // A disabled button is drawn up even while it is pressed or holds the mouse.
        const bool bDown = IsEnabled() && (GetPressed() || IsMouseCaptured());
        pkSkin->DrawDropButton(p_rxContext, YRct(0, 0, GetWidth(), GetHeight()), bDown ? FT_BtnDown : FT_BtnUp);
    }
}

}  // namespace Weve
