/*
 * Runs a state machine whose states form a tree: a change leaves the old branch, tells the
 * ancestors that both states share, and enters the new branch. ChangeState queues each request and
 * only the outermost call works the queue off through Transit, so changes requested by handlers
 * run one after another. Handlers may destroy states, so the states of a change are held in
 * CStateWatch lists and tested again before they are used. Freeing has two steps: FreeStateDelayed
 * detaches a subtree and queues it, and FlushFreeQueue destroys it later.
 */
#include "yem/yFSM.h"

#include "yem/yStateFactory.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

CFSM::~CFSM()
{
    // The flush comes first because DropState still needs the member list and the change queue.
    // States left after it are not destroyed; they only lose a back pointer that would dangle.
    FlushFreeQueue();
    for (CState* pxState : m_vpxStates) {
        pxState->m_pxFSM = nullptr;
    }
}

void CFSM::ReportError(const char* p_pkText)
{
    YLogHook::LogText("Qor.FSM", kiLogError, p_pkText);
}

void CFSM::AddState(CState* p_pxState)
{
    if (p_pxState == nullptr) {
        return;
    }
    // A state belongs to one machine at a time; the other machine has to give it up through
    // RemState first. Adding a member again changes nothing.
    if (p_pxState->m_pxFSM != nullptr && p_pxState->m_pxFSM != this) {
        ReportError("AddState failed");
        return;
    }
    if (m_vpxStates.FindEntry(p_pxState) < 0) {
        m_vpxStates.AddEntry(p_pxState);
    }
    p_pxState->m_pxFSM = this;
}

void CFSM::RemState(CState* p_pxState)
{
    const int32_t iIndex = m_vpxStates.FindEntry(p_pxState);
    if (iIndex >= 0) {
        m_vpxStates.DeleteEntry(iIndex);
        p_pxState->m_pxFSM = nullptr;
    }
}

// Makes the machine forget a state that is about to be destroyed, without calling OnLeave. The
// queue is walked downwards so that a deletion does not shift entries still to be visited.
void CFSM::DropState(CState* p_pxState)
{
    RemState(p_pxState);
    if (m_pxCurrent == p_pxState) {
        m_pxCurrent = nullptr;
    }
    // The running change (entry 0) is held by ChangeState itself.
    for (int32_t i = m_vpxChangeQueue.NumEntries() - 1; i >= 1; --i) {
        if (m_vpxChangeQueue[i] == p_pxState) {
            m_vpxChangeQueue.DeleteEntry(i);
        }
    }
}

// Null is a valid target: the current state is left and none is entered.
void CFSM::ChangeState(CState* p_pxNew)
{
    if (p_pxNew != nullptr && p_pxNew->m_pxFSM != this) {
        ReportError("ChangeState failed (state is not a member of current FSM)");
        return;
    }
    m_vpxChangeQueue.AddEntry(p_pxNew);
    // An entry ahead of this one means a change is already running further up the call stack, and
    // its loop will pick this one up.
    if (m_vpxChangeQueue.NumEntries() > 1) {
        return;
    }
    while (m_vpxChangeQueue.NumEntries() > 0) {
        Transit(m_pxCurrent, m_vpxChangeQueue[0]);
        // The entry goes only after its transition, since its presence is what makes nested calls
        // queue instead of run.
        m_vpxChangeQueue.DeleteEntry(0);
    }
}

void CFSM::FlushChangeQueue()
{
    if (m_vpxChangeQueue.NumEntries() > 1) {
        m_vpxChangeQueue.RemoveLastEntries(m_vpxChangeQueue.NumEntries() - 1);
    }
}

void CFSM::Transit(CState* p_pxOld, CState* p_pxNew)
{
    // Handlers may free any state of the change, the old and the new one
    // included.
    CStateWatch xWatch;
    xWatch.Add(p_pxOld);
    xWatch.Add(p_pxNew);
    if (p_pxOld != nullptr) {
        Leave(p_pxOld, p_pxNew, xWatch);
    }
    // The target died while the old state was being left, so the machine ends up without a current
    // state.
    if (p_pxNew != nullptr && !xWatch.IsAlive(p_pxNew)) {
        m_pxCurrent = nullptr;
        return;
    }
    // Set before Enter, so that handlers already see the new state as current and a DropState made
    // by one of them can still clear it.
    m_pxCurrent = p_pxNew;
    if (p_pxNew != nullptr) {
        Enter(p_pxOld, p_pxNew, xWatch);
    }
}

// The old state, then its ancestors up to the first one shared with the new.
void CFSM::Leave(CState* p_pxOld, CState* p_pxNew, CStateWatch& p_rxWatch)
{
    CStateWatch xLeft;
    xLeft.Add(p_pxOld);
    for (CState* pxUp = p_pxOld->GetParent(); pxUp != nullptr && !pxUp->IsParentOf(p_pxNew); pxUp = pxUp->GetParent()) {
        xLeft.Add(pxUp);
    }
    for (int32_t i = 0; i < xLeft.Num(); ++i) {
        if (xLeft.Get(i) != nullptr) {
            xLeft.Get(i)->OnLeave(p_rxWatch.IsAlive(p_pxOld) ? p_pxOld : nullptr,
                                  p_rxWatch.IsAlive(p_pxNew) ? p_pxNew : nullptr);
        }
    }
}

// Shared ancestors hear of the sub-change, then the new ancestors and the
// new state are entered, each walk from the top down.
void CFSM::Enter(CState* p_pxOld, CState* p_pxNew, CStateWatch& p_rxWatch)
{
    CStateWatch xEntered;
    // With A as parent of B and C, a change from B to C leaves B, gives A an OnSubChange and
    // enters C; A itself is neither left nor entered.
    CState* pxShared = p_pxNew->GetParent();
    const CState* pkOld = p_rxWatch.IsAlive(p_pxOld) ? p_pxOld : nullptr;
    for (; pxShared != nullptr && !pxShared->IsParentOf(pkOld); pxShared = pxShared->GetParent()) {
        xEntered.Add(pxShared);
    }
    CStateWatch xShared;
    for (; pxShared != nullptr; pxShared = pxShared->GetParent()) {
        xShared.Add(pxShared);
    }
    for (int32_t i = xShared.Num() - 1; i >= 0; --i) {
        if (xShared.Get(i) != nullptr && p_rxWatch.IsAlive(p_pxNew)) {
            xShared.Get(i)->OnSubChange(p_rxWatch.IsAlive(p_pxOld) ? p_pxOld : nullptr, p_pxNew);
        }
    }
    for (int32_t i = xEntered.Num() - 1; i >= 0; --i) {
        if (xEntered.Get(i) != nullptr && p_rxWatch.IsAlive(p_pxNew)) {
            xEntered.Get(i)->OnEnter(p_rxWatch.IsAlive(p_pxOld) ? p_pxOld : nullptr, p_pxNew);
        }
    }
    if (p_rxWatch.IsAlive(p_pxNew)) {
        p_pxNew->OnEnter(p_rxWatch.IsAlive(p_pxOld) ? p_pxOld : nullptr, p_pxNew);
    }
}

void CFSM::Tick(int32_t p_iArg)
{
    if (m_pxCurrent != nullptr && m_bRunning) {
        m_pxCurrent->OnTick(p_iArg);
    }
}

// The state first, then each subtree from its last sub-state on, each
// state ahead of its own sub-states; without recursion.
void CFSM::FreeStateDelayed(CState* p_pxState)
{
    DynArray<CState*> vpxPending;
    if (p_pxState != nullptr) {
        vpxPending.AddEntry(p_pxState);
    }
    while (vpxPending.NumEntries() > 0) {
        CState* pxState = vpxPending[vpxPending.NumEntries() - 1];
        vpxPending.RemoveLastEntries(1);
        // Sub-states are stacked before any unlinking, because each one is taken out of this list
        // when its own turn comes. For S with sub-states A and B the free queue receives S, B, A.
        for (CState* pxSub : pxState->m_vpxSubStates) {
            vpxPending.AddEntry(pxSub);
        }
        // Queued twice, it would be freed twice.
        if ((pxState->m_iFlags & CState::kiFlagFreePending) == 0) {
            pxState->m_iFlags |= CState::kiFlagFreePending;
            m_xFreeQueue.Add(pxState);
        }
        // A former member is refused by ChangeState from here on, but if it is the current state
        // it stays current until the flush calls DropState.
        RemState(pxState);
        if (pxState->m_pxParent != nullptr) {
            pxState->m_pxParent->RemSubState(pxState);
        }
    }
}

void CFSM::FlushFreeQueue()
{
    // States queued from inside FreeState wait for the next flush; freeing
    // one may destroy a later one.
    CStateWatch xQueue;
    for (int32_t i = 0; i < m_xFreeQueue.Num(); ++i) {
        xQueue.Add(m_xFreeQueue.Get(i));
    }
    m_xFreeQueue.Clear();
    for (int32_t i = 0; i < xQueue.Num(); ++i) {
        CState* pxState = xQueue.Get(i);
        if (pxState == nullptr) {
            continue;
        }
        DropState(pxState);
        if (pxState->m_pxFactory != nullptr) {
            pxState->m_pxFactory->FreeState(pxState);
        } else {
            CStateFactory::FreeOrphan(pxState);
        }
    }
}

bool CFSM::IsSubOfAny(const CState* p_pkState) const
{
    for (const CState* pkState : m_vpxStates) {
        if (pkState->IsParentOf(p_pkState)) {
            return true;
        }
    }
    return false;
}
