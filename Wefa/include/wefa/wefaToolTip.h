#pragma once
// The tooltip: a label with the skin's tooltip look, one space of margin on
// each side, no focus and no hits, kept inside its parent.
#include "wefa/wefaStaticCtrl.h"

namespace Weve {

class CToolTip : public CStaticCtrl
{
public:
    CToolTip();
    ~CToolTip() override;

    void AutoSize(bool p_bMayShrink) override;
    bool OnChangePos() override;
    void Paint(CPaintContext& p_rxContext) override;
    bool OnDeviceChange() override;
    YStr GetClassDescription() const override { return "CToolTip"; }
};

}  // namespace Weve
