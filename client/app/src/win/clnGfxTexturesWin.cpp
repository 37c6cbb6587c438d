/*
 * Passes texture settings on to the engine's texture manager, and can reset the textures together
 * with the landscape's draw data.
 */
#include "clnApp/win/clnGfxTexturesWin.h"

#include "veskGfx/win/veskEngineModuleSet.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"

namespace cln {

void CGfxTexturesWin::SetDetailTable(bool p_bOn)
{
    Vesk::CTextureMgr& rxTextures = m_rxModules.GetTextureMgr();
    if (p_bOn) {
        rxTextures.EnableDetailTable();
    } else {
        rxTextures.DisableDetailTable();
    }
}

float CGfxTexturesWin::GetDetailLevel() const
{
    return m_rxModules.GetTextureMgr().GetDetailsLevel();
}

void CGfxTexturesWin::ResetTextures()
{
    m_rxModules.GetTextureMgr().UnloadAll();
    m_rxModules.GetScapeRenderer().ResetDrawData();
    // The optional callback runs last, so whatever it sets up is not wiped by the two calls before
    // it.
    if (m_fnReapplyScape) {
        m_fnReapplyScape();
    }
}

}  // namespace cln
