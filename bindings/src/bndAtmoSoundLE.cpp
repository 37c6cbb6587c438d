// The level editor's atmosphere sound manager and the environment record
// of the sound effects. The 3D sound layer has no environment effects: the
// support query answers false, the record is left as it is, the setters do
// nothing.
#include "bndLevelEditorNatives.h"

bnd::SEAXEnvironment* ZslNative_CEAXEnvironment_constructor(CClassInstance*)
{
    return new bnd::SEAXEnvironment();
}

void ZslNative_CAtmoSoundMgr_ClearAtmos(cln::CAtmoSoundMgrClient* p_pxSelf)
{
    p_pxSelf->ClearAtmos();
}

bool ZslNative_CAtmoSoundMgr_GetDisplayListener(cln::CAtmoSoundMgrClient* p_pxSelf)
{
    return p_pxSelf->GetDisplayListener();
}

bool ZslNative_CAtmoSoundMgr_GetDisplayVolumes(cln::CAtmoSoundMgrClient* p_pxSelf)
{
    return p_pxSelf->GetDisplayVolumes();
}

void ZslNative_CAtmoSoundMgr_GetEAXEnvironment(cln::CAtmoSoundMgrClient*, bnd::SEAXEnvironment*) {}

bool ZslNative_CAtmoSoundMgr_GetEAXSupport(cln::CAtmoSoundMgrClient*)
{
    return false;
}

void ZslNative_CAtmoSoundMgr_LoadAtmos(cln::CAtmoSoundMgrClient* p_pxSelf, const YStr& p_ksrAtmos)
{
    p_pxSelf->LoadAtmos(p_ksrAtmos);
}

void ZslNative_CAtmoSoundMgr_SetDisplayListener(cln::CAtmoSoundMgrClient* p_pxSelf, bool p_bDisplay)
{
    p_pxSelf->SetDisplayListener(p_bDisplay);
}

void ZslNative_CAtmoSoundMgr_SetDisplayVolumes(cln::CAtmoSoundMgrClient* p_pxSelf, bool p_bDisplay)
{
    p_pxSelf->SetDisplayVolumes(p_bDisplay);
}

void ZslNative_CAtmoSoundMgr_SetEAXEnvironment(cln::CAtmoSoundMgrClient*, int32_t) {}

void ZslNative_CAtmoSoundMgr_SetEAXEnvironment_2(cln::CAtmoSoundMgrClient*, bnd::SEAXEnvironment*) {}
