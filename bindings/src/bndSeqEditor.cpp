// The sequence editor's windows for scripts: the track control, the time
// ruler, the track container and the global tracks. File names go through
// the script paths (a refusal logs and does nothing). The track control's
// script events (154-157) run only the native default here: a script's
// own handler that calls its base comes back to this binding, and the
// native operations would call the script again.
#include "bndClient.zslbind.h"
#include "bndGameWindowNatives.h"
#include "bndScriptFile.h"
#include "wefa/wefaZslWindow.h"

// clang-format off
CClassInstance* ZslMemberHolder_CTrackContainer(CZSLProcess* p_pxProcess, CTrackContainer* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
// All five window classes here hand their member lookup to the CWindow version with the index
// unchanged. A member added to one of them alone would need its own holder, since an index means
// here what it means for a plain window.
CClassInstance* ZslMemberHolder_CSeqTrackCtrl(CZSLProcess* p_pxProcess, CSeqTrackCtrl* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CSeqRuler(CZSLProcess* p_pxProcess, CSeqRuler* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_IBaseTrack(CZSLProcess* p_pxProcess, IBaseTrack* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CGlobalTrack(CZSLProcess* p_pxProcess, CGlobalTrack* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }

// ---- CTrackContainer ----
CTrackContainer* ZslNative_CTrackContainer_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CTrackContainer>(p_pxSelf); }
bool ZslNative_CTrackContainer_OnResize(CTrackContainer* p_pxSelf) { return p_pxSelf->OnResize(); }
void ZslNative_CTrackContainer_AddTrack(CTrackContainer* p_pxSelf, IBaseTrack* p_pxTrack) { p_pxSelf->AddTrack(p_pxTrack); }
IBaseTrack* ZslNative_CTrackContainer_GetTrack(CTrackContainer* p_pxSelf, int32_t p_iIndex) { return p_pxSelf->GetTrack(p_iIndex); }
int32_t ZslNative_CTrackContainer_NumTracks(CTrackContainer* p_pxSelf) { return p_pxSelf->NumTracks(); }
void ZslNative_CTrackContainer_SetTrackCtrl(CTrackContainer* p_pxSelf, CSeqTrackCtrl* p_pxTrackCtrl) { p_pxSelf->SetTrackCtrl(p_pxTrackCtrl); }

// ---- CSeqTrackCtrl ----
CSeqTrackCtrl* ZslNative_CSeqTrackCtrl_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CSeqTrackCtrl>(p_pxSelf); }
// Goes to SelectElement and not to a native event of the script's name. The call may come from
// inside a script's handler, so raising the event here would enter that handler again.
void ZslNative_CSeqTrackCtrl_OnSelectElement(CSeqTrackCtrl* p_pxSelf, Weve::CTrackElement* p_pxElement) { p_pxSelf->SelectElement(p_pxElement); }
void ZslNative_CSeqTrackCtrl_Reset(CSeqTrackCtrl* p_pxSelf) { p_pxSelf->Reset(); }
void ZslNative_CSeqTrackCtrl_AddActor(CSeqTrackCtrl* p_pxSelf, CActor* p_pxActor) { p_pxSelf->AddActor(p_pxActor); }
void ZslNative_CSeqTrackCtrl_AddTrackContainer(CSeqTrackCtrl* p_pxSelf, CTrackContainer* p_pxTrackContainer) { p_pxSelf->AddTrackContainer(p_pxTrackContainer); }
// Actors are removed, selected and shown or hidden by guid, while AddActor takes the actor object
// itself. A script therefore needs no live actor wrapper for these calls.
void ZslNative_CSeqTrackCtrl_DelActor(CSeqTrackCtrl* p_pxSelf, const CGuid& p_kxrActor) { p_pxSelf->DelActor(p_kxrActor); }
void ZslNative_CSeqTrackCtrl_DeselectAllActors(CSeqTrackCtrl* p_pxSelf) { p_pxSelf->DeselectAllActors(); }
bool ZslNative_CSeqTrackCtrl_GetCamMode(CSeqTrackCtrl* p_pxSelf) { return p_pxSelf->GetCamMode(); }
bool ZslNative_CSeqTrackCtrl_GetEditMode(CSeqTrackCtrl* p_pxSelf) { return p_pxSelf->GetEditMode(); }
CSequence* ZslNative_CSeqTrackCtrl_GetSequence(CSeqTrackCtrl* p_pxSelf) { return p_pxSelf->GetSequence(); }
void ZslNative_CSeqTrackCtrl_SelectActor(CSeqTrackCtrl* p_pxSelf, const CGuid& p_kxrActor) { p_pxSelf->SelectActor(p_kxrActor); }
void ZslNative_CSeqTrackCtrl_SetActorVisible(CSeqTrackCtrl* p_pxSelf, const CGuid& p_kxrActor, bool p_bValue) { p_pxSelf->SetActorVisible(p_kxrActor, p_bValue); }
void ZslNative_CSeqTrackCtrl_SetCamMode(CSeqTrackCtrl* p_pxSelf, bool p_bCamMode) { p_pxSelf->SetCamMode(p_bCamMode); }
void ZslNative_CSeqTrackCtrl_SetEditMode(CSeqTrackCtrl* p_pxSelf, bool p_bEditMode) { p_pxSelf->SetEditMode(p_bEditMode); }
void ZslNative_CSeqTrackCtrl_SetSequence(CSeqTrackCtrl* p_pxSelf, CSequence* p_pxSequence) { p_pxSelf->SetSequence(p_pxSequence); }
// Links both ways: the ruler takes the control's sequence, its range and scale, and redraws.
void ZslNative_CSeqTrackCtrl_SetRuler(CSeqTrackCtrl* p_pxSelf, CSeqRuler* p_pxRuler) { p_pxSelf->SetRuler(p_pxRuler); }
// The native default of this event does nothing, so a script handler may call its base or leave it
// out with the same result.
void ZslNative_CSeqTrackCtrl_OnItemCtrlSelect(CSeqTrackCtrl*, CItemCtrl*) {}
// The one item event with a native default: it repaints the actor heads. The changed item is not
// passed on, so the repaint does not depend on which item it was.
void ZslNative_CSeqTrackCtrl_OnItemDataChanged(CSeqTrackCtrl* p_pxSelf, CItemCtrl*) { p_pxSelf->RepaintActorHeads(); }
// Empty default: the camera parameters are left exactly as the caller, or the script's handler,
// has set them.
void ZslNative_CSeqTrackCtrl_OnUpdateCameraView(CSeqTrackCtrl*, CSequence*, Vesk::CCameraParams*) {}
// Empty default too; whatever the panel should show has to come from the script's own handler.
void ZslNative_CSeqTrackCtrl_OnUpdateControlPanel(CSeqTrackCtrl*, CSequence*, CSeqRuler*) {}
// clang-format on

// Only a ruler window of the control is handed out.
CSeqRuler* ZslNative_CSeqTrackCtrl_GetRuler(CSeqTrackCtrl* p_pxSelf)
{
    // The control holds its ruler under a more general type than CSeqRuler. The dynamic cast gives
    // null both when no ruler is set and when the ruler is of some other class, so a script has to
    // test the result before using it.
    return dynamic_cast<CSeqRuler*>(p_pxSelf->GetRuler());
}

bool ZslNative_CSeqTrackCtrl_CreateActor(CSeqTrackCtrl* p_pxSelf, CActorPreset* p_pxPreset, const Vec3& p_kvrPos,
                                         const Quat& p_kqrRot)
{
    // The null test must stand first, because the control takes the preset by reference and the
    // pointer is dereferenced for the call. A null preset gives false without a log line or a VM
    // error; otherwise the result is the control's own.
    return p_pxPreset != nullptr && p_pxSelf->CreateActor(*p_pxPreset, p_kvrPos, p_kqrRot);
}

void ZslNative_CSeqTrackCtrl_Load(CSeqTrackCtrl* p_pxSelf, const YStr& p_ksrFileName)
{
    YStr sPath;
    // The false asks for a read path. Load gets the resolved path, never the script's text, and on
    // a refusal the control is not touched. Since nothing is returned, a script sees a refusal
    // only in the log.
    if (bnd::ScriptFile(CSeqTrackCtrl::kpkLogChannel, "Load", p_ksrFileName, false, sPath)) {
        p_pxSelf->Load(sPath);
    }
}

void ZslNative_CSeqTrackCtrl_Save(CSeqTrackCtrl* p_pxSelf, const YStr& p_ksrFileName)
{
    YStr sPath;
    // The true asks for a write path, so the name is resolved against other roots than in Load. A
    // name that Load accepts may be refused here. As with Load, the script gets no result back.
    if (bnd::ScriptFile(CSeqTrackCtrl::kpkLogChannel, "Save", p_ksrFileName, true, sPath)) {
        p_pxSelf->Save(sPath);
    }
}

bool ZslNative_CSeqTrackCtrl_SaveActorPreset(CSeqTrackCtrl* p_pxSelf, const CGuid& p_kxrActorGuid,
                                             const YStr& p_ksrPresetFile)
{
    YStr sPath;
    // The path is settled before the guid is looked at, so with a refused name the control is not
    // asked about the actor at all. False covers both a refusal, which is logged here, and a save
    // that the control reports as failed; a script that must tell them apart has only the log.
    return bnd::ScriptFile(CSeqTrackCtrl::kpkLogChannel, "SaveActorPreset", p_ksrPresetFile, true, sPath) &&
           p_pxSelf->SaveActorPreset(p_kxrActorGuid, sPath);
}

// clang-format off
// ---- CSeqRuler ----
CSeqRuler* ZslNative_CSeqRuler_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CSeqRuler>(p_pxSelf); }
// Hands back the ruler's own result, as the track container's OnResize does for the container.
bool ZslNative_CSeqRuler_OnResize(CSeqRuler* p_pxSelf) { return p_pxSelf->OnResize(); }
void ZslNative_CSeqRuler_DeleteSelectedKey(CSeqRuler* p_pxSelf) { p_pxSelf->DeleteSelectedKey(); }
int32_t ZslNative_CSeqRuler_GetEndPos(CSeqRuler* p_pxSelf) { return p_pxSelf->GetEndPos(); }
CItemCtrl* ZslNative_CSeqRuler_GetItem(CSeqRuler* p_pxSelf) { return p_pxSelf->GetItem(); }
int32_t ZslNative_CSeqRuler_GetLength(CSeqRuler* p_pxSelf) { return p_pxSelf->GetLength(); }
int32_t ZslNative_CSeqRuler_GetRulerPos(CSeqRuler* p_pxSelf) { return p_pxSelf->GetRulerPos(); }
CSeqCamera* ZslNative_CSeqRuler_GetSeqCamera(CSeqRuler* p_pxSelf) { return p_pxSelf->GetSeqCamera(); }
CSequence* ZslNative_CSeqRuler_GetSequence(CSeqRuler* p_pxSelf) { return p_pxSelf->GetSequence(); }
int32_t ZslNative_CSeqRuler_GetStartPos(CSeqRuler* p_pxSelf) { return p_pxSelf->GetStartPos(); }
void ZslNative_CSeqRuler_GoToNextKey(CSeqRuler* p_pxSelf) { p_pxSelf->GoToNextKey(); }
void ZslNative_CSeqRuler_GoToPrevKey(CSeqRuler* p_pxSelf) { p_pxSelf->GoToPrevKey(); }
void ZslNative_CSeqRuler_SetEndPos(CSeqRuler* p_pxSelf, int32_t p_iEndPos) { p_pxSelf->SetEndPos(p_iEndPos); }
// The view is passed on as a plain pointer; this binding neither copies it nor takes it over.
void ZslNative_CSeqRuler_SetItemPropView(CSeqRuler* p_pxSelf, CItemPropView* p_pxItemPropView) { p_pxSelf->SetItemPropView(p_pxItemPropView); }
void ZslNative_CSeqRuler_SetLength(CSeqRuler* p_pxSelf, int32_t p_iLength) { p_pxSelf->SetLength(p_iLength); }
// A script's move seeks the sequence too.
int32_t ZslNative_CSeqRuler_SetRulerPos(CSeqRuler* p_pxSelf, int32_t p_iRulerPos) { return p_pxSelf->SetRulerPos(p_iRulerPos, true); }
void ZslNative_CSeqRuler_SetStartPos(CSeqRuler* p_pxSelf, int32_t p_iStartPos) { p_pxSelf->SetStartPos(p_iStartPos); }

// ---- IBaseTrack and CGlobalTrack ----
CFourCC ZslNative_IBaseTrack_GetType(IBaseTrack* p_pxSelf) { return CFourCC(p_pxSelf->GetType()); }
// The reverse of GetType: the track works with the bare number, so the code is unwrapped here and
// wrapped again on the way out. No value is turned down at this point.
void ZslNative_IBaseTrack_SetType(IBaseTrack* p_pxSelf, const CFourCC& p_xType) { p_pxSelf->SetType(p_xType.GetValue()); }
CGlobalTrack* ZslNative_CGlobalTrack_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CGlobalTrack>(p_pxSelf); }
// The output is a pointer that may be null. In that case the answer is false and the attribute is
// not looked up, since the test comes before the dereference. With an output given, the result is
// the track's own, so false can also come from the lookup.
bool ZslNative_CGlobalTrack_GetAttrib(CGlobalTrack* p_pxSelf, const YStr& p_ksrName, YStr* po_srValue) { return po_srValue != nullptr && p_pxSelf->GetAttrib(p_ksrName, *po_srValue); }
void ZslNative_CGlobalTrack_SetAttrib(CGlobalTrack* p_pxSelf, const YStr& p_ksrName, const YStr& p_ksrValue) { p_pxSelf->SetAttrib(p_ksrName, p_ksrValue); }
// clang-format on

bool ZslNative_CGlobalTrack_AcceptDropWindow(CGlobalTrack* p_pxSelf, Weve::CDragWindow* p_pxDraggedItem,
                                             const void* p_xMousePos)
{
    // The binding passes the mouse position as an untyped pointer, and the track wants a YPnt by
    // reference. The static cast checks nothing: the caller must pass the address of a live YPnt,
    // not null. If the bound parameter type changes, this cast has to change with it, as the
    // compiler will not complain.
    return p_pxSelf->AcceptDropWindow(p_pxDraggedItem, *static_cast<const YPnt*>(p_xMousePos));
}

void ZslNative_CGlobalTrack_DropWindow(CGlobalTrack* p_pxSelf, Weve::CDragWindow* p_pxDraggedItem,
                                       const void* p_xMousePos)
{
    // The same contract for the position as in AcceptDropWindow. The drop does not call
    // AcceptDropWindow first, so a script that wants the track's consent has to ask for it itself.
    p_pxSelf->DropWindow(p_pxDraggedItem, *static_cast<const YPnt*>(p_xMousePos));
}
