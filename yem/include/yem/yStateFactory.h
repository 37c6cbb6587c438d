#pragma once
// Factories make and free the states of one state class; the registry finds
// a factory by its class name and asks its factories for new states.
#include "yem/DynArray.h"
#include "yem/yState.h"
#include "yem/yStr.h"

class CFSM;
class CStateFactoryMgr;

class CStateFactory
{
public:
    explicit CStateFactory(const YStr& p_krName) : m_sName(p_krName) {}
    CStateFactory(const CStateFactory&) = delete;
    CStateFactory& operator=(const CStateFactory&) = delete;
    // Leaves every registry that holds it; the states it made lose their
    // factory link and are later freed as orphans.
    virtual ~CStateFactory();
    // A new state of this class, its factory and class id set, added to the
    // machine.
    virtual CState* CreateState(CFSM* p_pxFSM) = 0;
    // The same for the class id the registry is asked for; null when this
    // factory makes no such state. By default the id is not looked at.
    virtual CState* CreateStateForClass(CFSM* p_pxFSM, const TStateClassID& p_krID);
    // Frees the sub-states with this factory, the last one first, then takes
    // the state out of its machine, marks it freed and deletes it.
    virtual void FreeState(CState* p_pxState);

    const YStr& GetName() const { return m_sName; }
    void SetName(const YStr& p_krName) { m_sName = p_krName; }

    // The same for a state that no factory made; its sub-states go through
    // their own factories.
    static void FreeOrphan(CState* p_pxState);

private:
    friend class CState;
    friend class CStateFactoryMgr;

    static void Release(CState* p_pxState);

    YStr m_sName;
    DynArray<CStateFactoryMgr*> m_vpxRegistries;
    DynArray<CState*> m_vpxMade;
};

class CStateFactoryMgr
{
public:
    CStateFactoryMgr() = default;
    CStateFactoryMgr(const CStateFactoryMgr&) = delete;
    CStateFactoryMgr& operator=(const CStateFactoryMgr&) = delete;
    // The factories are not freed.
    ~CStateFactoryMgr();

    // False for null and when a factory of the same name is registered.
    bool RegisterStateFactory(CStateFactory* p_pxFactory);
    // Removes the first occurrence; false when absent.
    bool UnRegisterStateFactory(CStateFactory* p_pxFactory);
    // The first registered factory of that name (null reads as empty).
    CStateFactory* FindStateFactory(const char* p_pkName) const;
    // The first non-null state the factories make, in registration order.
    CState* CreateState(CFSM* p_pxFSM, const TStateClassID& p_krID);
    int32_t NumFactories() const { return m_vpxFactories.NumEntries(); }

private:
    DynArray<CStateFactory*> m_vpxFactories;
};
