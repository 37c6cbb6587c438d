// Quest ids where there is no Windows (the native build): no id can be made.
#ifndef _WIN32
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zem/zemQuest.h"

namespace ZEM {

CGuid CQuest::NewGuid()
{
    LogPrint("Zem.Shared.Quest", kiLogWarn, "no quest id without Windows: the null id");
    return CGuid();
}

}  // namespace ZEM
#endif
