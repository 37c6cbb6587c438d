#pragma once
// The subscriptions' window manager in the program: the UI toolkit's. A
// window is known while the toolkit's handle still resolves; the event goes
// through the toolkit's SendMessage, delivered before the call returns.
#include "clnObjects/clnSubscriptionMgr.h"

namespace cln {

class CSubscriptionWindowsUI : public ISubscriptionWindows
{
public:
    // False while the toolkit's window manager does not exist.
    bool KnowsWindow(uint32_t p_iWindow) const override;
    void SendMessage(const CEvtPointer& p_krEvt, uint32_t p_iWindow) override;
};

}  // namespace cln
