/*
 * Looks up a Windows system colour as a raw 0x00BBGGRR value.
 */
#include "wefa/wefaSysColor.h"

#include <windows.h>

namespace Weve {

uint32_t WefaSysColorRef(int32_t p_iIndex)
{
    return static_cast<uint32_t>(GetSysColor(p_iIndex));
}

}  // namespace Weve
