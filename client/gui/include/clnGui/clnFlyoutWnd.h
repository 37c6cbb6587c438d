#pragma once
// A static control framed by the game skin's second custom background and
// frame that swallows mouse button messages.
#include "wefa/wefaStaticCtrl.h"

namespace cln {

class CFlyoutWnd : public Weve::CStaticCtrl
{
public:
    CFlyoutWnd();
    ~CFlyoutWnd() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(Weve::CPaintContext& p_rxContext) override;
    YStr GetClassDescription() const override { return "CFlyoutWnd"; }
};

}  // namespace cln
