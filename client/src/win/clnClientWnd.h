#pragma once
// The client's main window, until its full message handling exists: made
// hidden (the second main-loop iteration shows it) and asking the
// application for a screenshot when Print Screen comes up.
#include "yem/yWindow.h"

class CClientWnd : public YWindow
{
public:
    LRESULT WndProc(HWND p_pxWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam) override;
    int GetShowCmd() const override { return SW_HIDE; }
};
