#pragma once
// The seam between windows and the script objects that wrap them. The
// script binding supplies the real classes; a window only calls methods
// by name and asks the script system whether it runs.
#include "yem/yMsgBlock.h"
#include "yem/yRect.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

class CClassInstance;
class CProcRef;

namespace Weve {

class CWindow;

// Answers of CallMethod.
constexpr int32_t kiScriptFailed = -1;
constexpr int32_t kiScriptFalse = 0;
constexpr int32_t kiScriptTrue = 1;
constexpr int32_t kiScriptNoMethod = 2;

struct SScriptArgs
{
    int32_t m_iValue = 0;
    const CEvtPointer* m_pxMessage = nullptr;
    CWindow* m_pxWindow = nullptr;
    YPnt m_xPos;
    // The string arguments of a call (a link target, say), first and second.
    YStr m_sText;
    YStr m_sText2;
    // The vector argument of a call (a world position, say).
    Vec3 m_vVector;
};

class CWindowScriptObject
{
public:
    virtual ~CWindowScriptObject() = default;
    virtual int32_t CallMethod(const char* p_pkMethod, const SScriptArgs& p_krArgs) = 0;
    virtual YStr GetClassName() const = 0;
    // The script side owns the window: deleting the instance deletes the window.
    virtual void DeleteInstance() = 0;
    // The script runtime's instance, to which callback members bind; none
    // for objects that are not script instances.
    virtual CClassInstance* GetScriptInstance() const { return nullptr; }
};

class CWindowScriptSystem
{
public:
    virtual ~CWindowScriptSystem() = default;
    virtual bool IsRunning() const = 0;
    virtual YStr GetLastError() const = 0;
    // Script classes of windows, for resource files; a system without them
    // knows none.
    virtual bool FindClass(const YStr&, int32_t& po_riTypeId) const
    {
        po_riTypeId = -1;
        return false;
    }
    // A new instance of the class whose native object is a window; null
    // when it cannot be made or is no window.
    virtual CWindow* CreateWindowInstance(int32_t) { return nullptr; }
    // Calls a bound callback member; kiScriptNoMethod when this system
    // cannot call procedure references.
    virtual int32_t CallProc(const CProcRef&, const SScriptArgs&) { return kiScriptNoMethod; }
};

// A procedure reference: a script object and one of its methods.
struct SWindowProcRef
{
    CWindowScriptObject* m_pxObject = nullptr;
    YStr m_sMethod;
    bool RefersToObject() const { return m_pxObject != nullptr; }
};

}  // namespace Weve
