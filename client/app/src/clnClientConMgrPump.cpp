// The receiving half of the client's connection manager: one pump pass,
// the dispatch of each received message and the server time-out.
#include "clnApp/clnClientConMgr.h"
#include "clnConLog.h"
#include "clnMsgRecvStats.h"
#include "yem/yByteOrder.h"
#include "yem/yLog.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdTable.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <vector>

using ZEM::LogPrint;
using cln::kpkConMgrChannel;

// Reads the records waiting on the links, turns them into event messages and routes them by
// channel tag. Pump takes one time stamp per pass and gives it to ReceiveFrom for each link; a
// record that passes the size check here goes through Dispatch to Route, and any other becomes a
// null event and is skipped. Route hands SConnect messages to the connection state and other game
// traffic to the host. The clock in m_iLastReceiveMs, moved in Route, is what CheckTimeOut later
// measures the server's silence by.
CEvtPointer MsgFromReceivedRecord(const uint8_t* p_pkBytes, int32_t p_iCount, int64_t p_iTimestamp)
{
    // Under four bytes there is no size field to read, so it counts as 0. With 3 bytes received, 0
    // differs from 3 and the record is refused.
    const uint32_t iSizeField = p_iCount >= 4 ? YReadLE32(p_pkBytes) : 0;
    if (iSizeField < CMsgRecord::kiMinBytes || iSizeField != static_cast<uint32_t>(p_iCount)) {
        LogPrint(kpkConMgrChannel, kiLogWarn, "dropped a record: size field %u, %d bytes received", iSizeField,
                 p_iCount);
        return CEvtPointer();
    }
    return CEvtPointer(MsgBlockFromRecord(p_pkBytes, static_cast<size_t>(p_iCount), p_iTimestamp));
}

void CClientConMgr::Pump()
{
    Update(-1);
    // Taken after Update, so the time spent there is not charged to reading. The links share one
    // budget because ReceiveFrom measures from this stamp, not from its own start.
    const int64_t iNowMs = m_xEnv.m_xNet.TickMs();
    // Handlers may leave the server and so change the list: the pass keeps
    // its own references.
    const std::vector<CConnectionPtr> vxLinks = LinksToRead();
    for (const CConnectionPtr& krLink : vxLinks) {
        ReceiveFrom(krLink, iNowMs);
    }
    // Comes after the reads and before the time-out: once the server link is reset here,
    // CheckTimeOut returns at once and the state gets no tick.
    DropClosedLinks();
    CheckTimeOut(iNowMs);
    if (m_xServerLink && m_xState.GetClientId() != ZEM::kiNoClientId) {
        m_xState.Tick(iNowMs, *this);
    }
}

// The listed links, and the peers' links that closed and were unlisted
// before all they sent was read.
std::vector<CConnectionPtr> CClientConMgr::LinksToRead() const
{
    std::vector<CConnectionPtr> vxLinks;
    for (int32_t i = 0; i < NumConnections(); ++i) {
        vxLinks.push_back(GetConnection(i));
    }
    for (const CConnectionPtr* pkLink : {&m_xLocalDataLink, &m_xServerLink}) {
        // Compares addresses, so a link that is still listed is not read twice in one pass.
        const bool bListed = std::any_of(vxLinks.begin(), vxLinks.end(),
                                         [&](const CConnectionPtr& krLink) { return krLink.Get() == pkLink->Get(); });
        if (*pkLink && !bListed) {
            vxLinks.push_back(*pkLink);
        }
    }
    return vxLinks;
}

void CClientConMgr::DropClosedLinks()
{
    // Goes through pointers to the members, so that Reset empties the member itself and not a
    // copy.
    for (CConnectionPtr* pxLink : {&m_xLocalDataLink, &m_xServerLink}) {
        if (*pxLink && (*pxLink)->IsFinished()) {
            pxLink->Reset();
        }
    }
}

// A flood must not starve the rest of the frame: past the budget the
// records wait in the link for the next pump. Each link hands out at least
// one record per pump.
void CClientConMgr::ReceiveFrom(const CConnectionPtr& p_krConnection, int64_t p_iNowMs)
{
    for (bool bFirst = true; bFirst || m_xEnv.m_xNet.TickMs() - p_iNowMs <= kiReceiveBudgetMs; bFirst = false) {
        // The call without a buffer asks for the next record's length; zero or less ends this
        // link's turn.
        const int32_t iLength = p_krConnection->Receive(nullptr, 0);
        if (iLength <= 0) {
            return;
        }
        const size_t iNeed = static_cast<size_t>(std::max<int32_t>(iLength, CMsgRecord::kiMinBytes));
        if (m_viRecvBuffer.size() < iNeed) {
            m_viRecvBuffer.resize(iNeed);
        }
        const int32_t iRead = p_krConnection->Receive(m_viRecvBuffer.data(), iLength);
        if (iRead <= 0) {
            return;
        }
        // The smaller count wins. If 100 bytes were announced and 60 read, 60 is passed on, and a
        // size field of 100 then gets the record dropped.
        const int32_t iCount = iRead < iLength ? iRead : iLength;
        CEvtPointer xMsg = MsgFromReceivedRecord(m_viRecvBuffer.data(), iCount, p_iNowMs);
        // One large record must not keep its buffer for the rest of the run.
        if (m_viRecvBuffer.capacity() > kiRecvBufferKeepBytes) {
            // Swapping with an empty vector gives the memory back, which clear() need not do. The
            // size is then 0, so the next record allocates again.
            std::vector<uint8_t>().swap(m_viRecvBuffer);
        }
        if (xMsg) {
            Dispatch(*p_krConnection.Get(), xMsg, iCount, p_iNowMs);
        }
    }
}

// Looks at the first character of the tag alone: 'L' must come from the local data link, 'S' from
// the server link, and other tags may come from any link. If the link in question is not held, the
// comparison with null fails and the message is refused.
bool CClientConMgr::IsFromRightLink(const CConnection& p_krFrom, const CMsgBlock& p_krMsg) const
{
    switch (p_krMsg.GetClass().GetChars()[0]) {
    case 'L':
        return &p_krFrom == m_xLocalDataLink.Get();
    case 'S':
        return &p_krFrom == m_xServerLink.Get();
    default:
        return true;
    }
}

void CClientConMgr::Dispatch(CConnection& p_rxFrom, const CEvtPointer& p_krMsg, int32_t p_iBytes, int64_t p_iNowMs)
{
    const CEvtClass xTag = p_krMsg->GetClass();
    const int32_t iCommand = ZEM::GetCmdNumber(*p_krMsg);
    if (!IsFromRightLink(p_rxFrom, *p_krMsg)) {
        LogPrint(kpkConMgrChannel, kiLogWarn, "refused %s %i: not sent on its peer's link",
                 xTag.ChannelTagToYStr().c_str(), iCommand);
        return;
    }
    if (!Route(p_rxFrom, p_krMsg, iCommand, p_iNowMs)) {
        LogPrint(kpkConMgrChannel, kiLogWarn, "Unhandled MSG: %s %i", xTag.ChannelTagToYStr().c_str(), iCommand);
    }
    // Unhandled messages are counted too; those refused above are not.
    CountBytes(p_iBytes, p_iNowMs);
    CMsgRecvStats::Get().Add(xTag, iCommand, p_iBytes, p_iNowMs);
}

// A false result makes Dispatch log the message as unhandled. A quit command counts as handled
// even when there is no host to pass it to.
bool CClientConMgr::Route(CConnection& p_rxFrom, const CEvtPointer& p_krMsg, int32_t p_iCommand, int64_t p_iNowMs)
{
    if (p_krMsg->HasTag(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::LConnect))) {
        const bool bQuit = p_iCommand == ZEM::kiLConnectQuit;
        if (bQuit && m_pxHost != nullptr) {
            m_pxHost->Quit();
        }
        return bQuit;
    }
    if (p_krMsg->HasTag(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SConnect))) {
        return HandleConnectMsg(p_krMsg);
    }
    // LConnect and SConnect messages have returned by now, so they do not restart the silence
    // clock here.
    if (&p_rxFrom == m_xServerLink.Get()) {
        m_iLastReceiveMs = p_iNowMs;
    }
    return m_pxHost != nullptr && m_pxHost->RouteMessage(p_rxFrom, p_krMsg);
}

bool CClientConMgr::HandleConnectMsg(const CEvtPointer& p_krMsg)
{
    return p_krMsg && m_xState.HandleConnectMsg(*p_krMsg, *this);
}

void CClientConMgr::CountBytes(int32_t p_iBytes, int64_t p_iNowMs)
{
    // The window moves on when a record arrives, not by a timer, so the sum stays as it is while
    // nothing comes in. The record that opens a window is counted in it.
    if (p_iNowMs - m_iSecondStartMs > kiByteSecondMs) {
        m_iSecondStartMs = p_iNowMs;
        m_iBytesThisSecond = 0;
    }
    m_iBytesThisSecond += p_iBytes;
}

void CClientConMgr::CheckTimeOut(int64_t p_iNowMs)
{
    const int64_t iTimeOutSec = m_xEnv.m_xSettings.m_iServerTimeOutSec;
    if (!m_xServerLink || m_iLastReceiveMs == -1 || iTimeOutSec == -1) {
        return;
    }
    // With a limit of 30 the link is kept at 30000 ms of silence and left at 30001. A value of -1
    // in the setting or in m_iLastReceiveMs has already switched the check off above.
    if (p_iNowMs - m_iLastReceiveMs > iTimeOutSec * 1000) {
        LogPrint(kpkConMgrChannel, kiLogWarn, "game server silent for %lld s: leaving it",
                 static_cast<long long>(iTimeOutSec));
        LeaveServer();
    }
}
