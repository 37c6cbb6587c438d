#pragma once
// 32-bit colour read as 0xAARRGGBB; in memory the bytes are blue, green, red,
// alpha.
#include <cstdint>

class YColor
{
public:
    YColor() = default;
    explicit YColor(uint32_t p_iARGB) : m_iARGB(p_iARGB) {}
    // Each channel is clamped to 0..255, never wrapped.
    YColor(int32_t p_iRed, int32_t p_iGreen, int32_t p_iBlue, int32_t p_iAlpha);

    uint32_t GetARGB() const { return m_iARGB; }
    int32_t GetRed() const { return static_cast<int32_t>((m_iARGB >> 16) & 0xFF); }
    int32_t GetGreen() const { return static_cast<int32_t>((m_iARGB >> 8) & 0xFF); }
    int32_t GetBlue() const { return static_cast<int32_t>(m_iARGB & 0xFF); }
    int32_t GetAlpha() const { return static_cast<int32_t>(m_iARGB >> 24); }

    // Per channel (this * weight + other * (256 - weight)) >> 8, clamped:
    // weight 256 gives this colour, 0 the other. Returns po_rxResult.
    YColor& Blend(YColor& po_rxResult, const YColor& p_krOther, int32_t p_iWeight) const;

    bool operator==(const YColor& p_krOther) const = default;

private:
    uint32_t m_iARGB = 0;
};

static_assert(sizeof(YColor) == 4, "a colour is one 32-bit value");
