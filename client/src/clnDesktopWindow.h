#pragma once
// The desktop's window behind a "CDesktop" script instance, for code that
// must not see the desktop's own header (it names a Windows macro).
class CClassInstance;

namespace Weve {
class CWindow;
}

namespace ZEM {

// Null for no instance or one without its native desktop.
Weve::CWindow* DesktopWindowOf(CClassInstance* p_pxInstance);

}  // namespace ZEM
