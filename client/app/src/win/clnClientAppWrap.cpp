// CClientApp as the host of the client script class: the flags, the
// settings, the graphics options, the device's gamma, the fog, the
// passability view, the profiler and the game server's state.
#include "clnApp/win/clnClientApp.h"

#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/landscape/win/veskPassabilityRenderer.h"
#include "yem/yConfig.h"
#include "zem/zemProfilerHook.h"

namespace {

// The engine's overlay follows the script's switch.
class CAppPassabilityView : public cln::CPassabilityView
{
public:
    explicit CAppPassabilityView(Vesk::CPassabilityRenderer& p_rxRenderer) : m_rxRenderer(p_rxRenderer) {}

protected:
    // The renderer's switch is written on both paths, but the mode only while the view is enabled,
    // so a disabled view leaves the last mode in place.
    void Apply() override
    {
        m_rxRenderer.m_bEnabled = IsEnabled();
        if (IsEnabled()) {
            // Bit 0 stands for GetShowPos() and bit 1 for GetShowNeg(): only the second gives 2,
            // both give 3, neither gives 0.
            m_rxRenderer.Setup((GetShowPos() ? 1 : 0) | (GetShowNeg() ? 2 : 0));
        }
    }

private:
    // Not owned: the renderer must outlive this view.
    Vesk::CPassabilityRenderer& m_rxRenderer;
};

}  // namespace

// Needs m_pxEngineModules, since the renderer that the view drives is added there.
void CClientApp::InitPassabilityView()
{
    m_pxPassability = std::make_unique<CAppPassabilityView>(m_pxEngineModules->AddPassabilityView());
}

void CClientApp::RefreshTextureDetail()
{
    // The level is read before the textures are reset; the other way round the reset would still
    // run under the old level.
    m_pxEngineModules->GetTextureMgr().ReadDetailsLevel();
    m_xObjMgr.GetGfxMgr().ResetTextures();
}

// Works on the app from GetClientApp(), which may be null, and answers as a number: 1 if the
// graphics options could be lowered, 0 if they could not or there is no app.
uint8_t CClientApp::OnOutOfVideoMemory()
{
    CClientApp* pxApp = GetClientApp();
    return pxApp != nullptr && pxApp->m_xGfxOptions.LowerForVideoMemory() ? 1 : 0;
}

YConfig* CClientApp::GetConfig()
{
    return &YConfig::GetGlobal();
}

YStr CClientApp::GetZemRelPath() const
{
    return YConfig::GetGlobal().GetS("Vesk/Global/ZemRelPath", "..");
}

ZEM::CProfilerHook* CClientApp::GetProfiler()
{
    return &ZEM::CProfilerHook::Get();
}

// A link alone is not enough. It must exist, must not be closed, and the connection manager must
// hold a client ID other than kiNoClientId, so a link still waiting for its ID counts as no
// server.
bool CClientApp::HasServer() const
{
    if (m_pxConMgr == nullptr) {
        return false;
    }
    const CConnectionPtr& rxLink = m_pxConMgr->GetServerLink();
    return rxLink && !rxLink->IsClosed() && m_pxConMgr->GetClientID() != CClientConMgr::kiNoClientId;
}

// Unlike HasServer(), this does not look at the connection: the request host checks for the game
// server's mutex on this machine.
bool CClientApp::IsServerRunning()
{
    return m_xGameRequestHost.IsServerRunning();
}

void CClientApp::SendLocalLaunch(const YStr& p_krLine)
{
    m_xGameRequestHost.SendLaunchRequest(p_krLine);
}

bool CClientApp::PlayBink(const YStr& p_krFile)
{
    return PlayVideo(p_krFile.c_str(), 0);
}

// Without a device the answer is 1.0, the neutral gamma.
float CClientApp::GetGamma() const
{
    const Vesk::CDXGDevice* pkDevice = GetDevice();
    return pkDevice != nullptr ? pkDevice->GetGamma() : 1.0f;
}

void CClientApp::SetGamma(float p_fGamma)
{
    // Without a device the value is dropped, not kept for later, so GetGamma() goes on answering
    // 1.0.
    if (Vesk::CDXGDevice* pxDevice = GetDevice()) {
        pxDevice->SetGamma(p_fGamma);
    }
}
