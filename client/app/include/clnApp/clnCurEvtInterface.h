#pragma once
// The current event interface: the script instance that hears the client's
// events, its process and VM context, and the native IEvtInterface behind
// it. One per program; the mode fills it when its main script instance
// starts and clears it before that instance goes. The bindings, above the
// client, say which instances implement IEvtInterface and give the
// callouts that call the current one.
class CClassInstance;
class CVMContext;
class CZSLProcess;
class IEvtInterface;

namespace cln {

struct SCurEvtInterface
{
    CClassInstance* m_pxInstance = nullptr;
    CZSLProcess* m_pxProcess = nullptr;
    CVMContext* m_pxContext = nullptr;
    IEvtInterface* m_pxNative = nullptr;
};

class IEvtInterfaceBinding
{
public:
    virtual ~IEvtInterfaceBinding() = default;
    // The native interface behind the instance; null when its class does not
    // derive from IEvtInterface.
    virtual IEvtInterface* FindNative(CClassInstance& p_rxInstance) = 0;
    // The native interface whose events call the current script instance.
    virtual IEvtInterface& GetCallouts() = 0;
};

// Null takes the binding away again.
void SetEvtInterfaceBinding(IEvtInterfaceBinding* p_pxBinding);

// Fills the record; false, with the record cleared, when there is no
// binding, no instance or process, or the instance's class does not derive
// from IEvtInterface.
bool SetCurEvtInterface(CClassInstance* p_pxInstance, CZSLProcess* p_pxProcess);
void ClearCurEvtInterface();
const SCurEvtInterface& GetCurEvtInterface();
// The callouts while a record is set; null otherwise.
IEvtInterface* GetCurEvtCallouts();

}  // namespace cln
