#include "clnApp/win/clnObjRenderEnvWin.h"

#include "veskGfx/landscape/win/veskForestRenderer.h"
#include "veskGfx/veskDebrisScene.h"
#include "veskGfx/win/veskEngineModuleSet.h"

namespace cln {

void CObjRenderEnvWin::CollectForestCells()
{
    m_rxModules.GetForestRenderer().CollectVisibleCells();
}

void CObjRenderEnvWin::SetForestLODs(const float (&p_krafBorders)[4], float p_fViewDepth)
{
    const float afDistances[5] = {p_krafBorders[0], p_krafBorders[1], p_krafBorders[2], p_krafBorders[3], p_fViewDepth};
    m_rxModules.GetForestRenderer().SetLODDistances(afDistances);
}

void CObjRenderEnvWin::RenderTrees()
{
    m_rxModules.GetForestRenderer().RenderTrees();
}

void CObjRenderEnvWin::RenderShadowTrees()
{
    m_rxModules.GetForestRenderer().RenderShadowTrees();
}

void CObjRenderEnvWin::FlushDebris()
{
    m_rxModules.GetDebrisScene().RenderBillboards();
}

}  // namespace cln
