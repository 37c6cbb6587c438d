#pragma once
// Attribute text shared by the controls: colours, numbers and picture
// names as resource files and scripts give them.
#include "wefa/wefaBitmap.h"
#include "yem/yColor.h"
#include "yem/yStr.h"

#include <cstdint>

namespace Weve {

class CDevAbstraction;
class CFont;
class CWindow;

constexpr const char* kpkControlsLogChannel = "Wefa.Controls";
constexpr const char* kpkControlsColorFormat = "wrong color format: must be 'red,green,blue,alpha'";

struct SControlColor
{
    YColor m_xColor{0xFF000000u};
    // Parts separated by commas, counted to the end of the text.
    int32_t m_iParts = 0;
};

// "red,green,blue,alpha": at most four parts are read, each held at the
// 32-bit limits before its low 8 bits are taken; missing parts leave red,
// green and blue 0 and alpha 255.
SControlColor ControlParseColor(const YStr& p_krValue);
YStr ControlColorText(const YColor& p_krColor);
// A decimal number held at the 32-bit limits, then at the size limits of
// window attributes.
int32_t ControlAttribSize(const YStr& p_krValue);
bool ControlAttribBool(const YStr& p_krValue);
// False, with a log line naming the operation, for a NaN or an infinity:
// a NaN never equals the stored value, so it would announce a change on
// every call.
bool ControlRealFinite(double p_fValue, const char* p_pkOperation);
// Picture names stay below the UI data folder: a refused name or a picture
// that does not load leaves the reference empty. False when it is empty.
bool ControlLoadBitmap(CBitmapPtr& po_rxBitmap, const YStr& p_krName);

// A control's own font: the window's device makes it from face, size and
// weight, else the skin's normal font is used. The device that made it
// (null for the skin's) releases the one it replaces.
void ControlMakeFont(const CWindow& p_krWindow, const YStr& p_krFace, int32_t p_iSize, int32_t p_iWeight,
                     CFont*& po_rpxFont, CDevAbstraction*& po_rpxFontDevice);
void ControlReleaseFont(CFont*& po_rpxFont, CDevAbstraction*& po_rpxFontDevice);
// The cell height of a toolkit font, 0 for none.
int32_t ControlFontHeight(const CFont* p_pkFont);

}  // namespace Weve
