#pragma once
// The native objects behind the script state-machine classes: a state whose
// handlers are procedure references into script code, and a factory whose
// creation a script class may override.
#include "yem/yFSM.h"
#include "yem/yState.h"
#include "yem/yStateFactory.h"
#include "yem/yStr.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslInstProcRef.h"

#include <cstdint>

class CClassInstance;

// Member order of the script class: m_xOnEnter, m_xOnLeave,
// m_xOnSubChange, m_xOnTick; default targets are methods 19 to 22.
class CScriptState : public CState, public CZslScriptBacked
{
public:
    static constexpr int32_t kiHandlers = 4;

    explicit CScriptState(CClassInstance* p_pxScript);
    // Deletes the script object through its process, whose destruction
    // destroys this state.
    void Delete() override;
    void OnTick(int32_t p_iTime) override;
    void OnEnter(CState* p_pxFrom, CState* p_pxTo) override;
    void OnLeave(CState* p_pxFrom, CState* p_pxTo) override;
    void OnSubChange(CState* p_pxFrom, CState* p_pxTo) override;

    CClassInstance* GetScriptObject() const override { return m_pxScript; }
    // The handlers aim at the object's own methods 19 to 22.
    void AttachScriptObject(CClassInstance* p_pxScript);
    CProcRef* GetHandler(int32_t p_iMember);
    const YStr& GetName() const { return m_sName; }
    void SetName(const YStr& p_krName) { m_sName = p_krName; }

private:
    // The handler's procedure through a copy: the call may free this state.
    void CallHandler(int32_t p_iMember, const DynArray<CScriptValue>& p_krArgs) const;
    void CallPair(int32_t p_iMember, CState* p_pxFrom, CState* p_pxTo) const;

    CClassInstance* m_pxScript = nullptr;
    YStr m_sName;
    CProcRef m_axHandlers[kiHandlers];
    bool m_bDeleting = false;
};

class CScriptStateFactory : public CStateFactory, public CZslScriptBacked
{
public:
    explicit CScriptStateFactory(CClassInstance* p_pxScript);

    CClassInstance* GetScriptObject() const override { return m_pxScript; }
    // A state of the class "ZSLState".
    CState* CreateState(CFSM* p_pxFSM) override;
    // Asks the script object's CreateState (method 3), which a script class
    // may override.
    CState* CreateStateForClass(CFSM* p_pxFSM, const TStateClassID& p_krID) override;
    // The class's own creation: a new script "CState" for the id of
    // "ZSLState", null for any other.
    CState* CreateOwnState(CFSM* p_pxFSM, const TStateClassID& p_krID);

private:
    CClassInstance* m_pxScript;
};

// The script name of a state; empty for a native one.
YStr ZslStateName(const CState* p_pkState);
// The first state with the name below the state, or in the machine's
// trees, in pre-order.
CState* ZslFindSubStateRecursive(const CState& p_krState, const YStr& p_krName);
CState* ZslFindMachineStateRecursive(const CFSM& p_krMachine, const YStr& p_krName);
// The id of a text, as the script assignments make it.
TStateClassID ZslStateClassID(const YStr& p_krText);
