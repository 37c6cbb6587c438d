// The natives of the script classes of the edit control, the script view
// and the scrolling text view: constructors build the control owned by its script object, the
// methods call the control's own operations.
#include "wefaToolkit.zslbind.h"
#include "wefaToolkitNatives.h"

using Weve::CEdit;
using Weve::CScriptView;

namespace {
// Turns the untyped position argument into a YPnt reference without a copy or a check: the pointer
// must refer to a real YPnt that lives through the call.
const YPnt& EditBindPnt(const void* p_pkValue)
{
    return *static_cast<const YPnt*>(p_pkValue);
}
}  // namespace

// Members 0-2 are CWindow's, then m_xOnChange and m_xOnUpdate.
CClassInstance* ZslMemberHolder_CEdit(CZSLProcess* p_pxProcess, CEdit* p_pxSelf, int32_t p_iIndex)
{
    // A null control and indexes other than 3 and 4 go to the window's version, so the code below
    // can use p_pxSelf freely.
    if (p_pxSelf == nullptr || (p_iIndex != 3 && p_iIndex != 4)) {
        return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex);
    }
    Weve::CCallbackMember& rxMember = p_iIndex == 3 ? p_pxSelf->m_xOnChange : p_pxSelf->m_xOnUpdate;
    // The holder is built on the address of the procedure reached through the control's callback
    // member, not on a copy of it.
    CClassInstance* pxHolder = ZslNewProcRefHolder(p_pxProcess, &rxMember.GetProc());
    if (pxHolder != nullptr) {
        // Ties the holder to the control's script life, because a script may keep the holder
        // longer than the control whose data it points to.
        pxHolder->TieDataLife(p_pxSelf->GetScriptLife());
    }
    return pxHolder;
}
CClassInstance* ZslMemberHolder_CScriptView(CZSLProcess* p_pxProcess, CScriptView* p_pxSelf, int32_t p_iIndex)
{
    // The script view adds no member of its own here, so indexes 3 and 4 mean the same callbacks
    // as for the edit control.
    return ZslMemberHolder_CEdit(p_pxProcess, p_pxSelf, p_iIndex);
}

// The texts are copied before the native call.
// clang-format off
CEdit* ZslNative_CEdit_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CEdit>(p_pxSelf); }
CEdit* ZslNative_CEdit_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos, const YStr& p_sText, bool p_bMultiLine)
{
    // The parameter refers to the caller's string; the local copy stays the same even if that
    // string changes while the control is being built.
    const YStr sText(p_sText);
    return Weve::NewScriptWindow<CEdit>(p_pxSelf, EditBindPnt(p_kxrPos), sText, p_bMultiLine);
}
// The short forwards from here on use p_pxSelf directly, so a live control is their precondition.
// Results go back to the script as they are.
bool ZslNative_CEdit_CopyText(CEdit* p_pxSelf)          { return p_pxSelf->CopyText(); }
bool ZslNative_CEdit_CutText(CEdit* p_pxSelf)           { return p_pxSelf->CutText(); }
int32_t ZslNative_CEdit_GetCursorIndex(CEdit* p_pxSelf) { return p_pxSelf->GetCursorIndex(); }
bool ZslNative_CEdit_GetFileSysSafe(CEdit* p_pxSelf)    { return p_pxSelf->GetFileSysSafe(); }
bool ZslNative_CEdit_GetForceFixedFont(CEdit* p_pxSelf) { return p_pxSelf->GetForceFixedFont(); }
bool ZslNative_CEdit_GetMultiLine(CEdit* p_pxSelf)      { return p_pxSelf->GetMultiLine(); }
bool ZslNative_CEdit_GetReadOnly(CEdit* p_pxSelf)       { return p_pxSelf->GetReadOnly(); }
bool ZslNative_CEdit_GetWordWrap(CEdit* p_pxSelf)       { return p_pxSelf->GetWordWrap(); }
void ZslNative_CEdit_InsertTextAtCursor(CEdit* p_pxSelf, const YStr& p_sText)
{
    // Inserting changes the control's text, and the copy stays fixed if the argument's storage
    // changes with it.
    const YStr sText(p_sText);
    p_pxSelf->InsertTextAtCursor(sText);
}
// The qualified name switches off virtual dispatch, so CEdit's version runs even for an object of
// a derived class. A virtual call could land in an override that calls this one again, without
// end. OnUpdate below does the same.
bool ZslNative_CEdit_OnChange(CEdit* p_pxSelf)          { return p_pxSelf->CEdit::OnChange(); }
bool ZslNative_CEdit_OnUpdate(CEdit* p_pxSelf)          { return p_pxSelf->CEdit::OnUpdate(); }
bool ZslNative_CEdit_PasteText(CEdit* p_pxSelf)         { return p_pxSelf->PasteText(); }
void ZslNative_CEdit_SetBitmap(CEdit* p_pxSelf, const Weve::CBitmapPtr& p_pxBitmap) { p_pxSelf->SetBitmap(p_pxBitmap); }
void ZslNative_CEdit_SetCursorIndex(CEdit* p_pxSelf, int32_t p_iPos)          { p_pxSelf->SetCursorIndex(p_iPos); }
void ZslNative_CEdit_SetFileSysSafe(CEdit* p_pxSelf, bool p_bSafe)            { p_pxSelf->SetFileSysSafe(p_bSafe); }
void ZslNative_CEdit_SetForceFixedFont(CEdit* p_pxSelf, bool p_bFixed)        { p_pxSelf->SetForceFixedFont(p_bFixed); }
void ZslNative_CEdit_SetHideNonPrintables(CEdit* p_pxSelf, bool p_bHide)      { p_pxSelf->SetHideNonPrintables(p_bHide); }
void ZslNative_CEdit_SetMultiLine(CEdit* p_pxSelf, bool p_bMultiLine)         { p_pxSelf->SetMultiLine(p_bMultiLine); }
void ZslNative_CEdit_SetReadOnly(CEdit* p_pxSelf, bool p_bReadOnly)           { p_pxSelf->SetReadOnly(p_bReadOnly); }
// The range is a start and a length, not two end positions.
void ZslNative_CEdit_SetSelection(CEdit* p_pxSelf, int32_t p_iStart, int32_t p_iLength) { p_pxSelf->SetSelection(p_iStart, p_iLength); }
void ZslNative_CEdit_SetTextLimit(CEdit* p_pxSelf, int32_t p_iLimit)          { p_pxSelf->SetTextLimit(p_iLimit); }
void ZslNative_CEdit_SetWordWrap(CEdit* p_pxSelf, bool p_bWordWrap)           { p_pxSelf->SetWordWrap(p_bWordWrap); }

CScriptView* ZslNative_CScriptView_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CScriptView>(p_pxSelf); }
CScriptView* ZslNative_CScriptView_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos, const YStr& p_sScriptPath)
{
    // The script path is held in a local copy for the length of the construction, like the edit
    // control's text.
    const YStr sPath(p_sScriptPath);
    return Weve::NewScriptWindow<CScriptView>(p_pxSelf, EditBindPnt(p_kxrPos), sPath);
}
// clang-format on

CClassInstance* ZslMemberHolder_CEdit2(CZSLProcess* p_pxProcess, Weve::CEdit2* p_pxSelf, int32_t p_iIndex)
{
    // No index is treated specially: CEdit2 offers scripts just the window's members.
    return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex);
}
// clang-format off
Weve::CEdit2* ZslNative_CEdit2_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<Weve::CEdit2>(p_pxSelf); }
Weve::CEdit2* ZslNative_CEdit2_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos, const YStr& p_ksrText)
{
    // The text is passed on as the caller's reference, so it has to stay unchanged until the
    // constructor has stored it.
    return Weve::NewScriptWindow<Weve::CEdit2>(p_pxSelf, EditBindPnt(p_kxrPos), p_ksrText);
}
bool ZslNative_CEdit2_GetMultiline(Weve::CEdit2* p_pxSelf)   { return p_pxSelf->GetMultiline(); }
int32_t ZslNative_CEdit2_GetTextAlign(Weve::CEdit2* p_pxSelf) { return p_pxSelf->GetTextAlign(); }
void ZslNative_CEdit2_SetFont(Weve::CEdit2* p_pxSelf, const YStr& p_ksrFace, int32_t p_iSize, int32_t p_iWeight) { p_pxSelf->SetFont(p_ksrFace, p_iSize, p_iWeight); }
// CEdit2 does not compare with the old state, so even setting the same value invalidates the
// content.
void ZslNative_CEdit2_SetMultiline(Weve::CEdit2* p_pxSelf, bool p_bMultiline)      { p_pxSelf->SetMultiline(p_bMultiline); }
// Takes any integer: CEdit2::LineX treats values other than TA_Center and TA_Right as left
// alignment.
void ZslNative_CEdit2_SetTextAlign(Weve::CEdit2* p_pxSelf, int32_t p_iAlign)       { p_pxSelf->SetTextAlign(p_iAlign); }
// The indent is simply added to the line's x, so a negative one shifts the text left.
void ZslNative_CEdit2_SetTextIndent(Weve::CEdit2* p_pxSelf, int32_t p_iIndent)     { p_pxSelf->SetTextIndent(p_iIndent); }
// clang-format on
