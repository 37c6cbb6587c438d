/*
 * Refuses server information by default and lists accepted connections through the owning manager.
 */
#include "net/vornAcceptMgr.h"

#include "net/vornConnMgr.h"

bool CAcceptMgr::ApplyServerInfo(const char*, const char*, bool)
{
    return false;
}

int32_t CAcceptMgr::AddToManager(CConnection* p_pxConnection)
{
    return m_pxMgr->AddConnection(p_pxConnection);
}
