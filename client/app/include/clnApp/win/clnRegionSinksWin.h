#pragma once
// Where the regions draw themselves: their shapes go to the engine's stencil
// shape renderer; the debris renderer has no box operation yet, so their
// boxes are skipped with one "absent" line.
#include "zem/zemRegionBase.h"

namespace Vesk {
class CStencilShapeRenderer;
}

namespace cln {

class CRegionSinksWin : public ZEM::IRegionDebrisSink, public ZEM::IRegionStencilSink
{
public:
    // A stencil shape spans the terrain's whole height range.
    static constexpr float kfShapeBottom = 0.0f;
    static constexpr float kfShapeHeight = 256.0f;

    explicit CRegionSinksWin(Vesk::CStencilShapeRenderer& p_rxStencil) : m_rxStencil(p_rxStencil) {}

    void AddShape(int32_t p_iKind, const Vec2& p_krvCorner, const Vec2& p_krvSize, uint32_t p_iColor) override;
    void AddBox(const Vesk::COBox& p_krBox, int32_t p_iMode, bool p_bSolid, bool p_bFrame) override;

private:
    Vesk::CStencilShapeRenderer& m_rxStencil;
    bool m_bBoxesLogged = false;
};

}  // namespace cln
