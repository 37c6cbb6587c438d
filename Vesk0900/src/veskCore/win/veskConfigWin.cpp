#include "veskCore/veskConfig.h"

#include "yConfig.h"

namespace Vesk {

YConfig* CVeskConfig::GlobalConfig()
{
    return &YConfig::GetGlobal();
}

}  // namespace Vesk
