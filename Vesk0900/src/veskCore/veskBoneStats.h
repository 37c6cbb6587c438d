#pragma once
// Counters of the skeleton evaluation: skeletons evaluated, bones whose
// animated rotation was applied and bones whose rotation was skipped as the
// identity. The render manager zeroes them at every frame start.
#include <cstdint>

namespace Vesk {

struct SBoneStats
{
    uint32_t m_iSkeletons = 0;
    uint32_t m_iRotatedBones = 0;
    uint32_t m_iIdentityBones = 0;

    void Reset() { *this = SBoneStats(); }
};

// The process's counters (main thread only).
SBoneStats& BoneStats();

}  // namespace Vesk
