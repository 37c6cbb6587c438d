/*
 * Builds 32-bit colours with alpha in the top byte, then red, green and blue, clamping each
 * channel to 0..255.
 */
#include "yem/yColor.h"

#include <algorithm>

namespace {

uint32_t ClampChannel(int64_t p_iValue)
{
    return static_cast<uint32_t>(std::clamp<int64_t>(p_iValue, 0, 255));
}

uint32_t Pack(int64_t p_iRed, int64_t p_iGreen, int64_t p_iBlue, int64_t p_iAlpha)
{
    return ClampChannel(p_iAlpha) << 24 | ClampChannel(p_iRed) << 16 | ClampChannel(p_iGreen) << 8 |
           ClampChannel(p_iBlue);
}

// 64-bit so that no weight a script passes can overflow the products.
int64_t BlendChannel(int32_t p_iThis, int32_t p_iOther, int32_t p_iWeight)
{
    const int64_t iWeight = p_iWeight;
    // Weight 256 keeps this colour, 0 takes the other; 200 and 100 at weight 64 give (12800 +
    // 19200) >> 8 = 125.
    return (p_iThis * iWeight + p_iOther * (256 - iWeight)) >> 8;
}

}  // namespace

YColor::YColor(int32_t p_iRed, int32_t p_iGreen, int32_t p_iBlue, int32_t p_iAlpha)
    : m_iARGB(Pack(p_iRed, p_iGreen, p_iBlue, p_iAlpha))
{
}

YColor& YColor::Blend(YColor& po_rxResult, const YColor& p_krOther, int32_t p_iWeight) const
{
    // The new colour is complete before it is stored, so the result may be one of the two inputs.
    po_rxResult = YColor(Pack(BlendChannel(GetRed(), p_krOther.GetRed(), p_iWeight),
                              BlendChannel(GetGreen(), p_krOther.GetGreen(), p_iWeight),
                              BlendChannel(GetBlue(), p_krOther.GetBlue(), p_iWeight),
                              BlendChannel(GetAlpha(), p_krOther.GetAlpha(), p_iWeight)));
    return po_rxResult;
}
