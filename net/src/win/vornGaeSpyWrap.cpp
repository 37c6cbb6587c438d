/*
 * Gives callers locked access to the errors, the server description, the connections and the
 * browsed servers. CGaeSpyWrap owns the first two and guards them with the lock of its
 * CGaeSpyWrapImpl, which the service threads take as well. Calls on connections enter that lock
 * and then use SendOn and CloseEntry, which expect it to be held. After Shutdown has released the
 * holder these calls still return, but find no connections and no servers.
 */
#include "win/vornGaeSpyWrap.h"

#include "vornGaeSpyLog.h"

#include <algorithm>

CGaeSpyWrap* CGaeSpyWrap::ms_pxProcessWrap = nullptr;

// The description and the error list are declared after m_xImpl and do not exist yet, so the
// implementation's constructor may keep the reference to this object but must not use them.
CGaeSpyWrap::CGaeSpyWrap(IGaeSpyKit& p_rxKit) : m_xImpl(*this, p_rxKit) {}

// Members die in reverse order, the errors and the description before m_xImpl, so waiting for the
// threads in the implementation's own destructor would be too late.
CGaeSpyWrap::~CGaeSpyWrap()
{
    // No thread may outlive the records it uses.
    m_xImpl.Shutdown();
}

void CGaeSpyWrap::AddError(int32_t p_iSource, int32_t p_iCode)
{
    CGaeSpyGuard xGuard(m_xImpl.GetLock());
    m_xErrors.Add(p_iSource, p_iCode);
}

int32_t CGaeSpyWrap::GetLastError(YStr& po_rsText)
{
    CGaeSpyGuard xGuard(m_xImpl.GetLock());
    return m_xErrors.GetLast(po_rsText);
}

YStr CGaeSpyWrap::FormatError(int32_t p_iIndex)
{
    CGaeSpyGuard xGuard(m_xImpl.GetLock());
    return m_xErrors.Format(p_iIndex);
}

int32_t CGaeSpyWrap::GetLastErrorSource(int32_t p_iFirst)
{
    CGaeSpyGuard xGuard(m_xImpl.GetLock());
    const int32_t iLast = m_xErrors.Count() - 1;
    // With p_iFirst 3, three errors give iLast 2 and so -1, while a fourth gives iLast 3 and its
    // source. An empty list gives -1 even for a negative p_iFirst.
    return iLast >= 0 && iLast >= p_iFirst ? m_xErrors.At(iLast).m_iSource : -1;
}

bool CGaeSpyWrap::SetServerInfo(const char* p_pkKey, const char* p_pkValue, bool p_bNotify)
{
    CGaeSpyGuard xGuard(m_xImpl.GetLock());
    // The callback runs with the lock held; ReportStateChanged takes none itself and relies on its
    // caller for that.
    return m_xDesc.Set(p_pkKey, p_pkValue, p_bNotify, [this] { m_xImpl.ReportStateChanged(); });
}

CGaeSpyWrapImpl::CGaeSpyWrapImpl(CGaeSpyWrap& p_rxOwner, IGaeSpyKit& p_rxKit)
    : m_rxOwner(p_rxOwner), m_rxKit(p_rxKit), m_pxHolder(std::make_unique<CGT2Holder>())
{
    m_rxKit.SetSink(this);
}

CGaeSpyWrapImpl::~CGaeSpyWrapImpl()
{
    m_rxKit.SetSink(nullptr);
}

void CGaeSpyWrapImpl::AddError(int32_t p_iSource, int32_t p_iCode)
{
    m_rxOwner.AddError(p_iSource, p_iCode);
}

int32_t CGaeSpyWrapImpl::GetThreadCount()
{
    return m_iThreadCount.load();
}

int32_t CGaeSpyWrapImpl::GetNatState()
{
    return m_iNatState.load();
}

int32_t CGaeSpyWrapImpl::GetCookie()
{
    CGaeSpyGuard xGuard(m_xLock);
    return m_iCookie;
}

// Without a holder nothing is reported and m_bChanged keeps its value.
void CGaeSpyWrapImpl::ReportStateChanged()
{
    if (m_pxHolder) {
        m_rxKit.ReportStateChanged();
        m_rxOwner.GetDesc().m_bChanged = false;
    }
}

// On a server, passing false makes the next CommTick pass call Listen again and raise the flag.
void CGaeSpyWrapImpl::SetListening(bool p_bListening)
{
    CGaeSpyGuard xGuard(m_xLock);
    if (m_pxHolder) {
        m_pxHolder->m_bListening = p_bListening;
    }
}

int32_t CGaeSpyWrapImpl::SendOn(CGaeSpyConnEntry* p_pxEntry, const uint8_t* p_pkBytes, int32_t p_iCount)
{
    if (p_pxEntry == nullptr || p_pxEntry->m_pxLink == nullptr) {
        return -2;
    }
    // A send is whole or not at all: 100 bytes need 132 free, and with 131 nothing goes out and
    // the result is -1.
    if (p_pkBytes == nullptr || p_iCount <= 0 || m_rxKit.GetFreeSendSpace(p_pxEntry->m_pxLink) < p_iCount + 32) {
        return -1;
    }
    m_rxKit.SendReliable(p_pxEntry->m_pxLink, p_pkBytes, p_iCount);
    return p_iCount;
}

int32_t CGaeSpyWrapImpl::Send(const uint8_t* p_pkBytes, int32_t p_iCount)
{
    CGaeSpyGuard xGuard(m_xLock);
    return m_pxHolder ? SendOn(m_pxHolder->m_xConns.At(0), p_pkBytes, p_iCount) : -1;
}

int32_t CGaeSpyWrapImpl::SendTo(const CGuid& p_krKey, const uint8_t* p_pkBytes, int32_t p_iCount)
{
    CGaeSpyGuard xGuard(m_xLock);
    // A missing holder gives -1 here, but -2 in Recv, where it cannot be told from an unknown key.
    return m_pxHolder ? SendOn(m_pxHolder->m_xConns.FindKey(p_krKey), p_pkBytes, p_iCount) : -1;
}

int32_t CGaeSpyWrapImpl::Recv(const CGuid& p_krKey, uint8_t* po_pBuffer, int32_t p_iCount)
{
    CGaeSpyGuard xGuard(m_xLock);
    CGaeSpyConnEntry* pxEntry = m_pxHolder ? m_pxHolder->m_xConns.FindKey(p_krKey) : nullptr;
    if (pxEntry == nullptr) {
        return -2;
    }
    // A negative count is read as zero, so Read does not get a negative length.
    return CGaeSpyConnTable::Read(*pxEntry, po_pBuffer, std::max(p_iCount, 0));
}

void CGaeSpyWrapImpl::CloseEntry(int32_t p_iIndex)
{
    CGaeSpyConnEntry* pxEntry = m_pxHolder ? m_pxHolder->m_xConns.At(p_iIndex) : nullptr;
    if (pxEntry == nullptr) {
        return;
    }
    // Copied out because pxEntry must not be used after RemoveAt.
    CGT2Link* pxLink = pxEntry->m_pxLink;
    // Cleared first: the kit's closed callback finds no entry to remove.
    pxEntry->m_pxLink = nullptr;
    m_pxHolder->m_xConns.RemoveAt(p_iIndex);
    if (pxLink != nullptr) {
        m_rxKit.CloseLink(pxLink);
    }
}

void CGaeSpyWrapImpl::CloseConnection(const CGuid& p_krKey)
{
    CGaeSpyGuard xGuard(m_xLock);
    if (!m_pxHolder) {
        return;
    }
    for (int32_t i = 0; i < m_pxHolder->m_xConns.Count(); ++i) {
        if (m_pxHolder->m_xConns.At(i)->m_xKey == p_krKey) {
            // The removal changes the count and the indices, so the loop must not go on. If two
            // entries shared a key, the first alone would be closed.
            CloseEntry(i);
            return;
        }
    }
}

void CGaeSpyWrapImpl::Disconnect()
{
    CGaeSpyGuard xGuard(m_xLock);
    // Entry 0 is the one Send uses; further connections stay open.
    CloseEntry(0);
}

int32_t CGaeSpyWrapImpl::NumConnections()
{
    CGaeSpyGuard xGuard(m_xLock);
    return m_pxHolder ? m_pxHolder->m_xConns.Count() : 0;
}

CGuid CGaeSpyWrapImpl::GetConnectionKey(int32_t p_iIndex)
{
    CGaeSpyGuard xGuard(m_xLock);
    CGaeSpyConnEntry* pxEntry = m_pxHolder ? m_pxHolder->m_xConns.At(p_iIndex) : nullptr;
    return pxEntry != nullptr ? pxEntry->m_xKey : CGuid();
}

bool CGaeSpyWrapImpl::IsNewConnection(int32_t p_iIndex)
{
    CGaeSpyGuard xGuard(m_xLock);
    CGaeSpyConnEntry* pxEntry = m_pxHolder ? m_pxHolder->m_xConns.At(p_iIndex) : nullptr;
    return pxEntry != nullptr && pxEntry->m_iNew != 0;
}

void CGaeSpyWrapImpl::SetNewConnection(int32_t p_iIndex, bool p_bNew)
{
    CGaeSpyGuard xGuard(m_xLock);
    if (CGaeSpyConnEntry* pxEntry = m_pxHolder ? m_pxHolder->m_xConns.At(p_iIndex) : nullptr) {
        pxEntry->m_iNew = p_bNew ? 1 : 0;
    }
}

int32_t CGaeSpyWrapImpl::NumServers()
{
    CGaeSpyGuard xGuard(m_xLock);
    return m_pxHolder ? static_cast<int32_t>(m_pxHolder->m_vxServers.size()) : 0;
}

CGameServerInfo CGaeSpyWrapImpl::GetServer(int32_t p_iIndex)
{
    CGaeSpyGuard xGuard(m_xLock);
    if (!m_pxHolder || p_iIndex < 0 || p_iIndex >= static_cast<int32_t>(m_pxHolder->m_vxServers.size())) {
        return CGameServerInfo();
    }
    // Returned by value because another thread may change the vector as soon as the lock is
    // released.
    return m_pxHolder->m_vxServers[static_cast<size_t>(p_iIndex)];
}

void CGaeSpyWrapImpl::TrimServerList()
{
    CGaeSpyGuard xGuard(m_xLock);
    // Keeps the last server, which becomes index 0: of five entries the first four go. The size
    // test also keeps end() - 1 from being formed on an empty vector.
    if (m_pxHolder && m_pxHolder->m_vxServers.size() > 1) {
        m_pxHolder->m_vxServers.erase(m_pxHolder->m_vxServers.begin(), m_pxHolder->m_vxServers.end() - 1);
    }
}

bool CGaeSpyWrapImpl::AddPartnerAddress(const CGaeSpyPartner& p_krAddress)
{
    CGaeSpyGuard xGuard(m_xLock);
    // The partners live outside the holder, so Shutdown leaves them and they can still be changed
    // afterwards.
    return m_xPartners.Add(p_krAddress);
}

bool CGaeSpyWrapImpl::DeletePartnerAddress(const CGaeSpyPartner& p_krAddress)
{
    CGaeSpyGuard xGuard(m_xLock);
    return m_xPartners.Delete(p_krAddress);
}
