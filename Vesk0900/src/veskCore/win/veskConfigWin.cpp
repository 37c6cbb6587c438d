/*
 * Hands CVeskConfig the address of yem's global configuration object, never null.
 */
#include "veskCore/veskConfig.h"

#include "yem/yConfig.h"

namespace Vesk {

YConfig* CVeskConfig::GlobalConfig()
{
    return &YConfig::GetGlobal();
}

}  // namespace Vesk
