/*
 * Switches the lava glow on the landscape renderer, which is reached through the water object.
 * Without a landscape renderer, setting changes nothing and returns false, and reading gives
 * false.
 */
#include "clnApp/win/clnLavaGlowSwitchWin.h"

#include "veskGfx/landscape/win/veskScapeRenderer.h"
#include "veskGfx/landscape/win/veskScapeSeaRenderer.h"

namespace cln {

bool CLavaGlowSwitchWin::SetLavaGlow(bool p_bEnable)
{
    Vesk::CScapeRenderer* pxScape = m_rxWater.GetScapeRenderer();
    if (pxScape == nullptr) {
        return false;
    }
    pxScape->SetLavaGlow(p_bEnable);
    return true;
}

bool CLavaGlowSwitchWin::GetLavaGlow() const
{
    const Vesk::CScapeRenderer* pkScape = m_rxWater.GetScapeRenderer();
    return pkScape != nullptr && pkScape->GetLavaGlow();
}

}  // namespace cln
