/*
 * Keeps running statistics of update traffic, with byte sizes and counts per key and, for objects,
 * how often each flag was set. Size records grow through AddSize and flag records through
 * AddFlags, both by a linear search that appends a record the first time a key appears. Totals
 * saturate instead of wrapping. Object and player statistics live in separate single instances
 * reached through Get, and each has its own name table for turning keys into text when dumped.
 */
#include "zem/zemObjUpdateStats.h"

#include "zem/zemLog.h"
#include "zem/zemUpdateFlags.h"

#include <cstdint>
#include <limits>

namespace ZEM {

namespace {

struct TKeyName
{
    uint32_t m_dwKey;
    const char* m_pkName;
};

// Lookup compares the whole key, so a mask made of several bits finds a name only if that exact
// value has its own row.
constexpr TKeyName kaxObjKeyNames[] = {
    {UF_PosRot, "UF_PosRot"},     {UF_Name, "UF_Name"},
    {UF_Type, "UF_Type"},         {UF_Owner, "UF_Owner"},
    {UF_Flags, "UF_Flags"},       {UF_Inventory, "UF_Inventory"},
    {UF_Gfx, "UF_Gfx"},           {UF_Anim, "UF_Anim"},
    {UF_New, "UF_New"},           {UF_Attribs, "UF_Attribs"},
    {UF_LinkInfo, "UF_LinkInfo"}, {UF_FOW_DEPENDANT, "UF_FOW_DEPENDANT"},
    {UF_FOW, "UF_FOW"},           {UF_OBJBASE_ITEMS, "UF_OBJBASE_ITEMS"},
    {UF_VisPath, "UF_VisPath"},   {UF_Techtree, "UF_Techtree"},
    {UF_ObjLink, "UF_ObjLink"},   {UF_Group, "UF_Group"},
    {UF_SCEvents, "UF_SCEvents"}, {UF_LookAt, "UF_LookAt"},
    {UF_SrvPos, "UF_SrvPos"},
};

// Player keys have a numbering of their own, so they must be looked up here and not in the object
// table.
constexpr TKeyName kaxPlayerKeyNames[] = {
    {1, "UF_ID"}, {2, "UF_SlotID"}, {4, "UF_Attribs"}, {8, "UF_TechTree"}, {16, "UF_TeamID"},
};

// The single flags an object update is counted by, in counting order.
constexpr uint32_t kadwCountedFlags[] = {UF_PosRot,    UF_Name, UF_Type,    UF_Owner, UF_Flags,
                                         UF_Inventory, UF_Gfx,  UF_Anim,    UF_New,   UF_Attribs,
                                         UF_LinkInfo,  UF_FOW,  UF_VisPath, UF_SrvPos};

// Returns the first match, or a fixed text instead of null, so the result can go straight to a %s
// format.
template <size_t N>
const char* FindName(const TKeyName (&p_kaxNames)[N], uint32_t p_dwKey)
{
    for (const TKeyName& krName : p_kaxNames) {
        if (krName.m_dwKey == p_dwKey) {
            return krName.m_pkName;
        }
    }
    return "unknown";
}

// Adds in 64 bits, where two 32-bit values cannot overflow, then clamps: 2147483647 plus 1 stays
// 2147483647.
int32_t SaturatedAdd(int32_t p_iA, int32_t p_iB)
{
    const int64_t iSum = static_cast<int64_t>(p_iA) + p_iB;
    constexpr int64_t kiMost = std::numeric_limits<int32_t>::max();
    constexpr int64_t kiLeast = std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(iSum > kiMost ? kiMost : (iSum < kiLeast ? kiLeast : iSum));
}

}  // namespace

// Each key has one record. A repeated key adds its bytes and raises the count by 1, so keys 7 with
// 10 bytes and 7 with 5 bytes leave one record of 15 bytes, count 2.
void CInfoSizeTable::AddSize(uint32_t p_dwKey, int32_t p_iBytes)
{
    for (TSizeRecord& rxRecord : m_axRecords) {
        if (rxRecord.m_dwKey == p_dwKey) {
            rxRecord.m_iBytes = SaturatedAdd(rxRecord.m_iBytes, p_iBytes);
            rxRecord.m_iCount = SaturatedAdd(rxRecord.m_iCount, 1);
            return;
        }
    }
    m_axRecords.AddEntry(TSizeRecord{p_dwKey, p_iBytes, 1});
}

// The instance is built on the first call and shared by later callers, so counts add up across the
// whole program.
CObjInfoStat& CObjInfoStat::Get()
{
    static CObjInfoStat s_xStat;
    return s_xStat;
}

void CObjInfoStat::CountFlag(uint32_t p_dwKey)
{
    for (TFlagRecord& rxRecord : m_axFlags) {
        if (rxRecord.m_dwKey == p_dwKey) {
            rxRecord.m_iCount = SaturatedAdd(rxRecord.m_iCount, 1);
            return;
        }
    }
    m_axFlags.AddEntry(TFlagRecord{p_dwKey, 1});
}

// Counts one update by its mask. Each listed flag present is raised by 1, so a single call can
// raise several counters.
void CObjInfoStat::AddFlags(uint32_t p_dwMask)
{
    for (const uint32_t dwFlag : kadwCountedFlags) {
        if ((p_dwMask & dwFlag) != 0) {
            CountFlag(dwFlag);
        }
    }
    // This key and the next are counted in addition to the flags above, once per call, when the
    // mask shares at least one bit with them.
    if ((p_dwMask & UF_OBJBASE_ITEMS) != 0) {
        CountFlag(UF_OBJBASE_ITEMS);
    }
    if ((p_dwMask & UF_FOW_DEPENDANT) != 0) {
        CountFlag(UF_FOW_DEPENDANT);
    }
}

// A flag that was never counted has no record and reads as 0.
int32_t CObjInfoStat::GetFlagCount(uint32_t p_dwKey) const
{
    for (const TFlagRecord& krRecord : m_axFlags) {
        if (krRecord.m_dwKey == p_dwKey) {
            return krRecord.m_iCount;
        }
    }
    return 0;
}

const char* CObjInfoStat::KeyName(uint32_t p_dwKey)
{
    return FindName(kaxObjKeyNames, p_dwKey);
}

// Lists records in the order their keys first appeared and leaves the counters as they are.
// ToString builds the same record lines, so a format change belongs in both.
void CObjInfoStat::Dump() const
{
    DumpPrint("--------CObjInfoStat::Dump Begin-------------");
    for (int32_t i = 0; i < m_xSizes.NumRecords(); ++i) {
        const CInfoSizeTable::TSizeRecord& krRecord = m_xSizes.GetRecord(i);
        DumpPrint("%s: cnt: %d, size: %d", KeyName(krRecord.m_dwKey), krRecord.m_iCount, krRecord.m_iBytes);
    }
    DumpPrint("Flags:");
    for (const TFlagRecord& krRecord : m_axFlags) {
        DumpPrint("%s: cnt: %d", KeyName(krRecord.m_dwKey), krRecord.m_iCount);
    }
    DumpPrint("--------CObjInfoStat::Dump End-------------");
}

YStr CObjInfoStat::ToString() const
{
    YStr sText;
    for (int32_t i = 0; i < m_xSizes.NumRecords(); ++i) {
        const CInfoSizeTable::TSizeRecord& krRecord = m_xSizes.GetRecord(i);
        sText +=
            YStr::Create("%s: cnt: %d, size: %d\n", KeyName(krRecord.m_dwKey), krRecord.m_iCount, krRecord.m_iBytes);
    }
    sText += YStr("Flags:\n");
    for (const TFlagRecord& krRecord : m_axFlags) {
        sText += YStr::Create("%s: cnt: %d\n", KeyName(krRecord.m_dwKey), krRecord.m_iCount);
    }
    return sText;
}

CPlayerInfoStat& CPlayerInfoStat::Get()
{
    static CPlayerInfoStat s_xStat;
    return s_xStat;
}

const char* CPlayerInfoStat::KeyName(uint32_t p_dwKey)
{
    return FindName(kaxPlayerKeyNames, p_dwKey);
}

// Prints size records only, with names from the player table.
void CPlayerInfoStat::Dump() const
{
    for (int32_t i = 0; i < m_xSizes.NumRecords(); ++i) {
        const CInfoSizeTable::TSizeRecord& krRecord = m_xSizes.GetRecord(i);
        DumpPrint("%s: cnt: %d, size: %d", KeyName(krRecord.m_dwKey), krRecord.m_iCount, krRecord.m_iBytes);
    }
}

}  // namespace ZEM
