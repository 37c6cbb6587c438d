/*
 * Hands out one shared counter object, created on first use.
 */
#include "veskCore/veskBoneStats.h"

namespace Vesk {

SBoneStats& BoneStats()
{
    static SBoneStats s_xStats;
    return s_xStats;
}

}  // namespace Vesk
