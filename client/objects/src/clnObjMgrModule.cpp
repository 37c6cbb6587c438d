/*
 * Ties the object manager to the engine's frame: Update at the start, Render in the present pass
 * and the LOD debug texts at the end, after the base class's own step.
 */
#include "clnObjects/clnObjMgrModule.h"

#include "clnObjects/clnObjMgr.h"

namespace cln {

void CObjMgrModule::OnBeginFrame(Vesk::CUpdateContext& p_rxCtx)
{
    Vesk::CModule::OnBeginFrame(p_rxCtx);
    m_rxMgr.Update();
}

void CObjMgrModule::OnEndFrame(Vesk::CUpdateContext& p_rxCtx)
{
    Vesk::CModule::OnEndFrame(p_rxCtx);
    m_rxMgr.DrawLODDebug();
}

void CObjMgrModule::PresentPass(Vesk::CUpdateContext& p_rxCtx, Vesk::CRenderContext& p_rxRCtx)
{
    Vesk::CModule::PresentPass(p_rxCtx, p_rxRCtx);
    m_rxMgr.Render();
}

}  // namespace cln
