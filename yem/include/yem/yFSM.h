#pragma once
// A hierarchical state machine: its states, its current state, and the
// change protocol that notifies leave, sub-change and enter along the parent
// chains of the old and the new state. Changes asked for from inside a
// notification run after the running one, in request order.
#include "yem/DynArray.h"
#include "yem/yState.h"

#include <cstdint>

class CFSM
{
public:
    CFSM() = default;
    CFSM(const CFSM&) = delete;
    CFSM& operator=(const CFSM&) = delete;
    // Frees the states still queued for freeing and lets go of the rest.
    ~CFSM();

    // Refused, with the error "AddState failed" on the log channel
    // "Qor.FSM", for a state of another machine; nothing when it is a member already.
    void AddState(CState* p_pxState);
    // Removes the first occurrence from the list and clears the state's
    // machine. A current state stays current until the next change.
    void RemState(CState* p_pxState);
    const DynArray<CState*>& GetStates() const { return m_vpxStates; }

    // Makes the state (or none) current; refused with an error for a state
    // that is not a member of this machine.
    void ChangeState(CState* p_pxNew);
    CState* GetCurState() const { return m_pxCurrent; }
    // Drops the changes waiting behind the running one.
    void FlushChangeQueue();

    // OnTick of the current state while the machine runs.
    void Tick(int32_t p_iArg);
    void SetRunning(bool p_bRunning) { m_bRunning = p_bRunning; }
    bool IsRunning() const { return m_bRunning; }

    // Queues the state and its whole subtree for freeing and detaches them
    // from this machine and from their parents. States ask for this from
    // inside notifications: a state freed at once while a change to or from
    // it runs would be used after its deletion.
    void FreeStateDelayed(CState* p_pxState);
    // Frees what was queued before this call, in queue order, through each
    // state's factory.
    void FlushFreeQueue();

    // One of this machine's states is an ancestor of the state.
    bool IsSubOfAny(const CState* p_pkState) const;

private:
    friend class CState;
    friend class CStateFactory;

    static void ReportError(const char* p_pkText);

    void Transit(CState* p_pxOld, CState* p_pxNew);
    // Each handler call is skipped for a state that an earlier one freed.
    void Leave(CState* p_pxOld, CState* p_pxNew, CStateWatch& p_rxWatch);
    void Enter(CState* p_pxOld, CState* p_pxNew, CStateWatch& p_rxWatch);
    // A state going away: out of the list, no longer current, no longer
    // waiting to become current.
    void DropState(CState* p_pxState);

    CState* m_pxCurrent = nullptr;
    DynArray<CState*> m_vpxStates;
    // The first entry is the change running now.
    DynArray<CState*> m_vpxChangeQueue;
    bool m_bRunning = false;
    // A watch, so that a queued state destroyed some other way drops out.
    CStateWatch m_xFreeQueue;
};
