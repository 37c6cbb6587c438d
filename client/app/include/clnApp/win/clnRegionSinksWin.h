#pragma once
// Where the regions draw themselves: their shapes go to the engine's stencil
// shape renderer, their frames to the scene's debris renderer.
#include "zem/zemRegionBase.h"

namespace Vesk {
class CStencilShapeRenderer;
class IDebrisScene;
}  // namespace Vesk

namespace cln {

class CRegionSinksWin : public ZEM::IRegionDebrisSink, public ZEM::IRegionStencilSink
{
public:
    // A stencil shape spans the terrain's whole height range.
    static constexpr float kfShapeBottom = 0.0f;
    static constexpr float kfShapeHeight = 256.0f;

    CRegionSinksWin(Vesk::CStencilShapeRenderer& p_rxStencil, Vesk::IDebrisScene& p_rxDebris)
        : m_rxStencil(p_rxStencil), m_rxDebris(p_rxDebris)
    {
    }

    void AddShape(int32_t p_iKind, const Vec2& p_krvCorner, const Vec2& p_krvSize, uint32_t p_iColor) override;
    void AddBox(const Vesk::COBox& p_krBox, bool p_bWide, int32_t p_iCells, int32_t p_iUnit) override;

private:
    Vesk::CStencilShapeRenderer& m_rxStencil;
    Vesk::IDebrisScene& m_rxDebris;
};

}  // namespace cln
