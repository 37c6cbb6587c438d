#include "yem/yFileWatch.h"

#include "yem/yFileMap.h"

#include <windows.h>

#include <vector>

YFileWatch::YFileWatch() : m_pxTable(std::make_unique<YFileTimeTable>()) {}

YFileWatch::~YFileWatch() = default;

bool YFileWatch::HasChanged(const char* p_pkName)
{
    const YStr sKey = KeyOf(p_pkName);
    const int32_t iEntry = m_pxTable->FindOrAdd(sKey, 0);
    return WriteTimeOf(sKey.c_str()) != m_pxTable->GetTime(iEntry);
}

void YFileWatch::Remember(const char* p_pkName)
{
    const YStr sKey = KeyOf(p_pkName);
    const int32_t iEntry = m_pxTable->FindOrAdd(sKey, 0);
    m_pxTable->SetTime(iEntry, WriteTimeOf(sKey.c_str()));
}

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
