// The natives of the list box's and the directory list's script classes.
// Rows are addressed by index; bitmaps go in and out as counted references
// of the script's holders.
#include "wefaToolkit.zslbind.h"
#include "wefaToolkitNatives.h"

namespace {
// Turns the script side's untyped position argument back into a point. The pointer is dereferenced
// without a test, so it must refer to a living YPnt for as long as the returned reference is used.
const YPnt& ListBindPnt(const void* p_pkValue)
{
    return *static_cast<const YPnt*>(p_pkValue);
}

// Common path of the two constructors that take a position. Only the position and the multi-select
// flag go into the C++ constructor.
Weve::CList* ListBindMake(CClassInstance* p_pxSelf, const void* p_kxrPos, bool p_bScrollBar, bool p_bMulti)
{
    Weve::CList* pxList = Weve::NewScriptWindow<Weve::CList>(p_pxSelf, ListBindPnt(p_kxrPos), p_bMulti);
    // The scroll bar flag has its own setter, so it is applied once the window exists.
    pxList->AllowScrollBar(p_bScrollBar);
    return pxList;
}
}  // namespace

// Indices 0 to 2 are CWindow's callbacks, then the list's in record order.
CClassInstance* ZslMemberHolder_CList(CZSLProcess* p_pxProcess, Weve::CList* p_pxSelf, int32_t p_iIndex)
{
    // Tested first because the table below takes addresses inside the list.
    if (p_pxSelf == nullptr) {
        return nullptr;
    }
    // The order of this table is the script index order: 3 is OnHoverItem, 4 the double click, 5
    // the right button and 6 OnSelect. Reordering it would bind script members to the wrong
    // callback.
    Weve::CCallbackMember* const apxOwn[] = {&p_pxSelf->m_xOnHoverItem, &p_pxSelf->m_xOnLBtnDblClick,
                                             &p_pxSelf->m_xOnRBtnDown, &p_pxSelf->m_xOnSelect};
    // With four entries the list answers 3 to 6. An index of 2 or 7 goes on to the window's
    // function, which also decides about indices nobody owns.
    if (p_iIndex < 3 || p_iIndex >= 3 + static_cast<int32_t>(std::size(apxOwn))) {
        return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex);
    }
    // The holder is given the address of the proc kept in the list's callback member.
    CClassInstance* pxHolder = ZslNewProcRefHolder(p_pxProcess, &apxOwn[p_iIndex - 3]->GetProc());
    if (pxHolder != nullptr) {
        // That address is good only while the list exists, so the holder's data is tied to the
        // list's script life.
        pxHolder->TieDataLife(p_pxSelf->GetScriptLife());
    }
    return pxHolder;
}

// A missing variable still moves the walk on.
bool ZslNative_CList_IterateSelectedItems(Weve::CList* p_pxSelf, int32_t* po_iIterator)
{
    // Without a variable the walk starts at -1 on each call, so the answer then just says whether
    // some row is selected.
    int32_t iIterator = po_iIterator != nullptr ? *po_iIterator : -1;
    const bool bFound = p_pxSelf->IterateSelectedItems(iIterator);
    // The position is written back even when nothing was found. After the last selected row it
    // holds the number of rows, and further calls keep answering false.
    if (po_iIterator != nullptr) {
        *po_iIterator = iIterator;
    }
    return bFound;
}

// Puts the iterator one step before row 0; the list itself is not touched. With rows 1 and 3 of
// five selected, the following IterateSelectedItems calls give 1, then 3, then false with the
// iterator at 5.
void ZslNative_CList_StartIterateSelectedItems(Weve::CList*, int32_t* po_iIterator)
{
    // A missing variable is allowed here, as it is in IterateSelectedItems.
    if (po_iIterator != nullptr) {
        *po_iIterator = -1;
    }
}

// Reads the row's record directly and answers the normal bitmap alone, without those for the
// selected, hovered and disabled states.
Weve::CBitmapPtr ZslNative_CList_GetItemBitmap(Weve::CList* p_pxSelf, int32_t p_iItemIdx)
{
    const Weve::CList::SItem* pkItem = p_pxSelf->GetItemRecord(p_iItemIdx);
    // An index without a record gives an empty reference. Otherwise the caller receives a
    // reference of its own, returned by value.
    return pkItem != nullptr ? pkItem->m_axBitmaps[Weve::CList::IB_Normal] : Weve::CBitmapPtr();
}

// clang-format off
Weve::CList* ZslNative_CList_constructor_3(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<Weve::CList>(p_pxSelf); }
// This script constructor has no multi-select argument, so the list starts with single selection.
Weve::CList* ZslNative_CList_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos, bool p_bAllowScrollbar) { return ListBindMake(p_pxSelf, p_kxrPos, p_bAllowScrollbar, false); }
Weve::CList* ZslNative_CList_constructor_2(CClassInstance* p_pxSelf, const void* p_kxrPos, bool p_bAllowScrollbar, bool p_bAllowMultiSelect) { return ListBindMake(p_pxSelf, p_kxrPos, p_bAllowScrollbar, p_bAllowMultiSelect); }
int32_t ZslNative_CList_AddItem(Weve::CList* p_pxSelf, const YStr& p_sString) { return p_pxSelf->AddItem(p_sString); }
// The AddItem natives with a second argument differ in its type: item data, a window or a bitmap.
// That type picks the C++ overload, so a changed parameter type here would silently call another
// one.
int32_t ZslNative_CList_AddItem_2(Weve::CList* p_pxSelf, const YStr& p_sString, Weve::CItemData* p_pxItemData) { return p_pxSelf->AddItem(p_sString, p_pxItemData); }
int32_t ZslNative_CList_AddItem_3(Weve::CList* p_pxSelf, const YStr& p_sString, Weve::CItemData* p_pxItemData, const Weve::CBitmapPtr& p_pxBitmap) { return p_pxSelf->AddItem(p_sString, p_pxItemData, p_pxBitmap); }
// A window pointer selects the overload for rows that carry a window; the layout later places such
// a window at its row's top.
int32_t ZslNative_CList_AddItem_4(Weve::CList* p_pxSelf, const YStr& p_sString, Weve::CWindow* p_pxWindow) { return p_pxSelf->AddItem(p_sString, p_pxWindow); }
int32_t ZslNative_CList_AddItem_5(Weve::CList* p_pxSelf, const YStr& p_sString, const Weve::CBitmapPtr& p_pxBitmap) { return p_pxSelf->AddItem(p_sString, p_pxBitmap); }
// Switching it off while rows are selected keeps only the current row. OnSelect then fires twice,
// first for the emptied selection and then for the row selected again.
void ZslNative_CList_AllowMultiSelection(Weve::CList* p_pxSelf, bool p_bAllowMultiSelection) { p_pxSelf->AllowMultiSelection(p_bAllowMultiSelection); }
void ZslNative_CList_AllowScrollBar(Weve::CList* p_pxSelf, bool p_bVal) { p_pxSelf->AllowScrollBar(p_bVal); }
void ZslNative_CList_AllowScrollBarHor(Weve::CList* p_pxSelf, bool p_bVal) { p_pxSelf->AllowScrollBarHor(p_bVal); }
void ZslNative_CList_Clear(Weve::CList* p_pxSelf) { p_pxSelf->Clear(); }
int32_t ZslNative_CList_DeleteItem(Weve::CList* p_pxSelf, int32_t p_iIndex) { return p_pxSelf->DeleteItem(p_iIndex); }
int32_t ZslNative_CList_FindItem(Weve::CList* p_pxSelf, const YStr& p_sString) { return p_pxSelf->FindItem(p_sString); }
bool ZslNative_CList_GetAllowMultiSelection(Weve::CList* p_pxSelf) { return p_pxSelf->GetAllowMultiSelection(); }
bool ZslNative_CList_GetAutoToolTips(Weve::CList* p_pxSelf) { return p_pxSelf->GetAutoToolTips(); }
YStr ZslNative_CList_GetItem(Weve::CList* p_pxSelf, int32_t p_iIndex) { return p_pxSelf->GetItem(p_iIndex); }
// Hands out all four state bitmaps in one call through the reference arguments, in the order
// normal, selected, hovered, disabled.
void ZslNative_CList_GetItemBitmaps(Weve::CList* p_pxSelf, int32_t p_iItemIdx, Weve::CBitmapPtr& po_xrNormal, Weve::CBitmapPtr& po_xrSelected, Weve::CBitmapPtr& po_xrHovered, Weve::CBitmapPtr& po_xrDisabled) { p_pxSelf->GetItemBitmaps(p_iItemIdx, po_xrNormal, po_xrSelected, po_xrHovered, po_xrDisabled); }
Weve::CItemData* ZslNative_CList_GetItemData(Weve::CList* p_pxSelf, int32_t p_iIndex) { return p_pxSelf->GetItemData(p_iIndex); }
Weve::CWindow* ZslNative_CList_GetItemWindow(Weve::CList* p_pxSelf, int32_t p_iIndex) { return p_pxSelf->GetItemWindow(p_iIndex); }
int32_t ZslNative_CList_GetNumberOfSelectedItems(Weve::CList* p_pxSelf) { return p_pxSelf->GetNumberOfSelectedItems(); }
int32_t ZslNative_CList_GetSelectedItem(Weve::CList* p_pxSelf) { return p_pxSelf->GetSelectedItem(); }
YStr ZslNative_CList_GetSelectedItemAsString(Weve::CList* p_pxSelf) { return p_pxSelf->GetSelectedItemAsString(); }
// Fires the hover callback only when the index differs from the present one. The index is stored
// as given, and -1 means no row.
void ZslNative_CList_HoverItem(Weve::CList* p_pxSelf, int32_t p_iItem) { p_pxSelf->HoverItem(p_iItem); }
bool ZslNative_CList_IsEmpty(Weve::CList* p_pxSelf) { return p_pxSelf->IsEmpty(); }
bool ZslNative_CList_IsItemSelected(Weve::CList* p_pxSelf, int32_t p_iIndex) { return p_pxSelf->IsItemSelected(p_iIndex); }
int32_t ZslNative_CList_NumItems(Weve::CList* p_pxSelf) { return p_pxSelf->NumItems(); }
// Runs the handler method itself, whereas the list's own hover code announces the event through
// FireOnHoverItem.
bool ZslNative_CList_OnHoverItem(Weve::CList* p_pxSelf, int32_t p_iItem) { return p_pxSelf->OnHoverItem(p_iItem); }
bool ZslNative_CList_OnLButtonDoubleClick(Weve::CList* p_pxSelf) { return p_pxSelf->OnLButtonDoubleClick(); }
bool ZslNative_CList_OnRButtonDown(Weve::CList* p_pxSelf) { return p_pxSelf->OnRButtonDown(); }
bool ZslNative_CList_OnSelect(Weve::CList* p_pxSelf) { return p_pxSelf->OnSelect(); }
void ZslNative_CList_QSort(Weve::CList* p_pxSelf) { p_pxSelf->QSort(); }
void ZslNative_CList_RemoveSelection(Weve::CList* p_pxSelf) { p_pxSelf->RemoveSelection(); }
// The script's two-index Select is the C++ SelectRange. It does nothing unless multi-selection is
// on and both ends are existing rows; the ends may come in either order, so 4 and 1 select rows 1
// to 4.
void ZslNative_CList_Select(Weve::CList* p_pxSelf, int32_t p_iFrom, int32_t p_iTo) { p_pxSelf->SelectRange(p_iFrom, p_iTo); }
// Answers the current row, not a count. A negative index clears the selection and one past the end
// means the last row.
int32_t ZslNative_CList_Select_2(Weve::CList* p_pxSelf, int32_t p_iIndex) { return p_pxSelf->Select(p_iIndex); }
// Unlike the form with the index alone, this one answers how many rows are selected.
int32_t ZslNative_CList_Select_3(Weve::CList* p_pxSelf, int32_t p_iIndex, bool p_bUnselectRest) { return p_pxSelf->Select(p_iIndex, p_bUnselectRest); }
// Compares the text as written and fails on an empty string; SelectNextItemBeginningWithChar is
// the one that folds letters to upper case.
bool ZslNative_CList_SelectItemBeginningWithString(Weve::CList* p_pxSelf, const YStr& p_sString) { return p_pxSelf->SelectItemBeginningWithString(p_sString); }
bool ZslNative_CList_SelectNextItemBeginningWithChar(Weve::CList* p_pxSelf, int32_t p_iChar) { return p_pxSelf->SelectNextItemBeginningWithChar(p_iChar); }
void ZslNative_CList_SetAutoToolTips(Weve::CList* p_pxSelf, bool p_bAutoToolTips) { p_pxSelf->SetAutoToolTips(p_bAutoToolTips); }
// Switching hovering off also forgets the hovered row, without a hover callback.
void ZslNative_CList_SetHoverItems(Weve::CList* p_pxSelf, bool p_bValue) { p_pxSelf->SetHoverItems(p_bValue); }
void ZslNative_CList_SetItemBitmap(Weve::CList* p_pxSelf, int32_t p_iItemIdx, const Weve::CBitmapPtr& p_pxNormal) { p_pxSelf->SetItemBitmap(p_iItemIdx, p_pxNormal); }
void ZslNative_CList_SetItemBitmap_2(Weve::CList* p_pxSelf, int32_t p_iItemIdx, const Weve::CBitmapPtr& p_pxNormal, const Weve::CBitmapPtr& p_pxSelected, const Weve::CBitmapPtr& p_pxHovered, const Weve::CBitmapPtr& p_pxDisabled) { p_pxSelf->SetItemBitmap(p_iItemIdx, p_pxNormal, p_pxSelected, p_pxHovered, p_pxDisabled); }
void ZslNative_CList_SetItemData(Weve::CList* p_pxSelf, int32_t p_iIndex, Weve::CItemData* p_pxItemData) { p_pxSelf->SetItemData(p_iIndex, p_pxItemData); }
void ZslNative_CList_SetItemText(Weve::CList* p_pxSelf, int32_t p_iIndex, const YStr& p_ksrString) { p_pxSelf->SetItemText(p_iIndex, p_ksrString); }
void ZslNative_CList_SetItemWindow(Weve::CList* p_pxSelf, int32_t p_iIndex, Weve::CWindow* p_pxWindow) { p_pxSelf->SetItemWindow(p_iIndex, p_pxWindow); }
// Only marks the request. The scrolling itself happens in the next content update, once the row
// height is known.
void ZslNative_CList_ShowSelection(Weve::CList* p_pxSelf, bool p_bSelectionToTop) { p_pxSelf->ShowSelection(p_bSelectionToTop); }
void ZslNative_CList_Swap(Weve::CList* p_pxSelf, int32_t p_iIndex1, int32_t p_iIndex2) { p_pxSelf->Swap(p_iIndex1, p_iIndex2); }
// Answers the number of rows still selected. An index outside the list changes nothing.
int32_t ZslNative_CList_UnSelect(Weve::CList* p_pxSelf, int32_t p_iIndex) { return p_pxSelf->UnSelect(p_iIndex); }
// clang-format on

CClassInstance* ZslMemberHolder_CDirList(CZSLProcess* p_pxProcess, Weve::CDirList* p_pxSelf, int32_t p_iIndex)
{
    // The directory list has no callbacks of its own in the index order, so its indices mean the
    // same as the plain list's.
    return ZslMemberHolder_CList(p_pxProcess, p_pxSelf, p_iIndex);
}

// clang-format off
Weve::CDirList* ZslNative_CDirList_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<Weve::CDirList>(p_pxSelf); }
// The path is copied into a temporary that lives until the construction is over, so the
// constructor is not handed the script's own string object.
Weve::CDirList* ZslNative_CDirList_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos, const YStr& p_sPath) { return Weve::NewScriptWindow<Weve::CDirList>(p_pxSelf, ListBindPnt(p_kxrPos), YStr(p_sPath)); }
void ZslNative_CDirList_ChangeToParentDir(Weve::CDirList* p_pxSelf) { p_pxSelf->ChangeToParentDir(); }
YStr ZslNative_CDirList_GetBasePath(Weve::CDirList* p_pxSelf) { return p_pxSelf->GetBasePath(); }
YStr ZslNative_CDirList_GetPath(Weve::CDirList* p_pxSelf) { return p_pxSelf->GetPath(); }
YStr ZslNative_CDirList_GetSelectedItemPath(Weve::CDirList* p_pxSelf) { return p_pxSelf->GetSelectedItemPath(); }
bool ZslNative_CDirList_SetBasePath(Weve::CDirList* p_pxSelf, const YStr& p_ksrPath) { return p_pxSelf->SetBasePath(p_ksrPath); }
// Both strings are passed on as fresh copies, description first and pattern second.
void ZslNative_CDirList_SetFilterRule(Weve::CDirList* p_pxSelf, const YStr& p_ksrDesc, const YStr& p_ksrFilter) { p_pxSelf->SetFilterRule(YStr(p_ksrDesc), YStr(p_ksrFilter)); }
void ZslNative_CDirList_SetPath(Weve::CDirList* p_pxSelf, const YStr& p_ksrPath) { p_pxSelf->SetPath(p_ksrPath); }
void ZslNative_CDirList_Update(Weve::CDirList* p_pxSelf) { p_pxSelf->Update(); }
// clang-format on
