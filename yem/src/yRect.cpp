/*
 * Rectangle tests on half-open edges: left and top belong to the rectangle, right and bottom do
 * not, so rectangles that merely touch do not intersect.
 */
#include "yem/yRect.h"

#include <algorithm>

bool YRct::Hit(const YPnt& p_krPnt) const
{
    return left <= p_krPnt.x && p_krPnt.x < right && top <= p_krPnt.y && p_krPnt.y < bottom;
}

bool YRct::IsEmpty() const
{
    // Compared, not subtracted: a difference of far-apart edges overflows.
    return bottom <= top || right <= left;
}

YRct& YRct::Intersect(YRct& po_rxResult, const YRct& p_krOther) const
{
    if (left < p_krOther.right && p_krOther.left < right && top < p_krOther.bottom && p_krOther.top < bottom) {
        // Built in full before the assignment, so po_rxResult may be either input.
        po_rxResult = YRct(std::max(left, p_krOther.left), std::max(top, p_krOther.top),
                           std::min(right, p_krOther.right), std::min(bottom, p_krOther.bottom));
    } else {
        po_rxResult = YRct();
    }
    return po_rxResult;
}
