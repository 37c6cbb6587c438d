// The application's host of the game windows, and what those windows share:
// lightened player colours and composed image entries.
#include "clnGui/clnGameUIHost.h"

#include "clnGui/clnUIFloatBox.h"

#include <algorithm>

namespace cln {

IGameUIHost* IGameUIHost::ms_pxHost = nullptr;

// Clamped: for pure red the formula gives 326, which a byte would wrap.
YColor LightenPlayerColor(uint32_t p_iARGB)
{
    const YColor xColor(p_iARGB);
    const int32_t iAverage = (xColor.GetRed() + xColor.GetGreen() + xColor.GetBlue()) / 3;
    const int32_t iBase = 255 - (255 - iAverage) / 3;
    auto fLighten = [iAverage, iBase](int32_t p_iChannel) {
        return std::clamp((p_iChannel - iAverage) * 3 / 4 + iBase, 0, 255);
    };
    return YColor(fLighten(xColor.GetRed()), fLighten(xColor.GetGreen()), fLighten(xColor.GetBlue()),
                  xColor.GetAlpha());
}

bool ComposeImageEntry(Weve::STextFloatImage& po_rxEntry, const YStr& p_krSpec)
{
    IGameUIHost* pxHost = IGameUIHost::Get();
    Weve::CBitmapPtr xBitmap = pxHost != nullptr ? pxHost->ComposeCard(p_krSpec) : Weve::CBitmapPtr();
    if (xBitmap.IsNull()) {
        return false;
    }
    po_rxEntry.m_xBitmap = xBitmap;
    po_rxEntry.m_iWidth = xBitmap->GetWidth();
    po_rxEntry.m_iHeight = xBitmap->GetHeight();
    return true;
}

}  // namespace cln
