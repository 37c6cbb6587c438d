#pragma once
// The object renderer's camera and light values over the device module and
// the light renderer of a pass row, found on first use.
#include "veskGfx/veskObjLighting.h"

#include <cstdint>

namespace Vesk {

class CDirectGraphics;
class CLightRenderer;
class CModuleMgr;

class CObjLightSourceDX : public IObjLightSource
{
public:
    CObjLightSourceDX(const CModuleMgr& p_krMgr, int32_t p_iRow) : m_krMgr(p_krMgr), m_iRow(p_iRow) {}

    bool GetCamera(SObjCamera& po_rxCamera) const override;
    SObjLightState GetLightState() const override;

private:
    CDirectGraphics* Graphics() const;
    CLightRenderer* Lights() const;

    const CModuleMgr& m_krMgr;
    int32_t m_iRow;
    mutable CDirectGraphics* m_pxGraphics = nullptr;
    mutable CLightRenderer* m_pxLights = nullptr;
};

}  // namespace Vesk
