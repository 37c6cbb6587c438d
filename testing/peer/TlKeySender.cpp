// tl_keysender: presses Print Screen in a window of the given class, as a
// player would, for the demo run and end-to-end checks.
//
//   tl_keysender <window class> [wait ms]
//
// Waits up to the given time (default 20000 ms) for a visible window of
// that class, then posts the key's down and up messages to it. Exit code 0
// when sent, 1 when no such window appeared, 2 on bad arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int p_iArgc, char** p_ppArgv)
{
    if (p_iArgc < 2 || p_iArgc > 3) {
        std::fprintf(stderr, "usage: tl_keysender <window class> [wait ms]\n");
        return 2;
    }
    const DWORD iWaitMs = p_iArgc == 3 ? static_cast<DWORD>(std::strtoul(p_ppArgv[2], nullptr, 10)) : 20000;
    const ULONGLONG iEnd = GetTickCount64() + iWaitMs;
    HWND hWnd = nullptr;
    while ((hWnd = FindWindowA(p_ppArgv[1], nullptr)) == nullptr || !IsWindowVisible(hWnd)) {
        if (GetTickCount64() > iEnd) {
            std::fprintf(stderr, "tl_keysender: no visible window of class %s\n", p_ppArgv[1]);
            return 1;
        }
        Sleep(50);
    }
    // Scan code of Print Screen in the key message's lParam (bits 16-23),
    // repeat count 1; the up message also has bits 30 and 31 set.
    const LPARAM iDown = 1 | (0x37 << 16);
    const LPARAM iUp = iDown | (static_cast<LPARAM>(3) << 30);
    PostMessageA(hWnd, WM_KEYDOWN, VK_SNAPSHOT, iDown);
    PostMessageA(hWnd, WM_KEYUP, VK_SNAPSHOT, iUp);
    std::printf("tl_keysender: Print Screen sent to %s\n", p_ppArgv[1]);
    return 0;
}
