#include "yem/yFSM.h"

#include "yStateFactory.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

CFSM::~CFSM()
{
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

void CFSM::ChangeState(CState* p_pxNew)
{
    if (p_pxNew != nullptr && p_pxNew->m_pxFSM != this) {
        ReportError("ChangeState failed (state is not a member of current FSM)");
        return;
    }
    m_vpxChangeQueue.AddEntry(p_pxNew);
    if (m_vpxChangeQueue.NumEntries() > 1) {
        return;
    }
    while (m_vpxChangeQueue.NumEntries() > 0) {
        Transit(m_pxCurrent, m_vpxChangeQueue[0]);
        m_vpxChangeQueue.DeleteEntry(0);
    }
}

void CFSM::Transit(CState* p_pxOld, CState* p_pxNew)
{
    if (p_pxOld != nullptr) {
        Leave(p_pxOld, p_pxNew);
    }
    m_pxCurrent = p_pxNew;
    if (p_pxNew != nullptr) {
        Enter(p_pxOld, p_pxNew);
    }
}

// The old state, then its ancestors up to the first one shared with the new.
void CFSM::Leave(CState* p_pxOld, CState* p_pxNew)
{
    p_pxOld->OnLeave(p_pxOld, p_pxNew);
    for (CState* pxUp = p_pxOld->GetParent(); pxUp != nullptr && !pxUp->IsParentOf(p_pxNew); pxUp = pxUp->GetParent()) {
        pxUp->OnLeave(p_pxOld, p_pxNew);
    }
}

// Shared ancestors hear of the sub-change, then the new ancestors and the
// new state are entered, each walk from the top down.
void CFSM::Enter(CState* p_pxOld, CState* p_pxNew)
{
    DynArray<CState*> vpxEntered;
    CState* pxShared = p_pxNew->GetParent();
    for (; pxShared != nullptr && !pxShared->IsParentOf(p_pxOld); pxShared = pxShared->GetParent()) {
        vpxEntered.AddEntry(pxShared);
    }
    DynArray<CState*> vpxShared;
    for (; pxShared != nullptr; pxShared = pxShared->GetParent()) {
        vpxShared.AddEntry(pxShared);
    }
    for (int32_t i = vpxShared.NumEntries() - 1; i >= 0; --i) {
        vpxShared[i]->OnSubChange(p_pxOld, p_pxNew);
    }
    for (int32_t i = vpxEntered.NumEntries() - 1; i >= 0; --i) {
        vpxEntered[i]->OnEnter(p_pxOld, p_pxNew);
    }
    p_pxNew->OnEnter(p_pxOld, p_pxNew);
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
        for (CState* pxSub : pxState->m_vpxSubStates) {
            vpxPending.AddEntry(pxSub);
        }
        // Queued twice, it would be freed twice.
        if ((pxState->m_iFlags & CState::kiFlagFreePending) == 0) {
            pxState->m_iFlags |= CState::kiFlagFreePending;
            m_vpxFreeQueue.AddEntry(pxState);
        }
        RemState(pxState);
        if (pxState->m_pxParent != nullptr) {
            pxState->m_pxParent->RemSubState(pxState);
        }
    }
}

void CFSM::FlushFreeQueue()
{
    // States queued from inside FreeState wait for the next flush.
    const DynArray<CState*> kvpxQueue(m_vpxFreeQueue);
    m_vpxFreeQueue.Clear();
    for (CState* pxState : kvpxQueue) {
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
