#pragma once
// A state of a hierarchical state machine (yFSM.h). States form trees through
// parent and sub-state links; a state is made and freed by its factory
// (yStateFactory.h).
#include "yem/DynArray.h"
#include "yem/yEvtClass.h"

#include <cstdint>

class CFSM;
class CState;
class CStateFactory;

// Eight characters, zero-padded, compared as two 32-bit words.
using TStateClassID = CEvtClass;

class CState
{
public:
    static constexpr uint32_t kiFlagFreed = 1;
    static constexpr uint32_t kiFlagFreePending = 2;  // in a machine's delayed-free queue

    CState() = default;
    CState(const CState&) = delete;
    CState& operator=(const CState&) = delete;
    // Leaves its parent, its sub-states (which lose their parent link but
    // live on), its machine, its factory and every watch, so that nothing
    // keeps pointing at it.
    virtual ~CState();
    virtual void Delete();
    virtual void OnTick(int32_t p_iArg) = 0;
    virtual void OnEnter(CState* p_pxFrom, CState* p_pxTo) = 0;
    virtual void OnLeave(CState* p_pxFrom, CState* p_pxTo) = 0;
    virtual void OnSubChange(CState* p_pxFrom, CState* p_pxTo) = 0;

    // Appends the state and makes this its parent; it joins this state's
    // machine (and leaves its own). A state that has another parent moves here. Refused (false)
    // for null, for this state and for its ancestors, which would close a
    // loop. True when it is a sub-state afterwards.
    bool AddSubState(CState* p_pxState);
    // Removes the first occurrence and clears the state's parent link.
    void RemSubState(CState* p_pxState);
    // Empties the sub-state list; the sub-states lose their parent link.
    void ClearSubStates();

    // The other state is an ancestor of this one. Never for itself or null.
    bool IsSubOf(const CState* p_pkOther) const;
    // This state is an ancestor of the other one.
    bool IsParentOf(const CState* p_pkOther) const;
    // The first sub-state made by a factory of that name; null for an empty
    // name.
    CState* FindSubState(const char* p_pkClassName) const;

    CFSM* GetFSM() const { return m_pxFSM; }
    CState* GetParent() const { return m_pxParent; }
    int32_t NumSubStates() const { return m_vpxSubStates.NumEntries(); }
    CState* GetSubState(int32_t p_iIndex) const { return m_vpxSubStates[p_iIndex]; }
    CStateFactory* GetFactory() const { return m_pxFactory; }
    void SetFactory(CStateFactory* p_pxFactory);
    const TStateClassID& GetClassID() const { return m_xClassID; }
    void SetClassID(const TStateClassID& p_krID) { m_xClassID = p_krID; }
    uint32_t GetFlags() const { return m_iFlags; }
    bool IsFreed() const { return (m_iFlags & kiFlagFreed) != 0; }

private:
    friend class CFSM;
    friend class CStateFactory;

    CFSM* m_pxFSM = nullptr;
    CState* m_pxParent = nullptr;
    DynArray<CState*> m_vpxSubStates;
    CStateFactory* m_pxFactory = nullptr;
    TStateClassID m_xClassID;
    uint32_t m_iFlags = 0;
};

// States held across calls that may free them (handlers, factories): the
// entry of a state that is destroyed becomes null. Watches nest; main
// thread only, like the machines.
class CStateWatch
{
public:
    CStateWatch();
    CStateWatch(const CStateWatch&) = delete;
    CStateWatch& operator=(const CStateWatch&) = delete;
    ~CStateWatch();

    void Add(CState* p_pxState) { m_vpxStates.AddEntry(p_pxState); }
    int32_t Num() const { return m_vpxStates.NumEntries(); }
    // Null once the state has been destroyed.
    CState* Get(int32_t p_iIndex) const { return m_vpxStates[p_iIndex]; }
    bool IsAlive(const CState* p_pkState) const;
    void Clear() { m_vpxStates.Clear(); }

private:
    friend class CState;
    static void ForgetEverywhere(const CState* p_pkState);

    DynArray<CState*> m_vpxStates;
    CStateWatch* m_pxPrev = nullptr;
    CStateWatch* m_pxNext = nullptr;
    static CStateWatch* ms_pxFirst;
};
