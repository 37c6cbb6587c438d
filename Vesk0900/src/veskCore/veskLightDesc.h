#pragma once
// One light as the light renderer keeps it in all three of its lists, the
// fog settings it applies, and the clustering that folds many small point
// lights into a few hardware lights.
#include "yem/yVec.h"

#include <cstdint>

namespace Vesk {

enum ELightType : int32_t
{
    LT_Point = 0,
    LT_Directional = 1,
    LT_Spot = 2,
};

struct CLightDesc
{
    int32_t m_iType = LT_Point;
    uint32_t m_iDiffuse = 0;
    uint32_t m_iSpecular = 0;
    uint32_t m_iAmbient = 0;
    Vec3 m_vPosition;
    Vec3 m_vDirection;
    float m_fRange = 1.0f;
    float m_afAttenuation[3] = {0.0f, 0.0f, 0.0f};
    float m_fInnerCone = 0.1f;
    float m_fOuterCone = 0.2f;
    float m_fVisible = 1.0f;
    float m_fClusterRadius = 1.0f;
    int32_t m_iClusterID = 0;
};
static_assert(sizeof(CLightDesc) == 76, "the light record is 76 bytes");

// What fog needs of the device: its render states and its range-fog cap.
class IFogTarget
{
public:
    virtual ~IFogTarget() = default;
    virtual void SetFogState(int32_t p_iState, uint32_t p_iValue) = 0;
    virtual bool HasRangeFog() const = 0;
};

class CFogSettings
{
public:
    // Sends the states once; again only after m_bApplied was cleared.
    void Apply(IFogTarget& p_rxTarget);

    float m_fStart = 0.0f;
    float m_fEnd = 0.0f;
    uint32_t m_iColor = 0;
    bool m_bDisabledByConfig = false;
    bool m_bApplied = true;
    bool m_bEnabled = false;
};

// Visibility of a sphere: > 0 when visible (the distance used to shrink
// the cluster radius), else 0 or less.
class ILightVisibility
{
public:
    virtual ~ILightVisibility() = default;
    virtual float TestSphereVisible(const Vec3& p_krvPos, float p_fRadius, float p_fFar) = 0;
};

// Appends the clustered lights (or the lights themselves when fewer than
// four) to po_pxOut, which has room for p_iOutMax; returns the new count.
// The sweeps end after kiMaxSweeps even when radii never meet.
constexpr int32_t kiLightMaxSweeps = 64;
int32_t LightClusterLights(CLightDesc* p_pxLights, int32_t p_iCount, float p_fFar, ILightVisibility& p_rxVis,
                           CLightDesc* po_pxOut, int32_t p_iOutCount, int32_t p_iOutMax);

}  // namespace Vesk
