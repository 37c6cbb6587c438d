/*
 * Hands autoscale patterns on to the shared bitmap registry, which receives absolute sizes as
 * integers and relative factors as floats converted from whole numbers.
 */
#include "wefa/wefaBitmapRegistry.h"
#include "wefa/wefaWindowMgr.h"

namespace Weve {

void CWindowMgr::AddAutoscalePatternAbs(const YStr& p_krPattern, int32_t p_iWidth, int32_t p_iHeight)
{
    CBitmapRegistry::Get().AddAutoscaleAbs(p_krPattern, p_iWidth, p_iHeight);
}

void CWindowMgr::AddAutoscalePatternRel(const YStr& p_krPattern, int32_t p_iFactorX, int32_t p_iFactorY)
{
    CBitmapRegistry::Get().AddAutoscaleRel(p_krPattern, static_cast<float>(p_iFactorX), static_cast<float>(p_iFactorY));
}

}  // namespace Weve
