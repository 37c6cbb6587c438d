#pragma once
// An untyped list of unique keys with text values, in insertion order.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

class YArc;

namespace ZEM {

class CSimpleAttribs
{
public:
    struct CPair
    {
        YStr m_sKey;
        YStr m_sValue;
    };

    int32_t FindValue(const YStr& p_krKey) const;
    // Empty outside the list.
    YStr GetNameByIndex(int32_t p_iIndex) const;
    YStr GetValueByIndex(int32_t p_iIndex) const;
    YStr GetValue(const YStr& p_krKey) const;
    // Replaces the value, or appends the pair for a new key.
    void SetValue(const YStr& p_krKey, const YStr& p_krValue);
    void SetValue(const YStr& p_krKey, const char* p_pkValue) { SetValue(p_krKey, YStr(p_pkValue)); }
    void SetValue(const YStr& p_krKey, float p_fValue);
    void SetValue(const YStr& p_krKey, int32_t p_iValue);
    int32_t NumEntries() const { return m_axPairs.NumEntries(); }

    // Pair count, then key and value per pair; reading replaces the list
    // once the whole form has arrived.
    void DoYArc(YArc& p_rxArc);

private:
    DynArray<CPair> m_axPairs;
};

}  // namespace ZEM
