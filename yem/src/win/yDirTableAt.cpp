#include "safearray.h"
#include "yDirTable.h"

const Vec3& YDirTable::At(int32_t p_iIndex)
{
    if (static_cast<uint32_t>(p_iIndex) >= static_cast<uint32_t>(kiNumEntries)) {
        RaiseArrayBoundsExceeded();
    }
    return ms_avEntry[p_iIndex];
}
