#pragma once
// The game's category table: up to 31 category names and, per key, the
// categories that key belongs to.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

class YArc;

namespace ZEM {

class CCategoryKeyMgr
{
public:
    static constexpr int32_t kiNumCategories = 31;

    class CItem
    {
    public:
        YStr m_sCategory;
        YStr m_sName;
        int32_t m_iValue1 = 0;
        int32_t m_iValue2 = 0;
    };

    class CKey
    {
    public:
        int32_t m_iKey = 0;
        DynArray<CItem> m_axItems;
    };

    // Empty outside 0..kiNumCategories - 1.
    YStr GetCategoryName(int32_t p_iIndex) const;
    void SetCategoryName(int32_t p_iIndex, const YStr& p_krName);
    int32_t NumKeys() const { return m_axKeys.NumEntries(); }
    const CKey& GetKey(int32_t p_iIndex) const { return m_axKeys[p_iIndex]; }
    CKey& AddKey(int32_t p_iKey);

    // The names in order, then the keys with their lists. Reading grows the
    // lists as items arrive, so damaged counts cost no more than the data,
    // and takes the table over only once it arrived whole.
    void DoYArc(YArc& p_rxArc);

private:
    static bool ReadKey(YArc& p_rxArc, CKey& po_rxKey);

    YStr m_asNames[kiNumCategories];
    DynArray<CKey> m_axKeys;
};

}  // namespace ZEM
