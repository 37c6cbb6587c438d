/*
 * Lets script classes act as states and state factories of the native state machine. A machine's
 * enter, leave, sub-change and tick calls reach a script state, which packs the arguments and
 * calls the matching procedure reference. A script factory works the other way round: a native
 * request for a state becomes a call of the script's CreateState, whose default, CreateOwnState,
 * makes a CState instance and adds it to the machine. Name searches walk the state trees with
 * their own stack.
 */
#include "zslBaseLibStates.h"

#include "zslBaseLib.zslbind.h"
#include "yem/yLog.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"

namespace {

// Method slots of the handlers, in member order.
constexpr int32_t kaiStateHandlerSlots[CScriptState::kiHandlers] = {19, 20, 21, 22};
// These are indexes into both the handler array and the slot table above, so the orders must
// agree: tick is member 3 and therefore calls method slot 22.
constexpr int32_t kiStateMemberEnter = 0;
constexpr int32_t kiStateMemberLeave = 1;
constexpr int32_t kiStateMemberSubChange = 2;
constexpr int32_t kiStateMemberTick = 3;
// The slot of CreateState in the script's factory class; it must follow that class's method order.
constexpr int32_t kiStateFactoryCreateSlot = 3;

// Null for a null state and for one that no script made, so a script handler can receive null for
// either state of a change.
CClassInstance* StateScriptObject(const CState* p_pkState)
{
    const CScriptState* pkScript = dynamic_cast<const CScriptState*>(p_pkState);
    return pkScript != nullptr ? pkScript->GetScriptObject() : nullptr;
}

// A reference wrapper for a factory call's argument; null for null.
CClassInstance* StateArgWrapper(CZSLProcess* p_pxProcess, int32_t p_iGlobalId, void* p_pNative)
{
    if (p_pNative == nullptr) {
        return nullptr;
    }
    return ZslNewReferenceWrapper(p_pxProcess, p_pxProcess->GetTypeMgr().GetTypeFromGlobalTypeID(p_iGlobalId),
                                  p_pNative);
}

}  // namespace

CScriptState::CScriptState(CClassInstance* p_pxScript)
{
    AttachScriptObject(p_pxScript);
}

// Points the handlers back at the given object's own methods. Clearing first drops what a handler
// held, including a procedure that a script had assigned.
void CScriptState::AttachScriptObject(CClassInstance* p_pxScript)
{
    m_pxScript = p_pxScript;
    for (int32_t i = 0; i < kiHandlers; ++i) {
        m_axHandlers[i].Clear();
        m_axHandlers[i].m_pxTarget = CClassInstance::CreateReference(p_pxScript);
        m_axHandlers[i].m_iMethod = kaiStateHandlerSlots[i];
    }
}

CProcRef* CScriptState::GetHandler(int32_t p_iMember)
{
    return p_iMember >= 0 && p_iMember < kiHandlers ? &m_axHandlers[p_iMember] : nullptr;
}

// Ends a script state through its script instance, so that the script object and the native state
// go together.
void CScriptState::Delete()
{
    if (m_bDeleting) {
        return;
    }
    CClassInstance* pxScript = m_pxScript;
    if (pxScript == nullptr || pxScript->m_pxProcess == nullptr) {
        // Without a living script instance the state frees itself, and no member may be touched
        // afterwards.
        delete this;
        return;
    }
    // Set before the instance is deleted: a further Delete of this state during that work then
    // returns at once instead of deleting twice.
    m_bDeleting = true;
    pxScript->m_pxProcess->DeleteInstance(pxScript);
}

void CScriptState::OnTick(int32_t p_iTime)
{
    DynArray<CScriptValue> vxArgs;
    vxArgs.AddEntry(CScriptValue(p_iTime));
    CallHandler(kiStateMemberTick, vxArgs);
}

void CScriptState::OnEnter(CState* p_pxFrom, CState* p_pxTo)
{
    CallPair(kiStateMemberEnter, p_pxFrom, p_pxTo);
}

void CScriptState::OnLeave(CState* p_pxFrom, CState* p_pxTo)
{
    CallPair(kiStateMemberLeave, p_pxFrom, p_pxTo);
}

void CScriptState::OnSubChange(CState* p_pxFrom, CState* p_pxTo)
{
    CallPair(kiStateMemberSubChange, p_pxFrom, p_pxTo);
}

// Shared by the three change handlers, which differ only in the member they call; the arguments go
// in the order from, to.
void CScriptState::CallPair(int32_t p_iMember, CState* p_pxFrom, CState* p_pxTo) const
{
    DynArray<CScriptValue> vxArgs;
    vxArgs.AddEntry(CScriptValue(StateScriptObject(p_pxFrom)));
    vxArgs.AddEntry(CScriptValue(StateScriptObject(p_pxTo)));
    CallHandler(p_iMember, vxArgs);
}

void CScriptState::CallHandler(int32_t p_iMember, const DynArray<CScriptValue>& p_krArgs) const
{
    const CProcRef& rkHandler = m_axHandlers[p_iMember];
    // The target may have ended since the handler was set, in which case the call is skipped
    // without an error.
    CClassInstance* pxTarget = rkHandler.GetLiveTarget();
    CZSLProcess* pxProcess = pxTarget != nullptr ? pxTarget->m_pxProcess : nullptr;
    CZSLSystem* pxSystem = pxProcess != nullptr ? pxProcess->GetOwner() : nullptr;
    if (pxSystem == nullptr) {
        return;
    }
    // Calls a copy, because the running script can assign a new procedure to this very member.
    CProcRef xCall;
    xCall = rkHandler;
    CScriptValue xResult;
    // A failed handler is only reported; the machine is not told and carries on.
    if (!xCall.Call(*pxSystem, p_krArgs, xResult)) {
        pxSystem->ReportLastError();
    }
}

CScriptStateFactory::CScriptStateFactory(CClassInstance* p_pxScript)
    : CStateFactory(YStr("ZSLStateFactory")), m_pxScript(p_pxScript)
{
}

CState* CScriptStateFactory::CreateState(CFSM* p_pxFSM)
{
    // Without a class id, the factory makes its one built-in kind of state.
    return CreateOwnState(p_pxFSM, ZslStateClassID(YStr("ZSLState")));
}

// Asks the script's CreateState for the state and returns null when the process is gone, the call
// fails or the script returns null.
CState* CScriptStateFactory::CreateStateForClass(CFSM* p_pxFSM, const TStateClassID& p_krID)
{
    CZSLProcess* pxProcess = m_pxScript != nullptr ? m_pxScript->m_pxProcess : nullptr;
    if (pxProcess == nullptr) {
        return nullptr;
    }
    // A local copy, since the wrapper needs a writable pointer; a script changing the id leaves
    // the caller's value alone.
    TStateClassID xID(p_krID);
    CClassInstance* pxMachine = StateArgWrapper(pxProcess, ZslGwid_CFSM, p_pxFSM);
    CClassInstance* pxID = StateArgWrapper(pxProcess, ZslGwid_TStateClassID, &xID);
    DynArray<CScriptValue> vxArgs;
    vxArgs.AddEntry(CScriptValue(pxMachine));
    vxArgs.AddEntry(CScriptValue(pxID));
    CScriptValue xResult;
    CVMContext& rxContext = pxProcess->GetDefCtx();
    CState* pxState = nullptr;
    if (m_pxScript->CallWithArgs(kiStateFactoryCreateSlot, &vxArgs, &xResult, rxContext)) {
        // The result word is the returned instance; the value has no type.
        CClassInstance* pxResult = PointerFromCell<CClassInstance>(xResult.GetPayload());
        if (pxResult != nullptr) {
            // Read before the returned instance can be deleted below. Only a temporary or a
            // reference is deleted, so a script object that is the state itself stays alive.
            pxState = static_cast<CState*>(pxResult->GetNativePtr());
            // A native CreateState hands its reference over as a temporary.
            if (rxContext.TakeTemporary(pxResult) || (pxResult->m_iFlags & kiInstReference) != 0) {
                pxResult->Delete(&rxContext);
            }
        }
    }
    // The wrappers point at the machine and at the local id, so they must not outlive this call.
    delete pxMachine;
    delete pxID;
    return pxState;
}

CState* CScriptStateFactory::CreateOwnState(CFSM* p_pxFSM, const TStateClassID& p_krID)
{
    CZSLProcess* pxProcess = m_pxScript != nullptr ? m_pxScript->m_pxProcess : nullptr;
    // Only the class id "ZSLState" is served here; a script that wants other ids replaces
    // CreateState.
    if (pxProcess == nullptr || p_krID != ZslStateClassID(YStr("ZSLState"))) {
        return nullptr;
    }
    const int32_t iTypeId = pxProcess->GetTypeMgr().FindTypeByName(YStr("CState"));
    CClassDesc* pxClass = pxProcess->IsTypeIDValid(iTypeId) ? pxProcess->GetTypeMgr().GetClassDesc(iTypeId) : nullptr;
    if (pxClass == nullptr) {
        pxProcess->Log("Zsl.SystemLib", kiLogError, "Create failed: class %s not found", "CState");
        return nullptr;
    }
    CVMContext& rxContext = pxProcess->GetDefCtx();
    CClassInstance* pxInstance = rxContext.NewInstanceAndEnd(pxClass, 0);
    CState* pxState = pxInstance != nullptr ? static_cast<CState*>(pxInstance->GetNativePtr()) : nullptr;
    if (pxState == nullptr) {
        pxProcess->DeleteInstance(pxInstance);
        return nullptr;
    }
    pxProcess->OnInstanceCreated(pxInstance, 0, &rxContext);
    // Factory and class id are set before the state joins the machine, so the machine receives a
    // fully described state.
    pxState->SetFactory(this);
    pxState->SetClassID(p_krID);
    if (p_pxFSM != nullptr) {
        p_pxFSM->AddState(pxState);
    }
    return pxState;
}

YStr ZslStateName(const CState* p_pkState)
{
    const CScriptState* pkScript = dynamic_cast<const CScriptState*>(p_pkState);
    return pkScript != nullptr ? pkScript->GetName() : YStr();
}

namespace {

// Pre-order without recursion, the pending states last-first: a deep tree
// made by a script must not exhaust the native stack.
CState* StateSearch(DynArray<CState*>& p_rvpxPending, const YStr& p_krName)
{
    while (p_rvpxPending.NumEntries() > 0) {
        CState* pxState = p_rvpxPending[p_rvpxPending.NumEntries() - 1];
        p_rvpxPending.RemoveLastEntries(1);
        if (ZslStateName(pxState) == p_krName) {
            return pxState;
        }
        // Pushed last to first, so the first substate is taken next. For A with substates B and C,
        // C then B are pushed, and B with everything below it is searched before C.
        for (int32_t i = pxState->NumSubStates() - 1; i >= 0; --i) {
            p_rvpxPending.AddEntry(pxState->GetSubState(i));
        }
    }
    return nullptr;
}

}  // namespace

CState* ZslFindSubStateRecursive(const CState& p_krState, const YStr& p_krName)
{
    DynArray<CState*> vpxPending;
    // Starts with the substates, so the given state is not a result itself.
    for (int32_t i = p_krState.NumSubStates() - 1; i >= 0; --i) {
        vpxPending.AddEntry(p_krState.GetSubState(i));
    }
    return StateSearch(vpxPending, p_krName);
}

CState* ZslFindMachineStateRecursive(const CFSM& p_krMachine, const YStr& p_krName)
{
    // The machine lists every state of its trees; the search starts at
    // the top-level ones.
    const DynArray<CState*>& rkStates = p_krMachine.GetStates();
    DynArray<CState*> vpxPending;
    for (int32_t i = rkStates.NumEntries() - 1; i >= 0; --i) {
        // Substates are reached through their parents; adding them here as well would search them
        // twice.
        if (rkStates[i]->GetParent() == nullptr) {
            vpxPending.AddEntry(rkStates[i]);
        }
    }
    return StateSearch(vpxPending, p_krName);
}

TStateClassID ZslStateClassID(const YStr& p_krText)
{
    // The same conversion as for event classes, so ids compare by value and equal texts give equal
    // ids.
    return CEvtClass::MakeChannelTag(p_krText.c_str());
}
