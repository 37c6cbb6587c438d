// Terrain pings to the debris renderer's ground marks.
#include "clnApp/win/clnScapeGroundMarksWin.h"

#include "veskGfx/veskDebrisScene.h"

namespace cln {

void CScapeGroundMarksWin::AddGroundMark(const Vec3& p_krvPos, float p_fSize, float p_fFactorA, float p_fFactorB,
                                         uint32_t p_iColorA, uint32_t p_iColorB)
{
    const float afPos[3] = {p_krvPos.x, p_krvPos.y, p_krvPos.z};
    m_rxDebris.QueueGroundMark(afPos, p_fSize, p_fFactorA, p_fFactorB, p_iColorA, p_iColorB);
}

}  // namespace cln
