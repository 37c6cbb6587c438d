/*
 * Helpers without state of their own that turn attribute text into colours, sizes and flags and
 * that load bitmaps and fonts for controls. Numbers pass through YTextToInt32 and are then masked
 * or clamped, so out-of-range text still gives a usable value. A bitmap that cannot be had ends as
 * an empty reference. A font travels with the device that made it, and ControlMakeFont and
 * ControlReleaseFont must be given the same pair.
 */
#include "wefaControlAttrib.h"

#include "wefa/wefaBmpFont.h"
#include "wefa/wefaDevAbstraction.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindow.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Weve {

namespace {
constexpr int32_t kiControlMaxExtent = 32767;

// The part's decimal value, held at the 32-bit limits.
int32_t ControlPartValue(const YStr& p_krText, const char* p_pkBegin, const char* p_pkEnd)
{
    const int32_t iStart = static_cast<int32_t>(p_pkBegin - p_krText.c_str());
    return YTextToInt32(p_krText.Mid(iStart, static_cast<int32_t>(p_pkEnd - p_pkBegin)).c_str());
}
}  // namespace

// Missing parts keep their preset values: "10,20" gives 10, 20, 0 and 255 with m_iParts at 2. Only
// the low 8 bits count, so 300 becomes 44.
SControlColor ControlParseColor(const YStr& p_krValue)
{
    int32_t aiChannels[4] = {0, 0, 0, 255};
    SControlColor xResult;
    const char* pkText = p_krValue.c_str();
    const char* pkEnd = pkText + p_krValue.GetLength();
    const char* pkPart = pkText;
    for (;;) {
        const char* pkComma = std::find(pkPart, pkEnd, ',');
        // Parts after the fourth are counted but not stored, so a caller can tell "1,2,3,4,5" from
        // a proper colour by m_iParts being 5.
        if (xResult.m_iParts < 4) {
            aiChannels[xResult.m_iParts] = ControlPartValue(p_krValue, pkPart, pkComma) & 0xFF;
        }
        ++xResult.m_iParts;
        if (pkComma == pkEnd) {
            break;
        }
        // After a trailing comma this is the end of the text, and one more empty part is counted:
        // "1,2," has three.
        pkPart = pkComma + 1;
    }
    xResult.m_xColor = YColor(aiChannels[0], aiChannels[1], aiChannels[2], aiChannels[3]);
    return xResult;
}

YStr ControlColorText(const YColor& p_krColor)
{
    return YStr::Create("%d,%d,%d,%d", p_krColor.GetRed(), p_krColor.GetGreen(), p_krColor.GetBlue(),
                        p_krColor.GetAlpha());
}

int32_t ControlAttribSize(const YStr& p_krValue)
{
    // Negative numbers become 0 and 40000 becomes 32767.
    return std::clamp(YTextToInt32(p_krValue.c_str()), 0, kiControlMaxExtent);
}

bool ControlAttribBool(const YStr& p_krValue)
{
    return YTextToInt32(p_krValue.c_str()) != 0;
}

bool ControlRealFinite(double p_fValue, const char* p_pkOperation)
{
    if (std::isfinite(p_fValue)) {
        return true;
    }
    YLogHook::Log(kpkControlsLogChannel, kiLogWarn, "%s: the value is not a finite number, refused", p_pkOperation);
    return false;
}

bool ControlLoadBitmap(CBitmapPtr& po_rxBitmap, const YStr& p_krName)
{
    YStr sConfined;
    // An empty name is not reported as refused; it goes straight on to Create.
    if (!p_krName.IsEmpty() && !YConfinePath("", p_krName.c_str(), sConfined)) {
        YLogHook::Log(kpkControlsLogChannel, kiLogError, "bitmap name '%s' refused", p_krName.c_str());
        po_rxBitmap.Release();
        return false;
    }
    po_rxBitmap.Create(p_krName);
    // A reference can be set although its bitmap holds no data. It is dropped here, so callers
    // need to test only the reference.
    if (po_rxBitmap.IsNotNull() && po_rxBitmap->GetData() == nullptr) {
        po_rxBitmap.Release();
    }
    return po_rxBitmap.IsNotNull();
}

void ControlReleaseFont(CFont*& po_rpxFont, CDevAbstraction*& po_rpxFontDevice)
{
    // A null device marks a font borrowed from the skin, which is only forgotten and not released.
    // Both pointers are cleared, so a second call does nothing.
    if (po_rpxFontDevice != nullptr) {
        po_rpxFontDevice->ReleaseFont(po_rpxFont);
    }
    po_rpxFont = nullptr;
    po_rpxFontDevice = nullptr;
}

void ControlMakeFont(const CWindow& p_krWindow, const YStr& p_krFace, int32_t p_iSize, int32_t p_iWeight,
                     CFont*& po_rpxFont, CDevAbstraction*& po_rpxFontDevice)
{
    CDevAbstraction* pxDevice = p_krWindow.GetDevice();
    CFont* pxFont = pxDevice != nullptr ? pxDevice->CreateFont(p_iSize, p_krFace, 0, false, p_iWeight, 0) : nullptr;
    // The old font must go back to the device that made it, so this has to come before the device
    // pointer is overwritten.
    ControlReleaseFont(po_rpxFont, po_rpxFontDevice);
    // The device is recorded only for a font it made. For the skin's font it stays null, which
    // keeps ControlReleaseFont from releasing it.
    po_rpxFontDevice = pxFont != nullptr ? pxDevice : nullptr;
    if (pxFont == nullptr && pxDevice != nullptr) {
        const CVisualization* pxSkin =
            CVisualizationMgr::Get().GetVisualization(pxDevice, p_krWindow.GetVisualizationId());
        pxFont = pxSkin != nullptr ? pxSkin->GetFont(FONT_Normal) : nullptr;
    }
    po_rpxFont = pxFont;
}

int32_t ControlFontHeight(const CFont* p_pkFont)
{
    // The kind is tested before the cast, since only a font of kind kiFontKindBmp may be read as a
    // CBmpFont.
    return p_pkFont != nullptr && p_pkFont->GetKind() == kiFontKindBmp
               ? static_cast<const CBmpFont*>(p_pkFont)->GetCellHeight()
               : 0;
}

}  // namespace Weve
