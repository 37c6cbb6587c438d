#pragma once
// The world stream's vertex: position, diffuse colour, one texture pair.
#include <cstdint>

namespace Vesk {

struct SDebrisVertex
{
    float m_fX;
    float m_fY;
    float m_fZ;
    uint32_t m_iColour;
    float m_fU;
    float m_fV;
};
static_assert(sizeof(SDebrisVertex) == 24, "VF_PDUV1 is 24 bytes");

}  // namespace Vesk
