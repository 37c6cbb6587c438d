#pragma once
// The sequencer's neighbours as the application has them: the current mode,
// the process's time manager and synchroniser, the data root, the view
// camera, the media player for sound tracks and the four screen filters.
// The region manager, the weather effect, the capture module and the
// filters' drawing device are not built yet.
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqScreenFilters.h"

class CClientApp;

namespace cln {

class CSeqAppHost : public ISeqHost
{
public:
    explicit CSeqAppHost(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    ISeqMode* GetMode() override;
    ZEM::CTimeMgrBase* GetTimeMgr() override;
    Vesk::CGameTimeSync* GetTimeSync() override;
    std::unique_ptr<ISeqSoundTrack> NewSoundTrack() override;
    bool GetViewCamera(Vesk::CCameraParams& po_rxCamera) override;
    YStr GetDataRoot() override;
    YConfig* GetConfig() override;
    ISeqScreenFilters* GetScreenFilters() override { return &m_xFilters; }
    // Once a frame: the filters are not drawn yet, so nothing else steps the
    // fade, and the automatic player's load waits for its end.
    void StepFilters() { (void)m_xFilters.GetFade()->Update(false); }

private:
    CClientApp& m_rxApp;
    CSeqScreenFilters m_xFilters;
};

}  // namespace cln
