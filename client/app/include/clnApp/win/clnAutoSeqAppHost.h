#pragma once
// The automatic sequence player's neighbours in the running program: the
// synchroniser, the UI manager, the mode's desktop and its blocking window,
// the mouse cursor, the occlusion switch, the selection, the music
// manager's script calls, the script events, the game server connection
// and the view camera.
#include "clnSeq/clnAutoSeqPlayer.h"
#include "wefa/wefaWindow.h"

class CClientApp;

namespace cln {

class CAutoSeqAppHost : public IAutoSeqHost
{
public:
    explicit CAutoSeqAppHost(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    YConfig* GetConfig() override;
    bool GetTimeSyncEnabled() override;
    void SetTimeSyncEnabled(bool p_bOn) override;
    bool GetUIState(bool& po_rbVisible, uint32_t& po_riColour) override;
    void SetUIVisible(bool p_bVisible) override;
    void SetUIColour(uint32_t p_iColour) override;
    void SetSequenceRunning(bool p_bOn) override { (void)p_bOn; }
    void CreateBlockingWindow() override;
    void DestroyBlockingWindow() override;
    void ShowCursor(bool p_bShow) override;
    void HideDesktopWindows() override;
    void RestoreDesktopWindows() override;
    void SetDesktopCapture(bool p_bOn) override;
    void TickWindows() override;
    bool GetOcclusion() override;
    void SetOcclusion(bool p_bOn) override;
    // The game mode's selection; other modes have none.
    std::vector<CClntHndl> GetSelection() override;
    void SetSelection(const std::vector<CClntHndl>& p_krvxHandles) override;
    void CallMusicMgr(const char* p_pkMethod, const YStr* p_pkArgument) override;
    void RaiseSequenceStart(const YStr& p_krPath) override;
    void RaiseSequenceEnd(const YStr& p_krPath, const YStr& p_krCamera, bool p_bQuit) override;
    void SendActorPlace(const CGuid& p_krObj, const Vec3& p_krvPos, const Quat& p_krxRot) override;
    void SetViewCamera(const Vesk::CCameraParams& p_krCamera) override;

private:
    CClientApp& m_rxApp;
    Weve::CWindowHandle m_iBlocking = 0;
};

}  // namespace cln
