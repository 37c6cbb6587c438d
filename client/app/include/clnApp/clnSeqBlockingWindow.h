#pragma once
// The automatic sequence player's blocking window: an invisible, modal
// child of the game desktop that keeps clicks and keys from the game while
// a cut-scene runs. Escape skips the run.
#include "wefa/wefaWindow.h"

#include <functional>

namespace cln {

class CSeqBlockingWindow : public Weve::CWindow
{
public:
    static constexpr int32_t kiEscapeKey = 266;

    explicit CSeqBlockingWindow(std::function<void()> p_fnSkip);

    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    YStr GetClassDescription() const override { return "CSeqBlockingWindow"; }

    // Made on the desktop, on top, modal and focused; 0 without a desktop.
    static Weve::CWindowHandle Create(Weve::CWindow* p_pxDesktop, std::function<void()> p_fnSkip);
    // Leaves the modal stack at once and goes at the manager's next tick, so
    // its own Escape may end the run; nothing when the handle is gone.
    static void Destroy(Weve::CWindowHandle p_iHandle);

private:
    std::function<void()> m_fnSkip;
};

// The desktop on or off the mouse-capture list while a cut-scene plays.
void SetSeqDesktopCapture(Weve::CWindow* p_pxDesktop, bool p_bOn);

}  // namespace cln
