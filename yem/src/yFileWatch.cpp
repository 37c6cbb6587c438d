#include "yFileWatch.h"

#if !defined(_WIN32)
#include "yFileMap.h"

#include <filesystem>
#include <sys/stat.h>
#endif

int32_t YFileTimeTable::FindOrAdd(const YStr& p_krName, int64_t p_iTime)
{
    DynArray<Key>& rxBucket = m_vxBuckets[p_krName.Hash() & (kiBuckets - 1)];
    const auto Order = [](const Key& p_krKey, const YStr& p_krSought) {
        return p_krKey.m_sName.Compare(p_krSought.c_str());
    };
    const int32_t iPos = rxBucket.SortedPosition(p_krName, Order);
    if (iPos < rxBucket.NumEntries() && rxBucket[iPos].m_sName == p_krName) {
        return rxBucket[iPos].m_iEntry;
    }
    const int32_t iEntry = m_vxEntries.NewEntry();
    m_vxEntries[iEntry].m_sName = p_krName;
    m_vxEntries[iEntry].m_iTime = p_iTime;
    rxBucket.InsertEntry(iPos);
    rxBucket[iPos].m_sName = p_krName;
    rxBucket[iPos].m_iEntry = iEntry;
    return iEntry;
}

YFileWatch::YFileWatch() : m_pxTable(std::make_unique<YFileTimeTable>())
{
}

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

#if !defined(_WIN32)

YStr YFileWatch::KeyOf(const char* p_pkName)
{
    std::error_code xError;
    const std::filesystem::path xFull = std::filesystem::absolute(YMapFileName(p_pkName).c_str(), xError);
    return xError ? YMapFileName(p_pkName) : YStr(xFull.lexically_normal().c_str());
}

int64_t YFileWatch::WriteTimeOf(const char* p_pkPath)
{
    struct stat xInfo;
    if (stat(p_pkPath, &xInfo) != 0) {
        return kiMissing;
    }
    return static_cast<int64_t>(xInfo.st_mtim.tv_sec) * 1000000000 + xInfo.st_mtim.tv_nsec;
}

#endif
