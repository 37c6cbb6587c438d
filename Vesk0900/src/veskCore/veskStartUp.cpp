/*
 * Runs YStartUp first, then on Windows sets GlobalConfig as the config source and calls
 * CDXResult::UsePlatform.
 */
#include "veskCore/veskStartUp.h"

#include "yem/yStartUp.h"

#if defined(_WIN32)
#include "veskCore/veskConfig.h"
#include "veskCore/veskDXResult.h"
#endif

namespace Vesk {

void StartUp()
{
    YStartUp();
#if defined(_WIN32)
    CVeskConfig::SetConfigSource(&CVeskConfig::GlobalConfig);
    CDXResult::UsePlatform();
#endif
}

}  // namespace Vesk
