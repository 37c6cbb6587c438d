// The object manager as scripts drive it: each method forwards to the
// manager's operation of that name. Objects come back as their wrappers,
// lists as snapshots the script owns.
#include "bndClient.zslbind.h"
#include "clnObjects/clnObj.h"

namespace {

// Scripts hand client objects over as their shared part.
const CObj* BndMgrObj(const ZEM::CObjBase* p_pkObj)
{
    // Unlike ClientObj this cast is not checked at run time, so it relies on the object really
    // being a CObj. Null stays null, and callers that cannot accept null must test before the
    // call.
    return static_cast<const CObj*>(p_pkObj);
}

}  // namespace

// No life is tied here by hand: CZslNativeLife<CObjMgr> supplies the manager's own life for the
// wrapper.
CObjMgr* ZslNative_CClientWrap_GetObjMgr()
{
    return CObjMgr::Get();
}

// The manager's integer result goes back to the script unchanged; CreateGhost takes the same class
// name but returns nothing.
int32_t ZslNative_CObjMgr_AddGhost(CObjMgr* p_pxSelf, const YStr& p_ksrObjClass)
{
    return p_pxSelf->AddGhost(p_ksrObjClass);
}

bool ZslNative_CObjMgr_CheckObjInScreen(CObjMgr* p_pxSelf, ZEM::CObjBase* p_pxObj)
{
    // The null test comes first and short-circuits, so a null object answers false and the manager
    // is not asked.
    return p_pxObj != nullptr && p_pxSelf->CheckObjInScreen(BndMgrObj(p_pxObj));
}

void ZslNative_CObjMgr_ClearPosiotionMarker(CObjMgr* p_pxSelf)
{
    p_pxSelf->ClearPosiotionMarker();
}

void ZslNative_CObjMgr_ClearSelectionArrays(CObjMgr* p_pxSelf)
{
    p_pxSelf->ClearSelectionArrays();
}

void ZslNative_CObjMgr_CreateGhost(CObjMgr* p_pxSelf, const YStr& p_ksrObjClass)
{
    p_pxSelf->CreateGhost(p_ksrObjClass);
}

// Overlay items are made by the manager's overlays object, reached through GetOverlays, not by the
// manager itself. The script gets a pointer to an item it does not own;
// CZslNativeLife<cln::CInfoIcon> ties the wrapper to the icon's life.
cln::CInfoIcon* ZslNative_CObjMgr_CreateInfoIcon(CObjMgr* p_pxSelf)
{
    return p_pxSelf->GetOverlays().CreateInfoIcon();
}

cln::CInfoText* ZslNative_CObjMgr_CreateInfoText(CObjMgr* p_pxSelf)
{
    return p_pxSelf->GetOverlays().CreateInfoText();
}

cln::CObjLineConnection* ZslNative_CObjMgr_CreateObjLineConnection(CObjMgr* p_pxSelf)
{
    return p_pxSelf->GetOverlays().CreateObjLineConnection();
}

cln::CRangeMarker* ZslNative_CObjMgr_CreateRangeMarker(CObjMgr* p_pxSelf)
{
    return p_pxSelf->GetOverlays().CreateRangeMarker();
}

// Scripts may still hold wrappers of these icons; since each is tied to its icon's life, using one
// afterwards reports an error instead of reaching a deleted icon.
void ZslNative_CObjMgr_DeleteAllInfoIcons(CObjMgr* p_pxSelf)
{
    p_pxSelf->GetOverlays().DeleteAllInfoIcons();
}

void ZslNative_CObjMgr_DeleteAllInfoTexts(CObjMgr* p_pxSelf)
{
    p_pxSelf->GetOverlays().DeleteAllInfoTexts();
}

void ZslNative_CObjMgr_DeleteAllObjLineConnections(CObjMgr* p_pxSelf)
{
    p_pxSelf->GetOverlays().DeleteAllObjLineConnections();
}

void ZslNative_CObjMgr_DeleteAllRangeMarkers(CObjMgr* p_pxSelf)
{
    p_pxSelf->GetOverlays().DeleteAllRangeMarkers();
}

void ZslNative_CObjMgr_DeleteGhost(CObjMgr* p_pxSelf)
{
    p_pxSelf->DeleteGhost();
}

// Removes one icon by its pointer, while DeleteInfoIconsForObj selects by the object the icons
// belong to.
void ZslNative_CObjMgr_DeleteInfoIcon(CObjMgr* p_pxSelf, cln::CInfoIcon* p_pxII)
{
    p_pxSelf->GetOverlays().DeleteInfoIcon(p_pxII);
}

// Null is not filtered here as it is in CheckObjInScreen: it passes through BndMgrObj, and the
// overlays decide what it means. The other ForObj natives below behave the same way.
void ZslNative_CObjMgr_DeleteInfoIconsForObj(CObjMgr* p_pxSelf, ZEM::CObjBase* p_pxObj)
{
    p_pxSelf->GetOverlays().DeleteInfoIconsForObj(BndMgrObj(p_pxObj));
}

void ZslNative_CObjMgr_DeleteInfoText(CObjMgr* p_pxSelf, cln::CInfoText* p_pxII)
{
    p_pxSelf->GetOverlays().DeleteInfoText(p_pxII);
}

void ZslNative_CObjMgr_DeleteInfoTextsForObj(CObjMgr* p_pxSelf, ZEM::CObjBase* p_pxObj)
{
    p_pxSelf->GetOverlays().DeleteInfoTextsForObj(BndMgrObj(p_pxObj));
}

void ZslNative_CObjMgr_DeleteObjLineConnection(CObjMgr* p_pxSelf, cln::CObjLineConnection* p_pxOC)
{
    p_pxSelf->GetOverlays().DeleteObjLineConnection(p_pxOC);
}

void ZslNative_CObjMgr_DeleteObjLineConnectionsForObj(CObjMgr* p_pxSelf, ZEM::CObjBase* p_pxObj)
{
    p_pxSelf->GetOverlays().DeleteObjLineConnectionsForObj(BndMgrObj(p_pxObj));
}

void ZslNative_CObjMgr_DeleteRangeMarker(CObjMgr* p_pxSelf, cln::CRangeMarker* p_pxRM)
{
    p_pxSelf->GetOverlays().DeleteRangeMarker(p_pxRM);
}

void ZslNative_CObjMgr_DeleteRangeMarkersForObj(CObjMgr* p_pxSelf, ZEM::CObjBase* p_pxObj)
{
    p_pxSelf->GetOverlays().DeleteRangeMarkersForObj(BndMgrObj(p_pxObj));
}

void ZslNative_CObjMgr_EnableHitTest(CObjMgr* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->EnableHitTest(p_bEnable);
}

// Takes a client handle rather than an object pointer, as does its counterpart IncludeHoveredObj.
void ZslNative_CObjMgr_ExcludeHoveredObj(CObjMgr* p_pxSelf, const CClntHndl& p_kxrObj)
{
    p_pxSelf->ExcludeHoveredObj(p_kxrObj);
}

void ZslNative_CObjMgr_ExportObjBoxes(CObjMgr* p_pxSelf, const YStr& p_krsFileName)
{
    p_pxSelf->ExportObjBoxes(p_krsFileName);
}

ZEM::CObjBase* ZslNative_CObjMgr_FindObjByName(CObjMgr* p_pxSelf, const YStr& p_ksrName)
{
    return p_pxSelf->FindObjByName(p_ksrName);
}

float ZslNative_CObjMgr_GetDetailLevel(CObjMgr* p_pxSelf)
{
    return p_pxSelf->GetDetailLevel();
}

CObjList ZslNative_CObjMgr_GetDragboxObjs(CObjMgr* p_pxSelf)
{
    return p_pxSelf->GetDragboxObjs();
}

bool ZslNative_CObjMgr_GetEnable(CObjMgr* p_pxSelf)
{
    return p_pxSelf->GetEnable();
}

CObjList ZslNative_CObjMgr_GetExtHoveredObjs(CObjMgr* p_pxSelf)
{
    return p_pxSelf->GetExtHoveredObjs();
}

// A ghost's wrapper dies with the ghost (DeleteGhost, SetGhostClass).
CGhost* ZslNative_CObjMgr_GetGhost(CObjMgr* p_pxSelf, CBindCall& p_rxCall)
{
    CGhost* pxGhost = p_pxSelf->GetGhost();
    // Only an existing ghost has a life to tie to; without the test GetScriptLife would be called
    // on null. With no ghost the script simply gets null.
    if (pxGhost != nullptr) {
        p_rxCall.TieResult(pxGhost->GetScriptLife());
    }
    return pxGhost;
}

// The index goes to the manager unchecked. When that yields null, the script gets null and no VM
// error is raised, unlike CWaypointPath_GetWaypoint, which raises a bounds error.
CGhost* ZslNative_CObjMgr_GetGhostIndex(CObjMgr* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex)
{
    CGhost* pxGhost = p_pxSelf->GetGhostIndex(p_iIndex);
    if (pxGhost != nullptr) {
        // The tie is to this ghost's life and not the manager's, because a ghost can be deleted or
        // replaced while the manager lives on.
        p_rxCall.TieResult(pxGhost->GetScriptLife());
    }
    return pxGhost;
}

// Returns a handle by value, not an object pointer, so no object wrapper is made here.
CClntHndl ZslNative_CObjMgr_GetHitObj(CObjMgr* p_pxSelf)
{
    return p_pxSelf->GetHitObj();
}

CObjList ZslNative_CObjMgr_GetHoveredObjs(CObjMgr* p_pxSelf)
{
    return p_pxSelf->GetHoveredObjs();
}

// This key and the one of GetObjByID are both int32_t but go to different lookups, so the compiler
// will not notice if they are swapped.
ZEM::CObjBase* ZslNative_CObjMgr_GetMirrorObjFromSrvHandle(CObjMgr* p_pxSelf, int32_t p_iHndl)
{
    return p_pxSelf->GetMirrorObjFromSrvHandle(p_iHndl);
}

ZEM::CObjBase* ZslNative_CObjMgr_GetObj(CObjMgr* p_pxSelf, const CGuid& p_kxrGuid)
{
    return p_pxSelf->GetObj(p_kxrGuid);
}

// Despite the parameter's name, the number is passed to the manager as an ID, not as a position in
// a list.
ZEM::CObjBase* ZslNative_CObjMgr_GetObjByID(CObjMgr* p_pxSelf, int32_t p_iIndex)
{
    return p_pxSelf->GetObjByID(p_iIndex);
}

// The members live as long as the manager.
cln::CObjPlaceCheckerCln* ZslNative_CObjMgr_GetObjPlaceChecker(CObjMgr* p_pxSelf, CBindCall& p_rxCall)
{
    // The checker has no life of its own among the native lives, so its wrapper borrows the
    // manager's. Without this tie a script could keep using the checker's address after the
    // manager is gone.
    p_rxCall.TieResult(p_pxSelf->GetScriptLife());
    // The address of the manager's own checker: not null, and not the caller's to delete.
    return &p_pxSelf->GetObjPlaceChecker();
}

CObjList ZslNative_CObjMgr_GetScreenObjs(CObjMgr* p_pxSelf)
{
    return p_pxSelf->GetScreenObjs();
}

// Two results: the objects go into the script's list through the reference, and the manager's
// integer is returned beside them.
int32_t ZslNative_CObjMgr_GetTimerObjects(CObjMgr* p_pxSelf, CObjList& po_axrTimerObjects)
{
    return p_pxSelf->GetTimerObjects(po_axrTimerObjects);
}

cln::CWaypointPath* ZslNative_CObjMgr_GetWaypointPath(CObjMgr* p_pxSelf, CBindCall& p_rxCall)
{
    // The path is tied to the manager's life just like the placement checker. Single waypoints
    // have lives of their own, which CWaypointPath_GetWaypoint uses.
    p_rxCall.TieResult(p_pxSelf->GetScriptLife());
    return &p_pxSelf->GetOverlays().GetWaypointPath();
}

void ZslNative_CObjMgr_IncludeHoveredObj(CObjMgr* p_pxSelf, const CClntHndl& p_kxrObj)
{
    p_pxSelf->IncludeHoveredObj(p_kxrObj);
}

int32_t ZslNative_CObjMgr_NumGhosts(CObjMgr* p_pxSelf)
{
    return p_pxSelf->NumGhosts();
}

int32_t ZslNative_CObjMgr_NumObjects(CObjMgr* p_pxSelf)
{
    return p_pxSelf->NumObjects();
}

// The manager takes the type as a plain integer, so the script's CFourCC is unpacked with
// GetValue; the object-name natives further down do the same.
void ZslNative_CObjMgr_RenderIgnoreListAdd(CObjMgr* p_pxSelf, const CFourCC& p_kxrType)
{
    p_pxSelf->RenderIgnoreListAdd(p_kxrType.GetValue());
}

void ZslNative_CObjMgr_RenderIgnoreListClear(CObjMgr* p_pxSelf)
{
    p_pxSelf->RenderIgnoreListClear();
}

// No level comes from the script: the call has no argument, although GetDetailLevel returns a
// float.
void ZslNative_CObjMgr_SetDetailLevel(CObjMgr* p_pxSelf)
{
    p_pxSelf->SetDetailLevel();
}

void ZslNative_CObjMgr_SetEnable(CObjMgr* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->SetEnable(p_bEnable);
}

// A wrapper fetched earlier with GetGhost or GetGhostIndex dies with the ghost this replaces, so a
// script has to fetch the ghost again afterwards.
void ZslNative_CObjMgr_SetGhostClass(CObjMgr* p_pxSelf, int32_t p_iIndex, const YStr& p_ksrObjClass)
{
    p_pxSelf->SetGhostClass(p_iIndex, p_ksrObjClass);
}

// The radius also decides whether there is a ring: 3.0 asks for one, while 0.0 or a negative value
// gives none. The short form below relies on that.
void ZslNative_CObjMgr_SetPosiotionMarker(CObjMgr* p_pxSelf, const YStr& p_krsGFX, const Vec3& p_krvPos,
                                          float p_fRadiusRngMark)
{
    p_pxSelf->SetPosiotionMarker(p_krsGFX, p_krvPos, p_fRadiusRngMark);
}

void ZslNative_CObjMgr_SetPosiotionMarker_2(CObjMgr* p_pxSelf, const YStr& p_krsGFX, const Vec3& p_krvPos)
{
    // No ring: the manager makes one only for a radius above 0.
    p_pxSelf->SetPosiotionMarker(p_krsGFX, p_krvPos, -1.0f);
}

// Without an argument this is the reading half of a pair; ShowHeroGlowsEnable is the half that
// changes the setting. Several Show natives below are paired in the same way.
bool ZslNative_CObjMgr_ShowHeroGlows(CObjMgr* p_pxSelf)
{
    return p_pxSelf->ShowHeroGlows();
}

void ZslNative_CObjMgr_ShowHeroGlowsEnable(CObjMgr* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->ShowHeroGlowsEnable(p_bEnable);
}

// Its reading half is ShowLevelIconsIsEnabled. The forms for foreign units and for the selection
// go to separate manager operations with their own readers.
void ZslNative_CObjMgr_ShowLevelIconsEnable(CObjMgr* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->ShowLevelIconsEnable(p_bEnable);
}

bool ZslNative_CObjMgr_ShowLevelIconsForForeignUnits(CObjMgr* p_pxSelf)
{
    return p_pxSelf->ShowLevelIconsForForeignUnits();
}

void ZslNative_CObjMgr_ShowLevelIconsForForeignUnitsEnable(CObjMgr* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->ShowLevelIconsForForeignUnitsEnable(p_bEnable);
}

bool ZslNative_CObjMgr_ShowLevelIconsIsEnabled(CObjMgr* p_pxSelf)
{
    return p_pxSelf->ShowLevelIconsIsEnabled();
}

bool ZslNative_CObjMgr_ShowLevelIconsOnSelection(CObjMgr* p_pxSelf)
{
    return p_pxSelf->ShowLevelIconsOnSelection();
}

void ZslNative_CObjMgr_ShowLevelIconsOnSelectionEnable(CObjMgr* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->ShowLevelIconsOnSelectionEnable(p_bEnable);
}

bool ZslNative_CObjMgr_ShowLightHelpers(CObjMgr* p_pxSelf)
{
    return p_pxSelf->ShowLightHelpers();
}

void ZslNative_CObjMgr_ShowLightHelpersEnable(CObjMgr* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->ShowLightHelpersEnable(p_bEnable);
}

void ZslNative_CObjMgr_ShowObjNamesClrTypes(CObjMgr* p_pxSelf)
{
    p_pxSelf->ShowObjNamesClrTypes();
}

void ZslNative_CObjMgr_ShowObjNamesEnable(CObjMgr* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->ShowObjNamesEnable(p_bEnable);
}

void ZslNative_CObjMgr_ShowObjNamesGetType(CObjMgr* p_pxSelf, const CFourCC& p_xType, bool* po_brEnable,
                                           void* po_xrColor)
{
    // The manager fills references, while the script may pass null for either result, so both
    // values land in locals first. They start as false and 0, which is what the script sees if the
    // manager leaves them untouched.
    bool bEnable = false;
    uint32_t dwColor = 0;
    p_pxSelf->ShowObjNamesGetType(p_xType.GetValue(), bEnable, dwColor);
    // Each pointer is tested by itself, so a script can ask for the flag alone, the colour alone,
    // or both.
    if (po_brEnable != nullptr) {
        *po_brEnable = bEnable;
    }
    // The packed colour becomes a YColor again before it is stored, so po_xrColor must point at a
    // YColor.
    if (po_xrColor != nullptr) {
        *static_cast<YColor*>(po_xrColor) = YColor(dwColor);
    }
}

bool ZslNative_CObjMgr_ShowObjNamesIsEnabled(CObjMgr* p_pxSelf)
{
    return p_pxSelf->ShowObjNamesIsEnabled();
}

void ZslNative_CObjMgr_ShowObjNamesSetType(CObjMgr* p_pxSelf, const CFourCC& p_xType, bool p_bEnable,
                                           const void* p_xColor)
{
    // The reverse of ShowObjNamesGetType: type and colour are both unpacked to integers for the
    // manager. The colour is required here, as p_xColor is read without a null test and must point
    // at a YColor.
    p_pxSelf->ShowObjNamesSetType(p_xType.GetValue(), p_bEnable, static_cast<const YColor*>(p_xColor)->GetARGB());
}

void ZslNative_CObjMgr_ShowRegionNamesEnable(CObjMgr* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->ShowRegionNamesEnable(p_bEnable);
}

bool ZslNative_CObjMgr_ShowRegionNamesIsEnabled(CObjMgr* p_pxSelf)
{
    return p_pxSelf->ShowRegionNamesIsEnabled();
}

bool ZslNative_CObjMgr_ShowSoundHelpers(CObjMgr* p_pxSelf)
{
    return p_pxSelf->ShowSoundHelpers();
}

void ZslNative_CObjMgr_ShowSoundHelpersEnable(CObjMgr* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->ShowSoundHelpersEnable(p_bEnable);
}
