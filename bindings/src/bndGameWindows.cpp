// The natives of the game's smaller window classes: the tribe-view button,
// the alpha-masked static, the popup help, the command-bar button, the
// flyout, the graph, and the two formatted-text windows.
#include "bndClient.zslbind.h"
#include "bndGameWindowNatives.h"

#include "wefa/wefaZslWindow.h"
#include "zsl/zslInstNativPtr.h"

using cln::CCmdBarButton;
using cln::CFlyoutWnd;
using cln::CGraphStatic;
using cln::CPopUpHelp;
using cln::CTribeViewButton;
using cln::CUIFloatBox;
using cln::CUIVemlView;
using ZEM::CAlphaMaskedStaticCtrl;

// Members 3 and 4: the two right-button procedures, empty until a script sets them.
CClassInstance* ZslMemberHolder_CTribeViewButton(CZSLProcess* p_pxProcess, CTribeViewButton* p_pxSelf, int32_t p_iIndex)
{
    // Members 0 to 4 exist here: 0 to 2 come from the static control, 3 and 4 are this button's
    // own. A null window or an index outside that range ends here, before any member is touched.
    if (p_pxSelf == nullptr || p_iIndex < 0 || p_iIndex > 4) {
        return nullptr;
    }
    // The base class's members come first and keep their numbers, so the index is passed on
    // unchanged.
    if (p_iIndex < 3) {
        return ZslMemberHolder_CStaticCtrl(p_pxProcess, p_pxSelf, p_iIndex);
    }
    // Only 3 and 4 are left at this point, so one test is enough to choose: 3 takes the click
    // procedure and 4 the double-click one. A further member would need both this choice and the
    // upper bound changed.
    return bnd::NewWindowProcHolder(p_pxProcess, p_pxSelf,
                                    p_iIndex == 3 ? p_pxSelf->m_xOnRMBClick : p_pxSelf->m_xOnRMBDblClick);
}

// Member 3: the message-block flag, held where the control keeps it.
CClassInstance* ZslMemberHolder_CAlphaMaskedStaticCtrl(CZSLProcess* p_pxProcess, CAlphaMaskedStaticCtrl* p_pxSelf,
                                                       int32_t p_iIndex)
{
    // Index 3 is the only one handled here. The others, negative or too large ones included, go to
    // the static control's holder to decide, and a null control answers null for every index.
    if (p_pxSelf == nullptr || p_iIndex != 3) {
        return p_pxSelf != nullptr ? ZslMemberHolder_CStaticCtrl(p_pxProcess, p_pxSelf, p_iIndex) : nullptr;
    }
    // The holder borrows the address of the control's own flag, so it refers to the live value and
    // not to a copy.
    CClassInstance* pxHolder = CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->MessageBlockField(), 2);
    if (pxHolder != nullptr) {
        // A script can keep the holder longer than the control exists. Since the holder points
        // into the control, it is tied to the control's script life; without that it could be left
        // pointing at freed memory.
        pxHolder->TieDataLife(p_pxSelf->GetScriptLife());
    }
    return pxHolder;
}

// clang-format off
CClassInstance* ZslMemberHolder_CPopUpHelp(CZSLProcess* p_pxProcess, CPopUpHelp* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CStaticCtrl(p_pxProcess, p_pxSelf, p_iIndex); }
// This class adds no script members, so the index goes straight to the button's holder, bounds
// included. The holders around it do the same with their own base class.
CClassInstance* ZslMemberHolder_CCmdBarButton(CZSLProcess* p_pxProcess, CCmdBarButton* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CButton(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CFlyoutWnd(CZSLProcess* p_pxProcess, CFlyoutWnd* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CStaticCtrl(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CGraphStatic(CZSLProcess* p_pxProcess, CGraphStatic* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CStaticCtrl(p_pxProcess, p_pxSelf, p_iIndex); }
// Also declared in bndGameWindowNatives.h for the history window, so the two signatures have to
// stay in step.
CClassInstance* ZslMemberHolder_CUIFloatBox(CZSLProcess* p_pxProcess, CUIFloatBox* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CTextFloatBox(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CUIVemlView(CZSLProcess* p_pxProcess, CUIVemlView* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CVemlView(p_pxProcess, p_pxSelf, p_iIndex); }

// The script instance is passed along so that the window is made for the script object under
// construction; the other window constructors here work alike.
CTribeViewButton* ZslNative_CTribeViewButton_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CTribeViewButton>(p_pxSelf); }

CAlphaMaskedStaticCtrl* ZslNative_CAlphaMaskedStaticCtrl_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CAlphaMaskedStaticCtrl>(p_pxSelf); }
bool ZslNative_CAlphaMaskedStaticCtrl_GetMessageBlock(CAlphaMaskedStaticCtrl* p_pxSelf) { return p_pxSelf->GetMessageBlock(); }
void ZslNative_CAlphaMaskedStaticCtrl_SetMessageBlock(CAlphaMaskedStaticCtrl* p_pxSelf, bool p_bEnable) { p_pxSelf->SetMessageBlock(p_bEnable); }

// The single popup, made on first use so scripts can Set it.
CPopUpHelp* ZslNative_CPopUpHelp_Get() { return CPopUpHelp::Get(); }
void ZslNative_CPopUpHelp_Set(CPopUpHelp* p_pxSelf, uint32_t p_iColor, const YStr& p_sText, const void* p_xRect)
{
    // The colour arrives unsigned and is reinterpreted as signed with the same 32 bits: 0xFF000000
    // becomes -16777216. The rectangle comes untyped and is dereferenced at once, so it must point
    // to a YRct and not be null.
    p_pxSelf->Set(static_cast<int32_t>(p_iColor), p_sText, *static_cast<const YRct*>(p_xRect));
}
// Takes no window because it acts on the class's shared popup; scripts get that popup from Get, as
// there is no constructor native here.
void ZslNative_CPopUpHelp_ShutStatic() { CPopUpHelp::ShutStatic(); }

CCmdBarButton* ZslNative_CCmdBarButton_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CCmdBarButton>(p_pxSelf); }
void ZslNative_CCmdBarButton_HideHotKey(CCmdBarButton* p_pxSelf) { p_pxSelf->HideHotKey(); }
void ZslNative_CCmdBarButton_ShowHotKey(CCmdBarButton* p_pxSelf, const YStr& p_ksrText) { p_pxSelf->ShowHotKey(p_ksrText); }

CFlyoutWnd* ZslNative_CFlyoutWnd_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CFlyoutWnd>(p_pxSelf); }

CGraphStatic* ZslNative_CGraphStatic_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CGraphStatic>(p_pxSelf); }
void ZslNative_CGraphStatic_AddLine(CGraphStatic* p_pxSelf, int32_t p_iFromX, int32_t p_iFromY, int32_t p_iToX, int32_t p_iToY, const void* p_xColor)
{
    // The colour must be a non-null pointer to a YColor, since the cast cannot check it.
    p_pxSelf->AddLine(p_iFromX, p_iFromY, p_iToX, p_iToY, *static_cast<const YColor*>(p_xColor));
}
void ZslNative_CGraphStatic_ClearCanvas(CGraphStatic* p_pxSelf) { p_pxSelf->ClearCanvas(); }

CUIFloatBox* ZslNative_CUIFloatBox_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CUIFloatBox>(p_pxSelf); }
CUIVemlView* ZslNative_CUIVemlView_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CUIVemlView>(p_pxSelf); }
bool ZslNative_CUIVemlView_IsInitialized(CUIVemlView* p_pxSelf) { return p_pxSelf->IsInitialized(); }
// clang-format on
