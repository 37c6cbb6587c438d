/*
 * Puts VM error reports into a blocking Windows message box and stores that function as the box
 * hook in the shared fatal-error defaults.
 */
#include "win/zslVMErrorBox.h"

#include "zsl/zslVMError.h"

#include <windows.h>

bool ShowVMErrorBox(const char* p_pkText, const char* p_pkCaption, bool p_bQuestion)
{
    if (p_bQuestion) {
        return MessageBoxA(nullptr, p_pkText, p_pkCaption, MB_YESNO | MB_ICONERROR) == IDYES;
    }
    MessageBoxA(nullptr, p_pkText, p_pkCaption, MB_OK | MB_ICONERROR);
    return true;
}

void UseVMErrorBoxes()
{
    VMFatalDefaults().m_pfnShowBox = &ShowVMErrorBox;
}
