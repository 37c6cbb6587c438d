#pragma once
// The desktop's input controller for a native input receiver such as the
// camera controller: every input event goes to HandleMsg; each frame calls
// Render, and the frame's tick comes after it as an input event.
#include "clnApp/clnDesktop.h"
#include "clnWorld/clnInputController.h"

namespace Weve {
class CWindow;
}

namespace ZEM {

// The camera controller's desktop-hovered flag of a tick from the window
// under the mouse: false over none, true over the desktop itself or a
// window that takes no hit tests or is disabled.
bool CameraDesktopHovered(const Weve::CWindow* p_pkHovered, const Weve::CWindow* p_pkDesktop);

class CCameraDesktopInput : public CDesktopInputController
{
public:
    // Not owned.
    explicit CCameraDesktopInput(cln::CInputController& p_rxReceiver) : m_rxReceiver(p_rxReceiver) {}

    void OnInput(int32_t p_iEvent, int32_t p_iFlags, int32_t p_iPos, int32_t p_iX, int32_t p_iY) override
    {
        m_rxReceiver.HandleMsg(p_iEvent, static_cast<uint32_t>(p_iFlags), p_iPos, p_iX, p_iY);
    }
    // The desktop sends the tick itself: a second one here would move the
    // camera twice a frame.
    void OnFrame() override { m_rxReceiver.Render(); }

private:
    cln::CInputController& m_rxReceiver;
};

}  // namespace ZEM
