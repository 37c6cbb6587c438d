#pragma once
// How much of each kind of object and player update the client received:
// per update flag (or flag group) the number of updates and their bytes.
// For tuning only; nothing in the game reads these numbers.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

namespace ZEM {

// Per key: bytes and count. Records keep the order in which their keys
// first occurred; totals stop at the largest int32 instead of wrapping.
class CInfoSizeTable
{
public:
    struct TSizeRecord
    {
        uint32_t m_dwKey = 0;
        int32_t m_iBytes = 0;
        int32_t m_iCount = 0;
    };

    void AddSize(uint32_t p_dwKey, int32_t p_iBytes);
    void Reset() { m_axRecords.Clear(); }
    int32_t NumRecords() const { return m_axRecords.NumEntries(); }
    const TSizeRecord& GetRecord(int32_t p_iIndex) const { return m_axRecords[p_iIndex]; }

private:
    DynArray<TSizeRecord> m_axRecords;
};

class CObjInfoStat
{
public:
    struct TFlagRecord
    {
        uint32_t m_dwKey = 0;
        int32_t m_iCount = 0;
    };

    // The process's table of object updates, made on first use.
    static CObjInfoStat& Get();

    void AddSize(uint32_t p_dwKey, int32_t p_iBytes) { m_xSizes.AddSize(p_dwKey, p_iBytes); }
    // Counts the single flags of one update's mask, then the groups
    // UF_OBJBASE_ITEMS and UF_FOW_DEPENDANT once each when any of their
    // bits is set.
    void AddFlags(uint32_t p_dwMask);
    // Forgets every size and flag count (the message report's restart).
    void Reset()
    {
        m_xSizes.Reset();
        m_axFlags.Clear();
    }

    // Both lists to the dump output, between a begin and an end line.
    void Dump() const;
    // The same lists as text, without the begin and end lines.
    YStr ToString() const;

    const CInfoSizeTable& GetSizes() const { return m_xSizes; }
    int32_t NumFlagRecords() const { return m_axFlags.NumEntries(); }
    const TFlagRecord& GetFlagRecord(int32_t p_iIndex) const { return m_axFlags[p_iIndex]; }
    // The count of the key, 0 when it was never counted.
    int32_t GetFlagCount(uint32_t p_dwKey) const;

    // "UF_PosRot", ..., "unknown" for keys without a name.
    static const char* KeyName(uint32_t p_dwKey);

private:
    void CountFlag(uint32_t p_dwKey);

    CInfoSizeTable m_xSizes;
    DynArray<TFlagRecord> m_axFlags;
};

class CPlayerInfoStat
{
public:
    // The process's table of player updates, made on first use.
    static CPlayerInfoStat& Get();

    void AddSize(uint32_t p_dwKey, int32_t p_iBytes) { m_xSizes.AddSize(p_dwKey, p_iBytes); }
    void Reset() { m_xSizes.Reset(); }
    void Dump() const;
    const CInfoSizeTable& GetSizes() const { return m_xSizes; }

    // "UF_ID", "UF_SlotID", "UF_Attribs", "UF_TechTree", "UF_TeamID", else "unknown".
    static const char* KeyName(uint32_t p_dwKey);

private:
    CInfoSizeTable m_xSizes;
};

}  // namespace ZEM
