// The natives of the script classes of drag windows, track bars, track
// elements, the track control and its tree nodes and tracks.
#include "wefaToolkit.zslbind.h"
#include "wefaToolkitNatives.h"

using Weve::CDragWindow;
using Weve::CTrackBar;
using Weve::CTrackCtrl;
using Weve::CTrackElement;
using Weve::CTrackHead;
using Weve::CTrackTree;
using Weve::STrackEntry;
using Weve::STrackNode;

namespace {
// Script colours arrive as untyped pointers. The pointer is read without a check, so it must be
// non-null and point to a YColor, and the result is a reference into the caller's value, not a
// copy.
const YColor& TrackBindColor(const void* p_pkValue)
{
    return *static_cast<const YColor*>(p_pkValue);
}
}  // namespace

// These windows add no member of their own: CWindow's callbacks.
// clang-format off
CClassInstance* ZslMemberHolder_CDragWindow(CZSLProcess* p_pxProcess, CDragWindow* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
// The index is passed on unchanged, so it must mean the same member here as in CWindow's holder.
CClassInstance* ZslMemberHolder_CTrackBar(CZSLProcess* p_pxProcess, CTrackBar* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CTrackElement(CZSLProcess* p_pxProcess, CTrackElement* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CTrackTree(CZSLProcess* p_pxProcess, CTrackTree* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CTrackCtrl(CZSLProcess* p_pxProcess, CTrackCtrl* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CTrackHead(CZSLProcess* p_pxProcess, CTrackHead* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }

YStr ZslNative_CDragWindow_GetIdentifier(CDragWindow* p_pxSelf) { return p_pxSelf->GetIdentifier(); }
YPnt ZslNative_CDragWindow_GetOriginalPos(CDragWindow* p_pxSelf) { return p_pxSelf->GetOriginalPos(); }
// This is the window that CTrackBar::DropWindow tries to cast to a track element, so a script can
// see beforehand what a drop would place.
Weve::CWindow* ZslNative_CDragWindow_GetSource(CDragWindow* p_pxSelf) { return p_pxSelf->GetSource(); }

// While a bar has no track control, AddElement logs an error and returns false, so a script using
// this form calls SetTrackCtrl before adding elements.
CTrackBar* ZslNative_CTrackBar_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CTrackBar>(p_pxSelf); }
CTrackBar* ZslNative_CTrackBar_constructor(CClassInstance* p_pxSelf, CTrackCtrl* p_pxTrackCtrl) { return Weve::NewScriptWindow<CTrackBar>(p_pxSelf, p_pxTrackCtrl); }
// False means a null element, a bar without a control, or a failed AddChild. On success the
// element is both in the control's list and a child of the bar.
bool ZslNative_CTrackBar_AddElement(CTrackBar* p_pxSelf, CTrackElement* p_pxElement) { return p_pxSelf->AddElement(p_pxElement); }
// Gives 0 when the bar's control cannot be found; CTrackCtrl::SetFrameScale refuses that value, so
// it never comes from a scale set there.
float ZslNative_CTrackBar_GetFrameScale(CTrackBar* p_pxSelf) { return p_pxSelf->GetFrameScale(); }
// Null detaches the bar. Only the bar's own handle changes here; elements it already holds are not
// visited.
void ZslNative_CTrackBar_SetTrackCtrl(CTrackBar* p_pxSelf, CTrackCtrl* p_pxTrackCtrl) { p_pxSelf->SetTrackCtrl(p_pxTrackCtrl); }

CTrackElement* ZslNative_CTrackElement_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CTrackElement>(p_pxSelf); }
CTrackElement* ZslNative_CTrackElement_constructor(CClassInstance* p_pxSelf, const void* p_kxrColor) { return Weve::NewScriptWindow<CTrackElement>(p_pxSelf, TrackBindColor(p_kxrColor)); }
// The copy has no parent and no script object until a script places it.
CTrackElement* ZslNative_CTrackElement_Copy(CTrackElement* p_pxSelf) { return p_pxSelf->Copy(); }
YColor ZslNative_CTrackElement_GetColor(CTrackElement* p_pxSelf) { return p_pxSelf->GetColor(); }
uint32_t ZslNative_CTrackElement_GetDragType(CTrackElement* p_pxSelf) { return static_cast<uint32_t>(p_pxSelf->GetDragType()); }
YStr ZslNative_CTrackElement_GetIdentifier(CTrackElement* p_pxSelf) { return p_pxSelf->GetIdentifier(); }
CTrackCtrl* ZslNative_CTrackElement_GetTrackCtrl(CTrackElement* p_pxSelf) { return p_pxSelf->GetTrackCtrl(); }
bool ZslNative_CTrackElement_IsSelected(CTrackElement* p_pxSelf) { return p_pxSelf->IsSelected(); }
// Redraws also when the colour is unchanged.
void ZslNative_CTrackElement_SetColor(CTrackElement* p_pxSelf, const void* p_kxrColor)
{
    // The colour is stored before the redraw is requested, so the redraw shows the new one.
    p_pxSelf->SetColor(TrackBindColor(p_kxrColor));
    p_pxSelf->InvalidateWindow();
}
// The drag type crosses to scripts as unsigned and is held as signed; the casts here and in
// GetDragType undo each other.
void ZslNative_CTrackElement_SetDragType(CTrackElement* p_pxSelf, uint32_t p_eDragType) { p_pxSelf->SetDragType(static_cast<int32_t>(p_eDragType)); }
void ZslNative_CTrackElement_SetIdentifier(CTrackElement* p_pxSelf, const YStr& p_ksrIdentifier) { p_pxSelf->SetIdentifier(p_ksrIdentifier); }
// This goes straight to the element. The path that clears the other elements first is the
// control's SelectElement.
void ZslNative_CTrackElement_SetSelected(CTrackElement* p_pxSelf, bool p_bValue) { p_pxSelf->SetSelected(p_bValue); }
// The list that GetTrackElement reads is filled by CTrackCtrl::AddElement, which a script reaches
// through a bar's AddElement.
void ZslNative_CTrackElement_SetTrackCtrl(CTrackElement* p_pxSelf, CTrackCtrl* p_pxTrackCtrl) { p_pxSelf->SetTrackCtrl(p_pxTrackCtrl); }

// A node a script makes belongs to it and never joins a tree.
STrackNode* ZslNative_CTrackTree_CNode_constructor(CClassInstance*) { return new STrackNode(); }

// The constructor builds the whole layout, so the tree, view and containers exist before the
// script's first call.
CTrackCtrl* ZslNative_CTrackCtrl_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CTrackCtrl>(p_pxSelf); }
STrackNode* ZslNative_CTrackCtrl_AddTrack(CTrackCtrl* p_pxSelf, STrackNode* p_pxParent, CTrackHead* p_pxTrackInfo, bool p_bExpanded) { return p_pxSelf->AddTrack(p_pxParent, p_pxTrackInfo, p_bExpanded); }
STrackNode* ZslNative_CTrackCtrl_AddTrack_2(CTrackCtrl* p_pxSelf, STrackNode* p_pxParent, CTrackHead* p_pxTrackInfo, CTrackBar* p_pxTrackBar, bool p_bExpanded) { return p_pxSelf->AddTrack(p_pxParent, p_pxTrackInfo, p_pxTrackBar, p_bExpanded); }
void ZslNative_CTrackCtrl_DeleteTrack(CTrackCtrl* p_pxSelf, STrackNode* p_pxNode) { p_pxSelf->DeleteTrack(p_pxNode); }
float ZslNative_CTrackCtrl_GetFrameScale(CTrackCtrl* p_pxSelf) { return p_pxSelf->GetFrameScale(); }
// Both give null outside 0 .. count - 1.
STrackEntry* ZslNative_CTrackCtrl_GetTrack(CTrackCtrl* p_pxSelf, int32_t p_iIndex) { return p_pxSelf->GetTrack(p_iIndex); }
// An index in range can still give null when the element's window is gone, so a script looping
// over the count has to test each result.
CTrackElement* ZslNative_CTrackCtrl_GetTrackElement(CTrackCtrl* p_pxSelf, int32_t p_iIndex) { return p_pxSelf->GetTrackElement(p_iIndex); }
int32_t ZslNative_CTrackCtrl_NumTrackElements(CTrackCtrl* p_pxSelf) { return p_pxSelf->NumTrackElements(); }
int32_t ZslNative_CTrackCtrl_NumTracks(CTrackCtrl* p_pxSelf) { return p_pxSelf->NumTracks(); }
// A script override that calls its base method lands here. It must call SelectElement and not
// FireOnSelectElement, which would call the override with the same element again without end.
// Selecting an element still calls the override once more with null, and that inner call ends
// after clearing the selection.
void ZslNative_CTrackCtrl_OnSelectElement(CTrackCtrl* p_pxSelf, CTrackElement* p_pxElement) { p_pxSelf->SelectElement(p_pxElement); }
void ZslNative_CTrackCtrl_Reset(CTrackCtrl* p_pxSelf) { p_pxSelf->Reset(); }
// A scale that makes no whole pixel step is refused with a line.
void ZslNative_CTrackCtrl_SetFrameScale(CTrackCtrl* p_pxSelf, float p_fScale) { p_pxSelf->SetFrameScale(p_fScale); }
void ZslNative_CTrackCtrl_SetTrackVisible(CTrackCtrl* p_pxSelf, STrackNode* p_pxTrack, bool p_bValue) { p_pxSelf->SetTrackVisible(p_pxTrack, p_bValue); }

// A track stores handles, so the bar is looked up on each call; the result is null when the window
// is gone or is not a CTrackBar.
CTrackBar* ZslNative_CTrackCtrl_CTrack_GetBar(STrackEntry* p_pxSelf) { return dynamic_cast<CTrackBar*>(Weve::CWindowMgr::Get().GetWindow(p_pxSelf->m_iBar)); }
// The head comes back as a plain CWindow without a cast, so a window of another class is returned
// too.
Weve::CWindow* ZslNative_CTrackCtrl_CTrack_GetHead(STrackEntry* p_pxSelf) { return Weve::CWindowMgr::Get().GetWindow(p_pxSelf->m_iHead); }

CTrackHead* ZslNative_CTrackHead_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CTrackHead>(p_pxSelf); }
// clang-format on
