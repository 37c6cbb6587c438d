#pragma once
// Windows as script objects over the script runtime: the native window of
// a script object of class "CWindow" (or a class derived from it in script
// code, whose own methods then override the window's handlers), and the
// window manager's view of the script system.
#include "wefa/wefaWindow.h"
#include "wefa/wefaWindowScript.h"
#include "zsl/zslBindCall.h"

#include <cstdint>
#include <utility>

class CClassDesc;
class CClassInstance;
class CZSLSystem;

namespace Weve {

// The script side of a window that a script constructor made: its script
// object and the calls of that object's own methods.
class CZslWindowObject : public CWindowScriptObject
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
    void DeleteInstance() override;
    CClassInstance* GetScriptInstance() const override { return m_pxInstance; }
    // The outermost instance of a constructor's instance.
    static CClassInstance* RootOf(CClassInstance* p_pxSelf);

protected:
    void ForgetInstance() { m_pxInstance = nullptr; }
    // The script object's class; null without one.
    const CClassDesc* GetClass() const;

private:
    CClassInstance* m_pxInstance;
};

// A toolkit window of class TWindow owned by a script object (derived
// script classes override its handlers with their own methods).
template <class TWindow>
class CZslControl : public TWindow, public CZslWindowObject, public CZslScriptBacked
{
public:
    template <class... A>
    explicit CZslControl(CClassInstance* p_pxScript, A&&... p_rrArgs)
        : TWindow(std::forward<A>(p_rrArgs)...), CZslWindowObject(p_pxScript)
    {
        this->AttachScriptObject(this);
    }
    ~CZslControl() override { ForgetInstance(); }

    // Scripts that are handed this window get its script object.
    CClassInstance* GetScriptObject() const override { return GetScriptInstance(); }
    // The window of a constructor's instance: made and attached.
    template <class... A>
    static TWindow* CreateFor(CClassInstance* p_pxSelf, A&&... p_rrArgs)
    {
        return new CZslControl(RootOf(p_pxSelf), std::forward<A>(p_rrArgs)...);
    }
};

class CZslWindow : public CZslControl<CWindow>
{
public:
    explicit CZslWindow(CClassInstance* p_pxScript) : CZslControl(p_pxScript) {}
    YStr GetClassDescription() const override { return GetClassName(); }
    static CZslWindow* CreateFor(CClassInstance* p_pxSelf) { return new CZslWindow(RootOf(p_pxSelf)); }
};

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
