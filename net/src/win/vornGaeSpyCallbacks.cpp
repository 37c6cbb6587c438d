/*
 * Receives the kit's reports on GT2 links and keeps the connection table and the partner list in
 * step with them. A link enters the table through an accepted attempt or through Gt2Connect,
 * collects data there, and leaves when it closes or queues too much. Entries are found by link
 * pointer, and m_xLock is held while either table changes.
 */
#include "vornGaeSpyLog.h"
#include "win/vornGaeSpyWrap.h"

#include <cstring>

namespace {

CGaeSpyPartner GaeSpyRemoteOf(IGaeSpyKit& p_rxKit, CGT2Link* p_pxLink)
{
    return CGaeSpyPartner::Make(p_rxKit.GetRemoteIp(p_pxLink), p_rxKit.GetRemotePort(p_pxLink));
}

}  // namespace

void CGaeSpyWrapImpl::OnConnected(CGT2Link* p_pxLink, int32_t p_iResult, const char* p_pkMessage)
{
    GaeSpyLog(kiLogInfo, "StaticGT2ConectedCallback.");
    if (p_iResult != 0) {
        GaeSpyLog(kiLogWarn, "GS Client: Connect failed (%d): %s.", p_iResult,
                  p_pkMessage != nullptr ? p_pkMessage : "");
        AddError(kiGaeSpyTransport, 1010);
        return;
    }
    GaeSpyLog(kiLogInfo, "Connected.");
    CGaeSpyGuard xGuard(m_xLock);
    m_xPartners.Add(GaeSpyRemoteOf(m_rxKit, p_pxLink));
    // Gt2Connect sets m_pxConnecting just for the span of the kit's Connect. A report during that
    // call fills in the entry's link, so that data arriving next finds its entry.
    if (m_pxConnecting != nullptr) {
        m_pxConnecting->m_pxLink = p_pxLink;
    }
}

void CGaeSpyWrapImpl::OnReceived(CGT2Link* p_pxLink, const uint8_t* p_pkData, int32_t p_iLength)
{
    CGaeSpyGuard xGuard(m_xLock);
    CGaeSpyConnEntry* pxEntry = m_pxHolder ? m_pxHolder->m_xConns.FindLink(p_pxLink) : nullptr;
    // Data for a link without an entry is dropped and no error is stored.
    if (pxEntry == nullptr || CGaeSpyConnTable::AppendData(*pxEntry, p_pkData, p_iLength)) {
        return;
    }
    // A peer that sends faster than we read must not fill our memory.
    GaeSpyLog(kiLogError, "Connection %s: more than %d bytes queued, closed",
              GaeSpyRemoteOf(m_rxKit, p_pxLink).ToText().c_str(), static_cast<int32_t>(CGaeSpyConnTable::kiMaxQueued));
    // CloseEntry works by index, so the entry's place is looked up first.
    for (int32_t i = 0; i < m_pxHolder->m_xConns.Count(); ++i) {
        if (m_pxHolder->m_xConns.At(i) == pxEntry) {
            CloseEntry(i);
            break;
        }
    }
    AddError(kiGaeSpyTransport, 2);
}

void CGaeSpyWrapImpl::OnClosed(CGT2Link* p_pxLink, int32_t p_iReason)
{
    GaeSpyLog(kiLogInfo, "StaticGT2ClosedCallback");
    GaeSpyLog(kiLogInfo, "Connection closed:");
    CGaeSpyGuard xGuard(m_xLock);
    m_xPartners.Print();
    // Only a link we keep is ours to forget: a refused duplicate shares its
    // address with the entry that stays.
    CGaeSpyConnEntry* pxEntry = m_pxHolder ? m_pxHolder->m_xConns.FindLink(p_pxLink) : nullptr;
    if (pxEntry != nullptr) {
        m_xPartners.Delete(GaeSpyRemoteOf(m_rxKit, p_pxLink));
        for (int32_t i = 0; i < m_pxHolder->m_xConns.Count(); ++i) {
            if (m_pxHolder->m_xConns.At(i) == pxEntry) {
                m_pxHolder->m_xConns.RemoveAt(i);
                break;
            }
        }
    }
    // Reasons 0 and 1 are ordinary ends; another value becomes the error code itself, so reason 4
    // is stored as error 4.
    if (p_iReason == 0) {
        GaeSpyLog(kiLogInfo, "Local close");
    } else if (p_iReason == 1) {
        GaeSpyLog(kiLogInfo, "Remote Close");
    } else {
        AddError(kiGaeSpyTransport, p_iReason);
    }
}

void CGaeSpyWrapImpl::OnConnectAttempt(CGT2Link* p_pxLink, const uint8_t* p_pkMessage, int32_t p_iLength)
{
    GaeSpyLog(kiLogInfo, "GT2ConnectAttemptCallback");
    const CGaeSpyPartner xRemote = GaeSpyRemoteOf(m_rxKit, p_pxLink);
    CGaeSpyGuard xGuard(m_xLock);
    // The length must match before the bytes are compared, which keeps memcmp within the message
    // received.
    const bool bKnownText = p_pkMessage != nullptr && p_iLength == kiGaeSpyConnectTextLength &&
                            std::memcmp(p_pkMessage, kpkGaeSpyConnectText, kiGaeSpyConnectTextLength) == 0;
    if (!bKnownText || !m_pxHolder) {
        GaeSpyLog(kiLogInfo, "Reject connection.");
        GaeSpyLog(kiLogInfo, "GS Server: Reject connection.");
        m_rxKit.Reject(p_pxLink, "Invalid initial message.");
        return;
    }
    GaeSpyLog(kiLogInfo, "Accepted connection from %s", xRemote.ToText().c_str());
    m_rxKit.Accept(p_pxLink);
    CGuid xKey;
    // The link is accepted before its key and entry exist, so a failure of either has to close it
    // again.
    if (!xKey.Generate() || !m_pxHolder->m_xConns.AddAccepted(p_pxLink, xRemote.m_iIp, xRemote.GetPort(), xKey)) {
        GaeSpyLog(kiLogWarn, "GT2ConnectAttemptCallback::Couldnt add new connection");
        // Closed rather than left open with no entry that would read it.
        m_rxKit.CloseLink(p_pxLink);
        return;
    }
    // Reached after the entry is stored, so a link that was turned away adds no partner.
    m_xPartners.Add(xRemote);
}
