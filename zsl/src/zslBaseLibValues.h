#pragma once
// Native types of the base library's script classes that the base library
// has no class for: the time span, the string lists and the log front.
#include "yem/DynArray.h"
#include "yem/yIOPath.h"
#include "yem/yStr.h"
#include "yem/yTime.h"

#include <cstdint>
#include <memory>
#include <vector>

// A signed 64-bit count of seconds. Sums wrap at 64 bits.
class CTimeSpan
{
public:
    CTimeSpan() = default;
    explicit CTimeSpan(int64_t p_iSeconds) : m_iSpan(p_iSeconds) {}

    int64_t GetValue() const { return m_iSpan; }
    CTimeSpan Plus(int64_t p_iSeconds) const;
    CTimeSpan Minus(int64_t p_iSeconds) const;
    // The span times the factor, cut to 32 bits; -2147483648 for NaN,
    // infinities and results beyond the 32-bit range.
    CTimeSpan Scaled(double p_fFactor) const;
    CTimeSpan Divided(double p_fDivisor) const;

    auto operator<=>(const CTimeSpan& p_krOther) const = default;

private:
    int64_t m_iSpan = 0;
};

// The 64-bit sum without overflow (two's complement wrap).
int64_t ZslWrapAdd(int64_t p_iA, int64_t p_iB);
// A real cut toward zero to 32 bits, -2147483648 when it has no such value.
int32_t ZslTruncToInt32(double p_fValue);

// Scripts get references to single entries (op_Index, NewEntryRef). Each
// entry is a string of its own, shared with such references, so neither a
// resize nor a removal frees a string that a reference still reaches.
using CZslStrEntry = std::shared_ptr<YStr>;

// The strings of CStringArray.
class CZslStringArray
{
public:
    // The script array limit: counts above it are refused.
    static constexpr int32_t kiMaxEntries = 1 << 24;

    CZslStringArray() = default;
    CZslStringArray(const CZslStringArray& p_krOther) { *this = p_krOther; }
    CZslStringArray& operator=(const CZslStringArray& p_krOther);

    int32_t NumEntries() const { return static_cast<int32_t>(m_vpxEntries.size()); }
    bool IsIndex(int32_t p_iIndex) const { return p_iIndex >= 0 && p_iIndex < NumEntries(); }
    // The index must be valid.
    const CZslStrEntry& EntryAt(int32_t p_iIndex) const { return m_vpxEntries[static_cast<size_t>(p_iIndex)]; }
    int32_t AddEntry(const YStr& p_krText);
    int32_t FindEntry(const YStr& p_krText) const;
    // Keeps the order of the rest; the index must be valid.
    void DeleteEntry(int32_t p_iIndex);
    // Moves the last entry into the place; the index must be valid.
    void DeleteEntryUS(int32_t p_iIndex);
    // 0 to kiMaxEntries; new entries are empty.
    void SetCount(int32_t p_iCount);
    void CopyTo(DynArray<YStr>& po_rxTexts) const;
    void CopyFrom(const DynArray<YStr>& p_krTexts);

private:
    std::vector<CZslStrEntry> m_vpxEntries;
};

// Key and value strings in insertion order; keys may repeat and compare
// byte for byte.
class CNamedValueList
{
public:
    CNamedValueList() = default;
    CNamedValueList(const CNamedValueList& p_krOther) { *this = p_krOther; }
    CNamedValueList& operator=(const CNamedValueList& p_krOther);

    int32_t NumValues() const { return static_cast<int32_t>(m_vxEntries.size()); }
    bool IsIndex(int32_t p_iIndex) const { return p_iIndex >= 0 && p_iIndex < NumValues(); }
    int32_t AddValue(const YStr& p_krKey, const YStr& p_krValue);
    int32_t AddUniqueValue(const YStr& p_krKey, const YStr& p_krValue);
    int32_t FindValue(const YStr& p_krKey) const;
    // The index must be valid.
    void DeleteValue(int32_t p_iIndex);
    const YStr& KeyAt(int32_t p_iIndex) const { return m_vxEntries[static_cast<size_t>(p_iIndex)].m_sKey; }
    const CZslStrEntry& ValueAt(int32_t p_iIndex) const { return m_vxEntries[static_cast<size_t>(p_iIndex)].m_pxValue; }
    // The value of the first entry with the key, appended empty when absent.
    const CZslStrEntry& ValueOf(const YStr& p_krKey);

private:
    struct SEntry
    {
        YStr m_sKey;
        CZslStrEntry m_pxValue;
    };
    std::vector<SEntry> m_vxEntries;
};

// The script class YLog holds nothing.
struct CZslLogFront
{};

// Whether a script's log channel of that name can be had; false when the
// program's channel table is full.
bool ZslLogChannelFits(const char* p_pkChannel);
