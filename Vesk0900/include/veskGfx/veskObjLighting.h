#pragma once
// What the object renderer reads of the camera and the light renderer for
// the view lighting of a frame and the shading of each object: the Windows
// side answers from the device and the light renderer, tests from values.
#include "yem/yVec.h"

#include <cstdint>

namespace Vesk {

struct SObjCamera
{
    Vec3 m_vEye;
    Vec3 m_vTarget;
    Vec3 m_vUp;
};

// The light renderer's state; m_bStarted false when it is absent.
struct SObjLightState
{
    bool m_bStarted = false;
    bool m_bSunOn = false;
    Vec3 m_vSunDirection;
    bool m_bDistanceFade = false;
    float m_afFade[2] = {};  // near and far
    bool m_bLighting = false;
    bool m_bSingleColour = false;
    uint32_t m_iAmbient = 0;  // 0x00RRGGBB; the single colour when kept alone
    uint32_t m_iSun = 0;
};

class IObjLightSource
{
public:
    virtual ~IObjLightSource() = default;
    virtual bool GetCamera(SObjCamera& po_rxCamera) const = 0;
    virtual SObjLightState GetLightState() const = 0;
};

}  // namespace Vesk
