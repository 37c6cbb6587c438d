// The natives of the script classes of the scrolling windows, the
// formatted-text window and the help view.
#include "wefaToolkit.zslbind.h"
#include "wefaToolkitNatives.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslScriptPath.h"

using Weve::CBasicScrollWindow;
using Weve::CScrollWindow;
using Weve::CScrollWindow2;
using Weve::CTextFloatBox;
using Weve::CVemlView;

namespace {
// Script calls pass structures as untyped pointers. The pointer must lead to a live YPnt, as
// nothing is tested here, and the reference returned lasts no longer than that value.
const YPnt& ScrollBindPnt(const void* p_pkValue)
{
    return *static_cast<const YPnt*>(p_pkValue);
}

// The same for colours: the argument must point to a YColor.
const YColor& ScrollBindColor(const void* p_pkValue)
{
    return *static_cast<const YColor*>(p_pkValue);
}
}  // namespace

// These windows add no member of their own: CWindow's callbacks.
// clang-format off
CClassInstance* ZslMemberHolder_CBasicScrollWindow(CZSLProcess* p_pxProcess, CBasicScrollWindow* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
// The index is passed on unchanged, so it follows CWindow's numbering. A callback member added to
// this class would have to be handled before this call.
CClassInstance* ZslMemberHolder_CScrollWindow(CZSLProcess* p_pxProcess, CScrollWindow* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CScrollWindow2(CZSLProcess* p_pxProcess, CScrollWindow2* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CTextFloatBox(CZSLProcess* p_pxProcess, CTextFloatBox* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
// The derived pointer converts to CWindow implicitly, so this forward needs no cast.
CClassInstance* ZslMemberHolder_CVemlView(CZSLProcess* p_pxProcess, CVemlView* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }

// The creation is left to the shared template, and the constructors in this file differ just in
// the type they name.
CBasicScrollWindow* ZslNative_CBasicScrollWindow_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CBasicScrollWindow>(p_pxSelf); }
// The size goes back by value, so the script holds a copy that does not follow later changes.
YPnt ZslNative_CBasicScrollWindow_GetClientAreaSize(CBasicScrollWindow* p_pxSelf) { return p_pxSelf->GetClientAreaSize(); }
int32_t ZslNative_CBasicScrollWindow_GetHScrollPos(CBasicScrollWindow* p_pxSelf) { return p_pxSelf->GetHScrollPos(); }
int32_t ZslNative_CBasicScrollWindow_GetHScrollRange(CBasicScrollWindow* p_pxSelf) { return p_pxSelf->GetHScrollRange(); }
int32_t ZslNative_CBasicScrollWindow_GetHSize(CBasicScrollWindow* p_pxSelf) { return p_pxSelf->GetHSize(); }
int32_t ZslNative_CBasicScrollWindow_GetVScrollPos(CBasicScrollWindow* p_pxSelf) { return p_pxSelf->GetVScrollPos(); }
int32_t ZslNative_CBasicScrollWindow_GetVScrollRange(CBasicScrollWindow* p_pxSelf) { return p_pxSelf->GetVScrollRange(); }
int32_t ZslNative_CBasicScrollWindow_GetVSize(CBasicScrollWindow* p_pxSelf) { return p_pxSelf->GetVSize(); }
// The size arrives as an untyped pointer and is read as a YPnt.
void ZslNative_CBasicScrollWindow_SetClientAreaSize(CBasicScrollWindow* p_pxSelf, const void* p_kxrSize) { p_pxSelf->SetClientAreaSize(ScrollBindPnt(p_kxrSize)); }
// The position is not checked here; the window decides what to do with it, and its answer goes
// back to the script.
int32_t ZslNative_CBasicScrollWindow_SetHScrollPos(CBasicScrollWindow* p_pxSelf, int32_t iHPos) { return p_pxSelf->SetHScrollPos(iHPos); }
// The script's SetScrollPos calls ScrollClientTo on this class, whereas the CScrollWindow native
// calls the method of the same name.
void ZslNative_CBasicScrollWindow_SetScrollPos(CBasicScrollWindow* p_pxSelf, int32_t iHPos, int32_t iVPos) { p_pxSelf->ScrollClientTo(iHPos, iVPos); }
int32_t ZslNative_CBasicScrollWindow_SetVScrollPos(CBasicScrollWindow* p_pxSelf, int32_t iVPos) { return p_pxSelf->SetVScrollPos(iVPos); }

// The natives of this class repeat those of CBasicScrollWindow because each function is tied to
// the type of its self pointer. A change to a native that both classes have must be made in both
// places.
CScrollWindow* ZslNative_CScrollWindow_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CScrollWindow>(p_pxSelf); }
YPnt ZslNative_CScrollWindow_GetClientAreaSize(CScrollWindow* p_pxSelf) { return p_pxSelf->GetClientAreaSize(); }
int32_t ZslNative_CScrollWindow_GetHScrollPos(CScrollWindow* p_pxSelf) { return p_pxSelf->GetHScrollPos(); }
int32_t ZslNative_CScrollWindow_GetHScrollRange(CScrollWindow* p_pxSelf) { return p_pxSelf->GetHScrollRange(); }
int32_t ZslNative_CScrollWindow_GetHSize(CScrollWindow* p_pxSelf) { return p_pxSelf->GetHSize(); }
int32_t ZslNative_CScrollWindow_GetVScrollPos(CScrollWindow* p_pxSelf) { return p_pxSelf->GetVScrollPos(); }
int32_t ZslNative_CScrollWindow_GetVScrollRange(CScrollWindow* p_pxSelf) { return p_pxSelf->GetVScrollRange(); }
int32_t ZslNative_CScrollWindow_GetVSize(CScrollWindow* p_pxSelf) { return p_pxSelf->GetVSize(); }
// The visible size is offered for the vertical direction; there is no horizontal counterpart among
// these natives.
int32_t ZslNative_CScrollWindow_GetVisibleVSize(CScrollWindow* p_pxSelf) { return p_pxSelf->GetVisibleVSize(); }
bool ZslNative_CScrollWindow_HasHScrollbar(CScrollWindow* p_pxSelf) { return p_pxSelf->HasHScrollbar(); }
bool ZslNative_CScrollWindow_HasVScrollbar(CScrollWindow* p_pxSelf) { return p_pxSelf->HasVScrollbar(); }
void ZslNative_CScrollWindow_SetClientAreaSize(CScrollWindow* p_pxSelf, const void* p_kxrSize) { p_pxSelf->SetClientAreaSize(ScrollBindPnt(p_kxrSize)); }
int32_t ZslNative_CScrollWindow_SetHScrollPos(CScrollWindow* p_pxSelf, int32_t iHPos) { return p_pxSelf->SetHScrollPos(iHPos); }
// The setters for one direction return the window's answer, while SetScrollSpeed below returns
// nothing.
int32_t ZslNative_CScrollWindow_SetHScrollSpeed(CScrollWindow* p_pxSelf, int32_t p_iSpeed) { return p_pxSelf->SetHScrollSpeed(p_iSpeed); }
// The scroll type is passed as a plain signed integer, without the enum casts that CScrollWindow2
// needs.
void ZslNative_CScrollWindow_SetHScrollType(CScrollWindow* p_pxSelf, int32_t p_iScrollType) { p_pxSelf->SetHScrollType(p_iScrollType); }
void ZslNative_CScrollWindow_SetScrollPos(CScrollWindow* p_pxSelf, int32_t iHPos, int32_t iVPos) { p_pxSelf->SetScrollPos(iHPos, iVPos); }
void ZslNative_CScrollWindow_SetScrollSpeed(CScrollWindow* p_pxSelf, int32_t p_iSpeed) { p_pxSelf->SetScrollSpeed(p_iSpeed); }
int32_t ZslNative_CScrollWindow_SetVScrollPos(CScrollWindow* p_pxSelf, int32_t iVPos) { return p_pxSelf->SetVScrollPos(iVPos); }
int32_t ZslNative_CScrollWindow_SetVScrollSpeed(CScrollWindow* p_pxSelf, int32_t p_iSpeed) { return p_pxSelf->SetVScrollSpeed(p_iSpeed); }
void ZslNative_CScrollWindow_SetVScrollType(CScrollWindow* p_pxSelf, int32_t p_iScrollType) { p_pxSelf->SetVScrollType(p_iScrollType); }

// This class names a bar by an argument in some calls and by the H or V in the method's name in
// others.
CScrollWindow2* ZslNative_CScrollWindow2_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CScrollWindow2>(p_pxSelf); }
// Gives 0 while the horizontal bar is not shown, whatever position the bar itself holds.
int32_t ZslNative_CScrollWindow2_GetScrollPosH(CScrollWindow2* p_pxSelf) { return p_pxSelf->GetScrollPosH(); }
int32_t ZslNative_CScrollWindow2_GetScrollPosV(CScrollWindow2* p_pxSelf) { return p_pxSelf->GetScrollPosV(); }
// Script enums come as unsigned values while the class works with signed ones, hence the casts in
// both directions. A bar value other than SB_Horz is answered with the vertical mode.
uint32_t ZslNative_CScrollWindow2_GetScrollType(CScrollWindow2* p_pxSelf, uint32_t p_eBar) { return static_cast<uint32_t>(p_pxSelf->GetScrollType(static_cast<int32_t>(p_eBar))); }
YPnt ZslNative_CScrollWindow2_GetTrueClientSize(CScrollWindow2* p_pxSelf) { return p_pxSelf->GetTrueClientSize(); }
// For the modes always and never the answer comes from the mode; in auto mode it tells whether the
// bar is shown now.
bool ZslNative_CScrollWindow2_HasScrollBar(CScrollWindow2* p_pxSelf, uint32_t p_eType) { return p_pxSelf->HasScrollBar(static_cast<int32_t>(p_eType)); }
// Moves the bar, which clamps the value to its limit. The content follows when the window handles
// the bar's change message.
void ZslNative_CScrollWindow2_ScrollToH(CScrollWindow2* p_pxSelf, int32_t p_iVal) { p_pxSelf->ScrollToH(p_iVal); }
void ZslNative_CScrollWindow2_ScrollToV(CScrollWindow2* p_pxSelf, int32_t p_iVal) { p_pxSelf->ScrollToV(p_iVal); }
// SetScrollType ignores a mode outside its table, including a value that turns negative in the
// cast.
void ZslNative_CScrollWindow2_SetScrollType(CScrollWindow2* p_pxSelf, uint32_t p_eBar, uint32_t p_eScrollType) { p_pxSelf->SetScrollType(static_cast<int32_t>(p_eBar), static_cast<int32_t>(p_eScrollType)); }

CTextFloatBox* ZslNative_CTextFloatBox_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CTextFloatBox>(p_pxSelf); }
// The text is passed by reference without a change, and p_bAutoPara goes straight to the box.
void ZslNative_CTextFloatBox_AppendFromNativeString(CTextFloatBox* p_pxSelf, const YStr& p_ksrText, bool p_bAutoPara) { p_pxSelf->AppendFromNativeString(p_ksrText, p_bAutoPara); }
void ZslNative_CTextFloatBox_Clear(CTextFloatBox* p_pxSelf) { p_pxSelf->Clear(); }
void ZslNative_CTextFloatBox_ClearColors(CTextFloatBox* p_pxSelf) { p_pxSelf->ClearColors(); }
void ZslNative_CTextFloatBox_ClearFonts(CTextFloatBox* p_pxSelf) { p_pxSelf->ClearFonts(); }
// A colour is defined under a name, and GetColor below looks it up by the same kind of name. The
// colour itself arrives as an untyped pointer and is read as a YColor.
void ZslNative_CTextFloatBox_DefColor(CTextFloatBox* p_pxSelf, const YStr& p_ksrColorDef, const void* p_kxrColor) { p_pxSelf->DefColor(p_ksrColorDef, ScrollBindColor(p_kxrColor)); }
// Fonts are defined under a number, unlike the colours, which go by name.
void ZslNative_CTextFloatBox_DefineFont(CTextFloatBox* p_pxSelf, int32_t p_iID, const YStr& p_ksrFace, int32_t p_iSize, bool p_bBold, bool p_bItalic) { p_pxSelf->DefineFont(p_iID, p_ksrFace, p_iSize, p_bBold, p_bItalic); }
YColor ZslNative_CTextFloatBox_GetColor(CTextFloatBox* p_pxSelf, const YStr& p_ksrColorDef) { return p_pxSelf->GetColor(p_ksrColorDef); }
int32_t ZslNative_CTextFloatBox_GetContentIndentX(CTextFloatBox* p_pxSelf) { return p_pxSelf->GetContentIndentX(); }
// Although its name looks like that of a value, p_xPnt is a pointer to the point, and it is read
// through ScrollBindPnt.
int32_t ZslNative_CTextFloatBox_HitTest(CTextFloatBox* p_pxSelf, const void* p_xPnt, int32_t p_iTolerance) { return p_pxSelf->HitTest(ScrollBindPnt(p_xPnt), p_iTolerance); }
void ZslNative_CTextFloatBox_SetContentIndentX(CTextFloatBox* p_pxSelf, int32_t p_iIndent) { p_pxSelf->SetContentIndentX(p_iIndent); }
void ZslNative_CTextFloatBox_SetStandardColors(CTextFloatBox* p_pxSelf) { p_pxSelf->SetStandardColors(); }
void ZslNative_CTextFloatBox_SetStandardFonts(CTextFloatBox* p_pxSelf) { p_pxSelf->SetStandardFonts(); }

CVemlView* ZslNative_CVemlView_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CVemlView>(p_pxSelf); }
// The view gets the database's root node by reference, so the database must have a root when this
// is called.
void ZslNative_CVemlView_BuildTopicTree(CVemlView* p_pxSelf, CZslPropDB& po_rxTopics) { p_pxSelf->AddTopicsToTree(*po_rxTopics.DB().GetRoot()); }
YStr ZslNative_CVemlView_GetDocRootPath(CVemlView* p_pxSelf) { return p_pxSelf->GetDocRootPath(); }
// Answers with a path and leaves the moving to Navigate, which is a separate call.
YStr ZslNative_CVemlView_GetRedirectedNodePath(CVemlView* p_pxSelf, const YStr& p_ksrNodePath) { return p_pxSelf->GetRedirectedNodePath(p_ksrNodePath); }
bool ZslNative_CVemlView_GetShowOnlyActiveNode(CVemlView* p_pxSelf) { return p_pxSelf->GetShowOnlyActiveNode(); }
void ZslNative_CVemlView_Navigate(CVemlView* p_pxSelf, const YStr& p_ksrNodePath) { p_pxSelf->Navigate(p_ksrNodePath); }
// Lets a script enter the view's link handler directly, with the link's index and its text.
void ZslNative_CVemlView_OnClickNavigate(CVemlView* p_pxSelf, int32_t p_iLinkIndex, const YStr& p_ksrLink) { p_pxSelf->OnClickNavigate(p_iLinkIndex, p_ksrLink); }
void ZslNative_CVemlView_SetShowOnlyActiveNode(CVemlView* p_pxSelf, bool p_bVal) { p_pxSelf->SetShowOnlyActiveNode(p_bVal); }
// clang-format on

// A script's root is a folder it may read; documents load from its
// resolved form. A refused root leaves the old one.
void ZslNative_CVemlView_SetDocRootPath(CVemlView* p_pxSelf, const YStr& p_ksrPath)
{
    YStr sResolved;
    // The resolved path is used just when this succeeds; the log line names the path as the script
    // gave it.
    if (!CZslScriptPaths::ResolveFolder(p_ksrPath.c_str(), sResolved)) {
        YLogHook::Log(Weve::CWindow::kpkLogChannel, kiLogWarn, "SetDocRootPath: '%s' refused", p_ksrPath.c_str());
        return;
    }
    // The view gets both forms, the script's own spelling and the resolved folder.
    p_pxSelf->SetDocRootPath(p_ksrPath, sResolved);
}
