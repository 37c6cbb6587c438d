/*
 * Connects a client to a browsed server and runs the NAT negotiation that may have to come first.
 * ConnectToServer chooses between a direct connect and a negotiation by the server's class.
 * StartNATNegotiation starts NatNegThread, which gives the kit time and datagrams; the outcome
 * arrives in OnNatCompleted, which sets the atomic flag and wait counters that ConnectToServer
 * polls. On success ConnectToServerBehindNAT dials the address left in m_xPartners. m_xLock is
 * held while partners and connection entries change.
 */
#include "vornGaeSpyLog.h"
#include "win/vornGaeSpyWrap.h"
#include "yem/yPlatform.h"

#include <winsock2.h>
#include <bcrypt.h>
#include <windows.h>

#include <cstring>

int32_t CGaeSpyWrapImpl::NewNatCookie()
{
    // rand() would let anyone who saw one cookie predict the next.
    uint32_t iRandom = 0;
    const NTSTATUS iStatus =
        BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&iRandom), sizeof iRandom, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (iStatus != 0) {
        GaeSpyLog(kiLogError, "No random source for the NAT cookie");
        // Negative stands for failure: StartNATNegotiation gives up on it before a cookie is sent
        // or a request counted.
        return -1;
    }
    return GaeSpyCookieFrom(iRandom);
}

int32_t CGaeSpyWrapImpl::GetConnectionMode(const CGameServerInfo& p_krServer)
{
    CGaeSpyGuard xGuard(m_xLock);
    // The id must lie within the present list: with 3 servers, ids 0 to 2 pass and 3 gives -1.
    if (!m_pxHolder || p_krServer.m_iId < 0 ||
        p_krServer.m_iId >= static_cast<int32_t>(m_pxHolder->m_vxServers.size())) {
        return -1;
    }
    return GaeSpyClassify(p_krServer, m_rxKit.GetPublicAddressText());
}

// Dials a target and returns 0 with a filled table entry, or a nonzero code with the entry
// removed. The caller must hold m_xLock and have checked m_pxHolder, which is used here without a
// test.
int32_t CGaeSpyWrapImpl::Gt2Connect(const YStr& p_krTarget)
{
    // The entry exists before the kit is called, so that OnConnected can put the link into it
    // while Connect is still running.
    CGaeSpyConnEntry* pxEntry = &m_pxHolder->m_xConns.AppendEmpty();
    m_pxConnecting = pxEntry;
    CGT2Link* pxLink = nullptr;
    const int32_t iResult =
        m_rxKit.HasSocket()
            ? m_rxKit.Connect(p_krTarget.c_str(), reinterpret_cast<const uint8_t*>(kpkGaeSpyConnectText),
                              kiGaeSpyConnectTextLength, kiConnectTimeoutMs, pxLink)
            : -1;
    m_pxConnecting = nullptr;
    if (iResult == 0 && pxLink != nullptr) {
        pxEntry->m_pxLink = pxLink;
        pxEntry->m_iIp = m_rxKit.GetRemoteIp(pxLink);
        pxEntry->m_iPort = m_rxKit.GetRemotePort(pxLink);
        return 0;
    }
    // A failed connect leaves no entry behind.
    for (int32_t i = 0; i < m_pxHolder->m_xConns.Count(); ++i) {
        if (m_pxHolder->m_xConns.At(i) == pxEntry) {
            m_pxHolder->m_xConns.RemoveAt(i);
            break;
        }
    }
    // Code 0 without a link also ends here and becomes -1, so that callers testing for 0 see a
    // failure.
    return iResult != 0 ? iResult : -1;
}

bool CGaeSpyWrapImpl::ConnectTo(const YStr& p_krAddress, int32_t p_iPort)
{
    CGaeSpyGuard xGuard(m_xLock);
    if (!m_pxHolder) {
        AddError(kiGaeSpyTransport, 1010);
        return false;
    }
    YStr sTarget;
    sTarget.Format("%s:%d", p_krAddress.c_str(), p_iPort);
    const int32_t iResult = Gt2Connect(sTarget);
    if (iResult == 0) {
        GaeSpyLog(kiLogInfo, "gt2Connect success! (%d)", iResult);
        return true;
    }
    GaeSpyLog(kiLogInfo, "gt2Connect failed! (%d)", iResult);
    AddError(kiGaeSpyTransport, 1010);
    return false;
}

// Goes by the server's class: without NAT to the public address, behind the same NAT to the
// private address and then the public one, behind different NATs by negotiation. The last way
// blocks the caller, who must not hold m_xLock meanwhile, since the negotiating thread needs it.
bool CGaeSpyWrapImpl::ConnectToServer(const CGameServerInfo& p_krServer)
{
    if (m_pxHolder && !m_rxKit.HasSocket()) {
        GaeSpyLog(kiLogWarn, "ConnectToServer: failed because GT2socket was not prepared");
        return false;
    }
    const int32_t iMode = GetConnectionMode(p_krServer);
    const char* pkHost = p_krServer.m_sHostName.c_str();
    const char* pkPublic = p_krServer.m_sPublicIp.c_str();
    const char* pkPrivate = p_krServer.m_sPrivateIp.c_str();
    if (iMode == kiGaeSpyNoNat) {
        GaeSpyLog(kiLogInfo, "ConnectToServer: NS_NONAT to %s", pkHost);
        SBTickStop();
        GaeSpyLog(kiLogInfo, "ConnectToServer: p_kxrGameServerInfo.GetPrivateIP %d", p_krServer.m_iPrivateIp);
        GaeSpyLog(kiLogInfo, "ConnectToServer: Try to connect to %s:%d (public ip)", pkPublic,
                  p_krServer.m_iPublicPort);
        const bool bOk = ConnectTo(p_krServer.m_sPublicIp, p_krServer.m_iPublicPort);
        GaeSpyLog(kiLogInfo,
                  bOk ? "ConnectToServer: Success connect to  %s:%d (public ip)"
                      : "ConnectToServer: Failed connect to  %s:%d (public ip)",
                  pkPublic, p_krServer.m_iPublicPort);
        return bOk;
    }
    if (iMode == kiGaeSpyEqualNat) {
        GaeSpyLog(kiLogInfo, "ConnectToServer: NS_EQUALNAT to %s", pkHost);
        SBTickStop();
        if (ConnectTo(p_krServer.m_sPrivateIp, p_krServer.m_iPrivatePort)) {
            GaeSpyLog(kiLogInfo, "ConnectToServer: Success  connect to %s:%d (private ip)", pkPrivate,
                      p_krServer.m_iPrivatePort);
            return true;
        }
        GaeSpyLog(kiLogInfo, "ConnectToServer: Failed to connect to %s:%d (private ip)", pkPrivate,
                  p_krServer.m_iPrivatePort);
        GaeSpyLog(kiLogInfo, "Try to connect to %s:%d (public ip)", pkPublic, p_krServer.m_iPublicPort);
        const bool bOk = ConnectTo(p_krServer.m_sPublicIp, p_krServer.m_iPublicPort);
        GaeSpyLog(kiLogInfo,
                  bOk ? "ConnectToServer: Success connect to %s:%d (public ip)"
                      : "ConnectToServer: Failed to connect to %s:%d (public ip)",
                  pkPublic, p_krServer.m_iPublicPort);
        return bOk;
    }
    if (iMode != kiGaeSpyDifferentNat) {
        AddError(kiGaeSpyThreads, 1010);
        return false;
    }
    GaeSpyLog(kiLogInfo, "ConnectToServer: NS_DIFFERENTNAT to %s", pkHost);
    if (p_krServer.m_bBusy) {
        GaeSpyLog(kiLogInfo, "Serverinfo: Server is currently doing a NATNegotiation. Connect not possible");
        AddError(kiGaeSpyNat, 1005);
        return false;
    }
    GaeSpyLog(kiLogInfo, "Serverinfo: Server is free for connecting.");
    SBTickStop();
    GaeSpyLog(kiLogInfo, "ConnectToServer: Call StartNatNegotiation on PublicQueryPort=%d",
              p_krServer.m_iPublicQueryPort);
    // The text is not used; the call below serves for its return value. It is read before the
    // negotiation starts, so that an error its thread reports at once still counts as new.
    YStr sIgnored;
    // Only errors of this negotiation tell its outcome.
    const int32_t iErrorsBefore = m_rxOwner.GetLastError(sIgnored) + 1;
    if (!StartNATNegotiation(p_krServer.m_sPublicIp, p_krServer.m_iPublicQueryPort)) {
        GaeSpyLog(kiLogInfo, "StartNATNegotiation failed");
        return false;
    }
    // Bounded: a kit that never completes must not hold the caller for ever.
    const uint64_t iStart = GetTickCount64();
    // Two stages are waited for: the flag falls when the outcome is known, then the elapsed count
    // must reach the limit while NatNegThread still serves late packets.
    while (m_bNATNegTick.load() || m_iNatWaitElapsedMs.load() < m_iNatWaitLimitMs.load()) {
        if (GetTickCount64() - iStart > kiNatTimeoutMs + kiSuccessPacketsMs) {
            AddError(kiGaeSpyNat, 1010);
            return false;
        }
        YSleep(kiConnectWaitMs);
    }
    // FailNegotiation stores its error before it lowers the flag, so a NAT source here means there
    // is no negotiated address to dial.
    if (m_rxOwner.GetLastErrorSource(iErrorsBefore) == kiGaeSpyNat) {
        AddError(kiGaeSpyNat, 1010);
        TrimServerList();
        return false;
    }
    if (ConnectToServerBehindNAT()) {
        return true;
    }
    AddError(kiGaeSpyNat, 1010);
    return false;
}

// Dials the first address in m_xPartners, the list to which OnNatCompleted adds the negotiated
// one. Failures return false without storing an error, which ConnectToServer then does.
bool CGaeSpyWrapImpl::ConnectToServerBehindNAT()
{
    CGaeSpyGuard xGuard(m_xLock);
    if (!m_pxHolder) {
        return false;
    }
    if (m_xPartners.Count() == 0) {
        GaeSpyLog(kiLogInfo, "ConnectToServerBehindNAT: we didnt get a partneraddress");
        GaeSpyLog(kiLogInfo, "m_bNATNegAck=false");
        m_bNATNegAck.store(false);
        return false;
    }
    const CGaeSpyPartner xPartner = m_xPartners.At(0);
    const YStr sTarget = xPartner.ToText();
    GaeSpyLog(kiLogInfo, "ConnectToServerBehindNAT: sRemoteAddress %s", sTarget.c_str());
    const int32_t iResult = Gt2Connect(sTarget);
    if (iResult == 0) {
        GaeSpyLog(kiLogInfo, "ConnectToServerBehindNAT: gt2Connect success! (%d)", iResult);
        GaeSpyLog(kiLogInfo, "Set m_uiNATNegWaitTimeForLastPackets to 0");
        m_iNatWaitLimitMs.store(0);
        return true;
    }
    GaeSpyLog(kiLogInfo, "ConnectToServerBehindNAT: gt2Connect failed! (%d)", iResult);
    // Removed so that the next attempt does not find the address that just failed in first place.
    m_xPartners.Delete(xPartner);
    GaeSpyLog(kiLogInfo, "m_bNATNegAck=false");
    m_bNATNegAck.store(false);
    return false;
}

// Starts a negotiation and its thread, or returns true at once when one is running, without a new
// cookie or count. A client draws a cookie and sends it to the server's query port; a server goes
// on with the m_iCookie it has, because both ends must name the same one.
bool CGaeSpyWrapImpl::StartNATNegotiation(const YStr& p_krAddress, int32_t p_iQueryPort)
{
    GaeSpyLog(kiLogInfo, "StartNATNegotiation");
    GaeSpyLog(kiLogInfo, "Public IP %s Public Query Port: %d With a Socket", p_krAddress.c_str(), p_iQueryPort);
    GaeSpyLog(kiLogInfo, "m_bNATNegTick= %d", m_bNATNegTick.load() ? 1 : 0);
    CGaeSpyGuard xGuard(m_xLock);
    if (m_bNATNegTick.load()) {
        return true;
    }
    GaeSpyLog(kiLogInfo, "m_bIsServer= %d", m_bIsServer ? 1 : 0);
    if (!m_bIsServer) {
        m_iCookie = NewNatCookie();
        if (m_iCookie < 0) {
            return false;
        }
        GaeSpyLog(kiLogInfo, "SendNatCookieToServer To: %s:%d ", p_krAddress.c_str(), p_iQueryPort);
        if (m_pxHolder) {
            m_rxKit.SendNatCookie(p_krAddress.c_str(), p_iQueryPort, m_iCookie);
        }
    }
    if (!m_pxHolder) {
        return false;
    }
    // Set before the thread starts, as its first loop runs while the flag is up. From here on a
    // failure must go through EndNegotiation, which takes back flag, state and count.
    m_bNATNegTick.store(true);
    m_iNatState.store(1);
    ++m_iServerConnectRequest;
    if (m_rxKit.HasSocket() && (!CheckAvailability() || !NATNegotiationBegin())) {
        EndNegotiation();
        return false;
    }
    if (!StartThread(&CGaeSpyWrapImpl::NatNegThread)) {
        GaeSpyLog(kiLogError, "InitGameSpyWrapImpl - Error Couldnt start thread for GameSpyWrapNATNegTick");
        AddError(kiGaeSpyNat, 1000);
        EndNegotiation();
        return false;
    }
    return true;
}

bool CGaeSpyWrapImpl::CheckAvailability()
{
    m_rxKit.StartAvailabilityCheck(m_rxOwner.GetDesc().m_sGameName.c_str());
    int32_t iAnswer = 0;
    const uint64_t iStart = GetTickCount64();
    while ((iAnswer = m_rxKit.PollAvailability()) == 0 && GetTickCount64() - iStart < kiAvailabilityTimeoutMs) {
        YSleep(kiCommSleepMs);
    }
    if (iAnswer == 1) {
        return true;
    }
    // Answer 2 is stored as code 1; the rest, including the 0 left by a timeout, as code 3.
    AddError(kiGaeSpyThreads, iAnswer == 2 ? 1 : 3);
    GaeSpyLog(kiLogInfo, "NATNegotiationBegin:: The backend is not available\n");
    return false;
}

bool CGaeSpyWrapImpl::NATNegotiationBegin()
{
    GaeSpyLog(kiLogInfo, "NATNegotiationBegin");
    GaeSpyLog(kiLogInfo, "Call NNBeginNegotiationWithSocket Server==%d", m_bIsServer ? 1 : 0);
    const int32_t iResult = m_rxKit.BeginNegotiation(m_rxKit.GetOsSocket(), m_iCookie, m_bIsServer);
    if (iResult != 0) {
        AddError(kiGaeSpyNat, iResult);
        return false;
    }
    return true;
}

// Ends one counted request, with m_xLock held by the caller. A start must be matched by one call,
// from its failed start or from the end of its thread, or the count that NatNegThread compares
// with 0 drifts.
void CGaeSpyWrapImpl::EndNegotiation()
{
    --m_iServerConnectRequest;
    m_bNATNegTick.store(false);
    m_iNatState.store(0);
}

bool CGaeSpyWrapImpl::CanReceive()
{
    const uintptr_t iSocket = m_rxKit.GetOsSocket();
    if (iSocket == IGaeSpyKit::kiNoSocket) {
        return false;
    }
    fd_set xRead;
    FD_ZERO(&xRead);
    FD_SET(static_cast<SOCKET>(iSocket), &xRead);
    timeval xNoWait{0, 0};
    // The zero timeout makes select return at once. Winsock ignores the first argument, and a
    // failure (-1) counts as nothing to read.
    return select(0, &xRead, nullptr, nullptr, &xNoWait) > 0;
}

// Takes up to kiDatagramsPerPass datagrams off the socket and hands those with the negotiation
// magic to the kit; the others are just logged. The lock is taken anew for each one, so other
// threads can get in between. An empty socket gives true, a receive error false.
bool CGaeSpyWrapImpl::ReceiveDatagrams(const char* p_pkPrefix)
{
    for (int32_t i = 0; i < kiDatagramsPerPass; ++i) {
        CGaeSpyGuard xGuard(m_xLock);
        // Tested under the lock, so the read below never blocks.
        if (!CanReceive()) {
            break;
        }
        const SOCKET iSocket = static_cast<SOCKET>(m_rxKit.GetOsSocket());
        uint8_t viData[kiDatagramBytes];
        sockaddr_in xFrom{};
        int iFromLength = sizeof xFrom;
        const int iResult = recvfrom(iSocket, reinterpret_cast<char*>(viData), kiDatagramBytes, 0,
                                     reinterpret_cast<sockaddr*>(&xFrom), &iFromLength);
        if (iResult < 0 && WSAGetLastError() == WSAEMSGSIZE) {
            // Longer than any negotiation datagram: its rest is gone already.
            GaeSpyLog(kiLogInfo, "NatNegThread: %sDropped a datagram over %d bytes", p_pkPrefix, kiDatagramBytes);
            continue;
        }
        if (iResult < 0) {
            // Logged before the further socket calls, which may replace the value of
            // WSAGetLastError. They gather details for the log and do not alter the result.
            GaeSpyLog(kiLogInfo, "%sGot recv error: %d", p_pkPrefix, WSAGetLastError());
            int iError = 0;
            int iErrorLength = sizeof iError;
            const int iOpt = getsockopt(iSocket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&iError), &iErrorLength);
            GaeSpyLog(kiLogInfo, "result of getsockopt: %d %d", iOpt, iError);
            u_long iWaiting = 0;
            GaeSpyLog(kiLogInfo, "Ioctlsocket Result %d Size: %lu", ioctlsocket(iSocket, FIONREAD, &iWaiting),
                      static_cast<unsigned long>(iWaiting));
            GaeSpyLog(kiLogInfo, "CanReceiveOnSocket Result: %d", CanReceive() ? 1 : 0);
            return false;
        }
        const uint8_t* pkMagic = m_rxKit.GetNegotiationMagic();
        // The length is tested first, so that memcmp does not look at bytes of viData this
        // datagram did not fill.
        if (pkMagic != nullptr && iResult >= IGaeSpyKit::kiMagicBytes &&
            std::memcmp(viData, pkMagic, IGaeSpyKit::kiMagicBytes) == 0) {
            GaeSpyLog(kiLogInfo, "NatNegThread: Got NNMagicData NNProcessData Len:%d", iResult);
            m_rxKit.ProcessNegotiationData(viData, iResult, xFrom.sin_addr.s_addr, ntohs(xFrom.sin_port));
            continue;
        }
        GaeSpyLog(kiLogInfo, "NatNegThread: %sGot data (%s:%d): %s Len:%d", p_pkPrefix,
                  GaeSpyIpText(xFrom.sin_addr.s_addr).c_str(), ntohs(xFrom.sin_port),
                  GaeSpyDatagramText(viData, iResult).c_str(), iResult);
    }
    return true;
}

// Runs a negotiation in two phases: while the flag is up it gives the kit time and packets, then
// it goes on up to the wait limit so that late packets still reach the kit. After that it frees
// the kit's negotiations and ends the request.
void CGaeSpyWrapImpl::NatNegThread()
{
    while (m_bNATNegTick.load()) {
        {
            CGaeSpyGuard xGuard(m_xLock);
            m_rxKit.NegotiationThink();
        }
        if (m_pxHolder) {
            ReceiveDatagrams("X|");
        }
        // Tested again, as the outcome may have come during this pass; the second phase then
        // starts without a sleep.
        if (m_bNATNegTick.load()) {
            YSleep(kiNatSleepMs);
        }
    }
    m_iNatWaitElapsedMs.store(0);
    while (m_iNatWaitElapsedMs.load() < m_iNatWaitLimitMs.load()) {
        {
            CGaeSpyGuard xGuard(m_xLock);
            m_rxKit.NegotiationThink();
        }
        // Counts sleep lengths, not real time: a limit of three sleeps gives three passes, however
        // long each takes.
        m_iNatWaitElapsedMs.fetch_add(kiNatSleepMs);
        ReceiveDatagrams("|");
        YSleep(kiNatSleepMs);
    }
    GaeSpyLog(kiLogInfo, "NATNegotiation Thread Ends");
    CGaeSpyGuard xGuard(m_xLock);
    m_rxKit.FreeNegotiations();
    EndNegotiation();
    GaeSpyLog(kiLogInfo, "NATNegTick:m_bServerIsBusy=false m_iServerConnectRequest=%d", m_iServerConnectRequest);
    // EndNegotiation must have run by now, or this request would still be in the count. A client
    // clears the browser when no other request is left.
    if (!m_bIsServer && m_iServerConnectRequest == 0 && m_pxHolder) {
        GaeSpyLog(kiLogInfo, "ServerBrowserClear");
        m_rxKit.ClearServerBrowser();
    }
}

void CGaeSpyWrapImpl::OnNatProgress(int32_t p_iState)
{
    if (p_iState == 1) {
        GaeSpyLog(kiLogInfo, "NegotiateProgressCallback: NAT Negotiation server acknowledges your connection request");
        m_bNATNegAck.store(true);
    } else if (p_iState == 2) {
        GaeSpyLog(kiLogInfo, "NegotiateProgressCallback: Guessed Port data has been received from the NAT Negotiation "
                             "server and direct negotiation with the other client is in progress");
        m_bNATNegAck.store(true);
    }
}

void CGaeSpyWrapImpl::FailNegotiation(int32_t p_iCode)
{
    {
        CGaeSpyGuard xGuard(m_xLock);
        // The error comes before the flag falls: the waiting caller reads it.
        AddError(kiGaeSpyNat, p_iCode);
        // The counters are set before the flag falls. ConnectToServer waits on both, and with an
        // old elapsed count at or over the limit it would leave before late packets are served.
        m_iNatWaitElapsedMs.store(0);
        m_iNatWaitLimitMs.store(kiFailurePacketsMs);
        m_iNatState.store(2);
        m_bNATNegTick.store(false);
        m_rxKit.FreeNegotiations();
    }
    m_bNATNegAck.store(false);
}

// Turns the kit's result into the state that the waiting caller reads. Result 2, for instance,
// calls FailNegotiation(1003); ConnectToServer then finds an error from kiGaeSpyNat, adds 1010 and
// returns false. An unlisted result is logged and leaves the flag up, so the wait goes on until
// another report or the timeout.
void CGaeSpyWrapImpl::OnNatCompleted(int32_t p_iResult, uint32_t p_iIp, uint16_t p_iPort)
{
    if (p_iResult == 0) {
        CGaeSpyGuard xGuard(m_xLock);
        GaeSpyLog(kiLogInfo,
                  "NegotiateCompletedCallback: Successful negotiation, an open channel has now been established");
        GaeSpyLog(kiLogInfo, "nr_success");
        // A client dials this address in ConnectToServerBehindNAT; a server adds its partner when
        // it accepts the link in OnConnectAttempt.
        if (!m_bIsServer) {
            m_xPartners.Add(CGaeSpyPartner::Make(p_iIp, p_iPort));
        }
        m_iNatWaitElapsedMs.store(0);
        m_iNatWaitLimitMs.store(kiSuccessPacketsMs);
        m_iNatState.store(2);
        // Lowered last, so that a caller who sees it down also finds the address and the wait
        // limit in place.
        m_bNATNegTick.store(false);
    } else if (p_iResult == 1) {
        GaeSpyLog(kiLogInfo, "nr_deadbeatpartner");
        GaeSpyLog(kiLogWarn, "NegotiateCompletedCallback: Partner did not register with the NAT Negotiation Server.");
        FailNegotiation(1002);
    } else if (p_iResult == 2) {
        GaeSpyLog(kiLogInfo, "nr_initimeout");
        GaeSpyLog(kiLogWarn, "NegotiateCompletedCallback: Unable to communicate with NAT Negotiation Server.");
        FailNegotiation(1003);
    } else if (p_iResult == 3) {
        GaeSpyLog(kiLogWarn,
                  "NegotiateCompletedCallback: NAT Negotiation server indicated an unknown error condition.");
        GaeSpyLog(kiLogInfo, "nr_unknownerror");
        GaeSpyLog(kiLogInfo, "NegotiateCompletedCallback: Set m_bNATNegAck=false");
        FailNegotiation(1004);
    } else {
        GaeSpyLog(kiLogInfo, "NegotiateCompletedCallback unknown State of NATNegotiation");
    }
}
