/*
 * Carries a connection over a non-blocking IPv4 TCP socket. CTcpSocket owns the socket and the
 * event that reports the peer's close, and CTcpConnection adds name lookup, byte counts and
 * logging. Connect and Adopt both end in Prepare, after which Send and Recv return at once.
 * Failures and the peer's close are remembered in m_bPeerClosed, and IsGone turns true when no
 * received bytes are left to read.
 */
#include "win/vornTcp.h"

#include "yem/yPlatform.h"

#include <climits>
#include <cstring>

namespace {

sockaddr_in ToSockAddr(const CNetAddress& p_krAddress)
{
    sockaddr_in xAddr{};
    xAddr.sin_family = AF_INET;
    std::memcpy(&xAddr.sin_addr, p_krAddress.m_viAddr, 4);
    // A negative port is sent as 0. The address bytes are copied unchanged, as they are in network
    // order already, so just the port is converted.
    xAddr.sin_port = htons(static_cast<u_short>(p_krAddress.m_iPort < 0 ? 0 : p_krAddress.m_iPort));
    return xAddr;
}

CNetAddress FromSockAddr(const sockaddr_in& p_krAddr)
{
    CNetAddress xAddress;
    std::memcpy(xAddress.m_viAddr, &p_krAddr.sin_addr, 4);
    xAddress.m_iPort = ntohs(p_krAddr.sin_port);
    return xAddress;
}

CNetAddress LocalAddressOf(SOCKET p_iSocket)
{
    sockaddr_in xAddr{};
    int iLen = sizeof(xAddr);
    if (getsockname(p_iSocket, reinterpret_cast<sockaddr*>(&xAddr), &iLen) != 0) {
        return CNetAddress();
    }
    return FromSockAddr(xAddr);
}

}  // namespace

CNetAddress ResolveNetAddress(const char* p_pkText)
{
    InitWinsock();
    YStr sHost;
    CNetAddress xAddress;
    SplitAddressText(p_pkText, sHost, xAddress.m_iPort);
    const hostent* pkHost = gethostbyname(sHost.c_str());
    // A failed lookup is not reported: the address keeps its initial bytes beside the port from
    // the text. The length test guards the copy of four bytes.
    if (pkHost != nullptr && pkHost->h_length == 4 && pkHost->h_addr_list[0] != nullptr) {
        std::memcpy(xAddress.m_viAddr, pkHost->h_addr_list[0], 4);
    }
    return xAddress;
}

YStr NetAddressToText(const CNetAddress& p_krAddress)
{
    // This reverse lookup may block for a while. Without a name the text holds just the port, such
    // as ":80".
    const hostent* pkHost = gethostbyaddr(reinterpret_cast<const char*>(p_krAddress.m_viAddr), 4, AF_INET);
    const YStr sName =
        pkHost != nullptr && pkHost->h_name != nullptr ? TrimArpaSuffix(pkHost->h_name, p_krAddress) : YStr();
    return YStr::Create("%s:%d", sName.c_str(), p_krAddress.m_iPort);
}

// Keep-alive, non-blocking, and an event for the peer's close: registering
// FD_CLOSE alone makes that the event in force.
bool CTcpSocket::Prepare()
{
    const BOOL bKeepAlive = TRUE;
    // The result is not checked, so a socket without keep-alive is still used.
    setsockopt(m_iSocket, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&bKeepAlive), sizeof(bKeepAlive));
    m_hCloseEvent = WSACreateEvent();
    return m_hCloseEvent != WSA_INVALID_EVENT && WSAEventSelect(m_iSocket, m_hCloseEvent, FD_CLOSE) == 0;
}

bool CTcpSocket::Connect(const CNetAddress& p_krAddress)
{
    Close();
    if (!InitWinsock()) {
        return false;
    }
    m_iSocket = socket(AF_INET, SOCK_STREAM, 0);
    if (m_iSocket == INVALID_SOCKET) {
        return false;
    }
    const sockaddr_in xAddr = ToSockAddr(p_krAddress);
    if (connect(m_iSocket, reinterpret_cast<const sockaddr*>(&xAddr), sizeof(xAddr)) != 0) {
        Close();
        return false;
    }
    m_xRemote = p_krAddress;
    m_xLocal = LocalAddressOf(m_iSocket);
    // Has to come after connect: WSAEventSelect makes the socket non-blocking, and connect would
    // then return before it is done and be taken for a failure.
    if (!Prepare()) {
        Close();
        return false;
    }
    return true;
}

bool CTcpSocket::Adopt(SOCKET p_iSocket, const sockaddr_in& p_krPeer)
{
    Close();
    // Ownership passes here. If Prepare fails, Close also closes the caller's socket, so the
    // caller must not close it again.
    m_iSocket = p_iSocket;
    m_xRemote = FromSockAddr(p_krPeer);
    m_xLocal = LocalAddressOf(m_iSocket);
    if (!Prepare()) {
        Close();
        return false;
    }
    return true;
}

// Both handles are reset, so a second call does nothing. The stored local and remote addresses
// stay readable afterwards.
void CTcpSocket::Close()
{
    if (m_hCloseEvent != WSA_INVALID_EVENT) {
        WSACloseEvent(m_hCloseEvent);
        m_hCloseEvent = WSA_INVALID_EVENT;
    }
    if (m_iSocket != INVALID_SOCKET) {
        shutdown(m_iSocket, SD_BOTH);
        closesocket(m_iSocket);
        m_iSocket = INVALID_SOCKET;
    }
}

bool CTcpSocket::IsGone()
{
    if (m_iSocket == INVALID_SOCKET) {
        return true;
    }
    WSANETWORKEVENTS xEvents{};
    // The query clears the recorded events, so FD_CLOSE may be seen just once and is kept in
    // m_bPeerClosed.
    if (WSAEnumNetworkEvents(m_iSocket, m_hCloseEvent, &xEvents) == 0 && (xEvents.lNetworkEvents & FD_CLOSE) != 0) {
        m_bPeerClosed = true;
    }
    // What the peer sent before leaving is still read.
    return m_bPeerClosed && Waiting() <= 0;
}

// Returns the bytes taken, which may be fewer than p_iCount, 0 when the send buffer is full and
// the caller should retry later, or -1 on failure.
int32_t CTcpSocket::Send(const void* p_pkBytes, int32_t p_iCount)
{
    if (m_iSocket == INVALID_SOCKET) {
        return -1;
    }
    const int iSent = send(m_iSocket, static_cast<const char*>(p_pkBytes), p_iCount, 0);
    if (iSent != SOCKET_ERROR) {
        return iSent;
    }
    if (WSAGetLastError() == WSAEWOULDBLOCK) {
        return 0;
    }
    m_bPeerClosed = true;
    return -1;
}

int32_t CTcpSocket::Recv(void* po_pBuffer, int32_t p_iCount)
{
    if (m_iSocket == INVALID_SOCKET) {
        return -1;
    }
    const int iRead = recv(m_iSocket, static_cast<char*>(po_pBuffer), p_iCount, 0);
    // Zero from a stream socket means that the peer has finished sending. An empty buffer on an
    // open connection gives -200 instead, so the two can be told apart.
    if (iRead == 0) {
        m_bPeerClosed = true;
    }
    if (iRead != SOCKET_ERROR) {
        return iRead;
    }
    if (WSAGetLastError() == WSAEWOULDBLOCK) {
        return -200;
    }
    m_bPeerClosed = true;
    return -1;
}

int32_t CTcpSocket::Waiting() const
{
    u_long iWaiting = 0;
    if (m_iSocket == INVALID_SOCKET || ioctlsocket(m_iSocket, FIONREAD, &iWaiting) != 0) {
        return -1;
    }
    // Clamped because a count above INT_MAX would turn negative and look like the error value.
    return iWaiting > static_cast<u_long>(INT_MAX) ? INT_MAX : static_cast<int32_t>(iWaiting);
}

CTcpConnection::CTcpConnection(CConMgr& p_rxMgr) : CConnection(p_rxMgr)
{
    InitWinsock();
}

CTcpConnection::~CTcpConnection()
{
    m_xSocket.Close();
}

bool CTcpConnection::Connect(const char* p_pkAddress)
{
    const char* pkAddress = p_pkAddress != nullptr ? p_pkAddress : "";
    if (!m_xSocket.Connect(ResolveNetAddress(pkAddress))) {
        GetEnv().Log(kiLogInfo, "Connection to %s failed", pkAddress);
        return false;
    }
    UpdateLoopback();
    GetEnv().Log(kiLogInfo, "Connection to %s ok", pkAddress);
    return true;
}

void CTcpConnection::UpdateLoopback()
{
    // Both ends must be loopback addresses; one alone is not enough.
    m_bLoopback = m_xSocket.GetLocal().IsLoopback() && m_xSocket.GetRemote().IsLoopback();
}

int32_t CTcpConnection::SendRaw(const void* p_pkBytes, int32_t p_iCount)
{
    const int32_t iSent = m_xSocket.Send(p_pkBytes, p_iCount);
    // Zero and negative results are states, not bytes, and must not reach the counter.
    if (iSent > 0) {
        CountSent(iSent);
    }
    return iSent;
}

int32_t CTcpConnection::RecvRaw(void* po_pBuffer, int32_t p_iCount)
{
    // Asks how much is waiting instead of reading. A zero count must not reach Recv, which could
    // take the empty read for the peer's close.
    if (po_pBuffer == nullptr || p_iCount == 0) {
        return m_xSocket.Waiting();
    }
    const int32_t iRead = m_xSocket.Recv(po_pBuffer, p_iCount);
    if (iRead > 0) {
        CountReceived(iRead);
    }
    return iRead;
}

void CTcpConnection::Close()
{
    m_xSocket.Close();
}

// More than a query: it closes the socket once the peer is gone and the received bytes are read.
// With 10 bytes still waiting it returns false and leaves the socket open.
bool CTcpConnection::IsClosed()
{
    if (!m_xSocket.IsGone()) {
        return false;
    }
    m_xSocket.Close();
    return true;
}

YStr CTcpConnection::GetLocalAddress()
{
    // Does a name lookup on each call, so it is no cheap getter; GetRemoteAddress does the same.
    return NetAddressToText(m_xSocket.GetLocal());
}

YStr CTcpConnection::GetRemoteAddress()
{
    return NetAddressToText(m_xSocket.GetRemote());
}
