#include "veskCore/veskConfig.h"

#include "yem/yConfig.h"
#include "yem/yLog.h"

namespace Vesk {

namespace {

// Registered so that its level can be set like every engine channel; the
// settings access itself never fails and writes no lines.
const int32_t s_iConfigLog = YLog::RegisterModule("VeskCore.VeskConfig");

}  // namespace

YConfig* CVeskConfig::GlobalConfig()
{
    return &YConfig::GetGlobal();
}

}  // namespace Vesk
