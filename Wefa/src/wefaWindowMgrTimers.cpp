// UI timers: a min-heap on the due time (root at position 1) over records
// whose ids come from a slot/generation table of their own.
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <algorithm>
#include <limits>

namespace Weve {

namespace {
// A negative interval counts as 0, and a sum past the 64-bit range stops at the maximum, which
// keeps a huge interval from wrapping to a time already past.
uint64_t TimerDue(uint64_t p_iNow, int64_t p_iInterval)
{
    const uint64_t iInterval = static_cast<uint64_t>(std::max<int64_t>(p_iInterval, 0));
    const uint64_t iMax = std::numeric_limits<uint64_t>::max();
    return iInterval > iMax - p_iNow ? iMax : p_iNow + iInterval;
}
}  // namespace

// Each record carries its own position, which UnsetTimer and ResetTimer use to find it without a
// search; the two must agree after each swap.
void CWindowMgr::HeapSwap(int32_t p_iA, int32_t p_iB)
{
    std::swap(m_apxHeap[static_cast<size_t>(p_iA)], m_apxHeap[static_cast<size_t>(p_iB)]);
    m_apxHeap[static_cast<size_t>(p_iA)]->m_iHeapPos = p_iA;
    m_apxHeap[static_cast<size_t>(p_iB)]->m_iHeapPos = p_iB;
}

void CWindowMgr::HeapUp(int32_t p_iPos)
{
    while (p_iPos > 1 &&
           m_apxHeap[static_cast<size_t>(p_iPos / 2)]->m_iDue > m_apxHeap[static_cast<size_t>(p_iPos)]->m_iDue) {
        HeapSwap(p_iPos, p_iPos / 2);
        p_iPos /= 2;
    }
}

// Position 0 is unused, so the last record sits at size - 1 and the children of 3 are at 6 and 7.
// Swapping with the child due earlier keeps the new parent ahead of its sibling too.
void CWindowMgr::HeapDown(int32_t p_iPos)
{
    const int32_t iCount = static_cast<int32_t>(m_apxHeap.size()) - 1;
    for (;;) {
        int32_t iSmallest = p_iPos;
        for (int32_t iChild = 2 * p_iPos; iChild <= 2 * p_iPos + 1 && iChild <= iCount; ++iChild) {
            if (m_apxHeap[static_cast<size_t>(iChild)]->m_iDue < m_apxHeap[static_cast<size_t>(iSmallest)]->m_iDue) {
                iSmallest = iChild;
            }
        }
        if (iSmallest == p_iPos) {
            return;
        }
        HeapSwap(p_iPos, iSmallest);
        p_iPos = iSmallest;
    }
}

void CWindowMgr::HeapRemove(int32_t p_iPos)
{
    const int32_t iLast = static_cast<int32_t>(m_apxHeap.size()) - 1;
    if (p_iPos != iLast) {
        HeapSwap(p_iPos, iLast);
    }
    m_apxHeap.pop_back();
    if (p_iPos < iLast) {
        // The record moved in from the end may belong higher or lower. Take due times 1, 50, 5,
        // 60, 70, 10 from position 1: removing 60 puts 10 at position 4, below 50, and it has to
        // rise.
        HeapUp(p_iPos);
        HeapDown(p_iPos);
    }
}

// -1 is what SetTimer returns on failure; an id whose slot has been freed since does not resolve
// either.
CWindowMgr::STimer* CWindowMgr::ResolveTimer(int32_t p_iTimer) const
{
    const uint32_t iId = static_cast<uint32_t>(p_iTimer);
    if (p_iTimer == -1 || !m_xTimerSlots.Resolves(iId)) {
        return nullptr;
    }
    return m_apxTimerSlots[static_cast<size_t>(CHandleSlots::SlotOf(iId))].get();
}

int32_t CWindowMgr::SetTimer(CWindowHandle p_iWindow, int64_t p_iIntervalMs, bool p_bRepeating)
{
    if (GetWindow(p_iWindow) == nullptr) {
        return -1;
    }
    int32_t iSlot = static_cast<int32_t>(m_apxTimerSlots.size());
    if (!m_aiFreeTimerSlots.empty()) {
        iSlot = m_aiFreeTimerSlots.back();
        m_aiFreeTimerSlots.pop_back();
    } else if (iSlot >= 0xFFFF) {
        return -1;
    } else {
        m_apxTimerSlots.push_back(std::make_unique<STimer>());
    }
    STimer* pxTimer = m_apxTimerSlots[static_cast<size_t>(iSlot)].get();
    pxTimer->m_iWindow = p_iWindow;
    pxTimer->m_iId = static_cast<int32_t>(m_xTimerSlots.Issue(iSlot));
    pxTimer->m_iDue = TimerDue(GetTimeMs(), p_iIntervalMs);
    // -1 marks a one-shot timer; for a repeating one a negative interval becomes 0.
    pxTimer->m_iInterval = p_bRepeating ? std::max<int64_t>(p_iIntervalMs, 0) : -1;
    pxTimer->m_iHeapPos = static_cast<int32_t>(m_apxHeap.size());
    m_apxHeap.push_back(pxTimer);
    HeapUp(pxTimer->m_iHeapPos);
    ++m_iLiveTimers;
    return pxTimer->m_iId;
}

// The record itself stays allocated for a later SetTimer. It must be out of the heap by now, and
// position 0 says so.
void CWindowMgr::FreeTimer(STimer* p_pxTimer)
{
    const int32_t iSlot = CHandleSlots::SlotOf(static_cast<uint32_t>(p_pxTimer->m_iId));
    m_xTimerSlots.Free(iSlot);
    m_aiFreeTimerSlots.push_back(iSlot);
    p_pxTimer->m_iHeapPos = 0;
    --m_iLiveTimers;
}

void CWindowMgr::UnsetTimer(int32_t p_iTimer)
{
    STimer* pxTimer = ResolveTimer(p_iTimer);
    if (pxTimer == nullptr) {
        return;
    }
    if (pxTimer->m_iHeapPos > 0) {
        HeapRemove(pxTimer->m_iHeapPos);
    }
    FreeTimer(pxTimer);
}

void CWindowMgr::ResetTimer(int32_t p_iTimer, int64_t p_iIntervalMs, bool p_bRepeating)
{
    STimer* pxTimer = ResolveTimer(p_iTimer);
    if (pxTimer == nullptr || pxTimer->m_iHeapPos <= 0) {
        return;
    }
    pxTimer->m_iDue = TimerDue(GetTimeMs(), p_iIntervalMs);
    pxTimer->m_iInterval = p_bRepeating ? std::max<int64_t>(p_iIntervalMs, 0) : -1;
    // The new time may be earlier or later. HeapUp updates m_iHeapPos, so HeapDown starts from
    // where the record then stands.
    HeapUp(pxTimer->m_iHeapPos);
    HeapDown(pxTimer->m_iHeapPos);
}

// Due timers are collected and rearmed or freed first and their messages sent afterwards, so
// handlers may set and unset timers without disturbing the heap walk.
void CWindowMgr::FireDueTimers()
{
    struct SFiring
    {
        CWindowHandle m_iWindow;
        int32_t m_iId;
    };
    std::vector<SFiring> axFiring;
    for (uint64_t iNow = GetTimeMs(); m_apxHeap.size() > 1 && m_apxHeap[1]->m_iDue <= iNow; iNow = GetTimeMs()) {
        STimer* pxTimer = m_apxHeap[1];
        axFiring.push_back({pxTimer->m_iWindow, pxTimer->m_iId});
        // The next time counts from now, not from the missed one: due at 1000 with an interval of
        // 100 and seen at 1350, a timer fires once and is next due at 1450. An interval of 0 ends
        // after one firing; rearmed at iNow it would stay due and the loop would not end.
        if (pxTimer->m_iInterval > 0) {
            pxTimer->m_iDue = TimerDue(iNow, pxTimer->m_iInterval);
            HeapDown(1);
        } else {
            HeapRemove(1);
            FreeTimer(pxTimer);
        }
    }
    for (const SFiring& rxFiring : axFiring) {
        SendMessage(WefaMakeMessage(UIMsg::sTimer, rxFiring.m_iId, 0), rxFiring.m_iWindow);
    }
}

}  // namespace Weve
