#include "yStateFactory.h"

#include "yem/yFSM.h"
#include "yem/yState.h"

void CStateFactory::FreeState(CState* p_pxState)
{
    if (p_pxState == nullptr) {
        return;
    }
    // Detached first, so the loop ends even when an override keeps the
    // sub-state alive.
    while (p_pxState->NumSubStates() > 0) {
        CState* pxSub = p_pxState->GetSubState(p_pxState->NumSubStates() - 1);
        p_pxState->RemSubState(pxSub);
        FreeState(pxSub);
    }
    Release(p_pxState);
}

void CStateFactory::FreeOrphan(CState* p_pxState)
{
    while (p_pxState->NumSubStates() > 0) {
        CState* pxSub = p_pxState->GetSubState(p_pxState->NumSubStates() - 1);
        p_pxState->RemSubState(pxSub);
        if (pxSub->GetFactory() != nullptr) {
            pxSub->GetFactory()->FreeState(pxSub);
        } else {
            FreeOrphan(pxSub);
        }
    }
    Release(p_pxState);
}

void CStateFactory::Release(CState* p_pxState)
{
    if (p_pxState->m_pxFSM != nullptr) {
        p_pxState->m_pxFSM->DropState(p_pxState);
    }
    p_pxState->m_iFlags |= CState::kiFlagFreed;
    p_pxState->Delete();
}

bool CStateFactoryMgr::RegisterStateFactory(CStateFactory* p_pxFactory)
{
    if (p_pxFactory == nullptr || FindStateFactory(p_pxFactory->GetName().c_str()) != nullptr) {
        return false;
    }
    m_vpxFactories.AddEntry(p_pxFactory);
    return true;
}

bool CStateFactoryMgr::UnRegisterStateFactory(CStateFactory* p_pxFactory)
{
    const int32_t iIndex = m_vpxFactories.FindEntry(p_pxFactory);
    if (iIndex < 0) {
        return false;
    }
    m_vpxFactories.DeleteEntry(iIndex);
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
