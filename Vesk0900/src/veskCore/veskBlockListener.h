#pragma once
// Listeners through which the landscape tells renderers which map blocks
// became visible or invisible since its last visibility pass.
#include "yem/DynArray.h"

#include <cstdint>

namespace Vesk {

struct CVisibleBlock
{
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    uint8_t m_iKind = 0;
    uint8_t m_bValid = 0;
    // The listener's own value for the block; 0 for a new entry.
    int32_t m_iUser = 0;
};

using CVisibleBlockList = DynArray<CVisibleBlock>;

class CVisibleBlockListener
{
public:
    CVisibleBlockListener() = default;
    virtual ~CVisibleBlockListener() = default;
    CVisibleBlockListener(const CVisibleBlockListener&) = delete;
    CVisibleBlockListener& operator=(const CVisibleBlockListener&) = delete;

    // The entry is the listener's; OnAdd may set its user value.
    virtual void OnAdd(CVisibleBlock& p_rxEntry) = 0;
    virtual void OnRemove(CVisibleBlock& p_rxEntry) = 0;

    // The first entry that is the same object, equal in block x and y, or
    // (both) invalid; -1 when none.
    int32_t Find(const CVisibleBlock& p_krEntry) const;
    static int32_t FindIn(const CVisibleBlockList& p_krList, const CVisibleBlock& p_krEntry);
    // Removes the entries no longer visible, then adds the new ones, keeping
    // the order of those that stay.
    void Update(const CVisibleBlockList& p_krVisible);
    // OnRemove for every entry, then the entries are freed; the next Update
    // reports every visible block as added.
    void Clear();

    const CVisibleBlockList& GetEntries() const { return m_vxEntries; }

    // Tested by the landscape before it updates the listener.
    bool m_bEnabled = false;
    // Set by the application before it clears the listener.
    bool m_bOption1 = false;
    bool m_bOption2 = false;

private:
    CVisibleBlockList m_vxEntries;
};

}  // namespace Vesk
