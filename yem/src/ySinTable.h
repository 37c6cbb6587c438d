#pragma once
// 256 sines over one turn for the renderers' fast sine and cosine.
#include <cstdint>

class YSinTable
{
public:
    static constexpr int32_t kiEntries = 256;
    // Table entries per radian: 256 / (2 pi).
    static constexpr double kdIndexScale = 40.74366543152252;

    // The one table, built before main and on first use.
    static const YSinTable& Get();

    // The entry nearest to the angle, wrapped into 0..255.
    static int32_t IndexOf(float p_fRadians);
    float Sin(float p_fRadians) const { return m_vfSin[IndexOf(p_fRadians)]; }
    float Cos(float p_fRadians) const { return m_vfSin[(IndexOf(p_fRadians) + kiEntries / 4) & (kiEntries - 1)]; }

    double m_vdSin[kiEntries];  // sin(i * 2 pi / 256)
    float m_vfSin[kiEntries];
    double m_dScale;

private:
    YSinTable();
};
