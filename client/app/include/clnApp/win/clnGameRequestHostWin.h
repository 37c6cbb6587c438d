#pragma once
// The game-server requests' host on Windows: the local machine's address
// and the game server's named mutex.
#include "clnApp/clnGameRequestLink.h"

class CGameRequestHostWin : public CGameRequestLink
{
public:
    using CGameRequestLink::CGameRequestLink;

    YStr GetLocalAddress() override;
    bool IsServerRunning() override;
    void Sleep(int32_t p_iMs) override;
};
