/*
 * Carries the library's links over the process's GameSpy wrapper, for a host and for a client. The
 * accept manager creates the wrapper and publishes its pointer; a link takes that pointer and the
 * hosting flag when it is built. On a host, Poll turns new wrapper connections into links told
 * apart by their key, while a client's Connect looks its address up among the browsed servers.
 * Sending, receiving and closing go through Wrap(), which gives null once the published pointer
 * has changed.
 */
#include "win/vornGSTransport.h"

#include "net/vornConnMgr.h"
#include "vornGaeSpyLog.h"
#include "vornGaeSpyNoKit.h"
#include "win/vornGaeSpyWrap.h"

#include <cstring>
#include <vector>

CAcceptMgrGS::CAcceptMgrGS(CConMgr& p_rxMgr, std::unique_ptr<IGaeSpyKit> p_pxKit)
    : CAcceptMgr(p_rxMgr), m_pxKit(p_pxKit ? std::move(p_pxKit) : std::make_unique<CGaeSpyNoKit>())
{
    m_pxWrap = std::make_unique<CGaeSpyWrap>(*m_pxKit);
    CGaeSpyWrap::SetProcessWrap(m_pxWrap.get());
}

CAcceptMgrGS::~CAcceptMgrGS()
{
    CGaeSpyWrapImpl& rxImpl = m_pxWrap->GetImpl();
    rxImpl.Qr2TickStop();
    rxImpl.SBTickStop();
    rxImpl.CommTickStop();
    rxImpl.Shutdown();
    // Cleared before the wrapper is destroyed, so that Wrap() gives null in links that outlive
    // this object. A wrapper published since by someone else is left in place.
    if (CGaeSpyWrap::GetProcessWrap() == m_pxWrap.get()) {
        CGaeSpyWrap::SetProcessWrap(nullptr);
    }
    m_pxWrap.reset();
}

void CAcceptMgrGS::SetHosting(bool p_bHosting)
{
    m_bHosting = p_bHosting;
    m_pxWrap->GetImpl().SetServer(p_bHosting);
}

CConnection* CAcceptMgrGS::CreateConnection(const char* p_pkAddress)
{
    if (p_pkAddress == nullptr || std::strncmp(p_pkAddress, "GS:", 3) != 0) {
        return nullptr;
    }
    return new CGSConnection(GetManager());
}

bool CAcceptMgrGS::StartAccept(const char*)
{
    if (!m_bHosting) {
        return false;
    }
    m_bAccepting = true;
    // The communication thread listens for clients on a host.
    m_pxWrap->GetImpl().StartGT2Communication();
    return true;
}

bool CAcceptMgrGS::ShutDown()
{
    m_bAccepting = false;
    m_pxWrap->GetImpl().SBTickStop();
    m_pxWrap->GetImpl().SetListening(false);
    return true;
}

void CAcceptMgrGS::Poll()
{
    if (!m_bHosting) {
        return;
    }
    CGaeSpyWrapImpl& rxImpl = m_pxWrap->GetImpl();
    std::vector<CGuid> vxNew;
    {
        // Keys are collected under the lock and the links built after its release, so the
        // manager's code does not run inside it. Clearing the mark keeps the next Poll from taking
        // the same connection again.
        CGaeSpyGuard xGuard(rxImpl.GetLock());
        for (int32_t i = 0; i < rxImpl.NumConnections(); ++i) {
            if (rxImpl.IsNewConnection(i)) {
                rxImpl.SetNewConnection(i, false);
                vxNew.push_back(rxImpl.GetConnectionKey(i));
            }
        }
    }
    for (const CGuid& krKey : vxNew) {
        CConnectionPtr xConnection(new CGSConnection(GetManager()));
        CGSConnection& rxGS = static_cast<CGSConnection&>(*xConnection.Get());
        rxGS.SetAccepted(krKey);
        if (GetManager().AcceptConnection(rxGS)) {
            AddToManager(&rxGS);
        } else {
            // SetAccepted has already marked the refused link as connected, so Close ends its
            // wrapper connection by key.
            rxGS.Close();
        }
    }
}

bool CAcceptMgrGS::ApplyServerInfo(const char* p_pkKey, const char* p_pkValue, bool p_bNotify)
{
    return m_pxWrap->SetServerInfo(p_pkKey, p_pkValue, p_bNotify);
}

CGSConnection::CGSConnection(CConMgr& p_rxMgr) : CConnection(p_rxMgr)
{
    if (CAcceptMgrGS* pxTransport = static_cast<CAcceptMgrGS*>(p_rxMgr.FindTransport("GS"))) {
        m_pxWrap = &pxTransport->GetWrap();
        m_bHosting = pxTransport->IsHosting();
    }
}

CGSConnection::~CGSConnection()
{
    CGSConnection::Close();
}

CGaeSpyWrap* CGSConnection::Wrap() const
{
    // The stored pointer is compared and not followed, as its wrapper may be destroyed by now.
    return m_pxWrap != nullptr && m_pxWrap == CGaeSpyWrap::GetProcessWrap() ? m_pxWrap : nullptr;
}

void CGSConnection::SetAccepted(const CGuid& p_krKey)
{
    m_xKey = p_krKey;
    m_bConnected = true;
}

bool CGSConnection::Connect(const char* p_pkAddress)
{
    CGaeSpyWrap* pxWrap = Wrap();
    if (pxWrap == nullptr || p_pkAddress == nullptr || std::strncmp(p_pkAddress, "GS:", 3) != 0) {
        return false;
    }
    GetEnv().Log(kiLogInfo, "Trying GS connect to %s", p_pkAddress);
    CGaeSpyWrapImpl& rxImpl = pxWrap->GetImpl();
    const int32_t iServers = rxImpl.NumServers();
    for (int32_t i = 0; i < iServers; ++i) {
        const CGameServerInfo xServer = rxImpl.GetServer(i);
        // A match whose connect fails does not end the search: a later entry with the same address
        // text is tried too.
        if (!(xServer.GetAddressText() == p_pkAddress)) {
            continue;
        }
        xServer.Dump();
        if (rxImpl.ConnectToServer(xServer)) {
            m_bConnected = true;
            rxImpl.StartGT2Communication();
            return true;
        }
    }
    return false;
}

int32_t CGSConnection::SendRaw(const void* p_pkBytes, int32_t p_iCount)
{
    CGaeSpyWrap* pxWrap = Wrap();
    if (!m_bConnected || pxWrap == nullptr) {
        return -1;
    }
    const uint8_t* pkBytes = static_cast<const uint8_t*>(p_pkBytes);
    const int32_t iResult =
        m_bHosting ? pxWrap->GetImpl().SendTo(m_xKey, pkBytes, p_iCount) : pxWrap->GetImpl().Send(pkBytes, p_iCount);
    // The result is a status here, not a length: for a block of 100 bytes, a result of 0 returns
    // 100.
    if (iResult >= 0) {
        // Only bytes that left are counted.
        CountSent(p_iCount);
        return p_iCount;
    }
    // -2 marks the link as gone, so IsClosed() turns true; other negative results leave it open.
    if (iResult == -2) {
        m_bConnected = false;
    }
    return iResult;
}

int32_t CGSConnection::RecvRaw(void* po_pBuffer, int32_t p_iCount)
{
    CGaeSpyWrap* pxWrap = Wrap();
    if (!m_bConnected || pxWrap == nullptr) {
        return -1;
    }
    const int32_t iResult = pxWrap->GetImpl().Recv(m_xKey, static_cast<uint8_t*>(po_pBuffer), p_iCount);
    if (iResult == -2) {
        m_bConnected = false;
        return iResult;
    }
    if (iResult > 0 && po_pBuffer != nullptr) {
        AddReceivedSize(iResult);
        CountReceived(iResult);
    }
    return iResult;
}

// Lowers m_bConnected on each path, so the destructor's call after an explicit Close does nothing
// more. A host closes the connection with this key, a client disconnects the wrapper.
void CGSConnection::Close()
{
    CGaeSpyWrap* pxWrap = Wrap();
    if (!m_bConnected || pxWrap == nullptr) {
        m_bConnected = false;
        return;
    }
    if (m_bHosting) {
        pxWrap->GetImpl().CloseConnection(m_xKey);
    } else {
        pxWrap->GetImpl().Disconnect();
    }
    m_bConnected = false;
}
