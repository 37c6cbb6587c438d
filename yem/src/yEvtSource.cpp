#include "yem/yEvtSource.h"

bool CEvtSource::Subscribe(CEvtSink* p_pxSink)
{
    m_vxEntries.AddEntry(CEntry{1, p_pxSink});
    OnSubscribed(p_pxSink);
    return true;
}

// An entry that is already inactive does not count: finding it again would
// report success while the sink's later entry stays subscribed.
bool CEvtSource::Unsubscribe(CEvtSink* p_pxSink)
{
    for (int32_t i = 0; i < m_vxEntries.NumEntries(); ++i) {
        if (m_vxEntries[i].m_pxSink != p_pxSink || !m_vxEntries[i].m_bActive) {
            continue;
        }
        OnUnsubscribed(p_pxSink);
        if (IsBroadcasting()) {
            m_vxEntries[i].m_bActive = 0;
            m_iState |= kiPurgeBit;
        } else {
            m_vxEntries.DeleteEntry(i);
        }
        return true;
    }
    return false;
}

// Entries are re-read at every step: a sink may subscribe or unsubscribe
// while it runs, which may move the array.
int32_t CEvtSource::Broadcast(const CEvtPointer& p_krEvent)
{
    ++m_iState;
    const int32_t iCount = m_vxEntries.NumEntries();
    int32_t iTaken = 0;
    for (int32_t i = 0; i < iCount && (m_iState & kiDeleteBit) == 0; ++i) {
        if (m_vxEntries[i].m_bActive && m_vxEntries[i].m_pxSink->OnPush(p_krEvent)) {
            ++iTaken;
        }
    }
    --m_iState;
    if (IsBroadcasting()) {
        return iTaken;
    }
    if ((m_iState & kiDeleteBit) != 0) {
        delete this;
    } else if ((m_iState & kiPurgeBit) != 0) {
        PurgeInactive();
    }
    return iTaken;
}

void CEvtSource::PurgeInactive()
{
    for (int32_t i = m_vxEntries.NumEntries() - 1; i >= 0; --i) {
        if (!m_vxEntries[i].m_bActive) {
            m_vxEntries.DeleteEntry(i);
        }
    }
    m_iState &= ~kiPurgeBit;
}

const char* CEvtSource::GetName() const
{
    return "unnamed";
}

void CEvtSource::OnSubscribed(CEvtSink*) {}

void CEvtSource::OnUnsubscribed(CEvtSink*) {}

void CEvtSource::DeleteSelf()
{
    if (IsBroadcasting()) {
        m_iState |= kiDeleteBit;
    } else {
        delete this;
    }
}
