#pragma once
// The pane, a window filled with one colour that holds children like any
// window.
#include "wefa/wefaWindow.h"

namespace Weve {

class CPane : public CWindow
{
public:
    // Opaque white, 100 x 100.
    CPane();
    CPane(const YPnt& p_krPos, const YPnt& p_krSize, const YColor& p_krColor);

    // The colour is the window's background colour, so the window's own
    // attributes report it too.
    void SetColor(const YColor& p_krColor);
    YColor GetColor() const { return GetBackgroundColor(); }
    void Paint(CPaintContext& p_rxContext) override;
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    YStr GetClassDescription() const override { return "CPane"; }
};

}  // namespace Weve
