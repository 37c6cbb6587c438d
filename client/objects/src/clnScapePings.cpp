/*
 * Keeps a list of short-lived ground marks: Add starts one at age zero, and each Update draws the
 * marks at their current age, then ages them and drops the expired ones.
 */
#include "clnObjects/clnScapePings.h"

#include <algorithm>

namespace cln {

namespace {
constexpr float kfScapePingStep = 0.05f;
constexpr float kfScapePingLife = 2.0f;
constexpr float kfScapePingFactor = 0.2f;
}  // namespace

void CScapePings::Add(const Vec3& p_krvPos)
{
    m_vxPings.push_back(SPing{p_krvPos, 0.0f});
}

uint32_t CScapePings::ColorAtAge(float p_fAge)
{
    // Fades linearly with age: age 0 gives grey 255 and alpha 250, age 1 gives 127 and 150, age 2
    // gives 0 and 50.
    const float fC = 1.0f - p_fAge * 0.5f;
    const int32_t iGrey = std::clamp(static_cast<int32_t>(fC * 255.0f), 0, 255);
    const int32_t iAlpha = std::clamp(static_cast<int32_t>(fC * 200.0f + 50.0f), 0, 255);
    const uint32_t iG = static_cast<uint32_t>(iGrey);
    return (static_cast<uint32_t>(iAlpha) << 24) | (iG << 16) | (iG << 8) | iG;
}

void CScapePings::Update(IScapeGroundMarks* p_pxMarks)
{
    size_t iAt = 0;
    while (iAt < m_vxPings.size()) {
        SPing& rxPing = m_vxPings[iAt];
        if (p_pxMarks != nullptr) {
            const uint32_t iColor = ColorAtAge(rxPing.m_fAge);
            p_pxMarks->AddGroundMark(rxPing.m_vPos, rxPing.m_fAge, kfScapePingFactor, kfScapePingFactor, iColor,
                                     iColor);
        }
        rxPing.m_fAge += kfScapePingStep;
        if (rxPing.m_fAge > kfScapePingLife) {
            // The next ping slides into this index, so iAt must stay put or that ping would miss
            // its update.
            m_vxPings.erase(m_vxPings.begin() + static_cast<std::ptrdiff_t>(iAt));
        } else {
            ++iAt;
        }
    }
}

}  // namespace cln
