#pragma once
// Rows of icons from the 8 x 8 atlas "Effects/fx_icons.tga" floating above
// objects: they drift, grow, change colour over their time to live and
// expire. The list owns its records; callers hold pointers and check them
// with IndexOf before use.
#include "yem/yVec.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {

class CVStreamWriter;

struct SFloatIcon
{
    // Atlas index of each icon: column = index mod 8, row = index div 8.
    std::vector<int32_t> m_viIcons;
    // The middle of the row's bottom edge.
    float m_afPos[3] = {};
    float m_fWidth = 1.0f;
    float m_fHeight = 1.0f;
    // Gap between icons as a fraction of the width.
    float m_fSpacing = 0.0f;
    // At age 0, at half the time to live, at its end.
    uint32_t m_aiColour[3] = {0u, 0xFFFFFFFFu, 0u};
    // 0 fixed size; 1 proportional to the eye distance; else partly so.
    int32_t m_iScaleMode = 0;
    bool m_bAdditive = true;
    // Per second: z, spacing, and width, height and spacing.
    float m_fRise = 0.0f;
    float m_fSpacingGrowth = 0.0f;
    float m_fSizeGrowth = 0.0f;
    // Game seconds.
    float m_fLastUpdate = 0.0f;
    float m_fCreated = 0.0f;
    // 1000 or more: unlimited.
    float m_fTimeToLive = 0.0f;
};

// The colour at age fraction p_fAge of the time to live; past 1 it keeps
// moving beyond the third colour, each channel held to 0..255.
uint32_t FloatIconColour(const SFloatIcon& p_krIcon, float p_fAge);
// Applies the drift since the last update.
void AnimateFloatIcon(SFloatIcon& p_rxIcon, float p_fNow);

class CFloatIconList
{
public:
    SFloatIcon* Add(float p_fX, float p_fY, float p_fZ, float p_fTimeToLive, float p_fNow);
    // The pointer when the list holds it, else null.
    SFloatIcon* IndexOf(const SFloatIcon* p_pkIcon) const;
    // Nothing for a record the list does not hold.
    void Remove(const SFloatIcon* p_pkIcon);
    size_t Count() const { return m_vpxIcons.size(); }

    // The records of one kind (blended or additive) in list order: animate,
    // expire, then one quad per icon into the writer.
    void DrawPass(CVStreamWriter& p_rxWriter, bool p_bAdditive, const Vec3& p_krvEye, float p_fNow);

private:
    void WriteRow(CVStreamWriter& p_rxWriter, const SFloatIcon& p_krIcon, const Vec3& p_krvEye, float p_fNow) const;

    std::vector<std::unique_ptr<SFloatIcon>> m_vpxIcons;
};

}  // namespace Vesk
