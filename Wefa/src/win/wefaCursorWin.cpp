// The cursor manager's Windows side: LoadCursorFromFileA, the standard
// cursors and SetCursor.
#include "wefa/wefaCursorMgr.h"

#include <windows.h>

namespace Weve {

namespace {
class CCursorWinBackend : public CCursorBackend
{
public:
    // Handles cross the CCursorBackend interface as integers; 0 stands for a failed load.
    uintptr_t LoadFromFile(const YStr& p_krFile) override
    {
        return reinterpret_cast<uintptr_t>(::LoadCursorFromFileA(p_krFile.c_str()));
    }
    uintptr_t LoadStandard(int32_t p_iKind) override
    {
        // Kind 7 ("CT_Cross") shows the arrow, not IDC_CROSS.
        static const LPCSTR s_apkIds[] = {IDC_ARROW,       IDC_ARROW, IDC_SIZENS, IDC_SIZEWE, IDC_SIZENWSE,
                                          IDC_SIZENESW,    IDC_WAIT,  IDC_ARROW,  IDC_NO,     IDC_IBEAM,
                                          IDC_APPSTARTING, IDC_HAND,  IDC_HELP,   IDC_UPARROW};
        // Kinds run from 1 to 13, and entry 0 is a filler this check never lets through; kind 11
        // gives IDC_HAND.
        if (p_iKind < 1 || p_iKind > 13) {
            return 0;
        }
        return reinterpret_cast<uintptr_t>(::LoadCursorA(nullptr, s_apkIds[p_iKind]));
    }
    // A cursor of 0 takes the pointer off the screen, as SetCursor does for a null handle.
    void Show(uintptr_t p_iCursor) override { ::SetCursor(reinterpret_cast<HCURSOR>(p_iCursor)); }
};
}  // namespace

// Built on the first call and then shared by all callers, who do not own it.
CCursorBackend& WefaHostCursorBackend()
{
    static CCursorWinBackend s_xBackend;
    return s_xBackend;
}

}  // namespace Weve
