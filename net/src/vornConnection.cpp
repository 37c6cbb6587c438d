/*
 * Ties a connection's lifetime, its packet codec and its byte counts to the manager. Send hands
 * records to the codec and Receive takes them out; outgoing data moves on when the manager's
 * Update calls Encode. Connections register on construction and live by a reference count, which
 * CConnectionPtr handles for its holders.
 */
#include "net/vornConnection.h"

#include "net/vornConnMgr.h"

#include <utility>

CConnection::CConnection(CConMgr& p_rxMgr)
    : m_pxMgr(&p_rxMgr), m_pxCodec(std::make_unique<CPacketCodec>(*this, p_rxMgr.GetEnv()))
{
    p_rxMgr.Register(this);
}

CConnection::~CConnection()
{
    // The manager detaches the connections that outlive it, and those must not call back into it.
    if (m_pxMgr != nullptr) {
        m_pxMgr->Unregister(this);
    }
}

void CConnection::AddRef()
{
    m_iRefCount.fetch_add(1);
}

void CConnection::Release()
{
    // fetch_sub returns the old value, so exactly one caller sees 1 and deletes.
    if (m_iRefCount.fetch_sub(1) == 1) {
        delete this;
    }
}

bool CConnection::Send(const void* p_pkRecord, int32_t p_iLength)
{
    return !IsClosed() && m_pxCodec->AppendRecord(p_pkRecord, p_iLength);
}

// Returns -1 when the connection is finished and 0 when nothing is ready yet. Decoding comes
// before the IsClosed test, so a record that arrived ahead of the close is still delivered. A null
// buffer or a size of 0 asks for the next record's length.
int32_t CConnection::Receive(void* po_pBuffer, int32_t p_iSize)
{
    // Whole frames still buffered count as arrived, too.
    if (!m_pxCodec->HasRecord()) {
        if (m_pxCodec->Decode() < 0) {
            Close();
            m_bFinished = true;
            return -1;
        }
        if (!m_pxCodec->HasRecord()) {
            if (!IsClosed()) {
                return 0;
            }
            m_pxCodec->DropCutOff();
            m_bFinished = true;
            return -1;
        }
    }
    if (po_pBuffer == nullptr || p_iSize == 0) {
        return m_pxCodec->PeekRecordLength();
    }
    return m_pxCodec->ReadRecord(po_pBuffer, p_iSize);
}

void CConnection::CountSent(int32_t p_iBytes)
{
    m_iBytesSent += p_iBytes;
    if (m_pxMgr != nullptr) {
        m_pxMgr->CountSent(p_iBytes);
    }
}

void CConnection::CountReceived(int32_t p_iBytes)
{
    m_iBytesReceived += p_iBytes;
    if (m_pxMgr != nullptr) {
        m_pxMgr->CountReceived(p_iBytes);
    }
}

CConnectionPtr::CConnectionPtr(CConnection* p_pxConnection) : m_pxConnection(p_pxConnection)
{
    if (m_pxConnection != nullptr) {
        m_pxConnection->AddRef();
    }
}

CConnectionPtr::CConnectionPtr(const CConnectionPtr& p_krOther) : CConnectionPtr(p_krOther.m_pxConnection) {}

CConnectionPtr::CConnectionPtr(CConnectionPtr&& p_rrOther) noexcept
    : m_pxConnection(std::exchange(p_rrOther.m_pxConnection, nullptr))
{
}

// The parameter already holds its own reference. After the swap it carries the old connection
// away, and self-assignment needs no test.
CConnectionPtr& CConnectionPtr::operator=(CConnectionPtr p_xOther) noexcept
{
    std::swap(m_pxConnection, p_xOther.m_pxConnection);
    return *this;
}

void CConnectionPtr::Reset()
{
    if (CConnection* pxConnection = std::exchange(m_pxConnection, nullptr)) {
        pxConnection->Release();
    }
}
