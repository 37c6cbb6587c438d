#include "zem/zemStartUp.h"

#include "zemAssertLog.h"

#include "veskCore/veskStartUp.h"
#include "zem/zemRegionBase.h"

#if defined(_WIN32)
#include "zemAddOnEnv.h"
#include "zemLevelInfo.h"
#include "zemMsgKindStats.h"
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
#endif
}

}  // namespace ZEM
