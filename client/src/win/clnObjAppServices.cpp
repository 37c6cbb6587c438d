/*
 * Forwards mode lookups and server messages to the application, and reads the game time from the
 * Vesk clock.
 */
#include "win/clnObjAppServices.h"

#include "veskCore/veskClock.h"
#include "win/clnClientApp.h"

namespace cln {

CClient* CObjAppServices::GetMode()
{
    return m_rxApp.GetMode();
}

bool CObjAppServices::SendToServer(const CEvtPointer& p_krMsg)
{
    return m_rxApp.SendToServer(p_krMsg);
}

double CObjAppServices::GetGameTime()
{
    return Vesk::GetGameTimeSec();
}

}  // namespace cln
