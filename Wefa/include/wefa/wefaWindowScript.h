#pragma once
// The seam between windows and the script objects that wrap them. The
// script binding supplies the real classes; a window calls the script
// class's slots by their fixed index and asks the script system whether it
// runs.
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

// CWindow's script slots that native code calls: the indices compiled
// scripts know.
constexpr int32_t kiSlotAcceptDropWindow = 3;
constexpr int32_t kiSlotDragEnd = 21;
constexpr int32_t kiSlotDropWindow = 22;
constexpr int32_t kiSlotHandleMessage = 67;
constexpr int32_t kiSlotOnActivate = 78;
constexpr int32_t kiSlotOnChangeParent = 80;
constexpr int32_t kiSlotOnChangePos = 81;
constexpr int32_t kiSlotOnDeactivate = 82;
constexpr int32_t kiSlotOnDeactivateIndirect = 83;
constexpr int32_t kiSlotOnResize = 86;
constexpr int32_t kiSlotOnScroll = 87;
constexpr int32_t kiSlotOnTimer = 88;
constexpr int32_t kiSlotOnUpdateContent = 89;

// The name of one of those slots; null for another index.
const char* WindowSlotName(int32_t p_iSlot);

struct SScriptArgs
{
    int32_t m_iValue = 0;
    // A second number for calls with two (a key's modifiers, a move's
    // target); without it every number parameter gets the value word.
    int32_t m_iValue2 = 0;
    bool m_bHasValue2 = false;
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
    // A method of a control class whose slots are not bound yet, by name.
    virtual int32_t CallMethod(const char* p_pkMethod, const SScriptArgs& p_krArgs) = 0;
    // One of CWindow's slots above. Script instances run the slot itself;
    // other script objects answer by the slot's name.
    virtual int32_t CallSlot(int32_t p_iSlot, const SScriptArgs& p_krArgs);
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

}  // namespace Weve
