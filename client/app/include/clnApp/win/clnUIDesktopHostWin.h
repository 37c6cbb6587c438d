#pragma once
// The desktop's host in the program: the application's video renderer,
// capture module, device and debug drawing module, the current mode's
// script context and the documents folder.
#include "clnApp/clnDesktop.h"

class CClientApp;

namespace cln {

class CDesktopHostWin : public ZEM::IDesktopHost
{
public:
    explicit CDesktopHostWin(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    bool HasMode() override;
    void CallScriptMethod(CClassInstance* p_pxInstance, int32_t p_iIndex,
                          const std::vector<int32_t>& p_kviArgs) override;
    Vesk::CDebugHelper* GetDebugHelper() override;
    void SetVideoActive(bool p_bActive) override;
    bool IsVideoActive() override;
    void SetVideoFadeTime(double p_dSeconds) override;
    void SwitchVideo(const char* p_pkPath, bool p_bFade) override;
    const YStr& GetDataRoot() override;
    YStr GetDocumentsFolder() override;
    bool StartCapture(const char* p_pkPath, int32_t p_iMode) override;
    void StopCapture() override;
    bool SaveScreenShot(const char* p_pkPath) override;

private:
    CClientApp& m_rxApp;
};

}  // namespace cln
