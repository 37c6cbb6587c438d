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

private:
    CClientApp& m_rxApp;
};

}  // namespace cln
