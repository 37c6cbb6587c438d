#pragma once
// Windows as script objects over the script runtime: the native window of
// a script object of class "CWindow" (or a class derived from it in script
// code, whose own methods then override the window's handlers), and the
// window manager's view of the script system.
#include "wefa/wefaToolkitBind.h"
#include "wefa/wefaWindow.h"
#include "wefa/wefaWindowScript.h"

#include <cstdint>
#include <memory>
#include <utility>

class CClassDesc;
class CClassInstance;
class CZSLSystem;

namespace Weve {

// The script side of a window that a script constructor made: the adapter
// the window holds, with the script object and the calls of that object's
// own methods (derived script classes override the window's handlers).
class CZslWindowObject final : public CWindowScriptObject
{
public:
    // p_pxScript: the script object the window belongs to (the root holder
    // of a derived script class).
    explicit CZslWindowObject(CClassInstance* p_pxScript) : m_pxInstance(p_pxScript) {}

    // The script object's own method of that name; kiScriptNoMethod when
    // only the native class serves it. Arguments follow the method's
    // parameters: int the value, point the position, CEvtPointer the
    // message, another class the dragged window's script object.
    int32_t CallMethod(const char* p_pkMethod, const SScriptArgs& p_krArgs) override;
    // The script class's own method in that slot; kiScriptNoMethod when the
    // native class serves the slot.
    int32_t CallSlot(int32_t p_iSlot, const SScriptArgs& p_krArgs) override;
    YStr GetClassName() const override;
    // The window, and with it this adapter, is gone after the call.
    void DeleteInstance() override;
    CClassInstance* GetScriptInstance() const override { return m_pxInstance; }
    // The outermost instance of a constructor's instance.
    static CClassInstance* RootOf(CClassInstance* p_pxSelf);

private:
    // The script object's class; null without one.
    const CClassDesc* GetClass() const;

    CClassInstance* m_pxInstance;
};

// A toolkit window of class TWindow for a constructor's instance: made,
// holding the adapter of the instance's script object.
template <class TWindow, class... A>
TWindow* NewScriptWindow(CClassInstance* p_pxSelf, A&&... p_rrArgs)
{
    auto* pxWindow = new TWindow(std::forward<A>(p_rrArgs)...);
    pxWindow->HoldScriptObject(std::make_unique<CZslWindowObject>(CZslWindowObject::RootOf(p_pxSelf)));
    return pxWindow;
}

class CZslWindowScriptSystem : public CWindowScriptSystem
{
public:
    explicit CZslWindowScriptSystem(CZSLSystem& p_rxSystem) : m_rxSystem(p_rxSystem) {}

    bool IsRunning() const override;
    YStr GetLastError() const override;
    bool FindClass(const YStr& p_krName, int32_t& po_riTypeId) const override;
    // Only classes deriving from "CWindow" make windows.
    CWindow* CreateWindowInstance(int32_t p_iTypeId) override;
    int32_t CallProc(const CProcRef& p_krProc, const SScriptArgs& p_krArgs) override;

private:
    CZSLSystem& m_rxSystem;
};

}  // namespace Weve
