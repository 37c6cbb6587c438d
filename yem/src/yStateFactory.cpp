/*
 * Creates states through registered factories and frees them together with their sub-states.
 * Registry and factory list each other, so either may go first and clear the other's link. Freeing
 * works from the last sub-state inwards and checks a watch after each step, because the state
 * itself may vanish meanwhile.
 */
#include "yem/yStateFactory.h"

#include "yem/yFSM.h"
#include "yem/yState.h"

CStateFactory::~CStateFactory()
{
    // Unregistering also removes the entry from m_vpxRegistries, which is what ends this loop.
    while (m_vpxRegistries.NumEntries() > 0) {
        m_vpxRegistries[m_vpxRegistries.NumEntries() - 1]->UnRegisterStateFactory(this);
    }
    for (CState* pxState : m_vpxMade) {
        // A state that outlives its factory would otherwise reach into it when its destructor
        // calls SetFactory.
        pxState->m_pxFactory = nullptr;
    }
}

// The class id is ignored by default, so a factory without an override answers for any class the
// registry asks about.
CState* CStateFactory::CreateStateForClass(CFSM* p_pxFSM, const TStateClassID&)
{
    return CreateState(p_pxFSM);
}

void CStateFactory::FreeState(CState* p_pxState)
{
    if (p_pxState == nullptr) {
        return;
    }
    // Freeing a sub-state runs its handlers' owners' code, which may free
    // this state as well.
    CStateWatch xWatch;
    xWatch.Add(p_pxState);
    // Detached first, so the loop ends even when an override keeps the
    // sub-state alive.
    while (xWatch.Get(0) != nullptr && p_pxState->NumSubStates() > 0) {
        CState* pxSub = p_pxState->GetSubState(p_pxState->NumSubStates() - 1);
        p_pxState->RemSubState(pxSub);
        // Sub-states are freed by this same factory, whichever factory made them; FreeOrphan asks
        // their own instead.
        FreeState(pxSub);
    }
    if (xWatch.Get(0) != nullptr) {
        Release(p_pxState);
    }
}

void CStateFactory::FreeOrphan(CState* p_pxState)
{
    CStateWatch xWatch;
    xWatch.Add(p_pxState);
    while (xWatch.Get(0) != nullptr && p_pxState->NumSubStates() > 0) {
        CState* pxSub = p_pxState->GetSubState(p_pxState->NumSubStates() - 1);
        p_pxState->RemSubState(pxSub);
        if (pxSub->GetFactory() != nullptr) {
            pxSub->GetFactory()->FreeState(pxSub);
        } else {
            FreeOrphan(pxSub);
        }
    }
    if (xWatch.Get(0) != nullptr) {
        Release(p_pxState);
    }
}

// The state must still be alive, which both callers check through their watch. It leaves the
// machine and is marked freed before Delete, so the mark is set even if the object survives that
// call.
void CStateFactory::Release(CState* p_pxState)
{
    if (p_pxState->m_pxFSM != nullptr) {
        p_pxState->m_pxFSM->DropState(p_pxState);
    }
    p_pxState->m_iFlags |= CState::kiFlagFreed;
    p_pxState->Delete();
}

CStateFactoryMgr::~CStateFactoryMgr()
{
    while (m_vpxFactories.NumEntries() > 0) {
        UnRegisterStateFactory(m_vpxFactories[m_vpxFactories.NumEntries() - 1]);
    }
}

bool CStateFactoryMgr::RegisterStateFactory(CStateFactory* p_pxFactory)
{
    // Refusing a second factory of the same name keeps the lookup by name unambiguous.
    if (p_pxFactory == nullptr || FindStateFactory(p_pxFactory->GetName().c_str()) != nullptr) {
        return false;
    }
    m_vpxFactories.AddEntry(p_pxFactory);
    p_pxFactory->m_vpxRegistries.AddEntry(this);
    return true;
}

bool CStateFactoryMgr::UnRegisterStateFactory(CStateFactory* p_pxFactory)
{
    const int32_t iIndex = m_vpxFactories.FindEntry(p_pxFactory);
    if (iIndex < 0) {
        return false;
    }
    // Both lists are updated; the factory itself is not deleted.
    m_vpxFactories.DeleteEntry(iIndex);
    DynArray<CStateFactoryMgr*>& rvpxRegistries = p_pxFactory->m_vpxRegistries;
    const int32_t iBack = rvpxRegistries.FindEntry(this);
    if (iBack >= 0) {
        rvpxRegistries.DeleteEntry(iBack);
    }
    return true;
}

CStateFactory* CStateFactoryMgr::FindStateFactory(const char* p_pkName) const
{
    const char* pkName = p_pkName != nullptr ? p_pkName : "";
    for (CStateFactory* pxFactory : m_vpxFactories) {
        if (pxFactory->GetName() == pkName) {
            return pxFactory;
        }
    }
    return nullptr;
}

// The first factory to return a state wins, so the order of registration decides.
CState* CStateFactoryMgr::CreateState(CFSM* p_pxFSM, const TStateClassID& p_krID)
{
    // A factory may change the registry while it is asked: each round reads
    // the list as it is then.
    for (int32_t i = 0; i < m_vpxFactories.NumEntries(); ++i) {
        CState* pxState = m_vpxFactories[i]->CreateStateForClass(p_pxFSM, p_krID);
        if (pxState != nullptr) {
            return pxState;
        }
    }
    return nullptr;
}
