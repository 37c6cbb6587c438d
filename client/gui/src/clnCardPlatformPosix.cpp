// The native build's platform part, for the tests: file times in the
// Windows unit.
#ifndef _WIN32
#include "clnCardPlatform.h"

#include <sys/stat.h>

namespace cln {

bool CardFileWriteTime(const char* p_pkPath, uint64_t& po_riTime)
{
    struct stat xStat;
    if (p_pkPath == nullptr || stat(p_pkPath, &xStat) != 0 || !S_ISREG(xStat.st_mode)) {
        return false;
    }
    constexpr uint64_t kiEpochDiff = 116444736000000000ull;
    po_riTime = kiEpochDiff + static_cast<uint64_t>(xStat.st_mtim.tv_sec) * 10000000ull +
                static_cast<uint64_t>(xStat.st_mtim.tv_nsec) / 100;
    return true;
}

YStr CardTempFolder()
{
    return YStr();
}

}  // namespace cln
#endif
