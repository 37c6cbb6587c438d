#include "zem/zemStartUp.h"

#include "veskCore/veskStartUp.h"
#include "zem/zemRegionBase.h"

#if defined(_WIN32)
#include "zemAddOnEnv.h"
#include "zemLevelInfo.h"
#include "zemMsgKindStats.h"
#endif

namespace ZEM {

void StartUp()
{
    Vesk::StartUp();
#if defined(_WIN32)
    UsePlatformAddOnEnv();
    UseAppTimerForMsgStats();
    CLevelInfo::UseFileOpener();
    CRegionBase::SetGuidSource([](CGuid& po_rxGuid) { return po_rxGuid.Generate(); });
#endif
}

}  // namespace ZEM
