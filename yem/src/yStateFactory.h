#pragma once
// Factories make and free the states of one state class; the registry finds
// a factory by its class name.
#include "yem/DynArray.h"
#include "yem/yStr.h"

class CFSM;
class CState;

class CStateFactory
{
public:
    explicit CStateFactory(const YStr& p_krName) : m_sName(p_krName) {}
    CStateFactory(const CStateFactory&) = delete;
    CStateFactory& operator=(const CStateFactory&) = delete;
    virtual ~CStateFactory() = default;
    // A new state of this class, its factory and class id set, added to the
    // machine.
    virtual CState* CreateState(CFSM* p_pxFSM) = 0;
    // Frees the sub-states with this factory, the last one first, then takes
    // the state out of its machine, marks it freed and deletes it.
    virtual void FreeState(CState* p_pxState);

    const YStr& GetName() const { return m_sName; }

    // The same for a state that no factory made; its sub-states go through
    // their own factories.
    static void FreeOrphan(CState* p_pxState);

private:
    static void Release(CState* p_pxState);

    YStr m_sName;
};

class CStateFactoryMgr
{
public:
    // False for null and when a factory of the same name is registered.
    bool RegisterStateFactory(CStateFactory* p_pxFactory);
    // Removes the first occurrence; false when absent.
    bool UnRegisterStateFactory(CStateFactory* p_pxFactory);
    // The first registered factory of that name (null reads as empty).
    CStateFactory* FindStateFactory(const char* p_pkName) const;

private:
    DynArray<CStateFactory*> m_vpxFactories;
};
