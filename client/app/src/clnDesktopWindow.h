#pragma once
// The desktop's window behind a "CDesktop" script instance, for code that
// must not see the desktop's own header (it names a Windows macro).
class CClassInstance;

namespace Weve {
class CWindow;
}

namespace ZEM {

class CDesktop;
class IDesktopHost;

// Null for no instance or one without its native desktop.
CDesktop* DesktopOf(CClassInstance* p_pxInstance);
Weve::CWindow* DesktopWindowOf(CClassInstance* p_pxInstance);
// A desktop without a script object; the caller owns it.
CDesktop* CreateNativeDesktop(IDesktopHost& p_rxHost);
Weve::CWindow* WindowOfDesktop(CDesktop* p_pxDesktop);

}  // namespace ZEM
