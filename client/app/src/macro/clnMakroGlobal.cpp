/*
 * Keeps a single macro player in a function-local slot and forwards each call to it, checking for
 * a null player first so that callers need not know whether one exists.
 */
#include "macro/clnMakroGlobal.h"

#include "macro/clnMakroPlayer.h"

#include <memory>

namespace cln {

namespace {

std::unique_ptr<CMakroPlayer>& MakroSlot()
{
    static std::unique_ptr<CMakroPlayer> s_pxPlayer;
    return s_pxPlayer;
}

}  // namespace

bool MakroCreate(IMakroHost& p_rxHost)
{
    // Emptied first, so the old player closes its log file before the new constructor runs the
    // autostart script. Until that constructor returns, MakroGet gives null.
    MakroSlot().reset();
    MakroSlot() = std::make_unique<CMakroPlayer>(p_rxHost);
    return true;
}

void MakroDestroy()
{
    MakroSlot().reset();
}

CMakroPlayer* MakroGet()
{
    return MakroSlot().get();
}

void MakroStep()
{
    if (CMakroPlayer* pxPlayer = MakroGet()) {
        pxPlayer->Step();
    }
}

void MakroDrawMessages()
{
    if (CMakroPlayer* pxPlayer = MakroGet()) {
        pxPlayer->DrawMessages();
    }
}

bool MakroIsRunning()
{
    const CMakroPlayer* pkPlayer = MakroGet();
    return pkPlayer != nullptr && pkPlayer->IsRunning();
}

bool MakroOnSendToServer(const CEvtPointer& p_krMsg)
{
    // Without a player the answer is true, which lets the message pass.
    CMakroPlayer* pxPlayer = MakroGet();
    return pxPlayer == nullptr || pxPlayer->OnSendToServer(p_krMsg);
}

bool MakroOverrideCamera(Vesk::CCameraParams& p_rxCamera)
{
    CMakroPlayer* pxPlayer = MakroGet();
    return pxPlayer != nullptr && pxPlayer->OverrideCamera(p_rxCamera);
}

bool MakroLoadScript(const char* p_pkPath)
{
    CMakroPlayer* pxPlayer = MakroGet();
    return pxPlayer != nullptr && p_pkPath != nullptr && pxPlayer->LoadScript(p_pkPath);
}

}  // namespace cln
