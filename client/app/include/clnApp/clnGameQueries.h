#pragma once
// Queries of the game mode's script natives that need no mode object: the
// local player slot's range and a position's fog-of-war visibility.
#include "yem/yVec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cln {

constexpr int32_t kiGamePlayerSlots = 16;

inline bool HasValidPlayerSlot(int32_t p_iSlot)
{
    return p_iSlot >= 0 && p_iSlot < kiGamePlayerSlots;
}

// The fog grid as the fog map keeps it: 2 bits per cell, four cells per
// byte with the lowest bits first, row after row.
struct CFogGridView
{
    const uint8_t* m_pkCells = nullptr;
    size_t m_iBytes = 0;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
};

// True without a grid; false outside it or past its bytes; else whether
// the cell's value is above 1.
bool IsPosFOWVisible(const CFogGridView& p_krGrid, const Vec3& p_krvPos);

// The videos of the intro for the "PlayIntro" setting: none below 0, the
// three logos from 0, and "intro.bik" after them from 1.
std::vector<const char*> IntroVideos(int32_t p_iPlayIntro);

}  // namespace cln
