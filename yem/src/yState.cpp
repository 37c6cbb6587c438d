/*
 * Links states into a tree and keeps that tree in step with their machines and factories. Parent
 * and child point at each other, so both ends change together, and a dying state cuts its links in
 * every direction. Watches form one global list through which a destroyed state is wiped from
 * whatever holds it.
 */
#include "yem/yState.h"

#include "yem/yStateFactory.h"
#include "yem/yFSM.h"

// Sub-states are unlinked here, not deleted; freeing them is the factory's work.
CState::~CState()
{
    if (m_pxParent != nullptr) {
        m_pxParent->RemSubState(this);
    }
    ClearSubStates();
    if (m_pxFSM != nullptr) {
        m_pxFSM->DropState(this);
    }
    SetFactory(nullptr);
    CStateWatch::ForgetEverywhere(this);
}

void CState::SetFactory(CStateFactory* p_pxFactory)
{
    if (m_pxFactory == p_pxFactory) {
        return;
    }
    // The factory keeps its states so that it can cut their links when it
    // goes first.
    if (m_pxFactory != nullptr) {
        const int32_t iIndex = m_pxFactory->m_vpxMade.FindEntry(this);
        if (iIndex >= 0) {
            m_pxFactory->m_vpxMade.DeleteEntry(iIndex);
        }
    }
    m_pxFactory = p_pxFactory;
    if (m_pxFactory != nullptr) {
        m_pxFactory->m_vpxMade.AddEntry(this);
    }
}

void CState::Delete()
{
    delete this;
}

// Refuses null, itself and its own ancestors, since a cycle would make the upward walk in IsSubOf
// endless. A state already here counts as success.
bool CState::AddSubState(CState* p_pxState)
{
    if (p_pxState == nullptr || p_pxState == this || p_pxState->IsParentOf(this)) {
        return false;
    }
    if (p_pxState->m_pxParent == this) {
        return true;
    }
    // Leaves the old parent first, so that a state is listed under one parent.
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

// Looks at direct sub-states by factory name; those without a factory are passed over.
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

CStateWatch* CStateWatch::ms_pxFirst = nullptr;

CStateWatch::CStateWatch() : m_pxNext(ms_pxFirst)
{
    if (ms_pxFirst != nullptr) {
        ms_pxFirst->m_pxPrev = this;
    }
    ms_pxFirst = this;
}

CStateWatch::~CStateWatch()
{
    // No predecessor means this watch is the head of the list.
    if (m_pxPrev != nullptr) {
        m_pxPrev->m_pxNext = m_pxNext;
    } else {
        ms_pxFirst = m_pxNext;
    }
    if (m_pxNext != nullptr) {
        m_pxNext->m_pxPrev = m_pxPrev;
    }
}

// Compares the pointer without following it, so it may be asked about a deleted state. A state
// that was not added to this watch also gives false.
bool CStateWatch::IsAlive(const CState* p_pkState) const
{
    return p_pkState != nullptr && m_vpxStates.FindEntry(const_cast<CState*>(p_pkState)) >= 0;
}

void CStateWatch::ForgetEverywhere(const CState* p_pkState)
{
    for (CStateWatch* pxWatch = ms_pxFirst; pxWatch != nullptr; pxWatch = pxWatch->m_pxNext) {
        for (CState*& rpxEntry : pxWatch->m_vpxStates) {
            if (rpxEntry == p_pkState) {
                // The slot is nulled, not removed, so indexes held by the watch's owner keep their
                // meaning; CStateFactory reads slot 0 this way.
                rpxEntry = nullptr;
            }
        }
    }
}
