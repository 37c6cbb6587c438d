/*
 * Works out per-object shading values on the CPU: combined colours, a distance fade held as an
 * alpha byte, and a smoothed sway. The sway is stateful: Init sets the parameters and activates
 * it, then Update or UpdateAt measures the time since the last call and lets Step blend in the
 * latest movement. Step compares against the local position kept from the step before, so the
 * order of calls shapes the result.
 */
#include "veskGfx/veskObjShading.h"

#include "veskCore/veskClock.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

void CShadingRecord::SetColours(uint32_t p_iBase, uint32_t p_iExtra, float p_fScale, float p_fFactor)
{
    // The scale is applied after the clamp, so it may lift the factor above 1. Base 200 with extra
    // 100 at factor 0.5 and scale 1 gives 250; extra 200 would give 300 and is cut to 255.
    const float fFactor = std::clamp(p_fFactor, 0.0f, 1.0f) * p_fScale;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t iShift = 16 - 8 * i;
        m_aiBase[i] = static_cast<int32_t>((p_iBase >> iShift) & 0xFFu);
        m_aiExtra[i] = static_cast<int32_t>((p_iExtra >> iShift) & 0xFFu);
        const auto iAdd = static_cast<int32_t>(std::lround(fFactor * static_cast<float>(m_aiExtra[i])));
        m_aiCombined[i] = std::clamp(m_aiBase[i] + iAdd, 0, 255);
    }
}

void CShadingRecord::SetFade(float p_fDistance, const float p_afRange[2])
{
    const float fNear = p_afRange[0], fFar = p_afRange[1];
    if (p_fDistance <= fNear) {
        m_iFade = 0xFF000000u;
    } else if (p_fDistance >= fFar) {
        m_iFade = 0;
    } else {
        // The two tests above leave this branch just distances strictly between near and far, so
        // the divisor is positive. Range 10 to 50 at distance 20 gives 30 / 40 * 255 = 191.25,
        // rounded to 191 and stored as 0xBF000000.
        const long iAlpha = std::lround((fFar - p_fDistance) / (fFar - fNear) * 255.0f);
        m_iFade = static_cast<uint32_t>(std::clamp(iAlpha, 0L, 255L)) << 24;
    }
}

void CRideSim::Init(const Vec3& p_krvMassCentre, float p_fDamping, const Vec3& p_krvScale)
{
    m_vMassCentre = p_krvMassCentre;
    m_fDamping = p_fDamping;
    m_vScale = p_krvScale;
    m_vSway = Vec3(0.0f, 0.0f, 0.0f);
    m_iState = kiActive;
}

bool CRideSim::Update(const Mat4& p_krxReference, const Mat4& p_krxMoving)
{
    return UpdateAt(GetGameTimeUs(), p_krxReference, p_krxMoving);
}

bool CRideSim::UpdateAt(int64_t p_iNowUs, const Mat4& p_krxReference, const Mat4& p_krxMoving)
{
    // A repeated timestamp takes no step, so several calls in one frame move the sway once.
    if (p_iNowUs == m_iLastUs) {
        return false;
    }
    const double fDelta = std::fabs(static_cast<double>(p_iNowUs - m_iLastUs)) * 1e-6;
    // Stored before the state check, so time spent inactive does not pile up into the first active
    // step.
    m_iLastUs = p_iNowUs;
    if (m_iState != kiActive) {
        return false;
    }
    Step(static_cast<float>(std::min(fDelta, 1.0)), p_krxReference, p_krxMoving);
    return true;
}

void CRideSim::Step(float p_fDt, const Mat4& p_krxReference, const Mat4& p_krxMoving)
{
    Mat4 xInverse;
    p_krxReference.Invert(xInverse);
    const float afPos[4] = {p_krxMoving.At(3, 0), p_krxMoving.At(3, 1), p_krxMoving.At(3, 2), 1.0f};
    float afLocal[3] = {};
    for (int32_t c = 0; c < 3; ++c) {
        for (int32_t k = 0; k < 4; ++k) {
            afLocal[c] += afPos[k] * xInverse.At(k, c);
        }
    }
    const Vec3 vLocal(afLocal[0] + m_vMassCentre.x, afLocal[1] + m_vMassCentre.y, afLocal[2] + m_vMassCentre.z);
    const float afDelta[3] = {vLocal.x - m_vPrevLocal.x, vLocal.y - m_vPrevLocal.y, vLocal.z - m_vPrevLocal.z};
    const float afScale[3] = {m_vScale.x, m_vScale.y, m_vScale.z};
    float* apfSway[3] = {&m_vSway.x, &m_vSway.y, &m_vSway.z};
    m_vPrevLocal = vLocal;
    // The blend weight grows with the step: 1/60 s gives 0.1, and from 1/6 s on the sway takes the
    // raw value outright.
    const float fC = std::min(p_fDt * 6.0f, 1.0f);
    for (int32_t i = 0; i < 3; ++i) {
        const float fRaw = std::clamp(afDelta[i] * afScale[i], -1.0f, 1.0f);
        *apfSway[i] = fC * fRaw + (1.0f - fC) * *apfSway[i];
    }
}

}  // namespace Vesk
