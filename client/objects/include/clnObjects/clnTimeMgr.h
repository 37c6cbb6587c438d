#pragma once
// CTimeMgr: the client's game-time manager. Over the shared time manager it
// runs script timers on game time (a handle table of timer records and a
// min-heap by due time) and asks the game server for time changes instead
// of making them locally. CTimerObj is one timer (the script class of that
// name).
#include "yem/yHandleTable.h"
#include "yem/yMsgBlock.h"
#include "zem/zemTimeMgrBase.h"
#include "zsl/zslInstProcRef.h"
#include "zsl/zslScriptLife.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CTimeMgr;

namespace Vesk {
class CGameTime;
}  // namespace Vesk

class CTimerObj
{
public:
    int32_t GetHndl() const { return m_iHandle; }
    double GetDue() const { return m_fDue; }
    // 0 for a one-shot timer.
    double GetInterval() const { return m_fInterval; }

    // Called with the timer's handle when it fires.
    CProcRef m_xOnTimer;
    // Scripts may hold the timer past DeleteTimer.
    CZslScriptLife m_xScriptLife;

private:
    friend class CTimeMgr;

    int32_t m_iHandle = -1;
    double m_fDue = 0.0;
    double m_fInterval = 0.0;
    // 1-based place in the heap; 0 once a one-shot timer has fired.
    size_t m_iHeapPos = 0;
};

namespace cln {

// What the time manager needs of the application: the current mode, whose
// script process runs the callbacks, and the link to the game server.
class ITimeHost
{
public:
    virtual ~ITimeHost() = default;
    // False while no mode runs; timers wait for one.
    virtual bool HasMode() { return false; }
    // Runs the timer's callback in the current mode's scripts with the handle.
    virtual void CallTimer(const CProcRef&, int32_t) {}
    // False (logged once) without a connection.
    virtual bool SendToServer(const CEvtPointer& p_krMsg);

private:
    bool m_bNoLinkLogged = false;
};

}  // namespace cln

class CTimeMgr : public ZEM::CTimeMgrBase
{
public:
    CTimeMgr(Vesk::CGameClock& p_rxClock, Vesk::CGameTimeSync& p_rxSync, cln::ITimeHost& p_rxHost);
    ~CTimeMgr() override = default;
    CTimeMgr(const CTimeMgr&) = delete;
    CTimeMgr& operator=(const CTimeMgr&) = delete;

    // The process's manager over the process's clock; its host has no mode
    // until the application sets one. (Windows)
    static CTimeMgr& Get();
    void SetHost(cln::ITimeHost& p_rxHost) { m_pxHost = &p_rxHost; }
    // Back to no mode and no link, for a host that goes away. (Windows)
    void ClearHost();

    // Intervals and starts in seconds; null (logged) for an interval that is
    // not a finite number above 0 or a start that is not finite. Due at now
    // + interval + start; a repeating timer keeps its interval.
    CTimerObj* CreateTimer(float p_fInterval, bool p_bRepeat);
    CTimerObj* CreateTimer(float p_fInterval, bool p_bRepeat, float p_fStart);
    CTimerObj* CreateTimer(const Vesk::CGameTime& p_krxInterval, bool p_bRepeat);
    CTimerObj* CreateTimer(const Vesk::CGameTime& p_krxInterval, bool p_bRepeat, const Vesk::CGameTime& p_krxStart);
    // -1, stale and unknown handles are ignored.
    void DeleteTimer(int32_t p_iTimerHandle);
    void DeleteTimer(CTimerObj* p_pxTimerObj);
    CTimerObj* GetTimer(int32_t p_iTimerHandle) const;
    int32_t NumTimers() const { return m_xSlots.GetUsed(); }

    // Fires the timers due before now, earliest first; a repeating timer at
    // most once, next due at now + interval. Callbacks may create and
    // delete timers, their own included.
    void Tick() override;

    // "SGameCmd" 9 with the state as it would be at the requested value;
    // the local clock stays as it is until the server answers.
    bool RequestVirtualTime(double p_fSeconds);
    bool RequestFactor(double p_fFactor);

private:
    CTimerObj* NewTimer(double p_fInterval, bool p_bRepeat, double p_fStart);
    // The full state with the requested change, for the server.
    bool SendState(std::optional<double> p_xVirtualTime, std::optional<double> p_xFactor);
    bool Earlier(size_t p_iA, size_t p_iB) const { return m_vpxHeap[p_iA]->m_fDue < m_vpxHeap[p_iB]->m_fDue; }
    void Place(size_t p_iPos, CTimerObj* p_pxTimer);
    void SiftUp(size_t p_iPos);
    void SiftDown(size_t p_iPos);
    void Resift(size_t p_iPos);
    void RemoveFromHeap(CTimerObj& p_rxTimer);

    cln::ITimeHost* m_pxHost;
    YFreeList<std::unique_ptr<CTimerObj>> m_xSlots;
    YIssuedHandles m_xIssued;
    // 1-based: element 0 is a placeholder.
    std::vector<CTimerObj*> m_vpxHeap{nullptr};
};
