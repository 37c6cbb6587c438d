#pragma once
// Windows as script objects over the script runtime: the native window of
// a script object of class "CWindow" (or a class derived from it in script
// code, whose own methods then override the window's handlers), and the
// window manager's view of the script system.
#include "wefa/wefaWindow.h"
#include "wefa/wefaWindowScript.h"
#include "zsl/zslBindCall.h"

#include <cstdint>

class CClassInstance;
class CZSLSystem;

namespace Weve {

class CZslWindow : public CWindow, public CWindowScriptObject, public CZslScriptBacked
{
public:
    // p_pxScript: the script object the window belongs to (the root holder
    // of a derived script class).
    explicit CZslWindow(CClassInstance* p_pxScript);
    ~CZslWindow() override;

    // The script object's own method of that name; kiScriptNoMethod when
    // only the native class serves it. Arguments follow the method's
    // parameters: int the value, point the position, CEvtPointer the
    // message, another class the dragged window's script object.
    int32_t CallMethod(const char* p_pkMethod, const SScriptArgs& p_krArgs) override;
    YStr GetClassName() const override;
    void DeleteInstance() override;
    YStr GetClassDescription() const override { return GetClassName(); }

    CClassInstance* GetScriptInstance() const override { return m_pxInstance; }
    // Scripts that are handed this window get its script object.
    CClassInstance* GetScriptObject() const override { return m_pxInstance; }
    // The window of a constructor's instance: made and attached.
    static CZslWindow* CreateFor(CClassInstance* p_pxSelf);

private:
    CClassInstance* m_pxInstance;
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
