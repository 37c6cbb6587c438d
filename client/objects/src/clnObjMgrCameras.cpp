// The manager's side of the sequence cameras.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "yem/yLogHook.h"

void CObjMgr::SetObjGuid(CObj& p_rxObj, const CGuid& p_krGuid)
{
    const CClntHndl xHandle = p_rxObj.GetHandle();
    // The handle must resolve to this very object; an unregistered one just gets the new guid.
    const bool bListed = xHandle.AsInt() != CClntHndl::kiNone && GetObjByHandle(xHandle) == &p_rxObj;
    if (bListed) {
        // The old key has to go before SetGuid overwrites it, or the lookup would keep an entry
        // that could no longer be removed through the object.
        m_xGuids.Remove(p_rxObj.GetGuid());
    }
    p_rxObj.SetGuid(p_krGuid);
    if (bListed) {
        m_xGuids.Insert(p_krGuid, xHandle);
    }
}

void CObjMgr::AnimateCameras()
{
    if (m_bEnabled) {
        m_xCameras.AnimateCameras(m_rxServices.GetGameTime());
    }
}

void CObjMgr::RenderEditorCameras()
{
    if (m_xCameras.NumCameras() == 0) {
        return;
    }
    if (ZEM::IVisPathLines* pxLines = m_rxServices.GetDebugLines()) {
        m_xCameras.DrawEditor(*pxLines);
    }
}
