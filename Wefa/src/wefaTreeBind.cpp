// The natives of the tree classes' scripts: the tree control and the
// directory tree by item id, the second tree and its nodes by node. Nodes
// reach scripts as borrowed wrappers that die with the node.
#include "wefaToolkit.zslbind.h"
#include "wefaToolkitNatives.h"

namespace {
const YPnt& TreeBindPnt(const void* p_pkValue)
{
    // The binding passes the point as an untyped address. It must be that of a live YPnt, as
    // neither null nor type is checked.
    return *static_cast<const YPnt*>(p_pkValue);
}

// Indices 0 to 2 are CWindow's callbacks, then the class's own in record order.
CClassInstance* TreeBindHolder(CZSLProcess* p_pxProcess, Weve::CWindow* p_pxSelf, int32_t p_iIndex,
                               std::initializer_list<Weve::CCallbackMember*> p_axOwn)
{
    // With six members of its own a class answers to indices 3 to 8; lower and higher ones, and a
    // null window, go to the CWindow version. Index 3 is the first entry of the list.
    if (p_pxSelf == nullptr || p_iIndex < 3 || p_iIndex >= 3 + static_cast<int32_t>(p_axOwn.size())) {
        return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex);
    }
    Weve::CCallbackMember* pxMember = *(p_axOwn.begin() + (p_iIndex - 3));
    // The holder refers to the callback stored inside the window instead of copying it, so a
    // script that assigns to it changes the window's own callback.
    CClassInstance* pxHolder = ZslNewProcRefHolder(p_pxProcess, &pxMember->GetProc());
    if (pxHolder != nullptr) {
        // Since the holder points into the window, its data is tied to the window's script life.
        // Without this a script could keep a holder whose callback is gone.
        pxHolder->TieDataLife(p_pxSelf->GetScriptLife());
    }
    return pxHolder;
}
}  // namespace

CClassInstance* ZslMemberHolder_CTreeCtrl(CZSLProcess* p_pxProcess, Weve::CTreeCtrl* p_pxSelf, int32_t p_iIndex)
{
    // Null has to be caught before the list below is built, because that takes the addresses of
    // members of the control.
    if (p_pxSelf == nullptr) {
        return nullptr;
    }
    // The position in this list is the script's index less 3, so m_xOnExpand is 3 and m_xOnSelect
    // is 8. Reordering or inserting an entry would hand scripts the wrong callback unless the
    // class record changes with it.
    return TreeBindHolder(p_pxProcess, p_pxSelf, p_iIndex,
                          {&p_pxSelf->m_xOnExpand, &p_pxSelf->m_xOnLBtnDblClick, &p_pxSelf->m_xOnMoveNode,
                           &p_pxSelf->m_xOnPostMoveNode, &p_pxSelf->m_xOnRBtnDown, &p_pxSelf->m_xOnSelect});
}

CClassInstance* ZslMemberHolder_CDirTree(CZSLProcess* p_pxProcess, Weve::CDirTree* p_pxSelf, int32_t p_iIndex)
{
    // The directory tree adds no callbacks, so its indices are the same as the tree control's.
    return ZslMemberHolder_CTreeCtrl(p_pxProcess, p_pxSelf, p_iIndex);
}

CClassInstance* ZslMemberHolder_CTreeCtrl2(CZSLProcess* p_pxProcess, Weve::CTreeCtrl2* p_pxSelf, int32_t p_iIndex)
{
    if (p_pxSelf == nullptr) {
        return nullptr;
    }
    // Three callbacks here, at indices 3 to 5. There is none for expanding, so the numbers differ
    // from those of CTreeCtrl: m_xOnSelect is 5 here and 8 there.
    return TreeBindHolder(p_pxProcess, p_pxSelf, p_iIndex,
                          {&p_pxSelf->m_xOnLBtnDblClick, &p_pxSelf->m_xOnRButtonDown, &p_pxSelf->m_xOnSelect});
}

// clang-format off
Weve::CTreeCtrl* ZslNative_CTreeCtrl_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<Weve::CTreeCtrl>(p_pxSelf); }
// The numbered suffixes tell apart the overloads of one script method. This one takes a position,
// constructor_2 does without.
Weve::CTreeCtrl* ZslNative_CTreeCtrl_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos) { return Weve::NewScriptWindow<Weve::CTreeCtrl>(p_pxSelf, TreeBindPnt(p_kxrPos)); }
// The overload with just a bitmap has to pass null for the item data, which comes before the
// bitmap in the C++ call.
int32_t ZslNative_CTreeCtrl_AddItem(Weve::CTreeCtrl* p_pxSelf, int32_t p_iParent, const YStr& p_sText, const Weve::CBitmapPtr& p_pxBitmap) { return p_pxSelf->AddItem(p_iParent, p_sText, nullptr, p_pxBitmap); }
// The counterpart with item data and no bitmap; the empty braces give a default bitmap pointer.
int32_t ZslNative_CTreeCtrl_AddItem_2(Weve::CTreeCtrl* p_pxSelf, int32_t p_iParent, const YStr& p_sText, Weve::CItemData* p_pxItemData) { return p_pxSelf->AddItem(p_iParent, p_sText, p_pxItemData, {}); }
// Item data and bitmap are left to the default arguments of the C++ method, so a change to those
// defaults reaches scripts through this overload but not through the two above.
int32_t ZslNative_CTreeCtrl_AddItem_3(Weve::CTreeCtrl* p_pxSelf, int32_t p_iParent, const YStr& p_sText) { return p_pxSelf->AddItem(p_iParent, p_sText); }
int32_t ZslNative_CTreeCtrl_AddItem_4(Weve::CTreeCtrl* p_pxSelf, int32_t p_iParent, const YStr& p_sText, Weve::CItemData* p_pxItemData, const Weve::CBitmapPtr& p_pxBitmap) { return p_pxSelf->AddItem(p_iParent, p_sText, p_pxItemData, p_pxBitmap); }
void ZslNative_CTreeCtrl_AllowMultiSelection(Weve::CTreeCtrl* p_pxSelf, bool p_bAllow) { p_pxSelf->AllowMultiSelection(p_bAllow); }
void ZslNative_CTreeCtrl_Clear(Weve::CTreeCtrl* p_pxSelf) { p_pxSelf->Clear(); }
void ZslNative_CTreeCtrl_DeleteItem(Weve::CTreeCtrl* p_pxSelf, int32_t p_iItem, bool p_bDeleteChildren) { p_pxSelf->DeleteItem(p_iItem, p_bDeleteChildren); }
void ZslNative_CTreeCtrl_EnsureVisible(Weve::CTreeCtrl* p_pxSelf, int32_t p_iItem) { p_pxSelf->EnsureVisible(p_iItem); }
// The search is given a string of its own, built from the script's text.
int32_t ZslNative_CTreeCtrl_FindItem(Weve::CTreeCtrl* p_pxSelf, int32_t p_iParent, const YStr& p_sText) { return p_pxSelf->FindItem(p_iParent, YStr(p_sText)); }
bool ZslNative_CTreeCtrl_GetAllowItemDragging(Weve::CTreeCtrl* p_pxSelf) { return p_pxSelf->GetAllowItemDragging(); }
bool ZslNative_CTreeCtrl_GetAllowMultiSelection(Weve::CTreeCtrl* p_pxSelf) { return p_pxSelf->GetAllowMultiSelection(); }
int32_t ZslNative_CTreeCtrl_GetChildItem(Weve::CTreeCtrl* p_pxSelf, int32_t p_iItem, int32_t p_iChild) { return p_pxSelf->GetChildItem(p_iItem, p_iChild); }
// Returned as a bitmap pointer object by value, whereas the item data below goes out as a plain
// pointer.
Weve::CBitmapPtr ZslNative_CTreeCtrl_GetItemBitmap(Weve::CTreeCtrl* p_pxSelf, int32_t p_iItem) { return p_pxSelf->GetItemBitmap(p_iItem); }
Weve::CItemData* ZslNative_CTreeCtrl_GetItemData(Weve::CTreeCtrl* p_pxSelf, int32_t p_iItem) { return p_pxSelf->GetItemData(p_iItem); }
YStr ZslNative_CTreeCtrl_GetItemText(Weve::CTreeCtrl* p_pxSelf, int32_t p_iItem) { return p_pxSelf->GetItemText(p_iItem); }
int32_t ZslNative_CTreeCtrl_GetLastExpandedItem(Weve::CTreeCtrl* p_pxSelf) { return p_pxSelf->GetLastExpandedItem(); }
int32_t ZslNative_CTreeCtrl_GetNumberOfSelectedItems(Weve::CTreeCtrl* p_pxSelf) { return p_pxSelf->GetNumberOfSelectedItems(); }
int32_t ZslNative_CTreeCtrl_GetParentItem(Weve::CTreeCtrl* p_pxSelf, int32_t p_iItem) { return p_pxSelf->GetParentItem(p_iItem); }
int32_t ZslNative_CTreeCtrl_GetSelectedItem(Weve::CTreeCtrl* p_pxSelf) { return p_pxSelf->GetSelectedItem(); }
YStr ZslNative_CTreeCtrl_GetSelectedItemAsString(Weve::CTreeCtrl* p_pxSelf) { return p_pxSelf->GetSelectedItemAsString(); }
bool ZslNative_CTreeCtrl_GetShowNumChildren(Weve::CTreeCtrl* p_pxSelf) { return p_pxSelf->GetShowNumChildren(); }
bool ZslNative_CTreeCtrl_IsItemExpanded(Weve::CTreeCtrl* p_pxSelf, int32_t p_iItem) { return p_pxSelf->IsItemExpanded(p_iItem); }
int32_t ZslNative_CTreeCtrl_ItemNumChildren(Weve::CTreeCtrl* p_pxSelf, int32_t p_iItem) { return p_pxSelf->ItemNumChildren(p_iItem); }
// A missing variable still advances the walk.
bool ZslNative_CTreeCtrl_Iterate(Weve::CTreeCtrl* p_pxSelf, int32_t* po_irItem)
{
    // The script's value is not read: the walk's position is kept by the control, and the variable
    // is purely an output. It is written even when the walk has ended, so a script must go by the
    // result and not by the id.
    int32_t iItem = 0;
    const bool bFound = p_pxSelf->Iterate(iItem);
    if (po_irItem != nullptr) {
        *po_irItem = iItem;
    }
    return bFound;
}
bool ZslNative_CTreeCtrl_IterateSelectedItems(Weve::CTreeCtrl* p_pxSelf, int32_t* po_irSelectedItem)
{
    // Works like Iterate, with the selected items as the walk. It has a start call of its own,
    // StartIterateSelectedItems.
    int32_t iItem = 0;
    const bool bFound = p_pxSelf->IterateSelectedItems(iItem);
    if (po_irSelectedItem != nullptr) {
        *po_irSelectedItem = iItem;
    }
    return bFound;
}
// Scripts pass the modifiers as 32 bits, but the control takes 8, so higher bits are dropped:
// 0x104 arrives as 0x04.
bool ZslNative_CTreeCtrl_OnCharacterKey(Weve::CTreeCtrl* p_pxSelf, int32_t p_iKey, uint32_t p_dwModifier) { return p_pxSelf->OnCharacterKey(p_iKey, static_cast<uint8_t>(p_dwModifier)); }
// The modifiers are cut to their low 8 bits here as well, while the key code is passed on whole.
bool ZslNative_CTreeCtrl_OnControlKey(Weve::CTreeCtrl* p_pxSelf, int32_t p_iKey, uint32_t p_dwModifier) { return p_pxSelf->OnControlKey(p_iKey, static_cast<uint8_t>(p_dwModifier)); }
bool ZslNative_CTreeCtrl_OnExpand(Weve::CTreeCtrl* p_pxSelf) { return p_pxSelf->OnExpand(); }
bool ZslNative_CTreeCtrl_OnLButtonDoubleClick(Weve::CTreeCtrl* p_pxSelf) { return p_pxSelf->OnLButtonDoubleClick(); }
bool ZslNative_CTreeCtrl_OnRButtonDown(Weve::CTreeCtrl* p_pxSelf) { return p_pxSelf->OnRButtonDown(); }
bool ZslNative_CTreeCtrl_OnSelect(Weve::CTreeCtrl* p_pxSelf) { return p_pxSelf->OnSelect(); }
void ZslNative_CTreeCtrl_RemoveSelection(Weve::CTreeCtrl* p_pxSelf) { p_pxSelf->RemoveSelection(); }
// This overload lets the script decide whether the rest of the selection is dropped, and returns
// the control's result.
int32_t ZslNative_CTreeCtrl_Select(Weve::CTreeCtrl* p_pxSelf, int32_t p_iItem, bool p_bUnselectRest) { return p_pxSelf->Select(p_iItem, p_bUnselectRest); }
// The flag is left to the C++ default and the result is discarded, so a script that needs to know
// the outcome has to use the overload with two arguments.
void ZslNative_CTreeCtrl_Select_2(Weve::CTreeCtrl* p_pxSelf, int32_t p_iItem) { p_pxSelf->Select(p_iItem); }
void ZslNative_CTreeCtrl_SetAllowItemDragging(Weve::CTreeCtrl* p_pxSelf, bool p_bEnable) { p_pxSelf->SetAllowItemDragging(p_bEnable); }
void ZslNative_CTreeCtrl_SetItemBitmap(Weve::CTreeCtrl* p_pxSelf, int32_t p_iItem, const Weve::CBitmapPtr& p_pxBitmap) { p_pxSelf->SetItemBitmap(p_iItem, p_pxBitmap); }
void ZslNative_CTreeCtrl_SetItemData(Weve::CTreeCtrl* p_pxSelf, int32_t p_iItem, Weve::CItemData* p_pxItemData) { p_pxSelf->SetItemData(p_iItem, p_pxItemData); }
void ZslNative_CTreeCtrl_SetItemDisabled(Weve::CTreeCtrl* p_pxSelf, int32_t p_iItem, bool p_bDisable, bool p_bRecursive) { p_pxSelf->SetItemDisabled(p_iItem, p_bDisable, p_bRecursive); }
void ZslNative_CTreeCtrl_SetItemText(Weve::CTreeCtrl* p_pxSelf, int32_t p_iItem, const YStr& p_ksrText) { p_pxSelf->SetItemText(p_iItem, p_ksrText); }
void ZslNative_CTreeCtrl_SetShowNumChildren(Weve::CTreeCtrl* p_pxSelf, bool p_bShow) { p_pxSelf->SetShowNumChildren(p_bShow); }
// Starts the walk that Iterate continues. As Iterate hands in a fresh 0 each time, a script can't
// choose the starting point through its variable.
void ZslNative_CTreeCtrl_StartIterate(Weve::CTreeCtrl* p_pxSelf) { p_pxSelf->StartIterate(); }
void ZslNative_CTreeCtrl_StartIterateSelectedItems(Weve::CTreeCtrl* p_pxSelf) { p_pxSelf->StartIterateSelectedItems(); }
int32_t ZslNative_CTreeCtrl_SubTreeNumLeaves(Weve::CTreeCtrl* p_pxSelf, int32_t p_iItem) { return p_pxSelf->SubTreeNumLeaves(p_iItem); }
int32_t ZslNative_CTreeCtrl_SubTreeSize(Weve::CTreeCtrl* p_pxSelf, int32_t p_iItem) { return p_pxSelf->SubTreeSize(p_iItem); }
int32_t ZslNative_CTreeCtrl_UnSelect(Weve::CTreeCtrl* p_pxSelf, int32_t p_iItem) { return p_pxSelf->UnSelect(p_iItem); }

Weve::CDirTree* ZslNative_CDirTree_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<Weve::CDirTree>(p_pxSelf); }
// The position is read through the same helper as for the tree control, so the same demand for a
// valid point holds.
Weve::CDirTree* ZslNative_CDirTree_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos) { return Weve::NewScriptWindow<Weve::CDirTree>(p_pxSelf, TreeBindPnt(p_kxrPos)); }
// Paths are asked for by item id, the same kind of id the inherited tree methods use.
YStr ZslNative_CDirTree_GetItemPath(Weve::CDirTree* p_pxSelf, int32_t p_iItem) { return p_pxSelf->GetItemPath(p_iItem); }
YStr ZslNative_CDirTree_GetSelectedItemPath(Weve::CDirTree* p_pxSelf) { return p_pxSelf->GetSelectedItemPath(); }
bool ZslNative_CDirTree_GetShowOnlyDir(Weve::CDirTree* p_pxSelf) { return p_pxSelf->GetShowOnlyDir(); }
void ZslNative_CDirTree_Reset(Weve::CDirTree* p_pxSelf) { p_pxSelf->Reset(); }
// The result is passed on to the script, which is its way of learning whether the path was taken.
bool ZslNative_CDirTree_SetBasePath(Weve::CDirTree* p_pxSelf, const YStr& p_ksrPath) { return p_pxSelf->SetBasePath(p_ksrPath); }
void ZslNative_CDirTree_SetShowOnlyDir(Weve::CDirTree* p_pxSelf, bool p_bValue) { p_pxSelf->SetShowOnlyDir(p_bValue); }

Weve::CTreeCtrl2* ZslNative_CTreeCtrl2_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<Weve::CTreeCtrl2>(p_pxSelf); }
// Parent and result are nodes here, not ids as in CTreeCtrl. A script that keeps the result holds
// a borrowed node, which is no longer usable once the item is deleted.
Weve::CTreeNode* ZslNative_CTreeCtrl2_AddItem(Weve::CTreeCtrl2* p_pxSelf, Weve::CTreeNode* p_pxParent, const YStr& p_ksrText, Weve::CItemData* p_pxItemData, const Weve::CBitmapPtr& p_pxBitmap) { return p_pxSelf->AddItem(p_pxParent, p_ksrText, p_pxItemData, p_pxBitmap); }
// Item data and bitmap come from the defaults of the C++ method.
Weve::CTreeNode* ZslNative_CTreeCtrl2_AddItem_2(Weve::CTreeCtrl2* p_pxSelf, Weve::CTreeNode* p_pxParent, const YStr& p_ksrText) { return p_pxSelf->AddItem(p_pxParent, p_ksrText); }
void ZslNative_CTreeCtrl2_AllowMultiSelection(Weve::CTreeCtrl2* p_pxSelf, bool p_bAllowMultiSelection) { p_pxSelf->AllowMultiSelection(p_bAllowMultiSelection); }
// Wrappers of the deleted node die with it, so a script must fetch what it still needs, such as
// the text or the parent, beforehand.
void ZslNative_CTreeCtrl2_DeleteItem(Weve::CTreeCtrl2* p_pxSelf, Weve::CTreeNode* p_pxItem) { p_pxSelf->DeleteItem(p_pxItem); }
void ZslNative_CTreeCtrl2_EnsureVisible(Weve::CTreeCtrl2* p_pxSelf, Weve::CTreeNode* p_pxNode) { p_pxSelf->EnsureVisible(p_pxNode); }
bool ZslNative_CTreeCtrl2_GetAllowMultiSelection(Weve::CTreeCtrl2* p_pxSelf) { return p_pxSelf->GetAllowMultiSelection(); }
// The method is static, so the control the script calls it on plays no part and is left unnamed.
// The node alone decides the answer.
Weve::CItemData* ZslNative_CTreeCtrl2_GetItemData(Weve::CTreeCtrl2*, Weve::CTreeNode* p_pxNode) { return Weve::CTreeCtrl2::GetItemData(p_pxNode); }
// Static as well: the text is that of the given node, whichever control the script used for the
// call.
YStr ZslNative_CTreeCtrl2_GetItemText(Weve::CTreeCtrl2*, Weve::CTreeNode* p_pxItem) { return Weve::CTreeCtrl2::GetItemText(p_pxItem); }
Weve::CTreeNode* ZslNative_CTreeCtrl2_GetRootItem(Weve::CTreeCtrl2* p_pxSelf) { return p_pxSelf->GetRoot(); }
// The script's name speaks of the selected item, but what it gets is the control's current item.
// That is a single node, even if multiple selection is allowed.
Weve::CTreeNode* ZslNative_CTreeCtrl2_GetSelectedItem(Weve::CTreeCtrl2* p_pxSelf) { return p_pxSelf->GetCurrentItem(); }
bool ZslNative_CTreeCtrl2_GetShowNumChildren(Weve::CTreeCtrl2* p_pxSelf) { return p_pxSelf->GetShowNumChildren(); }
bool ZslNative_CTreeCtrl2_OnExpand(Weve::CTreeCtrl2* p_pxSelf) { return p_pxSelf->OnExpand(); }
bool ZslNative_CTreeCtrl2_OnLButtonDoubleClick(Weve::CTreeCtrl2* p_pxSelf) { return p_pxSelf->OnLButtonDoubleClick(); }
bool ZslNative_CTreeCtrl2_OnRButtonDown(Weve::CTreeCtrl2* p_pxSelf) { return p_pxSelf->OnRButtonDown(); }
bool ZslNative_CTreeCtrl2_OnSelect(Weve::CTreeCtrl2* p_pxSelf) { return p_pxSelf->OnSelect(); }
void ZslNative_CTreeCtrl2_Select(Weve::CTreeCtrl2* p_pxSelf, Weve::CTreeNode* p_pxNode) { p_pxSelf->Select(p_pxNode); }
void ZslNative_CTreeCtrl2_SetDrawLines(Weve::CTreeCtrl2* p_pxSelf, bool p_bDrawLines) { p_pxSelf->SetDrawLines(p_bDrawLines); }
void ZslNative_CTreeCtrl2_SetShowNumChildren(Weve::CTreeCtrl2* p_pxSelf, bool p_bShow) { p_pxSelf->SetShowNumChildren(p_bShow); }
int32_t ZslNative_CTreeCtrl2_UnSelect(Weve::CTreeCtrl2* p_pxSelf, Weve::CTreeNode* p_pxNode) { return p_pxSelf->UnSelect(p_pxNode); }

// A node is not a window, so it is made with plain new and the script instance is not used. The
// call puts it in no tree; AddItem is the way to get a node that belongs to a control.
Weve::CTreeNode* ZslNative_CTreeCtrl2_CNode_constructor(CClassInstance*) { return new Weve::CTreeNode(); }
// Child and GetChild are two script names for the same call, so a change to one should be made to
// the other.
Weve::CTreeNode* ZslNative_CTreeCtrl2_CNode_Child(Weve::CTreeNode* p_pxSelf, int32_t p_iNum) { return p_pxSelf->GetChild(p_iNum); }
Weve::CTreeNode* ZslNative_CTreeCtrl2_CNode_GetChild(Weve::CTreeNode* p_pxSelf, int32_t p_iNum) { return p_pxSelf->GetChild(p_iNum); }
// This and the next two read the node's fields directly, without a method that could check
// anything, so the node must be non-null and alive.
Weve::CTreeNode* ZslNative_CTreeCtrl2_CNode_GetParent(Weve::CTreeNode* p_pxSelf) { return p_pxSelf->m_pxParent; }
// The text is returned by value, so the string a script receives outlives the node.
YStr ZslNative_CTreeCtrl2_CNode_GetText(Weve::CTreeNode* p_pxSelf) { return p_pxSelf->m_sText; }
bool ZslNative_CTreeCtrl2_CNode_IsExpanded(Weve::CTreeNode* p_pxSelf) { return p_pxSelf->m_bExpanded; }
int32_t ZslNative_CTreeCtrl2_CNode_NumChildren(Weve::CTreeNode* p_pxSelf) { return p_pxSelf->NumChildren(); }
// clang-format on
