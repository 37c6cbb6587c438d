#include "yFileWatch.h"

#include "yFileMap.h"

#include <windows.h>

#include <vector>

YStr YFileWatch::KeyOf(const char* p_pkName)
{
    const YStr sMapped = YMapFileName(p_pkName);
    std::vector<char> vcFull(32768, 0);
    const DWORD iLen = GetFullPathNameA(sMapped.c_str(), static_cast<DWORD>(vcFull.size()), vcFull.data(), nullptr);
    YStr sKey = iLen > 0 && iLen < vcFull.size() ? YStr(vcFull.data()) : sMapped;
    sKey.MakeLower();
    return sKey;
}

int64_t YFileWatch::WriteTimeOf(const char* p_pkPath)
{
    // No wildcard search: the name is one file.
    WIN32_FILE_ATTRIBUTE_DATA xData;
    if (!GetFileAttributesExA(p_pkPath, GetFileExInfoStandard, &xData)) {
        return kiMissing;
    }
    return static_cast<int64_t>((static_cast<uint64_t>(xData.ftLastWriteTime.dwHighDateTime) << 32) |
                                xData.ftLastWriteTime.dwLowDateTime);
}
