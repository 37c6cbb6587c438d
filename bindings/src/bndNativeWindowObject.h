#pragma once
// The script object of a window the program owns (the mode's desktop, the
// UI manager's minimap): made the first time a script asks for the window,
// so every later answer refers to it. The window stays its owner's: the
// object only shows it.
#include "wefa/wefaWindowScript.h"

class CClassInstance;
class CZSLProcess;

namespace Weve {
class CWindow;
}

namespace ZEM {
class CDesktop;
}

namespace bnd {

class CNativeWindowObject final : public Weve::CWindowScriptObject
{
public:
    // Takes the instance, which borrows the window. A script's Delete is
    // refused with the line on the channel.
    CNativeWindowObject(CClassInstance* p_pxInstance, const char* p_pkChannel, const char* p_pkRefusal)
        : m_pxInstance(p_pxInstance), m_pkChannel(p_pkChannel), m_pkRefusal(p_pkRefusal)
    {
    }
    ~CNativeWindowObject() override;
    CNativeWindowObject(const CNativeWindowObject&) = delete;
    CNativeWindowObject& operator=(const CNativeWindowObject&) = delete;

    // Only the native class serves the window.
    int32_t CallMethod(const char*, const Weve::SScriptArgs&) override { return Weve::kiScriptNoMethod; }
    YStr GetClassName() const override;
    void DeleteInstance() override;
    CClassInstance* GetScriptInstance() const override { return m_pxInstance; }

private:
    CClassInstance* m_pxInstance;
    const char* m_pkChannel;
    const char* m_pkRefusal;
};

// Gives the window its script object of the class with the global type id
// unless it has one; false when the process lacks the class. p_pNative is
// the window as that class's native type sees it.
bool ShowNativeWindow(Weve::CWindow& p_rxWindow, void* p_pNative, CZSLProcess* p_pxProcess, int32_t p_iGlobalTypeId,
                      const char* p_pkChannel, const char* p_pkRefusal);

// The desktop's object of class "CDesktop"; false, with a line, when the
// process lacks the class.
bool ShowDesktop(ZEM::CDesktop& p_rxDesktop, CZSLProcess* p_pxProcess);

}  // namespace bnd
