#pragma once
// The UI toolkit's script classes: windows, controls and the service
// classes, registered on a script process as one batch.
#include "wefa/wefaBitmap.h"
#include "wefa/wefaWindow.h"
#include "zsl/zslBindCall.h"

#include <concepts>
#include <cstdint>

class CZSLProcess;

namespace Weve {

// A window handle as scripts hold it ("SHWND"); 0 is no window.
struct CScriptHwnd
{
    CWindowHandle m_iHandle = 0;
};

// Registers the toolkit's 67 classes in their fixed order; false when the
// process refused one (its line names it).
bool RegisterToolkitClasses(CZSLProcess& p_rxProcess);

}  // namespace Weve

// Wrappers that only show a window die with it.
template <class T>
requires std::derived_from<T, Weve::CWindow>
struct CZslNativeLife<T>
{
    static CClassInstance::CLifePtr Of(const T* p_pkWindow) { return p_pkWindow->GetScriptLife(); }
};

// Scripts are handed a window's own script object where it has one.
template <class T>
requires std::derived_from<T, Weve::CWindow>
struct CZslScriptObjectOf<T>
{
    static CClassInstance* Of(const T* p_pkWindow)
    {
        const Weve::CWindowScriptObject* pkObject = p_pkWindow->GetScriptObject();
        return pkObject != nullptr ? pkObject->GetScriptInstance() : nullptr;
    }
};
