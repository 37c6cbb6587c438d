// The natives of the frame and dialog script classes: the sizable frame,
// the frame window, the file dialog, the message box (its static openers
// included) and the directory selection dialog.
#include "wefaToolkit.zslbind.h"
#include "wefaToolkitNatives.h"

using Weve::CFrame;
using Weve::CFrameWindow;
using Weve::CLoadSaveDialog;
using Weve::CMessageBox;
using Weve::CSelectDirDialog;

namespace {
// The script passes the point as an untyped pointer, which is read without a test, so it must
// point to a live YPnt.
const YPnt& FrameBindPnt(const void* p_pkValue)
{
    return *static_cast<const YPnt*>(p_pkValue);
}

// The holder of one callback member, tied to the window's life.
CClassInstance* FrameBindProcHolder(CZSLProcess* p_pxProcess, Weve::CWindow* p_pxSelf,
                                    Weve::CCallbackMember& p_rxMember)
{
    // The holder is given the address of the CProcRef inside the window, not a copy, so what the
    // script writes through it lands in the member. That is why the holder needs the tie to the
    // window's life. A null holder is passed back as it is.
    CClassInstance* pxHolder = ZslNewProcRefHolder(p_pxProcess, &p_rxMember.GetProc());
    if (pxHolder != nullptr) {
        pxHolder->TieDataLife(p_pxSelf->GetScriptLife());
    }
    return pxHolder;
}

// A new box that manages its own life; the script gets nothing back.
void FrameBindOpenBox(const YStr& p_krCaption, const YStr& p_krText, uint32_t p_iStyle, const CProcRef* p_pkCallBack)
{
    // The pointer to the box is neither kept nor returned, so nothing here deletes it.
    auto* pxBox = new CMessageBox(p_krCaption, p_krText, static_cast<int32_t>(p_iStyle));
    // The callback is optional; a null pointer leaves the member as the constructor set it. It is
    // assigned only after construction, so the constructor cannot call it.
    if (p_pkCallBack != nullptr) {
        pxBox->m_xCallBack.GetProc() = *p_pkCallBack;
    }
}

// Lets a script pass a null button: the default button setters below then receive handle 0 instead
// of dereferencing null.
Weve::CWindowHandle FrameBindHandle(const Weve::CWindow* p_pkWindow)
{
    return p_pkWindow != nullptr ? p_pkWindow->GetHandle() : 0;
}
}  // namespace

CClassInstance* ZslMemberHolder_CFrame(CZSLProcess* p_pxProcess, CFrame* p_pxSelf, int32_t p_iIndex)
{
    // The frame has no callback members of its own here, so every index goes on to CWindow.
    return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex);
}

// Index 3 is m_xOnClose; lower ones are CWindow's.
CClassInstance* ZslMemberHolder_CFrameWindow(CZSLProcess* p_pxProcess, CFrameWindow* p_pxSelf, int32_t p_iIndex)
{
    // Member indices run on through the base classes: those below 3 belong to CWindow, 3 to
    // CFrameWindow, and the dialogs continue from 4. Each function answers its own indices and
    // passes the rest down, so the numbers must stay in step with the script classes.
    if (p_pxSelf == nullptr || p_iIndex != 3) {
        return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex);
    }
    return FrameBindProcHolder(p_pxProcess, p_pxSelf, p_pxSelf->m_xOnClose);
}

CClassInstance* ZslMemberHolder_CMessageBox(CZSLProcess* p_pxProcess, CMessageBox* p_pxSelf, int32_t p_iIndex)
{
    // Index 4 is m_xCallBack. Index 3 goes one step down and finds m_xOnClose, while index 1 goes
    // two steps down to CWindow.
    if (p_pxSelf == nullptr || p_iIndex != 4) {
        return ZslMemberHolder_CFrameWindow(p_pxProcess, p_pxSelf, p_iIndex);
    }
    return FrameBindProcHolder(p_pxProcess, p_pxSelf, p_pxSelf->m_xCallBack);
}

// Members 4 and 5 are m_xOnCancel and m_xOnOK.
CClassInstance* ZslMemberHolder_CSelectDirDialog(CZSLProcess* p_pxProcess, CSelectDirDialog* p_pxSelf, int32_t p_iIndex)
{
    // A null window also takes the way down to the base functions, so the member access below runs
    // only with a window.
    if (p_pxSelf == nullptr || (p_iIndex != 4 && p_iIndex != 5)) {
        return ZslMemberHolder_CFrameWindow(p_pxProcess, p_pxSelf, p_iIndex);
    }
    // Only 4 and 5 get this far, so testing for 4 is enough to tell the two members apart.
    return FrameBindProcHolder(p_pxProcess, p_pxSelf, p_iIndex == 4 ? p_pxSelf->m_xOnCancel : p_pxSelf->m_xOnOK);
}

// Members 6 and 7 are m_xOnOpen and m_xOnSave; 4 and 5 are the static dialog types.
CClassInstance* ZslMemberHolder_CLoadSaveDialog(CZSLProcess* p_pxProcess, CLoadSaveDialog* p_pxSelf, int32_t p_iIndex)
{
    if (p_pxSelf == nullptr || (p_iIndex != 6 && p_iIndex != 7)) {
        // Static members have no holder in a window, so 4 and 5 give null, even without a window.
        // Without this case they would be passed to CFrameWindow, which does not know them. The
        // same numbers are callbacks in the directory dialog, so an index has a meaning only
        // together with its class.
        return p_iIndex == 4 || p_iIndex == 5 ? nullptr : ZslMemberHolder_CFrameWindow(p_pxProcess, p_pxSelf, p_iIndex);
    }
    return FrameBindProcHolder(p_pxProcess, p_pxSelf, p_iIndex == 6 ? p_pxSelf->m_xOnOpen : p_pxSelf->m_xOnSave);
}

bool ZslNative_CFrameWindow_OnClose(CFrameWindow* p_pxSelf)
{
    // The script gets true in every case; nothing from OnClose is passed on.
    p_pxSelf->OnClose();
    return true;
}

// clang-format off
bool ZslNative_CFrame_GetSizable(CFrame* p_pxSelf) { return p_pxSelf->GetSizable(); }
// Goes through the setter rather than the field, so the cursor reset and the repaint request
// happen for scripts too.
void ZslNative_CFrame_SetSizable(CFrame* p_pxSelf, bool p_bSizable) { p_pxSelf->SetSizable(p_bSizable); }

// The script class has two constructors; the suffix _2 marks the overload with position, style and
// text. Both hand the script instance to NewScriptWindow, which ties the native window to it.
CFrameWindow* ZslNative_CFrameWindow_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CFrameWindow>(p_pxSelf); }
// The position is dereferenced by FrameBindPnt before the window is made, so it must not be null.
CFrameWindow* ZslNative_CFrameWindow_constructor_2(CClassInstance* p_pxSelf, const void* p_kxrPos, uint32_t p_iStyle, const YStr& p_sText) { return Weve::NewScriptWindow<CFrameWindow>(p_pxSelf, FrameBindPnt(p_kxrPos), static_cast<int32_t>(p_iStyle), YStr(p_sText)); }
YStr ZslNative_CFrameWindow_GetCaption(CFrameWindow* p_pxSelf) { return p_pxSelf->GetCaption(); }
// Scripts see styles as unsigned while the window uses signed numbers. The casts keep the bits, so
// the flag 0x80000000 becomes a negative number inside and the same flag again outside.
uint32_t ZslNative_CFrameWindow_GetStyle(CFrameWindow* p_pxSelf) { return static_cast<uint32_t>(p_pxSelf->GetStyle()); }
bool ZslNative_CFrameWindow_Maximize(CFrameWindow* p_pxSelf) { return p_pxSelf->Maximize(); }
bool ZslNative_CFrameWindow_Minimize(CFrameWindow* p_pxSelf) { return p_pxSelf->Minimize(); }
bool ZslNative_CFrameWindow_RestoreSize(CFrameWindow* p_pxSelf) { return p_pxSelf->RestoreSize(); }
void ZslNative_CFrameWindow_SetCaption(CFrameWindow* p_pxSelf, const YStr& p_ksrText) { p_pxSelf->SetCaption(YStr(p_ksrText)); }
// The window is given the handle, not the pointer, so it does not hold on to the button object
// itself.
void ZslNative_CFrameWindow_SetDefButtonCancel(CFrameWindow* p_pxSelf, Weve::CBasicButton* p_pxButton) { p_pxSelf->SetDefaultCancelButton(FrameBindHandle(p_pxButton)); }
// The script function has no parameter and passes true, so a script can switch this on but not off
// through it.
void ZslNative_CFrameWindow_SetDefButtonCancelClose(CFrameWindow* p_pxSelf) { p_pxSelf->SetDefButtonCancelClose(true); }
void ZslNative_CFrameWindow_SetDefButtonOk(CFrameWindow* p_pxSelf, Weve::CBasicButton* p_pxButton) { p_pxSelf->SetDefaultOkButton(FrameBindHandle(p_pxButton)); }
void ZslNative_CFrameWindow_SetStyle(CFrameWindow* p_pxSelf, uint32_t p_iStyle) { p_pxSelf->SetStyle(static_cast<int32_t>(p_iStyle)); }
void ZslNative_CFrameWindow_SetUniqueSettingName(CFrameWindow* p_pxSelf, const YStr& p_ksrUniqueSettingName) { p_pxSelf->SetUniqueSettingName(YStr(p_ksrUniqueSettingName)); }

CLoadSaveDialog* ZslNative_CLoadSaveDialog_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CLoadSaveDialog>(p_pxSelf); }
// The result of AddFilter is handed to the script as it is, and the strings are passed as fresh
// YStr objects built from the script's arguments.
int32_t ZslNative_CLoadSaveDialog_AddFilter(CLoadSaveDialog* p_pxSelf, const YStr& p_ksrDesc, const YStr& p_ksrFilter) { return p_pxSelf->AddFilter(YStr(p_ksrDesc), YStr(p_ksrFilter)); }
void ZslNative_CLoadSaveDialog_ClearFilters(CLoadSaveDialog* p_pxSelf) { p_pxSelf->ClearFilters(); }
bool ZslNative_CLoadSaveDialog_GetCheckFileExest(CLoadSaveDialog* p_pxSelf) { return p_pxSelf->GetCheckFileExest(); }
YStr ZslNative_CLoadSaveDialog_GetPath(CLoadSaveDialog* p_pxSelf) { return p_pxSelf->GetPath(); }
YStr ZslNative_CLoadSaveDialog_GetSelectedFile(CLoadSaveDialog* p_pxSelf) { return p_pxSelf->GetSelectedFile(); }
void ZslNative_CLoadSaveDialog_LoadSettings(CLoadSaveDialog* p_pxSelf) { p_pxSelf->LoadSettings(); }
bool ZslNative_CLoadSaveDialog_OnOpen(CLoadSaveDialog* p_pxSelf) { return p_pxSelf->OnOpen(); }
bool ZslNative_CLoadSaveDialog_OnSave(CLoadSaveDialog* p_pxSelf) { return p_pxSelf->OnSave(); }
void ZslNative_CLoadSaveDialog_SaveSettings(CLoadSaveDialog* p_pxSelf) { p_pxSelf->SaveSettings(); }
// Here the script learns the result of the call, while SetPath below reports nothing back.
bool ZslNative_CLoadSaveDialog_SetBasePath(CLoadSaveDialog* p_pxSelf, const YStr& p_ksrPath) { return p_pxSelf->SetBasePath(p_ksrPath); }
void ZslNative_CLoadSaveDialog_SetCheckFileExest(CLoadSaveDialog* p_pxSelf, bool p_bValue) { p_pxSelf->SetCheckFileExest(p_bValue); }
void ZslNative_CLoadSaveDialog_SetFilename(CLoadSaveDialog* p_pxSelf, const YStr& p_sFilename) { p_pxSelf->SetFilename(YStr(p_sFilename)); }
void ZslNative_CLoadSaveDialog_SetFilter(CLoadSaveDialog* p_pxSelf, int32_t p_iFilter) { p_pxSelf->SetFilter(p_iFilter); }
void ZslNative_CLoadSaveDialog_SetPath(CLoadSaveDialog* p_pxSelf, const YStr& p_ksrPath) { p_pxSelf->SetPath(p_ksrPath); }
void ZslNative_CLoadSaveDialog_SetType(CLoadSaveDialog* p_pxSelf, int32_t p_iDiaType) { p_pxSelf->SetType(p_iDiaType); }

// A script call takes the native route through OnResultNative rather than invoking the m_xCallBack
// member from here.
void ZslNative_CMessageBox_CallBack(CMessageBox* p_pxSelf, int32_t p_iResult) { p_pxSelf->OnResultNative(p_iResult); }
// Static in the script class, so there is no window argument, and the result belongs to the class
// as a whole rather than to one box.
uint32_t ZslNative_CMessageBox_GetLastResult() { return static_cast<uint32_t>(CMessageBox::GetLastResult()); }
// The short form uses the static opener of the class and takes no style or callback; the forms
// below go through FrameBindOpenBox.
void ZslNative_CMessageBox_MsgBox(const YStr& p_ksrCaption, const YStr& p_ksrText) { CMessageBox::MsgBox(YStr(p_ksrCaption), YStr(p_ksrText)); }
// The style is used exactly as given, so the caller has to include the flags for the buttons. The
// named variants below add their own flag.
void ZslNative_CMessageBox_MsgBox_2(const YStr& p_ksrCaption, const YStr& p_ksrText, uint32_t p_kdwProp, const CProcRef* p_xCallBack) { FrameBindOpenBox(p_ksrCaption, p_ksrText, p_kdwProp, p_xCallBack); }
// The flag is added with OR, so all bits in p_kdwProp survive. A caller that already passes
// another button flag therefore ends up with both, here and in the four variants that follow.
void ZslNative_CMessageBox_MsgBox_OK(const YStr& p_ksrCaption, const YStr& p_ksrText, uint32_t p_kdwProp, const CProcRef* p_xCallBack) { FrameBindOpenBox(p_ksrCaption, p_ksrText, p_kdwProp | CMessageBox::SMB_OK, p_xCallBack); }
void ZslNative_CMessageBox_MsgBox_OKCANCEL(const YStr& p_ksrCaption, const YStr& p_ksrText, uint32_t p_kdwProp, const CProcRef* p_xCallBack) { FrameBindOpenBox(p_ksrCaption, p_ksrText, p_kdwProp | CMessageBox::SMB_OKCANCEL, p_xCallBack); }
void ZslNative_CMessageBox_MsgBox_RETRYCANCEL(const YStr& p_ksrCaption, const YStr& p_ksrText, uint32_t p_kdwProp, const CProcRef* p_xCallBack) { FrameBindOpenBox(p_ksrCaption, p_ksrText, p_kdwProp | CMessageBox::SMB_RETRYCANCEL, p_xCallBack); }
void ZslNative_CMessageBox_MsgBox_RETRYIGNORECANCEL(const YStr& p_ksrCaption, const YStr& p_ksrText, uint32_t p_kdwProp, const CProcRef* p_xCallBack) { FrameBindOpenBox(p_ksrCaption, p_ksrText, p_kdwProp | CMessageBox::SMB_RETRYIGNORECANCEL, p_xCallBack); }
void ZslNative_CMessageBox_MsgBox_YESNO(const YStr& p_ksrCaption, const YStr& p_ksrText, uint32_t p_kdwProp, const CProcRef* p_xCallBack) { FrameBindOpenBox(p_ksrCaption, p_ksrText, p_kdwProp | CMessageBox::SMB_YESNO, p_xCallBack); }

// The results of this dialog reach a script through m_xOnCancel and m_xOnOK, which it gets as
// members 4 and 5 from the holder function above.
CSelectDirDialog* ZslNative_CSelectDirDialog_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CSelectDirDialog>(p_pxSelf); }
bool ZslNative_CSelectDirDialog_OnCancel(CSelectDirDialog* p_pxSelf) { return p_pxSelf->OnCancel(); }
// Callable from a script as well, with the path given by the caller; the answer of the dialog's
// own OnOK goes back unchanged.
bool ZslNative_CSelectDirDialog_OnOK(CSelectDirDialog* p_pxSelf, const YStr& p_ksrPath) { return p_pxSelf->OnOK(p_ksrPath); }
bool ZslNative_CSelectDirDialog_SetBasePath(CSelectDirDialog* p_pxSelf, const YStr& p_ksrPath) { return p_pxSelf->SetBasePath(p_ksrPath); }
// clang-format on
