/*
 * Runs the listening side of TCP: it opens a listener and turns waiting peers into connections
 * that the manager has agreed to. StartAccept resolves the address and hands it to Listen; later
 * calls of Poll learn from an event, without waiting, whether a peer is there. The listening
 * socket and its event live and die together, and StopAccept releases both.
 */
#include "win/vornTcp.h"

#include "net/vornConnMgr.h"
#include "yem/yPlatform.h"

#include <cstring>

CAcceptMgrTcp::CAcceptMgrTcp(CConMgr& p_rxMgr) : CAcceptMgr(p_rxMgr)
{
    // Winsock must be started before the first socket call.
    InitWinsock();
}

CAcceptMgrTcp::~CAcceptMgrTcp()
{
    StopAccept();
}

// The address is not used here: the caller has to pass it to Connect on the returned object.
CConnection* CAcceptMgrTcp::CreateConnection(const char*)
{
    return new CTcpConnection(GetManager());
}

bool CAcceptMgrTcp::StartAccept(const char* p_pkAddress)
{
    const bool bOk = Listen(ResolveNetAddress(p_pkAddress));
    const char* pkError = GetSocketErrorName(WSAGetLastError());
    if (bOk) {
        GetManager().GetEnv().Log(kiLogInfo, "CAcceptMgrTcp ok on %s (%s)", p_pkAddress != nullptr ? p_pkAddress : "",
                                  pkError);
    } else {
        GetManager().GetEnv().Log(kiLogError, "CAcceptMgrTcp: %s", pkError);
    }
    return bOk;
}

bool CAcceptMgrTcp::Listen(const CNetAddress& p_krAddress)
{
    StopAccept();
    m_xBound = p_krAddress;
    m_iListenSocket = socket(AF_INET, SOCK_STREAM, 0);
    if (m_iListenSocket == INVALID_SOCKET) {
        return false;
    }
    sockaddr_in xAddr{};
    xAddr.sin_family = AF_INET;
    std::memcpy(&xAddr.sin_addr, p_krAddress.m_viAddr, 4);
    // A negative port is sent as 0, which lets the system pick a free one; getsockname below then
    // supplies the real number for GetBoundAddress.
    xAddr.sin_port = htons(static_cast<u_short>(p_krAddress.m_iPort < 0 ? 0 : p_krAddress.m_iPort));
    int iLen = sizeof(xAddr);
    m_hAcceptEvent = WSACreateEvent();
    if (bind(m_iListenSocket, reinterpret_cast<const sockaddr*>(&xAddr), sizeof(xAddr)) != 0 ||
        listen(m_iListenSocket, SOMAXCONN) != 0 || m_hAcceptEvent == WSA_INVALID_EVENT ||
        WSAEventSelect(m_iListenSocket, m_hAcceptEvent, FD_ACCEPT) != 0 ||
        getsockname(m_iListenSocket, reinterpret_cast<sockaddr*>(&xAddr), &iLen) != 0) {
        StopAccept();
        return false;
    }
    m_xBound.m_iPort = ntohs(xAddr.sin_port);
    return true;
}

void CAcceptMgrTcp::StopAccept()
{
    if (m_hAcceptEvent != WSA_INVALID_EVENT) {
        WSACloseEvent(m_hAcceptEvent);
        m_hAcceptEvent = WSA_INVALID_EVENT;
    }
    if (m_iListenSocket != INVALID_SOCKET) {
        closesocket(m_iListenSocket);
        m_iListenSocket = INVALID_SOCKET;
    }
}

// Takes at most one peer per call; others stay in the backlog until the next Poll.
void CAcceptMgrTcp::Poll()
{
    if (!IsAccepting() || WSAWaitForMultipleEvents(1, &m_hAcceptEvent, FALSE, 0, FALSE) != WSA_WAIT_EVENT_0) {
        return;
    }
    const CNetEnv& krEnv = GetManager().GetEnv();
    krEnv.Log(kiLogInfo, "TCP connection attempt");
    CConnectionPtr xConnection(new CTcpConnection(GetManager()));
    CTcpConnection& rxTcp = static_cast<CTcpConnection&>(*xConnection.Get());
    if (AcceptInto(rxTcp) && GetManager().AcceptConnection(rxTcp)) {
        rxTcp.UpdateLoopback();
        AddToManager(&rxTcp);
        return;
    }
    rxTcp.Close();
}

bool CAcceptMgrTcp::AcceptInto(CTcpConnection& p_rxConnection)
{
    const CNetEnv& krEnv = GetManager().GetEnv();
    // Reset before accept: accept re-arms FD_ACCEPT and signals the event again if more peers
    // wait, and a reset after it could wipe out that signal.
    WSAResetEvent(m_hAcceptEvent);
    sockaddr_in xPeer{};
    int iLen = sizeof(xPeer);
    const SOCKET iSocket = accept(m_iListenSocket, reinterpret_cast<sockaddr*>(&xPeer), &iLen);
    if (iSocket == INVALID_SOCKET || !p_rxConnection.GetSocket().Adopt(iSocket, xPeer)) {
        krEnv.Log(kiLogWarn, "Accept failed");
        return false;
    }
    krEnv.Log(kiLogInfo, "Accept succeeded");
    return true;
}
