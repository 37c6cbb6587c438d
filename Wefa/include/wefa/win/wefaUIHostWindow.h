#pragma once
// A top-level Win32 window whose whole client area belongs to the toolkit:
// it paints through a GDI device registered with the window manager and
// forwards its input to the manager.
#include "wefa/win/wefaGdiDevice.h"
#include "yem/yWindow.h"

#include <memory>

namespace Weve {

class CUIHostWindow : public YWindow
{
public:
    CUIHostWindow() = default;
    ~CUIHostWindow() override;

    LRESULT WndProc(HWND p_pxWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam) override;
    bool OnMessage(MSG& p_rxMsg) override;
    bool Create(const char* p_pkTitle, int32_t p_iX, int32_t p_iY, int32_t p_iWidth, int32_t p_iHeight) override;
    // No sizing border and no maximise box.
    DWORD GetStyle() const override { return WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX; }
    void SetupClass() override;
    // Where the toolkit's area starts in the manager's coordinates; before Create.
    YPnt SetOrigin(int32_t p_iX, int32_t p_iY);
    CGdiDevice* GetDevice() const { return m_pxDevice.get(); }

private:
    std::unique_ptr<CGdiDevice> m_pxDevice;
    int32_t m_iOriginX = 0;
    int32_t m_iOriginY = 0;
};

}  // namespace Weve
