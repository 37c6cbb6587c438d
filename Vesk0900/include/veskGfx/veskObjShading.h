#pragma once
// Per-object state kept between frames: the colours bill clouds are shaded
// with and the fade by distance, and the smoothed sway of a rider.
#include "yem/yMat.h"
#include "yem/yVec.h"

#include <cstdint>

namespace Vesk {

class CShadingRecord
{
public:
    // Colours 0x00RRGGBB; the factor is clamped to 0..1 and scaled.
    void SetColours(uint32_t p_iBase, uint32_t p_iExtra, float p_fScale, float p_fFactor);
    // Alpha 255 up to the near distance, 0 from the far one.
    void SetFade(float p_fDistance, const float p_afRange[2]);

    uint32_t m_iFade = 0;
    int32_t m_aiCombined[3] = {};
    int32_t m_aiExtra[3] = {};
    int32_t m_aiBase[3] = {};
    // Written by the object renderer for the bill clouds.
    uint32_t m_iBillSeed = 0;
    Vec3 m_vLightDir;
};

class CRideSim
{
public:
    static constexpr int32_t kiActive = 1;

    void Init(const Vec3& p_krvMassCentre, float p_fDamping, const Vec3& p_krvScale);
    // Advances by the game time since the last call (at most 1 s); false
    // within the same microsecond or when not active.
    bool Update(const Mat4& p_krxReference, const Mat4& p_krxMoving);
    // The same at a given time, for callers with their own clock.
    bool UpdateAt(int64_t p_iNowUs, const Mat4& p_krxReference, const Mat4& p_krxMoving);

    int32_t m_iState = 0;
    Vec3 m_vScale;
    float m_fDamping = 0.0f;
    Vec3 m_vMassCentre;
    Vec3 m_vPrevLocal;
    Vec3 m_vSway;
    int64_t m_iLastUs = 0;

private:
    void Step(float p_fDt, const Mat4& p_krxReference, const Mat4& p_krxMoving);
};

}  // namespace Vesk
