// The natives of the sequencer's actors, actor presets and sequence
// cameras. Actors and cameras belong to their sequence, which may delete
// them while scripts still hold them: their wrappers are guarded.
#include "bndClient.zslbind.h"
#include "bndScriptFile.h"

#include "yem/DynArray.h"

#include <vector>

// ---- CActorPreset ----

CActorPreset* ZslNative_CActorPreset_constructor(CClassInstance*)
{
    return new CActorPreset();
}

void ZslNative_CActorPreset_DoYArc(CActorPreset* p_pxSelf, YArc& p_rxArc)
{
    p_pxSelf->DoYArc(p_rxArc);
}

YStr ZslNative_CActorPreset_GetObjClass(CActorPreset* p_pxSelf)
{
    return p_pxSelf->GetObjClass();
}

// ---- CActor ----

CGuid ZslNative_CActor_GetActorGuid(CActor* p_pxSelf)
{
    // The script's GetActorGuid maps to the native GetGuid. The guid comes back by value, so a
    // script may keep it after the sequence has deleted the actor.
    return p_pxSelf->GetGuid();
}

bool ZslNative_CActor_GetEditorVisible(CActor* p_pxSelf)
{
    return p_pxSelf->GetEditorVisible();
}

CFourCC ZslNative_CActor_GetGODClass(CActor* p_pxSelf)
{
    // The actor's class code is wrapped in a CFourCC, the form in which scripts take and pass such
    // codes.
    return CFourCC(p_pxSelf->GetGODClass());
}

YStr ZslNative_CActor_GetName(CActor* p_pxSelf)
{
    return p_pxSelf->GetName();
}

ZEM::CObjBase* ZslNative_CActor_GetObj(CActor* p_pxSelf)
{
    return p_pxSelf->GetObj();
}

CPropCtrl* ZslNative_CActor_GetPropCtrlFlags(CActor* p_pxSelf)
{
    // The actor's getter yields a reference, so taking its address hands the script the actor's
    // own control, not a copy, and the result is not null. The other three property control
    // getters of the actor work the same way.
    return &p_pxSelf->GetPropCtrlFlags();
}

CPropCtrl* ZslNative_CActor_GetPropCtrlLinks(CActor* p_pxSelf)
{
    return &p_pxSelf->GetPropCtrlLinks();
}

CPropCtrl* ZslNative_CActor_GetPropCtrlMisc(CActor* p_pxSelf)
{
    return &p_pxSelf->GetPropCtrlMisc();
}

CPropCtrl* ZslNative_CActor_GetPropCtrlObjQuery(CActor* p_pxSelf)
{
    return &p_pxSelf->GetPropCtrlObjQuery();
}

// The return value is the actor's own answer; the texts it found travel separately through the
// script's array.
bool ZslNative_CActor_HasLinkReference(CActor* p_pxSelf, CClassInstance* po_xrOutput)
{
    std::vector<YStr> vsFound;
    // The actor fills a std::vector, while the script array helper takes a DynArray, so the texts
    // are copied over in the order found.
    const bool bAny = p_pxSelf->HasLinkReference(vsFound);
    DynArray<YStr> vsTexts;
    for (const YStr& krText : vsFound) {
        vsTexts.AddEntry(krText);
    }
    // Runs on both outcomes, so the script's array is handed the list even when the answer is
    // false.
    ZslFillStringArray(po_xrOutput, vsTexts, false);
    return bAny;
}

void ZslNative_CActor_Replace(CActor* p_pxSelf, const YStr& p_ksrObjClass)
{
    p_pxSelf->Replace(p_ksrObjClass);
}

void ZslNative_CActor_SetEditorVisible(CActor* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetEditorVisible(p_bValue);
}

void ZslNative_CActor_SetName(CActor* p_pxSelf, const YStr& p_ksrName)
{
    p_pxSelf->SetName(p_ksrName);
}

// ---- CSeqCamera ----

CCameraInfo* ZslNative_CSeqCamera_GetCameraInfo(CSeqCamera* p_pxSelf)
{
    return p_pxSelf->GetCameraInfo();
}

float ZslNative_CSeqCamera_GetFOV(CSeqCamera* p_pxSelf)
{
    return p_pxSelf->GetFOV();
}

YStr ZslNative_CSeqCamera_GetName(CSeqCamera* p_pxSelf)
{
    return p_pxSelf->GetName();
}

Vec3 ZslNative_CSeqCamera_GetPos(CSeqCamera* p_pxSelf)
{
    return p_pxSelf->GetPos();
}

CPropCtrl* ZslNative_CSeqCamera_GetPropCtrl(CSeqCamera* p_pxSelf)
{
    // Unlike the actor's controls, this one is already a pointer and is passed on as it is, null
    // included.
    return p_pxSelf->GetPropCtrl();
}

Quat ZslNative_CSeqCamera_GetRot(CSeqCamera* p_pxSelf)
{
    return p_pxSelf->GetRot();
}

// A script's camera file lies below the read roots.
bool ZslNative_CSeqCamera_ImportCameraPath(CSeqCamera* p_pxSelf, const YStr& p_ksrFile)
{
    YStr sPath;
    // The order matters: the import runs only once the name has been resolved, and it gets the
    // resolved path, not the script's text. False therefore means either a refused name or a
    // failed import; of the two, only the refusal is logged here.
    return bnd::ScriptFile(kpkSeqCameraChannel, "ImportCameraPath", p_ksrFile, false, sPath) &&
           p_pxSelf->ImportCameraFile(sPath);
}

bool ZslNative_CSeqCamera_IsImported(CSeqCamera* p_pxSelf)
{
    return p_pxSelf->IsImported();
}

bool ZslNative_CSeqCamera_IsSelected(CSeqCamera* p_pxSelf)
{
    return p_pxSelf->IsSelected();
}

void ZslNative_CSeqCamera_ResetStartPos(CSeqCamera* p_pxSelf, const Vec3& p_kvrPos, const Vec3& p_kvrDir)
{
    p_pxSelf->ResetStartPos(p_kvrPos, p_kvrDir);
}

// Values that are no numbers are the camera's to refuse.
void ZslNative_CSeqCamera_SetFOV(CSeqCamera* p_pxSelf, float p_fFOV)
{
    p_pxSelf->SetFOV(p_fFOV);
}

void ZslNative_CSeqCamera_SetName(CSeqCamera* p_pxSelf, const YStr& p_ksrName)
{
    p_pxSelf->SetName(p_ksrName);
}

void ZslNative_CSeqCamera_SetPos(CSeqCamera* p_pxSelf, const Vec3& p_kvrPos)
{
    p_pxSelf->SetPos(p_kvrPos);
}

void ZslNative_CSeqCamera_SetRot(CSeqCamera* p_pxSelf, const Quat& p_kqrRot)
{
    p_pxSelf->SetRot(p_kqrRot);
}
