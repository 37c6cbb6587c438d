/*
 * Binds a TCP socket to port 0 on the loopback address, which makes the system pick a free port,
 * then reads the port back and closes the socket before returning it.
 */
#include "testing/win/tlFreePort.h"

#include <winsock2.h>

namespace tltest {

int32_t FreeLoopbackPort()
{
    WSADATA xData;
    WSAStartup(MAKEWORD(2, 2), &xData);
    SOCKET iSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in xAddr{};
    xAddr.sin_family = AF_INET;
    xAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(iSocket, reinterpret_cast<const sockaddr*>(&xAddr), sizeof(xAddr));
    int iLength = sizeof(xAddr);
    getsockname(iSocket, reinterpret_cast<sockaddr*>(&xAddr), &iLength);
    closesocket(iSocket);
    return ntohs(xAddr.sin_port);
}

}  // namespace tltest
