#pragma once
// The application's part of the object manager's render environment: the
// forest renderer and the scene's debris renderer of the engine's module
// set. Members not given here keep
// the environment's own (absent) behaviour.
#include "clnObjects/clnObjRenderIf.h"

namespace Vesk {
class CEngineModuleSet;
}

namespace cln {

class CObjRenderEnvWin : public IObjRenderEnv
{
public:
    explicit CObjRenderEnvWin(Vesk::CEngineModuleSet& p_rxModules) : m_rxModules(p_rxModules) {}

    void CollectForestCells() override;
    // The four borders become "TreeLOD0".."TreeLOD3", the view depth "TreeLOD4".
    void SetForestLODs(const float (&p_krafBorders)[4], float p_fViewDepth) override;
    void RenderTrees() override;
    void RenderShadowTrees() override;
    // The debris renderer's billboard pass.
    void FlushDebris() override;

private:
    Vesk::CEngineModuleSet& m_rxModules;
};

}  // namespace cln
