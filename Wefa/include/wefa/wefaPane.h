#pragma once
// The least of the pane and tooltip controls the window manager needs:
// a window filled with one colour, and a static text window for tooltips.
#include "wefa/wefaWindow.h"

namespace Weve {

class CPane : public CWindow
{
public:
    CPane(const YPnt& p_krPos, const YPnt& p_krSize, const YColor& p_krColor);
    YStr GetClassDescription() const override { return "CPane"; }
};

class CToolTip : public CWindow
{
public:
    CToolTip();
    YStr GetClassDescription() const override { return "CToolTip"; }
};

}  // namespace Weve
