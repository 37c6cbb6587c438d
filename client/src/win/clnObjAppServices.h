#pragma once
// The object manager's neighbours as the application has them: the current
// mode, the game-server link, the game clock and the object-change
// subscriptions. The members of later subsystems stay absent (one Info line
// each).
#include "clnObjChangeServices.h"

class CClientApp;

namespace cln {

class CObjAppServices : public CObjChangeServices
{
public:
    CObjAppServices(CClientApp& p_rxApp, CSubscriptionMgr& p_rxSubscriptions)
        : CObjChangeServices(p_rxSubscriptions), m_rxApp(p_rxApp)
    {
    }

    CClient* GetMode() override;
    bool SendToServer(const CEvtPointer& p_krMsg) override;
    double GetGameTime() override;

private:
    CClientApp& m_rxApp;
};

}  // namespace cln
