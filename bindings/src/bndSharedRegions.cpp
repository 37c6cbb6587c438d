// Natives of the regions, their sub-regions and the region tree's nodes. An
// index outside a region's sub-regions or a node's regions raises VM error 6
// and changes nothing; a kept sub-region reports error 4 once its region's
// sub-regions were added to, removed or replaced.
#include "bndShared.zslbind.h"
#include "zsl/zslVMError.h"

namespace {

// Lets scripts read and change regions, the sub-regions inside them and the tree nodes that list
// regions. Most natives forward to the object directly, but those that take an index first pass it
// through this check with the current count, and go on only when it returns true. On false the
// error is already raised and the caller just returns its empty result. Sub-regions handed out by
// index are also tied to the life of the region's sub-region list, so adding or removing one ends
// the references scripts hold.
bool BndRegionIndexOk(CBindCall& p_rxCall, int32_t p_iIndex, int32_t p_iCount)
{
    // The count itself is already outside. With a count of 3, 0 to 2 pass and -1 and 3 fail; with
    // a count of 0 nothing passes.
    if (p_iIndex < 0 || p_iIndex >= p_iCount) {
        p_rxCall.Raise(kiVMErrArrayBounds);
        // Raising does not stop the caller, so it needs this false to skip the access.
        return false;
    }
    return true;
}

}  // namespace

// CSubRegion
void ZslNative_CSubRegion_AdjustSize(ZEM::CSubRegion* p_pxSelf, float p_fDX, float p_fDY)
{
    // Takes no Z amount; a script that wants to change the height as well has to use the form
    // below.
    p_pxSelf->AdjustSize(p_fDX, p_fDY);
}
void ZslNative_CSubRegion_AdjustSize_2(ZEM::CSubRegion* p_pxSelf, float p_fDX, float p_fDY, float p_fDZ)
{
    p_pxSelf->AdjustSize(p_fDX, p_fDY, p_fDZ);
}
bool ZslNative_CSubRegion_GetEditMode(ZEM::CSubRegion* p_pxSelf)
{
    return p_pxSelf->GetEditMode();
}
bool ZslNative_CSubRegion_GetEnable(ZEM::CSubRegion* p_pxSelf)
{
    return p_pxSelf->GetEnable();
}
uint32_t ZslNative_CSubRegion_GetGroups(ZEM::CSubRegion* p_pxSelf)
{
    return p_pxSelf->GetGroups();
}
Vec3 ZslNative_CSubRegion_GetPos(ZEM::CSubRegion* p_pxSelf)
{
    return p_pxSelf->GetPos();
}
Vec3 ZslNative_CSubRegion_GetRandomPointInside(ZEM::CSubRegion* p_pxSelf)
{
    // Two calls may give two different points, so a script that needs the same point twice must
    // keep the first result.
    return p_pxSelf->GetRandomPointInside();
}
bool ZslNative_CSubRegion_GetSelected(ZEM::CSubRegion* p_pxSelf)
{
    return p_pxSelf->GetSelected();
}
uint32_t ZslNative_CSubRegion_GetType(ZEM::CSubRegion* p_pxSelf)
{
    return p_pxSelf->GetType();
}
bool ZslNative_CSubRegion_IsInside(ZEM::CSubRegion* p_pxSelf, const Vec3& p_kvrPoint)
{
    return p_pxSelf->IsInside(p_kvrPoint);
}
void ZslNative_CSubRegion_SetEditMode(ZEM::CSubRegion* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetEditMode(p_bValue);
}
void ZslNative_CSubRegion_SetEnable(ZEM::CSubRegion* p_pxSelf)
{
    // The form without an argument switches on and does not toggle. Switching off needs the form
    // with the bool.
    p_pxSelf->SetEnable(true);
}
void ZslNative_CSubRegion_SetEnable_2(ZEM::CSubRegion* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->SetEnable(p_bEnable);
}
void ZslNative_CSubRegion_SetGroups(ZEM::CSubRegion* p_pxSelf, uint32_t p_dwGroups)
{
    p_pxSelf->SetGroups(p_dwGroups);
}
void ZslNative_CSubRegion_SetSelected(ZEM::CSubRegion* p_pxSelf)
{
    // Like SetEnable, this can only select; false has to go through the second form.
    p_pxSelf->SetSelected(true);
}
void ZslNative_CSubRegion_SetSelected_2(ZEM::CSubRegion* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->SetSelected(p_bEnable);
}
void ZslNative_CSubRegion_SetType(ZEM::CSubRegion* p_pxSelf, uint32_t p_dwType)
{
    p_pxSelf->SetType(p_dwType);
}
YStr ZslNative_CSubRegion_ToString(ZEM::CSubRegion* p_pxSelf)
{
    return p_pxSelf->ToString();
}
void ZslNative_CSubRegion_Translate(ZEM::CSubRegion* p_pxSelf, const Vec3& p_kvrD)
{
    p_pxSelf->Translate(p_kvrD);
}

// CRegionBase
int32_t ZslNative_CRegionBase_AddSubRegion(ZEM::CRegionBase* p_pxSelf)
{
    // Adding ends the sub-region references a script already holds, even those to other
    // sub-regions of this region, so they must be fetched again by index.
    return p_pxSelf->AddSubRegion();
}
int32_t ZslNative_CRegionBase_AddSubRegion_2(ZEM::CRegionBase* p_pxSelf, uint32_t p_dwType, const Vec3& p_vPos,
                                             const Vec3& p_vExt, uint32_t p_dwGroups)
{
    // All four values go on in one call, so no second step is needed to set the groups.
    return p_pxSelf->AddSubRegion(p_dwType, p_vPos, p_vExt, p_dwGroups);
}
int32_t ZslNative_CRegionBase_AddSubRegion_3(ZEM::CRegionBase* p_pxSelf, uint32_t p_dwType, const Vec3& p_vPos,
                                             const Vec3& p_vExt)
{
    // Without groups the choice is left to the region's own three-argument form; no value is made
    // up here.
    return p_pxSelf->AddSubRegion(p_dwType, p_vPos, p_vExt);
}
void ZslNative_CRegionBase_Clear(ZEM::CRegionBase* p_pxSelf)
{
    // Clearing replaces nothing in the script's hands: sub-regions fetched earlier must not be
    // used afterwards.
    p_pxSelf->Clear();
}
YColor ZslNative_CRegionBase_GetColor(ZEM::CRegionBase* p_pxSelf)
{
    // The region keeps its color as a packed value, which is wrapped into a color object for the
    // script. SetColor below goes the other way through GetARGB, so both must agree on the ARGB
    // order.
    return YColor(p_pxSelf->GetColor());
}
YStr ZslNative_CRegionBase_GetDescription(ZEM::CRegionBase* p_pxSelf)
{
    return p_pxSelf->GetDescription();
}
bool ZslNative_CRegionBase_GetEnable(ZEM::CRegionBase* p_pxSelf)
{
    return p_pxSelf->GetEnable();
}
CGuid ZslNative_CRegionBase_GetGUID(ZEM::CRegionBase* p_pxSelf)
{
    return p_pxSelf->GetGUID();
}
YStr ZslNative_CRegionBase_GetName(ZEM::CRegionBase* p_pxSelf)
{
    // Built into a string explicitly, unlike the description above, which is returned as the
    // region gives it.
    return YStr(p_pxSelf->GetName());
}
Vec3 ZslNative_CRegionBase_GetPos(ZEM::CRegionBase* p_pxSelf)
{
    return p_pxSelf->GetPos();
}
float ZslNative_CRegionBase_GetRadius(ZEM::CRegionBase* p_pxSelf)
{
    return p_pxSelf->GetRadius();
}
Vec3 ZslNative_CRegionBase_GetRandomPointInside(ZEM::CRegionBase* p_pxSelf)
{
    return p_pxSelf->GetRandomPointInside();
}
bool ZslNative_CRegionBase_GetRendering(ZEM::CRegionBase* p_pxSelf)
{
    return p_pxSelf->GetRendering();
}
bool ZslNative_CRegionBase_IsAnimalsOnly(ZEM::CRegionBase* p_pxSelf)
{
    return p_pxSelf->IsAnimalsOnly();
}
bool ZslNative_CRegionBase_IsEditMode(ZEM::CRegionBase* p_pxSelf)
{
    return p_pxSelf->IsEditMode();
}
bool ZslNative_CRegionBase_IsInside(ZEM::CRegionBase* p_pxSelf, const Vec3& p_kvrP)
{
    return p_pxSelf->IsInside(p_kvrP);
}
bool ZslNative_CRegionBase_IsInside_2(ZEM::CRegionBase* p_pxSelf, uint32_t p_dwGroups, const Vec3& p_kvrP)
{
    // The groups come before the point, and the region does the filtering; the form above asks
    // without naming any groups.
    return p_pxSelf->IsInside(p_dwGroups, p_kvrP);
}
bool ZslNative_CRegionBase_IsVolatile(ZEM::CRegionBase* p_pxSelf)
{
    return p_pxSelf->IsVolatile();
}
int32_t ZslNative_CRegionBase_NumSubs(ZEM::CRegionBase* p_pxSelf)
{
    // This is the upper bound for RemSubRegion and the index operator, and it has to be read again
    // after each add or removal.
    return p_pxSelf->NumSubs();
}
void ZslNative_CRegionBase_RemSubRegion(ZEM::CRegionBase* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // The count is read at the time of the call. With four sub-regions, index 3 can be removed
    // once; a second call with 3 meets a count of 3 and raises the error.
    if (BndRegionIndexOk(p_rxCall, p_iIdx, p_pxSelf->NumSubs())) {
        p_pxSelf->RemSubRegion(p_iIdx);
    }
}
void ZslNative_CRegionBase_SetAnimalsOnly(ZEM::CRegionBase* p_pxSelf)
{
    // Takes no value, and no native here turns it off again. SetVolatile works the same way.
    p_pxSelf->SetAnimalsOnly();
}
void ZslNative_CRegionBase_SetColor(ZEM::CRegionBase* p_pxSelf, const void* p_xColor)
{
    // The color arrives as an untyped pointer and the cast checks nothing, so it has to point to a
    // real YColor and must not be null.
    p_pxSelf->SetColor(static_cast<const YColor*>(p_xColor)->GetARGB());
}
void ZslNative_CRegionBase_SetDescription(ZEM::CRegionBase* p_pxSelf, const YStr& p_krsDesc)
{
    p_pxSelf->SetDescription(p_krsDesc);
}
void ZslNative_CRegionBase_SetEnable(ZEM::CRegionBase* p_pxSelf, uint32_t p_dwGroups, bool p_bEnable)
{
    // Here the plain name is the form with groups and the suffix marks the one for the region as a
    // whole, unlike CSubRegion, where the plain SetEnable takes no argument.
    p_pxSelf->SetEnable(p_dwGroups, p_bEnable);
}
void ZslNative_CRegionBase_SetEnable_2(ZEM::CRegionBase* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->SetEnable(p_bEnable);
}
void ZslNative_CRegionBase_SetName(ZEM::CRegionBase* p_pxSelf, const YStr& p_ksrName)
{
    p_pxSelf->SetName(p_ksrName);
}
void ZslNative_CRegionBase_SetPos(ZEM::CRegionBase* p_pxSelf, const Vec3& p_kvrPos)
{
    p_pxSelf->SetPos(p_kvrPos);
}
void ZslNative_CRegionBase_SetRendering(ZEM::CRegionBase* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->SetRendering(p_bEnable);
}
void ZslNative_CRegionBase_SetSelected(ZEM::CRegionBase* p_pxSelf)
{
    // Selects only; deselecting needs the second form with false.
    p_pxSelf->SetSelected(true);
}
void ZslNative_CRegionBase_SetSelected_2(ZEM::CRegionBase* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->SetSelected(p_bEnable);
}
void ZslNative_CRegionBase_SetVolatile(ZEM::CRegionBase* p_pxSelf)
{
    p_pxSelf->SetVolatile();
}
void ZslNative_CRegionBase_Translate(ZEM::CRegionBase* p_pxSelf, const Vec3& p_kvrT)
{
    p_pxSelf->Translate(p_kvrT);
}
ZEM::CSubRegion* ZslNative_CRegionBase_op_Index(ZEM::CRegionBase* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // Must come before the access, so that op_Index is reached only with an index inside the list.
    if (!BndRegionIndexOk(p_rxCall, p_iIdx, p_pxSelf->NumSubs())) {
        return nullptr;
    }
    // Tied to the life of the sub-region list and not to the region itself, because a change to
    // the list can invalidate the pointer while the region lives on. Without it a kept sub-region
    // could be used after that.
    p_rxCall.TieResult(p_pxSelf->GetSubRegionLife());
    return p_pxSelf->op_Index(p_iIdx);
}

// CRegionBase.TNodeData
int32_t ZslNative_CRegionBase_TNodeData_AddRegion(ZEM::CRegionBase::TNodeData* p_pxSelf, ZEM::CRegionBase* p_pxReg)
{
    // The region is passed by pointer and the node's number is returned unchanged; the natives
    // that take an index instead are checked against NumRegions.
    return p_pxSelf->AddRegion(p_pxReg);
}
int32_t ZslNative_CRegionBase_TNodeData_FindRegion(ZEM::CRegionBase::TNodeData* p_pxSelf, ZEM::CRegionBase* p_pxReg)
{
    return p_pxSelf->FindRegion(p_pxReg);
}
CGuid ZslNative_CRegionBase_TNodeData_GetGuid(ZEM::CRegionBase::TNodeData* p_pxSelf)
{
    return p_pxSelf->GetGuid();
}
YStr ZslNative_CRegionBase_TNodeData_GetName(ZEM::CRegionBase::TNodeData* p_pxSelf)
{
    return p_pxSelf->GetName();
}
CGuid ZslNative_CRegionBase_TNodeData_GetRegionGuid(ZEM::CRegionBase::TNodeData* p_pxSelf, CBindCall& p_rxCall,
                                                    int32_t p_iIdx)
{
    // A guid is returned by value and cannot be null, so a refused index gives a default-made
    // CGuid along with the error. The condition also keeps GetRegionGuid from being called with
    // that index.
    return BndRegionIndexOk(p_rxCall, p_iIdx, p_pxSelf->NumRegions()) ? p_pxSelf->GetRegionGuid(p_iIdx) : CGuid();
}
bool ZslNative_CRegionBase_TNodeData_HasRegion(ZEM::CRegionBase::TNodeData* p_pxSelf, ZEM::CRegionBase* p_pxReg)
{
    return p_pxSelf->HasRegion(p_pxReg);
}
int32_t ZslNative_CRegionBase_TNodeData_NumRegions(ZEM::CRegionBase::TNodeData* p_pxSelf)
{
    // Counts the regions listed in this node, not the sub-regions of a region, so it must not be
    // mixed up with NumSubs as a bound.
    return p_pxSelf->NumRegions();
}
void ZslNative_CRegionBase_TNodeData_RemRegion(ZEM::CRegionBase::TNodeData* p_pxSelf, CBindCall& p_rxCall,
                                               int32_t p_iIdx)
{
    // As with sub-regions, the count is taken anew on each call, so a loop that removes by index
    // should run from the last index down to 0 to avoid skipping entries.
    if (BndRegionIndexOk(p_rxCall, p_iIdx, p_pxSelf->NumRegions())) {
        p_pxSelf->RemRegion(p_iIdx);
    }
}
void ZslNative_CRegionBase_TNodeData_SetName(ZEM::CRegionBase::TNodeData* p_pxSelf, const YStr& p_krsName)
{
    p_pxSelf->SetName(p_krsName);
}
