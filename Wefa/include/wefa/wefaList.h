/*
 * Keeps the rows in one vector and refers to them by index, with -1 standing for no row. Selection
 * is held in three places that have to agree: a flag in the row, the count of selected rows and
 * the current row. Caret and anchor are further indices, for keys and ranges. Mouse and key
 * handlers work on this state, and a change is announced through the virtual Fire methods and the
 * callback members. Item data and embedded windows are only referred to by the rows.
 */
#pragma once
// The list box: text rows with state bitmaps, item data and embedded
// windows on a scroll view, single or multiple selection by mouse, keys
// and dragging (which scrolls on a timer), hover tracking and tooltips for
// cut-off rows. Selection changes go to the parent as "sListChn" and to
// scripts through the callback members.
#include "wefa/wefaBitmap.h"
#include "wefa/wefaCallback.h"
#include "wefa/wefaScrollWindow.h"
#include "wefa/wefaUISound.h"
#include "zsl/zslInstance.h"

#include <vector>

namespace Weve {

class CItemData;

class CList : public CScrollWindow2
{
public:
    static constexpr const char* kpkClickSound = "05_ui/ui_click_success.wav";
    static constexpr int32_t kiDragIntervalMs = 100;
    static constexpr int32_t kiMinDragIntervalMs = 10;
    // Layout flags.
    static constexpr int32_t kiLayoutMeasure = 1;
    // The layout flags are separate bits, so requests can be combined in m_iLayoutFlags: showing
    // the current row and moving it to the top is 2 | 4 = 6.
    static constexpr int32_t kiLayoutShowCurrent = 2;
    static constexpr int32_t kiLayoutCurrentToTop = 4;

    // Bitmap states of a row.
    enum EItemBitmap : int32_t
    {
        IB_Normal = 0,
        IB_Selected = 1,
        IB_Hovered = 2,
        IB_Disabled = 3,
        // Sizes the bitmap array of a row. The states before it are its indices and have to stay
        // consecutive from 0.
        IB_Count = 4
    };

    // One row. Records live by value in m_axItems, so sorting or swapping rows has to carry text,
    // bitmaps, selection flag, data and window along together.
    struct SItem
    {
        YStr m_sText;
        CBitmapPtr m_axBitmaps[IB_Count];
        bool m_bSelected = false;
        // Not owned; the life tells whether its script deleted it.
        CItemData* m_pxData = nullptr;
        // Vouches for m_pxData and must be replaced whenever that pointer is, or the check would
        // answer for the previous item.
        CClassInstance::CLifePtr m_xDataLife;
        // A handle instead of a pointer, so the row holds no address that could outlive the
        // window. 0 means the row has no window.
        CWindowHandle m_iWindow = 0;
        int32_t m_iContentWidth = 0;
    };

    CList();
    explicit CList(const YPnt& p_krPos);
    CList(const YPnt& p_krPos, bool p_bMultiSelect);
    ~CList() override;
    YStr GetClassDescription() const override { return "CList"; }
    void AttachScriptObject(CWindowScriptObject* p_pxObject) override;
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool OnDeactivate() override;
    bool OnResize() override;
    void OnUpdateContent() override;
    YPnt GetToolTipPos() const override { return m_xToolTipPos; }
    // No waiting time, unlike a tooltip with a delay: the text of a cut-off row can appear as soon
    // as the pointer is on it.
    int32_t GetToolTipDelay() const override { return 0; }
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    bool OnCharacterKey(int32_t p_iKey, uint8_t p_iMods) override;
    bool OnControlKey(int32_t p_iKey, uint8_t p_iMods) override;
    bool UpdateVisualization() override;

    // Items.
    int32_t NumItems() const { return static_cast<int32_t>(m_axItems.size()); }
    bool IsEmpty() const { return m_axItems.empty(); }
    virtual void Clear();
    int32_t AddItem(const YStr& p_krText, CItemData* p_pxData, const CBitmapPtr& p_krBitmap);
    // The short forms fill in null data or an empty bitmap and forward to the three-argument form,
    // so a row without a window is added in one place.
    int32_t AddItem(const YStr& p_krText, CItemData* p_pxData) { return AddItem(p_krText, p_pxData, {}); }
    int32_t AddItem(const YStr& p_krText, const CBitmapPtr& p_krBitmap)
    {
        return AddItem(p_krText, nullptr, p_krBitmap);
    }
    // Differs from the data form by pointer type alone. A bare nullptr as second argument is
    // therefore ambiguous; cast it or use the form that takes the text alone.
    int32_t AddItem(const YStr& p_krText, CWindow* p_pxWindow);
    int32_t AddItem(const YStr& p_krText) { return AddItem(p_krText, nullptr, {}); }
    YStr GetItem(int32_t p_iIndex) const;
    int32_t FindItem(const YStr& p_krText) const;
    virtual int32_t DeleteItem(int32_t p_iIndex);
    void SetItemText(int32_t p_iIndex, const YStr& p_krText);
    void SetItemData(int32_t p_iIndex, CItemData* p_pxData);
    // Null outside the rows and once the data's script deleted it.
    CItemData* GetItemData(int32_t p_iIndex) const;
    void SetItemBitmap(int32_t p_iIndex, const CBitmapPtr& p_krNormal, const CBitmapPtr& p_krSelected = {},
                       const CBitmapPtr& p_krHovered = {}, const CBitmapPtr& p_krDisabled = {});
    void GetItemBitmaps(int32_t p_iIndex, CBitmapPtr& po_rxNormal, CBitmapPtr& po_rxSelected, CBitmapPtr& po_rxHovered,
                        CBitmapPtr& po_rxDisabled) const;
    void SetItemWindow(int32_t p_iIndex, CWindow* p_pxWindow);
    CWindow* GetItemWindow(int32_t p_iIndex) const;
    void QSort();
    void Swap(int32_t p_iFirst, int32_t p_iSecond);
    // Points into the vector, so the result must not be kept across calls that add, delete or
    // reorder rows. Null for an index outside the list.
    const SItem* GetItemRecord(int32_t p_iIndex) const { return IsRow(p_iIndex) ? &m_axItems[p_iIndex] : nullptr; }

    // Selection.
    int32_t Select(int32_t p_iIndex);
    int32_t Select(int32_t p_iIndex, bool p_bUnselectRest);
    // Only with multi-select, and only between two rows of the list.
    void SelectRange(int32_t p_iFrom, int32_t p_iTo);
    int32_t UnSelect(int32_t p_iIndex);
    void RemoveSelection();
    void ClearSelection();
    // The current row only. With multi-select further rows can be flagged, which IsItemSelected
    // and IterateSelectedItems tell.
    int32_t GetSelectedItem() const { return m_iCurrent; }
    YStr GetSelectedItemAsString() const { return GetItem(m_iCurrent); }
    // The range test comes first and guards the vector access, so -1 or an index past the end
    // simply gives false.
    bool IsItemSelected(int32_t p_iIndex) const { return IsRow(p_iIndex) && m_axItems[p_iIndex].m_bSelected; }
    // Returns the stored count without walking the rows, so code that changes a row's flag has to
    // adjust m_iSelCount as well.
    int32_t GetNumberOfSelectedItems() const { return m_iSelCount; }
    // The iterator moves to the next selected row; false past the last one.
    bool IterateSelectedItems(int32_t& po_riIterator) const;
    void ShowSelection(bool p_bToTop);
    bool SelectNextItemBeginningWithChar(int32_t p_iChar);
    bool SelectItemBeginningWithString(const YStr& p_krText);
    void AllowMultiSelection(bool p_bAllow);
    bool GetAllowMultiSelection() const { return m_bMultiSelect; }
    void AllowScrollBar(bool p_bAllow);
    void AllowScrollBarHor(bool p_bAllow);
    void HoverItem(int32_t p_iIndex);
    void SetHoverItems(bool p_bOn);
    bool GetHoverItems() const { return m_bHoverItems; }
    int32_t GetHoveredItem() const { return m_iHovered; }
    void SetAutoToolTips(bool p_bOn) { m_bAutoToolTips = p_bOn; }
    bool GetAutoToolTips() const { return m_bAutoToolTips; }
    int32_t GetRowHeight() const { return m_iRowHeight; }
    // The row that keys start from, kept apart from the current row. SetCaret also moves the
    // anchor, so a range begun afterwards starts at the same row.
    int32_t GetCaret() const { return m_iCaret; }
    // Keys move on from this row (-1: from before the first).
    void SetCaret(int32_t p_iRow) { m_iCaret = m_iAnchor = IsRow(p_iRow) ? p_iRow : -1; }
    int32_t GetAnchor() const { return m_iAnchor; }
    int32_t GetFirstVisibleRow() const { return m_iFirstVisible; }
    int32_t GetVisibleRows() const { return m_iVisibleRows; }
    bool IsDragging() const { return m_bDragging; }
    int32_t GetDragTimer() const { return m_iDragTimer; }
    int32_t GetDragInterval() const { return m_iDragInterval; }
    // Row under a point in the list's own coordinates, -1 for none.
    int32_t RowAt(int32_t p_iLocalY) const;

    // Event defaults and firing.
    virtual bool OnSelect() { return true; }
    // The native defaults in this group do nothing and report true. A derived list overrides them,
    // while scripts attach through the matching callback member.
    virtual bool OnHoverItem(int32_t) { return true; }
    virtual bool OnLButtonDoubleClick() { return true; }
    virtual bool OnRButtonDown() { return true; }
    virtual bool OnLButtonDown(const YPnt& p_krAbs, uint8_t p_iMods);
    virtual bool OnLButtonUp(const YPnt& p_krAbs, uint8_t p_iMods);
    virtual bool OnMouseMove(const YPnt& p_krAbs, uint8_t p_iMods);
    virtual bool OnMouseLeave();
    virtual bool FireOnSelect();
    virtual bool FireOnHoverItem(int32_t p_iItem);
    virtual bool FireOnLButtonDoubleClick();
    virtual bool FireOnRButtonDown();

    // One callback member for each of the four Fire methods above: selection, hover, double click
    // and right button.
    CCallbackMember m_xOnSelect;
    CCallbackMember m_xOnHoverItem;
    CCallbackMember m_xOnLBtnDblClick;
    CCallbackMember m_xOnRBtnDown;

protected:
    // With three rows, 0 to 2 pass while -1 and 3 fail. As -1 is the "no row" value, an index
    // field can be passed in without a test of its own.
    bool IsRow(int32_t p_iIndex) const { return p_iIndex >= 0 && p_iIndex < NumItems(); }
    bool LooksDisabled() const;
    void PlayClickSound();
    void EndDrag();
    int32_t HorzBarHeight() const;

private:
    void Init(bool p_bMultiSelect);
    void Changed();
    void StopDragTimer();
    void OnDragTimer();
    void DragTo(int32_t p_iRow, const YPnt& p_krLocal);
    void UpdateToolTip(int32_t p_iRow);
    void MeasureRows();
    void ScrollCurrentIntoView();
    void ReadRowHeight();
    int32_t MeasureText(const YStr& p_krText) const;
    int32_t VertBarWidth() const;

    bool m_bDragging = false;
    int32_t m_iRowHeight = 0;
    int32_t m_iFirstVisible = 0;
    int32_t m_iVisibleRows = 0;
    int32_t m_iPointerRow = -1;
    int32_t m_iBitmapColumn = 0;
    bool m_bMultiSelect = false;
    // This and the other row indices are positions, not identities. Deleting a row or changing the
    // order can leave them pointing at a different row unless they are adjusted too.
    int32_t m_iCurrent = -1;
    int32_t m_iCaret = -1;
    int32_t m_iAnchor = -1;
    // Must equal the number of rows whose m_bSelected is set.
    int32_t m_iSelCount = 0;
    // -1 while no drag timer runs.
    int32_t m_iDragTimer = -1;
    // Milliseconds between timer ticks. The starting value of 100 gives about ten ticks a second.
    int32_t m_iDragInterval = kiDragIntervalMs;
    int32_t m_iContentWidth = 0;
    uint8_t m_iMods = 0;
    bool m_bAutoToolTips = false;
    YPnt m_xToolTipPos;
    bool m_bHoverItems = false;
    int32_t m_iHovered = -1;
    CUISoundPtr m_xClickSound;
    bool m_bSoundLoaded = false;
    int32_t m_iLayoutFlags = 0;
    // Owns the row records but not the data objects they point to. Growth may move the records, so
    // keep an index across changes, not a reference.
    std::vector<SItem> m_axItems;
};

}  // namespace Weve
