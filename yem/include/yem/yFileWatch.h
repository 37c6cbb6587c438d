#pragma once
// Tells whether files were written since they were last looked at, for
// reloading changed templates.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>
#include <memory>

// Write times by full file name: an entry array and 256 buckets, each sorted
// by name, so that a look-up is one hash and one binary search.
class YFileTimeTable
{
public:
    static constexpr int32_t kiBuckets = 256;

    // The entry of p_krName, added with p_iTime when it is new.
    int32_t FindOrAdd(const YStr& p_krName, int64_t p_iTime);
    int64_t GetTime(int32_t p_iEntry) const { return m_vxEntries[p_iEntry].m_iTime; }
    void SetTime(int32_t p_iEntry, int64_t p_iTime) { m_vxEntries[p_iEntry].m_iTime = p_iTime; }
    int32_t NumEntries() const { return m_vxEntries.NumEntries(); }

private:
    struct Entry
    {
        YStr m_sName;
        int64_t m_iTime;
    };
    struct Key
    {
        YStr m_sName;
        int32_t m_iEntry;
    };

    DynArray<Entry> m_vxEntries;
    DynArray<Key> m_vxBuckets[kiBuckets];
};

// Write times of watched files (Windows build).
class YFileWatch
{
public:
    // The write time of a missing file.
    static constexpr int64_t kiMissing = -1;

    YFileWatch();
    ~YFileWatch();
    YFileWatch(const YFileWatch&) = delete;
    YFileWatch& operator=(const YFileWatch&) = delete;

    // Whether the file's write time differs from the remembered one; a name
    // never remembered counts as changed. The entry is not updated.
    bool HasChanged(const char* p_pkName);
    // Stores the file's current write time.
    void Remember(const char* p_pkName);

    // The table key: the mapped name as a full path (in lower case on
    // Windows, whose names ignore case).
    static YStr KeyOf(const char* p_pkName);
    // The write time in the platform's finest unit, kiMissing when the file
    // does not exist.
    static int64_t WriteTimeOf(const char* p_pkPath);

private:
    std::unique_ptr<YFileTimeTable> m_pxTable;
};
