/*
 * Answers the game request code's questions about this machine: its IPv4 address, whether a game
 * server runs, and a plain sleep.
 */
#include "clnApp/win/clnGameRequestHostWin.h"

#include "zem/zemCmdLaunch.h"
#include "zem/zemLog.h"
#include "yem/yLog.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstring>

YStr CGameRequestHostWin::GetLocalAddress()
{
    char acName[256] = {};
    addrinfo xHints = {};
    // Asks for IPv4 only, which is what makes the cast to sockaddr_in below valid.
    xHints.ai_family = AF_INET;
    addrinfo* pxFound = nullptr;
    // Winsock must have been started, otherwise gethostname fails and the loopback address is
    // returned.
    if (gethostname(acName, sizeof(acName) - 1) != 0 || getaddrinfo(acName, nullptr, &xHints, &pxFound) != 0 ||
        pxFound == nullptr) {
        ZEM::LogPrint(cln::kpkGameWrapChannel, kiLogWarn, "no local IPv4 address, 127.0.0.1 used");
        return YStr("127.0.0.1");
    }
    uint8_t aiAddress[4] = {};
    const sockaddr_in* pkIn = reinterpret_cast<const sockaddr_in*>(pxFound->ai_addr);
    memcpy(aiAddress, &pkIn->sin_addr, sizeof(aiAddress));
    freeaddrinfo(pxFound);
    return ZEM::FormatDottedIPv4(aiAddress);
}

bool CGameRequestHostWin::IsServerRunning()
{
    HANDLE hMutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, cln::kpkGameServerMutex);
    if (hMutex == nullptr) {
        return false;
    }
    // Our handle must go at once: a named mutex lives as long as any handle to it, so keeping this
    // one would make the server seem to run after its end.
    CloseHandle(hMutex);
    return true;
}

void CGameRequestHostWin::Sleep(int32_t p_iMs)
{
    ::Sleep(static_cast<DWORD>(p_iMs));
}
