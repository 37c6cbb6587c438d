#pragma once
// What the camera controller reaches of the application and the current
// mode: the mode's desktop, the window under the mouse, the full-screen
// switch, the cursor wrap and the application camera (game mode only), and
// the mode's script process for script modules.
#include "clnWorld/clnCameraHost.h"

class CClientApp;

namespace cln {

class CCameraHostWin final : public ICameraHost
{
public:
    explicit CCameraHostWin(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    void GetDesktopSize(int32_t& po_riWidth, int32_t& po_riHeight) override;
    bool IsFullScreen() override;
    bool IsDesktopHovered() override;
    void StartMouseWrap() override;
    bool GetAppCamera(CCamera& po_rxCamera) override;
    CVMContext* GetScriptContext() override;
    // The script class of the camera is not registered yet: modules get an
    // empty value, logged once.
    CScriptValue WrapCamera(CCamera* p_pxCamera) override;
    void DeleteScriptObject(CClassInstance* p_pxScript) override;

private:
    bool InGameMode() const;

    CClientApp& m_rxApp;
    bool m_bWrapLogged = false;
};

}  // namespace cln
