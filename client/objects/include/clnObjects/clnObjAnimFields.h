#pragma once
// The animation index fields of a graphic-set entry's first description
// record (ZEM::CGfxSetFrame, int16 each, -1 = none). Record i of the
// entry's animation records describes description animation i: its flags
// word is the first value, its sound events the value list as (frame,
// index into the set's sound table) pairs.
#include <cstdint>

namespace cln {

// clang-format off
struct TObjAnimFields
{
    static constexpr int32_t kiLocomotion    = 0;   // four: speed varied per object
    static constexpr int32_t kiLocomotionEnd = 4;
    static constexpr int32_t kiTurnFirst     = 6;
    static constexpr int32_t kiTurnSecond    = 7;
    static constexpr int32_t kiRide          = 8;
    static constexpr int32_t kiGrowth        = 10;
    static constexpr int32_t kiStateOn       = 11;
    static constexpr int32_t kiStateOff      = 12;
    static constexpr int32_t kiHitA          = 15;  // four: directions 0, 2, 6, 4
    static constexpr int32_t kiHitB          = 19;  // the same, set B
};
// clang-format on

// Overlay blend-track ids of an object's animation controller.
// clang-format off
struct TObjAnimTracks
{
    static constexpr int32_t kiTurn   = 42;
    static constexpr int32_t kiRide   = 43;
    static constexpr int32_t kiGrowth = 44;
    static constexpr int32_t kiState  = 45;
    static constexpr int32_t kiHit    = 46;
    static constexpr int32_t kiFlap   = 47;
    static constexpr int32_t kiScript = 50;
};
// clang-format on

}  // namespace cln
