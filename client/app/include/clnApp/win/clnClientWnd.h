#pragma once
// The client's main window. It never paints (the device presents into it),
// fits the device to it when it moves or changes size, swallows the Alt
// key's menu and hands every message to the application first. Made hidden:
// the second main-loop iteration shows it.
#include "yem/yWindow.h"

class CClientWnd : public YWindow
{
public:
    static constexpr DWORD kiFullScreenStyle = 0x80880000u;  // popup, border, system menu
    static constexpr DWORD kiWindowedStyle = 0x00CA0000u;    // caption, system menu, minimise box
    static constexpr UINT kiClassStyle = 0x2B;               // vertical and horizontal redraw, double clicks, own DC
    static constexpr WORD kiIconResource = 107;

    LRESULT WndProc(HWND p_pxWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam) override;
    bool OnMessage(MSG& p_rxMsg) override;
    DWORD GetStyle() const override;
    DWORD GetExStyle() const override { return 0; }
    int GetShowCmd() const override { return SW_HIDE; }
    void SetupClass() override;
};
