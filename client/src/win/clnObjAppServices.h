#pragma once
// The object manager's neighbours as the application has them: the current
// mode, the game-server link and the game clock. The members of later
// subsystems stay absent (one Info line each).
#include "clnObjServices.h"

class CClientApp;

namespace cln {

class CObjAppServices : public IObjServices
{
public:
    explicit CObjAppServices(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    CClient* GetMode() override;
    bool SendToServer(const CEvtPointer& p_krMsg) override;
    double GetGameTime() override;

private:
    CClientApp& m_rxApp;
};

}  // namespace cln
