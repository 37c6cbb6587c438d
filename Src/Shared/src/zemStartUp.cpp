#include "zem/zemStartUp.h"

#include "veskCore/veskStartUp.h"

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
#endif
}

}  // namespace ZEM
