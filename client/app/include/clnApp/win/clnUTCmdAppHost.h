#pragma once
// The command sender's neighbours as the application has them: the game
// server's link, the time manager, the current mode's level definitions of
// the screen regions and the object manager's server handles.
#include "clnApp/clnUTCmdSender.h"

class CClientApp;

namespace cln {

class CUTCmdAppHost : public IUTCmdHost
{
public:
    explicit CUTCmdAppHost(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    bool SendToServer(const CEvtPointer& p_krMsg) override;
    double GetGameTime() override;
    CPropDB::CNode* GetScreenRegionDefs() override;
    int32_t GetServerHandle(CClntHndl p_xHandle) override;
    int32_t AddFeedbackFrameScreen(const YRct& p_krRect, int32_t p_iWidth, uint32_t p_dwColor1,
                                   uint32_t p_dwColor2) override;
    void DelFeedbackFrame(int32_t p_iId) override;

private:
    CClientApp& m_rxApp;
};

}  // namespace cln
