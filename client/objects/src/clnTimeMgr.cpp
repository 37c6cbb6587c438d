/*
 * Keeps timers in a binary heap by due time and turns clock changes into requests to the server.
 * The CreateTimer overloads meet in NewTimer, which stores the record in a slot, issues its handle
 * and queues a raw pointer; Tick fires what is due through the host. Heap positions start at 1, so
 * index 0 is a filler and an m_iHeapPos of 0 means not queued. A fired one-shot leaves the heap
 * but keeps its slot until DeleteTimer. The Request methods change no clock here.
 */
#include "clnObjects/clnTimeMgr.h"

#include "veskLogic/veskGameClock.h"
#include "yem/yLog.h"
#include "zem/zemCmdGame.h"
#include "zem/zemLog.h"
#include "zsl/zslValue.h"

#include <cmath>
#include <optional>
#include <utility>

namespace {

const char* const kpkTimeMgrClnChannel = "Zem.Client.TimeMgrCln";

}  // namespace

namespace cln {

// The default for a host with no link. It logs once per host, not per request, and the false goes
// back through SendState to the caller.
bool ITimeHost::SendToServer(const CEvtPointer& p_krMsg)
{
    (void)p_krMsg;
    if (!m_bNoLinkLogged) {
        m_bNoLinkLogged = true;
        ZEM::LogPrint(kpkTimeMgrClnChannel, kiLogInfo, "No link to the game server: time requests are dropped");
    }
    return false;
}

}  // namespace cln

CTimeMgr::CTimeMgr(Vesk::CGameClock& p_rxClock, Vesk::CGameTimeSync& p_rxSync, cln::ITimeHost& p_rxHost)
    : ZEM::CTimeMgrBase(p_rxClock, p_rxSync), m_pxHost(&p_rxHost)
{
}

CTimerObj* CTimeMgr::CreateTimer(float p_fInterval, bool p_bRepeat)
{
    return NewTimer(p_fInterval, p_bRepeat, 0.0);
}

CTimerObj* CTimeMgr::CreateTimer(float p_fInterval, bool p_bRepeat, float p_fStart)
{
    return NewTimer(p_fInterval, p_bRepeat, p_fStart);
}

CTimerObj* CTimeMgr::CreateTimer(const Vesk::CGameTime& p_krxInterval, bool p_bRepeat)
{
    return NewTimer(p_krxInterval.GetSeconds(), p_bRepeat, 0.0);
}

CTimerObj* CTimeMgr::CreateTimer(const Vesk::CGameTime& p_krxInterval, bool p_bRepeat,
                                 const Vesk::CGameTime& p_krxStart)
{
    return NewTimer(p_krxInterval.GetSeconds(), p_bRepeat, p_krxStart.GetSeconds());
}

CTimerObj* CTimeMgr::NewTimer(double p_fInterval, bool p_bRepeat, double p_fStart)
{
    // A time that is not finite would never fire or fire every tick.
    if (!(p_fInterval > 0.0) || !std::isfinite(p_fInterval)) {
        ZEM::LogPrint(kpkTimeMgrClnChannel, kiLogWarn, "Timer interval must be > 0 (was: %f)\n", p_fInterval);
        return nullptr;
    }
    if (!std::isfinite(p_fStart)) {
        ZEM::LogPrint(kpkTimeMgrClnChannel, kiLogWarn, "Timer start must be finite (was: %f)\n", p_fStart);
        return nullptr;
    }
    // A handle is made from the slot number, so the slot is taken first; if no handle comes back,
    // the slot must be freed or it would stay occupied.
    const int32_t iSlot = m_xSlots.Alloc();
    const uint32_t iHandle = m_xIssued.NewHandle(iSlot);
    if (iHandle == YIssuedHandles::kiNoHandle) {
        m_xSlots.Free(iSlot);
        ZEM::LogPrint(kpkTimeMgrClnChannel, kiLogError, "CreateTimer: all %d timer slots are taken",
                      YIssuedHandles::kiMaxSlots);
        return nullptr;
    }
    auto pxTimer = std::make_unique<CTimerObj>();
    pxTimer->m_iHandle = static_cast<int32_t>(iHandle);
    // The start is an extra delay on the first call only. At time 100, interval 2 and start 5 make
    // the timer due at 107; a repeating one is then requeued by its interval alone.
    pxTimer->m_fDue = GetTime() + p_fInterval + p_fStart;
    pxTimer->m_fInterval = p_bRepeat ? p_fInterval : 0.0;
    CTimerObj* pxRaw = pxTimer.get();
    *m_xSlots.Get(iSlot) = std::move(pxTimer);
    m_vpxHeap.push_back(nullptr);
    Place(m_vpxHeap.size() - 1, pxRaw);
    SiftUp(pxRaw->m_iHeapPos);
    return pxRaw;
}

CTimerObj* CTimeMgr::GetTimer(int32_t p_iTimerHandle) const
{
    const uint32_t iHandle = static_cast<uint32_t>(p_iTimerHandle);
    if (p_iTimerHandle == -1 || !m_xIssued.IsCurrent(iHandle)) {
        return nullptr;
    }
    const std::unique_ptr<CTimerObj>* ppxTimer = m_xSlots.Get(YIssuedHandles::SlotOf(iHandle));
    return ppxTimer != nullptr ? ppxTimer->get() : nullptr;
}

void CTimeMgr::DeleteTimer(int32_t p_iTimerHandle)
{
    CTimerObj* pxTimer = GetTimer(p_iTimerHandle);
    if (pxTimer == nullptr) {
        return;
    }
    const int32_t iSlot = YIssuedHandles::SlotOf(static_cast<uint32_t>(p_iTimerHandle));
    m_xIssued.Advance(iSlot);
    // The heap holds a raw pointer to the record, so that must go before the slot is freed. For a
    // one-shot that has fired this does nothing.
    RemoveFromHeap(*pxTimer);
    // The record and its callback reference go with the slot.
    m_xSlots.Free(iSlot);
}

void CTimeMgr::DeleteTimer(CTimerObj* p_pxTimerObj)
{
    if (p_pxTimerObj != nullptr) {
        DeleteTimer(p_pxTimerObj->GetHndl());
    }
}

void CTimeMgr::Tick()
{
    if (!m_pxHost->HasMode() || m_vpxHeap.size() <= 1) {
        return;
    }
    const double fNow = GetTime();
    // The heap is put in order before each callback runs, because the callback may create or
    // delete timers; the top is read afresh on each pass.
    while (m_vpxHeap.size() > 1 && m_vpxHeap[1]->m_fDue < fNow) {
        CTimerObj* pxTimer = m_vpxHeap[1];
        if (pxTimer->m_fInterval == 0.0) {
            RemoveFromHeap(*pxTimer);
        } else {
            // Counted from now, not from the old due time, so missed periods are not made up:
            // interval 0.5, due at 10.0 and reached at 12.2, gives one call and 12.7 as the next
            // due time.
            pxTimer->m_fDue = fNow + pxTimer->m_fInterval;
            Resift(1);
        }
        // The callback may delete this timer: it runs on its own reference.
        CProcRef xProc;
        xProc = pxTimer->m_xOnTimer;
        m_pxHost->CallTimer(xProc, pxTimer->m_iHandle);
    }
}

void CTimeMgr::Place(size_t p_iPos, CTimerObj* p_pxTimer)
{
    m_vpxHeap[p_iPos] = p_pxTimer;
    p_pxTimer->m_iHeapPos = p_iPos;
}

void CTimeMgr::SiftUp(size_t p_iPos)
{
    while (p_iPos > 1 && Earlier(p_iPos, p_iPos / 2)) {
        CTimerObj* pxParent = m_vpxHeap[p_iPos / 2];
        Place(p_iPos / 2, m_vpxHeap[p_iPos]);
        Place(p_iPos, pxParent);
        p_iPos /= 2;
    }
}

void CTimeMgr::SiftDown(size_t p_iPos)
{
    const size_t iCount = m_vpxHeap.size() - 1;
    while (2 * p_iPos <= iCount) {
        size_t iChild = 2 * p_iPos;
        if (iChild + 1 <= iCount && Earlier(iChild + 1, iChild)) {
            ++iChild;
        }
        if (Earlier(p_iPos, iChild)) {
            return;
        }
        CTimerObj* pxChild = m_vpxHeap[iChild];
        Place(iChild, m_vpxHeap[p_iPos]);
        Place(p_iPos, pxChild);
        p_iPos = iChild;
    }
}

void CTimeMgr::Resift(size_t p_iPos)
{
    if (p_iPos > 1 && Earlier(p_iPos, p_iPos / 2)) {
        SiftUp(p_iPos);
    } else {
        SiftDown(p_iPos);
    }
}

void CTimeMgr::RemoveFromHeap(CTimerObj& p_rxTimer)
{
    const size_t iPos = p_rxTimer.m_iHeapPos;
    if (iPos == 0) {
        return;
    }
    p_rxTimer.m_iHeapPos = 0;
    CTimerObj* pxLast = m_vpxHeap.back();
    m_vpxHeap.pop_back();
    if (pxLast != &p_rxTimer) {
        // The last entry fills the hole. It may come from another branch and be earlier than its
        // new parent, so Resift has to try both directions.
        Place(iPos, pxLast);
        Resift(iPos);
    }
}

bool CTimeMgr::RequestVirtualTime(double p_fSeconds)
{
    return std::isfinite(p_fSeconds) && SendState(p_fSeconds, std::nullopt);
}

bool CTimeMgr::RequestFactor(double p_fFactor)
{
    // A negative factor is refused because the sign of the sent rate marks a pause: 2 requested
    // while paused goes out as -2.
    return std::isfinite(p_fFactor) && p_fFactor >= 0.0 && SendState(std::nullopt, p_fFactor);
}

bool CTimeMgr::SendState(std::optional<double> p_xVirtualTime, std::optional<double> p_xFactor)
{
    CEvtPointer xNow;
    ZEM::CTimeStateMsg xState;
    if (!BuildTimeStateCmd(true, xNow) || !ZEM::ReadSGameCmd9(*xNow, xState)) {
        return false;
    }
    // The state as the base would have it after the change: the virtual
    // clock re-based to go on from the new time, the factor's sign kept for
    // the pause.
    if (p_xVirtualTime) {
        // With time 100, virtual factor 2 and a requested virtual time of 30, the zero time
        // becomes 100 - 30 / 2 = 85; (100 - 85) * 2 gives 30 again.
        xState.m_fVirtualZeroTime = xState.m_fTime - *p_xVirtualTime / xState.m_fVirtualFactor;
    }
    if (p_xFactor) {
        xState.m_fRate = IsRunning() ? *p_xFactor : -*p_xFactor;
    }
    CEvtPointer xRequest;
    return ZEM::BuildSGameCmd9(xRequest, xState) && m_pxHost->SendToServer(xRequest);
}
