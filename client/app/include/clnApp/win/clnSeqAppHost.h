#pragma once
// The sequencer's neighbours as the application has them: the current mode,
// the process's time manager and synchroniser, the data root, the view
// camera, the media player for sound tracks, the desktop's size, picture
// materials, the mode's region manager and the four screen filters with
// their device. The weather effect and the capture module are not built yet.
#include "clnApp/win/clnSeqFilterAppDevice.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqRegionMgr.h"
#include "clnSeq/clnSeqScreenFilters.h"

class CClientApp;

namespace Vesk {
class CFXPostEffects;
}

namespace cln {

class CSeqAppHost : public ISeqHost
{
public:
    explicit CSeqAppHost(CClientApp& p_rxApp) : m_rxApp(p_rxApp), m_xFilterDevice(p_rxApp) {}
    ~CSeqAppHost() override;
    CSeqAppHost(const CSeqAppHost&) = delete;
    CSeqAppHost& operator=(const CSeqAppHost&) = delete;

    ISeqMode* GetMode() override;
    ZEM::CTimeMgrBase* GetTimeMgr() override;
    Vesk::CGameTimeSync* GetTimeSync() override;
    // The current mode's region manager; none without a mode.
    ISeqRegions* GetRegions() override;
    std::unique_ptr<ISeqSoundTrack> NewSoundTrack() override;
    bool GetViewCamera(Vesk::CCameraParams& po_rxCamera) override;
    YStr GetDataRoot() override;
    YConfig* GetConfig() override;
    ISeqScreenFilters* GetScreenFilters() override { return &m_xFilters; }
    bool GetScreenSize(int32_t& po_riWidth, int32_t& po_riHeight) override;
    // The application's video renderer; names lie below "/Data/Base/".
    void SetVideoActive(bool p_bActive) override;
    void PlayVideoFile(const YStr& p_krName, bool p_bQueue) override;
    Weve::CWindow* GetDesktopWindow() override;
    // Names below the texture folder ("/Data/Base/Texture/...") are taken
    // relative to it, as the texture manager reads them.
    int32_t GetPictureMaterial(const YStr& p_krFile) override;
    // Before the modules start: the filters join the chain of that pass in
    // their drawing order and draw through the pass's device and material
    // renderer.
    void InstallFilters(Vesk::CFXPostEffects& p_rxChain, int32_t p_iPass);

private:
    CClientApp& m_rxApp;
    CSeqScreenFilters m_xFilters;
    CSeqRegionMgr m_xRegions;
    CSeqFilterAppDevice m_xFilterDevice;
};

}  // namespace cln
