#pragma once
// The mode's native desktop and its window, for code that must not see
// the desktop's own header (it names a Windows macro).
namespace Weve {
class CWindow;
}

namespace ZEM {

class CDesktop;
class IDesktopHost;

// A desktop without a script object; the caller owns it.
CDesktop* CreateNativeDesktop(IDesktopHost& p_rxHost);
Weve::CWindow* WindowOfDesktop(CDesktop* p_pxDesktop);

}  // namespace ZEM
