#pragma once
// CSpeedLine: the trail of one moving object part, a ribbon drawn from its
// recent positions. The object renderer owns the records and feeds them;
// the debris renderer lists those long enough and draws them.
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace Vesk {

struct SSpeedLinePoint
{
    double m_fTime;
    Vec3 m_vPos;
};

class CSpeedLine
{
public:
    static constexpr int32_t kiMaxPoints = 130;

    void Clear() { m_vxPoints.clear(); }
    // Records the position at time p_fNow (seconds) when the part moved;
    // true when the trail is long enough to be drawn this frame.
    bool AddPoint(double p_fNow, const Vec3& p_krvPos);

    std::vector<SSpeedLinePoint> m_vxPoints;
    float m_fLifeTime = -1.0f;
    float m_fWidth = -1.0f;
    int32_t m_iMaterial = -1;
    uint8_t m_iAtlasColumns = 0;
    uint8_t m_iAtlasRows = 0;
    uint8_t m_iAtlasCell = 0;
    uint8_t m_iAtlasSpan = 0;
};

// A trail refined, smoothed and given side vectors, ready to draw.
struct SSpeedRibbon
{
    std::vector<Vec3> m_vxPoints;
    std::vector<Vec3> m_vxSides;
    std::vector<float> m_vfU;
    float m_fLength = 0.0f;
    float m_afV[2] = {0.0f, 0.0f};
};

// False when the trail has fewer than two points or is shorter than 1.0.
bool BuildSpeedRibbon(const CSpeedLine& p_krLine, SSpeedRibbon& po_rxRibbon);
// Twelve indices per segment: each quad in both windings.
void WriteSpeedRibbonIndices(int32_t p_iPoints, int32_t p_iBase, uint16_t* po_piIndices);

}  // namespace Vesk
