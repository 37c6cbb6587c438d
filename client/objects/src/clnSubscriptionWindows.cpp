#include "clnObjects/clnSubscriptionWindows.h"

#include "wefa/wefaWindowMgr.h"

namespace cln {

// The manager is not made just to be asked: without it no window lives.
bool CSubscriptionWindowsUI::KnowsWindow(uint32_t p_iWindow) const
{
    return p_iWindow != 0 && Weve::CWindowMgr::Exists() && Weve::CWindowMgr::Get().GetWindow(p_iWindow) != nullptr;
}

void CSubscriptionWindowsUI::SendMessage(const CEvtPointer& p_krEvt, uint32_t p_iWindow)
{
    if (KnowsWindow(p_iWindow)) {
        Weve::CWindowMgr::Get().SendMessage(p_krEvt, p_iWindow);
    }
}

}  // namespace cln
