/*
 * Takes player colours from the application's object render environment; the tick call only writes
 * a log line.
 */
#include "clnApp/win/clnLevelInfoAppHost.h"

#include "clnApp/win/clnClientApp.h"
#include "clnAppLog.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace cln {

uint32_t CLevelInfoAppHost::GetPlayerColor(int32_t p_iColorId)
{
    return m_rxApp.GetObjRenderEnv().GetPlayerColor(p_iColorId);
}

void CLevelInfoAppHost::RunOnTick(const CProcRef&, CLevelInfoClient&)
{
    if (!m_bTickLogged) {
        // The flag keeps repeated ticks from logging more than once per host object.
        m_bTickLogged = true;
        ZEM::LogPrint(kpkAppChannel, kiLogInfo, "absent: the level info's script class (m_xOnTick not called)");
    }
}

}  // namespace cln
