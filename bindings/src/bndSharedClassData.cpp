// Natives of the object class tree, graphic sets, sound events, placement
// checks and the wall map. A child index outside a class node's array raises
// VM error 6 and gives null; sound-event files go through the script paths.
#include "bndShared.zslbind.h"
#include "zsl/zslScriptPath.h"
#include "zsl/zslVMError.h"

// CNodeArray: a class node's children.
CBndNodeArray* ZslNative_CNodeArray_constructor(CClassInstance*)
{
    return new CBndNodeArray();
}
int32_t ZslNative_CNodeArray_NumEntries(CBndNodeArray* p_pxSelf)
{
    return p_pxSelf->NumEntries();
}
ZEM::CClassNode* ZslNative_CNodeArray_op_Index(CBndNodeArray* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= p_pxSelf->NumEntries()) {
        p_rxCall.Raise(kiVMErrArrayBounds);
        return nullptr;
    }
    return (*p_pxSelf)[p_iIndex];
}

// CObjClassMgrBase
int32_t ZslNative_CObjClassMgrBase_GetClassID(ZEM::CObjClassMgrBase* p_pxSelf, const YStr& p_ksrName)
{
    return p_pxSelf->FindClassID(p_ksrName);
}
ZEM::CClassNode* ZslNative_CObjClassMgrBase_GetClassNode(ZEM::CObjClassMgrBase* p_pxSelf, int32_t p_iClassID)
{
    return p_pxSelf->GetClassNode(p_iClassID);
}
ZEM::CClassNode* ZslNative_CObjClassMgrBase_GetRoot(ZEM::CObjClassMgrBase* p_pxSelf)
{
    return p_pxSelf->GetRoot();
}

// CGfxMgrBase
ZEM::CGfxMgrBase* ZslNative_CGfxMgrBase_constructor(CClassInstance*)
{
    return new ZEM::CGfxMgrBase();
}
bool ZslNative_CGfxMgrBase_FindGraphicSetEntry(ZEM::CGfxMgrBase* p_pxSelf, const YStr& p_ksrAlias)
{
    int32_t iSet = -1;
    int32_t iEntry = -1;
    return p_pxSelf->FindGraphicSetEntry(p_ksrAlias, iSet, iEntry);
}

// CSoundEventMgr
void ZslNative_CSoundEventMgr_Clear(ZEM::CSoundEventMgr* p_pxSelf)
{
    p_pxSelf->Clear();
}
int32_t ZslNative_CSoundEventMgr_GetEventIndex(ZEM::CSoundEventMgr* p_pxSelf, const YStr& p_krsEventName)
{
    return p_pxSelf->GetEventIndex(p_krsEventName);
}
// Appends to the script's array without emptying it; its new count.
int32_t ZslNative_CSoundEventMgr_GetSoundEvents(ZEM::CSoundEventMgr* p_pxSelf, const YStr& p_ksrPrefix,
                                                CClassInstance* po_asrSoundEvents)
{
    DynArray<YStr> asNames;
    p_pxSelf->GetSoundEvents(p_ksrPrefix, asNames);
    return ZslFillStringArray(po_asrSoundEvents, asNames, true);
}
bool ZslNative_CSoundEventMgr_Load(ZEM::CSoundEventMgr* p_pxSelf, const YStr& p_krsFilename)
{
    YStr sPath;
    return CZslScriptPaths::ResolveFile(p_krsFilename.c_str(), false, sPath) && p_pxSelf->LoadFile(sPath);
}

// CObjPlaceChecker
bool ZslNative_CObjPlaceChecker_Check(ZEM::CObjPlaceChecker* p_pxSelf, const YStr& p_krsClass, const Vec3& p_kvrPos,
                                      const Vec3& p_kvrRot)
{
    return p_pxSelf->Check(p_krsClass, p_kvrPos, p_kvrRot);
}
bool ZslNative_CObjPlaceChecker_CheckGetCoastal(ZEM::CObjPlaceChecker* p_pxSelf, const YStr& p_krsClass,
                                                const Vec3& p_kvrPos, void* po_rvNewPos, Quat& po_rvNewRot)
{
    // The script's vector variable; null when none was passed.
    Vec3* pvNewPos = static_cast<Vec3*>(po_rvNewPos);
    Vec3 vPos = pvNewPos != nullptr ? *pvNewPos : Vec3();
    const bool bOk = p_pxSelf->CheckGetCoastal(p_krsClass, p_kvrPos, vPos, po_rvNewRot);
    if (pvNewPos != nullptr) {
        *pvNewPos = vPos;
    }
    return bOk;
}
void ZslNative_CObjPlaceChecker_SetMaxSlope(ZEM::CObjPlaceChecker* p_pxSelf, float p_fSlope)
{
    p_pxSelf->SetMaxSlope(p_fSlope);
}

// CWallMap: a null object is no diagonal gate; a deleted one raised error 4.
bool ZslNative_CWallMap_IsGateDiagonal(ZEM::CWallMap*, ZEM::CObjBase* p_pxObj)
{
    return p_pxObj != nullptr && ZEM::CWallMap::IsGateDiagonal(*p_pxObj);
}

// CWallMap.CWall
ZEM::CWallDesc* ZslNative_CWallMap_CWall_constructor(CClassInstance*)
{
    return new ZEM::CWallDesc();
}
void ZslNative_CWallMap_CWall_Clear(ZEM::CWallDesc* p_pxSelf)
{
    p_pxSelf->m_vxPoints.Clear();
}
void ZslNative_CWallMap_CWall_ClearLast(ZEM::CWallDesc* p_pxSelf, int32_t p_iCnt)
{
    ZEM::CWallMap::ClearLastTiles(*p_pxSelf, p_iCnt);
}
YStr ZslNative_CWallMap_CWall_GetClassName(ZEM::CWallDesc* p_pxSelf)
{
    return ZEM::CWallMap::GetWallClassNameOf(*p_pxSelf);
}
bool ZslNative_CWallMap_CWall_IsEmpty(ZEM::CWallDesc* p_pxSelf)
{
    return p_pxSelf->m_vxPoints.NumEntries() == 0;
}
int32_t ZslNative_CWallMap_CWall_NumTiles(ZEM::CWallDesc* p_pxSelf)
{
    return p_pxSelf->m_vxPoints.NumEntries();
}
