#pragma once
// A plain window that draws nothing itself, only its children.
#include "wefa/wefaWindow.h"

namespace Weve {

class CTransparentWindow : public CWindow
{
public:
    CTransparentWindow() { SetTransparent(true); }
    void Paint(CPaintContext&) override {}
};

}  // namespace Weve
