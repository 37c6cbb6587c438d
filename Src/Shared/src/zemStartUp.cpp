/*
 * Brings up the Vesk layer first, then installs the hooks that ZEM code calls through: the assert
 * log on every platform, and on Windows also the add-on environment, message timing, file opening,
 * the debug break, GUID generation and the path for trigger dumps.
 */
#include "zem/zemStartUp.h"

#include "zemAssertLog.h"

#include "veskCore/veskStartUp.h"
#include "zem/zemRegionBase.h"
#include "zem/zemTriggerDescMgr.h"

#if defined(_WIN32)
#include "yem/yConfig.h"
#include "zem/zemAddOnEnv.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemMsgKindStats.h"
#include "win/zemVisPathDebug.h"
#endif

namespace ZEM {

void StartUp()
{
    Vesk::StartUp();
    UseAssertLog();
#if defined(_WIN32)
    UsePlatformAddOnEnv();
    UseAppTimerForMsgStats();
    CLevelInfo::UseFileOpener();
    UseVisPathDebugBreak();
    CRegionBase::SetGuidSource([](CGuid& po_rxGuid) { return po_rxGuid.Generate(); });
    CTriggerDescMgr::SetGuidSource([](CGuid& po_rxGuid) { return po_rxGuid.Generate(); });
    // Dumps go beside the logs, not into the working folder.
    CTriggerDescMgr::SetDumpPathSource(
        [](const char* p_pkName) { return YConfig::GetGlobal().GetTempFileName(p_pkName); });
#endif
}

}  // namespace ZEM
