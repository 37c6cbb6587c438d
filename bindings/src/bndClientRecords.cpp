// The natives of the system figures, the sequencer's camera records and the
// client's quest manager.
#include "bndClient.zslbind.h"

// Passes script calls straight on to the frame statistics, the camera records and the client's
// quest manager. The object the script called on arrives as the first argument and is dereferenced
// at once, so it must be non-null and alive by then. Figures, names and ids go back by value,
// while the camera and the quest manager go back as pointers to the objects themselves. No state
// is kept here between calls.
float ZslNative_CSystemStats_GetAvgFrameRate(CSystemStats* p_pxSelf)
{
    return p_pxSelf->GetAvgFrameRate();
}

float ZslNative_CSystemStats_GetAvgPolygonRate(CSystemStats* p_pxSelf)
{
    return p_pxSelf->GetAvgPolygonRate();
}

float ZslNative_CSystemStats_GetFrameRate(CSystemStats* p_pxSelf)
{
    return p_pxSelf->GetFrameRate();
}

Vec3 ZslNative_CSystemStats_GetPickPoint(CSystemStats* p_pxSelf)
{
    return p_pxSelf->GetPickPoint();
}

int32_t ZslNative_CSystemStats_GetPolygonCount(CSystemStats* p_pxSelf)
{
    return p_pxSelf->GetPolygonCount();
}

float ZslNative_CSystemStats_GetPolygonRate(CSystemStats* p_pxSelf)
{
    return p_pxSelf->GetPolygonRate();
}

Vesk::CCameraParams* ZslNative_CCameraInfo_GetCamera(CCameraInfo* p_pxSelf)
{
    // The pointer goes out just as the record gives it, without a copy, so what a script changes
    // through it reaches the same camera.
    return p_pxSelf->GetCamera();
}

CGuid ZslNative_CCameraInfo_GetIdent(CCameraInfo* p_pxSelf)
{
    return p_pxSelf->GetIdent();
}

YStr ZslNative_CCameraInfo_GetName(CCameraInfo* p_pxSelf)
{
    return p_pxSelf->GetName();
}

bool ZslNative_CCameraInfo_GetVisible(CCameraInfo* p_pxSelf)
{
    return p_pxSelf->GetVisible();
}

void ZslNative_CCameraInfo_SetName(CCameraInfo* p_pxSelf, const YStr& p_ksrName)
{
    p_pxSelf->SetName(p_ksrName);
}

void ZslNative_CCameraInfo_SetVisible(CCameraInfo* p_pxSelf, bool p_bVisible)
{
    p_pxSelf->SetVisible(p_bVisible);
}

CQuestMgrClient* ZslNative_CClient_GetQuestMgr(CClient* p_pxSelf)
{
    // The mode hands out a reference, so with a valid mode this answer is not null.
    return &p_pxSelf->GetQuestMgr();
}

// The client's overrides run: in the level editor the server hears of it.
void ZslNative_CQuestMgrClient_DeleteQuest(CQuestMgrClient* p_pxSelf, const CGuid& p_kxrQuestQuid)
{
    p_pxSelf->DeleteQuest(p_kxrQuestQuid);
}

void ZslNative_CQuestMgrClient_Swap(CQuestMgrClient* p_pxSelf, const CGuid& p_kxrFirst, const CGuid& p_kxrSecond)
{
    p_pxSelf->Swap(p_kxrFirst, p_kxrSecond);
}
