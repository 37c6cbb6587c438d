// The natives of the drop list's and the directory drop list's script
// classes. The entries live in the pop-up list; bitmaps are counted copies.
#include "wefaToolkit.zslbind.h"
#include "wefaToolkitNatives.h"

namespace {
// The value comes in untyped and is read without a check, so it must point to a live YPnt.
const YPnt& DropListBindPnt(const void* p_pkValue)
{
    return *static_cast<const YPnt*>(p_pkValue);
}
}  // namespace

// Indices 0 to 2 are CWindow's callbacks, then OnChange and OnShowList.
CClassInstance* ZslMemberHolder_CDropList(CZSLProcess* p_pxProcess, Weve::CDropList* p_pxSelf, int32_t p_iIndex)
{
    // Only 3 and 4 are handled here. Other indices, and a null window, are passed on to CWindow's
    // function, so the member access below has a window to work on.
    if (p_pxSelf == nullptr || p_iIndex < 3 || p_iIndex > 4) {
        return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex);
    }
    Weve::CCallbackMember& rxMember = p_iIndex == 3 ? p_pxSelf->m_xOnChange : p_pxSelf->m_xOnShowList;
    // The holder refers to the procedure inside the window's callback member; it does not keep one
    // of its own.
    CClassInstance* pxHolder = ZslNewProcRefHolder(p_pxProcess, &rxMember.GetProc());
    if (pxHolder != nullptr) {
        // Ties the holder to the life of the window's script side, because the callback it refers
        // to goes away with the window.
        pxHolder->TieDataLife(p_pxSelf->GetScriptLife());
    }
    return pxHolder;
}

CClassInstance* ZslMemberHolder_CDropDirList(CZSLProcess* p_pxProcess, Weve::CDropDirList* p_pxSelf, int32_t p_iIndex)
{
    // The directory list adds no callbacks of its own, so the drop list's indices hold for it
    // unchanged.
    return ZslMemberHolder_CDropList(p_pxProcess, p_pxSelf, p_iIndex);
}

// A missing text variable sets nothing.
void ZslNative_CDropDirList_SetPath(Weve::CDropDirList* p_pxSelf, YStr* p_ksrPath)
{
    if (p_ksrPath != nullptr) {
        p_pxSelf->SetPath(*p_ksrPath);
    }
}

// clang-format off
Weve::CDropList* ZslNative_CDropList_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<Weve::CDropList>(p_pxSelf); }
// The position is required here; the constructor without arguments is the one for a list that is
// placed later.
Weve::CDropList* ZslNative_CDropList_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos) { return Weve::NewScriptWindow<Weve::CDropList>(p_pxSelf, DropListBindPnt(p_kxrPos)); }
// Returns the index of the new entry. Adding to an empty list also selects that entry. The
// variants that follow leave out the picture, the item data or both.
int32_t ZslNative_CDropList_AddItem(Weve::CDropList* p_pxSelf, const YStr& p_sString, Weve::CItemData* p_pxItemData, const Weve::CBitmapPtr& p_pxBmp) { return p_pxSelf->AddItem(p_sString, p_pxItemData, Weve::CBitmapPtr(p_pxBmp)); }
int32_t ZslNative_CDropList_AddItem_2(Weve::CDropList* p_pxSelf, const YStr& p_sString, Weve::CItemData* p_pxItemData) { return p_pxSelf->AddItem(p_sString, p_pxItemData); }
int32_t ZslNative_CDropList_AddItem_3(Weve::CDropList* p_pxSelf, const YStr& p_sString) { return p_pxSelf->AddItem(p_sString); }
// Picks the C++ overload that takes a picture straight after the text, without item data.
int32_t ZslNative_CDropList_AddItem_4(Weve::CDropList* p_pxSelf, const YStr& p_sString, const Weve::CBitmapPtr& p_pxBmp) { return p_pxSelf->AddItem(p_sString, Weve::CBitmapPtr(p_pxBmp)); }
void ZslNative_CDropList_Clear(Weve::CDropList* p_pxSelf) { p_pxSelf->Clear(); }
// Returns how many entries remain, not the index of the new selection.
int32_t ZslNative_CDropList_DeleteItem(Weve::CDropList* p_pxSelf, int32_t p_iIndex) { return p_pxSelf->DeleteItem(p_iIndex); }
int32_t ZslNative_CDropList_FindItem(Weve::CDropList* p_pxSelf, const YStr& p_sString) { return p_pxSelf->FindItem(p_sString); }
bool ZslNative_CDropList_GetAllowAnyText(Weve::CDropList* p_pxSelf) { return p_pxSelf->GetAllowAnyText(); }
YStr ZslNative_CDropList_GetItem(Weve::CDropList* p_pxSelf, int32_t p_iIndex) { return p_pxSelf->GetItem(p_iIndex); }
Weve::CItemData* ZslNative_CDropList_GetItemData(Weve::CDropList* p_pxSelf, int32_t p_iIndex) { return p_pxSelf->GetItemData(p_iIndex); }
int32_t ZslNative_CDropList_GetMaxPopUpListHeight(Weve::CDropList* p_pxSelf) { return p_pxSelf->GetMaxPopUpListHeight(); }
int32_t ZslNative_CDropList_GetSelectedItem(Weve::CDropList* p_pxSelf) { return p_pxSelf->GetSelectedItem(); }
YStr ZslNative_CDropList_GetSelectedItemAsString(Weve::CDropList* p_pxSelf) { return p_pxSelf->GetSelectedItemAsString(); }
int32_t ZslNative_CDropList_NumItems(Weve::CDropList* p_pxSelf) { return p_pxSelf->NumItems(); }
// Calls the built-in handler directly and not FireOnChange, so no control event is sent from here.
bool ZslNative_CDropList_OnChange(Weve::CDropList* p_pxSelf) { return p_pxSelf->OnChange(); }
// Goes past the script callback as well. Through FireOnShowList, a script handler that calls the
// built-in one would end up in itself again.
bool ZslNative_CDropList_OnShowList(Weve::CDropList* p_pxSelf) { return p_pxSelf->OnShowList(); }
void ZslNative_CDropList_QSort(Weve::CDropList* p_pxSelf) { p_pxSelf->QSort(); }
// The result is the index the pop-up settled on, so a script should use it rather than the one it
// passed.
int32_t ZslNative_CDropList_Select(Weve::CDropList* p_pxSelf, int32_t p_iIndex) { return p_pxSelf->Select(p_iIndex); }
// Switching free text off while no entry is selected also selects the first entry.
void ZslNative_CDropList_SetAllowAnyText(Weve::CDropList* p_pxSelf, bool p_bAllowAnyText) { p_pxSelf->SetAllowAnyText(p_bAllowAnyText); }
void ZslNative_CDropList_SetItemData(Weve::CDropList* p_pxSelf, int32_t p_iIndex, Weve::CItemData* p_pxItemData) { p_pxSelf->SetItemData(p_iIndex, p_pxItemData); }
void ZslNative_CDropList_SetMaxPopUpListHeight(Weve::CDropList* p_pxSelf, int32_t p_iH) { p_pxSelf->SetMaxPopUpListHeight(p_iH); }
// Unlike the "showbutton" attribute, this lays the edit field out again at once.
void ZslNative_CDropList_ShowButton(Weve::CDropList* p_pxSelf, bool p_bValue) { p_pxSelf->ShowButton(p_bValue); }
// The show handler runs inside this call and may delete the list, so nothing may touch p_pxSelf
// after it.
void ZslNative_CDropList_ShowList(Weve::CDropList* p_pxSelf) { p_pxSelf->ShowList(); }
// Reads the edit field and not the entries, so free text comes back even when no entry matches it.
YStr ZslNative_CDropList_GetText(Weve::CDropList* p_pxSelf) { return p_pxSelf->GetEdit().GetText(); }
// Works on a copy, so a change handler that alters the script's variable during the call does not
// alter the text being set.
void ZslNative_CDropList_SetText(Weve::CDropList* p_pxSelf, const YStr& p_ksrText) { p_pxSelf->SetText(YStr(p_ksrText)); }
Weve::CDropDirList* ZslNative_CDropDirList_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<Weve::CDropDirList>(p_pxSelf); }
// The path is copied for the same reason as in SetText, and its drive is selected once the drives
// are listed.
Weve::CDropDirList* ZslNative_CDropDirList_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos, const YStr& p_sPath) { return Weve::NewScriptWindow<Weve::CDropDirList>(p_pxSelf, DropListBindPnt(p_kxrPos), YStr(p_sPath)); }
// Empty when no drive is selected; otherwise the whole path, which may lie below the drive's root.
YStr ZslNative_CDropDirList_GetSelectedItemPath(Weve::CDropDirList* p_pxSelf) { return p_pxSelf->GetSelectedItemPath(); }
// clang-format on
