#pragma once
// The sequencer filters' device as the application has it: the current
// mode's desktop skin gives the subtitle font and colour, and the UI
// manager's colour is the desktop colour the fade dims.
#include "clnSeq/win/clnSeqFilterDeviceDX.h"

class CClientApp;

namespace cln {

class CSeqFilterAppDevice : public CSeqFilterDeviceDX
{
public:
    explicit CSeqFilterAppDevice(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    bool GetDesktopColour(uint32_t& po_riColour) const override;
    void SetDesktopColour(uint32_t p_iColour) override;
    // The video renderer's cover flag: a full-screen video hides the fade.
    bool IsVideoFullScreen() const override;

protected:
    const Weve::CVisualization* GetSkin() const override;

private:
    CClientApp& m_rxApp;
};

}  // namespace cln
