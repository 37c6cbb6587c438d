#pragma once
// The scripts' lava-glow switch: the terrain renderer that the water
// renderer hands out once it has bound one.
#include "clnObjects/clnVisFXTargets.h"

namespace Vesk {
class CScapeSeaRenderer;
}

namespace cln {

class CLavaGlowSwitchWin : public ILavaGlowSwitch
{
public:
    explicit CLavaGlowSwitchWin(Vesk::CScapeSeaRenderer& p_rxWater) : m_rxWater(p_rxWater) {}

    bool SetLavaGlow(bool p_bEnable) override;
    bool GetLavaGlow() const override;

private:
    Vesk::CScapeSeaRenderer& m_rxWater;
};

}  // namespace cln
