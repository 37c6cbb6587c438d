#include "clnApp/win/clnRegionSinksWin.h"

#include "clnAppLog.h"
#include "veskGfx/effects/win/veskStencilShapeRenderer.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace cln {

void CRegionSinksWin::AddShape(int32_t p_iKind, const Vec2& p_krvCorner, const Vec2& p_krvSize, uint32_t p_iColor)
{
    const float afBox[6] = {p_krvCorner.x, p_krvCorner.y, kfShapeBottom, p_krvSize.x, p_krvSize.y, kfShapeHeight};
    // A box that is not finite is refused with the renderer's own line.
    (void)m_rxStencil.AddShape(p_iColor, p_iKind, afBox);
}

void CRegionSinksWin::AddBox(const Vesk::COBox& p_krBox, int32_t p_iMode, bool p_bSolid, bool p_bFrame)
{
    (void)p_krBox;
    (void)p_iMode;
    (void)p_bSolid;
    (void)p_bFrame;
    if (!m_bBoxesLogged) {
        m_bBoxesLogged = true;
        ZEM::LogPrint(kpkAppChannel, kiLogInfo, "absent: the debris renderer's region boxes, boxes skipped");
    }
}

}  // namespace cln
