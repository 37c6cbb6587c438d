#pragma once
// The "TCP" transport over Winsock 2: connected sockets as connections, and
// the transport object that makes outgoing ones and accepts incoming ones.
// Sockets are non-blocking, so no read or write ever waits for a peer.
#include "net/vornAcceptMgr.h"
#include "net/vornConnection.h"
#include "net/vornNetAddress.h"

#include <winsock2.h>

#include <cstdint>

// Resolves "host:port"; a host that cannot be resolved means 127.0.0.1.
CNetAddress ResolveNetAddress(const char* p_pkText);
// The reverse-lookup name of the address (empty when there is none),
// followed by ":port".
YStr NetAddressToText(const CNetAddress& p_krAddress);

// One connected socket and the event that reports the peer's close.
class CTcpSocket
{
public:
    CTcpSocket() = default;
    ~CTcpSocket() { Close(); }
    CTcpSocket(const CTcpSocket&) = delete;
    CTcpSocket& operator=(const CTcpSocket&) = delete;

    bool Connect(const CNetAddress& p_krAddress);
    // Takes over a socket from accept.
    bool Adopt(SOCKET p_iSocket, const sockaddr_in& p_krPeer);
    void Close();
    bool IsOpen() const { return m_iSocket != INVALID_SOCKET; }
    // True once the peer has closed and every byte it sent has been read,
    // or the link failed.
    bool IsGone();

    int32_t Send(const void* p_pkBytes, int32_t p_iCount);
    // Bytes read; 0 when the peer closed, -200 when nothing is there now,
    // -1 on failure.
    int32_t Recv(void* po_pBuffer, int32_t p_iCount);
    // Bytes waiting, -1 without a socket.
    int32_t Waiting() const;

    const CNetAddress& GetLocal() const { return m_xLocal; }
    const CNetAddress& GetRemote() const { return m_xRemote; }

private:
    bool Prepare();

    SOCKET m_iSocket = INVALID_SOCKET;
    WSAEVENT m_hCloseEvent = WSA_INVALID_EVENT;
    CNetAddress m_xLocal;
    CNetAddress m_xRemote;
    bool m_bPeerClosed = false;
};

class CTcpConnection : public CConnection
{
public:
    static constexpr int32_t kiLoopbackRate = 67108864;
    static constexpr int32_t kiRemoteRate = 1048576;
    static constexpr int32_t kiRemoteChunk = 1024;

    explicit CTcpConnection(CConMgr& p_rxMgr);
    ~CTcpConnection() override;

    bool Connect(const char* p_pkAddress) override;
    int32_t SendRaw(const void* p_pkBytes, int32_t p_iCount) override;
    int32_t RecvRaw(void* po_pBuffer, int32_t p_iCount) override;
    void Close() override;
    bool IsClosed() override;
    YStr GetLocalAddress() override;
    YStr GetRemoteAddress() override;
    const char* GetTransportName() const override { return "TCP"; }
    int32_t GetByteRate() const override { return m_bLoopback ? kiLoopbackRate : kiRemoteRate; }
    int32_t GetMaxChunk() const override { return m_bLoopback ? kiLoopbackRate : kiRemoteChunk; }

    CTcpSocket& GetSocket() { return m_xSocket; }
    void UpdateLoopback();

private:
    CTcpSocket m_xSocket;
    bool m_bLoopback = false;
};

class CAcceptMgrTcp : public CAcceptMgr
{
public:
    explicit CAcceptMgrTcp(CConMgr& p_rxMgr);
    ~CAcceptMgrTcp() override;

    CConnection* CreateConnection(const char* p_pkAddress) override;
    const char* GetName() const override { return "TCP"; }
    bool StartAccept(const char* p_pkAddress) override;
    void StopAccept() override;
    bool IsAccepting() const override { return m_iListenSocket != INVALID_SOCKET; }
    void Poll() override;

    // Where the listener is bound (port 0 asks the system for a free one).
    const CNetAddress& GetBoundAddress() const { return m_xBound; }

private:
    bool Listen(const CNetAddress& p_krAddress);
    bool AcceptInto(CTcpConnection& p_rxConnection);

    SOCKET m_iListenSocket = INVALID_SOCKET;
    WSAEVENT m_hAcceptEvent = WSA_INVALID_EVENT;
    CNetAddress m_xBound;
};
