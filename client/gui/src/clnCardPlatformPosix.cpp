// The native build's platform part, for the tests: file times in the
// Windows unit.
#ifndef _WIN32
#include "clnCardPlatform.h"
#include "yem/yGuid.h"

#include <sys/stat.h>

namespace cln {

bool CardFileWriteTime(const char* p_pkPath, uint64_t& po_riTime)
{
    struct stat xStat;
    // A folder or any other entry that isn't a regular file counts as missing.
    if (p_pkPath == nullptr || stat(p_pkPath, &xStat) != 0 || !S_ISREG(xStat.st_mode)) {
        return false;
    }
    constexpr uint64_t kiEpochDiff = 116444736000000000ull;
    // Seconds are multiplied and nanoseconds divided to reach 100 ns units: 1.5 seconds after the
    // start of 1970 adds 15000000.
    po_riTime = kiEpochDiff + static_cast<uint64_t>(xStat.st_mtim.tv_sec) * 10000000ull +
                static_cast<uint64_t>(xStat.st_mtim.tv_nsec) / 100;
    return true;
}

YStr CardTempFolder()
{
    return YStr();
}

bool NewGuidText(YStr& po_rsText)
{
    static uint32_t s_iNext = 0;
    uint8_t aiBytes[CGuid::kiBytes] = {1};
    const uint32_t iNumber = ++s_iNext;
    for (int32_t i = 0; i < 4; ++i) {
        // The number fills the last four bytes, lowest byte first: 258 is stored as 2, 1, 0, 0.
        aiBytes[CGuid::kiBytes - 4 + i] = static_cast<uint8_t>(iNumber >> (8 * i));
    }
    CGuid xGuid;
    xGuid.SetBytes(aiBytes);
    po_rsText = xGuid.ToString();
    return true;
}

}  // namespace cln
#endif
