// Whether the program's log has, or can still make, the channel: its table
// holds 512 names.
#include "yem/yLog.h"
#include "zslBaseLibValues.h"

bool ZslLogChannelFits(const char* p_pkChannel)
{
    return YLog::RegisterModule(p_pkChannel) >= 0;
}
