#include "yem/yState.h"

#include "yStateFactory.h"
#include "yem/yFSM.h"

CState::~CState()
{
    if (m_pxParent != nullptr) {
        m_pxParent->RemSubState(this);
    }
    ClearSubStates();
    if (m_pxFSM != nullptr) {
        m_pxFSM->DropState(this);
    }
}

void CState::Delete()
{
    delete this;
}

bool CState::AddSubState(CState* p_pxState)
{
    if (p_pxState == nullptr || p_pxState == this || p_pxState->IsParentOf(this)) {
        return false;
    }
    if (p_pxState->m_pxParent == this) {
        return true;
    }
    if (p_pxState->m_pxParent != nullptr) {
        p_pxState->m_pxParent->RemSubState(p_pxState);
    }
    m_vpxSubStates.AddEntry(p_pxState);
    p_pxState->m_pxParent = this;
    // A state's machine always lists it, so a machine going away can reach
    // every state that points at it.
    if (p_pxState->m_pxFSM != m_pxFSM) {
        if (p_pxState->m_pxFSM != nullptr) {
            p_pxState->m_pxFSM->RemState(p_pxState);
        }
        if (m_pxFSM != nullptr) {
            m_pxFSM->AddState(p_pxState);
        }
    }
    return true;
}

void CState::RemSubState(CState* p_pxState)
{
    const int32_t iIndex = m_vpxSubStates.FindEntry(p_pxState);
    if (iIndex >= 0) {
        m_vpxSubStates.DeleteEntry(iIndex);
        p_pxState->m_pxParent = nullptr;
    }
}

void CState::ClearSubStates()
{
    for (CState* pxSub : m_vpxSubStates) {
        pxSub->m_pxParent = nullptr;
    }
    m_vpxSubStates.Clear();
}

bool CState::IsSubOf(const CState* p_pkOther) const
{
    if (p_pkOther == nullptr) {
        return false;
    }
    for (const CState* pkUp = m_pxParent; pkUp != nullptr; pkUp = pkUp->m_pxParent) {
        if (pkUp == p_pkOther) {
            return true;
        }
    }
    return false;
}

bool CState::IsParentOf(const CState* p_pkOther) const
{
    return p_pkOther != nullptr && p_pkOther->IsSubOf(this);
}

CState* CState::FindSubState(const char* p_pkClassName) const
{
    if (p_pkClassName == nullptr || *p_pkClassName == 0) {
        return nullptr;
    }
    for (CState* pxSub : m_vpxSubStates) {
        if (pxSub->m_pxFactory != nullptr && pxSub->m_pxFactory->GetName() == p_pkClassName) {
            return pxSub;
        }
    }
    return nullptr;
}
