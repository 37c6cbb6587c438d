#pragma once
// The graphics manager's texture switches on the engine's texture manager;
// a reset applies the terrain's texture set again through the application.
#include "clnObjects/clnGfxMgr.h"

#include <functional>
#include <utility>

namespace Vesk {
class CEngineModuleSet;
}

namespace cln {

class CGfxTexturesWin : public IGfxTextures
{
public:
    CGfxTexturesWin(Vesk::CEngineModuleSet& p_rxModules, std::function<void()> p_fnReapplyScape)
        : m_rxModules(p_rxModules), m_fnReapplyScape(std::move(p_fnReapplyScape))
    {
    }

    void SetDetailTable(bool p_bOn) override;
    float GetDetailLevel() const override;
    void ResetTextures() override;

private:
    Vesk::CEngineModuleSet& m_rxModules;
    std::function<void()> m_fnReapplyScape;
};

}  // namespace cln
