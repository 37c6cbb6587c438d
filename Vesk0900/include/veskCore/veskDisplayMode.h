#pragma once
// One screen mode of the device: copied as a unit between the settings, the
// device parameter and the adapter's mode list.
#include <cstdint>

namespace Vesk {

class CDisplayMode
{
public:
    CDisplayMode() = default;
    CDisplayMode(uint32_t p_iWidth, uint32_t p_iHeight, uint32_t p_iBitsPerPixel, uint32_t p_iRefreshRate,
                 uint32_t p_iFormat)
        : m_iWidth(p_iWidth),
          m_iHeight(p_iHeight),
          m_iBitsPerPixel(p_iBitsPerPixel),
          m_iRefreshRate(p_iRefreshRate),
          m_iFormat(p_iFormat)
    {
    }

    // In 64 bits: no width and height a driver reports can overflow it.
    uint64_t GetArea() const { return static_cast<uint64_t>(m_iWidth) * m_iHeight; }

    bool operator==(const CDisplayMode& p_krOther) const = default;

    uint32_t m_iWidth = 0;
    uint32_t m_iHeight = 0;
    uint32_t m_iBitsPerPixel = 0;
    uint32_t m_iRefreshRate = 0;
    // The Direct3D format (D3DFORMAT).
    uint32_t m_iFormat = 0;
};

static_assert(sizeof(CDisplayMode) == 20, "a display mode is five 32-bit values");

}  // namespace Vesk
