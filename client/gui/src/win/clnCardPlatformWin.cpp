/*
 * Answers three platform questions through Win32 and the yem library; the two calls that can fail
 * return false and leave their output argument as it was.
 */
#include "clnCardPlatform.h"

#include <windows.h>
// After the platform headers, whose GetTempPath macro it undoes.
#include "yem/yConfig.h"
#include "yem/yGuid.h"

namespace cln {

bool CardFileWriteTime(const char* p_pkPath, uint64_t& po_riTime)
{
    WIN32_FILE_ATTRIBUTE_DATA xData;
    if (!GetFileAttributesExA(p_pkPath, GetFileExInfoStandard, &xData) ||
        (xData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    // The high half is widened before the shift, so high 1 and low 5 give 4294967301.
    po_riTime = static_cast<uint64_t>(xData.ftLastWriteTime.dwHighDateTime) << 32 | xData.ftLastWriteTime.dwLowDateTime;
    return true;
}

YStr CardTempFolder()
{
    return YConfig::GetGlobal().GetTempPath();
}

bool NewGuidText(YStr& po_rsText)
{
    CGuid xGuid;
    if (!xGuid.Generate()) {
        return false;
    }
    po_rsText = xGuid.ToString();
    return true;
}

}  // namespace cln
