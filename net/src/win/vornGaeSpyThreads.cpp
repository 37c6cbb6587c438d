/*
 * Runs the wrapper's member functions on Windows threads and stops them again. StartThread counts
 * a thread and hands its body to ThreadEntry, which runs it and takes it off the count. The atomic
 * run flags ask a loop to end, and the count tells when its thread has gone. StopService waits
 * roughly a second at most, while Shutdown waits until the count is zero and then tears down the
 * holder.
 */
#include "vornGaeSpyLog.h"
#include "win/vornGaeSpyWrap.h"
#include "yem/yPlatform.h"

#include <windows.h>

namespace {

struct CGaeSpyThreadStart
{
    CGaeSpyWrapImpl* m_pxImpl;
    void (CGaeSpyWrapImpl::*m_pfBody)();
};

}  // namespace

unsigned long __stdcall CGaeSpyWrapImpl::ThreadEntry(void* p_pArg)
{
    CGaeSpyThreadStart* pxStart = static_cast<CGaeSpyThreadStart*>(p_pArg);
    CGaeSpyWrapImpl* pxImpl = pxStart->m_pxImpl;
    const ThreadBody pfBody = pxStart->m_pfBody;
    // This thread owns the start record. Both fields are copied by now, so it need not stay
    // allocated while the body runs.
    delete pxStart;
    (pxImpl->*pfBody)();
    // The thread's last touch of the wrapper: Shutdown waits for this.
    CGaeSpyGuard xGuard(pxImpl->m_xLock);
    // Shutdown reads the count without the lock but enters the lock afterwards, so its teardown
    // cannot begin before this guard has let go.
    --pxImpl->m_iThreadCount;
    return 0;
}

bool CGaeSpyWrapImpl::StartThread(ThreadBody p_pfBody)
{
    CGaeSpyGuard xGuard(m_xLock);
    // Counted before the thread exists, so that a Shutdown polling right after this cannot see
    // zero and tear down under a thread about to run.
    ++m_iThreadCount;
    CGaeSpyThreadStart* pxStart = new CGaeSpyThreadStart{this, p_pfBody};
    const HANDLE hThread = CreateThread(nullptr, 0, &ThreadEntry, pxStart, 0, nullptr);
    if (hThread == nullptr) {
        delete pxStart;
        --m_iThreadCount;
        return false;
    }
    CloseHandle(hThread);
    return true;
}

void CGaeSpyWrapImpl::StartGT2Communication()
{
    {
        CGaeSpyGuard xGuard(m_xLock);
        // Test and set happen under one lock, so two callers cannot both start a thread. The block
        // ends before StartThread, which takes the lock itself.
        if (m_bCommRun.load()) {
            return;
        }
        GaeSpyLog(kiLogInfo, "StartGT2Communication for %s:%d", m_sOwnAddress.c_str(), m_rxOwner.GetDesc().m_iPort);
        m_bCommRun.store(true);
        m_iCommState.store(1);
    }
    if (!StartThread(&CGaeSpyWrapImpl::CommTick)) {
        GaeSpyLog(kiLogError, "InitGameSpyWrapImpl - Error Couldnt start thread for GameSpyWrapCommTick");
        m_bCommRun.store(false);
        m_iCommState.store(0);
        AddError(kiGaeSpyTransport, 1000);
    }
}

void CGaeSpyWrapImpl::CommTick()
{
    while (m_bCommRun.load()) {
        {
            CGaeSpyGuard xGuard(m_xLock);
            if (m_bIsServer && m_pxHolder && !m_pxHolder->m_bListening) {
                GaeSpyLog(kiLogInfo, "start ListenForClients");
                // Later passes do not listen again until the flag is lowered, as
                // SetListening(false) does.
                m_pxHolder->m_bListening = true;
                m_rxKit.Listen();
            }
            if (m_pxHolder && m_rxKit.HasSocket()) {
                m_rxKit.Think();
            }
        }
        YSleep(kiCommSleepMs);
    }
    m_iCommState.store(0);
}

void CGaeSpyWrapImpl::StopService(std::atomic<bool>& p_rbRun, std::atomic<int32_t>& p_riState, const char* p_pkName)
{
    // Flags are atomics, so a thread stuck in the kit under the lock does
    // not hold the stop up.
    p_rbRun.store(false);
    if (p_riState.load() != 1) {
        return;
    }
    p_riState.store(2);
    const int32_t iBefore = GetThreadCount();
    for (int32_t iStep = 0; iStep < kiStopSteps; ++iStep) {
        const int32_t iNow = GetThreadCount();
        GaeSpyLog(kiLogInfo, "%s %d %d", p_pkName, iBefore, iNow);
        // Any change of the count ends the wait: with 2 threads before, a fall to 1 is enough.
        // Without a change the loop gives up after 99 steps of 10 ms, so a return does not prove
        // that the thread has ended.
        if (iNow == 0 || iNow != iBefore) {
            break;
        }
        YSleep(10);
    }
    YSleep(10);
}

void CGaeSpyWrapImpl::Qr2TickStop()
{
    StopService(m_bQr2Run, m_iQr2State, "Qr2TickStop");
}

void CGaeSpyWrapImpl::SBTickStop()
{
    StopService(m_bSBRun, m_iSBState, "SBTickStop");
}

void CGaeSpyWrapImpl::CommTickStop()
{
    StopService(m_bCommRun, m_iCommState, "CommTickStop");
}

void CGaeSpyWrapImpl::Shutdown()
{
    {
        CGaeSpyGuard xGuard(m_xLock);
        m_bQr2Run.store(false);
        m_bSBRun.store(false);
        m_bCommRun.store(false);
        m_bNATNegTick.store(false);
        m_bNATNegAck.store(false);
        m_iServerConnectRequest = 0;
        if (m_pxHolder) {
            m_pxHolder->m_bListening = false;
        }
        // The negotiation of our own cookie, not a fixed one.
        m_rxKit.CancelNegotiation(m_iCookie);
        // A negotiation thread in its last-packets wait ends at once.
        m_iNatWaitLimitMs.store(0);
    }
    GaeSpyLog(kiLogInfo, "Waiting on threads...");
    // Polls without the lock: a tick needs it to finish its pass and ThreadEntry needs it to lower
    // the count, so holding it here would block both.
    for (int32_t iPending = GetThreadCount(); iPending > 0; iPending = GetThreadCount()) {
        GaeSpyLog(kiLogInfo, "Waiting... %d threads pending", iPending);
        YSleep(kiNatSleepMs);
    }
    CGaeSpyGuard xGuard(m_xLock);
    m_iNatWaitElapsedMs.store(0);
    m_iNatWaitLimitMs.store(0);
    // A repeated call, such as the one from the wrapper's destructor, ends here.
    if (!m_pxHolder) {
        return;
    }
    GaeSpyLog(kiLogInfo, "Qr2ShutServerBrowser:: qr2_send_statechanged");
    m_rxKit.ReportStateChanged();
    m_pxHolder->m_vxServers.clear();
    GaeSpyLog(kiLogInfo, "Qr2Shutdown");
    m_rxKit.ShutReporting();
    // Goes from the last entry down, so that a removal does not move the entries still to be
    // closed.
    for (int32_t i = m_pxHolder->m_xConns.Count() - 1; i >= 0; --i) {
        CloseEntry(i);
    }
    m_pxHolder.reset();
}
