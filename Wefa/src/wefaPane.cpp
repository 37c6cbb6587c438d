#include "wefa/wefaPane.h"

namespace Weve {

CPane::CPane(const YPnt& p_krPos, const YPnt& p_krSize, const YColor& p_krColor)
{
    SetPos(p_krPos);
    SetSize(p_krSize.x, p_krSize.y);
    SetBackgroundColor(p_krColor);
    SetBackgroundType(BT_Color);
}

CToolTip::CToolTip()
{
    SetCanReceiveFocus(false);
    SetMsgHitTest(false);
}

}  // namespace Weve
