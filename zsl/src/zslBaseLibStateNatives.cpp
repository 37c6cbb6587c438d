// Natives of the script state-machine classes. States, factories and
// machines that scripts did not make are handed out as reference wrappers.
#include "zslBaseLib.zslbind.h"
#include "zslBaseLibStates.h"

namespace {

// The object that the native side calls back: the root holder if the instance has one, else the
// instance. States and factories made below both take theirs from here.
CClassInstance* StateOwnerOf(CClassInstance* p_pxSelf)
{
    return p_pxSelf->m_pxRootHolder != nullptr ? p_pxSelf->m_pxRootHolder : p_pxSelf;
}

}  // namespace

// CState
CState* ZslNative_CState_constructor(CClassInstance* p_pxSelf)
{
    return new CScriptState(StateOwnerOf(p_pxSelf));
}
// Gives scripts the handler members of a state, index 0 to 3 for enter, leave, sub-change and
// tick. A state not made by a script has no handlers and gives null, as does an index outside that
// range.
CClassInstance* ZslMemberHolder_CState(CZSLProcess* p_pxProcess, CState* p_pxSelf, int32_t p_iIndex)
{
    CScriptState* pxState = dynamic_cast<CScriptState*>(p_pxSelf);
    CProcRef* pxHandler = pxState != nullptr ? pxState->GetHandler(p_iIndex) : nullptr;
    if (pxHandler == nullptr) {
        return nullptr;
    }
    // A holder borrowing the procedure reference inside the state.
    CInstProcRef* pxHolder = new CInstProcRef(p_pxProcess, kxReferenceMode);
    // The procedure reference is an element of the state's own array, so the holder must not free
    // it and must not be used after the state is gone.
    pxHolder->m_iFlags = kiInstBorrowed;
    pxHolder->SetData(pxHandler);
    return pxHolder;
}
void ZslNative_CState_AddSubState(CState* p_pxSelf, CState* p_pxSub)
{
    p_pxSelf->AddSubState(p_pxSub);
}
CState* ZslNative_CState_FindSubStateRecursive(CState* p_pxSelf, const YStr& p_ksrName)
{
    // Searches the whole tree below this state, but does not compare the state itself.
    return ZslFindSubStateRecursive(*p_pxSelf, p_ksrName);
}
CState* ZslNative_CState_FindTopSubState(CState* p_pxSelf, const YStr& p_ksrName)
{
    // States not made by scripts have the empty text as their name, so an empty search name would
    // match the first of them.
    if (p_ksrName.IsEmpty()) {
        return nullptr;
    }
    // Looks at direct substates only. When two share a name, the one with the lower index is
    // returned.
    for (int32_t i = 0; i < p_pxSelf->NumSubStates(); ++i) {
        if (ZslStateName(p_pxSelf->GetSubState(i)) == p_ksrName) {
            return p_pxSelf->GetSubState(i);
        }
    }
    return nullptr;
}
CFSM* ZslNative_CState_GetFSM(CState* p_pxSelf)
{
    return p_pxSelf->GetFSM();
}
CStateFactory* ZslNative_CState_GetFactory(CState* p_pxSelf)
{
    return p_pxSelf->GetFactory();
}
YStr ZslNative_CState_GetName(CState* p_pxSelf)
{
    // Gives the empty text for a state that was not made by a script, since only script states
    // store a name.
    return ZslStateName(p_pxSelf);
}
CState* ZslNative_CState_GetParent(CState* p_pxSelf)
{
    return p_pxSelf->GetParent();
}
CState* ZslNative_CState_GetSubState(CState* p_pxSelf, int32_t p_iIndex)
{
    // With 2 substates, indexes 0 and 1 pass; -1 and 2 give null.
    if (p_iIndex < 0 || p_iIndex >= p_pxSelf->NumSubStates()) {
        return nullptr;
    }
    return p_pxSelf->GetSubState(p_iIndex);
}
bool ZslNative_CState_IsParentOf(CState* p_pxSelf, CState* p_pxSub)
{
    return p_pxSelf->IsParentOf(p_pxSub);
}
bool ZslNative_CState_IsSubOf(CState* p_pxSelf, CState* p_pxParent)
{
    return p_pxSelf->IsSubOf(p_pxParent);
}
int32_t ZslNative_CState_NumSubs(CState* p_pxSelf)
{
    return p_pxSelf->NumSubStates();
}
void ZslNative_CState_RemSubState(CState* p_pxSelf, CState* p_pxSub)
{
    p_pxSelf->RemSubState(p_pxSub);
}
void ZslNative_CState_SetFSM(CState* p_pxSelf, CFSM* p_pxFSM)
{
    // Through the machines' own lists: a machine must know every state that
    // points at it, or its end would leave them pointing at nothing.
    if (p_pxSelf->GetFSM() == p_pxFSM) {
        // Setting the same machine again must not take the state out of its list and put it back.
        return;
    }
    // Leaves the old machine before joining the new one, so the state is not listed by two at
    // once. A null machine only leaves.
    if (p_pxSelf->GetFSM() != nullptr) {
        p_pxSelf->GetFSM()->RemState(p_pxSelf);
    }
    if (p_pxFSM != nullptr) {
        p_pxFSM->AddState(p_pxSelf);
    }
}
void ZslNative_CState_SetFactory(CState* p_pxSelf, CStateFactory* p_pxFactory)
{
    p_pxSelf->SetFactory(p_pxFactory);
}
void ZslNative_CState_SetName(CState* p_pxSelf, const YStr& p_sName)
{
    // Only a script state has a place for the name; for other states the call does nothing.
    CScriptState* pxState = dynamic_cast<CScriptState*>(p_pxSelf);
    if (pxState != nullptr) {
        pxState->SetName(p_sName);
    }
}
void ZslNative_CState_SetStateClassID(CState* p_pxSelf, const CEvtClass& p_kxrStateClassID)
{
    p_pxSelf->SetClassID(p_kxrStateClassID);
}
// The class's own handlers are the base state's, which do nothing.
void ZslNative_CState_ZSLOnEnter(CState*, CState*, CState*) {}
void ZslNative_CState_ZSLOnLeave(CState*, CState*, CState*) {}
void ZslNative_CState_ZSLOnSubChange(CState*, CState*, CState*) {}
void ZslNative_CState_ZSLOnTick(CState*, int32_t) {}

// CStateFactory
CStateFactory* ZslNative_CStateFactory_constructor(CClassInstance* p_pxSelf)
{
    // The factory keeps this script object to call its CreateState method when native code asks
    // for a state.
    return new CScriptStateFactory(StateOwnerOf(p_pxSelf));
}
CState* ZslNative_CStateFactory_CreateState(CStateFactory* p_pxSelf, CFSM* p_pxFSM, const CEvtClass& p_kxrStateClassID)
{
    // A script factory must go to CreateOwnState here. Its CreateStateForClass calls the script's
    // CreateState, which ends in this native unless the script replaces it, so using it would loop
    // without end.
    CScriptStateFactory* pxScript = dynamic_cast<CScriptStateFactory*>(p_pxSelf);
    if (pxScript != nullptr) {
        return pxScript->CreateOwnState(p_pxFSM, p_kxrStateClassID);
    }
    // Other factories have no script method behind them, so their virtual method can be called
    // directly.
    return p_pxSelf->CreateStateForClass(p_pxFSM, p_kxrStateClassID);
}
void ZslNative_CStateFactory_FreeState(CStateFactory* p_pxSelf, CState* p_pxState)
{
    p_pxSelf->FreeState(p_pxState);
}
YStr ZslNative_CStateFactory_GetName(CStateFactory* p_pxSelf)
{
    return p_pxSelf->GetName();
}
void ZslNative_CStateFactory_SetName(CStateFactory* p_pxSelf, const YStr& p_ksrName)
{
    p_pxSelf->SetName(p_ksrName);
}

// CFSM
YStr ZslValueText_CFSM(const CFSM& p_krValue)
{
    // A running machine reads "enabled: 1", a stopped one "enabled: 0".
    return YStr::Create("enabled: %i", p_krValue.IsRunning() ? 1 : 0);
}
void ZslNative_CFSM_AddState(CFSM* p_pxSelf, CState* p_pxSub)
{
    p_pxSelf->AddState(p_pxSub);
}
void ZslNative_CFSM_ChangeState(CFSM* p_pxSelf, CState* p_pxNew)
{
    p_pxSelf->ChangeState(p_pxNew);
}
void ZslNative_CFSM_Enable(CFSM* p_pxSelf, bool p_bEnable)
{
    // What scripts call enabled is the machine's running flag, the same one the text above shows.
    p_pxSelf->SetRunning(p_bEnable);
}
CState* ZslNative_CFSM_FindSubStateRecursive(CFSM* p_pxSelf, const YStr& p_ksrName)
{
    // Starts at the machine's top-level states and compares those too, unlike the search from a
    // single state.
    return ZslFindMachineStateRecursive(*p_pxSelf, p_ksrName);
}
void ZslNative_CFSM_FlushChangeQueue(CFSM* p_pxSelf)
{
    p_pxSelf->FlushChangeQueue();
}
void ZslNative_CFSM_FreeStateDelayed(CFSM* p_pxSelf, CState* p_pxrState)
{
    // Scripts use this to free a state from inside a handler; the queue is emptied at the end of
    // the Tick native.
    p_pxSelf->FreeStateDelayed(p_pxrState);
}
CState* ZslNative_CFSM_GetCurState(CFSM* p_pxSelf)
{
    return p_pxSelf->GetCurState();
}
bool ZslNative_CFSM_IsParentOf(CFSM* p_pxSelf, CState* p_pxSub)
{
    return p_pxSelf->IsSubOfAny(p_pxSub);
}
void ZslNative_CFSM_RemState(CFSM* p_pxSelf, CState* p_pxSub)
{
    p_pxSelf->RemState(p_pxSub);
}
void ZslNative_CFSM_Tick(CFSM* p_pxSelf, int32_t p_iTime)
{
    // The order matters: handlers run inside Tick and may queue their own state for freeing, so
    // the queue is emptied only after Tick has returned and no handler of this tick is still using
    // the state.
    p_pxSelf->Tick(p_iTime);
    p_pxSelf->FlushFreeQueue();
}

// CStateFactoryMgr
CStateFactoryMgr* ZslNative_CStateFactoryMgr_constructor(CClassInstance*)
{
    return new CStateFactoryMgr();
}
CState* ZslNative_CStateFactoryMgr_CreateState(CStateFactoryMgr* p_pxSelf, CFSM* p_pxFSM,
                                               const CEvtClass& p_kxrStateClassID)
{
    return p_pxSelf->CreateState(p_pxFSM, p_kxrStateClassID);
}
CState* ZslNative_CStateFactoryMgr_CreateState_2(CStateFactoryMgr* p_pxSelf, CFSM* p_pxFSM,
                                                 const YStr& p_ksrStateClassID)
{
    // The text becomes an id by the same conversion that the factories use for theirs, so equal
    // texts select the same state class.
    return p_pxSelf->CreateState(p_pxFSM, ZslStateClassID(p_ksrStateClassID));
}
CStateFactory* ZslNative_CStateFactoryMgr_FindStateFactory(CStateFactoryMgr* p_pxSelf, const YStr& p_ksrName)
{
    // The character pointer belongs to the caller's text and is lent for this call only.
    return p_pxSelf->FindStateFactory(p_ksrName.c_str());
}
bool ZslNative_CStateFactoryMgr_RegisterStateFactory(CStateFactoryMgr* p_pxSelf, CStateFactory* p_pxClass)
{
    return p_pxSelf->RegisterStateFactory(p_pxClass);
}
bool ZslNative_CStateFactoryMgr_UnRegisterStateFactory(CStateFactoryMgr* p_pxSelf, CStateFactory* p_pxClass)
{
    return p_pxSelf->UnRegisterStateFactory(p_pxClass);
}
