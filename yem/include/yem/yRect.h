#pragma once
// Integer point and rectangle. A rectangle's right and bottom edges are
// exclusive.
#include <cstdint>

struct YPnt
{
    int32_t x = 0;
    int32_t y = 0;

    YPnt() = default;
    YPnt(int32_t p_iX, int32_t p_iY) : x(p_iX), y(p_iY) {}
};

struct YRct
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    YRct() = default;
    YRct(int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom)
        : left(p_iLeft), top(p_iTop), right(p_iRight), bottom(p_iBottom)
    {
    }

    bool Hit(const YPnt& p_krPnt) const;
    // True when the width or the height is not positive.
    bool IsEmpty() const;
    // Stores the overlap of the two rectangles in po_rxResult (which may be
    // either of them), or (0, 0, 0, 0) when they do not overlap; rectangles
    // that only touch do not. Returns po_rxResult.
    YRct& Intersect(YRct& po_rxResult, const YRct& p_krOther) const;

    bool operator==(const YRct& p_krOther) const = default;
};

static_assert(sizeof(YPnt) == 8 && sizeof(YRct) == 16, "points and rectangles are packed 32-bit values");
