#pragma once
// Keys for a console's command edit, sent as the window manager sends them.
#include "wefa/wefaWindow.h"
#include "wefa/wefaWindowMsg.h"

namespace clntest {

inline void TypeKeys(Weve::CWindow& p_rxEdit, const char* p_pkText)
{
    for (const char* p = p_pkText; *p != 0; ++p) {
        p_rxEdit.DispatchMessage(Weve::WefaMakeMessage(Weve::UIMsg::sCharKey, static_cast<uint8_t>(*p), 0));
    }
}

inline bool PressKey(Weve::CWindow& p_rxEdit, int32_t p_iKey)
{
    return p_rxEdit.DispatchMessage(Weve::WefaMakeMessage(Weve::UIMsg::sCtrlKey, p_iKey, 0));
}

}  // namespace clntest
