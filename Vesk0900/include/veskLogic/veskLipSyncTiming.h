#pragma once
// The phoneme timing of one spoken line: entries at times in units, each
// with the phonemes (and their weights) that start there.
#include "yem/DynArray.h"

#include <cstdint>

class YArc;

namespace Vesk {

class CLipSyncTiming
{
public:
    struct SKey
    {
        int32_t m_iPhoneme = 0;  // 0..39, see LipSyncDesc
        float m_fWeight = 0.0f;

        void DoYArc(YArc& p_rxArc);
    };

    struct SEntry
    {
        int32_t m_iTime = 0;  // in units
        DynArray<SKey> m_vxKeys;

        void DoYArc(YArc& p_rxArc);
    };

    // Units per second, entry count, then per entry its time and keys. The
    // version is set to 0 first. A damaged or refused form (units of 0 or
    // less) leaves the timing empty, logged; keys of phonemes outside 0..39
    // are dropped.
    void DoYArc(YArc& p_rxArc);

    void Clear();
    // Units per second above 0.
    bool IsValid() const { return m_iUnitsPerSecond > 0; }

    int32_t m_iUnitsPerSecond = 0;
    DynArray<SEntry> m_vxEntries;
};

}  // namespace Vesk
