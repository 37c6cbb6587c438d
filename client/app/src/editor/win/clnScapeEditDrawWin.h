#pragma once
// The editor terrain manager's drawing in the program: brush previews at
// the terrain point under the cursor through the scene's debris renderer,
// the highlighted blocks as a box of the stencil-shape renderer.
#include "editor/clnScapeMgrLE.h"

namespace Vesk {
class CDebrisRenderer;
class CStencilShapeRenderer;
}  // namespace Vesk

namespace cln {

class CScapeQuery;

class CScapeEditDrawWin final : public IScapeEditDraw
{
public:
    // Kind 1 of the stencil shapes: a box.
    static constexpr int32_t kiHighlightShape = 1;

    // p_pxDebris null: no brush previews (one Info line).
    CScapeEditDrawWin(Vesk::CDebrisRenderer* p_pxDebris, Vesk::CStencilShapeRenderer& p_rxStencil,
                      CScapeQuery& p_rxQuery)
        : m_pxDebris(p_pxDebris), m_rxStencil(p_rxStencil), m_rxQuery(p_rxQuery)
    {
    }

    // The colour's channels are 0..1, the alpha 0..255; both clamped.
    void DrawHeightBrush(const ZEM::CScapeHeightBrush& p_krBrush, const Vec3& p_krvColor, int32_t p_iAlpha) override;
    void DrawMaterialBrush(const ZEM::CScapeMaterialBrush& p_krBrush, const Vec3& p_krvColor,
                           uint8_t p_iAlpha) override;
    void AddHighlightShape(const Vesk::CAABox& p_krBox, uint32_t p_iColor) override;

    static uint32_t BrushColour(const Vec3& p_krvColor, int32_t p_iAlpha);

private:
    // The point under the cursor; false while it hits no terrain.
    bool BrushPos(float (&po_rafPos)[3]);
    void LogNoDebris();

    Vesk::CDebrisRenderer* m_pxDebris;
    Vesk::CStencilShapeRenderer& m_rxStencil;
    CScapeQuery& m_rxQuery;
    bool m_bNoDebrisLogged = false;
};

}  // namespace cln
