/*
 * Keeps the rows of a list: their texts, bitmaps, attached data and embedded windows, along with
 * selection upkeep, sorting and event dispatch. Rows are addressed by index, and the accessors
 * check it first, so a bad index is ignored or gives an empty result. Edits that affect the layout
 * end in Changed, which requests measuring and a redraw. Removing or reordering rows also has to
 * keep the current row's index right. The Fire methods pair a script callback with the list's own
 * handler.
 */
#include "wefa/wefaList.h"

#include "wefa/wefaItemData.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "wefaControlAttrib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>

namespace Weve {

namespace {
constexpr int32_t kiSlotOnHoverItem = 166;
constexpr int32_t kiSlotOnLButtonDoubleClick = 167;
constexpr int32_t kiSlotOnRButtonDown = 168;
constexpr int32_t kiSlotOnSelect = 169;

bool ListLoadSound(const YStr& p_krName, CUISoundPtr& po_rxSound)
{
    // Dropped before the lookup so that the previous sound is not carried over into a failed load.
    po_rxSound = nullptr;
    const bool bLoaded = CUISoundMgr::Get().GetSound(p_krName, po_rxSound, true);
    if (bLoaded) {
        po_rxSound->SetVolume(100);
    }
    return bLoaded;
}
}  // namespace

CList::CList()
{
    Init(false);
    m_bSoundLoaded = ListLoadSound(kpkClickSound, m_xClickSound);
}

CList::CList(const YPnt& p_krPos)
{
    Init(false);
    SetPos(p_krPos);
}

CList::CList(const YPnt& p_krPos, bool p_bMultiSelect)
{
    Init(p_bMultiSelect);
    SetPos(p_krPos);
}

void CList::Init(bool p_bMultiSelect)
{
    m_bMultiSelect = p_bMultiSelect;
    SetSize(100, 150);
    SetFrame(true);
    // Ends the manager's enter/leave walk here: the list hears the pointer leave.
    CWindowMgr::Get().SetWindowFlags(GetHandle(), CWindowMgr::kiRecordEnterLeave, true);
}

// Stops the timer and gives back a capture held for dragging, so neither refers to a list that no
// longer exists.
CList::~CList()
{
    StopDragTimer();
    if (m_bDragging) {
        CWindowMgr::Get().ReleaseCapture(this);
    }
}

void CList::AttachScriptObject(CWindowScriptObject* p_pxObject)
{
    CScrollWindow2::AttachScriptObject(p_pxObject);
    m_xOnHoverItem.BindSlot(p_pxObject, kiSlotOnHoverItem);
    m_xOnLBtnDblClick.BindSlot(p_pxObject, kiSlotOnLButtonDoubleClick);
    // A directory list withholds that slot; a script override is then found by name.
    if (!m_xOnLBtnDblClick.IsBound()) {
        m_xOnLBtnDblClick.Bind(p_pxObject, "OnLButtonDoubleClick");
    }
    m_xOnRBtnDown.BindSlot(p_pxObject, kiSlotOnRButtonDown);
    m_xOnSelect.BindSlot(p_pxObject, kiSlotOnSelect);
}

// The layout that follows redraws the list: many rows added at once cost
// one measuring pass and one invalidation.
void CList::Changed()
{
    m_iLayoutFlags |= kiLayoutMeasure;
    InvalidateContent();
}

// Appends a row and returns its index. The bitmap is stored for the normal state only, and the
// first row of an empty list is selected automatically.
int32_t CList::AddItem(const YStr& p_krText, CItemData* p_pxData, const CBitmapPtr& p_krBitmap)
{
    SItem xItem;
    xItem.m_sText = p_krText;
    xItem.m_axBitmaps[IB_Normal] = p_krBitmap;
    m_axItems.push_back(std::move(xItem));
    const int32_t iIndex = NumItems() - 1;
    // Set through the setter, after the row exists, so that the life record is stored along with
    // the pointer.
    SetItemData(iIndex, p_pxData);
    Changed();
    if (NumItems() == 1) {
        Select(0);
    }
    return iIndex;
}

// With a null window the row is still added, just without an embedded window.
int32_t CList::AddItem(const YStr& p_krText, CWindow* p_pxWindow)
{
    const int32_t iIndex = AddItem(p_krText);
    SetItemWindow(iIndex, p_pxWindow);
    return iIndex;
}

// An empty result means either a bad index or a row with no text.
YStr CList::GetItem(int32_t p_iIndex) const
{
    return IsRow(p_iIndex) ? m_axItems[p_iIndex].m_sText : YStr();
}

// Searches from the top, so the first of several equal texts wins; -1 means none.
int32_t CList::FindItem(const YStr& p_krText) const
{
    for (int32_t i = 0; i < NumItems(); ++i) {
        if (m_axItems[i].m_sText == p_krText) {
            return i;
        }
    }
    return -1;
}

// Returns the number of rows left, which for a bad index is the unchanged count.
int32_t CList::DeleteItem(int32_t p_iIndex)
{
    if (!IsRow(p_iIndex)) {
        return NumItems();
    }
    // Must come before the erase, while the index still names this row.
    UnSelect(p_iIndex);
    m_axItems.erase(m_axItems.begin() + p_iIndex);
    // Rows below the deleted one move up, and the current index follows: current 5 becomes 4 when
    // row 2 goes.
    if (m_iCurrent > p_iIndex) {
        --m_iCurrent;
    }
    if (m_iHovered >= NumItems()) {
        m_iHovered = -1;
    }
    Changed();
    return NumItems();
}

void CList::Clear()
{
    // The selection is dropped while the rows still exist.
    Select(-1);
    m_axItems.clear();
    m_iHovered = -1;
    Changed();
}

void CList::SetItemText(int32_t p_iIndex, const YStr& p_krText)
{
    if (IsRow(p_iIndex)) {
        m_axItems[p_iIndex].m_sText = p_krText;
        Changed();
    }
}

void CList::SetItemData(int32_t p_iIndex, CItemData* p_pxData)
{
    if (IsRow(p_iIndex)) {
        m_axItems[p_iIndex].m_pxData = p_pxData;
        // The shared life record outlives the data, which lets GetItemData notice its destruction
        // without touching the raw pointer. Null data clears both.
        m_axItems[p_iIndex].m_xDataLife = p_pxData != nullptr ? p_pxData->GetScriptLife() : nullptr;
    }
}

// Gives null once the data object has been destroyed, even though the row still holds the old
// pointer.
CItemData* CList::GetItemData(int32_t p_iIndex) const
{
    if (!IsRow(p_iIndex)) {
        return nullptr;
    }
    const SItem& krItem = m_axItems[p_iIndex];
    return krItem.m_xDataLife != nullptr && krItem.m_xDataLife->m_bAlive ? krItem.m_pxData : nullptr;
}

// Replaces all four states at once; a null bitmap clears its state.
void CList::SetItemBitmap(int32_t p_iIndex, const CBitmapPtr& p_krNormal, const CBitmapPtr& p_krSelected,
                          const CBitmapPtr& p_krHovered, const CBitmapPtr& p_krDisabled)
{
    if (!IsRow(p_iIndex)) {
        return;
    }
    CBitmapPtr* pxBitmaps = m_axItems[p_iIndex].m_axBitmaps;
    pxBitmaps[IB_Normal] = p_krNormal;
    pxBitmaps[IB_Selected] = p_krSelected;
    pxBitmaps[IB_Hovered] = p_krHovered;
    pxBitmaps[IB_Disabled] = p_krDisabled;
    Changed();
}

// A bad index leaves the caller's four pointers as they were.
void CList::GetItemBitmaps(int32_t p_iIndex, CBitmapPtr& po_rxNormal, CBitmapPtr& po_rxSelected,
                           CBitmapPtr& po_rxHovered, CBitmapPtr& po_rxDisabled) const
{
    if (!IsRow(p_iIndex)) {
        return;
    }
    const CBitmapPtr* pxBitmaps = m_axItems[p_iIndex].m_axBitmaps;
    po_rxNormal = pxBitmaps[IB_Normal];
    po_rxSelected = pxBitmaps[IB_Selected];
    po_rxHovered = pxBitmaps[IB_Hovered];
    po_rxDisabled = pxBitmaps[IB_Disabled];
}

void CList::SetItemWindow(int32_t p_iIndex, CWindow* p_pxWindow)
{
    if (!IsRow(p_iIndex) || p_pxWindow == nullptr) {
        return;
    }
    // Kept as a handle and looked up again on each GetItemWindow call, so the row holds no window
    // pointer.
    m_axItems[p_iIndex].m_iWindow = p_pxWindow->GetHandle();
    AddChild(p_pxWindow);
    Changed();
}

CWindow* CList::GetItemWindow(int32_t p_iIndex) const
{
    return IsRow(p_iIndex) ? CWindowMgr::Get().GetWindow(m_axItems[p_iIndex].m_iWindow) : nullptr;
}

void CList::Swap(int32_t p_iFirst, int32_t p_iSecond)
{
    if (!IsRow(p_iFirst) || !IsRow(p_iSecond) || p_iFirst == p_iSecond) {
        return;
    }
    std::swap(m_axItems[p_iFirst], m_axItems[p_iSecond]);
    if (m_iCurrent == p_iFirst || m_iCurrent == p_iSecond) {
        // The current index moves with its row: with row 1 current, swapping 1 and 4 makes it 4.
        m_iCurrent = m_iCurrent == p_iFirst ? p_iSecond : p_iFirst;
    }
    Changed();
}

// Sorts in place by strcmp, so upper case comes before lower case in ASCII; rows with equal texts
// may change their relative order. The selection is removed first because rows get new indexes.
void CList::QSort()
{
    RemoveSelection();
    // Three-way partition around the middle row: runs of equal texts cost
    // one pass; recursing into the smaller side keeps the stack at log n.
    const auto fnLess = [](const SItem& p_krA, const SItem& p_krB) {
        return std::strcmp(p_krA.m_sText.c_str(), p_krB.m_sText.c_str()) < 0;
    };
    size_t iLow = 0;
    size_t iHigh = m_axItems.size();
    std::vector<std::pair<size_t, size_t>> axPending;
    for (;;) {
        // Ranges include iLow and exclude iHigh. One with fewer than two rows is done, and the
        // sort ends when none is waiting.
        if (iHigh - iLow < 2) {
            if (axPending.empty()) {
                break;
            }
            std::tie(iLow, iHigh) = axPending.back();
            axPending.pop_back();
            continue;
        }
        // A copy, since the swaps below may move the pivot row itself.
        const SItem xPivot = m_axItems[iLow + (iHigh - iLow) / 2];
        size_t iLt = iLow;
        size_t iGt = iHigh;
        // Rows before iLt are smaller, those from iLt up to i are equal, and those from iGt on are
        // larger. For c, a, b, b the pivot is b; the pass gives a, b, b, c with iLt 1 and iGt 3,
        // leaving only single rows on either side.
        for (size_t i = iLow; i < iGt;) {
            if (fnLess(m_axItems[i], xPivot)) {
                std::swap(m_axItems[i++], m_axItems[iLt++]);
            } else if (fnLess(xPivot, m_axItems[i])) {
                // The row swapped in from the end has not been compared yet, so i stays where it
                // is.
                std::swap(m_axItems[i], m_axItems[--iGt]);
            } else {
                ++i;
            }
        }
        // The larger side waits; the smaller goes on at once.
        if (iLt - iLow < iHigh - iGt) {
            axPending.emplace_back(iGt, iHigh);
            iHigh = iLt;
        } else {
            axPending.emplace_back(iLow, iLt);
            iLow = iGt;
        }
    }
    Changed();
}

void CList::AllowScrollBar(bool p_bAllow)
{
    SetScrollType(SB_Vert, p_bAllow ? ST_AUTO : ST_NEVER);
}

void CList::AllowScrollBarHor(bool p_bAllow)
{
    SetScrollType(SB_Horz, p_bAllow ? ST_AUTO : ST_NEVER);
}

bool CList::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey == "allowscrollbar") {
        // Text that does not start with a number reads as 0 and turns the option off.
        AllowScrollBar(std::atoi(p_krValue.c_str()) != 0);
    } else if (p_krKey == "allowscrollbarhor") {
        AllowScrollBarHor(std::atoi(p_krValue.c_str()) != 0);
    } else if (p_krKey == "multiselect") {
        AllowMultiSelection(std::atoi(p_krValue.c_str()) != 0);
    } else if (p_krKey == "sound") {
        m_bSoundLoaded = ListLoadSound(p_krValue, m_xClickSound);
    } else {
        return CScrollWindow2::SetAttrib(p_krKey, p_krValue);
    }
    return true;
}

bool CList::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey == "allowscrollbar") {
        // Any scroll type other than ST_NEVER reads as "1".
        po_rsValue = GetScrollType(SB_Vert) == ST_NEVER ? "0" : "1";
    } else if (p_krKey == "allowscrollbarhor") {
        po_rsValue = GetScrollType(SB_Horz) == ST_NEVER ? "0" : "1";
    } else if (p_krKey == "multiselect") {
        po_rsValue = m_bMultiSelect ? "1" : "0";
    } else {
        return CScrollWindow2::GetAttrib(p_krKey, po_rsValue);
    }
    return true;
}

void CList::PlayClickSound()
{
    if (m_bSoundLoaded && m_xClickSound.Get() != nullptr) {
        m_xClickSound->Play();
    }
}

// Only the direct parent is asked, not the windows above it.
bool CList::LooksDisabled() const
{
    const CWindow* pxParent = GetParentWindow();
    return !IsEnabled() || (pxParent != nullptr && !pxParent->IsEnabled());
}

bool CList::FireOnSelect()
{
    // The handler goes along as a lambda, so FireControlEvent decides whether it runs.
    return FireControlEvent(*this, UIMsg::sListChn, m_xOnSelect, [this] { return OnSelect(); });
}

bool CList::FireOnHoverItem(int32_t p_iItem)
{
    SScriptArgs xArgs;
    xArgs.m_iValue = p_iItem;
    const int32_t iAnswer = m_xOnHoverItem.Call(xArgs);
    if (iAnswer == kiScriptFailed) {
        CWindowMgr::Get().ShowScriptError();
    }
    // OnHoverItem runs only when the script has no method. A failed script shows its error and
    // gives false, without falling back to the handler.
    return iAnswer == kiScriptNoMethod ? OnHoverItem(p_iItem) : iAnswer == kiScriptTrue;
}

bool CList::FireOnLButtonDoubleClick()
{
    return FireControlEvent(*this, UIMsg::sLLBDClk, m_xOnLBtnDblClick, [this] { return OnLButtonDoubleClick(); });
}

bool CList::FireOnRButtonDown()
{
    return FireControlEvent(*this, UIMsg::sLRBDwn, m_xOnRBtnDown, [this] { return OnRButtonDown(); });
}

}  // namespace Weve
