/*
 * Carries out application requests for a command layer: sending to the server, reading game time,
 * finding screen region definitions and drawing feedback frames.
 */
#include "clnApp/win/clnUTCmdAppHost.h"

#include "clnApp/win/clnClientApp.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnTimeMgr.h"
#include "zem/zemLevelInfo.h"

namespace cln {

bool CUTCmdAppHost::SendToServer(const CEvtPointer& p_krMsg)
{
    return m_rxApp.SendToServer(p_krMsg);
}

double CUTCmdAppHost::GetGameTime()
{
    return CTimeMgr::Get().GetTime();
}

CPropDB::CNode* CUTCmdAppHost::GetScreenRegionDefs()
{
    CClient* pxMode = m_rxApp.GetMode();
    // The definitions are part of the level's generic data, so null can mean that there is no
    // mode, no level or no such node.
    ZEM::CLevelInfo* pxLevel = pxMode != nullptr ? pxMode->FindLevelInfo() : nullptr;
    return pxLevel != nullptr ? pxLevel->GetGenericData().FindNode("ScreenRegions", false) : nullptr;
}

int32_t CUTCmdAppHost::GetServerHandle(CClntHndl p_xHandle)
{
    const CObj* pkObj = p_xHandle.GetObj();
    // A handle that no longer leads to an object gives -1, so callers must check for that before
    // sending the number on.
    return pkObj != nullptr ? pkObj->GetSrvHandle() : -1;
}

int32_t CUTCmdAppHost::AddFeedbackFrameScreen(const YRct& p_krRect, int32_t p_iWidth, uint32_t p_dwColor1,
                                              uint32_t p_dwColor2)
{
    return m_rxApp.GetUIMgr().AddFeedbackFrameScreen(p_krRect, p_iWidth, YColor(p_dwColor1), YColor(p_dwColor2));
}

void CUTCmdAppHost::DelFeedbackFrame(int32_t p_iId)
{
    m_rxApp.GetUIMgr().DelFeedbackFrame(p_iId);
}

}  // namespace cln
